/*
 * Checks how DxfGroupReader turns DXF text into groups of a code and a value, with the bytes
 * coming from memory, from a source that hands out small chunks or fails, or from a file on disk.
 * A test builds its text, reads it through a source and a reader, and often compares groups
 * flattened by Describe and gathered by ReadAll. The same DxfGroup is passed to one read after
 * another, so the tests can also see which fields a read leaves alone. Each source is declared
 * before its reader and so outlives it.
 */
#include "exchange/dxf12/dxf_group_reader.h"

#include "platform/cp932.h"
#include "platform/number_text.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace exchange {
namespace {

// One group as a line of text, with the value field its code selects.
std::string Describe(const DxfGroup& group) {
    // Just the field that the code selects is printed, so a value left in another field by an
    // earlier group does not show. Reals are written in their shortest form: "2.5e1" under code 40
    // gives "40:25".
    std::string text = std::to_string(group.code) + ":";
    int code = group.code;
    // The ranges are spelled out here instead of being asked of the reader, so a change in the
    // reader's choice of field shows up as a difference.
    if ((code >= 0 && code <= 9) || (code >= 100 && code <= 109) || code == 999) {
        return text + "'" + group.text + "'";
    }
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 255)) {
        return text + platform::FormatRealShortest(group.real);
    }
    if (code >= 60 && code <= 99) {
        return text + std::to_string(group.integer);
    }
    // Codes such as 256, 1000 or -1 select no field, and the dash records that the group was read
    // all the same.
    return text + "-";
}

// The groups read, with the status of the last read. The status stays Read if the reading stopped
// at the group limit.
struct ReadResult {
    std::vector<std::string> groups;
    DxfGroupStatus last = DxfGroupStatus::Read;
};

// The limit keeps a reader that never reports an end from looping forever. Since the status is
// then still Read, a test that expects EndOrCancel fails instead of hanging.
ReadResult ReadAll(DxfGroupReader& reader, size_t maxGroups = 100000) {
    ReadResult result;
    DxfGroup group;
    while (result.groups.size() < maxGroups) {
        result.last = reader.ReadDxfGroup(group);
        if (result.last != DxfGroupStatus::Read) {
            break;
        }
        result.groups.push_back(Describe(group));
    }
    return result;
}

// The source and reader live only for this call. The result owns its strings, so nothing in it
// points into the text afterwards.
ReadResult ReadAll(std::string_view text) {
    DxfMemorySource source(text);
    DxfGroupReader reader(source);
    return ReadAll(reader);
}

// The last line gets a line end too, so the joined text closes with a complete value line.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineEnd) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

// Code and value lines in turn, making ten groups. The codes "  1" and "100" are each followed by
// an empty value line.
const std::vector<std::string> SampleLines = {
    "  0", "SECTION", "  2", "ENTITIES", "  0", "LINE", "  8", "0", " 10", "1.5",
    " 20", "-2",      " 62", "3",        "  1", "",     "100", "",  "  0", "EOF"};

// An empty value reads as a single blank under code 1 but stays empty under code 100.
const std::vector<std::string> SampleGroups = {"0:'SECTION'", "2:'ENTITIES'", "0:'LINE'", "8:'0'",
                                               "10:1.5",      "20:-2",        "62:3",     "1:' '",
                                               "100:''",      "0:'EOF'"};

// Gives its bytes a few at a time, so that lines and line ends straddle the reader's refills,
// and then reports the end or a read error.
class ChunkedSource : public DxfByteSource {
public:
    // The chunk must be above zero: a chunk of zero would make Read return 0 with bytes still
    // left, which means the end of the input.
    ChunkedSource(std::string bytes, size_t chunk, bool failAtEnd)
        : m_bytes(std::move(bytes)), m_chunk(chunk), m_failAtEnd(failAtEnd) {}
    std::ptrdiff_t Read(std::span<char> out) override {
        // This is checked before anything is copied, so the bytes before a failure are handed out
        // in full, and later calls repeat the same answer.
        if (m_pos == m_bytes.size()) {
            return m_failAtEnd ? -1 : 0;
        }
        // The smallest of the three keeps the copy inside both the caller's buffer and the bytes
        // that are left.
        size_t count = std::min({out.size(), m_chunk, m_bytes.size() - m_pos});
        std::copy_n(m_bytes.data() + m_pos, count, out.data());
        m_pos += count;
        return static_cast<std::ptrdiff_t>(count);
    }
    bool Seek(uint64_t) override { return false; }
    uint64_t Size() const override { return m_bytes.size(); }

private:
    std::string m_bytes;
    size_t m_chunk;
    bool m_failAtEnd;
    size_t m_pos = 0;
};

