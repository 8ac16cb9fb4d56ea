/*
 * Checks the opening of whole PDF files: the joined content, box and rotation of a page, its
 * fonts, the text they give, and the limits that stop hostile files. Open passes a path to
 * PdfReader::OpenPdf and returns the page's results, while the fonts, rotation and page list stay
 * in the reader, so ConvertTextWithFont is called on the same reader after the open. Input comes
 * from fixtures, from bodies that BuildPdf joins into a file, or from a script. ShownStrings turns
 * page content into text, which is compared with what pdftotext prints. Some cases run python3,
 * qpdf or pdftotext and fail where those are not installed.
 */
#include "print/pdf_reader.h"

#include "platform/cp932.h"
#include "tests/print/pdf_reader_test_support.h"
#include "tests/print/pdf_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include <zlib.h>

namespace {

using print::PdfPageBox;
using print::PdfReader;
using print_test::PageTextConverter;

// Holds what one OpenPdf call gives back. Content() builds its string from the full byte range, so
// zero bytes in the page content are kept.
struct Opened {
    int16_t result = 0;
    std::vector<uint8_t> content;
    PdfPageBox box;
    std::string Content() const { return std::string(content.begin(), content.end()); }
};

// Pages count from 1. The reader is the caller's, because tests look at its fonts, rotation and
// page list after the open.
Opened Open(PdfReader& reader, const std::string& path, int page = 1) {
    Opened opened;
    opened.result = reader.OpenPdf(path, opened.content, opened.box, page);
    return opened;
}

// Opens a file built in memory.
class BuiltPdf {
public:
    explicit BuiltPdf(const std::string& bytes) : m_path(m_folder.Sub("built.pdf")) {
        print_test::WriteWholeFile(m_path, bytes);
    }
    // The "::" is needed: inside the class the member's own name hides the free function. The
    // returned value owns its content, so a test may call this on a temporary BuiltPdf.
    Opened Open(PdfReader& reader, int page = 1) const { return ::Open(reader, m_path, page); }

private:
    // Must stay before m_path, because members are initialised in the order they are declared and
    // m_path is built from this folder.
    print_test::ScratchFolder m_folder;
    std::string m_path;
};

// The fixtures come out byte for byte the same from reportlab, qpdf, zlib and pdfminer as
// installed, so they are what those programs make today.
TEST(PdfFixtures, TheScriptMakesTheCheckedInFixtures) {
    print_test::ScratchFolder folder;
    print_test::ToolResult run = print_test::RunTool(
        {"/usr/bin/python3", print_test::FixturePath("make_fixtures.py"), folder.Sub("made")},
        folder.Path());
    // Without a clean run the folder's list means nothing, so the test stops here and shows the
    // script's output.
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> made = print_test::ListFolder(folder.Sub("made"));
    // The loop below walks only what the script made. This count is what notices a fixture that
    // the script has stopped making.
    EXPECT_EQ(made.size(), 19u);
    for (const std::string& name : made) {
        // Comparing inside EXPECT_TRUE keeps whole binary files out of the failure message, which
        // gives just the name.
        EXPECT_TRUE(print_test::ReadWholeFile(folder.Sub("made/" + name)) ==
                    print_test::ReadWholeFile(print_test::FixturePath(name)))
            << name;
    }
}

TEST(PdfOpen, FixturesOpenInEveryForm) {
    // One document in four forms, so the same checks must hold however its objects are stored: "
    // c" finds curves on the first page and " re" finds rectangles on the second.
    for (const char* name : {"lines.pdf", "lines_qdf.pdf", "lines_flate.pdf", "lines_objstm.pdf"}) {
        PdfReader reader;
        Opened first = Open(reader, print_test::FixturePath(name));
        ASSERT_EQ(first.result, print::PdfOpenOk) << name;
        EXPECT_NE(first.Content().find(" c"), std::string::npos) << name << ": curves";
        EXPECT_NEAR(first.box.right, 595.2756, 1e-3) << name;
        EXPECT_NEAR(first.box.top, 841.8898, 1e-3) << name;
        // Opening one page lists all pages of the file, not just the one asked for.
        EXPECT_EQ(reader.m_pageObjectNumbers.size(), 2u) << name;
        Opened second = Open(reader, print_test::FixturePath(name), 2);
        ASSERT_EQ(second.result, print::PdfOpenOk) << name;
        // The second page is the first one turned on its side, so its right edge equals the first
        // page's top.
        EXPECT_NEAR(second.box.right, 841.8898, 1e-3) << name << ": landscape";
        EXPECT_NE(second.Content().find(" re"), std::string::npos) << name;
        // The file has two pages, so 3 is past the end; 0 is refused too, because counting starts
        // at 1.
        EXPECT_EQ(Open(reader, print_test::FixturePath(name), 3).result, print::PdfOpenFailed);
        EXPECT_EQ(Open(reader, print_test::FixturePath(name), 0).result, print::PdfOpenFailed);
    }
}

// Classic sections, a cross-reference stream whose /Prev leads to the older stream, and a hybrid
// file whose classic trailer names the stream with /XRefStm.
TEST(PdfOpen, AnIncrementalUpdateReplacesTheOlderObject) {
    for (const char* name :
         {"lines_update.pdf", "lines_objstm_update.pdf", "lines_objstm_hybrid.pdf"}) {
        PdfReader reader;
        Opened opened = Open(reader, print_test::FixturePath(name));
        ASSERT_EQ(opened.result, print::PdfOpenOk) << name;
        // The page gives the newer content alone, with nothing of the older stream joined to it.
        // The page count stays at two, as the update replaces an object and adds no page.
        EXPECT_EQ(opened.Content(), "0 0 1 RG 10 10 m 20 20 l S\n") << name;
        EXPECT_EQ(reader.m_pageObjectNumbers.size(), 2u) << name;
    }
}

// A file whose object streams use a filter the reader lacks hides its pages: it is refused as
// one whose structure cannot be read, as an encrypted file is refused as such.
TEST(PdfOpen, UnreadableObjectStreamsAndEncryptionAreRefusedWithTheirCodes) {
    PdfReader reader;
    print_test::ScratchFolder folder;
    std::string objects = print_test::ReadWholeFile(print_test::FixturePath("lines_objstm.pdf"));
    for (size_t at = objects.find("/FlateDecode"); at != std::string::npos;
         at = objects.find("/FlateDecode", at)) {
        // Both filter names have 12 characters, so no offset in the file moves and the unknown
        // filter is the only change. Replaced text no longer matches, which ends the search.
        objects.replace(at, 12, "/JBIG2Decode");
    }
    const std::string unknownFilter = folder.Sub("unknown_filter.pdf");
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are written
    // and the file is closed before the reader opens it.
    std::ofstream(unknownFilter, std::ios::binary) << objects;
    EXPECT_EQ(Open(reader, unknownFilter).result, print::PdfOpenUnsupportedStructure);
    std::string encrypted = folder.Sub("encrypted.pdf");
    // qpdf writes the encrypted copy while the test runs. The user password is not empty, so the
    // file cannot be opened without one.
    print_test::ToolResult run =
        print_test::RunTool({"qpdf", "--encrypt", "user", "owner", "256", "--",
                             print_test::FixturePath("lines.pdf"), encrypted},
                            folder.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Open(reader, encrypted).result, print::PdfOpenEncrypted);
    // A file that does not exist gets the general failure code, apart from the two codes above.
    // The reader has refused two files by now and must still answer correctly.
    EXPECT_EQ(Open(reader, folder.Sub("missing.pdf")).result, print::PdfOpenFailed);
}

// The strings the page shows, each converted through its font, in content order.
std::vector<std::string> ShownStrings(PdfReader& reader, const std::vector<uint8_t>& content) {
    // An object of the parser serves as a plain tokenizer here, working on the page's bytes in
    // memory instead of a file.
    print::CPdfObject scanner;
    scanner.SetScanBuffer(content.data(), content.size());
    std::string font;
    std::vector<std::string> strings;
    std::vector<std::string> operands;
    std::string token;
    int64_t next = 0;
    // The first call starts at offset 0; later calls pass -1, which lets the scanner carry on
    // where it stopped. A negative return ends the loop.
    for (int64_t start = 0; scanner.ScanContentToken(start, token, 100000, next) >= 0; start = -1) {
        if (token == "Tf" && operands.size() >= 2) {
            // Tf takes the font name and then the size. After "/F1 10" the operands are "/F1" and
            // "10", so the name is the last but one.
            font = operands[operands.size() - 2];
        } else if (token == "Tj" || token == "TJ" || token == "'" || token == "\"") {
            // For TJ the brackets and the spacing numbers between the strings are operands as
            // well; the last branch passes over them. Each string is converted by itself, so one
            // TJ can add several entries.
            for (const std::string& operand : operands) {
                std::string bytes;
                if (operand.size() >= 2 && operand[0] == '(') {
                    bytes = operand.substr(1, operand.size() - 2);
                } else if (operand.size() >= 2 && operand[0] == '<') {
                    bytes = print::ParseHexCode(operand);
                } else {
                    continue;
                }
                bool vertical = false;
                // The font is the one the latest Tf named. Before the first Tf its name is empty,
                // which matches no font.
                strings.push_back(
                    reader.ConvertTextWithFont(font, bytes, vertical, PageTextConverter()));
            }
        }
        // The first character decides: names, strings, brackets and numbers are operands, and any
        // other word is taken as an operator. The cast is needed because isdigit is undefined for
        // the negative values a plain char can have.
        bool isOperand =
            !token.empty() && (std::string("(</[]+-.").find(token[0]) != std::string::npos ||
                               std::isdigit(static_cast<unsigned char>(token[0])));
        if (isOperand) {
            operands.push_back(token);
        } else {
            // An operator uses up its operands. Without this, the strings of one Tj would be shown
            // again by the next.
            operands.clear();
        }
    }
    return strings;
}

// Joins the strings with nothing between them; callers drop the white space on both sides before
// they compare.
std::string ShownText(PdfReader& reader, const std::vector<uint8_t>& content) {
    std::string text;
    for (const std::string& shown : ShownStrings(reader, content)) {
        text += shown;
    }
    return text;
}

// pdftotext derives blanks and line breaks from positions on the page and ends a page with a form
// feed, while the content's strings carry no such layout. Both texts are compared without these
// characters.
std::string WithoutSpaces(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f' || c == '\r'; });
    return text;
}

// pdftotext's UTF-8 text of the first page.
std::string PdftotextUtf8(const std::string& pdf) {
    // Just the first page is printed, to match the page that Open reads by default. The check is
    // an EXPECT because ASSERT cannot be used in a function that returns a value.
    print_test::ScratchFolder folder;
    std::string out = folder.Sub("text.txt");
    print_test::ToolResult run =
        print_test::RunTool({"pdftotext", "-f", "1", "-l", "1", pdf, out}, folder.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    return print_test::ReadWholeFile(out);
}

// pdftotext's UTF-8 in code page 932; its non-breaking hyphen stands for the ASCII one.
std::string ReferenceText(const std::string& pdf) {
    std::string utf8 = PdftotextUtf8(pdf);
    // The hyphen U+2011 takes three bytes in UTF-8, hence the 3. Every pass removes one, so
    // searching from the start again comes to an end.
    for (size_t at; (at = utf8.find("\u2011")) != std::string::npos;) {
        utf8.replace(at, 3, "-");
    }
    std::optional<std::string> cp932 = platform::Utf8ToCp932(WithoutSpaces(utf8));
    // A character that code page 932 lacks fails here with the text shown. The empty string
    // returned then also fails the caller's check of the size.
    EXPECT_TRUE(cp932.has_value()) << utf8;
    return cp932.value_or("");
}

TEST(PdfOpen, TextsOfTheFixturesMatchPdftotext) {
    for (const char* name : {"cid_text.pdf", "cid_text_qdf.pdf", "cid_text_flate.pdf",
                             "truetype.pdf", "truetype_qdf.pdf", "truetype_flate.pdf"}) {
        PdfReader reader;
        Opened opened = Open(reader, print_test::FixturePath(name));
        ASSERT_EQ(opened.result, print::PdfOpenOk) << name;
        std::string ours = WithoutSpaces(ShownText(reader, opened.content));
        std::string reference = ReferenceText(print_test::FixturePath(name));
        // Guards the comparison below: two empty texts would be equal and prove nothing.
        EXPECT_GT(reference.size(), 20u) << name;
        // Both sides go back to UTF-8 so that a failure prints readable characters instead of code
        // page 932 bytes.
        EXPECT_EQ(platform::Cp932ToUtf8Lossy(ours), platform::Cp932ToUtf8Lossy(reference)) << name;
    }
}

TEST(PdfOpen, VerticalFontsAreReported) {
    PdfReader reader;
    ASSERT_EQ(Open(reader, print_test::FixturePath("cid_text.pdf")).result, print::PdfOpenOk);
    int vertical = 0;
    for (const auto& font : reader.m_fonts) {
        // The answer is 1 or 0, so the sum counts the vertical fonts. In this fixture they are
        // those whose encoding is /90ms-RKSJ-V, exactly one.
        vertical += reader.IsFontVertical(font->m_name);
        EXPECT_EQ(reader.IsFontVertical(font->m_name), font->m_encoding == "/90ms-RKSJ-V" ? 1 : 0);
    }
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(reader.IsFontVertical("/NoSuchFont"), 0);
    // A font the page does not have gives empty text, not the raw bytes, unlike a known font that
    // names no encoding.
    bool flag = true;
    EXPECT_EQ(reader.ConvertTextWithFont("/NoSuchFont", "abc", flag, PageTextConverter()), "");
}

// A composite font with neither a ToUnicode map nor a descendant font, so its codes can be read by
// the Identity-H encoding alone.
const char* const IdentityFont =
    "<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding /Identity-H >>";

TEST(PdfOpen, PagesWithoutATreeAreFoundByType) {
    PdfReader reader;
    // The catalog names no /Pages, so there is no tree to walk. Object 2 can be found only by its
    // /Type /Page.
    BuiltPdf pdf(print_test::BuildPdf({
        "<< /Type /Catalog >>",
        "<< /Type /Page /MediaBox [0 0 100 50] /Contents 3 0 R >>",
        print_test::StreamBody("1 2 m 3 4 l S"),
    }));
    Opened opened = pdf.Open(reader);
    ASSERT_EQ(opened.result, print::PdfOpenOk);
    EXPECT_EQ(opened.Content(), "1 2 m 3 4 l S");
    EXPECT_EQ(opened.box.right, 100.0);
    EXPECT_EQ(opened.box.top, 50.0);
}

TEST(PdfOpen, BoxesResourcesAndRotationAreInherited) {
    PdfReader reader;
    // Bodies are numbered from 1 in this order. Node 2 has the pages 3 and 4 and the node 8, whose
    // only page is 9. Object 7 also names page 9, but no /Kids array lists object 7, so it must
    // not add a fourth page.
    BuiltPdf pdf(print_test::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 8 0 R] /MediaBox [0 0 300 200] /Rotate 90"
        " /Resources << /Font << /F1 6 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /MediaBox [0 0 50 60] /Rotate 0 >>",
        print_test::StreamBody("BT /F1 10 Tf <0279> Tj ET"),
        IdentityFont,
        "<< /Type /Pages /Kids [9 0 R] /MediaBox [0 0 10 20] >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [9 0 R] /MediaBox [0 0 10 20] >>",
        "<< /Type /Page /Parent 8 0 R /Contents 5 0 R >>",
    }));
    Opened first = pdf.Open(reader, 1);
    ASSERT_EQ(first.result, print::PdfOpenOk);
    // Page 3 has no box, rotation or resources of its own and takes all of them from node 2.
    EXPECT_EQ(first.box.right, 300.0);
    EXPECT_EQ(first.box.top, 200.0);
    EXPECT_EQ(reader.m_pageRotation, 90.0);
    ASSERT_EQ(reader.m_fonts.size(), 1u);
    bool vertical = false;
    // Code 0279 comes out as 81 40, the wide blank of code page 932. It also proves that the
    // inherited /Resources led to the font.
    EXPECT_EQ(reader.ConvertTextWithFont("/F1", "\x02\x79", vertical, PageTextConverter()),
              "\x81\x40");

    // The page's own box and its /Rotate 0 go before the inherited ones. As the reader is the
    // same, the 90 degrees of the first page must not linger.
    Opened second = pdf.Open(reader, 2);
    ASSERT_EQ(second.result, print::PdfOpenOk);
    EXPECT_EQ(second.box.right, 50.0);
    EXPECT_EQ(reader.m_pageRotation, 0.0);

    // The page has no box, and two nodes above it have one. The nearer one wins: 10 from node 8,
    // not 300 from node 2.
    Opened third = pdf.Open(reader, 3);
    ASSERT_EQ(third.result, print::PdfOpenOk);
    EXPECT_EQ(third.box.right, 10.0);
    EXPECT_EQ(reader.m_pageObjectNumbers.size(), 3u);
}

