/*
 * Checks how the bytes of a PDF string become code page 932 text. The first tests cover what that
 * conversion draws on: hex codes, the table from CIDs to Shift-JIS, glyph names, the base
 * encodings and the encoding inside a Type 1 program. The later ones build fonts and run
 * CPdfFont::ConvertText on them, either through a ToUnicode map, which FontWithCMap parses from
 * plain text, or by the font's encoding name alone. ConvertText also writes its vertical argument,
 * so that is checked beside the text. The last tests bound the work spent on long strings and pin
 * what happens to characters outside the code page.
 */
#include "print/pdf_font.h"

#include "platform/cp932.h"
#include "print/identity_to_shift_jis_table.h"
#include "print/pdf_items.h"
#include "print/pdf_simple_encodings.h"
#include "tests/print/pdf_reader_test_support.h"
#include "tests/print/pdf_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace {

using print::CPdfFont;

using print_test::Bytes;
using print_test::PageTextConverter;

TEST(PdfCodes, HexCodes) {
    EXPECT_EQ(print::ParseHexCode("<0041>"), Bytes({0x00, 0x41}));
    EXPECT_EQ(print::ParseHexCode("<d841dc00>"), Bytes({0xD8, 0x41, 0xDC, 0x00}));
    EXPECT_EQ(print::ParseHexCode("<414>"), Bytes({0x41})) << "a last odd digit is dropped";
    // Empty brackets still make a code of one zero byte, so a caller does not get an empty string
    // here.
    EXPECT_EQ(print::ParseHexCode("<>"), Bytes({0x00}));
    // A character that is not a hex digit counts as 0 in its place: 4 and g make 0x40.
    EXPECT_EQ(print::ParseHexCode("<4g>"), Bytes({0x40}));
}

