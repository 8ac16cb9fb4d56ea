// The MTEXT formatting codes become runs of plain text with their attributes and lines.

#include "exchange/dwg/convert/mtext_codes.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/text/code_page_text.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using dwg::CDwgMText;
using dwg::CDwgMTextRun;

// Feeds contents strings to the MTEXT interpreter and compares the resulting runs as printed
// descriptions. Interpret makes a fresh MTEXT in the fixture's database, interprets it and passes
// each run through Describe, so an expectation names only what departs from the base attributes.
// Tests of offsets, clearing, font collection and line formatting work on the MTEXT directly, and
// the remaining ones check character mapping, the search for a parameter's end and run widths. The
// bytes of expected texts are code page 932. Runs start from BaseHeight, so h= appears only where
// a run's height has become another one.
constexpr double BaseHeight = 10.0;

// A number as the descriptions print it: up to six significant digits, tiny values as 0.
std::string Number(double value) {
    char text[32];
    // A rounding residue such as -1e-17 would otherwise be printed in full and spoil the
    // comparison of strings.
    std::snprintf(text, sizeof text, "%g", std::abs(value) < 1e-9 ? 0.0 : value);
    return text;
}

// The run as "'text' line.index" followed by every attribute that differs from the base
// attributes of the test MTEXT.
std::string Describe(const CDwgMTextRun& run) {
    std::string out =
        "'" + run.text + "' " + std::to_string(run.line) + "." + std::to_string(run.runIndex);
    // Appends in the order of the calls below, which fixes the order of attributes in every
    // expected string: a run that is both tall and coloured reads h= before c=.
    auto add = [&](bool differs, const std::string& text) {
        if (differs) {
            out += " " + text;
        }
    };
    add(run.height != BaseHeight, "h=" + Number(run.height));
    add(run.widthFactor != 1.0, "w=" + Number(run.widthFactor));
    add(run.oblique != 0.0, "q=" + Number(run.oblique));
    add(run.tracking != 1.0, "t=" + Number(run.tracking));
    // A run without a colour code holds -1, so colour 0 would be printed as a colour of its own.
    add(run.colour != -1, "c=" + std::to_string(run.colour));
    add(run.alignment != 0, "a=" + std::to_string(run.alignment));
    add(run.underline != 0, "U");
    add(run.overline != 0, "O");
    add(std::abs(run.offsetX) > 1e-9, "dx=" + Number(run.offsetX));
    add(std::abs(run.offsetY) > 1e-9, "dy=" + Number(run.offsetY));
    add(!run.fontName.empty(), "f=" + run.fontName);
    return out;
}

// An MTEXT of a database whose keep-text option is as given, with the test's base attributes.
class MTextCodes : public ::testing::Test {
protected:
    // Adds another object to the same database on each call. A keepText of 0 makes the interpreter
    // widen single-byte text to full width; the default of 1 leaves the bytes comparable with the
    // contents. The option belongs to the database, so the latest call sets it for the MTEXTs made
    // earlier too.
    CDwgMText& MakeMText(int16_t keepText = 1) {
        m_database.dxfsave8Mode = keepText;
        auto* mtext = static_cast<CDwgMText*>(m_database.AddObject(std::make_unique<CDwgMText>()));
        mtext->baseHeight = BaseHeight;
        return *mtext;
    }

    // Takes a new MTEXT each time because interpreting appends to existing runs. The result code
    // must be 0 even for contents that break off inside a code, which the tests of unterminated
    // parameters rely on.
    std::vector<std::string> Interpret(const std::string& contents, int16_t keepText = 1) {
        CDwgMText& mtext = MakeMText(keepText);
        mtext.contents = contents;
        EXPECT_EQ(mtext.InterpretMTextCodes(), 0);
        std::vector<std::string> runs;
        for (const CDwgMTextRun& run : mtext.textRuns) {
            runs.push_back(Describe(run));
        }
        return runs;
    }

