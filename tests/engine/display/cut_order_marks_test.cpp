/*
 * Checks the arrows and the boxed number that show a path's place in the cutting order.
 * FindCutOrderPlaces turns the pixel points into arrow and label places, DrawCutOrderMarks paints
 * polygons and a rectangle there, and HitCutOrderLabel tests a point against the label's box. The
 * drawing tests go through the shared display layer, which supplies the device, the pens and the
 * label text, so these must be set up before a draw call. Most results are read from recorded
 * calls, one from real pixels.
 */
#include "engine/display/cut_order_marks.h"

#include "engine/display/display_pens.h"
#include "platform/raster_device.h"
#include "platform/recording_device.h"
#include "tests/engine/display/display_test_fixture.h"
#include "tests/platform/raster_art.h"

#include <string>
#include <vector>

using namespace display;
using namespace test_support;
using platform::DrawCallKind;

namespace {

// Reports a fixed height, so the size of the box is known beforehand, and paints nothing, so the
// raster picture holds just the box and the arrows. What would have been written is kept for the
// test to read.
class FakeLabelText : public LabelText {
public:
    explicit FakeLabelText(int height) : m_height(height) {}
    int TextHeight(std::string_view) override { return m_height; }
    void DrawCentered(platform::DrawDevice&, const platform::DeviceRect& box,
                      std::string_view text) override {
        boxes.push_back(box);
        texts.emplace_back(text);
    }

    std::vector<platform::DeviceRect> boxes;
    std::vector<std::string> texts;

private:
    int m_height;
};

class CutOrderMarksTest : public DisplayLayerTest {
protected:
    // The base SetUp replaces the whole layer, so it has to run before the window, device and pens
    // are set.
    void SetUp() override {
        DisplayLayerTest::SetUp();
        SetDrawingWindow(44, 16);
        UseDevice(m_device);
        CreateDisplayPens();
    }
    platform::RecordingDevice m_device;
};

struct Path {
    std::vector<int> xs;
    std::vector<int> ys;
    int Count() const { return static_cast<int>(xs.size()); }
};

TEST(CutOrderPlaces, ArrowsAndLabelFollowThePointCount) {
    struct Case {
        Path path;
        int arrows;
        double x1, y1, x2, y2; // arrow places
        int labelX, labelY;
    };
    // Unused second places are written as 0. With two points, 21 units give 0.2 * 21 = 4.2 and 0.8
    // * 21 = 16.8, while the label takes the whole-number middle 10. With three points, the second
    // segment runs from y = 0 to 11 and its midpoint is 5, not 5.5. Four points put the arrows at
    // the two inner points and the label halfway between them, (2 + 4) / 2 = 3.
    const Case cases[] = {
        {{{0, 20}, {0, 0}}, 1, 20, 0, 0, 0, 10, 0},                // 20 units: one arrow at the end
        {{{0, 21}, {0, 0}}, 2, 4.2, 0, 16.8, 0, 10, 0},            // 21 units: at 20 % and 80 %
        {{{0, 10, 10}, {0, 0, 11}}, 2, 5, 0, 10, 5, 10, 0},        // midpoints; label at point 1
        {{{0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}}, 2, 1, 0, 3, 0, 2, 0}, // five points
        {{{0, 2, 4, 6}, {0, 0, 0, 0}}, 2, 2, 0, 4, 0, 3, 0},       // four points: label midway
        {{{-3, -1}, {0, 0}}, 1, -1, 0, 0, 0, -2, 0},               // arithmetic-shift midpoint
    };
    for (const Case& c : cases) {
        const CutOrderPlaces places = FindCutOrderPlaces(c.path.xs, c.path.ys, c.path.Count());
        ASSERT_EQ(places.arrowCount, c.arrows) << c.path.Count() << " points";
        EXPECT_DOUBLE_EQ(places.arrowX[0], c.x1);
        EXPECT_DOUBLE_EQ(places.arrowY[0], c.y1);
        // With one arrow the second place has no meaning and is not compared.
        if (c.arrows == 2) {
            EXPECT_DOUBLE_EQ(places.arrowX[1], c.x2);
            EXPECT_DOUBLE_EQ(places.arrowY[1], c.y2);
        }
        EXPECT_EQ(places.labelX, c.labelX);
        EXPECT_EQ(places.labelY, c.labelY);
    }
    // The coordinates equal the point numbers, so a place reads directly as an index. Points 2 and
    // 7 lie two in from either end.
    const std::vector<int> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const CutOrderPlaces places = FindCutOrderPlaces(ten, ten, 10);
    EXPECT_EQ(places.arrowX[0], 2); // k = 2
    EXPECT_EQ(places.arrowX[1], 7); // point j - 1 = 7
    EXPECT_EQ(FindCutOrderPlaces(ten, ten, 1).arrowCount, 0);
}

TEST_F(CutOrderMarksTest, TwoPointPathShowsArrowsAndTheBoxedNumber) {
    SetDrawingWindow(64, 16);
    platform::RasterDevice device(64, 16);
    // Takes the place of the recording device that SetUp installed, because this test compares
    // pixels.
    UseDevice(device);
    FakeLabelText text(5);
    Layer().labelText = &text;
    // The path is 60 pixels long, so the arrow tips fall at 1 + 12 = 13 and 1 + 48 = 49, the last
    // blue columns of row 8.
    const Path path{{1, 61}, {8, 8}};
    DrawCutOrderMarks(7, path.xs, path.ys, path.Count(), 1);
    const std::map<platform::Color, char> legend = {
        {platform::White, '.'}, {Blue, 'b'}, {platform::Black, '#'}};
    // Arrows at 20 % and 80 % pointing along the path; a 12 x 6 box around its middle.
    EXPECT_EQ(RasterArt(device, legend),
              "................................................................\n"
              "................................................................\n"
              "................................................................\n"
              "................................................................\n"
              "................................................................\n"
              "......bb.................############.....bb....................\n"
              "......bbbb...............#..........#.....bbbb..................\n"
              "......bbbbbb.............#..........#.....bbbbbb................\n"
              "......bbbbbbbb...........#..........#.....bbbbbbbb..............\n"
              "......bbbbbbb............#..........#.....bbbbbbb...............\n"
              "......bbbbb..............############.....bbbbb.................\n"
              "......bbb.................................bbb...................\n"
              "......b...................................b.....................\n"
              "................................................................\n"
              "................................................................\n"
              "................................................................\n");
    ASSERT_EQ(text.texts.size(), 1u);
    EXPECT_EQ(text.texts[0], "7");
    // The middle of the path is (31, 8). Text height 5 gives a half-height of 5 / 2 + 1 = 3 and a
    // half-width of twice that: 31 - 6 = 25, 31 + 6 = 37, 8 - 3 = 5, 8 + 3 = 11. The right and
    // bottom edges are exclusive, so the last painted column is 36.
    EXPECT_EQ(text.boxes[0], (platform::DeviceRect{25, 5, 37, 11}));
}

TEST_F(CutOrderMarksTest, PensFiveAndAboveShowTheLabelButNoArrows) {
    const Path path{{0, 10, 20, 30, 40}, {5, 5, 5, 5, 5}};
    // 4 and 5 sit on either side of the limit for arrows. No label text is installed here, yet the
    // box is still drawn.
    for (int16_t color : {4, 5, 12}) {
        m_device.ClearCalls();
        DrawCutOrderMarks(3, path.xs, path.ys, path.Count(), color);
        EXPECT_EQ(m_device.CallsOf(DrawCallKind::Polygon).size(), color <= 4 ? 2u : 0u);
        EXPECT_EQ(m_device.CallsOf(DrawCallKind::Rectangle).size(), 1u);
    }
}

TEST_F(CutOrderMarksTest, SecondArrowIsDrawnAtAPixelCoordinateOfZero) {
    // With five points the arrows sit at points 1 and 3. Point 3 is (0, 20), so an x of 0 must
    // count as a real place and not as a missing arrow.
    const Path path{{10, 10, 10, 0, 0}, {0, 10, 20, 20, 30}};
    DrawCutOrderMarks(1, path.xs, path.ys, path.Count(), 2);
    EXPECT_EQ(m_device.CallsOf(DrawCallKind::Polygon).size(), 2u);
}

TEST_F(CutOrderMarksTest, BackgroundColourIndexBlanksTheBoxWithoutANumber) {
    // A label text is installed so that an empty list proves the number was held back, not that
    // there was nothing to write it with.
    FakeLabelText text(10);
    Layer().labelText = &text;
    const Path path{{0, 40}, {8, 8}};
    DrawCutOrderMarks(5, path.xs, path.ys, path.Count(), 0);
    const std::vector<platform::DrawCall> boxes = m_device.CallsOf(DrawCallKind::Rectangle);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].brush.color, platform::White); // the background is white
    EXPECT_EQ(boxes[0].pen.color, platform::White);
    EXPECT_TRUE(text.texts.empty());
    EXPECT_EQ(m_device.CallsOf(DrawCallKind::Polygon).size(), 2u); // erased in colour 0 too
}

