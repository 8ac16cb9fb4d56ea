#pragma once
// The CAM output dialog without its window: the values it edits and where they persist in the
// document's CamOutputParams, the machine choice it keeps in custom model record 0, the texts it
// shows (output file, machine and port, estimated time, path lengths) and what its buttons do.
// One model serves a whole run of the CAM output command; the window shows it on every pass.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/custom_cam_model.h"
#include "cam/machine_file.h"
#include "engine/model/drawing_state.h"

namespace settings {
struct DirectorySettings;
}

namespace cam {

struct CamOutputParams;

// Controls of the dialog that the model names.
enum CamOutputControl : int {
    SpindleField = 105,
    DepthField1 = 106,
    EscapeHeightField = 107,
    DepthField2 = 108,
    DepthField3 = 109,
    CutSpeedField = 110,
    PlungeSpeedField = 111,
    ToolUpLowerField = 242,
    OriginXField = 243,
    OriginYField = 244,
    DepthField4 = 245,
    DepthField5 = 246,
    EndXField = 247,
    EndYField = 248,
    CutReturnField = 249,
    FileOutputCheck = 401,
    TimeCalculationButton = 1001,
    EndPositionList = 1012,
    OutputFileNameText = 1083,
    SpindleSpin = 1094,
    FileChangeButton = 1136,
    PreviewButton = 1147,
    OutputFolderText = 1171,
    MachineText = 1168,
    MachineSelectButton = 1169,
    DistancesLine = 1422,
    TotalDistanceLine = 1423,
    EndXLabel = 1424,
    EndYLabel = 1425,
    EstimatedTimeText = 1426,
    NothingToCutLine = 1427,
};

inline constexpr std::array<int, DepthSlotCount> DepthFields = {
    DepthField1, DepthField2, DepthField3, DepthField4, DepthField5};

// The range and step of a field's spin.
struct SpinRange {
    int field;
    int spin;
    double minimum;
    double maximum;
    double step;
    int decimals;
};

inline constexpr std::array<SpinRange, 11> CamOutputSpinRanges = {{
    {SpindleField, SpindleSpin, 0, 60000, 1, 0},
    {EscapeHeightField, 1095, 0, 9999, 0.1, 4},
    {DepthField1, 1096, 0, 9999, 0.1, 4},
    {DepthField2, 1077, 0, 9999, 0.1, 4},
    {DepthField3, 1078, 0, 9999, 0.1, 4},
    {DepthField4, 1079, 0, 9999, 0.1, 4},
    {DepthField5, 1080, 0, 9999, 0.1, 4},
    {CutSpeedField, 1081, 0, 9999, 1, 0},
    {PlungeSpeedField, 1082, 0, 9999, 1, 0},
    {ToolUpLowerField, 1144, 0, 9999, 0.1, 4},
    {CutReturnField, 1145, 0, 9999, 0.1, 4},
}};

inline constexpr int EndPositionCount = 5;
// The model names whose spindle speed the dialog lets the user set.
inline constexpr std::string_view SpindleModel = "VKT-710A";
inline constexpr std::string_view PreviewModelName = "PREVIEW";

// What the dialog edits, as its fields show it.
struct CamOutputValues {
    double originX = 0; // the clicked origin point, negated
    double originY = 0;
    int32_t spindleSpeed = 0;
    double escapeHeight = 0;
    std::array<double, DepthSlotCount> depths{};
    int32_t cutSpeed = 0;
    int32_t plungeSpeed = 0;
    double toolUpLower = 0;
    int32_t endPosition = EndLeftBack;
    double endX = 0;
    double endY = 0;
    double cutReturn = 0;
    bool fileOutput = false;
};

// The texts of the dialog's static fields.
struct CamOutputTexts {
    std::string folder;
    std::string fileName;
    std::string machine;
    std::string estimatedTime; // empty without an estimate
    std::string distances;
    std::string totalDistance;
    std::string nothingToCut; // empty while the path has something to cut
};

// The lengths of the tool path the dialog shows.
struct PathLengths {
    double cutting = 0;
    double connecting = 0;
    double endX = 0; // end point of the last cutting element
    double endY = 0;
};

// The machine, model name and port of a choice in the machine selection dialog.
struct CamMachineChoice {
    int32_t modelNo = 1;
    std::string modelName;
    std::string port;
};

// Why the values cannot be taken: the field to focus and, for a job that would cut nothing, the
// message to show (empty: none).
struct CamOutputRefusal {
    int field = 0;
    std::string message;
};

enum class OkOutcome { Stay, AskOverwrite, Close };

class CamOutputDialogModel {
public:
    CamOutputDialogModel(std::filesystem::path machineFile,
                         settings::DirectorySettings& directories);

