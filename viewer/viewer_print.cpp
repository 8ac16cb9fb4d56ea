#include "viewer/viewer_print.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/screen_line.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "print/output_dialog_model.h"
#include "print/print_state.h"
#include "viewer/path_renderer.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {

namespace {

constexpr std::string_view PrintSection = "Print";
constexpr int PenOrderPasses = 12; // pens 1 to 12, one pass each
// The view's pixel fields are 16-bit: a tile side beyond this is drawn in pieces.
constexpr int32_t MostTileDots = 32767;
// A drawn page lets the windows run before every this many records, and at least this often.
constexpr int32_t PumpRecords = 256;
constexpr std::chrono::milliseconds PumpInterval{50};

// Where a tile's drawing goes on the page: moved by (dx, dy), and for a turned print first
// turned a quarter to the left within a tile of the given height in dots, so that the drawing's
// x axis runs up the page and its y axis to the left.
struct TilePlace {
    int dx = 0;
    int dy = 0;
    bool turned = false;
    int height = 0;
};

// The job's device seen from a tile drawn with its lower-left corner at the origin: every call
// is moved to the tile's place on the page, or dropped in a dry run, which only notes whether
// anything was drawn. A quarter turn keeps the sense of rotation, so arcs still run
// counter-clockwise; bitmaps are not drawn turned.
class TileDevice final : public platform::DrawDevice {
public:
    TileDevice(platform::DrawDevice* target, const TilePlace& place)
        : m_target(target), m_place(place) {}

    bool Drew() const { return m_drew; }

    platform::Pen SelectPen(const platform::Pen& pen) override {
        return m_target != nullptr ? m_target->SelectPen(pen) : pen;
    }
    platform::Brush SelectBrush(const platform::Brush& brush) override {
        return m_target != nullptr ? m_target->SelectBrush(brush) : brush;
    }
    int SetRop2(int rop) override { return m_target != nullptr ? m_target->SetRop2(rop) : rop; }
    int Rop2() const override { return m_target != nullptr ? m_target->Rop2() : 0; }
    platform::DevicePoint MoveTo(int x, int y) override {
        const platform::DevicePoint before = m_position;
        m_position = {x, y};
        if (m_target != nullptr) {
            const platform::DevicePoint p = Moved(platform::DevicePoint{x, y});
            m_target->MoveTo(p.x, p.y);
        }
        return before;
    }
    platform::DevicePoint CurrentPosition() const override { return m_position; }
    void LineTo(int x, int y) override {
        Drawn();
        m_position = {x, y};
        if (m_target != nullptr) {
            const platform::DevicePoint p = Moved(platform::DevicePoint{x, y});
            m_target->LineTo(p.x, p.y);
        }
    }
    void Polyline(std::span<const platform::DevicePoint> points) override {
        Drawn();
        if (m_target != nullptr) {
            m_target->Polyline(Moved(points));
        }
    }
    void Polygon(std::span<const platform::DevicePoint> points) override {
        Drawn();
        if (m_target != nullptr) {
            m_target->Polygon(Moved(points));
        }
    }
    void Rectangle(const platform::DeviceRect& rect) override {
        Drawn();
        if (m_target != nullptr) {
            m_target->Rectangle(Moved(rect));
        }
    }
    bool Ellipse(const platform::DeviceRect& box) override {
        Drawn();
        return m_target == nullptr || m_target->Ellipse(Moved(box));
    }
    bool Arc(const platform::DeviceRect& box, platform::DevicePoint start,
             platform::DevicePoint end) override {
        Drawn();
        return m_target == nullptr || m_target->Arc(Moved(box), Moved(start), Moved(end));
    }
    void SetPixel(int x, int y, platform::Color color) override {
        Drawn();
        if (m_target != nullptr) {
            const platform::DevicePoint p = Moved(platform::DevicePoint{x, y});
            m_target->SetPixel(p.x, p.y, color);
        }
    }
    void StretchImage(const platform::DeviceRect& destination,
                      const platform::ImageSource& image) override {
        Drawn();
        if (m_target != nullptr && !m_place.turned) {
            m_target->StretchImage(Moved(destination), image);
        }
    }
    // The job clips the tile on the page itself; the loops clip to the tile.
    void ResetClip() override {}
    void IntersectClipRect(const platform::DeviceRect&) override {}
    void ExcludeClipRect(const platform::DeviceRect&) override {}
    bool RectVisible(const platform::DeviceRect& rect) const override {
        return m_target == nullptr || m_target->RectVisible(Moved(rect));
    }

private:
    void Drawn() { m_drew = true; }
    platform::DevicePoint Moved(platform::DevicePoint p) const {
        if (m_place.turned) {
            return {m_place.dx + p.y, m_place.dy + m_place.height - p.x};
        }
        return {m_place.dx + p.x, m_place.dy + p.y};
    }
    // Right and bottom edges stay outside the rectangle.
    platform::DeviceRect Moved(const platform::DeviceRect& rect) const {
        if (m_place.turned) {
            return {m_place.dx + rect.top, m_place.dy + m_place.height - rect.right + 1,
                    m_place.dx + rect.bottom, m_place.dy + m_place.height - rect.left + 1};
        }
        return {rect.left + m_place.dx, rect.top + m_place.dy, rect.right + m_place.dx,
                rect.bottom + m_place.dy};
    }
    std::vector<platform::DevicePoint> Moved(std::span<const platform::DevicePoint> points) {
        std::vector<platform::DevicePoint> moved;
        moved.reserve(points.size());
        for (const platform::DevicePoint& point : points) {
            moved.push_back(Moved(point));
        }
        return moved;
    }

