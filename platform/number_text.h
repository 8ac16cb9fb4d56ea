#pragma once
// Numbers in files, command streams and settings are written and parsed the same way whatever
// the user's locale: always a point, never a thousands separator.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Shortest text that reads back to the same double ("0.1", "1e+300").
std::string FormatRealShortest(double value);
// Fixed notation with exactly `decimals` decimals ("12.500").
std::string FormatRealFixed(double value, int decimals);
// At most `decimals` decimals, trailing zeros and a trailing point removed, "-0" as "0".
std::string FormatRealTrimmed(double value, int decimals);
// The values with FormatRealFixed, joined by ",".
std::string FormatRealsFixed(std::span<const double> values, int decimals);

// Whole text must be a number (blanks around it are allowed); a leading "+" is accepted.
std::optional<double> ParseReal(std::string_view text);
std::optional<long long> ParseInteger(std::string_view text);

} // namespace platform
