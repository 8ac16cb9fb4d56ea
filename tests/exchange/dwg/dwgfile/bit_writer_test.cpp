/*
 * Checks CDwgBitWriter by comparing its bits with hand-worked bit strings, by reading its output
 * back through CDwgBitReader, and by looking at its buffer, positions, return codes and file
 * output. Expected encodings are text of '0' and '1', which WrittenBits also produces from the
 * writer's buffer. WriteAll and ReadAll walk the same value tables in the same order, so a new
 * value goes into a table, while a new data type needs a step at the same place in both. ReaderOn
 * puts written bytes into a temporary file, as the reader attaches to a stream and not to memory.
 */
#include "exchange/dwg/dwgfile/bit_writer.h"

#include "exchange/dwg/database/dwg_handle.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/dwg_crc.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <unistd.h>

using dwg::CDwgBitReader;
using dwg::CDwgBitWriter;
using dwg::DwgVersion;
using dwg_test::Byte;
using dwg_test::ReaderOn;

namespace {

// Lets the expected strings group their fields, as in "0 10 01 10", while WrittenBits returns one
// unbroken run.
std::string WithoutBlanks(std::string bits) {
    std::erase(bits, ' ');
    return bits;
}

// The bits written so far, as text. The buffer always holds the byte being filled.
std::string WrittenBits(const CDwgBitWriter& writer) {
    // The bit position counts down from 7, the top bit of an empty byte, so 7 minus it is the
    // number of bits already used. After the 10 bits of "01" + Byte(0xFF) the length is 1 and the
    // position 5, giving 8 + 2 = 10.
    const int bitCount = writer.GetLength() * 8 + (7 - writer.GetBitPosition());
    // GetLength counts whole bytes, so the span is made one byte longer to take in the started
    // byte.
    return dwg_test::BytesToBits(
        std::span(writer.GetBytes().data(), static_cast<size_t>(writer.GetLength()) + 1), bitCount);
}

// Everything written, the started byte included.
std::vector<uint8_t> WrittenBytes(const CDwgBitWriter& writer) {
    // The comparison adds 1 when a byte has been started and 0 at position 7, where the next byte
    // holds no written bits yet.
    const size_t count = static_cast<size_t>(writer.GetLength()) + (writer.GetBitPosition() != 7);
    return {writer.GetBytes().data(), writer.GetBytes().data() + count};
}

// One row of the encoding table: the call to make, the version to set before it, and the exact
// bits expected. The name appears in the failure message, since the rows share one assertion.
struct EncodeCase {
    const char* name;
    DwgVersion version;
    std::function<void(CDwgBitWriter&)> write;
    std::string bits;
};

TEST(CDwgBitWriter, ChoosesTheShortestForm) {
    // 2.0 is 0x4000000000000000 and doubles are stored low byte first, so the 0x40 comes last.
    const std::string rawTwo =
        Byte(0) + Byte(0) + Byte(0) + Byte(0) + Byte(0) + Byte(0) + Byte(0x00) + Byte(0x40);
    // Nine bytes of seven bits carry 63 of the 64 one bits of -1. The last bit goes into a tenth
    // byte, the 0x01 that the row using this string appends.
    const std::string ffNine = Byte(0xFF) + Byte(0xFF) + Byte(0xFF) + Byte(0xFF) + Byte(0xFF) +
                               Byte(0xFF) + Byte(0xFF) + Byte(0xFF) + Byte(0xFF);
    const DwgVersion r13 = DwgVersion::R13;
    const DwgVersion r2000 = DwgVersion::R2000;
    // The rows sit on the borders between forms. For DD, 1.0 + 2^-40 changes bit 12 of the double,
    // within its low four bytes, hence 00 10 00 00. 1.0 + 2^-20 changes bit 32, so bytes 4 and 5
    // (01 00) go in front of the low four. For MC, the last byte keeps 0x40 for the sign, which is
    // why 64 takes two bytes, C0 00, even unsigned, and -1 is 0x41. 300 splits into 0x2C with the
    // continuation bit, 0xAC, and 300 >> 7 = 2.
    const EncodeCase cases[] = {
        {"BS 0", r13, [](auto& w) { w.WriteBitShort(0); }, "10"},
        {"BS 256", r13, [](auto& w) { w.WriteBitShort(256); }, "11"},
        {"BS 255", r13, [](auto& w) { w.WriteBitShort(255); }, "01" + Byte(0xFF)},
        {"BS 257", r13, [](auto& w) { w.WriteBitShort(257); }, "00" + Byte(0x01) + Byte(0x01)},
        {"BS -1", r13, [](auto& w) { w.WriteBitShort(-1); }, "00" + Byte(0xFF) + Byte(0xFF)},
        {"BS full 0", r13, [](auto& w) { w.WriteBitShortFull(0); }, "00" + Byte(0) + Byte(0)},
        {"BL 0", r13, [](auto& w) { w.WriteBitLong(0); }, "10"},
        {"BL 256", r13, [](auto& w) { w.WriteBitLong(256); },
         "00" + Byte(0x00) + Byte(0x01) + Byte(0) + Byte(0)},
        {"BL -1", r13, [](auto& w) { w.WriteBitLong(-1); },
         "00" + Byte(0xFF) + Byte(0xFF) + Byte(0xFF) + Byte(0xFF)},
        {"BD -0.0", r13, [](auto& w) { w.WriteBitDouble(-0.0); }, "10"},
        {"BD 1.0", r13, [](auto& w) { w.WriteBitDouble(1.0); }, "01"},
        {"BD 2.0", r13, [](auto& w) { w.WriteBitDouble(2.0); }, "00" + rawTwo},
        {"DD equal", r13, [](auto& w) { w.WriteBitDoubleDefault(1.0, 1.0); }, "00"},
        {"DD low four bytes", r13, [](auto& w) { w.WriteBitDoubleDefault(1.0 + 0x1p-40, 1.0); },
         "01" + Byte(0x00) + Byte(0x10) + Byte(0) + Byte(0)},
        {"DD six bytes", r13, [](auto& w) { w.WriteBitDoubleDefault(1.0 + 0x1p-20, 1.0); },
         "10" + Byte(0x01) + Byte(0x00) + Byte(0) + Byte(0) + Byte(0) + Byte(0)},
        {"DD raw", r13, [](auto& w) { w.WriteBitDoubleDefault(2.0, 1.0); }, "11" + rawTwo},
        {"BT R13 0.0", r13, [](auto& w) { w.WriteBitThickness(0.0); }, "10"},
        {"BT R2000 0.0", r2000, [](auto& w) { w.WriteBitThickness(0.0); }, "1"},
        {"BT R2000 1.0", r2000, [](auto& w) { w.WriteBitThickness(1.0); }, "0 01"},
        {"BE R13 default", r13, [](auto& w) { w.WriteBitExtrusion(0, 0, 1); }, "10 10 01"},
        {"BE R14 default", DwgVersion::R14, [](auto& w) { w.WriteBitExtrusion(0, 0, 1); },
         "10 10 01"},
        {"BE R2000 default", r2000, [](auto& w) { w.WriteBitExtrusion(0, 0, 1); }, "1"},
        {"BE R2000 other", r2000, [](auto& w) { w.WriteBitExtrusion(0, 1, 0); }, "0 10 01 10"},
        {"BB", r13, [](auto& w) { w.WriteBitPair(2); }, "10"},
        {"RS", r13, [](auto& w) { w.WriteRawShort(0x1234); }, Byte(0x34) + Byte(0x12)},
        {"RS BE", r13, [](auto& w) { w.WriteRawShortBE(0x1234); }, Byte(0x12) + Byte(0x34)},
        {"MC 64", r13, [](auto& w) { w.WriteSignedModularChar(64); }, Byte(0xC0) + Byte(0x00)},
        {"MC -64", r13, [](auto& w) { w.WriteSignedModularChar(-64); }, Byte(0xC0) + Byte(0x40)},
        {"MC -1", r13, [](auto& w) { w.WriteSignedModularChar(-1); }, Byte(0x41)},
        {"MC 300", r13, [](auto& w) { w.WriteSignedModularChar(300); }, Byte(0xAC) + Byte(0x02)},
        {"MC 0", r13, [](auto& w) { w.WriteSignedModularChar(0); }, Byte(0x00)},
        {"MC unsigned 64", r13, [](auto& w) { w.WriteModularChar(64); }, Byte(0xC0) + Byte(0x00)},
        {"MC unsigned 63", r13, [](auto& w) { w.WriteModularChar(63); }, Byte(0x3F)},
        {"MC unsigned negative", r13, [](auto& w) { w.WriteModularChar(-1); }, ffNine + Byte(0x01)},
        {"TV empty", r13, [](auto& w) { w.WriteText(""); }, "10"},
        {"TV", r13, [](auto& w) { w.WriteText("AB"); }, "01" + Byte(2) + Byte('A') + Byte('B')},
        {"H", r13, [](auto& w) { w.WriteHandle(dwg::CDwgHandle(5, std::vector<uint8_t>{0x2F})); },
         Byte(0x51) + Byte(0x2F)},
        {"H null", r13, [](auto& w) { w.WriteHandle(dwg::CDwgHandle(4)); }, Byte(0x40)},
        {"zeros", r13, [](auto& w) { w.WriteZeros(2); }, Byte(0) + Byte(0)},
    };
    for (const EncodeCase& c : cases) {
        // A fresh writer for each row keeps the bits of one case out of the next and starts it on
        // a byte border.
        CDwgBitWriter writer;
        writer.SetVersion(c.version);
        c.write(writer);
        EXPECT_EQ(WrittenBits(writer), WithoutBlanks(c.bits)) << c.name;
    }
}

// Values of every data type, written and read back in one stream.
const int16_t Shorts[] = {0, 1, 255, 256, 257, -1, 32767, -32768};
// The values reach the zero form, the short form for small positive numbers and the full 32 bits,
// which 256 and -1 need.
const int32_t Longs[] = {
    0, 1, 255, 256, -1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
// 0.0 and 1.0 have two-bit forms and the others go out as raw 64 bits. -0.0 cannot be listed: it
// is written as the zero form "10", so its sign is lost and the bitwise comparison in ReadAll
// would fail.
const double Doubles[] = {0.0,
                          1.0,
                          0.5,
                          -2.75,
                          -1e300,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::infinity()};
// The first four pairs take the four DD forms in turn: equal, low four bytes, six bytes, raw. The
// last differs from its default in the top two bytes and is raw again.
const std::pair<double, double> DefaultPairs[] = {
    {1.0, 1.0}, {1.0 + 0x1p-40, 1.0}, {1.0 + 0x1p-20, 1.0}, {2.0, 1.0}, {-7.5, 100.25}};
const double Thicknesses[] = {0.0, 1.0, -3.5};
const std::array<double, 3> Extrusions[] = {{0, 0, 1}, {0, 0, -1}, {1, 2, 3}};
// 63 is the largest magnitude that fits one byte beside the sign bit, and 64 the first that needs
// two. The int64 limits are the extremes: the magnitude of the minimum, 2^63, has no positive
// int64 counterpart.
const int64_t SignedModular[] = {0,
                                 1,
                                 63,
                                 64,
                                 -64,
                                 -1,
                                 300,
                                 -300,
                                 1LL << 40,
                                 -(1LL << 61),
                                 std::numeric_limits<int64_t>::max(),
                                 std::numeric_limits<int64_t>::min()};
// These are read back by the same ReadModularChar as the signed ones, so the last byte must leave
// 0x40 clear. -5 is written as its 64-bit pattern in ten bytes ending in 0x01. That byte carries
// no sign flag, and bit 63 alone makes the result negative again.
const int64_t UnsignedModular[] = {0, 63, 64, 127, 128, (1LL << 62) - 1, -5};
// The 300 characters push the length past 255, out of the one-byte BS form. The last text consists
// of bytes above 0x7F, which have to come back unchanged.
const std::string Texts[] = {"", "A", std::string(300, 'x'), "\x82\xA0\x82\xA2"};
// Code and byte count share one byte, four bits each, so 15 is the largest value of either.
const std::pair<int, std::vector<uint8_t>> Handles[] = {
    {0, {}}, {3, {0x01}}, {5, {0x12, 0x34, 0x56}}, {15, std::vector<uint8_t>(15, 0xEE)}};

// The order here is the stream format that ReadAll expects: nothing in the stream tells one value
// from the next. The version has to be set beforehand, because thickness and extrusion are encoded
// differently from R2000 on.
void WriteAll(CDwgBitWriter& w) {
    w.WriteBit(1);
    w.WriteBitPair(1);
    for (int16_t v : Shorts) {
        w.WriteBitShort(v);
        // The full form spends 16 bits even on 0 and 256, which have two-bit forms, and must still
        // be readable as an ordinary BS.
        w.WriteBitShortFull(v);
        w.WriteRawShort(v);
        w.WriteRawShortBE(v);
    }
    for (int32_t v : Longs) {
        w.WriteBitLong(v);
        w.WriteRawLong(v);
    }
    for (double v : Doubles) {
        w.WriteBitDouble(v);
        w.WriteRawDouble(v);
    }
    for (const auto& [value, defaultValue] : DefaultPairs) {
        w.WriteBitDoubleDefault(value, defaultValue);
    }
    for (double v : Thicknesses) {
        w.WriteBitThickness(v);
    }
    for (const auto& e : Extrusions) {
        w.WriteBitExtrusion(e[0], e[1], e[2]);
    }
    // Steps of 51 give 0, 51, 102, 153, 204 and 255, so both ends of the byte range are included.
    for (int v = 0; v < 256; v += 51) {
        w.WriteRawChar(static_cast<uint8_t>(v));
    }
    for (int64_t v : SignedModular) {
        w.WriteSignedModularChar(v);
    }
    for (int64_t v : UnsignedModular) {
        w.WriteModularChar(v);
    }
    for (const std::string& text : Texts) {
        w.WriteText(text);
    }
    for (const auto& [code, bytes] : Handles) {
        w.WriteHandle(code, bytes);
    }
}

// Reads what WriteAll wrote; returns the first mismatch, or "" when everything matched.
std::string ReadAll(CDwgBitReader& r) {
    // Compares the bit patterns, so a result that is merely close, or a zero with the wrong sign,
    // counts as a mismatch.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (r.ReadBit() != 1 || r.ReadBitPair() != 1) {
        return "B/BB";
    }
    for (int16_t v : Shorts) {
        // The second ReadBitShort takes the value written by WriteBitShortFull. The prefix bits
        // tell the reader which form follows, so there is no separate read call.
        if (r.ReadBitShort() != v || r.ReadBitShort() != v || r.ReadRawShort() != v ||
            r.ReadRawShortBE() != v) {
            return "BS/RS " + std::to_string(v);
        }
    }
    for (int32_t v : Longs) {
        if (r.ReadBitLong() != v || r.ReadRawLong() != v) {
            return "BL/RL " + std::to_string(v);
        }
    }
    for (double v : Doubles) {
        if (!same(r.ReadBitDouble(), v) || !same(r.ReadRawDouble(), v)) {
            return "BD/RD " + std::to_string(v);
        }
    }
    for (const auto& [value, defaultValue] : DefaultPairs) {
        // The stream may hold only the bytes that differ from the default, so the reader must be
        // given the same default as the writer.
        if (!same(r.ReadBitDoubleDefault(defaultValue), value)) {
            return "DD " + std::to_string(value);
        }
    }
    for (double v : Thicknesses) {
        if (!same(r.ReadBitThickness(), v)) {
            return "BT " + std::to_string(v);
        }
    }
    for (const auto& e : Extrusions) {
        double x = 0, y = 0, z = 0;
        r.ReadBitExtrusion(x, y, z);
        if (!same(x, e[0]) || !same(y, e[1]) || !same(z, e[2])) {
            return "BE";
        }
    }
    for (int v = 0; v < 256; v += 51) {
        if (r.ReadRawChar() != v) {
            return "RC " + std::to_string(v);
        }
    }
    for (int64_t v : SignedModular) {
        if (r.ReadModularChar() != v) {
            return "signed MC " + std::to_string(v);
        }
    }
    for (int64_t v : UnsignedModular) {
        if (r.ReadModularChar() != v) {
            return "MC " + std::to_string(v);
        }
    }
    for (const std::string& text : Texts) {
        if (r.ReadText() != text) {
            return "TV " + text;
        }
    }
    for (const auto& [code, bytes] : Handles) {
        const dwg::DwgHandleRef handle = r.ReadHandleRef();
        // The four-iterator form of std::equal also compares the lengths, so a handle with too
        // many or too few bytes is a mismatch.
        if (handle.code != code || !std::equal(bytes.begin(), bytes.end(), handle.bytes.begin(),
                                               handle.bytes.begin() + handle.count)) {
            return "H " + std::to_string(code);
        }
    }
    return "";
}

// The parameters are the version and the number of bits written ahead of the data.
class CDwgBitWriterRoundTrip : public ::testing::TestWithParam<std::tuple<DwgVersion, int>> {};

TEST_P(CDwgBitWriterRoundTrip, EveryTypeReadsBackAsWritten) {
    const auto [version, leadingBits] = GetParam();
    CDwgBitWriter writer;
    writer.SetVersion(version);
    // The leading bits shift what follows off the byte border, so multi-byte values have to be
    // split across bytes. The reader skips the same number below.
    for (int i = 0; i < leadingBits; ++i) {
        writer.WriteBit(0);
    }
    WriteAll(writer);

    ReaderOn reader(WrittenBytes(writer), version);
    for (int i = 0; i < leadingBits; ++i) {
        reader->ReadBit();
    }
    EXPECT_EQ(ReadAll(*reader), "");
    EXPECT_FALSE(reader->HasError());
    // At bit position p of a started byte, p + 1 bits are still unused: after three bits p is 4
    // and five are left. The reader must stop exactly there, which shows that it consumed as many
    // bits as were written.
    const int padding = writer.GetBitPosition() != 7 ? writer.GetBitPosition() + 1 : 0;
    EXPECT_EQ(reader->GetBitsLeft(), padding);
}

std::string VersionAndLead(const ::testing::TestParamInfo<std::tuple<DwgVersion, int>>& info) {
    // Indexed by the numeric value of DwgVersion, so the order of the names must follow the
    // enumerators. R14 with three leading bits becomes "R14_Lead3"; gtest needs unique names of
    // letters, digits and underscores.
    static const char* const Names[] = {"R13", "R14", "R2000"};
    return std::string(Names[static_cast<int>(std::get<0>(info.param))]) + "_Lead" +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(VersionsAndAlignments, CDwgBitWriterRoundTrip,
                         ::testing::Combine(::testing::Values(DwgVersion::R13, DwgVersion::R14,
                                                              DwgVersion::R2000),
                                            ::testing::Values(0, 3, 7)),
                         VersionAndLead);

// Cuts the stream at every byte length from zero to one short of the whole. The last byte holds at
// least one written bit, so even the longest cut lacks data.
TEST(CDwgBitWriterRoundTrip, TruncatedStreamsSetTheErrorFlag) {
    CDwgBitWriter writer;
    writer.SetVersion(DwgVersion::R2000);
    writer.WriteBit(1);
    WriteAll(writer);
    const std::vector<uint8_t> whole = WrittenBytes(writer);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        ReaderOn reader(part, DwgVersion::R2000);
        reader->ReadBit();
        // The result is not looked at. ReadAll stops at the first mismatch, and as the bytes
        // before the cut are intact, a mismatch means that the reader has already run past the end
        // and must have set its flag.
        ReadAll(*reader);
        ASSERT_TRUE(reader->HasError()) << "stream cut to " << cut << " bytes";
    }
}

TEST(CDwgBitWriter, InsertsModularShortsInFront) {
    struct Case {
        int32_t value;
        std::vector<uint8_t> bytes;
    };
    // Modular shorts carry 15 bits per 16-bit word, low word first, with the top bit set when
    // another word follows. 0x7FFF still fits one word, 0x8000 leaves 0 in the first and 1 in the
    // second, and 2^30 - 1 fills two.
    const Case cases[] = {{0, {0x00, 0x00}},
                          {0x7FFF, {0xFF, 0x7F}},
                          {0x8000, {0x00, 0x80, 0x01, 0x00}},
                          {(1 << 30) - 1, {0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const Case& c : cases) {
        CDwgBitWriter writer;
        writer.WriteRawChar(0xAB);
        // The single bit leaves a started byte, 0x80, which the insert must move along with the
        // whole ones.
        writer.WriteBit(1);
        ASSERT_EQ(writer.InsertModularShort(c.value, 0), 0);
        std::vector<uint8_t> expected = c.bytes;
        expected.push_back(0xAB);
        expected.push_back(0x80);
        EXPECT_EQ(WrittenBytes(writer), expected) << c.value;

        ReaderOn reader(WrittenBytes(writer));
        EXPECT_EQ(reader->ReadModularShort(), c.value);
        EXPECT_EQ(reader->ReadRawChar(), 0xAB);
    }
    CDwgBitWriter writer;
    writer.WriteRawChar(1);
    // Refused are a negative value, 2^30, which needs more than two words, and an index past the
    // one byte written. The length afterwards shows that none of them changed the buffer.
    EXPECT_EQ(writer.InsertModularShort(-1, 0), -1);
    EXPECT_EQ(writer.InsertModularShort(1 << 30, 0), -1);
    EXPECT_EQ(writer.InsertModularShort(5, 2), -1);
    EXPECT_EQ(writer.GetLength(), 1);
}

// The frame of an object record: MS size in front, data, CRC behind.
TEST(CDwgBitWriter, ObjectRecordFrameReadsBack) {
    CDwgBitWriter writer;
    writer.WriteBitShort(1);
    writer.WriteText("LINE");
    writer.WriteBit(1);
    // The size in front counts whole bytes, so the record is filled up first: 10 bits for the
    // short, 42 for the text and 1 more make 53, padded to 7 bytes.
    writer.AlignByte();
    const int dataBytes = writer.GetLength();
    ASSERT_EQ(writer.InsertModularShort(dataBytes, 0), 0);
    // The CRC covers the size as well as the data, so the size must be inserted first. GetBytes is
    // evaluated before the call appends anything, so the CRC does not cover itself.
    writer.WriteRawShort(
        static_cast<int16_t>(dwg::DwgCrc16(dwg::DwgCrcSeedSection, writer.GetBytes())));
    const std::vector<uint8_t> bytes = WrittenBytes(writer);

    ReaderOn reader(bytes);
    EXPECT_EQ(reader->ReadModularShort(), dataBytes);
    // The size does not count its own two bytes, so the mark goes behind it: the data starts at
    // byte 2 and ends at 2 + 7 = 9.
    reader->MarkStart();
    EXPECT_EQ(reader->ReadBitShort(), 1);
    EXPECT_EQ(reader->ReadText(), "LINE");
    EXPECT_EQ(reader->ReadBit(), 1);
    reader->AlignByte();
    const int end = reader->GetBytePosition();
    EXPECT_EQ(end, reader->GetMarkedBytePosition() + dataBytes);
    // ReadRawShort returns a signed value. Without the cast a CRC of 0x8000 or more would be
    // sign-extended and compare unequal.
    const auto crc = static_cast<uint16_t>(reader->ReadRawShort());
    EXPECT_EQ(crc, dwg::DwgCrc16(dwg::DwgCrcSeedSection,
                                 std::span(bytes.data(), static_cast<size_t>(end))));
    EXPECT_FALSE(reader->HasError());
}

TEST(CDwgBitWriter, PatchesOverAZeroSlotLeaveTheRestAlone) {
    CDwgBitWriter patched;
    patched.WriteBit(1);
    // The slot starts one bit into a byte, so its 32 bits touch five bytes and share the first and
    // last with their neighbours. The later patch must keep those neighbouring bits.
    const dwg::DwgBitWriterPosition slot = patched.GetPosition();
    patched.WriteRawLong(0);
    patched.WriteText("after");
    patched.WriteBit(1);
    const dwg::DwgBitWriterPosition end = patched.GetPosition();
    ASSERT_EQ(patched.SetPosition(slot), 0);
    patched.WriteRawLong(0x12345678);
    // WrittenBits counts up to the current position, so the writer has to go back to the end
    // before the comparison.
    ASSERT_EQ(patched.SetPosition(end), 0);

    CDwgBitWriter direct;
    direct.WriteBit(1);
    direct.WriteRawLong(0x12345678);
    direct.WriteText("after");
    direct.WriteBit(1);
    EXPECT_EQ(WrittenBits(patched), WrittenBits(direct));
}

TEST(CDwgBitWriter, RawCharClearsTheBitsAfterItRawByteKeepsThem) {
    for (bool clearing : {true, false}) {
        CDwgBitWriter writer;
        writer.WriteBit(1);
        writer.WriteBytes(std::vector<uint8_t>{0xFF, 0xFF});
        // Goes back to just behind the first bit, so the zero byte covers bits 1 to 8 and ends one
        // bit into the second byte. The seven bits after it are where the two calls differ:
        // cleared by WriteRawChar, left as ones by WriteRawByte.
        ASSERT_EQ(writer.SetPosition({0, 6}), 0);
        clearing ? writer.WriteRawChar(0x00) : writer.WriteRawByte(0x00);
        // Returns to the end of the 17 bits. The final "1" lies in the third byte, which neither
        // call touches.
        ASSERT_EQ(writer.SetPosition({2, 6}), 0);
        const std::string expected =
            "1" + Byte(0) + (clearing ? std::string("0000000") : std::string("1111111")) + "1";
        EXPECT_EQ(WrittenBits(writer), expected) << (clearing ? "RawChar" : "RawByte");
    }
}

TEST(CDwgBitWriter, BufferGrowsAndKeepsHeadRoom) {
    CDwgBitWriter writer;
    EXPECT_EQ(writer.GetCapacity(), CDwgBitWriter::InitialSize);
    for (int i = 0; i < 40000; ++i) {
        writer.WriteRawChar(static_cast<uint8_t>(i));
    }
    EXPECT_EQ(writer.GetCapacity(), 50000);
    // 39999 is 156 * 256 + 63, so the byte must be 63. This shows that growing carried the
    // contents over up to the last byte.
    EXPECT_EQ(writer.GetBytes()[39999], static_cast<uint8_t>(39999));
    // Valid byte indexes run from 0 to the capacity minus one, and bit positions from 0 to 7.
    EXPECT_EQ(writer.SetPosition({49999, 7}), 0);
    EXPECT_EQ(writer.SetPosition({50000, 7}), -1);
    EXPECT_EQ(writer.SetPosition({-1, 7}), -1);
    EXPECT_EQ(writer.SetPosition({10, 8}), -1);

    writer.Reset();
    EXPECT_EQ(writer.GetCapacity(), CDwgBitWriter::InitialSize);
    EXPECT_EQ(writer.GetLength(), 0);
    writer.WriteBit(1);
    EXPECT_EQ(WrittenBits(writer), "1");
    EXPECT_EQ(writer.GetBytes().data()[1], 0) << "a reset buffer is zero again";
}

// Whatever a record reached (its end, a patch far out, bytes moved by an insert, a grown buffer),
// the next record starts on a buffer that is zero to its end.
TEST(CDwgBitWriter, ResetLeavesNoByteOfTheLastRecord) {
    struct Case {
        const char* name;
        std::function<void(CDwgBitWriter&)> write;
    };
    // Each case dirties a different stretch: whole bytes, a fifth byte holding two of 34 bits, two
    // bytes near the end with nothing written before them, bytes shifted by a four-byte insert,
    // and a buffer that had to grow.
    const Case cases[] = {
        {"short record", [](CDwgBitWriter& w) { w.WriteRawLong(-1); }},
        {"started byte", [](CDwgBitWriter& w) { w.WriteBitLong(0x7FFFFFFF); }},
        {"patch far out",
         [](CDwgBitWriter& w) {
             w.SetPosition({CDwgBitWriter::InitialSize - 3, 3});
             w.WriteRawChar(0xFF);
         }},
        {"insert", [](CDwgBitWriter& w) {
             w.WriteRawShort(-1);
             w.InsertModularShort(0x3FFFFFFF, 0);
         }},
        {"grown buffer", [](CDwgBitWriter& w) {
             for (int i = 0; i < 45000; ++i) {
                 w.WriteRawChar(0xFF);
             }
         }},
    };
    // One writer serves all the cases, so each starts on what the previous Reset left behind.
    CDwgBitWriter writer;
    for (const Case& c : cases) {
        c.write(writer);
        writer.Reset();
        // GetBytes reaches only as far as the position, so the position is moved to the last byte
        // to bring the buffer behind the start into view. The second Reset below moves it back for
        // the next case.
        ASSERT_EQ(writer.SetPosition({writer.GetCapacity() - 1, 7}), 0) << c.name;
        const auto bytes = writer.GetBytes();
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(bytes.size()))
            << c.name;
        writer.Reset();
    }
}

TEST(CDwgBitWriter, RefusesLengthsItCannotHonour) {
    CDwgBitWriter writer;
    // The text length is a signed 16-bit value, so 32767 is the longest text. Handle codes and
    // byte counts have four bits each, so 16 fits neither.
    EXPECT_EQ(writer.WriteText(std::string(32768, 'a')), -1);
    EXPECT_EQ(writer.WriteHandle(16, {}), -1);
    EXPECT_EQ(writer.WriteHandle(5, std::vector<uint8_t>(16, 1)), -1);
    EXPECT_EQ(writer.WriteHandle(dwg::CDwgHandle(5, std::vector<uint8_t>(16, 1))), -1);
    EXPECT_EQ(writer.WriteByteArray({1, 2, 3}, 4), -1);
    EXPECT_EQ(writer.WriteByteArray({1, 2, 3}, -1), -1);
    EXPECT_EQ(writer.WriteTextBytes("ab", 3), -1);
    // A refused call must write nothing, not even a prefix. Otherwise the values after it would be
    // shifted.
    EXPECT_EQ(writer.GetLength(), 0);
    EXPECT_EQ(writer.GetBitPosition(), 7);

    EXPECT_EQ(writer.WriteText(std::string(32767, 'a')), 0);
    EXPECT_EQ(writer.WriteTextBytes("abc", 2), 0);
    EXPECT_EQ(writer.WriteByteArray({1, 2, 3}, 3), 0);
    // The length of the long text takes a two-bit prefix and two bytes, and 32767, 2 and 3 data
    // bytes follow. The two prefix bits remain in a started byte, which GetLength does not count.
    EXPECT_EQ(writer.GetLength(), 32767 + 2 + 2 + 3);
}

// Gives each test a path in the temporary folder. The process id in the name keeps test runs at
// the same time apart, and removing a file that was never created is not an error.
class CDwgBitWriterFile : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(m_path); }

