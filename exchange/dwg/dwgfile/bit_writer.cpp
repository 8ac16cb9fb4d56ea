/*
 * Encodes values as DWG bit data in a memory buffer and sends that buffer to a file in whole
 * blocks. Apart from InsertModularShort, which shifts bytes in place, the operations go through
 * PutBits or PutRaw, which call EnsureRoom and then write at the shared cursor of m_length and
 * m_bitPosition. A piece of the file is built by Reset, the write calls and Flush; Flush leaves
 * buffer and cursor alone, so a Reset has to come before the next piece. The version must be set
 * before thicknesses and extrusions are written, since it decides their form.
 */
#include "exchange/dwg/dwgfile/bit_writer.h"

#include "exchange/dwg/database/dwg_handle.h"
#include "platform/byte_order.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cstring>

namespace dwg {
namespace {

// The length goes out through WriteBitShort, which takes a signed 16-bit number.
constexpr size_t MaxTextBytes = 32767;
constexpr int MaxHandleCode = 15;
constexpr size_t MaxHandleBytes = 15;
// Two 16-bit words with 15 value bits each give 30 bits.
constexpr int32_t MaxModularShort = (1 << 30) - 1;

// MC of a magnitude: 7-bit groups, lowest first, bit 0x80 on every group but the last; bit 0x40
// of the last group is the sign, so a top group that needs that bit itself gets a further group.
int EncodeModularChar(uint64_t magnitude, bool negative, uint8_t (&out)[11]) {
    // Nine groups cover 63 bits, so the tenth holds bit 63 alone and never needs a further group.
    uint8_t groups[10];
    for (int i = 0; i < 10; ++i) {
        groups[i] = static_cast<uint8_t>((magnitude >> (7 * i)) & 0x7F);
    }
    int top = 9;
    while (top >= 0 && groups[top] == 0) {
        --top;
    }
    if (top < 0) {
        out[0] = 0;
        return 1;
    }
    for (int i = 0; i < top; ++i) {
        out[i] = static_cast<uint8_t>(groups[i] | 0x80);
    }
    const uint8_t sign = negative ? 0x40 : 0x00;
    // The magnitude 64 is the single group 0x40, which would read as a sign, so it becomes C0 00.
    // By contrast -5 fits in one byte as 45, and 300 becomes AC 02.
    if (groups[top] & 0x40) {
        out[top] = static_cast<uint8_t>(groups[top] | 0x80);
        out[top + 1] = sign;
        return top + 2;
    }
    out[top] = static_cast<uint8_t>(groups[top] | sign);
    return top + 1;
}

} // namespace

CDwgBitWriter::CDwgBitWriter() : m_buffer(InitialSize, 0) {}

CDwgBitWriter::~CDwgBitWriter() {
    Close();
}

int CDwgBitWriter::Open(const std::string& path) {
    // The result of this Close is dropped; a caller who needs to know whether the previous file
    // was completed must call Close itself first.
    Close();
    return Start(std::fopen(path.c_str(), "wb"));
}

int CDwgBitWriter::Open(int fd) {
    Close();
    return Start(platform::StreamOnDescriptor(fd, "wb"));
}

// The error flag is cleared even when there is no file, but the buffer is emptied only when there
// is one. Anything encoded before a successful Open is therefore lost.
int CDwgBitWriter::Start(std::FILE* file) {
    m_file = file;
    m_error = false;
    if (m_file == nullptr) {
        return -1;
    }
    m_fileOffset = 0;
    Reset();
    return 0;
}

// Does not flush m_buffer: bytes encoded since the last Flush never reach the file. Closing when
// nothing is open counts as success.
int CDwgBitWriter::Close() {
    if (m_file == nullptr) {
        return 0;
    }
    const int closed = std::fclose(m_file);
    // fclose ends the stream even when it reports a failure, so the pointer is dropped either way
    // and the destructor cannot close it twice.
    m_file = nullptr;
    return closed == 0 ? 0 : -1;
}

int CDwgBitWriter::Tell() const {
    return m_file != nullptr ? static_cast<int>(m_fileOffset) : -1;
}

// Moves the file position only. Later flushes overwrite from the start, and old bytes behind them
// remain because nothing truncates the file.
int CDwgBitWriter::Rewind() {
    if (m_file == nullptr || std::fseek(m_file, 0, SEEK_SET) != 0) {
        return -1;
    }
    m_fileOffset = 0;
    return 0;
}

// Only the bytes a record reached are cleared: a record is a few dozen bytes, the buffer 30 KB.
void CDwgBitWriter::Reset() {
    const size_t touched = std::min(m_touched, m_buffer.size());
    std::fill(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(touched), 0);
    // Cuts a buffer that has grown back to InitialSize.
    m_buffer.resize(InitialSize, 0);
    m_touched = 0;
    m_length = 0;
    m_bitPosition = 7;
}

int CDwgBitWriter::Flush() {
    // A started byte counts as a whole one: 12 complete bytes and 3 bits give 13 bytes.
    const size_t count = static_cast<size_t>(m_length) + (m_bitPosition != 7 ? 1 : 0);
    if (count == 0) {
        return 0;
    }
    if (m_file == nullptr) {
        m_error = true;
        return -1;
    }
    const size_t written = std::fwrite(m_buffer.data(), 1, count, m_file);
    if (written != count || std::ferror(m_file)) {
        m_error = true;
        return -1;
    }
    m_fileOffset += static_cast<int64_t>(count);
    return 0;
}

// A buffer of 30000 bytes grows to 40000 once m_length passes 29000. Growing may move the storage,
// so references and pointers into the buffer must be taken after this call, as PutRaw and
// InsertModularShort do.
void CDwgBitWriter::EnsureRoom() {
    while (m_length > static_cast<int>(m_buffer.size()) - HeadRoom) {
        m_buffer.resize(m_buffer.size() + GrowthStep, 0);
    }
    // Every write lands at m_length or the byte after it.
    m_touched = std::max(m_touched, static_cast<size_t>(m_length) + 2);
}

void CDwgBitWriter::AlignByte() {
    if (m_bitPosition != 7) {
        m_bitPosition = 7;
        ++m_length;
    }
}

// m_length is also the number of bytes Flush writes. After a patch the caller has to go back to
// the saved end position, or the bytes behind the patch are left out.
int CDwgBitWriter::SetPosition(const DwgBitWriterPosition& position) {
    if (position.length < 0 || position.length >= static_cast<int>(m_buffer.size()) ||
        position.bitPosition < 0 || position.bitPosition > 7) {
        return -1;
    }
    m_length = position.length;
    m_bitPosition = position.bitPosition;
    return 0;
}

// Up to 8 bits, most significant first; each bit is set or cleared exactly.
void CDwgBitWriter::PutBits(unsigned value, int n) {
    for (int i = n - 1; i >= 0; --i) {
        EnsureRoom();
        const uint8_t mask = static_cast<uint8_t>(1u << m_bitPosition);
        if ((value >> i) & 1) {
            m_buffer[m_length] |= mask;
        } else {
            m_buffer[m_length] &= static_cast<uint8_t>(~mask);
        }
        if (--m_bitPosition < 0) {
            m_bitPosition = 7;
            ++m_length;
        }
    }
}

// The eight bits replace what was there; an unaligned char spills its low bits into the top of
// the next byte. With clearFollowing the rest of that next byte is cleared as well.
void CDwgBitWriter::PutRaw(uint8_t value, bool clearFollowing) {
    EnsureRoom();
    uint8_t& current = m_buffer[m_length];
    uint8_t& next = m_buffer[m_length + 1];
    const int b = m_bitPosition;
    // With m_bitPosition 3 and value 0xAB, the mask is 0x0F: the low half of the current byte
    // becomes A and the next byte starts with B. When aligned, the mask is 0xFF and nothing
    // spills, yet clearFollowing still zeroes the next byte.
    const unsigned ownMask = (1u << (b + 1)) - 1;
    current = static_cast<uint8_t>((current & ~ownMask) | (value >> (7 - b)));
    const uint8_t spill = static_cast<uint8_t>(value << (b + 1));
    const uint8_t spillMask = static_cast<uint8_t>(0xFF << (b + 1));
    next = clearFollowing ? spill : static_cast<uint8_t>((next & ~spillMask) | spill);
    ++m_length;
}

int CDwgBitWriter::WriteBit(int16_t value) {
    PutBits(value != 0 ? 1 : 0, 1);
    return 0;
}

int CDwgBitWriter::WriteBitPair(int16_t value) {
    PutBits(static_cast<unsigned>(value) & 3, 2);
    return 0;
}

// 5 takes ten bits (01 and the byte 05), 0 and 256 take two bits, and negative values or those
// above 256 take the full eighteen.
int CDwgBitWriter::WriteBitShort(int16_t value) {
    if (value == 0) {
        PutBits(2, 2);
    } else if (value == 256) {
        PutBits(3, 2);
    } else if (value > 0 && value < 256) {
        PutBits(1, 2);
        PutRaw(static_cast<uint8_t>(value), true);
    } else {
        return WriteBitShortFull(value);
    }
    return 0;
}

int CDwgBitWriter::WriteBitShortFull(int16_t value) {
    PutBits(0, 2);
    return WriteRawShort(value);
}

// Unlike BS there is no short code for 256, which takes the full 34 bits here.
int CDwgBitWriter::WriteBitLong(int32_t value) {
    if (value == 0) {
        PutBits(2, 2);
    } else if (value > 0 && value < 256) {
        PutBits(1, 2);
        PutRaw(static_cast<uint8_t>(value), true);
    } else {
        PutBits(0, 2);
        WriteRawLong(value);
    }
    return 0;
}

int CDwgBitWriter::WriteBitDouble(double value) {
    if (value == 0.0) {
        PutBits(2, 2);
    } else if (value == 1.0) {
        PutBits(1, 2);
    } else {
        PutBits(0, 2);
        WriteRawDouble(value);
    }
    return 0;
}

// Only the bytes of the little-endian image that differ from the default's are stored.
int CDwgBitWriter::WriteBitDoubleDefault(double value, double defaultValue) {
    if (value == defaultValue) {
        PutBits(0, 2);
        return 0;
    }
    uint8_t image[8];
    uint8_t defaultImage[8];
    platform::StoreLeDouble(image, value);
    platform::StoreLeDouble(defaultImage, defaultValue);
    // The high bytes of a double sit at the end of the image, so values close to the default share
    // them. For 1.001 against 1.0 only the last two bytes, F0 3F, agree: code 2 is written, then
    // bytes 4 and 5 (18 04), then bytes 0 to 3 (6A BC 74 93).
    if (std::memcmp(image + 4, defaultImage + 4, 4) == 0) {
        PutBits(1, 2);
        return WriteBytes(std::span(image, 4));
    }
    if (std::memcmp(image + 6, defaultImage + 6, 2) == 0) {
        PutBits(2, 2);
        WriteBytes(std::span(image + 4, 2));
        return WriteBytes(std::span(image, 4));
    }
    PutBits(3, 2);
    return WriteRawDouble(value);
}

// R2000 puts one bit in front, and a set bit alone stands for 0.0. The other versions get a plain
// BD, so the same value differs in length between versions.
int CDwgBitWriter::WriteBitThickness(double value) {
    if (m_version == DwgVersion::R2000) {
        if (value == 0.0) {
            PutBits(1, 1);
            return 0;
        }
        PutBits(0, 1);
    }
    return WriteBitDouble(value);
}

int CDwgBitWriter::WriteBitExtrusion(double x, double y, double z) {
    if (m_version == DwgVersion::R2000) {
        // Only the exact direction (0, 0, 1) has the one-bit form.
        if (x == 0.0 && y == 0.0 && z == 1.0) {
            PutBits(1, 1);
            return 0;
        }
        PutBits(0, 1);
    }
    WriteBitDouble(x);
    WriteBitDouble(y);
    return WriteBitDouble(z);
}

int CDwgBitWriter::WriteRawChar(uint8_t value) {
    PutRaw(value, true);
    return 0;
}

int CDwgBitWriter::WriteRawByte(uint8_t value) {
    PutRaw(value, false);
    return 0;
}

int CDwgBitWriter::WriteRawShort(int16_t value) {
    const auto word = static_cast<uint16_t>(value);
    PutRaw(static_cast<uint8_t>(word & 0xFF), false);
    PutRaw(static_cast<uint8_t>(word >> 8), false);
    return 0;
}

int CDwgBitWriter::WriteRawShortBE(int16_t value) {
    const auto word = static_cast<uint16_t>(value);
    PutRaw(static_cast<uint8_t>(word >> 8), false);
    PutRaw(static_cast<uint8_t>(word & 0xFF), false);
    return 0;
}

int CDwgBitWriter::WriteRawLong(int32_t value) {
    uint8_t bytes[4];
    platform::StoreLe32(bytes, static_cast<uint32_t>(value));
    for (uint8_t byte : bytes) {
        PutRaw(byte, false);
    }
    return 0;
}

int CDwgBitWriter::WriteRawDouble(double value) {
    uint8_t bytes[8];
    platform::StoreLeDouble(bytes, value);
    for (uint8_t byte : bytes) {
        PutRaw(byte, false);
    }
    return 0;
}

// A negative value goes out as the ten groups of its two's complement, which the reader folds
// back into the same 64-bit value.
int CDwgBitWriter::WriteModularChar(int64_t value) {
    // -1 has nine groups of 0x7F and a tenth of 1, so it goes out as nine bytes FF and a final 01.
    uint8_t bytes[11];
    const int count = EncodeModularChar(static_cast<uint64_t>(value), false, bytes);
    return WriteBytes(std::span(bytes, static_cast<size_t>(count)));
}

int CDwgBitWriter::WriteSignedModularChar(int64_t value) {
    const bool negative = value < 0;
    // Subtracting in unsigned arithmetic also gives the right magnitude for the smallest int64_t,
    // where negating the signed value would overflow.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint8_t bytes[11];
    const int count = EncodeModularChar(magnitude, negative, bytes);
    return WriteBytes(std::span(bytes, static_cast<size_t>(count)));
}

// Positions saved at or behind bytePosition are out of date afterwards, by two or four bytes.
int CDwgBitWriter::InsertModularShort(int32_t value, int bytePosition) {
    if (value < 0 || value > MaxModularShort || bytePosition < 0 || bytePosition > m_length) {
        return -1;
    }
    uint8_t bytes[4];
    int count = 2;
    if (value < 0x8000) {
        platform::StoreLe16(bytes, static_cast<uint16_t>(value));
    } else {
        // The top bit of the first word announces a second one: 70000 is stored as 9170 and 0002,
        // in bytes 70 91 02 00.
        platform::StoreLe16(bytes, static_cast<uint16_t>((value & 0x7FFF) | 0x8000));
        platform::StoreLe16(bytes + 2, static_cast<uint16_t>(value >> 15));
        count = 4;
    }
    // Includes a started byte, so its bits move along and m_bitPosition stays valid.
    const int moved = m_length + (m_bitPosition != 7 ? 1 : 0) - bytePosition;
    // The length is raised before EnsureRoom so that the room check and m_touched cover the
    // shifted bytes.
    m_length += count;
    EnsureRoom();
    uint8_t* at = m_buffer.data() + bytePosition;
    std::memmove(at + count, at, static_cast<size_t>(moved));
    std::memcpy(at, bytes, static_cast<size_t>(count));
    return 0;
}

int CDwgBitWriter::WriteText(std::string_view text) {
    if (text.size() > MaxTextBytes) {
        return -1;
    }
    WriteBitShort(static_cast<int16_t>(text.size()));
    for (char c : text) {
        PutRaw(static_cast<uint8_t>(c), true);
    }
    return 0;
}

int CDwgBitWriter::WriteHandle(int code, std::span<const uint8_t> bytes) {
    if (code < 0 || code > MaxHandleCode || bytes.size() > MaxHandleBytes) {
        return -1;
    }
    // Code 5 with two handle bytes gives 52; an empty handle is this byte alone.
    PutRaw(static_cast<uint8_t>((code << 4) | static_cast<int>(bytes.size())), true);
    return WriteBytes(bytes);
}

int CDwgBitWriter::WriteHandle(const CDwgHandle& handle) {
    return WriteHandle(handle.GetCode(), handle.GetBytes());
}

int CDwgBitWriter::WriteBytes(std::span<const uint8_t> bytes) {
    for (uint8_t byte : bytes) {
        PutRaw(byte, true);
    }
    return 0;
}

int CDwgBitWriter::WriteByteArray(const std::vector<uint8_t>& array, int n) {
    if (n < 0 || static_cast<size_t>(n) > array.size()) {
        m_error = true;
        return -1;
    }
    return WriteBytes(std::span(array.data(), static_cast<size_t>(n)));
}

int CDwgBitWriter::WriteTextBytes(std::string_view text, int n) {
    // Unlike in WriteByteArray, a refused count leaves the error flag alone, so the return value
    // is the only sign.
    if (n < 0 || static_cast<size_t>(n) > text.size()) {
        return -1;
    }
    return WriteBytes(
        std::span(reinterpret_cast<const uint8_t*>(text.data()), static_cast<size_t>(n)));
}

int CDwgBitWriter::WriteZeros(int n) {
    for (int i = 0; i < n; ++i) {
        PutRaw(0, true);
    }
    return 0;
}

} // namespace dwg
