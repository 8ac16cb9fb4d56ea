/*
 * Checks how page lines are clipped, joined into polylines, cut into dashes and given pens. The
 * fixture's tests drive the output functions directly: Begin fills the shared PageState, then
 * Segment or Dashed puts one segment into that state and calls the function that consumes it. The
 * current polyline is held back so that the next segment can join it, so results are read only
 * after EndPageRendering has flushed it. Dashed lines also need their pattern prepared first.
 */
#include "print/page_lines.h"

#include <gtest/gtest.h>

#include <vector>

#include "print/page_pens.h"
#include "tests/print/page_test_support.h"

namespace {

using platform::DevicePoint;
using print::PageSegment;
using print::PageState;

// Drives the line output directly, as the renderer does between set-up and the end of a page.
class PageLines : public print_test::PageFixture {
protected:
    // The state is global and points at members of the running fixture, so each test that outputs
    // lines calls this first. Changes to the print or job that matter at set-up, such as the
    // scale, are made before it.
    void Begin() {
        print::PageRenderState& state = PageState();
        state.print = &m_print;
        state.job = &m_job;
        state.pdf = nullptr;
        state.deviceX0 = 0;
        state.deviceY0 = 0;
        state.deviceX1 = 3000;
        state.deviceY1 = 2000;
        state.deviceWidth = 3000;
        state.deviceHeight = 2000;
        state.logicalHeight = 20000;
        state.element = test_support::LineRecord(0, 0, 0, 0, print_test::OnLayer());
        print::CreatePagePens();
        // Calls recorded so far are dropped, so the tests can count pens and polylines from index
        // 0.
        m_device.ClearCalls();
    }
    void Segment(int x1, int y1, int x2, int y2) {
        PageState().segment = {x1, y1, x2, y2};
        print::AddPageLineSegment();
    }
    void Dashed(int x1, int y1, int x2, int y2) {
        PageState().segment = {x1, y1, x2, y2};
        print::AddPageDashedSegment();
    }
    // Prepares the pattern of a line of the type whose pitch is given in pixels.
    int16_t Prepare(uint8_t lineType, double pitchPixels) {
        PageState().element.lineType = lineType;
        // The element's pitch is in millimetres at ten pixels each, so 10 pixels become 1.0.
        PageState().element.line.pitch = pitchPixels / 10;
        return print::PreparePageDashPattern();
    }
    // The x ranges of the drawn pieces of a horizontal line.
    std::vector<std::pair<int, int>> Pieces() {
        // The last piece is still pending until the page ends; without the flush it would be
        // missing from the list.
        print::EndPageRendering();
        std::vector<std::pair<int, int>> pieces;
        for (const auto& line : Polylines()) {
            pieces.emplace_back(line.front().x, line.back().x);
        }
        return pieces;
    }
};

// The second segment touches the last point (5, 0) with its far end, so it is turned round and
// appended. The fourth touches (20, 20), which is the first point of the current polyline and not
// its last, so a new one begins.
TEST_F(PageLines, SegmentsBecomeRowsAndJoinOnlyAtTheLastPoint) {
    m_job.vertRes = 1000;
    Begin();
    Segment(0, 0, 5, 0);
    Segment(10, 10, 5, 0); // reversed, continues at the last point
    Segment(20, 20, 30, 30);
    Segment(10, 10, 20, 20); // ends where the polyline starts: not joined
    print::EndPageRendering();
    const auto lines = Polylines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (std::vector<DevicePoint>{{0, 999}, {5, 999}, {10, 989}}));
    EXPECT_EQ(lines[1], (std::vector<DevicePoint>{{20, 979}, {30, 969}}));
    EXPECT_EQ(lines[2], (std::vector<DevicePoint>{{10, 989}, {20, 979}}));
}

// The 1000 segments have 1001 points. The first polyline is full at x = 999, and the second
// repeats that point, so the line has no gap.
TEST_F(PageLines, ThousandthPointEndsAPolyline) {
    Begin();
    for (int i = 0; i < 1000; ++i) {
        Segment(i, 0, i + 1, 0);
    }
    print::EndPageRendering();
    const auto lines = Polylines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 1000u);
    EXPECT_EQ(lines[1], (std::vector<DevicePoint>{{999, 1999}, {1000, 1999}}));
}

