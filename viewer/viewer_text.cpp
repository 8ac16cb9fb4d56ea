/*
 * Draws and hit-tests one text at a time, for the screen and for printed pages. A record is first
 * mapped to device units as an origin, a cell size and two unit axes, and from there goes one of
 * three ways: its outline box, stroke glyphs, or filled TrueType characters. The screen entry
 * points choose between all three by size, request flags, font word and search mode; the page
 * entry points leave out the box. A search goes through the box or the stroke glyphs and reports
 * back in the job's found flag.
 */
#include "viewer/viewer_text.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/stroke_glyph_drawing.h"
#include "engine/display/text_drawing.h"
#include "engine/display/truetype_text_drawing.h"
#include "engine/model/drawing_state.h"
#include "engine/model/font_slots.h"
#include "engine/model/stroke_font.h"
#include "engine/model/text_metrics.h"
#include "platform/angle_units.h"
#include "platform/font_engine.h"
#include "viewer/path_renderer.h"
#include "viewer/viewer_draw_state.h"
#include "viewer/viewer_screen_lines.h"

namespace viewer {

namespace {

// Texts at most this many device units high show as their box when the request asks for it.
constexpr double BoxTextHeight = 7;
// Bounds FitFont, whose steps can swing between a width that is just too large and one that is
// just too small.
constexpr int MaxFitSteps = 10;
// What a measured character adds to the nominal sum of the advance ratio beyond its width.
constexpr double MeasuredAdvanceSlack = 0.2;
// Turned or slanted characters sit a little lower and further on in their cells.
constexpr double TurnedCellHeight = 1.015;
constexpr double SlantedCellShift = 0.015;
// Bit of the text's font word that asks for fitting; DrawTrueType honours it just for horizontal
// texts whose ink allows it.
constexpr uint16_t FitWidthBit = 0x40;
// The small-text path's cached heights (quarter pixels) up to this show as a box, and from it on
// a TrueType text is drawn with its face.
constexpr int32_t SmallBoxTextHeight = 20;
// Page texts smaller than this in page units are drawn with the stroke font.
constexpr double MinPageTrueTypeSize = 8;

struct Vec {
    double x = 0;
    double y = 0;
};

Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator*(double k, Vec a) {
    return {k * a.x, k * a.y};
}

// The text mapped to the device: origin, cell and spacing in device units, and its axes.
struct MappedText {
    Vec origin;
    double w = 0;
    double h = 0;
    double sx = 0;
    double sy = 0;
    double slantTan = 0;
    Vec d; // along the writing direction
    Vec p; // across it, up the cell
    bool vertical = false;
    std::vector<model::TextCharacter> characters;

