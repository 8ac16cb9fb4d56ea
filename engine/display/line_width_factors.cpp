/*
 * Moves the line-width factors between profile text and the display layer; loading replaces the
 * whole set, and numbers the text lacks become 0.
 */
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
    platform::TextToReals(text, factors);
    return factors;
}

std::string FormatLineWidthFactors(const LineWidthFactors& factors) {
    // Saving rounds to two decimals, so a factor of 0.254 is loaded again as 0.25.
    return platform::FormatRealsFixed(factors, 2);
}

void LoadLineWidthFactors() {
    Layer().lineWidthFactors = ParseLineWidthFactors(
        platform::ProfileGetText("DispOut", "Width", DefaultLineWidthText, WidthTextSize));
}

// Returns what the profile write reports.
bool SaveLineWidthFactors() {
    return platform::ProfilePutText("DispOut", "Width",
                                    FormatLineWidthFactors(Layer().lineWidthFactors));
}

} // namespace display
