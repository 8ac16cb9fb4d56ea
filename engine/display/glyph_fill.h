#pragma once
// Filling TrueType glyphs on a device: the outline's curves are flattened into polygons, which
// are filled by the non-zero winding rule that glyph outlines are drawn with, row by row as
// one-pixel lines in the device's raster operation. A device point is the centre of its pixel:
// a pixel is filled when its centre lies inside.

#include <functional>
#include <vector>

#include "platform/draw_device.h"
#include "platform/font_engine.h"

namespace display {

struct FillPoint {
    double x = 0;
    double y = 0;
};

using FillPolygon = std::vector<FillPoint>;

// The contours of the outline as closed polygons, every point mapped by place (outline units
// to device coordinates). Quadratic and cubic pieces are cut into straight steps.
std::vector<FillPolygon>
FlattenOutline(const platform::GlyphOutline& outline,
               const std::function<FillPoint(const platform::OutlinePoint&)>& place);

// Fills the polygons together with a one-pixel pen of the colour; the device's pen is put back
// afterwards. Only the rows and columns of clip limit the work.
void FillPolygonsNonZero(platform::DrawDevice& device, const std::vector<FillPolygon>& polygons,
                         platform::Color color, const platform::DeviceRect& clip);

} // namespace display
