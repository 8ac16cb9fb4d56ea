/*
 * Drawings are written from one document and opened into another, and the tests check what the
 * open reads, locks, refuses, renames or deletes. State(), Elements() and the writing work on a
 * global state that belongs to one document at a time, so the helpers load the right document:
 * WriteDrawing starts by loading m_document, Open ends with m_opened loaded. Opened() reads the
 * document's own block instead and does not depend on that. Further tests cover the extension
 * rules, an open nested in other work, and which file names get a real lock.
 */
#include "engine/files/document_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/files/file_types.h"
#include "tests/engine/files/drawing_file_test_support.h"

using namespace files;
using namespace files::testing;

namespace {

class DocumentOpenTest : public DrawingFileFixture {
protected:
    void SetUp() override {
        DrawingFileFixture::SetUp();
        ASSERT_EQ(model::CreateDocumentDrawing(m_opened), 1);
        // An open reads into a document that holds a new drawing.
        model::DocumentStateScope opened(&m_opened);
        // Both calls work on the global state, so they rely on the scope above to reach m_opened.
        model::InitNewDrawing();
        model::SetUpSheet(model::OriginAtPaperCorner);
        // A copy of the block, so a test can mark the template without touching m_document.
        m_template = m_document.Context().block;
    }
    void TearDown() override {
        // The descriptor is kept in the document's state, so it must be released before the
        // document is destroyed.
        UnlockDocumentFile(m_opened.Context().block.state);
        model::DestroyDocumentDrawing(m_opened);
        // Open leaves m_opened loaded; the global state has to move to a living document before
        // the base class cleans up.
        model::LoadStateFromDocument(&m_document);
        DrawingFileFixture::TearDown();
    }

    // A drawing file of count lines, written from the fixture's document.
    fs::path WriteDrawing(const std::string& name, int count = 1) {
        model::LoadStateFromDocument(&m_document);
        // Lines are added to what m_document already holds; nothing here removes those of an
        // earlier call.
        for (int i = 0; i < count; ++i) {
            Append(MakeLine(1, 0, i, 0, i + 10, 5));
        }
        fs::path path = m_folder / name;
        EXPECT_EQ(Write(path), DrawingWritten);
        // The appended lines are in the global state until this call stores them in the document.
        model::SaveStateToDocument(&m_document);
        return path;
    }

    DocumentOpenResult Open(const fs::path& path, ReadProgress& progress, int openType = 1) {
        NativeLoadContext context{m_readCam, progress, m_fonts};
        DocumentOpenResult result =
            OpenDrawingDocument(&m_opened, PlanOpen(path), context, openType, m_template);
        // Lets the caller look at the result through State() and Elements().
        model::LoadStateFromDocument(&m_opened);
        return result;
    }
    DocumentOpenResult Open(const fs::path& path) {
        CancellingProgress never(0);
        return Open(path, never);
    }

    const model::DocumentState& Opened() { return m_opened.Context().block.state; }

    model::testing::FakeDocument m_opened;
    model::DocumentBlock m_template;
};

} // namespace

TEST(DocumentExtension, OnlyNativeDrawingAutoSaveAndBackupNamesAreDocuments) {
    struct Case {
        const char* path;
        bool accepted;
    };
    // Case is ignored and the last extension decides: drawing.vkt.txt fails, and so does a path
    // whose only dot is in the folder name.
    const Case cases[] = {
        {"/d/drawing.vkt", true},      {"/d/DRAWING.VK~", true},  {"/d/x.bps", true},
        {"/d/drawing.vuz", false},     {"/d/drawing.dxf", false}, {"/d/drawing", false},
        {"/d/drawing.vkt.txt", false}, {"/d.vkt/drawing", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDocumentExtension(c.path), c.accepted) << c.path;
    }
}

TEST(DocumentExtension, EveryExtensionStringHasItsText) {
    EXPECT_EQ(LoadExtensionText(DocumentExtensionText), "VKT");
    EXPECT_EQ(LoadExtensionText(SymbolLibraryTwinText), "SBL~");
    EXPECT_EQ(LoadExtensionText(NcOutputExtensionText), "DAT");
    // This id has no text, so loading it gives nothing and VKT does not match it.
    EXPECT_FALSE(LoadExtensionText(26252).has_value());
    EXPECT_FALSE(IsExtensionText("VKT", 26252));
}