TEST(DxfGroupReader, EveryKindOfLineEndReadsTheSameGroups) {
    for (std::string_view lineEnd : {"\n", "\r\n", "\r", "\r\r\n", "\n\r"}) {
        // Chunks of one byte split each longer line end between two refills, while 4096 bytes hold
        // the whole sample at once.
        for (size_t chunk : {1, 2, 3, 4096}) {
            // The empty values make this strict: with "\r" as line end they put "\r\r" into the
            // text, which must count as two ends, while "\r\r\n" is one.
            ChunkedSource source(JoinLines(SampleLines, lineEnd), chunk, false);
            DxfGroupReader reader(source);
            ReadResult result = ReadAll(reader);
            EXPECT_EQ(result.groups, SampleGroups) << testing::PrintToString(lineEnd) << chunk;
            EXPECT_EQ(result.last, DxfGroupStatus::EndOrCancel);
            EXPECT_EQ(reader.Position(), source.Size());
        }
    }
}

// Lines read as views of the reader's buffer and lines gathered byte by byte across refills
// give the same groups: random codes, values of every length up to past the line limit, NUL
// bytes and all kinds of line ends, over more than one buffer.
TEST(DxfGroupReader, BufferedAndByteWiseLinesReadTheSameGroups) {
    // The fixed seed repeats the same text on each run of a build, so a failure can be reproduced.
    std::mt19937 random(72);
    const std::string_view lineEnds[] = {"\n", "\r\n", "\r", "\r\r\n", "\n\r"};
    const std::string_view codes[] = {"  0", " 10", "62", "  1", "999", "x"};
    std::uniform_int_distribution<size_t> pick(0, 4);
    std::uniform_int_distribution<size_t> length(0, 40);
    std::string text;
    while (text.size() < 100'000) {
        text += codes[pick(random)];
        text += lineEnds[pick(random)];
        // About one value in five gets 505 to 515 bytes, to fall on either side of the line limit.
        // The others have 0 to 40 bytes.
        const size_t valueLength = pick(random) == 0 ? 505 + length(random) / 4 : length(random);
        for (size_t i = 0; i < valueLength; ++i) {
            // Values of 31 to 40 bytes get a NUL at offset 30. The long ones get none, because
            // text ends at a NUL and that would hide where the line limit cuts them.
            const bool nul = i == 30 && valueLength < 100;
            text += static_cast<char>(nul ? '\0' : '0' + (i + text.size()) % 10);
        }
        text += lineEnds[pick(random)];
    }
    // Five bytes force many lines to be gathered over several refills. With the whole text as
    // chunk, only the room the reader offers limits a refill.
    for (size_t chunk : {size_t{5}, text.size()}) {
        ChunkedSource source(text, chunk, false);
        DxfGroupReader reader(source);
        ReadResult result = ReadAll(reader);
        // The expected groups are not written out: the same text read from a memory source is the
        // reference.
        EXPECT_EQ(result.groups, ReadAll(text).groups) << chunk;
        EXPECT_EQ(reader.Position(), text.size()) << chunk;
    }
}

// The end of the input closes the value line, so "EOF" counts although no line end follows it.
TEST(DxfGroupReader, LastValueLineWithoutLineEndIsStillAGroup) {
    ReadResult result = ReadAll("0\nSECTION\n0\nEOF");
    EXPECT_EQ(result.groups, (std::vector<std::string>{"0:'SECTION'", "0:'EOF'"}));
    EXPECT_EQ(result.last, DxfGroupStatus::EndOrCancel);
}

TEST(DxfGroupReader, FileEndingAfterACodeLineEndsWithoutChangingTheGroup) {
    // A code line without its value line is no group, whether or not the code line has its own
    // line end. The third text stops exactly between two groups.
    for (std::string_view text : {"0\nSECTION\n2\n", "0\nSECTION\n2", "0\nSECTION\n"}) {
        DxfMemorySource source(text);
        DxfGroupReader reader(source);
        DxfGroup group;
        ASSERT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::Read);
        EXPECT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::EndOrCancel);
        EXPECT_EQ(Describe(group), "0:'SECTION'");
        // The end is lasting: a further read reports it again.
        EXPECT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::EndOrCancel);
    }
}

