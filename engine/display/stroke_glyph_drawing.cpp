/*
 * Draws stroke glyphs, or finds out whether their strokes touch or leave the drawing window. The
 * words of a glyph are walked in order with a pen position, mapped from glyph units through slant,
 * offset and rotation to window pixels, and arcs are broken into chords. Each piece is clipped and
 * then, by the context's search mode, goes to the polyline buffer or only marks a hit. The fast
 * way computes in integers on quarter pixels, the precise way in doubles on pixels. Drawing needs
 * an open polyline buffer.
 */
#include "engine/display/stroke_glyph_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/display/display_layer.h"
#include "engine/display/text_drawing.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/glyph_profile.h"
#include "engine/model/integer_geometry.h"
#include "engine/model/stroke_font.h"
#include "engine/model/window_clip.h"
#include "platform/angle_units.h"

namespace display {
namespace {

// 180 / pi times 100: radians to hundredths of a degree, the unit the integer sine and cosine are
// called with.
constexpr double RadiansToHundredths = 5729.5779513082325;
using platform::RadiansPerDegree;
// The same floor of 1.5 degrees in both units. It takes effect at radii beyond about 2900 and
// limits a full circle to 240 chords.
constexpr int32_t MinArcStep100 = 150;
constexpr double MinArcStepDegrees = 1.5;
// Keeps (radius - 1) / radius at 0.8 or more, so the arc cosine stays defined even for a glyph of
// size 0 and no step exceeds about 36.9 degrees.
constexpr double MinArcRadius = 5;

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 on the
// opposite side of the window.
int16_t Clamp16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

int16_t Truncate16(double value) {
    return Clamp16(static_cast<int64_t>(std::clamp(value, -1e9, 1e9)));
}

// The search rule on a clip result: 0 wholly inside, 1 crossing, 2 wholly outside.
void ApplyClipResult(TextDrawContext& context, int clip, const ScreenLine& clipped) {
    // Mode 1 reports a hit for a segment that touches the window, mode 2 for one that is not
    // wholly inside. Nothing here clears a hit, so one segment decides for the whole glyph.
    switch (context.searchMode) {
    case 0:
        if (clip != 2) {
            SelectPolylinePen(clipped);
            AddLineToPolyline(clipped);
        }
        break;
    case 1:
        if (clip != 2) {
            context.searchHit = 1;
        }
        break;
    case 2:
        if (clip != 0) {
            context.searchHit = 1;
        }
        break;
    default:
        break;
    }
}

model::Window16 DrawingWindow16() {
    const ViewTransform& view = CurrentView();
    return {view.pixelLeft, view.pixelBottom, view.pixelRight, view.pixelTop};
}

// A glyph point in grid units and where it lands.
struct GlyphPoint {
    double gx = 0;
    double gy = 0;
};

bool CircleThrough(const GlyphPoint& a, const GlyphPoint& b, const GlyphPoint& c,
                   model::ArcTail& arc) {
    return model::CircleFrom3Points(a.gx, a.gy, b.gx, b.gy, c.gx, c.gy, arc) == 0;
}

// Walks the words of a glyph: Place maps a point of the cell (unscaled glyph units) to the
// drawing window, Arc draws the arc from the pen that a circle through the word's point and the
// next word's point gives, ending at the next point's angle.
template <class Point, class Place, class Segment, class Arc>
void WalkGlyph(std::span<const uint16_t> words, bool showArcs, Place&& place, Segment&& segment,
               Arc&& arc) {
    // The pen is kept both mapped and in glyph units: strokes join mapped points, while the circle
    // of an arc is found before scaling, where it is still round even if width and height scale
    // differently.
    GlyphPoint penGlyph;
    Point pen = place(0.0, 0.0);
    for (size_t i = 0; i < words.size(); ++i) {
        model::StrokeWord step = model::DecodeStrokeWord(words[i]);
        GlyphPoint glyph{static_cast<double>(step.x), static_cast<double>(step.y)};
        Point point = place(glyph.gx, glyph.gy);
        // An arc needs the following word, so an arc word at the very end, like each arc word
        // while arcs are off, falls through to a straight stroke to its own point.
        if (step.draw && step.arc && showArcs && i + 1 < words.size()) {
            // The next word is consumed here and only its point counts; its draw and arc flags are
            // ignored.
            model::StrokeWord nextStep = model::DecodeStrokeWord(words[++i]);
            GlyphPoint nextGlyph{static_cast<double>(nextStep.x), static_cast<double>(nextStep.y)};
            Point next = place(nextGlyph.gx, nextGlyph.gy);
            model::ArcTail circle;
            if (CircleThrough(penGlyph, glyph, nextGlyph, circle)) {
                arc(pen, circle);
            } else {
                segment(pen, next);
            }
            pen = next;
            penGlyph = nextGlyph;
            continue;
        }
        if (step.draw) {
            segment(pen, point);
        }
        pen = point;
        penGlyph = glyph;
    }
}

struct Point32 {
    int64_t x = 0;
    int64_t y = 0;
};

// The fast drawer's mapping of a point of the text's axes (quarter pixels) to pixels.
class FastMapper {
public:
    // A half-width glyph shifts by 8 instead of 7, which halves its x: with w4 = 80, gx = 64 lands
    // at 20 quarter pixels instead of 40.
    FastMapper(const FastGlyphFrame& frame, int widthClass)
        : m_frame(frame), m_shift(widthClass == model::HalfWidthClass ? 8 : 7) {}

