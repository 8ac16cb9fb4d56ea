// Lines and arcs drawn through the interactive commands, written as DXF R12 and read back by
// ezdxf: the ends, centres, radii and angles are the points and values the commands were given.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exchange/dxf12/dxf_r12_writer.h"
#include "tests/exchange/dxf12/dxf_import_test_support.h"
#include "tests/support/command_harness.h"
#include "tests/support/run_python.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

using input::ArcCenterRadiusValues;
using input::CentreMarkKind;

const std::string Checker = test_support::TestDataFolder() + "/exchange/dxf12/check_dxf_r12.py";

// The checker's lines.
std::vector<std::string> RunChecker(const std::string& dxf, int& status) {
    // The checker runs as its own main program on the file; its path travels in the script.
    const std::string script = "import runpy, sys\nchecker = r'''" + Checker +
                               "'''\nsys.argv = [checker, sys.argv[1]]\n"
                               "runpy.run_path(checker, run_name='__main__')\n";
    // The dxf path becomes sys.argv[1] of the wrapper script, which keeps it while it puts the
    // checker's own path in front. The raw triple-quoted literal lets backslashes in the checker's
    // path through unchanged.
    const std::string output = test_support::RunPython(script, dxf, status);
    std::vector<std::string> lines;
    size_t start = 0;
    // A newline at the very end adds no empty line: "a\nb\n" gives "a" and "b". Without one, find
    // returns npos and substr cuts the oversized count at the end of the text. Empty output gives
    // no lines at all.
    while (start < output.size()) {
        const size_t end = output.find('\n', start);
        lines.push_back(output.substr(start, end - start));
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return lines;
}

bool HasEntity(const std::vector<std::string>& lines, const std::string& kind,
               const std::string& geometry) {
    for (const std::string& line : lines) {
        // Only the start and the end of a line are compared, so whatever the checker prints
        // between kind and geometry is free to change. The added spaces make both match as whole
        // words.
        if (line.rfind(kind + " ", 0) == 0 && line.ends_with(" " + geometry)) {
            return true;
        }
    }
    return false;
}

class DrawingCommandsDxfTest : public test_support::CommandHarness {
protected:
    testing::TemporaryFolder m_folder;
};

TEST_F(DrawingCommandsDxfTest, EzdxfReadsTheLinesAndArcsAsTheCommandsWereGiven) {
    Start(commands::ContinuousLineCommandId);
    Click(10, 10);
    Click(60, 10);
    // The finishing point is drawn too: it ends the second line, from (60,10) to (60,40).
    Finish(60, 40);
    Start(commands::SingleLineCommandId);
    Click(100, 100);
    Click(150, 120);
    m_dialogs.angleAnswers = {30.0};
    Start(commands::AngleLineCommandId);
    Click(20, 100);
    // The cursor handling holds the end on the line at 30 degrees through the start.
    Click(20 + 20 * std::cos(M_PI / 6), 110);
    // One answer for each of the three clicks below: radius, then start and end angle. The full
    // turn from 0 to 360 has to come back as a CIRCLE, and the arc given from 90 to 0 as one from
    // 0 to 90.
    m_dialogs.arcAnswers = {ArcCenterRadiusValues{CentreMarkKind::None, 25, 30, 120, 5},
                            ArcCenterRadiusValues{CentreMarkKind::None, 12, 0, 360, 5},
                            ArcCenterRadiusValues{CentreMarkKind::None, 8, 90, 0, 5}};
    Start(commands::ArcCenterRadiusCommandId);
    Click(200, 150);
    Click(250, 150);
    Click(280, 150);
    // The first two clicks are the ends and the third lies on the arc. All three are 20 away from
    // (320,100), and the arc runs from 0 degrees at (340,100) over (320,120) to 180 degrees at
    // (300,100).
    Start(commands::ArcThreePointsCommandId);
    Click(300, 100);
    Click(340, 100);
    Click(320, 120);

    const std::string path = (m_folder.Path() / "commands.dxf").string();
    ASSERT_EQ(WriteDxfR12(path, model::LayerThirdFlag, false, DxfTextOption::AsDrawn, {}),
              DxfWriteDone);
    int status = -1;
    const std::vector<std::string> lines = RunChecker(path, status);
    ASSERT_EQ(status, 0);
    // Stops the test here, as lines[0] below needs at least one line.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "audit errors=0 fixes=0");
    const struct {
        const char* kind;
        const char* geometry;
    } expected[] = {
        {"LINE", "start=10,10 end=60,10"},
        {"LINE", "start=60,10 end=60,40"},
        {"LINE", "start=100,100 end=150,120"},
        {"LINE", "start=20,100 end=37.320508,110"},
        {"ARC", "centre=200,150 r=25 from=30 to=120"},
        {"CIRCLE", "centre=250,150 r=12"},
        {"ARC", "centre=280,150 r=8 from=0 to=90"},
        {"ARC", "centre=320,100 r=20 from=0 to=180"},
    };
    // Each entity is looked for among all the lines, so their order does not matter and an
    // additional entity would not fail the test.
    for (const auto& e : expected) {
        EXPECT_TRUE(HasEntity(lines, e.kind, e.geometry)) << e.kind << " " << e.geometry;
    }
}

} // namespace
} // namespace exchange
