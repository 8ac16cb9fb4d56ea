/*
 * Checks the bit reader against hand-written bit strings, generated byte runs and two real
 * drawings. The integer and real types run from tables, where each row names the bits, the
 * decoding call, the expected value and whether the error flag must be set. Later tests cover
 * positions, reads across window refills and counts checked before data is copied. Since the error
 * flag stays set once raised, each table row gets a reader of its own.
 */
#include "exchange/dwg/dwgfile/bit_reader.h"

#include "exchange/dwg/dwgfile/dwg_crc.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>

using dwg::CDwgBitReader;
using dwg::DwgVersion;
using dwg_test::Byte;
using dwg_test::ByteStream;
using dwg_test::ReaderOn;

namespace {

// The bits are consumed from left to right, with the high bit of each byte first. A plain function
// pointer lets one table drive reader methods that return different integer types.
struct IntCase {
    const char* name;
    std::string bits;
    int64_t (*read)(CDwgBitReader&);
    int64_t expected;
    bool error;
};

// These wrappers widen the results to int64_t with their sign, so a raw short of FFFF arrives as
// -1 and not as 65535.
int64_t Bit(CDwgBitReader& r) {
    return r.ReadBit();
}
int64_t BitPair(CDwgBitReader& r) {
    return r.ReadBitPair();
}
int64_t BitShort(CDwgBitReader& r) {
    return r.ReadBitShort();
}
int64_t BitLong(CDwgBitReader& r) {
    return r.ReadBitLong();
}
int64_t RawShort(CDwgBitReader& r) {
    return r.ReadRawShort();
}
int64_t RawShortBE(CDwgBitReader& r) {
    return r.ReadRawShortBE();
}
int64_t RawLong(CDwgBitReader& r) {
    return r.ReadRawLong();
}
int64_t ModularChar(CDwgBitReader& r) {
    return r.ReadModularChar();
}
int64_t ModularShort(CDwgBitReader& r) {
    return r.ReadModularShort();
}

TEST(CDwgBitReader, DecodesIntegerTypes) {
    // Each FF says that another char follows and adds seven one bits, so nine of them fill bits 0
    // to 62. The final 01 sets bit 63, which makes all 64 bits one and the result -1.
    const std::string nineMore = Byte(0xFF) + Byte(0xFF) + Byte(0xFF) + Byte(0xFF) + Byte(0xFF) +
                                 Byte(0xFF) + Byte(0xFF) + Byte(0xFF) + Byte(0xFF);
    // A modular char gives seven bits per byte, lowest group first, with the top bit set while
    // more follow; 81 01 is 1 + 128 = 129. In the last byte 0x40 is the sign, so C0 40 is 64 made
    // negative. A modular short works with 15 bits per group: 8001 then 0001 is 1 + 32768 = 32769.
    // If the last char is missing, the groups read so far are returned along with the error, while
    // a raw short cut off by the end gives 0.
    const IntCase cases[] = {
        {"B 1", "1", Bit, 1, false},
        {"BB first bit high", "10", BitPair, 2, false},
        {"BS 10 is 0", "10", BitShort, 0, false},
        {"BS 11 is 256, no error", "11", BitShort, 256, false},
        {"BS 01 takes an unsigned char", "01" + Byte(0xFF), BitShort, 255, false},
        {"BS 00 raw short FFFF", "00" + Byte(0xFF) + Byte(0xFF), BitShort, -1, false},
        {"BL 01 takes an unsigned char", "01" + Byte(0xFF), BitLong, 255, false},
        {"BL 00 raw long", "00" + Byte(0x78) + Byte(0x56) + Byte(0x34) + Byte(0x12), BitLong,
         0x12345678, false},
        {"BL 10 is 0", "10", BitLong, 0, false},
        {"BL 11 is an error", "11", BitLong, 0, true},
        {"RS little-endian", Byte(0x34) + Byte(0x12), RawShort, 0x1234, false},
        {"RS big-endian", Byte(0x12) + Byte(0x34), RawShortBE, 0x1234, false},
        {"RL negative", Byte(0xFE) + Byte(0xFF) + Byte(0xFF) + Byte(0xFF), RawLong, -2, false},
        {"MC C0 40 is -64", Byte(0xC0) + Byte(0x40), ModularChar, -64, false},
        {"MC 40 is minus zero", Byte(0x40), ModularChar, 0, false},
        {"MC 3F", Byte(0x3F), ModularChar, 63, false},
        {"MC two groups", Byte(0x81) + Byte(0x01), ModularChar, 129, false},
        {"MC ten groups fold into 64 bits", nineMore + Byte(0x01), ModularChar, -1, false},
        {"MC without its last char", Byte(0x85), ModularChar, 5, true},
        {"MS 8001 0001", Byte(0x01) + Byte(0x80) + Byte(0x01) + Byte(0x00), ModularShort, 32769,
         false},
        {"MS 7FFF", Byte(0xFF) + Byte(0x7F), ModularShort, 32767, false},
        {"RS past the end", Byte(0x34), RawShort, 0, true},
    };
    for (const IntCase& c : cases) {
        ReaderOn reader(c.bits);
        EXPECT_EQ(c.read(*reader), c.expected) << c.name;
        EXPECT_EQ(reader->HasError(), c.error) << c.name;
    }
}

// The version is part of each row because the same bits can decode differently: a thickness has a
// leading bit in R2000 that R13 and R14 lack.
struct RealCase {
    const char* name;
    DwgVersion version;
    std::string bits;
    double (*read)(CDwgBitReader&);
    double expected;
    bool error;
};

// Writes the double's bytes in memory order. On a little-endian machine that is low byte first,
// the order in which the reader takes a raw double.
std::string RawDoubleBits(double value) {
    uint8_t bytes[8];
    std::memcpy(bytes, &value, 8);
    std::string bits;
    for (uint8_t b : bytes) {
        bits += Byte(b);
    }
    return bits;
}

double BitDouble(CDwgBitReader& r) {
    return r.ReadBitDouble();
}
// The default 1.0 has zeros in its low six bytes, which makes it easy to work out the effect of
// replacing some of them.
double DefaultOne(CDwgBitReader& r) {
    return r.ReadBitDoubleDefault(1.0);
}
double Thickness(CDwgBitReader& r) {
    return r.ReadBitThickness();
}
double RawDouble(CDwgBitReader& r) {
    return r.ReadRawDouble();
}

TEST(CDwgBitReader, DecodesRealTypes) {
    const std::string zeros4 = Byte(0) + Byte(0) + Byte(0) + Byte(0);
    // The "DD" rows patch bytes of the default 1.0. Code 01 writes zeros over four low bytes that
    // are already zero, so 1.0 must survive. Code 10 takes bytes 4 and 5 first: the 01 in byte 4
    // sets bit 32 of the 52-bit fraction, which adds 2^-20. If the bytes run out, the result is
    // 0.0 with the error set, not the default.
    const RealCase cases[] = {
        {"BD 01", DwgVersion::R13, "01", BitDouble, 1.0, false},
        {"BD 10", DwgVersion::R13, "10", BitDouble, 0.0, false},
        {"BD 00 raw double", DwgVersion::R13, "00" + RawDoubleBits(-2.5), BitDouble, -2.5, false},
        {"BD 11 is an error", DwgVersion::R13, "11", BitDouble, 0.0, true},
        {"DD 00 keeps the default", DwgVersion::R13, "00", DefaultOne, 1.0, false},
        {"DD 01 replaces the low four bytes only", DwgVersion::R13, "01" + zeros4, DefaultOne, 1.0,
         false},
        {"DD 10 replaces bytes 4, 5 then 0 to 3", DwgVersion::R13,
         "10" + Byte(0x01) + Byte(0x00) + zeros4, DefaultOne, 1.0 + 0x1p-20, false},
        {"DD 11 raw double", DwgVersion::R13, "11" + RawDoubleBits(2.0), DefaultOne, 2.0, false},
        {"DD 01 short of bytes", DwgVersion::R13, "01" + Byte(0), DefaultOne, 0.0, true},
        {"BT R2000 bit 1 is 0.0", DwgVersion::R2000, "1", Thickness, 0.0, false},
        {"BT R2000 bit 0 then BD", DwgVersion::R2000, "0 01", Thickness, 1.0, false},
        {"BT R14 has no leading bit", DwgVersion::R14, "01", Thickness, 1.0, false},
        {"BT R13 has no leading bit", DwgVersion::R13, "10", Thickness, 0.0, false},
        {"RD", DwgVersion::R13, RawDoubleBits(1e300), RawDouble, 1e300, false},
    };
    for (const RealCase& c : cases) {
        ReaderOn reader(c.bits, c.version);
        EXPECT_EQ(c.read(*reader), c.expected) << c.name;
        EXPECT_EQ(reader->HasError(), c.error) << c.name;
    }
}

TEST(CDwgBitReader, ExtrusionLeadingBitOnlyInR2000) {
    // Starting from 9, a component that the reader fails to write stands out in the comparison.
    double x = 9, y = 9, z = 9;
    // The single bit 1 stands for the direction (0, 0, 1), and no coordinates follow it.
    ReaderOn r2000("1", DwgVersion::R2000);
    r2000->ReadBitExtrusion(x, y, z);
    EXPECT_EQ((std::array<double, 3>{x, y, z}), (std::array<double, 3>{0, 0, 1}));
    EXPECT_FALSE(r2000->HasError());

    for (DwgVersion version : {DwgVersion::R13, DwgVersion::R14}) {
        // Without the leading bit these are three bit doubles: 0, 1 and 0.
        ReaderOn reader("10 01 10", version);
        reader->ReadBitExtrusion(x, y, z);
        EXPECT_EQ((std::array<double, 3>{x, y, z}), (std::array<double, 3>{0, 1, 0}));
        EXPECT_FALSE(reader->HasError());
        // Bit positions count down from 7 to 0 within a byte, so after six bits the next one is
        // bit 1.
        EXPECT_EQ(reader->GetBitPosition(), 1);
    }
}

TEST(CDwgBitReader, TextEndsAtNulButConsumesItsLength) {
    // The length 3 covers 'A', the NUL and 'B'. The text stops at the NUL, but the reader must
    // still step over 'B', or the 5A read next would come out wrong.
    ReaderOn reader("01" + Byte(3) + Byte('A') + Byte(0) + Byte('B') + Byte(0x5A));
    EXPECT_EQ(reader->ReadText(), "A");
    EXPECT_EQ(reader->ReadRawChar(), 0x5A);
    EXPECT_FALSE(reader->HasError());

    ReaderOn empty("10" + Byte(0x5A));
    EXPECT_EQ(empty->ReadText(), "");
    // Only the two length bits are gone, which moves the position from 7 to 5.
    EXPECT_EQ(empty->GetBitPosition(), 5) << "an empty text consumes nothing after its length";

    ReaderOn cp932("01" + Byte(2) + Byte(0x82) + Byte(0xA0));
    EXPECT_EQ(cp932->ReadText(), "\x82\xA0") << "bytes go into the text unchanged";
}

TEST(CDwgBitReader, HandleReferenceSplitsCodeAndCount) {
    // The high half of 0x52 is the code 5 and the low half is the byte count 2. The extra bit in
    // front makes the handle start off a byte boundary.
    ReaderOn reader("1" + Byte(0x52) + Byte(0x01) + Byte(0x2F));
    reader->ReadBit();
    const dwg::DwgHandleRef handle = reader->ReadHandleRef();
    EXPECT_EQ(handle.code, 5);
    ASSERT_EQ(handle.count, 2);
    EXPECT_EQ(handle.bytes[0], 0x01);
    EXPECT_EQ(handle.bytes[1], 0x2F);
    EXPECT_FALSE(reader->HasError());
    EXPECT_EQ(CDwgBitReader::FormatHandleHex(std::span(handle.bytes.data(), 2)), "012F");
    EXPECT_EQ(CDwgBitReader::FormatHandleHex({}), "");

    // On an empty stream the handle comes back with code and count 0, so a caller that uses the
    // count reads no bytes from it.
    ReaderOn nothing("");
    const dwg::DwgHandleRef failed = nothing->ReadHandleRef();
    EXPECT_EQ(failed.code, 0);
    EXPECT_EQ(failed.count, 0);
    EXPECT_TRUE(nothing->HasError());
}

TEST(CDwgBitReader, UnalignedRawCharNeedsTheNextByte) {
    ReaderOn reader(Byte(0xFF));
    reader->ReadBit();
    EXPECT_EQ(reader->ReadRawChar(), 0);
    EXPECT_TRUE(reader->HasError()) << "seven bits remain, but a raw char needs eight";
}

TEST(CDwgBitReader, AttachAtEndOfStreamSucceedsThenFirstReadFails) {
    const std::vector<uint8_t> bytes = {1, 2};
    // The stream stands at its end, offset 2 of 2. Attach still reports success there, and the
    // lack of data shows up at the first read; a null stream, by contrast, is refused by Attach
    // itself with -1.
    ByteStream stream(bytes, 2);
    CDwgBitReader reader;
    EXPECT_EQ(reader.Attach(stream.Get()), 0);
    EXPECT_FALSE(reader.HasError());
    reader.ReadBit();
    EXPECT_TRUE(reader.HasError());

    CDwgBitReader unbound;
    EXPECT_EQ(unbound.Attach(nullptr), -1);
}

TEST(CDwgBitReader, ErrorFlagStaysSet) {
    // The bad long uses up just its two code bits, so the byte 7 right behind it can still be
    // decoded.
    ReaderOn reader("11" + Byte(7));
    reader->ReadBitLong();
    EXPECT_TRUE(reader->HasError());
    EXPECT_EQ(reader->ReadRawChar(), 7) << "later reads still decode";
    EXPECT_TRUE(reader->HasError());
}

TEST(CDwgBitReader, AlignAndPositions) {
    ReaderOn reader(Byte(0xA0) + Byte(0x42) + Byte(0x43));
    reader->ReadBitPair();
    EXPECT_EQ(reader->GetBitPosition(), 5);
    // MarkStart records the current place, byte 0 and bit 5, without moving the reader. The marked
    // positions are read back further down, after the reader has gone on, to show that they stay.
    reader->MarkStart();
    reader->AlignByte();
    EXPECT_EQ(reader->GetBytePosition(), 1);
    EXPECT_EQ(reader->GetBitPosition(), 7);
    reader->AlignByte();
    EXPECT_EQ(reader->GetBytePosition(), 1) << "an aligned position stays";
    EXPECT_EQ(reader->ReadRawChar(), 0x42);
    EXPECT_EQ(reader->GetMarkedBytePosition(), 0);
    EXPECT_EQ(reader->GetMarkedBitPosition(), 5);

    // The reader now stands on 0x43, which is 0100 0011 in binary. From bit 3 downwards that gives
    // 0, 0 and 1, and leaves the position at bit 0, which the refused call with 8 must not change.
    reader->SetBitPosition(3);
    EXPECT_EQ(reader->ReadBit(), 0);
    EXPECT_EQ(reader->ReadBit(), 0);
    EXPECT_EQ(reader->ReadBit(), 1) << "bit 1 of 0x43";
    reader->SetBitPosition(8);
    EXPECT_TRUE(reader->HasError()) << "a bit position outside the byte is refused";
    EXPECT_EQ(reader->GetBitPosition(), 0);
}

// Bytes whose values tell their own offset, so any slip in the window shows.
std::vector<uint8_t> CountingBytes(int count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The product i * 7 alone repeats every 256 bytes, so a slip of exactly 256 would go
        // unseen. The slowly growing i / 251 makes bytes at that distance differ.
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

TEST(CDwgBitReader, ReadsOnSeamlesslyAcrossRefills) {
    // Three windows and a part force several refills and let the data end in the middle of a
    // window.
    const int size = 3 * CDwgBitReader::WindowSize + 123;
    const std::vector<uint8_t> bytes = CountingBytes(size);
    // Starting at 100 keeps two origins apart: GetBytePosition counts from where the reader was
    // attached, while Tell counts from the start of the stream.
    const long attachAt = 100;
    ByteStream stream(bytes, attachAt);
    CDwgBitReader reader;
    ASSERT_EQ(reader.Attach(stream.Get()), 0);

    // One bit first, so every raw char below straddles two bytes of the window.
    EXPECT_EQ(reader.ReadBit(), bytes[attachAt] >> 7);
    // Each raw char borrows the top bit of the byte after it, so the loop has to stop one byte
    // before the end.
    for (long offset = attachAt; offset + 1 < size; ++offset) {
        // The expected char is the low seven bits of one byte followed by the high bit of the
        // next.
        const auto expected = static_cast<uint8_t>((bytes[offset] << 1) | (bytes[offset + 1] >> 7));
        ASSERT_EQ(reader.ReadRawChar(), expected) << "at offset " << offset;
        ASSERT_EQ(reader.GetBytePosition(), offset + 1 - attachAt);
        ASSERT_EQ(reader.Tell(), offset + 1);
    }
    EXPECT_FALSE(reader.HasError());
    // Seven bits of the last byte remain, one too few for the raw char below, which must therefore
    // fail.
    EXPECT_EQ(reader.GetBitsLeft(), 7);
    reader.ReadRawChar();
    EXPECT_TRUE(reader.HasError());
}

TEST(CDwgBitReader, LongByteArraysCrossTheWindow) {
    const std::vector<uint8_t> bytes = CountingBytes(70000);
    ByteStream stream(bytes);
    CDwgBitReader reader;
    ASSERT_EQ(reader.Attach(stream.Get()), 0);
    // ReadBytes fills a buffer that already has its size, while ReadByteArray sizes the vector
    // itself. Taking ten bytes first makes the long read begin inside a window, and 69990 more end
    // exactly at the end of the data, which must not count as an error.
    std::vector<uint8_t> head(10);
    ASSERT_EQ(reader.ReadBytes(head, 10), 10);
    std::vector<uint8_t> rest;
    ASSERT_EQ(reader.ReadByteArray(rest, 69990), 69990);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), bytes.begin() + 10));
    EXPECT_FALSE(reader.HasError());
}

