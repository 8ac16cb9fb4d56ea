/*
 * Turns text of a file's code page into code page 932, with UTF-8 as the step between. A
 * CodePageText made by name or number looks its page up in CodePages and opens an iconv
 * conversion; a lookup or open that fails leaves an object that keeps the bytes. ToCp932 runs
 * CodePageToUtf8 where needed and hands the result to Utf8ToCp932Escaped. Copies of a CodePageText
 * share one open conversion and its state, so they must not convert on two threads at once.
 */
#include "exchange/text/code_page_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <iconv.h>
#include <optional>

#include "exchange/text/character_escapes.h"
#include "platform/cp932.h"

namespace exchange {
namespace {

struct NamedCodePage {
    std::string_view dxfName; // lower case
    // 0 marks a page that has a header name but no number, such as dos720; FromDwgNumber passes
    // over it.
    int dwgNumber;
    const char* iconvName; // null: the bytes are kept
};

// The code pages of DXF and DWG files by their header name and number.
constexpr std::array<NamedCodePage, 45> CodePages = {{
    {"ascii", 1, nullptr},           {"iso8859-1", 2, "ISO-8859-1"}, {"iso8859-2", 3, "ISO-8859-2"},
    {"iso8859-3", 4, "ISO-8859-3"},  {"iso8859-4", 5, "ISO-8859-4"}, {"iso8859-5", 6, "ISO-8859-5"},
    {"iso8859-6", 7, "ISO-8859-6"},  {"iso8859-7", 8, "ISO-8859-7"}, {"iso8859-8", 9, "ISO-8859-8"},
    {"iso8859-9", 10, "ISO-8859-9"}, {"dos437", 11, "CP437"},        {"dos850", 12, "CP850"},
    {"dos852", 13, "CP852"},         {"dos855", 14, "CP855"},        {"dos857", 15, "CP857"},
    {"dos860", 16, "CP860"},         {"dos861", 17, "CP861"},        {"dos863", 18, "CP863"},
    {"dos864", 19, "CP864"},         {"dos865", 20, "CP865"},        {"dos869", 21, "CP869"},
    {"dos932", 22, nullptr},         {"mac-roman", 23, "MACINTOSH"}, {"big5", 24, "BIG5"},
    {"ksc5601", 25, "CP949"},        {"johab", 26, "JOHAB"},         {"dos866", 27, "CP866"},
    {"ansi_1250", 28, "CP1250"},     {"ansi_1251", 29, "CP1251"},    {"ansi_1252", 30, "CP1252"},
    {"gb2312", 31, "GB2312"},        {"ansi_1253", 32, "CP1253"},    {"ansi_1254", 33, "CP1254"},
    {"ansi_1255", 34, "CP1255"},     {"ansi_1256", 35, "CP1256"},    {"ansi_1257", 36, "CP1257"},
    {"ansi_874", 37, "CP874"},       {"ansi_932", 38, nullptr},      {"ansi_936", 39, "CP936"},
    {"ansi_949", 40, "CP949"},       {"ansi_950", 41, "CP950"},      {"ansi_1361", 42, "JOHAB"},
    {"ansi_1258", 44, "CP1258"},     {"dos720", 0, "CP720"},         {"dos737", 0, "CP737"},
}};

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The code point of the UTF-8 character at i and its length; a byte that starts no valid
// character counts as one byte of U+FFFD.
std::pair<uint32_t, size_t> NextUtf8(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || i + length > text.size()) {
        // One byte is consumed even on failure, so the callers' loops go forward and can pick up
        // again at the next valid character.
        return {0xFFFD, 1};
    }
    // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or
    // four bytes. E2 88 85 starts as 0x2, becomes 0x88 and ends as 0x2205.
    uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return {0xFFFD, 1};
        }
        point = (point << 6) | (next & 0x3F);
    }
    return {point, length};
}

// Writes the unit as four digits from the top one down, so 0xE9 gives "\U+00E9". Bits above the
// low 16 are lost, which is why larger code points have to be split first.
std::string EscapeOfCodeUnit(uint32_t unit) {
    constexpr std::string_view Digits = "0123456789ABCDEF";
    std::string escape = "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) {
        escape += Digits[(unit >> shift) & 0xF];
    }
    return escape;
}

