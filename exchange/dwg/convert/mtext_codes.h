#pragma once
// The pieces of the MTEXT formatting codes that other readers of MTEXT contents share: the walk
// to the end of a code's parameter and the characters of the Unicode escapes. The interpreter
// itself is CDwgMText::InterpretMTextCodes (text_entities.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ascii_text.h"

namespace dwg {

// True for "0" to "9" only, whatever the locale.
using platform::IsAsciiDigit;

// Walks the text character by character (a double-byte character is one step, so its second
// byte is never taken for the terminator) up to the first terminator or ";". Returns its
// position, or npos when the text or its NUL ends first. A destination, when given, receives the
// bytes before the character found; it is left alone when none is found.
size_t FindParameterEnd(std::string_view text, char terminator, std::string* destination = nullptr);

// The Shift-JIS character (one or two bytes) of a "\U+XXXX" escape, from the four digits as
// written: the drawing's own for the signs MTEXT texts carry, else the code page's character or
// its stand-in; the full-width question mark when the digits are not upper-case hexadecimal or
// the code page has nothing for the code point.
std::string MTextUnicodeCharacter(std::string_view hexDigits);

} // namespace dwg