TEST(CDwgBitReader, CountsAreCheckedAgainstTheBitsLeft) {
    // A text that claims 30000 bytes with two behind it.
    ReaderOn text("00" + Byte(0x30) + Byte(0x75) + Byte('A') + Byte('B'));
    EXPECT_EQ(text->ReadText(), "");
    EXPECT_TRUE(text->HasError());

    // The raw short FFFF is the length -1, since lengths are read with a sign.
    ReaderOn negativeText("00" + Byte(0xFF) + Byte(0xFF) + Byte('A'));
    EXPECT_EQ(negativeText->ReadText(), "");
    EXPECT_TRUE(negativeText->HasError()) << "a negative length is refused";

    const std::vector<uint8_t> bytes(100, 0x11);
    // The three counts are a negative one, one byte too many and one whose size in bits, 2^33,
    // does not fit in 32 bits. Worked out in 32 bits that product would wrap to 0 and pass the
    // check.
    for (int n : {-1, 101, 1 << 30}) {
        ReaderOn reader(bytes);
        std::vector<uint8_t> array = {9};
        EXPECT_EQ(reader->ReadByteArray(array, n), -1) << n;
        EXPECT_EQ(array, std::vector<uint8_t>{9}) << "nothing allocated for a refused count";
        EXPECT_TRUE(reader->HasError()) << n;
    }

    ReaderOn small(bytes);
    std::array<uint8_t, 4> buffer{};
    // The stream has 100 bytes to give, so it is the four-byte buffer that limits this read.
    EXPECT_EQ(small->ReadBytes(buffer, 5), -1) << "more than the buffer holds";
    EXPECT_TRUE(small->HasError());

    ReaderOn loop(bytes);
    // The arguments are a count and the least number of bits per item. The stream holds 800 bits:
    // 400 items of 2 bits just fit, 401 would need 802, and no items fit at any size.
    EXPECT_TRUE(loop->CheckCount(400, 2));
    EXPECT_TRUE(loop->CheckCount(0, 64));
    EXPECT_FALSE(loop->HasError());
    EXPECT_FALSE(loop->CheckCount(401, 2));
    EXPECT_TRUE(loop->HasError());
    ReaderOn negative(bytes);
    EXPECT_FALSE(negative->CheckCount(-1, 1));
    EXPECT_TRUE(negative->HasError());
}

