/*
 * Moves two cursors, along and down, through the characters of a text and has the Units object
 * draw each glyph at them. The caller picks DrawFixedCells or DrawPlaced; the latter may first run
 * PrePass over the whole text for the spacing or the start, then lets PlaceCharacter shift each
 * glyph by its measured ink. Ink is in the units of the record that Units::Measured returns, and
 * Along and Down must convert it before it is added to a cursor.
 */
#pragma once
// The layout of stroke-font text shared by the screen and printed pages: character by character
// in fixed cells (placement mode 0), or placed by their ink as the placement mode "STFont" says
// (see text_drawing.h). The drawer's Units class holds the units it works in, gives the glyph
// words of a character and draws one glyph at an advance along and down the text.

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/model/element_record.h"
#include "engine/model/glyph_profile.h"
#include "engine/model/text_metrics.h"

namespace display {

// Lays stroke-font text out glyph by glyph; Units gives the drawer's units, the glyph words of a
// character and draws a glyph.
template <class Units> class StrokeTextLayout {
public:
    using Unit = typename Units::Unit;

    StrokeTextLayout(const model::ElementRecord& text, Units& units, bool showArcs,
                     double fontSpace)
        : m_text(text), m_units(units), m_showArcs(showArcs), m_fontSpace(fontSpace) {}

    // Down grows before the glyph is drawn and along after it. With a cell 40 wide and a spacing
    // of 8, a double-byte character moves along by 48 and a single-byte one by 28.
    void DrawFixedCells() {
        Unit along = 0;
        Unit down = 0;
        for (const model::TextCharacter& character : Characters()) {
            down += m_units.CellHeight();
            DrawCharacter(character, along, down, m_units.CellWidth(), m_units.CellHeight());
            along +=
                character.doubleByte ? m_units.CellWidth() : m_units.HalfCell(m_units.CellWidth());
            along += m_units.SpacingAlong();
            down += m_units.SpacingDown();
        }
    }

    // The spacing has to be loaded before PrePass, which replaces it in modes 1 and 2.
    void DrawPlaced(int mode) {
        m_mode = mode;
        m_spacingAlong = m_units.SpacingAlong();
        m_spacingDown = m_units.SpacingDown();
        const model::ElementRecord& record = m_units.Measured();
        // With the right edge at a full cell in each band, the first glyph's gap is just its own
        // smallest left blank, so its ink begins at the start position.
        m_previousRight.assign(model::TextProfileBands, std::fabs(record.text.width));
        Unit along = 0;
        // PrePass divides by the character count less one, so a single character goes without it
        // and starts at 0.
        if (model::TextCharCount(record) > 1) {
            along = PrePass(record);
        }
        Unit down = 0;
        for (const model::TextCharacter& character : Characters()) {
            PlaceCharacter(character, along, down);
            along += m_spacingAlong;
            down += m_spacingDown;
        }
    }

private:
    std::vector<model::TextCharacter> Characters() const {
        return model::SplitTextCharacters(m_text.text.string);
    }

    void DrawCharacter(const model::TextCharacter& character, Unit along, Unit down, Unit width,
                       Unit height) {
        m_units.Draw(m_units.Glyph(character.jisCode), character.WidthClass(), along, down, width,
                     height);
    }

    // The spacing of modes 1 and 2 and the start of modes 3 to 8; returns the start.
    Unit PrePass(const model::ElementRecord& record) {
        const double length = model::TextLength(record);
        const model::TextGlyphMeasure glyphs =
            model::MeasureTextGlyphs(record, nullptr, 0, m_showArcs);
        const int count = model::TextCharCount(record);
        const double spacing = record.text.spacing;
        if (m_mode == 1 || m_mode == 2) {
            double newSpacing = (length - glyphs.total) / (count - 1);
            if (m_mode == 2) {
                const double fontSpace = m_fontSpace;
                // With length 100, ink 70, spacing 2, four characters and a font space of 0.3, 24
                // is free: the spacing becomes 2 + 0.3 * 24 / 3 = 4.4 and each glyph gains 0.7 *
                // 24 / 4 = 4.2, which adds up to 100 again.
                const double free = length - glyphs.total - (count - 1) * spacing;
                newSpacing = spacing + fontSpace * free / (count - 1);
                m_widening = (1 - fontSpace) * free / count;
            }
            m_spacingAlong = m_units.Along(newSpacing);
            m_spacingDown = m_units.Down(newSpacing);
            return 0;
        }
        const bool proportional = m_mode <= 5;
        const double ink = proportional ? model::MeasureTextInk(record, model::TextProfileBands,
                                                                nullptr, 0, m_showArcs)
                                        : glyphs.length;
        // Negative when the ink is longer than the text; with a positive width, modes 3, 5, 6 and
        // 8 then start before the insertion point.
        const double free = std::fabs(length) - ink;
        double start = 0;
        if (m_mode == 3 || m_mode == 6) {
            start = free / 2;
        } else if (m_mode == 5 || m_mode == 8) {
            start = free;
        }
        return m_units.Along(record.text.width < 0 ? -start : start);
    }

    void PlaceCharacter(const model::TextCharacter& character, Unit& along, Unit& down) {
        std::span<const uint16_t> words = m_units.Glyph(character.jisCode);
        const int widthClass = character.WidthClass();
        model::ElementRecord record = m_units.Measured();
        Unit width = m_units.CellWidth();
        Unit height = m_units.CellHeight();
        if (m_mode >= 3 && m_mode <= 5) {
            down += height;
            model::GlyphProfile profile = model::StrokeGlyphProfile(
                record, words, widthClass, model::TextProfileBands, m_showArcs);
            // The cursor stands a full cell and the spacing past the previous glyph's cell, so
            // moving back by the gap leaves the closest bands one spacing apart.
            along -= m_units.Along(Gap(profile, std::fabs(record.text.width)));
            m_previousRight = profile.right;
            m_units.Draw(words, widthClass, along, down, width, height);
            along += width;
            return;
        }
        model::InkBox ink = model::StrokeGlyphBounds(record, words, widthClass, m_showArcs);
        if (m_mode >= 6) {
            down += height;
            // With the cursor at 20 and a left blank of 2 the cell goes to 18, so that the ink
            // starts at 20; ink 6 wide then leaves the cursor at 26.
            along -= m_units.Along(ink.left);
            m_units.Draw(words, widthClass, along, down, width, height);
            along += m_units.Along(ink.left) + m_units.Along(ink.width);
            return;
        }
        Unit shift = 0;
        if (m_mode == 2) {
            const bool vertical = model::IsVerticalText(record);
            const double extent = vertical ? ink.height : ink.width;
            if (extent == 0) {
                // A glyph without extent cannot be scaled, so half the widening goes before it and
                // half after.
                shift = vertical ? m_units.Down(m_widening / 2) : m_units.Along(m_widening / 2);
            } else {
                // This glyph alone is widened (heightened) so that its ink takes its share.
                const double factor = (extent + m_widening) / extent;
                if (vertical) {
                    record.text.height *= factor;
                    height = static_cast<Unit>(height * factor);
                } else {
                    record.text.width *= factor;
                    width = static_cast<Unit>(width * factor);
                }
                // Scaling changes the left blank as well as the ink, so the old box would misplace
                // both the glyph and the cursor.
                ink = model::StrokeGlyphBounds(record, words, widthClass, m_showArcs);
            }
        }
        along += shift;
        down += shift;
        // Ink 6 high with 1 below it puts the cell 7 down for drawing; taking the 1 off afterwards
        // leaves the cursor at the foot of the ink.
        down += m_units.Down(ink.height) + m_units.Down(ink.lower);
        along -= m_units.Along(ink.left);
        m_units.Draw(words, widthClass, along, down, width, height);
        along += m_units.Along(ink.width) + m_units.Along(ink.left) + shift;
        down -= m_units.Down(ink.lower);
        down += shift;
    }

    // Finds the smallest blank between two neighbouring cells over the bands. With width 10, a
    // previous right of 8 and a left of 1 give 3, while 9 and 3 give 4, so the result is 3.
    double Gap(const model::GlyphProfile& profile, double width) const {
        double gap = width - m_previousRight[0] + profile.left[0];
        for (size_t b = 1; b < m_previousRight.size(); ++b) {
            gap = std::min(gap, width - m_previousRight[b] + profile.left[b]);
        }
        return gap;
    }

    const model::ElementRecord& m_text;
    Units& m_units;
    bool m_showArcs;
    double m_fontSpace;
    int m_mode = 0;
    Unit m_spacingAlong = 0;
    Unit m_spacingDown = 0;
    double m_widening = 0;
    std::vector<double> m_previousRight;
};

} // namespace display
