/*
 * Decides how one text is shown and feeds the chosen drawer. DrawTextFast and DrawTextPrecise try
 * the same choices in the same order: the frame of a small text, then a TrueType face, then stroke
 * glyphs for what remains. For strokes, DrawStrokeText runs the shared layout with FastUnits or
 * PreciseUnits, which supply cells, spacing and converted ink lengths and pass each glyph on as a
 * filled-in frame. The fast side takes its sizes from context.fast, while the precise side first
 * maps the record with MapToWindow.
 */
#include "engine/display/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/display/stroke_glyph_drawing.h"
#include "engine/display/stroke_text_layout.h"
#include "engine/display/truetype_text_drawing.h"
#include "engine/model/drawing_state.h"
#include "engine/model/integer_geometry.h"
#include "engine/model/stroke_font.h"
#include "engine/model/text_metrics.h"
#include "platform/angle_units.h"

namespace display {
namespace {

using platform::RadiansPerDegree;
// Text at most this high shows as its frame: 5 pixels (in quarter pixels) in the fast drawer,
// 7 pixels in the precise one.
constexpr int32_t FastBoxHeight = 20;
constexpr double PreciseBoxHeight = 7;
// The fast drawer draws TrueType text from this height (quarter pixels) up.
constexpr int32_t FastTrueTypeHeight = 20;
// PlaceTrueType checks the range 1 to 8 with numbers of its own, so a change here has to be made
// there as well.
constexpr int MaxPlacementMode = 8;

bool IsVertical(const TextDrawContext& context) {
    return model::IsVerticalText(context.text);
}

// The screen shows the default square for a character the stroke font lacks.
std::span<const uint16_t> ScreenGlyph(uint16_t jisCode) {
    return model::StrokeGlyphWords(model::LoadStrokeGlyph(jisCode));
}

// A window search tests stroke glyphs in fixed cells whatever the setting, and a value outside the
// range, such as 9 or -1, falls back to them too.
int PlacementMode(const TextDrawContext& context) {
    int mode = context.settings.placementMode;
    if (context.searchMode != 0 || mode < 0 || mode > MaxPlacementMode) {
        return 0;
    }
    return mode;
}

// Colour 0 counts as erasing. The flag is raised here but not lowered.
void NoteTrueTypeErase(const TextDrawContext& context) {
    if (context.line.color == 0 && context.settings.dispClean) {
        model::GlobalDrawingState().repaintFlag = 1;
    }
}

// The fast drawer's cursor sums: along, the advances with the spacing between; down, the
// heights with the spacing between.
struct FastLengths {
    int32_t along = 0;
    int32_t down = 0;
};

// The spacing after the last character is taken off again; an empty text skips this and stays 0.
// With w4 40 and sx4 8, a double-byte and a single-byte character give 48 + 28 - 8 = 68.
FastLengths FastTextLengths(const TextDrawContext& context) {
    const FastTextMetrics& m = context.fast;
    FastLengths lengths;
    int count = 0;
    for (const model::TextCharacter& character :
         model::SplitTextCharacters(context.text.text.string)) {
        lengths.along += (character.doubleByte ? m.w4 : m.w4 >> 1) + m.sx4;
        lengths.down += m.h4 + m.sy4;
        ++count;
    }
    if (count > 0) {
        lengths.along -= m.sx4;
        lengths.down -= m.sy4;
    }
    return lengths;
}

FastGlyphFrame FastFrame(const TextDrawContext& context) {
    const FastTextMetrics& m = context.fast;
    FastGlyphFrame frame;
    frame.x = m.x;
    frame.y = m.y;
    frame.cos = model::IntCos(m.angle100);
    frame.sin = model::IntSin(m.angle100);
    frame.slantSin = model::IntSin(m.slant100);
    frame.slantCos = model::IntCos(m.slant100);
    frame.w4 = m.w4;
    frame.h4 = m.h4;
    frame.vertical = IsVertical(context);
    return frame;
}

void DrawFastBox(TextDrawContext& context) {
    const FastGlyphFrame frame = FastFrame(context);
    const FastLengths lengths = FastTextLengths(context);
    // How far the slant moves the top of the cell: height times tangent, so 16 for h4 16 at 45
    // degrees. A cosine of 0 gives no lean instead of a division by zero.
    const int64_t lean =
        frame.slantCos != 0 ? int64_t{context.fast.h4} * frame.slantSin / frame.slantCos : 0;
    // Of the 16 bits shifted out, 14 undo the sine scale of 16384 and 2 turn quarter pixels into
    // pixels: u 40 at direction 0 is 40 * 16384 >> 16 = 10 pixels.
    auto at = [&](int64_t u, int64_t v) {
        return std::pair<int32_t, int32_t>(
            static_cast<int32_t>(frame.x + ((u * frame.cos - v * frame.sin) >> 16)),
            static_cast<int32_t>(frame.y + ((u * frame.sin + v * frame.cos) >> 16)));
    };
    std::pair<int32_t, int32_t> corners[4];
    if (!frame.vertical) {
        corners[0] = at(0, 0);
        corners[1] = at(lean, frame.h4);
        corners[2] = at(lengths.along + lean, frame.h4);
        corners[3] = at(lengths.along, 0);
    } else {
        // Stacked cells lean one by one, so the column is widened on the side they lean to: with
        // w4 40, a lean of 6 spans 0 to 46 and a lean of -6 spans -6 to 40.
        const int64_t before = std::min<int64_t>(lean, 0);
        const int64_t after = frame.w4 + std::max<int64_t>(lean, 0);
        corners[0] = at(before, 0);
        corners[1] = at(after, 0);
        corners[2] = at(after, -int64_t{lengths.down});
        corners[3] = at(before, -int64_t{lengths.down});
    }
    for (int i = 0; i < 4; ++i) {
        const auto& [x0, y0] = corners[i];
        const auto& [x1, y1] = corners[(i + 1) % 4];
        OutputTextSegment16(context, x0, y0, x1, y1);
    }
}

// The fast drawer's units: quarter pixels, with drawing units converted along each axis.
class FastUnits {
public:
    using Unit = int32_t;

