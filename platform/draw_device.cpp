/*
 * Works out the pixels of ellipse and arc outlines, and keeps a clip area as a list of rectangles.
 * For an outline, EllipseShape turns the box into a centre and radii, and SweepPoints walks a
 * range of angles over it and collects the pixels met. ClipRegion starts from one rectangle;
 * Intersect and Exclude rebuild the list from cut pieces, so its parts never overlap, and an empty
 * list contains no point.
 */
#include "platform/draw_device.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// An ellipse in device units: centre and radii of the pixels its box spans.
struct EllipseShape {
    double cx = 0;
    double cy = 0;
    double rx = 0;
    double ry = 0;

    // The sides may come in either order. Right and bottom lie one past the last pixel, hence the
    // -1: a box from 0 to 10 spans pixels 0 to 9, with centre 4.5 and radius 4.5. A box of no
    // width would give -0.5, which is raised to 0.
    explicit EllipseShape(const DeviceRect& box) {
        const int left = std::min(box.left, box.right);
        const int right = std::max(box.left, box.right);
        const int top = std::min(box.top, box.bottom);
        const int bottom = std::max(box.top, box.bottom);
        cx = (left + right - 1) / 2.0;
        cy = (top + bottom - 1) / 2.0;
        rx = std::max(0.0, (right - left - 1) / 2.0);
        ry = std::max(0.0, (bottom - top - 1) / 2.0);
    }

    // Angles count counter-clockwise on the device, whose y grows downward.
    DevicePoint At(double angle) const {
        return {static_cast<int>(std::lround(cx + rx * std::cos(angle))),
                static_cast<int>(std::lround(cy - ry * std::sin(angle)))};
    }
    // Only the direction from the centre counts, so the ray's point need not lie on the outline.
    double AngleOf(DevicePoint ray) const { return std::atan2(cy - ray.y, ray.x - cx); }
    // Steps of half a pixel along the larger radius, so every pixel of the outline is met.
    double Step() const { return 0.5 / std::max({rx, ry, 1.0}); }
};

// Compares with the last point only; a pixel met again later in the sweep is added again.
void AddPoint(std::vector<DevicePoint>& points, DevicePoint point) {
    if (points.empty() || points.back() != point) {
        points.push_back(point);
    }
}

std::vector<DevicePoint> SweepPoints(const EllipseShape& shape, double from, double sweep) {
    // With radius 4.5 the step is 1/9 radian, so a full turn takes 57 steps.
    const int steps = std::max(1, static_cast<int>(std::ceil(sweep / shape.Step())));
    std::vector<DevicePoint> points;
    points.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        // Each angle is computed from i, not added up, so rounding errors do not grow along the
        // sweep. Both ends are included.
        AddPoint(points, shape.At(from + sweep * i / steps));
    }
    return points;
}

} // namespace

bool IsDrawableEllipseBox(const DeviceRect& box) {
    const auto fits = [](int v) { return v >= -MaxEllipseCoordinate && v <= MaxEllipseCoordinate; };
    return fits(box.left) && fits(box.top) && fits(box.right) && fits(box.bottom);
}

std::vector<DevicePoint> EllipseOutlinePoints(const DeviceRect& box) {
    std::vector<DevicePoint> points = SweepPoints(EllipseShape(box), 0, 2 * std::numbers::pi);
    // The sweep ends on the pixel it began with, which would be listed twice. The size test keeps
    // the one point of a single-pixel box.
    if (points.size() > 1 && points.back() == points.front()) {
        points.pop_back();
    }
    return points;
}

std::vector<DevicePoint> ArcOutlinePoints(const DeviceRect& box, DevicePoint start,
                                          DevicePoint end) {
    const EllipseShape shape(box);
    const double from = shape.AngleOf(start);
    double sweep = shape.AngleOf(end) - from;
    // The arc runs counter-clockwise from start to end: from 90 to 0 degrees the difference is
    // -90, which becomes 270. Equal directions give the whole ellipse.
    if (sweep <= 0) {
        sweep += 2 * std::numbers::pi;
    }
    return SweepPoints(shape, from, sweep);
}

DeviceRect IntersectRects(const DeviceRect& a, const DeviceRect& b) {
    DeviceRect result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
    // Rectangles that lie apart give crossed sides here; the default rectangle is returned in
    // their place.
    if (result.IsEmpty()) {
        return {};
    }
    return result;
}

ClipRegion::ClipRegion(const DeviceRect& bounds) {
    Reset(bounds);
}

void ClipRegion::Reset(const DeviceRect& bounds) {
    m_rects.clear();
    if (!bounds.IsEmpty()) {
        m_rects.push_back(bounds);
    }
}

void ClipRegion::Intersect(const DeviceRect& rect) {
    std::vector<DeviceRect> kept;
    for (const DeviceRect& part : m_rects) {
        DeviceRect cut = IntersectRects(part, rect);
        if (!cut.IsEmpty()) {
            kept.push_back(cut);
        }
    }
    m_rects = std::move(kept);
}

void ClipRegion::Exclude(const DeviceRect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    std::vector<DeviceRect> kept;
    for (const DeviceRect& part : m_rects) {
        DeviceRect hole = IntersectRects(part, rect);
        // A part the rectangle does not meet stays whole.
        if (hole.IsEmpty()) {
            kept.push_back(part);
            continue;
        }
        // What is left of the part: bands above and below the hole, and beside it.
        const DeviceRect pieces[] = {
            {part.left, part.top, part.right, hole.top},
            {part.left, hole.bottom, part.right, part.bottom},
            {part.left, hole.top, hole.left, hole.bottom},
            {hole.right, hole.top, part.right, hole.bottom},
        };
        // Pieces without area are dropped, so a hole at the part's edge leaves fewer than four and
        // one covering it leaves none. Cutting 2,3,5,6 (left, top, right, bottom) from 0,0,10,10
        // leaves 0,0,10,3 and 0,6,10,10 and, beside the hole, 0,3,2,6 and 5,3,10,6.
        for (const DeviceRect& piece : pieces) {
            if (!piece.IsEmpty()) {
                kept.push_back(piece);
            }
        }
    }
    m_rects = std::move(kept);
}

bool ClipRegion::Contains(int x, int y) const {
    for (const DeviceRect& part : m_rects) {
        if (part.Contains(x, y)) {
            return true;
        }
    }
    return false;
}

// True as soon as one part shares some area with the rectangle, which may still lie partly outside
// the region.
bool ClipRegion::Touches(const DeviceRect& rect) const {
    for (const DeviceRect& part : m_rects) {
        if (!IntersectRects(part, rect).IsEmpty()) {
            return true;
        }
    }
    return false;
}

} // namespace platform