// The text in UTF-8; a byte sequence the code page does not define becomes U+FFFD, and the
// conversion goes on after its first byte.
std::string CodePageToUtf8(iconv_t cd, std::string_view text) {
    std::string out;
    // The conversion is shared and may still hold state from an earlier text; a call without
    // buffers puts it back to its start.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(text.data());
    size_t srcLeft = text.size();
    std::array<char, 256> buffer{};
    while (srcLeft > 0) {
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        const size_t result = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const int error = result == static_cast<size_t>(-1) ? errno : 0;
        out.append(buffer.data(), static_cast<size_t>(dst - buffer.data()));
        // EILSEQ is a bad sequence, EINVAL one cut off by the end of the text. iconv leaves src at
        // its first byte in both cases, so stepping over that byte keeps the loop moving.
        if (error == EILSEQ || error == EINVAL) {
            out += "\xEF\xBF\xBD";
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else if (error != 0 && error != E2BIG) {
            // E2BIG only means that the buffer is full, and the loop goes on with it emptied;
            // another error ends the conversion with the text gained so far.
            break;
        }
    }
    return out;
}

} // namespace

CodePageText CodePageText::FromIconvName(const char* iconvName) {
    CodePageText codePage;
    if (iconvName == nullptr) {
        return codePage;
    }
    iconv_t cd = iconv_open("UTF-8", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return codePage;
    }
    codePage.m_iconv = std::shared_ptr<void>(cd, [](void* open) { iconv_close(open); });
    return codePage;
}

CodePageText CodePageText::FromDxfName(std::string_view name) {
    const std::string lower = Lower(name);
    const auto found =
        std::find_if(CodePages.begin(), CodePages.end(),
                     [&](const NamedCodePage& page) { return page.dxfName == lower; });
    return FromIconvName(found != CodePages.end() ? found->iconvName : nullptr);
}

CodePageText CodePageText::FromDwgNumber(int number) {
    const auto found =
        std::find_if(CodePages.begin(), CodePages.end(), [&](const NamedCodePage& page) {
            // Without the test for 0, a header number of 0 would pick dos720, the first entry
            // without a number.
            return page.dwgNumber != 0 && page.dwgNumber == number;
        });
    return FromIconvName(found != CodePages.end() ? found->iconvName : nullptr);
}

CodePageText CodePageText::Utf8() {
    CodePageText codePage;
    codePage.m_utf8 = true;
    return codePage;
}

std::string CodePageText::ToCp932(std::string_view text) const {
    if (KeepsBytes() || IsAscii(text)) {
        return std::string(text);
    }
    if (m_utf8) {
        return Utf8ToCp932Escaped(text);
    }
    return Utf8ToCp932Escaped(CodePageToUtf8(static_cast<iconv_t>(m_iconv.get()), text));
}

bool IsUtf8DxfVersion(std::string_view acadVersion) {
    if (acadVersion.size() < 6 || !acadVersion.starts_with("AC") ||
        !std::all_of(acadVersion.begin() + 2, acadVersion.begin() + 6,
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // Both sides are four digits here, so the order of the strings is the order of the numbers:
    // "1015" is below "1021", "1032" is not.
    return acadVersion.substr(2, 4) >= "1021";
}

std::string Utf8ToShiftJis(std::string_view utf8, size_t maxBytes) {
    // The quick way converts the whole text at once; a character without a match or a result over
    // maxBytes leads to the loop below.
    if (std::optional<std::string> whole = platform::Utf8ToCp932(utf8);
        whole && whole->size() <= maxBytes) {
        return *whole;
    }
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto [point, length] = NextUtf8(utf8, i);
        const std::string character = ShiftJisOfCodePoint(point);
        // Tested before the append, so a two-byte character is left out whole: with maxBytes 5,
        // three of them give 4 bytes.
        if (out.size() + character.size() > maxBytes) {
            break;
        }
        out += character;
        i += length;
    }
    return out;
}

std::string Utf8ToCp932Escaped(std::string_view text) {
    if (IsAscii(text)) {
        return std::string(text);
    }
    if (std::optional<std::string> whole = platform::Utf8ToCp932(text)) {
        return *whole;
    }
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto [point, length] = NextUtf8(text, i);
        // The original bytes are converted, not point, so a byte that is no UTF-8 fails here and
        // ends as the escape of U+FFFD.
        const std::optional<std::string> one = platform::Utf8ToCp932(text.substr(i, length));
        if (one) {
            out += *one;
        } else if (const std::optional<std::string_view> standIn = StandInShiftJis(point)) {
            out += *standIn;
        } else if (point > 0xFFFF) {
            // Outside the basic plane: the escape of each half of its UTF-16 pair.
            const uint32_t offset = point - 0x10000;
            // U+1F600 has offset 0xF600: 0x3D above the low ten bits and 0x200 in them, so it
            // becomes "\U+D83D\U+DE00".
            out += EscapeOfCodeUnit(0xD800 + (offset >> 10)) +
                   EscapeOfCodeUnit(0xDC00 + (offset & 0x3FF));
        } else {
            out += EscapeOfCodeUnit(point);
        }
        i += length;
    }
    return out;
}

} // namespace exchange
