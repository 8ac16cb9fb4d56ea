/*
 * DeleteDrawingCommand runs here on real files in a temporary folder, with a fake host in place of
 * the dialogs. The host answers from m_choice and m_yes and records captions, questions, error
 * codes and ended commands. A test puts down a drawing and its companion files, sets the answers,
 * runs the command and then checks the return value, the records and which files are left.
 * m_dataLoad carries the start folder into the command and the chosen folder out of it.
 */
#include "engine/files/delete_drawing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/files/document_lock.h"
#include "engine/model/drawing_state.h"

namespace files {
namespace {

namespace fs = std::filesystem;

class FakeDeleteHost : public DeleteDrawingHost {
public:
    std::optional<std::string> ChooseDrawing(const std::string& caption,
                                             const std::string& folder) override {
        m_caption = caption;
        m_startFolder = folder;
        return m_choice;
    }
    bool AskDelete(const std::string& text, const std::string& caption) override {
        m_question = text;
        m_questionCaption = caption;
        return m_yes;
    }
    void ShowErrorCode(int code) override { m_errors.push_back(code); }
    void EndCommand() override { ++m_ends; }

    // Empty means the file dialog was cancelled.
    std::optional<std::string> m_choice;
    bool m_yes = true;
    std::string m_caption, m_startFolder, m_question, m_questionCaption;
    // Codes pile up over the commands of one test.
    std::vector<int> m_errors;
    int m_ends = 0;
};

class DeleteDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "delete_drawing_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_dataLoad = "/start";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The temporary stream closes at the end of its statement, so the file is complete when the
    // path is returned.
    std::string Put(const std::string& name) {
        std::ofstream(m_folder / name) << name;
        return (m_folder / name).string();
    }
    bool Exists(const std::string& name) { return fs::exists(m_folder / name); }

    fs::path m_folder;
    std::string m_dataLoad;
    FakeDeleteHost m_host;
};

TEST_F(DeleteDrawingTest, DeletesTheDrawingAndItsMemoButNotItsCamSettings) {
    m_host.m_choice = Put("plan.vkt");
    Put("plan.mkt");
    Put("plan.ZMS");
    // Same kind of file, other base name: it must stay.
    Put("other.MKT");
    EXPECT_EQ(DeleteDrawingCommand(m_host, m_dataLoad), 1);
    EXPECT_EQ(m_host.m_caption, "図面削除");
    EXPECT_EQ(m_host.m_startFolder, "/start");
    EXPECT_EQ(m_host.m_question, *m_host.m_choice + "を削除します。\n\n削除を行いますか？");
    EXPECT_EQ(m_host.m_questionCaption, "図面削除");
    EXPECT_EQ(m_dataLoad, m_folder.string());
    EXPECT_FALSE(Exists("plan.vkt"));
    EXPECT_FALSE(Exists("plan.mkt"));
    EXPECT_TRUE(Exists("plan.ZMS"));
    EXPECT_TRUE(Exists("other.MKT"));
    EXPECT_EQ(m_host.m_ends, 1);
}

TEST_F(DeleteDrawingTest, OlderDrawingsTakeTheirMemoAndLibraryFile) {
    m_host.m_choice = Put("old.VUZ");
    Put("old.met");
    Put("old.ZLB");
    // A .MKT memo goes with .vkt drawings; beside a .VUZ it is left alone even under the same base
    // name.
    Put("old.MKT");
    EXPECT_EQ(DeleteDrawingCommand(m_host, m_dataLoad), 1);
    EXPECT_FALSE(Exists("old.VUZ"));
    EXPECT_FALSE(Exists("old.met"));
    EXPECT_FALSE(Exists("old.ZLB"));
    EXPECT_TRUE(Exists("old.MKT"));
}

TEST_F(DeleteDrawingTest, NoAndCancelKeepEverything) {
    m_host.m_choice = Put("plan.vkt");
    Put("plan.MKT");
    m_host.m_yes = false;
    // Answering No still returns 1, as a deletion does; 0 is for cancelling and for refusals.
    EXPECT_EQ(DeleteDrawingCommand(m_host, m_dataLoad), 1);
    EXPECT_TRUE(Exists("plan.vkt"));
    EXPECT_TRUE(Exists("plan.MKT"));

    m_host.m_choice.reset();
    m_dataLoad = "/start";
    EXPECT_EQ(DeleteDrawingCommand(m_host, m_dataLoad), 0);
    EXPECT_EQ(m_dataLoad, "/start");
    // No and Cancel each ended the command once.
    EXPECT_EQ(m_host.m_ends, 2);
    EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(DeleteDrawingTest, HeldReadOnlyAndMissingFilesAreRefusedWithTheirMemo) {
    const std::string held = Put("held.vkt");
    Put("held.MKT");
    model::DocumentState document;
    // Another document of this process holds the lock, which is enough for a refusal.
    ASSERT_NE(LockDocumentFile(held, document), NoLockHandle);
    m_host.m_choice = held;
    EXPECT_EQ(DeleteDrawingCommand(m_host, m_dataLoad), 0);
    EXPECT_TRUE(Exists("held.vkt"));
    EXPECT_TRUE(Exists("held.MKT"));
    UnlockDocumentFile(document);

    const std::string readOnly = Put("fixed.vkt");
    // On POSIX systems removing a file needs write access to the folder, not to the file, so the
    // refusal has to come from the command itself.
    chmod(readOnly.c_str(), 0444);
    m_host.m_choice = readOnly;
    EXPECT_EQ(DeleteDrawingCommand(m_host, m_dataLoad), 0);
    EXPECT_TRUE(Exists("fixed.vkt"));

    m_host.m_choice = (m_folder / "gone.vkt").string();
    EXPECT_EQ(DeleteDrawingCommand(m_host, m_dataLoad), 0);
    // The three refusals report the same code and, unlike No and Cancel, do not end the command.
    EXPECT_EQ(m_host.m_errors, (std::vector<int>{-7, -7, -7}));
    EXPECT_EQ(m_host.m_ends, 0);

    // Released above, the drawing can now go, and its memo with it.
    m_host.m_choice = held;
    EXPECT_EQ(DeleteDrawingCommand(m_host, m_dataLoad), 1);
    EXPECT_FALSE(Exists("held.vkt"));
    EXPECT_FALSE(Exists("held.MKT"));
}

} // namespace
} // namespace files