TEST(DxfGroupReader, EmptyInputHasNoGroup) {
    EXPECT_EQ(ReadAll("").last, DxfGroupStatus::EndOrCancel);
    EXPECT_TRUE(ReadAll("").groups.empty());
}

TEST(DxfGroupReader, ValueFieldIsChosenByTheCodeAndOtherCodesKeepEarlierValues) {
    struct Case {
        std::string code;
        std::string value;
        std::string expected;
    };
    // Numbers are read as far as they go, so "1,5" gives 1, and no number or one out of range
    // gives 0. Integers keep their low 16 bits: 70000 - 65536 = 4464, and the 21-digit value
    // leaves 27701.
    const Case cases[] = {
        {"9", "$EXTMIN", "9:'$EXTMIN'"},
        {"105", "1F", "105:'1F'"},
        {"10", "1.5", "10:1.5"},
        {"59", "-0.25", "59:-0.25"},
        {"110", "7", "110:7"},
        {"255", "2.5", "255:2.5"},
        {"40", "  2.5e1xyz", "40:25"},
        {"40", "+1.5", "40:1.5"},
        {"40", "abc", "40:0"},
        {"40", "1e999", "40:0"},
        {"40", "nan", "40:0"},
        {"40", "1,5", "40:1"},
        {"60", "70000", "60:4464"},
        {"99", "-3", "99:-3"},
        {"70", "+12", "70:12"},
        {"70", "abc", "70:0"},
        {"70", "123456789012345678901", "70:27701"},
        {"999", "comment", "999:'comment'"},
        {"256", "7", "256:-"},
        {"-1", "7", "-1:-"},
        {"1000", "7", "1000:-"},
        {"1071", "7", "1071:-"},
    };
    for (const Case& c : cases) {
        // Three groups first put known values into the text, real and integer fields. The fourth
        // group is the case itself.
        std::string text = "1\nprevious\n40\n9\n70\n9\n" + c.code + "\n" + c.value + "\n";
        DxfMemorySource source(text);
        DxfGroupReader reader(source);
        DxfGroup group;
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::Read) << c.code;
        }
        EXPECT_EQ(Describe(group), c.expected) << c.value;
        int code = group.code;
        bool isText = (code >= 0 && code <= 9) || (code >= 100 && code <= 109) || code == 999;
        bool isReal = (code >= 10 && code <= 59) || (code >= 110 && code <= 255);
        bool isInteger = code >= 60 && code <= 99;
        // The fields that the code does not select must still hold what the first three groups
        // left. For code 256 all three checks apply.
        if (!isText) {
            EXPECT_EQ(group.text, "previous") << c.code;
        }
        if (!isReal) {
            EXPECT_EQ(group.real, 9.0) << c.code;
        }
        if (!isInteger) {
            EXPECT_EQ(group.integer, 9) << c.code;
        }
    }
}

// Plain decimals take a shorter road than other reals; every one must give the very double the
// full conversion gives, sign of zero included.
TEST(DxfGroupReader, PlainDecimalsReadAsTheFullConversion) {
    // The values sit at the edges of exact arithmetic: 999999999999999 lies below 2^53 =
    // 9007199254740992, where a double holds each whole number, and 9999999999999999 lies above
    // it.
    std::vector<std::string> values = {
        "5.",
        ".5",
        "-.5",
        "-0.0",
        "0",
        "1.2.3",
        "0.1",
        "-0.3",
        "1.5x",
        "1.5 ",
        "999999999999999",
        "9999999999999999",
        "0.000000000000001",
        "123456.789012345",
        "1234567890.12345",
        "0.30000000000000004",
        "007.25",
        "2.5e1",
        "1e5",
        "-",
    };
    std::mt19937 random(72);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 17);
    for (int i = 0; i < 20000; ++i) {
        std::string value = i % 2 == 0 ? "" : "-";
        const int digits = length(random);
        // With three digits, point 0 gives a form like ".123" and point 2 one like "12.3". Point 3
        // gives "123", since the loop ends before it would write the point.
        const int point = std::uniform_int_distribution<int>(0, digits)(random);
        for (int d = 0; d < digits; ++d) {
            value += d == point ? "." : "";
            value += static_cast<char>('0' + digit(random));
        }
        values.push_back(value);
    }
    for (const std::string& value : values) {
        const std::string text = "10\n" + value + "\n";
        DxfMemorySource source(text);
        DxfGroupReader reader(source);
        DxfGroup group;
        ASSERT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::Read) << value;
        // from_chars leaves this untouched when it finds no number, so "-" expects 0.
        double expected = 0.0;
        std::from_chars(value.data(), value.data() + value.size(), expected);
        // The bits are compared because -0.0 == 0.0 holds, which would hide a lost sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(group.real), std::bit_cast<uint64_t>(expected)) << value;
    }
}

