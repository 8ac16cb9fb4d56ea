#include "exchange/text/character_escapes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "exchange/text/exchange_text_converter.h"

namespace exchange {
namespace {

// Writers of R12 files escape every character beyond ASCII; the drawing gets it back in code
// page 932, or the full-width question mark, and never loses the text around it.
TEST(CharacterEscapes, EscapesBecomeTheirShiftJisCharacters) {
    const std::string Question = "\x81\x48";
    struct Case {
        std::string input;
        std::string narrow;
        std::string wide;
    };
    const Case cases[] = {
        {"\\U+0041B", "AB", "\x82\x60\x82\x61"},                      // ASCII
        {"\\U+3042\\U+3044", "\x82\xA0\x82\xA2", "\x82\xA0\x82\xA2"}, // kana
        {"\\U+6f22x", "\x8A\xBFx", "\x8A\xBF\x82\x98"},               // kanji, lower-case digits
        {"\\U+FF71", "\xB1", "\x83\x41"},                             // half-width katakana
        {"a\\U+00E9b", "a" + Question + "b", "\x82\x81" + Question + "\x82\x82"}, // not in CP932
        {"\\U+0000z", Question + "z", Question + "\x82\x9A"},               // no NUL in a text
        {"\\U+D800", Question, Question},                                   // a lone surrogate
        {"\\U+30G2", "\\U+30G2", ExchangeTextConverter::Widen("\\U+30G2")}, // broken: kept as text
        {"\\U+304", "\\U+304", ExchangeTextConverter::Widen("\\U+304")},    // cut short
        {"\\M+182A0", "\x82\xA0", "\x82\xA0"},                              // Japanese code page
        {"\\M+5D6D0", "\x92\x86", "\x92\x86"},                              // simplified Chinese
        {"\\M+2A4A4", "\x92\x86", "\x92\x86"},                              // traditional Chinese
        {"\\M+10041", Question, Question}, // no double-byte character
        {"\\M+9D6D0", "\\M+9D6D0", ExchangeTextConverter::Widen("\\M+9D6D0")}, // no such code page
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExchangeTextConverter::FromDxfText(c.input, true), c.narrow) << c.input;
        EXPECT_EQ(ExchangeTextConverter::FromDxfText(c.input, false), c.wide) << c.input;
    }
}

TEST(CharacterEscapes, CodePointsOutsideTheCodePageBecomeTheQuestionMark) {
    EXPECT_EQ(ShiftJisOfCodePoint(0x6F22), "\x8A\xBF");
    EXPECT_EQ(ShiftJisOfCodePoint(0x0E01), MissingCharacter); // Thai
    EXPECT_EQ(ShiftJisOfCodePoint(0x1F), MissingCharacter);
    EXPECT_FALSE(DecodeCharacterEscape("\\U+30"));
    EXPECT_FALSE(DecodeCharacterEscape("U+3042"));
    EXPECT_EQ(DecodeCharacterEscape("\\M+182A0rest")->length, 8u);
}

// A file name in the drawing's text turns into the file system's UTF-8: its code page 932
// characters, a backslash that is the second byte of one among them, and the escapes of the
// characters the code page lacks.
TEST(CharacterEscapes, DrawingTextsBecomeTheFileSystemsNames) {
    struct Case {
        std::string cp932;
        std::optional<std::string> utf8;
    };
    const Case cases[] = {
        {"plan_0001.BMP", "plan_0001.BMP"},
        {"\x90\x7D\x96\xCA_0001.BMP", "図面_0001.BMP"},
        {"C:\\\x95\x5C\\a.bmp", "C:\\表\\a.bmp"}, // 表: its second byte is a backslash
        {"caf\\U+00E9.bmp", "café.bmp"},
        {"\\U+D83D\\U+DE00.bmp", "\xF0\x9F\x98\x80.bmp"}, // a pair of UTF-16 halves
        {"\\M+1907D.bmp", "\xE5\x9B\xB3.bmp"},            // 図 of code page 932
        {"\\U+0000.bmp", "\\U+0000.bmp"},                 // no control character in a name
        {"\\U+D83D.bmp", "\\U+D83D.bmp"},                 // a lone half
        {"\\U+00G9\\Users", "\\U+00G9\\Users"},
        {"\x81", std::nullopt}, // a lead byte alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawingTextToUtf8(c.cp932), c.utf8) << c.cp932;
    }
}

} // namespace
} // namespace exchange
