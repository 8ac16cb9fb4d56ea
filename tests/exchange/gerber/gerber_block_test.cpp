/*
 * Checks how CGerberBlock cuts a file into blocks, splits them into words and converts their
 * numbers. A test sets the mode and number format on m_block, writes its text to a file and calls
 * ReadGerberBlock until it reports the end of the file or refuses a block. Settings must be in
 * place before the read, because the words' values are worked out during it. The block object
 * lasts for a whole test, so the table tests replace it before each case.
 */
#include "exchange/gerber/gerber_block.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/exchange/gerber/gerber_test_support.h"

namespace exchange {
namespace {

using testing::GerberFolder;

// A block as "X12 Y-3" (letters and numbers as written), "%" and the text of a parameter block,
// or "-" for a block without words.
std::string Shape(const CGerberBlock& block) {
    if (!block.ParameterText().empty()) {
        return "%" + block.ParameterText();
    }
    std::string shape;
    for (int i = 0; i < block.GetWordCount(); ++i) {
        const CGerberWord& word = *block.GetWord(i);
        shape += (shape.empty() ? "" : " ") + std::string(1, word.letter) + word.digits;
    }
    return shape.empty() ? "-" : shape;
}

// m_block keeps its settings from one read to the next within a test, so ReadAll and ReadFirst
// both use the mode that was set last.
class GerberBlockTest : public ::testing::Test {
protected:
    // Every block of the text read in the block's mode, up to the end of the file.
    std::vector<std::string> ReadAll(const std::string& text) {
        // This file is local and closes on return, so ReadAll leaves a file opened by ReadFirst
        // alone.
        std::unique_ptr<GerberFile> file = GerberFile::Open(m_folder.Write("blocks.gbr", text));
        std::vector<std::string> shapes;
        int result = GerberBlockRead;
        // Any result but GerberBlockRead ends the loop, so a refused block shows up as a failed
        // expectation below and not as an endless loop.
        while ((result = m_block.ReadGerberBlock(*file)) == GerberBlockRead) {
            shapes.push_back(Shape(m_block));
            // Texts add up over several ReadAll calls; a test that looks at a later call must
            // clear them first.
            m_texts.push_back(m_block.BlockText());
        }
        EXPECT_EQ(result, GerberEndOfFile);
        return shapes;
    }

    // Reads the first block of the text; the file stays open for more.
    int ReadFirst(const std::string& text) {
        m_file = GerberFile::Open(m_folder.Write("first.gbr", text));
        return m_block.ReadGerberBlock(*m_file);
    }

