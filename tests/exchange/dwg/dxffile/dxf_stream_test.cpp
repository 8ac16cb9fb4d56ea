/*
 * Exercises the DXF group stream in both directions: the exact bytes its writers produce, and the
 * groups its reader makes of given bytes. Write cases pass a callback through Written, which opens
 * a temporary file, runs the callback, closes the stream and reads the file back. Read cases hand
 * bytes to StreamOnBytes, which stores them in a file and opens it for loading. The test then
 * steps with ReadGroup and looks at the current group, whose fields carry over from one read to
 * the next. The other cases cover failed opens and writes, file positions and the type chosen for
 * a group code.
 */
#include "exchange/dwg/dxffile/dxf_stream.h"

#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

using dwg::CDxfGroup;
using dwg::CDxfStream;

namespace {

// The same name gives the same path, so a later use overwrites the earlier file. Two streams alive
// in one test need different names, as with "fits.dxf" and "long.dxf".
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "dxf_stream_" + name;
}

// Binary mode keeps the line ends exactly as given, which the line end cases depend on. The file
// is closed on return, so a stream opened next sees all the bytes.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Binary mode again, so that the CR of each CR LF pair shows up in the comparison.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a writer puts into a file opened for saving, byte for byte.
std::string Written(const std::function<int(CDxfStream&)>& write, int precision = 9) {
    const std::string path = TempPath("written.dxf");
    CDxfStream stream(precision);
    EXPECT_EQ(stream.Open(path, "wt"), 0);
    EXPECT_EQ(write(stream), 0);
    // The writers gather bytes in memory, so the file is complete only after Close. Reading it
    // back earlier could miss the last groups.
    stream.Close();
    return ReadFileBytes(path);
}

// A stream opened for loading on the given bytes.
class StreamOnBytes {
public:
    explicit StreamOnBytes(const std::string& bytes, const std::string& name = "read.dxf")
        : m_path(TempPath(name)) {
        WriteFileBytes(m_path, bytes);
        // The ASSERT macros return from the enclosing function and cannot be used in a
        // constructor. A failed open is therefore recorded here and the test body still runs.
        EXPECT_EQ(stream.Open(m_path, "rb"), 0);
    }
    ~StreamOnBytes() { stream.Close(); }

    CDxfStream stream;

private:
    std::string m_path;
};

