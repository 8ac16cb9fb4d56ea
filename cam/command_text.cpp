#include "cam/command_text.h"

#include <array>
#include <cmath>

namespace cam {
namespace {

// Powers of ten up to the precision below which a double can still show a non-zero digit.
constexpr std::array<double, 18> PowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                                1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// The value a real conversion receives: halves rounded away from zero where no decimal is
// written, and zero without a sign where the written digits would all be zero.
double RoundedForConversion(double value, const TemplateConversion& conversion) {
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
    return FormatTemplate(text, args, RoundedForConversion);
}

std::string_view CommandTemplates::Fill(std::string_view text, std::span<const TemplateArg> args) {
    auto found = m_kept.find(text.data());
    if (found == m_kept.end() || found->second.text != text) {
        found =
            m_kept.insert_or_assign(text.data(), Kept{std::string(text), CompiledTemplate(text)})
                .first;
    }
    m_filled.clear();
    found->second.compiled.AppendFilled(m_filled, args, RoundedForConversion);
    return m_filled;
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
