#pragma once
// Side tables for what hangs off an element record: the 32-bit id slots of the record's byte
// image name entries here instead of holding pointers or memory handles. Id 0 means none.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace model {

// Text strings of text records, for byte images that travel without their strings inline.
class TextStringStore {
public:
    uint32_t Add(std::string_view text);
    // Null when the id is unknown.
    const std::string* Find(uint32_t id) const;
    void Remove(uint32_t id);

private:
    std::unordered_map<uint32_t, std::string> m_strings;
    uint32_t m_nextId = 1;
};

// Image blocks of bitmap records: each a packed device-independent bitmap (info header, colour
// table, bits). The element list owns the blocks of its stored bitmap records and frees them.
class BitmapBlockStore {
public:
    uint32_t Add(std::vector<uint8_t> block);
    // Empty when the id is unknown.
    std::span<const uint8_t> Find(uint32_t id) const;
    void Free(uint32_t id);
    // A new block holding a copy of block id, for a second record that must own its own; 0 when
    // the id is unknown.
    uint32_t Duplicate(uint32_t id);
    size_t Count() const { return m_blocks.size(); }

private:
    std::unordered_map<uint32_t, std::vector<uint8_t>> m_blocks;
    uint32_t m_nextId = 1;
};

// The program-wide block store, standing where the system's global memory blocks stand.
BitmapBlockStore& GlobalBitmapBlocks();

} // namespace model
