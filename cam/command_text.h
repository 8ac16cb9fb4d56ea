#pragma once
// How a machine's command template becomes the text of one command. Templates are filled by the
// validating formatter (never by the C library's printf) with two rules every machine gets: a
// value written without decimals rounds halves away from zero, and a value that would be written
// as a negative zero ("-0", "-0.000") is written without its sign.

#include <span>
#include <string>
#include <string_view>

#include "cam/template_format.h"

namespace cam {

// The template filled with the arguments; "%%" gives one "%".
std::string FillCommand(std::string_view text, std::span<const TemplateArg> args);

// The text as the work file stores a command that is not raw: each "%%" becomes one "%".
std::string CollapsePercentSigns(std::string_view text);

// True when the text holds a conversion other than "%%": sent unfilled, it would reach the
// machine as a conversion instead of a value.
bool HasConversion(std::string_view text);

} // namespace cam
