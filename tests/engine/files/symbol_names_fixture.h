#pragma once
// Symbol libraries that hold names only, for the lists and grids that read nothing more of an
// entry: the index points at entries 100 bytes apart, each holding its 13-byte name field.

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/symbol_library.h"
#include "platform/byte_order.h"

namespace files::testing {

// The file is cut to size bytes (at least the index when size is smaller).
inline void WriteSymbolNames(const std::filesystem::path& path,
                             const std::vector<std::pair<int, std::string>>& slots, size_t size) {
    std::vector<uint8_t> bytes(std::max(size, SymbolIndexBytes), 0);
    size_t next = SymbolIndexBytes;
    for (const auto& [slot, name] : slots) {
        platform::StoreLe32(bytes.data() + slot * SymbolSlotBytes, static_cast<uint32_t>(next));
        const std::array<char, SymbolNameFieldBytes> field = SymbolNameField(name);
        if (next + field.size() <= bytes.size()) {
            std::copy(field.begin(), field.end(), bytes.begin() + static_cast<long>(next));
        }
        next += 100;
    }
    bytes.resize(size);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
}

} // namespace files::testing
