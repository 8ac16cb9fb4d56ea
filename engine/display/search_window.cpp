/*
 * Puts a small search window into the shared drawing state for the life of a scope, and works out
 * such a window from a point and a size in pixels.
 */
#include "engine/display/search_window.h"

namespace display {

SearchWindowScope::SearchWindowScope(const model::WindowLimits& world,
                                     const model::IntWindow& drawing, uint16_t layerMask)
    : m_world(model::GlobalDrawingState().view.worldWindow),
      m_drawing(model::GlobalDrawingState().view.drawingWindow),
      m_layerMask(model::GlobalDrawingState().pickDrawRequest.layerMask) {
    model::DrawingState& state = model::GlobalDrawingState();
    state.view.worldWindow = world;
    state.view.drawingWindow = drawing;
    if (layerMask != 0) {
        state.pickDrawRequest.layerMask = layerMask;
    }
    // Opened after the search windows are stored and closed first in the destructor, so the view
    // scope never outlasts them.
    m_view.emplace();
}

SearchWindowScope::~SearchWindowScope() {
    m_view.reset();
    model::DrawingState& state = model::GlobalDrawingState();
    state.view.worldWindow = m_world;
    state.view.drawingWindow = m_drawing;
    state.pickDrawRequest.layerMask = m_layerMask;
}

model::WindowLimits WorldWindowAround(const model::DrawingState& state, double x, double y,
                                      double pixels) {
    const model::WindowLimits& world = state.view.worldWindow;
    const model::IntWindow& drawing = state.view.drawingWindow;
    // With a world 200 wide over 400 pixels, 5 pixels give a half size of 2.5; an empty drawing
    // window gives 0 instead of a division by zero.
    const double hx = drawing.width != 0 ? world.width * pixels / drawing.width : 0;
    const double hy = drawing.height != 0 ? world.height * pixels / drawing.height : 0;
    return {x - hx, y - hy, x + hx, y + hy, 2 * hx, 2 * hy};
}

} // namespace display