    int ShiftX() const { return m_shift; }

    Point32 FromGlyph(double gx, double gy) const {
        int64_t xs = (static_cast<int64_t>(gx) * m_frame.w4) >> m_shift;
        int64_t ys = (static_cast<int64_t>(gy) * m_frame.h4) >> 7;
        return Place(xs, ys);
    }

    // (xs, ys) in quarter pixels of the cell: slanted, moved by the cursor and turned.
    Point32 Place(int64_t xs, int64_t ys) const {
        // The slant is taken from the height within the cell, before the cell is moved down a
        // vertical text, so characters further down lean by the same amount.
        if (m_frame.slantSin != 0 && m_frame.slantCos != 0) {
            xs += ys * m_frame.slantSin / m_frame.slantCos;
        }
        if (m_frame.vertical) {
            ys -= m_frame.down;
        } else {
            xs += m_frame.along;
        }
        // The shift by 16 takes out both the 14-bit fraction of sine and cosine and the factor 4
        // of the quarter pixels: xs = 40 with cos = 16384 gives 10 pixels.
        return {m_frame.x + ((xs * m_frame.cos - ys * m_frame.sin) >> 16),
                m_frame.y + ((xs * m_frame.sin + ys * m_frame.cos) >> 16)};
    }

private:
    const FastGlyphFrame& m_frame;
    int m_shift;
};

// Width and height scale apart, so the circle becomes an ellipse with half axes rx and ry; its
// points go through Place, which slants and turns them like the strokes.
void DrawFastArc(TextDrawContext& context, const FastMapper& mapper, const FastGlyphFrame& frame,
                 const Point32& pen, const model::ArcTail& circle) {
    const int64_t cx = static_cast<int64_t>(circle.cx * frame.w4) >> mapper.ShiftX();
    const int64_t cy = static_cast<int64_t>(circle.cy * frame.h4) >> 7;
    const int64_t rx = static_cast<int64_t>(circle.ra * frame.w4) >> mapper.ShiftX();
    const int64_t ry = static_cast<int64_t>(circle.ra * frame.h4) >> 7;
    const double radius = std::max<double>(
        {static_cast<double>(std::llabs(rx)), static_cast<double>(std::llabs(ry)), MinArcRadius});
    // The cosine of the step is (radius - 1) / radius, which keeps a chord within about a quarter
    // of a unit of the arc: radius 50 gives 11.47 degrees.
    auto step = static_cast<int32_t>(std::acos((radius - 1) / radius) * RadiansToHundredths);
    step = std::max(step, MinArcStep100);
    if (circle.sweep < 0) {
        step = -step;
    }
    const auto a0 = static_cast<int32_t>(circle.start * 100);
    const auto a1 = static_cast<int32_t>((circle.start + circle.sweep) * 100);
    // The angle runs on from the start in steps; its last value is the end angle.
    Point32 previous = pen;
    for (int32_t a = a0 + step;; a += step) {
        // With a step of 3686, a quarter circle from 0 goes through 3686 and 7372; the next value,
        // 11058, is past 9000 and is replaced by it.
        const bool last = step > 0 ? a >= a1 : a <= a1;
        if (last) {
            a = a1;
        }
        Point32 point = mapper.Place(cx + ((model::IntCos(a) * rx) >> 14),
                                     cy + ((model::IntSin(a) * ry) >> 14));
        // Steps that stay on one pixel would each paint a stray pixel beside it.
        if (point.x != previous.x || point.y != previous.y) {
            OutputTextSegment16(context, static_cast<int32_t>(previous.x),
                                static_cast<int32_t>(previous.y), static_cast<int32_t>(point.x),
                                static_cast<int32_t>(point.y));
            previous = point;
        }
        if (last) {
            break;
        }
    }
}

struct PointD {
    double x = 0;
    double y = 0;
};

// The same mapping as FastMapper in doubles with the pixel as unit, so a width of 20 here matches
// w4 = 80 there. The slant comes as a tangent and needs no check against dividing by zero.
class PreciseMapper {
public:
    PreciseMapper(const GlyphFrame& frame, int widthClass)
        : m_frame(frame), m_scaleX(frame.w / (widthClass == model::HalfWidthClass ? 256 : 128)) {}

    double ScaleX() const { return m_scaleX; }
    double ScaleY() const { return m_frame.h / 128; }

    PointD FromGlyph(double gx, double gy) const { return Place(gx * m_scaleX, gy * ScaleY()); }

