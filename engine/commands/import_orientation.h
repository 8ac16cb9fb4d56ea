#pragma once
// The logic of the import's layer and orientation dialog: the imported drawing moved to the
// origin with a margin (the preview window), the layers preselected for taking over, the six
// previews of three layers a row paged by the scroll bar, and the turn that becomes the stock
// file's corner code. The imported records lie from the first to the end index of the list,
// beyond the drawing's record count while the dialog runs; whatever walks them lifts the count to
// the end index for the walk and puts it back after.

#include <array>
#include <cstdint>
#include <string>

#include "engine/files/stock_file.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "platform/raster_device.h"

namespace commands {

inline constexpr int ImportPreviewCount = 6;
inline constexpr int ImportPreviewsPerRow = 3;
// Scroll positions 0 to 41: row 41 shows layers 123 to 128, so layers 126 and 127 can be chosen;
// its last frame (layer 128) stays empty.
inline constexpr int ImportScrollMax = 41;
inline constexpr int ImportScrollPage = 6;
// Frames lose this many pixels on every side before the preview is fitted in.
inline constexpr int ImportPreviewInset = 2;
// The "SelectColor" value of white previews.
inline constexpr int WhitePreviewColor = 2;

// A preview's place inside its frame, in pixels from the frame's top-left corner.
struct ImportPreviewViewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ImportPreviewViewport&) const = default;
};

// The turns of the orientation list, in list order.
inline constexpr std::array<const char*, 4> ImportTurnNames = {"０度", "９０度回転", "１８０度回転",
                                                               "２７０度回転"};

class ImportOrientationModel {
public:
    // selectColor: "SelectColor" of section "Color" as an integer.
    ImportOrientationModel(model::ElementList& list, int32_t firstIndex, int32_t endIndex,
                           int selectColor);

    // The dialog's opening: moves the imported records to the origin and preselects layers.
    void Open();

    // The preview window, in the form of the view's window blocks.
    const model::WindowLimits& Window() const { return m_window; }
    bool WhiteBackground() const { return m_background == WhitePreviewColor; }

    int ScrollPosition() const { return m_scroll; }
    // Limits the position to the range; true when the previews show another row.
    bool ScrollTo(int position);
    // The layer word preview i shows, and whether it is one (words above 127 leave it empty).
    int LayerOfPreview(int preview) const { return ImportPreviewsPerRow * m_scroll + preview; }
    bool PreviewHasLayer(int preview) const;
    // The name of the layer preview i shows, in code page 932, as the drawing's layer table
    // holds it; empty for a preview without a layer.
    std::string LayerNameOfPreview(int preview) const;
    bool PreviewChecked(int preview) const;
    void SetPreviewChecked(int preview, bool checked);
    const files::StockLayerSelection& LayerFlags() const { return m_flags; }

    int Turn() const { return m_turn; }
    void SetTurn(int turn);
    files::StockCorner Corner() const { return static_cast<files::StockCorner>(m_turn); }

    // The preview's viewport in a frame of the size: the frame less the inset, narrowed to the
    // window's proportion and centred.
    ImportPreviewViewport FitPreview(int frameWidth, int frameHeight) const;
    // The imported records of the layer drawn over the preview window into an image of the size,
    // in the preview's background, without point crosses.
    platform::RasterDevice RenderLayer(int layer, int width, int height) const;

private:
    void NormalizeImportedElements();
    void InitLayerFlags();

    model::ElementList& m_list;
    int32_t m_first;
    int32_t m_end;
    int m_background;
    model::WindowLimits m_window;
    files::StockLayerSelection m_flags{};
    int m_scroll = 0;
    int m_turn = 0;
};

// Sets the list's record count (and its index entries with it) for as long as the scope lasts:
// the import holds it at the first imported record while the dialog runs, and the dialog lifts
// it to the end of the imported records for a walk over them.
class ElementCountScope {
public:
    ElementCountScope(model::ElementList& list, int32_t count)
        : m_list(list), m_count(list.recordCount) {
        Set(count);
    }
    ~ElementCountScope() { Set(m_count); }
    ElementCountScope(const ElementCountScope&) = delete;
    ElementCountScope& operator=(const ElementCountScope&) = delete;

private:
    void Set(int32_t count) {
        m_list.recordCount = count;
        m_list.indexEntries = count;
    }

    model::ElementList& m_list;
    int32_t m_count;
};

} // namespace commands
