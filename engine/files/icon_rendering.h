#pragma once
// The display as the icons of drawings and symbols need it while they are rendered into a bitmap:
// the first eight screen colours set to the eight pure colours (colour v: red when v & 2, green
// when v & 4, blue when v & 1), so that a stored icon value is the number of the screen colour an
// element was drawn in; no detailed display, no selection marks, a chosen point-mark size. Each
// scope puts back what it changed when it ends.

#include <array>
#include <cstdint>

#include "engine/display/display_layer.h"
#include "engine/display/view_transform.h"
#include "platform/draw_device.h"

namespace model {
struct DrawingState;
}

namespace files {

platform::Color PureColour(int value);

// The first eight screen colours pure and the detailed display off, with pens made anew.
class IconColours {
public:
    IconColours();
    ~IconColours();
    IconColours(const IconColours&) = delete;
    IconColours& operator=(const IconColours&) = delete;

private:
    std::array<platform::Color, display::ColorIndexCount> m_colours{};
    int16_t m_detailDisplay = 0;
};

// The bitmap as the current drawing device, view as the display layer's view, no selection marks
// and the given point-mark size.
class IconRendering {
public:
    IconRendering(platform::DrawDevice& bitmap, display::ViewTransform& view,
                  int16_t pointMarkSize);
    ~IconRendering();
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

} // namespace files
