/*
 * Tests how Gerber text becomes drawing elements, mostly by handing short programs to the
 * interpreter and comparing the elements, written as text, with the expected ones. The interpreter
 * state carries the layer in, and the element count and error text out, while the elements
 * themselves collect in the drawing's list across programs. Around the program table stand tests
 * for placement, for records that are not added, and for the ways a read can end. A full board is
 * compared with a stored listing, and random input checks that each read comes to an end.
 */
#include "exchange/gerber/gerber_interpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "engine/model/element_list_context.h"
#include "tests/exchange/gerber/gerber_test_support.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

using testing::GerberDrawingTest;

// Binary mode keeps the line ends of the fixture as they are, so the interpreter gets the file's
// own bytes.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(test_support::TestDataFolder()) / "exchange" / "gerber" /
                         name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits at \n without keeping it; a line end at the close of the text gives no empty last line,
// so the number of lines is the number of expected elements.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Millimetres, format 2.3, leading zeros omitted.
const std::string Head = "%FSLAX23Y23*%%MOMM*%\n";

// The body follows the common head, so 1000 in a coordinate is 1 mm. The elements are listed in
// the order in which the program draws them; an empty list means that nothing may be drawn.
struct ProgramCase {
    const char* name;
    std::string body;
    std::vector<std::string> elements;
};