TEST(CDxfStream, GroupWritersFormatCodesAndValues) {
    struct Case {
        const char* name;
        std::function<int(CDxfStream&)> write;
        int precision;
        std::string expected;
    };
    // Codes are right-aligned to three characters and integers to six, but longer ones widen
    // instead of being cut: 1071 takes four and -1234567 takes eight. Reals lose their trailing
    // zeros down to one decimal, so 2.00004 at precision 4 rounds to 2.0000 and is written as 2.0.
    // Precision 0 writes no point at all. The sign survives rounding (-0.0), and 1e20 is written
    // out without an exponent. Text keeps its carets and outer blanks.
    const Case cases[] = {
        {"int 70", [](CDxfStream& s) { return s.WriteGroupInt(70, 256); }, 9, " 70\r\n   256\r\n"},
        {"int 1071", [](CDxfStream& s) { return s.WriteGroupInt(1071, 5); }, 9,
         "1071\r\n     5\r\n"},
        {"int wide", [](CDxfStream& s) { return s.WriteGroupInt(90, -1234567); }, 9,
         " 90\r\n-1234567\r\n"},
        {"code 0", [](CDxfStream& s) { return s.WriteGroupText(0, "SECTION"); }, 9,
         "  0\r\nSECTION\r\n"},
        {"negative code", [](CDxfStream& s) { return s.WriteGroupInt(-1, 0); }, 9,
         " -1\r\n     0\r\n"},
        {"real 1", [](CDxfStream& s) { return s.WriteGroupReal(10, 1.0); }, 9, " 10\r\n1.0\r\n"},
        {"real 0", [](CDxfStream& s) { return s.WriteGroupReal(40, 0.0); }, 9, " 40\r\n0.0\r\n"},
        {"real decimals", [](CDxfStream& s) { return s.WriteGroupReal(40, 123.456); }, 9,
         " 40\r\n123.456\r\n"},
        {"precision 4", [](CDxfStream& s) { return s.WriteGroupReal(40, 2.00004); }, 4,
         " 40\r\n2.0\r\n"},
        {"tiny negative", [](CDxfStream& s) { return s.WriteGroupReal(40, -0.000000000001); }, 9,
         " 40\r\n-0.0\r\n"},
        {"huge", [](CDxfStream& s) { return s.WriteGroupReal(40, 1e20); }, 9,
         " 40\r\n100000000000000000000.0\r\n"},
        {"precision 0", [](CDxfStream& s) { return s.WriteGroupReal(40, 3.2); }, 0, " 40\r\n3\r\n"},
        {"text kept", [](CDxfStream& s) { return s.WriteGroupText(1, " a^ b "); }, 9,
         "  1\r\n a^ b \r\n"},
        {"raw line feeds", [](CDxfStream& s) { return s.WriteRaw("999\ncomment\n"); }, 9,
         "999\r\ncomment\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written(c.write, c.precision), c.expected) << c.name;
    }
}

TEST(CDxfStream, FormattersReturnTheWrittenTextWithLineFeeds) {
    CDxfStream stream(3);
    // The formatters end each line with a bare LF; the CR appears only in the file.
    EXPECT_EQ(CDxfStream::FormatGroupInt(62, 7), " 62\n     7\n");
    EXPECT_EQ(stream.FormatGroupReal(40, 2.5), " 40\n2.5\n");
    EXPECT_EQ(CDxfStream::FormatGroupText(2, "ABC"), "  2\nABC\n");
    EXPECT_EQ(CDxfStream::FormatInt(-5), "    -5");
    // At precision 3 the value 0.0004 rounds to 0.000, which is trimmed to 0.0.
    EXPECT_EQ(stream.FormatReal(0.0004), "0.0");
    EXPECT_EQ(dwg::FormatRealTrimmed(0.001, 9), "0.001");
    EXPECT_EQ(dwg::FormatRealTrimmed(-2.25, 9), "-2.25");
}

TEST(CDxfStream, WritersIgnoreADecimalCommaLocale) {
    test_support::ScopedCommaLocale locale;
    // Without a comma locale in force the checks below would pass and prove nothing.
    ASSERT_TRUE(locale.Active());
    EXPECT_EQ(Written([](CDxfStream& s) { return s.WriteGroupReal(10, -1234.5); }),
              " 10\r\n-1234.5\r\n");
    EXPECT_EQ(Written([](CDxfStream& s) { return s.WriteGroupInt(90, 1234567); }),
              " 90\r\n1234567\r\n");
    // Reading must ignore the locale too: a parser that expected a comma would stop at the point
    // and give 2 instead of 2.75.
    StreamOnBytes in(" 40\n2.75\n 70\n1000\n", "comma.dxf");
    ASSERT_EQ(in.stream.ReadGroup(), 0);
    EXPECT_EQ(in.stream.Group().real, 2.75);
    ASSERT_EQ(in.stream.ReadGroup(), 0);
    EXPECT_EQ(in.stream.Group().integer, 1000);
}

TEST(CDxfStream, BinaryGroupsSplitIntoLines) {
    // 300 bytes in lines of 127 make two full lines and one of 46. The values wrap after 255, so
    // every byte value occurs and a swapped or shifted line would show.
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i);
    }
    const std::string plain =
        Written([&](CDxfStream& s) { return s.WriteBinaryGroups(bytes, 127); });
    const std::string first = "310\r\n" + CDxfStream::BytesToHex({bytes.data(), 127}) + "\r\n";
    const std::string second =
        "310\r\n" + CDxfStream::BytesToHex({bytes.data() + 127, 127}) + "\r\n";
    const std::string third = "310\r\n" + CDxfStream::BytesToHex({bytes.data() + 254, 46}) + "\r\n";
    EXPECT_EQ(plain, first + second + third);
    // Five characters for "310" and its line end, 92 hex digits for 46 bytes, and two for the
    // closing CR LF.
    EXPECT_EQ(third.size(), 5u + 92u + 2u);

    // With lines of 64 bytes the second line holds the remaining 36, which is 72 digits. The
    // padded writer fills it with 56 zeros to the full 128 digits, where the plain writer leaves
    // its last line short.
    const std::vector<uint8_t> hundred(100, 0xAB);
    const std::string padded =
        Written([&](CDxfStream& s) { return s.WriteBinaryGroupsPadded(hundred, 64); });
    std::string expected = "310\r\n";
    for (int i = 0; i < 64; ++i) {
        expected += "AB";
    }
    expected += "\r\n310\r\n";
    for (int i = 0; i < 36; ++i) {
        expected += "AB";
    }
    expected += std::string(56, '0') + "\r\n";
    EXPECT_EQ(padded, expected);

    // No bytes means no group at all, not a 310 code with an empty value.
    EXPECT_EQ(Written([](CDxfStream& s) { return s.WriteBinaryGroups({}, 127); }), "");
}

