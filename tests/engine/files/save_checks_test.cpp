#include "engine/files/save_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "engine/settings/shell_texts.h"
#include "tests/support/other_user.h"

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr uid_t SavingUser = test_support::UnprivilegedUser;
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
    return test_support::TextAsUser(SavingUser, [&] {
               const std::optional<SaveRefusal> refusal = RefuseSaveTarget(target);
               return refusal ? refusal->message : std::string();
           }).value_or("child failed");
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
