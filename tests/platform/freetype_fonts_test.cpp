/*
 * Compares what the FreeType engine reports for installed fonts with known measurements and names.
 * The fixture pairs an engine with the expected numbers for IPAGothic, and its helper asks for the
 * face at a cell height where one device unit equals one font unit, so outlines, widths and
 * metrics compare without conversion. Other tests look at how Windows face names lead to installed
 * files, how font files are listed, and how bytes join into character codes. The machine must have
 * the IPAGothic and DejaVu Serif files installed, or the tests that name them fail.
 */
#include "platform/freetype_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/face_metrics_fixture.h"

namespace platform {
namespace {

using test_support::FaceMetricsFixture;
using test_support::IpaGothicFixture;

// "ＭＳ ゴシック" in code page 932.
constexpr std::string_view MsGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
// Rounding of metrics and of the A and B widths to whole units.
constexpr double Tolerance = 1.0;

// Starts inside out, so the first point taken replaces all four sides. An outline without points
// keeps minX at 1e9 and maxX at -1e9, which fails the comparisons with a glyph's box instead of
// passing by chance.
struct Box {
    double minX = 1e9;
    double minY = 1e9;
    double maxX = -1e9;
    double maxY = -1e9;

    void Take(const OutlinePoint& p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
};

// Takes each point a curve lists without working out the curve itself, so a control point lying
// beyond the ink would widen the box.
Box OutlineBox(const GlyphOutline& outline) {
    Box box;
    for (const OutlineContour& contour : outline) {
        box.Take(contour.start);
        for (const OutlineCurve& curve : contour.curves) {
            for (const OutlinePoint& p : curve.points) {
                box.Take(p);
            }
        }
    }
    return box;
}

class FreeTypeFonts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_engine.Ready());
        // Tests take glyphs by position, [0] to [2] and back(), so a change in the fixture's list
        // must be carried into them.
        ASSERT_EQ(m_fixture.glyphs.size(), 4u);
    }

    // The face at one device unit per font unit up, and across scaled by widthScale.
    std::unique_ptr<TrueTypeFont> Font(std::string_view face, double widthScale = 1) const {
        LogFont description;
        description.height = m_fixture.CellHeight();
        // The cast drops any fraction, so a scale of 0.5 can ask for slightly less than half the
        // average width.
        description.width = static_cast<int32_t>(m_fixture.averageWidth * widthScale);
        description.faceName = face;
        return m_engine.CreateFont(description);
    }

    FreeTypeFontEngine m_engine;
    FaceMetricsFixture m_fixture = IpaGothicFixture();
};

TEST_F(FreeTypeFonts, CellHeightSetsTheScaleOfTheMetrics) {
    std::unique_ptr<TrueTypeFont> font = Font("IPAGothic");
    ASSERT_NE(font, nullptr);
    OutlineTextMetrics metrics;
    ASSERT_TRUE(font->OutlineMetrics(metrics));
    EXPECT_EQ(metrics.ascent, m_fixture.winAscent);
    EXPECT_EQ(metrics.descent, m_fixture.winDescent);
    EXPECT_EQ(metrics.height, m_fixture.CellHeight());
    EXPECT_EQ(metrics.averageCharWidth, m_fixture.averageWidth);
    // The Windows cell is taller than the line the face asks for, so there is no extra leading.
    EXPECT_EQ(metrics.externalLeading, 0);
}

TEST_F(FreeTypeFonts, OutlinesAndWidthsMatchTheFace) {
    std::unique_ptr<TrueTypeFont> font = Font("IPAGothic");
    ASSERT_NE(font, nullptr);
    for (const FaceMetricsFixture::Glyph& glyph : m_fixture.glyphs) {
        SCOPED_TRACE(glyph.code);
        GlyphOutline outline;
        ASSERT_TRUE(font->GlyphOutlineOf(glyph.code, outline));
        Box box = OutlineBox(outline);
        EXPECT_NEAR(box.minX, glyph.xMin, Tolerance);
        EXPECT_NEAR(box.minY, glyph.yMin, Tolerance);
        EXPECT_NEAR(box.maxX, glyph.xMax, Tolerance);
        EXPECT_NEAR(box.maxY, glyph.yMax, Tolerance);

        AbcWidths abc;
        ASSERT_TRUE(font->CharAbcWidths(glyph.code, abc));
        // A runs up to the ink's left edge, B spans the ink and C is what remains of the advance.
        // With xMin 100, xMax 900 and an advance of 1000 they are 100, 800 and 100. A and B may
        // each be off by rounding, but the sum must be exact.
        EXPECT_NEAR(abc.a, glyph.xMin, Tolerance);
        EXPECT_NEAR(abc.b, glyph.xMax - glyph.xMin, Tolerance);
        EXPECT_EQ(abc.a + abc.b + abc.c, glyph.advance);
    }
}

TEST_F(FreeTypeFonts, WidthStretchesAcrossOnly) {
    std::unique_ptr<TrueTypeFont> font = Font("IPAGothic", 0.5);
    ASSERT_NE(font, nullptr);
    const FaceMetricsFixture::Glyph& glyph = m_fixture.glyphs.back();
    GlyphOutline outline;
    ASSERT_TRUE(font->GlyphOutlineOf(glyph.code, outline));
    Box box = OutlineBox(outline);
    EXPECT_NEAR(box.minX, glyph.xMin * 0.5, Tolerance);
    EXPECT_NEAR(box.maxX, glyph.xMax * 0.5, Tolerance);
    // The top of the glyph stays at full height, though both horizontal edges are halved.
    EXPECT_NEAR(box.maxY, glyph.yMax, Tolerance);
    // The text is the double-byte character 0x93FA twice, and two advances at half width make one
    // full advance. This holds only while the fixture's last glyph is that character.
    EXPECT_EQ(font->TextExtent("\x93\xfa\x93\xfa"), glyph.advance);
}

