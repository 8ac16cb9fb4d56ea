#pragma once
// The characters of stroke-font texts that the stroke font has no glyph for: the IBM and NEC
// kanji beyond JIS X 0208 (髙, 﨑, ...) and any other code outside its index. The outputs that cut,
// export or print stroke-font texts leave them out; each output gathers them here and names them
// once when it is done.

#include <cstdint>
#include <string>
#include <vector>

namespace model {

class StrokeFont;
struct ElementRecord;

class MissingGlyphs {
public:
    // Notes the characters of a stroke-font text (font word 0) that the font holds no glyph for;
    // other elements, and every text while the font is not loaded, note nothing. Blanks are
    // never missing: they draw nothing whatever the font holds.
    void NoteText(const StrokeFont& font, const ElementRecord& element);

    bool Empty() const { return m_codes.empty(); }
    // The characters in the order first met, each once, as code page 932 text.
    const std::string& Characters() const { return m_characters; }

private:
    std::vector<uint16_t> m_codes; // code page 932 codes noted so far
    std::string m_characters;
};

} // namespace model
