// Whole DWG files: the load and the save run their section steps in file order and name the
// step that failed.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dwg/dwgfile/dwg_file_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using dwg::CDwgDatabase;
using dwg_test::CorpusDir;

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(LoadDwg, ADrawingLoadsWithItsFolder) {
    const std::string path = (CorpusDir / "r14_v.dwg").string();
    CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(path), 0);
    EXPECT_EQ(database.errorText, "");
    EXPECT_EQ(database.folder, CorpusDir.string() + "/");
    EXPECT_EQ(database.versionText, "AC1014");
    EXPECT_GT(database.GetObjectCount(), 0);
}

// A file cut after a step ends with that step's error text.
TEST(LoadDwg, EachFailingStepLeavesItsText) {
    const auto original = dwg_test::FileBytes((CorpusDir / "r14_v.dwg").string());
    CDwgDatabase intact;
    ASSERT_EQ(intact.LoadDwg((CorpusDir / "r14_v.dwg").string()), 0);
    const std::string path = dwg_test::TestFilePath("cut.dwg");
    struct Case {
        size_t keep;
        std::string_view text;
    };
    auto notVersion = original;
    notVersion[5] = '8';
    const std::vector<Case> cases = {
        {20, dwg::DwgErrorLoadFileHeader},
        {static_cast<size_t>(intact.locatorSeeker[dwg::DwgLocatorHeader]) + 40,
         dwg::DwgErrorLoadHeader},
        {static_cast<size_t>(intact.locatorSeeker[dwg::DwgLocatorObjectMap]) + 10,
         dwg::DwgErrorLoadObjects},
    };
    for (const Case& c : cases) {
        WriteFile(path, std::vector<uint8_t>(original.begin(),
                                             original.begin() + static_cast<long>(c.keep)));
        CDwgDatabase database;
        EXPECT_EQ(database.LoadDwg(path), -1) << c.keep;
        EXPECT_EQ(database.errorText, c.text) << c.keep;
        EXPECT_EQ(database.folder, "") << "the folder is set by a load that succeeded";
    }
    WriteFile(path, notVersion);
    CDwgDatabase database;
    EXPECT_EQ(database.LoadDwg(path), -1);
    EXPECT_EQ(database.errorText, dwg::DwgErrorNotVersion);
    std::filesystem::remove(path);
}

TEST(LoadDwg, AFileThatCannotBeOpenedFailsWithoutText) {
    CDwgDatabase database;
    EXPECT_EQ(database.LoadDwg(dwg_test::TestFilePath("missing.dwg")), -1);
    EXPECT_EQ(database.errorText, "");
}

// The read system calls the process has made so far, as the kernel counts them.
int64_t ReadSystemCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value) {
        if (key == "syscr:") {
            return value;
        }
    }
    return -1;
}

// The file comes into memory at once: a small and a large drawing cost the same few reads, not
// a few for every record.
TEST(LoadDwg, ReadsTheFileWithAFixedNumberOfSystemCalls) {
    if (ReadSystemCalls() < 0) {
        GTEST_SKIP() << "the kernel does not count read calls here";
    }
    for (const char* name : {"r14_v.dwg", "example_2000.dwg"}) {
        CDwgDatabase database;
        const int64_t before = ReadSystemCalls();
        ASSERT_EQ(database.LoadDwg((CorpusDir / name).string()), 0) << name;
        const int64_t calls = ReadSystemCalls() - before;
        EXPECT_GT(database.GetObjectCount(), 0) << name;
        // Two for the file, the rest for reading the count itself.
        EXPECT_LE(calls, 6) << name;
    }
}

TEST(LoadDwg, AnEmptyFileFailsAtTheFileHeader) {
    const std::string path = dwg_test::TestFilePath("empty.dwg");
    WriteFile(path, {});
    CDwgDatabase database;
    EXPECT_EQ(database.LoadDwg(path), -1);
    EXPECT_EQ(database.errorText, dwg::DwgErrorLoadFileHeader);
    std::filesystem::remove(path);
}

int CancelAtOnce(void*, int, int, int* cancel) {
    *cancel = 1;
    return 1;
}

// The load asks every 21st tick; the objects tick once each, so a cancel comes among them.
TEST(LoadDwg, ACancelReturnsMinusTwo) {
    CDwgDatabase database;
    database.progressCallback = CancelAtOnce;
    EXPECT_EQ(database.LoadDwg((CorpusDir / "r14_v.dwg").string()), -2);
    EXPECT_EQ(database.progressInterval, 20);
}

TEST(SaveDwg, AnEmptyDrawingSavesAndLoadsBack) {
    for (int version : {0, 1, 2}) {
        const std::string path = dwg_test::TestFilePath("empty.dwg");
        CDwgDatabase saved;
        ASSERT_EQ(saved.SaveDwg(path, version), 0) << saved.errorText;
        EXPECT_EQ(saved.errorText, "");
        CDwgDatabase loaded;
        EXPECT_EQ(loaded.LoadDwg(path), 0) << version << " " << loaded.errorText;
        EXPECT_EQ(loaded.GetObjectCount(), 0);
        EXPECT_EQ(loaded.locatorSeeker, saved.locatorSeeker) << "the header was written again";
        std::filesystem::remove(path);
    }
}

TEST(SaveDwg, AFileThatCannotBeCreatedFailsWithoutText) {
    CDwgDatabase database;
    EXPECT_EQ(database.SaveDwg(testing::TempDir() + "no/such/folder/out.dwg", 2), -1);
    EXPECT_EQ(database.errorText, "");
    EXPECT_EQ(database.SaveDwg(dwg_test::TestFilePath("v.dwg"), 3), -1);
}

} // namespace
