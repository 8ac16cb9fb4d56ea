#include "print/pdf_number.h"

#include <charconv>
#include <cmath>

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

namespace {

// Beyond this the scaled value loses its units digit; near a tie of the rounding the product
// may fall on the wrong side. Both go the exact way.
constexpr double FastFixedLimit = 1e14;
constexpr double TieWindow = 1e-6;

void AppendExactFixed4(std::string& out, double value) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    out.append(buffer, result.ptr);
}

} // namespace

void AppendPdfFixed4(std::string& out, double value) {
    const double scaled = std::fabs(value) * 10000.0;
    if (!(scaled < FastFixedLimit)) {
        AppendExactFixed4(out, value);
        return;
    }
    const auto whole = static_cast<uint64_t>(scaled); // the floor of a value below the limit
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) < TieWindow) {
        AppendExactFixed4(out, value);
        return;
    }
    // Digits from the last one backwards: four decimals, the point, the units.
    uint64_t units = whole + (fraction > 0.5 ? 1 : 0);
    char buffer[32];
    char* first = buffer + sizeof buffer;
    for (int decimal = 0; decimal < 4; ++decimal) {
        *--first = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    *--first = '.';
    do {
        *--first = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (std::signbit(value)) {
        *--first = '-';
    }
    out.append(first, static_cast<size_t>(buffer + sizeof buffer - first));
}

std::string PdfObjectLine(int32_t number) {
    return PdfInteger(number) + " 0 obj";
}

std::string PdfReference(int32_t number) {
    return PdfInteger(number) + " 0 R";
}

} // namespace print
