#pragma once
// The pages of the print preview: the tiles of the print job's layout that hold anything, in the
// job's order. Preparing counts them (all of them with Division, else only the first); a page
// draws its tile onto the preview's device as the printer would get it.

#include <cstdint>
#include <string_view>

#include "platform/draw_device.h"
#include "print/print_job.h"

namespace print {

inline constexpr std::string_view ManyPreviewPagesText =
    "分割ページ数が１００ページ以上になります。\n\nこのまま続けると処理時間が異常にかかりますが"
    "よろしいですか。";
inline constexpr std::string_view PreviewQuestionCaption = "Corvex";
inline constexpr int32_t PreviewPagesBeforeQuestion = 100;

// What counting the pages needs of the windows.
class PreviewPagesHost {
public:
    virtual ~PreviewPagesHost() = default;
    virtual void ShowWaitCursor() = 0;
    virtual void RestoreCursor() = 0;
    // The question of ManyPreviewPagesText (No the default); true for Yes.
    virtual bool ContinuePastHundredPages() = 0;
};

// Where a preview page is drawn: the device (null: the one given to PreparePrintPages) and the
// size on the screen of the whole page; 0 for one screen pixel a printer pixel.
struct PreviewScreen {
    platform::DrawDevice* device = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

class PrintPreviewPages {
public:
    // renderer null: the drawing's page renderer and its preview twin.
    explicit PrintPreviewPages(PageRenderer renderer = nullptr) : m_render(renderer) {}

    // The number of preview pages of the frozen drawing on pages of the metrics; 0 without a
    // device or without a tile with content. With Division the count stops at 100 unless the
    // host's question is answered Yes.
    int32_t PreparePrintPages(const PrintState& frozen, const PrintSettings& settings,
                              platform::DrawDevice* device, const PrinterPageMetrics& metrics,
                              PreviewPagesHost& host);
    // Draws page (from 0) onto the screen's device; nothing for a page past the count. The tile's
    // clip reaches one screen pixel further right and down, so that the scaled page does not cut
    // the tile's last lines. Always 0.
    int RenderPrintPreviewPage(int32_t page, const PreviewScreen& screen = {});

    int32_t PageCount() const { return m_tileCount; }
    const JobPage& Page() const { return m_page; }

private:
    bool HasContent(size_t tile);
    void SelectTile(size_t tile);
    platform::DeviceRect PreviewTileClip(const PreviewScreen& screen) const;

    PageRenderer m_render;
    JobPage m_page;
    PrintJobState m_job;
    int32_t m_tileCount = 0;
};

} // namespace print
