/*
 * Steps the number written in an edit field and writes it back as text, either for a spin button
 * with its own limits and step or for dialog fields found by control id. The text is the source of
 * the value on each step, so whatever the user typed is picked up. For the dialogs,
 * SpinDialogField maps the spin to its edit field, StepEditFieldValue filters the notification,
 * and SteppedFieldText does the arithmetic.
 */
#include "engine/input/spin_fields.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/number_text.h"
#include "platform/text_to_number.h"

namespace input {
namespace {

constexpr int MostSpinDecimals = 6;
// A field's text as an 80-byte buffer receives it.
constexpr size_t FieldTextBytes = 79;

// Decimals the step needs to show, at least one.
int StepDecimals(double step) {
    // Multiplies by ten until the step is whole: 0.25 gives 2.5, then 25, hence two decimals. The
    // tolerance absorbs binary rounding, and the cap ends the loop for steps such as 1/3.
    int decimals = 1;
    double scaled = std::fabs(step) * 10;
    while (decimals < MostSpinDecimals && std::fabs(scaled - std::round(scaled)) > 1e-9) {
        scaled *= 10;
        ++decimals;
    }
    return decimals;
}

// Runs of spin controls and the edit fields they step, in order.
struct SpinFieldRun {
    // A spin's offset within the run is also its edit field's offset: {286, 9, 240} maps 286 to
    // 294 onto 240 to 248, so 288 steps 242.
    int firstSpin;
    int count;
    int firstEdit;
};

constexpr std::array<std::pair<int, int>, 15> SpinFieldPairs = {{
    {279, 105},
    {280, 209},
    {281, 211},
    {284, 212},
    {283, 213},
    {282, 218},
    {285, 220},
    {295, 210},
    {296, 214},
    {297, 215},
    {298, 216},
    {299, 217},
    {300, 219},
    {301, 221},
    {302, 222},
}};
constexpr std::array<SpinFieldRun, 2> SpinFieldRuns = {{
    {286, 9, 240},
    {303, 3, 249},
}};

} // namespace

void NumberSpinButton::SetValueRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

void NumberSpinButton::SetStep(double step) {
    m_step = step;
}

std::string NumberSpinButton::SpinStep(std::string_view buddyText, int notifiedPosition) {
    // The previous m_value is discarded here; it only reports the result of the latest step.
    m_value = platform::TextToReal(buddyText);
    if (notifiedPosition > 0) {
        m_value += m_step;
    } else if (notifiedPosition < 0) {
        m_value -= m_step;
    }
    m_value = std::max(m_value, m_minimum);
    m_value = std::min(m_value, m_maximum);
    return platform::FormatRealFixed(m_value, StepDecimals(m_step));
}

int SpinEditFieldOf(int spinControlId) {
    for (const auto& [spin, edit] : SpinFieldPairs) {
        if (spin == spinControlId) {
            return edit;
        }
    }
    for (const SpinFieldRun& run : SpinFieldRuns) {
        if (spinControlId >= run.firstSpin && spinControlId < run.firstSpin + run.count) {
            return run.firstEdit + spinControlId - run.firstSpin;
        }
    }
    return 0;
}

std::optional<std::string> SteppedFieldText(std::string_view text, int scrollCode, double minimum,
                                            double maximum, double step) {
    // Equal limits mean no limit, which is how SpinDialogField, passing 0 and 0, steps freely.
    const bool limited = minimum != maximum;
    double value = platform::TextToReal(text);
    if (scrollCode == SpinLineUp) {
        value += step;
        if (limited && value > maximum) {
            value = maximum;
        }
    } else if (scrollCode == SpinLineDown) {
        value -= step;
        if (limited && value < minimum) {
            value = minimum;
        }
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return platform::FormatRealFixed(value, 0);
}

int16_t StepEditFieldValue(EditFieldAccess& dialog, int scrollCode, int senderId, int spinId,
                           int editId, double minimum, double maximum, double step) {
    if (senderId != spinId || editId == 0) {
        return 0;
    }
    if (scrollCode != SpinLineUp && scrollCode != SpinLineDown) {
        return 0;
    }
    const std::string text = dialog.FieldText(editId).substr(0, FieldTextBytes);
    const std::optional<std::string> stepped =
        SteppedFieldText(text, scrollCode, minimum, maximum, step);
    // The scroll code was already checked above, so an empty result here means a value that is not
    // finite; the notification still counts as taken.
    if (!stepped) {
        return 1;
    }
    dialog.SetFieldText(editId, *stepped);
    dialog.SelectAndFocus(editId);
    return 1;
}

int16_t SpinDialogField(EditFieldAccess& dialog, int scrollCode, int senderId) {
    const int editId = SpinEditFieldOf(senderId);
    // The sender is passed as its own spin, so the id comparison always matches and an edit id of
    // 0 is what rejects unknown controls.
    return StepEditFieldValue(dialog, scrollCode, senderId, senderId, editId, 0, 0, 1);
}

uint16_t CursorStepIndex(int requested) {
    // Wraps at both ends: -1 gives 7 and 8 gives 0.
    if (requested < 0) {
        return CursorStepCount - 1;
    }
    return requested >= static_cast<int>(CursorStepCount) ? 0 : static_cast<uint16_t>(requested);
}

std::string NumberedListItemText(int itemNumber, std::span<const double, CursorStepCount> steps) {
    int index = itemNumber - 1;
    // Only the value falls back to the first step; the label keeps the requested number, so item
    // 12 still reads "No.12".
    if (index < 0 || index >= static_cast<int>(CursorStepCount)) {
        index = 0;
    }
    std::string value = platform::FormatRealFixed(steps[index], 3);
    if (value.size() < 10) {
        value.insert(0, 10 - value.size(), ' ');
    }
    return " No." + std::to_string(itemNumber) + "   [" + value + "]";
}

} // namespace input
