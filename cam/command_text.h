#pragma once
// How a machine's command template becomes the text of one command. Templates are filled by the
// validating formatter (never by the C library's printf) with two rules every machine gets: a
// value written without decimals rounds halves away from zero, and a value that would be written
// as a negative zero ("-0", "-0.000") is written without its sign.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cam/template_format.h"

namespace cam {

// The template filled with the arguments; "%%" gives one "%".
std::string FillCommand(std::string_view text, std::span<const TemplateArg> args);

// The templates of the machine of one output run, each read the first time it is filled and then
// kept: the run fills the same few templates, fields of its machine, for every element of the
// path. They are found by where their text lies, and the text is compared before a kept form
// is used.
class CommandTemplates {
public:
    // As FillCommand; the text stays valid until the next fill.
    std::string_view Fill(std::string_view text, std::span<const TemplateArg> args);

private:
    struct Kept {
        std::string text;
        CompiledTemplate compiled;
    };

    std::unordered_map<const char*, Kept> m_kept;
    std::string m_filled;
};

// The text as the work file stores a command that is not raw: each "%%" becomes one "%".
std::string CollapsePercentSigns(std::string_view text);

// True when the text holds a conversion other than "%%": sent unfilled, it would reach the
// machine as a conversion instead of a value.
bool HasConversion(std::string_view text);

} // namespace cam
