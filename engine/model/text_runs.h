#pragma once
// A text string measured as a run of characters, for the placement and fitting of texts and for
// the DXF reader: a horizontal run, in which a double-byte (full-width) character takes the full
// character width and a single-byte one half of it, and a run of equal cells (vertical text).
// Texts are code page 932; a lead byte without its trail byte at the end is not a character.

#include <string_view>

namespace model {

struct TextCharCounts {
    double singleByte = 0;
    double extra = 0; // always 0
    double doubleByte = 0;
};

// The number of characters, with the counts by kind.
int CountTextCharsByWidth(std::string_view text, TextCharCounts& counts);
// (2 x double-byte + single-byte + extra) x width / 2 + (characters - 1) x spacing; an empty text
// gives -spacing.
double TextStringWidth(std::string_view text, double width, double spacing);
// Characters, a double-byte one counting once.
int CountTextChars(std::string_view text);
// characters x size + (characters - 1) x spacing; an empty text gives -spacing.
double TextRunLength(std::string_view text, double size, double spacing);

} // namespace model
