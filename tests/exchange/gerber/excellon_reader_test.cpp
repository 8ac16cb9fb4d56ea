/*
 * Writes short drill programs to a file, reads them with ReadExcellon and compares the circles
 * added to the drawing with the expected ones. Cases are rows of a table that run one after
 * another on the same drawing state, so each loop looks only at the records added since its case
 * began. Routed paths make no circles and are checked through the state's list of kinds left out.
 * The last tests call the coordinate conversion and the comma splitter directly.
 */
#include "exchange/gerber/excellon_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/exchange/gerber/gerber_test_support.h"

namespace exchange {
namespace {

using testing::GerberDrawingTest;

// Describes a hole in the text form that Elements gives, in millimetres and with the radius,
// whereas the drill texts give diameters.
std::string Hole(double x, double y, double r) {
    return "arc " + testing::Point(x, y) + " r=" + testing::Num(r) + " start=0 sweep=360";
}

class ExcellonReaderTest : public GerberDrawingTest {
protected:
    int16_t Drill(const std::string& text) {
        CGerberReader reader;
        EXPECT_EQ(reader.OpenFile(m_folder.Write("holes.drl", text)), GerberFileOpened);
        // The mode is set after opening and before ReadExcellon, which reads the program in lines.
        reader.mode = GerberLineMode;
        return ReadExcellon(reader, m_state);
    }
};

struct DrillCase {
    const char* name;
    std::string text;
    std::vector<std::string> holes;
    // The expected elementCount. For a slot it is lower than the number of circles, as only the
    // start and end holes are counted.
    int32_t counted;
};

// With leading zeros kept, digits fill the number from the left, so metric "-1" is -100 and "02"
// is 20. Inch integers are ten-thousandths: 12345 is 1.2345 inches or 31.3563 mm. G72 affects
// later coordinates but not the tool already defined, whose radius stays 0.5. The slot spacing of
// 0.224 for a 1 mm tool fits a chord of 2 * sqrt(0.0127 * (1 - 0.0127)). For a tool barely wider
// than 0.0127 that chord is almost zero, and filling the slot would take hundreds of thousands of
// holes, so only its ends are expected.
const DrillCase DrillCases[] = {
    {"without a header integers are thousandths", "T1C1\nX1000Y2000\n", {Hole(1, 2, 0.5)}, 1},
    {"metric with leading zeros", "METRIC,LZ\nT1C1\nX001500Y002000\n", {Hole(1.5, 2, 0.5)}, 1},
    {"inch with leading zeros", "INCH,LZ\nT1C0.1\nX012345Y0\n", {Hole(31.3563, 0, 1.27)}, 1},
    {"inch with trailing zeros", "INCH,TZ\nT1C0.1\nX12345Y0\n", {Hole(31.3563, 0, 1.27)}, 1},
    {"leading-zero digits shorter than the integer part",
     "METRIC,LZ\nT1C1\nX-1Y02\n",
     {Hole(-100, 20, 0.5)},
     1},
    {"decimal numbers of an inch file are inches",
     "INCH\nT1C0.1\nX1.5Y2.5\n",
     {Hole(38.1, 63.5, 1.27)},
     1},
    {"decimal numbers of a metric file", "METRIC\nT1C1\nX1.5Y2.5\n", {Hole(1.5, 2.5, 0.5)}, 1},
    {"a tool's radius is half its diameter",
     "M48\nT1C0.8\n%\nT1\nX1000Y1000\n",
     {Hole(1, 1, 0.4)},
     1},
    {"inch tool diameters are inches",
     "M48\nINCH,TZ\nT1C0.05\n%\nT1\nX0Y0\n",
     {Hole(0, 0, 0.635)},
     1},
    {"an X word alone keeps the last Y and a Y word alone takes the last X",
     "T1C1\nX1000\nX2000\nY3000\nY4000\nX5000\n",
     {Hole(1, 0, 0.5), Hole(2, 0, 0.5), Hole(2, 3, 0.5), Hole(2, 4, 0.5), Hole(5, 4, 0.5)},
     5},
    {"a slot's start and end in one block",
     "T1C1\nX0Y0G85X1000Y0\n",
     {Hole(0, 0, 0.5), Hole(0.224, 0, 0.5), Hole(0.4479, 0, 0.5), Hole(0.6719, 0, 0.5),
      Hole(0.8958, 0, 0.5), Hole(1, 0, 0.5)},
     2},
    {"incremental coordinates",
     "T1C1\nG91\nX1000Y0\nX1000Y0\n",
     {Hole(1, 0, 0.5), Hole(2, 0, 0.5)},
     2},
    {"G72 and G71 switch the unit",
     "T1C1\nG72\nX1000Y0\nG71\nX1000Y0\n",
     {Hole(2.54, 0, 0.5), Hole(1, 0, 0.5)},
     2},
    {"tool numbers past the table select no tool, whose holes the list refuses",
     "T1C2\nT1000C4\nX0Y0\nT-1C6\nX1000Y0\nT1\nX2000Y0\n",
     {Hole(2, 0, 1)},
     1},
    {"a large tool number grows the table", "T999C2\nX0Y0\n", {Hole(0, 0, 1)}, 1},
    {"a slot is a row of holes a chord apart",
     "T1C1\nX0Y0\nG85X1000Y0\n",
     {Hole(0, 0, 0.5), Hole(0.224, 0, 0.5), Hole(0.4479, 0, 0.5), Hole(0.6719, 0, 0.5),
      Hole(0.8958, 0, 0.5), Hole(1, 0, 0.5)},
     2},
    {"a tool narrower than the web makes no slot holes",
     "T1C0.01\nX0Y0\nG85X1000Y0\n",
     {Hole(0, 0, 0.005), Hole(1, 0, 0.005)},
     2},
    {"a tool just wider than the web makes no endless slot",
     "T1C0.0127000001\nX0Y0\nG85X1000Y0\n",
     {Hole(0, 0, 0.0064), Hole(1, 0, 0.0064)},
     2},
    {"a slot before any hole adds its end only", "T1C1\nG85X1000Y0\n", {Hole(1, 0, 0.5)}, 1},
    {"a last line without a line end is not read", "T1C1\nX1000Y0\nX2000Y0", {Hole(1, 0, 0.5)}, 1},
    {"a zero set is no hole",
     "M48\nMETRIC,TZ\nT1C1\n%\nG93X0Y0\nT1\nX5000Y5000\n",
     {Hole(5, 5, 0.5)},
     1},
    {"router moves and cuts, and dwells, are no holes",
     "T1C1\nX1000Y0\nG00X7000Y7000\nM15\nG01X9000Y7000\nG04X100\nG05\nX2000Y0\n",
     {Hole(1, 0, 0.5), Hole(2, 0, 0.5)},
     2},
};

TEST_F(ExcellonReaderTest, DrillFilesBecomeHoles) {
    for (const DrillCase& c : DrillCases) {
        SCOPED_TRACE(c.name);
        int32_t before = static_cast<int32_t>(Records().size());
        // Only the counter starts again. The records of earlier cases stay, which is why the
        // comparison skips the first "before" elements.
        m_state.elementCount = 0;
        EXPECT_EQ(Drill(c.text), GerberDataEnded);
        std::vector<std::string> all = Elements();
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.holes);
        EXPECT_EQ(m_state.elementCount, c.counted);
    }
}

struct RouteCase {
    const char* name;
    std::string text;
    std::vector<std::string> holes;
    int64_t routes; // counted as left out
};

// A route is a run of cuts, not a single cut: three cuts after one M15 count once, while a G00
// between two cuts starts a second route even without M15. After G05 plain coordinates drill
// again, so X4.0Y0 gives a hole although X3.0Y0 before it was a cut.
const RouteCase RouteCases[] = {
    {"oval holes routed as board programs write them, beside a round hole",
     "M48\nMETRIC\nT1C0.8\nT2C1\n%\nG90\nG05\nT1\nX10.0Y-5.0\nT2\nG00X20.0Y-5.0\nM15\n"
     "G01X22.0Y-5.0\nM16\nG05\nG00X20.0Y-10.0\nM15\nG01X20.0Y-12.0\nM16\nG05\nM30\n",
     {Hole(10, -5, 0.4)},
     2},
    {"a run of several cuts is one route",
     "METRIC\nT1C1\nG00X1.0Y0\nM15\nG01X2.0Y0\nG01X2.0Y1.0\nG02X1.0Y1.0I-0.5J0\nM17\n",
     {},
     1},
    {"coordinates alone while the tool is down are cuts",
     "METRIC\nT1C1\nG00X1.0Y0\nM15\nG01X2.0Y0\nX3.0Y0\nM16\nG05\nX4.0Y0\n",
     {Hole(4, 0, 0.5)},
     1},
    {"cuts without M15 are a route too",
     "METRIC\nT1C1\nG00X1.0Y0\nG01X2.0Y0\nG00X5.0Y0\nG01X6.0Y0\nG05\n",
     {},
     2},
    {"drilling alone leaves nothing out",
     "METRIC\nT1C1\nX1.0Y0\nG85X2.0Y0\n",
     {Hole(1, 0, 0.5), Hole(1.224, 0, 0.5), Hole(1.4479, 0, 0.5), Hole(1.6719, 0, 0.5),
      Hole(1.8958, 0, 0.5), Hole(2, 0, 0.5)},
     0},
};

// A routed path makes no hole; each run of cuts is named among the kinds left out.
TEST_F(ExcellonReaderTest, RoutesAreNamedAsLeftOut) {
    for (const RouteCase& c : RouteCases) {
        SCOPED_TRACE(c.name);
        const size_t before = Records().size();
        // Entries would otherwise add up from case to case.
        m_state.leftOut.clear();
        EXPECT_EQ(Drill(c.text), GerberDataEnded);
        const std::vector<std::string> all = Elements();
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.holes);
        // A program without routes must leave no entry at all, not one with a count of 0.
        if (c.routes == 0) {
            EXPECT_TRUE(m_state.leftOut.empty());
            continue;
        }
        ASSERT_EQ(m_state.leftOut.size(), 1u);
        EXPECT_EQ(m_state.leftOut[0].name, ExcellonRouteKind);
        EXPECT_EQ(m_state.leftOut[0].count, c.routes);
    }
}