TEST(PdfOpen, ContentStreamsAreJoinedWithoutASeparator) {
    PdfReader reader;
    // Object 5 decodes to "Hello, World" and touches its neighbours directly: "30" before it and
    // "40 l S" after it. Object 7 is a string and not a stream.
    BuiltPdf pdf(print_test::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Page /Contents [4 0 R 5 0 R 6 0 R 7 0 R] >>",
        print_test::StreamBody("10 20 m 30"),
        print_test::StreamBody("87cURD_*#4DfTZ)~>", "/Filter [/ASCII85Decode]"),
        print_test::StreamBody("40 l S", "/Filter /DCTDecode"),
        "(not a stream)",
    }));
    Opened opened = pdf.Open(reader);
    ASSERT_EQ(opened.result, print::PdfOpenOk);
    EXPECT_EQ(opened.Content(), "10 20 m 30Hello, World40 l S")
        << "an unknown filter passes the data; a missing stream ends the walk";
}

TEST(PdfOpen, FontsWithAndWithoutToUnicode) {
    // Maps the one code 0279 to U+0042, so /F1 must read it as "B". /F2 has the same encoding but
    // no map, and reads the same code as a wide blank.
    const std::string cmap = "beginbfchar <0279> <0042> endbfchar";
    PdfReader reader;
    BuiltPdf pdf(print_test::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Page /Resources << /Font << /F1 5 0 R /F2 6 0 R /F3 9 0 R >> >>"
        " /Contents 4 0 R >>",
        print_test::StreamBody("q Q"),
        "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode 7 0 R >>",
        "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [8 0 R] >>",
        print_test::StreamBody(cmap),
        "<< /Type /Font /Subtype /CIDFontType0 /FontDescriptor 10 0 R >>",
        "<< /Type /Font /Subtype /TrueType /FontDescriptor 10 0 R >>",
        "<< /Type /FontDescriptor /FontBBox [100 50 -10 -20] /FontDescriptor 10 0 R"
        " /FontMatrix [0.002 0 0 0.002 0 0] >>",
    }));
    ASSERT_EQ(pdf.Open(reader).result, print::PdfOpenOk);
    ASSERT_EQ(reader.m_fonts.size(), 3u);
    bool vertical = false;
    EXPECT_EQ(reader.ConvertTextWithFont("/F1", "\x02\x79", vertical, PageTextConverter()), "B");
    EXPECT_EQ(reader.ConvertTextWithFont("/F2", "\x02\x79", vertical, PageTextConverter()),
              "\x81\x40");
    // Fonts are held in the order the page names them, so index 2 is /F3.
    const print::CPdfFont& trueType = *reader.m_fonts[2];
    EXPECT_EQ(trueType.m_subtype, "/TrueType");
    // The file gives the box's corners the wrong way round, as 100 50 -10 -20; the reader sorts
    // them so that the smaller x and y come first. The descriptor also names itself as its own
    // /FontDescriptor, and reading it must still end.
    EXPECT_EQ(trueType.m_fontBox, (std::array<double, 4>{-10, -20, 100, 50}));
    EXPECT_EQ(trueType.m_fontMatrix.a, 0.002);
}

