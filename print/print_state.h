#pragma once
// The frozen copy of the active drawing that one print, preview or PDF save works on, taken when
// the command starts so that its dialog and its job see the drawing as it was then, and the flag
// by which a print started from the preview keeps the pens the preview showed.

#include <cstdint>

#include "print/page_render_state.h"

namespace model {
struct DrawingState;
}

namespace print {

// The [Condition] values the page renderer honours, as the program loaded them.
struct PrintConditions {
    bool fastDraw2 = false;
    int16_t stFont = 0;
    double fontSpace = 0.3;
};

// The program's one print state.
PrintState& GlobalPrintState();
// Set by the preview window's print button just before it sends the print command; the next
// print or PDF dialog clears it.
int16_t& PrintFromPreview();

// Copies the drawing's paper limits, world and logical windows, header, draw request, layer
// display table and element list header (sharing its records) into print, with the display's
// pen colours and line-width factors and the attribute settings' dash patterns. The pen flags
// are taken from the drawing unless PrintFromPreview() is set.
void FreezePrintState(PrintState& print, const model::DrawingState& drawing,
                      const PrintConditions& conditions);

// World units per paper millimetre: the header's second scale value over its first; 1 when
// they do not make a positive number.
double DrawingScaleFactor(const model::DrawingHeader& header);

} // namespace print
