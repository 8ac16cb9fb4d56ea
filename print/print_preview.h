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
    // Draws page (from 0) onto the device given to PreparePrintPages; nothing for a page past
    // the count. Always 0.
    int RenderPrintPreviewPage(int32_t page);

    int32_t PageCount() const { return m_tileCount; }
    const JobPage& Page() const { return m_page; }

private:
    bool HasContent(size_t tile);
    void SelectTile(size_t tile);

    PageRenderer m_render;
    JobPage m_page;
    PrintJobState m_job;
    int32_t m_tileCount = 0;
};

} // namespace print
