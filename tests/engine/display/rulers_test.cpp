/*
 * Checks the ruler scale, tick spacing, labels, layout, clipping and mode switch of a drawing
 * view. The first tests call the number and text functions with tables of values. The later ones
 * share RulerView, whose scale of one pixel per paper unit makes the expected pixels easy to work
 * out, and observe effects through a recording device or a fake host.
 */
#include "engine/display/rulers.h"

#include "platform/recording_device.h"
#include "tests/engine/display/fake_view_host.h"

#include <gtest/gtest.h>

using namespace display;
using test_support::FakeViewHost;

namespace {

TEST(Rulers, FactorBringsThePaperNumbersBetweenOneHundredAndOneThousand) {
    struct Case {
        double x0, x1;
        double factor;
        const char* text;
    };
    const Case cases[] = {
        {0, 420, 1, ""},         {0, 1189, 10, "x10"},  {-600, 100, 1, ""},
        {0, 50, 0.1, "x0.1"},    {0, 5, 0.01, "x0.01"}, {0, 0.05, 0.0001, "x0.0001"},
        {0, 99999, 100, "x100"}, {0, 0, 1, ""},
    };
    for (const Case& c : cases) {
        const double f = RulerFactor(c.x0, c.x1);
        // The tolerance is relative, so a factor of 0.0001 is checked as strictly as one of 100.
        EXPECT_NEAR(f, c.factor, c.factor * 1e-9) << c.x0 << ".." << c.x1;
        EXPECT_EQ(RulerFactorText(f), c.text) << c.x0 << ".." << c.x1;
    }
    EXPECT_EQ(RulerFactorText(0.00001), "x0.00001");
}

TEST(Rulers, TickStepFollowsATenthOfTheWindowWidth) {
    struct Case {
        double width, step;
    };
    // Upper limits are inclusive: a tenth of 20 is 2 and still gives step 1, while 21 gives 2.1
    // and moves on to 5. In the same way 800 stays at 50 and 801 moves on to 100.
    const Case cases[] = {{20, 1}, {21, 5}, {80, 5}, {200, 10}, {800, 50}, {801, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(RulerTickStep(c.width), c.step) << c.width;
    }
}

TEST(Rulers, LabelsArePaddedToFourCharacters) {
    EXPECT_EQ(RulerLabelX(50), "50  ");
    EXPECT_EQ(RulerLabelY(50), "  50");
    EXPECT_EQ(RulerLabelX(-12345), "-12345");
    EXPECT_EQ(RulerLabelY(2.5), "   2");
}

// The pixel width of 421 is one more than the 420 paper units, so x maps to 30 + x: 50 lands on
// pixel 80 and 400 on 430.
ViewTransform RulerView() {
    ViewTransform view;
    SetPaper(view, 0, 0, 420, 297);
    SetLogicalExtents(view);
    view.pixelLeft = 30;
    view.pixelRight = 451;
    view.pixelWidth = 421;
    view.pixelTop = 298;
    view.pixelHeight = 298;
    return view;
}

TEST(Rulers, TicksFallOnMultiplesOfTheStepInsideTheWindow) {
    const RulerLayout layout = ComputeRulerLayout(RulerView());
    EXPECT_EQ(layout.factor, 1);
    EXPECT_EQ(layout.step, 50);
    ASSERT_EQ(layout.xTicks.size(), 8u); // 50 .. 400
    EXPECT_EQ(layout.xTicks[0].value, 50);
    EXPECT_EQ(layout.xTicks[0].pixel, 80);
    EXPECT_TRUE(layout.xTicks[0].labelled);
    EXPECT_EQ(layout.xTicks[7].pixel, 430);
    EXPECT_FALSE(layout.xTicks[7].labelled); // too near the right edge
    ASSERT_EQ(layout.yTicks.size(), 5u);     // 50 .. 250
    EXPECT_EQ(layout.yTicks[4].value, 250);
    EXPECT_EQ(layout.yTicks[4].pixel, 250);
    EXPECT_TRUE(layout.yTicks[4].labelled);
}

TEST(Rulers, ClipExcludesTheStripsOnlyWithRulersOn) {
    const ViewTransform view = RulerView();
    platform::RecordingDevice device({0, 0, 500, 400});
    ExcludeRulerClip(device, view, 0, 500, 400);
    EXPECT_TRUE(device.Calls().empty());
    ExcludeRulerClip(device, view, RulerStrips, 500, 400);
    EXPECT_EQ(device.Describe(), "ExcludeClipRect 0,0,30,400\n"
                                 "ExcludeClipRect 0,299,500,400\n"
                                 "ExcludeClipRect 452,0,500,400\n");
    // Rectangles leave out their right and bottom edges, so column 30 stays visible while column
    // 29 and row 299 are clipped.
    EXPECT_TRUE(device.RectVisible({30, 0, 31, 1}));
    EXPECT_FALSE(device.RectVisible({29, 0, 30, 299}));
    EXPECT_FALSE(device.RectVisible({100, 299, 101, 300}));
}

TEST(Rulers, CycleRulerModeStepsThroughFourModesAndRepaints) {
    ViewTransform view = RulerView();
    view.workPointX = 210;
    view.workPointY = 148.5;
    SetViewScale(view, 2, 0, 0);
    view.workPointX = 400;
    FakeViewHost host;
    // Mode 3 is the last, so the first call wraps to 0 and the second goes on to 1.
    int16_t mode = 3;
    CycleRulerMode(mode, view, host);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(view.windowX1, 420); // re-centred on the work point, kept on the paper
    CycleRulerMode(mode, view, host);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"beep", "invalidate erase", "beep", "invalidate erase"}));
}

} // namespace
