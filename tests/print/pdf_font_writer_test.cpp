// The fonts of PDF pages: registration, the font objects written after the last page, and the
// colour operators of strokes and text.

#include "print/pdf_font_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "print/page_pens.h"
#include "print/pdf_document.h"
#include "tests/print/pdf_test_support.h"
#include "tests/support/fake_font_engine.h"

namespace {

using print::CPdfDocument;
using print::PdfFontRecord;

// With the flag set, a # goes before each byte, the escape that PDF names use. Bytes above 0x7F
// must be taken as unsigned, or 0x82 would not come out as just two digits.
TEST(HexEncodeText, EveryByteBecomesTwoLowercaseDigits) {
    EXPECT_EQ(print::HexEncodeText("A z", false), "41207a");
    EXPECT_EQ(print::HexEncodeText("A z", true), "#41#20#7a");
    EXPECT_EQ(print::HexEncodeText("\x82\xa0", false), "82a0");
    EXPECT_EQ(print::HexEncodeText("", true), "");
}

// "Mincho" is installed and has Japanese characters; "Sans" is not installed.
test_support::FakeFontEngine JapaneseEngine() {
    test_support::FakeFontEngine engine;
    engine.m_metrics = {1000, 880, 120, 0, 500};
    engine.m_glyphs[0x82A0] = {{0, 1000, 0}, test_support::RectangleOutline(0, 0, 1000, 800)};
    engine.m_glyphs['E'] = {{50, 400, 50}, test_support::RectangleOutline(50, 0, 450, 700)};
    engine.m_glyphs['z'] = {{40, 300, 40}, test_support::RectangleOutline(40, 0, 340, 500)};
    engine.m_families = {{"Mincho", true}};
    return engine;
}

platform::LogFont Face(const std::string& name, int weight = 0, bool italic = false) {
    platform::LogFont font;
    font.height = 40;
    font.faceName = name;
    font.weight = weight;
    font.italic = italic;
    return font;
}

// The cases share one document and depend on their order, because each new record takes the next
// free object numbers. A Japanese face takes three: the font, its descendant and the descriptor. A
// repeated style takes none and returns the number it got first.
TEST(RegisterPdfFont, EachStyleOfAFaceIsOneRecord) {
    const test_support::FakeFontEngine engine = JapaneseEngine();
    CPdfDocument pdf;
    struct Case {
        const char* name;
        platform::LogFont font;
        int32_t number;
        int32_t descriptor; // -1: a TrueType font
    };
    const Case cases[] = {
        {"plain", Face("Mincho"), 1, 3},
        {"bold", Face("Mincho", 700), 4, 6},
        {"italic", Face("Mincho", 0, true), 7, 9},
        {"vertical face", Face("@Mincho"), 10, 12},
        {"the same style again", Face("Mincho"), 1, 3},
        {"only 700 is bold", Face("Mincho", 600), 1, 3},
        {"a face not installed", Face("Sans"), 13, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto font = engine.CreateFont(c.font);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(print::RegisterPdfFont(pdf, *font, engine), c.number);
        const PdfFontRecord* record = print::FindFontRecord(pdf, c.number);
        ASSERT_NE(record, nullptr);
        // The second number follows the first for both kinds of font. For a Japanese face it is
        // the descendant font; for a TrueType font it is the descriptor, which is why
        // descriptorNumber stays -1 there.
        EXPECT_EQ(record->secondNumber, c.number + 1);
        EXPECT_EQ(record->descriptorNumber, c.descriptor);
    }
    // Seven registrations leave five records, since the repeated style and weight 600 both fall
    // back on the plain one.
    ASSERT_EQ(pdf.m_fontRecords.size(), 5u);
    const PdfFontRecord& vertical = pdf.m_fontRecords[3];
    // The record keeps the name without the @ for the font objects, and the original name with it,
    // so a vertical face is not merged with the plain one.
    EXPECT_EQ(vertical.faceName, "Mincho");
    EXPECT_EQ(vertical.originalFaceName, "@Mincho");
    EXPECT_EQ(pdf.m_fontRecords[1].bold, 1);
    EXPECT_EQ(pdf.m_fontRecords[2].italic, 1);
    // This agrees with the engine's metrics: an average width of 500 against 1000.
    EXPECT_DOUBLE_EQ(pdf.m_fontRecords[0].widthRatio, 0.5);
    // 2 is the second number of the first record. The lookup goes by the first number alone.
    EXPECT_EQ(print::FindFontRecord(pdf, 2), nullptr);
}

TEST(FindFontFace, FindsOnlyInstalledTrueTypeFamilies) {
    test_support::FakeFontEngine engine = JapaneseEngine();
    // This family is installed but not TrueType, so being in the list is not enough to be found.
    engine.m_families.push_back({"Raster", false});
    platform::InstalledFamily family;
    EXPECT_FALSE(print::FindFontFace(engine, "Raster", family));
    EXPECT_FALSE(print::FindFontFace(engine, "Sans", family));
    EXPECT_TRUE(print::FindFontFace(engine, "Mincho", family));
}

// Saves a real document to a scratch folder and checks the text of the file. The folder is
// declared before the document, so it is destroyed after it and the document's path stays valid
// throughout.
class PdfFontsWritten : public ::testing::Test {
protected:
    void SetUp() override { print_test::SetUpSampleDocument(m_document, m_folder.Path()); }

    // Saves one page whose drawer registers the fonts and returns the file's text.
    std::string Save(const std::vector<platform::LogFont>& fonts) {
        // The engine is installed for the time of the save only. It is a member of the fixture, so
        // the pointer must be taken back before the fixture goes away.
        platform::InstallFontEngine(&m_engine);
        auto page = [&](CPdfDocument& pdf) {
            for (const platform::LogFont& description : fonts) {
                const int32_t number =
                    print::RegisterPdfFont(pdf, *m_engine.CreateFont(description), m_engine);
                // The font must be noted as used by the page before the resource dictionary is
                // written below, because that dictionary refers to the page's fonts. The name
                // after /F is the font's object number.
                pdf.UsePageFont(number);
                pdf.WriteContentLine("BT /F" + std::to_string(number) + " 12 Tf 10 10 Td <41> Tj ET");
            }
            pdf.WritePageResourceDict();
        };
        const int16_t saved = print_test::SaveDocument(m_document, {page}, m_bitmaps);
        platform::InstallFontEngine(nullptr);
        EXPECT_EQ(saved, 0);
        // An outside tool reads the file too, which catches broken structure that a comparison of
        // text would miss.
        print_test::ExpectQpdfAccepts(m_document.m_path, m_folder.Path());
        return print_test::ReadWholeFile(m_document.m_path);
    }

    test_support::FakeFontEngine m_engine = JapaneseEngine();
    print_test::ScratchFolder m_folder;
    CPdfDocument m_document;
    print_test::TestBitmaps m_bitmaps;
};

TEST_F(PdfFontsWritten, JapaneseFacesAreType0OverACidFont) {
    const std::string pdf = Save({Face("@Mincho", 700, true)});
    // The bytes of Mincho,BoldItalic, each escaped. The @ of the vertical face is gone, and the
    // encoding expected below is still the horizontal one.
    const std::string name = "#4d#69#6e#63#68#6f#2c#42#6f#6c#64#49#74#61#6c#69#63";
    const std::string expected = "% \x83t\x83H\x83\x93\x83g\x96\xbc[Mincho,BoldItalic]\n"
                                 "1 0 obj\n<<\n /Type /Font\n /Subtype /Type0\n /BaseFont /" +
                                 name +
                                 "\n /DescendantFonts [ 2 0 R ]\n /Encoding /90ms-RKSJ-H\n>>\n"
                                 "endobj\n\n2 0 obj\n<<\n /Type /Font\n /Subtype /CIDFontType2\n"
                                 " /BaseFont /" +
                                 name +
                                 "\n /WinCharSet 128\n /FontDescriptor 3 0 R\n /CIDSystemInfo\n"
                                 " <<\n  /Registry(Adobe)\n  /Ordering(Japan1)\n  /Supplement 2\n"
                                 " >>\n /DW 1000\n>>\nendobj\n\n3 0 obj\n<<\n"
                                 " /Type /FontDescriptor\n /FontName /" +
                                 name +
                                 "\n /Flags 4\n /FontBBox [ 0 -120 1000 880 ]\n /StemV 92\n"
                                 " /StemH 92\n /ItalicAngle 0\n /CapHeight 700\n /XHeight 500\n"
                                 " /Ascent 880\n /Descent -120\n /MaxWidth 1000\n /AvgWidth 500\n"
                                 ">>\nendobj\n\n";
    // Compares just as many bytes as are expected, starting at the comment line before the font,
    // so what follows in the file does not matter here.
    EXPECT_EQ(print_test::DescribeDifference(expected, pdf.substr(pdf.find("% \x83t"),
                                                                  expected.size())),
              "");
    // The cross-reference entry of the font points at its object line, after the comment.
    const size_t objectLine = pdf.find("\n1 0 obj\n") + 1;
    std::ostringstream entry;
    // An offset in the cross-reference table has exactly ten digits, padded with zeros. The width
    // holds for the next output only, which is the offset.
    entry.width(10);
    entry.fill('0');
    entry << objectLine;
    EXPECT_NE(pdf.find(entry.str() + " 00000 n"), std::string::npos) << entry.str();
    EXPECT_NE(pdf.find("/F1 1 0 R"), std::string::npos);
}

TEST_F(PdfFontsWritten, WesternFacesAreTrueTypeWithSixteenLinesOfWidths) {
    const std::string pdf = Save({Face("Sans", 700)});
    const size_t widths = pdf.find(" /Widths [\n");
    ASSERT_NE(widths, std::string::npos) << pdf;
    EXPECT_NE(pdf.find(" /BaseFont /#53#61#6e#73#2c#42#6f#6c#64\n /FirstChar 0\n /LastChar 255\n"
                       " /Encoding /WinAnsiEncoding\n /FontDescriptor 2 0 R\n"),
              std::string::npos);
    // The searched text is 11 characters long with its line break, so reading starts at the first
    // row of widths.
    std::istringstream lines(pdf.substr(widths + 11));
    std::string line;
    for (int row = 0; row < 16; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(std::getline(lines, line));
        // Each of the 16 numbers is followed by a space, the last one too, so a row has 16 spaces
        // and ends in one. 16 rows of 16 make the 256 codes from /FirstChar to /LastChar.
        EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 16);
        EXPECT_EQ(line.back(), ' ');
    }
    // 'E' (0x45) and 'z' (0x7a) are the only characters of the face.
    std::istringstream values(pdf.substr(widths + 11));
    std::vector<int> all(256);
    for (int& value : all) {
        values >> value;
    }
    EXPECT_EQ(all[0x45], 500);
    EXPECT_EQ(all[0x7A], 380);
    EXPECT_EQ(all[0x41], 0);
    // The rows were read from this stream and the numbers from another, so the next line here is
    // the one that closes the array.
    std::getline(lines, line);
    EXPECT_EQ(line, " ]");
    EXPECT_NE(pdf.find(" ]\n>>\nendobj\n2 0 obj\n<<\n /Type /FontDescriptor\n"), std::string::npos);
}

class PdfPens : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < print::PagePenCount; ++i) {
            // The red part tells the entries apart in the output: entry 4 has 80 / 255, written as
            // 0.3, and entry 1 has 20 / 255, written as 0.1.
            m_print.penColors[static_cast<size_t>(i)] =
                platform::Rgb(static_cast<uint8_t>(20 * i), 0, 255);
        }
        // White would not show on paper, and the cases expect it to be written as black. Pens
        // count from 1 and these arrays from 0, so width[1] belongs to pen 2, penno[2] to pen 3
        // and penno[3] to pen 4.
        m_print.penColors[7] = platform::White;
        m_print.settings.width.fill(0.5);
        m_print.settings.width[1] = 0;
        m_print.settings.penno[2] = 13;
        m_print.settings.penno[3] = 7;
    }

    // The page content the drawer writes.
    std::string Content(const std::function<void(CPdfDocument&)>& draw) {
        print_test::ScratchFolder folder;
        CPdfDocument document;
        print_test::SetUpSampleDocument(document, folder.Path());
        EXPECT_EQ(print_test::SaveDocument(document, {draw}, m_bitmaps), 0);
        const std::string pdf = print_test::ReadWholeFile(document.m_path);
        // Takes the first stream of the file, from after its opening line up to endstream. This
        // works because the page content is the first stream and is written uncompressed.
        const size_t begin = pdf.find("stream\n") + 7;
        return pdf.substr(begin, pdf.find("endstream") - begin);
    }

    print::PrintState m_print;
    print_test::TestBitmaps m_bitmaps;
};

