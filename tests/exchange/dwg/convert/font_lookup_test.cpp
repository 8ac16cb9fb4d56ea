// Text styles find the Windows face name of their font file among the installed fonts, or among
// the Japanese system fonts of Windows, and its number in the database's font list.

#include "exchange/dwg/convert/font_lookup.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/table_records.h"
#include "platform/freetype_fonts.h"
#include "tests/support/fake_font_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using dwg::CDwgDatabase;
using dwg::CDwgTextStyleTableRecord;

// "ＭＳ 明朝" and "IPAゴシック" in code page 932.
constexpr const char* MsMincho = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
constexpr const char* IpaGothic = "IPA\x83\x53\x83\x56\x83\x62\x83\x4E";

platform::InstalledFontFile File(const char* face, bool bold, bool italic, const char* path) {
    return {face, "", bold, italic, path};
}

// Lookups go through the installed fake engine, either directly or by way of a style in
// m_database. TearDown takes the engine out while both members still exist.
class FontLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // Two files share the name same.ttf in different folders. The folder plays no part in the
        // lookup, so the first in the list decides and the face is "First".
        m_fonts.m_fontFiles = {
            File("DejaVu Serif", false, false, "/fonts/dejavu/DejaVuSerif.ttf"),
            File("DejaVu Serif", true, false, "/fonts/dejavu/DejaVuSerif-Bold.ttf"),
            File("DejaVu Serif", false, true, "/fonts/dejavu/DejaVuSerif-Italic.ttf"),
            File("DejaVu Serif", true, true, "/fonts/dejavu/DejaVuSerif-BoldItalic.ttf"),
            File("First", false, false, "/fonts/a/same.ttf"),
            File("Second", false, false, "/fonts/b/same.ttf"),
        };
        platform::InstallFontEngine(&m_fonts);
    }
    void TearDown() override { platform::InstallFontEngine(nullptr); }

    // The database takes ownership of the style, and the reference is good as long as the database
    // keeps it. The cast is valid because the object was created with exactly this type in the
    // same expression.
    CDwgTextStyleTableRecord& AddStyle(const std::string& fontFile) {
        auto* style = static_cast<CDwgTextStyleTableRecord*>(
            m_database.AddObject(std::make_unique<CDwgTextStyleTableRecord>()));
        style->fontFile = fontFile;
        return *style;
    }

    test_support::FakeFontEngine m_fonts;
    CDwgDatabase m_database;
};

TEST_F(FontLookup, FontFileGivesTheFaceOfTheInstalledFileOrTheSystemFont) {
    struct Case {
        const char* file;
        int result;
        std::string face;
    };
    // File names match without regard to case and must be complete, so "dejavu" finds nothing even
    // though it is part of the paths. The style follows the face name, with ITALIC before BOLD
    // when both apply. The Japanese system fonts are found although the fake engine does not list
    // them, but by their .ttf names and not as MSMINCHO.TTC.
    const Case cases[] = {
        {"dejavuserif.ttf", 1, "DejaVu Serif"},
        {"DejaVuSerif-Bold.ttf", 1, "DejaVu Serif;BOLD"},
        {"dejavuserif-italic.TTF", 1, "DejaVu Serif;ITALIC"},
        {"DejaVuSerif-BoldItalic.ttf", 1, "DejaVu Serif;ITALIC;BOLD"},
        {"same.ttf", 1, "First"},
        {"ms mincho.ttf", 1, MsMincho},
        {"@MS UI GOTHIC.TTF", 1, "@MS UI Gothic"},
        {"MSMINCHO.TTC", 0, ""},
        {"dejavu", 0, ""},
    };
    for (const Case& c : cases) {
        std::string face = "old";
        // The lookup changes this string to upper case, also when it finds nothing. A caller that
        // still needs the original spelling has to pass a copy, as is done here.
        std::string file = c.file;
        EXPECT_EQ(dwg::FontFileToFaceName(face, file), c.result) << c.file;
        EXPECT_EQ(face, c.face) << c.file;
        EXPECT_EQ(file, dwg::CDxfStream::ToUpper(c.file)) << "upper-cased in place";
    }
}

// A style without a usable TrueType file gives an empty face and no error, whether the file is an
// .shx, has no name or is not known.
TEST_F(FontLookup, StyleFaceNameOnlyForTrueTypeFiles) {
    EXPECT_EQ(AddStyle("txt.shx").GetTrueTypeFaceName(), "");
    EXPECT_EQ(AddStyle("txt.shx").GetFontIndex(), 0);
    EXPECT_EQ(AddStyle("").GetTrueTypeFaceName(), "");
    EXPECT_EQ(AddStyle("unknown.ttf").GetTrueTypeFaceName(), "");
    EXPECT_EQ(AddStyle("dejavuserif-bold.ttf").GetTrueTypeFaceName(), "DejaVu Serif;BOLD");
    EXPECT_EQ(AddStyle("MS Mincho.ttf").GetTrueTypeFaceName(), MsMincho);

    // This style was never added to a database. It still finds its face, but a number needs the
    // font list that a database holds.
    CDwgTextStyleTableRecord outside;
    outside.fontFile = "DejaVuSerif-Italic.ttf";
    EXPECT_EQ(outside.GetTrueTypeFaceName(), "DejaVu Serif;ITALIC");
    EXPECT_EQ(outside.GetFontIndex(), 0) << "no font list without a database";
}

