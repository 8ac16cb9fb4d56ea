// The NC export of whole drawings: golden programs for the edge cases of moves and arcs, the data
// range of the save dialog, elements left out, locale independence and failed writes.

#include "cam/nc_export.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "cam/machine_reach.h"
#include "engine/model/layer_display_table.h"
#include "tests/cam/nc_export_test_support.h"
#include "tests/support/comma_locale.h"
#include "tests/support/test_paths.h"

namespace cam {
namespace {

using testing::Arc;
using testing::Line;
using testing::NcExportTest;
using testing::ProgramLines;
using testing::ReadWholeFile;
using testing::Text;

// The case name is the stem of the golden file, so a new case needs a file of the same name.
std::filesystem::path GoldenFile(const std::string& name) {
    return std::filesystem::path(test_support::TestDataFolder()) / "cam" / "nc_export" /
           (name + ".nc");
}

struct GoldenCase {
    const char* name;
    std::vector<model::ElementRecord> records;
};

// Coordinates are written in whole thousandths of a millimetre, which several cases probe. In
// "rounded_start" 10.0004 becomes 10000, the same as the end of the line before. In "rounding"
// 0.0625 gives exactly 62.5, a tie, with both signs, and -0.0004 rounds to zero. In "arcs" the
// last two angles are start and sweep: one arc passes 360 degrees, one is so short that its
// rounded ends coincide, as those of a full circle do, and one has a negative sweep.
std::vector<GoldenCase> GoldenCases() {
    model::ElementRecord trueType = Text("ABC", 0, 0, 4, 4);
    trueType.text.font = 1;
    model::ElementRecord auxiliary = Line(0, 0, 10, 10, 13);
    auxiliary.type = model::ElementType::Auxiliary;
    return {
        {"first_line", {Line(10, 20, 30, 20)}},
        {"joining_lines", {Line(10, 20, 30, 20), Line(30, 20, 30, 40)}},
        {"rounded_start", {Line(0, 0, 10, 0), Line(10.0004, 0, 20, 0)}},
        {"rounding", {Line(-0.0004, 0.0625, -0.0625, 1.0625)}},
        {"full_circle", {Arc(0, 0, 5, 5, 0, 360)}},
        {"arcs",
         {Arc(0, 0, 10, 10, 330, 60), Arc(0, 0, 10, 10, 90, 0.00001), Arc(20, 0, 5, 5, 0, -270),
          Arc(40, 0, 5, 5, 90, 270)}},
        {"ellipse", {Arc(50, 30, 20, 10, 0, 90, 30)}},
        {"empty", {}},
        {"skipped_elements", {trueType, auxiliary}},
    };
}

// Golden files are made by make_golden_files.py beside them.
TEST_F(NcExportTest, DrawingsGiveTheirGoldenPrograms) {
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        // Marks everything from the previous case as deleted, so each drawing starts out empty
        // although all cases share one list.
        model::CElementIterator it(List());
        for (int32_t n = 0; n < List().recordCount; ++n) {
            it.GetRecord(n).SetState(model::StateDeleted);
        }
        for (const model::ElementRecord& record : c.records) {
            Add(record);
        }
        const std::string written = Export();
        const std::string golden = ReadWholeFile(GoldenFile(c.name));
        // Stops here if the golden file is missing or empty, before the comparison reports every
        // line as different.
        ASSERT_FALSE(golden.empty());
        std::vector<std::string> got = ProgramLines(written);
        std::vector<std::string> want = ProgramLines(golden);
        // Runs to the longer of the two programs, so that surplus and absent lines are reported by
        // number too.
        for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
            EXPECT_EQ(i < got.size() ? got[i] : "(missing)",
                      i < want.size() ? want[i] : "(missing)")
                << "line " << i + 1;
        }
        // Compares the whole text as well, since splitting into lines can hide differences in the
        // line ends.
        EXPECT_EQ(written, golden);
    }
}

