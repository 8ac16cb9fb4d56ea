/*
 * Draws a text element as clipped line segments in device pixels, or hands it to the TrueType
 * route. DrawPageText maps the element into a PageTextFrame and picks the route from font slot,
 * pixel size and dry run. On the stroke route the shared StrokeTextLayout decides positions and
 * calls back into PageUnits, which loads glyph words and draws them at a given advance. Each word
 * moves the pen or becomes a stroke or arc, and each clipped piece is left in the page state for
 * AddPageLineSegment.
 */
#include "print/page_text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/display/stroke_text_layout.h"
#include "engine/display/truncation.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/text_metrics.h"
#include "engine/model/window_clip.h"
#include "platform/angle_units.h"
#include "print/page_geometry.h"
#include "print/page_lines.h"

namespace print {

namespace {

using display::TruncToInt;

constexpr double MinimumTrueTypePixels = 8.0;
// Keeps (r - 1) / r at 0.8 or more, so acos stays defined for tiny or zero radii and no chord
// spans more than about 36.9 degrees.
constexpr double MinimumGlyphArcRadius = 5.0;
// Takes over above a radius of roughly 2900 pixels, which limits a full circle to 240 chords.
constexpr double MinimumGlyphArcStep = 1.5; // degrees
constexpr int MaxPlacementMode = 8;

// Grid units of a glyph across and up, in widths and heights of the cell.
struct GlyphUnits {
    double across = 0;
    double up = 0;
};

GlyphUnits UnitsOf(const PageTextFrame& frame, StrokeGlyphMode mode) {
    const double grid = model::StrokeGlyphGrid;
    switch (mode) {
    case StrokeGlyphMode::FullWidth:
        return {frame.w / grid, frame.h / grid};
    case StrokeGlyphMode::HalfWidth:
        return {frame.w / (2 * grid), frame.h / grid};
    case StrokeGlyphMode::HalfSize:
        // Leaves for the return below the switch, which also serves a value outside the
        // enumeration, since Draw casts a plain int to this type.
        break;
    }
    return {frame.w / (2 * grid), frame.h / (2 * grid)};
}

struct DevicePointD {
    double x = 0;
    double y = 0;
};

// Shears by the slant, adds the advance, then rotates about the reference point, so the advance
// follows the text direction and is not slanted itself. With 0.5 pixels per unit, grid point (64,
// 128) gives u 32 and v 64; a slantTan of 0.5 makes p 64, and an advX of 10 makes it 74. At 90
// degrees the point lands at (x - 64, y + 74).
DevicePointD GlyphPoint(const PageTextFrame& frame, const GlyphUnits& units, int gx, int gy) {
    const double u = gx * units.across;
    const double v = gy * units.up;
    double p = u + v * frame.slantTan;
    double q = v;
    if (frame.vertical) {
        q -= frame.advY;
    } else {
        p += frame.advX;
    }
    return {frame.x + p * frame.cosA - q * frame.sinA, frame.y + p * frame.sinA + q * frame.cosA};
}

void OutputStroke(PageRenderState& state, const DevicePointD& from, const DevicePointD& to) {
    model::ElementRecord chord;
    chord.line.x1 = from.x;
    chord.line.y1 = from.y;
    chord.line.x2 = to.x;
    chord.line.y2 = to.y;
    // A result of 2 drops the stroke; otherwise the ends are read back from the record. Clipping
    // comes before the cut to whole pixels, so it works on the exact ends.
    if (model::ClipLineToWindow(DeviceWindowOf(state), chord) == 2) {
        return;
    }
    state.segment = {TruncToInt(chord.line.x1), TruncToInt(chord.line.y1),
                     TruncToInt(chord.line.x2), TruncToInt(chord.line.y2)};
    // Takes no arguments: the segment has to be stored in the page state before this call.
    AddPageLineSegment();
}

// The arc from a through b to c in chords; a straight stroke to c when there is no circle.
void OutputGlyphArc(PageRenderState& state, const DevicePointD& a, const DevicePointD& b,
                    const DevicePointD& c) {
    model::ArcTail arc;
    if (model::CircleFrom3Points(a.x, a.y, b.x, b.y, c.x, c.y, arc) != 0) {
        OutputStroke(state, a, c);
        return;
    }
    const double r = std::max(std::max(arc.ra, arc.rb), MinimumGlyphArcRadius);
    // The angle step shrinks as the radius grows: 36.9 degrees at 5 pixels, about 8.1 at 100.
    const double step =
        std::max(std::acos((r - 1) / r) / platform::RadiansPerDegree, MinimumGlyphArcStep);
    const double end = arc.start + arc.sweep;
    const bool upward = arc.sweep >= 0;
    DevicePointD from = a;
    double t = arc.start;
    // Steps in the direction of the sweep until the end is reached or passed. A sweep of 90 with a
    // step of 36.9 stops at 36.9 and 73.7 and then closes, giving three chords; a sweep of 0 gives
    // one.
    for (bool last = false; !last;) {
        t = upward ? t + step : t - step;
        if (upward ? t >= end : t <= end) {
            last = true;
        }
        // The last chord ends on c itself rather than a computed point, so the next stroke of the
        // glyph joins without a gap.
        DevicePointD to = c;
        if (!last) {
            model::ArcPointAt(arc, t, to.x, to.y);
        }
        OutputStroke(state, from, to);
        from = to;
    }
}

// The page offset is part of the device mapping, so the reference point is final here.
PageTextFrame FrameOf(const PageRenderState& state) {
    const model::TextTail& text = state.element.text;
    const double sx = PageScaleX(state);
    const double sy = PageScaleY(state);
    PageTextFrame frame;
    frame.x = DeviceXOf(state, text.x);
    frame.y = DeviceYOf(state, text.y);
    frame.w = text.width * sx;
    frame.h = text.height * sy;
    // Scaled for both axes because horizontal text spaces along x and vertical text down y, each
    // with its own page scale.
    frame.spacingX = text.spacing * sx;
    frame.spacingY = text.spacing * sy;
    frame.cosA = std::cos(text.direction * platform::RadiansPerDegree);
    frame.sinA = std::sin(text.direction * platform::RadiansPerDegree);
    frame.slantTan = std::tan(text.slant * platform::RadiansPerDegree);
    frame.vertical = (state.element.lineType & model::TextVerticalFlag) != 0;
    return frame;
}

// The page's units for the shared stroke-text layout: device pixels.
class PageUnits {
public:
    using Unit = double;

