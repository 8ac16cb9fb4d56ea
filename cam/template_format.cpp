/*
 * Parses printf-style templates and fills them with whole and real numbers. ParseConversion is the
 * one reader of conversions, shared by CheckTemplate, which turns the first problem into a
 * message, and by the CompiledTemplate constructor, which cuts the text into literal and
 * conversion pieces. AppendFilled then walks those pieces and formats the arguments in order.
 * Filling reports no errors: what cannot be filled appears as its own source text, so a caller who
 * wants a message has to run CheckTemplate first.
 */
#include "cam/template_format.h"
#include "platform/ascii_text.h"
#include "platform/fixed_real.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <variant>

namespace cam {
namespace {

using ParseResult = std::variant<TemplateConversion, std::string>;

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Reads a run of digits into value; false when it grows beyond the accepted field size.
bool ReadField(std::string_view text, size_t& i, int& value) {
    // Without any digit the value is 0 and the read succeeds, which is how "%.f" gets precision 0.
    value = 0;
    while (i < text.size() && platform::IsAsciiDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so a long run of digits stops early; i then still points at
        // the digit that went too far.
        if (value > MaxConversionField) {
            return false;
        }
        ++i;
    }
    return true;
}

// Flags may repeat and come in any order. As in the other readers, an empty result means success
// and a text is the reason for refusal.
std::optional<std::string> ReadFlags(std::string_view text, size_t& i,
                                     TemplateConversion& conversion) {
    for (; i < text.size(); ++i) {
        switch (text[i]) {
        case '-':
            conversion.left = true;
            break;
        case '+':
            conversion.plus = true;
            break;
        case ' ':
            conversion.space = true;
            break;
        case '0':
            // A leading zero is always taken as the flag, so "%05d" has the zero flag and width 5.
            conversion.zero = true;
            break;
        case '#':
            return "flag \"#\" is not supported";
        default:
            // The first character that is no flag ends the run and is left for the width.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReadWidthAndPrecision(std::string_view text, size_t& i,
                                                 TemplateConversion& conversion) {
    if (i < text.size() && text[i] == '*') {
        return "a width taken from the arguments (\"*\") is not supported";
    }
    if (i < text.size() && platform::IsAsciiDigit(text[i]) &&
        !ReadField(text, i, conversion.width)) {
        return "the width is too large";
    }
    // Without a point the precision keeps its initial value; the formatting code treats a negative
    // precision as not given.
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (i < text.size() && text[i] == '*') {
            return "a precision taken from the arguments (\"*\") is not supported";
        }
        if (!ReadField(text, i, conversion.precision)) {
            return "the precision is too large";
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReadLetter(std::string_view text, size_t& i,
                                      TemplateConversion& conversion) {
    bool longModifier = false;
    // One "l" is accepted and has no effect on the kind: "%ld" is read like "%d" and "%lf" like
    // "%f".
    if (i < text.size() && text[i] == 'l') {
        longModifier = true;
        ++i;
    }
    if (i >= text.size()) {
        return "the conversion is incomplete";
    }
    // Stepping past the letter before judging it lets the message for a refused conversion quote
    // the letter too.
    const char letter = text[i++];
    conversion.letter = letter;
    switch (letter) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        // A long is the 32-bit int of the machine files' home platform.
        conversion.kind = TemplateArgKind::Int;
        return std::nullopt;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        conversion.kind = TemplateArgKind::Real;
        return std::nullopt;
    // Reached only by a second "l", since the first was consumed above.
    case 'l':
        return "the length \"ll\" is not supported";
    case 'h':
    case 'L':
    case 'j':
    case 'z':
    case 't':
    case 'q':
        return std::string("the length \"") + letter + "\" is not supported";
    case 's':
    case 'n':
    case 'p':
    case 'c':
    case 'a':
    case 'A':
        return std::string("the conversion \"") + (longModifier ? "l" : "") + letter +
               "\" is not allowed";
    default:
        return "the conversion letter is unknown";
    }
}

// Reads the conversion that starts with the "%" at start.
// The end of a conversion refused before its letter was read: past the rest of its flags, width,
// precision and length, and past its letter, so that the message quotes all of it.
size_t RefusedConversionEnd(std::string_view text, size_t i) {
    // For "%*5d" the reader stops at "*"; skipping "*" and "5" and then one more character for the
    // letter makes the message quote the whole "%*5d".
    constexpr std::string_view Inner = "-+ #0123456789.*$hlLqjzt";
    while (i < text.size() && Inner.find(text[i]) != std::string_view::npos) {
        ++i;
    }
    return i < text.size() ? i + 1 : i;
}

// The start must be the position of a "%". The result holds either the conversion, whose length
// counts from that "%" through the letter, or the finished error message.
ParseResult ParseConversion(std::string_view text, size_t start) {
    TemplateConversion conversion;
    size_t i = start + 1;
    // Only a directly doubled sign is a literal percent; "% %" goes on as a conversion and fails
    // on its letter.
    if (i < text.size() && text[i] == '%') {
        conversion.literalPercent = true;
        conversion.length = 2;
        return conversion;
    }
    std::optional<std::string> error = ReadFlags(text, i, conversion);
    if (!error) {
        error = ReadWidthAndPrecision(text, i, conversion);
    }
    // A refusal in the flags, width or precision leaves i in mid-conversion, so the end has to be
    // searched for; ReadLetter moves i past the letter itself.
    if (error) {
        i = RefusedConversionEnd(text, i);
    } else {
        error = ReadLetter(text, i, conversion);
    }
    const std::string_view seen = text.substr(start, i - start);
    if (error) {
        return Quoted(seen) + ": " + *error;
    }
    conversion.length = i - start;
    return conversion;
}

// sign and body in a field of the conversion's width.
void AppendPadded(std::string& out, std::string_view sign, std::string_view body,
                  const TemplateConversion& conversion, bool zeroPad) {
    // With width 6, sign "-" and body "42", the three ways give "   -42", "-00042" and, aligned
    // left, "-42   ". Text wider than the field is not cut.
    const size_t used = sign.size() + body.size();
    const size_t width = conversion.width > 0 ? static_cast<size_t>(conversion.width) : 0;
    const size_t fill = width > used ? width - used : 0;
    if (fill > 0 && !conversion.left && !zeroPad) {
        out.append(fill, ' ');
    }
    out += sign;
    // Zeros go between sign and digits, which is why the two arrive separately.
    if (fill > 0 && !conversion.left && zeroPad) {
        out.append(fill, '0');
    }
    out += body;
    if (fill > 0 && conversion.left) {
        out.append(fill, ' ');
    }
}

// When both flags are given, plus wins over space, as in C.
std::string_view PositiveSign(const TemplateConversion& conversion) {
    return conversion.plus ? "+" : conversion.space ? " " : "";
}

void AppendInt(std::string& out, int value, const TemplateConversion& conversion) {
    const bool isSigned = conversion.letter == 'd' || conversion.letter == 'i';
    std::string_view sign;
    // The unsigned letters show the 32 bits of the value: -1 with "%x" gives ffffffff.
    unsigned long long magnitude = static_cast<uint32_t>(value);
    if (isSigned) {
        sign = value < 0 ? "-" : PositiveSign(conversion);
        // Widening before the negation gives the lowest int its magnitude, 2147483648, which does
        // not fit an int.
        magnitude = value < 0 ? 0ULL - static_cast<long long>(value) : value;
    }
    const int base = conversion.letter == 'o'                                 ? 8
                     : (conversion.letter == 'x' || conversion.letter == 'X') ? 16
                                                                              : 10;
    // Ample for 32-bit values; the longest case is octal with 11 digits.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
    std::string digits(buffer, result.ptr);
    if (conversion.letter == 'X') {
        std::transform(digits.begin(), digits.end(), digits.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    // As in C, the value 0 with precision 0 prints no digits, though sign and padding still
    // appear.
    if (conversion.precision == 0 && magnitude == 0) {
        digits.clear();
    } else if (conversion.precision > static_cast<int>(digits.size())) {
        // Precision is the least number of digits for whole numbers: "%.5d" turns 42 into 00042.
        digits.insert(0, static_cast<size_t>(conversion.precision) - digits.size(), '0');
    }
    // A given precision switches the zero flag off, so "%08.3d" pads 005 with five blanks.
    const bool zeroPad = conversion.zero && !conversion.left && conversion.precision < 0;
    AppendPadded(out, sign, digits, conversion, zeroPad);
}

// Room for the widest text of any real conversion: 309 integer digits, the point and the
// largest precision.
using RealBuffer = std::array<char, 512>;

std::string_view FormatBody(RealBuffer& buffer, double value, std::chars_format format,
                            int precision) {
    // Fixed notation goes through the platform's formatter up to its largest number of decimals;
    // more decimals and the other notations use to_chars.
    if (format == std::chars_format::fixed && precision <= platform::MaxFixedDecimals) {
        platform::FixedRealBuffer fixed;
        const std::string_view text = platform::FormatFixed(fixed, value, precision);
        // The text is copied into the caller's buffer because the local one ends with this block,
        // while the returned view must outlive the call.
        std::copy(text.begin(), text.end(), buffer.begin());
        return std::string_view(buffer.data(), text.size());
    }
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    return std::string_view(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
}

void AppendReal(std::string& out, double value, const TemplateConversion& conversion) {
    const char lower =
        static_cast<char>(std::tolower(static_cast<unsigned char>(conversion.letter)));
    const std::chars_format format = lower == 'f'   ? std::chars_format::fixed
                                     : lower == 'e' ? std::chars_format::scientific
                                                    : std::chars_format::general;
    // As in C, a real number without a given precision gets 6.
    const int precision = conversion.precision < 0 ? 6 : conversion.precision;
    RealBuffer buffer;
    std::string_view body = FormatBody(buffer, value, format, precision);
    std::string_view sign = PositiveSign(conversion);
    // The sign is read from the formatted text and not from the value, then split off so that zero
    // padding can go behind it: "%08.2f" of -3.14159 gives -0003.14.
    if (!body.empty() && body.front() == '-') {
        sign = "-";
        body.remove_prefix(1);
    }
    if (std::isupper(static_cast<unsigned char>(conversion.letter))) {
        // The body may start one character into the buffer once the minus is removed, so its
        // offset is worked out before changing the letters in place. This covers the exponent
        // letter as well as INF and NAN.
        const auto first = buffer.begin() + (body.data() - buffer.data());
        std::transform(first, first + static_cast<std::ptrdiff_t>(body.size()), first,
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    // Infinity and NaN are padded with blanks even under the zero flag. Unlike in AppendInt, a
    // precision does not cancel the flag.
    const bool zeroPad = conversion.zero && !conversion.left && std::isfinite(value);
    AppendPadded(out, sign, body, conversion, zeroPad);
}

} // namespace

std::optional<std::string> CheckTemplate(std::string_view text,
                                         std::span<const TemplateArgKind> kinds) {
    size_t argument = 0;
    // The position is moved past each conversion before the next search, so the second sign of
    // "%%" is not taken for a new start.
    for (size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i)) {
        ParseResult parsed = ParseConversion(text, i);
        if (const std::string* error = std::get_if<std::string>(&parsed)) {
            return *error;
        }
        const TemplateConversion& conversion = std::get<TemplateConversion>(parsed);
        const std::string_view seen = text.substr(i, conversion.length);
        i += conversion.length;
        if (conversion.literalPercent) {
            continue;
        }
        // Asking for more values than there are is an error, but a template that uses fewer
        // passes.
        if (argument >= kinds.size()) {
            return Quoted(seen) + ": the command receives " + std::to_string(kinds.size()) +
                   " value(s), the template asks for more";
        }
        // Values are matched by position. If the first kind is Int, the template "%f" is refused
        // with the text that value 1 is a whole number.
        if (kinds[argument] != conversion.kind) {
            const bool wantsInt = kinds[argument] == TemplateArgKind::Int;
            return Quoted(seen) + ": value " + std::to_string(argument + 1) + " is " +
                   (wantsInt ? "a whole number (%d)" : "a real number (%f)");
        }
        ++argument;
    }
    return std::nullopt;
}

CompiledTemplate::CompiledTemplate(std::string_view text) : m_text(text) {
    size_t i = 0;
    while (i < text.size()) {
        // When no "%" is left, npos is cut down to the text size, and the rest becomes the last
        // literal piece.
        const size_t percent = std::min(text.find('%', i), text.size());
        if (percent > i) {
            m_pieces.push_back({i, percent - i, std::nullopt});
        }
        if (percent == text.size()) {
            break;
        }
        ParseResult parsed = ParseConversion(text, percent);
        const TemplateConversion* conversion = std::get_if<TemplateConversion>(&parsed);
        if (conversion == nullptr || conversion->literalPercent) {
            // A refused conversion gives its "%" and its other characters as plain text.
            m_pieces.push_back({percent, 1, std::nullopt});
            // After a refused conversion the scan resumes right behind its "%", so "%s mm" yields
            // the pieces "%" and "s mm". For "%%" both signs are skipped and one is output.
            i = percent + (conversion == nullptr ? 1 : conversion->length);
            continue;
        }
        // The position is kept beside the parsed conversion so that AppendFilled can put out the
        // source text when no argument fits.
        m_pieces.push_back({percent, conversion->length, *conversion});
        i = percent + conversion->length;
    }
}

void CompiledTemplate::AppendFilled(std::string& out, std::span<const TemplateArg> args,
                                    RealValueRule rule) const {
    size_t argument = 0;
    for (const Piece& piece : m_pieces) {
        const std::optional<TemplateConversion>& conversion = piece.conversion;
        // A conversion of the wrong kind does not use up the argument: with the single whole
        // number 5, "%f %d" becomes "%f 5".
        if (!conversion || argument >= args.size() || args[argument].kind != conversion->kind) {
            out.append(m_text, piece.start, piece.length);
            continue;
        }
        const TemplateArg& arg = args[argument++];
        if (conversion->kind == TemplateArgKind::Int) {
            AppendInt(out, arg.intValue, *conversion);
        } else {
            // The optional rule may replace a real value according to its conversion before
            // formatting; whole numbers do not pass through it.
            const double value = rule ? rule(arg.realValue, *conversion) : arg.realValue;
            AppendReal(out, value, *conversion);
        }
    }
}

// Parses the template anew on each call; for repeated filling, one CompiledTemplate can be kept
// and AppendFilled called on it.
std::string FormatTemplate(std::string_view text, std::span<const TemplateArg> args,
                           RealValueRule rule) {
    std::string out;
    CompiledTemplate(text).AppendFilled(out, args, rule);
    return out;
}

} // namespace cam
