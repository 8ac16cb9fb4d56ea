/*
 * Prints a width with two decimals, then trims zeros from the end.
 */
#include "print/width_text.h"

#include "platform/number_text.h"

namespace print {

std::string FormatRealKeepOneDecimal(double value) {
    std::string text = platform::FormatRealFixed(value, 2);
    const size_t point = text.find('.');
    if (point == std::string::npos) {
        return text;
    }
    // Stopping at point + 2 keeps one decimal.
    while (text.size() > point + 2 && text.back() == '0') {
        text.pop_back();
    }
    return text;
}

} // namespace print
