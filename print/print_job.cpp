/*
 * Prints a frozen drawing or writes it as a PDF by cutting it into page-sized tiles. PrintDrawing
 * copies the frozen state into a JobPage, turns and scales it, sets the page size, lays out the
 * tiles and hands the result to JobRun. JobRun selects one tile at a time in the shared layout,
 * which the renderer then reads, first as a dry run and then for output. The aborted flag in
 * PrintJobState is set by the hooks and checked between tiles and bands. Report turns the final
 * code into a result and a message.
 */
#include "print/print_job.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/display/truncation.h"
#include "engine/model/element_list.h"
#include "engine/settings/shell_texts.h"
#include "platform/font_engine.h"
#include "print/element_bitmap_pixels.h"
#include "print/page_pens.h"
#include "print/page_renderer.h"
#include "print/pdf_document.h"
#include "print/pdf_font_writer.h"
#include "print/print_state.h"

namespace print {

namespace {

using display::TruncToInt;

constexpr size_t TitleBytes = 255;
constexpr int PenSortPasses = 12;
constexpr double MillimetresPerInch = 25.4;

// The world spans of one axis: full pages while they fit, the last one cut.
bool LayOutAxis(double printed, double pageMm, int32_t pagePixels, double world,
                std::vector<TileSpan>& spans) {
    spans.clear();
    // Nothing to print on this axis is a success with no spans; the negated test also sends NaN
    // here. The layout then has no tiles and the job ends as NothingToPrint.
    if (!(printed > 0)) {
        return true;
    }
    // Checked before the loop, since a tiny page or an infinite length would make it run on almost
    // or quite without end.
    if (!(pageMm > 0) || !std::isfinite(printed) || printed / pageMm > MaxTilesPerAxis) {
        return false;
    }
    for (double s = 0; s < printed; s += pageMm) {
        const double part = std::min(pageMm, printed - s);
        // World size and pixels shrink in the same proportion, so a cut tile keeps the scale.
        // Printing 300 mm on 200 mm pages of 2000 pixels with a world width of 600 gives spans of
        // 400 units on 2000 pixels and 200 units on 1000.
        spans.push_back({part * world / printed, TruncToInt(pagePixels * part / pageMm)});
    }
    return true;
}

// The offset is in millimetres: 10 on a 200 mm page of 2000 pixels is 100 pixels. A page without
// size gives 0 instead of a division by zero.
int32_t OffsetPixels(int32_t pagePixels, double offset, double pageMm) {
    return pageMm > 0 ? TruncToInt(pagePixels * offset / pageMm) : 0;
}

// Needs the layout after ApplyOrientationAndSize, because the pixel size follows the turned and
// scaled paper in the header. At a resolution of 300 per inch, 210 mm become 2480 pixels.
void SetPdfPage(JobPage& page, const CPdfDocument& pdf) {
    page.pagePixelsWidth =
        TruncToInt(pdf.m_resolution / MillimetresPerInch * page.layout.header.paperWidth);
    page.pagePixelsHeight =
        TruncToInt(pdf.m_resolution / MillimetresPerInch * page.layout.header.paperHeight);
    page.pageMmWidth = page.layout.settings.sizeWidth;
    page.pageMmHeight = page.layout.settings.sizeHeight;
}

// The renderer's hooks during a job: the host's message pump sets the cancel, and the progress
// value becomes the bar's percent.
class JobHooks final : public PrintJobHooks {
public:
    JobHooks(PrintJobHost& host, PrintJobState& job, const PrintState& layout, int32_t tiles)
        : m_host(host), m_job(job), m_layout(layout), m_tiles(tiles) {}

    void PumpMessages() override {
        if (m_host.PumpMessages()) {
            m_job.aborted = true;
        }
    }
    void ShowProgress(int32_t value) override {
        const int32_t records =
            m_layout.elementList != nullptr ? m_layout.elementList->recordCount : 0;
        m_host.ShowProgress(PrintProgressPercent(value, m_layout.settings, m_tiles, records));
    }

private:
    PrintJobHost& m_host;
    PrintJobState& m_job;
    const PrintState& m_layout;
    int32_t m_tiles;
};

// One running job over its output.
class JobRun {
public:
    JobRun(std::string_view title, JobPage& page, PrintJobState& job, CPdfDocument* pdf,
           PrinterDevice* printer, PageRenderer renderer)
        : m_title(title), m_page(page), m_job(job), m_pdf(pdf), m_printer(printer),
          m_render(renderer != nullptr ? renderer : RenderDrawingPage) {}

