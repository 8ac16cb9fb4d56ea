/*
 * Copies what a print job needs out of the live drawing, the display layer and the attribute
 * settings into one PrintState, so that later changes to those copied values do not reach the job.
 * FreezePrintState fills the caller's state member by member; the pen flags are the one part it
 * may leave as an earlier freeze set them. The program's state and the preview flag are each a
 * single static object handed out by reference.
 */
#include "print/print_state.h"

#include <algorithm>
#include <cmath>

#include "engine/commands/attribute_settings.h"
#include "engine/display/display_layer.h"
#include "engine/model/drawing_state.h"

namespace print {

namespace {

PrintWindow WindowOf(const model::WindowLimits& limits) {
    return {limits.x0, limits.y0, limits.x1, limits.y1, limits.width, limits.height};
}

PrintDeviceRect DeviceRectOf(const model::IntWindow& window) {
    return {window.x0, window.y0, window.x1, window.y1, window.width, window.height};
}

} // namespace

PrintState& GlobalPrintState() {
    static PrintState state;
    return state;
}

int16_t& PrintFromPreview() {
    static int16_t flag = 0;
    return flag;
}

double DrawingScaleFactor(const model::DrawingHeader& header) {
    const double factor = header.scaleNumerator / header.scaleDenominator;
    // A zero, negative, infinite or NaN quotient gives 1, so the result can be used as a divisor;
    // 100 over 2 gives 50.
    return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

void FreezePrintState(PrintState& print, const model::DrawingState& drawing,
                      const PrintConditions& conditions) {
    const model::DocumentState& document = drawing.document;
    print.tileDeviceRect = DeviceRectOf(drawing.view.logicalWindow);
    // Cleared first because the copy below is skipped when the drawing has no current list; the
    // elements of the last freeze would otherwise remain.
    print.frozenList.Clear();
    print.paperLimits = WindowOf(document.paperLimits);
    print.tileWindow = WindowOf(drawing.view.worldWindow);
    print.header = document.header;
    if (drawing.currentElementList != nullptr) {
        print.frozenList.CopyFrom(*drawing.currentElementList);
    }
    print.elementList = &print.frozenList;
    print.drawRequest = drawing.defaultDrawRequest;
    print.logicalExtentX = document.logicalExtentX;
    print.logicalExtentY = document.logicalExtentY;
    // With the flag set, print.penFlags keeps the values it had before the call; the layer table
    // below is copied either way.
    if (PrintFromPreview() == 0) {
        std::copy(document.layerDisplay.penFlags.begin(),
                  document.layerDisplay.penFlags.begin() + print.penFlags.size(),
                  print.penFlags.begin());
    }
    print.layerDisplay = document.layerDisplay;
    print.scale = DrawingScaleFactor(document.header);
    print.paperHeight = document.paperLimits.height;
    print.fastDraw2 = conditions.fastDraw2;
    print.stFont = conditions.stFont;
    print.fontSpace = conditions.fontSpace;
    const display::DisplayLayer& layer = display::Layer();
    print.lineWidthFactors = layer.lineWidthFactors;
    std::copy(layer.penColors.begin(), layer.penColors.begin() + PagePenCount,
              print.penColors.begin());
    print.dashPatterns = commands::GlobalAttributeSettings().dashPatterns;
}

} // namespace print
