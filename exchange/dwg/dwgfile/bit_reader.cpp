/*
 * Decodes bit-packed DWG data from a stdio stream through a sliding window. The position is a byte
 * index in the window plus a bit number that runs from 7, the highest bit, down to 0; m_consumed
 * counts the bytes that have already left the window. Attach comes first, and LimitTo may then
 * narrow the readable range. The typed reads all end in TryBits or TryRaw, which check that the
 * bits are there, set m_error when they are not and deliver zero. Reading can go on after an
 * error, so a caller may decode a whole record and test the flag once.
 */
#include "exchange/dwg/dwgfile/bit_reader.h"

#include "exchange/text/code_page_text.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>

namespace dwg {
namespace {

// Long raw reads go through the window in pieces this size; a full window always holds more
// than this beyond the refill mark, so a piece never needs a refill in its middle.
constexpr int RawPieceBytes = 1024;

} // namespace

int CDwgBitReader::Attach(std::FILE* stream) {
    m_file = stream;
    m_byteIndex = 0;
    m_bitPosition = 7;
    m_consumed = 0;
    m_valid = 0;
    m_streamSize = 0;
    m_limit = INT64_MAX;
    m_attachOffset = -1;
    // A new attach starts a new piece: the loader reuses one reader for every record.
    m_error = false;
    if (stream == nullptr) {
        m_error = true;
        return -1;
    }
    // Reading starts wherever the stream stands now; this offset lets Tell report positions in the
    // file.
    const long start = std::ftell(stream);
    m_attachOffset = start;
    m_valid = Fill(0, WindowSize);
    // A short first fill means the window already holds the rest of the stream, so its size is
    // known without seeking. A full window leaves the size open and it has to be measured.
    if (m_valid < WindowSize) {
        m_streamSize = m_valid;
    } else if (!MeasureStream(start)) {
        m_error = true;
    }
    return m_error ? -1 : 0;
}

// The size of the rest of the stream bounds every count read from it.
bool CDwgBitReader::MeasureStream(long start) {
    if (start < 0 || std::fseek(m_file, 0, SEEK_END) != 0) {
        return false;
    }
    const long end = std::ftell(m_file);
    // The stream goes back to just behind the bytes already in the window, where the next Fill
    // continues.
    if (end < 0 || std::fseek(m_file, start + m_valid, SEEK_SET) != 0) {
        return false;
    }
    m_streamSize = std::max<int64_t>(end - start, m_valid);
    return true;
}

void CDwgBitReader::LimitTo(int64_t byteCount) {
    // The limit counts from the attach point, like m_consumed. At byte 100, LimitTo(50) sets it to
    // 150; a negative count puts it at the current byte.
    m_limit = GetBytePosition() + std::max<int64_t>(0, byteCount);
    m_streamSize = std::min(m_streamSize, m_limit);
    // Bytes beyond the limit may already be loaded, so they are cut off here. The window is then
    // shorter than full, and CheckWindow will not refill it.
    if (m_consumed + m_valid > m_limit) {
        m_valid = static_cast<int>(m_limit - m_consumed);
    }
}

int CDwgBitReader::Fill(int offset, int count) {
    // m_consumed + offset is the stream position of the first byte to load, so the count is
    // trimmed to what the limit still allows.
    count = static_cast<int>(std::min<int64_t>(count, m_limit - (m_consumed + offset)));
    if (count <= 0) {
        return 0;
    }
    const size_t got = std::fread(m_window.data() + offset, 1, static_cast<size_t>(count), m_file);
    // A short read alone is no error, since it is how the end of the stream shows. The error comes
    // later, if a read asks for bits that are not there.
    if (got < static_cast<size_t>(count) && std::ferror(m_file)) {
        m_error = true;
    }
    return static_cast<int>(got);
}

void CDwgBitReader::Refill() {
    // The unread tail moves to the front and new bytes are added behind it. m_consumed must grow
    // before Fill runs, because Fill measures the limit from it. The sum of m_consumed and
    // m_byteIndex stays the same, so the position in the stream does not change.
    const int keep = m_valid - m_byteIndex;
    std::memmove(m_window.data(), m_window.data() + m_byteIndex, static_cast<size_t>(keep));
    m_consumed += m_byteIndex;
    m_byteIndex = 0;
    m_valid = keep + Fill(keep, WindowSize - keep);
}

// A window that came back short from a fill met the end of the stream and is never refilled.
void CDwgBitReader::CheckWindow() {
    if (m_valid == WindowSize && m_byteIndex > RefillMark) {
        Refill();
    }
}

void CDwgBitReader::AdvanceByte() {
    ++m_byteIndex;
    CheckWindow();
}

bool CDwgBitReader::HasBits(int64_t n) const {
    // Counts only bits in the window, less those already used in the current byte: 3 bytes left at
    // bit position 4 give 24 - 3 = 21. GetBitsLeft does the same for the whole stream.
    const int64_t available = static_cast<int64_t>(m_valid - m_byteIndex) * 8 - (7 - m_bitPosition);
    return n <= available;
}

int64_t CDwgBitReader::GetBitsLeft() const {
    const int64_t bytesLeft = m_streamSize - (m_consumed + m_byteIndex);
    return std::max<int64_t>(0, bytesLeft * 8 - (7 - m_bitPosition));
}

bool CDwgBitReader::CheckCount(int64_t count, int bitsPerItem) {
    // Dividing the bits left avoids the overflow that count * bitsPerItem could cause. With 1000
    // bits left and 8 per item, 125 passes and 126 fails. An item size below 1 counts as 1, which
    // also rules out a division by zero.
    const int64_t itemBits = std::max(1, bitsPerItem);
    if (count < 0 || count > GetBitsLeft() / itemBits) {
        m_error = true;
        return false;
    }
    return true;
}

// Up to 8 bits, most significant first.
bool CDwgBitReader::TryBits(int n, unsigned& value) {
    value = 0;
    // A failed read leaves the position where it was.
    if (!HasBits(n)) {
        m_error = true;
        return false;
    }
    const int inByte = m_bitPosition + 1;
    const unsigned current = m_window[m_byteIndex];
    // The bits lie within this byte and at least one stays unread. At position 4, n = 2 takes bits
    // 4 and 3 and leaves the position at 2.
    if (n < inByte) {
        m_bitPosition = static_cast<int16_t>(m_bitPosition - n);
        value = (current >> (m_bitPosition + 1)) & ((1u << n) - 1);
        return true;
    }
    // The read uses up this byte. At position 1, n = 5 takes the last two bits here and the top
    // three of the next byte, and leaves the position at 4.
    value = current & ((1u << inByte) - 1);
    const int rest = n - inByte;
    m_bitPosition = 7;
    // This may refill the window and change m_byteIndex, so the next byte is fetched only
    // afterwards.
    AdvanceByte();
    if (rest > 0) {
        value = (value << rest) | (static_cast<unsigned>(m_window[m_byteIndex]) >> (8 - rest));
        m_bitPosition = static_cast<int16_t>(7 - rest);
    }
    return true;
}

// n raw chars (n at most RawPieceBytes); an unaligned char takes the low bits of its byte and
// the high bits of the next one, which therefore must be valid too.
bool CDwgBitReader::TryRaw(uint8_t* out, int n) {
    if (!HasBits(static_cast<int64_t>(n) * 8)) {
        m_error = true;
        std::fill(out, out + n, uint8_t{0});
        return false;
    }
    const uint8_t* source = m_window.data() + m_byteIndex;
    if (m_bitPosition == 7) {
        std::memcpy(out, source, static_cast<size_t>(n));
    } else {
        // At position 4, each output byte joins the low five bits of one byte, shifted up by 3,
        // with the top three bits of the next. The bit position is the same after the read.
        const int left = 7 - m_bitPosition;
        const int right = m_bitPosition + 1;
        for (int i = 0; i < n; ++i) {
            out[i] = static_cast<uint8_t>((source[i] << left) | (source[i + 1] >> right));
        }
    }
    // Source points into the window, so the refill has to wait until the copy is done.
    m_byteIndex += n;
    CheckWindow();
    return true;
}

int16_t CDwgBitReader::ReadBit() {
    unsigned value = 0;
    TryBits(1, value);
    return static_cast<int16_t>(value);
}

int16_t CDwgBitReader::ReadBitPair() {
    unsigned value = 0;
    TryBits(2, value);
    return static_cast<int16_t>(value);
}

int16_t CDwgBitReader::ReadBitShort() {
    unsigned code = 0;
    if (!TryBits(2, code)) {
        return 0;
    }
    // Short forms save space: 200 takes 2 + 8 bits instead of 2 + 16. The single byte is unsigned,
    // so negative values need the full form of code 0; codes 2 and 3 stand for 0 and 256 with no
    // further data.
    switch (code) {
    case 0:
        return ReadRawShort();
    case 1:
        return ReadRawChar();
    case 2:
        return 0;
    default:
        return 256;
    }
}

int32_t CDwgBitReader::ReadBitLong() {
    unsigned code = 0;
    if (!TryBits(2, code)) {
        return 0;
    }
    switch (code) {
    case 0:
        return ReadRawLong();
    case 1:
        return ReadRawChar();
    case 2:
        return 0;
    default:
        // Code 3 has no meaning for a long, unlike for a short, so it marks the data as broken.
        m_error = true;
        return 0;
    }
}

double CDwgBitReader::ReadBitDouble() {
    unsigned code = 0;
    if (!TryBits(2, code)) {
        return 0.0;
    }
    switch (code) {
    case 0:
        return ReadRawDouble();
    case 1:
        return 1.0;
    case 2:
        return 0.0;
    default:
        m_error = true;
        return 0.0;
    }
}

// The stored bytes replace the low bytes of the default's little-endian image.
double CDwgBitReader::ReadBitDoubleDefault(double defaultValue) {
    unsigned code = 0;
    if (!TryBits(2, code)) {
        return 0.0;
    }
    // Code 1 replaces bytes 0 to 3; code 2 reads bytes 4 and 5 first and then 0 to 3, in stream
    // order. Sign and exponent stay those of the default. With default 1.0, code 1 and the bytes
    // 00 00 00 80, the result is 1 + 2^-21. A failed read gives 0.0, not the default.
    uint8_t image[8];
    platform::StoreLeDouble(image, defaultValue);
    switch (code) {
    case 0:
        return defaultValue;
    case 1:
        if (!TryRaw(image, 4)) {
            return 0.0;
        }
        break;
    case 2:
        if (!TryRaw(image + 4, 2) || !TryRaw(image, 4)) {
            return 0.0;
        }
        break;
    default:
        return ReadRawDouble();
    }
    return platform::LoadLeDouble(image);
}

double CDwgBitReader::ReadBitThickness() {
    // R2000 puts one bit in front: 1 means thickness 0 and nothing follows, 0 means a bit double
    // follows. Other versions have the bit double alone.
    if (m_version == DwgVersion::R2000) {
        unsigned zero = 0;
        if (!TryBits(1, zero) || zero == 1) {
            return 0.0;
        }
    }
    return ReadBitDouble();
}

void CDwgBitReader::ReadBitExtrusion(double& x, double& y, double& z) {
    x = 0.0;
    y = 0.0;
    z = 0.0;
    // In R2000 a single set bit stands for the direction (0, 0, 1); otherwise three bit doubles
    // follow. If that bit cannot be read, the result is the zero vector.
    if (m_version == DwgVersion::R2000) {
        unsigned isDefault = 0;
        if (!TryBits(1, isDefault)) {
            return;
        }
        if (isDefault == 1) {
            z = 1.0;
            return;
        }
    }
    x = ReadBitDouble();
    y = ReadBitDouble();
    z = ReadBitDouble();
}

uint8_t CDwgBitReader::ReadRawChar() {
    uint8_t value = 0;
    TryRaw(&value, 1);
    return value;
}

int16_t CDwgBitReader::ReadRawShort() {
    uint8_t bytes[2];
    return TryRaw(bytes, 2) ? static_cast<int16_t>(platform::LoadLe16(bytes)) : 0;
}

int16_t CDwgBitReader::ReadRawShortBE() {
    uint8_t bytes[2];
    // High byte first: the bytes 12 34 give 0x1234 here and 0x3412 in ReadRawShort.
    return TryRaw(bytes, 2) ? static_cast<int16_t>((bytes[0] << 8) | bytes[1]) : 0;
}

int32_t CDwgBitReader::ReadRawLong() {
    uint8_t bytes[4];
    return TryRaw(bytes, 4) ? static_cast<int32_t>(platform::LoadLe32(bytes)) : 0;
}

double CDwgBitReader::ReadRawDouble() {
    uint8_t bytes[8];
    return TryRaw(bytes, 8) ? platform::LoadLeDouble(bytes) : 0.0;
}

// Groups beyond the 64th bit fall away, so the writer's ten-char form of a negative value
// without sign reads back as that value.
int64_t CDwgBitReader::ReadModularChar() {
    // Seven bits a char, lowest group first, while the top bit is set. The last char has only six
    // value bits, as its 0x40 bit is the sign: 81 42 gives 1 + (2 << 7) = 257, negated to -257. If
    // the stream ends early, the sum so far is returned with the error set.
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        uint8_t c = 0;
        if (!TryRaw(&c, 1)) {
            return static_cast<int64_t>(value);
        }
        const bool more = (c & 0x80) != 0;
        const uint64_t group = more ? (c & 0x7F) : (c & 0x3F);
        if (shift < 64) {
            value += group << shift;
        }
        if (!more) {
            return static_cast<int64_t>((c & 0x40) ? 0 - value : value);
        }
    }
}

