#pragma once
// The logic of the small modal input dialogs (angles, four values, a layer name, a choice of
// two) and the results of the confirmation dialogs: what the fields show, which values the user
// changed, when OK may close, and what goes back to the caller.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace input {

// Results of the input dialogs.
inline constexpr int DialogOk = 0;
inline constexpr int DialogCancel = 1;
// AskElementAngleBothSides: OK with "両側にセットする" checked.
inline constexpr int DialogOkBothSides = 2;

// Results of the confirmation dialogs.
inline constexpr int ConfirmYes = 1;
inline constexpr int ConfirmCancel = 0;
inline constexpr int ConfirmNext = -1;   // next search, next candidate, reverse
inline constexpr int ConfirmSecond = -2; // previous search, end of selection

// Longest texts the fields take.
inline constexpr int AngleFieldChars = 79;
inline constexpr int LayerNameChars = 80;
inline constexpr int SymbolNameChars = 12;

// The numeric fields of an input dialog (one to four).
class ValueFields {
public:
    // Own: a change marks only its field. Following: a change marks its field and every field
    // after it. Proportional (four fields): a change of the second value to a non-zero number
    // scales the third and fourth by new / old second value.
    enum class Marking { Own, Following };

    ValueFields(std::span<const double> values, Marking marking, bool proportional = false);

    size_t Count() const { return m_texts.size(); }
    const std::string& Text(size_t index) const { return m_texts[index]; }
    bool Changed(size_t index) const { return m_changed[index]; }

    // The user typed into a field; gives the other fields whose text was rewritten.
    std::vector<size_t> Edit(size_t index, std::string text);

    // OK of the four-value dialog is enabled only while every field converts.
    bool AllConvert() const;
    // Copies back the changed values; false (nothing copied) when a changed field does not
    // convert, so OK keeps the dialog open.
    bool CopyBack(std::span<double> values) const;

private:
    std::vector<std::string> m_texts;
    std::vector<bool> m_changed;
    std::vector<double> m_values; // the last value each field converted to
    Marking m_marking;
    bool m_proportional;
};

// The state word of the two-way choice: bit 0 the first choice, bit 1 the second.
uint16_t TwoWayChoiceState(bool firstChecked, bool secondChecked);

// A text field's text as the dialog keeps it: cut to the field's length, never inside a
// character.
std::string LimitFieldText(std::string text, size_t maxChars);

} // namespace input
