#pragma once
// Command templates come from the machine file, which anyone can edit, so they are never handed
// to the C library's printf. A template is checked once, when its machine is loaded, against the
// arguments its slot receives, and filled here with printf's rules for the conversions it may
// hold: %d %i %u %o %x %X for int arguments, %f %F %e %E %g %G (also with "l") for doubles,
// flags "-+ 0", a width and a precision, and "%%". Numbers never follow the user's locale.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cam {

enum class TemplateArgKind { Int, Real };

struct TemplateArg {
    TemplateArgKind kind = TemplateArgKind::Real;
    int intValue = 0;
    double realValue = 0;
};

constexpr TemplateArg IntArg(int value) {
    return {TemplateArgKind::Int, value, 0};
}
constexpr TemplateArg RealArg(double value) {
    return {TemplateArgKind::Real, 0, value};
}

// Width and precision above this are refused: no template slot holds a longer text.
constexpr int MaxConversionField = 127;

// One conversion of a template as printf reads it.
struct TemplateConversion {
    bool literalPercent = false; // "%%"
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    int width = -1;
    int precision = -1; // -1: none written
    char letter = 0;
    TemplateArgKind kind = TemplateArgKind::Real;
    size_t length = 0; // characters of the template it takes, "%" included
};

// What a caller may do to a real value before the conversion it fills writes it.
using RealValueRule = double (*)(double value, const TemplateConversion& conversion);

// Why the template cannot take arguments of these kinds, or nullopt when it can: every
// conversion must be one of the accepted ones and match the argument at its place; a template
// may use fewer arguments than it is given, never more.
std::optional<std::string> CheckTemplate(std::string_view text,
                                         std::span<const TemplateArgKind> kinds);

// A template read once, to be filled many times: its runs of plain text and its conversions in
// order. A machine writes the same few templates for every element of a path.
class CompiledTemplate {
public:
    explicit CompiledTemplate(std::string_view text);

    // As FormatTemplate on the template's text, appended to out.
    void AppendFilled(std::string& out, std::span<const TemplateArg> args,
                      RealValueRule rule) const;

private:
    // A run of the text [start, start + length): plain text, or a conversion when it has one.
    struct Piece {
        size_t start = 0;
        size_t length = 0;
        std::optional<TemplateConversion> conversion;
    };

    std::string m_text;
    std::vector<Piece> m_pieces;
};

// The template filled with the arguments ("%%" gives one "%"). A conversion that CheckTemplate
// would refuse, or that has no argument of its kind, is copied as it stands. Each real value
// passes through rule, when one is given, before it is written.
std::string FormatTemplate(std::string_view text, std::span<const TemplateArg> args,
                           RealValueRule rule = nullptr);

} // namespace cam