// For the first single quadrant case the start is (0,1) and the offset 1 along Y, so the centre
// could be (0,0) or (0,2); only (0,0) gives a clockwise quarter to (1,0), from 90 degrees by -90.
// A negative radius picks the larger arc: from (0,0) to (10,10) with R-10 the centre is (0,10) and
// the sweep -270. After G70 the same X1000 is 1 inch, hence 25.4. In the dwell case the X word is
// dropped but Y still counts, so the line goes to (0,1).
const ProgramCase ProgramCases[] = {
    {"a stroke is a line", "G01*X0Y0D02*X1000Y0D01*", {"line (0,0)-(1,0)"}},
    {"a stroke without movement adds nothing",
     "G01*X1000Y0D01*X1000Y0*X1000Y0D01*",
     {"line (0,0)-(1,0)"}},
    {"a move mode moves without drawing", "G00X1000Y0D01*G01X2000Y0D01*", {"line (1,0)-(2,0)"}},
    {"equal ends make a full clockwise circle",
     "G75*G01*X1000Y0D02*G02*X1000Y0I-1000J0D01*",
     {"arc (0,0) r=1 start=0 sweep=-360"}},
    {"a counter-clockwise quarter",
     "G75*X1000Y0D02*G03X0Y1000I-1000J0D01*",
     {"arc (0,0) r=1 start=0 sweep=90"}},
    {"a clockwise three quarters",
     "G75*X1000Y0D02*G02X0Y1000I-1000J0D01*",
     {"arc (0,0) r=1 start=0 sweep=-270"}},
    // Without G75 the offsets are unsigned and the centre is the one of the four that makes a
    // quarter at most.
    {"single quadrant: the centre below the start",
     "X0Y1000D02*G02X1000Y0I0J1000D01*",
     {"arc (0,0) r=1 start=90 sweep=-90"}},
    {"single quadrant: the centre to the left of the end",
     "X0Y1000D02*G02X-1000Y0I1000J0D01*",
     {"arc (-1,1) r=1 start=0 sweep=-90"}},
    {"single quadrant: a counter-clockwise quarter with a negative offset",
     "X1000Y0D02*G03X0Y1000I-1000J0D01*",
     {"arc (0,0) r=1 start=0 sweep=90"}},
    // A quarter arc whose end is its start would have no length: equal ends are a full turn
    // around the signed offsets in every mode.
    {"G74: equal ends make a full clockwise circle",
     "G74*X1000Y0D02*G02X1000Y0I-1000J0D01*",
     {"arc (0,0) r=1 start=0 sweep=-360"}},
    {"neither G74 nor G75: equal ends make a full clockwise circle",
     "X1000Y0D02*G02X1000Y0I-1000J0D01*",
     {"arc (0,0) r=1 start=0 sweep=-360"}},
    {"G74: equal ends make a full counter-clockwise circle",
     "G74*X0Y-1000D02*G03X0Y-1000I0J1000D01*",
     {"arc (0,0) r=1 start=270 sweep=360"}},
    {"single quadrant: equal ends make a full circle around the signed offsets",
     "X1000Y0D02*G02X1000Y0I1000J0D01*",
     {"arc (2,0) r=1 start=180 sweep=-360"}},
    {"G74 goes back to single quadrants after G75",
     "G75*X1000Y0D02*G02X1000Y0I-1000J0D01*G74*G02X0Y-1000I1000J0D01*",
     {"arc (0,0) r=1 start=0 sweep=-360", "arc (0,0) r=1 start=0 sweep=-90"}},
    {"a centre on the start draws no arc", "G75*X1000Y0D02*G02X0Y1000D01*", {}},
    {"a radius word takes the factor",
     "X0Y0D02*G02X10000Y0R5000D01*",
     {"arc (5,0) r=5 start=180 sweep=-180"}},
    {"a counter-clockwise radius word",
     "X0Y0D02*G03X10000Y0R5000D01*",
     {"arc (5,0) r=5 start=180 sweep=180"}},
    {"a negative radius takes the larger arc",
     "X0Y0D02*G02X10000Y10000R-10000D01*",
     {"arc (0,10) r=10 start=270 sweep=-270"}},
    {"a radius shorter than half the chord draws nothing", "X0Y0D02*G02X10000Y0R1000D01*", {}},
    {"a flash in an arc mode adds nothing", "%ADD10C,1*%D10*G02*X0Y0D03*", {}},
    {"an aperture number replaces the stroke command",
     "G01*X0Y0D02*X1000Y0D01*D10*X2000Y0*X3000Y0*",
     {"line (0,0)-(1,0)"}},
    {"a flash before any aperture takes the default",
     "G01*X1000Y1000D03*",
     {"arc (1,1) r=0.25 start=0 sweep=360"}},
    {"a flash of an undefined aperture takes the default",
     "D11*X0Y0D03*",
     {"arc (0,0) r=0.25 start=0 sweep=360"}},
    {"a flash of a defined aperture",
     "%ADD10R,2X1*%D10*X0Y0D03*",
     {"line (-1,-0.5)-(1,-0.5)", "line (1,-0.5)-(1,0.5)", "line (1,0.5)-(-1,0.5)",
      "line (-1,0.5)-(-1,-0.5)"}},
    {"a coordinate block flashes again",
     "%ADD10C,1*%D10*X0Y0D03*X1000Y0*",
     {"arc (0,0) r=0.5 start=0 sweep=360", "arc (1,0) r=0.5 start=0 sweep=360"}},
    {"a block of G codes alone does not flash again",
     "%ADD10C,1*%D10*X0Y0D03*G01*G36*",
     {"arc (0,0) r=0.5 start=0 sweep=360"}},
    {"a region is its boundary",
     "G36*X0Y0D02*X2000Y0D01*X2000Y1000D01*X0Y0D01*G37*",
     {"line (0,0)-(2,0)", "line (2,0)-(2,1)", "line (2,1)-(0,0)"}},
    {"M02 ends before its block's flash", "%ADD10C,1*%D10*X0Y0D03M02*X1000Y0D03*", {}},
    {"M30 ends the data", "G01*M30*X1000Y0D01*", {}},
    {"a dwell ignores X words until another G code",
     "G01*X0Y0D02*G4*X1000Y1000D01*G01*X2000Y0D01*",
     {"line (0,0)-(0,1)", "line (0,1)-(2,0)"}},
    {"incremental coordinates",
     "G91*G01*X1000Y0D01*X1000Y0D01*",
     {"line (0,0)-(1,0)", "line (1,0)-(2,0)"}},
    {"an FS parameter for increments",
     "%FSLIX23Y23*%G01*X1000Y0D01*X1000Y1000D01*",
     {"line (0,0)-(1,0)", "line (1,0)-(2,1)"}},
    {"G90 ends the increments",
     "G91*G01*X1000Y0D01*G90*X1000Y1000D01*",
     {"line (0,0)-(1,0)", "line (1,0)-(1,1)"}},
    {"G70 reads the later blocks in inches", "G70*G01*X1000Y0D01*", {"line (0,0)-(25.4,0)"}},
    {"G71 goes back to millimetres", "G70*G71*G01*X1000Y0D01*", {"line (0,0)-(1,0)"}},
};

