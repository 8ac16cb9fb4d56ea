// LEADER into lines: the default arrowhead, the arrow size, line colour and arrow block from the
// "DSTYLE" overrides, the dimension style and the header, the line under the annotation, fitted
// and degenerate paths.

#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/leaders.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/convert/text_conversion_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using dwg_test::ConvertRepeatably;
using dwg_test::Handle;
using dwg_test::LineEnds;
using dwg_test::LinesOf;
using dwg_test::TextConversionDatabase;
using Item = dwg::CDwgXDataItem;

// Handle of the application record named "ACAD" that the fixture adds. It must differ from the
// handles the tests choose, from 0x50 upwards.
constexpr uint64_t AcadAppHandle = 0x12;

// A database in which each test builds its leaders, arrow blocks and overrides. The objects belong
// to the database, so the references handed out are good as long as the fixture lives.
class LeaderFixture : public TextConversionDatabase {
public:
    LeaderFixture() { dwg_test::Add(database, dwg::DwgTypeAppId, AcadAppHandle, "ACAD"); }

    // Looks the style up anew on each call. AddLeader gives its leaders this same style, so a
    // change made here reaches them all, including leaders added earlier. The record must exist,
    // as the result of the lookup is dereferenced unchecked; a record of another type throws
    // std::bad_cast.
    dwg::CDwgDimStyleTableRecord& Style() {
        return dynamic_cast<dwg::CDwgDimStyleTableRecord&>(
            *database.FindByHandle(Handle(dwg_test::DimStyleHandle)));
    }

    // Adds a leader in the plane z = 0 under the next free handle. The arrowhead setting and path
    // type keep their defaults, so a test that wants bare lines has to set arrowheadOn to 0.
    dwg::CDwgLeader& AddLeader(const std::vector<std::array<double, 2>>& vertices) {
        auto& leader = AddEntity<dwg::CDwgLeader>(m_next++);
        for (const auto& v : vertices) {
            leader.vertexX.push_back(v[0]);
            leader.vertexY.push_back(v[1]);
            leader.vertexZ.push_back(0.0);
        }
        // The count is held apart from the three coordinate lists. It agrees with them here; a
        // test of damaged input changes it afterwards.
        leader.pointCount = static_cast<int32_t>(vertices.size());
        leader.dimStyleHandle = Handle(dwg_test::DimStyleHandle, dwg::HandleCodeHardPointer);
        return leader;
    }

    // A block record holding one line from (0, 0) to (1, 0), an arrowhead of unit size.
    void AddUnitLineBlock(uint64_t handle, const std::string& name) {
        // The block takes the given handle and its line the next one, so the caller must leave
        // both free: 0x50 also uses 0x51.
        auto block = std::make_unique<dwg::CDwgBlockHeader>();
        block->ownHandle = Handle(handle);
        block->name = name;
        // AddObject takes the block over, which leaves the local pointer empty, so the record is
        // reached through the returned pointer from here on.
        auto& record = static_cast<dwg::CDwgBlockHeader&>(*database.AddObject(std::move(block)));
        auto& line = AddEntity<dwg::CDwgLine>(handle + 1);
        line.entityMode = dwg::EntityModeOwnerGiven;
        line.end = {1, 0, 0};
        record.AddChildEntity(&line);
    }

    // The "DSTYLE" overrides of the leader's "ACAD" extended data.
    static void Override(dwg::CDwgLeader& leader, std::vector<Item> items) {
        // The items go in as "DSTYLE", an opening brace, pairs of a number and its value, and a
        // closing brace. The pair 41 and 5.0, for example, sets the arrow size to 5. The caller
        // passes whole pairs, since nothing here checks them.
        leader.CreateAcadXData();
        leader.xdata->Add(Item(int16_t{dwg::XDataString}, std::string("DSTYLE")));
        leader.xdata->Add(Item(int16_t{dwg::XDataControl}, std::string("{")));
        for (Item& item : items) {
            leader.xdata->Add(std::move(item));
        }
        leader.xdata->Add(Item(int16_t{dwg::XDataControl}, std::string("}")));
    }

private:
    // Starts above the handles the tests pick by hand, such as 0x50 and 0x60, so that leaders do
    // not collide with them.
    uint64_t m_next = 0x100;
};

// Compares the ends in order, so a line drawn from the wrong end fails even if it covers the same
// stretch.
void ExpectEnds(const LineEnds& got, const LineEnds& want) {
    EXPECT_NEAR(got.x1, want.x1, 1e-9) << got;
    EXPECT_NEAR(got.y1, want.y1, 1e-9) << got;
    EXPECT_NEAR(got.x2, want.x2, 1e-9) << got;
    EXPECT_NEAR(got.y2, want.y2, 1e-9) << got;
}

double Length(const LineEnds& l) {
    return std::hypot(l.x2 - l.x1, l.y2 - l.y1);
}