TEST_F(CutOrderMarksTest, NothingForNumbersBelowOneOrShortPathsAndStateIsRestored) {
    const Path path{{0, 40}, {8, 8}};
    DrawCutOrderMarks(0, path.xs, path.ys, path.Count(), 1);
    DrawCutOrderMarks(4, path.xs, path.ys, 1, 1);
    EXPECT_TRUE(m_device.Calls().empty());
    // Starts from a mode other than the one used for drawing, so both the switch to copy pen and
    // the return to the caller's mode can be seen.
    m_device.SetRop2(platform::RopXorPen);
    DrawCutOrderMarks(4, path.xs, path.ys, path.Count(), 1);
    EXPECT_EQ(m_device.Rop2(), platform::RopXorPen);
    EXPECT_EQ(m_device.CallsOf(DrawCallKind::Polygon)[0].rop, platform::RopCopyPen);
}

TEST_F(CutOrderMarksTest, HitTestCoversTheLabelBoxBordersIncluded) {
    // Default label height 12: the box is 7 high and 14 wide each way from the centre (20, 8).
    const Path path{{0, 40}, {8, 8}};
    struct Case {
        int x, y;
        int16_t hit;
    };
    // The box spans x from 20 - 14 = 6 to 34 and y from 8 - 7 = 1 to 15. The hits at (6, 1) and
    // (34, 15) are its corners; each miss lies one pixel outside.
    const Case cases[] = {{20, 8, 1}, {6, 1, 1}, {34, 15, 1}, {5, 8, 0}, {35, 8, 0}, {20, 16, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(HitCutOrderLabel(path.xs, path.ys, path.Count(), c.x, c.y), c.hit)
            << c.x << "," << c.y;
    }
    // A single point has no label, so even the point itself is not a hit.
    EXPECT_EQ(HitCutOrderLabel(path.xs, path.ys, 1, 0, 8), 0);
}

} // namespace
