#pragma once
// The sheet switch around saving a drawing in its work-table scale: before the write the sheet
// becomes the work table at the work-table scale and, when the scale changes, every element is
// rescaled to it; after the write the sheet and, unless the drawing keeps its scale ratio, the
// elements go back. Works on the global drawing state.

#include "engine/model/drawing_header.h"
#include "engine/model/drawing_state.h"

namespace shell {

// The work-table scale pair (denominator, numerator) and how the drawing is kept.
struct PrintViewScale {
    double first = 1;
    double second = 1;
    bool scaleRatio = false; // the drawing keeps its scale ratio: only pitches are rescaled
    bool symbol = false;     // a symbol drawing's sheet lies around the origin
};

class PrintViewWindow {
public:
    void Enter(const PrintViewScale& scale);
    void Leave();

private:
    PrintViewScale m_scale;
    double m_logicalX = 0;
    double m_logicalY = 0;
    model::WindowLimits m_paper;
    model::WindowLimits m_window;
    model::DrawingHeader m_header;
};

// Multiplies the geometry of every element of the current list by ratio (lines, auxiliary
// elements, arcs, texts and bitmaps; with keepGeometry only the pitches change) and moves line
// and arc pitches from the old to the new base pitch. Step markers are left alone: their
// coordinates are element numbers.
void RescaleElements(double ratio, double oldPitch, double newPitch, bool keepGeometry);

} // namespace shell
