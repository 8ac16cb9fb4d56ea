#pragma once
// The drawing surface under all drawing code: a stateful device in the manner of a window's
// device context. A device keeps a selected pen and brush, a binary raster operation, a current
// position and a clip region; lines follow the one-pixel rules of the screen (a line leaves out
// its end pixel, so joined segments and exclusive-or feedback paint every pixel once).
// Backends: a recording device for tests, a raster device over an RGB32 buffer, and later a
// device for printers.

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// A colour as the drawing code builds it: red | green << 8 | blue << 16.
using Color = uint32_t;

constexpr Color Rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<Color>(red) | (static_cast<Color>(green) << 8) |
           (static_cast<Color>(blue) << 16);
}
constexpr uint8_t RedOf(Color color) {
    return static_cast<uint8_t>(color);
}
constexpr uint8_t GreenOf(Color color) {
    return static_cast<uint8_t>(color >> 8);
}
constexpr uint8_t BlueOf(Color color) {
    return static_cast<uint8_t>(color >> 16);
}

inline constexpr Color Black = Rgb(0, 0, 0);
inline constexpr Color White = Rgb(255, 255, 255);

// Binary raster operations: how the pen (P) combines with what is on the surface (D). The
// codes are those that drawing records store, 1 to 16.
inline constexpr int RopBlack = 1;        // 0
inline constexpr int RopNotMergePen = 2;  // ~(P | D)
inline constexpr int RopMaskNotPen = 3;   // ~P & D
inline constexpr int RopNotCopyPen = 4;   // ~P
inline constexpr int RopMaskPenNot = 5;   // P & ~D
inline constexpr int RopNot = 6;          // ~D
inline constexpr int RopXorPen = 7;       // P ^ D
inline constexpr int RopNotMaskPen = 8;   // ~(P & D)
inline constexpr int RopMaskPen = 9;      // P & D
inline constexpr int RopNotXorPen = 10;   // ~(P ^ D)
inline constexpr int RopNop = 11;         // D
inline constexpr int RopMergeNotPen = 12; // ~P | D
inline constexpr int RopCopyPen = 13;     // P
inline constexpr int RopMergePenNot = 14; // P | ~D
inline constexpr int RopMergePen = 15;    // P | D
inline constexpr int RopWhite = 16;       // 1

// The result of raster operation `rop` on pen and surface bits (all bits of both words). A code
// outside 1..16 leaves the surface as it is.
constexpr uint32_t ApplyRop(int rop, uint32_t pen, uint32_t surface) {
    if (rop < RopBlack || rop > RopWhite) {
        return surface;
    }
    // Bit 3 of (rop - 1) is the result where pen and surface bits are both 1, bit 2 where only
    // the pen bit is, bit 1 where only the surface bit is, bit 0 where neither is.
    const unsigned table = static_cast<unsigned>(rop - 1);
    uint32_t result = 0;
    if (table & 8) {
        result |= pen & surface;
    }
    if (table & 4) {
        result |= pen & ~surface;
    }
    if (table & 2) {
        result |= ~pen & surface;
    }
    if (table & 1) {
        result |= ~pen & ~surface;
    }
    return result;
}

enum class PenStyle : uint8_t {
    Solid,
    Null, // draws nothing (outline-less shapes)
};

// Width 0 and 1 are the thin one-pixel pen; wider pens paint a round-ended band.
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    Color color = Black;

    bool operator==(const Pen&) const = default;
};

enum class BrushStyle : uint8_t {
    Solid,
    Null, // hollow shapes
};

struct Brush {
    BrushStyle style = BrushStyle::Null;
    Color color = White;

    bool operator==(const Brush&) const = default;
};

struct DevicePoint {
    int x = 0;
    int y = 0;

    bool operator==(const DevicePoint&) const = default;
};

// A picture that a device copies: Width() x Height() colours, rows from the top.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // For 0 <= x < Width() and 0 <= y < Height().
    virtual Color Pixel(int x, int y) const = 0;
};

// One colour as an image of one pixel, stretched over the rectangle it fills.
class SolidImage : public ImageSource {
public:
    explicit SolidImage(Color color) : m_color(color) {}
    int Width() const override { return 1; }
    int Height() const override { return 1; }
    Color Pixel(int, int) const override { return m_color; }

private:
    Color m_color;
};

// Device pixels from left to right - 1 and from top to bottom - 1 (y grows downward).
struct DeviceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const DeviceRect&) const = default;
};

DeviceRect IntersectRects(const DeviceRect& a, const DeviceRect& b);

// Boxes of ellipses and arcs up to this size in each coordinate can be drawn.
inline constexpr int MaxEllipseCoordinate = 1 << 27;
bool IsDrawableEllipseBox(const DeviceRect& box);

// The outline of the ellipse of a box as device points (Ellipse), and the part of it from the
// start ray to the end ray counter-clockwise, both ends included (Arc). Steps are short enough
// that the chords stay within a pixel of the curve.
std::vector<DevicePoint> EllipseOutlinePoints(const DeviceRect& box);
std::vector<DevicePoint> ArcOutlinePoints(const DeviceRect& box, DevicePoint start,
                                          DevicePoint end);

// A clip region as disjoint rectangles: the device's whole surface at first, narrowed by
// intersecting and excluding rectangles.
class ClipRegion {
public:
    explicit ClipRegion(const DeviceRect& bounds);

