/*
 * Hands out ids from a counter per store that starts at 1 and is not wound back on removal, so a
 * stale id finds nothing instead of a later entry.
 */
#include "engine/model/element_side_tables.h"

namespace model {

uint32_t TextStringStore::Add(std::string_view text) {
    uint32_t id = m_nextId++;
    m_strings.emplace(id, std::string(text));
    return id;
}

const std::string* TextStringStore::Find(uint32_t id) const {
    auto it = m_strings.find(id);
    return it == m_strings.end() ? nullptr : &it->second;
}

void TextStringStore::Remove(uint32_t id) {
    m_strings.erase(id);
}

uint32_t BitmapBlockStore::Add(std::vector<uint8_t> block) {
    uint32_t id = m_nextId++;
    m_blocks.emplace(id, std::move(block));
    return id;
}

std::span<const uint8_t> BitmapBlockStore::Find(uint32_t id) const {
    auto it = m_blocks.find(id);
    if (it == m_blocks.end()) {
        return {};
    }
    // The span views the stored vector without copying; adding other blocks leaves it valid, but
    // freeing this id ends it.
    return it->second;
}

void BitmapBlockStore::Free(uint32_t id) {
    m_blocks.erase(id);
}

uint32_t BitmapBlockStore::Duplicate(uint32_t id) {
    auto it = m_blocks.find(id);
    if (it == m_blocks.end()) {
        return 0;
    }
    std::vector<uint8_t> copy = it->second;
    return Add(std::move(copy));
}

BitmapBlockStore& GlobalBitmapBlocks() {
    // Built on the first call, then shared by every caller.
    static BitmapBlockStore store;
    return store;
}

} // namespace model
