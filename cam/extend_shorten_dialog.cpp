/*
 * Turns the dialog's amount into text and back, replacing the held value only when the typed text
 * gives a finite number.
 */
#include "cam/extend_shorten_dialog.h"

#include <cmath>
#include <optional>

#include "platform/number_text.h"

namespace cam {

std::string CExtendShortenDialog::AmountText() const {
    return platform::FormatRealShortest(m_values.amount);
}

bool CExtendShortenDialog::Accept(std::string_view amountText) {
    const std::optional<double> amount = platform::ParseReal(amountText);
    // Infinity and NaN are refused like unreadable text.
    if (!amount || !std::isfinite(*amount)) {
        return false;
    }
    m_values.amount = *amount;
    return true;
}

} // namespace cam
