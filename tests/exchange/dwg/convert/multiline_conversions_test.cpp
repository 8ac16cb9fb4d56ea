// MLINE into line elements: the segments of each style line, open and closed, the style lines'
// colours and linetypes, vertices without a miter direction and a missing style.

#include "exchange/dwg/objects/multilines.h"
#include "exchange/dwg/objects/table_controls.h"
#include "tests/exchange/dwg/convert/conversion_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using dwg_test::ConversionDatabase;
using dwg_test::ConvertRepeatably;
using dwg_test::Handle;
using dwg_test::LineEnds;
using dwg_test::LinesOf;

constexpr uint64_t StyleHandle = 0x70;

class MLineFixture : public ConversionDatabase {
public:
    MLineFixture() {
        auto control = std::make_unique<dwg::CDwgLinetypeControl>();
        control->ownHandle = Handle(0x05);
        control->entries.AppendCopy(Handle(dwg_test::DashedHandle));
        control->entryCount = 1;
        database.AddObject(std::move(control));
        auto style = std::make_unique<dwg::CDwgMLineStyle>();
        style->ownHandle = Handle(StyleHandle);
        style->lineCount = 2;
        style->lineColours = {1, 256};
        style->lineLinetypes = {0, dwg::CDwgLinetypeControl::ByLayerIndex};
        database.AddObject(std::move(style));
    }

    // Lines 0 and 1 at offsets 0 and 2 along each vertex's miter direction (0, 1).
    dwg::CDwgMLine& AddMLine(const std::vector<std::array<double, 2>>& points, int16_t openClosed) {
        auto& mline = AddEntity<dwg::CDwgMLine>(m_next++);
        mline.styleHandle = Handle(StyleHandle, dwg::HandleCodeHardPointer);
        mline.linesInStyle = 2;
        mline.openClosed = openClosed;
        for (const auto& p : points) {
            auto vertex = std::make_unique<dwg::CDwgMLineVertex>();
            vertex->point = {p[0], p[1], 0.0};
            vertex->miterDirection = {0.0, 1.0, 0.0};
            for (double offset : {0.0, 2.0}) {
                auto params = std::make_unique<dwg::CDwgMLineParams>();
                params->segmentParameters = {offset};
                vertex->lines.Add(std::move(params));
            }
            mline.AddVertex(std::move(vertex));
        }
        return mline;
    }

private:
    // Handles count up from here, above the control's and the style's, so several multilines can
    // share one database.
    uint64_t m_next = 0x100;
};

TEST(MultilineConversions, EachStyleLineGivesItsSegmentsOpenOrClosed) {
    MLineFixture fixture;
    auto& open = fixture.AddMLine({{0, 0}, {10, 0}, {10, 10}}, dwg::MLineOpen);
    const auto run = ConvertRepeatably(open);
    EXPECT_EQ(LinesOf(run), (std::vector<LineEnds>{{0, 0, 10, 0},
                                                   {10, 0, 10, 10},
                                                   {0, 2, 10, 2},
                                                   {10, 2, 10, 12}}));
    EXPECT_EQ(run.codes.front(), dwg::ConversionFirst);
    EXPECT_EQ(run.codes.back(), dwg::ConversionLast);
    // The first style line: colour 1 and the dashed linetype; the second: ByLayer on WALLS.
    const auto* dashed = fixture.database.FindByHandle(Handle(dwg_test::DashedHandle));
    EXPECT_EQ(run.elements[0].pen, 1);
    EXPECT_EQ(run.elements[0].lineType, dashed->GetLineTypeCode());
    EXPECT_DOUBLE_EQ(run.elements[0].line.pitch, dashed->GetScaledPatternLength());
    EXPECT_EQ(run.elements[2].pen, 3);

    // Closing adds one segment per style line, from the last vertex back to the first: three
    // segments each, six in total, with the closing ones at indexes 2 and 5.
    auto& closed = fixture.AddMLine({{0, 0}, {10, 0}, {10, 10}}, dwg::MLineClosed);
    const auto lines = LinesOf(ConvertRepeatably(closed));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], (LineEnds{10, 10, 0, 0}));
    EXPECT_EQ(lines[5], (LineEnds{10, 12, 0, 2}));
}

TEST(MultilineConversions, VerticesWithoutMiterAndMissingStylesGiveNothing) {
    MLineFixture fixture;
    auto& mline = fixture.AddMLine({{0, 0}, {5, 5}, {10, 0}}, dwg::MLineOpen);
    // The middle vertex drops out without breaking the chain, so its neighbours are joined
    // directly on both style lines.
    mline.GetVertex(1)->miterDirection = {0.0, 0.0, 0.0};
    EXPECT_EQ(LinesOf(ConvertRepeatably(mline)),
              (std::vector<LineEnds>{{0, 0, 10, 0}, {0, 2, 10, 2}}));
    double x = 0.0;
    double y = 0.0;
    // A vertex with two lines accepts indexes 0 and 1; an index on either side of that range
    // yields 0.
    EXPECT_EQ(mline.GetVertex(0)->GetLinePoint(2, x, y), 0);
    EXPECT_EQ(mline.GetVertex(0)->GetLinePoint(-1, x, y), 0);

    mline.styleHandle = Handle(0x999);
    EXPECT_EQ(ConvertRepeatably(mline).codes, std::vector<int>{dwg::ConversionNothing});
}

} // namespace