    platform::DrawDevice* m_target;
    TilePlace m_place;
    platform::DevicePoint m_position{};
    bool m_drew = false;
};

// The size of a screen pixel at 96 dots per inch.
constexpr double ScreenPixelMm = 25.4 / 96;

// A pen width of the print settings in dots of the page: its dots per millimetre across.
int PenDots(const print::PrintJobState& job, double millimetres) {
    if (!(job.pageWidthMm > 0) || !(millimetres > 0)) {
        return 0;
    }
    return static_cast<int>(std::min(job.pageWidthPixels * millimetres / job.pageWidthMm, 1000.0));
}

// The display layer and the drawing state as a pass over a page needs them, put back as they
// were when the pass is done: the tile's window on a drawing rectangle of the tile's size, the
// printed pens' shown flags (with pen order only the pass's pen), black pens in monochrome, the
// pens as wide as the print settings say and the page device.
class PageScope {
public:
    PageScope(const print::PrintState& print, const print::PrintJobState& job,
              platform::DrawDevice& device, int passPen)
        : m_state(model::GlobalDrawingState()), m_view(m_state.view),
          m_pens(m_state.document.layerDisplay.penFlags), m_layer(display::Layer()),
          m_device(m_layer.currentDrawDC), m_transform(m_layer.view),
          m_unitFactor(m_layer.unitFactor), m_paperSizeHeight(m_layer.paperSizeHeight),
          m_output(m_layer.outputKind), m_widthDisplay(m_layer.lineWidthDisplay),
          m_background(m_layer.screenColors[0]), m_screenLayer(m_layer) {
        for (size_t n = 0; n < m_pens.size(); ++n) {
            uint8_t& flags = m_state.document.layerDisplay.penFlags[n];
            const bool inPass = passPen == 0 || static_cast<size_t>(passPen) == n + 1;
            flags = static_cast<uint8_t>((flags & ~model::PenShown) |
                                         (inPass ? print.penFlags[n] & model::PenShown : 0));
        }
        // A monochrome copy draws in the background colour of the screen; paper takes black.
        if (print.settings.monochrome != 0) {
            m_layer.screenColors[0] = platform::Black;
        }
        SetOutput(print.settings.monochrome != 0 ? display::OutputCopyMonochrome
                                                 : display::OutputCopyColor);
        // Solid lines of a copy take the width pen of their colour, tool k's in colour k.
        m_layer.lineWidthDisplay = 0;
        for (int pen = 1; pen <= model::PenCount; ++pen) {
            m_layer.pens[display::WidthPenBase + pen].width =
                PenDots(job, print.settings.width[pen - 1]);
        }
        m_layer.currentDrawDC = &device;
        ViewerState().dashUnit = std::max(1, PenDots(job, ScreenPixelMm));
    }
    ~PageScope() {
        ViewerState().dashUnit = 1;
        m_state.view = m_view;
        m_state.document.layerDisplay.penFlags = m_pens;
        m_layer.currentDrawDC = m_device;
        m_layer.view = m_transform;
        m_layer.unitFactor = m_unitFactor;
        m_layer.paperSizeHeight = m_paperSizeHeight;
        m_layer.screenColors[0] = m_background;
        m_layer.lineWidthDisplay = m_widthDisplay;
        SetOutput(m_output);
    }
    PageScope(const PageScope&) = delete;
    PageScope& operator=(const PageScope&) = delete;

