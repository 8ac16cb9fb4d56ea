/*
 * Checks how font face names map onto a drawing's table of 12 numbered slots and how the default
 * font settings reach that table. A font word carries its slot in the low four bits, counted from
 * 1 with 0 for no slot, so slot n lives in faces[n - 1]; the bits above travel along unchanged
 * while a slot is found. Setting texts of the form word,number,face are loaded first, into state
 * held outside the fixture. The Apply calls then look the face up in the loaded drawing, enter it
 * if needed, and write the resulting word to defaultFonts.
 */
#include "engine/model/default_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/font_slots.h"
#include "engine/model/new_drawing.h"
#include "tests/engine/model/drawing_test_support.h"

namespace model {
namespace {

using testing::DrawingStateFixture;
using testing::FakeFontCatalog;
using testing::FakeSettings;
using testing::MakeText;

class FontSlotsTest : public DrawingStateFixture {
protected:
    FontSlotTable& Slots() { return State().document.header.fontSlots; }

    void FillSlots() {
        for (int slot = 1; slot <= FontSlotCount; ++slot) {
            Slots().faces[slot - 1].Set("Face" + std::to_string(slot));
        }
    }

    // A live text on every slot, so none can be purged.
    void UseEverySlot() {
        // ASSERT_EQ leaves only this helper on failure, not the test that called it, and it
        // requires a void return type.
        for (uint16_t slot = 1; slot <= FontSlotCount; ++slot) {
            ElementRecord text = MakeText("A", slot);
            ASSERT_EQ(AppendElement(List(), text), ListDone);
        }
    }

    // The default font is loaded before the stroke font, because an empty stroke font setting
    // takes its values from the default font.
    void LoadFonts(const FakeSettings& settings) {
        LoadDefaultFontSetting(settings);
        LoadDefaultSFontSetting(settings);
        LoadDefaultFont2Setting(settings);
    }

    static FakeSettings Settings(const std::string& font, const std::string& sfont = "",
                                 const std::string& font2 = "") {
        FakeSettings settings;
        for (auto [key, text] : {std::pair{"DefaultFont", font}, std::pair{"DefaultSFont", sfont},
                                 std::pair{"DefaultFont2", font2}}) {
            // An empty text leaves the key out altogether, so a test that passes "" exercises a
            // missing setting, not one stored as an empty string.
            if (!text.empty()) {
                settings.PutText("Condition", key, text);
            }
        }
        return settings;
    }
};

TEST_F(FontSlotsTest, FindOrAddFindsEntersAndRefuses) {
    // Index 2 is slot 3, which is the number the lookup must return. Gothic is not in the table
    // and takes the first free slot, 1.
    Slots().faces[2].Set("Mincho");
    EXPECT_EQ(FindOrAddFontName("Mincho", nullptr), 3);
    EXPECT_TRUE(m_document.m_modified);
    EXPECT_EQ(FindOrAddFontName("Gothic", nullptr), 1);
    EXPECT_EQ(Slots().Face(1), "Gothic");

    FillSlots();
    // The copy shows that a refused name changes no slot: the result is 0 and none of the twelve
    // faces is overwritten.
    FontSlotTable before = Slots();
    EXPECT_EQ(FindOrAddFontName("Thirteenth", nullptr), 0);
    EXPECT_EQ(Slots(), before);
    EXPECT_EQ(FindOrAddFontName("", nullptr), 0);
}

TEST_F(FontSlotsTest, LongFacesAreFoundAgainInTheirCutForm) {
    std::string face(40, 'F');
    EXPECT_EQ(FindOrAddFontName(face, nullptr), 1);
    EXPECT_EQ(Slots().Face(1).size(), 31u);
    // The second lookup has to compare the 31-character form. Comparing all 40 characters would
    // miss the stored face and enter it again in slot 2.
    EXPECT_EQ(FindOrAddFontName(face, nullptr), 1);
    EXPECT_TRUE(Slots().faces[1].Empty());
}

TEST_F(FontSlotsTest, RemapMovesTextsOntoThisDrawingsSlots) {
    DrawingHeader source;
    source.fontSlots.faces[0].Set("Gothic");
    Slots().faces[3].Set("Gothic");
    ElementRecord text = MakeText("A", 0x31);
    // Slot 1 of the source is Gothic, which is slot 4 here, so 0x31 becomes 0x34: the low digit is
    // replaced and the 0x30 part stays.
    RemapTextFontSlot(source, text, nullptr);
    EXPECT_EQ(text.text.font, 0x34);

    // The low digit is 0, so there is no slot to translate and the word passes through as it is.
    ElementRecord stroke = MakeText("A", 0x10);
    RemapTextFontSlot(source, stroke, nullptr);
    EXPECT_EQ(stroke.text.font, 0x10);

    FillSlots();
    source.fontSlots.faces[1].Set("Other");
    // Slot 2 of the source is a face that the full table cannot take. The whole word becomes 0, so
    // the 0x30 part is dropped too.
    ElementRecord lost = MakeText("A", 0x32);
    RemapTextFontSlot(source, lost, nullptr);
    EXPECT_EQ(lost.text.font, 0);
}

TEST_F(FontSlotsTest, PurgeKeepsUsedSlotsAndTheDefaultFaces) {
    FillSlots();
    // The defaults name slots 1 and 2, but their faces sit in slots 5 and 9. The purge must go by
    // the face name, so slot 1 is emptied although a setting carries that number.
    LoadFonts(Settings("1,0,Face5", "2,0,Face9"));
    ElementRecord live = MakeText("A", 2);
    ElementRecord deleted = MakeText("B", 3);
    deleted.state = StateDeleted;
    // The bold bit checks that the slot is masked out of the word before it is marked as used. An
    // element in state StateDeletedInStep still holds its slot, unlike one in StateDeleted, whose
    // slot 3 is emptied.
    ElementRecord hidden = MakeText("C", 4 | FontBoldBit);
    hidden.state = StateDeletedInStep;
    for (ElementRecord* text : {&live, &deleted, &hidden}) {
        ASSERT_EQ(AppendElement(List(), *text), ListDone);
    }
    PurgeUnusedFontNames(List(), nullptr);
    std::vector<std::string> kept;
    for (int slot = 1; slot <= FontSlotCount; ++slot) {
        kept.emplace_back(Slots().Face(slot));
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"", "Face2", "", "Face4", "Face5", "", "", "",
                                              "Face9", "", "", ""}));
}

