#include "engine/display/line_width_factors.h"

#include "engine/display/display_layer.h"
#include "platform/number_text.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace display {

namespace {

constexpr size_t WidthTextSize = 256;

}

LineWidthFactors ParseLineWidthFactors(std::string_view text) {
    LineWidthFactors factors{};
    size_t index = 0;
    while (index < factors.size()) {
        const size_t comma = text.find(',');
        factors[index++] = platform::TextToReal(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return factors;
}

std::string FormatLineWidthFactors(const LineWidthFactors& factors) {
    std::string text;
    for (double factor : factors) {
        if (!text.empty()) {
            text += ',';
        }
        text += platform::FormatRealFixed(factor, 2);
    }
    return text;
}

void LoadLineWidthFactors() {
    Layer().lineWidthFactors = ParseLineWidthFactors(
        platform::ProfileGetText("DispOut", "Width", DefaultLineWidthText, WidthTextSize));
}

bool SaveLineWidthFactors() {
    return platform::ProfilePutText("DispOut", "Width",
                                    FormatLineWidthFactors(Layer().lineWidthFactors));
}

} // namespace display
