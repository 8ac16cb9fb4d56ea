#include "engine/files/preview_block.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/element_renderer.h"
#include "engine/model/drawing_state.h"
#include "platform/raster_device.h"

namespace files {
namespace {

// The proportion of a standard sheet's sides.
constexpr double SheetProportion = 1.41421356;
constexpr int PureColourCount = 8;

platform::Color PureColour(int value) {
    return platform::Rgb(value & 2 ? 255 : 0, value & 4 ? 255 : 0, value & 1 ? 255 : 0);
}

void RemakeDisplayPens() {
    display::DeleteDisplayPens();
    display::CreateDisplayPens();
}

// The display as the icons need it for the time of a rendering: the first eight screen colours
// pure, no detailed display. The destructor puts the colours, pens and switch back.
class IconColours {
public:
    IconColours() {
        display::DisplayLayer& layer = display::Layer();
        m_colours = layer.screenColors;
        m_detailDisplay = layer.detailDisplay;
        for (int value = 0; value < PureColourCount; ++value) {
            layer.screenColors[value] = PureColour(value);
        }
        layer.detailDisplay = 0;
        RemakeDisplayPens();
    }
    ~IconColours() {
        display::DisplayLayer& layer = display::Layer();
        layer.screenColors = m_colours;
        layer.detailDisplay = m_detailDisplay;
        RemakeDisplayPens();
    }
    IconColours(const IconColours&) = delete;
    IconColours& operator=(const IconColours&) = delete;

private:
    std::array<platform::Color, display::ColorIndexCount> m_colours{};
    int16_t m_detailDisplay = 0;
};

// The drawing device, the view transform and the marks of one rendering into a bitmap; the
// destructor puts back what the display and the drawing state had.
class IconRendering {
public:
    IconRendering(platform::DrawDevice& bitmap, display::ViewTransform& view)
        : m_state(model::GlobalDrawingState()), m_layer(display::Layer()) {
        m_device = m_layer.currentDrawDC;
        m_view = m_layer.view;
        m_unitFactor = m_layer.unitFactor;
        m_paperHeight = m_layer.paperSizeHeight;
        m_markCount = m_state.selectionMarks.count;
        m_pointMarkSize = m_state.document.pointMarkSize;

        m_layer.currentDrawDC = &bitmap;
        display::PrepareDisplayLayer(m_state, view);
        m_state.selectionMarks.count = 0;
        m_state.document.pointMarkSize = 0;
    }
    ~IconRendering() {
        m_layer.currentDrawDC = m_device;
        m_layer.view = m_view;
        m_layer.unitFactor = m_unitFactor;
        m_layer.paperSizeHeight = m_paperHeight;
        m_state.selectionMarks.count = m_markCount;
        m_state.document.pointMarkSize = m_pointMarkSize;
    }
    IconRendering(const IconRendering&) = delete;
    IconRendering& operator=(const IconRendering&) = delete;

private:
    model::DrawingState& m_state;
    display::DisplayLayer& m_layer;
    platform::DrawDevice* m_device = nullptr;
    display::ViewTransform* m_view = nullptr;
    double m_unitFactor = 1;
    double m_paperHeight = 0;
    uint16_t m_markCount = 0;
    int16_t m_pointMarkSize = 0;
};

// The view transform that puts the whole paper onto the icon's extent from its top-left corner.
display::ViewTransform IconView(const model::DrawingState& s, const IconExtent& extent) {
    display::ViewTransform view = display::ViewTransformOf(s);
    view.pixelLeft = 0;
    view.pixelBottom = 0;
    view.pixelRight = static_cast<int16_t>(extent.width);
    view.pixelTop = static_cast<int16_t>(extent.height);
    view.pixelWidth = static_cast<int16_t>(extent.width);
    view.pixelHeight = static_cast<int16_t>(extent.height);
    display::ShowWholePaper(view);
    view.zoomScale = 1;
    display::RecomputeMapping(view);
    return view;
}

std::vector<uint8_t> RenderWithPureColours(const IconFormat& format) {
    model::DrawingState& s = model::GlobalDrawingState();
    platform::RasterDevice bitmap(format.width, format.height, platform::Black);
    const model::WindowLimits& paper = s.document.paperLimits;
    display::ViewTransform view = IconView(s, PreviewIconExtent(paper.width, paper.height, format));
    {
        IconRendering rendering(bitmap, view);
        const model::ElementList* list = s.currentElementList;
        if (list != nullptr && list->recordCount > 0) {
            display::DrawElementRange(*list, 0, list->recordCount - 1, s.defaultDrawRequest);
        }
    }
    std::vector<uint8_t> dib = CaptureIconDib(bitmap, format);
    MapIconColours(dib);
    return PackIconPlanes(dib, format);
}

} // namespace

IconExtent PreviewIconExtent(double paperWidth, double paperHeight, const IconFormat& format) {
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

int16_t WriteDrawingWithPreview(const std::filesystem::path& path,
                                const std::filesystem::path& previousPath, bool displayedDataOnly,
                                const CamParameterTables& cam) {
    std::optional<std::array<uint8_t, PreviewBlockBytes>> block = MakePreviewBlock();
    if (!block) {
        return PreviewNotMade;
    }
    return WriteDrawingFile(path, previousPath, *block, SaveFilterFor(displayedDataOnly), false,
                            cam, platform::FileAccess::Shared);
}

} // namespace files