TEST_F(FreeTypeFonts, TextExtentSumsTheAdvances) {
    std::unique_ptr<TrueTypeFont> font = Font("IPAGothic");
    ASSERT_NE(font, nullptr);
    // Four bytes but three characters: 0x82 0xA0 is one double-byte code, so it must add one
    // advance and not two.
    EXPECT_EQ(font->TextExtent("Ag\x82\xa0"), m_fixture.glyphs[0].advance +
                                                  m_fixture.glyphs[1].advance +
                                                  m_fixture.glyphs[2].advance);
    EXPECT_EQ(font->TextExtent(""), 0);
}

TEST_F(FreeTypeFonts, WindowsFaceNamesUseTheInstalledStandIn) {
    LogFont windows;
    windows.faceName = MsGothic;
    LogFont installed;
    installed.faceName = "IPAGothic";
    EXPECT_EQ(m_engine.FaceFile(windows), m_engine.FaceFile(installed));
    // The path is resolved through symbolic links first, so the name compared is that of the real
    // file.
    EXPECT_EQ(std::filesystem::canonical(m_engine.FaceFile(installed)).filename(), "ipag.ttf");
    EXPECT_EQ(StandInFamily("@MS Mincho"), "IPAMincho");
    EXPECT_EQ(StandInFamily("Unknown Face"), "Unknown Face");

    std::vector<InstalledFamily> families = m_engine.Families();
    // The list must offer the Windows name beside the installed one, so that a face can be picked
    // under either.
    for (std::string_view face : {MsGothic, std::string_view("IPAGothic")}) {
        auto found = std::find_if(families.begin(), families.end(),
                                  [&](const InstalledFamily& f) { return f.faceName == face; });
        ASSERT_NE(found, families.end()) << face;
        EXPECT_TRUE(found->trueType);
    }
}

TEST_F(FreeTypeFonts, FontFilesNameTheFamilyStyleAndFile) {
    std::vector<InstalledFontFile> files = m_engine.FontFiles();
    // Compares the file name alone, so the folder the fonts are installed in does not matter. A
    // file that is not listed gives files.end(), which must be checked before use.
    auto byName = [&](std::string_view name) {
        return std::find_if(files.begin(), files.end(), [&](const InstalledFontFile& f) {
            return std::filesystem::path(f.path).filename() == name;
        });
    };
    struct Case {
        std::string_view file;
        std::string_view face;
        bool bold;
        bool italic;
    };
    // The IPA families carry a Japanese name ("IPAゴシック"), which a Japanese system shows.
    const Case cases[] = {
        {"ipag.ttf", "IPA\x83\x53\x83\x56\x83\x62\x83\x4e", false, false},
        {"DejaVuSerif-Bold.ttf", "DejaVu Serif", true, false},
        {"DejaVuSerif-Italic.ttf", "DejaVu Serif", false, true},
        {"DejaVuSerif-BoldItalic.ttf", "DejaVu Serif", true, true},
    };
    for (const Case& c : cases) {
        auto found = byName(c.file);
        ASSERT_NE(found, files.end()) << c.file;
        EXPECT_EQ(found->faceName, c.face) << c.file;
        EXPECT_EQ(found->bold, c.bold) << c.file;
        EXPECT_EQ(found->italic, c.italic) << c.file;
    }
    // Needs no check for end() here: the loop's ASSERT_NE has already left the test if this file
    // is not listed.
    EXPECT_EQ(byName("DejaVuSerif-BoldItalic.ttf")->style, "Bold Italic");
    EXPECT_TRUE(std::is_sorted(
        files.begin(), files.end(),
        [](const InstalledFontFile& a, const InstalledFontFile& b) { return a.path < b.path; }));
}

TEST_F(FreeTypeFonts, SyntheticBoldWidensTheInk) {
    LogFont regular;
    regular.height = m_fixture.CellHeight();
    regular.faceName = "IPAGothic";
    // Copied before the weight is set, so weight is the one difference between the two fonts and
    // the wider ink can come from nothing else.
    LogFont bold = regular;
    bold.weight = FontWeightBold;
    std::unique_ptr<TrueTypeFont> regularFont = m_engine.CreateFont(regular);
    std::unique_ptr<TrueTypeFont> boldFont = m_engine.CreateFont(bold);
    ASSERT_NE(regularFont, nullptr);
    ASSERT_NE(boldFont, nullptr);
    AbcWidths thin;
    AbcWidths thick;
    ASSERT_TRUE(regularFont->CharAbcWidths('A', thin));
    ASSERT_TRUE(boldFont->CharAbcWidths('A', thick));
    EXPECT_GT(thick.b, thin.b);
    EXPECT_EQ(boldFont->Description().weight, FontWeightBold);
}

TEST(FontCharacterCodes, JoinLeadAndTrailBytes) {
    // The literal is split because b is a hex digit and would be read as part of the \xfa escape.
    // The bytes 0x93 and 0xFA join as 0x93FA, while the letters around them stay single codes.
    EXPECT_EQ(FontCharacterCodes("A\x93\xfa"
                                 "b"),
              (std::vector<uint16_t>{0x41, 0x93FA, 0x62}));
    // A lead byte at the end of the text has no trail byte to join and yields no code at all.
    EXPECT_EQ(FontCharacterCodes("A\x93"), (std::vector<uint16_t>{0x41}));
}

} // namespace
} // namespace platform
