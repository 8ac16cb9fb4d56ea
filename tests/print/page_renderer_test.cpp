/*
 * Runs small hand-built drawings through the page renderer and compares the return value, the
 * calls a recording device received and the job's counters with results worked out by hand. The
 * page tests fill the fixture's element list, adjust m_print for what is printed and m_job for how
 * the run goes, then render. Both objects and the device keep their state between two renders of
 * one test, so a later run is judged alone only after a reset. A pass that reaches its end returns
 * 0; an empty tile, a cancel and a dry run that meets content return -1. The last tests call the
 * geometry helpers directly, without list or device.
 */
#include "print/page_renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/element_side_tables.h"
#include "engine/model/window_clip.h"
#include "print/page_geometry.h"
#include "tests/engine/display/dib_blocks.h"
#include "tests/print/page_test_support.h"

namespace {

using platform::DevicePoint;
using platform::DrawCallKind;
using print::RenderDrawingPage;
using print_test::OnLayer;
using test_support::ArcRecord;
using test_support::BitmapRecord;
using test_support::LineRecord;

class PageRenderer : public print_test::PageFixture {};

// Counts the elements it is shown, and cancels at the one given.
class CountingHooks final : public print::PrintJobHooks {
public:
    CountingHooks(print::PrintJobState& job, int cancelAt) : m_job(job), m_cancelAt(cancelAt) {}
    void PumpMessages() override {
        // The count goes up before the comparison, so the first element is number 1 and a cancelAt
        // of 0 never cancels.
        if (++pumps == m_cancelAt) {
            m_job.aborted = true;
        }
    }
    void ShowProgress(int32_t value) override { shown.push_back(value); }

    int pumps = 0;
    std::vector<int32_t> shown;

private:
    // A reference, because the abort flag must be set in the very job the renderer is reading.
    print::PrintJobState& m_job;
    int m_cancelAt;
};

// The block goes into the global store; the bitmap element carries only the returned number.
uint32_t AddBlock(const test_support::DibBlock& dib) {
    return model::GlobalBitmapBlocks().Add(dib.Bytes());
}

TEST_F(PageRenderer, EmptyTilesDrawNothing) {
    Add(LineRecord(10, 10, 20, 10, OnLayer()));
    struct Case {
        const char* name;
        print::PrintWindow tile;
        print::PrintDeviceRect device;
    };
    // The paper has 30000 logical units on 300 mm, 100 a millimetre, so a tile 0.005 mm wide spans
    // half a unit. The second tile holds the line but has no rows on the device, so the empty call
    // list there shows that the tile was refused.
    const Case cases[] = {
        {"narrower than a logical unit", {0, 0, 0.005, 200, 0.005, 200}, {0, 0, 1, 2000, 1, 2000}},
        {"no device height", {0, 0, 300, 200, 300, 200}, {0, 0, 3000, 0, 3000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_print.tileWindow = c.tile;
        m_print.tileDeviceRect = c.device;
        EXPECT_EQ(RenderDrawingPage(m_print, m_job, nullptr), -1);
        EXPECT_TRUE(m_device.Calls().empty());
        EXPECT_EQ(m_job.pageCounter, 0);
    }
}

// The lines lie on different heights, so the one polyline left tells which element was printed: y
// = 70 gives row 1999 - 700 = 1299.
TEST_F(PageRenderer, LeavesOutWhatIsNotPrinted) {
    Add(LineRecord(10, 10, 20, 10, OnLayer(0)));             // pen 0
    model::ElementRecord deleted = LineRecord(10, 20, 20, 20, OnLayer());
    deleted.state = model::StateDeleted;
    Add(deleted);
    model::ElementRecord auxiliary = LineRecord(10, 30, 20, 30, OnLayer(13));
    auxiliary.type = model::ElementType::Auxiliary;
    Add(auxiliary);
    model::ElementRecord hidden = LineRecord(10, 40, 20, 40, OnLayer());
    hidden.layer = 5;
    // Layer 5 keeps only its editable flag, where the fixture had set all display flags: being
    // editable is not enough to be printed.
    m_print.layerDisplay.layerFlags[5] = model::LayerEditable;
    Add(hidden);
    Add(LineRecord(10, 50, 20, 50, OnLayer(3))); // pen not printed
    // Pen flags count from 0, so pen 3 is entry 2.
    m_print.penFlags[2] = 0;
    Add(LineRecord(500, 60, 520, 60, OnLayer())); // outside the paper when stored
    Add(LineRecord(10, 70, 20, 70, OnLayer()));   // printed

    EXPECT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);
    const std::vector<DevicePoint> printed = {{100, 1299}, {200, 1299}};
    ASSERT_EQ(Polylines().size(), 1u);
    EXPECT_EQ(Polylines()[0], printed);
    EXPECT_EQ(m_job.pageCounter, 1);
}

TEST_F(PageRenderer, PenSortDrawsEachPenInListOrderWithinItsPass) {
    const uint8_t pens[] = {3, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        Add(LineRecord(10, 10.0 * (i + 1), 20, 10.0 * (i + 1), OnLayer(pens[i])));
    }
    // The lines are horizontal and on separate rows, so the row of the first point is enough to
    // name the element: y = 10, 20, 30, 40 give 1899, 1799, 1699, 1599.
    auto rowsDrawn = [&] {
        std::vector<int> rows;
        for (const auto& line : Polylines()) {
            rows.push_back(line[0].y);
        }
        return rows;
    };
    ASSERT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);
    EXPECT_EQ(rowsDrawn(), (std::vector<int>{1899, 1799, 1699, 1599}));

    // The device collects calls over several renders; without this the second result would begin
    // with the four rows of the first.
    m_device.ClearCalls();
    m_print.settings.penSort = 1;
    ASSERT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);
    EXPECT_EQ(rowsDrawn(), (std::vector<int>{1799, 1599, 1699, 1899}));
}

