#pragma once
// The Import command (1003): a Gerber or drill set, a DXF file or a plotter command file is added
// to the current drawing. DXF and Gerber data are read into the drawing, filtered by layer and
// turned in the orientation dialog, moved out into the stock file and placed back centred on the
// paper; every later click places the stock again at the cursor. Plotter files join the machining
// path directly, centred on the paper. A cancelled or failed import leaves the drawing as it was.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/file_dialog_rules.h"
#include "engine/model/element_record.h"
#include "exchange/gerber/gerber_import.h"
#include "platform/program_launcher.h"

namespace commands {
class ImportOrientationModel;
}
namespace display {
class CursorCommandHost;
}
namespace input {
class BusyDialogs;
class CommandHost;
class CommandTables;
} // namespace input
namespace settings {
struct ShellSettings;
}

namespace shell {

class GerberSettingsDialog;

inline constexpr int ImportCommandId = 1003;

// The import types, as the filter indices of the read dialog.
inline constexpr int ImportGerberType = 1;
inline constexpr int ImportDxfType = 2;
inline constexpr int ImportPlotterType = 3;

inline constexpr int SetPositionPrompt = 22053; // "セット位置を指定してください。"

// Said instead of opening the orientation dialog over nothing.
inline constexpr std::string_view ImportNothingReadText =
    "インポートできる要素がありませんでした。";

struct ImportFileChoice {
    std::string path;
    int type = ImportDxfType;
};

// The windows the command opens; tests script them.
class ImportDialogs {
public:
    virtual ~ImportDialogs() = default;
    // The read dialog titled caption in folder with the filter and the type preselected; nullopt
    // when cancelled.
    virtual std::optional<ImportFileChoice> ChooseImportFile(const std::string& caption,
                                                             const std::string& folder,
                                                             const files::FileDialogFilter& filter,
                                                             int type) = 0;
    virtual GerberSettingsDialog& GerberSettings() = 0;
    // The orientation dialog over the opened model; true on OK.
    virtual bool ChooseOrientation(commands::ImportOrientationModel& model) = 0;
    virtual void ShowMessage(std::string_view text) = 0;
};

// Reads a plotter command file as lines (exchange::ImportNklFile in the program).
using PlotterFileReader =
    std::function<int16_t(const std::string& path, std::vector<model::ElementRecord>& lines)>;

// The error box of a plotter file the reader did not read: the drawing-full box past the work
// budget, the memory box, else the read error.
int PlotterReadErrorCode(int16_t result);

struct ImportCommandContext {
    input::CommandHost& routing;
    // The marked points, hidden when another command takes over.
    display::CursorCommandHost& marks;
    ImportDialogs& dialogs;
    input::BusyDialogs& busy;
    // "TuikaDirectory", the data folder of the stock file and the exchange options.
    settings::ShellSettings& settings;
    PlotterFileReader readPlotterFile;
    // Where the image converter is installed: pictures of a DWG or DXF that are no bitmaps come
    // in through it, as when the file is opened.
    platform::OutsidePrograms programs;
};

// A file is DXF by its extension, whatever its folders are called.
bool IsDxfPath(std::string_view path);

// One call with the running command's step and input event; the new step.
int ImportCommand(const ImportCommandContext& context);

void BindImportCommand(input::CommandTables& tables, const ImportCommandContext& context);

} // namespace shell
