/*
 * Decides what the thumbnail grids list: folder entries by an extension filter, and library slots
 * by reading the library file's index directly. The library functions open the file afresh on each
 * call and share one path: a slot number leads to a little-endian entry offset, 0 marks an unused
 * slot, and another value is where the name field is read. The filter text lives in one
 * program-wide buffer, but ItemPassesFilter works just on the filter it is handed.
 */
#include "engine/files/thumbnail_grid_items.h"

#include <array>
#include <fstream>
#include <optional>
#include <span>

#include "engine/files/path_helpers.h"
#include "engine/files/symbol_library.h"
#include "platform/byte_order.h"

namespace files {

namespace {

bool ReadAt(std::ifstream& file, uint64_t offset, std::span<uint8_t> out) {
    // A short read leaves the stream failed, and seekg does nothing on a failed stream, so the
    // state is cleared first; one unreadable name then does not spoil the slots after it.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return file.gcount() == static_cast<std::streamsize>(out.size());
}

// The entry offset of a slot; nullopt when the index cannot be read there.
std::optional<uint32_t> SlotOffset(std::ifstream& file, int slot) {
    std::array<uint8_t, 4> bytes{};
    if (!ReadAt(file, static_cast<uint64_t>(slot) * SymbolSlotBytes, bytes)) {
        return std::nullopt;
    }
    return platform::LoadLe32(bytes.data());
}

bool ReadSlotName(std::ifstream& file, uint32_t offset, std::string& name) {
    std::array<uint8_t, SymbolNameFieldBytes> field{};
    if (!ReadAt(file, offset, field)) {
        return false;
    }
    name.assign(field.begin(), field.begin() + SymbolNameChars);
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    // For an all-blank name find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // name is erased; the slot still counts as read.
    name.erase(name.find_last_not_of(' ') + 1);
    return true;
}

} // namespace

namespace {

constexpr char FilterSeparator = ';';

} // namespace

std::string& FileTypeExtensionBuffer() {
    static std::string buffer(AllFilesFilter);
    return buffer;
}

bool ItemPassesFilter(std::string_view name, bool isFolder, std::string_view filter) {
    if (filter == AllFilesFilter) {
        return true;
    }
    if (isFolder) {
        return false;
    }
    const std::string extension = GetUpperExtension(name);
    // "DWG;DXF" gives start 0, end 3, then start 4, end 7; start 8 is past the size 7 and ends the
    // loop. Each piece gets a dot so that GetUpperExtension sees it as the end of a file name.
    for (size_t start = 0; start <= filter.size();) {
        const size_t end = std::min(filter.find(FilterSeparator, start), filter.size());
        if (extension == GetUpperExtension("." + std::string(filter.substr(start, end - start)))) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool ListSymbolNames(const std::filesystem::path& libraryPath,
                     std::vector<SymbolListEntry>& entries) {
    entries.clear();
    std::ifstream file(libraryPath, std::ios::binary);
    if (!file) {
        return false;
    }
    std::string name;
    for (int slot = 0; slot < SymbolSlotCount; ++slot) {
        const std::optional<uint32_t> offset = SlotOffset(file, slot);
        if (!offset) {
            return false;
        }
        if (*offset == 0) {
            continue;
        }
        if (!ReadSlotName(file, *offset, name)) {
            return false;
        }
        entries.push_back({slot, name});
    }
    return true;
}

int CountSymbolSlots(const std::filesystem::path& libraryPath) {
    std::ifstream file(libraryPath, std::ios::binary);
    if (!file) {
        return 0;
    }
    int count = 0;
    std::string name;
    for (int slot = 0; slot < SymbolSlotCount; ++slot) {
        const std::optional<uint32_t> offset = SlotOffset(file, slot);
        if (!offset) {
            return 0;
        }
        // An unreadable name only leaves its slot uncounted, while ListSymbolNames stops there
        // with false.
        if (*offset != 0 && ReadSlotName(file, *offset, name)) {
            ++count;
        }
    }
    return count;
}

bool ReadSymbolSlotName(const std::filesystem::path& libraryPath, int slot, std::string& name) {
    name.clear();
    if (slot < 0 || slot >= SymbolSlotCount) {
        return false;
    }
    std::ifstream file(libraryPath, std::ios::binary);
    const std::optional<uint32_t> offset = file ? SlotOffset(file, slot) : std::nullopt;
    return offset && *offset != 0 && ReadSlotName(file, *offset, name);
}

} // namespace files
