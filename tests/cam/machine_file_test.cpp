#include "cam/machine_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace cam {
namespace {

namespace fs = std::filesystem;

// A machine file written for one test, removed afterwards.
class MachineFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path =
            fs::path(::testing::TempDir()) /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".PCT");
    }
    void TearDown() override { fs::remove(m_path); }

    const fs::path& Write(const std::string& text) {
        std::ofstream(m_path, std::ios::binary) << text;
        return m_path;
    }

    fs::path m_path;
};

TEST(MachineFile, UnescapeResolvesTheEscapesOfCTexts) {
    struct Case {
        std::string source;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\\x41", "A"},
        {"\\101", "A"},
        {"\\x4", "\x04"},
        {"\\q", "q"},
        {"a\\nb\\r\\t\\a\\b\\f\\v", "a\nb\r\t\a\b\f\v"},
        {"\\\"\\'\\?\\\\", "\"'?\\"},
        {"\\x4Zc", "\x04"
                   "c"},  // the value stops at Z; both characters are consumed
        {"\\x414", "A4"}, // only two digits are taken
        {"\\1019", "A9"}, // at most three octal digits
        {"\\18", "\x01"
                 "8"},     // an octal run ends at a digit above 7
        {"\\777", "\xFF"}, // the byte keeps the low eight bits
        {"end\\", "end"},  // a backslash at the end ends the text
        {"end\\x", "end"}, // and so does backslash, x
        {"ab\\0cd", "ab"}, // an escaped zero byte ends the text
        {"ab\\x00cd", "ab"},
        {"\\xG1z", ""}, // no digit: value 0, which ends the text
        {std::string("ab\0cd", 5), "ab"},
        {"\x95\\n", "\x95\\n"}, // 0x5C as a trail byte starts no escape
        {"\xE0\\", "\xE0\\"},
        {"\\\x95\\x", "\x95\\x"}, // a double-byte character after a backslash stays whole
        {"\x81", "\x81"},         // a lead byte at the end stays
        {"%%\\n", "%%\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnescapeTemplate(c.source), c.expected) << c.source;
    }
}

TEST(MachineFile, SplitTakesTheKeyBeforeTheFirstComma) {
    struct Case {
        std::string entry;
        bool ok;
        std::string key;
        std::string model;
    };
    const Case cases[] = {
        {"KEY,Model,X", true, "KEY", "Model,X"},
        {"PREVIEW   ,PNZ-630", true, "PREVIEW   ", "PNZ-630"},
        {" A , B ", true, " A ", " B "},
        {"", false, "", ""},
        {"NoComma", false, "", ""},
        {",Model", false, "", ""},
        {"KEY,", false, "", ""},
        {std::string(255, 'K') + ",M", false, "", ""}, // the comma lies beyond 255 characters
    };
    for (const Case& c : cases) {
        std::string key = "untouched";
        std::string model = "untouched";
        EXPECT_EQ(SplitMachineEntry(&key, &model, c.entry), c.ok) << c.entry;
        EXPECT_EQ(key, c.ok ? c.key : "untouched") << c.entry;
        EXPECT_EQ(model, c.ok ? c.model : "untouched") << c.entry;
    }
    std::string model;
    EXPECT_TRUE(SplitMachineEntry(nullptr, &model, "K,M"));
    EXPECT_EQ(model, "M");
    EXPECT_TRUE(SplitMachineEntry(nullptr, nullptr, "K,M"));
}

TEST_F(MachineFileTest, EntriesAreReadUntilTheFirstMissingOne) {
    const fs::path& file = Write("[Cams]\r\nName1=A,Alpha\r\nName2=Broken\r\nName3=C,Gamma\r\n"
                                 "Name5=E,Epsilon\r\n");
    std::string entry;
    EXPECT_TRUE(ReadMachineEntry(file, MachineListSection, 1, entry, 256));
    EXPECT_EQ(entry, "A,Alpha");
    EXPECT_TRUE(ReadMachineEntry(file, MachineListSection, 3, entry, 4));
    EXPECT_EQ(entry, "C,G");
    EXPECT_FALSE(ReadMachineEntry(file, MachineListSection, 4, entry, 256));
    EXPECT_EQ(ListMachineModels(file), (std::vector<std::string>{"Alpha", "Gamma"}));
}

TEST_F(MachineFileTest, WithoutTheFirstEntryTheListIsEmpty) {
    EXPECT_TRUE(ListMachineModels(Write("[Cams]\r\nName2=B,Beta\r\n")).empty());
    EXPECT_TRUE(ListMachineModels(m_path / "missing.PCT").empty());
}

TEST_F(MachineFileTest, PreviewEntryIsBuiltInAndKeepsItsBlanks) {
    std::string entry;
    ASSERT_TRUE(ReadMachineEntry(m_path / "missing.PCT", MachineListSection, PreviewMachineIndex,
                                 entry, 256));
    EXPECT_EQ(entry, "PREVIEW   ,PNZ-630");
    std::string key;
    ASSERT_TRUE(SplitMachineEntry(&key, nullptr, entry));
    EXPECT_EQ(MachineSectionName(key), "CamCommand.PREVIEW   ");
}

TEST_F(MachineFileTest, LoadsTemplatesAndNumbers) {
    const fs::path& file = Write("[CamCommand.M1]\r\n"
                                 "Init1Com=G90\\nG00Z%.3lf\\n\r\n"
                                 "PenUpCom=G00X%.3lfY%.3lf\\n\r\n"
                                 "PenDownCom=G01X%.3lfY%.3lf\\n\r\n"
                                 "PenChange=!PZ%.0lf,%.0lf;\r\n"
                                 "ToolChange3=T%dS%.0lf\r\n"
                                 "Style2=LT2;\r\n"
                                 "PenSpeed=VS%d;\r\n"
                                 "PenSpeedMin=12\r\n"
                                 "PenSpeedMax=70000\r\n"
                                 "PenSpeedBai=1.5\r\n"
                                 "comtype=65538\r\n"
                                 "Window=0,0,40000,40000,400,400\r\n"
                                 "PAng=5\r\n"
                                 "Atc=1.9\r\n"
                                 "SpinRpm=8000.5\r\n"
                                 "Tani=-1\r\n"
                                 "PaperCom=PAPER_TOO_LONG\r\n");
    MachineCommandSet set;
    ASSERT_TRUE(LoadMachineCommands(file, "M1,Model One", set));
    EXPECT_EQ(set.model, "Model One");
    EXPECT_EQ(set.init1Com, "G90\nG00Z%.3lf\n");
    EXPECT_EQ(set.penUpCom, "G00X%.3lfY%.3lf\n");
    EXPECT_EQ(set.toolChange[3], "T%dS%.0lf");
    EXPECT_EQ(set.toolChange[0], "");
    EXPECT_EQ(set.style[2], "LT2;");
    EXPECT_EQ(set.penSpeedMin, 12);
    EXPECT_EQ(set.penSpeedMax, 70000);
    EXPECT_EQ(set.penSpeedBai, 1.5);
    EXPECT_EQ(set.comtype, 2); // the low 16 bits
    EXPECT_EQ(set.Dialect(), MachineDialect::Plotter);
    EXPECT_EQ((set.window[2] - set.window[0]) / set.window[4], 100);
    EXPECT_EQ((set.window[3] - set.window[1]) / set.window[5], 100);
    EXPECT_EQ(set.pAng, 5);
    EXPECT_EQ(set.atc, 1);
    EXPECT_EQ(set.spinRpm, 8000.5);
    EXPECT_EQ(set.tani, -1);
    EXPECT_EQ(set.paperCom, "PAPER_TOO");
    EXPECT_EQ(set.zSpeed, "");
    EXPECT_EQ(set.zSpeedMax, 0);
}

TEST_F(MachineFileTest, MissingNumbersOfTheWindowCountAsZero) {
    const fs::path& file = Write("[CamCommand.W]\r\nWindow=1,2,3\r\n");
    MachineCommandSet set;
    ASSERT_TRUE(LoadMachineCommands(file, "W,Win", set));
    EXPECT_EQ(set.window, (std::array<double, 6>{1, 2, 3, 0, 0, 0}));
}

TEST_F(MachineFileTest, LongTemplatesAreCutToTheirSlot) {
    const std::string longText(300, 'A');
    const fs::path& file = Write("[CamCommand.L]\r\nEndCom=" + longText + "\r\n");
    MachineCommandSet set;
    ASSERT_TRUE(LoadMachineCommands(file, "L,Long", set));
    EXPECT_EQ(set.endCom, std::string(127, 'A'));
}

TEST_F(MachineFileTest, MissingFileOrSectionGivesAnEmptyMachine) {
    MachineCommandSet set;
    set.penUpCom = "old";
    ASSERT_TRUE(LoadMachineCommands(m_path / "missing.PCT", "X,Nothing", set));
    EXPECT_EQ(set.model, "Nothing");
    EXPECT_EQ(set.penUpCom, "");
    EXPECT_EQ(set.window, (std::array<double, 6>{}));
    EXPECT_FALSE(LoadMachineCommands(m_path / "missing.PCT", "NoComma", set));
}

TEST_F(MachineFileTest, TemplatesThatCannotTakeTheirValuesRefuseTheMachine) {
    struct Case {
        const char* section; // the lines of the machine's section
        const char* key;     // the key the refusal names
    };
    const Case cases[] = {
        {"PenUpCom=PU%s,%s;", "PenUpCom"},
        {"PenDownCom=PD%lf,%lf;%n", "PenDownCom"},
        {"PenSpeed=VS%lf;", "PenSpeed"},
        {"ZSpeed=VZ%*d;", "ZSpeed"},
        {"PenChange=!PZ%.0lf,%.0lf,%.0lf;", "PenChange"},
        {"Style4=LT%d;", "Style4"},
        {"EndCom=%.3lf", "EndCom"},
        {"ToolChange7=T%lf", "ToolChange7"},
        // NC dialect 2: the rapid move gets the height first, then x and y.
        {"comtype=4\r\nPenUpCom=G00Z%.3lfX%.3lfY%.3lfF%d", "PenUpCom"},
        {"comtype=4\r\nPenChange=G01Z%.3lf,%.3lf", "PenChange"},
        {"comtype=4\r\nPenUpComsub2=M05%d", "PenUpComsub2"},
        // Tool changer 1 fills "M" templates with tool, tool, spindle speed.
        {"comtype=3\r\nAtc=1\r\nToolChange2=M06T%dH%dS%d", "ToolChange2"},
        {"comtype=3\r\nCircleCom2=G02X%.3lfY%.3lfI%.3lfJ%.3lfK%.3lf", "CircleCom2"},
        {"comtype=0\r\nCircleCom1=AA%.0lf,%.0lf,%.3lf,%.3lf,%.3lf,%.3lf;", "CircleCom1"},
    };
    for (const Case& c : cases) {
        const fs::path& file = Write(std::string("[CamCommand.BAD]\r\n") + c.section + "\r\n");
        MachineCommandSet set;
        set.model = "before";
        MachineLoadError error;
        EXPECT_FALSE(LoadMachineCommands(file, "BAD,Bad Model", set, &error)) << c.section;
        EXPECT_EQ(set.model, "before");
        EXPECT_EQ(error.model, "Bad Model");
        EXPECT_EQ(error.key, c.key) << c.section;
        EXPECT_NE(error.Message().find("Bad Model"), std::string::npos);
        EXPECT_NE(error.Message().find(c.key), std::string::npos);
    }
}

TEST_F(MachineFileTest, TemplatesAreCheckedAgainstTheirDialect) {
    struct Case {
        const char* section;
    };
    const Case cases[] = {
        // Two-value rapid move of the plotter dialect and of NC machines with PenSyousai 2.
        {"comtype=1\r\nPenUpCom=PU%.0lf,%.0lf;"},
        {"comtype=3\r\nPenSyousai=2\r\nPenUpCom=G00X%.3lfY%.3lf"},
        // Unused in the plotter dialect, so not checked there.
        {"comtype=0\r\nPenZPosCom=%s\r\nCircleCom2=%s\r\nPenUpComsub2=%d"},
        // Templates that no command fills are never checked.
        {"CircleCom=%s\r\nPaperCom=%n\r\nPenDownCom3D=%s"},
        // Tool changes without "M" take tool and speed; with Atc not 1 "M" takes tool, speed, tool.
        {"comtype=3\r\nToolChange1=T%02dS%.0lf\r\nToolChange2=M06T%dS%.0lfH%d"},
        {"comtype=3\r\nAtc=1\r\nToolChange2=M06T%dH%dS%.0lf"},
        // Fewer conversions than values are fine.
        {"comtype=4\r\nPenUpCom=G00\r\nInit2Com=M03"},
        {"EndComsub2=%%\r\nStyle0=100%%"},
    };
    for (const Case& c : cases) {
        const fs::path& file = Write(std::string("[CamCommand.OK]\r\n") + c.section + "\r\n");
        MachineCommandSet set;
        MachineLoadError error;
        EXPECT_TRUE(LoadMachineCommands(file, "OK,Fine", set, &error))
            << c.section << ": " << error.Message();
    }
}

} // namespace
// A machine file that cannot be read is named as such, not taken for a list without machines.
TEST_F(MachineFileTest, AnUnreadableMachineFileIsToldApartFromAnEmptyList) {
    EXPECT_EQ(CheckMachineFileReadable(Write("[Cams]\r\n")), std::nullopt);
    fs::remove(m_path);
    ASSERT_EQ(mkfifo(m_path.c_str(), 0600), 0);
    for (const fs::path& path :
         {m_path, m_path.parent_path() / "missing.PCT", m_path.parent_path()}) {
        const std::optional<std::string> reason = CheckMachineFileReadable(path);
        ASSERT_TRUE(reason) << path;
        EXPECT_EQ(*reason, "The machine file \"" + path.string() + "\" cannot be read.");
    }
}

} // namespace cam