TEST_F(DocumentOpenTest, EmptyFilesAreSetUpByTheirExtension) {
    // A mark that m_document does not have, so layer 3 tells whether the template was copied.
    m_template.state.layerNames[3].Set("TEMPLATE");
    struct Case {
        const char* name;
        int openType;
        bool prepared;
        int16_t kind;
        bool fromTemplate;
    };
    // An unknown extension such as .xyz is set up from the template with open types 11 and 12, but
    // refused with type 1.
    const Case cases[] = {
        {"a.zmn", 1, true, DrawingDocumentKind, false},
        {"a.VUZ", 1, true, DrawingDocumentKind, false},
        {"a.ydz", 1, true, DrawingDocumentKind, false},
        {"a.sbl", 1, true, SymbolDocumentKind, false},
        {"a.SBL~", 11, true, SymbolDocumentKind, false},
        {"a.dxf", 1, true, DrawingDocumentKind, true},
        {"a.p2~", 1, true, DrawingDocumentKind, true},
        {"a.v3", 1, true, DrawingDocumentKind, true},
        {"a.xyz", 11, true, DrawingDocumentKind, true},
        {"a.xyz", 12, true, DrawingDocumentKind, true},
        {"a.xyz", 1, false, 0, false},
        {"a", 1, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.openType));
        // Replaces what the previous case left, including the template's mark.
        model::CopyDocumentState(m_opened, m_document.Context().block);
        // Starts from neither kind, so the kind checked below must have been set by the call.
        m_opened.Context().block.state.documentKind = NeitherDocumentKind;
        EXPECT_EQ(PrepareDocumentForOpen(&m_opened, c.name, c.openType, m_template), c.prepared);
        if (!c.prepared) {
            continue;
        }
        model::LoadStateFromDocument(&m_opened);
        EXPECT_EQ(State().document.documentKind, c.kind);
        EXPECT_EQ(State().document.layerNames[3].View() == "TEMPLATE", c.fromTemplate);
    }
}

TEST_F(DocumentOpenTest, ANativeFileOpensLockedWithItsHeaderCopied) {
    fs::path path = WriteDrawing("plan.vkt", 3);
    DocumentOpenResult result = Open(path);
    EXPECT_TRUE(result.opened);
    EXPECT_FALSE(result.untitled);
    EXPECT_EQ(Elements().size(), 3u);
    EXPECT_EQ(Opened().documentKind, DrawingDocumentKind);
    EXPECT_EQ(Opened().savedHeader, Opened().header);
    EXPECT_EQ(Opened().fileLockWord, 1);
    EXPECT_GE(Opened().fileWord, 0);
    EXPECT_EQ(m_opened.PendingOpenError(), 0);
}

TEST_F(DocumentOpenTest, TheSameFileInASecondDocumentOpensWithoutLock) {
    fs::path path = WriteDrawing("plan.vkt");
    // m_document plays the first document and holds the lock while m_opened reads the same file.
    ASSERT_TRUE(LockDocumentFile(path, m_document.Context().block.state) >= 0);
    EXPECT_TRUE(Open(path).opened);
    // Flag 0 records that the lock was refused; the open itself still succeeds.
    EXPECT_EQ(Opened().fileLockWord, 0);
    EXPECT_EQ(Opened().fileWord, NoLockHandle);
    UnlockDocumentFile(m_document.Context().block.state);
}

TEST_F(DocumentOpenTest, OtherFormatsAreRefusedWithoutTouchingTheDocument) {
    // WriteDrawing puts native drawing data into the file whatever its name, so the refusal comes
    // from the extension.
    fs::path path = WriteDrawing("plan.dxf");
    EXPECT_FALSE(Open(path).opened);
    EXPECT_TRUE(m_host.m_errors.empty());
    EXPECT_TRUE(fs::exists(path));
    // No message is shown; the failure is kept in the document as -1.
    EXPECT_EQ(m_opened.PendingOpenError(), -1);
}

