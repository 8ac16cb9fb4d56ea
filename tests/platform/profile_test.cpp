/*
 * Exercises the settings profile and the text and number conversions used beside it. The fixture
 * tests attach a fresh file before the test body and detach it afterwards, so what one test stores
 * cannot reach another. Values go in through the put calls and are checked as read back, while the
 * write count of m_file shows whether a put reached the file. The detached test runs with no
 * profile attached, where reads fall back to defaults and writes are refused.
 */
#include "platform/profile.h"

#include "platform/ini_file.h"
#include "platform/number_text.h"
#include "platform/text_to_number.h"
#include "tests/platform/profile_test_fixture.h"
#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <map>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using ProfileTest = AttachedProfileTest;

// Keeps the check marks in a map, so a test can set a mark the way a user's click would and look
// at the marks the helpers set.
class FakeMenu : public platform::MenuCheckState {
public:
    void SetItemChecked(int itemId, bool checked) override { m_checked[itemId] = checked; }
    bool IsItemChecked(int itemId) const override {
        // An id that was never set reads as unchecked. Indexing the map would insert an entry,
        // which a const method cannot do.
        auto found = m_checked.find(itemId);
        return found != m_checked.end() && found->second;
    }

    std::map<int, bool> m_checked;
};

} // namespace

TEST_F(ProfileTest, FlagReadingsFollowTheirPrefixRules) {
    struct Case {
        const char* stored; // nullptr: key absent
        int16_t onFlag;
        int16_t notOffFlag;
    };
    // Only the first letters count, in either case, so "Onward" is on and "OFFICE" is off. Text
    // that starts with neither word, such as "OF" or "1", splits the two readings: 0 for on, 1 for
    // not off.
    const Case cases[] = {
        {nullptr, 0, 1},    {"", 0, 1},       {"On", 1, 1}, {"oN", 1, 1},
        {"ON,12,34", 1, 1}, {"Onward", 1, 1}, {"O", 0, 1},  {"Off", 0, 0},
        {"oFF", 0, 0},      {"OFFICE", 0, 0}, {"OF", 0, 1}, {"1", 0, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A key of its own for each case keeps Flag0 absent, as the first case needs.
        std::string key = "Flag" + std::to_string(n++);
        if (c.stored != nullptr) {
            ASSERT_TRUE(ProfilePutText("Condition", key, c.stored));
        }
        // 7 is not a possible result, so a call that returned the flag without storing it would be
        // noticed.
        int16_t onFlag = 7;
        int16_t notOffFlag = 7;
        EXPECT_EQ(ProfileGetOnOff(onFlag, "Condition", key), c.onFlag) << key;
        EXPECT_EQ(onFlag, c.onFlag);
        EXPECT_EQ(ProfileGetNotOff(notOffFlag, "Condition", key), c.notOffFlag) << key;
        EXPECT_EQ(notOffFlag, c.notOffFlag);
    }
}

TEST_F(ProfileTest, FlagWriterWritesOnlyWhenTheTextDiffers) {
    ASSERT_TRUE(ProfilePutOnOff(1, "Condition", "AutoScroll"));
    EXPECT_EQ(m_file->WriteCount(), 1u);
    EXPECT_TRUE(ProfilePutOnOff(1, "Condition", "AutoScroll"));
    EXPECT_EQ(m_file->WriteCount(), 1u);

    ASSERT_TRUE(ProfilePutText("Condition", "AutoScroll", "on"));
    // The comparison is exact: "on" differs from "On", so the file is written again. The count
    // goes from 1 to 2 for the text and to 3 here.
    ASSERT_TRUE(ProfilePutOnOff(1, "Condition", "AutoScroll"));
    EXPECT_EQ(ProfileGetText("Condition", "AutoScroll", "", 144), "On");
    EXPECT_EQ(m_file->WriteCount(), 3u);

    // The extra text is appended as it stands, so the caller supplies its leading comma.
    ASSERT_TRUE(ProfilePutOnOff(1, "Condition", "Infomation", ",10,20"));
    EXPECT_EQ(ProfileGetText("Condition", "Infomation", "", 144), "On,10,20");
    // Turning the flag off replaces the whole text, and the numbers stored after "On" are lost.
    ASSERT_TRUE(ProfilePutOnOff(0, "Condition", "Infomation"));
    EXPECT_EQ(ProfileGetText("Condition", "Infomation", "", 144), "Off");
}

TEST_F(ProfileTest, MenuHelpersMirrorFlagsInCheckMarks) {
    FakeMenu menu;
    EXPECT_EQ(ProfileGetOnOffToMenu(menu, 1160, "Condition", "Infomation"), 0);
    EXPECT_FALSE(menu.IsItemChecked(1160));
    EXPECT_EQ(ProfileGetNotOffToMenu(menu, 1161, "Condition", "DispClean"), 1);
    EXPECT_TRUE(menu.IsItemChecked(1161));

    menu.SetItemChecked(1160, true);
    ASSERT_TRUE(ProfilePutMenuOnOff(menu, 1160, "Condition", "Infomation", ",1,2"));
    EXPECT_EQ(ProfileGetText("Condition", "Infomation", "", 144), "On,1,2");
}

TEST_F(ProfileTest, TextReadsGiveDefaultsAndFitTheBuffer) {
    EXPECT_EQ(ProfileGetText("Directory", "PctName", "CORVEX.TXT", 260), "CORVEX.TXT");
    // Size 4 gives three characters, as in a C buffer where the last place holds the terminator.
    EXPECT_EQ(ProfileGetText("Directory", "PctName", "CORVEX.TXT", 4), "COR");
    // A key stored with empty text is present, so the default is not used for it.
    ASSERT_TRUE(ProfilePutText("Directory", "PctName", ""));
    EXPECT_EQ(ProfileGetText("Directory", "PctName", "CORVEX.TXT", 260), "");
    ASSERT_TRUE(ProfilePutText("LeyaName", "LeyaNo1", "\x92\x5C\x82\xA0"));
    // Three of the four bytes would fit, but two come back: the cut does not split a two-byte
    // character.
    EXPECT_EQ(ProfileGetText("LeyaName", "LeyaNo1", "", 4), "\x92\x5C");
    // A line break would spread the value over two lines of the file, so the put is refused.
    EXPECT_FALSE(ProfilePutText("LeyaName", "LeyaNo2", "two\r\nlines"));
}

TEST_F(ProfileTest, IntegerReadsTakeTheLeadingNumber) {
    struct Case {
        const char* stored;
        int expected;
    };
    // Reading stops at the first character that cannot continue the number. Text without a number
    // gives 0, not the default of 10; empty text does give the default, and a number too large
    // stops at INT_MAX.
    const Case cases[] = {
        {"12", 12},
        {" -5", -5},
        {"12abc", 12},
        {"abc", 0},
        {"+7", 7},
        {"3.9", 3},
        {"99999999999", INT_MAX},
        {"", 10},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ProfilePutText("SaveOption", "TimeOut", c.stored));
        EXPECT_EQ(ProfileGetInt("SaveOption", "TimeOut", 10), c.expected) << c.stored;
    }
    EXPECT_EQ(ProfileGetInt("SaveOption", "Missing", 9), 9);
    ASSERT_TRUE(ProfilePutInt("Condition", "MaxMRU", -4));
    EXPECT_EQ(ProfileGetText("Condition", "MaxMRU", "", 20), "-4");
}

