#include "engine/display/arc_visibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace display {
namespace {

const model::WindowRect Window{0, 0, 100, 100};

// The point of the arc at parameter angle t, as the renderer maps it.
std::pair<double, double> PointAt(const ScreenArc& arc, double t) {
    const double r = arc.rotation * std::numbers::pi / 180;
    const double u = arc.ra * std::cos(t * std::numbers::pi / 180);
    const double v = arc.rb * std::sin(t * std::numbers::pi / 180);
    return {arc.cx + (u * std::cos(r) - v * std::sin(r)) * arc.scaleX,
            arc.cy + (u * std::sin(r) + v * std::cos(r)) * arc.scaleY};
}

bool InWindow(std::pair<double, double> p) {
    return p.first >= Window.x0 && p.first <= Window.x1 && p.second >= Window.y0 &&
           p.second <= Window.y1;
}

// Every point of the arc that lies in the window has its angle in the range, and the range is
// small for a huge arc far from its centre; boxes that miss the window are told.
TEST(ArcVisibility, TheRangeHoldsEveryVisiblePointOfTheArc) {
    const ScreenArc arcs[] = {
        {50, -1e6, 1e6 + 50, 1e6 + 50, 0, 1, 1}, // a huge circle through the window
        {5e5 + 50, 50, 5e5, 2e5, 180, 1, 1},     // a turned ellipse
        {50, 3e5, 1.5e5, 1.5e5 - 20, 0, 2, -2},  // scaled and flipped
        {50, 50, 30, 10, 45, 1, 1},              // centre inside: every angle
    };
    for (const ScreenArc& arc : arcs) {
        const ArcAngleRange range = VisibleArcAngles(arc, Window);
        int inside = 0;
        for (int i = 0; i < 360000; ++i) {
            const double t = i * 0.001;
            if (InWindow(PointAt(arc, t))) {
                ++inside;
                ASSERT_TRUE(range.Near(t, 0)) << arc.cx << " t=" << t;
            }
        }
        EXPECT_GT(inside, 0) << arc.cx;
        EXPECT_TRUE(ArcBoxMeetsWindow(arc, Window));
    }
    const ArcAngleRange sliver = VisibleArcAngles(arcs[0], Window);
    EXPECT_FALSE(sliver.All());
    EXPECT_TRUE(sliver.Near(90, 0));
    EXPECT_TRUE(sliver.Near(90 - 720, 0));
    EXPECT_FALSE(sliver.Near(270, 0));
    EXPECT_FALSE(sliver.Near(89, 0.5));
    EXPECT_TRUE(sliver.Near(89, 1));
    EXPECT_NEAR(sliver.NextNear(0, 0, false), 90, 0.01);
    EXPECT_LT(sliver.NextNear(0, 0, false), 90);
    EXPECT_NEAR(sliver.NextNear(180, 0, true), 90, 0.01);
    EXPECT_GT(sliver.NextNear(180, 0, true), 90);
    EXPECT_EQ(sliver.NextNear(90, 0, false), 90);
    EXPECT_FALSE(ArcBoxMeetsWindow({500, 500, 100, 300, 0, 1, 1}, Window));
    EXPECT_FALSE(ArcBoxMeetsWindow({-1e6, 50, 1e5, 1e5, 0, 1, 1}, Window));
}

// A window wholly inside an arc's ellipse sees none of it, however large; one the curve crosses or
// that holds part of the outside is not passed over.
TEST(ArcVisibility, AWindowInsideTheEllipseSeesNothingOfIt) {
    const struct {
        ScreenArc arc;
        bool inside;
    } cases[] = {
        {{50, 50, 1e11, 1e11, 0, 1, 1}, true},   // a huge circle around the view
        {{50, 50, 1e6, 40, 30, 1, -1}, false},   // a long thin ellipse through it
        {{50, 50, 70, 70, 0, 1, 1}, false},      // the corners just outside the circle
        {{50, 50, 72, 72, 0, 1, 1}, true},       // just inside
        {{-1e5, 50, 3e5, 1e5, 0, 0.5, 2}, true}, // centred beyond the window, scaled
        {{50, 50, 0, 1e9, 0, 1, 1}, false},      // degenerate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowInsideArc(c.arc, Window), c.inside) << c.arc.ra << " " << c.arc.rb;
        if (c.inside) {
            for (int i = 0; i < 3600; ++i) {
                ASSERT_FALSE(InWindow(PointAt(c.arc, i * 0.1))) << i;
            }
        }
    }
}

} // namespace
} // namespace display