TEST_F(NcExportTest, AnEllipseIsChordsOfAtMostFourHundredthsOfAMillimetre) {
    Add(Arc(0, 0, 40, 10, 0, 360, 45));
    std::vector<std::string> moves = Moves();
    ASSERT_GT(moves.size(), 40u);
    // Each chord is a pair of moves, a rapid G00 to its start and a G01 to its end, so the count
    // must be even.
    ASSERT_EQ(moves.size() % 2, 0u);
    // Serves as both cosine and sine, which are equal at the ellipse's rotation of 45 degrees.
    const double c = std::cos(std::numbers::pi / 4);
    for (size_t i = 0; i < moves.size(); ++i) {
        ASSERT_EQ(moves[i].substr(0, 3), i % 2 == 0 ? "G00" : "G01") << moves[i];
        double x = 0;
        double y = 0;
        ASSERT_EQ(std::sscanf(moves[i].c_str() + 3, "X%lfY%lf", &x, &y), 2) << moves[i];
        // Back into the ellipse's own axes: on it within the rounding of the numbers.
        const double u = (x * c + y * c) / 1000;
        const double v = (-x * c + y * c) / 1000;
        // The semi-axes are 40 and 10, hence the divisors 1600 and 100. Rounding shifts a
        // coordinate by up to 0.0005 mm, at most about 0.0007 along a diagonal; at the end of the
        // short axis that changes the sum by 2 * 10 * 0.0007 / 100 = 0.00014, just inside the
        // tolerance.
        EXPECT_NEAR(u * u / 1600 + v * v / 100, 1.0, 0.0002) << moves[i];
    }
}

// The y coordinate tells the lines apart in the output: the line at y 2 starts with Y2000. The
// displayed data depends on the shown flags of layer and pen, while all data goes by the layer's
// third flag and ignores a hidden pen.
TEST_F(NcExportTest, TheDataRangeChoosesLayersAndPens) {
    Add(Line(0, 0, 1, 0, 1, 3)); // layer 3: shown, without the third flag
    Add(Line(0, 1, 1, 1, 2));    // pen 2: hidden
    Add(Line(0, 2, 1, 2, 3, 5)); // layer 5: the third flag, not shown
    Add(Line(0, 3, 1, 3, 4));    // everything shown
    model::LayerDisplayTable& display = State().document.layerDisplay;
    display.layerFlags[3] = model::LayerEditable | model::LayerShown;
    display.layerFlags[5] = model::LayerThirdFlag;
    // Pen flags are indexed from zero, so entry 1 belongs to pen 2.
    display.penFlags[1] = 0;
    struct Case {
        bool displayed;
        std::vector<std::string> starts;
    };
    const Case cases[] = {
        {true, {"G00X0Y0", "G00X0Y3000"}},
        {false, {"G00X0Y1000", "G00X0Y2000", "G00X0Y3000"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> starts;
        for (const std::string& move : Moves({.displayedDataOnly = c.displayed})) {
            if (move.starts_with("G00")) {
                starts.push_back(move);
            }
        }
        EXPECT_EQ(starts, c.starts) << (c.displayed ? "displayed data" : "all data");
    }
}

// The elements are stored with finite values first and then overwritten in place. The intact line
// comes last, so its moves also show that the export carries on past the elements it leaves out.
TEST_F(NcExportTest, ElementsWithoutFiniteValuesAreLeftOut) {
    Add(Line(0, 0, 1, 0));
    Add(Arc(0, 0, 5, 5, 0, 90));
    Add(Text("A", 0, 0, 4, 4));
    Add(Line(5, 5, 6, 6));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Index of the first of the four records just added, counted from the end so that records
    // already in the list do not matter.
    const int32_t first = List().recordCount - 4;
    model::ElementRecord record;
    ASSERT_EQ(model::ReadElement(List(), first, record), model::ListDone);
    record.line.x2 = nan;
    ASSERT_EQ(model::ReplaceElement(List(), first, record), model::ListDone);
    ASSERT_EQ(model::ReadElement(List(), first + 1, record), model::ListDone);
    record.arc.cx = std::numeric_limits<double>::infinity();
    ASSERT_EQ(model::ReplaceElement(List(), first + 1, record), model::ListDone);
    ASSERT_EQ(model::ReadElement(List(), first + 2, record), model::ListDone);
    record.text.height = nan;
    ASSERT_EQ(model::ReplaceElement(List(), first + 2, record), model::ListDone);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"G00X5000Y5000", "G01X6000Y6000"}));
}

