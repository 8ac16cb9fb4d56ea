/*
 * Turns numbers into text and back with to_chars and from_chars, which ignore the locale.
 * FormatRealFixed does the work for the list and the trimmed form; both parsers strip blanks and
 * one plus sign, then demand that the number uses up all the text.
 */
#include "platform/number_text.h"

#include "platform/fixed_real.h"

#include <charconv>
#include <cmath>

namespace platform {
namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view WithoutPlus(std::string_view text) {
    // from_chars takes no leading "+". "+5" becomes "5", while "+" and "+-5" stay whole and are
    // refused by it.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    return text;
}

} // namespace

std::string FormatRealShortest(double value) {
    // The shortest form of a double needs at most 24 characters, so the result needs no check.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatRealFixed(double value, int decimals) {
    if (decimals >= 0 && decimals <= MaxFixedDecimals) {
        FixedRealBuffer fixed;
        return std::string(FormatFixed(fixed, value, decimals));
    }
    // The largest double has 309 digits before the point, so with sign and point 89 decimals still
    // fit; a text that does not fit falls back to the shortest form.
    char buffer[400];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return FormatRealShortest(value);
    }
    return std::string(buffer, result.ptr);
}

std::string FormatRealsFixed(std::span<const double> values, int decimals) {
    std::string text;
    for (double value : values) {
        if (!text.empty()) {
            text += ',';
        }
        text += FormatRealFixed(value, decimals);
    }
    return text;
}

std::string FormatRealTrimmed(double value, int decimals) {
    std::string text = FormatRealFixed(value, decimals);
    if (!std::isfinite(value)) {
        return text;
    }
    // Without a point the zeros belong to the number: "100" must not become "1". With one, the
    // loop stops at the point at the latest: "3.000" becomes "3.", then "3".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    // A small negative value can round to "-0.00", which the trimming above leaves as "-0".
    if (text == "-0") {
        text = "0";
    }
    return text;
}

std::optional<double> ParseReal(std::string_view text) {
    text = WithoutPlus(TrimBlanks(text));
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1.5x" fails on the end pointer and "1e999" on the range error.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<long long> ParseInteger(std::string_view text) {
    text = WithoutPlus(TrimBlanks(text));
    long long value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12.5" is refused, as reading stops at the point; so is a number beyond long long.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace platform