    dwg::CDwgDatabase m_database;
};

// The contents are a std::string, not a char pointer, so that a case can hold a NUL with more text
// behind it.
struct Case {
    const char* name;
    std::string contents;
    std::vector<std::string> runs;
};

std::string Repeat(char c, int count) {
    return std::string(static_cast<size_t>(count), c);
}

// Relative heights multiply the height in force: 10 x 2 = 20 for the first group and 20 x 2 = 40
// for the second, as a brace does not undo them. Without any ';' the search for a lower-case x
// runs across later codes, so in "\H2Xa\H3xb" the parameter reaches to the second x and swallows
// the "a", leaving "b" at 10 x 2 = 20.
TEST_F(MTextCodes, ContentsBecomeRunsWithTheirAttributes) {
    // The last case traces the level limit. The first '}' has nothing to close. One brace and then
    // 100 more would make level 101 but stop at 99, and 97 closing braces lead back to 2, where
    // "x" stands. "y" is then on level 1, still with height 7, and "z" on level 0 with the base
    // height. Without the limit "z" would still be inside a level with height 7.
    const Case cases[] = {
        {"plain text", "abc", {"'abc' 0.0"}},
        {"paragraph", "a\\Pb", {"'a' 0.0", "'b' 1.0"}},
        {"empty paragraphs keep their runs", "\\P\\P", {"'' 0.0", "'' 1.0"}},
        {"relative heights multiply, braces do not restore them",
         "{\\H2x;a}{\\H2x;b}",
         {"'a' 0.0 h=20", "'b' 0.1 h=40"}},
        {"the closing brace restores the level", "{\\H7;a}b", {"'a' 0.0 h=7", "'b' 0.1"}},
        {"a closing brace without pending text keeps the run", "{\\H7;}b", {"'b' 0.0 h=7"}},
        {"upper-case X makes a height relative", "\\H3X;a", {"'a' 0.0 h=30"}},
        {"without any ';' the height ends at its x", "\\H2xa", {"'a' 0.0 h=20"}},
        {"without ';' or x the height ends the interpretation", "q\\H2a", {"'q' 0.0"}},
        {"without ';' or x the height ends at an X, code after code",
         "\\H2Xa\\H2Xb",
         {"'a' 0.0 h=20", "'b' 0.1 h=40"}},
        {"without ';' the first x anywhere ends the height",
         "\\H2Xa\\H3xb",
         {"'b' 0.0 h=20"}},
        {"an x that is a second byte makes no relative height", "\\H2\x83x;a", {"'a' 0.0 h=2"}},
        {"colour belongs to the run only", "\\C1;a\\H2;b", {"'a' 0.0 c=1", "'b' 0.1 h=2"}},
        {"tracking below 0.75 is ignored and closes nothing", "x\\T0.5;a", {"'xa' 0.0"}},
        {"tracking is the run's only", "x\\T2;a\\Pb", {"'x' 0.0", "'a' 0.1 t=2", "'b' 1.0"}},
        {"width and oblique set the level",
         "\\W0.8;\\Q15;a{\\W2;b}c",
         {"'a' 0.0 w=0.8 q=15", "'b' 0.1 w=2 q=15", "'c' 0.2 w=0.8 q=15"}},
        {"alignment", "\\A1;a\\A2;b\\A9;c", {"'a' 0.0 a=1", "'b' 0.1 a=2", "'c' 0.2"}},
        {"underline and its end", "\\Lab\\lc", {"'ab' 0.0 U", "'c' 0.1"}},
        {"an underline end without pending text", "\\L\\lc", {"'c' 0.0 U"}},
        {"overline and its end", "\\Oa\\ob", {"'a' 0.0 O", "'b' 0.1"}},
        {"stack with bar over an empty run list", "\\S1/2;", {"'1' 0.0 U dy=10", "'2' 1.0 dy=-10"}},
        {"a longer lower part takes the bar", "\\S1/23;", {"'1' 0.0 dy=10", "'23' 1.0 O dy=-10"}},
        {"a caret stacks without a bar", "\\S1^2;", {"'1' 0.0 dy=10", "'2' 1.0 dy=-10"}},
        {"the raise is half the last run's height; text goes on two lines down",
         "x\\S1/2;y",
         {"'x' 0.0", "'1' 0.1 U dy=5", "'2' 1.1 dy=-10", "'y' 2.1"}},
        {"the full-width slash stacks with a bar",
         "\\S1\x81\x5E"
         "2;",
         {"'1' 0.0 U dy=10", "'2' 1.0 dy=-10"}},
        {"the second byte of the full-width slash is no caret",
         "\\S\x81\x5E"
         "2^3;",
         {"'\x81\x5E"
          "2' 0.0 dy=10",
          "'3' 1.0 dy=-10"}},
        {"a stack without separator has only an upper part", "\\S12;", {"'12' 0.0 dy=10"}},
        {"percent codes",
         "%%c10 %%d%%P%%%%%x",
         {"'\x83\xD3"
          "10 \x81\x8B\x81\x7D\x81\x93\x81\x48' 0.0"}},
        {"a numbered percent code gives its byte", "%%065b", {"'Ab' 0.0"}},
        {"a percent sign alone is text", "50%", {"'50%' 0.0"}},
        {"a percent code cut short gives the question mark",
         "%%1a",
         {"'\x81\x48"
          "a' 0.0"}},
        {"'%%' at the end ends the interpretation", "ab%%", {"'ab' 0.0"}},
        {"unicode escape", "\\U+00B0", {"'\x81\x8B' 0.0"}},
        {"lower-case hexadecimal digits do not match", "\\U+00b0", {"'\x81\x48' 0.0"}},
        {"a unicode escape cut short ends the interpretation", "q\\U+00B", {"'q' 0.0"}},
        {"an unknown code drops the backslash", "\\~", {"'~' 0.0"}},
        {"codes are case-sensitive", "\\h2;", {"'h2;' 0.0"}},
        {"escaped braces and backslash", "\\\\\\{\\}", {"'\\{}' 0.0"}},
        {"a second byte 0x5C starts no code", "\x83\x5CP", {"'\x83\x5CP' 0.0"}},
        {"second bytes that look like braces open no level", "\x83{\x83}a", {"'\x83{\x83}a' 0.0"}},
        {"font name before the options", "\\Farial|b1|i0;x", {"'x' 0.0 f=arial"}},
        {"double-byte font name",
         "\\F\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E|c128;x",
         {"'x' 0.0 f=\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E"}},
        {"a second byte 0x7C does not end the font name", "\\F\x83|x|b1;x", {"'x' 0.0 f=\x83|x"}},
        {"leading bars are skipped", "\\f||Times;x", {"'x' 0.0 f=Times"}},
        {"the font belongs to its level", "{\\Farial;a}b", {"'a' 0.0 f=arial", "'b' 0.1"}},
        {"a lead byte at the end stays", "a\x83", {"'a\x83' 0.0"}},
        {"a NUL ends the contents", std::string("ab\0\\Pc", 6), {"'ab' 0.0"}},
        {"levels stop at 99 and never go below 0",
         "}{\\H7;" + Repeat('{', 100) + "a" + Repeat('}', 97) + "x}y}z",
         {"'a' 0.0 h=7", "'x' 0.1 h=7", "'y' 0.2 h=7", "'z' 0.3"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Interpret(c.contents), c.runs) << c.name;
    }
}

// Text collected before the broken code is still closed into a run, while the code and all that
// follows it are dropped: in the font case the "c" after \P is lost as well. With nothing
// collected there is no run at all, not an empty one.
TEST_F(MTextCodes, ParameterWithoutTerminatorEndsTheInterpretation) {
    const Case cases[] = {
        {"width", "ab\\W2", {"'ab' 0.0"}},
        {"oblique", "ab\\Q2", {"'ab' 0.0"}},
        {"colour", "ab\\C2", {"'ab' 0.0"}},
        {"tracking", "ab\\T2", {"'ab' 0.0"}},
        {"alignment", "ab\\A1", {"'ab' 0.0"}},
        {"alignment at the end", "ab\\A", {"'ab' 0.0"}},
        {"font", "ab\\Farial\\Pc", {"'ab' 0.0"}},
        {"stack", "ab\\S1/2", {"'ab' 0.0"}},
        {"backslash at the end", "ab\\", {"'ab' 0.0"}},
        {"nothing made before", "\\W2", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Interpret(c.contents), c.runs) << c.name;
    }
}

// The offsets are measured across the text direction, so for text running up the y axis the upper
// part moves to -x and the lower part to +x. The axis vector has length 2, yet the offsets stay at
// the base height of 10: only its direction matters.
TEST_F(MTextCodes, StackedPartsFollowTheTextDirection) {
    CDwgMText& mtext = MakeMText();
    mtext.xAxisDirection = {0.0, 2.0, 0.0};
    mtext.contents = "\\S1/2;";
    mtext.InterpretMTextCodes();
    ASSERT_EQ(mtext.textRuns.size(), 2u);
    EXPECT_NEAR(mtext.textRuns[0].offsetX, -10.0, 1e-9);
    EXPECT_NEAR(mtext.textRuns[0].offsetY, 0.0, 1e-9);
    EXPECT_NEAR(mtext.textRuns[1].offsetX, 10.0, 1e-9);
    EXPECT_NEAR(mtext.textRuns[1].offsetY, 0.0, 1e-9);
}

// Widening turns "a" into its two-byte full-width form. A character that already has two bytes
// stays as it is, even when its second byte is 0x5C, the code of the backslash.
TEST_F(MTextCodes, RunsAreWidenedUnlessTheDatabaseKeepsTexts) {
    EXPECT_EQ(Interpret("a\\Pb", 0),
              (std::vector<std::string>{"'\x82\x81' 0.0", "'\x82\x82' 1.0"}));
    EXPECT_EQ(Interpret("\\S1^\x83\x5C;", 0),
              (std::vector<std::string>{"'\x82\x50' 0.0 dy=10", "'\x83\x5C' 1.0 dy=-10"}));
    EXPECT_EQ(Interpret("a\\Pb", 1), (std::vector<std::string>{"'a' 0.0", "'b' 1.0"}));

    CDwgMText outside;
    outside.contents = "a";
    outside.InterpretMTextCodes();
    ASSERT_EQ(outside.textRuns.size(), 1u);
    EXPECT_EQ(outside.textRuns[0].text, "a") << "without a database nothing asks for widening";
}

// The second call starts with a run of height 10 in the list, so the upper part is raised by 10 /
// 2 = 5. With an empty list it would be raised by the full 10, as in the stack cases above. A
// caller that wants a fresh result has to clear the runs first.
TEST_F(MTextCodes, InterpretationAppendsUntilTheRunsAreCleared) {
    CDwgMText& mtext = MakeMText();
    mtext.contents = "a";
    mtext.InterpretMTextCodes();
    mtext.contents = "\\S1/2;";
    mtext.InterpretMTextCodes();
    ASSERT_EQ(mtext.textRuns.size(), 3u);
    EXPECT_DOUBLE_EQ(mtext.textRuns[1].offsetY, 5.0)
        << "raised by half the height of the earlier run";
    mtext.ClearTextLines();
    EXPECT_TRUE(mtext.textRuns.empty());
}

// The code points the escapes map, as drawings name them.
std::vector<uint16_t> MappedCodePoints() {
    std::vector<uint16_t> points = {0x00B0, 0x00B1, 0x2010, 0x2015, 0x2018, 0x2019, 0x201C,
                                    0x201D, 0x2020, 0x2021, 0x2025, 0x2026, 0x2030, 0x2032,
                                    0x2033, 0x203B, 0x2103, 0x2116, 0x2121, 0x212B};
    // Both ends are included. The last point must stay below 0xFFFF, since the 16-bit counter
    // would wrap to 0 and the loop would never end.
    auto addRange = [&](uint16_t first, uint16_t last) {
        for (uint16_t p = first; p <= last; ++p) {
            points.push_back(p);
        }
    };
    addRange(0x2160, 0x2169);
    addRange(0x2190, 0x2193);
    for (uint16_t p :
         {0x21D2, 0x21D4, 0x2200, 0x2202, 0x2203, 0x2205, 0x2207, 0x2208, 0x220B, 0x2211,
          0x221A, 0x221D, 0x221E, 0x221F, 0x2220, 0x2225, 0x2227, 0x2228, 0x2229, 0x222A,
          0x222B, 0x222C, 0x222E, 0x2234, 0x2235, 0x223D, 0x2252, 0x2260, 0x2261, 0x2266,
          0x2267, 0x226A, 0x226B, 0x2282, 0x2283, 0x2286, 0x2287, 0x22A5, 0x22BF, 0x2312}) {
        points.push_back(p);
    }
    addRange(0x2460, 0x2473);
    for (uint16_t p :
         {0x25A0, 0x25A1, 0x25B2, 0x25B3, 0x25BC, 0x25BD, 0x25C6, 0x25C7, 0x25CB, 0x25CE, 0x25CF,
          0x25EF, 0x2605, 0x2606, 0x2640, 0x2642, 0x266A, 0x266D, 0x266F}) {
        points.push_back(p);
    }
    return points;
}

// Covers the two-byte and three-byte forms: 0x00B0 gives C2 B0 and 0x2205 gives E2 88 85. Points
// below 0x80 have a one-byte form that is not made here, so they must not be passed in.
std::string Utf8Of(uint16_t codePoint) {
    std::string out;
    if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
    return out;
}

TEST_F(MTextCodes, UnicodeEscapesGiveTheCodePageCharacterOrTheDrawingsOwn) {
    // The diameter sign, and the NEC row's forms of signs that code page 932 holds twice.
    const std::map<uint16_t, std::string> drawingsOwn = {
        {0x2205, "\x83\xD3"}, {0x2252, "\x87\x90"}, {0x2261, "\x87\x91"}, {0x222B, "\x87\x92"},
        {0x221A, "\x87\x95"}, {0x22A5, "\x87\x96"}, {0x2220, "\x87\x97"}, {0x2235, "\x87\x9A"},
        {0x2229, "\x87\x9B"}, {0x222A, "\x87\x9C"},
    };
    const std::vector<uint16_t> points = MappedCodePoints();
    // Guards the list itself: 20 single signs, ranges of 10 and 4, 40 more signs, a range of 20
    // and a last 19 make 113. Adding a point means changing this number too.
    ASSERT_EQ(points.size(), 113u);
    for (uint16_t point : points) {
        char escape[16];
        // The digits have to be upper case, because the interpreter answers lower-case ones with
        // the full-width question mark.
        std::snprintf(escape, sizeof escape, "\\U+%04X", point);
        auto own = drawingsOwn.find(point);
        // The drawing's own form wins over the code page's. For the other points value() throws if
        // the code page has no such character, so a wrong entry in the list cannot pass unnoticed.
        const std::string expected =
            own != drawingsOwn.end() ? own->second : platform::Utf8ToCp932(Utf8Of(point)).value();
        EXPECT_EQ(Interpret(escape), std::vector<std::string>{"'" + expected + "' 0.0"}) << escape;
    }
    // Beyond the table: the code page's character, the micro sign's stand-in, and the full-width
    // question mark for a character the code page lacks.
    EXPECT_EQ(dwg::MTextUnicodeCharacter("3042"), "\x82\xA0");
    EXPECT_EQ(dwg::MTextUnicodeCharacter("0041"), "A");
    EXPECT_EQ(dwg::MTextUnicodeCharacter("00B5"), "\x83\xCA");
    EXPECT_EQ(dwg::MTextUnicodeCharacter("0E01"), "\x81\x48");
    EXPECT_EQ(dwg::MTextUnicodeCharacter("00b5"), "\x81\x48");
}

// One character reads alike on every road a DXF or DWG text takes into the drawing: the open
// road's decoding of Unicode escapes, the TEXT conversion, the MTEXT interpreter, the texts of a
// file of code page 1252 (DWG header number 30) and the UTF-8 texts of release 2007 and later.
TEST_F(MTextCodes, SignsReadAlikeOnEveryRoad) {
    const std::string degree = "\x81\x8B";
    const std::string mu = "\x83\xCA";
    const std::string missing = "\x81\x48";
    const struct {
        std::string escaped; // as an escape or code
        std::string cp1252;  // the character in code page 1252, when it has one
        std::string utf8;
        std::string drawing;
    } cases[] = {
        {"\\U+00B0", "\xB0", "\xC2\xB0", degree},
        {"\\U+00B5", "\xB5", "\xC2\xB5", mu},
        {"\\U+0E01", "", "\xE0\xB8\x81", missing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dwg::CDxfStream::DecodeUnicodeEscapes(c.escaped), c.drawing) << c.escaped;
        EXPECT_EQ(exchange::ExchangeTextConverter::FromDxfText(c.escaped, true), c.drawing)
            << c.escaped;
        EXPECT_EQ(Interpret(c.escaped), std::vector<std::string>{"'" + c.drawing + "' 0.0"})
            << c.escaped;
        // This road has two steps, and only the outcome of both is compared; the text between them
        // may still differ from the final character.
        const std::string fromUtf8 = exchange::CodePageText::Utf8().ToCp932(c.utf8);
        EXPECT_EQ(exchange::ExchangeTextConverter::FromDxfText(fromUtf8, true), c.drawing)
            << c.escaped;
        // An empty string marks a character that code page 1252 does not hold, so there is nothing
        // to convert on that road.
        if (!c.cp1252.empty()) {
            EXPECT_EQ(exchange::CodePageText::FromDwgNumber(30).ToCp932(c.cp1252), c.drawing)
                << c.escaped;
        }
    }
    EXPECT_EQ(exchange::ExchangeTextConverter::FromDxfText("%%d", true), degree);
    EXPECT_EQ(Interpret("%%d"), std::vector<std::string>{"'" + degree + "' 0.0"});
}

// "mincho" is already in the list and the second "arial" repeats the first, so neither is added
// again, and the empty name adds nothing. "Arial" counts as new because names are compared with
// their case. The call also overwrites the base height and empties the base font name, so a caller
// must set these again before interpreting for itself.
TEST_F(MTextCodes, CollectFontNamesAddsNewNamesInOrderOfFirstUse) {
    CDwgMText& mtext = MakeMText();
    mtext.baseHeight = 1.0;
    mtext.baseFontName = "base";
    mtext.contents = "\\Farial;a{\\Fmincho;b}\\Farial;c\\F;d\\FArial;e\\f|x;f";
    std::vector<std::string> names = {"mincho"};
    mtext.CollectFontNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"mincho", "arial", "Arial", "x"}));
    EXPECT_TRUE(mtext.textRuns.empty());
    EXPECT_EQ(mtext.baseHeight, 5.0);
    EXPECT_EQ(mtext.baseFontName, "");
}

