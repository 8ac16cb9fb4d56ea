#include "engine/files/save_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/settings/shell_texts.h"
#include "platform/held_copy.h"
#include "tests/support/killed_rewrite.h"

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

// A stray copy under the name a killed save keeps the old contents by is never written over the
// file; the message names the file and the copy.
TEST_F(SaveChecksTest, AStrayCopyBesideTheFileIsToldAndLeftAlone) {
    const fs::path target = m_folder / "plan.dxf";
    std::ofstream(target) << "the newest drawing";
    std::ofstream(platform::HeldCopyPath(target)) << "an older drawing";
    EXPECT_EQ(SettleInterruptedSave(target),
              settings::FormatShellText(settings::HeldCopyLeftText, target.string()) + "\n" +
                  platform::HeldCopyPath(target).string());
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the newest drawing");
    EXPECT_TRUE(fs::exists(platform::HeldCopyPath(target)));
    fs::remove(platform::HeldCopyPath(target));
    EXPECT_EQ(SettleInterruptedSave(target), "");
}

// A save killed while a stray copy held that name keeps its copy under a name of its own; once the
// file is written since, neither copy is put back, and the message names both.
TEST_F(SaveChecksTest, EveryCopyLeftBesideTheFileIsNamed) {
    const fs::path target = m_folder / "plan.dxf";
    const fs::path stray = platform::HeldCopyPath(target);
    std::ofstream(target) << "the first drawing";
    fs::create_hard_link(target, m_folder / "second.dxf");
    std::ofstream(stray) << "an older drawing";
    ASSERT_TRUE(test_support::KillRewriteAt(target, std::string(6000, 'k'),
                                            test_support::KillPoint::HalfWritten));
    std::ofstream(target, std::ios::trunc) << "the newest drawing";
    std::vector<fs::path> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) {
        if (entry.path().filename().string().starts_with(stray.filename().string() + ".")) {
            kept.push_back(entry.path());
        }
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(SettleInterruptedSave(target),
              settings::FormatShellText(settings::HeldCopyLeftText, target.string()) + "\n" +
                  stray.string() + "\n" + kept[0].string());
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the newest drawing");
    EXPECT_TRUE(fs::exists(stray));
    EXPECT_TRUE(fs::exists(kept[0]));
}

// The old contents that go back over a file a killed save left half-written are told of, whichever
// of the file's names the open or save that puts them back goes through.
TEST_F(SaveChecksTest, TheUserIsToldWhenTheOldContentsGoBack) {
    const fs::path target = m_folder / "plan.dxf";
    const fs::path second = m_folder / "second.dxf";
    for (const fs::path& through : {target, second}) {
        SCOPED_TRACE(through.string());
        std::ofstream(target, std::ios::trunc) << "the first drawing";
        if (!fs::exists(second)) {
            fs::create_hard_link(target, second);
        }
        ASSERT_TRUE(test_support::KillRewriteAt(target, std::string(6000, 'k'),
                                                test_support::KillPoint::HalfWritten));
        EXPECT_EQ(SettleInterruptedSave(through),
                  settings::FormatShellText(settings::HeldCopyRestoredText, through.string()));
        std::ifstream in(second);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the first drawing");
        EXPECT_EQ(SettleInterruptedSave(through), "");
    }
}

// However many copies are left alone beside a file, the message names ten of them and counts the
// rest. Each copy here is a killed save's that another program wrote the file after.
TEST_F(SaveChecksTest, AMessageNamesTenCopiesAndCountsTheRest) {
    const fs::path target = m_folder / "plan.dxf";
    std::ofstream(target) << "the first drawing";
    fs::create_hard_link(target, m_folder / "second.dxf");
    for (int copy = 0; copy < 12; ++copy) {
        ASSERT_TRUE(test_support::KillRewriteAt(target, std::string(6000, 'k'),
                                                test_support::KillPoint::CopyKept));
        test_support::WriteInPlaceLater(target, "drawing " + std::to_string(copy));
    }
    const std::string message = SettleInterruptedSave(target);
    const std::string head = settings::FormatShellText(settings::HeldCopyLeftText, target.string());
    ASSERT_TRUE(message.starts_with(head)) << message;
    std::vector<std::string> lines;
    std::istringstream rest(message.substr(head.size()));
    for (std::string line; std::getline(rest, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    ASSERT_EQ(lines.size(), 11u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_TRUE(lines[i].starts_with(platform::HeldCopyPath(target).string())) << lines[i];
    }
    EXPECT_EQ(lines[10], settings::FormatShellText(settings::HeldCopiesNotNamedText, "2"));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "drawing 11");
}

// A name beside the file that cannot be looked at (one too long for the file system) is no copy
// left alone, and nothing is told.
TEST_F(SaveChecksTest, ANameThatCannotBeLookedAtIsNoCopyLeftAlone) {
    const fs::path target = m_folder / (std::string(250, 'p') + ".dxf");
    std::ofstream(target) << "the drawing";
    EXPECT_EQ(SettleInterruptedSave(target), "");
}

} // namespace
} // namespace files
