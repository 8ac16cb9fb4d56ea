/*
 * Switches the shared display layer and the global drawing state to icon settings and back. Both
 * scopes save what they change on construction and write it back on destruction, so nested scopes
 * have to end in reverse order, or icon settings would be put back last.
 */
#include "engine/files/icon_rendering.h"

#include "engine/display/display_pens.h"
#include "engine/display/drawing_state_view.h"
#include "engine/model/drawing_state.h"

namespace files {
namespace {

constexpr int PureColourCount = 8;

void RemakeDisplayPens() {
    display::DeleteDisplayPens();
    display::CreateDisplayPens();
}

} // namespace

// Value 5 has bits 4 and 1 set, which gives green and blue, so cyan.
platform::Color PureColour(int value) {
    return platform::Rgb(value & 2 ? 255 : 0, value & 4 ? 255 : 0, value & 1 ? 255 : 0);
}

IconColours::IconColours() {
    display::DisplayLayer& layer = display::Layer();
    m_colours = layer.screenColors;
    m_detailDisplay = layer.detailDisplay;
    for (int value = 0; value < PureColourCount; ++value) {
        layer.screenColors[value] = PureColour(value);
    }
    layer.detailDisplay = 0;
    // Comes last, so that the new pens are made with the pure colours and the detail setting
    // already in place.
    RemakeDisplayPens();
}

IconColours::~IconColours() {
    display::DisplayLayer& layer = display::Layer();
    layer.screenColors = m_colours;
    layer.detailDisplay = m_detailDisplay;
    RemakeDisplayPens();
}

IconRendering::IconRendering(platform::DrawDevice& bitmap, display::ViewTransform& view,
                             int16_t pointMarkSize)
    : m_state(model::GlobalDrawingState()), m_layer(display::Layer()) {
    // These copies must be taken before the layer is redirected below, or the destructor would
    // restore the icon's own device and view.
    m_device = m_layer.currentDrawDC;
    m_view = m_layer.view;
    m_unitFactor = m_layer.unitFactor;
    m_paperHeight = m_layer.paperSizeHeight;
    m_markCount = m_state.selectionMarks.count;
    m_pointMarkSize = m_state.document.pointMarkSize;

    m_layer.currentDrawDC = &bitmap;
    display::PrepareDisplayLayer(m_state, view);
    // Only the count is cleared here, so putting it back is enough to end the change.
    m_state.selectionMarks.count = 0;
    m_state.document.pointMarkSize = pointMarkSize;
}

IconRendering::~IconRendering() {
    m_layer.currentDrawDC = m_device;
    m_layer.view = m_view;
    m_layer.unitFactor = m_unitFactor;
    m_layer.paperSizeHeight = m_paperHeight;
    m_state.selectionMarks.count = m_markCount;
    m_state.document.pointMarkSize = m_pointMarkSize;
}

} // namespace files
