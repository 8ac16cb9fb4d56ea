/*
 * Runs CGerberReader over small Gerber texts written to a temporary folder and checks both what it
 * returns and what it keeps. ParseGerberParameters hands out one ordinary block per call and acts
 * on the percent-enclosed parameter blocks it passes on the way, so format, unit, apertures and
 * macros are checked as reader state after the blocks have been read. That state outlives a read,
 * which is why the table tests call Reset before each case. Apertures are compared through the
 * outline elements of a flash. The last tests evaluate macro fields directly, without a reader.
 */
#include "exchange/gerber/gerber_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/byte_order_mark.h"
#include "tests/exchange/gerber/gerber_test_support.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using testing::GerberFolder;

// Counts the reader's expression errors instead of showing them, so a test can check how often the
// user would have been told.
class CountingMessages : public GerberMessageSink {
public:
    void ShowExpressionError() override { ++m_expressionErrors; }
    int m_expressionErrors = 0;
};

// Each test gets a fresh folder, counter and reader. Several reads within one test share the
// reader, so settings from the first carry into the second unless Reset is called.
class GerberReaderTest : public ::testing::Test {
protected:
    // Opens the main file and reads its ordinary blocks to the end; each block as its words'
    // letters and digits.
    std::vector<std::string> ReadBlocks(const std::string& path) {
        EXPECT_EQ(m_reader.OpenFile(path), GerberFileOpened);
        std::vector<std::string> blocks;
        int result = 0;
        // Each positive result stands for one block whose words are valid until the next call, so
        // they are copied into a string here. A result of zero or below stops the loop, and the
        // check after it tells a normal end from a read error.
        while ((result = m_reader.ParseGerberParameters()) > 0) {
            std::string block;
            for (int i = 0; i < m_reader.GetWordCount(); ++i) {
                block += m_reader.GetWord(i)->letter + m_reader.GetWord(i)->digits;
            }
            blocks.push_back(block);
        }
        EXPECT_EQ(result, GerberEndOfFile);
        return blocks;
    }

    // Writes main.gbr anew on each call, while files written earlier beside it stay available to
    // its includes.
    std::vector<std::string> Read(const std::string& text) {
        return ReadBlocks(m_folder.Write("main.gbr", text));
    }

    GerberFolder m_folder;
    CountingMessages m_messages;
    // Declared after m_messages because it holds a pointer to it: members are built in this order
    // and destroyed in reverse, so the sink outlives the reader.
    CGerberReader m_reader{&m_messages};
};

TEST_F(GerberReaderTest, ParametersSetTheFormatOnTheWay) {
    EXPECT_EQ(m_reader.xIntegerDigits, 4);
    EXPECT_EQ(m_reader.xDecimalDigits, 3);
    // X36 means three integer and six decimal digits, Y25 two and five. Only X1 comes back as a
    // block, since the four parameter blocks are consumed within the same parse call.
    EXPECT_EQ(Read("%FSTIX36Y25*%\n%MOIN*%\n%OFA1.5B-2*%\n%SFA2B0.5*%\nX1*"),
              std::vector<std::string>{"X1"});
    EXPECT_EQ(m_reader.zeroOmission, GerberTrailingZerosOmitted);
    EXPECT_EQ(m_reader.incremental, 1);
    EXPECT_EQ(m_reader.xIntegerDigits, 3);
    EXPECT_EQ(m_reader.xDecimalDigits, 6);
    EXPECT_EQ(m_reader.yIntegerDigits, 2);
    EXPECT_EQ(m_reader.yDecimalDigits, 5);
    EXPECT_EQ(m_reader.unit, GerberInches);
    EXPECT_EQ(m_reader.offsetX, 1.5);
    EXPECT_EQ(m_reader.offsetY, -2);
    EXPECT_EQ(m_reader.scaleX, 2);
    EXPECT_EQ(m_reader.scaleY, 0.5);

    // No Reset comes before this read, so the six decimal digits of the first format are still
    // set. In X2? the 2 replaces the integer count and the question mark leaves the decimal count
    // at 6.
    Read("%FSLAX2?*MOMM*%X1*");
    EXPECT_EQ(m_reader.zeroOmission, GerberLeadingZerosOmitted);
    EXPECT_EQ(m_reader.incremental, 0);
    EXPECT_EQ(m_reader.xIntegerDigits, 2);
    EXPECT_EQ(m_reader.xDecimalDigits, 6); // a count that is not a digit changes nothing
    EXPECT_EQ(m_reader.unit, GerberMillimetres);
}

