/*
 * Saves symbol documents into library files and reads the libraries back. Store fills a library
 * directly through files::RegisterSymbol, then Save runs the command under test while the scripted
 * host plays the dialogs, and StoredElements and NameIn show what each slot holds afterwards.
 * Elements are edited in the global drawing state, so a document is loaded into it before lines
 * are appended and saved back before the document is stored. The last test only checks that the
 * shell's save and close hand symbol documents to the symbol save.
 */
#include "shell/symbol_saving.h"

#include <gtest/gtest.h>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/files/document_open.h"
#include "engine/files/symbol_commands.h"
#include "engine/files/symbol_library.h"
#include "engine/input/command_host.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/settings/shell_texts.h"
#include "platform/byte_order.h"
#include "tests/engine/files/symbol_test_support.h"
#include "tests/shell/shell_documents_test_support.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::ShellDocumentsFixture;
using files::testing::ScriptedSymbolHost;
using Act = ScriptedSymbolHost::Act;

// The settings and the scripted host live as long as the test, so their values and counts carry
// over from one Save to the next. SetUp only names the library; the file appears with the first
// store.
class SymbolSavingTest : public ShellDocumentsFixture {
protected:
    void SetUp() override {
        ShellDocumentsFixture::SetUp();
        // The icons are drawn in the screen colours through the display pens.
        display::Layer() = display::DisplayLayer{};
        display::Layer().screenColors.fill(platform::Rgb(128, 128, 128));
        display::CreateDisplayPens();
        m_library = m_folder / "parts.sbl";
    }
    void TearDown() override {
        // The display layer is global, so the grey screen colours are cleared here and do not
        // reach the next test.
        display::Layer() = display::DisplayLayer{};
        ShellDocumentsFixture::TearDown();
    }

    // A new symbol document holding count lines around its base point, modified.
    std::unique_ptr<Document> SymbolDocument(int count) {
        std::unique_ptr<Document> document = NewSymbolDocument();
        EXPECT_NE(document, nullptr);
        // Append works on the global drawing state. Without this load the lines would go to
        // another drawing, and without the save below they would not reach this document.
        model::LoadStateFromDocument(document.get());
        for (int i = 0; i < count; ++i) {
            Append(files::testing::MakeLine(1, 0, -10, i, 10, i));
        }
        model::SaveStateToDocument(document.get());
        document->SetModified();
        return document;
    }

    // Stores a symbol of count lines under name in slot, as a fixture.
    void Store(const std::string& name, int slot, int count) {
        // Registers directly and not through Save, so the runs and questions counted by
        // m_symbolHost stay untouched. A failed ASSERT leaves only this method; the calling test
        // goes on.
        std::unique_ptr<Document> document = SymbolDocument(count);
        // The paper limits below are read from the global state, so the document has to be the
        // current one first.
        model::DocumentStateScope scope(document.get());
        const model::WindowLimits& paper = model::GlobalDrawingState().document.paperLimits;
        files::testing::ScriptedPrompts prompts;
        ASSERT_EQ(files::RegisterSymbol(m_library, name, slot,
                                        {paper.x0, paper.y0, paper.x1, paper.y1, 0, 0, false},
                                        prompts),
                  files::SymbolRegistered);
    }

    // The elements of the symbol in slot, step markers left out.
    int StoredElements(int slot) {
        // Reads the symbol back from the file, so it shows what was stored and not what a test's
        // document holds. -1 means the slot did not load, which keeps it apart from a symbol with
        // 0 elements. The loaded document becomes the current one, so a test must load its own
        // again before appending.
        std::unique_ptr<Document> document = LoadSymbolDocument(m_library, slot, false);
        if (!document) {
            return -1;
        }
        model::LoadStateFromDocument(document.get());
        return static_cast<int>(Elements().size());
    }

    std::string NameIn(int slot) {
        std::string name;
        // "-" stands for a slot without a symbol.
        return files::ReadSymbolName(m_library, slot, name) != 0 ? name : "-";
    }

    // Gives 1 when the symbol was stored and 0 when it was refused, cancelled or not found.
    int Save(Document& document, SaveKind kind) {
        return SaveSymbolCommand(document, kind, m_settings, m_symbolHost, m_options);
    }

    // The act runs later, inside Save, so it holds copies of the path and the name. Returning true
    // presses OK.
    static Act Choose(const fs::path& library, const std::string& name) {
        return [library, name](files::SymbolDialogModel& dialog) {
            dialog.OnChooseLibraryFile(library.string());
            dialog.OnSymbolNameChange(name);
            return true;
        };
    }

    fs::path m_library;
    // The library picked in one dialog is kept here, and the next dialog starts with it.
    files::SymbolFileSettings m_settings;
    ScriptedSymbolHost m_symbolHost;
    SymbolSaveOptions m_options;
};