TEST_F(GerberDrawingTest, ProgramsBecomeElements) {
    for (const ProgramCase& c : ProgramCases) {
        SCOPED_TRACE(c.name);
        // The list is not emptied between programs. Elements() gives one text for each record, so
        // this count is the index of the first new one.
        int32_t before = List().recordCount;
        // Programs without M02 or M30 end the same way as those with it, and so do those that draw
        // nothing. Modes and position must start afresh each time: several programs draw without a
        // move first and expect to begin at (0,0).
        EXPECT_EQ(Interpret(Head + c.body), GerberDataEnded);
        std::vector<std::string> all = Elements();
        std::vector<std::string> added(all.begin() + before, all.end());
        EXPECT_EQ(added, c.elements);
    }
}

// The layer is set from outside before the program runs. The program makes one stroke and one
// flash, so both ways of adding an element are checked for the same attributes.
TEST_F(GerberDrawingTest, ElementsTakeTheStatePenAndLayerInTheCurrentStep) {
    m_state.layer = 5;
    Interpret(Head + "%ADD10C,1*%G01*X1000Y0D01*D10*X0Y0D03*");
    std::vector<model::ElementRecord> records = Records();
    ASSERT_EQ(records.size(), 2u);
    for (const model::ElementRecord& r : records) {
        EXPECT_EQ(r.state, model::StateAdded);
        EXPECT_EQ(r.layer, 5);
        EXPECT_EQ(r.pen, 1);
        EXPECT_EQ(r.lineType, 0);
    }
    // Elements follow the order of the program, so the first record is the stroke, the one with
    // line data.
    EXPECT_EQ(records[0].line.depth, HUGE_VAL);
    EXPECT_EQ(m_state.elementCount, 2);
}

// The placement turns by 90 degrees, doubles and shifts by 10 in X: the end (1,0) becomes (0,2)
// and then (10,2). For the circle the centre moves to (10,0), the radius doubles and the start
// angle grows by 90, while the sweep stays as it is.
TEST_F(GerberDrawingTest, ThePlacementMovesTheElements) {
    State().importPlacement = {10, 0, 2, 90, 0};
    Interpret(Head + "G75*G01*X1000Y0D01*X1000Y0D02*G02X1000Y0I-1000J0D01*");
    // Resets the placement before the check, as it belongs to the drawing state and would move the
    // elements of later programs.
    State().importPlacement = {};
    EXPECT_EQ(Elements(), (std::vector<std::string>{"line (10,0)-(10,2)",
                                                    "arc (10,0) r=2 start=90 sweep=-360"}));
}

// A record that is refused for its type or for a coordinate that is no number still returns
// GerberElementTaken, so the caller carries on with the file. Only the unchanged list and count
// show that it was dropped.
TEST_F(GerberDrawingTest, OnlyLinesArcsAndTextsAreAdded) {
    model::ElementRecord bitmap;
    bitmap.type = model::ElementType::Bitmap;
    EXPECT_EQ(AddGerberElement(bitmap, m_state), GerberElementTaken);
    model::ElementRecord nan;
    nan.line.x1 = std::nan("");
    EXPECT_EQ(AddGerberElement(nan, m_state), GerberElementTaken);
    EXPECT_EQ(List().recordCount, 0);
    EXPECT_EQ(m_state.elementCount, 0);
}

TEST_F(GerberDrawingTest, AReadErrorEndsTheFileWithItsText) {
    CGerberReader reader;
    // On Linux this file opens, but reading it from offset 0 fails because nothing is mapped at
    // that address. That gives a read error after a successful open.
    ASSERT_EQ(reader.OpenFile("/proc/self/mem"), GerberFileOpened);
    // The result is the same as for a normal end; the failure shows only in the error text, so a
    // caller has to look at both.
    EXPECT_EQ(InterpretGerber(reader, m_state), GerberDataEnded);
    EXPECT_EQ(m_state.errorText, GerberIoErrorText);
}

TEST_F(GerberDrawingTest, AFullListEndsTheFile) {
    // A list that is not ready refuses the first element, which stands in for a full drawing.
    model::ActiveElementListContext().SetElementListReady(false);
    EXPECT_EQ(Interpret(Head + "G01*X1000Y0D01*X2000Y0D01*"), GerberDrawingFull);
    model::ActiveElementListContext().SetElementListReady(true);
    // A full drawing is told by the result alone, the reverse of the read error above, which is
    // told by the text alone.
    EXPECT_TRUE(m_state.errorText.empty());
}