// Three arrowhead lines come first, followed by the two segments of the path, which makes five
// elements.
TEST(LeaderConversions, TheDefaultArrowheadPointsAlongTheFirstSegment) {
    LeaderFixture fixture;
    fixture.Style().dimAsz = 2.5;
    auto& leader = fixture.AddLeader({{0, 0}, {10, 10}, {20, 10}});
    const auto run = ConvertRepeatably(leader);
    EXPECT_EQ(run.codes, (std::vector<int>{dwg::ConversionFirst, dwg::ConversionFurther,
                                           dwg::ConversionFurther, dwg::ConversionFurther,
                                           dwg::ConversionLast}));
    const auto lines = LinesOf(run);
    ASSERT_EQ(lines.size(), 5u);
    // The arrow size is measured along the middle of the arrowhead, so a side slanted by 15
    // degrees is longer: 2.5 / cos(15°) is about 2.588.
    const double side = 2.5 / std::cos(std::numbers::pi / 12);
    EXPECT_NEAR(Length(lines[0]), side, 1e-9);
    EXPECT_NEAR(Length(lines[1]), side, 1e-9);
    // The two sides lie 15 degrees either side of 45 degrees.
    EXPECT_NEAR(std::atan2(lines[0].y2, lines[0].x2), std::numbers::pi / 3, 1e-9);
    // The tip is at the origin, so the angle of a side's far end is the direction of the side: 45
    // + 15 = 60 degrees for the first, 45 - 15 = 30 for the second.
    EXPECT_NEAR(std::atan2(lines[1].y2, lines[1].x2), std::numbers::pi / 6, 1e-9);
    ExpectEnds(lines[3], {0, 0, 10, 10});
    ExpectEnds(lines[4], {10, 10, 20, 10});

    // No arrowhead: the leader lines alone.
    leader.arrowheadOn = 0;
    EXPECT_EQ(ConvertRepeatably(leader).elements.size(), 2u);
}

// Takes the sources away one by one: overrides win over the style, the style over the header, and
// fixed values are left at the end.
TEST(LeaderConversions, OverridesComeBeforeTheStyleAndTheStyleBeforeTheHeader) {
    LeaderFixture fixture;
    fixture.Style().dimAsz = 2.5;
    fixture.Style().dimClrd = 3;
    auto& leader = fixture.AddLeader({{0, 0}, {10, 0}});
    EXPECT_DOUBLE_EQ(leader.GetArrowSize(), 2.5);
    // The arrowhead comes first, so the last element is the leader line itself, whose pen shows
    // the line colour.
    EXPECT_EQ(ConvertRepeatably(leader).elements.back().pen, 3);
    // Number 41 carries the arrow size and 176 the line colour. The style keeps 2.5 and 3, so the
    // new results can come from the overrides alone.
    LeaderFixture::Override(leader,
                            {Item(int16_t{dwg::XDataShort}, int16_t{41}), Item(int16_t{40}, 5.0),
                             Item(int16_t{dwg::XDataShort}, int16_t{176}),
                             Item(int16_t{dwg::XDataShort}, int16_t{1})});
    EXPECT_DOUBLE_EQ(leader.GetArrowSize(), 5.0);
    const auto run = ConvertRepeatably(leader);
    EXPECT_NEAR(Length(LinesOf(run)[0]), 5.0 / std::cos(std::numbers::pi / 12), 1e-9);
    EXPECT_EQ(run.elements.back().pen, 1);

    // Without a style: the header, then 3.0 and the leader's own colour.
    leader.dimStyleHandle = Handle(0x999);
    leader.xdata.reset();
    EXPECT_DOUBLE_EQ(leader.GetArrowSize(), 3.0);
    EXPECT_EQ(leader.GetDimLineColour(), 0);
    // The same leader now takes 4.0 instead of the fallback 3.0, so the header is read at each
    // call and not remembered.
    fixture.database.headerVars.AddReal(40, "DIMASZ", 4.0);
    EXPECT_DOUBLE_EQ(leader.GetArrowSize(), 4.0);
}

// The override says "Dot" while the block is called "_DOT": the block is found despite the missing
// underscore and the different case.
TEST(LeaderConversions, AnArrowBlockNamedByTheOverrideIsPlacedAtTheFirstVertex) {
    LeaderFixture fixture;
    fixture.AddUnitLineBlock(0x50, "_DOT");
    auto& leader = fixture.AddLeader({{5, 5}, {5, 15}});
    LeaderFixture::Override(leader,
                            {Item(int16_t{dwg::XDataShort}, int16_t{5}),
                             Item(int16_t{dwg::XDataString}, std::string("Dot")),
                             Item(int16_t{dwg::XDataShort}, int16_t{41}), Item(int16_t{40}, 2.0)});
    EXPECT_EQ(leader.GetArrowBlockHandle().Compare(Handle(0x50)), 0);
    const auto lines = LinesOf(ConvertRepeatably(leader));
    // One line from the block and one path segment; the three lines of the default arrowhead are
    // not drawn as well. The block's end (1, 0) becomes (2, 0) at size 2, (0, -2) once turned
    // down, and (5, 3) when moved to (5, 5).
    ASSERT_EQ(lines.size(), 2u);
    // The block's unit line, scaled by the arrow size and turned from the second vertex to the
    // first (pointing down).
    ExpectEnds(lines[0], {5, 5, 5, 3});
    ExpectEnds(lines[1], {5, 5, 5, 15});
}

