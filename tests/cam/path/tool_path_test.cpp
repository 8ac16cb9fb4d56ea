/*
 * Checks CToolPath, an ordered chain of copied records with a tag for each and, on request, a
 * shadow list of copies. The tests build a chain with Add, edit it, and compare tags, slots and
 * points. GetElementAt and GetTagAt wrap an index around the chain, while InsertAt and RemoveAt do
 * not. In Add the arguments after the record are a flag that copies the direction into the pitch,
 * the tag, and a raw flag that skips the slots and some of the checks.
 */
#include "cam/path/tool_path.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "tests/support/element_records.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;

// State 1 equals ActionChanged, so tests can see Add clear it and InsertAt keep it.
ElementRecord Line(double x1, double y1, double x2, double y2, int32_t cutOrder = -1) {
    ElementRecord record = test_support::LineRecord(x1, y1, x2, y2, {.pitch = 2.5, .depth = 0});
    record.state = 1;
    record.cutOrder = cutOrder;
    return record;
}

ElementRecord Arc(double cx, double cy, double r, double start, double sweep) {
    ElementRecord record = test_support::ArcRecord(cx, cy, r, r, start, sweep, 0, {.depth = 0});
    record.state = 1;
    return record;
}

ElementRecord Text(double x, double y, std::string text) {
    return test_support::TextRecord({.x = x, .y = y, .string = std::move(text)});
}

// The invariant every operation keeps: one tag per element, and one shadow copy per element
// while the shadow list is in use.
void ExpectAligned(const CToolPath& path, const std::vector<int32_t>& tags) {
    ASSERT_EQ(path.GetCount(), static_cast<int>(tags.size()));
    for (int i = 0; i < path.GetCount(); ++i) {
        EXPECT_EQ(path.GetTagAt(i), tags[static_cast<size_t>(i)]) << "index " << i;
    }
    if (path.GetShadowCount() != 0) {
        EXPECT_EQ(path.GetShadowCount(), path.GetCount());
    }
}

TEST(ToolPath, StartsEmptyWithDefaultTolerance) {
    CToolPath path;
    EXPECT_EQ(path.GetCount(), 0);
    EXPECT_DOUBLE_EQ(path.Tolerance(), 0.001);
    // With no elements there is nothing to wrap around, so the getters return null and
    // ChainMadeTag.
    EXPECT_EQ(path.GetElementAt(0), nullptr);
    EXPECT_EQ(path.GetElementAt(-3), nullptr);
    EXPECT_EQ(path.GetTagAt(0), ChainMadeTag);
    EXPECT_EQ(path.FindByTag(0), -1);
}

TEST(ToolPath, AddRefusesDegenerateElementsWithoutStoringTheirTags) {
    CToolPath path;
    // A length of 5e-8 counts as zero. The raw flag lets such a line in, as tag 20 shows below,
    // but not an arc of radius zero.
    path.Add(Line(1, 1, 1 + 5e-8, 1), 0, 10, 0);
    path.Add(Arc(0, 0, 0, 0, 90), 0, 11, 0);
    path.Add(Arc(0, 0, 0, 0, 90), 0, 12, 1);
    ElementRecord bitmap;
    bitmap.type = ElementType::Bitmap;
    path.Add(bitmap, 0, 13, 0);
    ElementRecord auxiliary = Line(0, 0, 5, 5);
    auxiliary.type = ElementType::Auxiliary;
    path.Add(auxiliary, 0, 14, 0);
    ExpectAligned(path, {});

    path.Add(Line(1, 1, 1 + 5e-8, 1), 0, 20, 1);
    ExpectAligned(path, {20});
}