    PointD Place(double xs, double ys) const {
        xs += ys * m_frame.slantTan;
        if (m_frame.vertical) {
            ys -= m_frame.down;
        } else {
            xs += m_frame.along;
        }
        return {m_frame.x + xs * m_frame.cos - ys * m_frame.sin,
                m_frame.y + xs * m_frame.sin + ys * m_frame.cos};
    }

private:
    const GlyphFrame& m_frame;
    double m_scaleX;
};

// Follows DrawFastArc with angles in degrees. The radius counts pixels instead of quarter pixels,
// so the same arc gets longer steps: about 11.5 degrees at 50 pixels, against 5.7 at 200 quarter
// pixels.
void DrawPreciseArc(TextDrawContext& context, const PreciseMapper& mapper, const PointD& pen,
                    const model::ArcTail& circle) {
    const double cx = circle.cx * mapper.ScaleX();
    const double cy = circle.cy * mapper.ScaleY();
    const double rx = circle.ra * mapper.ScaleX();
    const double ry = circle.ra * mapper.ScaleY();
    const double radius = std::max({std::fabs(rx), std::fabs(ry), MinArcRadius});
    double step = std::max(std::acos((radius - 1) / radius) / RadiansPerDegree, MinArcStepDegrees);
    if (circle.sweep < 0) {
        step = -step;
    }
    const double a1 = circle.start + circle.sweep;
    PointD previous = pen;
    for (double a = circle.start + step;; a += step) {
        const bool last = step > 0 ? a >= a1 : a <= a1;
        if (last) {
            a = a1;
        }
        PointD point = mapper.Place(cx + std::cos(a * RadiansPerDegree) * rx,
                                    cy + std::sin(a * RadiansPerDegree) * ry);
        OutputTextSegment(context, previous.x, previous.y, point.x, point.y);
        previous = point;
        if (last) {
            break;
        }
    }
}

} // namespace

// Narrows the ends to 16 bits first and then clips in integers. The clipped ends are read back
// from segment, and the copy of context.line supplies colour, dash, raster operation and width.
void OutputTextSegment16(TextDrawContext& context, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    model::Segment16 segment{Clamp16(x0), Clamp16(y0), Clamp16(x1), Clamp16(y1)};
    int clip = model::ClipSegment16(segment, DrawingWindow16());
    ScreenLine clipped = context.line;
    clipped.x0 = segment.x1;
    clipped.y0 = segment.y1;
    clipped.x1 = segment.x2;
    clipped.y1 = segment.y2;
    ApplyClipResult(context, clip, clipped);
}

void OutputTextSegment(TextDrawContext& context, double x0, double y0, double x1, double y1) {
    const ViewTransform& view = CurrentView();
    model::WindowRect window{
        static_cast<double>(view.pixelLeft), static_cast<double>(view.pixelBottom),
        static_cast<double>(view.pixelRight), static_cast<double>(view.pixelTop)};
    model::ElementRecord line;
    line.type = model::ElementType::Line;
    line.line.x1 = x0;
    line.line.y1 = y0;
    line.line.x2 = x1;
    line.line.y2 = y1;
    // Clipped in doubles before narrowing, so a line with an end far outside the window keeps its
    // direction and is not bent by the 16-bit limits.
    int clip = model::ClipLineToWindow(window, line);
    ScreenLine clipped = context.line;
    clipped.x0 = Truncate16(line.line.x1);
    clipped.y0 = Truncate16(line.line.y1);
    clipped.x1 = Truncate16(line.line.x2);
    clipped.y1 = Truncate16(line.line.y2);
    ApplyClipResult(context, clip, clipped);
}

void DrawStrokeGlyphFast(TextDrawContext& context, const FastGlyphFrame& frame,
                         std::span<const uint16_t> words, int widthClass) {
    const FastMapper mapper(frame, widthClass);
    WalkGlyph<Point32>(
        words, !context.settings.simpleCharView,
        [&](double gx, double gy) { return mapper.FromGlyph(gx, gy); },
        [&](const Point32& a, const Point32& b) {
            OutputTextSegment16(context, static_cast<int32_t>(a.x), static_cast<int32_t>(a.y),
                                static_cast<int32_t>(b.x), static_cast<int32_t>(b.y));
        },
        [&](const Point32& pen, const model::ArcTail& circle) {
            DrawFastArc(context, mapper, frame, pen, circle);
        });
}

void DrawStrokeGlyph(TextDrawContext& context, const GlyphFrame& frame,
                     std::span<const uint16_t> words, int widthClass) {
    // With simpleCharView on, the walk never calls the arc function and arcs come out as straight
    // strokes.
    const PreciseMapper mapper(frame, widthClass);
    WalkGlyph<PointD>(
        words, !context.settings.simpleCharView,
        [&](double gx, double gy) { return mapper.FromGlyph(gx, gy); },
        [&](const PointD& a, const PointD& b) { OutputTextSegment(context, a.x, a.y, b.x, b.y); },
        [&](const PointD& pen, const model::ArcTail& circle) {
            DrawPreciseArc(context, mapper, pen, circle);
        });
}

} // namespace display
