#pragma once
// DWG handles and handle references. Every object is identified by a handle, and objects refer
// to each other through references: a reference code and the handle's bytes, most significant
// first. The codes 6, 8, 10 and 12 are relative to the referring object's own handle and become
// absolute through Resolve.

#include "exchange/dwg/database/dwg_ptr_list.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dwg {

class CDwgBitReader;

// Reference codes.
constexpr int HandleCodePlain = 0;
constexpr int HandleCodeSoftOwner = 2;
constexpr int HandleCodeHardOwner = 3;
constexpr int HandleCodeSoftPointer = 4;
constexpr int HandleCodeHardPointer = 5;
constexpr int HandleCodeNext = 6;        // own handle + 1
constexpr int HandleCodePrevious = 8;    // own handle - 1
constexpr int HandleCodePlusOffset = 10; // own handle + the offset in the bytes
constexpr int HandleCodeMinusOffset = 12;

class CDwgHandle {
public:
    static constexpr int MaxBytes = 16;

    CDwgHandle() = default;
    explicit CDwgHandle(int code) : m_code(static_cast<int16_t>(code)) {}
    CDwgHandle(int code, std::span<const uint8_t> bytes);

    int GetCode() const { return m_code; }
    void SetCode(int code) { m_code = static_cast<int16_t>(code); }
    std::span<const uint8_t> GetBytes() const { return {m_bytes.data(), m_count}; }
    int GetByteCount() const { return static_cast<int>(m_count); }
    // The bytes become the given ones; -1 (nothing changed) for more than MaxBytes.
    int SetBytes(std::span<const uint8_t> bytes);
    void Clear();
    // A relative reference is never null, whatever its bytes.
    bool IsNull() const;
    // By value: fewer bytes is smaller, then byte by byte; the code takes no part.
    int Compare(const CDwgHandle& other) const;

    // Value + 1, growing by a leading byte on a carry out of the first; -1 for an empty handle
    // and for a carry out of 16 bytes, the handle unchanged.
    int Increment();
    // Value - 1, dropping a leading zero byte; -1 for an empty or zero handle, unchanged.
    int Decrement();
    // Value + offset modulo 2^64, stored without leading zero bytes.
    int SetOffset(int64_t offset);

    uint64_t ToUInt64() const;
    int64_t ToInt64Low8() const;
    // The bytes right-aligned in 8; a handle of more than 8 bytes comes back unchanged.
    std::vector<uint8_t> ToFixed8Bytes() const;

    // The absolute handle that this reference stands for in the object whose handle is own.
    CDwgHandle Resolve(const CDwgHandle& own) const;

    // Reads one reference; -1 when the reader failed (the code is set already).
    int ReadDwg(CDwgBitReader& reader);

    // DXF form: no leading zero digit, "0" for no bytes.
    std::string ToDxfText() const;
    // Two digits a byte, "" for no bytes.
    std::string ToHexText() const;

private:
    int16_t m_code = 0;
    uint8_t m_count = 0;
    // Nothing else: the objects of a large drawing hold millions of handles, so a handle stays
    // twenty bytes (the names of extended-data applications live with the extended data).
    std::array<uint8_t, MaxBytes> m_bytes{};
};

// A handle from the hexadecimal text of a DXF group, with the reference code given.
CDwgHandle HandleFromDxf(std::string_view text, int code);

// Owning list of handles: reactors, symbol-table entries, group members, dictionary entries.
class CDwgHandleList : public CDwgPtrList<CDwgHandle> {
public:
    // Appends the reference read; the new count, or -1 when the reader failed.
    int ReadDwgHandle(CDwgBitReader& reader);
    int AppendCopy(const CDwgHandle& handle);
    int AppendCopyWithCode(const CDwgHandle& handle, int code);
};

} // namespace dwg
