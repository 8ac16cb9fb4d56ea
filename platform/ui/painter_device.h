#pragma once
// The drawing device over a QPainter, for printers and the print preview: pens, brushes, the
// copy raster operation, lines, shapes, stretched images and clip rectangles go to the painter
// as the other devices draw them. Printers have no destination pixels to combine with, so the
// raster operations that read them are drawn as the copy; those with a fixed result draw black,
// white or nothing.

#include "platform/draw_device.h"

class QColor;
class QPainter;

namespace platform {

// The painter's colour of a device colour.
QColor ToQColor(Color color);

class PainterDevice final : public DrawDevice {
public:
    // The painter must be active while anything is drawn; bounds is the surface in device pixels.
    PainterDevice(QPainter& painter, const DeviceRect& bounds);

    Pen SelectPen(const Pen& pen) override;
    Brush SelectBrush(const Brush& brush) override;
    int SetRop2(int rop) override;
    int Rop2() const override { return m_rop; }

    DevicePoint MoveTo(int x, int y) override;
    DevicePoint CurrentPosition() const override { return m_position; }
    void LineTo(int x, int y) override;
    void Polyline(std::span<const DevicePoint> points) override;
    void Polygon(std::span<const DevicePoint> points) override;
    void Rectangle(const DeviceRect& rect) override;
    bool Ellipse(const DeviceRect& box) override;
    bool Arc(const DeviceRect& box, DevicePoint start, DevicePoint end) override;
    void SetPixel(int x, int y, Color color) override;
    void StretchImage(const DeviceRect& destination, const ImageSource& image) override;

    void ResetClip() override;
    void IntersectClipRect(const DeviceRect& rect) override;
    void ExcludeClipRect(const DeviceRect& rect) override;
    bool RectVisible(const DeviceRect& rect) const override;

private:
    // False when the raster operation draws nothing; otherwise the painter has the pen and brush.
    bool PreparePainter(bool withBrush);
    void ApplyClip();

    QPainter& m_painter;
    DeviceRect m_bounds;
    ClipRegion m_clip;
    bool m_clipped = false;
    Pen m_pen;
    Brush m_brush;
    int m_rop = RopCopyPen;
    DevicePoint m_position;
};

} // namespace platform
