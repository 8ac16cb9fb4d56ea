/*
 * Feeds short NC programs to the reader and compares the records it adds with their text
 * descriptions. Most tests go through ExpectPaths, which hands each program to PathOf; that runs
 * it on a fresh reader, drops the seven start records and describes the rest. A PathRecorder takes
 * the place of the drawing and an ErrorRecorder that of the message box, so refusals, budgets and
 * messages can be set up and checked without either. The file tests at the end write programs into
 * a temporary folder and go through ReadNcFile, which also commits the records as a step.
 */
#include "viewer/nc_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/model/element_list_context.h"
#include "platform/ini_file.h"
#include "platform/number_text.h"
#include "platform/profile.h"
#include "tests/viewer/path_recorder.h"
#include "viewer/nc_input.h"
#include "viewer/path_elements.h"

namespace viewer {
namespace {

using model::ElementRecord;
using model::ElementType;
using testing::ErrorRecorder;
using testing::PathRecorder;

// Axis line ends and the origin vertex come before the program's own records.
constexpr size_t PathStartRecords = 7;

// Four decimals keep derived values short: a centre at the square root of 75 appears as 8.6603 in
// the expected text.
std::string Num(double v) {
    return platform::FormatRealTrimmed(v, 4);
}

// For a path vertex the four numbers are X, Y, height and 0. For holes and plane arc lines they
// are two XY points, and the layer holds the level of their height. So "10 5 0 0" is a vertex at
// height 0, while "10 0 10 0" is a hole at X10 Y0.
std::string Describe(const ElementRecord& r) {
    if (r.type == ElementType::Arc) {
        return "arc pen=" + std::to_string(r.pen) + " c=" + Num(r.arc.cx) + "," + Num(r.arc.cy) +
               " r=" + Num(r.arc.ra) + " start=" + Num(r.arc.start) + " sweep=" + Num(r.arc.sweep) +
               " z=" + Num(PathArcHeight(r));
    }
    return std::string(r.type == ElementType::Line ? "line" : "aux") +
           " lt=" + std::to_string(r.lineType) + " pen=" + std::to_string(r.pen) +
           " layer=" + std::to_string(r.layer) + " " + Num(r.line.x1) + " " + Num(r.line.y1) + " " +
           Num(r.line.x2) + " " + Num(r.line.y2);
}

struct ReaderRun {
    int result = 0;
    PathRecorder elements;
    ErrorRecorder errors;
};

// The reader is built anew for every run, so modal words, tool pen, scale and levels from one
// program can't reach the next.
void Interpret(ReaderRun& run, const std::string& text, const NcReaderSettings& settings) {
    NcReader reader(run.elements, run.errors, settings);
    NcMemoryInput input(text);
    run.result = reader.InterpretNcProgram(input);
}

// The program's own records, described.
std::vector<std::string> PathOf(const std::string& text, NcReaderSettings settings = {}) {
    // The two checks are non-fatal, so a failed program still returns what it recorded and the
    // caller's comparison shows that too. With fewer than seven records the loop does not run and
    // the result is empty.
    ReaderRun run;
    Interpret(run, text, settings);
    EXPECT_EQ(run.result, NcReadDone) << text;
    EXPECT_TRUE(run.errors.m_codes.empty()) << text;
    std::vector<std::string> described;
    for (size_t i = PathStartRecords; i < run.elements.m_records.size(); ++i) {
        described.push_back(Describe(run.elements.m_records[i]));
    }
    return described;
}

struct ProgramCase {
    const char* name;
    const char* text;
    std::vector<std::string> path;
};

// All cases in a call share one copy of the settings. The case name is printed on a mismatch,
// since the program text alone seldom tells which rule broke.
void ExpectPaths(const std::vector<ProgramCase>& cases, NcReaderSettings settings = {}) {
    for (const ProgramCase& c : cases) {
        EXPECT_EQ(PathOf(c.text, settings), c.path) << c.name;
    }
}

// Even an empty program gives the start records. Each axis is a pair of auxiliary points, line
// type 0 at -10 and line type 1 at 50. The origin vertex takes the rapid pen, 7 here, although its
// line type is that of a feed move.
TEST(NcReader, StartsWithTheAxisLinesAndTheOriginVertex) {
    ReaderRun run;
    NcReaderSettings settings;
    settings.rapidPen = 7;
    Interpret(run, "", settings);
    std::vector<std::string> start;
    for (const ElementRecord& r : run.elements.m_records) {
        start.push_back(Describe(r));
    }
    EXPECT_EQ(start, (std::vector<std::string>{
                         "aux lt=0 pen=12 layer=0 -10 0 0 0",
                         "aux lt=1 pen=12 layer=0 50 0 0 0",
                         "aux lt=0 pen=12 layer=0 0 -10 0 0",
                         "aux lt=1 pen=12 layer=0 0 50 0 0",
                         "aux lt=0 pen=12 layer=0 0 0 -10 0",
                         "aux lt=1 pen=12 layer=0 0 0 50 0",
                         "line lt=0 pen=7 layer=0 0 0 0 0",
                     }));
}

TEST(NcReader, MovesUnitsAndBlockRules) {
    // Numbers without a point count in thousandths, so X10 is 0.01. G20 takes effect from the next
    // block: the X1. beside it stays 1 and the following X1. becomes 25.4. A slash line is dropped
    // without making a block, which is why that program gives two records and X stays 0. Each
    // block repeats the modal move even when it has no coordinates, as the F100 block shows, and
    // M30 ends the program before its own block moves.
    ExpectPaths({
        {"feed move", "G01X10.Y5.\n", {"line lt=0 pen=1 layer=0 10 5 0 0"}},
        {"blanks between words", "G01 X10. Y5.\n", {"line lt=0 pen=1 layer=0 10 5 0 0"}},
        {"thousandths", "G01X10\n", {"line lt=0 pen=1 layer=0 0.01 0 0 0"}},
        {"inches from the next block",
         "G20G01X1.\nX1.\n",
         {"line lt=0 pen=1 layer=0 1 0 0 0", "line lt=0 pen=1 layer=0 25.4 0 0 0"}},
        {"back to millimetres", "G20\nG21\nG01X1\n", {"line lt=0 pen=1 layer=0 0.001 0 0 0"}},
        {"lower-case words are ignored", "g01x10.\n", {}},
        {"N word ignored", "N10G01X5.\n", {"line lt=0 pen=1 layer=0 5 0 0 0"}},
        {"skipped line joins the next",
         "G01\n/X5.\nY3.\n",
         {"line lt=0 pen=1 layer=0 0 0 0 0", "line lt=0 pen=1 layer=0 0 3 0 0"}},
        {"X is a dwell time under G4",
         "G04X2.\nX10.\nG01X10.\n",
         {"line lt=0 pen=1 layer=0 10 0 0 0"}},
        {"last line without a line break", "G01X5.", {"line lt=0 pen=1 layer=0 5 0 0 0"}},
        {"M30 stops the reading", "G01X1.\nM30\nG01X2.\n", {"line lt=0 pen=1 layer=0 1 0 0 0"}},
        {"M30 comes before the block's move", "G01X5.M30\n", {}},
        {"M2 stops the reading", "M02\nG01X1.\n", {}},
        {"incremental moves",
         "G91G01X1.Y1.\nX2.Z-1.\n",
         {"line lt=0 pen=1 layer=0 1 1 0 0", "line lt=0 pen=1 layer=0 3 1 -1 0"}},
        {"every block repeats the modal move",
         "G01X1.\nF100\n",
         {"line lt=0 pen=1 layer=0 1 0 0 0", "line lt=0 pen=1 layer=0 1 0 0 0"}},
    });
}

// A T word sets the pen only when it follows M06 in the same block; before it, alone or one block
// later it leaves pen 1. A tool from outside the pens puts the pen back to 1 instead of keeping
// the last one, as M06T15 after M06T5 shows. Rapid moves keep the rapid pen whatever the tool.
TEST(NcReader, ToolChangeTakesTheNextTWord) {
    NcReaderSettings settings;
    settings.rapidPen = 7;
    ExpectPaths(
        {
            {"M06T3",
             "M06T3\nG01X1.\nG00X2.\n",
             {"line lt=0 pen=3 layer=0 1 0 0 0", "line lt=1 pen=7 layer=0 2 0 0 0"}},
            {"T before M06", "T3M06\nG01X1.\n", {"line lt=0 pen=1 layer=0 1 0 0 0"}},
            {"T alone", "T3\nG01X1.\n", {"line lt=0 pen=1 layer=0 1 0 0 0"}},
            {"T in the next block", "M06\nT3\nG01X1.\n", {"line lt=0 pen=1 layer=0 1 0 0 0"}},
            {"tool beyond 12", "M06T5\nM06T15\nG01X1.\n", {"line lt=0 pen=1 layer=0 1 0 0 0"}},
            {"tool 0 is no pen", "M06T0\nG01X1.\n", {"line lt=0 pen=1 layer=0 1 0 0 0"}},
        },
        settings);
}

TEST(NcReader, ArcsInTheXYPlane) {
    ExpectPaths({
        {"clockwise half circle",
         "G02X10.Y0.I5.J0.\n",
         {"arc pen=1 c=5,0 r=5 start=180 sweep=-180 z=0"}},
        {"counter-clockwise half circle",
         "G03X10.Y0.I5.J0.\n",
         {"arc pen=1 c=5,0 r=5 start=180 sweep=180 z=0"}},
        {"full circle clockwise", "G02I5.\n", {"arc pen=1 c=5,0 r=5 start=180 sweep=-360 z=0"}},
        {"full circle counter-clockwise",
         "G03I5.\n",
         {"arc pen=1 c=5,0 r=5 start=180 sweep=360 z=0"}},
        {"drawn flat at its end height",
         "G01Z-1.\nG02X10.I5.Z-2.\n",
         {"line lt=0 pen=1 layer=0 0 0 -1 0", "arc pen=1 c=5,0 r=5 start=180 sweep=-180 z=-2"}},
        {"modal arc measures from its own start",
         "G02X10.I5.\nX20.I5.\n",
         {"arc pen=1 c=5,0 r=5 start=180 sweep=-180 z=0",
          "arc pen=1 c=15,0 r=5 start=180 sweep=-180 z=0"}},
        {"tool pen", "M06T4\nG03X10.I5.\n", {"arc pen=4 c=5,0 r=5 start=180 sweep=180 z=0"}},
        {"radius half circle", "G02X10.R5.\n", {"arc pen=1 c=5,0 r=5 start=180 sweep=-180 z=0"}},
        {"positive radius: short arc",
         "G03X10.R10.\n",
         {"arc pen=1 c=5,8.6603 r=10 start=240 sweep=60 z=0"}},
        {"negative radius: long arc",
         "G03X10.R-10.\n",
         {"arc pen=1 c=5,-8.6603 r=10 start=120 sweep=300 z=0"}},
        {"radius too short: no arc, the position moves on",
         "G02X10.R4.\nG01Y1.\n",
         {"line lt=0 pen=1 layer=0 10 1 0 0"}},
        {"radius before the end point",
         "G02R5.X10.\nG01Y1.\n",
         {"line lt=0 pen=1 layer=0 10 1 0 0"}},
        {"centre at unequal distances with one angle", "G02X-3.I1.\n", {}},
        {"radius of 0.001", "G02X0.002I0.001\n", {}},
        {"centre on the start point", "G02X10.\n", {}},
    });
}

// Each part takes an equal share of the sweep: 180 degrees in four parts is 45 each, starting at
// 180, 135, 90 and 45.
TEST(NcReader, DividesXYArcsByTheSetting) {
    NcReaderSettings settings;
    settings.arcDivisionCount = 4;
    ExpectPaths({{"four parts",
                  "G02X10.I5.\n",
                  {"arc pen=1 c=5,0 r=5 start=180 sweep=-45 z=0",
                   "arc pen=1 c=5,0 r=5 start=135 sweep=-45 z=0",
                   "arc pen=1 c=5,0 r=5 start=90 sweep=-45 z=0",
                   "arc pen=1 c=5,0 r=5 start=45 sweep=-45 z=0"}}},
                settings);
    // Zero, one and negative counts all leave the arc whole, so a bad setting can't lead to a
    // division by zero or an empty path.
    for (int count : {0, 1, -3}) {
        settings.arcDivisionCount = count;
        EXPECT_EQ(PathOf("G02X10.I5.\n", settings).size(), 1u) << count;
    }
    // The count is capped, since a huge setting would otherwise turn one short block into a
    // million records.
    settings.arcDivisionCount = 1000000;
    EXPECT_EQ(PathOf("G02X10.I5.\n", settings).size(), static_cast<size_t>(MaxArcDivisionCount));
}

// Such an arc is seen edge-on in XY, so only its extent remains, drawn from start to end. For
// G18G03Z10.R10. the chord lies along Z and the short arc bulges by 10 - 8.6603 = 1.3397 towards
// negative X. In the level case the hole at -2 takes level 0 first, so the arc that starts at
// height -1 gets level 1; plain moves take no level.
TEST(NcReader, ArcsInTheZXAndYZPlanesBecomeLinesOfTheirXYExtent) {
    ExpectPaths({
        {"ZX plane along X", "G18G02X10.I5.\n", {"line lt=0 pen=1 layer=0 0 0 10 0"}},
        {"ZX plane from the far end",
         "G01X10.\nG18G03X0.I-5.\n",
         {"line lt=0 pen=1 layer=0 10 0 0 0", "line lt=0 pen=1 layer=0 10 0 0 0"}},
        {"YZ plane along Y", "G19G03Y10.J5.\n", {"line lt=0 pen=1 layer=0 0 0 0 10"}},
        {"level of the height before the arc",
         "G01Z-1.\nG81X1.Z-2.\nG18G02X10.I4.5\n",
         {"line lt=0 pen=1 layer=0 0 0 -1 0", "line lt=0 pen=1 layer=0 1 0 1 0",
          "line lt=0 pen=1 layer=1 1 0 10 0"}},
        {"radius arc in the ZX plane is the short one",
         "G18G03Z10.R10.\n",
         {"line lt=0 pen=1 layer=0 0 0 -1.3397 0"}},
        {"radius arc in the YZ plane is the short one",
         "G19G02Y10.R10.\n",
         {"line lt=0 pen=1 layer=0 0 0 0 10"}},
    });
}

// With K3 in incremental mode the holes step on by 10, but the position afterwards is that of the
// first hole, so the next move starts from X10. A hole needs a change of height: a block without
// one, or with K0, only moves. G98-like return to the start height is the default; G99 returns to
// R, which counts from the current height in incremental mode, so Z1. with R2. ends at 3. Heights
// share a level when equal: -1, -2, -1 give 0, 1, 0.
TEST(NcReader, DrillingCyclesMakeHolePoints) {
    ExpectPaths({
        {"incremental repeats",
         "G91G81X10.Z-5.K3\nG90G01Y1.\n",
         {"line lt=0 pen=1 layer=0 10 0 10 0", "line lt=0 pen=1 layer=0 20 0 20 0",
          "line lt=0 pen=1 layer=0 30 0 30 0", "line lt=0 pen=1 layer=0 10 1 0 0"}},
        {"absolute: one hole", "G81X10.Z-5.K3\n", {"line lt=0 pen=1 layer=0 10 0 10 0"}},
        {"K0 makes none", "G91G81X10.Z-5.K0\nG90G01Y1.\n", {"line lt=0 pen=1 layer=0 10 1 0 0"}},
        {"no change of height makes none",
         "G81X5.Z0.\nG01Y1.\n",
         {"line lt=0 pen=1 layer=0 5 1 0 0"}},
        {"a later block only moves",
         "G91G81X10.Z-5.\nX10.\nG90G01Y1.\n",
         {"line lt=0 pen=1 layer=0 10 0 10 0", "line lt=0 pen=1 layer=0 20 1 0 0"}},
        {"G99 returns to the R level",
         "G99G81X1.Z-5.R2.\nG01Y1.\n",
         {"line lt=0 pen=1 layer=0 1 0 1 0", "line lt=0 pen=1 layer=0 1 1 2 0"}},
        {"G99 incremental R level",
         "G01Z1.\nG91G99G81X1.Z-5.R2.\nG01Y0.\n",
         {"line lt=0 pen=1 layer=0 0 0 1 0", "line lt=0 pen=1 layer=0 1 0 1 0",
          "line lt=0 pen=1 layer=0 1 0 3 0"}},
        {"G99 without R returns to the start height",
         "G99G81X1.Z-5.\nG01Y1.\n",
         {"line lt=0 pen=1 layer=0 1 0 1 0", "line lt=0 pen=1 layer=0 1 1 0 0"}},
        {"heights get levels",
         "G81X1.Z-1.\nG81X2.Z-2.\nG81X3.Z-1.\n",
         {"line lt=0 pen=1 layer=0 1 0 1 0", "line lt=0 pen=1 layer=1 2 0 2 0",
          "line lt=0 pen=1 layer=0 3 0 3 0"}},
        {"a height of 9999 is a level like any other",
         "G81X1.Z9999.\nG81X2.Z-2.\nG81X3.Z9999.\n",
         {"line lt=0 pen=1 layer=0 1 0 1 0", "line lt=0 pen=1 layer=1 2 0 2 0",
          "line lt=0 pen=1 layer=0 3 0 3 0"}},
    });
}

// The factor works on the finished record, not on the position, so the moves after it go on from
// unscaled coordinates. About the centre (1, 1) the hole at (3, 0) goes to 1 + 2 * 2 = 5 and 1 + 2
// * -1 = -1. A factor of 1000 is out of range and leaves the hole where it was.
TEST(NcReader, ScalingAppliesToHolesAndPlaneArcLinesOnly) {
    ExpectPaths({
        {"G51 doubles",
         "G51P2.X0.Y0.\nG81X3.Y1.Z-1.\nG01X5.\nG18G02X10.I2.5\n",
         {"line lt=0 pen=1 layer=0 6 2 6 2", "line lt=0 pen=1 layer=0 5 1 0 0",
          "line lt=0 pen=1 layer=1 10 2 20 2"}},
        {"about the scale centre",
         "G51P2.X1.Y1.\nG81X3.Z-1.\n",
         {"line lt=0 pen=1 layer=0 5 -1 5 -1"}},
        {"XY arcs are not scaled",
         "G51P2.\nG02X10.I5.\n",
         {"arc pen=1 c=5,0 r=5 start=180 sweep=-180 z=0"}},
        {"G50 resets", "G51P2.\nG50\nG81X3.Z-1.\n", {"line lt=0 pen=1 layer=0 3 0 3 0"}},
        {"factor out of range", "G51P1000.\nG81X3.Z-1.\n", {"line lt=0 pen=1 layer=0 3 0 3 0"}},
    });
}

// The indexes follow the record order of the program below: 0 to 5 are axis points, 6 the origin
// vertex, 7 the move, 8 the arc, 9 the single hole and 10 to 12 the repeated ones. Refusing from
// 11 on therefore stops in the middle of a repeat. Records added before the refusal stay in the
// sink, and the message is shown once.
TEST(NcReader, ShowsReadErrorWhenTheDrawingRefusesAnElement) {
    struct {
        const char* name;
        int refuseFrom;
        size_t kept;
    } cases[] = {
        {"origin vertex", 6, 6},     {"a move", 7, 7}, {"an arc", 8, 8}, {"a hole", 9, 9},
        {"a repeated hole", 11, 11},
    };
    for (const auto& c : cases) {
        ReaderRun run;
        run.elements.m_refuseFrom = c.refuseFrom;
        Interpret(run, "G01X1.\nG02X3.I1.\nG81X1.Z-1.\nG91G81X1.Z-1.K3\n", NcReaderSettings());
        EXPECT_EQ(run.result, NcReadFailed) << c.name;
        EXPECT_EQ(run.elements.m_records.size(), c.kept) << c.name;
        EXPECT_EQ(run.errors.m_codes, std::vector<int>{-13}) << c.name;
        EXPECT_EQ(run.errors.m_stringIds, std::vector<int>{25513}) << c.name;
        EXPECT_EQ(run.errors.m_texts,
                  std::vector<std::string>{"読み込み操作に失敗しました。デイスクを確認してくださ"
                                           "い。\n作業を中断します。"})
            << c.name;
    }
}

TEST(NcReader, RepeatsPastTheWorkBudgetEndTheReadAndKeepNothing) {
    // A modal K9999 cycle repeats on every block that changes the height.
    std::string program = "G91G81X1.Z-1.K9999\n";
    // Together with the first block these make 21 blocks of 9999 repeats, 209979 in all, over four
    // times the budget set below. The sign alternates so that the height swings between two
    // values.
    for (int i = 0; i < 20; ++i) {
        program += i % 2 == 0 ? "Z1.\n" : "Z-1.\n";
    }
    ReaderRun run;
    run.elements.m_budget = 50000;
    // Marks the empty list as the start of the step. TakeBackRead cuts the records back to this
    // mark, so the axis points and the origin vertex must go as well.
    run.elements.CommitStep();
    Interpret(run, program, NcReaderSettings());
    EXPECT_EQ(run.result, NcReadTooMuchData);
    EXPECT_TRUE(run.elements.m_records.empty());
    EXPECT_EQ(run.errors.m_codes, std::vector<int>{ViewerTooMuchDataError});
}

// Gives each test a folder of its own, so files from tests that run at the same time can't
// collide.
class NcReaderFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "nc_reader_XXXXXX";
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer; the folder name is only valid after this call.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Write(const std::string& name, const std::string& text) {
        std::filesystem::path path = m_folder / name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned. Binary mode keeps the line breaks as the test wrote
        // them.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path m_folder;
};

// The start records are added and committed although the file can't be opened. The caller learns
// of the failure from the result alone.
TEST_F(NcReaderFileTest, MissingFileFailsWithoutAMessageAfterThePathStart) {
    PathRecorder elements;
    ErrorRecorder errors;
    NcReader reader(elements, errors, NcReaderSettings());
    EXPECT_EQ(reader.ReadNcFile((m_folder / "missing.nc").string()), NcReadFailed);
    EXPECT_EQ(elements.m_commits, 1);
    EXPECT_EQ(elements.m_records.size(), PathStartRecords);
    EXPECT_TRUE(errors.m_codes.empty());
}

// One reader reads both files. The first gives level 0 to height -1; if that were kept, -3 and -4
// in the second file would get levels 1 and 2 in place of 0 and 1. The second file also has CR LF
// line ends, which must read like plain LF.
TEST_F(NcReaderFileTest, EachFileStartsWithFreeLevels) {
    std::string path = Write("holes.nc", "G81X1.Z-3.\r\nG81X2.Z-4.\r\n");
    PathRecorder elements;
    ErrorRecorder errors;
    NcReader reader(elements, errors, NcReaderSettings());
    ASSERT_EQ(reader.ReadNcFile(Write("first.nc", "G81X1.Z-1.\n")), NcReadDone);
    ASSERT_EQ(reader.ReadNcFile(path), NcReadDone);
    // The first file leaves 7 + 1 records and the second adds its own 7 start records, so its two
    // holes are at indexes 15 and 16.
    ASSERT_EQ(elements.m_records.size(), 2 * PathStartRecords + 3);
    EXPECT_EQ(elements.m_records[2 * PathStartRecords + 1].layer, 0);
    EXPECT_EQ(elements.m_records[2 * PathStartRecords + 2].layer, 1);
    EXPECT_EQ(elements.m_commits, 2);
}

TEST_F(NcReaderFileTest, SettingsComeFromTheProfileAndTheCurrentAttributes) {
    platform::IniFile profile(m_folder / "lumora.ini");
    profile.Load();
    platform::AttachProfile(&profile);
    model::DefaultElementListContext context;
    model::CurrentAttributes attributes;
    attributes.pen = 5;
    context.SetAttributes(attributes);
    model::InstallElementListContext(&context);

    // Loaded before the key is set, so this holds the fallback of one arc part. The rapid pen
    // comes from the current attributes, not from the profile.
    NcReaderSettings defaults = LoadNcReaderSettings();
    ASSERT_TRUE(profile.Set("Condition", "EnkoBunkatu", "4"));
    NcReaderSettings set = LoadNcReaderSettings();

    // The profile and the context are locals of this test, and both were handed over by address,
    // so they are detached before they are destroyed.
    model::InstallElementListContext(nullptr);
    platform::AttachProfile(nullptr);
    EXPECT_EQ(defaults.arcDivisionCount, 1);
    EXPECT_EQ(defaults.rapidPen, 5);
    EXPECT_EQ(set.arcDivisionCount, 4);
}

} // namespace
} // namespace viewer