// Without an override or a style's arrow block, the header's DIMLDRBLK names the block.
TEST(LeaderConversions, TheHeadersArrowBlockIsPlacedAtTheFirstVertex) {
    LeaderFixture fixture;
    fixture.AddUnitLineBlock(0x60, "_OPEN");
    auto& leader = fixture.AddLeader({{5, 5}, {15, 5}});
    fixture.Style().dimAsz = 2.0;
    // No block is named yet, so the default arrowhead gives three lines beside the single segment.
    EXPECT_EQ(LinesOf(ConvertRepeatably(leader)).size(), 4u);
    // The handle follows "H:" in hexadecimal, so 60 means the block added as 0x60.
    fixture.database.headerVars.AddShort("DIMLDRBLK", dwg::HandleCodeHardPointer, "G:1,H:60");
    EXPECT_EQ(leader.GetArrowBlockHandle().Compare(Handle(0x60)), 0);
    const auto lines = LinesOf(ConvertRepeatably(leader));
    ASSERT_EQ(lines.size(), 2u);
    // The block's unit line, scaled by the arrow size and turned from the second vertex to the
    // first (pointing left).
    ExpectEnds(lines[0], {5, 5, 3, 5});
    ExpectEnds(lines[1], {5, 5, 15, 5});
}

// The line starts at the last vertex and is as long as the box is wide. With x = 10 and a width of
// 12 it ends at 22 along the text direction or at -2 against it.
TEST(LeaderConversions, TheLineUnderTheAnnotationFollowsItsAttachment) {
    LeaderFixture fixture;
    auto& mtext = fixture.AddEntity<dwg::CDwgMText>(0x60);
    auto& leader = fixture.AddLeader({{0, 0}, {10, 10}});
    leader.arrowheadOn = 0;
    leader.boxWidth = 12.0;
    leader.xDirection = {1, 0, 0};
    EXPECT_EQ(ConvertRepeatably(leader).elements.size(), 1u); // no annotation
    leader.annotationHandle = Handle(0x60, dwg::HandleCodeHardPointer);
    struct Case {
        int16_t attachment;
        LineEnds hook;
    };
    // Attachments 7 and 1 are on the left of the text, so the line runs along the text direction;
    // 9 and 6 are on the right and turn it round.
    for (const Case& c : {Case{7, {10, 10, 22, 10}}, Case{9, {10, 10, -2, 10}},
                          Case{6, {10, 10, -2, 10}}, Case{1, {10, 10, 22, 10}}}) {
        mtext.attachment = c.attachment;
        const auto lines = LinesOf(ConvertRepeatably(leader));
        ASSERT_EQ(lines.size(), 2u) << c.attachment;
        ExpectEnds(lines[1], c.hook);
    }
}

// A fitted path through two vertices stays one straight line; from three vertices on it is split
// into short lines.
TEST(LeaderConversions, FittedAndDegeneratePaths) {
    LeaderFixture fixture;
    auto& spline = fixture.AddLeader({{0, 0}, {10, 0}});
    spline.arrowheadOn = 0;
    spline.pathType = 1;
    const auto two = LinesOf(ConvertRepeatably(spline));
    ASSERT_EQ(two.size(), 1u);
    ExpectEnds(two[0], {0, 0, 10, 0});

    auto& curve = fixture.AddLeader({{0, 0}, {10, 5}, {20, 0}});
    curve.arrowheadOn = 0;
    curve.pathType = 1;
    const auto fitted = LinesOf(ConvertRepeatably(curve));
    // The number of pieces is left open. What is fixed is that there are more than the two
    // straight segments and that the curve starts and ends at the outer vertices.
    ASSERT_GT(fitted.size(), 2u);
    EXPECT_NEAR(fitted.front().x1, 0.0, 1e-9);
    EXPECT_NEAR(fitted.back().x2, 20.0, 1e-9);

    // No segment: nothing, whatever the lists and the count say.
    auto& single = fixture.AddLeader({{0, 0}});
    // The arrowhead is left on here, so this also shows that no arrowhead is drawn without a
    // segment to give its direction.
    EXPECT_EQ(ConvertRepeatably(single).codes, std::vector<int>{dwg::ConversionNothing});
    auto& uneven = fixture.AddLeader({{0, 0}, {10, 0}});
    uneven.arrowheadOn = 0;
    // Two x values but one y value leave a single complete vertex, while the count claims seven.
    // Trusting the count would read past the ends of the lists.
    uneven.vertexY.pop_back();
    uneven.pointCount = 7;
    EXPECT_TRUE(ConvertRepeatably(uneven).elements.empty());
}

} // namespace