TEST(ToolPath, AddClearsTheStateAndFillsTheDirectionSlots) {
    CToolPath path;
    path.Add(Line(0, 0, 0, 10), 0, 1, 0);
    // Flag 1 overwrites the pitch 2.5 with the direction, here 180; the line above keeps its
    // pitch.
    path.Add(Line(0, 0, -10, 0), 1, 2, 0);
    path.Add(Line(0, 0, 10, 10), 1, 3, 1);
    path.Add(Arc(0, 0, 5, 10, -90), 0, 4, 0);
    path.Add(Arc(0, 0, 5, 10, 45), 1, 5, 0);
    ExpectAligned(path, {1, 2, 3, 4, 5});

    const ToolPathElement& up = *path.GetElementAt(0);
    EXPECT_EQ(up.state, ActionUnchanged);
    EXPECT_DOUBLE_EQ(up.line.direction, 90);
    EXPECT_DOUBLE_EQ(up.line.pitch, 2.5);
    EXPECT_DOUBLE_EQ(path.GetElementAt(1)->line.direction, 180);
    EXPECT_DOUBLE_EQ(path.GetElementAt(1)->line.pitch, 180);
    // Raw copies are stored as given.
    EXPECT_DOUBLE_EQ(path.GetElementAt(2)->line.direction, 0);
    EXPECT_DOUBLE_EQ(path.GetElementAt(2)->line.pitch, 2.5);
    // The direction of an arc is its signed sweep, so -90 stays negative and the start angle 10
    // plays no part.
    EXPECT_DOUBLE_EQ(path.GetElementAt(3)->arc.direction, -90);
    EXPECT_DOUBLE_EQ(path.GetElementAt(3)->arc.pitch, 0);
    EXPECT_DOUBLE_EQ(path.GetElementAt(4)->arc.direction, 45);
    EXPECT_DOUBLE_EQ(path.GetElementAt(4)->arc.pitch, 45);
}

TEST(ToolPath, TextsAreAddedWithTheirStringButNeverInserted) {
    CToolPath path;
    path.Add(Text(3, 4, "ABC"), 0, 7, 0);
    path.InsertAt(0, Text(5, 6, "DEF"), 0, 8, 0);
    ExpectAligned(path, {7});
    EXPECT_EQ(path.GetElementAt(0)->text.string, "ABC");
}

TEST(ToolPath, InsertKeepsTheStateAndChecksArcsOnlyWhenNotRaw) {
    CToolPath path;
    path.Add(Line(0, 0, 1, 0), 0, 0, 0);
    path.Add(Line(1, 0, 2, 0), 0, 1, 0);
    // The tags go from {0, 1} to {0, ChainMadeTag, 1}. The zero-radius arc is then refused at
    // first and taken at the front with the raw flag, which Add would not allow.
    path.InsertAt(1, Line(5, 5, 6, 6), 0, ChainMadeTag, 0);
    path.InsertAt(0, Arc(0, 0, 0, 0, 90), 0, 50, 0);
    path.InsertAt(0, Arc(0, 0, 0, 0, 90), 0, 51, 1);
    ExpectAligned(path, {51, 0, ChainMadeTag, 1});
    EXPECT_EQ(path.GetElementAt(2)->state, ActionChanged);
    EXPECT_EQ(path.GetElementAt(0)->state, ActionChanged);
}

TEST(ToolPath, InsertBeyondTheEndAppendsAndNegativeIndexInsertsNothing) {
    CToolPath path;
    path.Add(Line(0, 0, 1, 0), 0, 0, 0);
    // Index 7 in a chain of one appends instead of wrapping to a place inside it.
    path.InsertAt(7, Line(1, 0, 2, 0), 0, 9, 0);
    path.InsertAt(-1, Line(1, 0, 2, 0), 0, 10, 0);
    ExpectAligned(path, {0, 9});
    EXPECT_DOUBLE_EQ(path.GetElementAt(1)->line.x2, 2);
}

