#pragma once
// Small text helpers over Shift-JIS (code page 932) strings: the half-width to full-width and
// JIS X 0208 conversions behind the stroke font, character counting, and the short number and
// blank texts of the dialogs and the symbol library.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp932.h"

namespace model {

// The lead-byte test of the code page, which decides double-byte characters wherever text is
// measured, drawn, cut or converted.
constexpr bool IsShiftJisLeadByte(unsigned char c) {
    return platform::IsCp932LeadByte(c);
}

// Calls visit(doubleByte) once per character. A lead byte without its trail byte ends the walk.
template <typename Visit> void WalkShiftJis(std::string_view text, Visit&& visit) {
    for (size_t i = 0; i < text.size(); ++i) {
        bool doubleByte = IsShiftJisLeadByte(static_cast<unsigned char>(text[i]));
        if (doubleByte && i + 1 >= text.size()) {
            return;
        }
        visit(doubleByte);
        i += doubleByte ? 1 : 0;
    }
}

void SwapDoubles(double& a, double& b);

// n blanks; none for n < 1, at most 259.
std::string MakeSpaces(int n);

// The value with three decimals, then at most four trailing '0' or '.' removed ("10", "2.125",
// "-0"). Independent of the locale.
std::string FormatReal3Trimmed(double value);

// JIS X 0208 code (row + 0x20 high, cell + 0x20 low) of a double-byte Shift-JIS character.
uint16_t SjisToJis(uint8_t lead, uint8_t trail);

// JIS X 0208 code of the full-width form of a single-byte character; 0x2121 (the full-width
// space) outside 0..255 and for codes without one.
uint16_t HalfWidthToJis(int code);

// Shift-JIS code of the full-width form of a single-byte character (the full-width table).
uint16_t HalfWidthToFullWidth(uint8_t code);

// Replaces every single-byte character by its full-width form; double-byte characters (lead
// bytes 0x80 to 0x9F, 0xE0 to 0xEF and the IBM extensions' 0xFA to 0xFC here) stay as they are.
std::string ToFullWidth(std::string_view text);

struct DbcsCount {
    uint16_t singleByte = 0;
    uint16_t doubleByte = 0;
    int Total() const { return singleByte + doubleByte; }
};

// Counts the characters of a string; a lead byte without its trail byte ends the count.
DbcsCount CountDbcsChars(std::string_view text);

// 0 when every character is single-byte (also for ""), 2 when every one is double-byte, else 1.
int ClassifyTextWidth(std::string_view text);

} // namespace model