// A library used every day must not swell: a symbol opened and stored again unchanged keeps its
// records byte for byte.
TEST_F(SymbolSavingTest, ASymbolStoredAgainUnchangedKeepsItsRecords) {
    Store("NUT", 0, 2);
    // The index is read anew at each call, since a store may move the entry. The length counts
    // from the entry's offset and includes the head, so the copy starts after the head and ends at
    // offset plus length.
    const auto records = [this] {
        const std::optional<files::SymbolIndex> index = files::ReadSymbolIndex(m_library);
        const files::SymbolSlot entry = (*index)[0];
        const std::vector<uint8_t> bytes = files::testing::ReadBytes(m_library);
        return std::vector<uint8_t>(bytes.begin() + entry.offset + files::SymbolEntryHeadBytes,
                                    bytes.begin() + entry.offset + entry.length);
    };
    std::vector<std::vector<uint8_t>> stored = {records()};
    // Three rounds, each starting from what the previous one stored, so that a small growth at
    // each save would add up and show.
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<Document> document = LoadSymbolDocument(m_library, 0, false);
        ASSERT_NE(document, nullptr);
        document->SetTitleSuffix("NUT");
        document->SetModified();
        // The overwrite dialog takes its answer from this list, so it is filled again for every
        // save.
        m_symbolHost.m_symbolPrompts.m_names = {"NUT"};
        ASSERT_EQ(Save(*document, SaveKind::Save), 1);
        stored.push_back(records());
    }
    for (size_t round = 1; round < stored.size(); ++round) {
        // The sizes are compared first, so a swollen symbol is reported as a plain number before
        // the bytes are compared.
        EXPECT_EQ(stored[round].size(), stored[0].size()) << round;
        EXPECT_EQ(stored[round], stored[0]) << round;
    }
    EXPECT_EQ(StoredElements(0), 2);
}

TEST_F(SymbolSavingTest, AnOpenedSymbolIsSavedInPlaceIntoTheSlotThatBearsItsName) {
    // Slot 1 is free: the symbol "NUT" lies in slot 2, the third list position.
    Store("BOLT", 0, 1);
    Store("NUT", 2, 2);
    // Taken before the save and compared after it, to show that the neighbouring symbol is
    // untouched.
    const int boltElements = StoredElements(0);

    std::unique_ptr<Document> document = LoadSymbolDocument(m_library, 2, false);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(IsSymbolDocument(*document));
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(document->NoFileLock());
    // The path is that of the whole library; only the title suffix tells which symbol the document
    // is.
    EXPECT_EQ(document->Path(), m_library);
    document->SetTitleSuffix("NUT");
    EXPECT_EQ(document->Title(), "parts.sbl(NUT)");

    model::LoadStateFromDocument(document.get());
    Append(files::testing::MakeLine(2, 0, 0, -5, 0, 5));
    model::SaveStateToDocument(document.get());
    document->SetModified();
    m_symbolHost.m_symbolPrompts.m_names = {"NUT"}; // the overwrite dialog confirms the name

    EXPECT_EQ(Save(*document, SaveKind::Save), 1);
    // No run of the dialog: the slot is found by the name, and only the overwrite question is
    // asked, once, for slot 2.
    EXPECT_EQ(m_symbolHost.m_runs, 0);
    EXPECT_EQ(m_symbolHost.m_symbolPrompts.m_askedSlots, std::vector<int16_t>{2});
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(m_symbolHost.m_saveButton, std::vector<bool>{false});
    EXPECT_EQ(document->Title(), "parts.sbl(NUT)");
    EXPECT_EQ(m_symbolHost.m_prompts[1], (std::pair<int, long>{input::SetPromptMode, 20008}));
    EXPECT_EQ(m_symbolHost.m_prompts.back(), (std::pair<int, long>{input::RestorePromptState, 0}));
    // The two stored lines and the one appended above.
    EXPECT_EQ(StoredElements(2), 3);
    EXPECT_EQ(StoredElements(0), boltElements);
    // The free slot 1 stays free, so the save went by the name and not to the first gap.
    EXPECT_EQ(NameIn(1), "-");

    // A name in parentheses is the symbol's own: the save still finds it.
    document->SetTitleSuffix("A(1)");
    // The slot starts with one line, so the three elements found after the save can only come from
    // this document.
    Store("A(1)", 1, 1);
    document->SetModified();
    m_symbolHost.m_symbolPrompts.m_names = {"A(1)"};
    EXPECT_EQ(Save(*document, SaveKind::Save), 1);
    EXPECT_EQ(StoredElements(1), 3);

    // A name no longer in the library stores nothing and says nothing.
    document->SetTitleSuffix("GONE");
    document->SetModified();
    const std::vector<uint8_t> before = files::testing::ReadBytes(m_library);
    // The document stays modified, so its changes still count as unsaved, and the comparison of
    // the whole file shows that the index was not rewritten either.
    EXPECT_EQ(Save(*document, SaveKind::Save), 0);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(files::testing::ReadBytes(m_library), before);
    EXPECT_EQ(m_symbolHost.m_runs, 0);
}

