/*
 * Checks the helpers that build and measure path records, and the table that gives heights their
 * levels, without running the NC reader. The records come from the same Make functions the other
 * tests rely on, so these cases also fix which field holds the height. Numbers are small enough to
 * follow by hand.
 */
#include "viewer/path_elements.h"

#include <gtest/gtest.h>

#include <cmath>

#include "viewer/z_level_table.h"

namespace viewer {
namespace {

struct ExtentCase {
    const char* name;
    double cx, cy, radius, start, sweep;
    double minFirst, maxFirst, minSecond, maxSecond;
};

// The extent is more than the two end points. From 10 degrees clockwise by 30 the arc ends at 340
// and passes 0, so its largest first coordinate is 1 although neither end reaches it; the smallest
// is cos 340, about 0.94.
TEST(GetArcExtents, TakesInTheQuadrantPointsTheArcPasses) {
    const double c340 = std::cos(340 * M_PI / 180);
    const ExtentCase cases[] = {
        {"quarter counter-clockwise", 0, 0, 1, 0, 90, 0, 1, 0, 1},
        {"upper half clockwise", 5, 0, 5, 180, -180, 0, 10, 0, 5},
        {"left half clockwise", 0, 0, 2, 270, -180, -2, 0, -2, 2},
        {"clockwise across 0 degrees", 0, 0, 1, 10, -30, c340, 1, std::sin(340 * M_PI / 180),
         std::sin(10 * M_PI / 180)},
        {"full circle", 1, 2, 1, 45, 360, 0, 2, 1, 3},
        {"full circle clockwise", 0, 0, 3, 0, -360, -3, 3, -3, 3},
    };
    for (const ExtentCase& c : cases) {
        model::ElementRecord arc = MakePathArc(c.cx, c.cy, c.radius, c.start, c.sweep, 0, 1);
        double minFirst = 0;
        double maxFirst = 0;
        double minSecond = 0;
        double maxSecond = 0;
        ASSERT_TRUE(GetArcExtents(arc, minFirst, maxFirst, minSecond, maxSecond)) << c.name;
        EXPECT_NEAR(minFirst, c.minFirst, 1e-12) << c.name;
        EXPECT_NEAR(maxFirst, c.maxFirst, 1e-12) << c.name;
        EXPECT_NEAR(minSecond, c.minSecond, 1e-12) << c.name;
        EXPECT_NEAR(maxSecond, c.maxSecond, 1e-12) << c.name;
    }
}

// The four outputs start at 7 and must still add up to 28, so a refused record leaves the caller's
// values untouched.
TEST(GetArcExtents, RefusesARecordThatIsNotAnArc) {
    double minFirst = 7;
    double maxFirst = 7;
    double minSecond = 7;
    double maxSecond = 7;
    EXPECT_FALSE(GetArcExtents(MakePathVertex(1, 2, 3, FeedMoveLineType, 1), minFirst, maxFirst,
                               minSecond, maxSecond));
    EXPECT_EQ(minFirst + maxFirst + minSecond + maxSecond, 28);
}

// Each coordinate goes to centre + (value - centre) * factor: 2 becomes 1 + 1 * 2 = 3 and -1
// becomes 1 - 2 * 2 = -3. A factor of 0 counts as no scaling, as 1 does; otherwise it would shrink
// the line to a point.
TEST(ScaleElementAboutPoint, ScalesBothEndsAboutThePoint) {
    model::ElementRecord line = MakeFlatLine(2, 3, 5, -1, 0, 1, 0);
    ScaleElementAboutPoint(line, 1, 1, 2);
    EXPECT_EQ(line.line.x1, 3);
    EXPECT_EQ(line.line.y1, 5);
    EXPECT_EQ(line.line.x2, 9);
    EXPECT_EQ(line.line.y2, -3);
    for (double unchanged : {0.0, 1.0}) {
        model::ElementRecord same = MakeFlatLine(2, 3, 5, -1, 0, 1, 0);
        ScaleElementAboutPoint(same, 1, 1, unchanged);
        EXPECT_EQ(same.line.x1, 2);
        EXPECT_EQ(same.line.y2, -1);
    }
}

// A height seen before keeps its level: -3.0 was the seventh one, so it gives 6. Once the table is
// full, new heights share 127 and the lookup doesn't fail. After Reset the numbering begins again
// in order of lookup.
TEST(ZLevelTable, GivesEachHeightTheNextLevelUntilTheTableIsFull) {
    ZLevelTable levels;
    for (int i = 0; i < ZLevelTable::LevelCount; ++i) {
        ASSERT_EQ(levels.LookUpZLevel(-0.5 * i), i);
    }
    EXPECT_EQ(levels.LookUpZLevel(-3.0), 6);
    EXPECT_EQ(levels.LookUpZLevel(1000), 127);
    EXPECT_EQ(levels.LookUpZLevel(2000), 127);
    levels.Reset();
    EXPECT_EQ(levels.LookUpZLevel(2000), 0);
    EXPECT_EQ(levels.LookUpZLevel(0), 1);
}

// A vertex and an axis point keep their height in x2, while an arc is asked through PathArcHeight.
// The finite check must cover that height too, as the arc with valid plane values and an infinite
// height shows.
TEST(PathRecords, VertexArcAndAxisPointCarryTheirHeight) {
    model::ElementRecord vertex = MakePathVertex(1, 2, -3, RapidMoveLineType, 5);
    EXPECT_EQ(vertex.type, model::ElementType::Line);
    EXPECT_EQ(vertex.lineType, RapidMoveLineType);
    EXPECT_EQ(vertex.pen, 5);
    EXPECT_EQ(vertex.line.x2, -3);
    EXPECT_EQ(vertex.line.y2, 0);
    model::ElementRecord arc = MakePathArc(0, 0, 2, 90, -45, -1.5, 3);
    EXPECT_EQ(PathArcHeight(arc), -1.5);
    EXPECT_EQ(arc.arc.rb, 2);
    model::ElementRecord axis = MakeAxisPoint(0, 0, 50, AxisEndLineType);
    EXPECT_EQ(axis.type, model::ElementType::Auxiliary);
    EXPECT_EQ(axis.pen, AxisPen);
    EXPECT_EQ(axis.line.x2, 50);
    EXPECT_FALSE(HasFiniteGeometry(MakePathVertex(NAN, 0, 0, 0, 1)));
    EXPECT_FALSE(HasFiniteGeometry(MakePathArc(0, 0, 1, 0, 90, HUGE_VAL, 1)));
}

} // namespace
} // namespace viewer
