#pragma once
// A drawing device that paints nothing and keeps every call in order, with the pen, brush and
// raster operation in effect when it was made, so tests can check what drawing code asked for.

#include <span>
#include <string>
#include <vector>

#include "platform/draw_device.h"

namespace platform {

enum class DrawCallKind {
    SelectPen,
    SelectBrush,
    SetRop2,
    MoveTo,
    LineTo,
    Polyline,
    Polygon,
    Rectangle,
    Ellipse,
    Arc,
    SetPixel,
    StretchImage,
    ResetClip,
    IntersectClipRect,
    ExcludeClipRect,
};

struct DrawCall {
    DrawCallKind kind = DrawCallKind::MoveTo;
    // MoveTo, LineTo and SetPixel: one point; Polyline and Polygon: all of them; StretchImage:
    // the image's width and height; Arc: the start and end ray points.
    std::vector<DevicePoint> points;
    DeviceRect rect; // Rectangle, Ellipse, Arc, StretchImage and the clip calls
    Color color = 0; // SetPixel
    int rop = 0;     // in effect (SetRop2: the new code)
    Pen pen;         // in effect (SelectPen: the new pen)
    Brush brush;     // in effect (SelectBrush: the new brush)
};

class RecordingDevice : public DrawDevice {
public:
    explicit RecordingDevice(const DeviceRect& bounds = {0, 0, 32768, 32768});

    std::span<const DrawCall> Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    // Only the calls of one kind, in order.
    std::vector<DrawCall> CallsOf(DrawCallKind kind) const;
    // One line per call ("LineTo 3,4 pen=solid/1/0000ff rop=13").
    std::string Describe() const;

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
    DrawCall& Record(DrawCallKind kind);

    DeviceRect m_bounds;
    ClipRegion m_clip;
    Pen m_pen;
    Brush m_brush;
    int m_rop = RopCopyPen;
    DevicePoint m_position;
    std::vector<DrawCall> m_calls;
};

// "solid/1/rrggbb": style, width and colour as red, green, blue hexadecimal digits.
std::string DescribePen(const Pen& pen);

} // namespace platform
