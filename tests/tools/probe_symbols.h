#pragma once
// The symbol library road of the probe: listing a library's slots, dumping one symbol's drawing,
// and registering a drawing as a symbol.

#include <filesystem>
#include <optional>
#include <ostream>

#include "tests/tools/probe_formats.h"

namespace probe {

// One line per occupied slot (number, name, dates, entry length), or with slot the symbol opened
// as a drawing and dumped. 0 or the module's error code.
int DumpSymbolLibrary(ProbeSession& session, std::ostream& out, const std::filesystem::path& path,
                      std::optional<int> slot);

// Registers the session's drawing as the symbol of "--symbol" (the paper as the window, the base
// point at 0, 0): into the slot that holds the name, else into the first empty one.
int WriteSymbolLibrary(ProbeSession& session, const std::filesystem::path& out,
                       const std::filesystem::path& in, const ProbeOptions& options);

} // namespace probe