TEST(CDxfStream, WritersReportAStreamWithoutAFile) {
    CDxfStream stream;
    EXPECT_EQ(stream.WriteGroupInt(70, 1), -1);
    EXPECT_EQ(stream.WriteGroupText(1, "x"), -1);
    EXPECT_EQ(stream.WriteRaw("x"), -1);
    EXPECT_EQ(stream.ReadGroup(), -1);
    // A failed read also sets the end code, so a loop that only watches the code still stops.
    EXPECT_EQ(stream.Group().code, dwg::DxfEndGroupCode);
}

// Writes far larger than one gathered block: every byte in order, with Tell counting the bytes
// not yet handed to the file.
TEST(CDxfStream, LargeWriteReachesTheFileWholeAndInOrder) {
    const std::string path = TempPath("large.dxf");
    std::string expected;
    CDxfStream stream;
    ASSERT_EQ(stream.Open(path, "wt"), 0);
    for (int i = 0; i < 60000; ++i) {
        // The values differ in length, so the block boundaries fall at different places within a
        // group. The largest product, 59999 * 7919 = 475132081, fits an int.
        const std::string value = "V" + std::to_string(i * 7919);
        ASSERT_EQ(stream.WriteGroupText(1, value), 0);
        expected += "  1\r\n" + value + "\r\n";
        // True for i = 19999, 39999 and 59999. A section end pushes the gathered bytes out, so
        // Tell is checked right after such a push as well as between them.
        if (i % 20000 == 19999) {
            ASSERT_EQ(stream.WriteSectionEnd(), 0);
            expected += "  0\r\nENDSEC\r\n";
        }
        // The expected text holds CR LF pairs, so Tell has to count the bytes of the file and not
        // the characters handed in.
        ASSERT_EQ(stream.Tell(), static_cast<int64_t>(expected.size()));
    }
    ASSERT_EQ(stream.WriteRaw(std::string(300000, 'x')), 0);
    expected += std::string(300000, 'x');
    EXPECT_EQ(stream.Close(), 0);
    EXPECT_EQ(ReadFileBytes(path), expected);
}

// A full disk shows at the section whose bytes it refused, never later than its end, and every
// write after it fails as well: the save cannot pass for complete.
TEST(CDxfStream, FailedWriteShowsAtTheSectionEnd) {
    CDxfStream stream;
    // On Linux this device opens normally and refuses every write as if the disk were full.
    ASSERT_EQ(stream.Open("/dev/full", "wt"), 0);
    EXPECT_EQ(stream.WriteGroupText(0, "SECTION"), 0) << "gathered, not yet written";
    EXPECT_EQ(stream.WriteSectionEnd(), -1);
    EXPECT_EQ(stream.WriteGroupText(0, "EOF"), -1);
    EXPECT_EQ(stream.WriteSectionEnd(), -1);
    // Close reports the earlier failure as well, so a caller that checks only Close still learns
    // of it.
    EXPECT_EQ(stream.Close(), -1);

    // The same object can be opened again after a failed Close.
    ASSERT_EQ(stream.Open("/dev/full", "wt"), 0);
    EXPECT_EQ(stream.WriteRaw(std::string(1 << 19, 'x')), -1) << "a full block goes out at once";
    EXPECT_EQ(stream.Close(), -1);
}

TEST(CDxfStream, OpenFailsForAMissingFileAndTakesTheSize) {
    CDxfStream stream;
    // The folder does not exist either, so the open cannot succeed, and the size stays 0.
    EXPECT_EQ(stream.Open(TempPath("missing/none.dxf"), "rb"), -1);
    EXPECT_EQ(stream.GetFileSize(), 0);
    StreamOnBytes in("  0\nEOF\n", "size.dxf");
    // Three characters and a line end, twice, make 8 bytes.
    EXPECT_EQ(in.stream.GetFileSize(), 8);
}

