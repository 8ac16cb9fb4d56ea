#pragma once
// Aperture macros of Gerber files: a macro is a name and its statements in order, variable
// assignments ("$3=$1x0.5") and primitives (a code and its fields); a field and an assigned
// expression are arithmetic over the values that the aperture using the macro gives ("$1" to
// "$10"; "x" and "X" multiply), with the assignments made in their order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// An assignment ("$n=expression") or a primitive (its code and the fields after the code).
struct CGerberMacroStatement {
    size_t variable = 0; // n of "$n", from 1, for an assignment; 0 for a primitive
    std::string expression;
    int32_t primitiveCode = 0;
    std::vector<std::string> fields;
};

struct CGerberMacro {
    std::string name;
    std::vector<CGerberMacroStatement> statements;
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

// Makes an assignment to the values: one to a variable beyond the values given extends them (the
// ones between are 0); one beyond the tenth is passed over. malformed when the expression was.
void AssignMacroVariable(const CGerberMacroStatement& assignment, std::vector<double>& values,
                         bool& malformed);

} // namespace exchange