TEST(ToolPath, RemoveKeepsTagsAndShadowAligned) {
    CToolPath path;
    for (int i = 0; i < 4; ++i) {
        path.Add(Line(i, 0, i + 1, 0), 0, i, 0);
    }
    path.MakeShadowCopy();
    // Leaves {0, 2, 3} in both lists. The next two removals are out of range and ignored; wrapped,
    // 9 would have hit index 0.
    path.RemoveAt(1);
    path.RemoveAt(9);
    path.RemoveAt(-1);
    ExpectAligned(path, {0, 2, 3});
    path.InsertAt(1, Line(7, 7, 8, 8), 0, ChainMadeTag, 0);
    path.Add(Line(9, 9, 10, 10), 0, 4, 0);
    ExpectAligned(path, {0, ChainMadeTag, 2, 3, 4});
    EXPECT_DOUBLE_EQ(path.GetShadowAt(1)->line.x1, 7);
    EXPECT_DOUBLE_EQ(path.GetShadowAt(2)->line.x1, 2);
    EXPECT_EQ(path.GetShadowAt(5), nullptr);

    // The shadow holds the elements as they were.
    path.GetElementAt(0)->line.x1 = 100;
    EXPECT_DOUBLE_EQ(path.GetShadowAt(0)->line.x1, 0);

    path.RemoveAll();
    ExpectAligned(path, {});
    EXPECT_EQ(path.GetShadowCount(), 0);
}

TEST(ToolPath, WrapAroundIndexFollowsTheChainsRule) {
    CToolPath path;
    for (int i = 0; i < 5; ++i) {
        path.Add(Line(i, 0, i + 1, 0), 0, 100 + i, 0);
    }
    struct Case {
        int index;
        int32_t tag;
    };
    // The index is taken modulo the count by its absolute value: 12 gives 2 and -7 gives 2 as
    // well, so -1 is the second element, not the last.
    const Case cases[] = {
        {0, 100}, {4, 104}, {5, 100}, {12, 102}, {-1, 101}, {-2, 102}, {-5, 100}, {-7, 102},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path.GetTagAt(c.index), c.tag) << "index " << c.index;
        EXPECT_DOUBLE_EQ(path.GetElementAt(c.index)->line.x1, c.tag - 100) << c.index;
    }
    // The negative of INT_MIN does not fit an int, so this end of the range is tested on its own
    // for a valid index.
    EXPECT_NE(path.GetElementAt(INT_MIN), nullptr);
    EXPECT_NE(path.GetElementAt(INT_MAX), nullptr);
}

TEST(ToolPath, FindsByTagAndByCutOrder) {
    CToolPath path;
    path.Add(Line(0, 0, 1, 0, 7), 0, 3, 0);
    path.Add(Line(1, 0, 2, 0, 4), 0, 9, 0);
    path.Add(Line(2, 0, 3, 0, 4), 0, 9, 0);
    // Two elements share tag 9 and two share cut order 4; both searches return the first, index 1,
    // and -1 when nothing matches.
    EXPECT_EQ(path.FindByTag(9), 1);
    EXPECT_EQ(path.FindByTag(5), -1);
    EXPECT_EQ(path.FindByElementNumber(4), 1);
    EXPECT_EQ(path.FindByElementNumber(7), 0);
    EXPECT_EQ(path.FindByElementNumber(0), -1);
}

TEST(ToolPath, SortMovesTagsWithElementsAndKeepsEqualNumbersInOrder) {
    CToolPath path;
    const int32_t orders[] = {3, 1, 2, 1, -1};
    for (int i = 0; i < 5; ++i) {
        path.Add(Line(i, 0, i + 1, 0, orders[i]), 0, i, 0);
    }
    // Ascending order puts -1 first, tag 4, then the tied 1s as tags 1 and 3, then tags 2 and 0.
    // Descending order below keeps tag 1 before 3 too, so it is not the mere reverse.
    path.SortByElementNumber(0);
    ExpectAligned(path, {4, 1, 3, 2, 0});
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(path.GetElementAt(i)->line.x1, path.GetTagAt(i));
    }
    path.SortByElementNumber(1);
    ExpectAligned(path, {0, 2, 1, 3, 4});
}