    // 0 when the walk and the finish went well, else the result code.
    int Run() {
        // Content is looked for before Start, so an empty drawing creates no PDF file and opens no
        // spooler document.
        const int first = FirstTileWithContent();
        if (first < 0) {
            return NothingFound;
        }
        if (const int started = Start(); started != Ok) {
            return started;
        }
        const int walked = Walk(first);
        return walked != Ok ? walked : Finish();
    }

    // Spooler codes are negative and PrintGeneralError is 0, so success cannot be 0 or a small
    // negative number; the lowest int values keep both marks apart from them.
    static constexpr int Ok = std::numeric_limits<int>::min();
    static constexpr int NothingFound = Ok + 1;

private:
    size_t TileCount() const { return m_page.windows.size(); }

    // Renders the tile with countOnly set and looks at what the renderer left in tileHasContent.
    // That field is cleared first so an earlier tile's answer cannot carry over, and countOnly
    // stays true until a drawing method resets it.
    bool HasContent(size_t tile) {
        SelectTile(tile);
        m_job.tileHasContent = 0;
        m_job.countOnly = true;
        m_render(m_page.layout, m_job, m_pdf);
        return m_job.tileHasContent != 0;
    }

    int FirstTileWithContent() {
        for (size_t tile = 0; tile < TileCount(); ++tile) {
            if (HasContent(tile)) {
                return static_cast<int>(tile);
            }
        }
        return -1;
    }

    void SelectTile(size_t tile) {
        m_page.layout.tileWindow = m_page.windows[tile];
        m_page.layout.tileDeviceRect = m_page.rects[tile];
    }

    int Start() {
        if (m_pdf != nullptr) {
            return PdfStepResult(m_pdf->CreatePdfFile(), PrintCreateFileError);
        }
        const int started = m_printer->StartDoc(m_title);
        return started < 0 ? started : Ok;
    }

    int Walk(int first) {
        if (m_page.layout.settings.division == 0) {
            SelectTile(static_cast<size_t>(first));
            return DrawTile();
        }
        for (size_t tile = 0; tile < TileCount() && !m_job.aborted; ++tile) {
            // The first tile is already known to have content, so it is spared a second dry run.
            // Tiles before it are tested again and found empty, which gives a PDF its blank pages
            // in order.
            const bool content = static_cast<int>(tile) == first || HasContent(tile);
            SelectTile(tile);
            const int result = content ? DrawTile() : EmptyTile();
            if (result != Ok) {
                return result;
            }
        }
        return Ok;
    }

    // A blank page of the PDF; nothing on a printer.
    int EmptyTile() {
        if (m_pdf == nullptr) {
            return Ok;
        }
        if (m_pdf->OpenPageResourceFile() != CPdfDocument::Ok ||
            m_pdf->OpenPageContentFile() != CPdfDocument::Ok) {
            return PrintGeneralError;
        }
        SetPdfStrokePen(*m_pdf, m_page.layout, 1);
        return ClosePdfPage();
    }

    int ClosePdfPage() {
        m_pdf->ClosePageContentFile();
        m_pdf->ClosePageResourceFile();
        m_pdf->EndPdfPage();
        return m_pdf->Error() == 0 ? Ok : PrintGeneralError;
    }

    int DrawTile() { return m_pdf != nullptr ? DrawPdfTile() : DrawPrinterTile(); }

    int DrawPdfTile() {
        if (m_pdf->OpenPageResourceFile() != CPdfDocument::Ok ||
            m_pdf->OpenPageContentFile() != CPdfDocument::Ok) {
            return PrintGeneralError;
        }
        // Undoes the countOnly that HasContent left behind; without this the page would stay a dry
        // run.
        m_job.countOnly = false;
        m_render(m_page.layout, m_job, m_pdf);
        return ClosePdfPage();
    }

