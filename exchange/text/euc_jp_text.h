#pragma once
// Some DXF files come from systems that write Japanese text in EUC-JP; the reader can turn such
// text into the drawing's Shift-JIS.

#include <string>
#include <string_view>

namespace exchange {

// First byte of a JIS X 0208 character in EUC-JP.
constexpr bool IsEucJpLeadByte(unsigned char c) {
    return c >= 0xA1 && c <= 0xFE;
}

// Converts EUC-JP text (up to its first NUL) to Shift-JIS; the result is never longer than the
// input. JIS X 0208 pairs map arithmetically, half-width katakana (0x8E and the kana byte) become
// the single kana byte, any other byte of 0x80 or above loses its top bit, and such a byte at the
// very end is dropped.
std::string EucToSjis(std::string_view euc);

} // namespace exchange
