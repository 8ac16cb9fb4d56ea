/*
 * Holds the state behind the CAM output dialog and turns it into a job. Fill brings in the
 * document's parameters, the click and the path lengths. InitDialog then loads the machine from
 * the profile's record 0, and the Press methods copy the values into that record, check them and
 * set the flags that tell the caller what to run. StoreInto and MakeJob carry the result out. The
 * values, the machine record and the loaded machine are separate members, so a changed model
 * number takes effect only after LoadMachine.
 */
#include "cam/cam_output_dialog_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "cam/cam_output_params.h"
#include "cam/cam_texts.h"
#include "cam/output_files.h"
#include "engine/settings/shell_settings.h"
#include "platform/cp932.h"
#include "platform/profile.h"

namespace cam {

namespace {

// What the shown estimate adds for the machines that take longer to start.
constexpr double TlqStartSeconds = 15;
constexpr double VktStartSeconds = 3;

// Depths 4 and 5 do not count: depths of 2, 5, 3, 9 and 0 give 5. MakeCamJobParams takes the same
// three slots, so the record and the job agree.
double Deepest(const CamOutputValues& values) {
    return std::max({values.depths[0], values.depths[1], values.depths[2]});
}

} // namespace

CamOutputDialogModel::CamOutputDialogModel(std::filesystem::path machineFile,
                                           settings::DirectorySettings& directories)
    : m_machineFile(std::move(machineFile)), m_directories(directories) {}

void CamOutputDialogModel::Fill(const CamOutputParams& params, double clickedX, double clickedY,
                                const PathLengths& lengths, const model::WindowLimits& paper,
                                bool keepEstimate) {
    m_clickedX = clickedX;
    m_clickedY = clickedY;
    m_lengths = lengths;
    m_paper = paper;
    // An estimate of -1 means none, and UpdateOutputTexts then leaves the time out.
    if (!keepEstimate) {
        m_estimatedSeconds = -1;
    }
    // Both requests last for one round; the caller reads them after the dialog closes, and a Press
    // method has to set them anew.
    m_timeCalculation = false;
    m_preview = false;
    // The dialog holds the negated click, and MakeJob negates it back. A click at 30 gives -30
    // here and an offset of 30 in the job, so the clicked point comes out at 0.
    m_values.originX = -clickedX;
    m_values.originY = -clickedY;
    m_values.spindleSpeed = params.ints[SpindleSpeedSlot];
    m_values.escapeHeight = params.reals[EscapeHeightSlot];
    m_values.depths = {params.reals[DepthSlot1], params.reals[DepthSlot2], params.reals[DepthSlot3],
                       params.reals[DepthSlot4], params.reals[DepthSlot5]};
    m_values.cutSpeed = params.ints[CutSpeedSlot];
    m_values.plungeSpeed = params.ints[PlungeSpeedSlot];
    m_values.toolUpLower = params.reals[ToolUpLowerSlot];
    // A stored kind outside the list is pulled to its nearest end; -2 becomes 0, the left back
    // corner.
    m_values.endPosition =
        std::clamp<int32_t>(params.ints[EndPositionSlot], 0, EndPositionCount - 1);
    m_values.endX = params.reals[EndXSlot];
    m_values.endY = params.reals[EndYSlot];
    m_values.cutReturn = params.reals[CutReturnSlot];
}

// Writes the slots the dialog edits and leaves the rest of the block as passed in, so the caller
// can compare the result with the stored block to find changes. A new dialog value needs a line
// both here and in Fill.
void CamOutputDialogModel::StoreInto(CamOutputParams& params) const {
    params.ints[SpindleSpeedSlot] = m_values.spindleSpeed;
    params.reals[EscapeHeightSlot] = m_values.escapeHeight;
    params.reals[DepthSlot1] = m_values.depths[0];
    params.reals[DepthSlot2] = m_values.depths[1];
    params.reals[DepthSlot3] = m_values.depths[2];
    params.reals[DepthSlot4] = m_values.depths[3];
    params.reals[DepthSlot5] = m_values.depths[4];
    params.ints[CutSpeedSlot] = m_values.cutSpeed;
    params.ints[PlungeSpeedSlot] = m_values.plungeSpeed;
    params.reals[ToolUpLowerSlot] = m_values.toolUpLower;
    params.ints[EndPositionSlot] = m_values.endPosition;
    params.reals[EndXSlot] = m_values.endX;
    params.reals[EndYSlot] = m_values.endY;
    params.reals[CutReturnSlot] = m_values.cutReturn;
}

// The choice comes first because it sets the model number that LoadMachine looks up. m_valuesTaken
// is cleared last, since LoadMachineChoice still reads it.
void CamOutputDialogModel::InitDialog() {
    LoadMachineChoice();
    LoadMachine();
    m_valuesTaken = false;
}

// Reading also resets the position, so it is used once. A -1 in either coordinate counts as no
// position.
std::optional<std::array<int, 2>> CamOutputDialogModel::TakeSavedDialogPosition() {
    const int x = platform::ProfileGetInt(CustomModelListSection, "DlgPosX", -1);
    const int y = platform::ProfileGetInt(CustomModelListSection, "DlgPosY", -1);
    platform::ProfilePutInt(CustomModelListSection, "DlgPosX", -1);
    platform::ProfilePutInt(CustomModelListSection, "DlgPosY", -1);
    if (x == -1 || y == -1) {
        return std::nullopt;
    }
    return std::array<int, 2>{x, y};
}

void CamOutputDialogModel::LoadMachineChoice() {
    if (CountCustomCamModels() > 0) {
        ReadCustomCamModel(0, m_record);
        m_record.calcSec = m_estimatedSeconds;
        m_record.calcFlg = m_timeCalculation ? 1 : 0;
        WriteCustomCamModel(0, m_record);
        SetModelPrinterDrivers(m_record.modelName);
    } else {
        BuildFirstRecord();
    }
    // Fresh values of 0 or less become 1 mm. After a time calculation or a preview the values stay
    // as the user left them, so an escape height of 0 is not replaced then.
    if (!m_valuesTaken) {
        if (m_values.escapeHeight <= 0) {
            m_values.escapeHeight = 1.0;
        }
        if (m_values.toolUpLower <= 0) {
            m_values.toolUpLower = 1.0;
        }
    }
    m_values.fileOutput = m_record.fileout != 0;
}

// The record of a profile that has none: the first machine of the list with its own speeds.
void CamOutputDialogModel::BuildFirstRecord() {
    m_record = {};
    m_record.name = "BASE";
    m_record.modelNo = 1;
    // Needs modelNo set above, as it selects the entry to load. The speeds and flags below come
    // from this machine.
    LoadMachine();
    const MachineCommandSet& m = m_machine;
    m_record.modelName = m.model;
    m_record.penSpeed = m.penSpeedMin;
    m_record.downSpeed = m.zSpeedMin;
    m_record.spinRpm = m.spinRpm;
    m_record.spinFlag = m.spinRpm != 0 ? 1 : 0;
    m_record.taniFlag = m.tani;
    m_record.syousaiFlag = m.penSyousai;
    m_record.anatutukiFlag = m.anaTutuki;
    m_record.apurotiFlag = m.apuroti;
    m_record.supairaruFlag = m.supairaru;
    m_record.outPort = std::string(WorkFilePortName);
    m_record.pSpeedPenNo.fill(m.penSpeedMin);
    m_record.zSpeedPenNo.fill(m.zSpeedMin);
    m_record.spinRpmPenNo.fill(m.spinRpm);
    m_record.toolNo.fill(1.0);
    m_record.cutPitch.fill(1.0);
    m_record.upPoint = 1.0;
    m_record.upPointSita = 1.0;
    m_record.downPich = 1.0;
    m_record.upPointUe = 100.0;
    m_record.anaPai = 10.0;
    WriteCustomCamModel(0, m_record);
}

// The machine of the record's index; a machine that cannot be loaded stays empty, which the run
// refuses, and says why among the warnings.
void CamOutputDialogModel::LoadMachine() {
    std::string entry;
    // Emptied before anything can fail, so that a failed load does not leave the previous
    // machine's commands in place.
    m_machine = {};
    if (!ReadMachineEntry(m_machineFile, MachineListSection, m_record.modelNo, entry,
                          MachineValueBufferBytes)) {
        return;
    }
    MachineLoadError error;
    if (!LoadMachineCommands(m_machineFile, entry, m_machine, &error)) {
        // The machine is loaded again on every button press, so the set of entries limits the
        // warnings to the first time an entry is seen.
        if (m_warnedMachines.insert(entry).second) {
            m_warnings.push_back(error.Message());
        }
        return;
    }
    if (m_warnedMachines.insert(entry).second) {
        for (std::string& warning : MachineOutputWarnings(m_machine)) {
            m_warnings.push_back(std::move(warning));
        }
    }
}

std::vector<std::string> CamOutputDialogModel::TakeMachineWarnings() {
    return std::exchange(m_warnings, {});
}

// From the end point of the path to the paper corner the machine goes to at the end.
double CamOutputDialogModel::EndDistance() const {
    // Starts at the left back corner, and the cases replace the coordinates that differ. Path end
    // and corner are both drawing coordinates, so the origin plays no part: from (0, 0) to a
    // corner at (30, 40) it is 50. The user's own end point has no corner and adds 0.
    double x = m_paper.x0;
    double y = m_paper.y1;
    switch (m_values.endPosition) {
    case EndLeftBack:
        break;
    case EndRightBack:
        x = m_paper.x1;
        break;
    case EndLeftFront:
        y = m_paper.y0;
        break;
    case EndRightFront:
        x = m_paper.x1;
        y = m_paper.y0;
        break;
    default:
        return 0;
    }
    return std::hypot(x - m_lengths.endX, y - m_lengths.endY);
}

CamOutputTexts CamOutputDialogModel::UpdateOutputTexts() const {
    CamOutputTexts texts;
    texts.folder = m_directories.pct;
    texts.fileName = m_directories.pctName;
    // The model comes from the machine file in code page 932; the texts are shown as UTF-8.
    texts.machine = platform::Cp932ToUtf8Lossy(m_record.modelName) + ":" + m_record.outPort;
    if (m_record.outPort == WorkFilePortName) {
        const std::string driver = GetModelPrinterDriver(false);
        texts.machine += driver.empty() ? std::string(CamText(NoDriverText)) : "[" + driver + "]";
    }
    if (m_estimatedSeconds >= 0) {
        // The start time goes into a copy, so showing the texts repeatedly does not add it twice.
        double seconds = m_estimatedSeconds;
        if (m_record.modelName.find("TLQ-220") != std::string::npos) {
            seconds += TlqStartSeconds;
        } else if (m_record.modelName.find("VKT-710A") != std::string::npos) {
            seconds += VktStartSeconds;
        }
        // Rounded before it is split, so that 119.6 seconds show as 2 minutes 0 seconds and not as
        // 1 minute 60.
        const long whole = std::lround(seconds);
        texts.estimatedTime = FormatCamText(EstimatedTimeFormat, static_cast<int>(whole / 60),
                                            static_cast<int>(whole % 60));
    }
    const double endDistance = EndDistance();
    texts.distances =
        FormatCamText(DistancesText, m_lengths.cutting, m_lengths.connecting + endDistance);
    texts.totalDistance =
        FormatCamText(TotalDistanceText, m_lengths.cutting + m_lengths.connecting + endDistance);
    if (m_lengths.cutting <= 0) {
        texts.nothingToCut = CamText(NoCuttingElementText);
    }
    return texts;
}

void CamOutputDialogModel::CollectOutputValues() {
    // A port taken over by ChooseMachine lasts until here; from now on the output goes through the
    // work file.
    m_record.outPort = std::string(WorkFilePortName);
    SetModelPrinterDrivers(m_record.modelName);
    LoadMachine();
    m_record.offsetX = m_values.originX;
    m_record.offsetY = m_values.originY;
    m_record.penSpeed = m_values.cutSpeed;
    m_record.downSpeed = m_values.plungeSpeed;
    m_record.spinRpm = m_values.spindleSpeed;
    m_record.upPoint = m_values.escapeHeight;
    m_record.upPointSita = m_values.toolUpLower;
    for (PenTable* table : {&m_record.outPenNo, &m_record.cutPitch, &m_record.pSpeedPenNo,
                            &m_record.zSpeedPenNo, &m_record.spinRpmPenNo, &m_record.toolNo}) {
        // Cleared first, so pens outside 1 to 8 keep 0 as they do in the job's own pen table.
        table->fill(0);
    }
    const double deepest = Deepest(m_values);
    for (int pen = FirstDialogPen; pen <= LastDialogPen; ++pen) {
        m_record.outPenNo[pen] = deepest;
        m_record.cutPitch[pen] = deepest;
        m_record.pSpeedPenNo[pen] = m_values.cutSpeed;
        m_record.zSpeedPenNo[pen] = m_values.plungeSpeed;
        m_record.spinRpmPenNo[pen] = m_values.spindleSpeed;
        m_record.toolNo[pen] = 1;
    }
    m_record.fileout = m_values.fileOutput ? 1 : 0;
    // The preview's machine stays out of the profile. The next InitDialog reads record 0 back and
    // so returns to the machine the user chose.
    if (!m_preview) {
        WriteCustomCamModel(0, m_record);
    }
}

// Reports the first value that fails, with the field it belongs to; the order of the checks
// decides which field that is.
std::optional<CamOutputRefusal> CamOutputDialogModel::ValidateOutputValues() const {
    for (size_t i = 0; i < DepthSlotCount; ++i) {
        if (m_values.depths[i] < 0) {
            return CamOutputRefusal{DepthFields[i], {}};
        }
    }
    // Written as a negation so that a value that is not a number is refused along with 0 and
    // negative ones.
    if (!(m_values.toolUpLower > 0)) {
        return CamOutputRefusal{ToolUpLowerField, {}};
    }
    if (m_values.cutReturn < 0) {
        return CamOutputRefusal{CutReturnField, {}};
    }
    if (std::all_of(m_values.depths.begin(), m_values.depths.end(),
                    [](double depth) { return depth == 0; })) {
        return CamOutputRefusal{DepthField1, {}};
    }
    // Depths 4 and 5 alone give every pen a depth limit of 0: the run would write no cut.
    CamOutputParams params;
    // The otherwise default block is enough, because StoreInto fills every slot that
    // MakeCamJobParams reads.
    StoreInto(params);
    if (std::optional<std::string> refusal = CheckJobWritesCuts(MakeJob(params))) {
        return CamOutputRefusal{DepthField1, std::move(*refusal)};
    }
    return std::nullopt;
}

OkOutcome CamOutputDialogModel::PressOk() {
    CollectOutputValues();
    m_refusal = ValidateOutputValues();
    if (m_refusal) {
        return OkOutcome::Stay;
    }
    std::error_code error;
    // The overload with an error code does not throw; if the check itself fails, the file counts
    // as absent and the dialog closes.
    if (m_values.fileOutput && std::filesystem::exists(OutputFile(), error)) {
        return OkOutcome::AskOverwrite;
    }
    return OkOutcome::Close;
}

bool CamOutputDialogModel::PressTimeCalculation() {
    CollectOutputValues();
    m_refusal = ValidateOutputValues();
    if (m_refusal) {
        return false;
    }
    // The request flag is reset by the next Fill, while m_valuesTaken outlives it and tells the
    // next InitDialog to leave the heights alone.
    m_timeCalculation = true;
    m_valuesTaken = true;
    return true;
}

// The values are collected twice. The first pass stores the user's machine and values in the
// profile; m_preview is then set, so the second pass loads the preview machine without storing it.
bool CamOutputDialogModel::PressPreview() {
    CollectOutputValues();
    m_refusal = ValidateOutputValues();
    if (m_refusal) {
        return false;
    }
    m_preview = true;
    m_valuesTaken = true;
    m_record.modelNo = PreviewMachineIndex;
    m_record.modelName = std::string(PreviewModelName);
    CollectOutputValues();
    // Set after the second pass, so the record keeps the user's own choice, which
    // LoadMachineChoice restores when the dialog returns.
    m_values.fileOutput = true;
    return true;
}

void CamOutputDialogModel::ChooseMachine(const CamMachineChoice& choice) {
    m_record.modelNo = choice.modelNo;
    m_record.modelName = choice.modelName;
    m_record.outPort = choice.port;
    LoadMachine();
    // The estimate belonged to the machine chosen before.
    m_estimatedSeconds = -1;
}

// The settings are held by reference, so the choice reaches the code that later builds the output
// path: /out/part.nc is kept as /out and part.nc.
void CamOutputDialogModel::ChooseOutputFile(const std::filesystem::path& path) {
    m_directories.pct = path.parent_path().string();
    m_directories.pctName = path.filename().string();
}

CamMachineChoice CamOutputDialogModel::Choice() const {
    return {m_record.modelNo, m_record.modelName, m_record.outPort};
}

std::filesystem::path CamOutputDialogModel::OutputFile() const {
    return OutputFilePath(m_directories);
}

CamJobParams CamOutputDialogModel::MakeJob(const CamOutputParams& params) const {
    CamJobParams job = MakeCamJobParams(params, m_machine, -m_values.originX, -m_values.originY);
    job.portName = m_record.outPort;
    // MakeCamJobParams derived the port kind from the default port name, so it has to be worked
    // out again once the record's port is in; COM1 gives 1.
    job.machine.rsPrn = PortKindOf(job.portName);
    job.paper = m_paper;
    job.fileOutput = m_values.fileOutput;
    job.preview = m_preview;
    return job;
}

// Going forward stops at 1: step 0 gives 1, and step 1 gives 1 again. A subState of -1 goes back
// one step but not below 1, so 3 gives 2 and 0 gives 1. Other negative values leave the step
// alone.
int16_t NextCamOutputStep(int16_t step, int16_t subState) {
    if (subState >= 0) {
        return step + 1 >= 2 ? 1 : static_cast<int16_t>(step + 1);
    }
    if (subState == -1) {
        return static_cast<int16_t>(std::max(1, step - 1));
    }
    return step;
}

} // namespace cam
