#pragma once
// Number and text conversions of the dialogs' fields, independent of the locale.

#include <string>
#include <string_view>

namespace input {

// The number at the start of the text after blanks, as a field reads it: true and the value, or
// false (value untouched) when the text does not start with a finite decimal number.
bool TextToDouble(std::string_view text, double& value);

// The value with as many decimals as a double holds beside its whole part (15 below 1, one
// fewer per decimal digit of the whole part, at least 3), trailing zeros and the point removed.
// The decimals follow the magnitude, so negative values get the same digits as positive ones.
std::string FormatNumberFit(double value);

// Six decimals, trailing zeros and a trailing point removed ("100", "2.5").
std::string FormatTrimmedReal(double value);

// Cuts the trailing blanks; the index of the last character left, -1 when none is left.
int TrimTrailingBlanks(std::string& text);

} // namespace input