// Simple fonts decode their bytes by the encoding they name and its differences; a character
// code page 932 lacks becomes "？", a composite font and a font naming neither keep the bytes.
TEST(PdfOpen, SimpleFontsDecodeByTheirEncodingAndDifferences) {
    PdfReader reader;
    // The fonts are /W for WinAnsi, /M for MacRoman, /D for WinAnsi with differences, and /N for a
    // font that names no encoding.
    BuiltPdf pdf(print_test::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Page /Resources << /Font << /W 5 0 R /M 6 0 R /D 7 0 R /N 8 0 R >> >>"
        " /Contents 4 0 R >>",
        print_test::StreamBody("q Q"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /TrueType /Encoding /MacRomanEncoding >>",
        "<< /Type /Font /Subtype /Type1 /Encoding << /BaseEncoding /WinAnsiEncoding"
        " /Differences [ 65 /alpha /uni2460 128 /degree ] >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Custom >>",
    }));
    ASSERT_EQ(pdf.Open(reader).result, print::PdfOpenOk);
    bool vertical = false;
    struct Case {
        const char* font;
        std::string bytes;
        std::string text;
    };
    // The degree sign is byte B0 in WinAnsi and A1 in MacRoman, and both must give 81 8B. For /D,
    // codes 65 and 66 become alpha and a circled one, 128 becomes the degree sign, and "C" keeps
    // its WinAnsi meaning. DE and DF are MacRoman's ligatures, written out as two letters each.
    // Some literals are split because a hex escape would swallow any hex digits right behind it.
    const Case cases[] = {
        {"/W",
         "45\xB0 \xB1"
         "0.1 5 \xB5m",
         "45\x81\x8B \x81\x7D"
         "0.1 5 \x83\xCAm"},
        {"/M", "\xA1\xB1", "\x81\x8B\x81\x7D"},
        {"/M", "\xDE\xDF", "fifl"},
        {"/D", "ABC\x80",
         "\x83\xBF\x87\x40"
         "C\x81\x8B"},
        {"/N", "\xB0\xB1", "\xB0\xB1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.ConvertTextWithFont(c.font, c.bytes, vertical, PageTextConverter()),
                  c.text)
            << c.font;
    }
}