// New entries go behind those already in the list, which is why "kept" stays in front. Entries
// follow the runs and not the lines: a font change within one line gives two. The runs are cleared
// afterwards, but the base height is left at 3.
TEST_F(MTextCodes, FormatToLinesGivesOneEntryPerRun) {
    const Case cases[] = {
        {"plain text", "plain", {"plain"}},
        {"two paragraphs", "one\\Ptwo", {"one", "two"}},
        {"a leading paragraph break", "\\Pword", {"", "word"}},
        {"runs on one line stay apart", "{\\Farial;one}two", {"one", "two"}},
        {"an empty text", "", {}},
    };
    for (const Case& c : cases) {
        CDwgMText& mtext = MakeMText();
        std::vector<std::string> lines = {"kept"};
        mtext.FormatToLines(c.contents, lines);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.runs.begin(), c.runs.end());
        EXPECT_EQ(lines, expected) << c.name;
        EXPECT_TRUE(mtext.textRuns.empty()) << c.name;
        EXPECT_EQ(mtext.baseHeight, 3.0) << c.name;
    }
    // Widening follows the database's option on this path as well.
    CDwgMText& wide = MakeMText(0);
    std::vector<std::string> lines;
    wide.FormatToLines("ab", lines);
    EXPECT_EQ(lines, std::vector<std::string>{"\x82\x81\x82\x82"});
}