TEST_F(PageLines, ClipsToTheTileAndSwitchesPens) {
    Begin();
    Segment(-100, 10, 100, 10);
    // This segment lies wholly beyond the tile's width of 3000 and leaves no trace: it adds no
    // third polyline.
    Segment(4000, 10, 5000, 10);
    PageState().element.pen = 2;
    Segment(100, 10, 200, 10);
    print::EndPageRendering();
    const auto lines = Polylines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].front(), (DevicePoint{0, 1989}));
    EXPECT_EQ(lines[1].front(), (DevicePoint{100, 1989})); // a new pen starts a new polyline
    const auto pens = m_device.CallsOf(platform::DrawCallKind::SelectPen);
    ASSERT_GE(pens.size(), 2u);
    EXPECT_EQ(pens[0].pen.color, print::PagePenColor(m_print, 1));
    EXPECT_EQ(pens[1].pen.color, print::PagePenColor(m_print, 2));
}

// The result is 0 for a segment left as it is, 1 for one that was shortened and 2 for one with
// nothing inside. The border belongs to the rectangle, so cut ends lie exactly on 0 or 100.
TEST(PageClip, CohenSutherlandOnIntegers) {
    const print::PageClipRect rect{0, 0, 100, 100};
    struct Case {
        PageSegment in;
        int result;
        PageSegment out;
    };
    const Case cases[] = {
        {{10, 10, 90, 90}, 0, {10, 10, 90, 90}},
        {{-50, 50, 50, 50}, 1, {0, 50, 50, 50}},
        {{50, -10, 50, 200}, 1, {50, 0, 50, 100}},
        {{-10, -10, -5, 200}, 2, {}},
        {{200, 0, 300, 100}, 2, {}},
        // Far ends whose products pass 32 bits.
        {{-2000000000, 50, 2000000000, 50}, 1, {0, 50, 100, 50}},
    };
    for (const Case& c : cases) {
        PageSegment segment = c.in;
        EXPECT_EQ(print::ClipPageSegment(segment, rect), c.result);
        // After a result of 2 the coordinates carry no meaning and are not compared.
        if (c.result != 2) {
            EXPECT_EQ(segment.x1, c.out.x1);
            EXPECT_EQ(segment.y1, c.out.y1);
            EXPECT_EQ(segment.x2, c.out.x2);
            EXPECT_EQ(segment.y2, c.out.y2);
        }
    }
    // The outcode adds one bit for each side passed: x = -1 is left of 0 and gives 1, y = 101 is
    // past 100 and gives 8.
    EXPECT_EQ(print::PageOutcode(-1, 101, rect), 1 | 8);
    // A vertical segment has no x extent to divide by, so its first y is returned. In the next
    // line y = 3 on a run of 10 over 5 gives x = 6.
    EXPECT_EQ(print::PageSegmentYAtX({0, 0, 0, 10}, 5), 0);
    EXPECT_EQ(print::PageSegmentXAtY({0, 0, 10, 5}, 3), 6);
}

TEST_F(PageLines, DashesAreCentredOnTheSegment) {
    Begin();
    ASSERT_EQ(Prepare(1, 10), 0);
    Dashed(0, 0, 25, 0); // t = 5, b0 = 6, s = 0.5: dash 5.5, gap 4, dash 6, gap 4, dash 5.5
    // The exact breaks are 5.5, 9.5, 15.5 and 19.5; the fractions are dropped when they become
    // pixels.
    EXPECT_EQ(Pieces(), (std::vector<std::pair<int, int>>{{0, 5}, {9, 15}, {19, 25}}));
}

