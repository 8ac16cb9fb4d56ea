/*
 * Draws one screen line at a time for the viewer, either gathered into the display layer's
 * polyline buffer or put straight on the current device with a raster operation. Both ways share
 * the dash routine and the colour choice, which depend on the layer's pen mode and output kind.
 * The buffered way turns y over against the view's pixel height, while the direct way takes device
 * coordinates as they come.
 */
#include "viewer/viewer_screen_lines.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {

namespace {

void SetDashedPoints(platform::DrawDevice& device, int x0, int y0, int x1, int y1,
                     platform::Color color, uint16_t dash) {
    // At least 1, because the unit is a divisor further down.
    const int unit = std::max(1, ViewerState().dashUnit);
    if (unit == 1) {
        uint16_t mask = 1;
        platform::LineDda(x0, y0, x1, y1, [&](int x, int y) {
            if (dash & mask) {
                device.SetPixel(x, y, color);
            }
            // The mask walks the 16 dash bits from the lowest, one per pixel, and starts over when
            // the shift pushes it out to 0. A dash of 0x00FF gives 8 pixels on and 8 off. Each
            // call begins at bit 0, so the pattern does not run on from one line to the next.
            mask = static_cast<uint16_t>(mask << 1);
            if (mask == 0) {
                mask = 1;
            }
        });
        return;
    }
    // On a page each bit spans unit pixels and its dash is a stroke one screen pixel wide.
    const platform::Pen old = device.SelectPen({platform::PenStyle::Solid, unit, color});
    // The first point of the dash being gathered; empty while in a gap. Neighbouring set bits join
    // into one stroke.
    std::optional<platform::DevicePoint> start;
    platform::DevicePoint last{};
    int step = 0;
    auto endDash = [&] {
        if (start) {
            device.MoveTo(start->x, start->y);
            device.LineTo(last.x, last.y);
            start.reset();
        }
    };
    platform::LineDda(x0, y0, x1, y1, [&](int x, int y) {
        // With unit 4, steps 0 to 3 read bit 0, steps 4 to 7 read bit 1, and step 64 is back at
        // bit 0.
        const int bit = step++ / unit % 16;
        if (((dash >> bit) & 1) == 0) {
            endDash();
            return;
        }
        if (!start) {
            start = platform::DevicePoint{x, y};
        }
        last = {x, y};
    });
    // A dash that reaches the end of the line meets no clear bit to close it, so it is drawn here.
    endDash();
    device.SelectPen(old);
}

// A single pixel. Through any raster operation but copy it is painted as a one-pixel line, so
// exclusive-or feedback of a point is removed again by drawing it twice.
void DrawPoint(platform::DrawDevice& device, int x, int y, platform::Color color) {
    if (device.Rop2() == platform::RopCopyPen) {
        device.SetPixel(x, y, color);
        return;
    }
    const platform::Pen old = device.SelectPen({platform::PenStyle::Solid, 0, color});
    device.MoveTo(x, y);
    device.LineTo(x + 1, y);
    device.SelectPen(old);
}

// The pen of a solid line: the display pens of the engine for its colour indices, a thin pen of
// the viewer's colour for the axes and the colours kept with the set.
platform::Pen SolidPenOf(int colorIndex) {
    const display::DisplayLayer& layer = display::Layer();
    if (colorIndex >= 0 && colorIndex < display::ColorIndexCount) {
        // The pens must already exist, which is why ViewerDrawRopLine creates them before it comes
        // here.
        return layer.penMode == display::PenModeNormal
                   ? layer.pens[display::DisplayPenBase + colorIndex]
                   : layer.xorPens[static_cast<size_t>(colorIndex)];
    }
    return {platform::PenStyle::Solid, 1, ViewerLineColor(colorIndex)};
}

} // namespace

platform::Color ViewerLineColor(int colorIndex) {
    const display::DisplayLayer& layer = display::Layer();
    // Tested first, so feedback keeps its own colour even when the output is a monochrome copy.
    if (layer.penMode != display::PenModeNormal) {
        return display::FeedbackColor(colorIndex);
    }
    if (layer.outputKind == display::OutputCopyMonochrome) {
        return display::ScreenColor(0);
    }
    return ViewerPenColor(colorIndex);
}

void ViewerAddLineToPolyline(const display::ScreenLine& line) {
    display::DisplayLayer& layer = display::Layer();
    display::PolylineBuffer& buffer = layer.polyline;
    if (!buffer.open) {
        return;
    }
    const int height = display::CurrentView().pixelHeight;
    // Dashed lines are drawn at once and not gathered; without a device they are dropped.
    if (buffer.dashed) {
        if (layer.currentDrawDC != nullptr) {
            SetDashedPoints(*layer.currentDrawDC, line.x0, height - line.y0, line.x1,
                            height - line.y1, ViewerLineColor(line.color), line.dash);
        }
        return;
    }
    if (line.x0 != line.x1 || line.y0 != line.y1) {
        display::AddLineToPolyline(line);
        return;
    }
    const platform::DevicePoint point{line.x0, height - line.y0};
    std::vector<platform::DevicePoint>& points = buffer.points;
    // The chain already ends at this point, so it will be drawn with the chain.
    if (!points.empty() && points.back() == point) {
        return;
    }
    // Flushed first so that the lone point is not joined by a line to the chain gathered before
    // it.
    display::FlushPolylineBuffer();
    points.push_back(point);
}

void ViewerDrawRopLine(const display::ScreenLine& line) {
    display::DisplayLayer& layer = display::Layer();
    platform::DrawDevice* device = layer.currentDrawDC;
    if (device == nullptr) {
        return;
    }
    ViewerCreateDisplayPens();
    // Must precede the drawing, as DrawPoint chooses its method by the device's raster operation.
    // The operation stays set on return.
    device->SetRop2(display::MapRop(line.rop));
    // Tested before the dash, so a line without length marks its pixel even where the dash pattern
    // has a gap.
    if (line.x0 == line.x1 && line.y0 == line.y1) {
        DrawPoint(*device, line.x0, line.y0, ViewerLineColor(line.color));
        return;
    }
    if (line.dash != display::SolidDash) {
        SetDashedPoints(*device, line.x0, line.y0, line.x1, line.y1, ViewerLineColor(line.color),
                        line.dash);
        return;
    }
    device->SelectPen(SolidPenOf(line.color));
    device->MoveTo(line.x0, line.y0);
    device->LineTo(line.x1, line.y1);
}

} // namespace viewer
