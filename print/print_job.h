#pragma once
// The print job: lays the frozen drawing out on pages and sends the tiles that hold anything to
// a printer or, page by page, into a PDF file. The drawing is cut into page-sized tiles, rows
// from the paper's bottom edge upward and columns from its left edge; each tile is first tested
// by a dry run of the page renderer and drawn only when something reaches it. Without Division
// the job prints one page, the first tile with content; with Division every tile, the empty ones
// as blank PDF pages. A job whose tiles are all empty sends nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_device.h"
#include "print/page_render_state.h"

namespace print {

class CPdfDocument;

// Result codes of a job, as its error box shows them.
inline constexpr int PrintSpoolerError = -1;
inline constexpr int PrintCancelCode = -2;
inline constexpr int PrintCreateFileError = 12345;
inline constexpr int PrintGeneralError = 0;
// A PDF file that cannot keep the access it is to have on its folder's file system.
inline constexpr int PrintAccessNotKeptError = 12346;

// The printable area of a printer page.
struct PrinterPageMetrics {
    int32_t horzRes = 0; // pixels
    int32_t vertRes = 0;
    int32_t logPixelsX = 0; // pixels per inch
    int32_t logPixelsY = 0;
};

// The spooler calls of one printer document. The results follow the spooler: a negative value
// (or 0 for NextBand) is a failure code.
class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    virtual platform::DrawDevice& Device() = 0;
    virtual PrinterPageMetrics Metrics() const = 0;
    virtual int StartDoc(std::string_view title) = 0;
    virtual int StartPage() = 0;
    // The next band of the page in device rows; an empty rectangle ends the page.
    virtual int NextBand(platform::DeviceRect& band) = 0;
    virtual int EndPage() = 0;
    virtual int EndDoc() = 0;
    virtual int AbortDoc() = 0;
};

// What a job needs of the windows: the printer, the framework's preview, the progress dialog
// with its cancel button, and the error box.
class PrintJobHost {
public:
    virtual ~PrintJobHost() = default;
    // The selected printer set up for the drawing's paper; null when there is none.
    virtual std::unique_ptr<PrinterDevice> CreatePrinter() = 0;
    // Mode 1: the framework's print preview of the active view.
    virtual void StartPreview() = 0;
    // Disables the main window and shows the progress dialog with the file name; false when the
    // dialog could not be made (the main window is enabled again).
    virtual bool OpenProgress(std::string_view fileName) = 0;
    virtual void ShowProgress(int percent) = 0;
    // Lets pending messages run, keeping the document context; true once the progress dialog's
    // cancel was pressed.
    virtual bool PumpMessages() = 0;
    // Enables the main window and destroys the progress dialog.
    virtual void CloseProgress() = 0;
    // The error box of a job's result code with the file name as its caption.
    virtual void ShowJobError(int code, std::string_view caption) = 0;
    // What a job that went through left out (characters the stroke font has no glyph for).
    virtual void ShowJobWarning(std::string_view text) { (void)text; }
};

enum class PrintJobResult { Done, Preview, NothingToPrint, NoDevice, Failed, Cancelled };

// One column or row of the layout: its world size and its pixel size on the page.
struct TileSpan {
    double world = 0;
    int32_t pixels = 0;
};

struct TileLayout {
    std::vector<TileSpan> columns;
    std::vector<TileSpan> rows;
};

// The tiles of a drawing printed printedWidth x printedHeight mm onto pages of pageMm (pixels
// pagePixels) whose paper limits are world x world units large: columns while their start
// lies below the printed width, the last one cut. False (and no tiles) when a page has no size
// or the layout would need more than MaxTilesPerAxis columns or rows.
inline constexpr int MaxTilesPerAxis = 10000;
bool LayOutTiles(double printedWidth, double printedHeight, double pageWidthMm, double pageHeightMm,
                 int32_t pageWidthPixels, int32_t pageHeightPixels, double worldWidth,
                 double worldHeight, TileLayout& layout);

// The page as a job or the preview lays it out, from the frozen state in force.
struct JobPage {
    PrintState layout; // the frozen state with the job's settings, rotated or resized
    TileLayout tiles;
    std::vector<PrintWindow> windows; // row by row, column by column
    std::vector<PrintDeviceRect> rects;
    int32_t pagePixelsWidth = 0;
    int32_t pagePixelsHeight = 0;
    double pageMmWidth = 0;
    double pageMmHeight = 0;
};

// Rotate exchanges the paper's axes; actual size scales the paper by the drawing's scale.
void ApplyOrientationAndSize(PrintState& layout);
// Whether the drawing's paper, turned by Rotate, is wider than high: the page it prints on lies
// the same way.
bool DrawingPaperIsLandscape(const PrintState& frozen, const PrintSettings& settings);
void SetPrinterPage(JobPage& page, const PrinterPageMetrics& metrics);
// The page sizes and offsets the renderer reads.
void SetJobPage(PrintJobState& job, const JobPage& page);
// Every tile's world window and pixel rectangle, row by row; false when the page cannot hold
// the layout.
bool LayOutPage(JobPage& page);

// Renders one tile of a job (see page_renderer.h for the results).
using PageRenderer = int16_t (*)(const PrintState& print, PrintJobState& job, CPdfDocument* pdf);

// What a program makes its own of a job: the renderer of its pages and its title, the prefix
// followed by the document's file name or its whole path.
struct PrintJobStyle {
    PageRenderer renderer = nullptr; // null: the drawing's page renderer
    std::string_view titlePrefix = "Corvex - ";
    bool wholePath = false;
};

// The prefix and the part of the document path after its last "/" (the whole path with
// wholePath; nothing for an untitled document), cut to 255 bytes at a character boundary.
std::string PrintJobTitle(std::string_view documentPath, const PrintJobStyle& style = {});
// The part of a title after its prefix: the caption of the job's message boxes.
std::string_view TitleFileName(std::string_view title, const PrintJobStyle& style = {});

// The bar's percent: progress over passes (12 with PenSort) x tiles (with Division) x records.
int PrintProgressPercent(int32_t progress, const PrintSettings& settings, int32_t tileCount,
                         int32_t records);

// The message of a result code (SP_ERROR to SP_OUTOFMEMORY, the cancel, a PDF file whose access
// cannot be kept, and any other code).
std::string_view PrintJobErrorText(int code);

// Runs the job on the frozen drawing with the settings in force: mode 1 starts the preview,
// any other mode prints to the host's printer (pdf null) or writes the PDF document, whose path,
// paper size, monochrome flag and resolution are set. Shows its own failures and the cancel.
PrintJobResult PrintDrawing(PrintJobHost& host, int mode, CPdfDocument* pdf,
                            const PrintState& frozen, const PrintSettings& settings,
                            std::string_view documentPath, const PrintJobStyle& style = {});

} // namespace print
