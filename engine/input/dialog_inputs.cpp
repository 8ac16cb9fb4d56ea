/*
 * Keeps each field's text beside the last number it converted to, so a half-typed entry does not
 * lose the old value. Edit updates both and marks the change; CopyBack converts the texts afresh
 * and hands back only marked fields, so untouched values are not replaced by their formatted text.
 */
#include "engine/input/dialog_inputs.h"

#include "engine/input/dialog_numbers.h"
#include "engine/model/shift_jis_text.h"

namespace input {
namespace {

// Indexes of the third and fourth values; both exist because the constructor allows scaling only
// with exactly four values.
constexpr size_t ScaledByTheSecond[] = {2, 3};

// UTF-8 continuation bytes.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

ValueFields::ValueFields(std::span<const double> values, Marking marking, bool proportional)
    : m_changed(values.size(), false), m_values(values.begin(), values.end()), m_marking(marking),
      m_proportional(proportional && values.size() == 4) {
    for (const double value : values) {
        m_texts.push_back(model::FormatReal3Trimmed(value));
    }
}

std::vector<size_t> ValueFields::Edit(size_t index, std::string text) {
    std::vector<size_t> rewritten;
    if (index >= m_texts.size()) {
        return rewritten;
    }
    m_texts[index] = std::move(text);
    const size_t lastMarked = m_marking == Marking::Following ? m_texts.size() : index + 1;
    for (size_t i = index; i < lastMarked; ++i) {
        m_changed[i] = true;
    }
    double value = 0;
    // A text such as "-" stays in the field and stays marked, but the last number is kept as the
    // base of the next ratio.
    if (!TextToDouble(m_texts[index], value)) {
        return rewritten;
    }
    const double old = m_values[index];
    m_values[index] = value;
    // A second value of 0 gives no ratio: the others stay as they are.
    if (m_proportional && index == 1 && value != 0 && old != 0) {
        // When the second value goes from 10 to 20, a third value of 5 becomes 10.
        for (const size_t scaled : ScaledByTheSecond) {
            m_values[scaled] *= value / old;
            m_texts[scaled] = FormatTrimmedReal(m_values[scaled]);
            rewritten.push_back(scaled);
        }
    }
    return rewritten;
}

bool ValueFields::AllConvert() const {
    double value = 0;
    for (const std::string& text : m_texts) {
        if (!TextToDouble(text, value)) {
            return false;
        }
    }
    return true;
}

bool ValueFields::CopyBack(std::span<double> values) const {
    // Everything converts before anything is written, so a failure in any field, changed or not,
    // leaves the caller's values untouched.
    std::vector<double> converted(m_texts.size());
    for (size_t i = 0; i < m_texts.size(); ++i) {
        if (!TextToDouble(m_texts[i], converted[i])) {
            return false;
        }
    }
    for (size_t i = 0; i < m_texts.size() && i < values.size(); ++i) {
        if (m_changed[i]) {
            values[i] = converted[i];
        }
    }
    return true;
}

uint16_t TwoWayChoiceState(bool firstChecked, bool secondChecked) {
    return static_cast<uint16_t>((firstChecked ? 1 : 0) | (secondChecked ? 2 : 0));
}

std::string LimitFieldText(std::string text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only lead bytes count, so the cut falls where the first surplus character starts: "aあb"
        // limited to 2 is cut at byte 4.
        if (!IsContinuation(text[i]) && ++chars > maxChars) {
            text.resize(i);
            break;
        }
    }
    return text;
}

} // namespace input
