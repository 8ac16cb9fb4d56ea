#pragma once
// The text of a pen width in the width fields of the print, save-as-PDF and preset dialogs: two
// decimals at most and one at least, whatever the user's locale. The dialogs read a field back
// as the number its text begins with (platform::TextToReal).

#include <string>

namespace print {

// "%.2lf" with the trailing zeros cut, one decimal kept: 1.50 -> "1.5", 1.00 -> "1.0",
// 0.25 -> "0.25".
std::string FormatRealKeepOneDecimal(double value);

} // namespace print
