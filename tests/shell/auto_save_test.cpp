/*
 * Drives auto-save from the tick that makes it due to the recovery of a document from its file.
 * The document tests share one pattern: modified documents go to AutoSaveDocuments, which returns
 * how many it wrote, and the numbered files in m_folder are then recovered and compared with the
 * source. Before recovering, a test empties the source's auto-save path, because a document that
 * still has one removes its file when it closes. The remaining tests cover the countdown and the
 * title suffix on their own, without documents.
 */
#include "shell/auto_save.h"

#include <gtest/gtest.h>

#include "cam/data_preview.h"
#include "engine/files/auto_save_file.h"
#include "engine/files/document_open.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/new_drawing.h"
#include "engine/settings/shell_texts.h"
#include "shell/symbol_saving.h"
#include "tests/cam/replay_test_support.h"
#include "tests/shell/shell_documents_test_support.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::ShellDocumentsFixture;

TEST(AutoSaveCountdown, RunsOnEveryTimeOutthTickAndNeverStopsOnABadSetting) {
    struct Case {
        int timeOut;
        std::vector<bool> ticks;
    };
    // Each row is a setting and the answers of successive ticks. With 3, ticks one and two say
    // false, tick three says true, and the count starts over, so tick six is the next true. Zero
    // and negative settings act like 1 and make each tick due.
    const Case cases[] = {
        {3, {false, false, true, false, false, true}},
        {1, {true, true}},
        {0, {true, true}},
        {-5, {true}},
    };
    for (const Case& c : cases) {
        AutoSaveCountdown countdown;
        countdown.Reset(c.timeOut);
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            EXPECT_EQ(countdown.Tick(), c.ticks[i]) << c.timeOut << " tick " << i;
        }
    }
}

class AutoSaveTest : public ShellDocumentsFixture {};

TEST_F(AutoSaveTest, ModifiedDocumentsTakeTheFirstFreeNumbersAndKeepThem) {
    std::unique_ptr<Document> a = ModifiedDocument();
    std::unique_ptr<Document> clean = ModifiedDocument();
    // The unmodified document stays in the list passed below, so it is AutoSaveDocuments that has
    // to skip it, and it must not use up a number.
    clean->ClearModified();
    std::unique_ptr<Document> b = ModifiedDocument();
    // A file another run left is never taken over.
    files::testing::WriteBytes(MakeAutoSavePath(m_folder, 2), {1, 2, 3});
    std::vector<Document*> documents = {a.get(), clean.get(), b.get()};

    // Two of the three documents are written. Number 1 goes to a, clean gets none, 2 is taken by
    // the file already there, and so b gets 3.
    EXPECT_EQ(AutoSaveDocuments(documents, m_folder), 2);
    EXPECT_EQ(a->AutoSavePath(), m_folder / "KS00001.BPS");
    EXPECT_TRUE(clean->AutoSavePath().empty());
    EXPECT_EQ(b->AutoSavePath(), m_folder / "KS00003.BPS");
    // Still three bytes long, so the existing file was not written over.
    EXPECT_EQ(files::testing::ReadBytes(m_folder / "KS00002.BPS").size(), 3u);

    // A later run writes each document into the file it already has.
    a->ClearModified();
    // Only b is still modified, so the count drops to 1. The file of a is not rewritten but stays
    // on disk, as the listing below shows.
    EXPECT_EQ(AutoSaveDocuments(documents, m_folder), 1);
    EXPECT_EQ(b->AutoSavePath(), m_folder / "KS00003.BPS");
    // The comparison depends on order: the files are expected by ascending number. The three-byte
    // file is listed too, though no document here wrote it.
    EXPECT_EQ(FindAutoSaveFiles(m_folder),
              (std::vector<fs::path>{m_folder / "KS00001.BPS", m_folder / "KS00002.BPS",
                                     m_folder / "KS00003.BPS"}));

    // Closing a document removes its file.
    a.reset();
    EXPECT_FALSE(fs::exists(m_folder / "KS00001.BPS"));
}