// A quarter turn about the origin takes (10, 0) to (0, 10), and the move by the paper height of
// 297 brings the line to x = 297, from y = 0 to 10. On the device that is column 2970, rows 1999
// to 1899.
TEST_F(PageRenderer, RotateTurnsTheDrawingAndLeavesBitmapsOut) {
    Add(LineRecord(0, 0, 10, 0, OnLayer()));
    Add(BitmapRecord(10, 10, 30, 20, AddBlock(test_support::Checker24()), OnLayer()));
    m_print.settings.rotate = 1;
    m_print.paperHeight = 297;
    m_print.tileWindow = {0, 0, 300, 200, 300, 200};

    ASSERT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);
    const std::vector<DevicePoint> turned = {{2970, 1999}, {2970, 1899}};
    ASSERT_EQ(Polylines().size(), 1u);
    EXPECT_EQ(Polylines()[0], turned);
    EXPECT_TRUE(m_device.CallsOf(DrawCallKind::StretchImage).empty());
}

TEST_F(PageRenderer, DryRunStopsAtTheFirstElementReachingTheTile) {
    m_print.tileWindow = {0, 0, 150, 200, 150, 200};
    m_print.tileDeviceRect = {0, 0, 1500, 2000, 1500, 2000};
    m_job.countOnly = true;
    // Starts at x = 200, beyond the tile's right edge at 150, so the dry run passes it and reaches
    // the end of the list.
    Add(LineRecord(200, 10, 250, 10, OnLayer()));
    EXPECT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);
    EXPECT_EQ(m_job.tileHasContent, 0);

    // This circle spans x from 90 to 110, inside the tile. Finding it sets tileHasContent and ends
    // the pass with -1, which here means content was found. Dry runs leave the page counter alone,
    // even the one before that returned 0.
    Add(ArcRecord(100, 100, 10, 10, 0, 360, 0, OnLayer()));
    Add(LineRecord(10, 10, 20, 10, OnLayer()));
    EXPECT_EQ(RenderDrawingPage(m_print, m_job, nullptr), -1);
    EXPECT_EQ(m_job.tileHasContent, 1);
    EXPECT_TRUE(m_device.Calls().empty());
    EXPECT_EQ(m_job.pageCounter, 0);
}

