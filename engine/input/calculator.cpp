/*
 * Evaluates an arithmetic expression in one pass over the text with two stacks, one for values and
 * one for operators. Run alternates between expecting an operand and expecting an operator; an
 * arriving operator first applies the stacked ones that bind at least as tightly, then is pushed
 * itself. EvaluateFieldText filters the text of a field and hands it to EvaluateExpression, which
 * writes the result back or reports the error.
 */
#include "engine/input/calculator.h"

#include <cmath>
#include <vector>

#include "engine/input/dialog_messages.h"
#include "engine/input/dialog_numbers.h"
#include "platform/ascii_text.h"

namespace input {
namespace {

// Operator codes, in the order of their binding: a reduction with level L applies every stacked
// operator whose code is not above L.
constexpr int OpDivide = 0;
constexpr int OpMultiply = 1;
constexpr int OpSubtract = 2;
constexpr int OpAdd = 3;
constexpr int OpBracket = 4;
// Reduction levels beyond the operators: a closing bracket, and "=".
constexpr int LevelCloseBracket = 4;
constexpr int LevelEnd = 5;

// One instance evaluates one expression: Run does not clear the stacks first.
class Calculator {
public:
    bool Run(std::string_view text, double& result) {
        bool expectOperand = true;
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            // An opening bracket leaves the state unchanged, so a number or a further bracket must
            // follow. A sign here belongs to the number: 2*-3 gives -6, while -(2) is malformed.
            if (expectOperand) {
                if (c == '(' || c == '[' || c == '{') {
                    if (!PushOperator(OpBracket)) {
                        return false;
                    }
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
        // An empty text or one ending in an operator still expects an operand and fails here. One
        // value and no operator may remain, which also rejects an open bracket, as in (3.
        if (expectOperand || !Reduce(LevelEnd) || m_values.size() != 1 || !m_operators.empty()) {
            return false;
        }
        result = m_values.front();
        return std::isfinite(result);
    }

private:
    // Reducing before the push makes operators of equal binding run from left to right: in 8-2-1
    // the second minus first turns 8-2 into 6, giving 5. In 2+3*4 the star leaves the plus
    // stacked, so 3*4 is applied first and the result is 14.
    bool TakeOperator(char c, bool& expectOperand) {
        switch (c) {
        case '*':
        case '/':
            expectOperand = true;
            return Reduce(OpMultiply) && PushOperator(c == '*' ? OpMultiply : OpDivide);
        case '+':
        case '-':
            expectOperand = true;
            return Reduce(OpAdd) && PushOperator(c == '+' ? OpAdd : OpSubtract);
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

    bool PushOperator(int op) {
        if (m_operators.size() >= MaxCalculatorStackDepth) {
            return false;
        }
        m_operators.push_back(op);
        return true;
    }

    // An optional sign, then digits and points (the first point starts the decimals, further
    // ones are passed over); at least one digit.
    bool ReadNumber(std::string_view text, size_t& i) {
        const bool negative = text[i] == '-';
        if (text[i] == '+' || text[i] == '-') {
            ++i;
        }
        double value = 0;
        double scale = 0;
        bool digits = false;
        for (; i < text.size() && (platform::IsAsciiDigit(text[i]) || text[i] == '.'); ++i) {
            if (text[i] == '.') {
                // A scale of 0 means no point so far. In 1.25 the point sets 0.1, so the 2 adds
                // 0.2 and leaves 0.01 for the 5; in 1.2.5 the second point keeps 0.01 and the
                // value is the same.
                scale = scale == 0 ? 0.1 : scale;
                continue;
            }
            digits = true;
            const int d = text[i] - '0';
            if (scale == 0) {
                value = value * 10 + d;
            } else {
                value += d * scale;
                scale /= 10;
            }
        }
        if (!digits || m_values.size() >= MaxCalculatorStackDepth) {
            return false;
        }
        m_values.push_back(negative ? -value : value);
        return true;
    }

    // Needs two values on the stack, which Reduce checks. The top one is the right operand; the
    // result replaces the left one in place.
    bool Apply(int op) {
        const double b = m_values.back();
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

    // False means a failed division or a bracket left open; stopping at an operator that binds
    // more loosely is a success.
    bool Reduce(int level) {
        while (!m_operators.empty()) {
            const int top = m_operators.back();
            if (level < top || m_values.size() < 2) {
                break;
            }
            if (top == OpBracket) {
                if (level == LevelEnd) {
                    return false; // a bracket left open
                }
                m_operators.pop_back();
                return true;
            }
            m_operators.pop_back();
            if (!Apply(top)) {
                return false;
            }
        }
        // With a single value the loop stops before reaching a bracket that opens the expression,
        // so it is removed here: (2+3) has come down to the value 5 and that bracket.
        if (level == LevelCloseBracket && m_values.size() == 1 && !m_operators.empty() &&
            m_operators.back() == OpBracket) {
            m_operators.pop_back();
        }
        return true;
    }

    std::vector<int> m_operators;
    std::vector<double> m_values;
};

} // namespace

bool IsBadExpressionText(std::string_view text) {
    static constexpr std::string_view Allowed = "0123456789()[]{}.=+-*/";
    for (const char c : text) {
        if (Allowed.find(c) == std::string_view::npos) {
            return true;
        }
    }
    return !text.empty() && text.front() == '=';
}

bool CalculateExpression(std::string_view text, double& result) {
    return Calculator().Run(text, result);
}

int EvaluateExpression(std::string& text, MessageBoxes& boxes) {
    double result = 0;
    if (CalculateExpression(text, result)) {
        text = FormatNumberFit(result);
        return 0;
    }
    // For a field this character is the "=", so the user can go on from the text before it: 2+=
    // becomes 2+.
    if (!text.empty()) {
        text.pop_back();
    }
    ShowExpressionError(boxes);
    return 1;
}

bool EvaluateFieldText(std::string& text, MessageBoxes& boxes) {
    if (text.empty() || text.back() != '=') {
        return false;
    }
    if (IsBadExpressionText(text)) {
        ShowExpressionError(boxes);
        return false;
    }
    // The return value is not needed: the text is rewritten on success and on failure alike.
    EvaluateExpression(text, boxes);
    return true;
}

} // namespace input
