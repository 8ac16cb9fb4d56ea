#pragma once
// Stepping numeric fields: the number spin button of the framework dialogs (a decimal value
// between limits, by a step), the one-by-one spin of the plain input dialogs, and the eight
// cursor steps that the numbered list shows.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace input {

class NumberSpinButton {
public:
    static constexpr double DefaultMinimum = -100000000.0;
    static constexpr double DefaultMaximum = 100000000.0;

    void SetValueRange(double minimum, double maximum);
    void SetStep(double step);

    // One step from the buddy field's text (a text without a leading number counts as 0): up by
    // the step for a positive notified position, down for a negative one, not at all for 0; the
    // value is kept within the limits. Gives the text the buddy shows: one decimal at least,
    // more when the step has them, so that small steps still move the value.
    std::string SpinStep(std::string_view buddyText, int notifiedPosition);

    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    double Value() const { return m_value; }
    double Step() const { return m_step; }

private:
    double m_minimum = DefaultMinimum;
    double m_maximum = DefaultMaximum;
    double m_value = 0;
    double m_step = 1.0;
};

// Scroll codes of a spin's notification that step a field.
inline constexpr int SpinLineUp = 0;
inline constexpr int SpinLineDown = 1;

// The one rule of spins that step whole numbers: the field's number (0 without one) plus the
// step for line up, minus it for line down, held within minimum and maximum unless the two are
// equal, written without decimals. Nothing for another scroll code or a result that is not
// finite (the field stays as it is).
std::optional<std::string> SteppedFieldText(std::string_view text, int scrollCode, double minimum,
                                            double maximum, double step);

// The edit fields of a dialog as spin stepping sees them.
class EditFieldAccess {
public:
    virtual ~EditFieldAccess() = default;
    virtual std::string FieldText(int editId) = 0;
    virtual void SetFieldText(int editId, const std::string& text) = 0;
    // Selects the whole text and gives the field the focus.
    virtual void SelectAndFocus(int editId) = 0;
};

// A spin notification from the control senderId handed to one spin and edit pair: 1 when it was
// for this pair and a line step (the field stepped, selected and focused), else 0 and the field
// untouched, so a dialog can try its pairs one after another.
int16_t StepEditFieldValue(EditFieldAccess& dialog, int scrollCode, int senderId, int spinId,
                           int editId, double minimum, double maximum, double step);

// The edit field that a spin control of the plain input dialogs steps; 0 for a control that
// steps none.
int SpinEditFieldOf(int spinControlId);
// The spins of the plain input dialogs: the pair of the sender steps its field by 1 without
// limits. 1 when a pair took the notification.
int16_t SpinDialogField(EditFieldAccess& dialog, int scrollCode, int senderId);

inline constexpr size_t CursorStepCount = 8;

// The cursor step index a request selects: below 0 the last step, above the last the first.
uint16_t CursorStepIndex(int requested);

// The text of item n ("1" to "8") of the numbered list: " No.3   [     0.010]". An item number
// outside the table shows the first step.
std::string NumberedListItemText(int itemNumber, std::span<const double, CursorStepCount> steps);

} // namespace input
