#pragma once
// The viewer's command line: an optional file to open and the switch "/PCB", which makes the
// projection arrangement a single maximised view. On Linux an argument that starts with a slash
// is usually a path, so only the exact switch texts count as switches.

#include <span>
#include <string>

namespace viewer {

struct ViewerCommandLine {
    std::string fileToOpen; // empty: the program starts without a document
    bool pcb = false;
};

// The arguments without the program name. "/PCB" sets the flag only as an argument of its own;
// the embedding and automation switches of the main program are passed over (the viewer is no
// server); the first other argument is the file.
ViewerCommandLine ParseViewerCommandLine(std::span<const std::string> arguments);

} // namespace viewer
