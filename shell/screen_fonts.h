#pragma once
// The program's three screen fonts, made at start-up and freed at shut-down: the cell font and
// the caption font of the small windows, and the field font of the input fields and the rulers.
// The sizes follow from the text cell of 8 by 18 pixels.

#include <string>
#include <vector>

namespace shell {

inline constexpr int TextCellWidth = 8;
inline constexpr int TextCellHeight = 18;
// The face of the field font, a Japanese Gothic face; the font system substitutes an installed
// family for it.
inline constexpr int FieldFontFaceText = 26058; // "ＭＳ ゴシック"

struct ScreenFontSpec {
    std::string face;
    int height = 0; // pixels; negative: the character height without the internal leading
    int width = 0;  // average character width in pixels; 0: the face's own
    bool fixedPitch = true;
};

struct ScreenFontSpecs {
    ScreenFontSpec cell;
    ScreenFontSpec caption;
    ScreenFontSpec field;
};

// The three fonts for a system caption height in pixels.
ScreenFontSpecs MakeScreenFontSpecs(int captionHeight);

} // namespace shell