int64_t CDwgBitReader::ReadModularShort() {
    // Little-endian words of 15 value bits, lowest first, with no sign bit: the words 8001 and
    // 0002 give 1 + (2 << 15) = 65537.
    uint64_t value = 0;
    for (int shift = 0;; shift += 15) {
        uint8_t bytes[2];
        if (!TryRaw(bytes, 2)) {
            return static_cast<int64_t>(value);
        }
        const unsigned word = platform::LoadLe16(bytes);
        if (shift < 64) {
            value += static_cast<uint64_t>(word & 0x7FFF) << shift;
        }
        if ((word & 0x8000) == 0) {
            return static_cast<int64_t>(value);
        }
    }
}

DwgHandleRef CDwgBitReader::ReadHandleRef() {
    DwgHandleRef handle;
    uint8_t head = 0;
    if (!TryRaw(&head, 1)) {
        return handle;
    }
    // The first byte packs the reference code and the byte count: 51 1F is code 5 with the one
    // byte 1F. If the bytes are cut short, count stays as read and they are zero.
    handle.code = static_cast<int16_t>(head >> 4);
    handle.count = static_cast<int16_t>(head & 0x0F);
    if (handle.count > 0) {
        TryRaw(handle.bytes.data(), handle.count);
    }
    return handle;
}