TEST(DxfGroupReader, CodeLinesWithoutAValidCodeGiveTheInvalidCode) {
    struct Case {
        std::string line;
        int16_t code;
    };
    // A code out of range is refused, not wrapped as integer values are: 65546 cut to 16 bits
    // would be 10 and pass for a real group.
    const Case cases[] = {
        {"abc", DxfInvalidGroupCode},
        {"", DxfInvalidGroupCode},
        {"  -", DxfInvalidGroupCode},
        {"99999", DxfInvalidGroupCode},
        {"65546", DxfInvalidGroupCode},
        {"-32768", DxfInvalidGroupCode},
        {"  0", 0},
        {"5x", 5},
        {"-5", -5},
        {"+7", 7},
        {"32767", 32767},
        {"\t 1071", 1071},
    };
    for (const Case& c : cases) {
        ReadResult result = ReadAll(c.line + "\nvalue\n0\nEOF\n");
        // A bad code line still uses up its value line. Otherwise "value" would be taken for the
        // next code, and the pairs after it would be out of step.
        ASSERT_EQ(result.groups.size(), 2u) << c.line;
        EXPECT_EQ(result.groups[0].substr(0, result.groups[0].find(':')), std::to_string(c.code))
            << c.line;
        EXPECT_EQ(result.groups[1], "0:'EOF'");
    }
}

TEST(DxfGroupReader, OverLongLinesAreCutAndTheRestSkipped) {
    const std::string longValue(2000, 'x');
    // The 700 blanks fill the code line beyond the limit, so the 0 after them is cut off and no
    // code remains. "NAME" is still taken as its value.
    ReadResult result =
        ReadAll("1\n" + longValue + "\n" + std::string(700, ' ') + "0\nNAME\n" + "0\nEOF\n");
    ASSERT_EQ(result.groups.size(), 3u);
    EXPECT_EQ(result.groups[0], "1:'" + std::string(DxfMaxLineLength, 'x') + "'");
    EXPECT_EQ(result.groups[1].substr(0, result.groups[1].find(':')),
              std::to_string(DxfInvalidGroupCode));
    EXPECT_EQ(result.groups[2], "0:'EOF'");
}

TEST(DxfGroupReader, LinesUpToTheLimitAreKeptWhole) {
    // Only the longest of the three loses a byte. The "\r\n" behind the value does not count
    // towards the limit.
    for (size_t length : {DxfMaxLineLength - 1, DxfMaxLineLength, DxfMaxLineLength + 1}) {
        std::string value(length, 'y');
        ReadResult result = ReadAll("1\n" + value + "\r\n0\nEOF\r\n");
        ASSERT_EQ(result.groups.size(), 2u) << length;
        EXPECT_EQ(result.groups[0], "1:'" + value.substr(0, DxfMaxLineLength) + "'");
    }
}

TEST(DxfGroupReader, CutTextNeverEndsInsideADoubleByteCharacter) {
    std::string kanji;
    for (int i = 0; i < 300; ++i) {
        kanji += "\x88\x9F";
    }
    const std::string text = "1\n" + kanji + "\n";
    DxfMemorySource source(text);
    DxfGroupReader reader(source);
    DxfGroup group;
    ASSERT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::Read);
    // A cut at the limit itself would keep the lead byte 0x88 without its second byte, so the text
    // ends one byte earlier.
    EXPECT_EQ(group.text, kanji.substr(0, DxfMaxLineLength - 1));
}

TEST(DxfGroupReader, TextEndsAtANulByte) {
    // The length is passed because a string built from the bare literal would stop at the first
    // NUL. The second value starts with a NUL, so it is empty and becomes a blank.
    ReadResult result = ReadAll(std::string("1\nab\0cd\n1\n\0x\n", 14));
    EXPECT_EQ(result.groups, (std::vector<std::string>{"1:'ab'", "1:' '"}));
}

