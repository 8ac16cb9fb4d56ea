#include "cam/command_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace cam {
namespace {

// What the formatter does with one "%" of a template, as far as rounding needs to know it.
struct ConversionInfo {
    bool literalPercent = false;
    TemplateArgKind kind = TemplateArgKind::Real;
    char letter = 0;
    int precision = -1;
    size_t length = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool ReadNumber(std::string_view text, size_t& i, int& value) {
    value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > MaxConversionField) {
            return false;
        }
    }
    return true;
}

std::optional<TemplateArgKind> KindOfLetter(char letter) {
    switch (letter) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        return TemplateArgKind::Int;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        return TemplateArgKind::Real;
    default:
        return std::nullopt;
    }
}

// The conversion at start as the formatter reads it; nullopt for one it refuses (it then copies
// the "%" alone and goes on after it).
std::optional<ConversionInfo> ReadConversion(std::string_view text, size_t start) {
    ConversionInfo info;
    size_t i = start + 1;
    if (i < text.size() && text[i] == '%') {
        info.literalPercent = true;
        info.length = 2;
        return info;
    }
    while (i < text.size() &&
           (text[i] == '-' || text[i] == '+' || text[i] == ' ' || text[i] == '0')) {
        ++i;
    }
    int width = 0;
    if (!ReadNumber(text, i, width)) {
        return std::nullopt;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!ReadNumber(text, i, info.precision)) {
            return std::nullopt;
        }
    }
    if (i < text.size() && text[i] == 'l') {
        ++i;
    }
    if (i >= text.size()) {
        return std::nullopt;
    }
    const std::optional<TemplateArgKind> kind = KindOfLetter(text[i]);
    if (!kind) {
        return std::nullopt;
    }
    info.kind = *kind;
    info.letter = text[i];
    info.length = i + 1 - start;
    return info;
}

// Powers of ten up to the precision below which a double can still show a non-zero digit.
constexpr std::array<double, 18> PowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                                1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
// Commands take a handful of values; more than this are passed to the formatter unrounded.
constexpr size_t MaxRoundedArgs = 8;

// The value a real conversion receives: halves rounded away from zero where no decimal is
// written, and zero without a sign where the written digits would all be zero.
double RoundedForConversion(double value, const ConversionInfo& conversion) {
    if (!std::isfinite(value)) {
        return value;
    }
    const bool fixed = conversion.letter == 'f' || conversion.letter == 'F';
    const int precision = conversion.precision < 0 ? 6 : conversion.precision;
    if (fixed && precision == 0) {
        value = std::round(value);
    } else if (fixed && precision < static_cast<int>(PowersOfTen.size()) &&
               std::fabs(value) * PowersOfTen[static_cast<size_t>(precision)] < 0.5) {
        value = 0.0;
    }
    return value == 0.0 ? 0.0 : value;
}

} // namespace

std::string FillCommand(std::string_view text, std::span<const TemplateArg> args) {
    if (args.size() > MaxRoundedArgs) {
        return FormatTemplate(text, args);
    }
    std::array<TemplateArg, MaxRoundedArgs> copies;
    std::copy(args.begin(), args.end(), copies.begin());
    const std::span<TemplateArg> rounded(copies.data(), args.size());
    size_t argument = 0;
    size_t i = text.find('%');
    while (i != std::string_view::npos) {
        const std::optional<ConversionInfo> conversion = ReadConversion(text, i);
        if (!conversion) {
            i = text.find('%', i + 1);
            continue;
        }
        if (!conversion->literalPercent && argument < rounded.size() &&
            rounded[argument].kind == conversion->kind) {
            TemplateArg& arg = rounded[argument++];
            if (arg.kind == TemplateArgKind::Real) {
                arg.realValue = RoundedForConversion(arg.realValue, *conversion);
            }
        }
        i = text.find('%', i + conversion->length);
    }
    return FormatTemplate(text, rounded);
}

std::string CollapsePercentSigns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
        }
    }
    return out;
}

bool HasConversion(std::string_view text) {
    for (size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i)) {
        if (i + 1 < text.size() && text[i + 1] == '%') {
            i += 2;
            continue;
        }
        return true;
    }
    return false;
}

} // namespace cam
