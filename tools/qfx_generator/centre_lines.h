#pragma once
// Centre lines of a glyph drawn with strokes of even width, as the stroke-order fonts draw them:
// the small stroke-order numbers beside the strokes are taken away, the ink is thinned to a
// one-pixel skeleton, and the skeleton is traced into polylines, joining the pieces a junction
// cut where a stroke runs on straight through it.

#include <vector>

#include "tools/qfx_generator/hershey_font.h"
#include "tools/qfx_generator/ink_image.h"

namespace qfx_generator {

// The radius (pixels at the working size) of the largest disc that fits in a stroke-order
// number but not in a stroke: ink no such disc reaches is taken away.
inline constexpr double StrokeNumberRadius = 4.5;

// The ink of the strokes alone: what a disc of StrokeNumberRadius sweeps inside the ink. Numbers
// beside, inside or touching a stroke go; strokes keep their shape, a short dot stroke included.
InkImage RemoveStrokeNumbers(const InkImage& ink);

// The traced polylines' coordinates are in this many parts of a pixel.
inline constexpr int CentreLineSubdivision = 4;

// The traced glyph: polylines in sub-pixels of the whole picture (x to the right, y down), each
// running from its left end for a stroke that runs more across than down and from its top end
// otherwise, in the order of their first points from the top; and the typical width of the
// strokes.
struct CentreLines {
    std::vector<HersheyStroke> strokes;
    double strokeWidth = 0;
};

// The centre lines of the strokes of ink (numbers already removed).
CentreLines TraceCentreLines(const InkImage& strokes);

} // namespace qfx_generator