TEST_F(SymbolSavingTest, SaveAsStoresIntoTheNamedSymbolOrTheFirstFreeSlot) {
    Store("BOLT", 0, 1);
    Store("NUT", 2, 1);
    // Three lines against the single line of the stored symbols, so the element count tells which
    // one was overwritten.
    std::unique_ptr<Document> document = SymbolDocument(3);

    // A name in the list overwrites that symbol; the overwrite dialog renames it.
    m_symbolHost.m_acts = {Choose(m_library, "NUT")};
    m_symbolHost.m_symbolPrompts.m_names = {"NUT-B"};
    // A value other than 0 makes both effects visible: the dialog must see 0, and the caller must
    // get 0x55 back.
    model::GlobalDrawingState().modeWord = 0x55;
    EXPECT_EQ(Save(*document, SaveKind::SaveAs), 1);
    // The dialog ran with the mode word 0 and no selection mode; the word is back after it.
    EXPECT_EQ(m_symbolHost.m_modeWords, std::vector<uint32_t>{0});
    EXPECT_EQ(m_symbolHost.m_offeredModes, std::vector{input::NoSelectionModes});
    EXPECT_EQ(model::GlobalDrawingState().modeWord, 0x55u);
    // Cleared by hand, so the rest of the test does not run with the test value.
    model::GlobalDrawingState().modeWord = 0;
    EXPECT_EQ(NameIn(2), "NUT-B");
    EXPECT_EQ(StoredElements(2), 3);
    // Only the end of the title is compared: "(NUT-B)" is 7 characters long, and "(WASHER)" below
    // is 8.
    EXPECT_EQ(document->Title().substr(document->Title().size() - 7), "(NUT-B)");
    EXPECT_EQ(document->Path(), m_library);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(m_settings.filePack, m_library.string());
    EXPECT_EQ(m_settings.pathPack, m_folder.string());

    // A new name takes the free slot between the used ones; Save As always asks.
    document->SetModified();
    // The count still holds the run of the first Save.
    m_symbolHost.m_runs = 0;
    m_symbolHost.m_acts = {[](files::SymbolDialogModel& dialog) {
        // This act chooses no library: the dialog already starts with the one remembered from the
        // first save.
        EXPECT_EQ(dialog.LibraryPath(), dialog.StartFolder() + "/parts.sbl");
        dialog.OnSymbolNameChange("WASHER");
        return true;
    }};
    EXPECT_EQ(Save(*document, SaveKind::SaveAs), 1);
    EXPECT_EQ(m_symbolHost.m_runs, 1);
    // Slots 0 and 2 are used, so the first free one is 1. A new name overwrites nothing and needs
    // no answer from the overwrite dialog.
    EXPECT_EQ(NameIn(1), "WASHER");
    EXPECT_EQ(document->Title().substr(document->Title().size() - 8), "(WASHER)");
}

TEST_F(SymbolSavingTest, AnUntitledSymbolGoesThroughTheDialogIntoANewLibrary) {
    std::unique_ptr<Document> document = SymbolDocument(2);
    document->SetPathName(std::string(UntitledSymbolText), false, false);
    // The file does not exist yet; the save has to create it.
    const fs::path fresh = m_folder / "new.sbl";
    // OK without a name runs the dialog again; a name 14 bytes long is cut to 12.
    m_symbolHost.m_acts = {[&](files::SymbolDialogModel& dialog) {
                               dialog.OnChooseLibraryFile(fresh.string());
                               return true;
                           },
                           [](files::SymbolDialogModel& dialog) {
                               // The library is not chosen again: the choice from the first run
                               // must survive into the second.
                               dialog.OnSymbolNameChange("ABCDEFGHIJKLMN");
                               return true;
                           }};
    // The kind is Save, yet the dialog runs, because an untitled document has no symbol to go back
    // to.
    EXPECT_EQ(Save(*document, SaveKind::Save), 1);
    EXPECT_EQ(m_symbolHost.m_runs, 2);
    std::string name;
    ASSERT_EQ(files::ReadSymbolName(fresh, 0, name), 1);
    EXPECT_EQ(name, "ABCDEFGHIJKL");
    EXPECT_EQ(document->Path(), fresh);
}

