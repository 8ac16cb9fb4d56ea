#pragma once
// The twelve display line-width factors of section "DispOut", key "Width": paper millimetres,
// one per pen width index 1 to 12. With the line-width display on, the display pens are as wide
// as these at the current zoom, and the cut-order arrows are sized by the first.

#include <array>
#include <string>
#include <string_view>

namespace display {

using LineWidthFactors = std::array<double, 12>;

inline constexpr std::string_view DefaultLineWidthText = "1.0,1.0,0,0,0,0,0,0,0,0,0,0";

// The comma-separated numbers in order, each read like atof; numbers missing at the end are 0.
LineWidthFactors ParseLineWidthFactors(std::string_view text);
// Twelve numbers with two decimals, separated by commas.
std::string FormatLineWidthFactors(const LineWidthFactors& factors);

// Read into and written from the factors of the display layer (display_layer.h).
void LoadLineWidthFactors();
bool SaveLineWidthFactors();

} // namespace display
