#pragma once
// The viewer's decoders of DXF texts that are not Shift-JIS: UTF-8 values of files from release
// 2007 on ("AC1021"), and Unicode escapes ("\U+3042") written for characters outside the file's
// code page.

#include <cstddef>
#include <string>
#include <string_view>

namespace exchange {

// The most bytes a decoded UTF-8 text keeps; a longer one is cut at a character boundary.
constexpr size_t MaxDecodedDxfTextBytes = 2047;

// UTF-8 to Shift-JIS (code page 932); a character without a Shift-JIS form becomes the
// full-width question mark.
std::string DecodeDxfUtf8Text(std::string_view source);

// Copies a Shift-JIS text with every "\U+" and four hexadecimal digits replaced by the Shift-JIS
// form of that code point (the full-width question mark for one without); a surrogate half and
// NUL are dropped. The second byte of a double-byte
// character never starts an escape.
std::string DecodeDxfUnicodeEscapes(std::string_view source);

} // namespace exchange
