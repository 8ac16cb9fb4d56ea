// Drawings exported as NC programs and read back by two readers: the viewer's own NC reader
// and npm's gcode-toolpath, an outside interpreter (installed by tools/install-deps, run with
// node). Both must find the drawing's lines and arcs again, in drawing order, within the
// thousandth of a millimetre the program is written in.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cam/nc_export.h"
#include "engine/model/geometry_kernel.h"
#include "tests/cam/nc_export_test_support.h"
#include "tests/support/test_paths.h"
#include "tests/viewer/path_recorder.h"
#include "viewer/nc_reader.h"
#include "viewer/path_elements.h"

namespace viewer {
namespace {

using cam::testing::Arc;
using cam::testing::Line;
using cam::testing::NcExportTest;

// A cut read back: a straight one, or an arc about a centre.
struct Cut {
    bool arc = false;
    bool counterClockwise = false;
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double cx = 0;
    double cy = 0;
};

std::string Describe(const Cut& c) {
    std::ostringstream text;
    text << (c.arc ? (c.counterClockwise ? "ccw " : "cw ") : "line ") << c.x1 << "," << c.y1
         << " -> " << c.x2 << "," << c.y2;
    if (c.arc) {
        text << " about " << c.cx << "," << c.cy;
    }
    return text.str();
}

// Half a thousandth from the rounding of each number, and a little for the arithmetic.
constexpr double Slack = 0.0006;

void ExpectSameCuts(const std::vector<Cut>& read, const std::vector<Cut>& drawn,
                    const std::string& reader) {
    ASSERT_EQ(read.size(), drawn.size()) << reader;
    for (size_t i = 0; i < read.size(); ++i) {
        const Cut& r = read[i];
        const Cut& d = drawn[i];
        SCOPED_TRACE(reader + " cut " + std::to_string(i) + ": read " + Describe(r) + ", drawn " +
                     Describe(d));
        EXPECT_EQ(r.arc, d.arc);
        EXPECT_NEAR(r.x1, d.x1, Slack);
        EXPECT_NEAR(r.y1, d.y1, Slack);
        EXPECT_NEAR(r.x2, d.x2, Slack);
        EXPECT_NEAR(r.y2, d.y2, Slack);
        if (d.arc) {
            EXPECT_EQ(r.counterClockwise, d.counterClockwise);
            EXPECT_NEAR(r.cx, d.cx, Slack);
            EXPECT_NEAR(r.cy, d.cy, Slack);
        }
    }
}

// Lines, a joining line, a circle and arcs both ways.
std::vector<model::ElementRecord> Drawing() {
    return {Line(10, 20, 30, 20),
            Line(30, 20, 30.5004, 44.25),
            Arc(0, 0, 5, 5, 0, 360),
            Arc(100, 50, 50, 50, 270, 180),
            Arc(-20, 7.5, 12.25, 12.25, 10, -300),
            Line(-1.2345, -6.789, 1000.001, 2000.0004)};
}

std::vector<Cut> DrawnCuts(const std::vector<model::ElementRecord>& records) {
    std::vector<Cut> cuts;
    for (const model::ElementRecord& r : records) {
        if (r.type == model::ElementType::Line) {
            cuts.push_back({false, false, r.line.x1, r.line.y1, r.line.x2, r.line.y2});
            continue;
        }
        Cut cut{true, r.arc.sweep > 0};
        model::ArcEndPoints(r, cut.x1, cut.y1, cut.x2, cut.y2);
        cut.cx = r.arc.cx;
        cut.cy = r.arc.cy;
        cuts.push_back(cut);
    }
    return cuts;
}

void AddCut(std::vector<Cut>& cuts, const Cut& cut) {
    if (!cut.arc && cut.x1 == cut.x2 && cut.y1 == cut.y2) {
        return; // the cut to an arc's start, where the rapid move already went
    }
    cuts.push_back(cut);
}

// The viewer's path: vertex records move from the end of the record before, arc records run from
// their start angle through their sweep.
std::vector<Cut> ViewerCuts(const std::vector<model::ElementRecord>& records) {
    std::vector<Cut> cuts;
    double x = 0;
    double y = 0;
    for (const model::ElementRecord& r : records) {
        if (r.type == model::ElementType::Line) {
            if (r.lineType == FeedMoveLineType) {
                AddCut(cuts, {false, false, x, y, r.line.x1, r.line.y1});
            }
            x = r.line.x1;
            y = r.line.y1;
        } else if (r.type == model::ElementType::Arc) {
            Cut cut{true, r.arc.sweep > 0};
            model::ArcEndPoints(r, cut.x1, cut.y1, cut.x2, cut.y2);
            cut.cx = r.arc.cx;
            cut.cy = r.arc.cy;
            AddCut(cuts, cut);
            x = cut.x2;
            y = cut.y2;
        }
    }
    return cuts;
}

// The lines "line MOTION X1 Y1 X2 Y2" and "arc MOTION X1 Y1 X2 Y2 CX CY" of gcode_reader.mjs, in
// thousandths of a millimetre.
std::vector<Cut> OutsideCuts(const std::string& output) {
    std::vector<Cut> cuts;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        std::string motion;
        Cut cut;
        words >> kind >> motion >> cut.x1 >> cut.y1 >> cut.x2 >> cut.y2;
        cut.arc = kind == "arc";
        if (cut.arc) {
            words >> cut.cx >> cut.cy;
        }
        if (!words || motion == "G0") {
            EXPECT_TRUE(words) << line;
            continue;
        }
        cut.counterClockwise = motion == "G3";
        for (double* value : {&cut.x1, &cut.y1, &cut.x2, &cut.y2, &cut.cx, &cut.cy}) {
            *value /= 1000;
        }
        AddCut(cuts, cut);
    }
    return cuts;
}

TEST_F(NcExportTest, TheViewersReaderReadsTheDrawingBack) {
    for (const model::ElementRecord& record : Drawing()) {
        Add(record);
    }
    const std::filesystem::path path = Path("drawing.nc");
    ASSERT_EQ(cam::ExportNcFile(path.string(), {}), cam::NcExportDone);
    testing::PathRecorder elements;
    testing::ErrorRecorder errors;
    NcReader reader(elements, errors, {});
    ASSERT_EQ(reader.ReadNcFile(path.string()), NcReadDone);
    EXPECT_TRUE(errors.m_codes.empty());
    ExpectSameCuts(ViewerCuts(elements.m_records), DrawnCuts(Drawing()), "viewer");
}

TEST_F(NcExportTest, AnOutsideReaderReadsTheDrawingBack) {
    for (const model::ElementRecord& record : Drawing()) {
        Add(record);
    }
    const std::filesystem::path path = Path("drawing.nc");
    ASSERT_EQ(cam::ExportNcFile(path.string(), {}), cam::NcExportDone);
    const std::filesystem::path out = Path("read.txt");
    const std::string source = test_support::SourceFolder();
    const std::string command = "node '" + source + "/tests/tools/gcode_reader.mjs' '" + source +
                                "/build/npm/node_modules' '" + path.string() + "' >'" +
                                out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the outside reader failed: " << command;
    ExpectSameCuts(OutsideCuts(cam::testing::ReadWholeFile(out)), DrawnCuts(Drawing()),
                   "gcode-toolpath");
}

} // namespace
} // namespace viewer
