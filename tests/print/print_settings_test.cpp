// The print and PDF settings in the profile, the paper table and the values a print stores.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "print/print_settings.h"
#include "tests/platform/profile_test_fixture.h"
#include "tests/support/comma_locale.h"

namespace print {
namespace {

// Loads and saves the print and PDF settings through an attached profile and looks up paper sizes
// in the fixed table. The tests put text into the profile or read it back directly, so they check
// the stored format separately from the loaded values. Both instances use the same keys in their
// own sections, "Print" and "Pdf", but the PDF one ignores some of them. The table tests need no
// profile.
class PrintSettingsTest : public platform::AttachedProfileTest {
protected:
    std::optional<std::string> Stored(const char* section, const char* key) const {
        return m_file->Find(section, key);
    }
    void Store(const char* section, const char* key, const char* text) {
        // A failed ASSERT returns only from this helper, so the calling test goes on and may then
        // fail at a later check.
        ASSERT_TRUE(m_file->Set(section, key, text));
    }
};

TEST_F(PrintSettingsTest, MissingKeysGiveTheDefaults) {
    PrintSettingsInstances settings;
    // Both values are the opposite of their defaults, so the test fails if a missing key leaves
    // the old value in place.
    settings.print.division = 1;
    settings.print.monochrome = 0;
    LoadPrintSettings(settings);
    for (const PrintSettings* s : {&settings.print, &settings.pdf}) {
        EXPECT_EQ(s->paperNo, 0);
        EXPECT_EQ(s->sizeWidth, 1189.0);
        EXPECT_EQ(s->sizeHeight, 841.0);
        EXPECT_EQ(s->offsetX, 0);
        EXPECT_EQ(s->magnification, 100.0);
        EXPECT_EQ(s->selectSize, 0);
        EXPECT_EQ(s->division, 0);
        EXPECT_EQ(s->monochrome, 1);
        EXPECT_EQ(s->width, (std::array<double, 12>{}));
        EXPECT_EQ(s->rotate, 0);
        EXPECT_EQ(s->penSort, 0);
        EXPECT_EQ(s->paperSet, 0);
        EXPECT_EQ(s->penno, (std::array<int16_t, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    }
}

TEST_F(PrintSettingsTest, StoredKeysAreReadAndThePdfInstanceKeepsItsOwnRules) {
    // Both sections get identical texts, so every difference between the two loaded instances
    // comes from the PDF rules and not from the input.
    for (const char* section : {"Print", "Pdf"}) {
        Store(section, "PaperNo", "19");
        Store(section, "Size", "297.5,420");
        Store(section, "Offset", "5,-7.5");
        Store(section, "Magnification", "50.5");
        Store(section, "SelectSize", "2");
        // The switches are written in different cases on purpose: "on", "On" and "ON" all have to
        // read as 1 and "OFF" as 0.
        Store(section, "Division", "on");
        Store(section, "Monochrome", "OFF");
        Store(section, "Width", "0.5,1,1.5");
        Store(section, "Rotate", "On");
        Store(section, "PenSort", "ON");
        Store(section, "PaperSet", "On");
        Store(section, "Penno", "12,11");
    }
    PrintSettingsInstances settings;
    LoadPrintSettings(settings);
    const PrintSettings& print = settings.print;
    EXPECT_EQ(print.paperNo, 19);
    EXPECT_EQ(print.sizeWidth, 297.5);
    EXPECT_EQ(print.sizeHeight, 420);
    EXPECT_EQ(print.offsetX, 5);
    EXPECT_EQ(print.offsetY, -7.5);
    EXPECT_EQ(print.magnification, 50.5);
    EXPECT_EQ(print.selectSize, 2);
    EXPECT_EQ(print.division, 1);
    EXPECT_EQ(print.monochrome, 0);
    EXPECT_EQ(print.width, (std::array<double, 12>{0.5, 1, 1.5}));
    EXPECT_EQ(print.rotate, 1);
    EXPECT_EQ(print.penSort, 1);
    EXPECT_EQ(print.paperSet, 1);
    // Only the first two pens are stored; from the third on each entry keeps its default, its own
    // position counted from 1. The unset widths above stay 0 in the same way.
    EXPECT_EQ(print.penno, (std::array<int16_t, 12>{12, 11, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // The PDF settings have no offset, rotation or pen sort.
    PrintSettings expected = print;
    expected.offsetX = 0;
    expected.offsetY = 0;
    expected.rotate = 0;
    expected.penSort = 0;
    EXPECT_EQ(settings.pdf, expected);
}

TEST_F(PrintSettingsTest, EmptyAndShortTextsFallBackValueByValue) {
    // An empty text gives both defaults. A text with one number sets only the first value, so the
    // offset becomes 3 and 0.
    Store("Print", "Size", "");
    Store("Print", "Offset", "3");
    PrintSettingsInstances settings;
    LoadPrintSettings(settings);
    EXPECT_EQ(settings.print.sizeWidth, 1189.0);
    EXPECT_EQ(settings.print.sizeHeight, 841.0);
    EXPECT_EQ(settings.print.offsetX, 3);
    EXPECT_EQ(settings.print.offsetY, 0);
}

TEST_F(PrintSettingsTest, AChosenPrintIsStoredInTheFormatsOfTheProfileWhateverTheLocale) {
    test_support::ScopedCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    PrintSettingsInstances settings;
    PrintSettings& print = settings.print;
    print.sizeWidth = 297;
    print.sizeHeight = 210;
    print.paperNo = FindPaperRow(297, 210);
    print.offsetX = 12.5;
    print.magnification = 70.7;
    print.selectSize = 1;
    print.division = 1;
    print.monochrome = 1;
    // These widths fit the two decimals that are stored, as the other print values fit their own
    // formats. The comparison after reloading depends on that, because anything finer would be
    // rounded away.
    print.width = {1.5, 1.5, 1.5, 1.0, 1.0, 1.0, 1.0, 0, 0, 0, 0, 0.25};
    print.rotate = 1;
    print.paperSet = 1;
    print.penno = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 12};
    // This value does not fit the single decimal of the magnification and is stored as "33.3". It
    // would not come back equal, and only the print instance is compared after the reload.
    settings.pdf.magnification = 33.33;
    ASSERT_TRUE(SavePrintSettings(settings));
    EXPECT_EQ(Stored("Print", "Size"), "297.000,210.000");
    // The row found for 297 x 210 is stored as a number, so moving rows in the table would change
    // the meaning of existing profiles.
    EXPECT_EQ(Stored("Print", "PaperNo"), "4");
    EXPECT_EQ(Stored("Print", "Offset"), "12.500,0.000");
    EXPECT_EQ(Stored("Print", "Magnification"), "70.7");
    EXPECT_EQ(Stored("Print", "SelectSize"), "1");
    EXPECT_EQ(Stored("Print", "Division"), "On");
    EXPECT_EQ(Stored("Print", "Monochrome"), "On");
    EXPECT_EQ(Stored("Print", "Width"),
              "1.50,1.50,1.50,1.00,1.00,1.00,1.00,0.00,0.00,0.00,0.00,0.25");
    EXPECT_EQ(Stored("Print", "Rotate"), "On");
    EXPECT_EQ(Stored("Print", "PenSort"), "Off");
    EXPECT_EQ(Stored("Print", "PaperSet"), "On");
    EXPECT_EQ(Stored("Print", "Penno"), "1,1,1,1,1,1,1,1,1,1,1,12");
    EXPECT_EQ(Stored("Pdf", "Magnification"), "33.3");
    PrintSettingsInstances loaded;
    LoadPrintSettings(loaded);
    EXPECT_EQ(loaded.print, settings.print);
}

TEST(PaperSizeTable, HoldsLandscapeUprightAndFreeRows) {
    const auto& table = PaperSizeTable();
    // Sixteen landscape rows, the same sixteen upright and one free row make 33. Stored paper
    // numbers are indexes into this order.
    ASSERT_EQ(table.size(), 33u);
    EXPECT_EQ(table[0].name, "A0");
    EXPECT_EQ(table[15].name, "E");
    EXPECT_EQ(table[32].name, "Free");
    for (int row = 0; row < 16; ++row) {
        const PaperSize& flat = table[static_cast<size_t>(row)];
        // The upright form of a row stands 16 further on: row 3 is 420 x 297 and row 19 is 297 x
        // 420.
        const PaperSize& upright = table[static_cast<size_t>(row + 16)];
        EXPECT_EQ(upright.name, "@" + std::string(flat.name));
        EXPECT_EQ(upright.width, flat.height);
        EXPECT_EQ(upright.height, flat.width);
    }
    EXPECT_EQ(FindPaperRow(420, 297), 3);
    EXPECT_EQ(FindPaperRow(297, 420), 19);
    EXPECT_EQ(FindPaperRow(279.4, 215.9), 11);
    // A size that is not in the table gives the free row and not the nearest paper. The next check
    // shows how narrow the match is: 0.0001 mm too much is already another size.
    EXPECT_EQ(FindPaperRow(400, 300), FreePaperRow);
    EXPECT_EQ(FindPaperRow(420, 297.0001), FreePaperRow);
}

} // namespace
} // namespace print
