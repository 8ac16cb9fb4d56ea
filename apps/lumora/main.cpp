#include <iostream>
#include <string_view>
#include <vector>

#include "platform/program_switches.h"

namespace {

constexpr platform::ProgramDescription Lumora{
    "lumora", CORVEX_VERSION,
    "Usage: lumora [/PCB] [FILE]\n"
    "The tool-path viewer that corvex starts on its preview file. This version cannot show\n"
    "files yet.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"};

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string_view> switches(argv + 1, argv + argc);
    if (const std::optional<int> answered =
            platform::AnswerInformationSwitches(switches, Lumora, std::cout)) {
        return *answered;
    }
    // Ending with success would tell corvex and the user that the file was shown.
    std::cerr << "lumora: this version cannot show files yet\n";
    return 1;
}
