/*
 * Checks fixed-point sines and the clipping of 16-bit segments to a window. Angles are in
 * hundredths of a degree and sines are scaled by 16384, so 3000 (30 degrees) gives 8192. Clipping
 * changes the segment in place and returns 0 if it was inside, 1 if it was cut and 2 if nothing of
 * it is visible.
 */
#include "engine/model/integer_geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using model::ClassifySegment16;
using model::ClipSegment16;
using model::IntCos;
using model::IntSin;
using model::Segment16;
using model::Window16;

namespace {

const Window16 Square{0, 0, 100, 100};

// The ends are compared in order, so a clip that swaps them fails.
bool SameSegment(const Segment16& a, const Segment16& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

} // namespace

TEST(IntegerGeometry, SineTableFollowsItsRule) {
    const auto& table = model::SineTable();
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[3000], 8192);
    EXPECT_EQ(table[4500], 11585);
    EXPECT_EQ(table[9000], 16384);
    for (size_t i = 1; i < table.size(); ++i) {
        ASSERT_GE(table[i], table[i - 1]) << i;
    }
}

TEST(IntegerGeometry, IntSinAndIntCosOverAllQuadrants) {
    struct Case {
        int32_t angle;
        int sine;
    };
    // Negative angles and whole turns must reduce to the same quadrant values: -21000 + 36000 =
    // 15000, whose sine is 8192, and the last row is 1000 turns plus 3000.
    const Case cases[] = {
        {0, 0},          {3000, 8192},
        {9000, 16384},   {18000, 0},
        {-3000, -8192},  {21000, -8192},
        {27000, -16384}, {-9000, -16384},
        {36000, 0},      {15000, 8192},
        {-21000, 8192},  {39000, 8192},
        {-36000, 0},     {36000 * 1000 + 3000, 8192},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntSin(c.angle), c.sine) << c.angle;
    }
    EXPECT_EQ(IntCos(0), 16384);
    EXPECT_EQ(IntCos(18000), -16384);
    EXPECT_EQ(IntCos(6000), 8192);
    EXPECT_EQ(IntCos(-9000), 0);
}

TEST(IntegerGeometry, ExtremeAnglesDoNotOverflow) {
    const double toRadians = 3.14159265358979323846 / 18000.0;
    // INT_MIN has no positive counterpart in 32 bits, and INT_MAX - 8999 is the smallest angle
    // that overflows when a quarter turn of 9000 is added to it.
    for (int32_t angle : {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 8999}) {
        EXPECT_NEAR(IntSin(angle),
                    16384.0 * std::sin(static_cast<double>(angle % 36000) * toRadians), 1.0)
            << angle;
        EXPECT_NEAR(IntCos(angle),
                    16384.0 * std::cos(static_cast<double>(angle % 36000) * toRadians), 1.0)
            << angle;
    }
}

TEST(IntegerGeometry, ClassifiesAndClipsSegments) {
    struct Case {
        const char* name;
        Segment16 segment;
        int classified;
        int clipped;
        Segment16 result;
    };
    // In "across a corner" the left border cuts at y = 50 + 10 * 70 / 60, truncated to 61. The top
    // cut then works on the shortened segment from (0, 61): x = 39 * 50 / 59 = 33, where the
    // original ends would give 32. In "past a corner" the classifier says 1, but the cut at x = 0
    // gives y = 140, above the window, so the clip returns 2 with the segment already changed.
    const Case cases[] = {
        {"inside", {10, 10, 90, 90}, 0, 0, {10, 10, 90, 90}},
        {"on the border", {0, 0, 100, 100}, 0, 0, {0, 0, 100, 100}},
        {"start left", {-10, 5, 10, 5}, 1, 1, {0, 5, 10, 5}},
        {"wholly above", {10, 150, 90, 120}, 2, 2, {10, 150, 90, 120}},
        {"wholly left", {-50, 10, -1, 90}, 2, 2, {-50, 10, -1, 90}},
        {"vertical through", {50, -20, 50, 130}, 1, 1, {50, 0, 50, 100}},
        {"horizontal through", {-20, 40, 130, 40}, 1, 1, {0, 40, 100, 40}},
        {"diagonal through two borders", {-50, -50, 150, 150}, 1, 1, {0, 0, 100, 100}},
        {"end right", {50, 50, 150, 100}, 1, 1, {50, 50, 100, 75}},
        {"across a corner", {-10, 50, 50, 120}, 1, 1, {0, 61, 33, 100}},
        {"past a corner", {-50, 90, 10, 150}, 1, 2, {0, 140, 10, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifySegment16(c.segment, Square), c.classified);
        Segment16 segment = c.segment;
        EXPECT_EQ(ClipSegment16(segment, Square), c.clipped);
        EXPECT_TRUE(SameSegment(segment, c.result))
            << segment.x1 << "," << segment.y1 << " " << segment.x2 << "," << segment.y2;
    }
}

TEST(IntegerGeometry, ClipsLongSegmentsWithoutOverflow) {
    // Interpolation products of such spans exceed 32 bits.
    Segment16 segment{-32768, -32768, 32767, 32767};
    const Window16 far{30000, 30000, 31000, 31000};
    ASSERT_EQ(ClipSegment16(segment, far), 1);
    EXPECT_TRUE(SameSegment(segment, {30000, 30000, 31000, 31000}))
        << segment.x1 << "," << segment.y1 << " " << segment.x2 << "," << segment.y2;

    // The line y = -x - 1.
    // The line y = -x - 1.
    Segment16 steep{-32768, 32767, 32767, -32768};
    ASSERT_EQ(ClipSegment16(steep, Window16{-32768, -100, 32767, 100}), 1);
    // On that line y = 100 gives x = -101, and y = -100 gives x = 99.
    EXPECT_TRUE(SameSegment(steep, {-101, 100, 99, -100}))
        << steep.x1 << "," << steep.y1 << " " << steep.x2 << "," << steep.y2;
}

TEST(IntegerGeometry, InterpolationTruncatesTowardZero) {
    const Segment16 segment{0, 0, 3, 10};
    EXPECT_EQ(model::SegmentYAtX16(segment, 1), 3);
    EXPECT_EQ(model::SegmentXAtY16(segment, 5), 1);
    // -10 / 3 is -3.33, which becomes -3; rounding down would give -4.
    const Segment16 falling{0, 0, 3, -10};
    EXPECT_EQ(model::SegmentYAtX16(falling, 1), -3);
    // A segment with no extent along the given axis would mean dividing by zero, so its first
    // point supplies the answer: y = 7 here and x = 4 below.
    EXPECT_EQ(model::SegmentYAtX16(Segment16{4, 7, 4, 20}, 9), 7);
    EXPECT_EQ(model::SegmentXAtY16(Segment16{4, 7, 9, 7}, 3), 4);
}
