#pragma once
// The C library's text-to-number conversions as settings use them (atoi, atof): blanks before
// the number are skipped, the longest leading number is taken and anything after it ignored, a
// text without a leading number gives 0. Unlike the C library they never follow the locale.

#include <span>
#include <string_view>

namespace platform {

// Out-of-range values are clamped to the int range.
int TextToInt(std::string_view text);

// Only decimal numbers are taken ("inf", "nan" and hexadecimal read as 0); a magnitude beyond
// the double range also reads as 0, so no setting ever becomes infinite.
double TextToReal(std::string_view text);

// The fields of a comma-separated text, each read with TextToReal, into values in order; fields
// past the end of values are ignored, values past the last field keep what they held.
void TextToReals(std::string_view text, std::span<double> values);

} // namespace platform