// The end is whichever comes first, ';' or the given terminator, and the result is its byte index.
// In "\x83|x|" the bar at index 1 is the second half of a character, so the end is at 3. Without
// an end the copy must stay untouched, so a caller can keep its earlier value. The last loop step
// repeats the search without a copy, which is optional.
TEST(FindParameterEnd, StepsOverDoubleByteCharacters) {
    struct ParameterCase {
        const char* name;
        std::string text;
        char terminator;
        size_t end;
        std::string copied;
    };
    const size_t none = std::string::npos;
    const ParameterCase cases[] = {
        {"semicolon", "abc;d", '|', 3, "abc"},
        {"terminator first", "ab|c;d", '|', 2, "ab"},
        {"second byte like the terminator", "\x83|x|", '|', 3, "\x83|x"},
        {"second byte like a backslash", "\x83\\\\", '\\', 2, "\x83\\"},
        {"no end", "abc", '|', none, "untouched"},
        {"a NUL ends the text", std::string("ab\0;", 4), '|', none, "untouched"},
        {"lead byte at the end", "a\x83", '|', none, "untouched"},
        {"empty", "", '|', none, "untouched"},
    };
    for (const ParameterCase& c : cases) {
        std::string copied = "untouched";
        EXPECT_EQ(dwg::FindParameterEnd(c.text, c.terminator, &copied), c.end) << c.name;
        EXPECT_EQ(copied, c.copied) << c.name;
        EXPECT_EQ(dwg::FindParameterEnd(c.text, c.terminator), c.end) << c.name;
    }
    EXPECT_TRUE(dwg::IsAsciiDigit('0'));
    EXPECT_TRUE(dwg::IsAsciiDigit('9'));
    EXPECT_FALSE(dwg::IsAsciiDigit('a'));
    // A byte above 0x7F is negative where char is signed, and it must not pass for a digit.
    EXPECT_FALSE(dwg::IsAsciiDigit('\xB2'));
}

// The character width is 2.0 x 0.5 = 1.0 and the spacing 1.0 x (1.5 - 1) = 0.5. The text width
// takes half a character width per byte and leaves tracking out: 4 x 0.5 = 2.0. A count of 0 means
// the whole text, and a larger count than the text has bytes is cut to its length.
TEST(MTextRun, MeasuresFollowHeightWidthAndTracking) {
    CDwgMTextRun run;
    run.text = "abcd";
    run.height = 2.0;
    run.widthFactor = 0.5;
    run.tracking = 1.5;
    EXPECT_EQ(run.GetCharWidth(), 1.0);
    EXPECT_EQ(run.GetCharSpacing(), 0.5);
    EXPECT_EQ(run.GetTextWidth(0), 2.0) << "the whole text";
    EXPECT_EQ(run.GetTextWidth(2), 1.0) << "the first two bytes";
    EXPECT_EQ(run.GetTextWidth(256), 2.0) << "a count past the text";
}

} // namespace
