#include "platform/byte_order.h"

#include <bit>
#include <cstring>

namespace platform {

const uint8_t* ByteReader::Take(size_t count) {
    if (!m_ok || count > Remaining()) {
        m_ok = false;
        return nullptr;
    }
    const uint8_t* p = m_bytes.data() + m_pos;
    m_pos += count;
    return p;
}

uint8_t ByteReader::U8() {
    const uint8_t* p = Take(1);
    return p ? *p : 0;
}

uint16_t ByteReader::U16() {
    const uint8_t* p = Take(2);
    return p ? LoadLe16(p) : 0;
}

uint32_t ByteReader::U32() {
    const uint8_t* p = Take(4);
    return p ? LoadLe32(p) : 0;
}

double ByteReader::Double() {
    const uint8_t* p = Take(8);
    return p ? LoadLeDouble(p) : 0.0;
}

bool ByteReader::Bytes(std::span<uint8_t> out) {
    const uint8_t* p = Take(out.size());
    if (p && !out.empty()) {
        std::memcpy(out.data(), p, out.size());
    }
    return p != nullptr;
}

bool ByteReader::Skip(size_t count) { return Take(count) != nullptr; }

void ByteWriter::U16(uint16_t v) {
    uint8_t b[2];
    StoreLe16(b, v);
    m_out.insert(m_out.end(), b, b + 2);
}

void ByteWriter::U32(uint32_t v) {
    uint8_t b[4];
    StoreLe32(b, v);
    m_out.insert(m_out.end(), b, b + 4);
}

void ByteWriter::Double(double v) {
    uint8_t b[8];
    StoreLeDouble(b, v);
    m_out.insert(m_out.end(), b, b + 8);
}

void ByteWriter::Bytes(std::span<const uint8_t> bytes) {
    m_out.insert(m_out.end(), bytes.begin(), bytes.end());
}

void ByteWriter::Text(std::string_view text) { m_out.insert(m_out.end(), text.begin(), text.end()); }

void ByteWriter::Zeros(size_t count) { m_out.insert(m_out.end(), count, 0); }

} // namespace platform
