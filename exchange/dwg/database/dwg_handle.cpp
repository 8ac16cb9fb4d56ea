/*
 * Holds a handle as a reference code and up to 16 bytes, and does its arithmetic on those bytes
 * directly. The methods that change the value keep the bytes past the count at zero. ReadDwg fills
 * a handle from the bit stream, Resolve turns a relative one into an absolute one by stepping or
 * offsetting a copy of the own handle, and the text methods print the bytes. The list methods
 * finish a handle before adding it, so a failed read leaves the list as it was.
 */
#include "exchange/dwg/database/dwg_handle.h"

#include "exchange/dwg/dwgfile/bit_reader.h"

#include <algorithm>
#include <memory>

namespace dwg {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

} // namespace

CDwgHandle::CDwgHandle(int code, std::span<const uint8_t> bytes)
    : m_code(static_cast<int16_t>(code)) {
    // The result is not checked: more than 16 bytes leave the handle with its code and no bytes.
    SetBytes(bytes);
}

int CDwgHandle::SetBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() > MaxBytes) {
        return -1;
    }
    // The array is cleared before the copy, so the source must not be a view of this handle's own
    // bytes, which would read back as zeros.
    m_bytes.fill(0);
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin());
    m_count = static_cast<uint8_t>(bytes.size());
    return static_cast<int>(m_count);
}

void CDwgHandle::Clear() {
    m_code = 0;
    m_count = 0;
    m_bytes.fill(0);
}

bool CDwgHandle::IsNull() const {
    const bool relative = m_code == HandleCodeNext || m_code == HandleCodePrevious ||
                          m_code == HandleCodePlusOffset || m_code == HandleCodeMinusOffset;
    // A single byte 00 is a value of zero and not a null handle, because only the count is looked
    // at.
    return !relative && m_count == 0;
}

int CDwgHandle::Compare(const CDwgHandle& other) const {
    // The count stands for magnitude only while neither value has leading zero bytes: 00 05 ranks
    // above 06.
    if (m_count != other.m_count) {
        return m_count < other.m_count ? -1 : 1;
    }
    for (size_t i = 0; i < m_count; ++i) {
        if (m_bytes[i] != other.m_bytes[i]) {
            return m_bytes[i] < other.m_bytes[i] ? -1 : 1;
        }
    }
    return 0;
}

int CDwgHandle::Increment() {
    if (m_count == 0) {
        return -1;
    }
    // Looks from the least significant end for a byte that can take the carry: 01 FF becomes 02
    // 00.
    for (int i = m_count - 1; i >= 0; --i) {
        if (m_bytes[static_cast<size_t>(i)] != 0xFF) {
            ++m_bytes[static_cast<size_t>(i)];
            std::fill(m_bytes.begin() + i + 1, m_bytes.begin() + m_count, uint8_t{0});
            return 0;
        }
    }
    if (m_count == MaxBytes) {
        return -1;
    }
    // All bytes were FF, so the value grows: FF FF becomes 01 00 00.
    ++m_count;
    std::fill(m_bytes.begin(), m_bytes.begin() + m_count, uint8_t{0});
    m_bytes[0] = 1;
    return 0;
}

int CDwgHandle::Decrement() {
    const auto bytes = GetBytes();
    // all_of is true for an empty range, so this one test refuses both the empty handle and zero.
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; })) {
        return -1;
    }
    for (int i = m_count - 1; i >= 0; --i) {
        // The byte is tested before it drops. A 00 wraps to FF and the borrow moves left, so 01 00
        // becomes 00 FF, and FF once the leading byte is removed.
        if (m_bytes[static_cast<size_t>(i)]-- != 0) {
            break;
        }
    }
    if (m_bytes[0] == 0 && m_count > 1) {
        std::copy(m_bytes.begin() + 1, m_bytes.begin() + m_count, m_bytes.begin());
        --m_count;
        m_bytes[m_count] = 0;
    }
    return 0;
}