TEST_F(AutoSaveTest, RecoveredDocumentsComeBackModifiedUnderTheirOriginAndTitle) {
    std::unique_ptr<Document> named = ModifiedDocument(3);
    named->SetPathName(m_folder / "plan.vkt", false, false);
    std::unique_ptr<Document> untitled = ModifiedDocument(1);
    // The order matters: numbers are given in list order, so found[0] below belongs to named and
    // found[1] to untitled.
    std::vector<Document*> documents = {named.get(), untitled.get()};
    ASSERT_EQ(AutoSaveDocuments(documents, m_folder), 2);
    // A crash: the documents never close, their files stay.
    named->SetAutoSavePath({});
    untitled->SetAutoSavePath({});

    const std::vector<fs::path> found = FindAutoSaveFiles(m_folder);
    ASSERT_EQ(found.size(), 2u);
    OpenResult first = RecoverAutoSaveDocument(found[0], m_fonts);
    ASSERT_NE(first.document, nullptr);
    EXPECT_EQ(first.document->Path(), m_folder / "plan.vkt");
    // Only the title carries the suffix. The path stays the plain origin, so the two differ after
    // a recovery.
    EXPECT_EQ(first.document->Title(),
              (m_folder / "plan.vkt").string() + "(自動保存されたファイル)");
    EXPECT_TRUE(first.document->IsModified());
    // The recovered document takes on the file it was read from, so a later auto-save goes to that
    // file and not to a new number.
    EXPECT_EQ(first.document->AutoSavePath(), found[0]);
    // A lower bound, since reading may add a step marker to the three records.
    EXPECT_GE(RecordCount(*first.document), 3);

    OpenResult second = RecoverAutoSaveDocument(found[1], m_fonts);
    ASSERT_NE(second.document, nullptr);
    // A document that had no path comes back without one, and its title is built on the untitled
    // name instead.
    EXPECT_TRUE(second.document->Path().empty());
    EXPECT_EQ(second.document->Title(), "無題(自動保存されたファイル)");
}

TEST(AutoSaveSuffix, IsCutOnlyFromTheEndAtAWholeCharacter) {
    const std::string suffix = "(自動保存されたファイル)";
    // The suffix goes only where the text ends with it: a text that is nothing but the suffix
    // becomes empty, while one with ".vkt" after the suffix is left whole. The 図面 row has
    // multibyte characters in front of the cut, which must survive intact.
    const std::pair<std::string, std::string> cases[] = {
        {"/w/plan.vkt" + suffix, "/w/plan.vkt"},
        {"/w/図面.vkt" + suffix, "/w/図面.vkt"},
        {suffix, ""},
        {"/w/plan.vkt", "/w/plan.vkt"},
        {"/w/" + suffix + ".vkt", "/w/" + suffix + ".vkt"},
        {"", ""},
    };
    for (const auto& [text, stripped] : cases) {
        std::string cut = text;
        const bool found = StripAutoSaveSuffix(cut);
        // The result must agree with the effect: true exactly when the text got shorter, false
        // when it was left alone.
        EXPECT_EQ(found, cut != text) << text;
        EXPECT_EQ(cut, stripped);
    }
}

// A recovered document auto-saved again stores its origin, never the suffixed name; a symbol
// document comes back as a symbol document.
TEST_F(AutoSaveTest, AReRecoveredDocumentKeepsItsOriginAndKind) {
    std::unique_ptr<Document> symbol = ModifiedDocument(2);
    symbol->SetPathName((m_folder / "parts.sbl").string() + "(自動保存されたファイル)", false,
                        false);
    {
        // The kind is set through the global drawing state, which the scope directs to this
        // document. The inner block ends the scope before the auto-save runs.
        model::DocumentStateScope scope(symbol.get());
        model::GlobalDrawingState().document.documentKind = files::SymbolDocumentKind;
    }
    std::vector<Document*> documents = {symbol.get()};
    ASSERT_EQ(AutoSaveDocuments(documents, m_folder), 1);
    // The origin is read straight from the file before any recovery, so a wrong stored path or
    // kind shows up here and is not mistaken for a fault of the recovery.
    const std::optional<files::AutoSaveOrigin> origin =
        files::ReadAutoSaveOrigin(symbol->AutoSavePath());
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->documentPath, (m_folder / "parts.sbl").string());
    EXPECT_EQ(origin->kind, files::SymbolDocumentKind);
    const fs::path file = symbol->AutoSavePath();
    symbol->SetAutoSavePath({});

    OpenResult recovered = RecoverAutoSaveDocument(file, m_fonts);
    ASSERT_NE(recovered.document, nullptr);
    EXPECT_EQ(recovered.document->Path(), m_folder / "parts.sbl");
    // Declared after recovered, the scope is destroyed first and so does not outlive the document
    // it refers to.
    model::DocumentStateScope scope(recovered.document.get());
    EXPECT_EQ(model::GlobalDrawingState().document.documentKind, files::SymbolDocumentKind);
}

