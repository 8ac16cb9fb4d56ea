#pragma once
// Aperture macros of Gerber files: a macro is a name, the code of its first primitive and the
// primitive's fields, and a field is an arithmetic expression over the values that the aperture
// using the macro gives ("$1" to "$10"; "x" and "X" multiply).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

struct CGerberMacro {
    std::string name;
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

} // namespace exchange