int CDwgHandle::SetOffset(int64_t offset) {
    const uint64_t value = ToUInt64() + static_cast<uint64_t>(offset);
    m_bytes.fill(0);
    int count = 8;
    // Stops at one byte, so a result of zero is stored as 00 with count 1. 0x1FF plus 1 is 0x200,
    // stored as 02 00.
    while (count > 1 && (value >> (8 * (count - 1))) == 0) {
        --count;
    }
    for (int i = 0; i < count; ++i) {
        m_bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
    }
    m_count = static_cast<uint8_t>(count);
    return 0;
}

uint64_t CDwgHandle::ToUInt64() const {
    uint64_t value = 0;
    for (uint8_t byte : GetBytes()) {
        value = (value << 8) | byte;
    }
    return value;
}

int64_t CDwgHandle::ToInt64Low8() const {
    uint64_t value = 0;
    for (size_t i = m_count > 8 ? m_count - 8u : 0u; i < m_count; ++i) {
        value = (value << 8) | m_bytes[i];
    }
    return static_cast<int64_t>(value);
}

std::vector<uint8_t> CDwgHandle::ToFixed8Bytes() const {
    const auto bytes = GetBytes();
    if (bytes.size() > 8) {
        return {bytes.begin(), bytes.end()};
    }
    std::vector<uint8_t> fixed(8, 0);
    std::copy(bytes.begin(), bytes.end(), fixed.end() - static_cast<std::ptrdiff_t>(bytes.size()));
    return fixed;
}

// The relative codes take the own handle's code; a step that cannot be taken gives the null
// handle.
CDwgHandle CDwgHandle::Resolve(const CDwgHandle& own) const {
    switch (m_code) {
    case HandleCodePlain:
    case HandleCodeSoftOwner:
    case HandleCodeHardOwner:
    case HandleCodeSoftPointer:
    case HandleCodeHardPointer:
        return *this;
    case HandleCodeNext:
    case HandleCodePrevious: {
        CDwgHandle result = own;
        const int stepped = m_code == HandleCodeNext ? result.Increment() : result.Decrement();
        return stepped == 0 ? result : CDwgHandle();
    }
    case HandleCodePlusOffset:
    case HandleCodeMinusOffset: {
        if (m_count == 0) {
            return CDwgHandle();
        }
        const auto offset = static_cast<uint64_t>(ToInt64Low8());
        CDwgHandle result = own;
        result.SetOffset(
            static_cast<int64_t>(m_code == HandleCodePlusOffset ? offset : 0 - offset));
        return result;
    }
    default:
        return CDwgHandle();
    }
}

int CDwgHandle::ReadDwg(CDwgBitReader& reader) {
    const DwgHandleRef ref = reader.ReadHandleRef();
    m_code = ref.code;
    // The test stands between the code and the bytes, so a failed read leaves the old bytes beside
    // the new code.
    if (reader.HasError()) {
        return -1;
    }
    SetBytes(std::span(ref.bytes.data(), static_cast<size_t>(ref.count)));
    return 0;
}

std::string CDwgHandle::ToDxfText() const {
    if (m_count == 0) {
        return "0";
    }
    std::string text;
    // Only the first byte can lose its high digit: 0A 1B prints as A1B.
    if (m_bytes[0] >= 0x10) {
        text += HexDigits[m_bytes[0] >> 4];
    }
    text += HexDigits[m_bytes[0] & 0x0F];
    return text + CDwgBitReader::FormatHandleHex(GetBytes().subspan(1));
}

std::string CDwgHandle::ToHexText() const {
    return CDwgBitReader::FormatHandleHex(GetBytes());
}

int CDwgHandleList::ReadDwgHandle(CDwgBitReader& reader) {
    auto handle = std::make_unique<CDwgHandle>();
    if (handle->ReadDwg(reader) != 0) {
        return -1;
    }
    return Add(std::move(handle));
}

int CDwgHandleList::AppendCopy(const CDwgHandle& handle) {
    return Add(std::make_unique<CDwgHandle>(handle));
}

int CDwgHandleList::AppendCopyWithCode(const CDwgHandle& handle, int code) {
    auto copy = std::make_unique<CDwgHandle>(handle);
    copy->SetCode(code);
    return Add(std::move(copy));
}

} // namespace dwg