    // Runs run (the windows' messages) with the screen's display layer, drawing state and view
    // context in place of the page's: a view repainted meanwhile draws on its own device as on
    // the screen, and the page goes on as it was afterwards.
    template <typename Run> void Pause(Run run) {
        display::FlushPolylineBuffer();
        const display::DisplayLayer page = m_layer;
        const model::ViewState pageView = m_state.view;
        const std::array<uint8_t, model::PenCount> pagePens =
            m_state.document.layerDisplay.penFlags;
        m_layer = m_screenLayer;
        m_state.view = m_view;
        m_state.document.layerDisplay.penFlags = m_pens;
        const int pageDashUnit = std::exchange(ViewerState().dashUnit, 1);
        {
            const model::KeptViewContext kept(ViewerPrintState().view);
            run();
        }
        ViewerState().dashUnit = pageDashUnit;
        m_layer = page;
        m_state.view = pageView;
        m_state.document.layerDisplay.penFlags = pagePens;
    }

private:
    void SetOutput(int16_t kind) {
        m_layer.outputKind = kind;
        display::DeleteDisplayPens();
        ViewerCreateDisplayPens();
    }

    model::DrawingState& m_state;
    model::ViewState m_view;
    std::array<uint8_t, model::PenCount> m_pens;
    display::DisplayLayer& m_layer;
    platform::DrawDevice* m_device;
    display::ViewTransform* m_transform;
    double m_unitFactor;
    double m_paperSizeHeight;
    int16_t m_output;
    int16_t m_widthDisplay;
    platform::Color m_background;
    display::DisplayLayer m_screenLayer;
};

// Asks before each record of a drawn page whether the job goes on and moves the bar's value on:
// the windows run (and the bar is redrawn) every PumpRecords records and at least PumpInterval
// apart otherwise, with the page's set-up taken off meanwhile.
class PageWatch final : public RecordWatch {
public:
    PageWatch(const print::PrintState& print, print::PrintJobState& job, PageScope& scope, int pass)
        : m_print(print), m_job(job), m_scope(scope), m_pass(pass) {}