TEST(DxfGroupReader, EveryTruncationOfAFileReadsAPrefixOfItsGroups) {
    const std::string full = JoinLines(SampleLines, "\r\n");
    for (size_t length = 0; length <= full.size(); ++length) {
        ReadResult result = ReadAll(std::string_view(full).substr(0, length));
        EXPECT_EQ(result.last, DxfGroupStatus::EndOrCancel) << length;
        ASSERT_LE(result.groups.size(), SampleGroups.size()) << length;
        // The last group is left out, as its value may be shortened: a cut after "SECT" gives
        // "0:'SECT'". Writing i + 1 keeps the unsigned comparison right when there are no groups.
        for (size_t i = 0; i + 1 < result.groups.size(); ++i) {
            EXPECT_EQ(result.groups[i], SampleGroups[i]) << length;
        }
    }
}

TEST(DxfGroupReader, ArbitraryBytesAreReadToTheEnd) {
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string noise(256 * 1024, '\0');
    for (char& c : noise) {
        // About 40 bytes in 256 become line ends, so lines average some six bytes and the noise
        // yields many groups.
        int b = byte(random);
        c = static_cast<char>(b < 40 ? (b < 20 ? '\n' : '\r') : b);
    }
    DxfMemorySource source(noise);
    DxfGroupReader reader(source);
    reader.SetDxfInEucOnly(true);
    // A group takes more than one byte, so the byte count is a limit that the reading cannot reach
    // before the end.
    ReadResult result = ReadAll(reader, noise.size());
    EXPECT_EQ(result.last, DxfGroupStatus::EndOrCancel);
    EXPECT_EQ(reader.Position(), noise.size());
    EXPECT_GT(result.groups.size(), 1000u);
}

// Records each report and asks to cancel at one call, counted from one. With zero it never cancels
// and only records.
class CancellingReporter : public DxfProgressReporter {
public:
    explicit CancellingReporter(int cancelAtCall) : m_cancelAtCall(cancelAtCall) {}
    bool ReportProgress(uint64_t position, uint64_t fileSize) override {
        calls.emplace_back(position, fileSize);
        return static_cast<int>(calls.size()) != m_cancelAtCall;
    }
    std::vector<std::pair<uint64_t, uint64_t>> calls;

private:
    int m_cancelAtCall;
};

TEST(DxfGroupReader, CancelStopsTheNextReadWithoutConsumingInput) {
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n";
    DxfMemorySource source(text);
    DxfGroupReader reader(source);
    CancellingReporter reporter(3);
    reader.SetProgressReporter(&reporter);
    DxfGroup group;
    ASSERT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::Read);
    ASSERT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::Read);
    // The two groups take 10 and 11 bytes, so this is 21, where the third group begins.
    uint64_t position = reader.Position();
    EXPECT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::EndOrCancel);
    EXPECT_TRUE(reader.Cancelled());
    EXPECT_EQ(reader.Position(), position);
    EXPECT_EQ(Describe(group), "2:'ENTITIES'");
    // The reader reports before each group, with the position at which that group starts. The
    // cancelled read has reported too.
    const std::vector<std::pair<uint64_t, uint64_t>> expectedCalls = {
        {0, text.size()}, {10, text.size()}, {position, text.size()}};
    EXPECT_EQ(reporter.calls, expectedCalls);

    // Once the cancel is cleared, the group that was held back is the next one read.
    reader.ClearCancelled();
    reader.SetProgressReporter(nullptr);
    ASSERT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::Read);
    EXPECT_EQ(Describe(group), "0:'LINE'");
    EXPECT_FALSE(reader.Cancelled());
}

TEST(DxfGroupReader, ReadErrorGivesStreamErrorAndKeepsTheGroup) {
    // The value "ENT" may be only part of a line, so after a read error it is no group, although
    // at a plain end of input it would be one.
    for (std::string_view text : {"0\nSECTION\n2\nENT", "0\nSECTION\n2", "0\nSECTION\n"}) {
        ChunkedSource source(std::string(text), 3, true);
        DxfGroupReader reader(source);
        DxfGroup group;
        ASSERT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::Read);
        EXPECT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::StreamError) << text;
        EXPECT_EQ(Describe(group), "0:'SECTION'");
        EXPECT_EQ(reader.ReadDxfGroup(group), DxfGroupStatus::StreamError);
    }
}

TEST(DxfGroupReader, SeekGoesBackToANotedPosition) {
    const std::string text = JoinLines(SampleLines, "\r\n");
    DxfMemorySource source(text);
    DxfGroupReader reader(source);
    DxfGroup group;
    reader.ReadDxfGroup(group);
    reader.ReadDxfGroup(group);
    uint64_t noted = reader.Position();
    ReadResult rest = ReadAll(reader);
    ASSERT_EQ(rest.groups.size(), SampleGroups.size() - 2);
    // The reader has already met the end here, so seeking back must also make it readable again.
    ASSERT_TRUE(reader.Seek(noted));
    EXPECT_EQ(ReadAll(reader).groups, rest.groups);
    EXPECT_FALSE(reader.Seek(text.size() + 1));
}

