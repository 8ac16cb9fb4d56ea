#pragma once
// Texts of drawings, exchange files and settings are Shift-JIS in the Windows code page 932.
// These conversions go through iconv's "CP932" (never "SHIFT_JIS", which turns 0x5C into a yen
// sign and drops the vendor rows).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class IconvHandle;

// True for the first byte of a double-byte character in code page 932.
constexpr bool IsCp932LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Whole-text conversions; nullopt when the input holds a sequence the other side cannot express.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// The conversion from UTF-8 into code page 932 opened once for many texts: a reader that converts
// text by text, or character by character, keeps one for the whole read, for opening a converter
// costs far more than converting a short text.
class Utf8ToCp932Converter {
public:
    Utf8ToCp932Converter();
    ~Utf8ToCp932Converter();
    Utf8ToCp932Converter(const Utf8ToCp932Converter&) = delete;
    Utf8ToCp932Converter& operator=(const Utf8ToCp932Converter&) = delete;

    // As Utf8ToCp932.
    std::optional<std::string> Convert(std::string_view utf8);

private:
    std::unique_ptr<IconvHandle> m_handle;
};

// For display and dumps: every byte sequence converts, an invalid one becomes U+FFFD.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// UTF-8 into at most maxBytes of code page 932, cut at a character boundary when it does not
// fit; a character without a code page 932 form, or a byte that is not UTF-8, becomes "?".
std::string Utf8ToCp932Lossy(std::string_view utf8, size_t maxBytes);

} // namespace platform