    // The whole tile is drawn in every band; the driver keeps what falls in the band. The
    // renderer counts rows up from the page's bottom edge, so the tile sits in the bottom-left
    // corner of its page.
    int DrawPrinterTile() {
        const int started = m_printer->StartPage();
        if (started < 0) {
            return started;
        }
        const int banded = DrawBands();
        m_printer->EndPage();
        return banded;
    }

    int DrawBands() {
        const PrintDeviceRect& r = m_page.layout.tileDeviceRect;
        const int rows = m_page.pagePixelsHeight;
        // Turns rows counted from the bottom into device rows counted from the top, with a small
        // margin at the cut edges. For 2000 page rows and a tile 1000 wide and 800 high the clip
        // is -1, 1198, 1001, 2000.
        const platform::DeviceRect clip{r.x0 - 1, rows - r.y1 - 2, r.x1 + 1, rows - r.y0};
        platform::DrawDevice& device = m_printer->Device();
        platform::DeviceRect band;
        const int first = m_printer->NextBand(band);
        if (first <= 0) {
            return first;
        }
        while (!band.IsEmpty() && !m_job.aborted) {
            // Intersecting narrows whatever clip is in force, hence the reset before the next band
            // is fetched.
            device.IntersectClipRect(clip);
            m_job.countOnly = false;
            m_render(m_page.layout, m_job, nullptr);
            device.ResetClip();
            const int next = m_printer->NextBand(band);
            if (next < 0) {
                return next;
            }
        }
        return Ok;
    }

    int Finish() {
        if (m_job.aborted) {
            if (m_printer != nullptr) {
                m_printer->AbortDoc();
            }
            return PrintCancelCode;
        }
        return m_pdf != nullptr ? FinishPdf() : FinishPrinter();
    }

    int FinishPdf() {
        const ElementBitmapPixels bitmaps;
        bool written = WritePdfFonts(*m_pdf, platform::ActiveFontEngine()) == CPdfDocument::Ok;
        // The &= does not short-circuit, so the later parts are written even after a failure, but
        // the file is committed only when all went well.
        written &= m_pdf->WritePdfPages() == CPdfDocument::Ok;
        written &= m_pdf->WritePdfImages(bitmaps) == CPdfDocument::Ok;
        written &= m_pdf->WritePdfTrailer() == CPdfDocument::Ok;
        if (!written) {
            return PrintGeneralError;
        }
        return PdfStepResult(m_pdf->CommitPdfFile(), PrintGeneralError);
    }

    // The job's code of a step that makes or places the PDF file: failed unless it went through
    // or the file could not have the access it is to have.
    static int PdfStepResult(int16_t result, int failed) {
        return result == CPdfDocument::Ok              ? Ok
               : result == CPdfDocument::AccessNotKept ? PrintAccessNotKeptError
                                                       : failed;
    }

    int FinishPrinter() {
        const int ended = m_printer->EndDoc();
        return ended < 0 ? ended : Ok;
    }