    void Reset(const DeviceRect& bounds);
    void Intersect(const DeviceRect& rect);
    void Exclude(const DeviceRect& rect);

    bool Contains(int x, int y) const;
    bool Touches(const DeviceRect& rect) const;
    std::span<const DeviceRect> Rects() const { return m_rects; }

private:
    std::vector<DeviceRect> m_rects;
};

class DrawDevice {
public:
    virtual ~DrawDevice() = default;

    // Each returns what was selected before.
    virtual Pen SelectPen(const Pen& pen) = 0;
    virtual Brush SelectBrush(const Brush& brush) = 0;
    virtual int SetRop2(int rop) = 0;
    virtual int Rop2() const = 0;

    // MoveTo returns the previous current position.
    virtual DevicePoint MoveTo(int x, int y) = 0;
    virtual DevicePoint CurrentPosition() const = 0;
    // From the current position to (x, y), end pixel left out; (x, y) becomes current.
    virtual void LineTo(int x, int y) = 0;
    // Joined segments, the last point left out; the current position is not used or moved.
    virtual void Polyline(std::span<const DevicePoint> points) = 0;
    // A closed outline filled with the brush (even-odd rule) and drawn with the pen.
    virtual void Polygon(std::span<const DevicePoint> points) = 0;
    // Outline with the pen, inside filled with the brush; right and bottom edges left out.
    virtual void Rectangle(const DeviceRect& rect) = 0;
    // The ellipse inscribed in the box (right and bottom edges left out), outlined with the pen
    // and filled with the brush. False, drawing nothing, when the box is too large to draw.
    virtual bool Ellipse(const DeviceRect& box) = 0;
    // Part of the outline of the same ellipse, counter-clockwise as seen on the device, from
    // where the ray from the box's centre through start meets it to where the ray through end
    // does; equal rays give the whole ellipse. Outlined with the pen only; the current position
    // is not used or moved. False, drawing nothing, when the box is too large to draw.
    virtual bool Arc(const DeviceRect& box, DevicePoint start, DevicePoint end) = 0;
    // One pixel in exactly this colour; the raster operation does not apply.
    virtual void SetPixel(int x, int y, Color color) = 0;
    // The image scaled into the rectangle: each pixel takes the colour of the image pixel it
    // falls on, rows and columns being dropped or repeated, never blended. The clip region
    // applies, the raster operation does not.
    virtual void StretchImage(const DeviceRect& destination, const ImageSource& image) = 0;

    virtual void ResetClip() = 0;
    virtual void IntersectClipRect(const DeviceRect& rect) = 0;
    virtual void ExcludeClipRect(const DeviceRect& rect) = 0;
    // True when a part of the rectangle lies inside the clip region.
    virtual bool RectVisible(const DeviceRect& rect) const = 0;
};

// The pixels of a thin line: from (x0, y0) towards (x1, y1) one pixel at a time along the
// major axis, the start included and the end left out; LineDda calls plot(x, y) for each. The
// minor coordinate of step i is the ideal one rounded to nearest with halves rounded toward the
// start, so any run of steps can be walked on its own (LineDdaSteps) and gives the same pixels.
// Devices draw their thin solid lines with the same steps, so a line drawn pixel by pixel covers
// what the pen would.
struct LineSteps {
    long long x0 = 0;
    long long y0 = 0;
    long long dx = 0; // absolute deltas
    long long dy = 0;
    int stepX = 1;
    int stepY = 1;

    LineSteps(long long fromX, long long fromY, long long toX, long long toY)
        : x0(fromX), y0(fromY), dx(toX - fromX), dy(toY - fromY) {
        if (dx < 0) {
            dx = -dx;
            stepX = -1;
        }
        if (dy < 0) {
            dy = -dy;
            stepY = -1;
        }
    }
    long long Count() const { return dx >= dy ? dx : dy; }
};

// Steps first to last - 1 of the line (0 <= first, last <= Count()). Coordinates up to 2^29 in
// size keep every product inside 64 bits.
template <class Plot>
void LineDdaSteps(const LineSteps& line, long long first, long long last, Plot&& plot) {
    const bool xMajor = line.dx >= line.dy;
    const long long major = xMajor ? line.dx : line.dy;
    const long long minor = xMajor ? line.dy : line.dx;
    if (first >= last || major == 0) {
        return;
    }
    long long offset = (2 * minor * first + major - 1) / (2 * major);
    long long error = 2 * minor * (first + 1) - major - 2 * major * offset;
    for (long long i = first; i < last; ++i) {
        if (xMajor) {
            plot(static_cast<int>(line.x0 + line.stepX * i),
                 static_cast<int>(line.y0 + line.stepY * offset));
        } else {
            plot(static_cast<int>(line.x0 + line.stepX * offset),
                 static_cast<int>(line.y0 + line.stepY * i));
        }
        if (error > 0) {
            ++offset;
            error -= 2 * major;
        }
        error += 2 * minor;
    }
}

template <class Plot> void LineDda(int x0, int y0, int x1, int y1, Plot&& plot) {
    const LineSteps line(x0, y0, x1, y1);
    LineDdaSteps(line, 0, line.Count(), plot);
}

} // namespace platform