    // Call this after the writer has been closed, so that nothing is still held in its stream
    // buffer.
    std::vector<uint8_t> FileBytes() const {
        std::ifstream file(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::string m_path = (std::filesystem::temp_directory_path() /
                          ("dwg_bit_writer_" + std::to_string(getpid()) + ".dwg"))
                             .string();
};

TEST_F(CDwgBitWriterFile, FlushWritesTheStartedByte) {
    CDwgBitWriter writer;
    EXPECT_EQ(writer.Flush(), 0) << "nothing to write";
    writer.WriteBit(1);
    EXPECT_EQ(writer.Flush(), -1) << "no file open";

    ASSERT_EQ(writer.Open(m_path), 0);
    // Succeeds without writing: the bit from before Open is gone with the reset, so the file stays
    // at position 0.
    EXPECT_EQ(writer.Flush(), 0);
    EXPECT_EQ(writer.Tell(), 0) << "Open resets the buffer";
    writer.WriteBit(1);
    writer.WriteBit(0);
    writer.WriteBit(1);
    // The bits 101 go out as one whole byte filled with zeros, 0xA0.
    EXPECT_EQ(writer.Flush(), 0);
    EXPECT_EQ(writer.Tell(), 1);
    // Empties the buffer but leaves the file position, so the next flush lands behind the 0xA0.
    // Rewind later moves the position and keeps what was written.
    writer.Reset();
    writer.WriteRawShort(0x0102);
    EXPECT_EQ(writer.Flush(), 0);
    EXPECT_EQ(writer.Rewind(), 0);
    EXPECT_EQ(writer.Tell(), 0);
    writer.Close();
    EXPECT_EQ(FileBytes(), (std::vector<uint8_t>{0xA0, 0x02, 0x01}));
}

TEST_F(CDwgBitWriterFile, OpenFailsForAnUncreatableFile) {
    CDwgBitWriter writer;
    // The parent folder does not exist, so the file cannot be created. The writer then has no
    // file, and Tell and Rewind report that with -1.
    EXPECT_EQ(writer.Open(m_path + ".missing/sub/x.dwg"), -1);
    EXPECT_EQ(writer.Tell(), -1);
    EXPECT_EQ(writer.Rewind(), -1);
}

} // namespace
