#pragma once
// Measurements of text records that drawing, selection, import and export need: character
// counts and nominal lengths, the frame of the text, the ink extents of its glyphs (stroke glyphs
// from their words, TrueType glyphs from their outlines) and its proportional ink length.
//
// A text runs from its insertion point (the lower left of the first character) along
// u = (cos d, sin d) with its height along n = (-sin d, cos d); vertical text runs downward along
// (sin d, -cos d). A double-byte character advances the width w, a single-byte one w / 2.
// TrueType measurements take the drawing's font for the text, already made at the size the
// caller measures in; without a font, or for a text of the stroke font, the stroke glyphs are
// measured. showArcs says whether arc words of stroke glyphs are drawn as arcs (the setting
// "SimpleCharView" off).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/model/element_record.h"
#include "engine/model/glyph_profile.h"
#include "engine/model/window_clip.h"

namespace platform {
class TrueTypeFont;
}

namespace model {

// A quotient that is 0 where a text or glyph has no extent to divide by.
inline double DivideOrZero(double numerator, double denominator) {
    return denominator != 0 ? numerator / denominator : 0;
}

bool IsVerticalText(const ElementRecord& text);
// True when the text names one of the drawing's TrueType faces (slot bits not 0).
bool UsesTrueTypeFace(const ElementRecord& text);

// One character of a text string.
struct TextCharacter {
    bool doubleByte = false;
    uint16_t fontCode = 0; // code page 932: a byte, or lead byte x 256 + trail byte
    uint16_t jisCode = 0;  // the JIS X 0208 code the stroke font is indexed by

    int WidthClass() const { return doubleByte ? FullWidthClass : HalfWidthClass; }
};

// The characters of a Shift-JIS string; a lead byte without its trail byte ends it.
std::vector<TextCharacter> SplitTextCharacters(std::string_view text);

// Writes the single-byte count, 0 and the double-byte count; returns the character count.
int CountTextChars(const ElementRecord& text, double& singleByte, double& second,
                   double& doubleByte);
int CharacterCount(const ElementRecord& text);
int TextCharCount(const ElementRecord& text);

// (2 D + S) w / 2 + (N - 1) s for D double-byte and S single-byte characters, N = D + S.
double HorizontalTextLength(const ElementRecord& text);
// N h + (N - 1) s.
double VerticalTextLength(const ElementRecord& text);
double TextLength(const ElementRecord& text);

// The axis-parallel box of the text's rotated and slanted frame.
WindowRect TextBox(const ElementRecord& text);

// The ink box of a stroke glyph of width class 2 (x w / 128), 1 (x w / 256) or 0 (x and y / 256).
// For a negative width (height) the width (height) is negative and the edge is the larger x (y).
// A glyph that draws nothing is 0.25 w wide (half of that for class 1) and h high.
InkBox StrokeGlyphBounds(const ElementRecord& text, std::span<const uint16_t> words, int widthClass,
                         bool showArcs);

// The band profile of a stroke glyph, scaled with |w| and |h|.
GlyphProfile StrokeGlyphProfile(const ElementRecord& text, std::span<const uint16_t> words,
                                int widthClass, int bands, bool showArcs);

struct TextGlyphMeasure {
    double width = 0;  // horizontal: the summed ink widths; vertical: w
    double height = 0; // horizontal: h; vertical: the summed ink heights
    double length = 0; // stroke glyphs: the summed ink extents with the spacing between; else 0
    double total = 0;  // horizontal: the summed ink widths; vertical: the summed ink heights
};

// Sums the ink of all characters. TrueType (a font and a text of a TrueType face): the advances
// are scaled to the nominal length and the outlines measured with that scale across and with
// h / cellHeight upward; a character whose outline cannot be had counts as empty.
TextGlyphMeasure MeasureTextGlyphs(const ElementRecord& text, const platform::TrueTypeFont* font,
                                   double cellHeight, bool showArcs);

// The proportional length of horizontal text: the characters set so that their closest ink, band
// against band, is |s| apart, measured from the first ink to the last; 0 for vertical text and
// for an empty string.
double MeasureTextInk(const ElementRecord& text, int bands, const platform::TrueTypeFont* font,
                      double cellHeight, bool showArcs);

// The blank space around the ink of one character, from its stroke glyph, in drawing units.
struct CharacterInkSpaces {
    double before = 0; // blank before the ink along the writing direction
    double inkWidth = 0;
    double afterHorizontal = 0; // from the right of the ink to the right of the cell
    double inkHeight = 0;
    double left = 0;          // left edge of the ink
    double afterVertical = 0; // from the bottom of the cell to the bottom of the ink
};

// The spaces of character n (from 1); all 0 when n is outside the text.
CharacterInkSpaces GetTextCharacterBoxes(const ElementRecord& text, int n, bool showArcs);

} // namespace model