TEST_F(PageRenderer, ArcWalkedDownwardEndsExactlyAtItsEndAngle) {
    // The last angle is a sweep from the start, not an end angle: 90 with -90 ends at 0 degrees.
    // The arc runs from (100, 110), pixel (1000, 899), to (110, 100), pixel (1100, 999), so x must
    // grow from the first step.
    Add(ArcRecord(100, 100, 10, 10, 90, -90, 0, OnLayer()));
    ASSERT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);
    ASSERT_EQ(Polylines().size(), 1u);
    const std::vector<DevicePoint> points = Polylines()[0];
    EXPECT_EQ(points.front(), (DevicePoint{1000, 899}));
    EXPECT_EQ(points.back(), (DevicePoint{1100, 999}));
    EXPECT_GT(points[1].x, points[0].x);
}

TEST_F(PageRenderer, SmallCirclesAreSegmentedWithTheMinimumRadius) {
    // 360 dots an inch: a 0.1 mm radius is 1.4 pixels, raised to 5, giving steps of 36.87 degrees.
    m_print.tileDeviceRect = {0, 0, 4251, 2834, 4251, 2834};
    m_job.vertRes = 2834;
    Add(ArcRecord(100, 100, 0.1, 0.1, 0, 360, 0, OnLayer()));
    ASSERT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);
    ASSERT_EQ(Polylines().size(), 1u);
    // 360 / 36.87 is 9.76, so ten steps are needed, and ten steps have eleven points.
    EXPECT_EQ(Polylines()[0].size(), 11u);
}

TEST_F(PageRenderer, FastDrawHandsUnrotatedArcsToTheDevice) {
    m_print.fastDraw2 = true;
    // The offset moves right and up: the centre (1000, 999) becomes (1010, 989).
    m_job.offX = 10;
    m_job.offY = 10;
    Add(ArcRecord(100, 100, 50, 50, 0, 360, 0, OnLayer()));
    Add(ArcRecord(100, 100, 50, 50, 0, 180, 0, OnLayer()));
    Add(ArcRecord(100, 100, 50, 50, 0, 0.001, 0, OnLayer()));
    Add(ArcRecord(100, 100, 50, 20, 0, 90, 30, OnLayer()));
    ASSERT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);

    // The radius is 500 pixels, giving columns 510 to 1510 and rows 489 to 1489. Right and bottom
    // are one more, since GDI leaves those edges out of the box.
    const platform::DeviceRect box{510, 489, 1511, 1490};
    const auto ellipses = m_device.CallsOf(DrawCallKind::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].rect, box);
    const auto arcs = m_device.CallsOf(DrawCallKind::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].rect, box);
    EXPECT_EQ(arcs[0].points, (std::vector<DevicePoint>{{1510, 989}, {510, 989}}));
    const auto lines = Polylines();
    ASSERT_EQ(lines.size(), 2u);
    // A sweep of 0.001 degrees is far below a pixel. GDI draws a whole ellipse when an arc's two
    // end points coincide, so this one is expected as a line one pixel long.
    EXPECT_EQ(lines[0], (std::vector<DevicePoint>{{1510, 989}, {1509, 989}}));
    EXPECT_GT(lines[1].size(), 10u); // the rotated arc is segmented
}

TEST_F(PageRenderer, PlacesBitmapsAndSkipsBlocksWithoutPixels) {
    test_support::DibBlock empty = test_support::Checker24();
    empty.width = 0;
    test_support::DibBlock sixteen;
    sixteen.width = 1;
    sixteen.height = 1;
    sixteen.bitCount = 16;
    // One pixel of two bytes, filled up to four because DIB rows end on a four-byte boundary.
    sixteen.bits = {0x1F, 0, 0, 0};
    Add(BitmapRecord(10, 10, 30, 20, AddBlock(test_support::Checker24()), OnLayer()));
    Add(BitmapRecord(40, 10, 60, 20, AddBlock(empty), OnLayer()));
    Add(BitmapRecord(70, 10, 80, 20, AddBlock(sixteen), OnLayer()));
    ASSERT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);

    const auto images = m_device.CallsOf(DrawCallKind::StretchImage);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].rect, (platform::DeviceRect{100, 1799, 300, 1899}));
    EXPECT_EQ(images[0].points, (std::vector<DevicePoint>{{2, 2}}));
    EXPECT_EQ(images[1].rect, (platform::DeviceRect{700, 1799, 800, 1899}));
}

