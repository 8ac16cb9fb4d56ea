#include "exchange/gerber/gerber_macro.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/input/calculator.h"
#include "platform/ascii_text.h"
#include "platform/number_text.h"
#include "platform/text_to_number.h"

namespace exchange {
namespace {

// Decimals of "%lf", the form in which a value enters the expression text.
constexpr int VariableDecimals = 6;

// The digits after a "$" as a variable number (saturating); i is left behind them.
int ReadVariableNumber(std::string_view field, size_t& i) {
    long long number = 0;
    for (; i < field.size() && platform::IsAsciiDigit(field[i]); ++i) {
        number = std::min<long long>(number * 10 + (field[i] - '0'), INT_MAX);
    }
    return static_cast<int>(number);
}

// The field with its variables replaced by their values and "x" by "*"; false when the text
// would grow beyond its limit.
bool ExpandField(std::string_view field, std::span<const double> values, std::string& text) {
    for (size_t i = 0; i < field.size();) {
        char c = field[i++];
        if (c == '$') {
            size_t digitsStart = i;
            int k = ReadVariableNumber(field, i);
            if (i > digitsStart && k >= 1) {
                // Variables beyond the values given, and beyond the tenth, have the value 0.
                size_t index = static_cast<size_t>(k - 1);
                bool given = index < MacroVariableCount && index < values.size();
                text += platform::FormatRealFixed(given ? values[index] : 0.0, VariableDecimals);
            }
        } else {
            text.push_back(c == 'X' || c == 'x' ? '*' : c);
        }
        if (text.size() > MaxMacroExpressionChars) {
            return false;
        }
    }
    return true;
}

} // namespace

MacroFieldValue EvaluateMacroExpression(std::string_view field, std::span<const double> values) {
    std::string text;
    if (!ExpandField(field, values, text)) {
        return {0, true};
    }
    if (text.empty() || input::IsBadExpressionText(text)) {
        return {0, false};
    }
    double result = 0;
    if (input::CalculateExpression(text, result)) {
        return {result, false};
    }
    text.pop_back();
    return {platform::TextToReal(text), true};
}

void AssignMacroVariable(const CGerberMacroStatement& assignment, std::vector<double>& values,
                         bool& malformed) {
    if (assignment.variable < 1 || assignment.variable > MacroVariableCount) {
        return;
    }
    const MacroFieldValue result = EvaluateMacroExpression(assignment.expression, values);
    malformed = malformed || result.malformed;
    if (values.size() < assignment.variable) {
        values.resize(assignment.variable, 0.0);
    }
    values[assignment.variable - 1] = result.value;
}

} // namespace exchange
