/*
 * Gathers, over any number of texts, the characters the stroke font cannot draw. m_codes serves to
 * recognise repeats and m_characters holds the same codes as bytes, so the two must grow together.
 */
#include "engine/model/missing_glyphs.h"

#include <algorithm>
#include <array>

#include "engine/model/element_record.h"
#include "engine/model/stroke_font.h"
#include "engine/model/text_metrics.h"

namespace model {
namespace {

// The JIS code of the full-width blank, which half-width blanks share.
constexpr uint16_t JisBlank = 0x2121;

} // namespace

void MissingGlyphs::NoteText(const StrokeFont& font, const ElementRecord& element) {
    if (element.type != ElementType::Text || element.text.font != 0 || font.LoadedSize() == 0) {
        return;
    }
    std::array<uint16_t, MaxStrokeGlyphWords> glyph{};
    for (const TextCharacter& character : SplitTextCharacters(element.text.string)) {
        // The glyph is copied only to learn whether it exists; its strokes are not used.
        if (character.jisCode == JisBlank || character.fontCode == ' ' ||
            font.CopyStoredGlyph(character.jisCode, glyph).has_value() ||
            std::find(m_codes.begin(), m_codes.end(), character.fontCode) != m_codes.end()) {
            continue;
        }
        m_codes.push_back(character.fontCode);
        // The lead byte goes first: 0xFBFC is appended as FB, then FC.
        if (character.doubleByte) {
            m_characters += static_cast<char>(character.fontCode >> 8);
        }
        m_characters += static_cast<char>(character.fontCode & 0xFF);
    }
}

} // namespace model