TEST(CDxfStream, EveryLineEndReadsAsOne) {
    // A CR alone ends a line, yet CR CR LF is also a single end. The reader therefore has to look
    // past a second CR before it can tell one line end from two.
    const std::pair<const char*, std::string> variants[] = {
        {"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}, {"LF CR", "\n\r"}, {"CR CR LF", "\r\r\n"},
    };
    for (const auto& [name, end] : variants) {
        // The two ends after "  2" close the code line and then an empty value line. If they were
        // merged, " 70" would be taken as the value and the later groups would be out of step.
        StreamOnBytes in("  0" + end + "SECTION" + end + "  2" + end + end + " 70" + end + "5" +
                         end);
        CDxfStream& s = in.stream;
        ASSERT_EQ(s.ReadGroup(), 0) << name;
        EXPECT_EQ(s.Group().code, 0) << name;
        EXPECT_EQ(s.Group().text, "SECTION") << name;
        ASSERT_EQ(s.ReadGroup(), 0) << name;
        EXPECT_EQ(s.Group().code, 2) << name;
        EXPECT_EQ(s.Group().text, "") << name << ": an empty value line stays a line";
        ASSERT_EQ(s.ReadGroup(), 0) << name;
        EXPECT_EQ(s.Group().code, 70) << name;
        EXPECT_EQ(s.Group().integer, 5) << name;
        // The end of the file is no error: the read returns 0 and only the code tells. The result
        // -1 is kept for failures.
        ASSERT_EQ(s.ReadGroup(), 0) << name;
        EXPECT_EQ(s.Group().code, dwg::DxfEndGroupCode) << name;
    }
}

TEST(CDxfStream, LastValueWithoutLineEndIsRead) {
    StreamOnBytes in("  0\r\nSECTION\r\n  1\r\nlast");
    ASSERT_EQ(in.stream.ReadGroup(), 0);
    ASSERT_EQ(in.stream.ReadGroup(), 0);
    EXPECT_EQ(in.stream.Group().code, 1);
    EXPECT_EQ(in.stream.Group().text, "last");
    EXPECT_EQ(in.stream.ReadGroup(), 0);
    EXPECT_EQ(in.stream.Group().code, dwg::DxfEndGroupCode);
}

TEST(CDxfStream, GroupCutOffAtTheEndReadsAsTheEnd) {
    // One text stops inside the code line, the other after it with the value missing. Both count
    // as the end, and the complete group before the cut is still delivered.
    for (const std::string bytes : {"  0\nSECTION\n  2", "  0\nSECTION\n  2\n"}) {
        StreamOnBytes in(bytes);
        ASSERT_EQ(in.stream.ReadGroup(), 0);
        EXPECT_EQ(in.stream.ReadGroup(), 0);
        EXPECT_EQ(in.stream.Group().code, dwg::DxfEndGroupCode);
    }
}

TEST(CDxfStream, LineLongerThanTheBufferIsAnErrorThatStays) {
    // MaxLineLength characters are still accepted, not counting the line end; one more makes the
    // line an error.
    const std::string longest(CDxfStream::MaxLineLength, 'x');
    StreamOnBytes fits("  1\n" + longest + "\n  0\nEOF\n", "fits.dxf");
    ASSERT_EQ(fits.stream.ReadGroup(), 0);
    EXPECT_EQ(fits.stream.Group().text, longest);
    ASSERT_EQ(fits.stream.ReadGroup(), 0);
    EXPECT_EQ(fits.stream.Group().text, "EOF");

    StreamOnBytes tooLong("  1\n" + longest + "y\n  0\nEOF\n", "long.dxf");
    EXPECT_EQ(tooLong.stream.ReadGroup(), -1);
    EXPECT_EQ(tooLong.stream.Group().code, dwg::DxfEndGroupCode);
    EXPECT_EQ(tooLong.stream.ReadGroup(), -1) << "the stream never resumes out of step";
}

TEST(CDxfStream, CodeLineWithoutANumberIsAnError) {
    // Unlike an overlong line, this error does not stick, because the stream is still in step with
    // the pairs of lines.
    StreamOnBytes in("abc\nvalue\n  0\nEOF\n");
    EXPECT_EQ(in.stream.ReadGroup(), -1);
    EXPECT_EQ(in.stream.Group().code, dwg::DxfEndGroupCode);
    ASSERT_EQ(in.stream.ReadGroup(), 0) << "both lines of the bad group were consumed";
    EXPECT_EQ(in.stream.Group().text, "EOF");
}

TEST(CDxfStream, ReadFillsOnlyTheTypedFieldOfTheCode) {
    // The same group object is filled again and again, and a read changes only the text and the
    // field that belongs to the code. Code 62 sets the integer and leaves the real at 15.0, and
    // code 8 leaves both. A value is valid only for the code just read. The text keeps the blanks
    // around a number.
    StreamOnBytes in(" 10\n  1.5e1 \n 62\n  -3\n  8\nLAYER\n 40\nnot a number\n310\n0ABC\n"
                     "1071\n70000\n");
    CDxfStream& s = in.stream;
    ASSERT_EQ(s.ReadGroup(), 0);
    EXPECT_EQ(s.Group().real, 15.0);
    EXPECT_EQ(s.Group().text, "  1.5e1 ");
    ASSERT_EQ(s.ReadGroup(), 0);
    EXPECT_EQ(s.Group().integer, -3);
    EXPECT_EQ(s.Group().real, 15.0);
    ASSERT_EQ(s.ReadGroup(), 0);
    EXPECT_EQ(s.Group().text, "LAYER");
    EXPECT_EQ(s.Group().integer, -3);
    ASSERT_EQ(s.ReadGroup(), 0);
    EXPECT_EQ(s.Group().real, 15.0) << "a value that is no number leaves the real alone";
    ASSERT_EQ(s.ReadGroup(), 0);
    EXPECT_EQ(s.Group().bytes, (std::vector<uint8_t>{0x0A, 0xBC}));
    ASSERT_EQ(s.ReadGroup(), 0);
    // 70000 does not fit 16 bits, so code 1071 has to be read at a wider size.
    EXPECT_EQ(s.Group().integer, 70000);
}

TEST(CDxfStream, LookAheadLeavesTheCurrentGroupAndSeekReturns) {
    StreamOnBytes in("  0\nLINE\n  8\nWALLS\n  0\nEOF\n");
    CDxfStream& s = in.stream;
    ASSERT_EQ(s.ReadGroup(), 0);
    // The mark is taken after LINE was read, so seeking to it makes the group WALLS the next one
    // again.
    const int64_t mark = s.Tell();
    CDxfGroup ahead;
    ASSERT_EQ(s.ReadGroupInto(ahead), 0);
    EXPECT_EQ(ahead.text, "WALLS");
    EXPECT_EQ(s.Group().text, "LINE");
    ASSERT_EQ(s.Seek(mark), 0);
    ASSERT_EQ(s.ReadGroup(), 0);
    EXPECT_EQ(s.Group().text, "WALLS");
}

TEST(CDxfStream, TellCountsBytesGivenBack) {
    // After a lone CR the reader must look at the next byte to see whether an LF follows, and then
    // give it back. Four bytes of "  0" with its end and two of "A" with its end make 6; without
    // the correction the position would be 7.
    StreamOnBytes in("  0\rA\rX\r");
    CDxfStream& s = in.stream;
    ASSERT_EQ(s.ReadGroup(), 0);
    EXPECT_EQ(s.Tell(), 6);
    // The line "X" is no number, but its value line is missing, so the group counts as cut off and
    // reads as the end instead of an error.
    EXPECT_EQ(s.ReadGroup(), 0);
    EXPECT_EQ(s.Group().code, dwg::DxfEndGroupCode);
}

TEST(CDxfGroup, ValueTypesFollowTheCodeRanges) {
    const std::pair<int, char> cases[] = {
        {310, 'B'}, {319, 'B'},  {1071, 'L'}, {95, 'L'},   {290, 'I'},  {62, 'I'},
        {999, 'S'}, {330, 'S'},  {0, 'S'},    {105, 'S'},  {150, 'D'},  {500, 'D'},
        {-5, 'D'},  {1072, 'D'}, {1070, 'I'}, {1010, 'D'}, {1005, 'S'}, {410, 'S'},
    };
    for (const auto& [code, type] : cases) {
        EXPECT_EQ(CDxfGroup::ValueType(code), type) << code;
    }
}

TEST(CDxfGroup, StoreTextAsBytesKeepsTheBytesWithoutTerminator) {
    CDxfGroup group;
    // The byte 0x81 lies above the ASCII range and must arrive unchanged, not widened through a
    // signed char.
    group.StoreTextAsBytes("ab\x81");
    EXPECT_EQ(group.bytes, (std::vector<uint8_t>{'a', 'b', 0x81}));
}

} // namespace
