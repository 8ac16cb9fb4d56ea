#pragma once
// Hexadecimal digits as PDF writes them in strings, CMaps, names and the ASCIIHex filter.

#include <string>
#include <string_view>

namespace print {

// The value of a hexadecimal digit, or -1 for any other character.
constexpr int PdfHexDigit(int c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The bytes of hexadecimal digits in pairs. White space between them is skipped, as PDF allows
// it; any other character counts as 0. A last odd digit is completed with 0 when keepOddDigit is
// set (strings), else dropped (CMap codes).
std::string DecodePdfHex(std::string_view digits, bool keepOddDigit);

} // namespace print
