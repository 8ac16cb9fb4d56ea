/*
 * Tests the text and number helpers that sit beside the group stream: tag lookup, hex, dates,
 * GUIDs, table names, case folding, escapes, lineweights and angles. Nothing here opens a file; a
 * helper gets a value and its result is compared, often row by row from a table. Several helpers
 * handle code page 932, where a character can take two bytes and the second can equal an ASCII
 * letter, a caret or a backslash. Those cases check that such a second byte is carried over and
 * never treated as a character of its own.
 */
#include "exchange/dwg/dxffile/dxf_stream.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <set>

using dwg::CDxfStream;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(CDxfStreamText, TagValuesAndWords) {
    // A tag's value runs from behind the tag to the next comma or to the end of the text. A tag
    // that is absent gives an empty value.
    EXPECT_EQ(CDxfStream::GetTagValue("G:5,H:1F,NOOUT", "H:"), "1F");
    EXPECT_EQ(CDxfStream::GetTagValue("G:5,H:1F", "H:"), "1F");
    EXPECT_EQ(CDxfStream::GetTagValue("G:5", "H:"), "");
    EXPECT_TRUE(CDxfStream::HasTag("G:70,NOOUT", "NOOUT"));
    EXPECT_FALSE(CDxfStream::HasTag("G:70", "NOOUT"));
}

TEST(CDxfStreamText, HexDecodingTakesPairsFromTheLeft) {
    struct Case {
        const char* hex;
        Bytes bytes;
        int count;
    };
    // With an odd count the first digit stands alone, so "ABC" is 0A BC. A bad first digit counts
    // as 0 ("G1" is 01) and a bad second digit makes the whole byte 0. A result of one zero byte
    // leaves the array empty while the count stays 1, as for "00", "1G" and "0"; a zero byte after
    // others is kept, as in "FF00".
    const Case cases[] = {
        {"ABC", {0x0A, 0xBC}, 2},
        {"00", {}, 1},
        {"1G", {}, 1},
        {"G1", {0x01}, 1},
        {"", {}, 0},
        {"0a1b", {0x0A, 0x1B}, 2},
        {"0", {}, 1},
        {"FF00", {0xFF, 0x00}, 2},
    };
    for (const Case& c : cases) {
        // The array starts with old content, which must be gone afterwards even for empty input.
        Bytes bytes = {9, 9, 9};
        EXPECT_EQ(CDxfStream::HexToByteArray(c.hex, bytes), c.count) << c.hex;
        EXPECT_EQ(bytes, c.bytes) << c.hex;
    }
    // The fixed buffer does receive the single zero byte that the array form drops, so the 9 is
    // overwritten.
    uint8_t zero[1] = {9};
    EXPECT_EQ(CDxfStream::HexToBuffer("1G", zero), 1);
    EXPECT_EQ(zero[0], 0x00) << "a bad second digit makes the byte 0";
    uint8_t buffer[2] = {};
    EXPECT_EQ(CDxfStream::HexToBuffer("112233", buffer), 2) << "never past the buffer";
    EXPECT_EQ(buffer[1], 0x22);
    EXPECT_EQ(CDxfStream::BytesToHex(Bytes{0x00, 0xAB, 0x7F}), "00AB7F");
}

TEST(CDxfStreamText, DatesConvertBothWays) {
    EXPECT_DOUBLE_EQ(CDxfStream::MillisecondsToDayFraction(43200000), 0.5);
    EXPECT_EQ(CDxfStream::DayFractionToMilliseconds(0.5), 43200000);
    // The samples run from midnight to the last millisecond of a day. Most fractions of 86400000
    // have no exact double, so the way back must not cut a result just below a whole number down
    // to the one before it.
    const int32_t samples[] = {0, 1, 999, 61001, 3600000, 45296789, 86399999};
    for (int32_t ms : samples) {
        EXPECT_EQ(CDxfStream::DayFractionToMilliseconds(CDxfStream::MillisecondsToDayFraction(ms)),
                  ms);
    }
    EXPECT_EQ(CDxfStream::DayFractionToMilliseconds(1e300), 0) << "no 32-bit form";
    const double today = CDxfStream::GetCurrentJulianDay();
    // The current day is a whole number without a time of day.
    EXPECT_EQ(today, std::floor(today));
    EXPECT_GT(today, 2460000.0); // after 2023
}