    // The copy carries the cell and spacing in pixels, so what the layout measures from it is in
    // pixels too, while the element in the page state stays in world units.
    PageUnits(PageRenderState& state, const PageTextFrame& frame)
        : m_state(state), m_frame(frame), m_measured(state.element) {
        m_measured.text.width = frame.w;
        m_measured.text.height = frame.h;
        m_measured.text.spacing = frame.vertical ? frame.spacingY : frame.spacingX;
    }

    const model::ElementRecord& Measured() const { return m_measured; }
    Unit CellWidth() const { return m_frame.w; }
    Unit CellHeight() const { return m_frame.h; }
    Unit HalfCell(Unit width) const { return width * 0.5; }
    Unit SpacingAlong() const { return m_frame.spacingX; }
    Unit SpacingDown() const { return m_frame.spacingY; }
    // Lengths measured from the pixel copy need no conversion in either direction.
    Unit Along(double length) const { return length; }
    Unit Down(double length) const { return length; }
    // The span points into m_buffer, so the next call overwrites the words of the previous glyph.
    std::span<const uint16_t> Glyph(uint16_t jisCode) {
        return {m_buffer.data(), LoadStrokeGlyphForPage(jisCode, m_buffer)};
    }

    void Draw(std::span<const uint16_t> words, int widthClass, Unit along, Unit down, Unit width,
              Unit height) {
        // Works on a copy, so one character's advance and cell do not leak into the next.
        PageTextFrame frame = m_frame;
        frame.advX = along;
        frame.advY = down;
        frame.w = width;
        frame.h = height;
        DrawStrokeGlyphOnPage(m_state, frame, words, static_cast<StrokeGlyphMode>(widthClass));
    }

private:
    PageRenderState& m_state;
    // Held by reference: the frame must outlive this object.
    const PageTextFrame& m_frame;
    model::ElementRecord m_measured;
    std::array<uint16_t, model::MaxStrokeGlyphWords> m_buffer{};
};

// Fixed cells, or with "STFont" 1 to 8 and more than one character the ink placement.
void DrawStrokeText(PageRenderState& state, const PageTextFrame& frame) {
    const PrintState& print = *state.print;
    PageUnits units(state, frame);
    display::StrokeTextLayout<PageUnits> layout(state.element, units, true, print.fontSpace);
    const int mode = print.stFont;
    if (mode >= 1 && mode <= MaxPlacementMode && model::TextCharCount(state.element) > 1) {
        layout.DrawPlaced(mode);
        return;
    }
    layout.DrawFixedCells();
}

} // namespace

size_t LoadStrokeGlyphForPage(uint16_t jisCode,
                              std::span<uint16_t, model::MaxStrokeGlyphWords> buffer) {
    return model::GlobalStrokeFont().CopyStoredGlyph(jisCode, buffer).value_or(0);
}

void DrawStrokeGlyphOnPage(PageRenderState& state, const PageTextFrame& frame,
                           std::span<const uint16_t> words, StrokeGlyphMode mode) {
    const GlyphUnits units = UnitsOf(frame, mode);
    // The pen rests at the device origin until a non-drawing word places it, so a glyph is
    // expected to start with a move.
    DevicePointD pen;
    for (size_t i = 0; i < words.size(); ++i) {
        const model::StrokeWord word = model::DecodeStrokeWord(words[i]);
        const DevicePointD point = GlyphPoint(frame, units, word.x, word.y);
        if (!word.draw) {
            pen = point;
            continue;
        }
        // An arc uses two words, the point it passes through and its end, and the flags of the
        // second are ignored. A move to A, an arc word B and a word C give one arc from A through
        // B to C, with the pen left at C. An arc word with nothing after it is drawn as a straight
        // stroke.
        if (word.arc && i + 1 < words.size()) {
            const model::StrokeWord next = model::DecodeStrokeWord(words[++i]);
            const DevicePointD end = GlyphPoint(frame, units, next.x, next.y);
            OutputGlyphArc(state, pen, point, end);
            pen = end;
            continue;
        }
        OutputStroke(state, pen, point);
        pen = point;
    }
}

void DrawStrokeCharOnPage(PageRenderState& state, const PageTextFrame& frame, uint16_t jisCode,
                          StrokeGlyphMode mode) {
    std::array<uint16_t, model::MaxStrokeGlyphWords> buffer{};
    const size_t count = LoadStrokeGlyphForPage(jisCode, buffer);
    DrawStrokeGlyphOnPage(state, frame, std::span<const uint16_t>(buffer.data(), count), mode);
}

void DrawPageText() {
    PageRenderState& state = PageState();
    PageTextFrame frame = FrameOf(state);
    uint16_t font = state.element.text.font;
    // One short side is enough: a cell 7.5 pixels wide and 12 high goes to the stroke font. The
    // magnitude is tested so that negative sizes are judged alike; only the local slot number
    // changes, not the element.
    if (font != 0 && (std::fabs(frame.w) < MinimumTrueTypePixels ||
                      std::fabs(frame.h) < MinimumTrueTypePixels)) {
        font = 0;
    }
    // In a dry run a TrueType text with a nonzero lineType is tested here as a stroke text; with
    // lineType 0 it still takes the TrueType route, which tests stroke glyphs itself.
    const bool strokeTest = state.job->countOnly && state.element.lineType != 0;
    if (font != 0 && !strokeTest) {
        DrawPageTrueTypeText(state, frame);
        return;
    }
    // Small TrueType texts and those diverted by a dry run pass here as well, so their characters
    // are also noted against the stroke font.
    state.job->missingGlyphs.NoteText(model::GlobalStrokeFont(), state.element);
    DrawStrokeText(state, frame);
}

} // namespace print