TEST_F(DocumentOpenTest, AnUnreadableAutoSaveFileIsMovedAsideNotDeleted) {
    fs::path path = m_folder / "KS00001.BPS";
    WriteBytes(path, {1, 2, 3});
    EXPECT_FALSE(Open(path).opened);
    EXPECT_EQ(m_host.m_errors, std::vector<int>{ReadFailedError});
    EXPECT_FALSE(fs::exists(path));
    // The suffix goes after the full name, and the bytes are unchanged.
    EXPECT_EQ(ReadBytes(m_folder / "KS00001.BPS.unreadable"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(DocumentOpenTest, AnUnreadableDrawingStaysWhereItIs) {
    fs::path path = m_folder / "plan.vkt";
    // The same three bytes as in the auto-save case, but a file with a .vkt name is left in place.
    WriteBytes(path, {1, 2, 3});
    EXPECT_FALSE(Open(path).opened);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(DocumentOpenTest, AutoSaveFilesOpenWithoutALockOfTheirOwn) {
    fs::path path = WriteDrawing("KS00002.BPS");
    EXPECT_TRUE(Open(path).opened);
    // Flag 1 with no descriptor: no lock was wanted, unlike flag 0, where one was refused.
    EXPECT_EQ(Opened().fileLockWord, 1);
    EXPECT_EQ(Opened().fileWord, NoLockHandle);
}

TEST_F(DocumentOpenTest, TheHandOverFileOpensUntitledAndIsDeleted) {
    fs::path path = WriteDrawing("$o$u$t$.vk~");
    DocumentOpenResult result = Open(path);
    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(result.untitled);
    // Deleted after the read, so there is nothing left to hold a lock on.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Opened().fileLockWord, 1);
    EXPECT_EQ(Opened().fileWord, NoLockHandle);
}

TEST_F(DocumentOpenTest, ACancelledReadOpensWithTheElementsReadSoFar) {
    fs::path path = WriteDrawing("plan.vkt", 400);
    CancellingProgress cancelAtSecondYield(2);
    EXPECT_TRUE(Open(path, cancelAtSecondYield).opened);
    // Cancelling at the second yield stops the read at 101 of the 400 lines; what was read stays
    // and counts as a successful open.
    EXPECT_EQ(Elements().size(), 101u);
    EXPECT_EQ(m_opened.PendingOpenError(), 0);
}

// An open that runs in the middle of another drawing's work (a command of its window) gives that
// drawing back to the global state however the open ends, and keeps what it read in its own
// document.
TEST_F(DocumentOpenTest, AnOpenGivesTheDrawingItInterruptedBackHoweverItEnds) {
    struct Case {
        const char* name;
        std::vector<uint8_t> unreadable; // written instead of a drawing when not empty
        bool opened;
    };
    // The count of 2 elements below holds because plan.vkt is written first; the next WriteDrawing
    // adds two more lines to m_document.
    const Case cases[] = {
        {"plan.vkt", {}, true},
        {"plan.dxf", {}, false},
        {"broken.vkt", {1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = c.unreadable.empty() ? WriteDrawing(c.name, 2) : m_folder / c.name;
        if (!c.unreadable.empty()) {
            WriteBytes(path, c.unreadable);
        }
        {
            model::DocumentStateScope working(&m_document);
            // Set in the global state and not yet stored in m_document, so the open has to put it
            // away and bring it back.
            State().document.gridAngle = 33;
            CancellingProgress never(0);
            NativeLoadContext context{m_readCam, never, m_fonts};
            EXPECT_EQ(OpenDrawingDocument(&m_opened, PlanOpen(path), context, 1, m_template).opened,
                      c.opened);
            EXPECT_EQ(model::LoadedContextOwner().document, &m_document);
            EXPECT_EQ(State().document.gridAngle, 33);
        }
        // Leaving the scope stored the mark in m_document; m_opened must not have picked it up.
        EXPECT_EQ(m_document.Context().block.state.gridAngle, 33);
        EXPECT_EQ(Opened().gridAngle, 0);
        if (c.opened) {
            EXPECT_EQ(Opened().savedHeader, Opened().header);
            // Elements() reads the global state, so m_opened has to be loaded for the count.
            model::DocumentStateScope opened(&m_opened);
            EXPECT_EQ(Elements().size(), 2u);
        }
        // m_opened is used again in the next round, so its lock is dropped here.
        UnlockDocumentFile(m_opened.Context().block.state);
        model::DocumentStateScope working(&m_document);
        // Removes the mark before the next round writes from m_document.
        State().document.gridAngle = 0;
    }
}

TEST(OpenLock, UnlockedKindsByExtensionAndBaseName) {
    struct Case {
        const char* name;
        bool locked;
    };
    // $O$U$T$.vkt takes a real lock like a.vkt; the pdf, spreadsheet, .bps and .sbl names get the
    // flag without a descriptor.
    const Case cases[] = {{"a.pdf", false}, {"a.XLS", false},     {"a.xlsx", false},
                          {"a.bps", false}, {"a.sbl", false},     {"a.vkt", true},
                          {"a.vk~", true},  {"$O$U$T$.vkt", true}};
    std::string folder = ::testing::TempDir() + "open_lock_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    for (const Case& c : cases) {
        fs::path path = fs::path(folder) / c.name;
        WriteBytes(path, {0});
        model::DocumentState state;
        // The result is false with and without a descriptor, so fileWord is what tells the two
        // apart.
        EXPECT_FALSE(TakeOpenLock(path.string(), state));
        EXPECT_EQ(state.fileLockWord, 1) << c.name;
        EXPECT_EQ(state.fileWord >= 0, c.locked) << c.name;
        // Closes the descriptor of the locked cases; for the others there is none and the call
        // returns -1.
        UnlockDocumentFile(state);
    }
    model::DocumentState untitled;
    EXPECT_FALSE(TakeOpenLock("", untitled));
    EXPECT_EQ(untitled.fileLockWord, 1);
    fs::remove_all(folder);
}
