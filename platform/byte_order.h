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
// which stays set; callers test Ok() once after a group of reads. The field reads are inline, as
// the element list decodes every record it hands out with them.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    uint8_t U8() {
        const uint8_t* p = Take(1);
        return p ? *p : 0;
    }
    uint16_t U16() {
        const uint8_t* p = Take(2);
        return p ? LoadLe16(p) : 0;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        const uint8_t* p = Take(4);
        return p ? LoadLe32(p) : 0;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    double Double() {
        const uint8_t* p = Take(8);
        return p ? LoadLeDouble(p) : 0.0;
    }
    // Copies count bytes into out; fails (and copies nothing) when fewer are left.
    bool Bytes(std::span<uint8_t> out);
    bool Skip(size_t count);

    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_bytes.size() - m_pos; }
    bool Ok() const { return m_ok; }

private:
    const uint8_t* Take(size_t count) {
        if (!m_ok || count > Remaining()) {
            m_ok = false;
            return nullptr;
        }
        const uint8_t* p = m_bytes.data() + m_pos;
        m_pos += count;
        return p;
    }

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_ok = true;
};

// The field writes of the writers below, inline for the same reason as the reader; the writer
// gives Room (count), where the next count bytes go, or null when they do not fit.
template <typename Writer>
class FieldWrites {
public:
    void U8(uint8_t v) {
        if (uint8_t* p = Room(1)) {
            *p = v;
        }
    }
    void U16(uint16_t v) {
        if (uint8_t* p = Room(2)) {
            StoreLe16(p, v);
        }
    }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) {
        if (uint8_t* p = Room(4)) {
            StoreLe32(p, v);
        }
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Double(double v) {
        if (uint8_t* p = Room(8)) {
            StoreLeDouble(p, v);
        }
    }

private:
    uint8_t* Room(size_t count) { return static_cast<Writer*>(this)->Room(count); }
};

// Appends fields to a growing byte vector.
class ByteWriter : public FieldWrites<ByteWriter> {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void Bytes(std::span<const uint8_t> bytes);
    void Text(std::string_view text);
    void Zeros(size_t count);

    size_t Size() const { return m_out.size(); }

private:
    friend FieldWrites<ByteWriter>;
    uint8_t* Room(size_t count) {
        size_t at = m_out.size();
        m_out.resize(at + count);
        return m_out.data() + at;
    }

    std::vector<uint8_t>& m_out;
};

// Writes fields into a buffer of fixed size, such as a record image in place. A field that does
// not fit is not written and sets the failure flag, which stays set.
class FixedByteWriter : public FieldWrites<FixedByteWriter> {
public:
    explicit FixedByteWriter(std::span<uint8_t> out) : m_out(out) {}

    size_t Position() const { return m_pos; }
    bool Ok() const { return m_ok; }

private:
    friend FieldWrites<FixedByteWriter>;
    uint8_t* Room(size_t count) {
        if (!m_ok || count > m_out.size() - m_pos) {
            m_ok = false;
            return nullptr;
        }
        uint8_t* p = m_out.data() + m_pos;
        m_pos += count;
        return p;
    }

    std::span<uint8_t> m_out;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace platform