TEST(PdfIdentityTable, TellingRowsHold) {
    EXPECT_EQ(print::IdentityToShiftJisTable.size(), 172u);
    // The last row spans 8717 - 8706 + 1 = 12 CIDs, so its last code is 0xFC40 + 11 = 0xFC4B,
    // which the case for 8717 below confirms.
    const print::CidToShiftJisRange& last = print::IdentityToShiftJisTable.back();
    EXPECT_EQ(last.firstCid, 8706);
    EXPECT_EQ(last.lastCid, 8717);
    EXPECT_EQ(last.firstCode, 0xFC40);
    struct Case {
        int32_t cid;
        int32_t code;
    };
    // The cases sit on the edges of runs, where an error of one shows. CIDs 633 to 695 run from
    // 0x8140 to 0x817E, and 696 goes on at 0x8180 because 0x7F is no second byte in Shift-JIS. Two
    // CIDs may share a code, as 1 and 231 do with 0x20. A CID outside the table gives -1, CID 0
    // included.
    const Case cases[] = {{1, 0x20},     {95, 0x7E},    {231, 0x20},   {324, 0x7D},
                          {326, 0xA0},   {389, 0xDF},   {631, 0x7E},   {633, 0x8140},
                          {695, 0x817E}, {696, 0x8180}, {740, 0x81AC}, {8717, 0xFC4B},
                          {0, -1},       {100000, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(print::CidToShiftJis(c.cid), c.code) << c.cid;
    }
}

// The path climbs two levels from the test data folder, so the tests that use it depend on where
// that folder lies in the source tree.
std::string SourcePath(const std::string& relative) {
    return test_support::TestDataFolder() + "/../../" + relative;
}

TEST(PdfIdentityTable, TheScriptMakesTheCheckedInTable) {
    print_test::ScratchFolder folder;
    print_test::ToolResult run = print_test::RunTool(
        {"/usr/bin/python3", SourcePath("print/identity_to_shift_jis_table.py")}, folder.Path());
    // Stop here when the script fails: its output would then be an error message, and comparing
    // that with the table would only hide the cause.
    ASSERT_EQ(run.status, 0) << run.output;
    std::string checkedIn =
        print_test::ReadWholeFile(SourcePath("print/identity_to_shift_jis_table.cpp"));
    // The script's output has to equal the checked-in file, so a change to the table is made in
    // the script and its output is checked in again. An edit to one of the two alone fails here.
    EXPECT_EQ(print_test::DescribeDifference(checkedIn, run.output), "");
}

// Works as the test of the identity table does, but the file compared is the one with the tables
// and not a file named after the script.
TEST(PdfSimpleEncodings, TheScriptMakesTheCheckedInTables) {
    print_test::ScratchFolder folder;
    print_test::ToolResult run = print_test::RunTool(
        {"/usr/bin/python3", SourcePath("print/pdf_simple_encodings.py")}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    std::string checkedIn =
        print_test::ReadWholeFile(SourcePath("print/pdf_simple_encoding_tables.cpp"));
    EXPECT_EQ(print_test::DescribeDifference(checkedIn, run.output), "");
}

TEST(PdfSimpleEncodings, GlyphNamesAndBaseEncodings) {
    // The leading slash of a PDF name is optional: names are accepted with it and without it.
    EXPECT_EQ(print::GlyphNameToCharacter("/degree"), 0x00B0);
    EXPECT_EQ(print::GlyphNameToCharacter("A"), 0x0041);
    EXPECT_EQ(print::GlyphNameToCharacter("uni9AD9"), 0x9AD9);
    EXPECT_EQ(print::GlyphNameToCharacter("u2460"), 0x2460);
    // Half of a surrogate pair is no character by itself, so it gives 0, the same answer as an
    // unknown name.
    EXPECT_EQ(print::GlyphNameToCharacter("uniD800"), 0);
    EXPECT_EQ(print::GlyphNameToCharacter("nosuchglyph"), 0);
    EXPECT_EQ((*print::BaseEncodingCharacters("/WinAnsiEncoding"))[0x80], 0x20AC);
    EXPECT_EQ((*print::BaseEncodingCharacters("/MacRomanEncoding"))[0xA1], 0x00B0);
    EXPECT_EQ((*print::BaseEncodingCharacters("/StandardEncoding"))[0x27], 0x2019);
    // A null pointer tells that the name is no simple base encoding, so a caller must test the
    // result before indexing it by character code.
    EXPECT_EQ(print::BaseEncodingCharacters("/Identity-H"), nullptr);
}

// Ligatures give their letters, as readers of PDF text take them; quotes their characters.
TEST(PdfSimpleEncodings, GlyphNamesGiveTheirLetters) {
    // Besides plain names, the cases cover parts joined by underscores (f_f_i gives three letters)
    // and a suffix after a dot, which is dropped (quoteright.cap reads as quoteright). A name
    // without a character gives an empty text.
    const struct {
        const char* name;
        std::u16string text;
    } cases[] = {
        {"/fi", u"fi"},          {"fl", u"fl"},           {"ff", u"ff"},
        {"ffi", u"ffi"},         {"ffl", u"ffl"},         {"f_f_i", u"ffi"},
        {"quoteleft", u"\u2018"}, {"quoteright", u"\u2019"}, {"quotedblleft", u"\u201C"},
        {"quotedblright", u"\u201D"}, {"quoteright.cap", u"\u2019"}, {"emdash", u"\u2014"},
        {"a", u"a"},             {".notdef", u""},        {"nosuchglyph", u""},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(print::GlyphNameToText(c.name) == c.text) << c.name;
    }
}

// The encoding built into a Type 1 program, as TeX's fonts keep it: the names its clear-text
// part puts at each code, or the standard encoding; nothing past that part is read.
TEST(PdfSimpleEncodings, Type1ProgramsGiveTheirBuiltInEncoding) {
    // The notice holds a decoy: the words /Encoding and dup 65 /B put inside a string, which must
    // not be taken for the real array. That is why code 65 is expected to be empty below. Code 300
    // lies past the 256 entries and must be passed over, and two entries on one line must both be
    // read.
    const std::string texEncoding = "%!PS-AdobeFont-1.0: CMR10 003.002\n"
                                    "/Notice (/Encoding (dup 65 /B put)) readonly def\n"
                                    "/Encoding 256 array\n"
                                    "0 1 255 {1 index exch /.notdef put} for\n"
                                    "dup 12 /fi put\n"
                                    "dup 14 /ffi put\n"
                                    "dup 92 /quotedblleft put\n"
                                    "dup 34 /quotedblright put dup 39 /quoteright put\n"
                                    "dup 300 /A put\n"
                                    "readonly def\n"
                                    "currentdict end\n"
                                    "currentfile eexec\n";
    // The head of a PFB segment: the marker 0x80, the type 1 for text, and a length of four bytes
    // with the lowest first, here 0x100 = 256. The reader has to get past these bytes to the
    // program text.
    const std::string segmentHead = Bytes({0x80, 0x01, 0x00, 0x01, 0x00, 0x00});
    const struct {
        const char* name;
        std::string program;
        // 0 means that the length is not known, and the clear text then ends at eexec. The case
        // with 40 stops inside the word /Notice, since the first line takes 34 bytes, so no
        // encoding is reached.
        size_t clearTextLength;
        std::vector<std::pair<int, std::u16string>> codes; // none: no encoding read
    } cases[] = {
        {"TeX's names",
         texEncoding + "\xD9\x22",
         texEncoding.size(),
         {{12, u"fi"}, {14, u"ffi"}, {92, u"\u201C"}, {34, u"\u201D"}, {39, u"\u2019"}, {65, u""}}},
        {"up to eexec without a length",
         texEncoding + "dup 65 /C put",
         0,
         {{12, u"fi"}, {65, u""}}},
        {"in a PFB segment", segmentHead + texEncoding, 0, {{92, u"\u201C"}}},
        {"standard", "/Encoding StandardEncoding def\n", 0, {{0x27, u"\u2019"}, {0x41, u"A"}}},
        {"a literal array", "/Encoding [/.notdef /A /fi] def\n", 0, {{1, u"A"}, {2, u"fi"}}},
        {"names past the clear text", texEncoding, 40, {}},
        {"no encoding", "/FontName /CMR10 def\n", 0, {}},
    };
    for (const auto& c : cases) {
        const std::vector<std::u16string> characters =
            print::Type1BuiltInCharacters(c.program, c.clearTextLength);
        // No encoding gives an empty vector. That differs from an encoding with unnamed codes,
        // which has 256 entries, some of them empty.
        if (c.codes.empty()) {
            EXPECT_TRUE(characters.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(characters.size(), 256u) << c.name;
        for (const auto& [code, text] : c.codes) {
            EXPECT_TRUE(characters[static_cast<size_t>(code)] == text) << c.name << " " << code;
        }
    }
}

// Builds a font the way a reader would find it: the map's text is the stream of an object whose
// dictionary gives its length and names no filter, so the bytes are read as they stand. The
// encoding is set before the map is read. A test that passes maxRanges limits how many ranges are
// taken from the map.
CPdfFont FontWithCMap(const std::string& cmapText, const std::string& encoding = "",
                      size_t maxRanges = print::PdfCodeMap::MaxCodeRanges) {
    CPdfFont font;
    font.m_encoding = encoding;
    print::CPdfObject object;
    auto stream = std::make_unique<print::CPdfStream>();
    stream->SetData(std::vector<uint8_t>(cmapText.begin(), cmapText.end()));
    object.AddItem(std::move(stream));
    auto dictionary = std::make_unique<print::CPdfDictionary>();
    dictionary->AddIfAbsent("/Length", std::make_unique<print::CPdfNumber>(cmapText.size()));
    object.AddItem(std::move(dictionary));
    print::ReadToUnicodeCMap(object, font, maxRanges);
    return font;
}

// Three bfchar entries, one range that counts up from its first destination, and one range whose
// array names a destination for each code. Code 0x0020 is given twice on purpose.
const char* const SampleCMap = R"(/CIDInit /ProcSet findresource begin
12 dict begin begincmap
1 begincodespacerange <0000> <FFFF> endcodespacerange
3 beginbfchar
<0003> <0020>
<0010> <0041>
<0020> <0058>
endbfchar
2 beginbfrange
<0020> <0022> <65E5>
<0030> <0031> [<672C> <8A9E>]
endbfrange
endcmap end end)";

TEST(PdfToUnicode, BfcharAndBfrangeWithTheArrayForm) {
    CPdfFont font = FontWithCMap(SampleCMap, "/Identity-H");
    // A bfchar entry counts as one range, the plain bfrange as one, and the array form as one for
    // each of its two codes: 3 + 1 + 2 = 6.
    EXPECT_EQ(font.CodeRangeCount(), 3u + 1u + 2u);
    // Starts as true so that the check below proves that ConvertText wrote false.
    bool vertical = true;
    // 0x0020 is in both a bfchar and a bfrange entry: the later range wins.
    std::string text = font.ConvertText(
        Bytes({0x00, 0x10, 0x00, 0x03, 0x00, 0x20, 0x00, 0x22, 0x00, 0x30, 0x00, 0x31}), vertical,
        PageTextConverter());
    EXPECT_FALSE(vertical);
    EXPECT_EQ(platform::Cp932ToUtf8(text).value_or("?"), "A 日旧本語");
}

TEST(PdfToUnicode, AnUnmappedCodeEndsTheString) {
    CPdfFont font = FontWithCMap(SampleCMap);
    bool vertical = false;
    // 0x7F7F is in no range. The valid 0x0010 after it is lost too, so two letters come out and
    // not three.
    std::string text = font.ConvertText(Bytes({0x00, 0x10, 0x00, 0x10, 0x7F, 0x7F, 0x00, 0x10}),
                                        vertical, PageTextConverter());
    EXPECT_EQ(text, "AA");
}

TEST(PdfToUnicode, LongerDestinationsKeepAllTheirCharacters) {
    // The first destination is two characters. The second is a surrogate pair, one character
    // outside the code page, and gives one replacement mark rather than two. The entry counts
    // before beginbfchar are left out, and the map is still read.
    CPdfFont font = FontWithCMap("beginbfchar <01> <00660069> <02> <D840DC0B> <03> <0041>"
                                 " endbfchar");
    bool vertical = false;
    // The expected text is split because a hex escape in C++ runs on through hex digits and would
    // take the A into itself.
    EXPECT_EQ(font.ConvertText("\x01\x02\x03", vertical, PageTextConverter()), "fi\x81\x48"
                                                                               "A");
}

// A map that gives ligatures as the presentation forms, which code page 932 lacks, reads as
// their letters.
TEST(PdfToUnicode, PresentationFormsGiveTheirLetters) {
    // The range maps printable ASCII to itself, so the ligature codes can stand within ordinary
    // words. FB05 and FB06 both read as st.
    CPdfFont font = FontWithCMap("7 beginbfchar <01> <FB00> <02> <FB01> <03> <FB02> <04> <FB03>"
                                 " <05> <FB04> <06> <FB05> <07> <FB06> endbfchar"
                                 " 1 beginbfrange <20> <7E> <0020> endbfrange");
    bool vertical = false;
    EXPECT_EQ(font.ConvertText("e\x01"
                               "ect \x02le \x03ow o\x04"
                               "ce ba\x05"
                               "e \x06 \x07",
                               vertical, PageTextConverter()),
              "effect file flow office baffle st st");
    EXPECT_EQ(font.ConvertText("\xFB", vertical, PageTextConverter()), "")
        << "a code the map lacks";
    EXPECT_TRUE(print::GlyphNameToText("uniFB01") == u"fi");
    EXPECT_TRUE(print::GlyphNameToText("uniFB06") == u"st");
}

// Codes of three and four bytes convert as those of one and two: the map reads codes of every
// length up to its longest, the shortest first.
TEST(PdfToUnicode, CodesOfThreeAndFourBytesConvert) {
    // No code here is the start of a longer one: 0x0A and 0x0B are not mapped by themselves, so
    // the lookup goes on to four and three bytes.
    CPdfFont font = FontWithCMap("2 beginbfchar <0A000001> <3042> <01> <0041> endbfchar"
                                 " 1 beginbfrange <0B0000> <0B00FF> <3044> endbfrange");
    bool vertical = false;
    // The bytes split into 0A000001, 01 and 0B0001. The last is the second code of its range and
    // gives 0x3044 + 1 = 0x3045, which is 0x82A3.
    EXPECT_EQ(font.ConvertText(Bytes({0x0A, 0x00, 0x00, 0x01, 0x01, 0x0B, 0x00, 0x01}), vertical,
                               PageTextConverter()),
              "\x82\xA0"
              "A"
              "\x82\xA3");
    EXPECT_EQ(
        font.ConvertText(Bytes({0x0A, 0x00, 0x00, 0x02, 0x01}), vertical, PageTextConverter()), "")
        << "an unmapped four-byte code ends the string";
}

// A page reads as many ranges as it may still take: the rest of the map is left unread.
TEST(PdfToUnicode, AMapReadsNoMoreRangesThanItMayTake) {
    // With two ranges only 0x0003 and 0x0010 are known, so the string ends at 0x0020. With four,
    // the bfrange is in and 0x0020 gives 0x93FA. With none, the font has no map or encoding to go
    // by and the source bytes come out unchanged.
    const struct {
        size_t maxRanges;
        size_t ranges;
        std::string text;
    } cases[] = {
        {2, 2, "A "}, {4, 4, "A \x93\xFA"}, {0, 0, Bytes({0x00, 0x10, 0x00, 0x03, 0x00, 0x20})}};
    for (const auto& c : cases) {
        CPdfFont font = FontWithCMap(SampleCMap, "", c.maxRanges);
        EXPECT_EQ(font.CodeRangeCount(), c.ranges) << c.maxRanges;
        bool vertical = false;
        EXPECT_EQ(font.ConvertText(Bytes({0x00, 0x10, 0x00, 0x03, 0x00, 0x20}), vertical,
                                   PageTextConverter()),
                  c.text)
            << c.maxRanges;
    }
}

// Fonts that share a map share it until one of them adds a range of its own.
TEST(PdfToUnicode, AFontThatAddsToASharedMapAddsToItsOwnCopy) {
    CPdfFont first = FontWithCMap(SampleCMap);
    CPdfFont second = first;
    // Copying a font copies the pointer to its map, not the map.
    ASSERT_EQ(first.m_codeMap, second.m_codeMap);
    // Adding must split off a copy first; otherwise the new range would show up in the other font
    // as well. The new ranges are indexed before the next conversion looks codes up.
    second.AddCodeRange(Bytes({0x00, 0x40}), Bytes({0x00, 0x40}), Bytes({0x00, 0x42}), 0);
    second.IndexCodeRanges();
    EXPECT_NE(first.m_codeMap, second.m_codeMap);
    bool vertical = false;
    EXPECT_EQ(second.ConvertText(Bytes({0x00, 0x10, 0x00, 0x40}), vertical, PageTextConverter()),
              "AB");
    // The first font still lacks 0x0040, so its string ends there, and its count stays at 6.
    EXPECT_EQ(first.ConvertText(Bytes({0x00, 0x10, 0x00, 0x40}), vertical, PageTextConverter()),
              "A");
    EXPECT_EQ(first.CodeRangeCount(), 6u);
}

TEST(PdfToUnicode, DamagedMapsReadWhatTheyHold) {
    // Code 02 has no destination and is dropped, yet the next section is read, even though its end
    // is missing.
    CPdfFont font = FontWithCMap("beginbfchar <01> <0041> <02> endbfchar beginbfchar <03> <0042>");
    bool vertical = false;
    EXPECT_EQ(font.ConvertText("\x01\x03", vertical, PageTextConverter()), "AB");
    CPdfFont empty = FontWithCMap("beginbfrange <00> endbfrange");
    // A map that yields no range leaves the pointer null, so code that uses m_codeMap must allow
    // for that.
    EXPECT_EQ(empty.m_codeMap, nullptr);
}

TEST(PdfFontEncodings, ConvertByEncodingWithoutACMap) {
    struct Case {
        std::string encoding;
        std::string source;
        std::string shiftJis;
        bool vertical;
    };
    // Identity codes are CIDs of two bytes: 0x0279 is 633 and gives 0x8140, while 0x0022 is 34 and
    // gives 0x20 + 33 = 0x41. CID 0x2710 = 10000 is past the table and adds nothing. The 90ms
    // names hold Shift-JIS already and pass through; the UCS2 name holds UTF-16 units.
    const Case cases[] = {
        {"/Identity-H", Bytes({0x02, 0x79, 0x00, 0x22}), Bytes({0x81, 0x40, 0x41}), false},
        {"/Identity-V", Bytes({0x02, 0x79, 0x27, 0x10}), Bytes({0x81, 0x40}), true},
        {"/90ms-RKSJ-V", Bytes({0x93, 0xFA, 0x41}), Bytes({0x93, 0xFA, 0x41}), true},
        {"/90ms-RKSJ-H", Bytes({0x93, 0xFA}), Bytes({0x93, 0xFA}), false},
        {"/UniJIS-UCS2-H", Bytes({0x65, 0xE5, 0x00, 0x41}), Bytes({0x93, 0xFA, 0x41}), false},
        {"", "plain", "plain", false},
    };
    for (const Case& c : cases) {
        CPdfFont font;
        font.m_encoding = c.encoding;
        // Starts as the opposite of the expected value, so a conversion that leaves the flag alone
        // fails.
        bool vertical = !c.vertical;
        EXPECT_EQ(font.ConvertText(c.source, vertical, PageTextConverter()), c.shiftJis)
            << c.encoding;
        EXPECT_EQ(vertical, c.vertical) << c.encoding;
    }
}

std::string Repeated(const std::string& part, int times) {
    std::string whole;
    for (int i = 0; i < times; ++i) {
        whole += part;
    }
    return whole;
}

// Whatever road a font's strings take into code page 932, a long string is converted no further
// than the bytes a text keeps (the caller cuts the last character that passes them).
TEST(PdfFontEncodings, ALongStringConvertsNoFurtherThanTheBytesATextKeeps) {
    constexpr size_t Kept = 16;
    print::PdfTextConverter converter(Kept);
    // This character is not in the code page, so each code of the simple font costs two bytes in
    // the output.
    const std::vector<std::u16string> simpleCharacters(256, u"\u00E9");
    const struct {
        std::string encoding;
        std::string source;
        bool simple;
    } cases[] = {
        {"/Identity-H", Repeated("\x02\x79", 1000), false},
        {"/UniJIS-UCS2-H", Repeated("\x30\x42", 1000), false},
        {"/90ms-RKSJ-H", std::string(2000, 'A'), false},
        {"", std::string(2000, 'A'), true},
    };
    for (const auto& c : cases) {
        CPdfFont font;
        font.m_encoding = c.encoding;
        if (c.simple) {
            font.m_simpleCharacters =
                std::make_shared<const std::vector<std::u16string>>(simpleCharacters);
        }
        bool vertical = false;
        const std::string text = font.ConvertText(c.source, vertical, converter);
        // A unit may make two bytes.
        EXPECT_GE(text.size(), Kept) << c.encoding;
        EXPECT_LE(text.size(), 2 * Kept) << c.encoding;
    }
    // 996 hex digits make 249 units of four digits each, all of them 0xAAAA, which the code page
    // lacks. Sixteen units at two bytes each already fill 2 * 16 = 32 bytes.
    CPdfFont mapped = FontWithCMap("beginbfchar <01> <" + std::string(996, 'A') + "> endbfchar");
    bool vertical = false;
    // Drops the units counted for the cases above, so that the next count belongs to the mapped
    // font alone.
    converter.TakeUnits();
    EXPECT_EQ(mapped.ConvertText(std::string(997, '\x01'), vertical, converter).size(), 2 * Kept);
    // Looking up the destination for each of the 997 codes would count 997 * 249 units; the
    // conversion has to stop after the first.
    EXPECT_EQ(converter.TakeUnits(), 249) << "one destination looked up";
}

TEST(PdfFontEncodings, UnicodeOutsideTheCodePageBecomesAFullWidthQuestionMark) {
    const std::string missing = Bytes({0x81, 0x48});
    EXPECT_EQ(PageTextConverter().UnitToCp932(0x00E9), missing);
    EXPECT_EQ(PageTextConverter().UnitToCp932(0xD800), missing);
    // Ordinary characters take their own codes. The micro sign, which the code page lacks, takes
    // the code of the Greek letter mu instead of the question mark.
    EXPECT_EQ(PageTextConverter().UnitToCp932(0x3042), Bytes({0x82, 0xA0}));
    EXPECT_EQ(PageTextConverter().UnitToCp932(0x00B5), Bytes({0x83, 0xCA}))
        << "the micro sign's stand-in";
    EXPECT_EQ(PageTextConverter().UnitToCp932(0x00B0), Bytes({0x81, 0x8B}));
}

} // namespace