TEST_F(FontSlotsTest, EnumerationFlagsTheFacesTheSystemHas) {
    Slots().faces[0].Set("IPAGothic");
    Slots().faces[4].Set("Bitmap Font");
    Slots().faces[6].Set("Missing");
    FakeFontCatalog catalog;
    catalog.m_families = {{"IPAGothic", TrueTypeFontKind}, {"Bitmap Font", RasterFontKind}};
    std::array<bool, FontSlotCount> flags;
    // Starting from all true proves that the call clears the flags of slots it does not match.
    // Only index 0 stays set: the raster family is found but not flagged, and Missing is in no
    // family.
    flags.fill(true);
    EnumerateSystemFonts(catalog, flags);
    std::array<bool, FontSlotCount> expected{};
    expected[0] = true;
    EXPECT_EQ(flags, expected);
}

// One row of the table: the setting text, the three values expected after loading it, and the text
// expected when they are saved again.
struct SettingText {
    const char* text;
    uint16_t fontWord;
    int16_t number;
    const char* face;
    const char* savedText;
};

TEST_F(FontSlotsTest, SettingTextsLoadAndSave) {
    // Extra fields are ignored, a first field that is not a number clears everything, and missing
    // fields read as 0 and an empty face. In the row with 32 the low four bits are 0: the loaded
    // values are kept as read, but saving writes just "0".
    const SettingText cases[] = {
        {"0", 0, 0, "", "0"},
        {"", 0, 0, "", "0"},
        {"17,3,Mincho", 17, 3, "Mincho", "17,3,Mincho"},
        {"17,-2,Mincho,extra", 17, -2, "Mincho", "17,-2,Mincho"},
        {"x,3,Mincho", 0, 0, "", "0"},
        {"32,3,Mincho", 32, 3, "Mincho", "0"},
        {"1", 1, 0, "", "1,0,"},
    };
    for (const SettingText& c : cases) {
        SCOPED_TRACE(c.text);
        FakeSettings settings = Settings(c.text);
        LoadDefaultFontSetting(settings);
        // The 99s and "?" occur in no row, so an output that was left unwritten fails the
        // comparison.
        uint16_t word = 99;
        int16_t number = 99;
        std::string face = "?";
        GetDefaultFontSetting(word, number, face);
        EXPECT_EQ(word, c.fontWord);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(face, c.face);
        FakeSettings saved;
        SaveDefaultFontSetting(saved);
        EXPECT_EQ(saved.m_texts["Condition/DefaultFont"], c.savedText);
    }
}

