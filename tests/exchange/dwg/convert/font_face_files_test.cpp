// Text styles of a written drawing name the font file of a drawing text's face: the Japanese
// system fonts of Windows by the names Windows readers know, other faces by the installed file.

#include "exchange/dwg/convert/font_face_files.h"

#include "exchange/dwg/database/dwg_database.h"
#include "platform/freetype_fonts.h"
#include "tests/support/fake_font_engine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Faces in code page 932.
constexpr const char* MsPGothic = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr const char* MsPMincho = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";
constexpr const char* MsGothic = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr const char* MsMincho = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
// This face is not among the system names in the table test below. It is looked up through the
// real font engine, where its file name has to come from the installed font.
constexpr const char* IpaGothic = "IPA\x83\x53\x83\x56\x83\x62\x83\x4E";

// The values are placed by position, so their order must follow the members of InstalledFontFile.
platform::InstalledFontFile File(const char* face, bool bold, bool italic, const char* path) {
    return {face, "", bold, italic, path};
}

// The engine is installed as a plain pointer to a member of the fixture. TearDown runs before the
// members are destroyed, so taking the engine out there leaves no pointer to a dead object for
// later tests.
class FontFaceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: bold Arial stands before the regular one, so a lookup that took the
        // first match would give the wrong file. Heavy has no regular style and falls back to its
        // bold file.
        m_fonts.m_fontFiles = {
            File("Arial", true, false, "/fonts/Arial Bold.TTF"),
            File("Arial", false, false, "/fonts/Arial.TTF"),
            File("Arial", false, true, "/fonts/Arial Italic.TTF"),
            File("Heavy", true, false, "/fonts/heavy-bold.ttf"),
            File("Heavy", true, true, "/fonts/heavy-bolditalic.ttf"),
            File("Noto Sans CJK JP", false, false, "/fonts/NotoSansCJK-Regular.ttc"),
            File(MsGothic, false, false, "/fonts/msgothic.ttc"),
        };
        platform::InstallFontEngine(&m_fonts);
    }
    void TearDown() override { platform::InstallFontEngine(nullptr); }

    test_support::FakeFontEngine m_fonts;
};

TEST_F(FontFaceFiles, FileNameOfEachFace) {
    struct Case {
        std::string face;
        int result;
        std::string file;
    };
    // The Japanese faces give the same names in either spelling, and a leading @ is carried over
    // to the file name. MS Gothic keeps its .ttf name although the list holds a .ttc for it, while
    // Noto, known by its .ttc alone, gives nothing. Upper and lower case count, so "arial" is not
    // found.
    const Case cases[] = {
        {MsPGothic, 1, "MS PGothic.ttf"},
        {MsPMincho, 1, "MS PMincho.ttf"},
        {MsGothic, 1, "MS Gothic.ttf"},
        {MsMincho, 1, "MS Mincho.ttf"},
        {std::string("@") + MsPGothic, 1, "@MS PGothic.ttf"},
        {std::string("@") + MsPMincho, 1, "@MS PMincho.ttf"},
        {std::string("@") + MsGothic, 1, "@MS Gothic.ttf"},
        {std::string("@") + MsMincho, 1, "@MS Mincho.ttf"},
        {"MS Mincho", 1, "MS Mincho.ttf"},
        {"@MS PGothic", 1, "@MS PGothic.ttf"},
        {"MS UI Gothic", 1, "MS UI Gothic.ttf"},
        {"@MS UI Gothic", 1, "@MS UI Gothic.ttf"},
        {"Arial", 1, "Arial.TTF"},
        {"Heavy", 1, "heavy-bold.ttf"},
        {"Noto Sans CJK JP", 0, ""},
        {"Courier New", 0, ""},
        {"arial", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        // The old content shows that a failed lookup empties the string and does not leave it as
        // it was.
        std::string file = "old";
        EXPECT_EQ(dwg::FontFaceToFileName(c.face, file), c.result) << c.face;
        EXPECT_EQ(file, c.file) << c.face;
    }
}

TEST_F(FontFaceFiles, TheEnumerationListsEveryFontWithItsStyle) {
    dwg::FontStyleList list;
    for (const platform::InstalledFontFile& file : m_fonts.m_fontFiles) {
        EXPECT_EQ(dwg::EnumFontStylesCallback(file, list), 1);
    }
    // The entries are indexed below, so a wrong size has to end the test here. They keep the order
    // of the installed list, which puts Arial Italic at index 2.
    ASSERT_EQ(list.entries.size(), m_fonts.m_fontFiles.size());
    EXPECT_EQ(list.entries[0].faceName, "Arial");
    EXPECT_TRUE(list.entries[0].bold);
    EXPECT_EQ(list.entries[0].italic, 0);
    EXPECT_EQ(list.entries[2].italic, dwg::FontStyleItalic);
    EXPECT_EQ(list.entries[2].path, "/fonts/Arial Italic.TTF");
}

TEST_F(FontFaceFiles, ABuildAsksTheEngineOnceAndKeepsItsAnswers) {
    dwg::CDwgDatabase database;
    std::string file;
    EXPECT_EQ(database.GetFontFaceFiles().FileNameOfFace("Arial", file), 1);
    // The engine now has no fonts, so later answers can come only from what the database kept.
    // Heavy was not asked for before this point: finding it shows that the whole list was kept,
    // not just the answer for Arial.
    m_fonts.m_fontFiles.clear();
    EXPECT_EQ(database.GetFontFaceFiles().FileNameOfFace("Arial", file), 1);
    EXPECT_EQ(file, "Arial.TTF");
    EXPECT_EQ(database.GetFontFaceFiles().FileNameOfFace("Heavy", file), 1);
    EXPECT_EQ(m_fonts.m_fontFileQueries, 1);
}

// The installed fonts through fontconfig: the IPA fonts (tools/install-deps).
TEST(FontFaceFilesInstalled, AnIpaFaceGivesItsFile) {
    platform::FreeTypeFontEngine engine;
    // The check stands before the engine is installed, because a failed ASSERT returns at once and
    // would skip the removal at the end.
    ASSERT_TRUE(engine.Ready());
    platform::InstallFontEngine(&engine);
    std::string file;
    EXPECT_EQ(dwg::FontFaceToFileName(IpaGothic, file), 1);
    EXPECT_EQ(file, "ipag.ttf");
    EXPECT_EQ(dwg::FontFaceToFileName(MsGothic, file), 1);
    EXPECT_EQ(file, "MS Gothic.ttf");
    EXPECT_EQ(dwg::FontFaceToFileName("No Such Face", file), 0);
    EXPECT_EQ(file, "");
    // The engine is a local object and must be taken out before it goes out of scope. The EXPECT
    // checks above do not return, so this line is reached even when they fail.
    platform::InstallFontEngine(nullptr);
}

} // namespace
