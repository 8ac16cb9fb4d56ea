/*
 * Draws line segments on the layer's current device, either at once or gathered into polylines.
 * Dash, width and colour together with the layer's pen mode choose a pen slot, while a dashed line
 * outside thin mode is painted pixel by pixel instead. The direct path sets raster operation and
 * pen line by line. The buffered path remembers both in the layer's polyline buffer and hands the
 * gathered points to the device before either changes, since a polyline is drawn with one pen and
 * one operation.
 */
#include "engine/display/screen_line.h"

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"

namespace display {

namespace {

constexpr int NoSlot = -1;

bool IsColorIndex(int index) {
    return index >= 0 && index < ColorIndexCount;
}

platform::Pen ThinPen(platform::Color color) {
    return {platform::PenStyle::Solid, 0, color};
}

// The pen base of a line, or NoSlot for a dashed line, which is drawn pixel by pixel. Thin
// mode draws dashed lines solid.
int PenBase(const ScreenLine& line) {
    const DisplayLayer& layer = Layer();
    // Thin mode is tested before the dash, so a dashed line gets a real slot there. IsDashed
    // returns false for the same case, and the two conditions have to change together.
    if ((line.dash == SolidDash && layer.lineWidthDisplay) || layer.penMode == PenModeThin) {
        return ThinPenBase;
    }
    if (line.dash != SolidDash) {
        return NoSlot;
    }
    return layer.outputKind != OutputScreen ? WidthPenBase : DisplayPenBase;
}

// The slot the line's pen comes from; NoSlot keeps the device's pen.
int NeededSlot(const ScreenLine& line, int base) {
    const DisplayLayer& layer = Layer();
    if (layer.penMode == PenModeXor) {
        return IsColorIndex(line.color) ? XorPenBase + line.color : NoSlot;
    }
    // The line-width display indexes the pens by width instead of colour: width 3 and colour 7
    // give base + 3 with it on and base + 7 with it off.
    const int index = layer.lineWidthDisplay ? line.width : line.color;
    return IsColorIndex(index) ? base + index : NoSlot;
}

// With the line-width display on, the pen of a width index 1..12 is made anew at the current
// zoom (width index 1 takes factor 4 and 4 takes factor 1) and stays in its slot.
int SelectSlotPen(const ScreenLine& line, int base) {
    DisplayLayer& layer = Layer();
    const int slot = NeededSlot(line, base);
    if (layer.penMode != PenModeXor && layer.lineWidthDisplay && line.width >= 1 &&
        line.width <= 12) {
        const platform::Color color =
            layer.penMode == PenModeThin ? FeedbackColor(HighlightColor) : PenColor(line.color);
        // The slot number holds neither zoom nor colour, so the pen is overwritten here before it
        // is selected; one left from an earlier zoom would otherwise be used.
        layer.pens[slot] = {platform::PenStyle::Solid, DisplayLineWidth(SwapPens1And4(line.width)),
                            color};
    }
    if (slot != NoSlot && layer.currentDrawDC != nullptr) {
        layer.currentDrawDC->SelectPen(slot >= XorPenBase ? layer.xorPens[slot - XorPenBase]
                                                          : layer.pens[slot]);
    }
    return slot;
}

bool IsDashed(const ScreenLine& line) {
    return line.dash != SolidDash && Layer().penMode != PenModeThin;
}

// A single pixel. Through any raster operation but copy it is painted as a one-pixel line, so
// that exclusive-or feedback of a zero-length line is removed again by drawing it twice.
void DrawDot(platform::DrawDevice& device, int x, int y, platform::Color color) {
    if (device.Rop2() == platform::RopCopyPen) {
        device.SetPixel(x, y, color);
        return;
    }
    const platform::Pen old = device.SelectPen(ThinPen(color));
    // The end pixel of a line is left out, so going to x + 1 paints x alone.
    device.MoveTo(x, y);
    device.LineTo(x + 1, y);
    device.SelectPen(old);
}

} // namespace

void DrawDashedLine(platform::DrawDevice& device, int x0, int y0, int x1, int y1,
                    platform::Color color, uint16_t dash) {
    const platform::Pen old = device.SelectPen(ThinPen(color));
    // The running bit starts at 1 on each call, so the pattern begins afresh with every segment
    // and does not run on round a corner.
    DashLineContext context{&device, color, dash, 1};
    platform::LineDda(x0, y0, x1, y1, [&](int x, int y) { DashLineDdaProc(x, y, context); });
    // An open polyline buffer relies on its own pen still being selected, because dashed lines are
    // drawn in between without a flush.
    device.SelectPen(old);
}

void DashLineDdaProc(int x, int y, DashLineContext& context) {
    if (context.dash & context.runningBit) {
        context.device->MoveTo(x, y);
        context.device->LineTo(x + 1, y);
    }
    // The cast drops the bit shifted out at the top, so after the sixteenth pixel 0x8000 becomes 0
    // and the mask starts over; a mask of 0x00FF paints eight pixels and skips eight.
    context.runningBit = static_cast<uint16_t>(context.runningBit << 1);
    if (context.runningBit == 0) {
        context.runningBit = 1;
    }
}

void DrawScreenLine(const ScreenLine& line) {
    platform::DrawDevice* device = Layer().currentDrawDC;
    if (device == nullptr) {
        return;
    }
    const int height = CurrentView().pixelHeight;
    // The raster operation is set before the dot case because DrawDot reads it back to choose
    // between a pixel and a one-pixel line.
    device->SetRop2(MapRop(line.rop));
    if (line.x0 == line.x1 && line.y0 == line.y1) {
        DrawDot(*device, line.x0, height - line.y0, LineColor(line.color));
        return;
    }
    if (IsDashed(line)) {
        DrawDashedLine(*device, line.x0, height - line.y0, line.x1, height - line.y1,
                       LineColor(line.color), line.dash);
        return;
    }
    SelectSlotPen(line, PenBase(line));
    device->MoveTo(line.x0, height - line.y0);
    device->LineTo(line.x1, height - line.y1);
}

void DrawRopLine(const ScreenLine& line) {
    DisplayLayer& layer = Layer();
    platform::DrawDevice* device = layer.currentDrawDC;
    if (device == nullptr) {
        return;
    }
    CreateDisplayPens();
    device->SetRop2(MapRop(line.rop));
    const platform::Color color =
        layer.penMode == PenModeNormal ? ScreenColor(line.color) : FeedbackColor(line.color);
    if (line.x0 == line.x1 && line.y0 == line.y1) {
        DrawDot(*device, line.x0, line.y0, color);
        return;
    }
    if (IsDashed(line)) {
        DrawDashedLine(*device, line.x0, line.y0, line.x1, line.y1, color, line.dash);
        return;
    }
    // In each pen mode but the normal one, thin mode included, the pen comes from the exclusive-or
    // set. A colour outside the index range keeps the pen the device has.
    if (IsColorIndex(line.color)) {
        device->SelectPen(layer.penMode == PenModeNormal ? layer.pens[DisplayPenBase + line.color]
                                                         : layer.xorPens[line.color]);
    }
    device->MoveTo(line.x0, line.y0);
    device->LineTo(line.x1, line.y1);
}

void BeginPolylineBuffer() {
    DisplayLayer& layer = Layer();
    CreateDisplayPens();
    PolylineBuffer& buffer = layer.polyline;
    buffer.points.clear();
    buffer.points.reserve(PolylineCapacity + 10);
    buffer.open = true;
    buffer.pixelColorIndex = 0;
    // NoSlot and -1 match no real slot or raster operation, so the first line selected sets its
    // own on the device.
    buffer.selectedSlot = NoSlot;
    buffer.selectedRop = -1;
    buffer.dashed = 0;
    if (layer.currentDrawDC != nullptr) {
        layer.currentDrawDC->MoveTo(0, 0);
        // Shapes drawn by others while the buffer is open are hollow unless they choose a brush.
        layer.currentDrawDC->SelectBrush({platform::BrushStyle::Null, platform::Black});
    }
}

void PlotPenPixel() {
    DisplayLayer& layer = Layer();
    if (layer.currentDrawDC == nullptr || layer.polyline.points.empty()) {
        return;
    }
    const platform::DevicePoint point = layer.polyline.points.front();
    layer.currentDrawDC->SetPixel(point.x, point.y, LineColor(layer.polyline.pixelColorIndex));
}

void FlushPolylineBuffer() {
    DisplayLayer& layer = Layer();
    std::vector<platform::DevicePoint>& points = layer.polyline.points;
    // A polyline needs at least two points, so a single one is painted as a pixel.
    if (points.size() == 1) {
        PlotPenPixel();
    } else if (points.size() > 1 && layer.currentDrawDC != nullptr) {
        layer.currentDrawDC->Polyline(points);
    }
    points.clear();
}

void SelectPolylinePen(const ScreenLine& line) {
    DisplayLayer& layer = Layer();
    PolylineBuffer& buffer = layer.polyline;
    if (!buffer.open) {
        return;
    }
    // Pending points belong to the old operation and have to be painted before the device changes;
    // the same holds for the pen further down.
    if (line.rop != buffer.selectedRop) {
        FlushPolylineBuffer();
        if (layer.currentDrawDC != nullptr) {
            layer.currentDrawDC->SetRop2(MapRop(line.rop));
        }
        buffer.selectedRop = line.rop;
    }
    const int base = PenBase(line);
    // Going dashed leaves the pending solid points in place; a later flush paints them with the
    // pen that is still selected.
    if (base == NoSlot) {
        buffer.dashed = 1;
        return;
    }
    buffer.dashed = 0;
    if (NeededSlot(line, base) == buffer.selectedSlot) {
        return;
    }
    FlushPolylineBuffer();
    buffer.selectedSlot = static_cast<int16_t>(SelectSlotPen(line, base));
    buffer.pixelColorIndex = line.color;
}

void AddLineOutOfChain(const ScreenLine& line) {
    DisplayLayer& layer = Layer();
    PolylineBuffer& buffer = layer.polyline;
    if (!buffer.open) {
        return;
    }
    const int height = CurrentView().pixelHeight;
    if (buffer.dashed) {
        if (layer.currentDrawDC != nullptr) {
            DrawDashedLine(*layer.currentDrawDC, line.x0, height - line.y0, line.x1,
                           height - line.y1, LineColor(line.color), line.dash);
        }
        return;
    }
    const platform::DevicePoint start{line.x0, height - line.y0};
    platform::DevicePoint end{line.x1, height - line.y1};
    if (line.x0 == line.x1 && line.y0 == line.y1) {
        // The end one pixel to the right makes the polyline paint its one pixel.
        end.x = line.x1 + 1;
    }
    std::vector<platform::DevicePoint>& points = buffer.points;
    // A segment that starts where the chain ends adds one point: with a height of 100,
    // (0,0)-(10,0) and (10,0)-(10,5) become (0,100), (10,100), (10,95). A gap or a full buffer
    // flushes first, and the chain restarts from this segment's start.
    if (!points.empty() &&
        (static_cast<int>(points.size()) >= PolylineCapacity || points.back() != start)) {
        FlushPolylineBuffer();
    }
    if (points.empty()) {
        points.push_back(start);
    }
    points.push_back(end);
}

void EndPolylineBuffer() {
    PolylineBuffer& buffer = Layer().polyline;
    if (!buffer.open) {
        return;
    }
    FlushPolylineBuffer();
    buffer.points = {};
    buffer.open = false;
}

} // namespace display
