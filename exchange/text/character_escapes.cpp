#include "exchange/text/character_escapes.h"

#include <array>
#include <iconv.h>

#include "platform/cp932.h"

namespace exchange {
namespace {

constexpr size_t UnicodeEscapeLength = 7;  // \U+XXXX
constexpr size_t CodePageEscapeLength = 8; // \M+nXXXX

// The iconv names of the code pages of "\M+n" escapes, n = 1 to 5.
constexpr std::array<const char*, 5> EscapeCodePages = {"CP932", "BIG5", "CP949", "JOHAB", "GBK"};

std::optional<uint32_t> ParseHex(std::string_view digits) {
    uint32_t value = 0;
    for (char h : digits) {
        int digit = h >= '0' && h <= '9'   ? h - '0'
                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                           : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

std::string Utf8Of(uint32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

struct StandIn {
    uint32_t codePoint;
    std::string_view shiftJis;
};

constexpr std::array<StandIn, 3> StandIns = {{
    {0x00B5, "\x83\xCA"}, // micro sign: Greek small mu
    {0x2126, "\x83\xB6"}, // ohm sign: Greek capital omega
    {0x2205, "\x83\xD3"}, // empty set, the diameter sign of drawings: Greek small phi
}};

// One double-byte character of another code page as UTF-8; nullopt when it names none.
std::optional<std::string> CodePageCharacterAsUtf8(const char* codePage, uint32_t code) {
    iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    char out[8];
    char* src = in;
    size_t srcLeft = sizeof in;
    char* dst = out;
    size_t dstLeft = sizeof out;
    const size_t result = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1) || srcLeft != 0) {
        return std::nullopt;
    }
    return std::string(out, static_cast<size_t>(dst - out));
}

std::string ShiftJisOfCodePageCharacter(int codePage, uint32_t code) {
    if (codePage == 1) {
        const std::string bytes{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        // Only a character the code page defines; its round trip through Unicode says so.
        const std::optional<std::string> utf8 = platform::Cp932ToUtf8(bytes);
        return utf8 && platform::IsCp932LeadByte(static_cast<unsigned char>(bytes[0]))
                   ? bytes
                   : std::string(MissingCharacter);
    }
    const std::optional<std::string> utf8 =
        CodePageCharacterAsUtf8(EscapeCodePages[static_cast<size_t>(codePage - 1)], code);
    if (!utf8) {
        return std::string(MissingCharacter);
    }
    const std::optional<std::string> sjis = platform::Utf8ToCp932(*utf8);
    return sjis && !sjis->empty() && sjis->size() <= 2 ? *sjis : std::string(MissingCharacter);
}

bool IsControlOrSurrogate(uint32_t codePoint) {
    return codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
           codePoint > 0x10FFFF;
}

// The code unit of the "\U+" escape text starts with.
std::optional<uint32_t> UnicodeEscapeUnit(std::string_view text) {
    if (text.size() < UnicodeEscapeLength || !text.starts_with("\\U+")) {
        return std::nullopt;
    }
    return ParseHex(text.substr(3, 4));
}

struct NamedCharacter {
    std::string utf8;
    size_t length = 0; // bytes of the escape
};

// The character of the "\U+" escape (or pair of them) text starts with, in UTF-8.
std::optional<NamedCharacter> UnicodeEscapeAsUtf8(std::string_view text) {
    const std::optional<uint32_t> unit = UnicodeEscapeUnit(text);
    if (!unit) {
        return std::nullopt;
    }
    uint32_t codePoint = *unit;
    size_t length = UnicodeEscapeLength;
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
        const std::optional<uint32_t> low = UnicodeEscapeUnit(text.substr(UnicodeEscapeLength));
        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (*low - 0xDC00);
            length += UnicodeEscapeLength;
        }
    }
    if (IsControlOrSurrogate(codePoint)) {
        return std::nullopt;
    }
    return NamedCharacter{Utf8Of(codePoint), length};
}

// The code page (1 to 5) and the double-byte character of the "\M+n" escape text starts with.
struct CodePageEscape {
    int codePage = 0;
    uint32_t code = 0;
};

std::optional<CodePageEscape> CodePageEscapeOf(std::string_view text) {
    if (text.size() < CodePageEscapeLength || !text.starts_with("\\M+") || text[3] < '1' ||
        text[3] > '5') {
        return std::nullopt;
    }
    const std::optional<uint32_t> code = ParseHex(text.substr(4, 4));
    if (!code) {
        return std::nullopt;
    }
    return CodePageEscape{text[3] - '0', *code};
}

// The character of the "\M+n" escape text starts with, in UTF-8: a double-byte character of its
// code page (its first byte a lead byte, so never a control character).
std::optional<NamedCharacter> CodePageEscapeAsUtf8(std::string_view text) {
    const std::optional<CodePageEscape> escape = CodePageEscapeOf(text);
    if (!escape || escape->code < 0x8100) {
        return std::nullopt;
    }
    std::optional<std::string> utf8 = CodePageCharacterAsUtf8(
        EscapeCodePages[static_cast<size_t>(escape->codePage - 1)], escape->code);
    if (!utf8) {
        return std::nullopt;
    }
    return NamedCharacter{std::move(*utf8), CodePageEscapeLength};
}

} // namespace

std::optional<std::string_view> StandInShiftJis(uint32_t codePoint) {
    for (const StandIn& standIn : StandIns) {
        if (standIn.codePoint == codePoint) {
            return standIn.shiftJis;
        }
    }
    return std::nullopt;
}

std::string ShiftJisOfCodePoint(uint32_t codePoint) {
    platform::Utf8ToCp932Converter converter;
    return ShiftJisOfCodePoint(codePoint, converter);
}

std::string ShiftJisOfCodePoint(uint32_t codePoint, platform::Utf8ToCp932Converter& converter) {
    // Control characters would end or break the text; surrogates name no character.
    if (IsControlOrSurrogate(codePoint)) {
        return std::string(MissingCharacter);
    }
    if (const std::optional<std::string_view> standIn = StandInShiftJis(codePoint)) {
        return std::string(*standIn);
    }
    const std::optional<std::string> sjis = converter.Convert(Utf8Of(codePoint));
    return sjis && !sjis->empty() && sjis->size() <= 2 ? *sjis : std::string(MissingCharacter);
}

std::optional<CharacterEscape> DecodeCharacterEscape(std::string_view text) {
    if (const std::optional<uint32_t> codePoint = UnicodeEscapeUnit(text)) {
        return CharacterEscape{UnicodeEscapeLength, ShiftJisOfCodePoint(*codePoint)};
    }
    if (const std::optional<CodePageEscape> escape = CodePageEscapeOf(text)) {
        return CharacterEscape{CodePageEscapeLength,
                               ShiftJisOfCodePageCharacter(escape->codePage, escape->code)};
    }
    return std::nullopt;
}

std::optional<std::string> DrawingTextToUtf8(std::string_view cp932) {
    std::string utf8;
    size_t run = 0; // where the characters not yet converted begin
    const auto convertRun = [&](size_t end) {
        const std::optional<std::string> converted =
            platform::Cp932ToUtf8(cp932.substr(run, end - run));
        utf8 += converted.value_or(std::string());
        return converted.has_value();
    };
    for (size_t at = 0; at < cp932.size();) {
        std::optional<NamedCharacter> named;
        if (cp932[at] == '\\') {
            named = UnicodeEscapeAsUtf8(cp932.substr(at));
            named = named ? named : CodePageEscapeAsUtf8(cp932.substr(at));
        }
        if (!named) {
            // The second byte of a double-byte character may be a backslash: it begins no escape.
            at += platform::IsCp932LeadByte(static_cast<unsigned char>(cp932[at])) ? 2 : 1;
            continue;
        }
        if (!convertRun(at)) {
            return std::nullopt;
        }
        utf8 += named->utf8;
        at += named->length;
        run = at;
    }
    if (!convertRun(cp932.size())) {
        return std::nullopt;
    }
    return utf8;
}

} // namespace exchange
