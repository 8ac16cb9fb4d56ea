#pragma once
// Reals in fixed notation as files and command streams carry them (DXF groups, machine commands,
// PDF operators): the same text as the C locale's "%.*f", always with a point, made with integer
// arithmetic into the caller's buffer so a writer of millions of numbers allocates nothing.

#include <array>
#include <cstddef>
#include <string_view>

namespace platform {

constexpr int MaxFixedDecimals = 20;

// Room for the widest text: 309 integer digits, a sign, a point and MaxFixedDecimals decimals.
constexpr size_t MaxFixedChars = 344;
using FixedRealBuffer = std::array<char, MaxFixedChars>;

// value with `decimals` decimals (taken as 0 below 0 and as MaxFixedDecimals above it), rounded
// half to even from the exact binary value; "-" kept on negative values that round to zero, "inf"
// and "nan" as the C library writes them. Returns a view into buffer.
std::string_view FormatFixed(FixedRealBuffer& buffer, double value, int decimals);

// The text of FormatFixed with the trailing zeros of its decimals cut as long as one decimal
// stays ("0.0", "0.25"; with 0 decimals nothing is cut), written at out, which has room for
// MaxFixedChars characters, so a writer can put it straight into its output buffer. Returns the
// end of the text.
char* WriteFixedTrimmed(char* out, double value, int decimals);

} // namespace platform
