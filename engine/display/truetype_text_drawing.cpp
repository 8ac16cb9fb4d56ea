/*
 * Draws TrueType text as filled glyph outlines, or, when the precise drawer runs in a window
 * search, tests a stroke glyph at the place of each character. Both drawers describe the font with
 * TextLogFont, fit its width on screen when the text asks for that, then step a cursor through the
 * characters and give GlyphPainter the top of each cell. The fast drawer works in quarter pixels
 * and ignores the placement mode; the precise one gets spacing, start and ink metrics from
 * PlaceTrueType, which measures the font as described before fitting.
 */
#include "engine/display/truetype_text_drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/glyph_fill.h"
#include "engine/display/screen_line.h"
#include "engine/display/stroke_glyph_drawing.h"
#include "engine/display/text_drawing.h"
#include "engine/model/drawing_state.h"
#include "engine/model/font_slots.h"
#include "engine/model/integer_geometry.h"
#include "engine/model/stroke_font.h"
#include "engine/model/text_metrics.h"
#include "engine/model/truetype_glyphs.h"
#include "platform/angle_units.h"
#include "platform/font_engine.h"

namespace display {
namespace {

using platform::RadiansPerDegree;
// Counts the first font too, so at most nine more follow it. This ends the loop when rounding
// keeps the width from reaching the goal.
constexpr int MaxFittedFonts = 10;
// Turned text sits a little lower in its cell, clear of the line above.
constexpr double TurnedCellHeight = 1.015;
// What the precise fitting adds to the nominal advance of each measured character.
constexpr double MeasuredAdvanceSlack = 0.2;

} // namespace

// The slot bits of the font word choose the face from the document header, and two other bits give
// bold and italic. The slant angle of the text is not used. The escapement is in tenths of a
// degree.
platform::LogFont TextLogFont(const model::ElementRecord& text, int32_t height, int32_t width,
                              int32_t escapement) {
    platform::LogFont font;
    const uint16_t word = text.text.font;
    font.faceName = std::string(
        model::GlobalDrawingState().document.header.fontSlots.Face(word & model::FontSlotBits));
    font.height = height;
    font.width = width;
    font.escapement = escapement;
    font.weight = (word & model::FontBoldBit) ? platform::FontWeightBold : 0;
    font.italic = (word & model::FontItalicBit) != 0;
    return font;
}

namespace {

// The pen mode is tested before the output kind, so feedback colours win over the single colour of
// a monochrome copy.
platform::Color TrueTypeTextColor(const ScreenLine& line) {
    const DisplayLayer& layer = Layer();
    if (layer.penMode != PenModeNormal) {
        platform::Color base = layer.penMode == PenModeThin ? FeedbackColor(HighlightColor)
                                                            : FeedbackColor(line.color);
        // Through exclusive-or this shows the feedback colour over the background.
        return line.color >= 0 && line.color <= 2 ? base ^ PenColor(0) : base;
    }
    if (layer.outputKind == OutputCopyMonochrome) {
        return PenColor(0);
    }
    return PenColor(line.color);
}

// Splits the code into the bytes that TextExtent measures, high byte first: 0x82A0 becomes 82 A0,
// while a single-byte 0x41 stays one byte.
std::string CharacterBytes(const model::TextCharacter& character) {
    std::string bytes;
    if (character.doubleByte) {
        bytes += static_cast<char>(character.fontCode >> 8);
    }
    bytes += static_cast<char>(character.fontCode & 0xFF);
    return bytes;
}

bool FitsOnScreen(const TextDrawContext& context) {
    return Layer().outputKind == OutputScreen && !model::IsVerticalText(context.text) &&
           (context.text.text.font & FitTrueTypeWidthBit) != 0;
}

struct FittedFont {
    std::unique_ptr<platform::TrueTypeFont> font;
    int32_t ratio = 0; // quarter pixels per pixel of measured extent; 0 when not fitted
};

// The fast drawer's fitting: the font is narrowed until the string fits its nominal length,
// then widened once to fill it.
FittedFont FitFast(const TextDrawContext& context, platform::LogFont description) {
    const platform::FontEngine& engine = platform::ActiveFontEngine();
    const std::string& text = context.text.text.string;
    double nominal = 0;
    for (const model::TextCharacter& character : model::SplitTextCharacters(text)) {
        nominal += character.doubleByte ? context.fast.w4 : context.fast.w4 * 0.5;
    }
    const int32_t extentWanted = static_cast<int32_t>(nominal) >> 2;
    description.width = std::max(description.width, 1);
    FittedFont fitted{engine.CreateFont(description), 0};
    for (int made = 1; fitted.font && made < MaxFittedFonts; ++made) {
        const int cx = fitted.font->TextExtent(text);
        // Up to 3 quarter pixels make a wanted extent of 0, which leaves nothing to fit. Leaving
        // here also keeps an empty text and a zero extent away from the divisions below.
        if (nominal <= 3 || cx <= 0) {
            break;
        }
        // Whole-number division comes first: the result is 0 while the string is too wide, 4 when
        // it fits less than twice and 8 from twice up. With 0 the drawer uses the nominal
        // advances.
        fitted.ratio = extentWanted / cx * 4;
        // Free pixels per byte of the string. Beyond twice the font's width the font is left
        // alone: width 5, wanted 200, measured 80 and 10 bytes give 12, which is more than 10.
        const int32_t spare = (extentWanted - cx) / static_cast<int32_t>(text.size());
        if (description.width * 2 < spare) {
            fitted.ratio = 0;
            break;
        }
        // Decided on the extent before the width changes, so a string that fits gets one more font
        // and the loop ends. With 100 wanted, width 20 measuring 125 becomes 16; if that measures
        // 96, the last font has width 17.
        const bool done = extentWanted >= cx;
        description.width = std::max(
            1,
            static_cast<int32_t>(description.width * static_cast<double>(extentWanted) / cx + 0.5));
        fitted.font = engine.CreateFont(description);
        if (done) {
            break;
        }
    }
    return fitted;
}

} // namespace

// Fits as FitFast does, but to the mapped record, without the test on spare room and without a
// ratio, which AdvanceRatio supplies afterwards. Returns null as soon as the engine fails to make
// a font.
std::unique_ptr<platform::TrueTypeFont> FitTrueTypeWidth(const model::ElementRecord& mapped,
                                                   platform::LogFont description) {
    const platform::FontEngine& engine = platform::ActiveFontEngine();
    double nominal = 0;
    for (const model::TextCharacter& character : model::SplitTextCharacters(mapped.text.string)) {
        nominal += character.doubleByte ? mapped.text.width : mapped.text.width * 0.5;
    }
    const auto wanted = static_cast<int32_t>(nominal);
    description.width = std::max(description.width, 1);
    std::unique_ptr<platform::TrueTypeFont> font = engine.CreateFont(description);
    for (int made = 1; font && made < MaxFittedFonts; ++made) {
        const int cx = font->TextExtent(mapped.text.string);
        if (cx == 0) {
            break;
        }
        const bool done = wanted >= cx;
        description.width = std::max(
            1, static_cast<int32_t>(description.width * static_cast<double>(wanted) / cx + 0.5));
        font = engine.CreateFont(description);
        if (done) {
            break;
        }
    }
    return font;
}

// Works out the start and the spacing of a horizontal text of two or more characters. In other
// cases it returns the record's own spacing and no metrics, and the drawer then uses nominal or
// fitted advances.
TrueTypePlacement PlaceTrueType(const model::ElementRecord& mapped,
                                const platform::LogFont& description, int mode, double fontSpace) {
    TrueTypePlacement placement;
    placement.spacing = mapped.text.spacing;
    const int count = model::TextCharCount(mapped);
    if (model::IsVerticalText(mapped) || mode < 1 || mode > 8 || count < 2) {
        return placement;
    }
    placement.metrics = model::MeasureTrueTypeChars(mapped, model::TextProfileBands,
                                                    platform::ActiveFontEngine(), description);
    // The drawer looks metrics up by character index, so a list of another length is dropped
    // whole.
    if (placement.metrics.size() != static_cast<size_t>(count)) {
        placement.metrics.clear();
        return placement;
    }
    placement.mode = mode;
    const double width = std::fabs(mapped.text.width);
    const double spacing = mapped.text.spacing;
    const double length = model::TextLength(mapped);
    double ink = 0;
    double proportional = 0;
    for (const model::TrueTypeCharMetrics& m : placement.metrics) {
        ink += m.inkWidth;
        proportional += width - m.gap + std::fabs(spacing);
    }
    const model::TrueTypeCharMetrics& last = placement.metrics.back();
    // Takes off the spacing after the last cell and the blank right of its ink. With width 10,
    // spacing 1, gaps 2 and 3 and the last ink from 1 to 8, the sum is 9 + 8 - 1 - 2 = 14. The min
    // keeps the blank from exceeding a cell.
    proportional -= std::fabs(spacing) + std::min(width, width - (last.inkLeft + last.inkWidth));
    if (mode == 1) {
        placement.spacing = (length - ink) / (count - 1);
    } else if (mode == 2) {
        const double free = length - ink - (count - 1) * spacing;
        placement.spacing = spacing + fontSpace * free / (count - 1);
    } else {
        const double inkLength = mode <= 5 ? proportional : ink + (count - 1) * spacing;
        // With 30 free and a positive width, the start is 15 in modes 3 and 6, 30 in modes 5 and
        // 8, and 0 in modes 4 and 7.
        const double free = std::fabs(length) - inkLength;
        double start = 0;
        if (mode == 3 || mode == 6) {
            start = free / 2;
        } else if (mode == 5 || mode == 8) {
            start = free;
        }
        placement.start = mapped.text.width < 0 ? -start : start;
    }
    return placement;
}

GlyphPainter::GlyphPainter(const platform::TrueTypeFont& font, platform::Color color, int rop)
    : m_font(font), m_color(color), m_rop(rop) {
    const double angle = font.Description().escapement / 10.0 * RadiansPerDegree;
    m_cos = std::cos(angle);
    m_sin = std::sin(angle);
    platform::OutlineTextMetrics metrics;
    if (font.OutlineMetrics(metrics)) {
        m_ascent = metrics.ascent;
    }
}

GlyphPainter::GlyphPainter(const TextDrawContext& context, const platform::TrueTypeFont& font)
    : GlyphPainter(font, TrueTypeTextColor(context.line), MapRop(context.line.rop)) {}

// Fills one glyph whose cell has its top left corner at (x, y), in window pixels with y up. A
// glyph without an outline draws nothing.
void GlyphPainter::Paint(uint16_t code, double x, double y) const {
    platform::DrawDevice* device = Layer().currentDrawDC;
    platform::GlyphOutline outline;
    if (device == nullptr || !m_font.GlyphOutlineOf(code, outline) || outline.empty()) {
        return;
    }
    // Segments waiting in the buffer must reach the device first, or they would be drawn over
    // glyphs that come after them.
    FlushPolylineBuffer();
    const ViewTransform& view = CurrentView();
    const double height = view.pixelHeight;
    auto place = [&](const platform::OutlinePoint& p) {
        // Outline heights count from the baseline; taking off the ascent makes them count from the
        // cell's top, so with ascent 20 a point at 15 lies 5 below it. The return value then turns
        // y over for the device.
        const double v = p.y - m_ascent;
        return FillPoint{x + p.x * m_cos - v * m_sin, height - (y + p.x * m_sin + v * m_cos)};
    };
    const platform::DeviceRect window{view.pixelLeft, view.pixelHeight - view.pixelTop,
                                      view.pixelRight, view.pixelHeight - view.pixelBottom};
    const int oldRop = device->SetRop2(m_rop);
    FillPolygonsNonZero(*device, FlattenOutline(outline, place), m_color, window);
    device->SetRop2(oldRop);
}

void DrawTrueTypeTextFast(TextDrawContext& context) {
    const FastTextMetrics& m = context.fast;
    // Shifting quarter pixels by 3 gives half the cell in pixels, the width of a single-byte
    // character: w4 80 is a cell of 20 and a font width of 10. The angle goes from hundredths to
    // tenths of a degree.
    const platform::LogFont description =
        TextLogFont(context.text, m.h4 >> 2, m.w4 >> 3, m.angle100 / 10);
    FittedFont fitted = FitsOnScreen(context)
                            ? FitFast(context, description)
                            : FittedFont{platform::ActiveFontEngine().CreateFont(description), 0};
    if (!fitted.font) {
        return;
    }
    const GlyphPainter painter(context, *fitted.font);
    const int64_t c = model::IntCos(m.angle100);
    const int64_t s = model::IntSin(m.angle100);
    auto at = [&](int64_t u, int64_t v) {
        return std::pair<double, double>(static_cast<double>(m.x + ((u * c - v * s) >> 16)),
                                         static_cast<double>(m.y + ((u * s + v * c) >> 16)));
    };
    const bool vertical = model::IsVerticalText(context.text);
    int64_t along = 0;
    int64_t down = 0;
    for (const model::TextCharacter& character :
         model::SplitTextCharacters(context.text.text.string)) {
        // The painter wants the cell's top: one height above the insertion point for horizontal
        // text, the insertion point itself for the first cell of vertical text.
        const auto [x, y] = vertical ? at(0, -down) : at(along, m.h4);
        painter.Paint(character.fontCode, x, y);
        int64_t advance = character.doubleByte ? m.w4 : static_cast<int64_t>(m.w4 * 0.5);
        if (fitted.ratio != 0) {
            // An extent of 12 pixels times a ratio of 4 is 48 quarter pixels. A character that
            // measures 0 keeps the nominal advance.
            auto measured =
                static_cast<int64_t>(fitted.font->TextExtent(CharacterBytes(character)) *
                                     static_cast<double>(fitted.ratio));
            if (measured > 0) {
                advance = measured;
            }
        }
        along += advance + m.sx4;
        down += m.h4 + m.sy4;
    }
}

namespace {

// The window test of one character: its stroke glyph where the character would be drawn, in a
// cell at least as wide as the character's ink.
void TestCharacter(TextDrawContext& context, const model::ElementRecord& mapped,
                   const model::TextCharacter& character, double along,
                   const model::TrueTypeCharMetrics* metrics) {
    GlyphFrame frame;
    frame.x = mapped.text.x;
    frame.y = mapped.text.y;
    frame.cos = std::cos(mapped.text.direction * RadiansPerDegree);
    frame.sin = std::sin(mapped.text.direction * RadiansPerDegree);
    frame.slantTan = std::tan(mapped.text.slant * RadiansPerDegree);
    frame.w = mapped.text.width;
    frame.h = mapped.text.height;
    frame.along = along;
    // A single-byte glyph fills half its cell, so its cell is made twice the ink: ink 12 over a
    // width of 10 gives 24, against 12 for a double-byte character.
    if (metrics != nullptr && metrics->inkWidth > mapped.text.width) {
        frame.w = character.doubleByte ? metrics->inkWidth : 2 * metrics->inkWidth;
    }
    uint16_t count = model::LoadStrokeGlyph(character.jisCode);
    DrawStrokeGlyph(context, frame, model::StrokeGlyphWords(count), character.WidthClass());
}

// Σ nominal advances over Σ measured extents of the characters of a fitted font.
double AdvanceRatio(const platform::TrueTypeFont& font, const model::ElementRecord& mapped,
                    const std::vector<model::TextCharacter>& characters) {
    double nominal = 0;
    double measured = 0;
    for (const model::TextCharacter& character : characters) {
        const double advance = character.doubleByte ? mapped.text.width : mapped.text.width * 0.5;
        const int extent = font.TextExtent(CharacterBytes(character));
        // Two double-byte characters of width 10 that measure 8 each give 20.4 / 16 = 1.275, so
        // each advances by 10.2. A character without extent adds its nominal advance to both sums.
        nominal += extent > 0 ? advance + MeasuredAdvanceSlack : advance;
        measured += extent > 0 ? extent : advance;
    }
    return measured != 0 ? nominal / measured : 1;
}

} // namespace

void DrawTrueTypeTextPrecise(TextDrawContext& context, const model::ElementRecord& mapped) {
    const model::TextTail& t = mapped.text;
    const platform::LogFont description =
        TextLogFont(mapped, static_cast<int32_t>(t.height), static_cast<int32_t>(t.width * 0.5),
                    static_cast<int32_t>(t.direction * 10));
    const bool fitted = FitsOnScreen(context);
    std::unique_ptr<platform::TrueTypeFont> font =
        fitted ? FitTrueTypeWidth(mapped, description)
               : platform::ActiveFontEngine().CreateFont(description);
    const bool drawing = context.searchMode == 0;
    // A search goes on without a font, because it tests stroke glyphs.
    if (drawing && !font) {
        return;
    }
    const std::vector<model::TextCharacter> characters = model::SplitTextCharacters(t.string);
    const double ratio = fitted && font ? AdvanceRatio(*font, mapped, characters) : 1;
    const TrueTypePlacement placement = PlaceTrueType(
        mapped, description, context.settings.placementMode, context.settings.fontSpace);
    const bool vertical = model::IsVerticalText(mapped);
    const double sign = t.width < 0 ? -1 : 1;
    const double ux = std::cos(t.direction * RadiansPerDegree);
    const double uy = std::sin(t.direction * RadiansPerDegree);
    const double lift = t.direction == 0 ? t.height : TurnedCellHeight * t.height;
    std::unique_ptr<GlyphPainter> painter;
    if (drawing) {
        painter = std::make_unique<GlyphPainter>(context, *font);
    }
    double along = placement.start;
    double down = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
        const model::TextCharacter& character = characters[i];
        const model::TrueTypeCharMetrics* metrics =
            placement.metrics.empty() ? nullptr : &placement.metrics[i];
        const int mode = placement.mode;
        // The gap counts from a full cell, which is why the cursor moves by the whole width
        // afterwards, for single-byte characters too.
        if (metrics != nullptr && mode >= 3 && mode <= 5) {
            along -= sign * metrics->gap;
        } else if (metrics != nullptr && (mode == 1 || mode >= 6)) {
            along -= sign * metrics->inkLeft;
        }
        // From here on down includes the current cell, so the cell's top lies at height minus
        // down: with height 20 and spacing 2 the first is at 0 and the second at 20 - 42 = -22.
        if (vertical) {
            down += t.height;
        }
        if (drawing) {
            const double a = vertical ? 0 : along;
            const double v = vertical ? t.height - down : lift;
            // The painted position is cut to whole pixels while the cursor keeps its fraction, so
            // the loss does not add up along the text.
            painter->Paint(character.fontCode, std::trunc(t.x + a * ux - v * uy),
                           std::trunc(t.y + a * uy + v * ux));
        } else {
            TestCharacter(context, mapped, character, along, metrics);
        }
        if (metrics != nullptr && mode >= 3 && mode <= 5) {
            along += t.width;
        } else if (metrics != nullptr && (mode == 1 || mode >= 6)) {
            // Together with the shift before drawing, this leaves the cursor at the end of the
            // ink, and the spacing is added from there.
            along += sign * (metrics->inkLeft + metrics->inkWidth);
        } else if (fitted && font) {
            along += font->TextExtent(CharacterBytes(character)) * ratio;
        } else {
            along += character.doubleByte ? t.width : t.width * 0.5;
        }
        along += placement.spacing;
        down += vertical ? t.spacing : 0;
    }
}

} // namespace display
