/*
 * Runs one CAM output job from the command line against the session's drawing and turns the
 * outcome into an exit code and console text. The job starts from the CAM values stored in the
 * session, takes key=value overrides, and then has a machine looked up in the machine file.
 * Generation works on the global drawing state, reports through a message collector and is given a
 * temporary folder for its work file. Errors and warnings go to stderr, and only the time estimate
 * is printed to stdout.
 */
#include "tests/tools/probe_cam.h"

#include <stdlib.h>

#include <array>
#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/cam_output_params.h"
#include "cam/cam_output_ui.h"
#include "cam/command_generator.h"
#include "cam/machine_file.h"
#include "cam/output_files.h"
#include "cam/path/path_write_back.h"
#include "engine/commands/attribute_settings.h"
#include "engine/model/drawing_state.h"
#include "engine/model/stroke_font.h"
#include "tests/tools/probe_formats.h"
#include "tests/tools/probe_session.h"

namespace probe {
namespace {

namespace fs = std::filesystem;

// Printed as the code when a failure has no error code of its own, so the error line has the same
// shape in each case.
constexpr int RefusedCode = -1;

enum class SettingKind { Real, Int, OriginX, OriginY };

// Maps a command line name to its place in the job. The kind selects the reals or the ints array
// and slot is the index there; the origin kinds ignore slot because the origin lives outside those
// arrays.
struct SettingKey {
    std::string_view key;
    SettingKind kind;
    size_t slot;
};

// The values of the CAM output dialog, by the names the command line gives them.
constexpr std::array<SettingKey, 16> SettingKeys = {{
    {"depth1", SettingKind::Real, cam::DepthSlot1},
    {"depth2", SettingKind::Real, cam::DepthSlot2},
    {"depth3", SettingKind::Real, cam::DepthSlot3},
    {"depth4", SettingKind::Real, cam::DepthSlot4},
    {"depth5", SettingKind::Real, cam::DepthSlot5},
    {"escape", SettingKind::Real, cam::EscapeHeightSlot},
    {"lower", SettingKind::Real, cam::ToolUpLowerSlot},
    {"return", SettingKind::Real, cam::CutReturnSlot},
    {"end", SettingKind::Int, cam::EndPositionSlot},
    {"endx", SettingKind::Real, cam::EndXSlot},
    {"endy", SettingKind::Real, cam::EndYSlot},
    {"cut", SettingKind::Int, cam::CutSpeedSlot},
    {"plunge", SettingKind::Int, cam::PlungeSpeedSlot},
    {"spindle", SettingKind::Int, cam::SpindleSpeedSlot},
    {"originx", SettingKind::OriginX, 0},
    {"originy", SettingKind::OriginY, 0},
}};
// Kept out of the table because it is a flag that accepts just 0 or 1.
constexpr std::string_view EstimateKey = "estimate";

struct ProbeJob {
    cam::CamOutputParams params;
    double originX = 0;
    double originY = 0;
    bool estimate = false;
};

// Keeps what the road would show: the first error code and message.
class ProbeMessages final : public cam::CamMessageSink {
public:
    void ShowErrorCode(int code) override {
        // Zero means no code yet, so later codes cannot replace the first one.
        if (m_code == 0) {
            m_code = code;
        }
    }
    void ShowMessage(const cam::CamMessage& message) override {
        if (m_text.empty()) {
            m_text = message.text;
        }
        // Warnings are all kept, in addition to the first message of whatever kind, which Text()
        // may return.
        if (message.icon == cam::CamMessageIcon::Warning) {
            m_warnings.push_back(message.text);
        }
    }
    // The warnings of a run that went through (elements or characters it left out).
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    int Code() const { return m_code != 0 ? m_code : RefusedCode; }
    std::string Text() const {
        // A write failure takes precedence over collected messages. The doubled backslash prints a
        // literal \n, which keeps the error on one line.
        if (m_code == cam::WriteFailedErrorCode) {
            return "書き込み操作に失敗しました。デイスクを確認してください。\\n作業を中止します。";
        }
        return m_text.empty() ? "failed" : m_text;
    }

private:
    int m_code = 0;
    std::string m_text;
    std::vector<std::string> m_warnings;
};

int Fail(int code, const std::string& text) {
    std::cerr << "error: " << code << " " << text << "\n";
    return ExitFailure;
}

// Succeeds only if the number uses up the whole text: "12" passes, while "12mm", "+12", " 12" and
// an empty string are refused. T decides the format, so "1.5" is refused for an int.
template <typename T> bool ParseNumber(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first equals sign and stores the value, so "originx=2.5" sets job.originX to 2.5.
// Returns false for a missing sign, an unknown key or a bad value; the caller then drops the whole
// job.
bool ApplySetting(std::string_view setting, ProbeJob& job) {
    const size_t equals = setting.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    const std::string_view key = setting.substr(0, equals);
    const std::string_view value = setting.substr(equals + 1);
    if (key == EstimateKey) {
        job.estimate = value == "1";
        return value == "0" || value == "1";
    }
    for (const SettingKey& known : SettingKeys) {
        if (known.key != key) {
            continue;
        }
        switch (known.kind) {
        case SettingKind::Real:
            return ParseNumber(value, job.params.reals[known.slot]);
        case SettingKind::Int:
            return ParseNumber(value, job.params.ints[known.slot]);
        case SettingKind::OriginX:
            return ParseNumber(value, job.originX);
        case SettingKind::OriginY:
            return ParseNumber(value, job.originY);
        }
    }
    return false;
}

// The "Cams" entry of a key, a model name or the preview machine.
std::optional<std::string> FindMachineEntry(const fs::path& machineFile, std::string_view name) {
    std::string entry;
    if (name == "PREVIEW") {
        cam::ReadMachineEntry(machineFile, cam::MachineListSection, cam::PreviewMachineIndex, entry,
                              cam::MachineValueBufferBytes);
        return entry;
    }
    // Entries count from 1, and the first index that cannot be read ends the search. If several
    // entries match, the lowest index wins.
    for (int index = 1; cam::ReadMachineEntry(machineFile, cam::MachineListSection, index, entry,
                                              cam::MachineValueBufferBytes);
         ++index) {
        std::string key;
        std::string model;
        // An entry that does not split is passed over rather than ending the search. The
        // comparison is exact, including case.
        if (cam::SplitMachineEntry(&key, &model, entry) && (key == name || model == name)) {
            return entry;
        }
    }
    return std::nullopt;
}

// A private folder for the work file, removed with it.
class WorkFolder {
public:
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "drawing_probe_cam_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // that ends with them.
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~WorkFolder() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing a filesystem error, which
        // matters inside a destructor.
        fs::remove_all(m_path, ignored);
    }
    // Not copyable, since the first copy destroyed would delete the folder the other still uses.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

// Returns 0 on success, ExitUsage for a bad setting and ExitFailure for everything that goes wrong
// later.
int RunCamOutput(ProbeSession& session, const CamProbeRequest& request) {
    ProbeJob job;
    const files::CamParameterTables& stored = session.Cam();
    // The stored values must be copied before the settings are applied, or they would overwrite
    // them. The target arrays must be at least as long as the stored tables. When a key is given
    // twice, the later one wins.
    std::copy(stored.integers.begin(), stored.integers.end(), job.params.ints.begin());
    std::copy(stored.reals.begin(), stored.reals.end(), job.params.reals.begin());
    for (const std::string& setting : request.settings) {
        if (!ApplySetting(setting, job)) {
            std::cerr << "unknown or bad setting \"" << setting << "\"\n";
            return ExitUsage;
        }
    }
    if (const std::optional<std::string> unreadable =
            cam::CheckMachineFileReadable(request.machineFile)) {
        return Fail(RefusedCode, *unreadable);
    }
    const std::optional<std::string> entry = FindMachineEntry(request.machineFile, request.machine);
    cam::MachineCommandSet machine;
    cam::MachineLoadError loadError;
    // Loading is skipped when no entry was found, so loadError has a meaning only if entry is set;
    // the message below is chosen accordingly.
    if (!entry || !cam::LoadMachineCommands(request.machineFile, *entry, machine, &loadError)) {
        return Fail(RefusedCode, entry ? loadError.Message()
                                       : "no machine \"" + request.machine + "\" in the list");
    }
    for (const std::string& warning : cam::MachineOutputWarnings(machine)) {
        std::cerr << "warning: " << warning << "\n";
    }
    model::DrawingState& state = model::GlobalDrawingState();
    cam::CamJobParams params = cam::MakeCamJobParams(job.params, machine, job.originX, job.originY);
    params.paper = state.document.paperLimits;
    params.findErrorArea = commands::GlobalAttributeSettings().chainTolerance;
    // An estimate run switches file output off; the two flags are always opposite.
    params.fileOutput = !job.estimate;
    params.estimateMode = job.estimate;
    const cam::PathOrder path = cam::GatherPathOrder(*state.currentElementList);

    // Declared before the destination, so it is destroyed after it and the folder outlasts the
    // object that refers to a path inside it.
    WorkFolder folder;
    cam::WorkFileDestination destination(cam::WorkFilePath(folder.Path()), request.output);
    cam::SilentCamProgress progress;
    ProbeMessages messages;
    cam::CamRunContext context{progress, messages, &destination};
    // The stroke-font texts are looked up in the font the build generates.
    const bool strokeFont = LoadBuildStrokeFont();
    const cam::CamRunResult result =
        cam::GenerateCamOutput(*state.currentElementList, path, params, context);
    // Freed before the status check so that the failure return releases the font too, and only if
    // it was loaded here.
    if (strokeFont) {
        model::GlobalStrokeFont().Free();
    }
    if (result.status != cam::CamRunDone) {
        return Fail(messages.Code(), messages.Text());
    }
    // Reached only after a completed run; a failed one prints a single error line instead.
    for (const std::string& warning : messages.Warnings()) {
        std::cerr << "warning: " << warning << "\n";
    }
    if (job.estimate) {
        char seconds[64];
        // Writes three decimals regardless of locale, so 12.5 becomes 12.500. to_chars adds no
        // terminating null, hence the view that stops at written.ptr.
        const auto written = std::to_chars(seconds, seconds + sizeof seconds,
                                           result.estimatedSeconds, std::chars_format::fixed, 3);
        std::cout << "estimate seconds=" << std::string_view(seconds, written.ptr) << "\n";
    }
    return 0;
}

} // namespace probe
