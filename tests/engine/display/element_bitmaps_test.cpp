/*
 * Checks how bitmap elements are drawn and searched for. A packed block goes into the global
 * store, an element refers to it by the value Add returns, and DrawElementRange either stretches
 * the image into the element's rectangle or falls back to a frame with diagonals. Pen mode,
 * preview setting and the state of the block decide which. In a search mode the same call draws
 * nothing and returns the index of the element found, or -1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/display/element_renderer.h"
#include "engine/model/element_side_tables.h"
#include "tests/engine/display/dib_blocks.h"
#include "tests/engine/display/renderer_test_fixture.h"

namespace display {
namespace {

using platform::DevicePoint;
using Lines = std::vector<std::vector<DevicePoint>>;
using test_support::DibBlock;

// The frame with its diagonals of a bitmap at pixels (100, 50)-(120, 60).
const Lines FrameOfBitmap = {
    {{100, 51}, {119, 51}, {119, 60}, {100, 60}, {100, 51}, {119, 60}},
    {{100, 60}, {119, 51}},
};

class ElementBitmapsTest : public test_support::RendererFixture {
protected:
    int32_t AddBitmap(const std::vector<uint8_t>& block) {
        return Add(test_support::Bitmap(100, 50, 120, 60, model::GlobalBitmapBlocks().Add(block)));
    }
    // Starts from the state's default request and changes just the two modes, over the whole list.
    int32_t Draw(uint8_t penMode = 0, uint8_t searchMode = 0) {
        model::DrawRequest request = State().defaultDrawRequest;
        request.penMode = penMode;
        request.searchMode = searchMode;
        return DrawElementRange(List(), 0, List().recordCount - 1, request);
    }
    std::vector<platform::DrawCall> Images() const {
        return m_device.CallsOf(platform::DrawCallKind::StretchImage);
    }
};

TEST_F(ElementBitmapsTest, ImagesAreStretchedIntoTheElementsRectangle) {
    AddBitmap(test_support::Checker24().Bytes());
    for (uint8_t penMode : {model::PenModeNormal, model::PenModeHighlight}) {
        m_device.ClearCalls();
        Draw(penMode);
        const std::vector<platform::DrawCall> images = Images();
        ASSERT_EQ(images.size(), 1u) << int{penMode};
        // Device rows run downwards, so the element's y range 50 to 60 becomes rows 140 to 150.
        // The first recorded point holds the size of the source image, 2 x 2.
        EXPECT_EQ(images[0].rect, (platform::DeviceRect{100, 140, 120, 150}));
        EXPECT_EQ(images[0].points[0], (DevicePoint{2, 2}));
        EXPECT_TRUE(Polylines().empty());
    }
}

TEST_F(ElementBitmapsTest, ErasingFillsTheRectangleWithTheBackground) {
    AddBitmap(test_support::Checker24().Bytes());
    Draw(model::PenModeErase);
    const std::vector<platform::DrawCall> images = Images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, (platform::DeviceRect{100, 140, 120, 150}));
    // A single pixel stretched over the same rectangle does the erasing, so the element's own
    // image is not used.
    EXPECT_EQ(images[0].points[0], (DevicePoint{1, 1}));
}

TEST_F(ElementBitmapsTest, MovedCopiesAndOwnColourHighlightsShowTheFrame) {
    AddBitmap(test_support::Checker24().Bytes());
    for (uint8_t penMode : {PenModeMoved, uint8_t{4}}) {
        m_device.ClearCalls();
        Draw(penMode);
        EXPECT_TRUE(Images().empty());
        // The frame stays one pixel inside the right and lower edges, at 119 and 51 instead of 120
        // and 50.
        EXPECT_EQ(Polylines(), FrameOfBitmap) << int{penMode};
    }
}

TEST_F(ElementBitmapsTest, ImagesThatDoNotFitTheirBlockShowTheirFrame) {
    DibBlock shortRows = test_support::Checker24();
    shortRows.bits.pop_back();
    std::vector<uint8_t> headerBeyondBlock = test_support::Checker24().Bytes();
    // States a header of 300 bytes in a block of 56. The last block in the list below has 3 bytes,
    // too few even for the size field.
    platform::StoreLe32(headerBeyondBlock.data(), 300);
    DibBlock compressed = test_support::Checker24();
    compressed.compression = 1;
    const std::vector<uint8_t> blocks[] = {
        shortRows.Bytes(), headerBeyondBlock, compressed.Bytes(), {40, 0, 0}};
    for (const std::vector<uint8_t>& block : blocks) {
        // The bitmap of the pass before has to go first, or its frame would be drawn as well.
        model::FreeBitmapElementsFrom(List(), 0);
        AddBitmap(block);
        m_device.ClearCalls();
        Draw();
        EXPECT_TRUE(Images().empty()) << block.size();
        EXPECT_EQ(Polylines(), FrameOfBitmap) << block.size();
    }
}

TEST_F(ElementBitmapsTest, PreviewsLeaveBitmapsOutOrHatchThem) {
    AddBitmap(test_support::Checker24().Bytes());
    // The point mark size doubles as the switch for bitmaps in previews.
    State().document.pointMarkSize = PointMarkNoBitmaps;
    Draw();
    EXPECT_TRUE(Images().empty());
    EXPECT_TRUE(Polylines().empty());

    m_device.ClearCalls();
    State().document.pointMarkSize = PointMarkHatchedBitmaps;
    Draw();
    EXPECT_TRUE(Images().empty());
    const Lines lines = Polylines();
    // Two upright sides and five level lines. The level lines go from y = 50 at index 2 to y = 58
    // at index 6, four steps of 2, so the edge at 60 gets none.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], (std::vector<DevicePoint>{{100, 50}, {100, 60}}));
    EXPECT_EQ(lines[1], (std::vector<DevicePoint>{{120, 50}, {120, 60}}));
    EXPECT_EQ(lines[2], (std::vector<DevicePoint>{{100, 50}, {120, 50}}));
    EXPECT_EQ(lines[6], (std::vector<DevicePoint>{{100, 58}, {120, 58}}));
}

TEST_F(ElementBitmapsTest, BitmapsWithoutAnImageBlockAreNeitherDrawnNorFound) {
    // Block value 0 stands for no image: not even the frame appears, and neither search finds the
    // element.
    Add(test_support::Bitmap(100, 50, 120, 60, 0));
    Draw();
    EXPECT_TRUE(Images().empty());
    EXPECT_TRUE(Polylines().empty());
    EXPECT_EQ(Draw(0, SearchTouching), -1);
    EXPECT_EQ(Draw(0, SearchInside), -1);
}

TEST_F(ElementBitmapsTest, WindowSearchTestsTheRectangle) {
    AddBitmap(test_support::Checker24().Bytes());
    // The left edge at 110 cuts the rectangle, which spans 100 to 120, so touching finds element 0
    // and inside does not. The window from 90 below holds all of it.
    Show(110, 40, 150, 80, 400, 400);
    EXPECT_EQ(Draw(0, SearchTouching), 0);
    EXPECT_EQ(Draw(0, SearchInside), -1);
    Show(90, 40, 150, 80, 600, 400);
    EXPECT_EQ(Draw(0, SearchInside), 0);
    EXPECT_TRUE(m_device.Calls().empty());
}

} // namespace
} // namespace display
