#pragma once
// The switches every program answers before it opens a window, so that they work without a
// display: "--help" prints the usage and "--version" the version, and the program ends with 0.

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace platform {

struct ProgramDescription {
    std::string_view name;    // the program file's name
    std::string_view version; // the build's version
    std::string_view usage;   // what --help prints, ending with a newline
};

// The exit code when an argument asked for help or the version (its answer written to out);
// nullopt when the program is to run. arguments exclude the program name.
std::optional<int> AnswerInformationSwitches(std::span<const std::string_view> arguments,
                                             const ProgramDescription& program, std::ostream& out);

} // namespace platform