std::string CDwgBitReader::ReadText() {
    const int16_t length = ReadBitShort();
    if (length == 0) {
        return {};
    }
    // A negative length, or one longer than the rest of the stream, is refused before any memory
    // is taken.
    if (!CheckCount(length, 8)) {
        return {};
    }
    std::string text(static_cast<size_t>(length), '\0');
    if (ReadBytes(std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()), length) < 0) {
        return {};
    }
    // The stored length may include a terminating zero: length 6 for "LAYER" gives five
    // characters. The text is cut before conversion, so nothing behind the zero reaches the code
    // page.
    text.resize(std::strlen(text.c_str()));
    return m_codePage != nullptr ? m_codePage->ToCp932(text) : text;
}

int CDwgBitReader::ReadBytes(std::span<uint8_t> buffer, int n) {
    // The test for a negative n comes first, because the cast to size_t would turn it into a huge
    // number.
    if (n < 0 || static_cast<size_t>(n) > buffer.size() || !CheckCount(n, 8)) {
        m_error = true;
        return -1;
    }
    for (int done = 0; done < n;) {
        // 2500 bytes go as 1024, 1024 and 452, and TryRaw can refill the window after each piece.
        // After a failure, earlier pieces remain in the buffer.
        const int piece = std::min(RawPieceBytes, n - done);
        if (!TryRaw(buffer.data() + done, piece)) {
            return -1;
        }
        done += piece;
    }
    return n;
}

