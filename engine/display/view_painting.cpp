/*
 * Paints a view from its stored context and draws the rulers around it. PaintDrawingView points
 * the shared display layer at the device, loads the context, lays the window out and then draws in
 * layers: background, rulers, elements, auxiliary marks. DrawRulers takes its device and transform
 * from that layer, not from its arguments, so the layer must be prepared first. The element
 * renderer is a replaceable function held here, and ruler texts are returned to the caller instead
 * of being drawn.
 */
#include "engine/display/view_painting.h"

#include <optional>

#include "engine/display/cursor_commands.h"

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/rulers.h"
#include "engine/display/screen_line.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/view_update_sink.h"
#include "platform/draw_device.h"

namespace display {

namespace {

constexpr platform::Color LightGrey = platform::Rgb(192, 192, 192);

// Being local to the function, the holder is built at the first call and starts out empty, so an
// installation during program start finds it ready.
ElementRangeDrawer& InstalledDrawer() {
    static ElementRangeDrawer drawer;
    return drawer;
}

ElementRangeDrawer& InstalledIncrementalDrawer() {
    static ElementRangeDrawer drawer;
    return drawer;
}

// The null pen keeps an outline from being drawn, so the brush alone colours the area. Pen, brush
// and raster operation are put back for whatever is drawn next.
void FillRect(platform::DrawDevice& device, const platform::DeviceRect& rect,
              platform::Color color) {
    platform::Pen previousPen = device.SelectPen({platform::PenStyle::Null, 1, color});
    platform::Brush previousBrush = device.SelectBrush({platform::BrushStyle::Solid, color});
    int previousRop = device.SetRop2(platform::RopCopyPen);
    // A rectangle leaves its right and bottom edges out.
    device.Rectangle({rect.left, rect.top, rect.right + 1, rect.bottom + 1});
    device.SetRop2(previousRop);
    device.SelectBrush(previousBrush);
    device.SelectPen(previousPen);
}

void DeviceLine(platform::DrawDevice& device, int x0, int y0, int x1, int y1,
                platform::Color color) {
    platform::Pen previous = device.SelectPen({platform::PenStyle::Solid, 1, color});
    device.MoveTo(x0, y0);
    device.LineTo(x1, y1);
    device.SelectPen(previous);
}

// The pen mode is not one of the line's own values but a setting of the shared layer, so it is
// changed for this one line and then restored. Coordinates are narrowed to 16 bits.
void DrawRulerLine(int x0, int y0, int x1, int y1, int16_t color, int16_t rop, uint16_t dash,
                   int16_t width, int16_t penMode) {
    DisplayLayer& layer = Layer();
    int16_t previousMode = layer.penMode;
    layer.penMode = penMode;
    DrawScreenLine({static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                    static_cast<int16_t>(y1), color, rop, dash, width});
    layer.penMode = previousMode;
}

// Fills the left strip first, then the horizontal one, which starts two pixels further left and so
// overlaps it. The edge lines come last because the fills would cover them.
void FillStrips(platform::DrawDevice& device, const ViewTransform& area, int stripWidth,
                int menuHeight) {
    const int left = area.pixelLeft;
    const int top = area.pixelTop;
    FillRect(device, {left - stripWidth, area.pixelBottom, left, top + menuHeight}, LightGrey);
    FillRect(device, {left - 2, top + 2, area.pixelRight, top + menuHeight}, LightGrey);
    DeviceLine(device, left - 1, area.pixelBottom, left - stripWidth, area.pixelBottom,
               platform::White);
    DeviceLine(device, left - stripWidth, area.pixelBottom, left - stripWidth, top + menuHeight,
               platform::White);
    DeviceLine(device, left, top + 2, area.pixelRight, top + 2, platform::White);
    DeviceLine(device, left - stripWidth, top + menuHeight, area.pixelRight, top + menuHeight,
               platform::Black);
}

} // namespace

// Returns a reference, so a caller such as the ruler command changes the mode in place.
int16_t& ProgramRulerMode() {
    static int16_t rulerMode = 0;
    return rulerMode;
}

const ElementRangeDrawer& ViewElementDrawer() {
    return InstalledDrawer();
}

const ElementRangeDrawer& ViewIncrementalDrawer() {
    return InstalledIncrementalDrawer();
}

// Replaces both renderers at once. An empty first function is allowed: PaintDrawingView tests for
// it and skips the elements.
void InstallViewElementDrawers(ElementRangeDrawer drawer, ElementRangeDrawer incremental) {
    InstalledDrawer() = std::move(drawer);
    InstalledIncrementalDrawer() = std::move(incremental);
}

std::vector<RulerText> DrawRulers(const ViewPaintInput& input) {
    std::vector<RulerText> texts;
    const model::DrawingState& state = model::GlobalDrawingState();
    platform::DrawDevice* device = Layer().currentDrawDC;
    // Without a ready element list, a ruler mode or a current device nothing is drawn and the list
    // of texts comes back empty.
    if (!state.document.elementListReady || input.rulerMode == 0 || device == nullptr) {
        return texts;
    }
    const ViewTransform& view = CurrentView();
    // The layout's right and top edges lie one past the last pixel, so a copy is trimmed: a width
    // of 800 from 0 ends at 799. The tick layout below still uses the untrimmed transform.
    ViewTransform area = view;
    --area.pixelRight;
    --area.pixelTop;
    --area.pixelWidth;
    --area.pixelHeight;
    const int stripWidth = input.client.rulerStripWidth;
    const int menuHeight = input.client.menuBarHeight;
    // Strips and grid are separate bits of the mode, so either can be shown without the other.
    // Labels belong to the strips and are left out when only the grid is on.
    const bool strips = (input.rulerMode & RulerStrips) != 0;
    const bool grid = (input.rulerMode & RulerGridLines) != 0;
    if (strips) {
        FillStrips(*device, area, stripWidth, menuHeight);
    }
    const RulerLayout layout = ComputeRulerLayout(view);
    for (const RulerTick& tick : layout.xTicks) {
        if (strips && tick.labelled) {
            texts.push_back(
                {tick.pixel - 10, area.pixelTop - area.pixelBottom + 8, RulerLabelX(tick.value)});
        }
        // The grid is combined with the pixels beneath it by exclusive-or, so drawing the same
        // line a second time would remove it.
        if (grid) {
            DrawRulerLine(tick.pixel, area.pixelBottom, tick.pixel, area.pixelTop, 3, 0, 0x0202, 3,
                          PenModeXor);
        }
        // Ticks reach four pixels outwards from the drawing area, into the strip.
        if (strips) {
            DrawRulerLine(tick.pixel, area.pixelBottom - 4, tick.pixel, area.pixelBottom, 7, 2,
                          0xFFFF, 7, PenModeNormal);
        }
    }
    for (const RulerTick& tick : layout.yTicks) {
        if (strips && tick.labelled) {
            // Ticks count upwards from the bottom and text points downwards from the top, hence
            // the subtraction. With a top of 500, a tick at 120 and a text height of 14, the text
            // starts at 366.
            texts.push_back({area.pixelLeft - stripWidth + 1,
                             area.pixelTop - tick.pixel - input.textHeight,
                             RulerLabelY(tick.value)});
        }
        if (grid) {
            DrawRulerLine(area.pixelLeft, tick.pixel, area.pixelRight, tick.pixel, 3, 0, 0x0202, 3,
                          PenModeXor);
        }
        if (strips) {
            DrawRulerLine(area.pixelLeft - 4, tick.pixel, area.pixelLeft, tick.pixel, 7, 2, 0xFFFF,
                          7, PenModeNormal);
        }
    }
    if (!strips) {
        return texts;
    }
    const int cornerX = area.pixelLeft - stripWidth + 1;
    const int cornerY = area.pixelTop + menuHeight - input.textHeight;
    // The scale factor is marked opaque and clears up to just past the strip's edge, so a longer
    // earlier text leaves no remains.
    texts.push_back({cornerX, cornerY, RulerFactorText(layout.factor), true, area.pixelLeft + 1});
    // The corner gets its zero and tick only when both window edges are exactly 0.
    if (view.windowX0 == 0 && view.windowY0 == 0) {
        texts.push_back({area.pixelLeft - menuHeight / 2,
                         area.pixelTop - area.pixelBottom - input.textHeight, "0"});
        DrawRulerLine(area.pixelLeft - 4, area.pixelBottom, area.pixelLeft, area.pixelBottom, 7, 2,
                      0xFFFF, 7, PenModeNormal);
    }
    return texts;
}

ViewPaintResult PaintDrawingView(model::DrawingView& view, platform::DrawDevice& device,
                                 const ViewPaintInput& input) {
    ViewPaintResult result;
    // Made before the context's scope, so that the cursor comes back after the context is saved.
    std::optional<model::WaitCursorScope> wait;
    DisplayLayer& layer = Layer();
    // The previous device is kept and put back at the end, so a paint started during another one
    // does not leave the outer one without its device.
    platform::DrawDevice* previousDevice = layer.currentDrawDC;
    layer.currentDrawDC = &device;
    model::ViewContextScope context(&view);
    model::DrawingState& state = model::GlobalDrawingState();

    ViewTransform transform = ViewTransformOf(state);
    // The strip setting is derived from the ruler mode on a copy, so layout and rulers agree
    // whatever the caller put in the client measurements.
    ViewPaintInput laidOut = input;
    laidOut.client.rulerStrips = (input.rulerMode & RulerStrips) != 0;
    LayoutDrawingWindow(transform, laidOut.client);
    UpdateScrollOffsets(transform);
    // The renderer measures dash periods in the logical window: it follows the window just laid
    // out, also for a drawing just opened, whose logical window was never set.
    RecomputeMapping(transform);
    result.scrollBars = ComputeScrollBars(transform);
    if (input.pointerOverView) {
        wait.emplace();
    }
    PrepareDisplayLayer(state, transform);

    FillRect(device, {-1, -1, input.client.width, input.client.height}, ScreenColor(0));
    result.rulerTexts = DrawRulers(laidOut);
    // Comes after the rulers, which would otherwise be clipped away themselves, and before the
    // elements, which must stay off the strips. The clip is lifted again once the marks are drawn.
    ExcludeRulerClip(device, transform, input.rulerMode, input.client.width, input.client.height);

    model::ElementList* list = state.currentElementList;
    const ElementRangeDrawer& drawer = ViewElementDrawer();
    if (drawer && list != nullptr && list->recordCount > 0) {
        layer.lineWidthDisplay = input.lineWidthDisplay ? 1 : 0;
        // Record numbers start at 0 and the last is included: with 40 records a full paint draws 0
        // to 39, and a redraw of the last one draws 39 to 39.
        int32_t first = input.redrawLastOnly ? list->recordCount - 1 : 0;
        drawer(*list, first, list->recordCount - 1, state.defaultDrawRequest);
        // The setting holds for the element renderer alone and is cleared before the auxiliary
        // marks are drawn.
        layer.lineWidthDisplay = 0;
    }
    DrawAuxiliaryMarks(state);
    device.ResetClip();
    // Must happen while the context scope is still open, so that the new layout is saved with the
    // view's context.
    StoreViewTransform(transform, state);
    // The transform is local to this call, so the shared layer must not hold on to a view after it
    // returns.
    layer.view = nullptr;
    layer.currentDrawDC = previousDevice;
    return result;
}

} // namespace display
