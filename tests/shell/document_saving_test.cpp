#include "shell/document_saving.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/files/document_lock.h"
#include "engine/settings/dialog_texts.h"
#include "engine/settings/shell_texts.h"
#include "platform/file_replacement.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/file_size_limit.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::FakeQuestions;
using documents_testing::ShellDocumentsFixture;

class DocumentSavingTest : public ShellDocumentsFixture {
protected:
    FakeQuestions m_questions;
    SaveSettings m_settings;
};

TEST_F(DocumentSavingTest, SavingAnUntitledDrawingAsksForANameAndTakesItsTitleAndLock) {
    std::unique_ptr<Document> document = ModifiedDocument();
    m_questions.m_paths = {m_folder / "plan"};
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_chooserTitles, std::vector<int>{settings::SaveText});
    EXPECT_EQ(document->Path(), m_folder / "plan.vkt");
    EXPECT_EQ(document->Title(), "plan.vkt");
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->NoFileLock());
    EXPECT_EQ(document->Context().block.state.fileLockWord, 1);

    // A second save writes the same file without asking, its own lock notwithstanding.
    document->SetModified();
    EXPECT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_chooserTitles.size(), 1u);
    files::UnlockDocumentFile(document->Context().block.state);
}

TEST_F(DocumentSavingTest, AFileHeldByAnotherDocumentIsNotWrittenOver) {
    const fs::path held = m_folder / "held.vkt";
    std::unique_ptr<Document> first = ModifiedDocument();
    m_questions.m_paths = {held};
    ASSERT_TRUE(SaveDocument(*first, SaveKind::SaveAs, m_questions, m_settings));
    const std::vector<uint8_t> before = files::testing::ReadBytes(held);

    std::unique_ptr<Document> second = ModifiedDocument(5);
    m_questions.m_paths = {held};
    EXPECT_FALSE(SaveDocument(*second, SaveKind::SaveAs, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_messages,
              std::vector<std::string>{std::string(settings::ShellText(settings::FileInUseText))});
    EXPECT_EQ(files::testing::ReadBytes(held), before);
    EXPECT_TRUE(second->IsModified());
    files::UnlockDocumentFile(first->Context().block.state);
}

TEST_F(DocumentSavingTest, ExportWritesDxfAndLeavesTheDocumentAsItWas) {
    std::unique_ptr<Document> document = ModifiedDocument();
    m_questions.m_paths = {m_folder / "out.dxf", m_folder / "out.pdf"};
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Export, m_questions, m_settings));
    const std::vector<uint8_t> dxf = files::testing::ReadBytes(m_folder / "out.dxf");
    const std::string text(dxf.begin(), dxf.end());
    EXPECT_NE(text.find("AC1009"), std::string::npos);
    EXPECT_NE(text.find("LINE"), std::string::npos);
    EXPECT_TRUE(document->Path().empty());
    EXPECT_TRUE(document->IsModified());

    EXPECT_FALSE(SaveDocument(*document, SaveKind::Export, m_questions, m_settings));
    EXPECT_FALSE(fs::exists(m_folder / "out.pdf"));
    EXPECT_EQ(m_questions.m_messages.back(), settings::ShellText(settings::CannotSaveFormatText));
}

TEST_F(DocumentSavingTest, ExportWritesAnNcProgramForTheNcExtension) {
    std::unique_ptr<Document> document = ModifiedDocument();
    m_questions.m_paths = {m_folder / "out.dat"};
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Export, m_questions, m_settings));
    const std::vector<uint8_t> program = files::testing::ReadBytes(m_folder / "out.dat");
    const std::string text(program.begin(), program.end());
    EXPECT_TRUE(text.starts_with("%\r\nG90\r\nG00X")) << text;
    EXPECT_TRUE(text.ends_with("\r\n%\r\n")) << text;
    EXPECT_TRUE(document->Path().empty());
    EXPECT_TRUE(document->IsModified());
}