TEST(CDxfStreamText, GuidHasTheBracedForm) {
    const std::string guid = CDxfStream::NewGuidText();
    // X marks an upper-case hex digit; the braces and hyphens must match as they stand. A
    // lower-case digit fails.
    const std::string shape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    ASSERT_EQ(guid.size(), shape.size()) << guid;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool hex = std::isdigit(static_cast<unsigned char>(guid[i])) != 0 ||
                         (guid[i] >= 'A' && guid[i] <= 'F');
        EXPECT_TRUE(shape[i] == 'X' ? hex : guid[i] == shape[i]) << guid;
    }
}

TEST(CDxfStreamText, GuidsMadeInARowDiffer) {
    // The set drops duplicates, so a repeated GUID would make it smaller than 50.
    std::set<std::string> guids;
    for (int i = 0; i < 50; ++i) {
        guids.insert(CDxfStream::NewGuidText());
    }
    EXPECT_EQ(guids.size(), 50u);
}

TEST(CDxfStreamText, TableNamesFollowTheOutputVersion) {
    struct Case {
        int version;
        std::string name;
        std::string expected;
    };
    const std::string thirty(30, 'a');
    // Version 2 leaves a name alone. Versions 0 and 1 fold it to upper case and turn blanks,
    // points and an inner "*" into "_", while a leading "*" and the characters "|", "$" and "-"
    // stay. Version 0 also cuts to 26 bytes. After 25 letters a pair would take bytes 26 and 27,
    // so it is dropped whole; after 24 it fills the limit exactly and the "B" falls off.
    const Case cases[] = {
        {2, "Layer 1", "Layer 1"},
        {0, "Layer 1", "LAYER_1"},
        {1, "*Model_Space", "*MODEL_SPACE"},
        {1, "a*b|c$d-e.f", "A_B|C$D-E_F"},
        {0, thirty, std::string(26, 'A')},
        // A double-byte character and its second byte stay, even when the second byte is "a".
        {0, "\x82\x61x", "\x82\x61X"},
        // Half-width katakana and bytes 0xFD and up stay.
        {0, "\xB1\xFD", "\xB1\xFD"},
        // A double-byte character across the 26th byte is not split.
        {0, std::string(25, 'A') + "\x88\x9F", std::string(25, 'A')},
        {0, std::string(24, 'A') + "\x88\x9F" + "B", std::string(24, 'A') + "\x88\x9F"},
        {0, std::string(25, 'A') + "\x88", std::string(25, 'A')},
    };
    for (const Case& c : cases) {
        CDxfStream stream;
        stream.SetVersion(c.version);
        EXPECT_EQ(stream.MakeTableName(c.name), c.expected) << c.name;
    }
}

TEST(CDxfStreamText, CaseAndComparisonKeepDoubleByteCharacters) {
    EXPECT_EQ(CDxfStream::ToUpper("abc\x82\x61z"), "ABC\x82\x61Z");
    // The sign is the reverse of strcmp: 1 means that the first text sorts before the second, -1
    // that it sorts after. A text that is the beginning of the other counts as the smaller one, so
    // "ab" against "abc" gives 1.
    EXPECT_EQ(dwg::CompareNoCase("abc", "ABD"), 1);
    EXPECT_EQ(dwg::CompareNoCase("ABC", "abc"), 0);
    EXPECT_EQ(dwg::CompareNoCase("abd", "ABC"), -1);
    EXPECT_EQ(dwg::CompareNoCase("ab", "abc"), 1);
    EXPECT_EQ(dwg::CompareNoCase("\x82\x61", "\x82\x41"), -1) << "second bytes are not folded";
}

TEST(CDxfStreamText, CaretAndLineBreakEscapes) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // Escaping puts a blank behind each caret and unescaping takes it away again, so each row is
    // checked in both directions.
    const Case carets[] = {
        {"a^b", "a^ b"},
        {"^^", "^ ^ "},
        // The second byte of katakana "ta" is a caret byte; the character is left whole.
        {"\x83\x5E^", "\x83\x5E^ "},
    };
    for (const Case& c : carets) {
        EXPECT_EQ(CDxfStream::EscapeCaret(c.text), c.escaped) << c.text;
        EXPECT_EQ(CDxfStream::UnescapeCaret(c.escaped), c.text) << c.text;
    }
    // The 0x5E is a second byte here, so the blank behind it belongs to the text and must stay.
    EXPECT_EQ(CDxfStream::UnescapeCaret("\x83\x5E x"), "\x83\x5E x");
    EXPECT_EQ(CDxfStream::EscapeLineBreaks("a\r\nb"), "a^M^Jb");
    EXPECT_EQ(CDxfStream::UnescapeLineBreaks("a^M^Jb"), "a\r\nb");
    EXPECT_EQ(CDxfStream::UnescapeLineBreaks("\x83\x5EM"), "\x83\x5EM");
    // Digits turn into blanks, then trailing blanks and tabs are cut: "A1B2" with its blank and
    // tab becomes "A B", where only the inner blank is left.
    EXPECT_EQ(CDxfStream::DigitsToBlanks("*U12"), "*U");
    EXPECT_EQ(CDxfStream::DigitsToBlanks("A1B2 \t"), "A B");
}