    std::string m_title;
    JobPage& m_page;
    PrintJobState& m_job;
    CPdfDocument* m_pdf;
    PrinterDevice* m_printer;
    PageRenderer m_render;
};

PrintJobResult Report(PrintJobHost& host, int code, bool aborted, CPdfDocument* pdf,
                      std::string_view fileName) {
    // The flag outranks the code, so a cancel during the dry run is reported as such even when no
    // content was found.
    if (aborted) {
        code = PrintCancelCode;
    }
    if (code == JobRun::Ok) {
        return PrintJobResult::Done;
    }
    if (code == JobRun::NothingFound) {
        return PrintJobResult::NothingToPrint;
    }
    if (pdf != nullptr) {
        pdf->AbortPdfFile();
    }
    host.ShowJobError(code, fileName);
    return aborted ? PrintJobResult::Cancelled : PrintJobResult::Failed;
}

} // namespace

void ApplyOrientationAndSize(PrintState& layout) {
    // LayOutPage relates the header's paper to the world limits, so these have to turn together.
    if (layout.settings.rotate != 0) {
        PrintWindow& p = layout.paperLimits;
        std::swap(p.x0, p.y0);
        std::swap(p.x1, p.y1);
        std::swap(p.width, p.height);
        PrintDeviceRect& d = layout.tileDeviceRect;
        std::swap(d.x0, d.y0);
        std::swap(d.x1, d.y1);
        std::swap(d.width, d.height);
        std::swap(layout.header.paperWidth, layout.header.paperHeight);
    }
    if (layout.settings.selectSize == 2) {
        // Read once before the paper changes, so both sides grow alike: factor 2 makes 420 x 297
        // into 840 x 594.
        const double factor = DrawingScaleFactor(layout.header);
        layout.header.paperWidth *= factor;
        layout.header.paperHeight *= factor;
    }
}

bool DrawingPaperIsLandscape(const PrintState& frozen, const PrintSettings& settings) {
    const bool wide = frozen.header.paperWidth > frozen.header.paperHeight;
    return settings.rotate != 0 ? frozen.header.paperHeight > frozen.header.paperWidth : wide;
}

void SetPrinterPage(JobPage& page, const PrinterPageMetrics& metrics) {
    page.pagePixelsWidth = metrics.horzRes;
    page.pagePixelsHeight = metrics.vertRes;
    // 4800 pixels at 600 per inch are 203.2 mm. A device that reports 0 per inch gives a page of 0
    // mm, which LayOutAxis refuses when there is something to print.
    page.pageMmWidth =
        metrics.logPixelsX > 0 ? metrics.horzRes * MillimetresPerInch / metrics.logPixelsX : 0;
    page.pageMmHeight =
        metrics.logPixelsY > 0 ? metrics.vertRes * MillimetresPerInch / metrics.logPixelsY : 0;
}

void SetJobPage(PrintJobState& job, const JobPage& page) {
    const PrintSettings& settings = page.layout.settings;
    job.vertRes = page.pagePixelsHeight;
    job.pageWidthPixels = page.pagePixelsWidth;
    job.pageWidthMm = page.pageMmWidth;
    job.offX = OffsetPixels(page.pagePixelsWidth, settings.offsetX, page.pageMmWidth);
    job.offY = OffsetPixels(page.pagePixelsHeight, settings.offsetY, page.pageMmHeight);
}

// Every tile's world window and pixel rectangle, row by row.
bool LayOutPage(JobPage& page) {
    const PrintState& layout = page.layout;
    // The setting is a percentage: 50 prints 420 mm of paper as 210 mm, while the world limits
    // stay whole.
    const double magnification = layout.settings.magnification * 0.01;
    if (!LayOutTiles(magnification * layout.header.paperWidth,
                     magnification * layout.header.paperHeight, page.pageMmWidth, page.pageMmHeight,
                     page.pagePixelsWidth, page.pagePixelsHeight, layout.paperLimits.width,
                     layout.paperLimits.height, page.tiles)) {
        return false;
    }
    double y0 = layout.paperLimits.y0;
    for (const TileSpan& row : page.tiles.rows) {
        double x0 = layout.paperLimits.x0;
        for (const TileSpan& column : page.tiles.columns) {
            // Windows and rects are appended in step, so one index serves both, and the page must
            // come in with both empty. Windows run on across the drawing while each rectangle
            // starts at 0, as every tile lies in the corner of its own page.
            page.windows.push_back(
                {x0, y0, x0 + column.world, y0 + row.world, column.world, row.world});
            page.rects.push_back({0, 0, column.pixels, row.pixels, column.pixels, row.pixels});
            x0 += column.world;
        }
        y0 += row.world;
    }
    return true;
}

bool LayOutTiles(double printedWidth, double printedHeight, double pageWidthMm, double pageHeightMm,
                 int32_t pageWidthPixels, int32_t pageHeightPixels, double worldWidth,
                 double worldHeight, TileLayout& layout) {
    const bool laid =
        LayOutAxis(printedWidth, pageWidthMm, pageWidthPixels, worldWidth, layout.columns) &&
        LayOutAxis(printedHeight, pageHeightMm, pageHeightPixels, worldHeight, layout.rows);
    // Columns may be laid when the rows fail; clearing both leaves no half layout.
    if (!laid) {
        layout = {};
    }
    return laid;
}

std::string PrintJobTitle(std::string_view documentPath, const PrintJobStyle& style) {
    const size_t slash = documentPath.rfind('/');
    std::string title(style.titlePrefix);
    title += style.wholePath || slash == std::string_view::npos ? documentPath
                                                                : documentPath.substr(slash + 1);
    if (title.size() > TitleBytes) {
        size_t cut = TitleBytes;
        // Steps back over continuation bytes: a three-byte character at bytes 254 to 256 moves the
        // cut from 255 to 254, dropping it whole.
        while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) {
            --cut; // never inside a UTF-8 sequence
        }
        title.resize(cut);
    }
    return title;
}

