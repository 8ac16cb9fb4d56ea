// The written files as outside readers see them: qpdf checks their structure and poppler's
// pdftoppm draws their pages, whose pixels must show what the page content drew.

#include "print/pdf_document.h"

#include "tests/print/pdf_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using print::CPdfDocument;
using namespace print_test;

namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Blue = 0x0000FF;

// Works out the writer's monochrome value: the channel average with the remainder dropped, put
// into all three channels. Red gives 255 / 3 = 85, which is 0x555555.
uint32_t Grey(uint32_t rgb) {
    uint32_t level = (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3;
    return level << 16 | level << 8 | level;
}

// Colours compared per channel with a little room for the renderer's rounding.
testing::AssertionResult SameColour(uint32_t want, uint32_t got) {
    for (int shift : {16, 8, 0}) {
        // The channels are made signed before subtracting, since an unsigned difference below zero
        // would wrap round. A difference of 2 still passes: 253 matches 255, 252 does not.
        if (std::abs(static_cast<int>((want >> shift) & 0xFF) -
                     static_cast<int>((got >> shift) & 0xFF)) > 2) {
            char text[64];
            std::snprintf(text, sizeof text, "want %06X, got %06X", want, got);
            return testing::AssertionFailure() << text;
        }
    }
    return testing::AssertionSuccess();
}

// One spot to look at. Points serve directly as pixel positions because the rendered page has one
// pixel per point, as the size checks in the tests confirm.
struct Probe {
    const char* what;
    int x; // page points from the left
    int y; // page points from the bottom
    uint32_t colour;
};

// Looks at the rendered page; PDF y counts up from the bottom, raster rows down from the top.
void ExpectPixels(const Raster& page, int pageHeight, std::initializer_list<Probe> probes) {
    for (const Probe& probe : probes) {
        // On a page 226 high, y 200 is raster row 226 - 1 - 200 = 25, and y 0 is the bottom row,
        // 225.
        EXPECT_TRUE(SameColour(probe.colour, page.Pixel(probe.x, pageHeight - 1 - probe.y)))
            << probe.what;
    }
}

class PdfFileWriter : public testing::Test {
protected:
    void SetUp() override { SetUpSampleDocument(m_document, m_folder.Path()); }

    // Pages count from 1 here. The saved file stays in m_folder, so a test can render further
    // pages from it without saving again.
    std::optional<Raster> SaveCheckAndRender(const std::vector<PageDrawer>& pages, int page) {
        EXPECT_EQ(SaveDocument(m_document, pages, SampleBitmaps()), 0);
        ExpectQpdfAccepts(m_document.m_path, m_folder.Path());
        return RenderPage(m_document.m_path, page, m_folder.Path());
    }

    // Takes the PDF and the output of both tools. It is declared before the document so that it
    // outlives it.
    ScratchFolder m_folder;
    CPdfDocument m_document;
};

} // namespace

TEST_F(PdfFileWriter, SamplePageShowsItsLineRectangleAndImage) {
    std::optional<Raster> page = SaveCheckAndRender({DrawSamplePage}, 1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, 283);
    EXPECT_EQ(page->height, 226);
    // The probes at 200 and 205 bound the line from above, and each quarter of the image is
    // probed, so a flipped or mirrored image would fail.
    ExpectPixels(*page, 226,
                 {{"paper", 10, 10, White},
                  {"line", 140, 200, Red},
                  {"above the line", 140, 205, White},
                  {"rectangle", 70, 50, Blue},
                  {"image top left", 180, 100, SampleTopLeft},
                  {"image top right", 220, 100, SampleTopRight},
                  {"image bottom left", 180, 60, SampleBottomLeft},
                  {"image bottom right", 220, 60, SampleBottomRight},
                  {"right of the image", 260, 80, White}});
}

TEST_F(PdfFileWriter, MonochromeImageShowsTheAverageGrey) {
    m_document.m_monochrome = 1;
    std::optional<Raster> page = SaveCheckAndRender({DrawSamplePage}, 1);
    ASSERT_TRUE(page);
    // Probing three different greys shows that the samples keep their places when each shrinks
    // from three bytes to one.
    ExpectPixels(*page, 226,
                 {{"image top left", 180, 100, Grey(SampleTopLeft)},
                  {"image top right", 220, 100, Grey(SampleTopRight)},
                  {"image bottom left", 180, 60, Grey(SampleBottomLeft)}});
}

TEST_F(PdfFileWriter, LaterPagesOfALongerDocumentShowTheirOwnContent) {
    m_document.m_paperWidth = 210.0;
    m_document.m_paperHeight = 297.0;
    // Fills a bar from 300 to 500 across and from 700 to 740 up. The colour is set first and the
    // path built before "f", which paints what has been built so far.
    auto blueBar = [](CPdfDocument& document) {
        document.WriteContentLine("0.0 0.0 1.0 rg");
        document.WriteContentLine("300 700 200 40 re");
        document.WriteContentLine("f");
    };
    std::optional<Raster> page = SaveCheckAndRender({DrawSamplePage, blueBar, DrawSamplePage}, 2);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, 595);
    EXPECT_EQ(page->height, 841);
    // The second spot lies where the sample page has its image, so content leaking over from page
    // 1 would show there.
    ExpectPixels(*page, 841, {{"bar", 400, 720, Blue}, {"no image here", 180, 100, White}});
    std::optional<Raster> third = RenderPage(m_document.m_path, 3, m_folder.Path());
    ASSERT_TRUE(third);
    ExpectPixels(*third, 841, {{"image again", 180, 100, SampleTopLeft}});
}

TEST_F(PdfFileWriter, DocumentWithoutPagesPassesTheCheck) {
    // The list holds no drawer at all, so not even an empty page is begun before the page tree is
    // written.
    EXPECT_EQ(SaveDocument(m_document, {}, SampleBitmaps()), 0);
    ExpectQpdfAccepts(m_document.m_path, m_folder.Path());
}