// A Type 1 font that names no base encoding reads its codes by the encoding built into its
// embedded program, as TeX's fonts without ToUnicode maps are read; /Differences change that
// encoding. A base encoding the font names, or a ToUnicode map, goes before the program's.
TEST(PdfOpen, Type1FontsWithoutABaseEncodingReadTheirProgramsEncoding) {
    // The readable head of a Type 1 program: all 256 codes start as .notdef, then four get a
    // glyph. The encoding stands before eexec, so it can be read without decrypting the rest.
    const std::string clearText = "/FontName /CMR10 def\n/Encoding 256 array\n"
                                  "0 1 255 {1 index exch /.notdef put} for\n"
                                  "dup 12 /fi put dup 34 /quotedblright put dup 65 /A put\n"
                                  "dup 92 /quotedblleft put readonly def\ncurrentfile eexec\n";
    const std::string program = clearText + "\xD9\xD6\x5C\x22 encrypted part\n";
    const std::string descriptor = "<< /Type /FontDescriptor /FontFile 10 0 R >>";
    PdfReader reader;
    // /T, /D, /W and /U share descriptor 9 and so the program in object 10. They differ only in
    // what the font itself adds: nothing, differences, a named encoding, or the map in object 11.
    // /N has no descriptor at all.
    BuiltPdf pdf(print_test::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Page /Resources << /Font << /T 5 0 R /D 6 0 R /W 7 0 R /U 8 0 R /N 12 0 R >>"
        " >> /Contents 4 0 R >>",
        print_test::StreamBody("q Q"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /CMR10 /FontDescriptor 9 0 R >>",
        "<< /Type /Font /Subtype /Type1 /FontDescriptor 9 0 R"
        " /Encoding << /Differences [65 /B] >> >>",
        "<< /Type /Font /Subtype /Type1 /FontDescriptor 9 0 R /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /FontDescriptor 9 0 R /ToUnicode 11 0 R >>",
        descriptor,
        print_test::StreamBody(program,
                               "/Length1 " + std::to_string(clearText.size()) + " /Length2 40"),
        print_test::StreamBody("beginbfchar <41> <0058> endbfchar"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
    }));
    ASSERT_EQ(pdf.Open(reader).result, print::PdfOpenOk);
    bool vertical = false;
    // /T reads the bytes 92, 12, 65 and 34 as an opening quote, fi, A and a closing quote, while
    // "Z" is .notdef there and gives nothing. /D keeps fi at 12 and turns 65 into B. /W and /N
    // leave 92 and 34 as a backslash and a straight quote, and /U reads A as X through its map.
    // Octal escapes stop after three digits, so the "A" behind "\014" stays a letter.
    const struct {
        const char* font;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"/T", "\\\014A\"", "\201\147fiA\201\150"}, // TeX's quotes around a ligature
        {"/T", "Z", ""},
        {"/D", "\014A", "fiB"},
        {"/W", "\x5C\x22", "\x5C\x22"},
        {"/U", "A", "X"},
        {"/N", "\x5C\x22", "\x5C\x22"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reader.ConvertTextWithFont(c.font, c.bytes, vertical, PageTextConverter()),
                  c.text)
            << c.font;
    }
}

