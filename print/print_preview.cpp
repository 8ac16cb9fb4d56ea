/*
 * Finds the tiles of a page layout that hold something and draws one of them on request.
 * PreparePrintPages must come first: it builds the layout and the job in m_page and m_job and
 * counts the pages. RenderPrintPreviewPage has no list of the tiles found and repeats the search
 * until it reaches the wanted one. Both go through HasContent, which leaves the tested tile
 * selected in the shared layout.
 */
#include "print/print_preview.h"

#include "print/page_renderer.h"

namespace print {

int32_t PrintPreviewPages::PreparePrintPages(const PrintState& frozen,
                                             const PrintSettings& settings,
                                             platform::DrawDevice* device,
                                             const PrinterPageMetrics& metrics,
                                             PreviewPagesHost& host) {
    m_page = {};
    m_page.layout = frozen;
    m_page.layout.settings = settings;
    ApplyOrientationAndSize(m_page.layout);
    m_job = {};
    m_tileCount = 0;
    m_job.printDC = device;
    if (device == nullptr) {
        return 0;
    }
    SetPrinterPage(m_page, metrics);
    SetJobPage(m_job, m_page);
    if (!LayOutPage(m_page)) {
        return 0;
    }
    const bool division = m_page.layout.settings.division != 0;
    host.ShowWaitCursor();
    for (size_t tile = 0; tile < m_page.windows.size(); ++tile) {
        if (!HasContent(tile)) {
            continue;
        }
        ++m_tileCount;
        if (!division) {
            break;
        }
        // The count rises by one at a time, so the question comes once, at the hundredth page;
        // after No the count stays at 100, even if later tiles hold something.
        if (m_tileCount == PreviewPagesBeforeQuestion) {
            host.RestoreCursor();
            if (!host.ContinuePastHundredPages()) {
                return m_tileCount;
            }
            host.ShowWaitCursor();
        }
    }
    host.RestoreCursor();
    return m_tileCount;
}

int PrintPreviewPages::RenderPrintPreviewPage(int32_t page, const PreviewScreen& screen) {
    if (screen.device != nullptr) {
        m_job.printDC = screen.device;
    }
    if (m_job.printDC == nullptr || page < 0 || page >= m_tileCount) {
        return 0;
    }
    // Counts the tiles with content passed so far: page 2 is the third such tile, whatever its
    // place among the windows.
    m_job.pageCounter = 0;
    for (size_t tile = 0; tile < m_page.windows.size(); ++tile) {
        if (!HasContent(tile)) {
            continue;
        }
        if (m_job.pageCounter == page) {
            m_job.printDC->IntersectClipRect(PreviewTileClip(screen));
            // HasContent has just set this to true for its test run, so it must be reset before
            // the real drawing.
            m_job.countOnly = false;
            if (m_render != nullptr) {
                m_render(m_page.layout, m_job, nullptr);
            } else {
                RenderPreviewDrawingPage(m_page.layout, m_job);
            }
            m_job.printDC->ResetClip();
            return 0;
        }
        ++m_job.pageCounter;
    }
    return 0;
}

// Printer pixels a screen pixel covers, added on the right and at the bottom.
platform::DeviceRect PrintPreviewPages::PreviewTileClip(const PreviewScreen& screen) const {
    const PrintDeviceRect& r = m_page.layout.tileDeviceRect;
    const int32_t columns = m_page.pagePixelsWidth;
    const int32_t rows = m_page.pagePixelsHeight;
    const int32_t screenWidth = screen.width > 0 ? screen.width : columns;
    const int32_t screenHeight = screen.height > 0 ? screen.height : rows;
    // The tile's y runs up from the bottom and the clip's y down from the top, so y1 gives the
    // upper edge. With 1000 rows on 300 screen pixels, y0 = 100 and y1 = 500 give 498 and 900 + 3
    // = 903. The integer division adds 0 when the screen has more pixels than the page.
    return {r.x0 - 1, rows - r.y1 - 2, r.x1 + 1 + columns / screenWidth,
            rows - r.y0 + rows / screenHeight};
}

bool PrintPreviewPages::HasContent(size_t tile) {
    SelectTile(tile);
    m_job.tileHasContent = 0;
    m_job.countOnly = true;
    (m_render != nullptr ? m_render : RenderDrawingPage)(m_page.layout, m_job, nullptr);
    return m_job.tileHasContent != 0;
}

void PrintPreviewPages::SelectTile(size_t tile) {
    m_page.layout.tileWindow = m_page.windows[tile];
    m_page.layout.tileDeviceRect = m_page.rects[tile];
}

} // namespace print
