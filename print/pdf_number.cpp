#include "print/pdf_number.h"

#include <charconv>

namespace print {

std::string PdfInteger(int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string PdfIntegerPadded(int64_t value, int width) {
    std::string digits = PdfInteger(value);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    }
    return digits;
}

std::string PdfObjectLine(int32_t number) {
    return PdfInteger(number) + " 0 obj";
}

std::string PdfReference(int32_t number) {
    return PdfInteger(number) + " 0 R";
}

} // namespace print
