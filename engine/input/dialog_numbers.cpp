/*
 * Converts between field text and doubles. Reading accepts a number followed by other characters,
 * and writing first picks or fixes the number of decimals, then strips what carries no
 * information.
 */
#include "engine/input/dialog_numbers.h"

#include <charconv>
#include <cmath>

#include "platform/number_text.h"

namespace input {
namespace {

constexpr int MostDecimals = 15;
constexpr int FewestDecimals = 3;
// The magnitude from which the fewest decimals are shown.
constexpr double FewestDecimalsFrom = 1e11;

int FitDecimals(double value) {
    const double magnitude = std::fabs(value);
    // Larger magnitudes stop here, which also keeps infinity out of the loop below, where it would
    // never end.
    if (magnitude >= FewestDecimalsFrom) {
        return FewestDecimals;
    }
    int decimals = MostDecimals;
    // One decimal goes per whole digit: 123.4 passes the limits 1, 10 and 100 and gets 12.
    for (double limit = 1; magnitude >= limit; limit *= 10) {
        --decimals;
    }
    return decimals;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

bool TextToDouble(std::string_view text, double& value) {
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    // from_chars takes no leading plus, so it is skipped here; "+-5" must fail rather than read as
    // -5.
    if (start < text.size() && text[start] == '+') {
        ++start;
        if (start < text.size() && text[start] == '-') {
            return false;
        }
    }
    double parsed = 0;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), parsed);
    // from_chars also accepts "inf" and "nan", which the finite test turns away.
    if (error != std::errc() || end == first || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

std::string FormatNumberFit(double value) {
    const int decimals = FitDecimals(value);
    std::string text = platform::FormatRealFixed(value, decimals);
    // At most the decimals and the point are removed: 100 with 12 decimals loses 13 characters and
    // keeps its own zeros.
    for (int removed = 0; removed <= decimals && !text.empty(); ++removed) {
        const char last = text.back();
        if (last != '0' && last != '.') {
            break;
        }
        text.pop_back();
    }
    // A tiny negative value rounds to zero but keeps its sign.
    return text == "-0" ? "0" : text;
}

std::string FormatTrimmedReal(double value) {
    return platform::FormatRealTrimmed(value, 6);
}

int TrimTrailingBlanks(std::string& text) {
    const size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos ? 0 : last + 1);
    return static_cast<int>(text.size()) - 1;
}

} // namespace input