TEST_F(PdfPens, StrokeAndFillColoursFollowPennoAndWidth) {
    struct Case {
        const char* name;
        int16_t monochrome;
        int pen;    // for the stroke
        int colour; // for the fill
        const char* expected;
    };
    // Widths are in millimetres and the file wants points: 0.5 * 72 / 25.4 = 1.417. Monochrome
    // keeps the width but switches to the grey operators G and g, whatever the colours are.
    const Case cases[] = {
        {"pen 1 strokes colour 4, fill 4 is colour 1", 0, 1, 4,
         "1.417 w\n0.3 0.0 1.0 RG\n0.1 0.0 1.0 rg\n"},
        {"a width of 0 is 0.25 points", 0, 2, 2, "0.250 w\n0.2 0.0 1.0 RG\n0.2 0.0 1.0 rg\n"},
        {"colour 13 strokes black", 0, 3, 5, "1.417 w\n0.0 0.0 0.0 RG\n0.4 0.0 1.0 rg\n"},
        {"white is black", 0, 4, 7, "1.417 w\n0.0 0.0 0.0 RG\n0.0 0.0 0.0 rg\n"},
        {"monochrome", 1, 1, 4, "1.417 w\n0 G\n0 g\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are shared by the cases, so this is set anew each time, while Content makes
        // a fresh document for each.
        m_print.settings.monochrome = c.monochrome;
        const std::string content = Content([&](CPdfDocument& pdf) {
            EXPECT_EQ(print::SetPdfStrokePen(pdf, m_print, c.pen), 0);
            EXPECT_EQ(print::SetPdfFillPen(pdf, m_print, c.colour), 0);
        });
        EXPECT_EQ(content, c.expected);
    }
}

// A document with no open page has nowhere to put the operators, so both calls report -1 instead
// of 0.
TEST_F(PdfPens, NothingIsWrittenWithoutAPage) {
    CPdfDocument pdf;
    EXPECT_EQ(print::SetPdfStrokePen(pdf, m_print, 1), -1);
    EXPECT_EQ(print::SetPdfFillPen(pdf, m_print, 1), -1);
}

} // namespace
