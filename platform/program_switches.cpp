/*
 * Goes through the arguments in order and answers the first help or version switch it meets,
 * passing over other arguments without judging them.
 */
#include "platform/program_switches.h"

namespace platform {

std::optional<int> AnswerInformationSwitches(std::span<const std::string_view> arguments,
                                             const ProgramDescription& program, std::ostream& out) {
    // With "--version --help" only the version is printed, since the first match returns.
    for (std::string_view argument : arguments) {
        if (argument == "--") {
            break; // what follows are names, even when they look like switches
        }
        if (argument == "--help" || argument == "-h") {
            out << program.usage;
            return 0;
        }
        if (argument == "--version") {
            out << program.name << ' ' << program.version << '\n';
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace platform
