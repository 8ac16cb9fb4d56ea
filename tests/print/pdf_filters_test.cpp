/*
 * Runs the stream decoders on short hand-made inputs, on fixture files and on damaged or oversized
 * data. Nearly all checks go through Decode, which makes a counting pass and a writing pass and
 * compares their sizes. The cases fix where each format ends, what an incomplete last group yields
 * and how much of a broken stream is kept.
 */
#include "print/pdf_filters.h"

#include "tests/print/pdf_reader_test_support.h"

#include <gtest/gtest.h>

namespace {

using print::PdfDecodeSink;
using print::PdfFilterKind;

// Both passes, as the reader runs them: count, then write into exactly that many bytes.
std::string Decode(PdfFilterKind kind, const std::string& input,
                   size_t limit = print::PdfStreamDecodeLimit) {
    // One state serves both passes, so decoding has to begin afresh each time; anything left over
    // from the first would upset the count of the second.
    print::PdfLzwState lzw;
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    // With no destination the sink only counts. If it fills up, the marker text is returned and no
    // output is allocated.
    PdfDecodeSink counter(nullptr, limit);
    size_t count = print::DecodePdfStream(kind, lzw, bytes, counter);
    if (counter.Full()) {
        return "<over the limit>";
    }
    std::string output(count, '\0');
    PdfDecodeSink writer(reinterpret_cast<uint8_t*>(output.data()), count);
    EXPECT_EQ(print::DecodePdfStream(kind, lzw, bytes, writer), count);
    return output;
}

std::string Fixture(const std::string& name) {
    std::vector<uint8_t> bytes = print_test::ReadFixture(name);
    return std::string(bytes.begin(), bytes.end());
}

TEST(PdfFilters, EdgeCasesOfEachFilter) {
    struct Case {
        PdfFilterKind kind;
        std::string input;
        std::string output;
    };
    // An odd last hex digit is filled up with 0, so "4>" gives 0x40. In ASCII85 two characters
    // give one byte and a single one gives none. The run-length byte 0x02 copies three bytes, 0xFE
    // repeats one 257 - 254 = 3 times, and a copy cut short keeps what is there. The filter kind
    // for no filter yields nothing rather than the input.
    const Case cases[] = {
        {print::PdfFilterAsciiHex, "41 42 4>", "\x41\x42\x40"},
        {print::PdfFilterAsciiHex, "6a6B\r\n6C", "jkl"},
        {print::PdfFilterAsciiHex, "41>42", "A"},
        {print::PdfFilterAscii85, "z~>", std::string(4, '\0')},
        {print::PdfFilterAscii85, "87cURD_*#4DfTZ)~>", "Hello, World"},
        {print::PdfFilterAscii85, "8,~>", "H"},
        {print::PdfFilterAscii85, "8~>", ""},
        {print::PdfFilterRunLength,
         "\x02"
         "abc\xFEx\x80"
         "ignored",
         "abcxxx"},
        {print::PdfFilterRunLength,
         "\x05"
         "ab",
         "ab"},
        {print::PdfFilterNone, "anything", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.kind, c.input), c.output) << c.kind << " " << c.input;
    }
}

TEST(PdfFilters, LzwUsesTheCodeBeingDefinedAndStopsAtEndOfData) {
    // Clear, 'a' (97), code 258 (being defined: "aa"), end of data 257, then a stray 'b'.
    const uint16_t codes[] = {256, 97, 258, 257, 98};
    std::string bits;
    uint32_t buffer = 0;
    int count = 0;
    for (uint16_t code : codes) {
        // Packs the codes highest bit first, nine bits each. At most 7 bits wait from before, so
        // 16 are in use, and older ones may shift out of the top.
        buffer = (buffer << 9) | code;
        count += 9;
        while (count >= 8) {
            count -= 8;
            bits.push_back(static_cast<char>((buffer >> count) & 0xFF));
        }
    }
    // Five codes make 45 bits, five bytes and 5 bits over, which are moved up by 3 and filled with
    // zeros.
    bits.push_back(static_cast<char>((buffer << (8 - count)) & 0xFF));
    EXPECT_EQ(Decode(print::PdfFilterLzw, bits), "aaa");
}

TEST(PdfFilters, VectorsOfTheReferenceEncoders) {
    const std::string plain = Fixture("plain.bin");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(Decode(print::PdfFilterFlate, Fixture("flate.bin")), plain);
    EXPECT_EQ(Decode(print::PdfFilterAscii85, Fixture("ascii85.bin")), plain);
    EXPECT_EQ(Decode(print::PdfFilterAsciiHex, Fixture("asciihex.bin")), plain);
    EXPECT_EQ(Decode(print::PdfFilterLzw, Fixture("lzw.bin")), plain);
    // The filters are undone from the outside in: ASCII85 first, then Flate on its result.
    EXPECT_EQ(Decode(print::PdfFilterFlate,
                     Decode(print::PdfFilterAscii85, Fixture("ascii85_flate.bin"))),
              plain);
}

TEST(PdfFilters, DamagedFlateKeepsWhatInflatedBeforeTheDamage) {
    const std::string plain = Fixture("plain.bin");
    std::string damaged = Fixture("flate.bin");
    damaged.resize(damaged.size() / 2);
    std::string decoded = Decode(print::PdfFilterFlate, damaged);
    EXPECT_FALSE(decoded.empty());
    // What was decoded must be the start of the original, so no made-up bytes may follow the point
    // of the cut.
    EXPECT_EQ(plain.compare(0, decoded.size(), decoded), 0);
    EXPECT_EQ(Decode(print::PdfFilterFlate, "not zlib data"), "");
}

TEST(PdfFilters, AFlateBombStopsAtTheLimit) {
    // 16 MiB of zeros pack very small, so the size of the input gives no hint of the output. The
    // counting pass meets the 1 MiB limit first.
    const std::string packed = print_test::Deflated(std::string(16 * 1024 * 1024, '\0'));
    EXPECT_EQ(Decode(print::PdfFilterFlate, packed, 1024 * 1024), "<over the limit>");
}

TEST(PdfFilters, NamesAreWholeTexts) {
    EXPECT_EQ(print::PdfFilterFromName("/FlateDecode"), print::PdfFilterFlate);
    EXPECT_EQ(print::PdfFilterFromName("/RunLengthDecode"), print::PdfFilterRunLength);
    // The short forms, a name without its slash and a name with a letter too many all count as no
    // filter, so neither prefixes nor abbreviations match.
    for (const char* name : {"/Fl", "/AHx", "/DCTDecode", "FlateDecode", "", "/FlateDecodeX"}) {
        EXPECT_EQ(print::PdfFilterFromName(name), print::PdfFilterNone) << name;
    }
}

} // namespace