// Font names that name one font object, and font objects that name one map, one descendant or
// one program, share what was read of it: one map is held for them all.
TEST(PdfOpen, FontsShareTheMapsAndEncodingsTheyName) {
    const std::string clearText = "/FontName /CMR10 def\n/Encoding 256 array\n"
                                  "0 1 255 {1 index exch /.notdef put} for\n"
                                  "dup 12 /fi put readonly def\ncurrentfile eexec\n";
    const std::string type0 = "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H"
                              " /DescendantFonts [7 0 R] /ToUnicode 6 0 R >>";
    const std::string type1 = "<< /Type /Font /Subtype /Type1 /FontDescriptor 10 0 R >>";
    // The place in this list plus one is the object number. The empty third body is the page,
    // which can be written only when all font names are known.
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] >>",
        "",
        print_test::StreamBody("q Q"),
        type0,
        print_test::StreamBody("1 beginbfrange <0000> <00FF> <0041> endbfrange"),
        "<< /Type /Font /Subtype /CIDFontType2 /FontDescriptor 8 0 R >>",
        "<< /Type /FontDescriptor /FontBBox [0 -100 1000 900] >>",
        type1,
        "<< /Type /FontDescriptor /FontFile 11 0 R >>",
        print_test::StreamBody(clearText, "/Length1 " + std::to_string(clearText.size())),
    };
    // The kinds of name differ in what they share: each /S names font object 5 and each /T object
    // 9, while /O and /P get new font objects that lead to the same map and the same program.
    std::string names;
    for (int i = 0; i < 30; ++i) {
        names += "/S" + std::to_string(i) + " 5 0 R /T" + std::to_string(i) + " 9 0 R ";
    }
    for (int i = 0; i < 20; ++i) {
        // The next two bodies appended take these numbers. In the first round the list has 11
        // bodies, so /O0 is object 12 and /P0 is object 13.
        names += "/O" + std::to_string(i) + " " + std::to_string(bodies.size() + 1) + " 0 R /P" +
                 std::to_string(i) + " " + std::to_string(bodies.size() + 2) + " 0 R ";
        bodies.push_back(type0);
        bodies.push_back(type1);
    }
    bodies[2] = "<< /Type /Page /Resources << /Font << " + names + ">> >> /Contents 4 0 R >>";
    PdfReader reader;
    ASSERT_EQ(BuiltPdf(print_test::BuildPdf(bodies)).Open(reader).result, print::PdfOpenOk);
    // 30 names each of /S and /T and 20 each of /O and /P make 100. Every name gets an entry of
    // its own, even where the font object is shared.
    ASSERT_EQ(reader.m_fonts.size(), 100u);
    const print::CPdfFont* mapped = reader.FindPdfFontByName("/S0");
    const print::CPdfFont* simple = reader.FindPdfFontByName("/T0");
    ASSERT_TRUE(mapped != nullptr && simple != nullptr && mapped->m_codeMap != nullptr);
    for (const auto& font : reader.m_fonts) {
        bool vertical = false;
        // The name begins with a slash, so the kind is its second character.
        const char kind = font->m_name[1];
        if (kind == 'S' || kind == 'O') {
            EXPECT_EQ(font->m_codeMap, mapped->m_codeMap) << font->m_name;
            // The range starts at code 0 with U+0041, so code 1 gives "B". The string needs its
            // length because its first byte is zero.
            EXPECT_EQ(reader.ConvertTextWithFont(font->m_name, std::string("\0\1", 2), vertical,
                                                 PageTextConverter()),
                      "B");
        } else {
            // Code 12 is fi in the program's encoding, which each /T and /P font must reach
            // through descriptor 10.
            EXPECT_EQ(
                reader.ConvertTextWithFont(font->m_name, "\x0C", vertical, PageTextConverter()),
                "fi")
                << font->m_name;
        }
        // The decoded characters are compared for the names of object 9 alone; /P fonts, with
        // objects of their own, are checked by their text.
        if (kind == 'T') {
            EXPECT_EQ(font->m_simpleCharacters, simple->m_simpleCharacters) << font->m_name;
        }
    }
}