    bool BeforeRecord(int32_t index) override {
        if (m_job.countOnly) {
            return true;
        }
        const int64_t pages = m_print.settings.division != 0 ? std::max(m_job.pageCounter, 1) : 1;
        const int64_t value = std::min<int64_t>(int64_t{m_pass + 1} * (index + 1) * pages,
                                                std::numeric_limits<int32_t>::max());
        if (value > m_job.progress) {
            m_job.progress = static_cast<int32_t>(value);
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_job.hooks != nullptr && (m_sincePump == 0 || now - m_lastPump >= PumpInterval)) {
            m_lastPump = now;
            m_scope.Pause([this] {
                m_job.hooks->PumpMessages();
                m_job.hooks->ShowProgress(m_job.progress);
            });
        }
        m_sincePump = (m_sincePump + 1) % PumpRecords;
        return !m_job.aborted;
    }

private:
    const print::PrintState& m_print;
    print::PrintJobState& m_job;
    PageScope& m_scope;
    int m_pass;
    int32_t m_sincePump = 0;
    std::chrono::steady_clock::time_point m_lastPump = std::chrono::steady_clock::now();
};

// A part of a tile: its share of the tile's window and of its rectangle on the page.
struct TilePiece {
    print::PrintWindow window;
    print::PrintDeviceRect rect;
};

// The tile in pieces whose sides fit the view's 16-bit pixel fields (one piece for a tile that
// fits), bottom to top and left to right.
std::vector<TilePiece> TilePieces(const print::PrintWindow& window,
                                  const print::PrintDeviceRect& rect) {
    const int columns = (rect.width + MostTileDots - 1) / MostTileDots;
    const int rows = (rect.height + MostTileDots - 1) / MostTileDots;
    const auto cut = [](int32_t from, int32_t length, int part, int parts) {
        return static_cast<int32_t>(from + int64_t{length} * part / parts);
    };
    std::vector<TilePiece> pieces;
    for (int row = 0; row < rows; ++row) {
        const int32_t y0 = cut(rect.y0, rect.height, row, rows);
        const int32_t y1 = cut(rect.y0, rect.height, row + 1, rows);
        for (int column = 0; column < columns; ++column) {
            const int32_t x0 = cut(rect.x0, rect.width, column, columns);
            const int32_t x1 = cut(rect.x0, rect.width, column + 1, columns);
            const double wx0 = window.x0 + (x0 - rect.x0) * window.width / rect.width;
            const double wx1 = window.x0 + (x1 - rect.x0) * window.width / rect.width;
            const double wy0 = window.y0 + (y0 - rect.y0) * window.height / rect.height;
            const double wy1 = window.y0 + (y1 - rect.y0) * window.height / rect.height;
            pieces.push_back(
                {{wx0, wy0, wx1, wy1, wx1 - wx0, wy1 - wy0}, {x0, y0, x1, y1, x1 - x0, y1 - y0}});
        }
    }
    return pieces;
}

// The tile's window on a drawing rectangle of its size; turned, the drawing is made unturned on
// a rectangle of the tile's height by its width over the window the turn came from (the turned
// paper's u is the paper's y0 + y1 - y, its v the x).
void SetTileView(const print::PrintState& print, const TilePiece& tile,
                 display::ViewTransform& view) {
    const print::PrintWindow& window = tile.window;
    const print::PrintDeviceRect& rect = tile.rect;
    const bool turned = print.settings.rotate != 0;
    const int width = turned ? rect.height : rect.width;
    const int height = turned ? rect.width : rect.height;
    display::SetPixelArea(view, width, height);
    if (turned) {
        const double across = print.paperLimits.x0 + print.paperLimits.x1;
        view.windowX0 = window.y0;
        view.windowY0 = across - window.x1;
        view.windowX1 = window.y1;
        view.windowY1 = across - window.x0;
    } else {
        view.windowX0 = window.x0;
        view.windowY0 = window.y0;
        view.windowX1 = window.x1;
        view.windowY1 = window.y1;
    }
    view.windowWidth = view.windowX1 - view.windowX0;
    view.windowHeight = view.windowY1 - view.windowY0;
}

void DrawTile(const print::PrintState& print, const TilePiece& tile, print::PrintJobState& job,
              TileDevice& device, int pass, bool penOrder) {
    PageScope scope(print, job, device, penOrder ? pass + 1 : 0);
    model::DrawingState& state = model::GlobalDrawingState();
    display::ViewTransform view = display::ViewTransformOf(state);
    SetTileView(print, tile, view);
    display::RecomputeMapping(view);
    display::StoreViewTransform(view, state);
    display::PrepareDisplayLayer(state, view);
    PageWatch watch(print, job, scope, pass);
    ViewerPrintElements(*print.elementList, print.drawRequest, watch);
}

} // namespace

print::PrintJobStyle ViewerPrintJobStyle() {
    return {RenderViewerPage, ViewerJobTitlePrefix, true};
}

void LoadViewerPrintSettings(print::PrintSettings& settings) {
    print::ReadPrintSection(PrintSection, settings, false);
}

bool SaveViewerPrintSettings(const print::PrintSettings& settings) {
    return print::WritePrintSection(PrintSection, settings, false);
}

print::PrintWindow ViewerPaperWindow(const print::PrintWindow& paper, double paperWidth,
                                     double paperHeight) {
    if (!(paperWidth > 0) || !(paperHeight > 0) || !(paper.width > 0) || !(paper.height > 0)) {
        return paper;
    }
    double width = paper.width;
    double height = paper.height;
    if (width * paperHeight < height * paperWidth) {
        width = height * paperWidth / paperHeight;
    } else {
        height = width * paperHeight / paperWidth;
    }
    const double cx = paper.x0 + paper.width / 2;
    const double cy = paper.y0 + paper.height / 2;
    return {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2, width, height};
}

