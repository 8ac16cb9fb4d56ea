// Drawings rendered into PDF pages through the writer, checked by text, by qpdf and by the
// pixels pdftoppm makes of them.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/shift_jis_text.h"
#include "engine/model/stroke_font.h"
#include "engine/model/text_metrics.h"
#include "platform/freetype_fonts.h"
#include "print/element_bitmap_pixels.h"
#include "print/page_renderer.h"
#include "print/pdf_document.h"
#include "tests/engine/display/dib_blocks.h"
#include "tests/print/page_test_support.h"
#include "tests/print/pdf_test_support.h"
#include "tests/support/comma_locale.h"
#include "tests/support/fake_font_engine.h"
#include "tests/support/synthetic_stroke_font.h"

namespace {

using print::CPdfDocument;
using print_test::OnLayer;
using print_test::ReadWholeFile;
using test_support::ArcRecord;
using test_support::BitmapRecord;
using test_support::LineRecord;

// A 100 x 80 mm page at 10 pixels a millimetre.
class PagePdf : public print_test::PageFixture {
protected:
    // The base set-up runs first because the values below replace parts of it. They have to agree
    // with each other: 100 x 80 mm are 1000 x 800 pixels at ten a millimetre and 30000 x 24000
    // logical units at 300.
    void SetUp() override {
        PageFixture::SetUp();
        m_context.SetPaper({0, 0, 100, 80, 100, 80, 30000, 24000});
        m_print.tileWindow = {0, 0, 100, 80, 100, 80};
        m_print.paperLimits = {0, 0, 100, 80, 100, 80};
        m_print.tileDeviceRect = {0, 0, 1000, 800, 1000, 800};
        m_print.logicalExtentX = 30000;
        m_print.logicalExtentY = 24000;
        m_print.paperHeight = 80;
        m_print.penColors[4] = platform::Rgb(0, 0, 255);
        // There is no printer device behind a PDF page; the output goes to the document passed to
        // the renderer.
        m_job.printDC = nullptr;
        m_job.vertRes = 800;
        m_job.pageWidthPixels = 1000;
        m_job.pageWidthMm = 100;
        print_test::SetUpSampleDocument(m_document, m_folder.Path());
    }

    // Renders the drawing as one page (after a dry run of it) and returns the file's text.
    std::string Save() {
        auto page = [this](CPdfDocument& pdf) {
            // The dry run answers -1 and the real one 0. The flag has to be cleared in between, or
            // the page would stay empty.
            m_job.countOnly = true;
            EXPECT_EQ(print::RenderDrawingPage(m_print, m_job, &pdf), -1);
            m_job.countOnly = false;
            EXPECT_EQ(print::RenderDrawingPage(m_print, m_job, &pdf), 0);
        };
        EXPECT_EQ(print_test::SaveDocument(m_document, {page}, m_pixels), 0);
        print_test::ExpectQpdfAccepts(m_document.m_path, m_tools.Path());
        return ReadWholeFile(m_document.m_path);
    }

    // The PDF goes into one folder and the outside tools work in another, so their files do not
    // mix.
    print_test::ScratchFolder m_folder;
    print_test::ScratchFolder m_tools;
    CPdfDocument m_document;
    print::ElementBitmapPixels m_pixels;
};

// A 24-bit row of two pixels takes 6 bytes and is padded to 8, hence the two zeros after each
// pair. Bytes are in the order blue, green, red, so 0, 0, 0xFF is red. The return value is what a
// bitmap record refers to.
uint32_t RedBlock() {
    test_support::DibBlock dib;
    dib.width = 2;
    dib.height = 2;
    dib.bits = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0};
    return model::GlobalBitmapBlocks().Add(dib.Bytes());
}

// Points are millimetres x 72 / 25.4: 10 mm are 28.3465, 20 mm are 56.6929 and 50 mm are 141.7323.
// The width 0.283 is a tenth of a millimetre, one pixel. The colour is the blue that the set-up
// gives entry 4.
constexpr const char* LinePage = "q\n"
                                 "1 J\n"
                                 "1 j\n"
                                 "0.283 w\n"
                                 "0.0 0.0 1.0 RG\n"
                                 "28.3465 56.6929 m\n"
                                 "141.7323 56.6929 l\n"
                                 "S\n"
                                 "Q\n";

TEST_F(PagePdf, SmallPageContentMatchesGoldenText) {
    Add(LineRecord(10, 20, 50, 20, OnLayer()));
    const std::string pdf = Save();
    EXPECT_NE(pdf.find(LinePage), std::string::npos) << pdf;
    EXPECT_EQ(pdf.find("/ProcSet"), std::string::npos); // only vector elements
    EXPECT_EQ(pdf.find("/Resources"), std::string::npos);
}