    explicit FastUnits(TextDrawContext& context) : m_context(context), m_frame(FastFrame(context)) {
        const ViewTransform& view = CurrentView();
        // The factors are needed because ink is measured on the record in drawing units, while
        // cells and spacing come ready in quarter pixels. A view with no logical size gives 0
        // rather than a division by zero.
        m_alongFactor =
            view.logicalWidth != 0 ? view.unitsPerMmX * 4 * view.pixelWidth / view.logicalWidth : 0;
        m_downFactor = view.logicalHeight != 0
                           ? view.unitsPerMmY * 4 * view.pixelHeight / view.logicalHeight
                           : 0;
    }

    const model::ElementRecord& Measured() const { return m_context.text; }
    Unit CellWidth() const { return m_frame.w4; }
    Unit CellHeight() const { return m_frame.h4; }
    // Halves as FastTextLengths does, so the frame and the row of fixed cells have equal lengths.
    Unit HalfCell(Unit width) const { return width >> 1; }
    Unit SpacingAlong() const { return m_context.fast.sx4; }
    Unit SpacingDown() const { return m_context.fast.sy4; }
    Unit Along(double length) const { return static_cast<Unit>(length * m_alongFactor); }
    Unit Down(double length) const { return static_cast<Unit>(length * m_downFactor); }
    std::span<const uint16_t> Glyph(uint16_t jisCode) const { return ScreenGlyph(jisCode); }

