#include "viewer/viewer_print.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/drawing_state_view.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "print/output_dialog_model.h"
#include "print/print_state.h"
#include "viewer/path_renderer.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {

namespace {

constexpr std::string_view PrintSection = "Print";

// The job's device seen from a tile drawn with its lower-left corner at the origin: every call
// is moved to the tile's place on the page, or dropped in a dry run, which only notes whether
// anything was drawn.
class TileDevice final : public platform::DrawDevice {
public:
    TileDevice(platform::DrawDevice* target, int dx, int dy)
        : m_target(target), m_dx(dx), m_dy(dy) {}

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
            m_target->MoveTo(x + m_dx, y + m_dy);
        }
        return before;
    }
    platform::DevicePoint CurrentPosition() const override { return m_position; }
    void LineTo(int x, int y) override {
        Drawn();
        m_position = {x, y};
        if (m_target != nullptr) {
            m_target->LineTo(x + m_dx, y + m_dy);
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
        return m_target == nullptr || m_target->Arc(Moved(box), {start.x + m_dx, start.y + m_dy},
                                                    {end.x + m_dx, end.y + m_dy});
    }
    void SetPixel(int x, int y, platform::Color color) override {
        Drawn();
        if (m_target != nullptr) {
            m_target->SetPixel(x + m_dx, y + m_dy, color);
        }
    }
    void StretchImage(const platform::DeviceRect& destination,
                      const platform::ImageSource& image) override {
        Drawn();
        if (m_target != nullptr) {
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
    platform::DeviceRect Moved(const platform::DeviceRect& rect) const {
        return {rect.left + m_dx, rect.top + m_dy, rect.right + m_dx, rect.bottom + m_dy};
    }
    std::vector<platform::DevicePoint> Moved(std::span<const platform::DevicePoint> points) {
        std::vector<platform::DevicePoint> moved(points.begin(), points.end());
        for (platform::DevicePoint& point : moved) {
            point.x += m_dx;
            point.y += m_dy;
        }
        return moved;
    }

    platform::DrawDevice* m_target;
    int m_dx;
    int m_dy;
    platform::DevicePoint m_position{};
    bool m_drew = false;
};

// A pen width of the print settings in dots of the page: its dots per millimetre across.
int PenDots(const print::PrintJobState& job, double millimetres) {
    if (!(job.pageWidthMm > 0) || !(millimetres > 0)) {
        return 0;
    }
    return static_cast<int>(std::min(job.pageWidthPixels * millimetres / job.pageWidthMm, 1000.0));
}

// The display layer and the drawing state as a page needs them, put back as they were when the
// page is done: the tile's window on a drawing rectangle of the tile's size, the printed pens'
// shown flags, black pens in monochrome, the pens as wide as the print settings say and the page
// device.
class PageScope {
public:
    PageScope(const print::PrintState& print, const print::PrintJobState& job,
              platform::DrawDevice& device)
        : m_state(model::GlobalDrawingState()), m_view(m_state.view),
          m_pens(m_state.document.layerDisplay.penFlags), m_layer(display::Layer()),
          m_device(m_layer.currentDrawDC), m_transform(m_layer.view),
          m_unitFactor(m_layer.unitFactor), m_paperSizeHeight(m_layer.paperSizeHeight),
          m_output(m_layer.outputKind), m_widthDisplay(m_layer.lineWidthDisplay),
          m_background(m_layer.screenColors[0]) {
        for (size_t n = 0; n < m_pens.size(); ++n) {
            uint8_t& flags = m_state.document.layerDisplay.penFlags[n];
            flags = static_cast<uint8_t>((flags & ~model::PenShown) |
                                         (print.penFlags[n] & model::PenShown));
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
    }
    ~PageScope() {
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
};

void DrawTile(const print::PrintState& print, const print::PrintJobState& job, TileDevice& device) {
    const print::PrintWindow& window = print.tileWindow;
    const print::PrintDeviceRect& rect = print.tileDeviceRect;
    PageScope scope(print, job, device);
    model::DrawingState& state = model::GlobalDrawingState();
    display::ViewTransform view = display::ViewTransformOf(state);
    view.pixelLeft = 0;
    view.pixelBottom = 0;
    view.pixelRight = static_cast<int16_t>(rect.width);
    view.pixelTop = static_cast<int16_t>(rect.height);
    view.pixelWidth = static_cast<int16_t>(rect.width);
    view.pixelHeight = static_cast<int16_t>(rect.height);
    view.windowX0 = window.x0;
    view.windowY0 = window.y0;
    view.windowX1 = window.x1;
    view.windowY1 = window.y1;
    view.windowWidth = window.width;
    view.windowHeight = window.height;
    display::RecomputeMapping(view);
    display::StoreViewTransform(view, state);
    display::PrepareDisplayLayer(state, view);
    const model::ElementList& list = *print.elementList;
    ViewerDrawElements(list, 0, list.recordCount - 1, print.drawRequest);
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
        if (job.hooks != nullptr) {
            job.hooks->PumpMessages();
        }
        if (job.aborted) {
            return -1;
        }
        ++job.pageCounter;
    }
    // The tile's top row on the page: rows run downward from the page's top edge.
    const int dx = rect.x0 + job.offX;
    const int dy = job.vertRes - rect.y1 - job.offY;
    platform::DrawDevice* target = job.countOnly || pdf != nullptr ? nullptr : job.printDC;
    TileDevice device(target, dx, dy);
    {
        model::ViewContextScope context(ViewerPrintState().view);
        DrawTile(print, job, device);
    }
    if (job.countOnly && device.Drew()) {
        job.tileHasContent = 1;
        return -1;
    }
    return 0;
}

int ViewerPrintCommand(ViewerPrintHost& host, model::DrawingView* view) {
    ViewerPrintStateRecord& record = ViewerPrintState();
    record.view = view;
    print::PrintConditions conditions;
    conditions.fastDraw2 = ViewerState().fastDraw2;
    print::FreezePrintState(record.frozen, model::GlobalDrawingState(), conditions);
    LoadViewerPrintSettings(record.settings);
    const print::DrawingPaper paper{record.frozen.header.paperWidth,
                                    record.frozen.header.paperHeight,
                                    print::DrawingScaleFactor(record.frozen.header)};
    print::PrintOptionsDialogModel dialog(paper);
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