// Pages whose fonts lean on large maps: 800 font names over one map of 4,000 ranges, and 16,000
// strings in four-byte codes through a map of four-byte codes. Every string reads as pdftotext
// reads it.
TEST(PdfOpen, PagesOfLargeMapsReadAsPdftotextReadsThem) {
    print_test::ScratchFolder folder;
    // The script writes both files into the scratch folder while the test runs, and its output is
    // shown if it fails.
    const print_test::ToolResult made = print_test::RunTool(
        {"/usr/bin/python3",
         test_support::TestDataFolder() + "/print/pdf_import/make_shared_map_pages.py",
         folder.Path()},
        folder.Path());
    ASSERT_EQ(made.status, 0) << made.output;
    const struct {
        const char* name;
        size_t strings;
    } cases[] = {{"shared_map.pdf", 800}, {"four_byte_codes.pdf", 16000}};
    for (const auto& c : cases) {
        const std::string path = folder.Sub(c.name);
        PdfReader reader;
        Opened opened = Open(reader, path);
        ASSERT_EQ(opened.result, print::PdfOpenOk) << c.name;
        std::vector<std::string> ours = ShownStrings(reader, opened.content);
        std::vector<std::string> theirs;
        // Splitting at white space works because each string of these pages is one word. A word
        // that code page 932 cannot hold becomes "?", which then shows as a difference.
        std::istringstream words(PdftotextUtf8(path));
        for (std::string word; words >> word;) {
            theirs.push_back(platform::Utf8ToCp932(word).value_or("?"));
        }
        // Checked apart from the comparison, so strings missing from both lists are noticed too.
        EXPECT_EQ(ours.size(), c.strings) << c.name;
        // The reader gives the strings in content order and pdftotext in the order of its layout.
        // Sorting leaves just the question whether both found the same strings equally often.
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        EXPECT_TRUE(ours == theirs) << c.name;
        // 4,000 entries, the arrays' 600 destinations ranges of their own.
        EXPECT_EQ(reader.m_fonts.front()->CodeRangeCount(), 4400u) << c.name;
        for (const auto& font : reader.m_fonts) {
            // All names must hold the first font's map. ASSERT stops at the first that does not,
            // instead of reporting hundreds.
            ASSERT_EQ(font->m_codeMap, reader.m_fonts.front()->m_codeMap) << c.name;
        }
    }
}