    void Draw(std::span<const uint16_t> words, int widthClass, Unit along, Unit down, Unit width,
              Unit height) {
        // A copy, so that a cell widened by mode 2 for one glyph does not stay for the next.
        FastGlyphFrame frame = m_frame;
        frame.along = along;
        frame.down = down;
        frame.w4 = width;
        frame.h4 = height;
        DrawStrokeGlyphFast(m_context, frame, words, widthClass);
    }

private:
    TextDrawContext& m_context;
    FastGlyphFrame m_frame;
    double m_alongFactor = 0;
    double m_downFactor = 0;
};

// The text's values in drawing-window units.
model::ElementRecord MapToWindow(const model::ElementRecord& text) {
    const ViewTransform& view = CurrentView();
    const double fx = view.windowWidth != 0 ? view.pixelWidth / view.windowWidth : 0;
    const double fy = view.windowHeight != 0 ? view.pixelHeight / view.windowHeight : 0;
    model::ElementRecord mapped = text;
    // Positions lose the window origin before scaling; lengths are just scaled. At 4 pixels per
    // unit and an origin of 50, x 100 lands 200 past pixelLeft and a width of 5 becomes 20.
    mapped.text.x = (text.text.x - view.windowX0) * fx + view.pixelLeft;
    mapped.text.y = (text.text.y - view.windowY0) * fy + view.pixelBottom;
    mapped.text.width = text.text.width * fx;
    mapped.text.height = text.text.height * fy;
    // The record has one spacing for both directions, so it takes the scale of the axis the text
    // advances on.
    mapped.text.spacing = text.text.spacing * (model::IsVerticalText(text) ? fy : fx);
    return mapped;
}

GlyphFrame PreciseFrame(const model::ElementRecord& mapped) {
    GlyphFrame frame;
    frame.x = mapped.text.x;
    frame.y = mapped.text.y;
    frame.cos = std::cos(mapped.text.direction * RadiansPerDegree);
    frame.sin = std::sin(mapped.text.direction * RadiansPerDegree);
    frame.slantTan = std::tan(mapped.text.slant * RadiansPerDegree);
    frame.w = mapped.text.width;
    frame.h = mapped.text.height;
    frame.vertical = model::IsVerticalText(mapped);
    return frame;
}

// The precise drawer's units: drawing-window units, the record already mapped into them.
class PreciseUnits {
public:
    using Unit = double;

    // Keeps a reference to the mapped record, which must live as long as the units do.
    PreciseUnits(TextDrawContext& context, const model::ElementRecord& mapped)
        : m_context(context), m_mapped(mapped), m_frame(PreciseFrame(mapped)) {}

    const model::ElementRecord& Measured() const { return m_mapped; }
    Unit CellWidth() const { return m_frame.w; }
    Unit CellHeight() const { return m_frame.h; }
    Unit HalfCell(Unit width) const { return width * 0.5; }
    Unit SpacingAlong() const { return m_mapped.text.spacing; }
    Unit SpacingDown() const { return m_mapped.text.spacing; }
    // Nothing to convert: Measured returns the mapped record, so its ink is already in window
    // units.
    Unit Along(double length) const { return length; }
    Unit Down(double length) const { return length; }
    std::span<const uint16_t> Glyph(uint16_t jisCode) const { return ScreenGlyph(jisCode); }

