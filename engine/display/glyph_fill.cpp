/*
 * Fills glyph outlines in two stages joined only by the polygon list. FlattenOutline walks each
 * contour with a pen point in outline units and stores mapped points; FillPolygonsNonZero then
 * takes the pixel rows one by one, gathers the edge crossings of all polygons and draws the spans
 * whose winding is not zero. A hole appears because its contour runs the other way and cancels the
 * outer one, so the polygons of one glyph must be passed in a single call.
 */
#include "engine/display/glyph_fill.h"

#include <algorithm>
#include <cmath>

namespace display {
namespace {

// Steps per curve piece: enough that a piece a few hundred pixels long stays smooth.
constexpr int CurveSteps = 8;

// Where an edge meets a pixel row, with +1 for an edge running towards larger y and -1 for one
// running back.
struct Crossing {
    double x = 0;
    int winding = 0;
};

using Place = std::function<FillPoint(const platform::OutlinePoint&)>;

void AddQuadratic(FillPolygon& polygon, const platform::OutlinePoint& from,
                  const platform::OutlinePoint& control, const platform::OutlinePoint& to,
                  const Place& place) {
    // Starts at 1 because the polygon already holds the start point from the piece before. At i =
    // 8 t is exactly 1, so the piece ends on its end point without rounding.
    for (int i = 1; i <= CurveSteps; ++i) {
        double t = static_cast<double>(i) / CurveSteps;
        double u = 1 - t;
        polygon.push_back(place({u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                                 u * u * from.y + 2 * u * t * control.y + t * t * to.y}));
    }
}

void AddCubic(FillPolygon& polygon, const platform::OutlinePoint& from,
              const platform::OutlinePoint& c1, const platform::OutlinePoint& c2,
              const platform::OutlinePoint& to, const Place& place) {
    for (int i = 1; i <= CurveSteps; ++i) {
        double t = static_cast<double>(i) / CurveSteps;
        double u = 1 - t;
        // The four weights add up to 1; halfway along they are 1/8, 3/8, 3/8 and 1/8.
        double a = u * u * u;
        double b = 3 * u * u * t;
        double c = 3 * u * t * t;
        double d = t * t * t;
        polygon.push_back(place({a * from.x + b * c1.x + c * c2.x + d * to.x,
                                 a * from.y + b * c1.y + c * c2.y + d * to.y}));
    }
}

// Appends one curve record; returns the point it ends on.
platform::OutlinePoint AddCurve(FillPolygon& polygon, platform::OutlinePoint pen,
                                const platform::OutlineCurve& curve, const Place& place) {
    const std::vector<platform::OutlinePoint>& p = curve.points;
    if (p.empty()) {
        return pen;
    }
    switch (curve.kind) {
    case platform::OutlineCurveKind::QuadraticSpline:
        // Between two control points the curve passes through their midpoint.
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            // The final pair ends on its second point instead of a midpoint. Points A, B, C give
            // two pieces: pen to the middle of A and B with control A, then on to C with control
            // B.
            platform::OutlinePoint end =
                i + 2 < p.size()
                    ? platform::OutlinePoint{(p[i].x + p[i + 1].x) / 2, (p[i].y + p[i + 1].y) / 2}
                    : p[i + 1];
            AddQuadratic(polygon, pen, p[i], end, place);
            pen = end;
        }
        return pen;
    case platform::OutlineCurveKind::CubicSpline:
        // Each piece takes two control points and an end point; one or two points left over at the
        // end are not drawn.
        for (size_t i = 0; i + 2 < p.size(); i += 3) {
            AddCubic(polygon, pen, p[i], p[i + 1], p[i + 2], place);
            pen = p[i + 2];
        }
        return pen;
    case platform::OutlineCurveKind::Line:
        break;
    }
    for (const platform::OutlinePoint& point : p) {
        polygon.push_back(place(point));
    }
    return p.back();
}

void AddRowCrossings(const FillPolygon& polygon, double y, std::vector<Crossing>& crossings) {
    for (size_t i = 0; i < polygon.size(); ++i) {
        const FillPoint& a = polygon[i];
        // The modulo joins the last point to the first, so contours need not repeat their start
        // point.
        const FillPoint& b = polygon[(i + 1) % polygon.size()];
        // Half-open in y, so a vertex shared by two edges counts once.
        if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
            // The test above is false for a horizontal edge, so the divisor is never 0. An edge
            // from y 2 to y 5 is crossed by rows 2, 3 and 4.
            double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            crossings.push_back({x, a.y < b.y ? 1 : -1});
        }
    }
}

void FillRow(platform::DrawDevice& device, int y, std::vector<Crossing>& crossings,
             const platform::DeviceRect& clip) {
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        // The sum after crossing i holds up to crossing i + 1. Crossings +1 at 2, -1 at 4, +1 at 6
        // and -1 at 9 fill 2 to 4 and 6 to 9. Overlapping contours yield adjoining spans, not
        // repeated ones, which matters in exclusive-or.
        winding += crossings[i].winding;
        if (winding == 0) {
            continue;
        }
        // Rounding both ends up makes the span half-open: 2.3 to 5.0 covers pixels 3 and 4. This
        // counts on LineTo leaving out its end point.
        double from = std::max(std::ceil(crossings[i].x), static_cast<double>(clip.left));
        double to = std::min(std::ceil(crossings[i + 1].x), static_cast<double>(clip.right));
        if (from < to) {
            device.MoveTo(static_cast<int>(from), y);
            device.LineTo(static_cast<int>(to), y);
        }
    }
}

} // namespace

std::vector<FillPolygon> FlattenOutline(const platform::GlyphOutline& outline, const Place& place) {
    std::vector<FillPolygon> polygons;
    for (const platform::OutlineContour& contour : outline) {
        FillPolygon polygon{place(contour.start)};
        platform::OutlinePoint pen = contour.start;
        for (const platform::OutlineCurve& curve : contour.curves) {
            pen = AddCurve(polygon, pen, curve, place);
        }
        // Fewer than three points enclose no area.
        if (polygon.size() >= 3) {
            polygons.push_back(std::move(polygon));
        }
    }
    return polygons;
}

void FillPolygonsNonZero(platform::DrawDevice& device, const std::vector<FillPolygon>& polygons,
                         platform::Color color, const platform::DeviceRect& clip) {
    // The limits start crossed over, so with no points firstRow exceeds lastRow and nothing is
    // drawn.
    double top = clip.bottom;
    double bottom = clip.top;
    for (const FillPolygon& polygon : polygons) {
        for (const FillPoint& p : polygon) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }
    // Only rows whose centre line lies within the height count: 2.3 to 6.8 gives rows 3 to 6.
    const int firstRow = std::max(clip.top, static_cast<int>(std::ceil(top)));
    const int lastRow = std::min(clip.bottom - 1, static_cast<int>(std::floor(bottom)));
    if (firstRow > lastRow) {
        return;
    }
    // Selected after the early return, so the old pen is put back on each path that changes it.
    const platform::Pen old = device.SelectPen({platform::PenStyle::Solid, 1, color});
    std::vector<Crossing> crossings;
    for (int y = firstRow; y <= lastRow; ++y) {
        crossings.clear();
        for (const FillPolygon& polygon : polygons) {
            AddRowCrossings(polygon, y, crossings);
        }
        FillRow(device, y, crossings, clip);
    }
    device.SelectPen(old);
}

} // namespace display