PrintedSize ViewerPrintedSize(const print::PrintState& frozen,
                              const print::PrintSettings& settings) {
    print::PrintState layout = frozen;
    layout.settings = settings;
    print::ApplyOrientationAndSize(layout);
    const double magnification = settings.magnification * 0.01;
    return {magnification * layout.header.paperWidth, magnification * layout.header.paperHeight};
}

bool PrintFitsTurnedPage(const PrintedSize& print, double pageWidth, double pageHeight) {
    if (!(print.width > 0) || !(print.height > 0) || !(pageWidth > 0) || !(pageHeight > 0)) {
        return false;
    }
    // The share of the print's area on the first page.
    auto shown = [&print](double width, double height) {
        return std::min(width, print.width) * std::min(height, print.height);
    };
    return shown(pageHeight, pageWidth) > shown(pageWidth, pageHeight);
}

ViewerPrintStateRecord& ViewerPrintState() {
    static ViewerPrintStateRecord record;
    return record;
}

int16_t RenderViewerPage(const print::PrintState& print, print::PrintJobState& job,
                         print::CPdfDocument* pdf) {
    const print::PrintWindow& window = print.tileWindow;
    const print::PrintDeviceRect& rect = print.tileDeviceRect;
    if (window.width <= 0 || window.height <= 0 || rect.width <= 0 || rect.height <= 0 ||
        print.elementList == nullptr || print.elementList->recordCount <= 0) {
        return -1;
    }
    if (!job.countOnly) {
        ++job.pageCounter;
    }
    platform::DrawDevice* target = job.countOnly || pdf != nullptr ? nullptr : job.printDC;
    const std::vector<TilePiece> pieces = TilePieces(window, rect);
    const bool penOrder = print.settings.penSort != 0;
    const int passes = penOrder ? PenOrderPasses : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (const TilePiece& piece : pieces) {
            // The piece's top row on the page: rows run downward from the page's top edge.
            const TilePlace place{piece.rect.x0 + job.offX, job.vertRes - piece.rect.y1 - job.offY,
                                  print.settings.rotate != 0, piece.rect.height};
            TileDevice device(target, place);
            {
                model::ViewContextScope context(ViewerPrintState().view);
                DrawTile(print, piece, job, device, pass, penOrder);
            }
            if (job.countOnly && device.Drew()) {
                job.tileHasContent = 1;
                return -1;
            }
            if (job.aborted) {
                return -1;
            }
        }
    }
    return 0;
}

int ViewerPrintCommand(ViewerPrintHost& host, model::DrawingView* view) {
    ViewerPrintStateRecord& record = ViewerPrintState();
    record.view = view;
    print::PrintConditions conditions;
    conditions.fastDraw2 = ViewerState().fastDraw2;
    print::FreezePrintState(record.frozen, model::GlobalDrawingState(), conditions);
    record.frozen.paperLimits =
        ViewerPaperWindow(record.frozen.paperLimits, record.frozen.header.paperWidth,
                          record.frozen.header.paperHeight);
    record.frozen.paperHeight = record.frozen.paperLimits.height;
    LoadViewerPrintSettings(record.settings);
    const print::DrawingPaper paper{record.frozen.header.paperWidth,
                                    record.frozen.header.paperHeight,
                                    print::DrawingScaleFactor(record.frozen.header)};
    print::PrintOptionsDialogModel dialog(paper);
    dialog.viewerRules = true;
    print::GiveDialogValues(dialog, record.settings, record.frozen);
    dialog.printerText = host.PrinterText();
    dialog.copies = host.PrintCopies();
    if (!host.RunPrintDialog(dialog)) {
        return print::DialogCancel;
    }
    record.settings = dialog.Settings();
    host.SetPrintCopies(dialog.copies);
    SaveViewerPrintSettings(record.settings);
    print::TakePenChecks(dialog, record.frozen);
    if (record.frozen.elementList != nullptr && record.frozen.elementList->recordCount > 0) {
        print::PrintDrawing(host, dialog.previewRequested, nullptr, record.frozen, record.settings,
                            host.DocumentPath(), ViewerPrintJobStyle());
    }
    return print::DialogOk;
}

} // namespace viewer
