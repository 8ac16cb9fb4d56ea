/*
 * Looks up values in INI text by section and key, with a default and a buffer size as in the
 * Windows profile calls. Most checks parse text held in memory through PrivateProfile::FromText;
 * the last test goes through GetPrivateProfileText, which takes a path and gives the default when
 * the file is missing or too large.
 */
#include "platform/private_profile.h"

#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace platform;

namespace {

// A machine file as installed: CR LF lines, blanks in a section name, a Shift-JIS template whose
// second byte is a backslash.
const char MachineFile[] = "[Cams]\r\n"
                           "Name1=PLOT,Model,X\r\n"
                           "Name2=PREVIEW   ,PNZ-630\r\n"
                           "Name3=\r\n"
                           "Name1=duplicate\r\n"
                           "[CamCommand.PREVIEW   ]\r\n"
                           "PenUpCom=PU%d,%d;\r\n"
                           "  Init1Com  =   \"  IN;  \"   \r\n"
                           "Comment=\x95\x5C\\x41\r\n"
                           "Window=0,0,40000,40000,400,400\r\n"
                           "NoValue\r\n";

// One call and its answer; size counts the terminating zero, so at most size - 1 bytes come back.
struct LookUp {
    const char* section;
    const char* key;
    const char* defaultText;
    size_t size;
    const char* expected;
};

} // namespace

TEST(PrivateProfile, AnswersAsTheWindowsReaderDoes) {
    PrivateProfile profile = PrivateProfile::FromText(MachineFile);
    // Window with size 10 has room for 9 bytes, exactly 0,0,40000. Comment with size 2 has room
    // for one, which is only half of its first character, so nothing is returned. Name1 is stored
    // twice and the first one answers.
    const LookUp cases[] = {
        {"Cams", "Name1", "", 256, "PLOT,Model,X"},       // never split at commas
        {"cams", "NAME2", "", 256, "PREVIEW   ,PNZ-630"}, // inner blanks kept
        {"Cams", "Name3", "dflt", 256, ""},               // stored empty is not missing
        {"Cams", "Name4", "", 256, ""},                   // the end of the machine list
        {"Cams", "Name4", "dflt  ", 256, "dflt"},         // trailing blanks of the default go
        {"CamCommand.PREVIEW   ", "PenUpCom", "", 256, "PU%d,%d;"},
        {"CamCommand.PREVIEW", "PenUpCom", "", 256, "PU%d,%d;"},
        {"CamCommand.PREVIEW", "Init1Com", "", 256, "  IN;  "}, // quote pair removed
        {"CamCommand.PREVIEW", "Comment", "", 256, "\x95\x5C\\x41"},
        {"CamCommand.PREVIEW", "NoValue", "dflt", 256, "dflt"},
        {"CamCommand.PREVIEW", "Window", "", 10, "0,0,40000"},
        {"CamCommand.PREVIEW", "Comment", "", 2, ""}, // no half character
        {"CamCommand.OTHER", "PenUpCom", "", 256, ""},
    };
    for (const LookUp& c : cases) {
        EXPECT_EQ(profile.GetString(c.section, c.key, c.defaultText, c.size), c.expected)
            << c.section << " / " << c.key;
    }
}

TEST(PrivateProfile, CutsLongValuesToTheBuffer) {
    std::string value(300, 'x');
    PrivateProfile profile = PrivateProfile::FromText("[S]\nK=" + value + "\n");
    EXPECT_EQ(profile.GetString("S", "K", "", 256), std::string(255, 'x'));
    // A size of 0 has no room even for the terminator and gives empty text.
    EXPECT_EQ(profile.GetString("S", "K", "", 0), "");
}

TEST(PrivateProfile, MissingOrOversizedFileGivesDefaults) {
    std::string folder = testing::TempDir() + "private_profile_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::filesystem::path missing = std::filesystem::path(folder) / "CORVEX.PCT";
    EXPECT_EQ(GetPrivateProfileText(missing, "Cams", "Name1", "none", 256), "none");

    std::filesystem::path large = std::filesystem::path(folder) / "LARGE.PCT";
    {
        std::ofstream out(large, std::ios::binary);
        out << "[Cams]\nName1=A,B\n";
    }
    // This lookup shows that the file is readable before it grows, so the default returned
    // afterwards comes from the size alone.
    EXPECT_EQ(GetPrivateProfileText(large, "Cams", "Name1", "", 256), "A,B");
    std::filesystem::resize_file(large, MaxIniFileBytes + 1);
    EXPECT_EQ(GetPrivateProfileText(large, "Cams", "Name1", "none", 256), "none");
    std::filesystem::remove_all(folder);
}
