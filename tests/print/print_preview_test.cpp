// The pages of the print preview: how many there are with and without Division, the question at
// the hundredth page, and which tile a page draws.

#include "print/print_preview.h"

#include <gtest/gtest.h>

#include "tests/print/page_test_support.h"

namespace {

using print_test::OnLayer;
using test_support::LineRecord;

class RecordingPagesHost final : public print::PreviewPagesHost {
public:
    void ShowWaitCursor() override { ++waitCursors; }
    void RestoreCursor() override { --waitCursors; }
    bool ContinuePastHundredPages() override {
        ++questions;
        return answerYes;
    }

    bool answerYes = false;
    int questions = 0;
    int waitCursors = 0;
};

// A 420 x 297 mm drawing at 100 % on a fake page 100 x 100 mm at 10 pixels a millimetre: 5
// columns and 3 rows of tiles.
class PreviewPages : public print_test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        m_context.SetPaper({0, 0, 420, 297, 420, 297, 30000, 21214});
        m_print.paperLimits = {0, 0, 420, 297, 420, 297};
        m_print.logicalExtentY = 21214;
        m_print.header.paperWidth = 420;
        m_print.header.paperHeight = 297;
        m_print.header.scaleDenominator = 1;
        m_print.header.scaleNumerator = 1;
        m_print.paperHeight = 297;
        m_settings.selectSize = 0;
    }

    int32_t Prepare(const print::PrinterPageMetrics& metrics = {1000, 1000, 254, 254}) {
        return m_pages.PreparePrintPages(m_print, m_settings, &m_device, metrics, m_host);
    }

    // A short line in tile (column, row) of the 100 mm grid.
    void MarkTile(int column, int row) {
        Add(LineRecord(column * 100 + 10, row * 100 + 10, column * 100 + 20, row * 100 + 10,
                       OnLayer()));
    }

    print::PrintSettings m_settings;
    print::PrintPreviewPages m_pages;
    RecordingPagesHost m_host;
};

TEST_F(PreviewPages, DivisionCountsEveryTileWithContentWithoutItOne) {
    MarkTile(4, 0);
    MarkTile(1, 2);
    MarkTile(2, 2);
    EXPECT_EQ(Prepare(), 1);
    m_settings.division = 1;
    EXPECT_EQ(Prepare(), 3);
    EXPECT_EQ(m_pages.Page().windows.size(), 15u);
    EXPECT_EQ(m_host.questions, 0);
    EXPECT_EQ(m_host.waitCursors, 0);
}

TEST_F(PreviewPages, NoContentNoDeviceOrNoPageSizeGiveNoPages) {
    m_settings.division = 1;
    EXPECT_EQ(Prepare(), 0);
    MarkTile(0, 0);
    EXPECT_EQ(
        m_pages.PreparePrintPages(m_print, m_settings, nullptr, {1000, 1000, 254, 254}, m_host), 0);
    EXPECT_EQ(Prepare({1000, 1000, 0, 0}), 0);
    EXPECT_EQ(m_pages.RenderPrintPreviewPage(0), 0);
    EXPECT_TRUE(m_device.Calls().empty());
}

// Pages of 10 x 10 mm: 42 columns and 30 rows, a grid line in every column and row.
TEST_F(PreviewPages, TheHundredthPageAsksOnceAndNoStopsThere) {
    for (int k = 0; k < 42; ++k) {
        Add(LineRecord(k * 10 + 5, 0, k * 10 + 5, 297, OnLayer()));
    }
    m_settings.division = 1;
    const print::PrinterPageMetrics small{100, 100, 254, 254};
    EXPECT_EQ(Prepare(small), 100);
    EXPECT_EQ(m_host.questions, 1);
    m_host.answerYes = true;
    EXPECT_EQ(Prepare(small), 42 * 30);
    EXPECT_EQ(m_host.questions, 2);
    EXPECT_EQ(m_host.waitCursors, 0);
}

TEST_F(PreviewPages, NinetyNinePagesAskNothing) {
    for (int k = 0; k < 33; ++k) {
        Add(LineRecord(k * 10 + 5, 0, k * 10 + 5, 25, OnLayer())); // rows 0 to 2
    }
    m_settings.division = 1;
    EXPECT_EQ(Prepare({100, 100, 254, 254}), 99);
    EXPECT_EQ(m_host.questions, 0);
}

TEST_F(PreviewPages, APageDrawsItsTileWithContentAndAPagePastTheCountNothing) {
    MarkTile(4, 0); // page 0: the last column of the first row, cut to 20 mm
    MarkTile(1, 2); // page 1
    m_settings.division = 1;
    ASSERT_EQ(Prepare(), 2);
    m_pages.RenderPrintPreviewPage(1);
    auto lines = Polylines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().front().x, 100); // 10 mm into its tile
    m_device.ClearCalls();
    m_pages.RenderPrintPreviewPage(0);
    lines = Polylines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().front().x, 100);
    m_device.ClearCalls();
    for (int32_t page : {2, 3, -1}) {
        m_pages.RenderPrintPreviewPage(page);
    }
    EXPECT_TRUE(Polylines().empty());
}

TEST_F(PreviewPages, WithoutDivisionAnEmptyFirstRowPreviewsTheContentBelowIt) {
    MarkTile(3, 2);
    ASSERT_EQ(Prepare(), 1);
    m_pages.RenderPrintPreviewPage(0);
    EXPECT_EQ(Polylines().size(), 1u);
}

// The tile's clip reaches as many printer pixels further right and down as one screen pixel
// covers, so that the page scaled to the screen keeps the tile's last lines.
TEST_F(PreviewPages, TheTilesClipReachesOneScreenPixelFurther) {
    MarkTile(0, 0);
    ASSERT_EQ(Prepare(), 1); // pages of 1000 x 1000 printer pixels
    struct Case {
        print::PreviewScreen screen;
        int32_t right;
        int32_t down;
    };
    const Case cases[] = {
        {{nullptr, 0, 0}, 1, 1}, {{&m_device, 100, 100}, 10, 10}, {{&m_device, 1000, 400}, 1, 2}};
    for (const Case& c : cases) {
        m_device.ClearCalls();
        m_pages.RenderPrintPreviewPage(0, c.screen);
        const auto clips = m_device.CallsOf(platform::DrawCallKind::IntersectClipRect);
        ASSERT_EQ(clips.size(), 1u);
        const print::PrintDeviceRect& tile = m_pages.Page().layout.tileDeviceRect;
        const int32_t rows = m_pages.Page().pagePixelsHeight;
        EXPECT_EQ(clips[0].rect.left, tile.x0 - 1);
        EXPECT_EQ(clips[0].rect.top, rows - tile.y1 - 2);
        EXPECT_EQ(clips[0].rect.right, tile.x1 + 1 + c.right) << c.screen.width;
        EXPECT_EQ(clips[0].rect.bottom, rows - tile.y0 + c.down) << c.screen.height;
    }
}

} // namespace
