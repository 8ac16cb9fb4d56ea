#pragma once
// The items the thumbnail grids show: the files of a folder that pass the program-wide file-type
// filter, and the used slots of a symbol library.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// The filter of the graphic-list browser: upper-case extensions without dot, separated by ";"
// ("DWG;DXF"), or "*.*" for every file and folder. The command that opens the browser sets it.
std::string& FileTypeExtensionBuffer();

constexpr std::string_view AllFilesFilter = "*.*";

// True when the folder entry name is listed under the filter: every entry for "*.*"; otherwise
// only files whose extension equals one of the filter's without regard to case.
bool ItemPassesFilter(std::string_view name, bool isFolder, std::string_view filter);

// One used slot of a symbol library as the symbol lists show it: the slot and its name (code page
// 932, trailing blanks cut). The lists keep the slot of every name, so that a library with empty
// slots between used ones shows, opens and overwrites the symbol that bears the name.
struct SymbolListEntry {
    int slot = 0;
    std::string name;
};

// The used slots of the library in slot order: a slot counts when its entry offset is not 0, and
// its 13-byte name field is read there. True when all 200 index entries were read; false when the
// library cannot be opened, or its index or a name ends early, with the names read before kept.
bool ListSymbolNames(const std::filesystem::path& libraryPath,
                     std::vector<SymbolListEntry>& entries);

// The number of used slots of the library: a slot counts when its entry offset is not 0 and the
// entry's 13-byte name can be read there. 0 when the library cannot be opened or ends before its
// 200 slots.
int CountSymbolSlots(const std::filesystem::path& libraryPath);
// The slot's name with its trailing blanks cut; false (name empty) when it cannot be read.
bool ReadSymbolSlotName(const std::filesystem::path& libraryPath, int slot, std::string& name);

} // namespace files
