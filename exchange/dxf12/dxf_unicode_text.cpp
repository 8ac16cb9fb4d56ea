/*
 * Two independent decoders without shared state, both giving Shift-JIS: one converts a whole UTF-8
 * value, the other scans byte by byte and replaces only the escapes.
 */
#include "exchange/dxf12/dxf_unicode_text.h"

#include <cctype>

#include "exchange/text/character_escapes.h"
#include "exchange/text/code_page_text.h"

namespace exchange {
namespace {

constexpr size_t EscapeLength = 7; // "\U+" and four digits

// The lead bytes the escape decoder copies with the byte after them.
bool IsEscapeLeadByte(unsigned char c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

bool IsEscapeAt(std::string_view text, size_t at) {
    // The length is tested first, so the digit loop stays inside the text; "at" must not exceed
    // the text's size, or the unsigned subtraction wraps.
    if (text.size() - at < EscapeLength || text.compare(at, 3, "\\U+") != 0) {
        return false;
    }
    for (size_t i = at + 3; i < at + EscapeLength; ++i) {
        if (std::isxdigit(static_cast<unsigned char>(text[i])) == 0) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string DecodeDxfUtf8Text(std::string_view source) {
    if (source.empty()) {
        return {};
    }
    return Utf8ToShiftJis(source, MaxDecodedDxfTextBytes);
}

std::string DecodeDxfUnicodeEscapes(std::string_view source) {
    std::string out;
    out.reserve(source.size());
    size_t i = 0;
    while (i < source.size()) {
        const unsigned char c = static_cast<unsigned char>(source[i]);
        // The trail byte may be 0x5C, the backslash: in 95 5C "U+3042" it belongs to the
        // character, so the pair is copied whole. A lead byte at the very end is copied alone
        // below.
        if (IsEscapeLeadByte(c) && i + 1 < source.size()) {
            out.append(source.substr(i, 2));
            i += 2;
        } else if (IsEscapeAt(source, i)) {
            // IsEscapeAt has verified four hexadecimal digits, so stoul cannot throw here.
            const unsigned codePoint = static_cast<unsigned>(
                std::stoul(std::string(source.substr(i + 3, 4)), nullptr, 16));
            // Surrogate halves and NUL have no form of their own.
            if (codePoint != 0 && (codePoint < 0xD800 || codePoint > 0xDFFF)) {
                out += ShiftJisOfCodePoint(codePoint);
            }
            i += EscapeLength;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

} // namespace exchange
