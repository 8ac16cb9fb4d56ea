#pragma once
// A drawing device that paints into a buffer of RGB32 pixels (0xffRRGGBB, rows from the top)
// with the screen's rules: thin lines leave out their end pixel, every pixel of one drawing call
// is combined with the surface once through the raster operation (so exclusive-or drawing twice
// restores the surface), and nothing is painted outside the clip region. Views keep one as their
// backing image.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/draw_device.h"

namespace platform {

class RasterDevice : public DrawDevice {
public:
    RasterDevice(int width, int height, Color background = White);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Black outside the buffer.
    Color Pixel(int x, int y) const;
    std::span<const uint32_t> Pixels() const { return m_pixels; }
    void Fill(Color color);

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
    bool RectVisible(const DeviceRect& rect) const override { return m_clip.Touches(rect); }

private:
    // A set of pixels gathered for one drawing call, over a box of the clip bounds.
    struct Coverage {
        DeviceRect box;
        std::vector<uint8_t> marks;
    };

    bool Visible(int x, int y) const;
    void Combine(int x, int y, uint32_t color);
    void ThinLine(int x0, int y0, int x1, int y1, uint32_t color);
    void Outline(std::span<const DevicePoint> points, bool closed);
    void WideOutline(std::span<const DevicePoint> points, bool closed);
    void FillPolygon(std::span<const DevicePoint> points, uint32_t color);
    void FillRect(const DeviceRect& rect, uint32_t color);
    void UpdateClipBounds();

    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
    ClipRegion m_clip;
    DeviceRect m_clipBounds;
    Pen m_pen;
    Brush m_brush;
    int m_rop = RopCopyPen;
    DevicePoint m_position;
};

} // namespace platform
