#include "engine/files/save_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>

#include "engine/settings/shell_texts.h"

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr uid_t SavingUser = 65534;
constexpr uid_t OtherUser = 65533;

class SaveChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Outside the test's own folder, which other users may not enter.
        std::string folder = "/tmp/save_checks_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        // A folder everyone may write, where another user's file can be replaced by renaming.
        fs::permissions(m_folder, fs::perms::all);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

// The refusal's message as the saving user (root stands for them as the user nobody, so that
// permissions count) gets it; empty when the target is accepted.
std::string RefusalAsSavingUser(const fs::path& target) {
    std::array<int, 2> channel{};
    if (pipe(channel.data()) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (geteuid() == 0 && (setresgid(SavingUser, SavingUser, SavingUser) != 0 ||
                               setresuid(SavingUser, SavingUser, SavingUser) != 0)) {
            _exit(1);
        }
        const std::optional<SaveRefusal> refusal = RefuseSaveTarget(target);
        const std::string message = refusal ? refusal->message : std::string();
        _exit(write(channel[1], message.data(), message.size()) ==
                      static_cast<ssize_t>(message.size())
                  ? 0
                  : 1);
    }
    close(channel[1]);
    std::string message;
    char buffer[4096];
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<size_t>(count));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? message : "child failed";
}

// One check serves every save road: a name with a line break is refused as a name, a file the
// saving user may not write is refused even where the folder would let it be replaced, and a
// file of another user that everyone may write is taken, as is a new name.
TEST_F(SaveChecksTest, TargetsAreRefusedForTheirNameAndTheirOwner) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* name;
        int owner; // -1: no file
        fs::perms mode;
        int messageId; // 0: accepted
    };
    const Case cases[] = {
        {"own.vkt", static_cast<int>(SavingUser), fs::perms(0644), 0},
        {"theirs.vkt", static_cast<int>(OtherUser), fs::perms(0644), settings::ReadOnlyTargetText},
        {"theirs.dxf", static_cast<int>(OtherUser), fs::perms(0444), settings::ReadOnlyTargetText},
        {"open.vkt", static_cast<int>(OtherUser), fs::perms(0666), 0},
        {"new.vkt", -1, fs::perms::none, 0},
        {"two\nlines.vkt", -1, fs::perms::none, settings::SaveNameLineBreakText},
        {"return\r.dxf", -1, fs::perms::none, settings::SaveNameLineBreakText},
        {"own\nfile.vkt", static_cast<int>(SavingUser), fs::perms(0644),
         settings::SaveNameLineBreakText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = m_folder / c.name;
        if (c.owner >= 0) {
            if (!root) {
                continue; // only root can give a file to another user
            }
            std::ofstream(target) << "theirs";
            ASSERT_EQ(chown(target.c_str(), static_cast<uid_t>(c.owner), OtherUser), 0);
            fs::permissions(target, c.mode);
        }
        const std::string expected = c.messageId == 0 ? std::string()
                                     : c.messageId == settings::ReadOnlyTargetText
                                         ? settings::FormatShellText(c.messageId, target.string())
                                         : std::string(settings::ShellText(c.messageId));
        EXPECT_EQ(RefusalAsSavingUser(target), expected);
    }
}

} // namespace
} // namespace files
