#pragma once
// Numbers as the PDF writer puts them into the file: plain decimal digits, never localised.

#include <cstdint>
#include <string>

namespace print {

std::string PdfInteger(int64_t value);
// At least `width` digits, zeros in front, as the cross-reference table needs them.
std::string PdfIntegerPadded(int64_t value, int width);
// "<number> 0 obj" and "<number> 0 R".
std::string PdfObjectLine(int32_t number);
std::string PdfReference(int32_t number);

// Appends the value with four decimals, exactly as std::to_chars in fixed notation gives it
// (platform::FormatRealFixed(value, 4)); page coordinates take this road millions of times, so
// ordinary values are formatted from their rounded ten-thousandths.
void AppendPdfFixed4(std::string& out, double value);

} // namespace print
