#pragma once
// Every line that drawing code puts on a device goes through here: a ScreenLine (a segment
// already mapped and clipped into 16-bit pixels of the drawing window) is drawn with a pen of
// the layer's pen sets, a raster operation and, optionally, a 16-bit dash mask. Joined segments
// are gathered in the polyline buffer and handed to the device in one call.

#include <cstdint>

#include "engine/display/display_layer.h"
#include "platform/draw_device.h"

namespace display {

inline constexpr uint16_t SolidDash = 0xFFFF;

struct ScreenLine {
    int16_t x0 = 0; // start, pixels of the drawing window, y up
    int16_t y0 = 0;
    int16_t x1 = 0; // end
    int16_t y1 = 0;
    int16_t color = 0;         // colour index 0..13; 0 is the background, so it erases
    int16_t rop = 0;           // 0 copy, 1 exclusive-or, 2 mask with the inverted pen, 3 merge
    uint16_t dash = SolidDash; // bit 0 decides the first pixel, bit 15 the sixteenth
    int16_t width = 1;         // width index 1..12: the pen whose line width applies
};

// One segment at once, y flipped to device rows (pixelHeight - y).
void DrawScreenLine(const ScreenLine& line);
// One segment in device coordinates as they stand; makes the pens first when needed.
void DrawRopLine(const ScreenLine& line);

// The buffered path: BeginPolylineBuffer; for each segment SelectPolylinePen (which may be
// skipped while pen, raster operation and dash stay the same) and AddLineToPolyline with the
// same record; FlushPolylineBuffer before anything else is drawn on the device directly;
// EndPolylineBuffer at the end. Without an open buffer nothing is drawn.
void BeginPolylineBuffer();
void SelectPolylinePen(const ScreenLine& line);
// Every case of AddLineToPolyline but a solid segment that continues the buffered chain.
void AddLineOutOfChain(const ScreenLine& line);
// Inline for the common case, since elements reach the buffer segment by segment.
inline void AddLineToPolyline(const ScreenLine& line) {
    PolylineBuffer& buffer = Layer().polyline;
    std::vector<platform::DevicePoint>& points = buffer.points;
    const int height = CurrentView().pixelHeight;
    if (buffer.open && buffer.dashed == 0 && !points.empty() &&
        static_cast<int>(points.size()) < PolylineCapacity &&
        (line.x0 != line.x1 || line.y0 != line.y1) && points.back().x == line.x0 &&
        points.back().y == height - line.y0) {
        points.push_back({line.x1, height - line.y1});
        return;
    }
    AddLineOutOfChain(line);
}
void FlushPolylineBuffer();
void EndPolylineBuffer();
// The buffer's one point as a pixel in the colour noted for pixels.
void PlotPenPixel();

// The per-pixel step of dashed lines: paints (x, y) through the device's raster operation when
// the mask bit of the running bit is set, then moves the running bit on (16 pixels a period).
struct DashLineContext {
    platform::DrawDevice* device = nullptr;
    platform::Color color = platform::Black;
    uint16_t dash = SolidDash;
    uint16_t runningBit = 1;
};
void DashLineDdaProc(int x, int y, DashLineContext& context);
// A dashed line in device coordinates as they stand, pixel by pixel with a thin pen of the
// colour: the start pixel takes bit 0 of the mask, the end pixel is left out.
void DrawDashedLine(platform::DrawDevice& device, int x0, int y0, int x1, int y1,
                    platform::Color color, uint16_t dash);

} // namespace display