// Deflate of count zero bytes, made piecewise so the test holds little memory.
std::string ZeroBomb(size_t count) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    // The same megabyte of zeros is fed in again and again, so count is rounded up to whole
    // megabytes. The callers pass exact multiples of it.
    std::vector<uint8_t> zeros(1 << 20, 0);
    std::string out;
    std::vector<uint8_t> buffer(1 << 16);
    for (size_t done = 0; done < count; done += zeros.size()) {
        stream.next_in = zeros.data();
        stream.avail_in = static_cast<uInt>(zeros.size());
        // The last piece must be sent with Z_FINISH, or the stream would lack its end.
        bool last = done + zeros.size() >= count;
        // A full output buffer means that zlib may hold more, so deflate is called again until it
        // leaves room. Stopping earlier would lose compressed bytes.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

TEST(PdfOpenFuzz, HostileStructuresEndWithAnError) {
    // Node 2 lists itself and node 4; node 4 lists node 2, itself and the page, and is its own
    // parent. The walk must visit each node once and find the page a single time.
    std::vector<std::string> cyclicKids = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [2 0 R 4 0 R] >>",
        "<< /Type /Page /Contents 5 0 R >>",
        "<< /Type /Pages /Kids [2 0 R 4 0 R 3 0 R] /Parent 4 0 R >>",
        print_test::StreamBody("0 0 m"),
    };
    // Nodes 2 and 4 are each other's parent. The page has no box of its own, so the search for an
    // inherited one climbs into this loop and has to end.
    std::vector<std::string> parentLoop = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Parent 4 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>",
        "<< /Type /Pages /Parent 2 0 R >>",
        print_test::StreamBody("0 0 m"),
    };
    std::vector<std::string> bomb = print_test::OnePageBodies("", IdentityFont);
    // Puts 80 MB of zeros, packed very small, in place of the page's content stream. The open is
    // expected to fail.
    bomb[3] = print_test::StreamBody(ZeroBomb(80u << 20), "/Filter /FlateDecode");
    PdfReader reader;
    Opened kids = BuiltPdf(print_test::BuildPdf(cyclicKids)).Open(reader);
    EXPECT_EQ(kids.result, print::PdfOpenOk);
    // One page, although both the loop and the double listing lead to it more than once.
    EXPECT_EQ(reader.m_pageObjectNumbers.size(), 1u);
    EXPECT_EQ(BuiltPdf(print_test::BuildPdf(parentLoop)).Open(reader).result, print::PdfOpenOk);
    EXPECT_EQ(BuiltPdf(print_test::BuildPdf(bomb)).Open(reader).result, print::PdfOpenFailed);
}

// A stream the page names again joins its content again; named so often that the joined content
// goes beyond what a page of the file's size may hold (each naming a megabyte from a kilobyte of
// file), the page is refused with its own code instead of decoding and joining a gigabyte.
TEST(PdfOpenFuzz, AStreamNamedManyTimesCountsAgainstTheContentAllowance) {
    PdfReader reader;
    Opened twice = BuiltPdf(print_test::BuildPdf({
                                "<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R] >>",
                                "<< /Type /Page /Contents [4 0 R 4 0 R] >>",
                                print_test::StreamBody("0 0 m 1 1 l S "),
                            }))
                       .Open(reader);
    ASSERT_EQ(twice.result, print::PdfOpenOk);
    // Naming a stream twice is legal and gives its content twice. A guard against repeats must not
    // drop the second copy.
    EXPECT_EQ(twice.Content(), "0 0 m 1 1 l S 0 0 m 1 1 l S ");

    std::string names;
    for (int i = 0; i < 1000; ++i) {
        names += "4 0 R ";
    }
    // The page names object 4 a thousand times, and each mention stands for 1 MB of decoded zeros,
    // about a gigabyte in all.
    const std::string file = print_test::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Page /Contents [" + names + "] >>",
        print_test::StreamBody(ZeroBomb(1u << 20), "/Filter /FlateDecode"),
    });
    // Makes sure that the test tests something: the allowance for a file of this size must lie
    // below the 1000 MB that the page asks for.
    ASSERT_LT(print::PdfPageContentAllowance(file.size()), size_t{1000} << 20);
    Opened many = BuiltPdf(file).Open(reader);
    EXPECT_EQ(many.result, print::PdfOpenTooMuchContent);
    // A refusal leaves no partly joined content behind.
    EXPECT_TRUE(many.content.empty());
}