    void Draw(std::span<const uint16_t> words, int widthClass, Unit along, Unit down, Unit width,
              Unit height) {
        GlyphFrame frame = m_frame;
        frame.along = along;
        frame.down = down;
        frame.w = width;
        frame.h = height;
        DrawStrokeGlyph(m_context, frame, words, widthClass);
    }

private:
    TextDrawContext& m_context;
    const model::ElementRecord& m_mapped;
    GlyphFrame m_frame;
};

template <class Units> void DrawStrokeText(TextDrawContext& context, Units& units) {
    // The arcs flag has to agree with what the glyph drawers do under "SimpleCharView", or ink
    // would be measured on another shape than the one drawn. The layout takes just the string from
    // context.text; sizes come through the units.
    StrokeTextLayout<Units> layout(context.text, units, !context.settings.simpleCharView,
                                   context.settings.fontSpace);
    const int mode = PlacementMode(context);
    if (mode == 0) {
        layout.DrawFixedCells();
    } else {
        layout.DrawPlaced(mode);
    }
}

// Works as DrawFastBox does, but keeps fractions and takes the length from the text metrics. At
// direction 0, height 6, slant 45 and length 30 give corners at (0, 0), (6, 6), (36, 6) and (30,
// 0) from the insertion point.
void DrawPreciseBox(TextDrawContext& context, const model::ElementRecord& mapped) {
    const GlyphFrame frame = PreciseFrame(mapped);
    const double lean = frame.slantTan * frame.h;
    auto at = [&](double u, double v) {
        return std::pair<double, double>(frame.x + u * frame.cos - v * frame.sin,
                                         frame.y + u * frame.sin + v * frame.cos);
    };
    std::pair<double, double> corners[4];
    if (!frame.vertical) {
        const double length = model::HorizontalTextLength(mapped);
        corners[0] = at(0, 0);
        corners[1] = at(lean, frame.h);
        corners[2] = at(length + lean, frame.h);
        corners[3] = at(length, 0);
    } else {
        const double down = model::VerticalTextLength(mapped);
        const double before = std::min(lean, 0.0);
        const double after = frame.w + std::max(lean, 0.0);
        corners[0] = at(before, 0);
        corners[1] = at(after, 0);
        corners[2] = at(after, -down);
        corners[3] = at(before, -down);
    }
    for (int i = 0; i < 4; ++i) {
        OutputTextSegment(context, corners[i].first, corners[i].second, corners[(i + 1) % 4].first,
                          corners[(i + 1) % 4].second);
    }
}

// A TrueType text tested in window search through its own layout: horizontal, placed by a mode,
// more than one character. Others are tested with the stroke geometry.
bool TestsThroughTrueType(const TextDrawContext& context) {
    // Reads the setting itself, since PlacementMode answers 0 during a search.
    return !IsVertical(context) && context.settings.placementMode > 0 &&
           model::TextCharCount(context.text) > 1;
}

} // namespace

// At an h4 of 20 both limits hold, so the frame wins where it is allowed and TrueType otherwise;
// below 20 without the frame, the text is drawn as strokes. A window search tests a TrueType text
// by its strokes too.
void DrawTextFast(TextDrawContext& context) {
    const FastTextMetrics& m = context.fast;
    if ((context.requestFlags & SmallTextAsBoxFlag) && context.settings.boxCharView &&
        std::abs(m.h4) <= FastBoxHeight) {
        DrawFastBox(context);
        return;
    }
    if (model::UsesTrueTypeFace(context.text) && context.searchMode == 0 &&
        std::abs(m.h4) >= FastTrueTypeHeight) {
        NoteTrueTypeErase(context);
        DrawTrueTypeTextFast(context);
        return;
    }
    FastUnits units(context);
    DrawStrokeText(context, units);
}

void DrawTextPrecise(TextDrawContext& context) {
    const model::ElementRecord mapped = MapToWindow(context.text);
    if ((context.requestFlags & SmallTextAsBoxFlag) && context.settings.boxCharView &&
        std::fabs(mapped.text.height) <= PreciseBoxHeight) {
        DrawPreciseBox(context, mapped);
        return;
    }
    // No lower height limit applies here. In a search, the texts that TestsThroughTrueType turns
    // down fall through to the stroke layout.
    if (model::UsesTrueTypeFace(context.text)) {
        if (context.searchMode == 0) {
            NoteTrueTypeErase(context);
            DrawTrueTypeTextPrecise(context, mapped);
            return;
        }
        if (TestsThroughTrueType(context)) {
            DrawTrueTypeTextPrecise(context, mapped);
            return;
        }
    }
    PreciseUnits units(context, mapped);
    DrawStrokeText(context, units);
}

} // namespace display