// Nothing beyond a million millimetres reaches a machine: a line to 1e20 (as a ray of another
// program's file would be), an arc around a far centre and a text far out are left out and named.
TEST_F(NcExportTest, ElementsBeyondTheReachAreLeftOutAndNamed) {
    Add(Line(0, 0, 1e20, 0));
    Add(Line(0, 0, 10, 0));
    Add(Arc(2e6, 0, 5, 5, 0, 360));
    Add(Arc(999990, 0, 5, 5, 0, 360));
    // A full circle of radius 20 here would reach x 1000010, beyond the limit, but this quarter
    // runs from 999970 to 999990 and is kept. The next arc has the same centre and radius but
    // starts at 1000010, so it is left out. What counts is the part that is drawn.
    Add(Arc(999990, 0, 20, 20, 180, 90));
    Add(Arc(999990, 0, 20, 20, 0, 90));
    Add(Text("AB", -1e7, 0, 4, 4));
    // Both ends lie exactly on the limit, which still belongs to the reach.
    Add(Line(-1e6, -1e6, 1e6, 1e6));
    LeftOutElements leftOut;
    const std::filesystem::path path = Path("reach.nc");
    ASSERT_EQ(ExportNcFile(path.string(), {}, &leftOut), NcExportDone);
    const std::vector<std::string> lines = ProgramLines(ReadWholeFile(path));
    const std::vector<std::string> expected = {
        "%",
        "G90",
        "G00X0Y0",
        "G01X10000Y0",
        "G00X999995000Y0",
        "G01X999995000Y0",
        "G17G03X999995000Y0I-5000J0",
        "G00X999970000Y0",
        "G01X999970000Y0",
        "G17G03X999990000Y-20000I20000J0",
        "G00X-1000000000Y-1000000000",
        "G01X1000000000Y1000000000",
        "%",
    };
    EXPECT_EQ(lines, expected);
    // The first line, the circle around x 2000000, the second quarter arc and the text.
    EXPECT_EQ(leftOut.Count(), 4);
    // Each named by its kind and where it lies, which the user can find in the drawing.
    EXPECT_EQ(leftOut.Warning(),
              "座標が数値でないか、機械に送れる範囲の外にある4個の要素を出力しませんでした："
              "線（X0 Y0〜X1e+20 Y0）、円弧（中心 X2000000 Y0 半径 5）、"
              "円弧（中心 X999990 Y0 半径 20）、文字（X-10000000 Y0）");
}

TEST_F(NcExportTest, NumbersDoNotFollowTheLocale) {
    Add(Line(1234.5678, -0.25, 999999.5, 2.5));
    test_support::ScopedCommaLocale comma;
    // Without a locale that really uses a decimal comma, the comparison below would pass and prove
    // nothing.
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(Moves(), (std::vector<std::string>{"G00X1234568Y-250", "G01X999999500Y2500"}));
}

// Ignores the signal of a write past the file size limit and lowers the limit for the life of the
// object, so that writes fail as on a full disk.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        // The default action of SIGXFSZ ends the process. Once it is ignored, a write past the
        // limit returns an error that the export can handle.
        m_previousHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        // Lowers the soft limit and keeps the hard one, because an unprivileged process can raise
        // the soft limit again but not the hard one.
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit() {
        // The limit goes back before the handler, so that at no moment is the low limit in force
        // with the signal's default action.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        signal(SIGXFSZ, m_previousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool Active() const { return m_active; }

private:
    rlimit m_previous{};
    sighandler_t m_previousHandler = SIG_DFL;
    bool m_active = false;
};

TEST_F(NcExportTest, AWriteThatFailsPartWayLeavesTheOldFile) {
    // The lines do not join, so each needs two moves. From i = 10000 on, a pair takes at least 35
    // bytes with its line ends, 350000 bytes in all, so the program is sure to exceed the limit of
    // 262144.
    for (int i = 0; i < 20000; ++i) {
        Add(Line(i, 0, i + 0.5, 100));
    }
    const std::filesystem::path target = Path("program.nc");
    std::ofstream(target, std::ios::binary) << "the program the user had";
    {
        // The inner scope ends the limit before the file is read back and exported a second time.
        ScopedFileSizeLimit full(256 * 1024);
        ASSERT_TRUE(full.Active());
        EXPECT_EQ(ExportNcFile(target.string(), {}), NcExportFailed);
    }
    EXPECT_EQ(ReadWholeFile(target), "the program the user had");
    size_t files = 0;
    // Counts what lies in the test's folder; the old target must be the single entry, with nothing
    // left over from the failed write.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder)) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "a partial file was left beside the target";
    EXPECT_EQ(ExportNcFile(target.string(), {}), NcExportDone) << "the limit is lifted again";
    // Two moves per line plus the three framing lines: the percent sign at either end and G90.
    EXPECT_EQ(ProgramLines(ReadWholeFile(target)).size(), 3u + 2 * 20000);
}

// The parent folder does not exist, and the export is expected to report failure instead of
// creating it.
TEST_F(NcExportTest, AFileThatCannotBeMadeFails) {
    Add(Line(0, 0, 1, 1));
    EXPECT_EQ(ExportNcFile(Path("no such folder/program.nc").string(), {}), NcExportFailed);
}

} // namespace
} // namespace cam
