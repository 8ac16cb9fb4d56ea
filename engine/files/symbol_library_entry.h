#pragma once
// Building one symbol entry of a library from the current drawing: the elements that the
// element search finds in the symbol's window, measured around the base point, drawn into the
// entry's icon and written as packed records behind the entry's head.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/symbol_library.h"

namespace files {

struct SymbolDates {
    std::string created; // "%m/%d/%y %H:%M:%S"
    std::string updated;
};
SymbolDates SymbolDatesNow();

struct SymbolEntryParts {
    std::string name; // code page 932
    std::string created;
    std::string updated;
};

// The whole entry, head and records; nullopt when the drawing holds an element that has no
// place in a symbol or no element list is ready. Refreshes the header's layer and pen bits and
// frees unused face slots as a drawing save does.
std::optional<std::vector<uint8_t>> BuildSymbolEntry(const SymbolEntryParts& parts,
                                                     const SymbolSource& source);

} // namespace files