// A small file of many maps that inflate to the largest size holds no more ranges than a file of
// its size may: the maps past the allowance are cut, and what they kept still converts.
TEST(PdfOpenFuzz, ManyLargeMapsTakeNoMoreRangesThanTheFileMayHold) {
    constexpr size_t Largest = print::PdfCodeMap::MaxCodeRanges;
    std::string map = "1 beginbfrange <0000> <FFFF> [";
    // Every code of the range gets the same destination, so neighbouring codes cannot merge into
    // one rising range, and each of them takes up a range of its own.
    for (size_t i = 0; i < Largest; ++i) {
        map += "<0041> ";
    }
    const std::string deflated = print_test::Deflated(map + "] endbfrange");
    constexpr size_t Maps = 5;
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R] >>", "",
                                       print_test::StreamBody("q Q")};
    std::string names;
    // Each round adds a font and then its map. With four bodies at the start, /F0 is object 5 and
    // its map object 6, /F1 is object 7, and so on. No two fonts share a map, so the counts can be
    // summed below.
    for (size_t i = 0; i < Maps; ++i) {
        names += "/F" + std::to_string(i) + " " + std::to_string(bodies.size() + 1) + " 0 R ";
        bodies.push_back("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode " +
                         std::to_string(bodies.size() + 2) + " 0 R >>");
        bodies.push_back(print_test::StreamBody(deflated, "/Filter /FlateDecode"));
    }
    bodies[2] = "<< /Type /Page /Resources << /Font << " + names + ">> >> /Contents 4 0 R >>";
    const std::string file = print_test::BuildPdf(bodies);
    const size_t allowance = print::PdfCodeRangeAllowance(file.size());
    // All five full maps together must go beyond the allowance, or nothing would be cut and the
    // test would pass for no reason.
    ASSERT_LT(allowance, Maps * Largest);
    PdfReader reader;
    ASSERT_EQ(BuiltPdf(file).Open(reader).result, print::PdfOpenOk);
    size_t held = 0;
    for (const auto& font : reader.m_fonts) {
        held += font->CodeRangeCount();
    }
    // The total meets the allowance exactly: the maps are cut at the limit, not dropped whole when
    // they would cross it.
    EXPECT_EQ(held, allowance);
    // The allowance is used up in the order of the fonts, so the first map stays complete and the
    // cut falls on later ones.
    EXPECT_EQ(reader.m_fonts.front()->CodeRangeCount(), Largest);
    bool vertical = false;
    // /F4 is the last font. Its code 0 must still give "A", so even the last map keeps its
    // beginning.
    EXPECT_EQ(
        reader.ConvertTextWithFont("/F4", std::string("\0\0", 2), vertical, PageTextConverter()),
        "A");
}

TEST(PdfOpenFuzz, TruncatedAndMutatedFixturesNeverCrash) {
    // The seed is fixed and the standard defines this generator's output, so a failing variant
    // comes back on each run.
    std::mt19937 random(20261214);
    for (const char* name : {"lines_flate.pdf", "cid_text_flate.pdf", "truetype.pdf"}) {
        std::string original = print_test::ReadWholeFile(print_test::FixturePath(name));
        ASSERT_FALSE(original.empty());
        std::vector<std::string> variants;
        // The step gives at most 23 cuts over the file: for 2300 bytes it is 101, from 0 to 2222.
        // The first variant is an empty file.
        for (size_t cut = 0; cut < original.size(); cut += original.size() / 23 + 1) {
            variants.push_back(original.substr(0, cut));
        }
        for (int round = 0; round < 60; ++round) {
            std::string mutated = original;
            // Each round overwrites one to eight bytes at random places, one in round 0 and eight
            // in round 7, then one again. A new byte may equal the old one.
            for (int flips = 0; flips < 1 + round % 8; ++flips) {
                mutated[random() % mutated.size()] = static_cast<char>(random() & 0xFF);
            }
            variants.push_back(mutated);
        }
        for (const std::string& variant : variants) {
            // A new reader for each variant, so that a failure depends on that file alone and not
            // on those before it.
            PdfReader reader;
            Opened opened = BuiltPdf(variant).Open(reader);
            // Damaged files may still open. What must hold is that the result is either PdfOpenOk
            // or negative, and that a failed open leaves the content empty.
            EXPECT_TRUE(opened.result == print::PdfOpenOk || opened.result < 0);
            EXPECT_TRUE(opened.result == print::PdfOpenOk || opened.content.empty());
        }
    }
}

} // namespace
