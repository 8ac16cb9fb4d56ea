#include "platform/raster_device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace platform {

namespace {

// Coordinates beyond this size are not drawn: no screen is that large, and it keeps the line
// stepping inside 64-bit arithmetic.
constexpr long long CoordinateLimit = 1LL << 27;

constexpr uint32_t OpaqueBits = 0xff000000u;
constexpr uint32_t ColorBits = 0x00ffffffu;

uint32_t ToRgb32(Color color) {
    return OpaqueBits | (static_cast<uint32_t>(RedOf(color)) << 16) |
           (static_cast<uint32_t>(GreenOf(color)) << 8) | BlueOf(color);
}

Color FromRgb32(uint32_t pixel) {
    return Rgb(static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
               static_cast<uint8_t>(pixel));
}

bool WithinLimit(long long x, long long y) {
    return x > -CoordinateLimit && x < CoordinateLimit && y > -CoordinateLimit &&
           y < CoordinateLimit;
}

bool IsThin(const Pen& pen) {
    return pen.width <= 1;
}

// The box of the points widened by margin on every side.
DeviceRect PointBox(std::span<const DevicePoint> points, long long margin) {
    long long left = points[0].x;
    long long right = points[0].x;
    long long top = points[0].y;
    long long bottom = points[0].y;
    for (const DevicePoint& point : points) {
        left = std::min<long long>(left, point.x);
        right = std::max<long long>(right, point.x);
        top = std::min<long long>(top, point.y);
        bottom = std::max<long long>(bottom, point.y);
    }
    auto clamp = [](long long value) {
        return static_cast<int>(std::clamp(value, -CoordinateLimit, CoordinateLimit));
    };
    return {clamp(left - margin), clamp(top - margin), clamp(right + margin + 1),
            clamp(bottom + margin + 1)};
}

// The pixels a wide pen covers within a box: one byte a pixel, and for each row the columns
// between which marks lie, so the pixels are combined without scanning the whole box.
struct BandMarks {
    DeviceRect box;
    std::vector<uint8_t> marks;
    std::vector<int> rowFirst; // box.right when the row has no mark
    std::vector<int> rowLast;

    explicit BandMarks(const DeviceRect& area)
        : box(area),
          marks(static_cast<size_t>(area.right - area.left) * (area.bottom - area.top), 0),
          rowFirst(static_cast<size_t>(area.bottom - area.top), area.right),
          rowLast(static_cast<size_t>(area.bottom - area.top), area.left - 1) {}

    void Mark(int x, int y) {
        const auto row = static_cast<size_t>(y - box.top);
        marks[row * static_cast<size_t>(box.right - box.left) + static_cast<size_t>(x - box.left)] =
            1;
        rowFirst[row] = std::min(rowFirst[row], x);
        rowLast[row] = std::max(rowLast[row], x);
    }
};

// Marks the pixels whose centres lie within radius of the segment; an even pen width puts the
// band's centre half a pixel down and right, so the band covers exactly width pixels across.
// The band is convex, so on each row its pixels form one run around the point of the row nearest
// the segment: the run is found from there instead of testing every pixel of the box.
void MarkCapsule(DevicePoint a, DevicePoint b, int width, BandMarks& band) {
    const double radius = width * 0.5;
    const double shift = width % 2 == 0 ? 0.5 : 0.0;
    const double ax = a.x + shift;
    const double ay = a.y + shift;
    const double bx = b.x + shift;
    const double by = b.y + shift;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double lengthSquared = dx * dx + dy * dy;
    const long long margin = static_cast<long long>(radius) + 2;
    const DevicePoint ends[] = {a, b};
    const DeviceRect near = IntersectRects(PointBox(ends, margin), band.box);
    auto inside = [&](int x, int y) {
        double t = 0;
        if (lengthSquared > 0) {
            t = std::clamp(((x - ax) * dx + (y - ay) * dy) / lengthSquared, 0.0, 1.0);
        }
        const double ex = x - (ax + t * dx);
        const double ey = y - (ay + t * dy);
        return ex * ex + ey * ey <= radius * radius;
    };
    for (int y = near.top; y < near.bottom; ++y) {
        // Where the row meets the segment, or the x of the end nearer the row.
        double nearest = std::abs(y - ay) <= std::abs(y - by) ? ax : bx;
        if (dy != 0 && (y - ay) * (y - by) <= 0) {
            nearest = ax + (y - ay) * dx / dy;
        }
        const double clamped =
            std::clamp(nearest, static_cast<double>(near.left), near.right - 1.0);
        int x = static_cast<int>(std::floor(clamped));
        if (!inside(x, y)) {
            x = static_cast<int>(std::ceil(clamped));
            if (x >= near.right || !inside(x, y)) {
                continue;
            }
        }
        int first = x;
        while (first > near.left && inside(first - 1, y)) {
            --first;
        }
        int last = x;
        while (last + 1 < near.right && inside(last + 1, y)) {
            ++last;
        }
        for (int column = first; column <= last; ++column) {
            band.Mark(column, y);
        }
    }
}

// Steps a line whose pixels all lie in the buffer, with the same steps as LineDda, combining
// each pixel through combine(pixel).
template <class Combine>
void WalkInside(uint32_t* pixels, int rowLength, int x0, int y0, int x1, int y1,
                Combine&& combine) {
    int dx = x1 - x0;
    int dy = y1 - y0;
    const std::ptrdiff_t stepX = dx < 0 ? -1 : 1;
    const std::ptrdiff_t stepY = dy < 0 ? -rowLength : rowLength;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy;
    const int minor = xMajor ? dy : dx;
    const std::ptrdiff_t alongMajor = xMajor ? stepX : stepY;
    const std::ptrdiff_t alongMinor = xMajor ? stepY : stepX;
    uint32_t* pixel = pixels + static_cast<std::ptrdiff_t>(y0) * rowLength + x0;
    int error = 2 * minor - major;
    for (int i = 0; i < major; ++i) {
        combine(*pixel);
        if (error > 0) {
            pixel += alongMinor;
            error -= 2 * major;
        }
        error += 2 * minor;
        pixel += alongMajor;
    }
}

// Steps the joined segments of a polyline for as long as their points lie inside the box (the
// one clip rectangle), as ThinLine would; the index of the first segment left to ThinLine.
template <class Combine>
size_t WalkJoinedInside(uint32_t* pixels, int rowLength, const DeviceRect& box,
                        std::span<const DevicePoint> points, Combine&& combine) {
    if (!box.Contains(points[0].x, points[0].y)) {
        return 1;
    }
    size_t i = 1;
    for (; i < points.size() && box.Contains(points[i].x, points[i].y); ++i) {
        WalkInside(pixels, rowLength, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y,
                   combine);
    }
    return i;
}

} // namespace

