#pragma once
// Where a drawing point shows on a drawing view's canvas, for the tests that click and look at
// the running program's views.

#include <QPoint>
#include <cmath>

#include "engine/display/drawing_state_view.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"

namespace shell::testing {

// The pixel of the view's canvas that shows a drawing point.
inline QPoint PixelOf(display::DrawingViewWidget& view, double x, double y) {
    model::LoadDocumentContext(&view);
    const display::ViewTransform t = display::ViewTransformOf(model::GlobalDrawingState());
    return {static_cast<int>(
                std::lround(t.pixelLeft + (x - t.windowX0) * t.pixelWidth / t.windowWidth)),
            static_cast<int>(std::lround((t.windowY1 - y) * t.pixelHeight / t.windowHeight))};
}

} // namespace shell::testing
