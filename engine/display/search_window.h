#pragma once
// A small search window put in place of the loaded view's world and drawing windows for the time
// of one search of the element walk, as the snaps and picks at the cursor do; the display layer
// looks through it, and everything goes back when the scope ends.

#include <cstdint>
#include <optional>

#include "engine/display/drawing_state_view.h"
#include "engine/model/drawing_state.h"

namespace display {

class SearchWindowScope {
public:
    // A layer mask of 0 leaves the pick request's mask as it is.
    SearchWindowScope(const model::WindowLimits& world, const model::IntWindow& drawing,
                      uint16_t layerMask = 0);
    ~SearchWindowScope();
    SearchWindowScope(const SearchWindowScope&) = delete;
    SearchWindowScope& operator=(const SearchWindowScope&) = delete;

private:
    model::WindowLimits m_world;
    model::IntWindow m_drawing;
    uint16_t m_layerMask;
    std::optional<StateViewScope> m_view;
};

// The world window centred on (x, y) whose half sizes are the given pixels of the loaded view in
// drawing units.
model::WindowLimits WorldWindowAround(const model::DrawingState& state, double x, double y,
                                      double pixels);

// A drawing window of size x size pixels from the origin.
inline model::IntWindow PixelBox(int16_t size) {
    return {0, 0, size, size, size, size};
}

} // namespace display