// A library whose 200 slots hold symbols of just their head.
void WriteFullLibrary(const fs::path& path) {
    // The index comes first, then one head per slot, packed without gaps, so the head of slot 7
    // lies at SymbolIndexBytes + 7 * SymbolEntryHeadBytes.
    std::vector<uint8_t> bytes(
        files::SymbolIndexBytes + files::SymbolSlotCount * files::SymbolEntryHeadBytes, 0);
    for (int slot = 0; slot < files::SymbolSlotCount; ++slot) {
        const size_t offset = files::SymbolIndexBytes + slot * files::SymbolEntryHeadBytes;
        // An index entry begins with the offset of the symbol and then its length, four bytes
        // each, low byte first. A length of just the head means a symbol without records.
        platform::StoreLe32(bytes.data() + slot * files::SymbolSlotBytes,
                            static_cast<uint32_t>(offset));
        platform::StoreLe32(bytes.data() + slot * files::SymbolSlotBytes + 4,
                            static_cast<uint32_t>(files::SymbolEntryHeadBytes));
        // The names run from "S0" to "S199", so a test can tell the slot from the name.
        const auto field = files::SymbolNameField("S" + std::to_string(slot));
        std::copy(field.begin(), field.end(), bytes.begin() + static_cast<long>(offset));
    }
    files::testing::WriteBytes(path, bytes);
}

TEST_F(SymbolSavingTest, ARefusedOrCancelledStoreKeepsTheDocumentModifiedAndTheLibraryChosen) {
    WriteFullLibrary(m_library);
    const std::vector<uint8_t> before = files::testing::ReadBytes(m_library);
    std::unique_ptr<Document> document = SymbolDocument(1);
    const std::string title = document->Title();

    // A new name in a full library: "これ以上のデータは扱えません。" and nothing stored.
    m_symbolHost.m_acts = {Choose(m_library, "NEW")};
    EXPECT_EQ(Save(*document, SaveKind::SaveAs), 0);
    EXPECT_EQ(m_host.m_errors, std::vector<int>{-15});
    // After the error the dialog is not offered again.
    EXPECT_EQ(m_symbolHost.m_runs, 1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->Title(), title);
    // The refused store does not tie the document to the library, although the settings line below
    // keeps the library as the last one chosen.
    EXPECT_TRUE(document->Path().empty());
    EXPECT_EQ(m_settings.filePack, m_library.string());
    EXPECT_EQ(files::testing::ReadBytes(m_library), before);

    // The overwrite dialog cancelled: nothing stored, nothing changed.
    m_symbolHost.m_acts = {Choose(m_library, "S7")};
    // "S7" exists, so the overwrite question comes up for slot 7; no name is prepared for it in
    // this test, which cancels it.
    EXPECT_EQ(Save(*document, SaveKind::SaveAs), 0);
    EXPECT_EQ(m_symbolHost.m_symbolPrompts.m_askedSlots, std::vector<int16_t>{7});
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(files::testing::ReadBytes(m_library), before);

    // The dialog cancelled: the setting stays.
    m_settings.filePack = "/kept.sbl";
    // The prepared acts are used up, so the dialog itself is cancelled and the setting must not be
    // written.
    EXPECT_EQ(Save(*document, SaveKind::SaveAs), 0);
    EXPECT_EQ(m_settings.filePack, "/kept.sbl");
}

TEST_F(SymbolSavingTest, TheSaveRoadsOfTheShellTakeSymbolDocumentsToTheSymbolSave) {
    std::unique_ptr<Document> symbol = SymbolDocument(1);
    std::unique_ptr<Document> drawing = ModifiedDocument(1);
    documents_testing::FakeQuestions questions;
    questions.m_answer = SaveAnswer::Yes;
    SaveSettings settings;
    std::vector<std::pair<Document*, SaveKind>> routed;
    // Stands in for the symbol save and reports failure, so both the save and the close below must
    // return false.
    settings.symbolSave = [&](Document& document, SaveKind kind) {
        routed.emplace_back(&document, kind);
        return false;
    };
    EXPECT_FALSE(SaveDocument(*symbol, SaveKind::Save, questions, settings));
    // The answer Yes leads the close into the same callback, where it arrives as SaveAs.
    EXPECT_FALSE(ConfirmCloseDocument(*symbol, questions, settings));
    EXPECT_FALSE(SaveDocument(*drawing, SaveKind::SaveAs, questions, settings)); // cancelled
    EXPECT_EQ(routed, (std::vector<std::pair<Document*, SaveKind>>{
                          {symbol.get(), SaveKind::Save}, {symbol.get(), SaveKind::SaveAs}}));
    // The file chooser came up once, for the drawing, whose empty path list cancels it. The symbol
    // document did not reach it.
    EXPECT_EQ(questions.m_chooserTitles, std::vector<int>{settings::SaveAsText});
}

} // namespace
} // namespace shell
