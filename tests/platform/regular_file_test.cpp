#include "platform/regular_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file_replacement.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class RegularFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "regular_file_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        ASSERT_TRUE(ReplaceFileContents(m_folder / "plain", "text", FileAccess::Private));
        ASSERT_EQ(mkfifo((m_folder / "pipe").c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", m_folder / "zero");
        fs::create_symlink(m_folder / "plain", m_folder / "link");
        fs::create_directory(m_folder / "folder");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

// A pipe nobody writes to would hold a plain open for ever, and a link to an endless device
// would be read for ever: both are refused at once, as are folders; a link to a regular file is
// read.
TEST_F(RegularFileTest, OnlyRegularFilesAreOpenedAndNothingWaits) {
    const struct {
        const char* name;
        bool opened;
    } cases[] = {
        {"plain", true}, {"link", true},    {"pipe", false},
        {"zero", false}, {"folder", false}, {"missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = m_folder / c.name;
        const int fd = OpenRegularFile(path);
        EXPECT_EQ(fd >= 0, c.opened);
        if (fd >= 0) {
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads block as usual";
            close(fd);
        }
        std::FILE* stream = OpenRegularFileStream(path);
        EXPECT_EQ(stream != nullptr, c.opened);
        if (stream != nullptr) {
            std::fclose(stream);
        }
        EXPECT_EQ(ReadSmallFile(path, 100).status == FileReadStatus::Ok, c.opened);
    }
}

} // namespace
} // namespace platform
