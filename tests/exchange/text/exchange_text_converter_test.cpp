/*
 * Checks the conversions between code page 932 text and DXF text, then a few geometry and rounding
 * helpers of the same class. The lead-byte test and the WideCode table come first, because the
 * wide results expected later are built from the same codes. Where possible the expected value
 * comes from an independent side, such as platform::Cp932ToUtf8 or another conversion that must
 * undo the first. The double-byte constants and the list of characters are shared by the tables
 * and loops that follow.
 */
#include "exchange/text/exchange_text_converter.h"

#include "platform/cp932.h"
#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace exchange {
namespace {

using Converter = ExchangeTextConverter;

// Writes the code with its high byte first, as it stands in the text: 0x8260 becomes the bytes 82
// 60.
std::string Code(uint16_t code) {
    return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::string Repeat(std::string_view unit, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += unit;
    }
    return out;
}

// Every double-byte character of code page 932 whose lead byte the exchange code also takes.
std::vector<std::string> ExchangeDoubleByteCharacters() {
    std::vector<std::string> characters;
    for (int lead = 0x80; lead <= 0xEF; ++lead) {
        // Both sides must take the lead byte, because the exchange ranges differ from those of
        // code page 932.
        if (!IsExchangeLeadByte(lead) || !platform::IsCp932LeadByte(lead)) {
            continue;
        }
        for (int second = 0x40; second <= 0xFC; ++second) {
            std::string c{static_cast<char>(lead), static_cast<char>(second)};
            // Pairs without an assigned character have no UTF-8 form and are left out.
            if (platform::Cp932ToUtf8(c)) {
                characters.push_back(c);
            }
        }
    }
    return characters;
}

// Its second byte, 0x9F, is itself an exchange lead byte, so a conversion that loses its place in
// the text gives a visibly wrong result.
const std::string Kanji = "\x88\x9F";  // a kanji of code page 932
const std::string Phi = "\x83\xD3";    // the diameter sign
const std::string Degree = "\x81\x8B"; // degree sign
const std::string PlusMinus = "\x81\x7D";
// Also the expected result for character codes that have no character, such as %%300.
const std::string FullSpace = "\x81\x40";

TEST(ExchangeTextConverter, LeadBytesAreTheExchangeRangesNotCodePage932) {
    struct Case {
        unsigned char byte;
        bool exchange;
    };
    // The bytes sit on both sides of the range borders: 0x9F is a lead byte and 0xA0 is not, 0xEF
    // is and 0xF0 is not, 0xFC is and 0xFD is not.
    const Case cases[] = {{0x7F, false}, {0x80, true}, {0x81, true}, {0x9F, true},  {0xA0, false},
                          {0xDF, false}, {0xE0, true}, {0xEF, true}, {0xF0, false}, {0xF9, false},
                          {0xFA, true},  {0xFC, true}, {0xFD, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsExchangeLeadByte(c.byte), c.exchange) << std::hex << int(c.byte);
    }
}

TEST(ExchangeTextConverter, WideCodeOfAsciiIsItsFullWidthFormInCodePage932) {
    for (int b = 0x21; b <= 0x7E; ++b) {
        // The quotation mark, apostrophe, backslash and grave accent have table entries of their
        // own, checked in WideCodeSpecialEntries.
        if (b == 0x22 || b == 0x27 || b == 0x5C || b == 0x60) {
            continue;
        }
        // Full-width forms follow ASCII order from U+FF01 for the exclamation mark, so A (0x41) is
        // U+FF21. The lines below encode that as three UTF-8 bytes, EF BC A1.
        char32_t expected = 0xFF00 + static_cast<char32_t>(b - 0x20);
        std::string utf8 = {static_cast<char>(0xE0 | (expected >> 12)),
                            static_cast<char>(0x80 | ((expected >> 6) & 0x3F)),
                            static_cast<char>(0x80 | (expected & 0x3F))};
        EXPECT_EQ(platform::Cp932ToUtf8(Code(Converter::WideCode(b))), utf8) << std::hex << b;
    }
}

TEST(ExchangeTextConverter, WideCodeOfHalfWidthKatakanaIsItsFullWidthForm) {
    const std::string fullWidth =
        "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテ"
        "トナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";
    // 61 characters of three UTF-8 bytes each. The loop relies on this to cut out the character
    // for byte b at 3 * (b - 0xA1); 0xB1 is entry 16.
    ASSERT_EQ(fullWidth.size(), 3u * (0xDD - 0xA1 + 1));
    for (int b = 0xA1; b <= 0xDD; ++b) {
        EXPECT_EQ(platform::Cp932ToUtf8(Code(Converter::WideCode(b))),
                  fullWidth.substr(3 * (b - 0xA1), 3))
            << std::hex << b;
    }
}

TEST(ExchangeTextConverter, WideCodeSpecialEntries) {
    // Bytes without a character of their own give 0x8140, the full-width space. 0x80 and 0x81 give
    // the same codes as PlusMinus and Phi, which is why %%129 decodes to the diameter sign further
    // down.
    const std::pair<int, uint16_t> cases[] = {
        {0x00, 0x8140}, {0x1B, 0x8140}, {0x1C, 0x81A8}, {0x1D, 0x81A9}, {0x1E, 0x81AA},
        {0x1F, 0x81AB}, {0x20, 0x8140}, {0x22, 0x8168}, {0x27, 0x8166}, {0x5C, 0x818F},
        {0x60, 0x8165}, {0x7F, 0x814B}, {0x80, 0x817D}, {0x81, 0x83D3}, {0x82, 0x8140},
        {0xA0, 0x8140}, {0xA1, 0x8142}, {0xA6, 0x8392}, {0xB1, 0x8341}, {0xDD, 0x8393},
        {0xDE, 0x814A}, {0xDF, 0x814B}, {0xE0, 0x8140}, {0xEB, 0x8140}, {0xEC, 0x819C},
        {0xED, 0x819B}, {0xEE, 0x8140}, {0xF0, 0x8140}, {0xF1, 0x897E}, {0xF2, 0x944E},
        {0xF3, 0x8C8E}, {0xF4, 0x93FA}, {0xF5, 0x8E9E}, {0xF6, 0x95AA}, {0xF7, 0x9562},
        {0xF8, 0x8140}, {0xFF, 0x8140}};
    for (auto [byte, code] : cases) {
        EXPECT_EQ(Converter::WideCode(byte), code) << std::hex << byte;
    }
}

TEST(ExchangeTextConverter, EveryWideCodeIsOneValidDoubleByteCharacter) {
    for (int b = 0; b <= 0xFF; ++b) {
        uint16_t code = Converter::WideCode(b);
        // Fatal, so that the code is decoded only when both sides accept its first byte.
        ASSERT_TRUE(IsExchangeLeadByte(code >> 8) && platform::IsCp932LeadByte(code >> 8)) << b;
        auto utf8 = platform::Cp932ToUtf8(Code(code));
        ASSERT_TRUE(utf8.has_value()) << b;
        // Signs such as plus-minus take two bytes in UTF-8, kana and full-width forms three.
        EXPECT_TRUE(utf8->size() == 2 || utf8->size() == 3) << b;
    }
}

TEST(ExchangeTextConverter, ToDxfTextForms) {
    struct Case {
        std::string input;
        std::string copy;
        std::string folded;
        std::string ascii;
        bool doubleByte;
    };
    const std::string fullAB1 = "\x82\x60\x82\x61\x82\x50";
    // A percent sign becomes %%%, since a plain one could start a control code; tab and ^ become
    // an underscore, and NUL ends the text. Folding turns full-width forms back into ASCII and the
    // degree, plus-minus and diameter signs into %%d, %%p and %%c. The ASCII form also replaces
    // whatever is left, one underscore for a whole kanji. A lead byte at the end of the text still
    // counts as double-byte.
    const Case cases[] = {
        {"50%", "50%%%", "50%%%", "50%%%", false},
        {"a\tb^c", "a_b_c", "a_b_c", "a_b_c", false},
        {"\xB1\xB2", "\xB1\xB2", "\xB1\xB2", "__", false},
        {"\x7F", "\x7F", "\x7F", "_", false},
        {"\xF5\xFF", "__", "__", "__", false},
        {Kanji, Kanji, Kanji, "_", true},
        {fullAB1, fullAB1, "AB1", "AB1", true},
        {Degree + PlusMinus + Phi, Degree + PlusMinus + Phi, "%%d%%p%%c", "%%d%%p%%c", true},
        {"\x81\x93", "\x81\x93", "%%%", "%%%", true},
        {"\x81\x41", "\x81\x41", "\x81\x41", "_", true},
        {"x\x88", "x\x88", "x\x88", "x_", true},
        {std::string("ab\0cd", 5), "ab", "ab", "ab", false},
    };
    for (const Case& c : cases) {
        // The flag starts out as the opposite of the expected value, so the call passes only if it
        // writes the flag both when it is true and when it is false.
        bool flag = !c.doubleByte;
        EXPECT_EQ(Converter::ToDxfText(c.input, &flag), c.copy) << c.input;
        EXPECT_EQ(flag, c.doubleByte) << c.input;
        flag = !c.doubleByte;
        EXPECT_EQ(Converter::ToDxfTextFolded(c.input, &flag), c.folded) << c.input;
        EXPECT_EQ(flag, c.doubleByte) << c.input;
        flag = !c.doubleByte;
        EXPECT_EQ(Converter::ToDxfTextAscii(c.input, &flag), c.ascii) << c.input;
        EXPECT_EQ(flag, c.doubleByte) << c.input;
    }
}

TEST(ExchangeTextConverter, FoldingUndoesWideningOfEveryAsciiCharacter) {
    for (int b = 0x20; b <= 0x7E; ++b) {
        std::string ascii(1, static_cast<char>(b));
        // Compared with ToDxfText and not with the plain character, because % is written as %%%
        // and ^ as an underscore in either way.
        EXPECT_EQ(Converter::ToDxfTextFolded(Converter::Widen(ascii)), Converter::ToDxfText(ascii))
            << ascii;
    }
}

TEST(ExchangeTextConverter, AsciiTextRoundTripsThroughDxfText) {
    std::string printable;
    for (int b = 0x20; b <= 0x7E; ++b) {
        // ^ turns into an underscore on the way out and cannot be recovered, so it has no place in
        // a round trip.
        if (b != '^') {
            printable += static_cast<char>(b);
        }
    }
    std::string dxf = Converter::ToDxfText(printable);
    EXPECT_EQ(Converter::FromDxfText(dxf, true), printable);
    EXPECT_EQ(Converter::FromDxfText(dxf, false), Converter::Widen(printable));
}

// Whole code ranges: no conversion splits or alters a double-byte character, even one whose
// second byte is a backslash or lies in the lead-byte range.
TEST(ExchangeTextConverter, DoubleByteCharactersPassEveryConversionWhole) {
    std::vector<std::string> characters = ExchangeDoubleByteCharacters();
    // Without this check an almost empty list would let the loop below pass with hardly anything
    // tested.
    ASSERT_GT(characters.size(), 7000u);
    for (const std::string& c : characters) {
        bool flag = false;
        // The added percent sign shows that the conversion is in step again right after the
        // character.
        ASSERT_EQ(Converter::ToDxfText(c + "%", &flag), c + "%%%") << std::hex << c;
        EXPECT_TRUE(flag);
        std::string ascii = Converter::ToDxfTextAscii(c);
        EXPECT_TRUE(ascii == "_" || ascii.size() == 1 || ascii.substr(0, 2) == "%%") << c;
        // When the second byte of c is 0x5C, the bytes read like a \U+00B0 escape. They must stay
        // as text, since that backslash belongs to the character.
        ASSERT_EQ(Converter::FromDxfText(c + "U+00B0", true), c + "U+00B0") << c;
        ASSERT_EQ(Converter::FromDxfText(c + "a", false), c + Code(Converter::WideCode('a')));
        flag = false;
        ASSERT_EQ(Converter::NormalizeEscapes(c + "%%d", true, &flag), c + "%%d") << c;
        EXPECT_TRUE(flag);
        ASSERT_EQ(Converter::Widen(c), c);
        ASSERT_EQ(Converter::CharCount(c + c), 2);
        // Three bytes end in the middle of the second character, so just the first remains.
        ASSERT_EQ(Converter::LeftBytes(c + c, 3), c);
    }
}

TEST(ExchangeTextConverter, FromDxfTextDecodesCodesAndEscapes) {
    struct Case {
        std::string input;
        std::string narrow;
        std::string wide;
    };
    const std::string wide2 = "\x82\x51";
    const std::string wide5 = "\x82\x54";
    // A number after %% is a character code: 065 gives A, and anything above 255 the full-width
    // space. Unknown codes vanish together with the whole character after %%, even a kanji.
    // Malformed escapes stay as text. A blank after the full-width slash 81 5E is dropped. In the
    // row that starts with a lone 0x81, that byte takes the first % as its partner, so the rest is
    // plain text and not a degree sign.
    const Case cases[] = {
        {"%%c25", Phi + "25", Phi + wide2 + wide5},
        {"%%C", Phi, Phi},
        {"%%d%%D", Degree + Degree, Degree + Degree},
        {"%%p%%P", PlusMinus + PlusMinus, PlusMinus + PlusMinus},
        {"%%%", "%", "\x81\x93"},
        {"%%065", "A", "\x82\x60"},
        {"%%300", FullSpace, FullSpace},
        {"%%99999999999999999999", FullSpace, FullSpace},
        {"%%0", "", FullSpace},
        {"%%129", Phi, Phi},
        {"%%x", "", ""},
        {"%%u%%o", "", ""},
        {"%%" + Kanji + "a", "a", "\x82\x81"},
        {"a%%", "a", "\x82\x81"},
        {"a%b", "a%b", "\x82\x81\x81\x93\x82\x82"},
        {"25\\U+00B0", "25" + Degree, wide2 + wide5 + Degree},
        {"\\U+2205", Phi, Phi},
        {"\\U+00B1", PlusMinus, PlusMinus},
        {"\\M+10B1", PlusMinus, PlusMinus},
        {"\\U+0041x", "Ax", "\x82\x60\x82\x98"},
        {"\\U+ZZZZ", "\\U+ZZZZ", Converter::Widen("\\U+ZZZZ")},
        {"\\P", "\\P", "\x81\x8F\x82\x6F"},
        {"a\\U+00B", "a\\U+00B", Converter::Widen("a\\U+00B")},
        {"\\U+000" + Kanji, "\\U+000" + Kanji, Converter::Widen("\\U+000") + Kanji},
        {"\\U+00" + Kanji + "x", "\\U+00" + Kanji + "x",
         Converter::Widen("\\U+00") + Kanji + "\x82\x98"},
        {"\x81\x5E a",
         "\x81\x5E"
         "a",
         "\x81\x5E\x82\x81"},
        {"\x81\x5E"
         "a",
         "\x81\x5E"
         "a",
         "\x81\x5E\x82\x81"},
        {"\x81%%d", "\x81%%d", "\x81%\x81\x93\x82\x84"},
        {"a\x88", "a\x88", "\x82\x81\x88"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Converter::FromDxfText(c.input, true), c.narrow) << c.input;
        EXPECT_EQ(Converter::FromDxfText(c.input, false), c.wide) << c.input;
    }
}

TEST(ExchangeTextConverter, OutputStopsAfterTheStepThatPasses255Bytes) {
    // The length is checked after each step, so output stops at the first size above 255. Narrow
    // steps add one byte and reach 256; wide steps add two and go from 254 to 256.
    EXPECT_EQ(Converter::FromDxfText(Repeat("a", 300), true).size(), 256u);
    EXPECT_EQ(Converter::FromDxfText(Repeat("a", 300), false).size(), 256u);
    // 255 bytes do not yet pass the limit, so one more step runs and adds its result whole: two
    // bytes for the kanji here, seven for the escape below. The letters after it are lost.
    EXPECT_EQ(Converter::FromDxfText(Repeat("a", 255) + Kanji + "bbb", true),
              Repeat("a", 255) + Kanji);
    EXPECT_EQ(Converter::NormalizeEscapesWith(Repeat("a", 255) + "\\U+00B0bbb", true),
              Repeat("a", 255) + "\\U+00B0");
}

TEST(ExchangeTextConverter, NormalizeEscapesKeepsEscapesAndControlCodes) {
    struct Case {
        std::string input;
        std::string narrow;
        std::string wide;
    };
    // Unlike FromDxfText, this keeps valid escapes and the codes d, c, p, % and u as they are, in
    // half-width even when the rest is widened. Numeric codes are still decoded and %%o is
    // removed. An escape cut short by the end of the text is dropped, so AB\U+12 leaves AB.
    const Case cases[] = {
        {"45\\U+00B0", "45\\U+00B0", "\x82\x53\x82\x54\\U+00B0"},
        {"%%d%%c%%p%%%%%u%%U", "%%d%%c%%p%%%%%u%%U", "%%d%%c%%p%%%%%u%%U"},
        {"a%%ob", "ab", "\x82\x81\x82\x82"},
        {"%%065", "A", "\x82\x60"},
        {"%%97", "a", "\x82\x81"},
        {"%%300", FullSpace, FullSpace},
        {"AB\\U+12", "AB", "\x82\x60\x82\x61"},
        {"\\U+000" + Kanji, "\\U+000" + Kanji, Converter::Widen("\\U+000") + Kanji},
        {"\x81\x5E b",
         "\x81\x5E"
         "b",
         "\x81\x5E\x82\x82"},
        {"a" + Kanji.substr(0, 1), "a" + Kanji.substr(0, 1), "\x82\x81" + Kanji.substr(0, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Converter::NormalizeEscapesWith(c.input, true), c.narrow) << c.input;
        EXPECT_EQ(Converter::NormalizeEscapesWith(c.input, false), c.wide) << c.input;
    }
}

TEST(ExchangeTextConverter, NormalizeEscapesOnlyEverSetsTheDoubleByteFlag) {
    bool flag = false;
    Converter::NormalizeEscapes("abc", true, &flag);
    EXPECT_FALSE(flag);
    Converter::NormalizeEscapes("a" + Kanji, true, &flag);
    EXPECT_TRUE(flag);
    // Plain text leaves a flag that is already true alone, so one flag can collect the answer over
    // several texts. The caller has to clear it first, whereas the ToDxfText family writes it on
    // each call.
    Converter::NormalizeEscapes("abc", true, &flag);
    EXPECT_TRUE(flag);
}

TEST(ExchangeTextConverter, LeftBytesNeverSplitsACharacter) {
    const std::string equals = "\x81\x81"; // second byte in the lead-byte range
    struct Case {
        std::string text;
        int limit;
        std::string expected;
    };
    // A limit inside a character leaves that character out, and a limit of zero or less gives an
    // empty text. A lead byte without a partner counts as one byte, and NUL ends the text before
    // the limit does.
    const Case cases[] = {
        {Kanji + Kanji, 3, Kanji}, {Kanji + Kanji, 4, Kanji + Kanji},
        {Kanji + Kanji, 1, ""},    {Kanji, 0, ""},
        {Kanji, -5, ""},           {"a" + Kanji, 2, "a"},
        {equals + "B", 2, equals}, {equals + "B", 3, equals + "B"},
        {"abc", 10, "abc"},        {"a\x88", 1, "a"},
        {"a\x88", 3, "a\x88"},     {std::string("ab\0cd", 5), 4, "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Converter::LeftBytes(c.text, c.limit), c.expected) << c.text << " " << c.limit;
    }
}

TEST(ExchangeTextConverter, CharCountCountsDoubleByteCharactersOnce) {
    EXPECT_EQ(Converter::CharCount(Kanji + Kanji + Kanji + "ab"), 5);
    // A lead byte at the end has no partner and counts as one character.
    EXPECT_EQ(Converter::CharCount("a\x88"), 2);
    EXPECT_EQ(Converter::CharCount(""), 0);
}

TEST(ExchangeTextConverter, WidenReplacesSingleBytesOnly) {
    EXPECT_EQ(Converter::Widen("A1"), "\x82\x60\x82\x50");
    EXPECT_EQ(Converter::Widen("A" + Kanji + "\xB1"), "\x82\x60" + Kanji + "\x83\x41");
    // A lead byte without a partner is passed on unchanged, not replaced by a wide code.
    EXPECT_EQ(Converter::Widen("A\x88"), "\x82\x60\x88");
}

TEST(ExchangeTextConverter, VectorAngle) {
    struct Case {
        double x1, y1, x2, y2;
        int status;
        double length;
        double degrees;
        double radians;
    };
    const double pi = std::numbers::pi;
    // Angles run from 0 up to 360 degrees, so straight down is 270 and not -90. The row from (1,1)
    // to (4,5) has sides 3 and 4, hence length 5. Equal points give status 1 with length and angle
    // 0.
    const Case cases[] = {
        {0, 0, 0, -1, 0, 1, 270, 1.5 * pi},
        {0, 0, 0, 0, 1, 0, 0, 0},
        {0, 0, -1, 0, 0, 1, 180, pi},
        {1, 1, 4, 5, 0, 5, 53.13010235415598, 0.9272952180016122},
        {2, 2, 1, 1, 0, std::sqrt(2.0), 225, 1.25 * pi},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that both outputs are written even when the status is 1.
        double length = -1;
        double angle = -1;
        EXPECT_EQ(Converter::VectorAngleDegrees(c.x1, c.y1, c.x2, c.y2, length, angle), c.status);
        EXPECT_NEAR(length, c.length, 1e-12);
        EXPECT_NEAR(angle, c.degrees, 1e-9);
        EXPECT_NEAR(Converter::VectorAngleRadians(c.x1, c.y1, c.x2, c.y2), c.radians, 1e-12);
    }
}

TEST(ExchangeTextConverter, FootOfPerpendicular) {
    double fx = 0;
    double fy = 0;
    // The first two points define the line and the third is projected onto it: (0.5,3) falls on y
    // = 1 at (0.5,1).
    EXPECT_EQ(Converter::FootOfPerpendicular(0, 1, 1, 1, 0.5, 3, fx, fy), 0);
    EXPECT_DOUBLE_EQ(fx, 0.5);
    EXPECT_DOUBLE_EQ(fy, 1.0);
    // A vertical line, where working with a slope would divide by zero.
    EXPECT_EQ(Converter::FootOfPerpendicular(2, 0, 2, 5, 7, 3, fx, fy), 0);
    EXPECT_DOUBLE_EQ(fx, 2.0);
    EXPECT_DOUBLE_EQ(fy, 3.0);
    // Two equal points define no line: the status is 1 and the outputs keep their old values,
    // unlike in VectorAngleDegrees, which sets them to 0.
    fx = fy = 42;
    EXPECT_EQ(Converter::FootOfPerpendicular(1, 1, 1, 1, 5, 5, fx, fy), 1);
    EXPECT_EQ(fx, 42);
    EXPECT_EQ(fy, 42);
}

TEST(ExchangeTextConverter, RoundDecimalsRoundsLikeFixedPointPrinting) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // Exact halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. 1.005 gives 1.0 because the
    // nearest double lies just below it. A negative number of decimals counts as 0, so 2.6 with -3
    // gives 3.
    const Case cases[] = {
        {1.2345, 2, 1.23}, {1.005, 2, 1.0},  {2.5, 0, 2.0},     {3.5, 0, 4.0},
        {2.6, -3, 3.0},    {-1.26, 1, -1.3}, {123.0, 5, 123.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Converter::RoundDecimals(c.value, c.decimals), c.expected)
            << c.value << " " << c.decimals;
    }
}

TEST(ExchangeTextConverter, RoundDecimalsIgnoresTheLocale) {
    test_support::ScopedCommaLocale commaLocale;
    // Without an active comma locale the check below would prove nothing, so the test fails here
    // instead.
    ASSERT_TRUE(commaLocale.Active());
    EXPECT_DOUBLE_EQ(Converter::RoundDecimals(1.2345, 2), 1.23);
}

} // namespace
} // namespace exchange
