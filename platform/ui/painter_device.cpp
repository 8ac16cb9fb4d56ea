/*
 * Keeps the selected pen, brush, raster operation and current position as plain values and turns
 * them into painter state just before a shape is drawn. Line and shape methods first call
 * PreparePainter and draw only if it returns true, so pen and brush settings left by an earlier
 * call do not leak into the next shape. SetPixel and StretchImage bypass that step. Clipping is
 * kept twice: m_clip is the master that RectVisible asks, and each narrowing of it is copied to
 * the painter by ApplyClip.
 */
#include "platform/ui/painter_device.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <optional>
#include <vector>

namespace platform {

namespace {

QPolygon ToQPolygon(std::span<const DevicePoint> points) {
    QPolygon polygon(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    }
    return polygon;
}

// The colour a raster operation paints with a pen colour on a printer's white page; nullopt
// when it leaves the page as it is.
std::optional<Color> RopColor(int rop, Color pen) {
    switch (rop) {
    case RopNop:
        return std::nullopt;
    case RopBlack:
        return Black;
    case RopWhite:
        return White;
    default:
        // The mask keeps only the 24 colour bits, since an operation that inverts can also set
        // bits above them.
        return ApplyRop(rop, pen, White) & 0xFFFFFF;
    }
}

// GDI's rectangle leaves out its right and bottom edges; a painter's includes them.
QRect OutlineRect(const DeviceRect& rect) {
    // With a one-pixel pen the painter covers one column more than the width it is given. For left
    // 10 and right 20 the width passed is 9, so columns 10 to 19 are drawn and 20 is left out.
    return QRect(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1);
}

} // namespace

QColor ToQColor(Color color) {
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

PainterDevice::PainterDevice(QPainter& painter, const DeviceRect& bounds)
    : m_painter(painter), m_bounds(bounds), m_clip(bounds) {}

Pen PainterDevice::SelectPen(const Pen& pen) {
    const Pen previous = m_pen;
    m_pen = pen;
    return previous;
}

Brush PainterDevice::SelectBrush(const Brush& brush) {
    const Brush previous = m_brush;
    m_brush = brush;
    return previous;
}

int PainterDevice::SetRop2(int rop) {
    const int previous = m_rop;
    m_rop = rop;
    return previous;
}

DevicePoint PainterDevice::MoveTo(int x, int y) {
    const DevicePoint previous = m_position;
    m_position = {x, y};
    return previous;
}

// Only RopNop gives no colour, and it then suppresses the fill as well as the outline. A null pen
// still returns true so that a solid brush can fill.
bool PainterDevice::PreparePainter(bool withBrush) {
    const std::optional<Color> penColor = RopColor(m_rop, m_pen.color);
    if (!penColor) {
        return false;
    }
    if (m_pen.style == PenStyle::Null) {
        m_painter.setPen(Qt::NoPen);
    } else {
        QPen pen(ToQColor(*penColor));
        const bool wide = m_pen.width > 1;
        // Width 0 is Qt's cosmetic pen, one device pixel wide under any painter scaling; widths of
        // 2 and more get round ends and joins.
        pen.setWidth(wide ? m_pen.width : 0);
        pen.setCapStyle(wide ? Qt::RoundCap : Qt::FlatCap);
        pen.setJoinStyle(wide ? Qt::RoundJoin : Qt::MiterJoin);
        m_painter.setPen(pen);
    }
    if (withBrush && m_brush.style == BrushStyle::Solid) {
        // The brush goes through the same raster operation as the pen, so RopBlack fills black
        // whatever colour the brush has.
        m_painter.setBrush(ToQColor(RopColor(m_rop, m_brush.color).value_or(m_brush.color)));
    } else {
        m_painter.setBrush(Qt::NoBrush);
    }
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    return true;
}

void PainterDevice::LineTo(int x, int y) {
    if (PreparePainter(false)) {
        m_painter.drawLine(m_position.x, m_position.y, x, y);
    }
    // The position moves even when nothing was drawn, so a following LineTo starts from the right
    // point.
    m_position = {x, y};
}

void PainterDevice::Polyline(std::span<const DevicePoint> points) {
    if (points.size() >= 2 && PreparePainter(false)) {
        m_painter.drawPolyline(ToQPolygon(points));
    }
}

void PainterDevice::Polygon(std::span<const DevicePoint> points) {
    if (points.size() >= 2 && PreparePainter(true)) {
        m_painter.drawPolygon(ToQPolygon(points), Qt::OddEvenFill);
    }
}

void PainterDevice::Rectangle(const DeviceRect& rect) {
    if (!rect.IsEmpty() && PreparePainter(true)) {
        m_painter.drawRect(OutlineRect(rect));
    }
}

bool PainterDevice::Ellipse(const DeviceRect& box) {
    if (!IsDrawableEllipseBox(box)) {
        return false;
    }
    // An empty box that passed the check draws nothing yet still counts as success; false is kept
    // for boxes that IsDrawableEllipseBox rejects.
    if (!box.IsEmpty() && PreparePainter(true)) {
        m_painter.drawEllipse(OutlineRect(box));
    }
    return true;
}

bool PainterDevice::Arc(const DeviceRect& box, DevicePoint start, DevicePoint end) {
    if (!IsDrawableEllipseBox(box)) {
        return false;
    }
    const std::vector<DevicePoint> points = ArcOutlinePoints(box, start, end);
    if (points.size() >= 2 && PreparePainter(false)) {
        m_painter.drawPolyline(ToQPolygon(points));
    }
    return true;
}

void PainterDevice::SetPixel(int x, int y, Color color) {
    m_painter.fillRect(x, y, 1, 1, ToQColor(color));
}

void PainterDevice::StretchImage(const DeviceRect& destination, const ImageSource& image) {
    if (destination.IsEmpty() || image.Width() <= 0 || image.Height() <= 0) {
        return;
    }
    QImage picture(image.Width(), image.Height(), QImage::Format_RGB32);
    if (picture.isNull()) {
        return; // too large to hold
    }
    for (int y = 0; y < image.Height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < image.Width(); ++x) {
            const Color color = image.Pixel(x, y);
            row[x] = qRgb(RedOf(color), GreenOf(color), BlueOf(color));
        }
    }
    // Without smoothing, enlarged pixels keep hard edges and no colours are blended in between.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.drawImage(QRect(destination.left, destination.top,
                              destination.right - destination.left,
                              destination.bottom - destination.top),
                        picture);
}

void PainterDevice::ResetClip() {
    // m_clip goes back to the whole surface while the painter stops clipping; the next ApplyClip
    // switches clipping on again, as setClipRegion does.
    m_clip.Reset(m_bounds);
    m_clipped = false;
    m_painter.setClipping(false);
}

void PainterDevice::IntersectClipRect(const DeviceRect& rect) {
    m_clip.Intersect(rect);
    m_clipped = true;
    ApplyClip();
}

void PainterDevice::ExcludeClipRect(const DeviceRect& rect) {
    m_clip.Exclude(rect);
    m_clipped = true;
    ApplyClip();
}

bool PainterDevice::RectVisible(const DeviceRect& rect) const {
    return m_clip.Touches(rect);
}

void PainterDevice::ApplyClip() {
    QRegion region;
    for (const DeviceRect& rect : m_clip.Rects()) {
        region += QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
    m_painter.setClipRegion(region);
}

} // namespace platform