RasterDevice::RasterDevice(int width, int height, Color background)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<size_t>(m_width) * m_height, ToRgb32(background)),
      m_clip({0, 0, m_width, m_height}), m_clipBounds{0, 0, m_width, m_height} {}

Color RasterDevice::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return Black;
    }
    return FromRgb32(m_pixels[static_cast<size_t>(y) * m_width + x]);
}

void RasterDevice::Fill(Color color) {
    std::fill(m_pixels.begin(), m_pixels.end(), ToRgb32(color));
}

Pen RasterDevice::SelectPen(const Pen& pen) {
    return std::exchange(m_pen, pen);
}

Brush RasterDevice::SelectBrush(const Brush& brush) {
    return std::exchange(m_brush, brush);
}

int RasterDevice::SetRop2(int rop) {
    return std::exchange(m_rop, rop);
}

DevicePoint RasterDevice::MoveTo(int x, int y) {
    return std::exchange(m_position, {x, y});
}

void RasterDevice::LineTo(int x, int y) {
    const DevicePoint points[] = {m_position, {x, y}};
    m_position = {x, y};
    Outline(points, false);
}

void RasterDevice::Polyline(std::span<const DevicePoint> points) {
    Outline(points, false);
}

void RasterDevice::Polygon(std::span<const DevicePoint> points) {
    if (points.size() < 2) {
        return;
    }
    if (m_brush.style == BrushStyle::Solid) {
        FillPolygon(points, ToRgb32(m_brush.color));
    }
    Outline(points, true);
}

bool RasterDevice::Ellipse(const DeviceRect& box) {
    if (!IsDrawableEllipseBox(box)) {
        return false;
    }
    const std::vector<DevicePoint> points = EllipseOutlinePoints(box);
    if (points.size() == 1) {
        Outline(std::array<DevicePoint, 2>{points[0], {points[0].x + 1, points[0].y}}, false);
        return true;
    }
    Polygon(points);
    return true;
}

bool RasterDevice::Arc(const DeviceRect& box, DevicePoint start, DevicePoint end) {
    if (!IsDrawableEllipseBox(box)) {
        return false;
    }
    std::vector<DevicePoint> points = ArcOutlinePoints(box, start, end);
    // An open outline includes its end point, which a polyline leaves out; a closed one ends
    // where it began.
    const DevicePoint last = points.back();
    if (points.size() < 2 || last != points.front()) {
        points.push_back({last.x + 1, last.y});
    }
    Outline(points, false);
    return true;
}

