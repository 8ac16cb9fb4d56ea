/*
 * Checks the text helpers for Shift-JIS: widening single bytes to double-byte characters,
 * converting to JIS codes, counting characters and formatting numbers. The code tables are
 * compared with independent conversions, the platform's code page 932 functions and iconv, by
 * going through UTF-8. The JIS table is then checked against the full-width table and SjisToJis,
 * so it relies on the tests before it.
 */
#include "engine/model/shift_jis_text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "platform/cp932.h"
#include "tests/support/comma_locale.h"

namespace model {
namespace {

// One iconv conversion of a whole text; nullopt when any part does not convert.
std::optional<std::string> Convert(const char* to, const char* from, const std::string& in) {
    // iconv_open reports failure as -1 cast to its handle type, not as null. The failure is
    // recorded with ADD_FAILURE because the fatal macros cannot be used in a function that returns
    // a value.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
        return std::nullopt;
    }
    // Generous room for the output, cut down to the bytes written once dstLeft is known.
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Closed before the result is examined, so that both ways out release the handle.
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || srcLeft != 0) {
        return std::nullopt;
    }
    out.resize(out.size() - dstLeft);
    return out;
}

// Lead byte first, as the characters stand in a text: 0x8260 becomes 82 60.
std::string Bytes(uint16_t code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

TEST(ShiftJisText, FullWidthOfPrintableAsciiMatchesTheCodePage) {
    for (int c = 0x20; c <= 0x7E; ++c) {
        SCOPED_TRACE(c);
        if (c == 0x22 || c == 0x27 || c == 0x5C || c == 0x60) {
            continue; // chosen forms below
        }
        // U+0021..U+007E have their full-width forms at U+FF01..U+FF5E; the space at U+3000.
        char32_t full = c == 0x20 ? U'\u3000' : static_cast<char32_t>(0xFF00 + c - 0x20);
        std::string utf8;
        if (full < 0x10000) {
            // Code points from U+0800 to U+FFFF take three bytes in UTF-8. For 'A', 0xFF00 + 0x41
            // - 0x20 = 0xFF21, which becomes EF BC A1.
            utf8 = {static_cast<char>(0xE0 | (full >> 12)),
                    static_cast<char>(0x80 | ((full >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (full & 0x3F))};
        }
        EXPECT_EQ(platform::Utf8ToCp932(utf8), Bytes(HalfWidthToFullWidth(c)));
    }
    const struct {
        uint8_t code;
        const char* utf8;
    } chosen[] = {{0x22, "\u201D"}, {0x27, "\u2019"}, {0x5C, "\uFFE5"}, {0x60, "\u2018"}};
    // These four are checked from the table towards UTF-8: the quotes become curly ones and 0x5C
    // the full-width yen sign.
    for (const auto& c : chosen) {
        EXPECT_EQ(platform::Cp932ToUtf8(Bytes(HalfWidthToFullWidth(c.code))), c.utf8) << c.code;
    }
}

TEST(ShiftJisText, FullWidthOfHalfWidthKatakanaMatchesTheCodePage) {
    const std::string expected =
        "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテト"
        "ナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
    std::string converted;
    for (int c = 0xA1; c <= 0xDF; ++c) {
        auto utf8 = platform::Cp932ToUtf8(Bytes(HalfWidthToFullWidth(c)));
        // Stops at a code that does not convert, since the next line reads the optional.
        ASSERT_TRUE(utf8) << c;
        converted += *utf8;
    }
    EXPECT_EQ(converted, expected);
}

TEST(ShiftJisText, FurtherCodesAndTheRest) {
    const std::string further = "→←↑↓゜±φ●○円年月日時分秒";
    std::string converted;
    for (int c : {0x1C, 0x1D, 0x1E, 0x1F, 0x7F, 0x80, 0x81, 0xEC, 0xED, 0xF1, 0xF2, 0xF3, 0xF4,
                  0xF5, 0xF6, 0xF7}) {
        converted += *platform::Cp932ToUtf8(Bytes(HalfWidthToFullWidth(c)));
    }
    EXPECT_EQ(converted, further);
    // Mostly the neighbours of the mapped ranges, such as 0x1B before 0x1C and 0xE0 after 0xDF.
    // Codes without a wide form give the full-width space, 0x8140.
    for (int c : {0x00, 0x1B, 0x82, 0xA0, 0xE0, 0xEB, 0xF0, 0xF8, 0xFF}) {
        EXPECT_EQ(HalfWidthToFullWidth(c), 0x8140) << c;
    }
}

TEST(ShiftJisText, SjisToJisMatchesTheCodePageOverTheDoubleByteRows) {
    int checked = 0;
    for (int lead = 0x81; lead <= 0xEA; ++lead) {
        // 0xA0 to 0xDF are not lead bytes; half-width katakana lie there. The trail byte 0x7F is
        // likewise unused.
        if (lead > 0x9F && lead < 0xE0) {
            continue;
        }
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const std::string sjis = Bytes(static_cast<uint16_t>((lead << 8) | trail));
            auto utf8 = platform::Cp932ToUtf8(sjis);
            // Characters with a second code elsewhere in the page have their JIS code there.
            if (!utf8 || platform::Utf8ToCp932(*utf8) != sjis) {
                continue;
            }
            auto euc = Convert("EUC-JP-MS", "UTF-8", *utf8);
            // Only two-byte results map directly to a JIS code; EUC writes characters of the
            // supplementary set with three bytes.
            if (!euc || euc->size() != 2) {
                continue;
            }
            // EUC is JIS with the high bit set in both bytes, so masking gives the code: A4 A2
            // becomes 0x2422.
            auto jis = static_cast<uint16_t>(
                ((static_cast<uint8_t>((*euc)[0]) << 8) | static_cast<uint8_t>((*euc)[1])) &
                0x7F7F);
            ASSERT_EQ(SjisToJis(lead, trail), jis) << std::hex << lead << " " << trail;
            ++checked;
        }
    }
    // Guards against the skips above emptying the test.
    EXPECT_GT(checked, 6900); // the JIS X 0208 characters and the vendor row 13
    EXPECT_EQ(SjisToJis(0x82, 0xA0), 0x2422);
    EXPECT_EQ(SjisToJis(0x81, 0x40), 0x2121);
}

TEST(ShiftJisText, JisTableFollowsTheFullWidthTable) {
    for (int c = 0; c <= 0xFF; ++c) {
        bool mapped = (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF);
        uint16_t full = HalfWidthToFullWidth(c);
        // The codes tested as further codes count as unmapped here: the JIS table gives them the
        // space, 0x2121, even though 0xF2 has a full-width form.
        uint16_t expected = mapped ? SjisToJis(full >> 8, full & 0xFF) : 0x2121;
        if (c == 0x60) {
            expected = 0x212E; // the full-width grave accent
        }
        EXPECT_EQ(HalfWidthToJis(c), expected) << c;
    }
    EXPECT_EQ(HalfWidthToJis(0x41), 0x2341);
    EXPECT_EQ(HalfWidthToJis(300), 0x2121);
    EXPECT_EQ(HalfWidthToJis(-1), 0x2121);
    EXPECT_EQ(HalfWidthToJis(0xF2), 0x2121);
    EXPECT_EQ(HalfWidthToFullWidth(0xF2), 0x944E);
}

TEST(ShiftJisText, ToFullWidthKeepsDoubleByteCharacters) {
    // A Latin letter, a digit and a half-width katakana each grow from one byte to two.
    EXPECT_EQ(ToFullWidth("\x41\x31\xB1"), "\x82\x60\x82\x50\x83\x41");
    EXPECT_EQ(ToFullWidth("a\x88\x9F!"), "\x82\x81\x88\x9F\x81\x49");
    EXPECT_EQ(ToFullWidth("\x93\xFA"), "\x93\xFA");
    EXPECT_EQ(ToFullWidth("x\x93"), "\x82\x98\x93"); // a cut-off character stays cut off
    EXPECT_EQ(ToFullWidth(""), "");
}

TEST(ShiftJisText, CountingAndWidthClasses) {
    const struct {
        std::string text;
        int single;
        int dbcs;
        int widthClass;
    } cases[] = {
        {"", 0, 0, 0},          {"abc", 3, 0, 0},      {"\x82\xA0\x82\xA2", 0, 2, 2},
        {"a\x82\xA0", 1, 1, 1}, {"\xB1\xB2", 2, 0, 0}, // half-width katakana are single-byte
        {"ab\x82", 2, 0, 1},                           // a lead byte before the end ends the walk
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DbcsCount count = CountDbcsChars(c.text);
        EXPECT_EQ(count.singleByte, c.single);
        EXPECT_EQ(count.doubleByte, c.dbcs);
        EXPECT_EQ(count.Total(), c.single + c.dbcs);
        EXPECT_EQ(ClassifyTextWidth(c.text), c.widthClass);
    }
}

TEST(ShiftJisText, FormatReal3TrimmedIgnoresTheLocale) {
    test_support::ScopedCommaLocale comma;
    // Without an active comma locale the test would pass without proving anything.
    ASSERT_TRUE(comma.Active());
    const struct {
        double value;
        const char* text;
    } cases[] = {{10, "10"},     {100, "100"},        {1.5, "1.5"},
                 {0, "0"},       {2.125, "2.125"},    {-0.0004, "-0"},
                 {1000, "1000"}, {12.3456, "12.346"}, {-7.25, "-7.25"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatReal3Trimmed(c.value), c.text) << c.value;
    }
}

TEST(ShiftJisText, SpacesAndSwaps) {
    EXPECT_EQ(MakeSpaces(3), "   ");
    EXPECT_EQ(MakeSpaces(0), "");
    EXPECT_EQ(MakeSpaces(-4), "");
    // Long requests are capped at 259 spaces, and a negative count gives an empty text.
    EXPECT_EQ(MakeSpaces(1000).size(), 259u);
    double a = 1;
    double b = 2;
    SwapDoubles(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

} // namespace
} // namespace model
