#pragma once
// The colours and pen sets of the display layer: PenColors and the pens DisplayPens,
// WidthPens, ThinPens and XorPens, made once per colour change, and the colour rules that
// single pixels and dashed lines follow. All pens are solid.

#include <array>
#include <cstdint>

#include "platform/draw_device.h"

namespace display {

// Makes PenColors and the four pen sets from the colour sources of the layer, reading the
// copy-output settings again; nothing while the pens exist. Callers that change the colours or
// OutputKind delete the pens and make them again.
void CreateDisplayPens();
// The same with the print widths of pens 1 to 12 given (in paper millimetres) instead of read:
// a program that keeps no copy-output settings passes zeros.
void CreateDisplayPens(const std::array<double, 12>& printWidths);
void DeleteDisplayPens();

// A line's raster-operation code as the device takes it: 0 copy, 1 exclusive-or, 2 mask with
// the inverted pen, 3 merge; other codes pass unchanged.
int MapRop(int16_t code);

// Pens 1 and 4 exchange their width slots: 1 gives 4, 4 gives 1, others themselves.
int SwapPens1And4(int index);

// Table entries, black for an index outside the table.
platform::Color ScreenColor(int index);
platform::Color FeedbackColor(int index);
platform::Color PenColor(int index);

// The colour of a single pixel or a dashed line of the colour index: the feedback colour in
// feedback and thin modes, the background colour in monochrome copy output, else the screen
// colour.
platform::Color LineColor(int16_t colorIndex);

// Display line-width factor k (1..12) in pixels at the current zoom.
int DisplayLineWidth(int factorIndex);

} // namespace display
