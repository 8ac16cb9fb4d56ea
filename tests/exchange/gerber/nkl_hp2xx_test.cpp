// The importer against hp2xx on files of the common IN, PA, PU and PD subset: hp2xx draws each
// pen-down run as one polyline of its xfig output, and the cutting lines of the import, joined
// end to start, must give the same polylines. hp2xx takes a unit as 0.025 mm against the
// importer's 0.01 mm, places the picture on its own page and turns y downwards, so the points
// are compared as offsets from the first point drawn.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "exchange/gerber/nkl_import.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;

constexpr double Hp2xxUnitsPerOurs = 2.5;
constexpr double MmPerFigUnit = 25.4 / 1200;
constexpr double Tolerance = 2 * MmPerFigUnit; // hp2xx rounds each point to a figure unit

struct Point {
    double x = 0;
    double y = 0;
};
using Polyline = std::vector<Point>;

// The polylines of hp2xx's xfig output, in millimetres of hp2xx's page.
std::vector<Polyline> Hp2xxPolylines(const fs::path& plot) {
    fs::path fig = fs::temp_directory_path() / ("nkl_hp2xx_" + std::to_string(::getpid()) + "_" +
                                                plot.stem().string() + ".fig");
    std::string command = "hp2xx -q -t -m fig -f '" + fig.string() + "' '" + plot.string() + "'";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(fig);
    std::vector<Polyline> polylines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("2 1 ", 0) != 0) {
            continue;
        }
        // The point count is the last field of the header.
        int count = std::atoi(line.substr(line.find_last_of(' ') + 1).c_str());
        Polyline polyline;
        double x = 0;
        double y = 0;
        for (int n = 0; n < count && in >> x >> y; ++n) {
            polyline.push_back({x * MmPerFigUnit, y * MmPerFigUnit});
        }
        polylines.push_back(polyline);
    }
    fs::remove(fig);
    return polylines;
}

// The cutting lines of the import joined into runs, in hp2xx's units of the same file.
std::vector<Polyline> ImportedPolylines(const fs::path& plot) {
    std::vector<model::ElementRecord> lines;
    EXPECT_EQ(ImportNklFile(plot.string(), lines), NklImportDone);
    std::vector<Polyline> polylines;
    bool joined = false;
    for (const model::ElementRecord& r : lines) {
        if (r.pen != 2) {
            joined = false;
            continue;
        }
        const model::LineTail& l = r.line;
        if (!joined) {
            polylines.push_back({{l.x1 * Hp2xxUnitsPerOurs, l.y1 * Hp2xxUnitsPerOurs}});
        }
        polylines.back().push_back({l.x2 * Hp2xxUnitsPerOurs, l.y2 * Hp2xxUnitsPerOurs});
        joined = true;
    }
    return polylines;
}

TEST(NklHp2xxTest, CuttingLinesMatchTheRunsHp2xxDraws) {
    for (const char* name : {"squares.plt", "zigzag.plt"}) {
        SCOPED_TRACE(name);
        fs::path plot = fs::path(test_support::TestDataFolder()) / "exchange/gerber" / name;
        std::vector<Polyline> ours = ImportedPolylines(plot);
        std::vector<Polyline> theirs = Hp2xxPolylines(plot);
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_FALSE(ours.empty());
        ASSERT_FALSE(theirs[0].empty());
        Point ourOrigin = ours[0][0];
        Point theirOrigin = theirs[0][0];
        for (size_t p = 0; p < ours.size(); ++p) {
            ASSERT_EQ(ours[p].size(), theirs[p].size()) << "polyline " << p;
            for (size_t n = 0; n < ours[p].size(); ++n) {
                SCOPED_TRACE(::testing::Message() << "polyline " << p << " point " << n);
                EXPECT_NEAR(ours[p][n].x - ourOrigin.x, theirs[p][n].x - theirOrigin.x, Tolerance);
                EXPECT_NEAR(ours[p][n].y - ourOrigin.y, theirOrigin.y - theirs[p][n].y, Tolerance);
            }
        }
    }
}

} // namespace
} // namespace exchange