// A drawing whose sheet is centred on the origin is still a drawing: it comes back as one and is
// saved as a drawing, not into a symbol library.
TEST_F(AutoSaveTest, ACentredDrawingComesBackAsADrawing) {
    std::unique_ptr<Document> drawing = ModifiedDocument(2);
    {
        model::DocumentStateScope scope(drawing.get());
        model::SetUpDrawingSheet(drawing.get(), model::OriginAtPaperCentre);
    }
    // Checked before saving as well: the centred origin alone must not make the document count as
    // a symbol document.
    EXPECT_FALSE(IsSymbolDocument(*drawing));
    std::vector<Document*> documents = {drawing.get()};
    ASSERT_EQ(AutoSaveDocuments(documents, m_folder), 1);
    const std::optional<files::AutoSaveOrigin> origin =
        files::ReadAutoSaveOrigin(drawing->AutoSavePath());
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->kind, files::DrawingDocumentKind);
    const fs::path file = drawing->AutoSavePath();
    drawing->SetAutoSavePath({});

    OpenResult recovered = RecoverAutoSaveDocument(file, m_fonts);
    ASSERT_NE(recovered.document, nullptr);
    EXPECT_FALSE(IsSymbolDocument(*recovered.document));
    // At least as many records as the source, which is still open; the reader's own step marker
    // may add to them.
    EXPECT_GE(RecordCount(*recovered.document), RecordCount(*drawing));
}

TEST_F(AutoSaveTest, AnUnreadableAutoSaveFileIsMovedAsideWithAMessage) {
    const fs::path broken = m_folder / "KS00001.BPS";
    // A hundred bytes of 'x' under a proper auto-save name: the name is found, but the content
    // cannot be read as a drawing.
    files::testing::WriteBytes(broken, std::vector<uint8_t>(100, 'x'));
    OpenResult result = RecoverAutoSaveDocument(broken, m_fonts);
    EXPECT_EQ(result.document, nullptr);
    EXPECT_EQ(result.messageId, settings::BackupMovedAsideText);
    EXPECT_FALSE(fs::exists(broken));
    // The bytes are kept under the longer name. Since that name no longer counts as an auto-save
    // file, the next search does not offer it again.
    EXPECT_TRUE(fs::exists(m_folder / "KS00001.BPS.unreadable"));
    EXPECT_TRUE(FindAutoSaveFiles(m_folder).empty());
}

// A replay narrows the document's list to the part replayed so far: an auto-save due meanwhile
// writes nothing, and the next one after the replay writes the whole drawing.
TEST_F(AutoSaveTest, WaitsForTheEndOfAReplayAndThenWritesTheWholeDrawing) {
    std::unique_ptr<Document> document = ModifiedDocument(5);
    // Taken before the replay starts, as the record count is smaller while it runs.
    const int32_t whole = RecordCount(*document);
    std::vector<Document*> documents = {document.get()};
    {
        // The block bounds the replay: leaving it destroys replay before the policy and screen it
        // was built on, and the document then has its full count again.
        cam::testing::DocumentReplayScreen screen(*document);
        const cam::DataPreviewPolicy policy(document->Context().block.state.layerDisplay);
        cam::ElementReplay replay(policy, screen);
        replay.Start();
        replay.Tick(0);
        replay.Tick(1);
        // Without this condition the zero below would prove nothing, because the list has to be
        // cut short at the moment auto-save is asked.
        ASSERT_LT(RecordCount(*document), whole);
        EXPECT_EQ(AutoSaveDocuments(documents, m_folder), 0);
        EXPECT_TRUE(FindAutoSaveFiles(m_folder).empty());
    }
    EXPECT_EQ(RecordCount(*document), whole);
    // The same list now gives 1, so the refused attempt did not clear the modified state and no
    // change is lost.
    ASSERT_EQ(AutoSaveDocuments(documents, m_folder), 1);
    const fs::path file = document->AutoSavePath();
    document->SetAutoSavePath({});
    OpenResult recovered = RecoverAutoSaveDocument(file, m_fonts);
    ASSERT_NE(recovered.document, nullptr);
    // The file reader ends the read with a step marker of its own.
    const model::ElementList& read = recovered.document->Context().block.state.mainElementList;
    int32_t lines = 0;
    for (int32_t n = 0; n < read.recordCount; ++n) {
        // Adds 1 for a line and 0 for another type, so the marker does not disturb the exact
        // comparison with whole.
        lines += model::CElementIterator(read).GetRecord(n).Type() == model::ElementType::Line;
    }
    EXPECT_EQ(lines, whole);
}

} // namespace
} // namespace shell