TEST_F(FontSlotsTest, EmptyStrokeFontSettingTakesTheDefaultFont) {
    LoadFonts(Settings("17,3,Mincho", "", "2,1,Gothic"));
    uint16_t word = 0;
    int16_t number = 0;
    std::string face;
    GetDefaultSFontSetting(word, number, face);
    EXPECT_EQ(word, 17);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(face, "Mincho");
    GetDefaultFont2Setting(word, number, face);
    EXPECT_EQ(face, "Gothic");
}

TEST_F(FontSlotsTest, ApplyUsesTheDrawingsOwnSlot) {
    Slots().faces[3].Set("Mincho");
    // Word 17 is 0x11 and Mincho sits in slot 4, giving 0x14, or 20. Word 34 is 0x22 and Gothic
    // enters free slot 1, giving 0x21, or 33. The stroke setting is an explicit "0", so it stays 0
    // and does not take the default font.
    LoadFonts(Settings("17,3,Mincho", "0", "34,0,Gothic"));
    ApplyDefaultFont(&m_document);
    ApplyDefaultSFont(&m_document);
    ApplyDefaultFont2(&m_document);
    const DefaultFontWords& fonts = State().document.defaultFonts;
    EXPECT_EQ(fonts.words[0], 20);
    EXPECT_EQ(fonts.words[2], 0);
    EXPECT_EQ(fonts.words[1], 33);
    EXPECT_EQ(Slots().Face(1), "Gothic");
}

TEST_F(FontSlotsTest, SheetSetUpAppliesTheDefaultFonts) {
    LoadFonts(Settings("1,0,Mincho", "2,0,Gothic"));
    SetUpDrawingSheet(&m_document, OriginAtPaperCorner);
    EXPECT_EQ(Slots().Face(1), "Mincho");
    EXPECT_EQ(Slots().Face(2), "Gothic");
    EXPECT_EQ(State().document.defaultFonts.words[0], 1);
    EXPECT_EQ(State().document.defaultFonts.words[2], 2);
}

TEST_F(FontSlotsTest, ApplyPurgesUnusedSlotsBeforeGivingUp) {
    // No text uses these faces, so the purge can empty the table and Mincho then enters slot 1.
    FillSlots();
    LoadFonts(Settings("1,0,Mincho"));
    ApplyDefaultFont(&m_document);
    EXPECT_EQ(State().document.defaultFonts.words[0], 1);
    EXPECT_EQ(Slots().Face(1), "Mincho");
    EXPECT_TRUE(Slots().faces[1].Empty());
    EXPECT_TRUE(m_host.m_infoMessages.empty());
}

TEST_F(FontSlotsTest, FullTableFallsBackToTheStrokeFontAndTellsOnce) {
    FillSlots();
    UseEverySlot();
    LoadFonts(Settings("17,0,Mincho"));
    // A value other than 0 makes the fallback visible, since the 0 expected below must have been
    // written.
    State().document.defaultFonts.words[0] = 5;

    // With -1 pending, the message number is stored negated in m_pendingOpenError and the host
    // shows nothing. With 0 pending, as set further down, the host shows it at once.
    m_document.m_pendingOpenError = -1;
    ApplyDefaultFont(&m_document);
    ApplyDefaultFont(&m_document);
    EXPECT_EQ(State().document.defaultFonts.words[0], 0);
    EXPECT_EQ(m_document.m_pendingOpenError, -FontTableFullMessage);
    EXPECT_TRUE(m_host.m_infoMessages.empty());

    m_document.m_pendingOpenError = 0;
    ApplyDefaultFont(&m_document);
    EXPECT_EQ(m_host.m_infoMessages, std::vector<int>({FontTableFullMessage}));
}

} // namespace
} // namespace model