void RasterDevice::Rectangle(const DeviceRect& rect) {
    const int left = std::min(rect.left, rect.right);
    const int right = std::max(rect.left, rect.right);
    const int top = std::min(rect.top, rect.bottom);
    const int bottom = std::max(rect.top, rect.bottom);
    if (m_pen.style == PenStyle::Null) {
        // Without an outline the filled part is one pixel smaller on the right and bottom.
        if (m_brush.style == BrushStyle::Solid) {
            FillRect({left, top, right - 1, bottom - 1}, ToRgb32(m_brush.color));
        }
        return;
    }
    if (m_brush.style == BrushStyle::Solid) {
        FillRect({left + 1, top + 1, right - 1, bottom - 1}, ToRgb32(m_brush.color));
    }
    if (right - left < 1 || bottom - top < 1) {
        return;
    }
    const DevicePoint frame[] = {
        {left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
    Outline(frame, true);
}

void RasterDevice::SetPixel(int x, int y, Color color) {
    if (Visible(x, y)) {
        m_pixels[static_cast<size_t>(y) * m_width + x] = ToRgb32(color);
    }
}

void RasterDevice::StretchImage(const DeviceRect& destination, const ImageSource& image) {
    const long long width = static_cast<long long>(destination.right) - destination.left;
    const long long height = static_cast<long long>(destination.bottom) - destination.top;
    const int imageWidth = image.Width();
    const int imageHeight = image.Height();
    if (width <= 0 || height <= 0 || imageWidth <= 0 || imageHeight <= 0) {
        return;
    }
    // Only the pixels inside the clip bounds are looked at, however large the rectangle.
    const DeviceRect box = IntersectRects(destination, m_clipBounds);
    for (int y = box.top; y < box.bottom; ++y) {
        const auto row =
            static_cast<int>((static_cast<long long>(y) - destination.top) * imageHeight / height);
        for (int x = box.left; x < box.right; ++x) {
            if (Visible(x, y)) {
                const auto column = static_cast<int>(
                    (static_cast<long long>(x) - destination.left) * imageWidth / width);
                m_pixels[static_cast<size_t>(y) * m_width + x] = ToRgb32(image.Pixel(column, row));
            }
        }
    }
}

void RasterDevice::ResetClip() {
    m_clip.Reset({0, 0, m_width, m_height});
    UpdateClipBounds();
}

void RasterDevice::IntersectClipRect(const DeviceRect& rect) {
    m_clip.Intersect(rect);
    UpdateClipBounds();
}

void RasterDevice::ExcludeClipRect(const DeviceRect& rect) {
    m_clip.Exclude(rect);
    UpdateClipBounds();
}

void RasterDevice::UpdateClipBounds() {
    std::span<const DeviceRect> rects = m_clip.Rects();
    if (rects.empty()) {
        m_clipBounds = {};
        return;
    }
    m_clipBounds = rects[0];
    for (const DeviceRect& rect : rects) {
        m_clipBounds.left = std::min(m_clipBounds.left, rect.left);
        m_clipBounds.top = std::min(m_clipBounds.top, rect.top);
        m_clipBounds.right = std::max(m_clipBounds.right, rect.right);
        m_clipBounds.bottom = std::max(m_clipBounds.bottom, rect.bottom);
    }
}

bool RasterDevice::Visible(int x, int y) const {
    if (!m_clipBounds.Contains(x, y)) {
        return false;
    }
    return m_clip.Rects().size() == 1 || m_clip.Contains(x, y);
}

void RasterDevice::Combine(int x, int y, uint32_t color) {
    if (!Visible(x, y)) {
        return;
    }
    uint32_t& pixel = m_pixels[static_cast<size_t>(y) * m_width + x];
    // The two operations of nearly every line are spelt out; the rest go through the table.
    if (m_rop == RopCopyPen) {
        pixel = color;
    } else if (m_rop == RopXorPen) {
        pixel ^= color & ColorBits;
    } else {
        pixel = OpaqueBits | (ApplyRop(m_rop, color, pixel) & ColorBits);
    }
}

void RasterDevice::ThinLine(int x0, int y0, int x1, int y1, uint32_t color) {
    if (!WithinLimit(x0, y0) || !WithinLimit(x1, y1) || m_clipBounds.IsEmpty()) {
        return;
    }
    if (m_clip.Rects().size() == 1 && m_clipBounds.Contains(x0, y0) &&
        m_clipBounds.Contains(x1, y1)) {
        // Wholly inside one clip rectangle: no pixel needs testing.
        uint32_t* pixels = m_pixels.data();
        if (m_rop == RopCopyPen) {
            WalkInside(pixels, m_width, x0, y0, x1, y1, [color](uint32_t& p) { p = color; });
        } else if (m_rop == RopXorPen) {
            const uint32_t bits = color & ColorBits;
            WalkInside(pixels, m_width, x0, y0, x1, y1, [bits](uint32_t& p) { p ^= bits; });
        } else {
            const int rop = m_rop;
            WalkInside(pixels, m_width, x0, y0, x1, y1, [rop, color](uint32_t& p) {
                p = OpaqueBits | (ApplyRop(rop, color, p) & ColorBits);
            });
        }
        return;
    }
    const LineSteps line(x0, y0, x1, y1);
    // Only the steps whose major coordinate lies within the clip bounds can paint.
    const bool xMajor = line.dx >= line.dy;
    const long long low = xMajor ? m_clipBounds.left : m_clipBounds.top;
    const long long high = (xMajor ? m_clipBounds.right : m_clipBounds.bottom) - 1;
    const long long start = xMajor ? x0 : y0;
    const int step = xMajor ? line.stepX : line.stepY;
    long long first = step > 0 ? low - start : start - high;
    long long last = (step > 0 ? high - start : start - low) + 1;
    first = std::max(first, 0LL);
    last = std::min(last, line.Count());
    LineDdaSteps(line, first, last, [&](int x, int y) { Combine(x, y, color); });
}

void RasterDevice::Outline(std::span<const DevicePoint> points, bool closed) {
    if (m_pen.style == PenStyle::Null || points.size() < 2) {
        return;
    }
    if (!IsThin(m_pen)) {
        WideOutline(points, closed);
        return;
    }
    const uint32_t color = ToRgb32(m_pen.color);
    size_t first = 1;
    // Long runs of short segments inside the one clip rectangle are stepped without the tests
    // each segment would take on its own.
    if (m_clip.Rects().size() == 1 && m_rop == RopCopyPen) {
        first = WalkJoinedInside(m_pixels.data(), m_width, m_clipBounds, points,
                                 [color](uint32_t& p) { p = color; });
    } else if (m_clip.Rects().size() == 1 && m_rop == RopXorPen) {
        const uint32_t bits = color & ColorBits;
        first = WalkJoinedInside(m_pixels.data(), m_width, m_clipBounds, points,
                                 [bits](uint32_t& p) { p ^= bits; });
    }
    for (size_t i = first; i < points.size(); ++i) {
        ThinLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, color);
    }
    if (closed) {
        ThinLine(points.back().x, points.back().y, points[0].x, points[0].y, color);
    }
}

void RasterDevice::WideOutline(std::span<const DevicePoint> points, bool closed) {
    for (const DevicePoint& point : points) {
        if (!WithinLimit(point.x, point.y)) {
            return;
        }
    }
    const long long margin = m_pen.width / 2 + 2;
    const DeviceRect box = IntersectRects(PointBox(points, margin), m_clipBounds);
    if (box.IsEmpty()) {
        return;
    }
    BandMarks band(box);
    for (size_t i = 1; i < points.size(); ++i) {
        MarkCapsule(points[i - 1], points[i], m_pen.width, band);
    }
    if (closed) {
        MarkCapsule(points.back(), points[0], m_pen.width, band);
    }
    const uint32_t color = ToRgb32(m_pen.color);
    const auto boxWidth = static_cast<size_t>(box.right - box.left);
    for (int y = box.top; y < box.bottom; ++y) {
        const auto row = static_cast<size_t>(y - box.top);
        for (int x = band.rowFirst[row]; x <= band.rowLast[row]; ++x) {
            if (band.marks[row * boxWidth + static_cast<size_t>(x - box.left)]) {
                Combine(x, y, color);
            }
        }
    }
}

void RasterDevice::FillPolygon(std::span<const DevicePoint> points, uint32_t color) {
    for (const DevicePoint& point : points) {
        if (!WithinLimit(point.x, point.y)) {
            return;
        }
    }
    const DeviceRect box = IntersectRects(PointBox(points, 0), m_clipBounds);
    std::vector<double> crossings;
    for (int y = box.top; y < box.bottom; ++y) {
        // Integer coordinates are pixel centres, as for lines: a pixel is inside when its
        // centre is, by the even-odd rule, left edges included and right edges left out.
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const DevicePoint& a = points[i];
            const DevicePoint& b = points[(i + 1) % points.size()];
            if ((a.y <= y) != (b.y <= y)) {
                crossings.push_back(a.x + static_cast<double>(y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int from = std::max(box.left, static_cast<int>(std::ceil(crossings[i])));
            const int to = std::min(box.right, static_cast<int>(std::ceil(crossings[i + 1])));
            for (int x = from; x < to; ++x) {
                Combine(x, y, color);
            }
        }
    }
}

void RasterDevice::FillRect(const DeviceRect& rect, uint32_t color) {
    const DeviceRect box = IntersectRects(rect, m_clipBounds);
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            Combine(x, y, color);
        }
    }
}

} // namespace platform