TEST(DxfGroupReader, EucTextIsConvertedOnlyWhenAskedFor) {
    const std::string eucLayer = "\xA5\xEC\xA5\xA4\xA5\xE4"; // "レイヤ" in EUC-JP
    const std::string sjisLayer = "\x83\x8C\x83\x43\x83\x84";
    // Codes 8 and 102 select text and are converted. Code 1000 selects no field, so its bytes do
    // not show either way.
    const std::string text = "8\n" + eucLayer + "\n102\n" + eucLayer + "\n1000\n" + eucLayer + "\n";
    for (bool eucOnly : {false, true}) {
        DxfMemorySource source(text);
        DxfGroupReader reader(source);
        reader.SetDxfInEucOnly(eucOnly);
        ReadResult result = ReadAll(reader);
        const std::string& expected = eucOnly ? sjisLayer : eucLayer;
        EXPECT_EQ(result.groups, (std::vector<std::string>{"8:'" + expected + "'",
                                                           "102:'" + expected + "'", "1000:-"}));
    }
}

TEST(DxfGroupReader, FileSourceRefusesMissingFilesAndFolders) {
    DxfFileSource source;
    EXPECT_FALSE(source.Open(test_support::TestDataFolder() + "/exchange/dxf12/no_such.dxf"));
    EXPECT_FALSE(source.Open(test_support::TestDataFolder() + "/exchange/dxf12"));
}

// Each line holds a code, a tab and the value. The split is at the first tab, so a value may
// contain tabs itself. In binary mode a "\r" before the line end would stay in the value.
std::vector<std::pair<int, std::string>> LoadExpectedGroups(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<int, std::string>> groups;
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        groups.emplace_back(std::stoi(line.substr(0, tab)), line.substr(tab + 1));
    }
    return groups;
}

// The fixture was written by ezdxf, and its group list by ezdxf's own tag loader.
TEST(DxfGroupReader, WalksAnEzdxfDrawingGroupForGroupAsEzdxfReadsIt) {
    const std::string folder = test_support::TestDataFolder() + "/exchange/dxf12/";
    auto expected = LoadExpectedGroups(folder + "r12_sample_groups.txt");
    // Guards against a list that is missing or cut short, which would leave little to compare.
    ASSERT_GT(expected.size(), 600u);
    DxfFileSource source;
    ASSERT_TRUE(source.Open(folder + "r12_sample.dxf"));
    DxfGroupReader reader(source);
    CancellingReporter reporter(0);
    reader.SetProgressReporter(&reporter);

    DxfGroup group;
    size_t index = 0;
    bool sawJapaneseText = false;
    while (reader.ReadDxfGroup(group) == DxfGroupStatus::Read) {
        ASSERT_LT(index, expected.size());
        // The index moves on here, so the group numbers in the messages below count from one.
        const auto& [code, value] = expected[index++];
        ASSERT_EQ(group.code, code) << "group " << index;
        if ((code >= 0 && code <= 9) || (code >= 100 && code <= 109)) {
            // The list keeps an empty value as it is, while the reader gives a blank for codes up
            // to 9.
            std::string expectedText = value.empty() && code <= 9 ? " " : value;
            EXPECT_EQ(platform::Cp932ToUtf8(group.text), expectedText) << "group " << index;
            sawJapaneseText |= value.find("寸法") != std::string::npos;
        } else if ((code >= 10 && code <= 59) || (code >= 110 && code <= 255)) {
            EXPECT_EQ(group.real, platform::ParseReal(value)) << "group " << index;
        } else if (code >= 60 && code <= 99) {
            EXPECT_EQ(group.integer, platform::ParseInteger(value)) << "group " << index;
        }
    }
    EXPECT_EQ(index, expected.size());
    // The read that found the end left the group alone, so it still holds the last one.
    EXPECT_EQ(Describe(group), "0:'EOF'");
    EXPECT_TRUE(sawJapaneseText);
    EXPECT_EQ(reader.Position(), source.Size());
    // One report for each group, and one for the read that met the end.
    EXPECT_EQ(reporter.calls.size(), expected.size() + 1);
    EXPECT_EQ(reporter.calls.back(), std::make_pair(source.Size(), source.Size()));
}

} // namespace
} // namespace exchange
