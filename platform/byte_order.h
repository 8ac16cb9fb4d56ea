#pragma once
// Little-endian fields of file formats and memory images, read and written one field at a time
// so that no record layout ever depends on how the compiler packs a struct.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

// Inline so that field-by-field readers and writers of records in hot loops (the element list
// writes every stored record this way) compile to plain loads and stores.
inline uint16_t LoadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t LoadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t LoadLe64(const uint8_t* p) {
    return static_cast<uint64_t>(LoadLe32(p)) | (static_cast<uint64_t>(LoadLe32(p + 4)) << 32);
}

inline double LoadLeDouble(const uint8_t* p) {
    return std::bit_cast<double>(LoadLe64(p));
}

inline void StoreLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void StoreLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline void StoreLe64(uint8_t* p, uint64_t v) {
    StoreLe32(p, static_cast<uint32_t>(v));
    StoreLe32(p + 4, static_cast<uint32_t>(v >> 32));
}

inline void StoreLeDouble(uint8_t* p, double v) {
    StoreLe64(p, std::bit_cast<uint64_t>(v));
}

// Reads fields from a bounded buffer. A read past the end returns 0 and sets the failure flag,
// which stays set; callers test Ok() once after a group of reads.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    uint8_t U8();
    uint16_t U16();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    double Double();
    // Copies count bytes into out; fails (and copies nothing) when fewer are left.
    bool Bytes(std::span<uint8_t> out);
    bool Skip(size_t count);

    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_bytes.size() - m_pos; }
    bool Ok() const { return m_ok; }

private:
    const uint8_t* Take(size_t count);

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_ok = true;
};

// Appends fields to a growing byte vector.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void U8(uint8_t v) { m_out.push_back(v); }
    void U16(uint16_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Double(double v);
    void Bytes(std::span<const uint8_t> bytes);
    void Text(std::string_view text);
    void Zeros(size_t count);

    size_t Size() const { return m_out.size(); }

private:
    std::vector<uint8_t>& m_out;
};

} // namespace platform
