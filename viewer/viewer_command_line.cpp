/*
 * Sorts the program's arguments in one pass: the exact text "/PCB" sets a flag, server switches
 * are dropped, and the first argument left over becomes the file to open.
 */
#include "viewer/viewer_command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace viewer {
namespace {

constexpr std::array<std::string_view, 4> ServerSwitches = {"-Embedding", "/Embedding",
                                                            "-Automation", "/Automation"};

bool IsServerSwitch(std::string_view argument) {
    for (std::string_view name : ServerSwitches) {
        // The lengths must agree first, because std::equal reads as many characters from the name
        // as the argument has.
        if (argument.size() == name.size() &&
            std::equal(argument.begin(), argument.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return true;
        }
    }
    return false;
}

} // namespace

ViewerCommandLine ParseViewerCommandLine(std::span<const std::string> arguments) {
    ViewerCommandLine commandLine;
    for (const std::string& argument : arguments) {
        if (argument == "/PCB") {
            commandLine.pcb = true;
        } else if (!IsServerSwitch(argument) && commandLine.fileToOpen.empty()) {
            // Later file arguments are ignored. The test for "/PCB" is case-sensitive, so "/pcb"
            // would land here as a file.
            commandLine.fileToOpen = argument;
        }
    }
    return commandLine;
}

} // namespace viewer
