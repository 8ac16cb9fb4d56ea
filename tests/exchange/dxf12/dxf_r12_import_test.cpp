// Files written by ezdxf with known values, read into a drawing: the checked-in ones, and one
// made afresh by ezdxf in this run.

#include "exchange/dxf12/dxf_r12_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/exchange/dxf12/dxf_import_test_support.h"
#include "tests/support/test_paths.h"

extern char** environ;

namespace exchange {
namespace {

using testing::DxfImportTest;

const std::string DataFolder = (test_support::TestDataFolder() + "/exchange/dxf12/");

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Layers of the R12 file: 0 "0" (colour 7), 1 "Defpoints", 2 "OUTLINE" (3, DASHED),
// 3 "HOLES" (5, CENTER), 4 "NOTES" (1), 5 "DOTS" (14, DOTTED), 6 "CHAIN" (2, PHANTOM).
// Line types: DASHED 1 (pattern 10), DOTTED 4 (10), LONGDASH 5 (10), CENTER 6 (20),
// PHANTOM 7 (20).
const std::vector<std::string> R12Elements = {
    "line pen=3 layer=2 lt=1 pitch=10 (0,0)-(100,50)",
    "sep",
    "aux pen=1 layer=0 lt=0 pitch=0 (10,10)-(20,10)",
    "sep",
    "line pen=5 layer=0 lt=5 pitch=10 (1,1)-(2,3)",
    "sep",
    "line pen=12 layer=5 lt=4 pitch=10 (0,0)-(0,9)",
    "sep",
    "arc pen=5 layer=3 lt=6 pitch=20 c=(50,50) r=(20,20) start=0 sweep=360 rot=0",
    "sep",
    "arc pen=2 layer=6 lt=7 pitch=20 c=(120,40) r=(15,15) start=350 sweep=20 rot=0",
    "sep",
    // In the mirrored plane: the arc from 0 to 90 degrees about (30, 40) runs clockwise about
    // (-30, 40) from 180 to 90 degrees.
    "arc pen=7 layer=0 lt=0 pitch=0 c=(-30,40) r=(10,10) start=180 sweep=-90 rot=0",
    "sep",
    "arc pen=7 layer=0 lt=0 pitch=0 c=(-5,5) r=(2,2) start=180 sweep=-360 rot=0",
    "sep",
    "line pen=7 layer=0 lt=0 pitch=0 (7.25,-3.5)-(7.25,-3.5)",
    "sep",
    "line pen=7 layer=0 lt=0 pitch=0 (0,0)-(10,0)",
    "line pen=7 layer=0 lt=0 pitch=0 (10,0)-(10,10)",
    "line pen=7 layer=0 lt=0 pitch=0 (10,10)-(0,10)",
    "line pen=7 layer=0 lt=0 pitch=0 (0,10)-(0,0)",
    "sep",
    // A trace whose third corner is its first closes without an edge, and so without separator.
    "line pen=7 layer=0 lt=0 pitch=0 (0,0)-(4,0)",
    "line pen=7 layer=0 lt=0 pitch=0 (4,0)-(0,0)",
    "text pen=1 layer=4 flags=0 (200,100) w=3.5 h=3.5 sp=0 dir=0 slant=0 \"Ｈｉ\"",
    "sep",
    "text pen=7 layer=0 flags=0 (48,59) w=2 h=2 sp=0 dir=0 slant=0 \"ＡＢ\"",
    "sep",
    "text pen=7 layer=0 flags=0 (80,28) w=2 h=2 sp=0 dir=90 slant=0 \"Ｃ\"",
    "sep",
    "text pen=7 layer=0 flags=0 (8,8) w=4 h=4 sp=0 dir=0 slant=0 \"Ｍ\"",
    "sep",
    "text pen=7 layer=0 flags=1 (97.5,100) w=5 h=5 sp=0 dir=0 slant=0 \"Ｖ\"",
    "sep",
    "text pen=7 layer=0 flags=0 (0,20) w=2 h=2 sp=0 dir=0 slant=0 \"φ１０\"",
    "sep",
    "text pen=7 layer=0 flags=0 (0,30) w=2 h=2 sp=0 dir=0 slant=0 \"寸法\"",
    "sep",
    "text pen=7 layer=0 flags=0 (-20,30) w=2 h=2 sp=0 dir=180 slant=0 \"Ｒ\"",
    "sep",
    "text pen=7 layer=0 flags=0 (5,6) w=2.5 h=2.5 sp=0 dir=0 slant=0 \"ＴＡＧ１\"",
    "sep",
    // The INSERT places its block's line; the attribute after it is a text of its own.
    "line pen=7 layer=0 lt=0 pitch=0 (297,200)-(303,200)",
    "sep",
    "text pen=7 layer=0 flags=0 (300,200) w=2 h=2 sp=0 dir=0 slant=0 \"ＶＡＬ\"",
    "sep",
    "line pen=7 layer=0 lt=0 pitch=0 (0,0)-(10,5)",
    "line pen=7 layer=0 lt=0 pitch=0 (10,5)-(20,0)",
    "sep",
};

const std::vector<std::string> R2000Elements = {
    "arc pen=7 layer=0 lt=0 pitch=0 c=(10,20) r=(30,15) start=0 sweep=360 rot=0",
    "sep",
    "arc pen=7 layer=0 lt=0 pitch=0 c=(0,0) r=(10,4) start=270 sweep=180 rot=90",
    "sep",
    "arc pen=7 layer=0 lt=0 pitch=0 c=(5,5) r=(10,5) start=0 sweep=-90 rot=0",
    "sep",
    // The construction line is cut to the A3 paper; the ray runs on.
    "line pen=7 layer=0 lt=0 pitch=0 (0,0)-(0,297)",
    "sep",
    "line pen=7 layer=0 lt=0 pitch=0 (10,10)-(0,10)",
    "sep",
    "line pen=7 layer=0 lt=0 pitch=0 (1,2)-(3,4)",
    "sep",
};

class DxfR12ImportTest : public DxfImportTest {
protected:
    void ExpectImport(const std::string& path, const std::vector<std::string>& expected) {
        ASSERT_EQ(Import(ReadFile(path)), DxfReadDone) << path;
        EXPECT_EQ(Imported(), expected) << path;
    }

