#pragma once
// Helpers for the bit-stream tests: bit strings written as text ("01" + Byte(0xFF)) and streams
// that hold given bytes, for a CDwgBitReader to attach to.

#include "exchange/dwg/dwgfile/bit_reader.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dwg_test {

// The eight bits of a byte, most significant first.
inline std::string Byte(uint8_t value) {
    std::string bits;
    for (int bit = 7; bit >= 0; --bit) {
        bits += ((value >> bit) & 1) ? '1' : '0';
    }
    return bits;
}

// Bits from text of '0' and '1' (blanks ignored), the last byte filled with zeros.
inline std::vector<uint8_t> BitsToBytes(std::string_view bits) {
    std::vector<uint8_t> bytes;
    int used = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') {
            continue;
        }
        if (used % 8 == 0) {
            bytes.push_back(0);
        }
        if (c == '1') {
            bytes.back() |= static_cast<uint8_t>(0x80 >> (used % 8));
        }
        ++used;
    }
    return bytes;
}

// The first bitCount bits of the bytes as text.
inline std::string BytesToBits(std::span<const uint8_t> bytes, int bitCount) {
    std::string bits;
    for (int i = 0; i < bitCount; ++i) {
        bits += ((bytes[static_cast<size_t>(i / 8)] >> (7 - i % 8)) & 1) ? '1' : '0';
    }
    return bits;
}

// An anonymous temporary file holding the bytes, positioned at offset.
class ByteStream {
public:
    explicit ByteStream(std::span<const uint8_t> bytes, long offset = 0) : m_file(std::tmpfile()) {
        if (m_file != nullptr && !bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), m_file);
        }
        if (m_file != nullptr) {
            std::fseek(m_file, offset, SEEK_SET);
        }
    }
    ~ByteStream() {
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
    }
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    std::FILE* Get() const { return m_file; }

private:
    std::FILE* m_file;
};

// A reader attached to a stream of the given bytes.
class ReaderOn {
public:
    explicit ReaderOn(std::span<const uint8_t> bytes,
                      dwg::DwgVersion version = dwg::DwgVersion::R13)
        : m_stream(bytes) {
        m_reader.Attach(m_stream.Get());
        m_reader.SetVersion(version);
    }
    explicit ReaderOn(std::string_view bits, dwg::DwgVersion version = dwg::DwgVersion::R13)
        : ReaderOn(std::span<const uint8_t>(BitsToBytes(bits)), version) {}

    dwg::CDwgBitReader& operator*() { return m_reader; }
    dwg::CDwgBitReader* operator->() { return &m_reader; }

private:
    ByteStream m_stream;
    dwg::CDwgBitReader m_reader;
};

} // namespace dwg_test
