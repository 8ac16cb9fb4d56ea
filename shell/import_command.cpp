#include "shell/import_command.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/commands/attribute_presets.h"
#include "engine/commands/command_feedback.h"
#include "engine/commands/import_orientation.h"
#include "engine/commands/window_selection.h"
#include "engine/files/drawing_file.h"
#include "engine/files/file_dialog_rules.h"
#include "engine/files/image_converter.h"
#include "engine/files/path_helpers.h"
#include "engine/files/stock_file.h"
#include "engine/input/busy_dialogs.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_host.h"
#include "engine/model/editing_steps.h"
#include "engine/model/view_update_sink.h"
#include "engine/model/window_clip.h"
#include "engine/settings/command_texts.h"
#include "engine/settings/shell_settings.h"
#include "engine/settings/shell_texts.h"
#include "exchange/bridge/exchange_bridge.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/gerber/nkl_import.h"
#include "platform/profile.h"
#include "shell/document_opening.h"
#include "shell/exchange_settings.h"
#include "shell/gerber_settings.h"

namespace shell {
namespace {

using model::ElementRecord;

// The tool-bar buttons of the commands, pressed and released as one range.
constexpr int CommandButtonsFirst = 999;
constexpr int CommandButtonsLast = 11000;
constexpr int NoCommandButton = 999;
// The zoom that shows the whole paper.
constexpr double WholePaperZoom = -2;
// Pens of the plotter's pen-up moves.
constexpr uint8_t FirstPenUpPen = 5;
constexpr int DefaultSelectColor = 1;

// The type chosen last, preselected in the next dialog for as long as the program runs.
int& LastImportType() {
    static int type = ImportDxfType;
    return type;
}

model::DrawingState& Drawing() {
    return model::GlobalDrawingState();
}

// The command's end: the prompt bar cleared, every view without a running command, the
// buttons released.
int EndImport(const ImportCommandContext& c) {
    input::ClearPrompts(c.routing);
    c.routing.RefreshAllViews();
    c.routing.SetCommandButtonsPressed(CommandButtonsFirst, CommandButtonsLast, NoCommandButton);
    return input::EndCall(1);
}

void RedrawActiveView(const ImportCommandContext& c) {
    if (model::DrawingView* view = c.routing.ActiveView()) {
        c.routing.RedrawView(*view);
    }
}

// The drawing's layer names and font slots, which the readers fill from the file (a Gerber read
// of a whole folder empties the names it does not use).
struct DrawingTables {
    model::LayerNameTable layerNames;
    model::FontSlotTable fontSlots;
};

DrawingTables TablesOfDrawing() {
    const model::DocumentState& document = Drawing().document;
    return {document.layerNames, document.header.fontSlots};
}

// Everything from first on taken out again and the drawing's tables as they were, the drawing
// redrawn without the read. The imported elements come back on the stock's layer with their
// texts on this drawing's font slots, so the file's tables have nothing left to describe.
void CutBack(const ImportCommandContext& c, model::ElementList& list, int32_t first,
             const DrawingTables& tables) {
    model::FreeBitmapElementsFrom(list, first);
    Drawing().document.layerNames = tables.layerNames;
    Drawing().document.header.fontSlots = tables.fontSlots;
    RedrawActiveView(c);
}

std::filesystem::path StockPath(const ImportCommandContext& c) {
    return c.settings.dataFolder / files::StockFileName;
}

void ShowStart(const ImportCommandContext& c) {
    input::ShowPrompts(c.routing, ImportCommandId, 0, input::DialogInputPrompt);
    c.routing.SetCommandButtonsPressed(CommandButtonsFirst, CommandButtonsLast, ImportCommandId);
}

// One of the command's modal dialogs, with the prompt bar asking for its input while it is open
// and showing what it showed before once it has closed.
template <typename Run> auto UnderDialogPrompts(const ImportCommandContext& c, Run run) {
    input::ShowDialogPrompts(c.routing, ImportCommandId);
    auto result = run();
    input::RestorePrompts(c.routing);
    return result;
}

// The file and its type, the folder kept in "TuikaDirectory"; the Gerber settings confirmed for a
// Gerber file. nullopt when the user cancelled the file dialog.
std::optional<ImportFileChoice> ChooseFile(const ImportCommandContext& c,
                                           exchange::GerberImportSettings& gerber) {
    const std::optional<files::FileDialogFilter> filter = files::BuildImportFilter();
    const std::string caption = settings::CutAtParenthesis(settings::CommandText(ImportCommandId));
    for (;;) {
        ShowStart(c);
        if (!filter) {
            return std::nullopt;
        }
        std::optional<ImportFileChoice> choice = UnderDialogPrompts(c, [&] {
            return c.dialogs.ChooseImportFile(caption, c.settings.directories.tuika, *filter,
                                              LastImportType());
        });
        if (!choice) {
            return std::nullopt;
        }
        LastImportType() = choice->type;
        if (choice->type == ImportGerberType && !IsDxfPath(choice->path) &&
            UnderDialogPrompts(c, [&] {
                return ImportGerber(choice->path, c.dialogs.GerberSettings(), gerber);
            }) == GerberImportCancelled) {
            continue;
        }
        input::ShowPrompt(c.routing, commands::BasePointPrompt);
        std::string folder = files::SplitPathAtLastSeparator(choice->path).folder;
        files::TrimTrailingBackslash(folder);
        c.settings.directories.tuika = folder;
        return choice;
    }
}

double FiniteOr(double value, double otherwise) {
    return std::isfinite(value) ? value : otherwise;
}

// The placement the readers give what they add: the file's own position, scale and turn, and
// with [Condition] "DataSetWLeya" on ("書き込み" in the read dialog's layer choice) every element
// that has a pen on the write layer. The drawing's own placement comes back when the scope ends,
// so that later opens read files as they stand.
class ReadPlacement {
public:
    ReadPlacement() : m_kept(Drawing().importPlacement) {
        Drawing().importPlacement = {0, 0, 1, 0, files::LoadReadDialogOptions().writeLayer ? 1 : 0};
    }
    ~ReadPlacement() { Drawing().importPlacement = m_kept; }
    ReadPlacement(const ReadPlacement&) = delete;
    ReadPlacement& operator=(const ReadPlacement&) = delete;

private:
    model::ImportPlacement m_kept;
};

// The drawing's sheet, put back when the scope ends: a DXF header without extents gives the
// current drawing default paper limits, which an import must not leave behind.
class KeptPaper {
public:
    KeptPaper() : m_paper(Drawing().document.paperLimits) {}
    ~KeptPaper() { Drawing().document.paperLimits = m_paper; }
    KeptPaper(const KeptPaper&) = delete;
    KeptPaper& operator=(const KeptPaper&) = delete;

private:
    model::WindowLimits m_paper;
};

// The DXF file through the exchange bridge, under the file-read busy dialog: 0 when read (or
// when its extents could not be read and nothing was), the bridge's failure otherwise.
int16_t ReadDxf(const ImportCommandContext& c, const std::string& path) {
    const KeptPaper paper;
    exchange::DxfExtentsResult extents;
    exchange::ImportRequest request;
    if (exchange::ReadDxfExtents(path, false, extents, request.sheet) != exchange::DxfExtentsDone) {
        return exchange::ExchangeDone;
    }
    request.sheet.lineTypeScale = FiniteOr(request.sheet.lineTypeScale, 1.0);
    request.path = path;
    request.typeId = exchange::FileTypeDxfImport;
    request.options = exchange::ExchangeOptionsFrom(
        c.settings.saveOptions, commands::ProgramAttributePresets().vectorDivision);
    request.r12Options = LoadDxfReadOptions(c.settings.saveOptions);
    model::DrawingView* view = c.routing.ActiveView();
    request.progress = {&c.busy, view != nullptr ? view->Document() : nullptr};
    // The read's busy dialog stands while the converter runs, one busy dialog at a time.
    files::ImageConverterSetup images;
    images.programs = c.programs;
    images.dataFolder = c.settings.dataFolder;
    request.imageConverter = &images;
    c.busy.ShowFileReadBusyDialog();
    int16_t result = exchange::ImportExchangeFile(request);
    if (c.busy.EndBusyDialog() != 0 && result == exchange::ExchangeDone) {
        result = exchange::ExchangeCancelled;
    }
    return result;
}

// The position that centres a stock box on the paper; a quarter turn exchanges its sides.
model::DrawingPoint CentredPosition(const files::StockBoxSize& box, files::StockCorner corner) {
    const model::WindowLimits& paper = Drawing().document.paperLimits;
    const bool quarterTurn =
        corner == files::StockCorner::UpperLeft || corner == files::StockCorner::LowerRight;
    const double width = quarterTurn ? box.height : box.width;
    const double height = quarterTurn ? box.width : box.height;
    return {paper.x0 + (paper.width - width) / 2, paper.y0 + (paper.height - height) / 2};
}

// The stock file placed at the point as one editing step, shown whole.
void PlaceStock(const ImportCommandContext& c, model::DrawingPoint at) {
    const model::WaitCursorScope wait;
    model::CommitStep(*Drawing().currentElementList);
    files::ImportStockFile(StockPath(c), at.x, at.y, c.routing.ActiveView());
}

void ShowSetPositionPrompt(const ImportCommandContext& c) {
    input::ShowPrompts(c.routing, ImportCommandId, 0, SetPositionPrompt);
    c.routing.SetSelectionModeAvailability(input::NoSelectionModes);
}

// The records from first on chosen and turned in the orientation dialog, moved out to the stock
// file and placed back centred on the paper; the new step counter.
int PlaceImported(const ImportCommandContext& c, model::ElementList& list, int32_t first,
                  const DrawingTables& tables) {
    const int32_t end = list.recordCount;
    if (end == first) {
        CutBack(c, list, first, tables);
        c.dialogs.ShowMessage(ImportNothingReadText);
        return EndImport(c);
    }
    commands::ImportOrientationModel orientation(
        list, first, end, platform::ProfileGetInt("Color", "SelectColor", DefaultSelectColor));
    bool confirmed = false;
    {
        commands::ElementCountScope hidden(list, first);
        orientation.Open();
        confirmed = UnderDialogPrompts(c, [&] { return c.dialogs.ChooseOrientation(orientation); });
    }
    files::StockBoxSize box;
    const int16_t written = confirmed
                                ? files::WriteStockFile(StockPath(c), orientation.Corner(),
                                                        orientation.LayerFlags(), first, list, box)
                                : files::StockNothingWritten;
    CutBack(c, list, first, tables);
    if (written != files::StockWritten) {
        return EndImport(c);
    }
    ShowSetPositionPrompt(c);
    PlaceStock(c, CentredPosition(box, orientation.Corner()));
    c.routing.ApplyZoom(WholePaperZoom);
    ShowSetPositionPrompt(c);
    return input::EndCall(3);
}

// The extents of the lines.
model::WindowRect LinesBox(const std::vector<ElementRecord>& lines) {
    constexpr double Start = std::numeric_limits<double>::max();
    model::WindowRect box{Start, Start, -Start, -Start};
    for (const ElementRecord& line : lines) {
        files::WidenElementBox(box, line);
    }
    return box;
}

// The plotter file's lines from the first that draws, read under the wait cursor; the reader's
// error, 0 when it read.
int16_t ReadPlotterLines(const ImportCommandContext& c, const std::string& path,
                         std::vector<ElementRecord>& lines) {
    const model::WaitCursorScope wait;
    const int16_t read =
        c.readPlotterFile ? c.readPlotterFile(path, lines) : files::ReadFailedError;
    const auto drawn = std::find_if(lines.begin(), lines.end(), [](const ElementRecord& line) {
        return line.pen < FirstPenUpPen;
    });
    lines.erase(lines.begin(), drawn);
    return read;
}

// The lines centred on the paper and joined to the machining path as one editing step, under the
// wait cursor.
void CentrePlotterLines(const ImportCommandContext& c, const std::vector<ElementRecord>& lines) {
    const model::WaitCursorScope wait;
    const model::WindowRect box = LinesBox(lines);
    const model::WindowLimits& paper = Drawing().document.paperLimits;
    const double dx = paper.x0 + paper.width / 2 - (box.x0 + box.x1) / 2;
    const double dy = paper.y0 + paper.height / 2 - (box.y0 + box.y1) / 2;
    model::ElementList& list = *Drawing().currentElementList;
    model::CommitStep(list);
    cam::CToolPath joined;
    cam::GatherPathElements(list, joined);
    for (ElementRecord line : lines) {
        model::MoveElement(line, dx, dy);
        line.state = cam::ActionChanged;
        joined.InsertAt(joined.GetCount(), line, 0, cam::ChainMadeTag, 1);
    }
    joined.CloseGaps(0);
    cam::ResetPathParameters(list, joined, 1);
    joined.RemoveAll();
    RedrawActiveView(c);
}

int ImportPlotterFile(const ImportCommandContext& c, const std::string& path) {
    std::vector<ElementRecord> lines;
    const int16_t read = ReadPlotterLines(c, path, lines);
    if (read != 0) {
        model::ActiveDrawingHost().ShowErrorCode(PlotterReadErrorCode(read));
        return EndImport(c);
    }
    if (lines.empty()) {
        c.dialogs.ShowMessage(ImportNothingReadText);
        return EndImport(c);
    }
    CentrePlotterLines(c, lines);
    return EndImport(c);
}

// "ROUTE 2 は読み込まれませんでした": what a Gerber or drill read passed over, as an open's
// note names the kinds it left out.
std::string LeftOutNote(const exchange::GerberLeftOutKinds& leftOut) {
    exchange::DxfSkippedKinds kinds;
    for (const exchange::GerberLeftOutKind& kind : leftOut) {
        kinds.push_back({kind.name, kind.count});
    }
    return settings::FormatShellText(settings::DxfKindsNotReadText, KindsLeftOutList(kinds));
}

// Step 2: the file read into the drawing from a committed step on, then placed; whatever fails
// takes the read back out; what a Gerber or drill read passed over is named before the placing.
int ReadAndPlace(const ImportCommandContext& c, const ImportFileChoice& choice,
                 const exchange::GerberImportSettings& gerber) {
    model::ElementList& list = *Drawing().currentElementList;
    const bool dxf = IsDxfPath(choice.path);
    if (choice.type == ImportPlotterType && !dxf) {
        return ImportPlotterFile(c, choice.path);
    }
    model::CommitStep(list);
    const int32_t first = list.recordCount;
    const DrawingTables tables = TablesOfDrawing();
    int16_t result = exchange::ExchangeDone;
    int errorCode = files::ReadFailedError;
    // The Gerber reader says which file it refused and why; the user sees that, not a disk error.
    std::string refusal;
    exchange::GerberLeftOutKinds leftOut;
    try {
        const model::WaitCursorScope wait;
        const ReadPlacement placement;
        if (choice.type == ImportGerberType && !dxf) {
            result = exchange::ReadGerberFolder(choice.path, gerber, &refusal, &leftOut) ==
                             exchange::GerberFolderReadError
                         ? exchange::ExchangeFailed
                         : exchange::ExchangeDone;
        } else if (dxf) {
            result = ReadDxf(c, choice.path);
        }
    } catch (const std::bad_alloc&) {
        // The read is taken back out; the drawing and the program go on.
        result = exchange::ExchangeFailed;
        errorCode = files::NoMemoryError;
    }
    if (result != exchange::ExchangeDone) {
        CutBack(c, list, first, tables);
        if (!refusal.empty()) {
            c.dialogs.ShowMessage(refusal);
        } else if (result != exchange::ExchangeCancelled) {
            model::ActiveDrawingHost().ShowErrorCode(errorCode);
        }
        return EndImport(c);
    }
    if (!leftOut.empty()) {
        c.dialogs.ShowMessage(LeftOutNote(leftOut));
    }
    return PlaceImported(c, list, first, tables);
}

// Steps 0 and 1 leading on into step 2.
int ChooseReadAndPlace(const ImportCommandContext& c) {
    exchange::GerberImportSettings gerber;
    const std::optional<ImportFileChoice> choice = ChooseFile(c, gerber);
    if (!choice) {
        model::LoadDocumentContext(c.routing.ActiveView());
        return EndImport(c);
    }
    return ReadAndPlace(c, *choice, gerber);
}

// Step 3: a click places the stock again at the cursor; "前戻り" goes back to the file.
int PlaceAgain(const ImportCommandContext& c, int16_t event) {
    if (event == input::StepBackEvent) {
        return ChooseReadAndPlace(c);
    }
    PlaceStock(c, input::CursorPoint());
    RedrawActiveView(c);
    ShowSetPositionPrompt(c);
    return input::EndCall(3);
}

} // namespace

// The error box of a plotter file that was not read: the drawing-full box past the work budget,
// the memory box, else the read error.
int PlotterReadErrorCode(int16_t result) {
    switch (result) {
    case exchange::NklImportTooMuch:
        return files::DrawingFullError;
    case exchange::NklImportNoMemory:
        return files::NoMemoryError;
    default:
        return files::ReadFailedError;
    }
}

// The plotter file's moves without the pen-up lead-in, centred on the paper and joined to the
// machining path, whose own elements stay where they are.

bool IsDxfPath(std::string_view path) {
    return files::ExtensionEquals(path, "DXF");
}

int ImportCommand(const ImportCommandContext& context) {
    const model::RunningCommand call = input::Running();
    if (call.step >= input::FirstCallStep && Drawing().currentElementList == nullptr) {
        return EndImport(context);
    }
    switch (call.step) {
    case input::FirstCallStep:
    case 1:
    case 2:
        return ChooseReadAndPlace(context);
    case 3:
        return PlaceAgain(context, call.subState);
    case input::StartInOtherViewStep:
        input::ClearPrompts(context.routing);
        return call.step;
    case input::EndCallStep:
        commands::ClearShownMarkedPoints(context.marks);
        return call.step;
    default:
        return call.step;
    }
}

void BindImportCommand(input::CommandTables& tables, const ImportCommandContext& context) {
    tables.Bind(ImportCommandId, [context] { return ImportCommand(context); });
}

} // namespace shell