TEST(CDwgBitReader, MillisecondsBecomeAFractionOfADay) {
    EXPECT_DOUBLE_EQ(dwg::DwgMillisecondsToDays(43200000), 0.5);
    EXPECT_DOUBLE_EQ(dwg::DwgMillisecondsToDays(0), 0.0);
    // A day has 86400000 milliseconds. One hour, one minute and 1.5 seconds make 3661.5 seconds,
    // so this also shows that parts of a second are kept.
    EXPECT_DOUBLE_EQ(dwg::DwgMillisecondsToDays(3600000 + 60000 + 1500), (3600 + 60 + 1.5) / 86400);
}

// A file that cannot be opened gives an empty vector and no exception, so callers have to check
// the size before they use the bytes.
std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream file(test_support::TestDataFolder() + "/exchange/dwg/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The sixteen bytes that both drawings must have directly after the checksum of the file header.
constexpr std::array<uint8_t, 16> HeaderSentinel = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                                    0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};

// Reads the file header of a real drawing field by field, as the container reader does.
TEST(CDwgBitReader, ReadsTheFileHeaderOfRealDrawings) {
    // The value combined with the checksum goes with the number of locators: six use one constant
    // and five another.
    struct Fixture {
        const char* file;
        const char* version;
        int locators;
        uint16_t crcXor;
    };
    const Fixture fixtures[] = {
        {"2000_entities-2d.dwg", "AC1015", 6, dwg::DwgCrcFileHeaderXor6},
        {"r14_v.dwg", "AC1014", 5, dwg::DwgCrcFileHeaderXor5},
    };
    for (const Fixture& fixture : fixtures) {
        const std::vector<uint8_t> bytes = ReadFixture(fixture.file);
        // Stops the test if the file is missing or cut short. The fields read below reach at most
        // byte 97.
        ASSERT_GT(bytes.size(), 200u) << fixture.file;
        ReaderOn reader(bytes);
        std::array<uint8_t, 6> version{};
        ASSERT_EQ(reader->ReadBytes(version, 6), 6);
        EXPECT_EQ(std::string(version.begin(), version.end()), fixture.version);
        // These seven bytes and the three raw values after them are read just to move on, which
        // puts the locator count at offset 21.
        std::array<uint8_t, 7> skipped{};
        reader->ReadBytes(skipped, 7);
        reader->ReadRawLong();
        reader->ReadRawShort();
        reader->ReadRawShort();
        ASSERT_EQ(reader->ReadRawLong(), fixture.locators) << fixture.file;
        for (int i = 0; i < fixture.locators; ++i) {
            // The locators number themselves from 0 in order, so a misread field length would show
            // here at once.
            EXPECT_EQ(reader->ReadRawChar(), i);
            EXPECT_GT(reader->ReadRawLong(), 0);
            reader->ReadRawLong();
        }
        // Must be taken before the checksum is read, because the checksum covers just the bytes in
        // front of it. Each locator takes 9 bytes after the first 25, so six end at offset 79 and
        // five at 70.
        const int crcOffset = reader->GetBytePosition();
        // ReadRawShort is signed, so without the cast a checksum with its top bit set would be
        // negative and never equal the computed one.
        const auto crc = static_cast<uint16_t>(reader->ReadRawShort());
        EXPECT_EQ(dwg::DwgCrc16(0, std::span(bytes.data(), static_cast<size_t>(crcOffset))) ^
                      fixture.crcXor,
                  crc)
            << fixture.file;
        std::array<uint8_t, 16> sentinel{};
        reader->ReadBytes(sentinel, 16);
        EXPECT_EQ(sentinel, HeaderSentinel) << fixture.file;
        EXPECT_FALSE(reader->HasError());
    }
}

} // namespace