TEST_F(DocumentSavingTest, TheCloseQuestionSavesDiscardsOrKeepsTheDocument) {
    struct Case {
        SaveAnswer answer;
        bool pathChosen;
        bool mayClose;
        bool written;
    };
    const Case cases[] = {
        {SaveAnswer::Yes, true, true, true},
        {SaveAnswer::Yes, false, false, false}, // the save dialog cancelled
        {SaveAnswer::No, true, true, false},
        {SaveAnswer::Cancel, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::unique_ptr<Document> document = ModifiedDocument();
        const fs::path target = m_folder / ("close" + std::to_string(++n) + ".vkt");
        FakeQuestions questions;
        questions.m_answer = c.answer;
        if (c.pathChosen) {
            questions.m_paths = {target};
        }
        const std::string title = document->Title();
        EXPECT_EQ(ConfirmCloseDocument(*document, questions, m_settings), c.mayClose) << n;
        EXPECT_EQ(questions.m_asked, std::vector<std::string>{title}) << n;
        EXPECT_EQ(fs::exists(target), c.written) << n;
        files::UnlockDocumentFile(document->Context().block.state);
    }
    std::unique_ptr<Document> clean = ModifiedDocument();
    clean->ClearModified();
    FakeQuestions unasked;
    EXPECT_TRUE(ConfirmCloseDocument(*clean, unasked, m_settings));
    EXPECT_TRUE(unasked.m_asked.empty());
}

// Saves that fail while writing (here the disk fills up after the fixed part, or among the
// records) say so, keep the file that was there, and leave no temporary file; the close
// question's Yes then keeps the window open.
TEST_F(DocumentSavingTest, AWriteThatFailsAtAnyStageShowsItsMessageAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        SaveKind kind;
        const char* file;
        rlim_t limit;
        int textId;
    };
    const Case cases[] = {
        {"save, fixed part", SaveKind::SaveAs, "plan.vkt", 1024, 25514},
        {"save, records", SaveKind::SaveAs, "plan.vkt", 24 * 1024, 25514},
        {"DXF export", SaveKind::Export, "plan.dxf", 1024, 25512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = m_folder / c.file;
        fs::remove(target);
        std::unique_ptr<Document> old = ModifiedDocument();
        m_questions.m_paths = {target};
        ASSERT_TRUE(SaveDocument(*old, c.kind, m_questions, m_settings));
        files::UnlockDocumentFile(old->Context().block.state);
        const std::vector<uint8_t> before = files::testing::ReadBytes(target);

        std::unique_ptr<Document> document = ModifiedDocument(2000);
        FakeQuestions questions;
        questions.m_paths = {target};
        bool saved = true;
        {
            test_support::FileSizeLimit full(c.limit);
            saved = SaveDocument(*document, c.kind, questions, m_settings);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(questions.m_messages,
                  std::vector<std::string>{std::string(settings::DialogText(c.textId))});
        EXPECT_EQ(files::testing::ReadBytes(target), before);
        EXPECT_FALSE(fs::exists(platform::ReplacementSiblingPath(target)));
        EXPECT_TRUE(document->IsModified());
    }

    std::unique_ptr<Document> document = ModifiedDocument(2000);
    FakeQuestions questions;
    questions.m_answer = SaveAnswer::Yes;
    questions.m_paths = {m_folder / "closing.vkt"};
    bool mayClose = true;
    {
        test_support::FileSizeLimit full(1024);
        mayClose = ConfirmCloseDocument(*document, questions, m_settings);
    }
    EXPECT_FALSE(mayClose);
    EXPECT_EQ(questions.m_messages,
              std::vector<std::string>{std::string(settings::DialogText(25514))});
}

// A read-only target is refused with its path named, and another name is asked for.
TEST_F(DocumentSavingTest, AReadOnlyTargetIsRefusedAndAnotherNameAsked) {
    const fs::path locked = m_folder / "locked.vkt";
    const fs::path other = m_folder / "other.vkt";
    std::ofstream(locked) << "what the user had";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    std::unique_ptr<Document> document = ModifiedDocument();
    m_questions.m_paths = {locked, other};
    ASSERT_TRUE(SaveDocument(*document, SaveKind::SaveAs, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_messages,
              std::vector<std::string>{
                  locked.string() + " は、書き込み禁止属性のファイルです。\n上書きできません。"});
    EXPECT_EQ(m_questions.m_chooserTitles.size(), 2u);
    EXPECT_EQ(document->Path(), other);
    std::ifstream in(locked);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "what the user had");
    files::UnlockDocumentFile(document->Context().block.state);
}

} // namespace
} // namespace shell