    // With w 16 a double-byte character takes 16 units and a single-byte one 8, spacing not
    // included.
    double Nominal(const model::TextCharacter& c) const { return c.doubleByte ? w : w / 2; }
};

// The text's own values in device units; directions and slant in degrees.
MappedText MakeMappedText(const model::ElementRecord& text, Vec origin, double w, double h,
                          double sx, double sy, double direction, double slant) {
    MappedText m;
    m.origin = origin;
    m.w = w;
    m.h = h;
    m.sx = sx;
    m.sy = sy;
    m.slantTan = std::tan(slant * platform::RadiansPerDegree);
    const double c = std::cos(direction * platform::RadiansPerDegree);
    const double s = std::sin(direction * platform::RadiansPerDegree);
    m.d = {c, s};
    // The direction turned a quarter counter-clockwise: at 90 degrees d is (0, 1) and p is (-1,
    // 0), so a text written upwards has the top of its cells to the left.
    m.p = {-s, c};
    m.vertical = (text.lineType & model::TextVerticalFlag) != 0;
    m.characters = model::SplitTextCharacters(text.text.string);
    return m;
}

// The spacing is scaled twice because the x scale serves the advance along a line and the y scale
// the advance down a column. Direction and slant are passed on unscaled.
MappedText MapText(const model::ElementRecord& text, const DeviceFrame& frame) {
    const model::TextTail& t = text.text;
    return MakeMappedText(text, {frame.MapX(t.x), frame.MapY(t.y)}, frame.ScaleX(t.width),
                          frame.ScaleY(t.height), frame.ScaleX(t.spacing), frame.ScaleY(t.spacing),
                          t.direction, t.slant);
}

// Clips one side of the box to the frame's rectangle and acts on the result by search mode. Mode 1
// is hit by any result but 2, mode 2 by any result but 0, so a result of 2 counts as a hit there;
// mode 0 draws the side unless the result is 2. The clipped ends go into a copy, which keeps the
// job's line unchanged for the next side.
void OutputSide(ViewerTextJob& job, Vec a, Vec b) {
    display::ScreenLine line = job.line;
    const int clip = ClipToScreenLine(job.frame.Rect(), a.x, a.y, b.x, b.y, line);
    if (job.searchMode == 1 && clip != 2) {
        job.found = true;
    } else if (job.searchMode == 2 && clip != 0) {
        job.found = true;
    } else if (job.searchMode == 0 && clip != 2) {
        ViewerAddLineToPolyline(line);
    }
}

// The runs must be measured in the same device units as the mapped text. A slant moves the top of
// a cell by s along the direction, h 6 at 45 degrees giving 6, and the box is shaped to take that
// in.
void DrawTextBox(ViewerTextJob& job, const MappedText& m, const TextRunLengths& runs) {
    const double s = m.h * m.slantTan;
    std::array<Vec, 4> corners;
    if (m.vertical) {
        // A column gets an upright box widened by the size of the slant shift. With w 6 and s -6
        // it starts 6 before the origin and is 12 across; with s 6 it starts at the origin. It
        // runs down from the origin, hence the negative factor on p.
        const Vec start = m.origin + std::min(s, 0.0) * m.d;
        const double across = std::fabs(s) + m.w;
        corners = {start, start + across * m.d, start + across * m.d + (-runs.down) * m.p,
                   start + (-runs.down) * m.p};
    } else {
        // A line gets a parallelogram standing on the origin. At direction 0 with a run of 40, h 6
        // and s 6 its corners are (0, 0), (6, 6), (46, 6) and (40, 0).
        corners = {m.origin, m.origin + s * m.d + m.h * m.p,
                   m.origin + (runs.along + s) * m.d + m.h * m.p, m.origin + runs.along * m.d};
    }
    // The remainder leads the last corner back to the first, which closes the box.
    for (size_t i = 0; i < corners.size(); ++i) {
        OutputSide(job, corners[i], corners[(i + 1) % corners.size()]);
    }
}

// Draws (search mode 0) or tests the glyphs; true when a test hits.
bool DrawStrokeGlyphs(const MappedText& m, uint8_t searchMode, const display::ScreenLine& line) {
    display::TextDrawContext context;
    context.searchMode = searchMode;
    context.line = line;
    display::GlyphFrame frame;
    frame.x = m.origin.x;
    frame.y = m.origin.y;
    frame.cos = m.d.x;
    frame.sin = m.d.y;
    frame.slantTan = m.slantTan;
    frame.w = m.w;
    frame.h = m.h;
    frame.vertical = m.vertical;
    for (const model::TextCharacter& c : m.characters) {
        // The height is added before the glyph is drawn and the spacing after it, so down is the
        // distance to the foot of the current cell: with h 10 and spacing 2 it is 10, 22, 34.
        frame.down += m.h;
        // The load must come first, since the count it returns is what the glyph's words are
        // fetched with.
        const uint16_t count = model::LoadStrokeGlyph(c.jisCode);
        display::DrawStrokeGlyph(context, frame, model::StrokeGlyphWords(count), c.WidthClass());
        frame.along += m.Nominal(c) + m.sx;
        frame.down += m.sy;
    }
    // The loop does not stop at a hit, so a search goes through the whole text before it answers.
    return context.searchHit != 0;
}

// Splits the record's font word into bold, italic and the slot whose face the document header
// names. The sizes are cut to whole units, 12.9 becoming 12. The escapement is in tenths of a
// degree, and callers pass half the cell width as the width, the share of a single-byte character.
platform::LogFont TextFont(const model::ElementRecord& text, double height, double width,
                           double escapement) {
    platform::LogFont font;
    const uint16_t word = text.text.font;
    font.height = static_cast<int32_t>(height);
    font.width = static_cast<int32_t>(width);
    font.escapement = static_cast<int32_t>(escapement);
    font.weight = (word & model::FontBoldBit) ? platform::FontWeightBold : 0;
    font.italic = (word & model::FontItalicBit) != 0;
    font.faceName = std::string(
        model::GlobalDrawingState().document.header.fontSlots.Face(word & model::FontSlotBits));
    return font;
}

// Narrows or widens the font until the string fits its nominal run, at most ten times.
std::unique_ptr<platform::TrueTypeFont> FitFont(std::unique_ptr<platform::TrueTypeFont> font,
                                                const std::string& text, double nominalRun) {
    const platform::FontEngine& engine = platform::ActiveFontEngine();
    const auto bytes = static_cast<double>(text.size());
    // An empty text has zero bytes and must not reach the division below. A font that cannot be
    // made ends the loop too and is returned as null, which the caller has to test for.
    for (int i = 0; i < MaxFitSteps && font != nullptr && bytes > 0; ++i) {
        const int measured = font->TextExtent(text);
        // The error is shared out per byte and cut towards zero: a run of 80 measured as 100 over
        // 10 bytes changes the width by -2.
        auto change = static_cast<int32_t>((nominalRun - measured) / bytes);
        if (change == 0) {
            // No whole step is left here. A run of 75 for 80 over 10 bytes is accepted as it is,
            // while 84 is still too long and takes one more step of -1.
            if (measured <= nominalRun) {
                break;
            }
            change = -1;
        }
        // Starting from the current font's own description makes the width changes add up from
        // step to step.
        platform::LogFont description = font->Description();
        description.width += change;
        font = engine.CreateFont(description);
    }
    return font;
}

// Puts the high byte first, as in the text string itself, so that the code 0x889F is measured as
// the bytes 0x88 0x9F.
std::string CharacterBytes(const model::TextCharacter& c) {
    std::string bytes;
    if (c.doubleByte) {
        bytes += static_cast<char>(c.fontCode >> 8);
    }
    bytes += static_cast<char>(c.fontCode & 0xFF);
    return bytes;
}

platform::Color TrueTypeColor(const display::ScreenLine& line) {
    const display::DisplayLayer& layer = display::Layer();
    platform::Color color = platform::Black;
    if (layer.penMode == display::PenModeXor) {
        color = display::FeedbackColor(line.color);
    } else if (layer.penMode == display::PenModeThin) {
        color = display::FeedbackColor(display::HighlightColor);
    } else {
        // Returns at once because the background must not be mixed into the colour of the normal
        // pen mode.
        return ViewerLineColor(line.color);
    }
    // Drawn through exclusive-or, the feedback pens up to the highlight show their colour over
    // the background.
    if (line.color <= display::HighlightColor) {
        // The background cancels itself out on the screen: colour 0x0F over background 0xF0 is
        // sent as 0xFF, and 0xFF combined with 0xF0 gives 0x0F again.
        color ^= display::ScreenColor(0);
    }
    return color;
}

struct TrueTypeInk {
    platform::Color color = platform::Black;
    int rop = platform::RopCopyPen;
    bool fit = false; // a horizontal text with the fit bit is fitted to its nominal run
};

// Makes the font, fits it if asked, works out how far to advance after each character and then
// paints them one by one. The mapped text gives positions and nominal widths, while the spacing
// comes in separately from the caller. Without fitting, the advances are the nominal widths alone.
void DrawTrueType(const model::ElementRecord& text, const MappedText& m,
                  const platform::LogFont& description, const TrueTypeInk& ink, double spacingX,
                  double spacingY) {
    std::unique_ptr<platform::TrueTypeFont> font =
        platform::ActiveFontEngine().CreateFont(description);
    const bool fit = ink.fit && !m.vertical && (text.text.font & FitWidthBit) != 0;
    if (fit) {
        double nominalRun = 0;
        for (const model::TextCharacter& c : m.characters) {
            nominalRun += m.Nominal(c);
        }
        font = FitFont(std::move(font), text.text.string, nominalRun);
    }
    // One test covers both a font that could not be made and one lost during fitting; nothing is
    // painted then.
    if (font == nullptr) {
        return;
    }
    std::vector<double> measured(m.characters.size());
    double nominalSum = 0;
    double measuredSum = 0;
    for (size_t i = 0; i < m.characters.size(); ++i) {
        const double nominal = m.Nominal(m.characters[i]);
        // Zero marks a character as not measured, and both loops then fall back to its nominal
        // width.
        measured[i] = fit ? font->TextExtent(CharacterBytes(m.characters[i])) : 0;
        nominalSum += nominal;
        if (measured[i] > 0) {
            measuredSum += measured[i];
            nominalSum += MeasuredAdvanceSlack;
        } else {
            measuredSum += nominal;
        }
    }
    // Stretches the measured widths to fill the nominal run. Three single-byte characters of
    // nominal width 8 measured as 7, 8 and 7 give 24.6 / 22, about 1.118, and advances of about
    // 7.83, 8.95 and 7.83. An empty text has a sum of 0 and takes 1 instead of dividing by it.
    const double ratio = measuredSum > 0 ? nominalSum / measuredSum : 1;
    const display::GlyphPainter painter(*font, ink.color, ink.rop);
    const double cellHeight = text.text.direction != 0 ? TurnedCellHeight * m.h : m.h;
    const double shift = text.text.slant != 0 ? SlantedCellShift * m.w : 0;
    double along = 0;
    double down = 0;
    for (size_t i = 0; i < m.characters.size(); ++i) {
        Vec corner;
        // Paint gets the upper corner of the cell both ways. A column starts at the origin and
        // goes down, with h 10 and spacing 2 at 0, -12 and -24; a line has its origin at the foot
        // of the cells, so the cell height is added.
        if (m.vertical) {
            down += m.h;
            corner = m.origin + (-(down - m.h)) * m.p;
        } else {
            corner = m.origin + (along + shift) * m.d + cellHeight * m.p;
        }
        painter.Paint(m.characters[i].fontCode, corner.x, corner.y);
        along += (measured[i] > 0 ? measured[i] * ratio : m.Nominal(m.characters[i])) + spacingX;
        down += spacingY;
    }
}

} // namespace

TextRunLengths MeasureTextRuns(const model::ElementRecord& text, double width, double height,
                               double spacingX, double spacingY) {
    const std::vector<model::TextCharacter> characters =
        model::SplitTextCharacters(text.text.string);
    TextRunLengths runs;
    // Must return before the gaps are counted, because size() - 1 is unsigned and would wrap round
    // for an empty text.
    if (characters.empty()) {
        return runs;
    }
    for (const model::TextCharacter& c : characters) {
        runs.along += c.doubleByte ? width : width / 2;
    }
    // One double-byte and two single-byte characters with width 16, height 10 and both spacings 2
    // give 16 + 8 + 8 + 4 = 36 along and 30 + 4 = 34 down.
    const auto gaps = static_cast<double>(characters.size() - 1);
    runs.along += gaps * spacingX;
    runs.down = static_cast<double>(characters.size()) * height + gaps * spacingY;
    return runs;
}

void ViewerDrawStrokeText(ViewerTextJob& job) {
    const MappedText m = MapText(*job.text, job.frame);
    // Comes before the search mode is looked at, so a search of a boxed text tests the box that is
    // seen and not its glyphs.
    if ((job.requestFlags & model::DrawRequestSmallTextAsBox) != 0 && ViewerState().boxCharView &&
        std::fabs(m.h) <= BoxTextHeight) {
        DrawTextBox(job, m, MeasureTextRuns(*job.text, m.w, m.h, m.sx, m.sy));
        return;
    }
    // A search does not turn off here: a text with a font word is tested by its stroke glyphs.
    if (job.text->text.font != 0 && job.searchMode == 0) {
        ViewerDrawTrueTypeText(job, m.sx, m.sy);
        return;
    }
    // The call stands on the left so that it runs even when found is already set, and an earlier
    // hit is kept.
    job.found = DrawStrokeGlyphs(m, job.searchMode, job.line) || job.found;
}

void ViewerDrawTrueTypeText(ViewerTextJob& job, double spacingX, double spacingY) {
    const MappedText m = MapText(*job.text, job.frame);
    // Fitting is kept to screen output; on another output kind the characters advance by their
    // nominal widths.
    const bool fit = display::Layer().outputKind == display::OutputScreen;
    DrawTrueType(*job.text, m, TextFont(*job.text, m.h, m.w / 2, job.text->text.direction * 10),
                 {TrueTypeColor(job.line), display::MapRop(job.line.rop), fit}, spacingX, spacingY);
}

void ViewerDrawSmallText(ViewerTextJob& job, const SmallTextMetrics& q) {
    // Quarter pixels and hundredths of a degree become plain units here: w4 64 is a cell 16 wide,
    // angle100 4500 is 45 degrees.
    const MappedText m = MakeMappedText(
        *job.text, {static_cast<double>(q.x), static_cast<double>(q.y)}, q.w4 / 4.0, q.h4 / 4.0,
        q.sx4 / 4.0, q.sy4 / 4.0, q.angle100 / 100.0, q.slant100 / 100.0);
    if ((job.requestFlags & model::DrawRequestSmallTextAsBox) != 0 && ViewerState().boxCharView &&
        std::abs(q.h4) <= SmallBoxTextHeight) {
        DrawTextBox(job, m, MeasureTextRuns(*job.text, m.w, m.h, m.sx, m.sy));
        return;
    }
    // At exactly 20, five pixels, the box wins if it was asked for, else TrueType is drawn. A
    // smaller text that is not boxed falls through to the stroke glyphs.
    if (job.text->text.font != 0 && job.searchMode == 0 && std::abs(q.h4) >= SmallBoxTextHeight) {
        const bool fit = display::Layer().outputKind == display::OutputScreen;
        // Whole-number divisions: h4 23 makes a font 5 high although the cell stays 5.75, w4 64
        // gives the half width 8, and angle100 4500 gives 450 tenths of a degree.
        DrawTrueType(*job.text, m, TextFont(*job.text, q.h4 / 4, q.w4 / 8, q.angle100 / 10),
                     {TrueTypeColor(job.line), display::MapRop(job.line.rop), fit}, m.sx, m.sy);
        return;
    }
    job.found = DrawStrokeGlyphs(m, job.searchMode, job.line) || job.found;
}

void ViewerDrawText(ViewerPageTextJob& job) {
    const MappedText m = MapText(*job.text, job.frame);
    job.hasContent = true;
    // One small side is enough, so a cell 20 wide and 6 high is drawn in strokes.
    const bool small = std::fabs(m.w) < MinPageTrueTypeSize || std::fabs(m.h) < MinPageTrueTypeSize;
    // In the count pass a TrueType text takes the stroke path as well.
    if (job.text->text.font != 0 && !job.countPass && !small) {
        ViewerDrawPageTrueTypeText(job, m.sx, m.sy);
        return;
    }
    DrawStrokeGlyphs(m, 0, job.line);
}

void ViewerDrawPageTrueTypeText(ViewerPageTextJob& job, double spacingX, double spacingY) {
    // Set here too, ahead of the count pass return, so a direct call marks the page just as
    // ViewerDrawText does.
    job.hasContent = true;
    if (job.countPass) {
        return;
    }
    const MappedText m = MapText(*job.text, job.frame);
    // The last value of the ink below turns fitting off, so the fit bit has no effect on a page.
    const platform::Color color = job.monochrome ? platform::Black : ViewerPenColor(job.line.color);
    DrawTrueType(*job.text, m, TextFont(*job.text, m.h, m.w / 2, job.text->text.direction * 10),
                 {color, platform::RopCopyPen, false}, spacingX, spacingY);
}

// Builds a temporary text record and sends it through the screen path. The job points at that
// local record, which is enough because the drawing is finished before the function returns. The
// request flags stay 0, so a label is not replaced by its box however small it is.
void ViewerDrawAxisLabel(double x, double y, double width, double height, std::string_view text) {
    model::ElementRecord label;
    label.type = model::ElementType::Text;
    label.pen = 3;
    label.layer = 1;
    label.lineType = 0;
    label.text.x = x;
    label.text.y = y;
    label.text.width = width;
    label.text.height = height;
    label.text.string = std::string(text);
    ViewerTextJob job;
    // Left before the pen mode is touched, so a view without a frame changes no display state.
    if (!MakeDeviceFrame(display::CurrentView(), job.frame)) {
        return;
    }
    job.text = &label;
    // Has to be set before the pen is selected and the text drawn, since the colour depends on the
    // mode. On the way out the mode becomes normal, whatever it was on entry.
    display::Layer().penMode = display::PenModeXor;
    job.line.color = 3;
    job.line.width = 3;
    job.line.rop = 0;
    job.line.dash = display::SolidDash;
    display::SelectPolylinePen(job.line);
    ViewerDrawStrokeText(job);
    display::Layer().penMode = display::PenModeNormal;
}

} // namespace viewer
