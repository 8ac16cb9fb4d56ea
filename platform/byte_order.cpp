/*
 * Moves whole runs of bytes through the same bounds check, or into the same growing vector, as the
 * single-field calls.
 */
#include "platform/byte_order.h"

#include <bit>
#include <cstring>

namespace platform {

bool ByteReader::Bytes(std::span<uint8_t> out) {
    const uint8_t* p = Take(out.size());
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (p && !out.empty()) {
        std::memcpy(out.data(), p, out.size());
    }
    return p != nullptr;
}

bool ByteReader::Skip(size_t count) { return Take(count) != nullptr; }

void ByteWriter::Bytes(std::span<const uint8_t> bytes) {
    m_out.insert(m_out.end(), bytes.begin(), bytes.end());
}

void ByteWriter::Text(std::string_view text) { m_out.insert(m_out.end(), text.begin(), text.end()); }

void ByteWriter::Zeros(size_t count) { m_out.insert(m_out.end(), count, 0); }

} // namespace platform