TEST_F(PagePdf, NumbersKeepTheirPointUnderADecimalCommaLocale) {
    test_support::ScopedCommaLocale comma;
    // If the locale could not be set, the test would pass without proving anything, so it stops
    // here instead.
    ASSERT_TRUE(comma.Active());
    Add(LineRecord(10, 20, 50, 20, OnLayer()));
    EXPECT_NE(Save().find(LinePage), std::string::npos);
}

// The bitmap without a width comes first, yet the red one is still named Im1: an image that is
// left out uses up no number.
TEST_F(PagePdf, BitmapsBecomeImagesAndEmptyOnesAreLeftOut) {
    test_support::DibBlock empty;
    empty.height = 2;
    Add(BitmapRecord(10, 10, 30, 20, model::GlobalBitmapBlocks().Add(empty.Bytes()), OnLayer()));
    Add(BitmapRecord(60, 10, 80, 30, RedBlock(), OnLayer()));
    const std::string pdf = Save();
    EXPECT_EQ(pdf.find("/Width 0"), std::string::npos);
    // The matrix scales the unit square to 20 x 20 mm (56.6929 points) and moves it to the lower
    // left corner at 60 and 10 mm (170.0787 and 28.3465).
    EXPECT_NE(pdf.find("q\n 56.6929 0.0000 0.0000 56.6929 170.0787 28.3465 cm\n /Im1 Do\nQ\n"),
              std::string::npos)
        << pdf;
    EXPECT_NE(pdf.find("/ProcSet [ /PDF /ImageC ]"), std::string::npos);
}

// The page settings and the document each have their own switch and both are set. Strokes then use
// the grey operator "0 G" with no RG left in the file, and the images count as ImageB instead of
// ImageC.
TEST_F(PagePdf, MonochromePagesStrokeBlackAndUseGreyImages) {
    m_print.settings.monochrome = 1;
    m_document.m_monochrome = 1;
    Add(LineRecord(10, 20, 50, 20, OnLayer()));
    Add(BitmapRecord(60, 10, 80, 30, RedBlock(), OnLayer()));
    const std::string pdf = Save();
    EXPECT_NE(pdf.find("1 j\n0.283 w\n0 G\n"), std::string::npos) << pdf;
    EXPECT_EQ(pdf.find(" RG\n"), std::string::npos);
    EXPECT_NE(pdf.find("/ProcSet [ /PDF /ImageB ]"), std::string::npos);
}

TEST_F(PagePdf, PixelsShowLinesDashesCirclesAndBitmapsWhereTheyBelong) {
    // At one pixel a point 0.5 mm is about 1.4 pixels, wide enough for the solid line to cover a
    // whole pixel with its pure colour.
    m_print.settings.width.fill(0.5);
    Add(LineRecord(10, 70, 90, 70, OnLayer()));
    Add(LineRecord(10, 50, 90, 50, OnLayer(1, 1, 10)));
    Add(ArcRecord(30, 25, 10, 10, 0, 360, 0, OnLayer()));
    Add(BitmapRecord(60, 10, 80, 30, RedBlock(), OnLayer()));
    Save();
    const auto raster = print_test::RenderPage(m_document.m_path, 1, m_tools.Path());
    ASSERT_TRUE(raster.has_value());
    // One pixel a point, rows counted down from the last whole point of the page.
    auto at = [&](double x, double y) {
        // 2.8346 is the number of points in a millimetre. The row is subtracted from the height
        // because the page counts y upward.
        return raster->Pixel(static_cast<int>(x * 2.8346), static_cast<int>(raster->height - y * 2.8346));
    };
    constexpr uint32_t White = 0xFFFFFF;
    EXPECT_EQ(at(50, 70), 0x0000FFu);
    // Only a difference from white is asked here and on the circle, as smoothing may mix the
    // colour at an edge.
    EXPECT_NE(at(20, 50), White); // inside the dash from 17 to 23 mm
    EXPECT_EQ(at(25, 50), White); // the gap from 23 to 27 mm
    EXPECT_NE(at(40, 25), White);
    // The centre of the circle stays white: only its outline is drawn.
    EXPECT_EQ(at(30, 25), White);
    EXPECT_EQ(at(70, 20), 0xFF0000u);
    EXPECT_EQ(at(50, 40), White);
}

