#pragma once
// What the document tests share: the drawing-file fixture with a temporary folder, shell
// documents made like the program makes them, and save questions answered by the test.

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/element_side_tables.h"
#include "shell/document_opening.h"
#include "shell/document_saving.h"
#include "shell/shell_document.h"
#include "tests/engine/files/drawing_file_test_support.h"
#include "tests/support/element_records.h"

namespace shell::documents_testing {

namespace fs = std::filesystem;

// Answers each question with the next prepared answer and records what was asked.
class FakeQuestions : public DocumentQuestions {
public:
    SaveAnswer AskSaveChanges(std::string_view title) override {
        m_asked.emplace_back(title);
        return m_answer;
    }
    std::optional<fs::path> ChooseSavePath(int titleId, const fs::path& suggested) override {
        m_chooserTitles.push_back(titleId);
        m_suggested.push_back(suggested);
        if (m_modeWordInDialog) {
            model::GlobalDrawingState().modeWord = *m_modeWordInDialog;
        }
        if (m_paths.empty()) {
            return std::nullopt;
        }
        fs::path path = m_paths.front();
        m_paths.pop_front();
        return path;
    }
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        m_questions.push_back(text);
        m_captions.push_back(caption);
        return m_yes;
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        m_messages.push_back(text);
        m_captions.push_back(caption);
    }
    void SendPromptMessage(int message, long argument) override {
        m_prompts.emplace_back(message, argument);
    }
    void SetSaveDocument(Document* document) override {
        if (document != nullptr) {
            m_saveDocuments.push_back(document);
        }
    }
    void TakeSaveDialogChoices(SaveSettings& settings) override {
        if (m_panelWroteMemo) {
            settings.memoWritten = true;
        }
        settings.dialogType = m_dialogType;
    }
    void RememberSaveFolder(SaveKind kind, const std::string& folder) override {
        m_folders.emplace_back(kind, folder);
    }

    SaveAnswer m_answer = SaveAnswer::Cancel;
    std::deque<fs::path> m_paths; // empty: the dialog is cancelled
    std::vector<std::string> m_asked;
    std::vector<int> m_chooserTitles;
    std::vector<fs::path> m_suggested;
    std::vector<std::string> m_messages;
    bool m_yes = true; // the answer to every Yes/No question
    std::vector<std::string> m_questions;
    std::vector<std::string> m_captions; // of the questions and error boxes, in turn
    std::vector<std::pair<SaveKind, std::string>> m_folders;
    std::vector<Document*> m_saveDocuments; // whose save dialog was shown
    bool m_panelWroteMemo = false;          // the dialog's memo panel wrote the memo
    int m_dialogType = 0;                   // the type picked in the dialog (0: none said)
    std::vector<std::pair<int, long>> m_prompts;
    std::optional<uint32_t> m_modeWordInDialog; // what the dialog leaves in the mode word
};

// The live elements of the document's drawing, in list order (step markers left out).
inline std::vector<model::ElementRecord> ElementsOf(Document& document) {
    model::DocumentStateScope scope(&document);
    const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    std::vector<model::ElementRecord> elements;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord record;
        model::ReadElement(list, n, record);
        if (record.pen != 0 && (record.state & model::StateDeletedBit) == 0) {
            elements.push_back(record);
        }
    }
    return elements;
}

class ShellDocumentsFixture : public files::testing::DrawingFileFixture {
protected:
    // The documents of a test leave the global state on their own emptied blocks.
    void TearDown() override {
        model::LoadStateFromDocument(&m_document);
        DrawingFileFixture::TearDown();
    }

    // A new drawing document holding count lines, marked modified.
    std::unique_ptr<Document> ModifiedDocument(int count = 2) {
        std::unique_ptr<Document> document = NewDrawingDocument();
        EXPECT_NE(document, nullptr);
        model::LoadStateFromDocument(document.get());
        for (int i = 0; i < count; ++i) {
            Append(files::testing::MakeLine(1, 0, i, 0, i + 10, 5));
        }
        model::SaveStateToDocument(document.get());
        document->SetModified();
        return document;
    }

    static int32_t RecordCount(Document& document) {
        return document.Context().block.state.mainElementList.recordCount;
    }

    // The elements of the drawing at path as the open road reads it; -1 when it does not open,
    // or opens with a message.
    int ElementsAt(const fs::path& path) {
        OpenResult opened = OpenDocument(path, m_fonts, {});
        if (!opened.document || !opened.openedMessage.empty()) {
            return -1;
        }
        files::UnlockDocumentFile(opened.document->Context().block.state);
        return static_cast<int>(ElementsOf(*opened.document).size());
    }

    // ElementsAt of a copy of the file under a drawing's name with extension outside the test's
    // folder, for the temporary and backup names that the open does not take.
    int ElementsOfCopy(const fs::path& path, const std::string& extension = ".vkt") {
        const fs::path copy =
            fs::path(::testing::TempDir()) / ("copy_" + std::to_string(getpid()) + extension);
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        const int elements = ElementsAt(copy);
        fs::remove(copy);
        return elements;
    }

    // A new document of lines lines and one picture (a 4 x 2 bitmap of the colour fill), marked
    // modified.
    std::unique_ptr<Document> PicturedDocument(int lines, uint8_t fill) {
        std::unique_ptr<Document> document = ModifiedDocument(lines);
        std::vector<uint8_t> dib(40 + 2 * 12, fill);
        const uint8_t header[16] = {40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
        std::copy(std::begin(header), std::end(header), dib.begin());
        std::fill(dib.begin() + 16, dib.begin() + 40, 0);
        model::LoadStateFromDocument(document.get());
        Append(test_support::BitmapRecord(20, 20, 28, 24, model::GlobalBitmapBlocks().Add(dib)));
        model::SaveStateToDocument(document.get());
        return document;
    }
};

} // namespace shell::documents_testing
