#pragma once
// DXF and DWG writers name characters their text's code page lacks by escapes: "\U+XXXX" (a
// Unicode code point) and "\M+nXXXX" (a double-byte character of code page n: 1 Japanese, 2
// traditional Chinese, 3 Korean, 4 Korean Johab, 5 simplified Chinese). The drawing holds
// Shift-JIS text, so an escape becomes the code page 932 character it names; a character that
// code page lacks becomes the full-width question mark, so that no text goes missing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Utf8ToCp932Converter;
}

namespace exchange {

// The full-width question mark that stands for a character code page 932 lacks.
inline constexpr std::string_view MissingCharacter = "\x81\x48";

// The character of code page 932 that stands in for a code point the code page lacks but a
// drawing means by it: the Greek letter of a unit sign (U+00B5 micro sign, U+2126 ohm sign), as
// Windows' best fit gives it, and the Greek small phi of the diameter sign (U+2205); nullopt for
// every other code point.
std::optional<std::string_view> StandInShiftJis(uint32_t codePoint);

// The code page 932 bytes (one or two) of a Unicode code point, or its stand-in; MissingCharacter
// when there are none, also for control characters. Every road that turns a code point into the
// drawing's text goes through it, so that one character reads alike whatever file it came in.
std::string ShiftJisOfCodePoint(uint32_t codePoint);
// The same through a converter the caller keeps open for a whole read.
std::string ShiftJisOfCodePoint(uint32_t codePoint, platform::Utf8ToCp932Converter& converter);

struct CharacterEscape {
    size_t length = 0;     // bytes of the escape
    std::string character; // one or two bytes of code page 932
};

// The escape that text starts with; nullopt when it does not start with a whole "\U+" or "\M+"
// escape of hexadecimal digits (either case).
std::optional<CharacterEscape> DecodeCharacterEscape(std::string_view text);

// A text of the drawing in UTF-8, as the file system names files: its code page 932 characters,
// and its escapes as the characters they name (a file name's "\U+00E9" that the reader could not
// put into code page 932 becomes "é" again; a "\U+" pair of UTF-16 halves is one character).
// An escape that names no character, or a control character, stays as it stands. nullopt when
// the text is no code page 932.
std::optional<std::string> DrawingTextToUtf8(std::string_view cp932);

} // namespace exchange