TEST_F(GerberDrawingTest, TheBoardFixtureGivesItsRecords) {
    EXPECT_EQ(Interpret(ReadFixture("board.gbr")), GerberDataEnded);
    std::vector<std::string> expected = Lines(ReadFixture("board.expected"));
    std::vector<std::string> actual = Elements();
    // Runs to the longer of the two lists and fills the shorter with a placeholder, so missing and
    // surplus elements are each reported by index instead of ending the comparison.
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        EXPECT_EQ(i < actual.size() ? actual[i] : "(missing)",
                  i < expected.size() ? expected[i] : "(missing)")
            << "element " << i;
    }
    EXPECT_EQ(m_state.elementCount, static_cast<int32_t>(expected.size()));
}

// Random bytes, the board with random characters changed, and random runs of Gerber pieces are
// read to an end.
TEST_F(GerberDrawingTest, AnyBytesAreReadToTheirEnd) {
    const std::string board = ReadFixture("board.gbr");
    // Characters that mean something in Gerber data, so that a changed board file still gets past
    // the first checks and goes wrong deeper in the parser.
    const std::string alphabet = "%*XYIJDGMRFSLTAOPCN$x0123456789+-.,()/ \r\n";
    // Whole blocks mixed with fragments of macros, apertures and words. Strung together at random
    // they give unclosed blocks, macros without a body, references to undefined apertures and
    // numbers such as 1e300.
    const std::vector<std::string> pieces = {"%AMM*",
                                             "%AMOC8*",
                                             "5,",
                                             "6,",
                                             "7,",
                                             "20,",
                                             "21,",
                                             "1,",
                                             "$1",
                                             "$2",
                                             "$12",
                                             "X",
                                             "x",
                                             "(",
                                             ")",
                                             "/",
                                             "0",
                                             "1.5",
                                             "-2",
                                             "1e300",
                                             "*%",
                                             "%ADD10",
                                             "%ADD11M,",
                                             "OC8,",
                                             "C,",
                                             "R,",
                                             "O,",
                                             "P,",
                                             "D03*",
                                             "D01*",
                                             "D02*",
                                             "D10*",
                                             "G36*",
                                             "G37*",
                                             "G02*",
                                             "G03*",
                                             "G04 note*",
                                             "G4*",
                                             "G70*",
                                             "G91*",
                                             "X1000",
                                             "Y-2000",
                                             "I500",
                                             "J-500",
                                             "R-1000",
                                             "*",
                                             "%MOIN*%",
                                             "%SFA2B0*%",
                                             "%OFA1*%",
                                             "%IFfuzz.gbr*%",
                                             "%FSTIX99Y00*%",
                                             "%FSLAX34Y34*%",
                                             "M02*",
                                             "%",
                                             "\n",
                                             "\r"};
    // The fixed seed gives the same inputs on each run, so the round number in a failure is enough
    // to find its text again. The raw numbers are reduced with %, because the standard fixes the
    // output of mt19937 but not that of its distributions.
    std::mt19937 random(20240611);
    // The three kinds of input take turns, 150 rounds each.
    for (int round = 0; round < 450; ++round) {
        std::string text;
        if (round % 3 == 0) {
            // The length is 0 to 2999, so empty input may occur as well.
            text.resize(random() % 3000);
            for (char& c : text) {
                c = static_cast<char>(random() % 256);
            }
        } else if (round % 3 == 1) {
            text = board;
            // Makes 1 to 20 changes; two may hit the same place, or a character may be replaced by
            // itself.
            for (int changes = 1 + random() % 20; changes > 0; --changes) {
                text[random() % text.size()] = alphabet[random() % alphabet.size()];
            }
        } else {
            for (int count = random() % 400; count > 0; --count) {
                text += pieces[random() % pieces.size()];
            }
        }
        // The name matches the piece "%IFfuzz.gbr*%", so a program may name itself in an include
        // block and the read must still come to an end.
        int16_t result = Interpret(text, "fuzz.gbr");
        // Both results are proper ends. A full drawing is allowed because the elements of all
        // rounds gather in one list. What is drawn is not checked; the test is that each call
        // returns.
        EXPECT_TRUE(result == GerberDataEnded || result == GerberDrawingFull) << round;
    }
}

} // namespace
} // namespace exchange
