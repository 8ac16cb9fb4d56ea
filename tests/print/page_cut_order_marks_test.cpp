/*
 * Checks the direction arrows and number labels that a printed page gets for elements with a cut
 * sequence. The fixture tests render a whole page onto a recording device and read the arrows back
 * as polygons and the label boxes as rectangles. The placement tests skip the page and hand pixel
 * points straight to FindPageMarkPlaces. Input y counts upward while device rows count downward,
 * so expected rows are 1999 - y. The last test draws a label with a real font engine instead of
 * the fixture's.
 */
#include "print/page_cut_order_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/font_engine.h"
#include "platform/freetype_fonts.h"
#include "platform/raster_device.h"
#include "print/page_renderer.h"
#include "tests/print/page_test_support.h"

namespace {

using platform::DeviceRect;
using platform::DrawCallKind;
using print::PageMarkPlaces;
using test_support::LineRecord;

// 10 pixels a millimetre, arrows of 2 mm, label boxes of 24 x 12 half sizes.
constexpr print::PageMarkSizes Sizes{10, 20, 40 * 0.8660254037844386, 12, 24};
// With 2000 rows, y = 0 is row 1999 and y = 100 is row 1899.
constexpr int32_t Rows = 2000;

class PageCutOrderMarks : public print_test::PageFixture {
protected:
    // The coordinates are millimetres, ten pixels each. The sequence is the number written in the
    // label, and 0 means that the line gets no marks.
    void AddMachining(double x1, double y1, double x2, double y2, int32_t sequence) {
        model::ElementRecord line = LineRecord(x1, y1, x2, y2, print_test::OnLayer());
        line.cutOrder = 0;
        line.cutSequence = sequence;
        Add(line);
    }
    std::vector<platform::DrawCall> Arrows() const { return m_device.CallsOf(DrawCallKind::Polygon); }
    std::vector<platform::DrawCall> Boxes() const {
        return m_device.CallsOf(DrawCallKind::Rectangle);
    }
};

// The point count is taken from xs alone, so both vectors must have the same length.
PageMarkPlaces Places(std::vector<int32_t> xs, std::vector<int32_t> ys) {
    return print::FindPageMarkPlaces(xs, ys, static_cast<int>(xs.size()), Sizes, Rows);
}

TEST_F(PageCutOrderMarks, LongLineGetsTwoArrowsAndItsLabelAtTheMiddle) {
    AddMachining(10, 10, 30, 10, 5);
    ASSERT_EQ(print::RenderDrawingPage(m_print, m_job, nullptr), 0);
    const auto arrows = Arrows();
    ASSERT_EQ(arrows.size(), 2u);
    // Tips 4 and 16 mm along plus half the arrow depth (1.7 mm).
    EXPECT_EQ(arrows[0].points[2], (platform::DevicePoint{157, 1899}));
    // The line starts at pixel 100: 100 + 160 + 17 = 277 for this tip, and 100 + 40 + 17 = 157 for
    // the first.
    EXPECT_EQ(arrows[1].points[2], (platform::DevicePoint{277, 1899}));
    ASSERT_EQ(Boxes().size(), 1u);
    // The box is centred on the middle of the line, (200, 1899), and reaches 24 pixels to each
    // side and 12 up and down.
    EXPECT_EQ(Boxes()[0].rect, (DeviceRect{176, 1887, 224, 1911}));
    EXPECT_EQ(m_font.texts, (std::vector<std::string>{"5"}));
}

// The 8 mm line runs from pixel (1000, 1000) to about (1069, 1040) at 30 degrees. Its single arrow
// has the tip 7.5 pixels beyond that end, along the same direction. The tolerance of 1.5 leaves
// room for rounding to whole pixels.
TEST_F(PageCutOrderMarks, ShortLineGetsOneArrowAndItsLabelBesideTheStart) {
    const double a = 30 * 3.14159265358979 / 180;
    AddMachining(100, 100, 100 + 8 * std::cos(a), 100 + 8 * std::sin(a), 7);
    ASSERT_EQ(print::RenderDrawingPage(m_print, m_job, nullptr), 0);
    ASSERT_EQ(Arrows().size(), 1u);
    const platform::DevicePoint tip = Arrows()[0].points[2];
    EXPECT_NEAR(tip.x, 1069 + 7.5 * std::cos(a), 1.5);
    EXPECT_NEAR(tip.y, 1999 - (1040 + 7.5 * std::sin(a)), 1.5);
    ASSERT_EQ(Boxes().size(), 1u);
    // Above the start and shifted left: centre (1000 - 12, 999 - 24).
    EXPECT_EQ(Boxes()[0].rect, (DeviceRect{964, 963, 1012, 987}));
}

TEST_F(PageCutOrderMarks, NothingForSequenceZero) {
    AddMachining(10, 10, 30, 10, 0);
    ASSERT_EQ(print::RenderDrawingPage(m_print, m_job, nullptr), 0);
    EXPECT_TRUE(Arrows().empty());
    EXPECT_TRUE(Boxes().empty());
}

// Two equal points have no direction, so no arrow is placed, but the label still gets a position:
// half of w to the left and two half heights above the point.
TEST(PageMarkPlaces, TwoPointRuns) {
    const PageMarkPlaces same = Places({100, 100}, {100, 100});
    EXPECT_EQ(same.arrowCount, 0);
    EXPECT_EQ(same.labelX, 100 - 12);
    EXPECT_EQ(same.labelRow, 1899 - 24);

    // Along the x axis the arrows have y 0, and both are still placed.
    const PageMarkPlaces axis = Places({0, 200}, {0, 0});
    EXPECT_EQ(axis.arrowCount, 2);
    EXPECT_DOUBLE_EQ(axis.arrowY[1], 0);
    EXPECT_EQ(axis.labelX, 100);

    struct Case {
        int dx;
        int dy;
        int labelX;
        int labelRow;
    };
    // Short runs by direction: label beside the start (1000, row 999).
    const Case cases[] = {
        {50, 0, 988, 975},   // 0 degrees: left and above
        {10, 50, 1024, 999}, // 79 degrees: right
        {0, 50, 1036, 999},  // 90 degrees: 1.5 w right
        {-50, 0, 1012, 975}, // 180 degrees
        {-10, -50, 1012, 999},
        {0, -50, 1036, 999}, // 270 degrees
        {50, -10, 1012, 975},
    };
    // Each run starts at (1000, 1000) and is about 50 pixels long, short enough for one arrow, so
    // only its direction decides where the label goes.
    for (const Case& c : cases) {
        const PageMarkPlaces places = Places({1000, 1000 + c.dx}, {1000, 1000 + c.dy});
        EXPECT_EQ(places.arrowCount, 1);
        EXPECT_EQ(places.labelX, c.labelX) << c.dx << "," << c.dy;
        EXPECT_EQ(places.labelRow, c.labelRow) << c.dx << "," << c.dy;
    }
}

// With three points each of the two segments carries an arrow at its middle, (0 + 100) / 2 = 50 on
// the first, and the label sits on the corner (100, row 1999).
TEST(PageMarkPlaces, LongerRuns) {
    const PageMarkPlaces three = Places({0, 100, 100}, {0, 0, 100});
    EXPECT_EQ(three.arrowCount, 2);
    EXPECT_DOUBLE_EQ(three.arrowX[0], 50);
    EXPECT_DOUBLE_EQ(three.direction[1], 90);
    EXPECT_EQ(three.labelX, 100);
    EXPECT_EQ(three.labelRow, 1999);

    // Ten points over 180 pixels: arrows at points 2 and 7, label between points 4 and 5.
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    for (int i = 0; i < 10; ++i) {
        xs.push_back(20 * i);
        ys.push_back(0);
    }
    const PageMarkPlaces long_run = Places(xs, ys);
    EXPECT_EQ(long_run.arrowCount, 2);
    // Point 2 is at 2 x 20 = 40 and point 7 at 7 x 20 = 140; the label takes the middle of 80 and
    // 100.
    EXPECT_DOUBLE_EQ(long_run.arrowX[0], 40);
    EXPECT_DOUBLE_EQ(long_run.arrowX[1], 140);
    EXPECT_EQ(long_run.labelX, 90);

    // A short bend: one arrow beyond the end, the label outward from the first point.
    const PageMarkPlaces bend = Places({0, 30, 60, 90}, {0, 20, 20, 0});
    EXPECT_EQ(bend.arrowCount, 1);
    // Outward is left of x = 0 and above row 1999 here, since the bend runs right and upward from
    // its first point. Only the side is checked, not the distance.
    EXPECT_LT(bend.labelX, 0);
    EXPECT_LT(bend.labelRow, 1999);
}

} // namespace

namespace {

// The height is checked as a range because it depends on the face that is installed. The engine is
// a local object, so it is uninstalled before the test ends and no later test meets a dangling
// pointer.
TEST(PageLabelFont, WritesTheNumberInTheInstalledGothicFace) {
    platform::FreeTypeFontEngine engine;
    platform::InstallFontEngine(&engine);
    const auto font = print::CreatePageLabelFont(10);
    const int height = font->TextHeight("9999");
    EXPECT_GE(height, 18);
    EXPECT_LE(height, 26);
    platform::RasterDevice device(100, 60);
    device.Fill(platform::White);
    const DeviceRect box{20, 10, 80, 40};
    font->DrawCentered(device, box, "12");
    int inked = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (device.Pixel(x, y) != platform::White) {
                EXPECT_TRUE(box.Contains(x, y)) << x << "," << y;
                ++inked;
            }
        }
    }
    // Without this count a label that draws nothing would pass, because the box check above runs
    // only for inked pixels.
    EXPECT_GT(inked, 20);
    platform::InstallFontEngine(nullptr);
}

} // namespace