TEST_F(FontLookup, FontIndexCarriesTheStyleBits) {
    // The number is the position in this list counted from 1, plus 0x10 for bold and 0x20 for
    // italic. Bold italic in first place is 1 + 0x10 + 0x20 = 0x31, and the second name gives
    // 0x02. 0 is left to mean that the face is not in the list.
    m_database.fontNames = {"DejaVu Serif", MsMincho};
    EXPECT_EQ(AddStyle("DejaVuSerif.ttf").GetFontIndex(), 0x01);
    EXPECT_EQ(AddStyle("DejaVuSerif-Bold.ttf").GetFontIndex(), 0x11);
    EXPECT_EQ(AddStyle("DejaVuSerif-Italic.ttf").GetFontIndex(), 0x21);
    EXPECT_EQ(AddStyle("DejaVuSerif-BoldItalic.ttf").GetFontIndex(), 0x31);
    EXPECT_EQ(AddStyle("MS MINCHO.TTF").GetFontIndex(), 0x02);
    EXPECT_EQ(AddStyle("same.ttf").GetFontIndex(), 0) << "a face not in the font list";
}

TEST_F(FontLookup, TheDatabaseAsksForTheInstalledFilesOnce) {
    EXPECT_EQ(AddStyle("DejaVuSerif.ttf").GetTrueTypeFaceName(), "DejaVu Serif");
    EXPECT_EQ(AddStyle("DejaVuSerif.ttf").GetTrueTypeFaceName(), "DejaVu Serif");
    // The font list of this database is empty, so a known system face still has the number 0. The
    // three styles together have cost one query of the engine.
    EXPECT_EQ(AddStyle("ms gothic.ttf").GetFontIndex(), 0);
    EXPECT_EQ(m_fonts.m_fontFileQueries, 1);
}

TEST(FindFontIndex, PositionInTheFontListPlusStyleBits) {
    CDwgDatabase database;
    // Thirteen names, one more than can be numbered: face11 is in place 12 and gives 0x0C, or 0x1C
    // with bold, while face12 in place 13 gives 0.
    for (int k = 0; k < 13; ++k) {
        database.fontNames.push_back("face" + std::to_string(k));
    }
    struct Case {
        const char* name;
        int index;
    };
    // The style is cut off before the name is compared, and upper and lower case count. A name
    // that is not found gives plain 0 without style bits, as "other;BOLD" shows.
    const Case cases[] = {
        {"", 0},
        {"face0", 0x01},
        {"face0;BOLD", 0x11},
        {"face0;ITALIC", 0x21},
        {"face0;ITALIC;BOLD", 0x31},
        {"face11;BOLD", 0x1C},
        {"face12", 0},
        {"face12;BOLD", 0},
        {"FACE0", 0},
        {"other;BOLD", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(database.FindFontIndex(c.name), c.index) << c.name;
    }
}

// The installed fonts through fontconfig: the IPA fonts and DejaVu Serif (tools/install-deps).
TEST(FontLookupInstalled, FindsInstalledFacesAndTheirStyles) {
    platform::FreeTypeFontEngine engine;
    ASSERT_TRUE(engine.Ready());
    platform::InstallFontEngine(&engine);
    CDwgDatabase database;
    // DejaVu Serif comes second, so its bold file gives 2 + 0x10 = 0x12 and its italic one 0x22.
    // The MS Mincho face is recognised but is not in this list, hence its 0 below.
    database.fontNames = {IpaGothic, "DejaVu Serif"};
    struct Case {
        const char* file;
        std::string face;
        int index;
    };
    const Case cases[] = {
        {"ipag.ttf", IpaGothic, 0x01},
        {"DEJAVUSERIF-BOLD.TTF", "DejaVu Serif;BOLD", 0x12},
        {"dejavuserif-italic.ttf", "DejaVu Serif;ITALIC", 0x22},
        {"MS MINCHO.TTF", MsMincho, 0},
        {"txt.shx", "", 0},
    };
    for (const Case& c : cases) {
        auto* style = static_cast<CDwgTextStyleTableRecord*>(
            database.AddObject(std::make_unique<CDwgTextStyleTableRecord>()));
        style->fontFile = c.file;
        EXPECT_EQ(style->GetTrueTypeFaceName(), c.face) << c.file;
        EXPECT_EQ(style->GetFontIndex(), c.index) << c.file;
    }
    // The engine is a local object, so it is taken out before the test returns and destroys it.
    platform::InstallFontEngine(nullptr);
}

} // namespace