// Layer 3 is set beforehand to show that holes take the state's layer and not a fixed one.
TEST_F(ExcellonReaderTest, HolesAreFullCirclesOnTheStateLayer) {
    m_state.layer = 3;
    Drill("T1C1\nX0Y0\n");
    std::vector<model::ElementRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, model::ElementType::Arc);
    EXPECT_EQ(records[0].layer, 3);
    EXPECT_EQ(records[0].pen, 1);
    EXPECT_EQ(records[0].state, model::StateAdded);
    EXPECT_EQ(records[0].arc.sweep, 360);
}

// With trailing zeros kept, the integer is multiplied by the resolution: 1500 * 0.001 = 1.5. With
// leading zeros the sign is set aside and the point is placed from the left, after three digits in
// metric and two in inches, so "+0125" is 1.25 inches. A written decimal point overrides both
// forms, and "2.5" is 2.5 inches whatever the resolution.
TEST(ExcellonCoordinateTest, FormsAndUnits) {
    EXPECT_DOUBLE_EQ(ExcellonCoordinate("1500", true, false, ExcellonMetricResolution), 1.5);
    EXPECT_DOUBLE_EQ(ExcellonCoordinate("-001500", false, false, 0.001), -1.5);
    EXPECT_DOUBLE_EQ(ExcellonCoordinate("+0125", false, true, 0.00254), 1.25 * 25.4);
    EXPECT_DOUBLE_EQ(ExcellonCoordinate("2.5", true, true, 0.00254), 2.5 * 25.4);
}

// Passing a text starts a new split and calling without one continues it. An empty field between
// two commas is returned as "", but a comma at the end adds no field, so callers can tell an empty
// field from the end of the text.
TEST(CommaFieldsTest, SplitsAtCommasAndStartsOverOnANewText) {
    CommaFields fields;
    EXPECT_EQ(fields.NextCommaField("INCH,TZ"), "INCH");
    EXPECT_EQ(fields.NextCommaField(), "TZ");
    EXPECT_EQ(fields.NextCommaField(), std::nullopt);
    EXPECT_EQ(fields.NextCommaField("A,,B,"), "A");
    EXPECT_EQ(fields.NextCommaField(), "");
    EXPECT_EQ(fields.NextCommaField(), "B");
    EXPECT_EQ(fields.NextCommaField(), std::nullopt) << "a text ending with a comma";
    EXPECT_EQ(fields.NextCommaField(""), std::nullopt);
    CommaFields other;
    EXPECT_EQ(other.NextCommaField(), std::nullopt) << "each reader splits its own text";
}

} // namespace
} // namespace exchange
