/*
 * Writes one stroke-font text at a time as moves, cuts and arcs. WriteNcText loads the text into
 * the members, then either steps fixed cells along the line or, for layouts 1 to 8, measures each
 * glyph and shifts it by its ink before and after writing it. Each character's stroke words are
 * decoded from the shared buffer m_glyph, and Place maps their grid points into the drawing
 * through the current scale, slant, offsets and direction. Because all of this lives in members,
 * the offsets and the scale must be set before a glyph is written, and one glyph must be finished
 * before the next is looked up.
 */
#include "cam/nc_text_writer.h"

#include <algorithm>
#include <cmath>

#include "cam/nc_program_writer.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/glyph_profile.h"
#include "engine/model/text_metrics.h"
#include "platform/angle_units.h"

namespace cam {
namespace {

using platform::RadiansPerDegree;

// Glyph arcs of slanted text: chords at most this high, the radius at least this.
constexpr double GlyphChordHeight = 0.01;
// How much of the free length layout 2 puts into the gaps; the rest widens the glyphs.
constexpr double GapShare = 0.3;
// The glyphs of the export draw their arc words as arcs.
constexpr bool ShowArcs = true;

} // namespace

// One character as it is measured and written.
struct NcTextWriter::GlyphCell {
    // A view into m_glyph, not a copy: the next LookUpNcGlyph overwrites what it shows, so a cell
    // is good for one character only.
    std::span<const uint16_t> words;
    int widthClass = model::FullWidthClass;
    double width = 0;  // the character width this glyph is written with
    double height = 0; // the character height this glyph is written with
    model::InkBox ink;
    double widening = 0; // layout 2: what an inkless glyph adds down vertical text
};

// What the layouts 1 to 8 add between characters and, for layout 2, to each glyph.
struct NcTextWriter::Placement {
    // Added to both running offsets after each character.
    double pitch = 0;
    double stretch = 0;
};

NcTextWriter::NcTextWriter(NcProgramWriter& program, const model::StrokeFont& font, int layout,
                           double drawingScale)
    : m_program(program), m_font(font),
      m_layout(layout >= 0 && layout <= MaxStrokeTextLayout ? layout : 0),
      m_drawingScale(drawingScale) {}

size_t NcTextWriter::LookUpNcGlyph(uint16_t jisCode) {
    // A character without a stored glyph yields a length of 0. Its cell then has no words and
    // draws nothing, yet the offsets still advance past it.
    return m_font.CopyStoredGlyph(jisCode, m_glyph).value_or(0);
}

int NcTextWriter::WriteNcText(const model::ElementRecord& text) {
    // The helpers read the text from this copy. The offsets below must be reset with it, or a
    // second text would start where the previous one ended.
    m_text = text;
    m_vertical = model::IsVerticalText(text);
    // A slant of 0 gives exactly 0 here, which WriteGlyphArc relies on when it compares for
    // equality.
    m_slantTan = std::tan(text.text.slant * RadiansPerDegree);
    m_cos = std::cos(text.text.direction * RadiansPerDegree);
    m_sin = std::sin(text.text.direction * RadiansPerDegree);
    m_lineOffset = 0;
    m_columnOffset = 0;
    const std::vector<model::TextCharacter> characters =
        model::SplitTextCharacters(text.text.string);
    // Layouts 1 and 2 divide by the number of gaps, so a single character must not reach
    // WritePlaced.
    if (m_layout == 0 || characters.size() < 2) {
        return WriteFixedCells(characters);
    }
    return WritePlaced(characters);
}

int NcTextWriter::WriteFixedCells(const std::vector<model::TextCharacter>& characters) {
    const model::TextTail& t = m_text.text;
    for (const model::TextCharacter& character : characters) {
        // Place subtracts this offset, so a vertical glyph's baseline lies one height below the
        // cell's top. With height 4 and spacing 1 the baselines fall at -4, -9 and -14.
        m_columnOffset += t.height;
        GlyphCell cell;
        cell.words = std::span(m_glyph).first(LookUpNcGlyph(character.jisCode));
        cell.widthClass = character.WidthClass();
        cell.width = t.width;
        cell.height = t.height;
        if (WriteCell(cell) != NcWriteDone) {
            return NcWriteFailed;
        }
        // With width 4 and spacing 1, a double-byte character at 0 puts the next at 5; if that one
        // is single-byte, the third starts at 8.
        m_lineOffset += (character.doubleByte ? t.width : t.width / 2) + t.spacing;
        m_columnOffset += t.spacing;
    }
    return NcWriteDone;
}

int NcTextWriter::WritePlaced(const std::vector<model::TextCharacter>& characters) {
    const Placement placement = StartPlacement(static_cast<int>(characters.size()));
    // Starting from a full-width right profile makes the first gap equal to the glyph's own left
    // blank, so the first ink begins at the start offset.
    m_previousRight.assign(model::TextProfileBands, std::fabs(m_text.text.width));
    bool first = true;
    for (const model::TextCharacter& character : characters) {
        GlyphCell cell;
        cell.words = std::span(m_glyph).first(LookUpNcGlyph(character.jisCode));
        cell.widthClass = character.WidthClass();
        cell.width = m_text.text.width;
        cell.height = m_text.text.height;
        // BeforeGlyph needs the ink box, and AfterGlyph needs it as BeforeGlyph left it, since
        // layout 2 may resize the cell in between.
        MeasureCell(cell);
        BeforeGlyph(cell, placement, first);
        if (WriteCell(cell) != NcWriteDone) {
            return NcWriteFailed;
        }
        AfterGlyph(cell);
        m_lineOffset += placement.pitch;
        m_columnOffset += placement.pitch;
        first = false;
    }
    return NcWriteDone;
}

NcTextWriter::Placement NcTextWriter::StartPlacement(int count) {
    const double length = model::TextLength(m_text);
    const double spacing = m_text.text.spacing;
    Placement placement{spacing, 0};
    const model::TextGlyphMeasure glyphs = model::MeasureTextGlyphs(m_text, nullptr, 0, ShowArcs);
    double start = 0;
    switch (m_layout) {
    case 1:
        // With length 50, glyph total 38 and 4 characters, each of the 3 gaps gets 4.
        placement.pitch = (length - glyphs.total) / (count - 1);
        break;
    case 2: {
        // With length 50, glyph total 32, spacing 1 and 4 characters, free is 15: the pitch
        // becomes 2.5 and each glyph gains 2.625. The sum 32 + 3 * 2.5 + 4 * 2.625 is 50 again. A
        // negative free length narrows the glyphs and gaps instead.
        const double free = length - glyphs.total - (count - 1) * spacing;
        placement.pitch = spacing + GapShare * free / (count - 1);
        placement.stretch = (1 - GapShare) * free / count;
        break;
    }
    case 3:
    case 5: {
        const double ink =
            model::MeasureTextInk(m_text, model::TextProfileBands, nullptr, 0, ShowArcs);
        start = std::fabs(length) - ink;
        break;
    }
    case 6:
    case 8:
        start = std::fabs(length) - std::fabs(glyphs.length);
        break;
    default:
        break;
    }
    // Layouts 3 and 6 centre the text by halving the slack that 5 and 8 put wholly in front. With
    // length 50 and ink 30, layout 3 starts at 10 and layout 5 at 20.
    if (m_layout == 3 || m_layout == 6) {
        start /= 2;
    }
    // A negative width runs the characters the other way, so the start shift turns with it.
    m_lineOffset = m_text.text.width < 0 ? -start : start;
    return placement;
}

void NcTextWriter::MeasureCell(GlyphCell& cell) const {
    model::ElementRecord sized = m_text;
    sized.text.width = cell.width;
    sized.text.height = cell.height;
    cell.ink = model::StrokeGlyphBounds(sized, cell.words, cell.widthClass, ShowArcs);
}

void NcTextWriter::BeforeGlyph(GlyphCell& cell, const Placement& placement, bool first) {
    const double height = m_text.text.height;
    const model::InkBox& ink = cell.ink;
    switch (m_layout) {
    case 1:
        if (first) {
            m_columnOffset += height;
        } else {
            // Sets the baseline so that the ink's top meets the running offset. At offset 10, with
            // ink height 3 and lower 0.5, the baseline is 13.5; AfterGlyph takes off 0.5, leaving
            // 13, the ink's bottom.
            m_columnOffset += ink.height + ink.lower;
            m_lineOffset -= ink.left;
        }
        return;
    case 2:
        StretchGlyph(cell, placement.stretch);
        return;
    case 3:
    case 4:
    case 5:
        m_columnOffset += height;
        CloseUpByProfile(cell);
        return;
    default:
        m_columnOffset += height;
        m_lineOffset -= ink.left;
        return;
    }
}

void NcTextWriter::StretchGlyph(GlyphCell& cell, double stretch) {
    model::InkBox& ink = cell.ink;
    const double extent = m_vertical ? ink.height : ink.width;
    // A blank has no extent to scale, and the ratio below would divide by zero. Half the stretch
    // is added here and the other half by AfterGlyph, through ink.width or widening, so the blank
    // still takes its full share.
    if (extent == 0) {
        (m_vertical ? ink.height : ink.width) = stretch / 2;
        if (m_vertical) {
            cell.widening = stretch / 2;
            m_columnOffset += stretch / 2 + ink.lower;
        } else {
            m_lineOffset += stretch / 2;
            m_columnOffset += ink.height + ink.lower;
        }
    } else {
        // This glyph alone is widened (heightened) so that its ink takes its share.
        (m_vertical ? cell.height : cell.width) *= (extent + stretch) / extent;
        // Scaling moves the ink's edges as well, so the box is measured again; ink refers to
        // cell.ink and shows the new values at once.
        MeasureCell(cell);
        m_columnOffset += ink.height + ink.lower;
    }
    m_lineOffset -= ink.left;
}

void NcTextWriter::CloseUpByProfile(const GlyphCell& cell) {
    const model::GlyphProfile profile = model::StrokeGlyphProfile(
        m_text, cell.words, cell.widthClass, model::TextProfileBands, ShowArcs);
    const double width = std::fabs(m_text.text.width);
    // The smallest blank over all bands decides how far the glyph moves up. With width 10,
    // previous right edges 8 and 9 and left edges 1 and 3, the gaps are 3 and 4, so it moves by 3
    // and the spacing alone separates the closest band.
    double gap = width - m_previousRight[0] + profile.left[0];
    for (size_t band = 1; band < m_previousRight.size(); ++band) {
        gap = std::min(gap, width - m_previousRight[band] + profile.left[band]);
    }
    m_lineOffset += m_text.text.width < 0 ? gap : -gap;
    // Stored only after the loop, which still needs the preceding glyph's edges.
    m_previousRight = profile.right;
}

void NcTextWriter::AfterGlyph(const GlyphCell& cell) {
    const model::InkBox& ink = cell.ink;
    switch (m_layout) {
    case 1:
        m_columnOffset -= ink.lower;
        m_lineOffset += ink.width + ink.left;
        return;
    case 2:
        m_lineOffset += ink.width + ink.left;
        m_columnOffset += cell.widening - ink.lower;
        return;
    case 3:
    case 4:
    case 5:
        // A full width, because CloseUpByProfile counts its gap from one cell width past the
        // previous glyph's origin.
        m_lineOffset += m_text.text.width;
        return;
    default:
        m_lineOffset += ink.left + ink.width;
        return;
    }
}

int NcTextWriter::WriteCell(const GlyphCell& cell) {
    if (cell.words.empty()) {
        return NcWriteDone;
    }
    m_width = cell.width;
    m_height = cell.height;
    // Only the word count is passed on; WriteNcGlyph decodes m_glyph itself, so the cell must be
    // the one looked up last.
    return WriteNcGlyph(cell.words.size(), cell.widthClass);
}

int NcTextWriter::WriteNcGlyph(size_t strokeCount, int widthKind) {
    // A half-width glyph spans half the character width: at width 4, grid x 64 lands at 2 in a
    // full-width glyph and at 1 in a half-width one.
    m_scaleX = m_width / (widthKind == model::HalfWidthClass ? 256 : 128);
    m_scaleY = m_height / 128;
    const size_t count = std::min(strokeCount, m_glyph.size());
    model::StrokeWord pen;
    for (size_t i = 0; i < count; ++i) {
        const model::StrokeWord step = model::DecodeStrokeWord(m_glyph[i]);
        if (!step.draw) {
            pen = step;
            continue;
        }
        int result = NcWriteDone;
        // An arc takes two words, a point it passes through and its end, so the index advances
        // once more. An arc word with nothing after it is cut as a straight segment.
        if (step.arc && i + 1 < count) {
            const model::StrokeWord next = model::DecodeStrokeWord(m_glyph[++i]);
            result = WriteGlyphArc(pen, step, next);
            pen = next;
        } else {
            result = WriteSegment(pen, step);
            pen = step;
        }
        if (result != NcWriteDone) {
            return NcWriteFailed;
        }
    }
    return NcWriteDone;
}

int NcTextWriter::WriteSegment(const model::StrokeWord& from, const model::StrokeWord& to) {
    const Point a = Place(from.x, from.y);
    const Point b = Place(to.x, to.y);
    if (m_program.WriteNcMove(a.x, a.y) != NcWriteDone) {
        return NcWriteFailed;
    }
    return m_program.WriteNcLine(b.x, b.y);
}

int NcTextWriter::WriteGlyphArc(const model::StrokeWord& from, const model::StrokeWord& through,
                                const model::StrokeWord& to) {
    model::ArcTail circle;
    // The circle is found in grid units, before scaling. When none fits the three points, a
    // straight cut joins the ends.
    if (model::CircleFrom3Points(from.x, from.y, through.x, through.y, to.x, to.y, circle) != 0) {
        return WriteSegment(from, to);
    }
    if (m_slantTan == 0) {
        // Without slant the scaled circle is an ellipse in the text's axes; a negative width or
        // height mirrors it, which the angles take over so that the radii stay positive.
        model::ArcTail arc;
        const Point centre = Place(circle.cx, circle.cy);
        arc.cx = centre.x;
        arc.cy = centre.y;
        arc.ra = std::fabs(circle.ra * m_scaleX);
        arc.rb = std::fabs(circle.ra * m_scaleY);
        arc.start = circle.start;
        arc.sweep = circle.sweep;
        // Mirroring both axes is a half turn and keeps the sweep's sense; mirroring one reverses
        // it. With a negative width, start 30 and sweep 90 become 150 and -90, ending at 60, the
        // mirror image of 120.
        if (m_scaleX < 0 && m_scaleY < 0) {
            arc.start += 180;
        } else if (m_scaleX < 0 || m_scaleY < 0) {
            arc.start = m_scaleX < 0 ? 180 - circle.start : -circle.start;
            arc.sweep = -circle.sweep;
        }
        arc.rotation = m_text.text.direction;
        return m_program.WriteNcArc(arc);
    }
    // Slant shears the circle off the text's axes, so it is cut as chords. The lower limit on the
    // radius keeps the acos argument from going below 0 and the step at 90 degrees at most. A
    // radius of 1 gives about 8.1 degrees, so a quarter turn takes 12 chords.
    const double radius = std::max(
        std::max(std::fabs(circle.ra * m_scaleX), std::fabs(circle.ra * m_scaleY)) * m_drawingScale,
        GlyphChordHeight);
    const double step = std::acos((radius - GlyphChordHeight) / radius) / RadiansPerDegree;
    return m_program.WriteNcChords(circle.start, circle.sweep, step, [&](double angle) {
        const Point point = Place(circle.cx + circle.ra * std::cos(angle * RadiansPerDegree),
                                  circle.cy + circle.ra * std::sin(angle * RadiansPerDegree));
        return NcPoint{point.x, point.y};
    });
}

NcTextWriter::Point NcTextWriter::Place(double gridX, double gridY) const {
    double u = gridX * m_scaleX;
    double v = gridY * m_scaleY;
    // Slant is applied before the column offset, so every glyph of a vertical text leans alike
    // instead of drifting sideways down the column. The rotation comes last, which makes the
    // offsets run along the text's own direction.
    u += m_slantTan * v;
    if (m_vertical) {
        v -= m_columnOffset;
    } else {
        u += m_lineOffset;
    }
    return {m_text.text.x + u * m_cos - v * m_sin, m_text.text.y + u * m_sin + v * m_cos};
}

} // namespace cam
