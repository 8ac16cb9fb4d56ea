/*
 * Checks the bytes that DXF groups become on their way through a buffered stream into a sink, and
 * what happens when the sink refuses a piece. The sinks here collect the text in memory and can be
 * made to fail. A stream has to be flushed before its text is compared; with a writer thread
 * between stream and target, Finish has to follow before the target is read. WriteManyGroups gives
 * the same long run of groups to a direct and a threaded stream, so that the two outputs can be
 * compared.
 */
#include "exchange/dxf12/dxf_r12_group_writer.h"
#include "exchange/dxf12/dxf_r12_writer_thread.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "tests/support/comma_locale.h"

namespace exchange {
namespace {

// Appends what it is given, copying it because a string_view does not own its bytes. While
// m_failing is set it refuses pieces and keeps nothing of them.
class StringSink : public DxfR12Sink {
public:
    bool Write(std::string_view bytes) override {
        if (m_failing) {
            return false;
        }
        m_text += bytes;
        return true;
    }

    std::string m_text;
    bool m_failing = false;
};

// Takes the first pieces and fails from the piece numbered failAt on.
class FailingSink : public DxfR12Sink {
public:
    explicit FailingSink(int failAt) : m_failAt(failAt) {}
    bool Write(std::string_view bytes) override {
        // Refused pieces count too. With failAt 3, two pieces are kept and the third is refused,
        // so m_writes staying at 3 shows that no further write was tried.
        if (++m_writes >= m_failAt) {
            return false;
        }
        m_text += bytes;
        return true;
    }