    // Declared before m_file so that it is destroyed after it, once the file is closed.
    GerberFolder m_folder;
    std::unique_ptr<GerberFile> m_file;
    CGerberBlock m_block;
    std::vector<std::string> m_texts;
};

// The expected value is in millimetres, whatever unit the case sets.
struct NumberCase {
    const char* name;
    int16_t zeroOmission;
    int16_t integerDigits;
    int16_t decimalDigits;
    double scale;
    int16_t unit;
    int16_t incremental;
    double offset;
    const char* block;
    double expected;
};

// With leading zeros omitted, the decimal digits are counted from the right: 12345 with four
// decimals is 1.2345, and in inches 1.2345 * 25.4 = 31.3563. With trailing zeros omitted, the
// integer digits are counted from the left: 1234 with two is 12.34. The scale acts on integer
// coordinates only, so 15 with one decimal and scale 2 is 3.0 while 1.5 stays 1.5. Integer words
// that are not coordinates are multiplied by 0.001, so D10 becomes 0.01.
const NumberCase NumberCases[] = {
    {"leading zeros omitted", GerberLeadingZerosOmitted, 2, 4, 1, GerberMillimetres, 0, 0,
     "X12345*", 1.2345},
    {"leading zeros in inches", GerberLeadingZerosOmitted, 2, 4, 1, GerberInches, 0, 0, "X12345*",
     31.3563},
    {"trailing zeros omitted", GerberTrailingZerosOmitted, 2, 4, 1, GerberMillimetres, 0, 0, "X15*",
     15.0},
    {"trailing zeros, sign not counted", GerberTrailingZerosOmitted, 2, 4, 1, GerberMillimetres, 0,
     0, "X-15*", -15.0},
    {"trailing zeros, four digits", GerberTrailingZerosOmitted, 2, 4, 1, GerberMillimetres, 0, 0,
     "X1234*", 12.34},
    {"decimal numbers are not scaled", GerberLeadingZerosOmitted, 2, 4, 2, GerberMillimetres, 0, 0,
     "X1.5*", 1.5},
    {"decimal numbers in inches", GerberLeadingZerosOmitted, 2, 4, 1, GerberInches, 0, 0, "X1.5*",
     38.1},
    {"integer coordinates are scaled", GerberLeadingZerosOmitted, 2, 1, 2, GerberMillimetres, 0, 0,
     "X15*", 3.0},
    {"offset in absolute mode", GerberLeadingZerosOmitted, 3, 3, 1, GerberMillimetres, 0, 1,
     "X1000*", 2.0},
    {"no offset in incremental mode", GerberLeadingZerosOmitted, 3, 3, 1, GerberMillimetres, 1, 1,
     "X1000*", 1.0},
    {"no offset on centre words", GerberLeadingZerosOmitted, 3, 3, 1, GerberMillimetres, 0, 1,
     "I1000*", 1.0},
    {"J follows the Y format", GerberLeadingZerosOmitted, 2, 4, 1, GerberMillimetres, 0, 0,
     "J12345*", 1.2345},
    {"other integer words take the factor", GerberLeadingZerosOmitted, 2, 4, 1, GerberMillimetres,
     0, 0, "D10*", 0.01},
    {"a coordinate without digits is 0", GerberLeadingZerosOmitted, 2, 4, 1, GerberMillimetres, 0,
     0, "X*", 0.0},
};

TEST_F(GerberBlockTest, NumbersBecomeMillimetresByTheFormat) {
    for (const NumberCase& c : NumberCases) {
        SCOPED_TRACE(c.name);
        // A fresh block keeps the format, scale and offset of one case out of the next.
        m_block = CGerberBlock{};
        m_block.mode = GerberBlockMode;
        m_block.zeroOmission = c.zeroOmission;
        m_block.xIntegerDigits = m_block.yIntegerDigits = c.integerDigits;
        m_block.xDecimalDigits = m_block.yDecimalDigits = c.decimalDigits;
        m_block.scaleX = m_block.scaleY = c.scale;
        m_block.unit = c.unit;
        m_block.incremental = c.incremental;
        m_block.offsetX = c.offset;
        ASSERT_EQ(ReadFirst(c.block), GerberBlockRead);
        ASSERT_EQ(m_block.GetWordCount(), 1);
        EXPECT_NEAR(m_block.GetWord(0)->value, c.expected, 1e-9);
    }
}

// The number is kept in three forms: the digits with their sign, the unconverted value, and an
// integer cut towards zero, so -2.75 gives -2 and not -3.
TEST_F(GerberBlockTest, DecimalWordsKeepTheirNumberAsWritten) {
    m_block.mode = GerberBlockMode;
    ASSERT_EQ(ReadFirst("X-2.75*"), GerberBlockRead);
    const CGerberWord& word = *m_block.GetWord(0);
    EXPECT_EQ(word.digits, "-2.75");
    EXPECT_EQ(word.rawValue, -2.75);
    EXPECT_EQ(word.integerValue, -2);
}

struct ShapeCase {
    const char* name;
    int16_t mode;
    std::string text;
    std::vector<std::string> blocks;
};

// Blocks end at a star in block mode and at a line end in line mode. Where block mode gives up on
// the words early, the terminator is read as a block of its own: "X1,Y2*Y3*" gives "-" for the
// dropped words, "-" for the star and then "Y3". Line mode uses up the whole line, so "X1 Y2"
// gives a single "-".
const ShapeCase ShapeCases[] = {
    {"comments are passed over, also after blanks",
     GerberBlockMode,
     "G04 first*\n  G04 second*\r\nX1Y2*",
     {"X1 Y2"}},
    {"G4 with text is data: its rest and the terminator follow",
     GerberBlockMode,
     "G4 text*X1*",
     {"G4", "-", "X1"}},
    {"a parameter block gives its text without the closing star",
     GerberBlockMode,
     "%FSLAX24Y24*%\nX1*",
     {"%FSLAX24Y24", "X1"}},
    {"line breaks inside a parameter are dropped",
     GerberBlockMode,
     "%AMOC8*\r\n5,1,8*%\r\nX1*",
     {"%AMOC8*5,1,8", "X1"}},
    {"a parameter at the very end ends the file", GerberBlockMode, "X1*%MOIN*%", {"X1"}},
    {"blanks and line breaks between words", GerberBlockMode, "X1 \r\n Y2*", {"X1 Y2"}},
    {"a lone M takes the next block into its text",
     GerberBlockMode,
     "M*X1Y2*G1*",
     {"-", "-", "G1"}},
    {"a comma drops its word and the rest of the block",
     GerberBlockMode,
     "X1,Y2*Y3*",
     {"-", "-", "Y3"}},
    {"the words before stay", GerberBlockMode, "G1X1,Y2*", {"G1", "-"}},
    {"the last block without its star is not delivered", GerberBlockMode, "X1*Y2", {"X1"}},
    {"digits before the first letter start its number", GerberBlockMode, "12X3*", {"X123"}},
    {"a slash hides the rest of its line", GerberLineMode, "X1/Y9\nY2\n", {"X1 Y2"}},
    {"parentheses hold a comment", GerberLineMode, "X1(Y9)Y2\n", {"X1 Y2"}},
    {"tool with its diameter", GerberLineMode, "T1C0.8\n", {"T1 C0.8"}},
    {"a header line gives no words", GerberLineMode, "METRIC,TZ\n", {"-"}},
    {"INCH gives the word I without a number", GerberLineMode, "INCH,LZ\n", {"I"}},
    {"the last line without a line end is not delivered", GerberLineMode, "X1\nY2", {"X1"}},
    {"a blank in a line drops its word and the rest", GerberLineMode, "X1 Y2\nY3\n", {"-", "Y3"}},
};

TEST_F(GerberBlockTest, BlocksSplitIntoWords) {
    for (const ShapeCase& c : ShapeCases) {
        SCOPED_TRACE(c.name);
        // No number format is set, since Shape compares digits as written and not converted
        // values.
        m_block = CGerberBlock{};
        m_block.mode = c.mode;
        EXPECT_EQ(ReadAll(c.text), c.blocks);
    }
}

// The block text holds the whole line even where words were split from it, as with T1C0.8, so
// header lines can still be told apart when they give no words.
TEST_F(GerberBlockTest, UnparsableRestGoesToTheBlockText) {
    m_block.mode = GerberLineMode;
    ReadAll("METRIC,TZ\nINCH,LZ\nT1C0.8\n");
    EXPECT_EQ(m_texts, (std::vector<std::string>{"METRIC,TZ", "INCH,LZ", "T1C0.8"}));

    m_texts.clear();
    m_block.mode = GerberBlockMode;
    ReadAll("M*X1Y2*G1*");
    // Only containment is checked: the lone M has taken the following block into its text,
    // whatever else stands around it.
    EXPECT_NE(m_texts.front().find("X1Y2"), std::string::npos);
}

// The mode is left at its default, which must be line mode: in block mode a text without a star
// would not be delivered. T1 is an integer and becomes 1 * 0.001, while C0.8 has a decimal point
// and keeps its value.
TEST_F(GerberBlockTest, LineModeNumbersTakeTheFactor) {
    ASSERT_EQ(ReadFirst("T1C0.8\n"), GerberBlockRead);
    ASSERT_EQ(m_block.GetWordCount(), 2);
    EXPECT_NEAR(m_block.GetWord(0)->value, 0.001, 1e-12);
    EXPECT_NEAR(m_block.GetWord(1)->value, 0.8, 1e-12);
}

TEST_F(GerberBlockTest, LongCommentsAndNumbersAreCutAtTheirLimits) {
    m_block.mode = GerberBlockMode;
    // The comment, with its "G04", is exactly as long as the limit and has no star. Reading
    // resumes right behind it, so X5 is still found as a block.
    std::string comment = "G04" + std::string(MaxGerberCommentChars - 3, 'c');
    EXPECT_EQ(ReadAll(comment + "X5*"), (std::vector<std::string>{"X5"}));

    // Five digits too many drop the word. The rest and the star account for the two empty blocks,
    // and Y2 shows that reading recovers.
    std::string longNumber = "X" + std::string(MaxGerberNumberChars + 5, '1') + "*Y2*";
    EXPECT_EQ(ReadAll(longNumber), (std::vector<std::string>{"-", "-", "Y2"}));
}

// A parameter block runs to its closing "%" however long it is within its bound (an aperture
// macro of a few hundred characters is common); beyond the bound the block is refused and named.
TEST_F(GerberBlockTest, ParameterBlocksReadWholeUpToTheirBound) {
    m_block.mode = GerberBlockMode;
    // The macro ends in a star, which the parameter text leaves out; the expected string below is
    // therefore one character shorter.
    const std::string macro = "AMRoundRect*0 " + std::string(600, 'c') + "*1,1,$1,0,0*";
    EXPECT_EQ(ReadAll("%" + macro + "%\nX1*"),
              (std::vector<std::string>{"%" + macro.substr(0, macro.size() - 1), "X1"}));

    // Exactly at the bound, with no closing star to drop, so every character must come back. One
    // more "B" below tips it over.
    const std::string longest(MaxGerberParameterChars, 'A');
    EXPECT_EQ(ReadAll("X1*%" + longest + "%X2*"),
              (std::vector<std::string>{"X1", "%" + longest, "X2"}));

    ASSERT_EQ(ReadFirst("%" + longest + "B%X2*"), GerberBlockTooLong);
    // The refused text is the "%" and then the first GerberRefusedBlockChars characters, so the
    // "%" is not counted in that limit.
    EXPECT_EQ(m_block.RefusedBlock(), "%" + std::string(GerberRefusedBlockChars, 'A'));
    EXPECT_EQ(m_block.RefusedBlockPosition(), 0);
    ASSERT_EQ(ReadFirst("X1*\n%AMHUGE*" + longest + "%"), GerberBlockRead);
    EXPECT_EQ(m_block.ReadGerberBlock(*m_file), GerberBlockTooLong);
    EXPECT_TRUE(m_block.RefusedBlock().starts_with("%AMHUGE*AAA")) << m_block.RefusedBlock();
    // The position is the offset of the "%" in the file: "X1*" and the line break before it take
    // four bytes.
    EXPECT_EQ(m_block.RefusedBlockPosition(), 4);
}

TEST_F(GerberBlockTest, BlocksAcrossBufferBoundariesReadAlike) {
    m_block.mode = GerberBlockMode;
    std::string text;
    const int count = 30000; // 270000 bytes: comments and blocks cross every buffer boundary
    // One digit per number keeps each round at nine bytes, 30000 * 9 = 270000. The digits count
    // up, so a block lost or read twice at a boundary shifts the sequence and is noticed.
    for (int i = 0; i < count; ++i) {
        text += "G04 c*X" + std::to_string(i % 10) + "*";
    }
    std::vector<std::string> blocks = ReadAll(text);
    ASSERT_EQ(blocks.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(blocks[i], "X" + std::to_string(i % 10)) << i;
    }
}

// Only regular files open: a folder, a pipe or a device never gets as far as a read that fails
// or blocks or never ends.
TEST_F(GerberBlockTest, OnlyRegularFilesOpenAndTheEndIsReported) {
    EXPECT_EQ(GerberFile::Open(m_folder.Path().string()), nullptr);
    const std::filesystem::path pipe = m_folder.Path() / "pipe.gbr";
    // Opening a pipe for reading normally waits for a writer, and there is none here, so an Open
    // that did not check the file type first could hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(GerberFile::Open(pipe.string()), nullptr);
    EXPECT_EQ(GerberFile::Open("/dev/zero"), nullptr);

    // An empty file does open; its end is reported by the read, and again by every further read
    // tried here.
    std::unique_ptr<GerberFile> empty = GerberFile::Open(m_folder.Write("empty.gbr", ""));
    EXPECT_EQ(m_block.ReadGerberBlock(*empty), GerberEndOfFile);
    EXPECT_EQ(m_block.ReadGerberBlock(*empty), GerberEndOfFile);
    EXPECT_EQ(GerberFile::Open((m_folder.Path() / "missing.gbr").string()), nullptr);
}

// Valid indexes run from 0 to GetWordCount() - 1. With two words, 2 is the first index past the
// end.
TEST_F(GerberBlockTest, GetWordOutsideTheBlockIsNull) {
    m_block.mode = GerberBlockMode;
    ASSERT_EQ(ReadFirst("X1Y2*"), GerberBlockRead);
    EXPECT_NE(m_block.GetWord(1), nullptr);
    EXPECT_EQ(m_block.GetWord(2), nullptr);
    EXPECT_EQ(m_block.GetWord(-1), nullptr);
}

} // namespace
} // namespace exchange
