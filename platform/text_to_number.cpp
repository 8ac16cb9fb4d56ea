/*
 * Reads a number from the start of a text, ignoring what follows it and giving 0 where none
 * starts. Both parsers let TakeSign remove blanks and one sign, read the magnitude, and negate
 * last.
 */
#include "platform/text_to_number.h"
#include "platform/ascii_text.h"

#include <charconv>
#include <climits>

namespace platform {
namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips the blanks and the sign; returns true for a minus sign.
bool TakeSign(std::string_view& text) {
    while (!text.empty() && IsCSpace(text.front())) {
        text.remove_prefix(1);
    }
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    return negative;
}

} // namespace

int TextToInt(std::string_view text) {
    bool negative = TakeSign(text);
    long long value = 0;
    for (char c : text) {
        if (!IsAsciiDigit(c)) {
            break;
        }
        value = value * 10 + (c - '0');
        // Clamping at each digit keeps any length of input from overflowing value. The limit
        // 2147483648 is the magnitude of INT_MIN, so it stands when negated and becomes INT_MAX
        // otherwise.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    value = negative ? -value : value;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

double TextToReal(std::string_view text) {
    bool negative = TakeSign(text);
    // Keeps from_chars from accepting "inf", "nan" or a second minus sign: "--5" gives 0.
    bool startsNumber =
        !text.empty() && (IsAsciiDigit(text.front()) ||
                          (text.front() == '.' && text.size() > 1 && IsAsciiDigit(text[1])));
    if (!startsNumber) {
        return 0.0;
    }
    double value = 0.0;
    auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // A number out of range, such as "1e999", also gives 0.
    if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

// "1,,3" sets 1, 0 and 3; values beyond the last piece keep what they had.
void TextToReals(std::string_view text, std::span<double> values) {
    for (double& value : values) {
        const size_t comma = text.find(',');
        value = TextToReal(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return;
        }
        text.remove_prefix(comma + 1);
    }
}

} // namespace platform