    int m_failAt;
    int m_writes = 0;
    std::string m_text;
};

// Groups enough for many buffers, with a text longer than a whole buffer among them; returns 0 or
// the number of the group that failed.
int WriteManyGroups(DxfR12Stream& stream) {
    const std::string longText(600 * 1024, 'T');
    // Multiples of 0.125 are exact in binary and need three decimals at most, so rounding plays no
    // part in the comparison.
    for (int i = 1; i <= 100000; ++i) {
        if (WriteDxfR12Group(stream, 10, i * 0.125) != 0 ||
            WriteDxfR12Group(stream, 1, i == 5000 ? longText : "Label") != 0) {
            return i;
        }
    }
    // The last, partly filled buffer goes out here; -1 tells a failure at this point from one at a
    // group.
    return stream.Flush() ? 0 : -1;
}

// Copies the formatted text into a string before the local buffer goes away.
std::string Real(double value, int figure) {
    DxfR12RealBuffer buffer;
    return std::string(FormatDxfR12Real(buffer, value, figure));
}

TEST(DxfR12GroupWriter, RealsKeepOneDecimalAndCutTheOtherTrailingZeros) {
    struct Case {
        double value;
        int figure;
        std::string text;
    };
    // Rounding comes first, then the zeros are cut: 1.25 with 3 figures is 1.250 and then 1.25.
    // With 0 figures there is no decimal point at all. A value that rounds to zero keeps its sign,
    // and 0.125, an exact tie at 2 figures, goes to the even 0.12.
    const Case cases[] = {
        {0, 9, "0.0"},
        {10, 9, "10.0"},
        {0.2, 9, "0.2"},
        {-0.4, 9, "-0.4"},
        {1.0 / 3, 9, "0.333333333"},
        {2.0 / 3, 9, "0.666666667"},
        {1.25, 3, "1.25"},
        {2, 3, "2.0"},
        {2.6, 0, "3"},
        {100, 0, "100"},
        {7, 1, "7.0"},
        {1e20, 2, "100000000000000000000.0"},
        {-1e-12, 9, "-0.0"},
        {0.125, 2, "0.12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real(c.value, c.figure), c.text) << c.value << " figure " << c.figure;
    }
}

TEST(DxfR12GroupWriter, TheLargestRealFitsItsBuffer) {
    std::string text = Real(DBL_MAX, DxfR12Stream::MaxFigure);
    // DBL_MAX has 309 digits before the point, and ".0" makes 311; the minus sign below adds one
    // more.
    EXPECT_EQ(text.size(), 311u);
    EXPECT_TRUE(text.ends_with(".0")) << text;
    EXPECT_EQ(Real(-DBL_MAX, 200).size(), 312u) << "figures past the maximum are cut to it";
    StringSink sink;
    DxfR12Stream stream(sink, DxfR12Stream::MaxFigure);
    EXPECT_EQ(WriteDxfR12Group(stream, 10, -DBL_MAX), 0);
    ASSERT_TRUE(stream.Flush());
    EXPECT_EQ(sink.m_text, " 10\r\n" + Real(-DBL_MAX, DxfR12Stream::MaxFigure) + "\r\n");
}

TEST(DxfR12GroupWriter, GroupsTakeTheirValueFormFromTheCode) {
    StringSink sink;
    DxfR12Stream stream(sink, 9);
    struct Case {
        int code;
        DxfR12Value value;
    };
    // Codes are padded to three characters. The integer 1 under code 40 comes out as the real 1.0,
    // while integers under 62, 70 and 99 are right-aligned in six characters.
    const Case cases[] = {
        {0, "SECTION"}, {9, "$ACADVER"}, {10, 12.5},    {40, 1},    {59, -0.5},    {62, 7},
        {70, -32},      {99, 1000},      {100, "AcDb"}, {210, 2.0}, {999, "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteDxfR12Group(stream, c.code, c.value), 0);
    }
    ASSERT_TRUE(stream.Flush());
    EXPECT_EQ(sink.m_text, "  0\r\nSECTION\r\n  9\r\n$ACADVER\r\n 10\r\n12.5\r\n 40\r\n1.0\r\n"
                           " 59\r\n-0.5\r\n 62\r\n     7\r\n 70\r\n   -32\r\n 99\r\n  1000\r\n"
                           "100\r\nAcDb\r\n210\r\n2.0\r\n999\r\nnone\r\n");
}

TEST(DxfR12GroupWriter, LineBreaksInTextsCannotStartANewLine) {
    StringSink sink;
    DxfR12Stream stream(sink, 9);
    // CR and LF each become an underscore. The last LF follows 0x82, a lead byte in Shift-JIS, and
    // must be replaced even there.
    EXPECT_EQ(WriteDxfR12Group(stream, 1, "A\r\nB\nC\x82\x0a"), 0);
    ASSERT_TRUE(stream.Flush());
    EXPECT_EQ(sink.m_text, "  1\r\nA__B_C\x82_\r\n");
}

TEST(DxfR12GroupWriter, AFailedWriteSetsAnErrorThatStays) {
    StringSink sink;
    DxfR12Stream stream(sink, 9);
    std::string big(300 * 1024, 'x');
    sink.m_failing = true;
    EXPECT_EQ(WriteDxfR12Group(stream, 1, big), 1) << "the value line fills the buffer";
    EXPECT_TRUE(stream.Error());
    // The sink would accept pieces again, yet the stream must go on refusing, or the file would
    // have a gap in it.
    sink.m_failing = false;
    EXPECT_EQ(WriteDxfR12Group(stream, 0, "EOF"), 1);
    EXPECT_FALSE(stream.Flush());
    EXPECT_TRUE(sink.m_text.empty());
}

// The stream fills one buffer while the writer thread writes the other: the bytes come out as
// written in turn.
TEST(DxfR12WriterThread, WritesTheSameBytesInOrder) {
    StringSink direct;
    {
        DxfR12Stream stream(direct, 9);
        ASSERT_EQ(WriteManyGroups(stream), 0);
    }
    StringSink target;
    DxfR12WriterThread writer(target);
    {
        DxfR12Stream stream(writer, 9);
        ASSERT_EQ(WriteManyGroups(stream), 0);
    }
    ASSERT_TRUE(writer.Finish());
    EXPECT_GT(direct.m_text.size(), 2'000'000u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two texts of megabytes.
    EXPECT_TRUE(target.m_text == direct.m_text);
}

// A failed write stops the groups at the next buffer handed over, and nothing is written after it.
TEST(DxfR12WriterThread, AFailedWriteStopsTheStream) {
    StringSink direct;
    {
        DxfR12Stream stream(direct, 9);
        ASSERT_EQ(WriteManyGroups(stream), 0);
    }
    FailingSink target(3);
    DxfR12WriterThread writer(target);
    DxfR12Stream stream(writer, 9);
    int failedGroup = WriteManyGroups(stream);
    // A positive number means that the failure showed while groups were still being written, not
    // in the final Flush, which would give -1.
    EXPECT_GT(failedGroup, 0);
    EXPECT_LT(failedGroup, 100000);
    EXPECT_TRUE(stream.Error());
    EXPECT_FALSE(stream.Flush());
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(target.m_writes, 3);
    EXPECT_GT(target.m_text.size(), 256u * 1024);
    EXPECT_TRUE(direct.m_text.starts_with(target.m_text)) << "two whole buffers before the failure";
}

TEST(DxfR12GroupWriter, NumbersDoNotFollowTheLocale) {
    test_support::ScopedCommaLocale locale;
    // Without a locale that uses a decimal comma in force, the checks below would pass without
    // proving anything.
    ASSERT_TRUE(locale.Active());
    EXPECT_EQ(Real(1234.5, 9), "1234.5");
    StringSink sink;
    DxfR12Stream stream(sink, 3);
    WriteDxfR12Group(stream, 40, -2.25);
    WriteDxfR12Group(stream, 70, 12345);
    ASSERT_TRUE(stream.Flush());
    EXPECT_EQ(sink.m_text, " 40\r\n-2.25\r\n 70\r\n 12345\r\n");
}

} // namespace
} // namespace exchange