// A shift of 8 would swallow the dot of 1 pixel, so the pattern starts with a whole dot at 0 and
// repeats at the pitch of 20.
TEST_F(PageLines, DotWhoseShiftExceedsItStartsUnshifted) {
    Begin();
    ASSERT_EQ(Prepare(4, 20), 0); // dot of 1 pixel, shift (20 - 5 + 1) / 2 = 8
    Dashed(0, 0, 25, 0);
    EXPECT_EQ(Pieces(), (std::vector<std::pair<int, int>>{{0, 1}, {20, 21}}));
}

// The pattern is prepared once and its position carries over between the two calls. If it
// restarted, the second segment would open with a fresh dash at 3 instead of the remaining 3
// pixels of the first.
TEST_F(PageLines, ThePhaseRunsOnAcrossSegments) {
    Begin();
    ASSERT_EQ(Prepare(1, 10), 0);
    Dashed(0, 0, 3, 0); // one dash, the pattern is at 3
    Dashed(3, 0, 13, 0);
    // 3 to 6 drawn, 6 to 10 gap, 10 to 13 drawn: the first two pieces join.
    EXPECT_EQ(Pieces(), (std::vector<std::pair<int, int>>{{0, 6}, {10, 13}}));
}

TEST_F(PageLines, PitchDefaultsAndSolidTypes) {
    Begin();
    PageState().element.lineType = 2;
    PageState().element.line.pitch = 0;
    EXPECT_EQ(print::PreparePageDashPattern(), 0);
    // A pitch of 0 is replaced by 5.0 in the element itself, and at ten pixels a millimetre the
    // pattern's last break is then 50. The function returns 0 for a dashed line and 1 for a solid
    // one.
    EXPECT_DOUBLE_EQ(PageState().element.line.pitch, 5.0);
    EXPECT_DOUBLE_EQ(PageState().dashBreaks[3], 50.0);
    EXPECT_EQ(Prepare(0, 10), 1);
    EXPECT_EQ(Prepare(8, 10), 1);
    m_print.dashPatterns[4] = 0;
    m_print.dashPatterns[5] = 0;
    EXPECT_EQ(Prepare(1, 10), 1); // a table without lengths draws solid
}

TEST_F(PageLines, PitchFarBelowAPixelDrawsSolidInsteadOfCountlessPieces) {
    m_print.scale = 1e-9;
    Begin();
    PageState().element.lineType = 1;
    PageState().element.line.pitch = 1e-9;
    // The preparation still reports a dashed line, so it is the dashed output that has to notice
    // the tiny pitch. Stepping through 2000 pixels in such pieces would practically never end.
    ASSERT_EQ(print::PreparePageDashPattern(), 0);
    Dashed(0, 0, 2000, 0);
    EXPECT_EQ(Pieces(), (std::vector<std::pair<int, int>>{{0, 2000}}));
}

// Pens count from 1, so pen 1 reads index 0 of the settings: 0.5 mm gives 5 pixels. Pen 3 takes a
// white entry, which would not show on paper, and is drawn black. Pen 0 gets width 0.
TEST_F(PageLines, PenWidthsAndColours) {
    m_print.settings.width[0] = 0.5;
    m_print.settings.penno[0] = 1;  // takes entry 4
    m_print.settings.penno[1] = 13; // black
    m_print.settings.penno[2] = 6;
    m_print.penColors[6] = platform::White;
    EXPECT_EQ(print::PagePen(m_print, m_job, 1),
              (platform::Pen{platform::PenStyle::Solid, 5, m_print.penColors[4]}));
    EXPECT_EQ(print::PagePenColor(m_print, 2), platform::Black);
    EXPECT_EQ(print::PagePenColor(m_print, 3), platform::Black);
    EXPECT_EQ(print::PagePen(m_print, m_job, 0).width, 0);

    m_print.settings.monochrome = 1;
    // In monochrome the width follows this table instead of the settings: 1.0 at ten pixels a
    // millimetre gives 10, not the 5 of before.
    m_print.lineWidthFactors[0] = 1.0;
    EXPECT_EQ(print::PagePen(m_print, m_job, 1),
              (platform::Pen{platform::PenStyle::Solid, 10, platform::Black}));
}

} // namespace