    // Runs a fixture script of the data folder with the installed ezdxf, writing into folder.
    static bool WriteWithEzdxf(const std::string& scriptName, std::string folder) {
        std::string script = DataFolder + scriptName;
        std::vector<char*> argv = {const_cast<char*>("/usr/bin/python3"), script.data(),
                                   folder.data(), nullptr};
        pid_t pid = 0;
        int status = 0;
        return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
               waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_F(DxfR12ImportTest, ReadsTheEntitiesOfAnR12FileWithTheirLayersAndLineTypes) {
    ExpectImport(DataFolder + "dxf_import_r12.dxf", R12Elements);
}

TEST_F(DxfR12ImportTest, ReadsEllipsesAndInfiniteLinesOfAnR2000File) {
    ExpectImport(DataFolder + "dxf_import_r2000.dxf", R2000Elements);
}

// The installed ezdxf writes the files afresh; the reader must read what it writes today.
TEST_F(DxfR12ImportTest, ReadsFilesThatEzdxfWritesNow) {
    const std::string folder = m_folder.Path().string();
    ASSERT_TRUE(WriteWithEzdxf("make_dxf_import.py", folder)) << "ezdxf could not write";

    ExpectImport(folder + "/dxf_import_r12.dxf", R12Elements);
    ExpectImport(folder + "/dxf_import_r2000.dxf", R2000Elements);
}

// R12 files hold single-byte text: ezdxf writes every other character as a "\\U+XXXX" escape,
// which comes back as the drawing's Shift-JIS character, or the full-width question mark.
TEST_F(DxfR12ImportTest, TextsWrittenWithUnicodeEscapesKeepTheirCharacters) {
    const std::string folder = m_folder.Path().string();
    ASSERT_TRUE(WriteWithEzdxf("make_dxf_japanese_text.py", folder)) << "ezdxf could not write";
    const std::string file = ReadFile(folder + "/dxf_japanese_text_r12.dxf");
    ASSERT_NE(file.find("\\U+"), std::string::npos) << "ezdxf no longer escapes";

    DxfReadOptions narrow;
    narrow.keepSingleByte = true;
    ASSERT_EQ(Import(file, narrow), DxfReadDone);
    std::string texts;
    for (const std::string& line : Imported()) {
        texts += line.starts_with("text ") ? line.substr(line.find('"')) : "";
    }
    EXPECT_EQ(texts, "\"図面A\"\"かなカナ\"\"x？y\"");
}

} // namespace
} // namespace exchange
