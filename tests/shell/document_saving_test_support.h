#pragma once
// What the save tests share: the fixture that saves, opens and recovers drawings with the save
// questions answered by the test, and the text of a file as it was written.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/document_lock.h"
#include "shell/auto_save.h"
#include "shell/document_opening.h"
#include "shell/document_saving.h"
#include "shell/shell_document.h"
#include "tests/engine/files/drawing_file_test_support.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/run_program.h"

namespace shell::documents_testing {

// The bytes of the file at path as text; empty when there is none.
inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the ezdxf audit finds in the DXF file at path: the number of its errors and of the LINEs
// of its model space ("0 5\n"), or where ezdxf cannot read the file, why.
inline std::string EzdxfAudit(const fs::path& path) {
    const test_support::ProgramRun run = test_support::RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys, ezdxf\n"
         "doc = ezdxf.readfile(sys.argv[1])\n"
         "auditor = doc.audit()\n"
         "print(len(auditor.errors), len(doc.modelspace().query('LINE')))\n",
         path.string()});
    return run.status == 0 ? run.out : "not read: " + run.out;
}

class DocumentSavingTest : public ShellDocumentsFixture {
protected:
    // A document written to path (the lock given up again), so that path holds its drawing.
    std::vector<uint8_t> SavedFile(const fs::path& path, int lines = 2) {
        std::unique_ptr<Document> document = ModifiedDocument(lines);
        FakeQuestions questions;
        questions.m_paths = {path};
        EXPECT_TRUE(SaveDocument(*document, SaveKind::SaveAs, questions, m_settings));
        files::UnlockDocumentFile(document->Context().block.state);
        return files::testing::ReadBytes(path);
    }

    // The document opened from path, holding its lock.
    std::unique_ptr<Document> Opened(const fs::path& path) {
        OpenResult result = OpenDocument(path, m_fonts, {});
        EXPECT_NE(result.document, nullptr);
        if (result.document) {
            result.document->SetModified();
        }
        return std::move(result.document);
    }

    // The document as the next start recovers it from its auto-save file in programFolder, the
    // program having been killed; null when it does not come back.
    std::unique_ptr<Document> RecoveredAfterAKill(Document& document,
                                                  const fs::path& programFolder) {
        std::vector<Document*> documents = {&document};
        EXPECT_EQ(AutoSaveDocuments(documents, programFolder), 1);
        const fs::path autoSaved = document.AutoSavePath();
        document.SetAutoSavePath({}); // the program was killed: the file stays
        return std::move(RecoverAutoSaveDocument(autoSaved, m_fonts).document);
    }

    static bool HoldsLock(Document& document) {
        return document.Context().block.state.fileWord != files::NoLockHandle;
    }

    FakeQuestions m_questions;
    SaveSettings m_settings;
};

} // namespace shell::documents_testing