TEST_F(PageRenderer, CancelEndsThePageAfterReleasingThePens) {
    for (int i = 0; i < 3; ++i) {
        Add(LineRecord(10, 10.0 * (i + 1), 20, 10.0 * (i + 1), OnLayer()));
    }
    // The second element raises the abort flag before it is drawn, so only the first line reaches
    // the device.
    CountingHooks hooks(m_job, 2);
    m_job.hooks = &hooks;
    EXPECT_EQ(RenderDrawingPage(m_print, m_job, nullptr), -1);
    EXPECT_EQ(Polylines().size(), 1u);
    const auto pens = m_device.CallsOf(DrawCallKind::SelectPen);
    ASSERT_FALSE(pens.empty());
    // The black pen of width 0 must be the last one selected, even on a cancelled page, so that
    // the device no longer holds a pen of the job.
    EXPECT_EQ(pens.back().pen, (platform::Pen{platform::PenStyle::Solid, 0, platform::Black}));
}

TEST_F(PageRenderer, ProgressGrowsPerElementAndPreviewShowsNothing) {
    for (int i = 0; i < 3; ++i) {
        Add(LineRecord(10, 10.0 * (i + 1), 20, 10.0 * (i + 1), OnLayer()));
    }
    CountingHooks hooks(m_job, 0);
    m_job.hooks = &hooks;
    ASSERT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);
    EXPECT_EQ(hooks.shown, (std::vector<int32_t>{1, 2, 3}));

    // Progress adds up over renders; from 0, the value below belongs to the preview alone.
    m_job.progress = 0;
    m_print.settings.penSort = 1;
    ASSERT_EQ(print::RenderPreviewDrawingPage(m_print, m_job), 0);
    // Still the three calls of the printed page: the preview leaves the hooks alone although they
    // are installed.
    EXPECT_EQ(hooks.pumps, 3);
    // With pen sorting the three elements count twelve times each, 3 x 12 = 36, against once each
    // in the unsorted page.
    EXPECT_EQ(m_job.progress, 36);
}

TEST(PageGeometry, RotatesAndMovesLinesArcsAndTexts) {
    model::ElementRecord line = LineRecord(0, 0, 10, 0);
    // The turn changes the record in place and hands it on, so the move works on the turned line:
    // (10, 0) becomes (0, 10), then (297, 10).
    print::TranslateElement(print::RotateElementAbout(line, 0, 0, 90), 297, 0);
    EXPECT_NEAR(line.line.x1, 297, 1e-9);
    EXPECT_NEAR(line.line.y2, 10, 1e-9);
    model::ElementRecord arc = ArcRecord(10, 0, 5, 5, 0, 90, 15);
    print::RotateElementAbout(arc, 0, 0, 90);
    EXPECT_NEAR(arc.arc.cy, 10, 1e-9);
    EXPECT_DOUBLE_EQ(arc.arc.rotation, 105);
    model::ElementRecord bitmap = BitmapRecord(1, 2, 3, 4);
    print::TranslateElement(print::RotateElementAbout(bitmap, 0, 0, 90), 5, 5);
    // Neither the turn nor the move touches a bitmap, in keeping with pages that leave bitmaps out
    // when rotated.
    EXPECT_EQ(bitmap.bitmap.x1, 1);
}

// The clip test answers 0 for wholly inside, 1 for crossing an edge and 2 for wholly outside. The
// range test accepts exactly the signed 16-bit values, so 32768 is the first one too large.
TEST(PageGeometry, ClipTestsExtentsAndGdiRange) {
    const model::WindowRect window{0, 0, 100, 100};
    EXPECT_EQ(print::ClipTestExtents(BitmapRecord(10, 10, 20, 20), window), 0);
    EXPECT_EQ(print::ClipTestExtents(BitmapRecord(90, 10, 120, 20), window), 1);
    EXPECT_EQ(print::ClipTestExtents(BitmapRecord(101, 10, 120, 20), window), 2);
    EXPECT_EQ(print::ClipTestExtents(LineRecord(-20, 10, -1, 20), window), 2);
    EXPECT_TRUE(print::FitsGdiCoords(-32768, 32767));
    EXPECT_FALSE(print::FitsGdiCoords(0, 32768));
}

} // namespace
