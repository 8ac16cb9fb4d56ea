#pragma once
// The display's records as the drawing state keeps them. The drawing state holds the view
// transform in its document part (paper limits, logical extents, units per millimetre) and its
// view part (drawing, world and logical windows, zoom, work point, scroll offsets); these gather
// it into one ViewTransform for the display's operations and put it back afterwards.

#include "engine/display/cursor_position.h"
#include "engine/display/view_transform.h"

namespace model {
struct DrawingState;
}

namespace display {

ViewTransform ViewTransformOf(const model::DrawingState& state);
void StoreViewTransform(const ViewTransform& view, model::DrawingState& state);

// Points the display layer at view (gathered from the state) and takes the unit factor and the
// sheet's paper height from the state, before a drawing pass.
void PrepareDisplayLayer(const model::DrawingState& state, ViewTransform& view);

// Points the display layer at the current drawing state's view transform for the time of one walk
// (a draw or a search outside a view's own drawing), and back at whatever it showed before.
class StateViewScope {
public:
    StateViewScope();
    ~StateViewScope();
    StateViewScope(const StateViewScope&) = delete;
    StateViewScope& operator=(const StateViewScope&) = delete;

private:
    ViewTransform m_view;
    ViewTransform* m_previousView;
    double m_unitFactor;
    double m_paperSizeHeight;
};

// The cursor step, the grid angle and the rotated grid's origin.
GridSettings GridSettingsOf(const model::DrawingState& state);

} // namespace display