TEST_F(ProfileTest, BatchWritesTheFileOnce) {
    ProfileWriteBatch batch;
    for (int n = 1; n <= 128; ++n) {
        ProfilePutText("LeyaName", "LeyaNo" + std::to_string(n), std::to_string(n));
    }
    // The puts are held back while the batch is open; Commit writes all 128 values in one go.
    EXPECT_EQ(m_file->WriteCount(), 0u);
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(m_file->WriteCount(), 1u);
}

TEST(ProfileDetached, ReadsDefaultsAndRefusesWrites) {
    AttachProfile(nullptr);
    int16_t flag = 0;
    EXPECT_EQ(ProfileGetNotOff(flag, "Condition", "UndoFlg"), 1);
    EXPECT_EQ(ProfileGetInt("SaveOption", "Figure", 9), 9);
    EXPECT_EQ(ProfileGetText("Condition", "Scale", "3", 144), "3");
    EXPECT_FALSE(ProfilePutText("Condition", "Scale", "3"));
    EXPECT_FALSE(ProfilePutOnOff(1, "Condition", "AutoScroll"));
}

TEST(ProfileHelpers, StripFileNameKeepsTheFolder) {
    EXPECT_EQ(StripFileName("/opt/corvex/bin/corvex"), "/opt/corvex/bin");
    // The cut falls at the last slash, which is itself dropped, so a file in the root gives an
    // empty folder.
    EXPECT_EQ(StripFileName("/corvex"), "");
    EXPECT_EQ(StripFileName("corvex"), "");
    EXPECT_EQ(StripFileName("/opt/bin/"), "/opt/bin");
}

TEST(TextToNumber, ConvertsLikeTheCLibrary) {
    struct Case {
        const char* text;
        double real;
        int integer;
    };
    // The two conversions can stop at different places: "-1e3" is -1000 as a real but -1 as an
    // integer, which ends at the e. Overflow and the words inf and nan give 0.0, so no infinite or
    // undefined value comes out.
    const Case cases[] = {
        {"0.3", 0.3, 0}, {" 12.5mm", 12.5, 12}, {"-1e3", -1000.0, -1}, {".5", 0.5, 0},
        {"+2", 2.0, 2},  {"abc", 0.0, 0},       {"", 0.0, 0},          {"inf", 0.0, 0},
        {"nan", 0.0, 0}, {"1e999", 0.0, 1},     {"-", 0.0, 0},         {"1,5", 1.0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToReal(c.text), c.real) << c.text;
        EXPECT_EQ(TextToInt(c.text), c.integer) << c.text;
    }
    EXPECT_EQ(TextToInt("-99999999999"), INT_MIN);
}

TEST(TextToNumber, CommaSeparatedFieldsFillTheValuesInOrder) {
    std::array<double, 4> values = {9, 9, 9, 9};
    // A field without a number becomes 0, while the fourth value has no field at all and keeps its
    // 9.
    TextToReals("1.5,x,-2", values);
    EXPECT_EQ(values, (std::array<double, 4>{1.5, 0, -2, 9})) << "the rest keep their values";
    TextToReals("1,2,3,4,5,6", values);
    EXPECT_EQ(values, (std::array<double, 4>{1, 2, 3, 4}));
    EXPECT_EQ(FormatRealsFixed(values, 1), "1.0,2.0,3.0,4.0");
    EXPECT_EQ(FormatRealsFixed({}, 2), "");
}

TEST(TextToNumber, DecimalCommaLocaleDoesNotChangeNumbers) {
    test_support::ScopedCommaLocale comma;
    // Without a decimal comma in force the check below would prove nothing. Under one, strtod
    // would stop at the point and read "0.25" as 0.
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(TextToReal("0.25"), 0.25);
}