    // Step 3.3 of the command: the origin, the values of the document's block and the path
    // lengths; the flags off and, unless keepEstimate, no estimated time.
    void Fill(const CamOutputParams& params, double clickedX, double clickedY,
              const PathLengths& lengths, const model::WindowLimits& paper, bool keepEstimate);
    // The values into the document's block (speeds and spindle as whole numbers).
    void StoreInto(CamOutputParams& params) const;

    // What the window does when it opens: the machine choice, its machine, the end position.
    void InitDialog();
    // The saved place of the window ("DlgPosX", "DlgPosY"), which is taken only once.
    static std::optional<std::array<int, 2>> TakeSavedDialogPosition();

    void LoadMachineChoice();
    CamOutputTexts UpdateOutputTexts() const;
    void CollectOutputValues();
    std::optional<CamOutputRefusal> ValidateOutputValues() const;

    // The buttons. Each collects the values first; the refusal is left in LastRefusal.
    OkOutcome PressOk();
    bool PressTimeCalculation();
    bool PressPreview();
    // The machine selection dialog ended with OK.
    void ChooseMachine(const CamMachineChoice& choice);
    // The file dialog chose a path: its folder and name become the output file settings.
    void ChooseOutputFile(const std::filesystem::path& path);

    bool SpindleEnabled() const { return m_record.modelName == SpindleModel; }
    bool EndPositionFieldsEnabled() const { return m_values.endPosition == EndAnyPosition; }

    CamOutputValues& Values() { return m_values; }
    const CamOutputValues& Values() const { return m_values; }
    const CustomCamModel& Record() const { return m_record; }
    const MachineCommandSet& Machine() const { return m_machine; }
    const std::filesystem::path& MachineFile() const { return m_machineFile; }
    CamMachineChoice Choice() const;
    std::filesystem::path OutputFile() const;
    const std::optional<CamOutputRefusal>& LastRefusal() const { return m_refusal; }

    double EstimatedSeconds() const { return m_estimatedSeconds; }
    void SetEstimatedSeconds(double seconds) { m_estimatedSeconds = seconds; }
    bool TimeCalculation() const { return m_timeCalculation; }
    bool Preview() const { return m_preview; }
    bool ValuesTaken() const { return m_valuesTaken; }

    // What the user should know of the machines loaded so far, each machine's once, and of an
    // end position moved into the machine's window; the list
    // is emptied by taking it.
    std::vector<std::string> TakeMachineWarnings();

    // The job of a run with the dialog's values: origin, machine, per-pen tables, flags, port.
    CamJobParams MakeJob(const CamOutputParams& params) const;

private:
    void LoadMachine();
    void BuildFirstRecord();
    double EndDistance() const;

    std::filesystem::path m_machineFile;
    settings::DirectorySettings& m_directories;
    CamOutputValues m_values;
    CustomCamModel m_record;
    MachineCommandSet m_machine;
    PathLengths m_lengths;
    model::WindowLimits m_paper;
    double m_clickedX = 0;
    double m_clickedY = 0;
    double m_estimatedSeconds = -1;
    bool m_timeCalculation = false;
    bool m_preview = false;
    bool m_valuesTaken = false;
    std::optional<CamOutputRefusal> m_refusal;
    std::vector<std::string> m_warnings;
    std::set<std::string> m_warnedMachines;
};

// The step counter after a step of the command: a point or a finish goes on to the next step
// and wraps from 2 back to 1, a step back goes one back but never below 1.
int16_t NextCamOutputStep(int16_t step, int16_t subState);

} // namespace cam
