/*
 * Turns hexadecimal text into bytes in one pass, holding the first digit of a pair back until its
 * partner arrives.
 */
#include "print/pdf_hex.h"

#include <algorithm>

namespace print {

std::string DecodePdfHex(std::string_view digits, bool keepOddDigit) {
    std::string bytes;
    int pending = -1;
    for (char c : digits) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') {
            continue;
        }
        int digit = std::max(PdfHexDigit(static_cast<unsigned char>(c)), 0);
        if (pending < 0) {
            pending = digit;
        } else {
            bytes.push_back(static_cast<char>(pending * 16 + digit));
            pending = -1;
        }
    }
    if (pending >= 0 && keepOddDigit) {
        // The lone digit becomes the high half of the byte: "4" gives 0x40.
        bytes.push_back(static_cast<char>(pending * 16));
    }
    return bytes;
}

} // namespace print