// A Japanese text in the face that stands for "ＭＳ ゴシック" and a Latin text in DejaVu Sans,
// read back by the outside tools.
TEST_F(PagePdf, TrueTypeTextsAreReadableFontsOfThePage) {
    platform::FreeTypeFontEngine engine;
    ASSERT_TRUE(engine.Ready());
    platform::InstallFontEngine(&engine);
    auto& slots = model::GlobalDrawingState().document.header.fontSlots;
    // The literal is split before the "b" because a hex escape takes in all hex digits that
    // follow, and b is one of them.
    slots.faces[0].Set("\x82l\x82r \x83S\x83V\x83" "b\x83N");
    slots.faces[1].Set("DejaVu Sans");
    auto text = [](double y, uint16_t font, const char* string) {
        model::TextTail tail;
        tail.x = 10;
        tail.y = y;
        tail.width = 8;
        tail.height = 8;
        // Fonts count from 1: font 1 is faces[0] and font 2 is faces[1].
        tail.font = font;
        tail.string = string;
        return test_support::TextRecord(tail, OnLayer());
    };
    const std::string japanese = "\x93\xfa\x96{\x8c\xea";
    Add(text(50, 1, japanese.c_str()));
    Add(text(20, 2, "Latin"));
    // The dry run tests the characters' stroke glyphs: a square each.
    std::map<uint16_t, std::vector<uint16_t>> glyphs;
    for (const std::string& string : {japanese, std::string("Latin")}) {
        for (const model::TextCharacter& character : model::SplitTextCharacters(string)) {
            glyphs[character.jisCode] = {test_support::MoveWord(10, 10),
                                         test_support::DrawWord(100, 10),
                                         test_support::DrawWord(100, 100)};
        }
    }
    test_support::InstallStrokeFont(glyphs);
    const std::string pdf = Save();
    // Both globals are cleared only after Save, which needs them for its two passes. The engine is
    // local to the test and must not stay installed beyond it.
    platform::InstallFontEngine(nullptr);
    model::FreeStrokeFont();
    EXPECT_NE(pdf.find("/ProcSet [ /PDF /Text ]"), std::string::npos);

    const std::string path = m_document.m_path;
    const print_test::ToolResult fonts = print_test::RunTool({"pdffonts", path}, m_tools.Path());
    ASSERT_EQ(fonts.status, 0) << fonts.output;
    EXPECT_NE(fonts.output.find("CID TrueType"), std::string::npos) << fonts.output;
    // 90ms-RKSJ-H is the predefined encoding for horizontal Shift-JIS text, so the Japanese string
    // can be written with its own bytes. The Latin font uses the single-byte WinAnsi encoding.
    EXPECT_NE(fonts.output.find("90ms-RKSJ-H"), std::string::npos) << fonts.output;
    EXPECT_NE(fonts.output.find("WinAnsi"), std::string::npos) << fonts.output;

    const print_test::ToolResult words =
        print_test::RunTool({"pdftotext", "-enc", "UTF-8", path, "-"}, m_tools.Path());
    ASSERT_EQ(words.status, 0) << words.output;
    // Each character keeps its nominal cell, so pdftotext may see a gap after a narrow one.
    std::string read = words.output;
    std::erase(read, ' ');
    // The tool was asked for UTF-8, so the text is searched in that form although the drawing
    // holds it in Shift-JIS.
    const size_t utf8 = read.find("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
    const size_t latin = read.find("Latin");
    ASSERT_NE(utf8, std::string::npos) << read;
    ASSERT_NE(latin, std::string::npos) << read;
    // The Japanese text stands at y = 50 and the Latin one at y = 20, so it is higher on the page
    // and is read first.
    EXPECT_LT(utf8, latin);

    const auto raster = print_test::RenderPage(path, 1, m_tools.Path());
    ASSERT_TRUE(raster.has_value());
    // Pixels that are not white inside the box of millimetres (x0, y0)-(x1, y1).
    auto inked = [&](double x0, double y0, double x1, double y1) {
        int count = 0;
        // Rows count downward, so the loop starts at the upper edge y1 and ends at y0.
        for (int y = static_cast<int>(raster->height - y1 * 2.8346);
             y < static_cast<int>(raster->height - y0 * 2.8346); ++y) {
            for (int x = static_cast<int>(x0 * 2.8346); x < static_cast<int>(x1 * 2.8346); ++x) {
                count += raster->Pixel(x, y) != 0xFFFFFFu ? 1 : 0;
            }
        }
        return count;
    };
    // The box covers three full-width cells of 8 mm, from 10 to 34. The Latin box below has five
    // half-width cells of 4 mm, from 10 to 30.
    EXPECT_GT(inked(10, 50, 34, 58), 50);
    EXPECT_GT(inked(10, 20, 30, 28), 50);
    EXPECT_EQ(inked(40, 30, 90, 45), 0);
}

// The a b c d e f of every text matrix of the file, in order.
std::vector<std::vector<double>> TextMatrices(const std::string& pdf) {
    std::vector<std::vector<double>> matrices;
    std::istringstream lines(pdf);
    std::string line;
    while (std::getline(lines, line)) {
        // This relies on the writer putting each Tm operator on a line of its own with its six
        // numbers before it.
        if (line.ends_with(" Tm")) {
            std::istringstream numbers(line);
            std::vector<double> abcd(6);
            for (double& value : abcd) {
                numbers >> value;
            }
            matrices.push_back(abcd);
        }
    }
    return matrices;
}

// The leading @ of a face name selects the vertical form. The double-byte character is turned a
// quarter to the left, which gives a matrix with a = d = 0, b > 0 and c < 0, while the "A" beside
// it stays upright.
TEST_F(PagePdf, VerticalFacesTurnTheirDoubleByteCharactersOnly) {
    test_support::FakeFontEngine engine;
    engine.m_metrics = {100, 80, 20, 0, 50};
    engine.m_glyphs[0x82A0] = {{0, 100, 0}, test_support::RectangleOutline(0, 0, 100, 80)};
    engine.m_glyphs['A'] = {{0, 50, 0}, test_support::RectangleOutline(0, 0, 50, 80)};
    engine.m_families = {{"Mincho", true}};
    platform::InstallFontEngine(&engine);
    model::GlobalDrawingState().document.header.fontSlots.faces[0].Set("@Mincho");
    // The stroke font is keyed by JIS code: 0x2422 is the same character that the engine above
    // knows by its Shift-JIS code 0x82A0.
    test_support::InstallStrokeFont(
        {{0x2422, {test_support::MoveWord(0, 0), test_support::DrawWord(64, 64)}}});
    model::TextTail tail;
    tail.x = 10;
    tail.y = 40;
    tail.width = 10;
    tail.height = 10;
    tail.font = 1;
    // The "A" is a separate literal because it is a hex digit and would otherwise become part of
    // the escape before it.
    tail.string = "\x82\xa0" "A";
    Add(test_support::TextRecord(tail, OnLayer()));
    const std::string pdf = Save();
    platform::InstallFontEngine(nullptr);
    model::FreeStrokeFont();
    // The base font is named without the @, and each letter of the name is written as a hex
    // escape.
    EXPECT_NE(pdf.find("/BaseFont /#4d#69#6e#63#68#6f\n"), std::string::npos) << pdf;
    const std::vector<std::vector<double>> matrices = TextMatrices(pdf);
    ASSERT_EQ(matrices.size(), 2u) << pdf;
    EXPECT_NEAR(matrices[0][0], 0, 1e-9);
    EXPECT_GT(matrices[0][1], 0);
    EXPECT_LT(matrices[0][2], 0);
    EXPECT_NEAR(matrices[0][3], 0, 1e-9);
    EXPECT_GT(matrices[1][0], 0);
    EXPECT_NEAR(matrices[1][1], 0, 1e-9);
    EXPECT_GT(matrices[1][3], 0);
}

TEST_F(PagePdf, StFontPlacesTrueTypeCharactersByTheirInk) {
    // "A" advances 50 units with its ink from 10 to 40; the cell of a half-width character is 50
    // pixels, so a unit is a pixel.
    test_support::FakeFontEngine engine;
    engine.m_metrics = {100, 80, 20, 0, 50};
    // The three widths are the space before the ink, the ink and the space after it: 10 + 30 + 10
    // = 50, the full advance.
    engine.m_glyphs['A'] = {{10, 30, 10}, test_support::RectangleOutline(10, 0, 40, 80)};
    platform::InstallFontEngine(&engine);
    model::GlobalDrawingState().document.header.fontSlots.faces[0].Set("Sans");
    test_support::InstallStrokeFont(
        {{model::HalfWidthToJis('A'), {test_support::MoveWord(0, 0), test_support::DrawWord(64, 64)}}});
    model::TextTail tail;
    tail.x = 10;
    tail.y = 40;
    tail.width = 10;
    tail.height = 10;
    tail.font = 1;
    tail.string = "AA";
    Add(test_support::TextRecord(tail, OnLayer()));
    // In their cells the characters would start at 28.346 points, 14.173 apart; mode 7 sets
    // their ink 10 pixels to the left, 30 pixels apart.
    m_print.stFont = 7;
    const std::vector<std::vector<double>> matrices = TextMatrices(Save());
    ASSERT_EQ(matrices.size(), 2u);
    // 25.512 points are 9 mm, the 10 mm of the text's start less the 10 pixels before the ink. The
    // step of 8.504 points is 3 mm, exactly the ink's 30 pixels, so the second character's ink
    // begins where the first one's ends.
    EXPECT_NEAR(matrices[0][4], 25.512, 0.002);
    EXPECT_NEAR(matrices[1][4] - matrices[0][4], 8.504, 0.002);
    platform::InstallFontEngine(nullptr);
    model::FreeStrokeFont();
}

} // namespace