TEST_F(GerberReaderTest, ResetAndRestoreDefaultsEmptyTheReader) {
    Read("%FSLAX26Y26*%%MOIN*%%ADD10C,1*%%AMM1*1,1,2*%%ADD11M1*%X1*");
    ASSERT_NE(m_reader.ApertureAt(11), nullptr);
    // Spoils the fallback aperture on purpose, so that the 0.5 expected below can only come from
    // restoring it.
    m_reader.DefaultAperture().values[0] = 3;
    m_reader.Reset();
    m_reader.RestoreDefaults();
    EXPECT_EQ(m_reader.ApertureAt(10), nullptr);
    // Restored defaults are not the state of a new reader: the X integer digits come back as 3,
    // while a newly built reader starts with 4.
    EXPECT_EQ(m_reader.xIntegerDigits, 3);
    EXPECT_EQ(m_reader.yDecimalDigits, 3);
    EXPECT_EQ(m_reader.unit, GerberMillimetres);
    EXPECT_EQ(m_reader.OpenFileCount(), 0u);
    // D10 is gone by now, so the selection yields the fallback aperture, recognisable by its
    // D-code of -1.
    const CGerberAperture& fallback = m_reader.SelectAperture(10);
    EXPECT_EQ(fallback.dCode, -1);
    EXPECT_EQ(fallback.shape, ApertureCircle);
    EXPECT_EQ(fallback.values[0], 0.5);
    // Defines D11 from M1 without defining the macro again. If Reset had kept the macro, an
    // aperture would be stored here.
    Read("%ADD11M1*%X1*");
    EXPECT_EQ(m_reader.ApertureAt(11), nullptr) << "the macros went with the reset";
}

// One standard aperture definition and what must be stored under its D-code.
struct ApertureCase {
    const char* name;
    std::string text; // parameter blocks
    int dCode;
    int16_t shape; // 0: nothing stored
    // Values not listed are expected to be 0, so a case also shows that nothing extra was stored.
    std::vector<double> values;
};

const std::string OctagonMacro = "%AMOC8*5,1,8,0,0,1.08239X$1,22.5*%";

// The codes 0 and 1000 lie just outside the range that is stored. D5 is stored although it cannot
// be selected later, which is why these cases look at ApertureAt and not at SelectAperture.
const ApertureCase ApertureCases[] = {
    {"circle with a hole", "%ADD10C,0.05X0.02*%", 10, ApertureCircle, {0.05, 0.02}},
    {"a D-code defined again is replaced",
     "%ADD10C,0.05*%%ADD10R,0.06X0.03*%",
     10,
     ApertureRectangle,
     {0.06, 0.03}},
    {"obround", "%ADD11O,2X1*%", 11, ApertureObround, {2, 1}},
    {"polygon", "%ADD12P,1X6X15*%", 12, AperturePolygon, {1, 6, 15}},
    {"at most seven values",
     "%ADD13C,1,2,3,4,5,6,7,8*%",
     13,
     ApertureCircle,
     {1, 2, 3, 4, 5, 6, 7}},
    {"D-code 0 defines nothing", "%ADD0C,1*%", 0, 0, {}},
    {"D-code 1000 defines nothing", "%ADD1000C,1*%", 1000, 0, {}},
    {"a low D-code is stored", "%ADD5C,1*%", 5, ApertureCircle, {1}},
    {"blanks around the values are passed over", "%ADD14C,1 X 2*%", 14, ApertureCircle, {1, 2}},
};

TEST_F(GerberReaderTest, ApertureDefinitions) {
    for (const ApertureCase& c : ApertureCases) {
        SCOPED_TRACE(c.name);
        // Without this, an aperture left by an earlier case, such as D10, could satisfy or break a
        // later one.
        m_reader.Reset();
        Read(c.text + "X1*");
        const CGerberAperture* aperture = m_reader.ApertureAt(c.dCode);
        if (c.shape == 0) {
            EXPECT_EQ(aperture, nullptr);
            continue;
        }
        ASSERT_NE(aperture, nullptr);
        EXPECT_EQ(aperture->shape, c.shape);
        for (size_t i = 0; i < ApertureValueCount; ++i) {
            double expected = i < c.values.size() ? c.values[i] : 0.0;
            EXPECT_NEAR(aperture->values[i], expected, 1e-9) << "p" << i;
        }
    }
    EXPECT_EQ(m_messages.m_expressionErrors, 0);
}