// The title must have been made with the same style, as the prefix is removed by length without
// being compared. A bare prefix, the title of an untitled document, gives an empty name.
std::string_view TitleFileName(std::string_view title, const PrintJobStyle& style) {
    return title.size() > style.titlePrefix.size() ? title.substr(style.titlePrefix.size())
                                                   : std::string_view{};
}

int PrintProgressPercent(int32_t progress, const PrintSettings& settings, int32_t tileCount,
                         int32_t records) {
    const int64_t passes = settings.penSort != 0 ? PenSortPasses : 1;
    const int64_t tiles = settings.division != 0 && tileCount != 0 ? tileCount : 1;
    // Worked in 64 bits. With PenSort, Division, 2 tiles and 50 records the total is 1200, so
    // progress 300 shows 25.
    const int64_t total = passes * tiles * records;
    if (total <= 0) {
        return 0;
    }
    return static_cast<int>(std::clamp<int64_t>(int64_t{progress} * 100 / total, 0, 100));
}

// 0 and PrintCreateFileError have no text of their own and take the default one.
std::string_view PrintJobErrorText(int code) {
    switch (code) {
    case -1:
        return "メモリ不足や不正なポートが指定されました";
    case -2:
        return "印刷を中止しました";
    case -3:
        return "プリントマネージャにより印刷を中止しました";
    case -4:
        return "スプール用のディスク容量不足";
    case -5:
        return "スプール用のメモリ不足";
    case PrintAccessNotKeptError:
        return settings::ShellText(settings::AccessNotKeptText);
    default:
        return "エラーが発生しました";
    }
}

PrintJobResult PrintDrawing(PrintJobHost& host, int mode, CPdfDocument* pdf,
                            const PrintState& frozen, const PrintSettings& settings,
                            std::string_view documentPath, const PrintJobStyle& style) {
    if (mode == 1) {
        host.StartPreview();
        return PrintJobResult::Preview;
    }
    JobPage page;
    // The job works on its own copy, so turning, scaling and selecting tiles leave the caller's
    // frozen state as it was.
    page.layout = frozen;
    page.layout.settings = settings;
    ApplyOrientationAndSize(page.layout);
    std::unique_ptr<PrinterDevice> printer;
    if (pdf == nullptr && (printer = host.CreatePrinter()) == nullptr) {
        return PrintJobResult::NoDevice;
    }
    const std::string title = PrintJobTitle(documentPath, style);
    if (!host.OpenProgress(TitleFileName(title, style))) {
        return PrintJobResult::NoDevice;
    }
    if (pdf != nullptr) {
        SetPdfPage(page, *pdf);
    } else {
        SetPrinterPage(page, printer->Metrics());
    }
    PrintJobState job;
    job.printDC = printer != nullptr ? &printer->Device() : nullptr;
    SetJobPage(job, page);
    const bool laid = LayOutPage(page);
    JobHooks hooks(host, job, page.layout, static_cast<int32_t>(page.windows.size()));
    job.hooks = &hooks;
    JobRun run(title, page, job, pdf, printer.get(), style.renderer);
    const int code = laid ? run.Run() : PrintGeneralError;
    // Closed before Report, so the error box appears with the main window enabled again.
    host.CloseProgress();
    const PrintJobResult result = Report(host, code, job.aborted, pdf, TitleFileName(title, style));
    if (result == PrintJobResult::Done && !job.missingGlyphs.Empty()) {
        host.ShowJobWarning(settings::StrokeGlyphsMissingWarning(job.missingGlyphs.Characters()));
    }
    return result;
}

} // namespace print
