#include "exchange/simple/gerber_macro.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/shell/text_to_number.h"
#include "platform/number_text.h"

namespace exchange {
namespace {

// Operator codes of the calculator, in the order of their binding: a reduction with level L
// applies every stacked operator whose code is not above L.
constexpr int OpDivide = 0;
constexpr int OpMultiply = 1;
constexpr int OpSubtract = 2;
constexpr int OpAdd = 3;
constexpr int OpBracket = 4;
// Reduction levels beyond the operators: a closing bracket, and the end of the expression.
constexpr int LevelCloseBracket = 4;
constexpr int LevelEnd = 5;

// Decimals of "%lf", the form in which a value enters the expression text.
constexpr int VariableDecimals = 6;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsCalculatorChar(char c) {
    static constexpr std::string_view Allowed = "0123456789()[]{}.=+-*/";
    return Allowed.find(c) != std::string_view::npos;
}

bool IsBadExpressionText(std::string_view text) {
    for (char c : text) {
        if (!IsCalculatorChar(c)) {
            return true;
        }
    }
    return !text.empty() && text.front() == '=';
}

class Calculator {
public:
    // False for a malformed text.
    bool Run(std::string_view text, double& result) {
        bool expectOperand = true;
        size_t i = 0;
        while (i < text.size()) {
            char c = text[i];
            if (expectOperand) {
                if (c == '(' || c == '[' || c == '{') {
                    m_operators.push_back(OpBracket);
                    ++i;
                } else if (ReadNumber(text, i)) {
                    expectOperand = false;
                } else {
                    return false;
                }
                continue;
            }
            ++i;
            if (!TakeOperator(c, expectOperand)) {
                return false;
            }
        }
        // Every pending operator is applied at the end, so that precedence holds without "=".
        if (expectOperand || !Reduce(LevelEnd) || m_values.size() != 1 || !m_operators.empty()) {
            return false;
        }
        result = m_values.front();
        return std::isfinite(result);
    }

private:
    bool TakeOperator(char c, bool& expectOperand) {
        switch (c) {
        case '*':
        case '/':
            expectOperand = true;
            return Push(OpMultiply, c == '*' ? OpMultiply : OpDivide);
        case '+':
        case '-':
            expectOperand = true;
            return Push(OpAdd, c == '+' ? OpAdd : OpSubtract);
        case ')':
        case ']':
        case '}':
            return !m_operators.empty() && Reduce(LevelCloseBracket);
        case '=':
            return !m_operators.empty() && Reduce(LevelEnd);
        default:
            return false;
        }
    }

    bool Push(int level, int op) {
        if (!Reduce(level)) {
            return false;
        }
        m_operators.push_back(op);
        return true;
    }

    // An optional sign, then digits and points (the first point starts the decimals, further
    // ones are passed over); at least one digit.
    bool ReadNumber(std::string_view text, size_t& i) {
        bool negative = text[i] == '-';
        if (text[i] == '+' || text[i] == '-') {
            ++i;
        }
        double value = 0;
        double scale = 0;
        bool digits = false;
        for (; i < text.size() && (IsDigit(text[i]) || text[i] == '.'); ++i) {
            if (text[i] == '.') {
                scale = scale == 0 ? 0.1 : scale;
                continue;
            }
            digits = true;
            int d = text[i] - '0';
            if (scale == 0) {
                value = value * 10 + d;
            } else {
                value += d * scale;
                scale /= 10;
            }
        }
        m_values.push_back(negative ? -value : value);
        return digits;
    }

    bool Apply(int op) {
        double b = m_values.back();
        m_values.pop_back();
        double& a = m_values.back();
        switch (op) {
        case OpDivide:
            if (b == 0) {
                return false;
            }
            a /= b;
            return true;
        case OpMultiply:
            a *= b;
            return true;
        case OpSubtract:
            a -= b;
            return true;
        default:
            a += b;
            return true;
        }
    }

    bool Reduce(int level) {
        while (!m_operators.empty()) {
            int top = m_operators.back();
            if (level < top || m_values.size() < 2) {
                break;
            }
            if (top == OpBracket) {
                if (level == LevelEnd) {
                    return false;
                }
                m_operators.pop_back();
                return true;
            }
            m_operators.pop_back();
            if (!Apply(top)) {
                return false;
            }
        }
        if (level == LevelCloseBracket && m_values.size() == 1 && !m_operators.empty() &&
            m_operators.back() == OpBracket) {
            m_operators.pop_back();
        }
        return true;
    }

    std::vector<int> m_operators;
    std::vector<double> m_values;
};

// The digits after a "$" as a variable number (saturating); i is left behind them.
int ReadVariableNumber(std::string_view field, size_t& i) {
    long long number = 0;
    for (; i < field.size() && IsDigit(field[i]); ++i) {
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
    if (text.empty() || IsBadExpressionText(text)) {
        return {0, false};
    }
    double result = 0;
    if (Calculator().Run(text, result)) {
        return {result, false};
    }
    text.pop_back();
    return {shell::TextToReal(text), true};
}

} // namespace exchange
