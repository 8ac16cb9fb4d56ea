#pragma once
// Aperture macros of Gerber files: a macro is a name, the variable assignments before its first
// primitive ("$3=$1x0.5"), the code of that primitive and the primitive's fields; a field and an
// assigned expression are arithmetic over the values that the aperture using the macro gives
// ("$1" to "$10"; "x" and "X" multiply), with the assignments made in their order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

struct CGerberMacroAssignment {
    size_t variable = 0; // n of "$n", from 1
    std::string expression;
};

struct CGerberMacro {
    std::string name;
    std::vector<CGerberMacroAssignment> assignments;
    int32_t primitiveCode = 0; // 0 when absent
    std::vector<std::string> fields;
};

// Values a field can refer to.
constexpr size_t MacroVariableCount = 10;
// Longest expression text a field may expand to; a longer one is malformed.
constexpr size_t MaxMacroExpressionChars = 1024;

struct MacroFieldValue {
    double value = 0;
    bool malformed = false; // the expression could not be evaluated; the user is told once
};

// The value of a field, worked out by the calculator of the number fields: + - * / with the usual
// precedence and the brackets ( [ {. 0 for an empty field and for a field holding characters that
// are not part of an arithmetic expression. A malformed expression (also a division by zero)
// takes the leading number of its text without the last character, as the calculator leaves it.
MacroFieldValue EvaluateMacroExpression(std::string_view field, std::span<const double> values);

// The aperture's values with the macro's assignments made in order: an assignment to a variable
// beyond the values given extends them (the ones between are 0); one beyond the tenth is passed
// over. malformed when any assigned expression was.
std::vector<double> AssignMacroVariables(const CGerberMacro& macro, std::span<const double> values,
                                         bool& malformed);

} // namespace exchange
