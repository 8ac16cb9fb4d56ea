/*
 * Checks the clipping of line records to a rectangular window, from the outcode of a point through
 * the quick classification to the clip itself. A result of 0 means inside, 2 outside; 1 means
 * undecided from the classification and shortened from the clip, which changes the record in
 * place.
 */
#include "engine/model/window_clip.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/element_records.h"

namespace model {
namespace {

ElementRecord Line(double x1, double y1, double x2, double y2) {
    return test_support::LineRecord(x1, y1, x2, y2, {.depth = 0});
}

const WindowRect Window{0, 0, 10, 10};

TEST(WindowClip, OutcodesAndClassification) {
    EXPECT_EQ(PointOutcode(Window, 5, 5), 0);
    EXPECT_EQ(PointOutcode(Window, 10, 0), 0);
    // The bits are 1 for left, 2 for right, 4 for below and 8 for above. A point on the border
    // counts as inside, as (10, 0) shows.
    EXPECT_EQ(PointOutcode(Window, -1, 11), 1 | 8);
    EXPECT_EQ(PointOutcode(Window, 11, -1), 2 | 4);
    EXPECT_EQ(ClassifyLineInWindow(Window, Line(1, 1, 9, 9)), 0);
    EXPECT_EQ(ClassifyLineInWindow(Window, Line(-1, 1, -2, 9)), 2);
    EXPECT_EQ(ClassifyLineInWindow(Window, Line(-1, 5, 5, 5)), 1);
    // Beyond two different sides without crossing: the outcode test cannot tell.
    EXPECT_EQ(ClassifyLineInWindow(Window, Line(-1, 9.5, 1, 11.5)), 1);
}

TEST(WindowClip, ClipCases) {
    const struct {
        const char* name;
        ElementRecord line;
        int result;
        std::array<double, 4> expected; // the record afterwards, when not wholly outside
    } cases[] = {
        {"inside stays", Line(1, 2, 3, 4), 0, {1, 2, 3, 4}},
        {"both ends left", Line(-5, 1, -1, 9), 2, {}},
        {"crossing two borders", Line(-5, 5, 15, 5), 1, {0, 5, 10, 5}},
        {"diagonal through corners", Line(-2, -2, 12, 12), 1, {0, 0, 10, 10}},
        {"end above the top", Line(5, 5, 5, 20), 1, {5, 5, 5, 10}},
        {"start right and below", Line(20, -10, 0, 10), 1, {10, 0, 0, 10}},
        {"passes the corner outside", Line(-1, 9.5, 1, 11.5), 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ElementRecord r = c.line;
        // The line from (-1, 9.5) to (1, 11.5) shares no outcode bit between its ends, yet at x =
        // 0 it is at y = 10.5, above the window, so the clip finds it outside.
        ASSERT_EQ(ClipLineToWindow(Window, r), c.result);
        if (c.result != 2) {
            EXPECT_DOUBLE_EQ(r.line.x1, c.expected[0]);
            EXPECT_DOUBLE_EQ(r.line.y1, c.expected[1]);
            EXPECT_DOUBLE_EQ(r.line.x2, c.expected[2]);
            EXPECT_DOUBLE_EQ(r.line.y2, c.expected[3]);
        }
    }
}

TEST(WindowClip, LineValuesOnDegenerateLines) {
    // A vertical line has no single y for an x, so the first end's value is returned instead of
    // dividing by zero.
    EXPECT_EQ(LineYAtX(Line(3, 1, 3, 9), 100), 1);
    EXPECT_EQ(LineXAtY(Line(1, 4, 9, 4), 100), 1);
    EXPECT_EQ(LineYAtX(Line(0, 0, 10, 5), 4), 2);
}

} // namespace
} // namespace model
