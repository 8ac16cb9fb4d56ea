#pragma once
// The calculator of numeric fields: + - * / with the usual precedence and the brackets ( [ {,
// over numbers of digits and points with an optional sign. A field's text ends in "=" when the
// user asks for the result; the Gerber reader's macro fields use the same arithmetic without it.

#include <cstddef>
#include <string>
#include <string_view>

namespace input {

class MessageBoxes;

// Operators and values waiting on the calculator's stacks; an expression that nests or chains
// deeper is malformed.
constexpr size_t MaxCalculatorStackDepth = 128;

// True when the text holds a character that no expression holds, or begins with "=".
bool IsBadExpressionText(std::string_view text);

// The value of the expression; false for a malformed one (also a division by zero, a lone number
// followed by "=" and a result that is not finite). Operators still pending at the end of the
// text are applied, so an "=" at the end is optional.
bool CalculateExpression(std::string_view text, double& result);

// Replaces the text by its value (FormatNumberFit) and gives 0; for a malformed expression shows
// the calculator's error box, removes the text's last character and gives 1.
int EvaluateExpression(std::string& text, MessageBoxes& boxes);

// What a numeric field does on every change of its text: nothing unless the text ends with "=";
// a text with characters no expression holds shows the error box and stays; otherwise the text
// is evaluated in place. True when the text was rewritten.
bool EvaluateFieldText(std::string& text, MessageBoxes& boxes);

} // namespace input