// One macro with an aperture made from it, always D20, and the outline its flash must give.
struct MacroCase {
    const char* name;
    std::string text; // parameter blocks defining D20
    // The order of the elements and their direction count, as the lists are compared line by line.
    std::vector<std::string> outline; // of a flash at the origin; empty: nothing stored
};

// Every exposed primitive adds its outline, turned by its rotation about the macro's origin.
const MacroCase MacroCases[] = {
    {"the newest macro of a name counts",
     "%AMM*1,1,0.5*%%ADD19M*%%AMM*1,1,0.7*%%ADD20M*%",
     {"arc (0,0) r=0.35 start=0 sweep=360"}},
    {"the older aperture keeps the older macro",
     "%AMM*1,1,0.5*%%ADD20M*%%AMM*1,1,0.7*%",
     {"arc (0,0) r=0.25 start=0 sweep=360"}},
    {"a macro name with a capital X", "%AMBOX*1,1,2*%%ADD20BOX*%",
     {"arc (0,0) r=1 start=0 sweep=360"}},
    {"values after a name with a capital X",
     "%AMTHD12X*1,1,$1*%%ADD20THD12X,0.6*%",
     {"arc (0,0) r=0.3 start=0 sweep=360"}},
    {"a macro name with blanks",
     "%AM Pad Round 5.0 Both *1, 1, 5.0, 0, 0*%%ADD20 Pad Round 5.0 Both*%",
     {"arc (0,0) r=2.5 start=0 sweep=360"}},
    {"an unknown macro defines nothing", "%ADD20NONE,1*%", {}},
    {"circle primitive", "%AMC1*1,1,$1,0,0*%%ADD20C1,0.8*%", {"arc (0,0) r=0.4 start=0 sweep=360"}},
    {"circle primitive without its diameter", "%AMC1*1,1*%%ADD20C1*%", {}},
    {"a circle turns about the origin", "%AMCR*1,1,1,2,0,90*%%ADD20CR*%",
     {"arc (0,2) r=0.5 start=90 sweep=360"}},
    {"vector line: its ends and width",
     "%AML*20,1,0.5,0,0,3,4,0*%%ADD20L*%",
     {"line (0.2,-0.15)-(3.2,3.85)", "line (3.2,3.85)-(2.8,4.15)", "line (2.8,4.15)-(-0.2,0.15)",
      "line (-0.2,0.15)-(0.2,-0.15)"}},
    {"a vector line turns about the origin",
     "%AML*20,1,1,0,0,2,0,90*%%ADD20L*%",
     {"line (0.5,0)-(0.5,2)", "line (0.5,2)-(-0.5,2)", "line (-0.5,2)-(-0.5,0)",
      "line (-0.5,0)-(0.5,0)"}},
    {"vector line 2 without its ends is square",
     "%AML*2,1,0.5*%%ADD20L*%",
     {"line (-0.25,-0.25)-(0.25,-0.25)", "line (0.25,-0.25)-(0.25,0.25)",
      "line (0.25,0.25)-(-0.25,0.25)", "line (-0.25,0.25)-(-0.25,-0.25)"}},
    {"centre line", "%AML*21,1,2,1,0,0,0*%%ADD20L*%",
     {"line (-1,-0.5)-(1,-0.5)", "line (1,-0.5)-(1,0.5)", "line (1,0.5)-(-1,0.5)",
      "line (-1,0.5)-(-1,-0.5)"}},
    {"a centre line turns about the origin, not its centre",
     "%AML*21,1,2,1,3,0,90*%%ADD20L*%",
     {"line (0.5,2)-(0.5,4)", "line (0.5,4)-(-0.5,4)", "line (-0.5,4)-(-0.5,2)",
      "line (-0.5,2)-(0.5,2)"}},
    {"lower-left line", "%AML*22,1,2,1,1,1,0*%%ADD20L*%",
     {"line (1,1)-(3,1)", "line (3,1)-(3,2)", "line (3,2)-(1,2)", "line (1,2)-(1,1)"}},
    {"outline primitive", "%AMO1*4,1,3,0,0,1,0,0,1,0,0,0*%%ADD20O1*%",
     {"line (0,0)-(1,0)", "line (1,0)-(0,1)", "line (0,1)-(0,0)"}},
    {"an outline turns about the origin", "%AMO1*4,1,3,0,0,1,0,0,1,0,0,90*%%ADD20O1*%",
     {"line (0,0)-(0,1)", "line (0,1)-(-1,0)", "line (-1,0)-(0,0)"}},
    {"an open outline is closed", "%AMO1*4,1,2,0,0,1,0,0,1*%%ADD20O1*%",
     {"line (0,0)-(1,0)", "line (1,0)-(0,1)", "line (0,1)-(0,0)"}},
    {"an exposure-off primitive adds no outline",
     "%AMD*1,1,2,0,0*1,0,1,0,0*%%ADD20D*%",
     {"arc (0,0) r=1 start=0 sweep=360"}},
    {"a macro of primitives that are all off defines nothing", "%AMD*1,0,1,0,0*%%ADD20D*%", {}},
    {"assignments between primitives count for the later ones",
     "%AMA*1,1,$1,0,0*$1=$1x2*1,1,$1,3,0*%%ADD20A,1*%",
     {"arc (0,0) r=0.5 start=0 sweep=360", "arc (3,0) r=1 start=0 sweep=360"}},
    {"comment primitive defines nothing", "%AMN*0 note*%%ADD20N*%", {}},
    {"polygon primitive without its diameter", "%AMP1*5,1,8,0,0*%%ADD20P1*%", {}},
};