TEST(CDxfStreamText, UnicodeEscapesBecomeCodePage932) {
    struct Case {
        std::string text;
        std::string decoded;
    };
    // An escape takes four characters behind the plus sign. In the last row all of "4Gzz" is used
    // up although the digits stop at "G", so just the "!" follows the replacement.
    const Case cases[] = {
        {"\\U+00B1", "\x81\x7D"},
        {"\\U+00B0", "\x81\x8B"},
        {"\\U+2205", "\x83\xD3"},
        {"\\U+0041", "A"},
        {"x\\U+3042y", "x\x82\xA0y"},     // hiragana a
        {"C:\\DATA", "C:\\DATA"},         // a backslash that starts no escape
        {"\\u+0041", "\\u+0041"},         // upper case only
        {"\x83\\U+0041", "\x83\\U+0041"}, // a second byte is never an escape
        {"\\U+00", "\\U+00"},             // too short: left as it is
        {"\\U+D800", "\x81\x48"},         // no code page form: full-width question mark
        {"\\U+4Gzz!", "\x81\x48!"},       // digits stop at the first non-digit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDxfStream::DecodeUnicodeEscapes(c.text), c.decoded) << c.text;
    }
}

// The texts of 2007 files: UTF-8 into code page 932, what the code page lacks as escapes.
TEST(CDxfStreamText, Utf8BecomesCodePage932WithEscapes) {
    // A character outside the basic plane becomes two escapes, one for each surrogate. Each byte
    // that is not valid UTF-8 gives its own U+FFFD, so a character cut after two bytes gives two.
    // The literal with 0xFF is split because "b" would otherwise be read as another hex digit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"}, // two kanji
        {"caf\xC3\xA9", "caf\\U+00E9"},                   // not in the code page
        {"\xE6\x97\xA5\xC3\xA9", "\x93\xFA\\U+00E9"},
        {"a\xF0\x9F\x98\x80", "a\\U+D83D\\U+DE00"}, // outside the basic plane
        {"a\xFF"
         "b",
         "a\\U+FFFDb"},                   // no UTF-8
        {"\xE6\x97", "\\U+FFFD\\U+FFFD"}, // cut short
    };
    for (const auto& [utf8, expected] : cases) {
        EXPECT_EQ(CDxfStream::Utf8ToCp932Escaped(utf8), expected) << utf8;
    }
}

TEST(CDxfStreamText, LineweightsByIndex) {
    // The indices 0 to 23 are real weights, with 211 as the last. By layer (-1), by block (-2) and
    // default (-3) are 29, 30 and 31. A number that is no known weight, such as 7, counts as by
    // layer.
    EXPECT_EQ(dwg::LineweightToIndex(211), 23);
    EXPECT_EQ(dwg::LineweightToIndex(7), 29);
    EXPECT_EQ(dwg::LineweightToIndex(-3), 31);
    EXPECT_EQ(dwg::LineweightToIndex(-1), 29);
    EXPECT_EQ(dwg::LineweightToIndex(-2), 30);
    // In the other direction an index without a weight gives the default, -3, not by layer.
    EXPECT_EQ(dwg::LineweightFromIndex(24), -3);
    EXPECT_EQ(dwg::LineweightFromIndex(32), -3);
    EXPECT_EQ(dwg::LineweightFromIndex(-1), -3);
    // The round trip holds only if no two of the 24 indices share a weight.
    for (int index = 0; index < 24; ++index) {
        EXPECT_EQ(dwg::LineweightToIndex(dwg::LineweightFromIndex(index)), index);
    }
}

TEST(CDxfStreamText, AnglesConvertByTheFixedFactors) {
    EXPECT_DOUBLE_EQ(dwg::RadiansToDegrees(std::numbers::pi), 180.0);
    EXPECT_DOUBLE_EQ(dwg::DegreesToRadians(90.0), std::numbers::pi / 2);
}

} // namespace
