/*
 * Draws the current drawing's elements on a black raster bitmap and captures that as colour
 * numbers. A save renders the small and the large icon in turn, packs them into one block and only
 * then writes the drawing file with it. The save panel's picture takes the same rendering path but
 * skips the packing. The rendering works on the global drawing state, and whoever starts one must
 * hold an IconColours object around it.
 */
#include "engine/files/preview_block.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/display/drawing_state_view.h"
#include "engine/display/element_renderer.h"
#include "engine/files/icon_rendering.h"
#include "engine/model/drawing_state.h"
#include "platform/raster_device.h"

namespace files {
namespace {

// The proportion of a standard sheet's sides.
constexpr double SheetProportion = 1.41421356;

// The view transform that puts the whole paper onto the icon's extent from its top-left corner.
display::ViewTransform IconView(const model::DrawingState& s, const IconExtent& extent) {
    display::ViewTransform view = display::ViewTransformOf(s);
    display::SetPixelArea(view, extent.width, extent.height);
    display::ShowWholePaper(view);
    view.zoomScale = 1;
    display::RecomputeMapping(view);
    return view;
}

// The mapped colour-number picture of the current drawing; keepMarks draws the selection marks
// that the rendering otherwise leaves out.
std::vector<uint8_t> RenderIconDib(const IconFormat& format, bool keepMarks) {
    model::DrawingState& s = model::GlobalDrawingState();
    platform::RasterDevice bitmap(format.width, format.height, platform::Black);
    const model::WindowLimits& paper = s.document.paperLimits;
    display::ViewTransform view = IconView(s, PreviewIconExtent(paper.width, paper.height, format));
    // Read before IconRendering is constructed, so that with keepMarks the count can be put back
    // once the rendering has turned the marks off.
    const uint16_t markCount = s.selectionMarks.count;
    {
        IconRendering rendering(bitmap, view, 0);
        if (keepMarks) {
            s.selectionMarks.count = markCount;
        }
        const model::ElementList* list = s.currentElementList;
        // The range includes its last index, so an empty list must not get as far as recordCount -
        // 1.
        if (list != nullptr && list->recordCount > 0) {
            display::DrawElementRange(*list, 0, list->recordCount - 1, s.defaultDrawRequest);
        }
    }
    std::vector<uint8_t> dib = CaptureIconDib(bitmap, format);
    MapIconColours(dib);
    return dib;
}

std::vector<uint8_t> RenderWithPureColours(const IconFormat& format) {
    return PackIconPlanes(RenderIconDib(format, false), format);
}

} // namespace

IconExtent PreviewIconExtent(double paperWidth, double paperHeight, const IconFormat& format) {
    // Paper of 420 x 297 gives 297 * 1.41421356 = 420.02, just over its width, so in an 84 x 59
    // icon it covers trunc(83.996) = 83 by 59 pixels. Paper of 594 x 210 takes the other branch
    // and covers 84 by 29.
    double proportioned = paperHeight * SheetProportion;
    if (paperWidth >= proportioned) {
        return {format.width,
                static_cast<int>(std::trunc(proportioned * format.height / paperWidth))};
    }
    return {static_cast<int>(std::trunc(paperWidth * format.width / proportioned)), format.height};
}

std::optional<std::array<uint8_t, PreviewBlockBytes>> MakePreviewBlock() {
    try {
        std::array<uint8_t, PreviewBlockBytes> block{};
        // Lives until the return, so both icons are drawn in the same pure colours.
        IconColours colours;
        std::vector<uint8_t> small = RenderWithPureColours(SmallIcon);
        std::vector<uint8_t> large = RenderWithPureColours(LargeIcon);
        std::copy_n(small.begin(), IconImageBytes, block.begin());
        std::copy_n(large.begin(), LargeIconFileBytes, block.begin() + IconImageBytes);
        return block;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> RenderSmallIconDib() {
    try {
        IconColours colours;
        // The picture is complete before colours goes out of scope.
        return RenderIconDib(SmallIcon, true);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

int16_t WriteDrawingWithPreview(const std::filesystem::path& path,
                                const std::filesystem::path& previousPath, bool displayedDataOnly,
                                const CamParameterTables& cam, platform::FileAccess access,
                                int* failure) {
    std::optional<std::array<uint8_t, PreviewBlockBytes>> block = MakePreviewBlock();
    if (!block) {
        return PreviewNotMade;
    }
    return WriteDrawingFile(path, previousPath, *block, SaveFilterFor(displayedDataOnly), false,
                            cam, access, failure);
}

} // namespace files