TEST_F(GerberReaderTest, MacroApertures) {
    for (const MacroCase& c : MacroCases) {
        SCOPED_TRACE(c.name);
        m_reader.Reset();
        Read(c.text + "X1*");
        if (c.outline.empty()) {
            EXPECT_EQ(m_reader.ApertureAt(20), nullptr);
            continue;
        }
        ASSERT_NE(m_reader.ApertureAt(20), nullptr);
        // The vector line from (0,0) to (3,4) shows how corners arise: its length is 5, its
        // direction (0.6,0.8), and half its width 0.25, so the corners lie (0.2,-0.15) to either
        // side of each end. The first is (0.2,-0.15), the second (3.2,3.85).
        EXPECT_EQ(testing::FlashOutline(m_reader.SelectAperture(20), 0, 0), c.outline);
    }
    EXPECT_EQ(m_messages.m_expressionErrors, 0);
}

// A primitive that has a standard shape flashes as that shape would, its rotation turning it
// whole: the octagon, the moiré and the thermal.
TEST_F(GerberReaderTest, MacroPrimitivesFlashAsTheirStandardShapes) {
    // The macro text, the standard shape with its values, and the point where that shape must be
    // flashed to match. For the polygon centred at (2,0) and turned by 90 degrees, the point is
    // (0,2) and the 90 also stays among the values, because the rotation moves the centre and
    // turns the shape.
    struct Case {
        std::string text;
        int16_t shape;
        std::array<double, ApertureValueCount> values;
        double x;
        double y;
    };
    const Case cases[] = {
        {"%AMOC8*5,1,8,0,0,1.08239X$1,22.5*%%ADD20OC8,0.03*%",
         AperturePolygon,
         {1.08239 * 0.03, 8, 22.5},
         0,
         0},
        {"%AMPG*5,1,6,2,0,1,90*%%ADD20PG*%", AperturePolygon, {1, 6, 90}, 0, 2},
        {"%AMM*6,0,0,5,0.5,0.5,2,0.1,6,0*%%ADD20M*%",
         ApertureMoire,
         {5, 0.5, 0.5, 2, 0.1, 6, 0},
         0,
         0},
        {"%AMT*7,0,0,0.8,0.5,0.1,45*%%ADD20T*%", ApertureThermal, {0.8, 0.5, 0.1, 45}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_reader.Reset();
        Read(c.text + "X1*");
        ASSERT_NE(m_reader.ApertureAt(20), nullptr);
        // Built by hand and not read from a file, so the expected outline does not depend on the
        // parser.
        CGerberAperture standard;
        standard.shape = c.shape;
        standard.values = c.values;
        EXPECT_EQ(testing::FlashOutline(m_reader.SelectAperture(20), 0, 0),
                  testing::FlashOutline(standard, c.x, c.y));
    }
}

// D-codes from 10 to 999 select. D5 is stored but too low, D11 is in range but undefined and D1000
// is too high; all three give the fallback aperture.
TEST_F(GerberReaderTest, OnlySelectableDCodesSelectTheirAperture) {
    Read("%ADD5C,1*%%ADD10R,2X1*%%ADD999O,3X1*%X1*");
    EXPECT_EQ(m_reader.SelectAperture(5).dCode, -1);
    EXPECT_EQ(m_reader.SelectAperture(10).shape, ApertureRectangle);
    EXPECT_EQ(m_reader.SelectAperture(999).shape, ApertureObround);
    EXPECT_EQ(m_reader.SelectAperture(11).dCode, -1);
    EXPECT_EQ(m_reader.SelectAperture(1000).dCode, -1);
}

// The aperture is defined before any unit is given, so its scale must come from the unit in force
// when it is selected: 25.4 after MOIN, 1 after MOMM. The fallback aperture, selected here through
// D3, is scaled too.
TEST_F(GerberReaderTest, TheUnitAtTheFlashSetsTheUnitScale) {
    EXPECT_EQ(m_reader.OpenFile(m_folder.Write("unit.gbr", "%ADD10C,1*%%MOIN*%X1*%MOMM*%X2*")),
              GerberFileOpened);
    // Parses block by block, because reading to the end would leave only the last unit to check.
    ASSERT_GT(m_reader.ParseGerberParameters(), 0);
    EXPECT_EQ(m_reader.SelectAperture(10).unitScale, 25.4);
    EXPECT_EQ(m_reader.SelectAperture(3).unitScale, 25.4);
    ASSERT_GT(m_reader.ParseGerberParameters(), 0);
    EXPECT_EQ(m_reader.SelectAperture(10).unitScale, 1.0);
}

TEST_F(GerberReaderTest, AMalformedFieldIsReportedOncePerRead) {
    // BAD is evaluated twice and its unmatched bracket is malformed both times, yet one message is
    // expected. The fields A and $3, the latter with only two values given, count as 0 without
    // being malformed.
    Read("%AMBAD*1,1,)1*%%ADD10BAD*%%ADD11BAD*%%AMLETTER*1,1,A*%%ADD12LETTER*%"
         "%AMMISSING*1,1,$3*%%ADD13MISSING,1,2*%X1*");
    EXPECT_EQ(m_messages.m_expressionErrors, 1);
    for (int dCode : {11, 12, 13}) {
        ASSERT_NE(m_reader.ApertureAt(dCode), nullptr) << dCode;
        ASSERT_EQ(m_reader.ApertureAt(dCode)->parts.size(), 1u) << dCode;
        // The circle is stored with diameter 0. A field that is present but evaluates to 0 differs
        // from a missing diameter, which defines no aperture at all.
        EXPECT_EQ(m_reader.ApertureAt(dCode)->parts.front().values[0], 0) << dCode;
    }

    // Neither call lets the reader report again, so the count stays at 1 after another malformed
    // field.
    m_reader.Reset();
    m_reader.RestoreDefaults();
    Read("%AMBAD*1,1,)1*%%ADD10BAD*%X1*");
    EXPECT_EQ(m_messages.m_expressionErrors, 1) << "one reader serves one import";
}

// Blocks of an included file come out where the include stands: Y2 precedes X1 when the include is
// first. Names are relative to the folder of the main file.
TEST_F(GerberReaderTest, IncludedFilesAreReadInPlace) {
    m_folder.Write("sub/part.gbr", "Y2*");
    EXPECT_EQ(Read("%IFsub/part.gbr*%\nX1*"), (std::vector<std::string>{"Y2", "X1"}));
    m_folder.Write("part2.gbr", "Y3*");
    EXPECT_EQ(Read("X1*%IFsub\\part.gbr*%%IFpart2.gbr*%"),
              (std::vector<std::string>{"X1", "Y2", "Y3"}))
        << "includes at the very end are read too, with either separator";
}

// Both files start with the mark. The unit proves that the parameter block directly behind the
// mark in the included file was still recognised.
TEST_F(GerberReaderTest, AnIncludedFileBeginsAfterItsByteOrderMark) {
    const std::string mark(platform::Utf8ByteOrderMark);
    m_folder.Write("marked.gbr", mark + "%MOIN*%Y4*");
    EXPECT_EQ(Read(mark + "%IFmarked.gbr*%X1*"), (std::vector<std::string>{"Y4", "X1"}));
    EXPECT_EQ(m_reader.unit, GerberInches);
}

TEST_F(GerberReaderTest, IncludesStayInTheMainFolder) {
    GerberFolder outside;
    std::string secret = outside.Write("secret.gbr", "Y9*");
    // Creates a folder whose own name ends in .gbr, so the name alone cannot tell it from a file.
    m_folder.Write("folder.gbr/inner.gbr", "Y8*");
    fs::create_symlink(secret, m_folder.Path() / "link.gbr");
    // Written empty first to obtain its path; the includes follow once they have been put
    // together.
    std::string main = m_folder.Write("inner/main.gbr", "");
    // Exists so that a name cut off at its NUL byte would find a file and add the block Y7. The
    // include with that byte needs its length of 14 given, as a plain C string would end after ten
    // characters.
    m_folder.Write("inner/nul.gbr", "Y7*");
    const std::string includes[] = {
        "%IF" + secret + "*%",              // absolute
        "%IF../secret.gbr*%",               // out of the folder
        "%IF../inner/main.gbr*%",           // back in, through ".."
        "%IFmain.gbr*%",                    // the file being read
        "%IFmissing.gbr*%",                 // not there
        "%IF*%",                            // no name
        std::string("%IFnul.gbr\0x*%", 14), // a name with a NUL byte
    };
    std::string text;
    for (const std::string& include : includes) {
        text += include;
    }
    m_folder.Write("inner/main.gbr", text + "X1*");
    EXPECT_EQ(ReadBlocks(main), std::vector<std::string>{"X1"});

    EXPECT_EQ(Read("%IFlink.gbr*%%IFfolder.gbr*%X1*"), std::vector<std::string>{"X1"})
        << "a link to a file outside, and a folder, are not read";
}

// Each level includes the next before its own block, so the deepest file that opens comes out
// first and the main file's X0 last. The main file takes one place on the stack: with room for
// four files the blocks would be X3, X2, X1, X0.
TEST_F(GerberReaderTest, IncludesNestOnlyAsDeepAsTheFileStack) {
    // Twelve levels reach the limit only while MaxGerberOpenFiles is at most 12. For a larger
    // stack the chain must be made longer, or it ends at a missing file instead.
    for (int i = 1; i <= 12; ++i) {
        m_folder.Write("level" + std::to_string(i) + ".gbr",
                       "%IFlevel" + std::to_string(i + 1) + ".gbr*%X" + std::to_string(i) + "*");
    }
    std::vector<std::string> blocks = Read("%IFlevel1.gbr*%X0*");
    ASSERT_EQ(blocks.size(), MaxGerberOpenFiles);
    EXPECT_EQ(blocks.front(), "X" + std::to_string(MaxGerberOpenFiles - 1));
    EXPECT_EQ(blocks.back(), "X0");
}

TEST_F(GerberReaderTest, FilesThatIncludeEachOtherEnd) {
    m_folder.Write("a.gbr", "X1*%IFb.gbr*%%IFb.gbr*%");
    m_folder.Write("b.gbr", "Y1*%IFa.gbr*%%IFa.gbr*%");
    std::string many;
    // Asks for twice the permitted includes from the main file alone, so the total limit is
    // reached however the nested ones are treated.
    for (int i = 0; i < 2 * MaxGerberIncludes; ++i) {
        many += "%IFa.gbr*%";
    }
    std::vector<std::string> blocks = Read(many + "D2*");
    // Each included file contributes at most one block, X1 or Y1, and the main file adds D2, hence
    // the limit plus one. D2 being last shows that refused includes do not stop the main file.
    EXPECT_LE(blocks.size(), static_cast<size_t>(MaxGerberIncludes) + 1);
    EXPECT_EQ(blocks.back(), "D2");
}

TEST_F(GerberReaderTest, OpenFileTakesRegularFilesWhileTheStackHasRoom) {
    EXPECT_EQ(m_reader.OpenFile(m_folder.Path().string()), GerberFileNotOpened);
    EXPECT_EQ(m_reader.OpenFile((m_folder.Path() / "missing.gbr").string()), GerberFileNotOpened);
    std::string path = m_folder.Write("one.gbr", "X1*");
    // The same path may be opened repeatedly, and each opening takes a place of its own on the
    // stack.
    for (size_t i = 0; i < MaxGerberOpenFiles; ++i) {
        EXPECT_EQ(m_reader.OpenFile(path), GerberFileOpened);
    }
    EXPECT_EQ(m_reader.OpenFile(path), GerberFileNotOpened);
    EXPECT_EQ(m_reader.OpenFileCount(), MaxGerberOpenFiles);
    m_reader.CloseFileAt(0);
    EXPECT_EQ(m_reader.OpenFileCount(), MaxGerberOpenFiles - 1);
    m_reader.CloseAllFiles();
    // With no file open, parsing reports the end of the file and not an error.
    EXPECT_EQ(m_reader.ParseGerberParameters(), GerberEndOfFile);
}

TEST_F(GerberReaderTest, AReadErrorEndsTheParse) {
    // On Linux this file opens as a regular one, but reading at offset 0 fails because no memory
    // is mapped at that address. That gives a read error without any special file system.
    ASSERT_EQ(m_reader.OpenFile("/proc/self/mem"), GerberFileOpened);
    EXPECT_EQ(m_reader.ParseGerberParameters(), GerberReadError);
}

// One macro field, the aperture's values for $1 onwards, and the expected result.
struct ExpressionCase {
    const char* field;
    std::vector<double> values;
    // Checked for malformed fields too, since they still yield a number: 1+ and 1/0 give 1, while
    // an unmatched bracket gives 0.
    double expected;
    bool malformed;
};

// Operators of equal rank work from the left, so 1-2-3 is -4. Parameters reach from $1 to $10: $11
// counts as 0 even with eleven values, and so does $0. A second decimal point is passed over,
// making 1.2.5 into 1.25.
const ExpressionCase ExpressionCases[] = {
    {"1.08239X$1", {0.03}, 1.08239 * 0.03, false},
    {"1+2*3", {}, 7, false},
    {"(1+2)x3", {}, 9, false},
    {"[2]*{3}", {}, 6, false},
    {"2*-3", {}, -6, false},
    {"10/4", {}, 2.5, false},
    {"1-2-3", {}, -4, false},
    {"1+2=", {}, 3, false},
    {"$1-$2", {5, 1.5}, 3.5, false},
    {"$3", {1, 2}, 0, false},
    {"$11+1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1, false},
    {"$10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, false},
    {"$0+2", {4}, 2, false},
    {"", {}, 0, false},
    {"A", {}, 0, false},
    {"=1", {}, 0, false},
    {"1.2.5", {}, 1.25, false},
    {"1/0", {}, 1, true},
    {")1", {}, 0, true},
    {"(1+2", {}, 0, true},
    {"1+", {}, 1, true},
    {"5=", {}, 5, true},
};

TEST(GerberMacro, FieldsEvaluateAsArithmetic) {
    for (const ExpressionCase& c : ExpressionCases) {
        SCOPED_TRACE(c.field);
        MacroFieldValue result = EvaluateMacroExpression(c.field, c.values);
        EXPECT_NEAR(result.value, c.expected, 1e-9);
        EXPECT_EQ(result.malformed, c.malformed);
    }
}

// Nine terms of 1e300 add up to 9e300, which a double still holds, so the sum itself is no reason
// to fail. Written out, however, each value has 301 digits, and the nine together exceed 2700
// characters. The field then counts as malformed with the value 0, not a partial sum.
TEST(GerberMacro, ExpressionTextsAreBounded) {
    std::vector<double> huge = {1e300};
    std::string field = "$1";
    for (int i = 0; i < 8; ++i) {
        field += "+$1";
    }
    MacroFieldValue result = EvaluateMacroExpression(field, huge);
    EXPECT_TRUE(result.malformed);
    EXPECT_EQ(result.value, 0);
}

} // namespace
} // namespace exchange
