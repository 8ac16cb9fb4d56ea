#pragma once
// Painting one view of a document onto its device: lay the drawing window out in the client
// area, fill the background, draw the ruler strips, keep element drawing off them and draw the
// document's elements through the element renderer. The window code supplies the client
// measurements and writes the ruler texts, which need its fonts.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/display/view_layout.h"

namespace model {
class DrawingView;
struct DrawRequest;
struct ElementList;
} // namespace model

namespace platform {
class DrawDevice;
}

namespace display {

// Draws elements first to last of the list on the current drawing device.
using ElementRangeDrawer = std::function<int(model::ElementList& list, int32_t first, int32_t last,
                                             const model::DrawRequest& request)>;

// The renderer the views use, and its twin for the records of the current editing step; until
// one is installed the views show the paper without elements.
const ElementRangeDrawer& ViewElementDrawer();
const ElementRangeDrawer& ViewIncrementalDrawer();
void InstallViewElementDrawers(ElementRangeDrawer drawer, ElementRangeDrawer incremental);

// The program-wide ruler mode (rulers.h), not swapped with documents or views.
int16_t& ProgramRulerMode();

struct ViewPaintInput {
    ClientLayout client;           // rulerStrips is taken from rulerMode
    int16_t rulerMode = 0;         // the program-wide ruler mode
    int textHeight = 0;            // height of the ruler font
    bool lineWidthDisplay = false; // [Condition] "DispMode"
    bool redrawLastOnly = false;   // the view's redraw-last flag
    // The mouse pointer lies over the view's window: the paint shows the wait cursor.
    bool pointerOverView = false;
};

// A text of the rulers at a device point (its top-left corner), in black.
struct RulerText {
    int x = 0;
    int y = 0;
    std::string text;
    bool opaque = false; // drawn over the bar colour (clears the factor corner)
    int clearRight = 0;  // with opaque: the right edge of the rectangle cleared
};

struct ViewPaintResult {
    ScrollBarPositions scrollBars;
    std::vector<RulerText> rulerTexts;
};

// Loads the view's context, lays it out, paints it and saves the context back. The device
// becomes the current drawing device for the time of the call; with the pointer over the view
// the wait cursor is up from the layout to the saved context.
ViewPaintResult PaintDrawingView(model::DrawingView& view, platform::DrawDevice& device,
                                 const ViewPaintInput& input);

// The ruler strips, ticks and grid lines on the current drawing device, for the layout in the
// current view transform; the texts are returned for the window to write.
std::vector<RulerText> DrawRulers(const ViewPaintInput& input);

} // namespace display