TEST(ToolPath, PointsOfLinesArcsAndOtherTypes) {
    ElementRecord arc = Arc(10, 20, 5, 0, 90);
    double x = -1;
    double y = -1;
    CToolPath::GetStartPoint(arc, x, y);
    EXPECT_NEAR(x, 15, 1e-12);
    EXPECT_NEAR(y, 20, 1e-12);
    CToolPath::GetEndPoint(arc, x, y);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 25, 1e-12);

    // An ellipse rotated by 90 degrees: its a axis runs along y.
    ElementRecord ellipse = Arc(0, 0, 4, 0, 90);
    ellipse.arc.rb = 2;
    ellipse.arc.rotation = 90;
    CToolPath::GetStartPoint(ellipse, x, y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 4, 1e-12);
    // Halfway, at 45 degrees, the unrotated point is (4, 2) times sqrt(0.5); the turn by 90
    // degrees maps (x, y) to (-y, x).
    CToolPath::GetMidPoint(ellipse, x, y);
    EXPECT_NEAR(x, -2 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(y, 4 * std::sqrt(0.5), 1e-12);

    ElementRecord text = Text(1, 2, "A");
    // GetStartPoint zeroes the outputs for a text, while GetMidPoint and PointAt leave them as
    // they were, hence the 8 and 9 below.
    CToolPath::GetStartPoint(text, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = 8;
    y = 9;
    CToolPath::GetMidPoint(text, x, y);
    CToolPath::PointAt(text, 0.3, x, y);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 9);

    CToolPath path;
    path.Add(Line(0, 0, 4, 2), 0, 0, 0);
    path.GetMidPointAt(0, x, y);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 1);
    // Index 1 is out of range and gives the origin; wrapped, it would give (4, 2).
    path.GetEndPointAt(1, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(ToolPath, ReverseRunsLinesAndArcsTheOtherWay) {
    ElementRecord line = Line(1, 2, 3, 4);
    CToolPath::ReverseElement(line);
    EXPECT_EQ(line.line.x1, 3);
    EXPECT_EQ(line.line.y2, 2);
    ElementRecord arc = Arc(0, 0, 5, 30, 60);
    double endX = 0;
    double endY = 0;
    CToolPath::GetEndPoint(arc, endX, endY);
    // The new start is 30 + 60 = 90 and the sweep changes sign, so the same points are passed
    // backwards.
    CToolPath::ReverseElement(arc);
    EXPECT_EQ(arc.arc.start, 90);
    EXPECT_EQ(arc.arc.sweep, -60);
    double x = 0;
    double y = 0;
    CToolPath::GetStartPoint(arc, x, y);
    EXPECT_NEAR(x, endX, 1e-12);
    EXPECT_NEAR(y, endY, 1e-12);
}

TEST(ToolPath, IsClosedForCirclesEndsAndJoints) {
    CToolPath empty;
    EXPECT_EQ(empty.IsClosed(0, 0), 0);

    struct Case {
        double sweep;
        int closed;
    };
    // A full turn closes in either direction. At radius 5 a sweep of 359.9 leaves a gap of about
    // 0.009, above the default tolerance of 0.001.
    for (const Case c : {Case{360, 1}, Case{-360, 1}, Case{359.9, 0}}) {
        CToolPath circle;
        circle.Add(Arc(0, 0, 5, 0, c.sweep), 0, 0, 0);
        EXPECT_EQ(circle.IsClosed(0, 0), c.closed) << c.sweep;
    }

    CToolPath single;
    single.Add(Line(0, 0, 5, 0), 0, 0, 0);
    EXPECT_EQ(single.IsClosed(1, 0), 0);

    // Free ends exactly the tolerance apart: not closed at the ends, closed at every joint.
    CToolPath pair;
    pair.Add(Line(0, 0, 8, 0), 0, 0, 0);
    pair.Add(Line(8, 0, 0.5, 0), 0, 1, 0);
    // The first argument chooses the test: 0 compares the chain's two free ends with a strict
    // limit, 1 checks the joints, the one from last back to first included, with an inclusive
    // limit. The free ends lie 0.5 apart, so 0.4 fails.
    EXPECT_EQ(pair.IsClosed(0, 0.5), 0);
    EXPECT_EQ(pair.IsClosed(1, 0.5), 1);
    EXPECT_EQ(pair.IsClosed(1, 0.4), 0);
    pair.SetTolerance(0.6);
    // A tolerance of 0 falls back to the chain's own, now 0.6.
    EXPECT_EQ(pair.IsClosed(0, 0), 1);
}

TEST(ToolPath, GetExtentsReturnsTheBoxAndMovesItsCornerToTheOrigin) {
    CToolPath path;
    path.Add(Line(5, 7, 9, 8), 0, 0, 0);
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    path.GetExtents(minX, minY, maxX, maxY, 0);
    EXPECT_EQ(minX, 5);
    EXPECT_EQ(minY, 7);
    EXPECT_EQ(maxX, 9);
    EXPECT_EQ(maxY, 8);
    const ToolPathElement& line = *path.GetElementAt(0);
    EXPECT_EQ(line.line.x1, 0);
    EXPECT_EQ(line.line.y1, 0);
    EXPECT_EQ(line.line.x2, 4);
    EXPECT_EQ(line.line.y2, 1);
}

TEST(ToolPath, ExtentsSampleArcsAndFollowChangedOnly) {
    CToolPath path;
    path.Add(Arc(0, 0, 10, 0, 360), 0, 0, 0);
    path.Add(Line(100, 100, 200, 50), 0, 1, 0);
    path.Add(Text(-50, -50, "T"), 0, 2, 0);
    path.GetElementAt(1)->state = ActionChanged;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    // With flag 1 the changed line alone gives the box, yet the shift by (-100, -50) applies to
    // the whole chain: the text's y goes from -50 to -100.
    path.GetExtents(minX, minY, maxX, maxY, 1);
    EXPECT_EQ(minX, 100);
    EXPECT_EQ(minY, 50);
    EXPECT_EQ(maxX, 200);
    EXPECT_EQ(maxY, 100);
    // Every element moves, also those that did not count, and the text with its point.
    EXPECT_DOUBLE_EQ(path.GetElementAt(0)->arc.cx, -100);
    EXPECT_DOUBLE_EQ(path.GetElementAt(2)->text.y, -100);

    path.GetExtents(minX, minY, maxX, maxY, 0);
    // The circle is now centred on (-100, -50), so its left edge is at -110. The text at x = -150
    // does not count, or the minimum would be lower.
    EXPECT_NEAR(minX, -110, 1e-6);
    EXPECT_NEAR(maxY, 50, 1e-6);
}

TEST(ToolPath, ExtentsWithoutAnyPointMoveNothing) {
    CToolPath path;
    path.Add(Text(3, 4, "T"), 0, 0, 0);
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    path.GetExtents(minX, minY, maxX, maxY, 0);
    // A minimum above the maximum tells the caller that no point was found.
    EXPECT_GT(minX, maxX);
    EXPECT_EQ(path.GetElementAt(0)->text.x, 3);
    EXPECT_EQ(path.GetElementAt(0)->text.y, 4);
}

TEST(ToolPath, TrimMarkedTailRemovesTrailingNonSolidElements) {
    CToolPath path;
    for (int i = 0; i < 4; ++i) {
        ElementRecord line = Line(i, 0, i + 1, 0);
        // Type 0 stops the trimming from the end, so element 0 survives until its type becomes 3.
        line.lineType = i == 0 ? 0 : 1;
        path.Add(line, 0, i, 0);
    }
    path.TrimMarkedTail();
    ExpectAligned(path, {0});
    path.GetElementAt(0)->lineType = 3;
    path.TrimMarkedTail();
    ExpectAligned(path, {});
}

TEST(ToolPath, TranslateMovesEveryKind) {
    CToolPath path;
    path.Add(Line(0, 0, 1, 1), 0, 0, 0);
    path.Add(Arc(5, 5, 1, 0, 90), 0, 1, 0);
    path.Add(Text(2, 3, "T"), 0, 2, 0);
    path.Translate(10, -1);
    EXPECT_EQ(path.GetElementAt(0)->line.x2, 11);
    EXPECT_EQ(path.GetElementAt(0)->line.y1, -1);
    EXPECT_EQ(path.GetElementAt(1)->arc.cx, 15);
    EXPECT_EQ(path.GetElementAt(2)->text.y, 2);
}

} // namespace
} // namespace cam