int CDwgBitReader::ReadByteArray(std::vector<uint8_t>& array, int n) {
    // Checked before the resize, so a corrupt count cannot ask for a huge allocation; the array
    // then keeps its old contents.
    if (!CheckCount(n, 8)) {
        return -1;
    }
    array.resize(static_cast<size_t>(n));
    return ReadBytes(array, n);
}

void CDwgBitReader::AlignByte() {
    // Position 7 is already a byte boundary, so nothing is skipped there; from position 3, the
    // last four bits of the byte are dropped.
    if (m_bitPosition != 7) {
        m_bitPosition = 7;
        AdvanceByte();
    }
}

void CDwgBitReader::SetBitPosition(int16_t bitPosition) {
    // Moves within the current byte only. A value outside 0 to 7 sets the error and leaves the
    // position alone.
    if (bitPosition < 0 || bitPosition > 7) {
        m_error = true;
        return;
    }
    m_bitPosition = bitPosition;
}

// Counted from the attach point, so a stream moved by someone else in between (the object
// loader shares one stream between two readers) does not disturb it.
int CDwgBitReader::Tell() const {
    if (m_file == nullptr || m_attachOffset < 0) {
        return -1;
    }
    return static_cast<int>(m_attachOffset + GetBytePosition());
}

void CDwgBitReader::MarkStart() {
    // The mark counts from the attach point, since an index into the window would lose its meaning
    // at the next refill.
    m_markedBytePosition = GetBytePosition();
    m_markedBitPosition = m_bitPosition;
}

std::string CDwgBitReader::FormatHandleHex(std::span<const uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        // Each byte gives two digits, leading zeros included: 05 1F becomes "051F".
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    return text;
}

double DwgMillisecondsToDays(int ms) {
    // Splits the time into whole hours, whole minutes and remaining milliseconds, then folds them
    // back up into a fraction of a day. 45000000 ms is 12 hours and 30 minutes, so 12.5 / 24,
    // about 0.5208.
    const int hours = ms / 3600000;
    const int rest = ms % 3600000;
    const int minutes = rest / 60000;
    const int millis = rest % 60000;
    return (((millis * 0.001) * (1.0 / 60) + minutes) * (1.0 / 60) + hours) * (1.0 / 24);
}

} // namespace dwg
