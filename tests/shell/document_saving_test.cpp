#include "shell/document_saving.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/files/file_dialog_rules.h"
#include "engine/files/path_helpers.h"
#include "engine/files/save_names.h"
#include "engine/input/command_frame.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_side_tables.h"
#include "engine/settings/dialog_texts.h"
#include "engine/settings/shell_texts.h"
#include "platform/file_replacement.h"
#include "tests/shell/document_saving_test_support.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/element_records.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/long_names.h"
#include "tests/support/other_user.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_paths.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::DocumentSavingTest;
using documents_testing::ElementsOf;
using documents_testing::FakeQuestions;
using documents_testing::ReadText;

TEST_F(DocumentSavingTest, SavingAnUntitledDrawingAsksForANameAndTakesItsTitleAndLock) {
    std::unique_ptr<Document> document = ModifiedDocument();
    m_questions.m_paths = {m_folder / "plan"};
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_chooserTitles, std::vector<int>{settings::SaveText});
    EXPECT_EQ(document->Path(), m_folder / "plan.VKT");
    EXPECT_EQ(document->Title(), "plan.VKT");
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->NoFileLock());
    EXPECT_EQ(document->Context().block.state.fileLockWord, 1);
    EXPECT_EQ(m_questions.m_folders,
              (std::vector<std::pair<SaveKind, std::string>>{{SaveKind::Save, m_folder.string()}}));

    // A second save writes the same file without asking, its own lock notwithstanding.
    document->SetModified();
    EXPECT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_chooserTitles.size(), 1u);
    EXPECT_TRUE(m_questions.m_questions.empty());
    files::UnlockDocumentFile(document->Context().block.state);
}

// The dialog starts in the folder of its kind with the document's name.
TEST_F(DocumentSavingTest, TheDialogStartsInTheFolderOfItsKind) {
    struct Case {
        SaveKind kind;
        bool ownFolder;
        const char* suggested;
    };
    const Case cases[] = {
        {SaveKind::SaveAs, false, "/data/plan"},
        {SaveKind::SaveAs, true, "/own/plan"},
        {SaveKind::Export, true, "/dxf/plan"},
    };
    std::unique_ptr<Document> document = ModifiedDocument();
    document->SetPathName("/own/plan.vkt", false, false);
    for (const Case& c : cases) {
        FakeQuestions questions;
        SaveSettings saving = m_settings;
        saving.dataSaveFolder = "/data";
        saving.dxfSaveFolder = "/dxf";
        saving.dialogInOwnFolder = c.ownFolder;
        EXPECT_FALSE(SaveDocument(*document, c.kind, questions, saving));
        EXPECT_EQ(questions.m_suggested, std::vector<fs::path>{c.suggested});
    }
}

// The typed name decides the writer: a bare name takes the kind's extension (an export's the
// extension of the type picked), a name the save does not take is refused before anything is
// asked or written. A DWG file is written in the release of the export's DWG type, and as DWG
// 2000 under the DXF type; the type leaves a DXF name's version alone.
TEST_F(DocumentSavingTest, TypedNamesAreCheckedAndTakeTheExtensionOfTheirCommand) {
    struct Case {
        SaveKind kind;
        const char* typed;
        const char* written; // nullptr: nothing written
        int messageId;       // 0: none
        const char* version; // the version the file names: a DXF file's $ACADVER, a DWG's head
        int dialogType = 0;  // the type picked in the dialog
    };
    const Case cases[] = {
        {SaveKind::SaveAs, "plan", "plan.VKT", 0, nullptr},
        {SaveKind::SaveAs, "drawing.dxf", "drawing.dxf", 0, "AC1015"},
        {SaveKind::Export, "export", "export.DXF", 0, "AC1014"},
        {SaveKind::Export, "out.dxf", "out.dxf", 0, "AC1015"},
        {SaveKind::SaveAs, "a>b", nullptr, settings::InvalidSaveNameText, nullptr},
        {SaveKind::Export, "plan.txt", nullptr, settings::InvalidSaveNameText, nullptr},
        {SaveKind::SaveAs, "plan.jww", nullptr, settings::CannotSaveFormatText, nullptr},
        {SaveKind::Export, "plan.pdf", nullptr, settings::CannotSaveFormatText, nullptr},
        {SaveKind::SaveAs, "plan.dwg", nullptr, settings::CannotSaveFormatText, nullptr},
        {SaveKind::SaveAs, "two\nlines", nullptr, settings::SaveNameLineBreakText, nullptr},
        {SaveKind::Export, "two\rlines.dxf", nullptr, settings::SaveNameLineBreakText, nullptr},
        {SaveKind::Export, "r14", "r14.DWG", 0, "AC1014", files::ExportDwgR14Type},
        {SaveKind::Export, "r13.dwg", "r13.dwg", 0, "AC1012", files::ExportDwgR13Type},
        {SaveKind::Export, "lt", "lt.DWG", 0, "AC1015", files::ExportDwg2000Type},
        {SaveKind::Export, "typed.dwg", "typed.dwg", 0, "AC1015", files::ExportDxfType},
        {SaveKind::Export, "bare", "bare.DXF", 0, "AC1014", files::ExportDxfType},
        {SaveKind::Export, "kept.dxf", "kept.dxf", 0, "AC1015", files::ExportDwgR13Type},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::unique_ptr<Document> document = ModifiedDocument();
        FakeQuestions questions;
        questions.m_paths = {m_folder / c.typed};
        questions.m_dialogType = c.dialogType;
        EXPECT_EQ(SaveDocument(*document, c.kind, questions, m_settings), c.written != nullptr);
        if (c.written != nullptr) {
            EXPECT_TRUE(fs::exists(m_folder / c.written));
            EXPECT_EQ(document->Path(),
                      c.kind == SaveKind::Export ? fs::path() : m_folder / c.written);
            const std::string text = ReadText(m_folder / c.written);
            if (files::ExtensionEquals(c.written, "DWG")) {
                EXPECT_EQ(text.substr(0, 6), c.version);
            } else if (c.version != nullptr) {
                EXPECT_NE(text.find(std::string("$ACADVER\r\n  1\r\n") + c.version),
                          std::string::npos);
            }
            EXPECT_TRUE(questions.m_messages.empty());
        } else {
            EXPECT_EQ(questions.m_messages,
                      std::vector<std::string>{std::string(settings::ShellText(c.messageId))});
            EXPECT_FALSE(fs::exists(m_folder / c.typed));
            EXPECT_TRUE(document->IsModified());
        }
        if (c.messageId == settings::InvalidSaveNameText) {
            EXPECT_EQ(questions.m_captions, std::vector<std::string>{c.typed});
        }
        files::UnlockDocumentFile(document->Context().block.state);
    }
}

// An export to ".dwg" goes to the DWG writer of the exchange bridge, which renames the file over
// the target only once it reads back whole: the DWG file stands and no temporary file is left.
TEST_F(DocumentSavingTest, ExportToDwgReachesTheDwgWriterAndLeavesOnlyTheWholeFile) {
    std::unique_ptr<Document> document = ModifiedDocument(3);
    m_questions.m_paths = {m_folder / "plan.dwg"};
    EXPECT_TRUE(SaveDocument(*document, SaveKind::Export, m_questions, m_settings));
    EXPECT_TRUE(m_questions.m_messages.empty());
    ASSERT_TRUE(fs::exists(m_folder / "plan.dwg"));
    EXPECT_EQ(ReadText(m_folder / "plan.dwg").substr(0, 4), "AC10");
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.find("plan.dwg") == std::string::npos || name == "plan.dwg")
            << entry.path();
    }
    EXPECT_TRUE(document->IsModified()) << "an export does not save the drawing";
    files::UnlockDocumentFile(document->Context().block.state);
}

// An export, with backups on or off, leaves the drawing its own path, title and changed mark,
// changed or not, and the lock of its own file: what only the native file holds is still asked
// about when it closes.
TEST_F(DocumentSavingTest, AnExportLeavesTheDrawingItsNameAndChangedMark) {
    const fs::path own = m_folder / "plan.vkt";
    SavedFile(own);
    for (const bool backup : {false, true}) {
        for (const bool modified : {true, false}) {
            SCOPED_TRACE(testing::Message() << "backup " << backup << ", modified " << modified);
            std::unique_ptr<Document> document = Opened(own);
            if (!modified) {
                document->ClearModified();
            }
            const std::string title = document->Title();
            m_settings.backup = backup;
            FakeQuestions questions;
            questions.m_paths = {m_folder / "plan.dxf"};
            ASSERT_TRUE(SaveDocument(*document, SaveKind::Export, questions, m_settings));
            EXPECT_EQ(document->Path(), own);
            EXPECT_EQ(document->Title(), title);
            EXPECT_EQ(document->IsModified(), modified);
            EXPECT_TRUE(HoldsLock(*document));
            files::UnlockDocumentFile(document->Context().block.state);
        }
    }
}

// An export the disk cannot take, as DXF or as DWG, shows the message of a name the file system
// refuses or a full disk (25514), with the file's name above it and the writer's cause below;
// nothing is left under the name and the document keeps its changes.
TEST_F(DocumentSavingTest, AFailedExportNamesTheFileAndAsksToCheckItsNameAndTheDisk) {
    for (const char* name : {"plan.dxf", "plan.dwg"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Document> document = ModifiedDocument(2000);
        FakeQuestions questions;
        const fs::path target = m_folder / name;
        questions.m_paths = {target};
        bool exported = true;
        {
            test_support::FileSizeLimit full(1024);
            exported = SaveDocument(*document, SaveKind::Export, questions, m_settings);
        }
        EXPECT_FALSE(exported);
        EXPECT_EQ(questions.m_messages,
                  std::vector<std::string>{
                      target.string() + "\n\n" + std::string(settings::DialogText(25514)) + "\n" +
                      settings::FormatShellText(settings::ExportNotWrittenText, target.string())});
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(document->IsModified());
    }
}

// A drawing file that cannot take its name for a cause the program does not name (here the name is
// a mount point, which no rename may replace) shows the same message as a full disk, with the
// file's name above it; the file under the name and the document's changes stay.
TEST_F(DocumentSavingTest, AFailedDrawingSaveAsksToCheckItsNameAndTheDisk) {
    const fs::path disk = m_folder / "disk";
    test_support::SmallDisk small(disk, 1024 * 1024);
    if (!small.Mounted()) {
        GTEST_SKIP() << "no mount namespace for a mount point";
    }
    const fs::path target = disk / "plan.vkt";
    const std::vector<uint8_t> before = SavedFile(target);
    ASSERT_EQ(mount(target.c_str(), target.c_str(), nullptr, MS_BIND, nullptr), 0);
    std::unique_ptr<Document> document = ModifiedDocument(2000);
    FakeQuestions questions;
    questions.m_paths = {target};
    SaveSettings saving = m_settings;
    saving.backup = false;
    const bool saved = SaveDocument(*document, SaveKind::SaveAs, questions, saving);
    umount(target.c_str());
    EXPECT_FALSE(saved);
    EXPECT_EQ(questions.m_messages,
              std::vector<std::string>{target.string() + "\n\n" +
                                       std::string(settings::DialogText(25514))});
    EXPECT_EQ(files::testing::ReadBytes(target), before);
    EXPECT_TRUE(document->IsModified());
}

// The place, size and text of one element; of no other kind than the drawing below holds.
std::vector<double> GeometryOf(const model::ElementRecord& e) {
    switch (e.type) {
    case model::ElementType::Arc:
        return {e.arc.cx, e.arc.cy, e.arc.ra, e.arc.rb, e.arc.start, e.arc.sweep, e.arc.rotation};
    case model::ElementType::Text:
        return {e.text.x, e.text.y, e.text.width, e.text.height, e.text.spacing, e.text.direction};
    default:
        return {e.line.x1, e.line.y1, e.line.x2, e.line.y2};
    }
}

// A drawing exported as DXF and as DWG in each release, the release picked as the export
// dialog's type, opens again through the open road to the same elements: those of the drawing
// by kind, layer and pen, and from every file the same geometry and texts.
TEST_F(DocumentSavingTest, DwgAndDxfExportsOpenAgainToTheSameElements) {
    std::unique_ptr<Document> document = NewDrawingDocument();
    model::LoadStateFromDocument(document.get());
    Append(test_support::LineRecord(0, 0, 30, 10.5, {.pen = 2, .layer = 3}));
    Append(test_support::ArcRecord(50, 20, 8, 8, 30, 120, 0, {.pen = 3, .layer = 1}));
    Append(test_support::CircleRecord(80, 40, 5, {.pen = 1}));
    Append(test_support::TextRecord({.x = 10, .y = 60, .width = 4, .height = 4, .string = "AB12"},
                                    {.pen = 4, .layer = 2}));
    model::SaveStateToDocument(document.get());
    const std::vector<model::ElementRecord> drawn = ElementsOf(*document);
    struct Export {
        const char* name;
        int dialogType;
    };
    const Export exports[] = {{"round.dxf", files::ExportDxfType},
                              {"round2000.dwg", files::ExportDwg2000Type},
                              {"round14.dwg", files::ExportDwgR14Type},
                              {"round13.dwg", files::ExportDwgR13Type}};
    std::vector<std::vector<model::ElementRecord>> opened;
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        FakeQuestions questions;
        questions.m_paths = {m_folder / e.name};
        questions.m_dialogType = e.dialogType;
        ASSERT_TRUE(SaveDocument(*document, SaveKind::Export, questions, m_settings));
        OpenResult result = OpenDocument(m_folder / e.name, m_fonts, {});
        ASSERT_NE(result.document, nullptr) << OpenResultMessage(result);
        opened.push_back(ElementsOf(*result.document));
        ASSERT_EQ(opened.back().size(), drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(opened.back()[i].type, drawn[i].type) << i;
            EXPECT_EQ(opened.back()[i].layer, drawn[i].layer) << i;
            EXPECT_EQ(opened.back()[i].pen, drawn[i].pen) << i;
        }
    }
    model::LoadStateFromDocument(&m_document);
    for (size_t k = 1; k < opened.size(); ++k) {
        SCOPED_TRACE(exports[k].name);
        for (size_t i = 0; i < drawn.size(); ++i) {
            const std::vector<double> dxf = GeometryOf(opened[0][i]);
            const std::vector<double> dwg = GeometryOf(opened[k][i]);
            for (size_t v = 0; v < dxf.size(); ++v) {
                EXPECT_NEAR(dwg[v], dxf[v], 1e-6) << "element " << i << " value " << v;
            }
            EXPECT_EQ(opened[k][i].text.string, opened[0][i].text.string) << i;
        }
    }
}

// What Save As and Export write as DXF reads without errors in another program.
TEST_F(DocumentSavingTest, DxfFromSaveAsAndExportPassesTheEzdxfAudit) {
    for (SaveKind kind : {SaveKind::SaveAs, SaveKind::Export}) {
        std::unique_ptr<Document> document = ModifiedDocument(5);
        const fs::path target = m_folder / (kind == SaveKind::Export ? "export" : "saved.dxf");
        m_questions.m_paths = {target};
        ASSERT_TRUE(SaveDocument(*document, kind, m_questions, m_settings));
        const fs::path written = kind == SaveKind::Export ? m_folder / "export.DXF" : target;
        EXPECT_EQ(documents_testing::EzdxfAudit(written), "0 5\n");
        files::UnlockDocumentFile(document->Context().block.state);
    }
}

// A bitmap file that cannot be written beside an exported DXF file (its name would hold a
// backslash, which the drawing's readers take for the end of a folder) fails the export, which
// names it and leaves the previous file; a folder at a bitmap's name is passed over for the next
// name. The plain save of a DXF document writes DXF 2000 again.
TEST_F(DocumentSavingTest, ABitmapNotWrittenBesideTheDxfFileFailsTheExport) {
    const fs::path source = m_folder / "sample.vkt";
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt",
                  source);
    std::unique_ptr<Document> document = Opened(source);
    ASSERT_NE(document, nullptr);
    files::UnlockDocumentFile(document->Context().block.state);
    std::ofstream(m_folder / "back\\slash.DXF") << "old drawing";
    m_questions.m_paths = {m_folder / "back\\slash"};
    EXPECT_FALSE(SaveDocument(*document, SaveKind::Export, m_questions, m_settings));
    ASSERT_EQ(m_questions.m_messages.size(), 1U);
    EXPECT_NE(m_questions.m_messages[0].find(settings::FormatShellText(
                  settings::PicturesNotWrittenText, (m_folder / "back\\slash_0001.BMP").string())),
              std::string::npos)
        << m_questions.m_messages[0];
    EXPECT_EQ(ReadText(m_folder / "back\\slash.DXF"), "old drawing");

    fs::create_directory(m_folder / "export_0001.BMP");
    m_questions.m_paths = {m_folder / "export"};
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Export, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_messages.size(), 1U);
    EXPECT_TRUE(fs::is_regular_file(m_folder / "export_0002.BMP"));
    const std::string written = ReadText(m_folder / "export.DXF");
    EXPECT_NE(written.find("$ACADVER\r\n  1\r\nAC1014"), std::string::npos);
    EXPECT_NE(written.find("\r\nIMAGE\r\n"), std::string::npos);
    EXPECT_TRUE(written.ends_with("EOF\r\n"));

    m_questions.m_paths = {m_folder / "plan.dxf"};
    ASSERT_TRUE(SaveDocument(*document, SaveKind::SaveAs, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_messages.size(), 1U) << "the bitmap went beside plan.dxf";
    EXPECT_TRUE(fs::is_regular_file(m_folder / "plan_0001.BMP"));
    fs::remove(m_folder / "plan.dxf");
    document->SetModified();
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_NE(ReadText(m_folder / "plan.dxf").find("$ACADVER\r\n  1\r\nAC1015"), std::string::npos);
    files::UnlockDocumentFile(document->Context().block.state);
}

// A 4 x 2 bitmap of 24 bits per pixel, every pixel byte value, as a bitmap element's block holds
// it.
std::vector<uint8_t> FilledDib(uint8_t value) {
    std::vector<uint8_t> dib(40 + 2 * 12, value);
    const uint8_t header[16] = {40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    std::copy(std::begin(header), std::end(header), dib.begin());
    std::fill(dib.begin() + 16, dib.begin() + 40, 0);
    return dib;
}

// The pixels of the bitmap elements of the document, in list order.
std::vector<std::vector<uint8_t>> PicturePixels(Document& document) {
    std::vector<std::vector<uint8_t>> pixels;
    for (const model::ElementRecord& element : ElementsOf(document)) {
        if (element.type == model::ElementType::Bitmap) {
            const std::span<const uint8_t> dib =
                model::GlobalBitmapBlocks().Find(element.bitmap.blockId);
            pixels.emplace_back(dib.begin() + std::min<size_t>(40, dib.size()), dib.end());
        }
    }
    return pixels;
}

// A drawing of a line and two pictures exported under a plain, a Japanese, a mixed and a long
// Japanese name (200 bytes) as DXF 2000 and R14 and as DWG 2000 and R14 opens again whole: the
// drawing names its pictures in its code page, and the open finds them under the file system's
// names, each with its pixels.
TEST_F(DocumentSavingTest, ExportsOfJapaneseNamesOpenWithTheirPictures) {
    const std::vector<uint8_t> dibs[] = {FilledDib(0x11), FilledDib(0x22)};
    std::unique_ptr<Document> document = ModifiedDocument(1);
    std::vector<uint32_t> blocks;
    {
        model::DocumentStateScope scope(document.get());
        for (size_t i = 0; i < std::size(dibs); ++i) {
            blocks.push_back(model::GlobalBitmapBlocks().Add(dibs[i]));
            const double x = 50.0 + 40.0 * static_cast<double>(i);
            Append(test_support::BitmapRecord(x, 10, x + 20, 20, blocks.back()));
        }
    }
    const std::string stems[] = {"plan", "図面", "a図", test_support::LongName(196, true, "")};
    struct Form {
        const char* typed; // the extension typed with the name
        int dialogType;
        const char* written;
        const char* version; // a DXF file's $ACADVER, a DWG file's head
    };
    const Form forms[] = {
        {".dxf", files::ExportDxfType, ".dxf", "AC1015"},
        {"", files::ExportDxfType, ".DXF", "AC1014"},
        {".dwg", files::ExportDwg2000Type, ".dwg", "AC1015"},
        {".dwg", files::ExportDwgR14Type, ".dwg", "AC1014"},
    };
    int folderNumber = 0;
    for (const std::string& stem : stems) {
        for (const Form& form : forms) {
            SCOPED_TRACE(stem + form.written + " " + form.version);
            const fs::path folder = m_folder / ("export" + std::to_string(++folderNumber));
            fs::create_directory(folder);
            FakeQuestions questions;
            questions.m_paths = {folder / (stem + form.typed)};
            questions.m_dialogType = form.dialogType;
            ASSERT_TRUE(SaveDocument(*document, SaveKind::Export, questions, m_settings));
            EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
            const fs::path written = folder / (stem + form.written);
            EXPECT_NE(ReadText(written).find(form.version), std::string::npos);

            OpenResult opened = OpenDocument(written, m_fonts, {});
            ASSERT_NE(opened.document, nullptr);
            EXPECT_EQ(opened.openedMessage, "");
            EXPECT_EQ(ElementsOf(*opened.document).size(), 3U);
            EXPECT_EQ(PicturePixels(*opened.document),
                      (std::vector<std::vector<uint8_t>>{
                          std::vector<uint8_t>(dibs[0].begin() + 40, dibs[0].end()),
                          std::vector<uint8_t>(dibs[1].begin() + 40, dibs[1].end())}));
        }
    }
    files::UnlockDocumentFile(document->Context().block.state);
    for (const uint32_t block : blocks) {
        model::GlobalBitmapBlocks().Free(block);
    }
}

// A picture beside an export in a folder whose path is longer than the Windows programs' limit
// (here 300 bytes of Latin letters) is written all the same, and the export opens whole.
TEST_F(DocumentSavingTest, PicturesInADeepFolderAreWrittenAndOpen) {
    const fs::path deep = m_folder / std::string(150, 'd') / std::string(150, 'e');
    fs::create_directories(deep);
    ASSERT_GE((deep / "deep_0001.BMP").string().size(), 300U);
    const std::vector<uint8_t> dib = FilledDib(0x5A);
    std::unique_ptr<Document> document = ModifiedDocument(1);
    uint32_t block = 0;
    {
        model::DocumentStateScope scope(document.get());
        block = model::GlobalBitmapBlocks().Add(dib);
        Append(test_support::BitmapRecord(50, 10, 70, 20, block));
    }
    for (const char* name : {"deep.dxf", "deep.dwg"}) {
        SCOPED_TRACE(name);
        FakeQuestions questions;
        questions.m_paths = {deep / name};
        questions.m_dialogType = files::ExportDwg2000Type;
        ASSERT_TRUE(SaveDocument(*document, SaveKind::Export, questions, m_settings));
        EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
        EXPECT_TRUE(fs::is_regular_file(deep / "deep_0001.BMP"));
        OpenResult opened = OpenDocument(deep / name, m_fonts, {});
        ASSERT_NE(opened.document, nullptr);
        EXPECT_EQ(opened.openedMessage, "");
        EXPECT_EQ(ElementsOf(*opened.document).size(), 2U);
        EXPECT_EQ(
            PicturePixels(*opened.document),
            std::vector<std::vector<uint8_t>>{std::vector<uint8_t>(dib.begin() + 40, dib.end())});
    }
    files::UnlockDocumentFile(document->Context().block.state);
    model::GlobalBitmapBlocks().Free(block);
}

// A drawing recovered from the auto-save of an untitled drawing has no path: Save asks for a name
// and offers the untitled name without the auto-save suffix, as for a new drawing.
TEST_F(DocumentSavingTest, SaveOfARecoveredUntitledDrawingOffersTheUntitledName) {
    std::unique_ptr<Document> untitled = ModifiedDocument(2);
    const std::unique_ptr<Document> recovered = RecoveredAfterAKill(*untitled, m_folder);
    ASSERT_NE(recovered, nullptr);
    Document& document = *recovered;
    EXPECT_EQ(document.Title(), "無題(自動保存されたファイル)");
    EXPECT_EQ(DocumentSavePath(document), "");

    FakeQuestions questions;
    questions.m_paths = {m_folder / "無題"};
    ASSERT_TRUE(SaveDocument(document, SaveKind::Save, questions, m_settings));
    EXPECT_EQ(questions.m_chooserTitles, std::vector<int>{settings::SaveText});
    EXPECT_EQ(questions.m_suggested, std::vector<fs::path>{"無題"});
    EXPECT_EQ(document.Path(), m_folder / "無題.VKT");
    EXPECT_TRUE(fs::is_regular_file(m_folder / "無題.VKT"));
    files::UnlockDocumentFile(document.Context().block.state);
}

TEST_F(DocumentSavingTest, TheOverwriteQuestionFollowsTheCommandAndUpsavecm) {
    const fs::path target = m_folder / "plan.vkt";
    const std::vector<uint8_t> before = SavedFile(target);
    const std::string question =
        (target.string() + "は存在します。\n\nファイルに上書き保存しますか?");
    struct Case {
        SaveKind kind;
        bool confirm;
        bool yes;
        bool asked;
    };
    const Case cases[] = {
        {SaveKind::Save, true, false, true},    {SaveKind::Save, false, false, false},
        {SaveKind::SaveAs, false, false, true}, {SaveKind::Export, false, true, true},
        {SaveKind::Save, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        std::unique_ptr<Document> document = ModifiedDocument(3);
        document->SetPathName(target, false, false);
        FakeQuestions questions;
        questions.m_yes = c.yes;
        questions.m_paths = {target};
        SaveSettings saving = m_settings;
        saving.confirmOverwrite = c.confirm;
        const bool written = !c.asked || c.yes;
        EXPECT_EQ(SaveDocument(*document, c.kind, questions, saving), written);
        EXPECT_EQ(questions.m_questions,
                  c.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
        if (c.asked) {
            EXPECT_EQ(questions.m_captions.front(), settings::ShellText(static_cast<int>(c.kind)));
        }
        EXPECT_EQ(files::testing::ReadBytes(target) != before, written);
        EXPECT_EQ(document->IsModified(), !written || c.kind == SaveKind::Export);
        files::UnlockDocumentFile(document->Context().block.state);
        files::testing::WriteBytes(target, before);
    }
}

TEST_F(DocumentSavingTest, ABackupKeepsThePreviousFileUnderItsTildeName) {
    const fs::path target = m_folder / "plan.vkt";
    const fs::path tilde = m_folder / "plan.vk~";
    const std::vector<uint8_t> first = SavedFile(target, 2);
    std::unique_ptr<Document> document = Opened(target);
    m_settings.backup = true;
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_EQ(files::testing::ReadBytes(tilde), first);
    const std::vector<uint8_t> second = files::testing::ReadBytes(target);
    EXPECT_TRUE(HoldsLock(*document));

    // An older backup is replaced; a temporary name that is taken is passed over and kept.
    files::testing::WriteBytes(m_folder / "plan.vk_", {7});
    document->SetModified();
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_EQ(files::testing::ReadBytes(tilde), second);
    EXPECT_EQ(files::testing::ReadBytes(m_folder / "plan.vk_"), std::vector<uint8_t>{7});
    EXPECT_FALSE(fs::exists(m_folder / "plan.vk0"));

    // Without backup the old "~" is left as it is.
    m_settings.backup = false;
    document->SetModified();
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_EQ(files::testing::ReadBytes(tilde), second);
    EXPECT_TRUE(m_questions.m_messages.empty());
    files::UnlockDocumentFile(document->Context().block.state);
}

// Saved through a symbolic link, the drawing and its backup go beside the file the link leads
// to, and the link stays a link.
TEST_F(DocumentSavingTest, ABackupThroughALinkIsKeptBesideTheLinkedFile) {
    fs::create_directory(m_folder / "real");
    const fs::path real = m_folder / "real" / "plan.vkt";
    const std::vector<uint8_t> first = SavedFile(real);
    const fs::path link = m_folder / "link.vkt";
    fs::create_symlink(real, link);
    std::unique_ptr<Document> document = ModifiedDocument(4);
    document->SetPathName(link, false, false);
    m_settings.backup = true;
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(files::testing::ReadBytes(m_folder / "real" / "plan.vk~"), first);
    EXPECT_NE(files::testing::ReadBytes(real), first);
    EXPECT_FALSE(fs::exists(m_folder / "link.vk~"));
    files::UnlockDocumentFile(document->Context().block.state);
}

// A file with a second name: the name saved gets the new drawing, its previous content becomes
// the backup, and the other name keeps the old drawing.
TEST_F(DocumentSavingTest, AFileWithSeveralNamesKeepsTheOldDrawingUnderTheOthers) {
    const fs::path target = m_folder / "plan.vkt";
    const std::vector<uint8_t> first = SavedFile(target);
    const fs::path second = m_folder / "second.vkt";
    fs::create_hard_link(target, second);
    std::unique_ptr<Document> document = ModifiedDocument(4);
    document->SetPathName(target, false, false);
    m_settings.backup = true;
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_EQ(ElementsAt(target), 4);
    EXPECT_EQ(files::testing::ReadBytes(second), first);
    EXPECT_EQ(files::testing::ReadBytes(m_folder / "plan.vk~"), first);
    EXPECT_EQ(test_support::NameSet(m_folder),
              (std::set<std::string>{"plan.vkt", "plan.vk~", "second.vkt"}));
    EXPECT_TRUE(m_questions.m_messages.empty());
    files::UnlockDocumentFile(document->Context().block.state);
}

TEST_F(DocumentSavingTest, WithEveryTemporaryNameTakenTheFileIsWrittenInPlaceWithoutBackup) {
    const fs::path target = m_folder / "plan.vkt";
    SavedFile(target);
    files::testing::WriteBytes(m_folder / "plan.vk~", {1});
    for (const char* last : {"_", "0", "1", "2", "3", "4", "5", "6", "7", "8"}) {
        files::testing::WriteBytes(m_folder / (std::string("plan.vk") + last), {2});
    }
    std::unique_ptr<Document> document = Opened(target);
    m_settings.backup = true;
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_messages, std::vector<std::string>{std::string(
                                          settings::ShellText(settings::NoBackupNameText))});
    EXPECT_EQ(m_questions.m_captions, std::vector<std::string>{std::string(
                                          settings::ShellText(settings::BackupErrorCaptionText))});
    EXPECT_FALSE(fs::exists(m_folder / "plan.vk~"));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(files::testing::ReadBytes(m_folder / "plan.vk0"), std::vector<uint8_t>{2});
    files::UnlockDocumentFile(document->Context().block.state);
}

// A save that fails while writing (here the disk fills up) shows one box and keeps the old file,
// the old backup and the document's lock on its own file; no temporary file is left.
TEST_F(DocumentSavingTest, AFailedWriteKeepsTheFileTheBackupAndTheLock) {
    struct Case {
        const char* name;
        SaveKind kind;
        const char* file;
        bool backup;
        rlim_t limit;
        int textId;
    };
    const Case cases[] = {
        {"save, fixed part", SaveKind::Save, "plan.vkt", true, 1024, 25514},
        {"save, records", SaveKind::Save, "plan.vkt", true, 24 * 1024, 25514},
        {"save without backup", SaveKind::Save, "plan.vkt", false, 24 * 1024, 25514},
        {"DXF save", SaveKind::Save, "plan.dxf", true, 1024, 25514},
        {"file with two names", SaveKind::Save, "linked.vkt", true, 24 * 1024, 25514},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = m_folder / c.file;
        std::string tildeName = target.string();
        files::MakeTildeBackupName(tildeName);
        const fs::path tilde = tildeName;
        fs::remove(target);
        const std::vector<uint8_t> before = SavedFile(target);
        files::testing::WriteBytes(tilde, {'o', 'l', 'd'});
        const fs::path secondName = m_folder / "second name.vkt";
        fs::remove(secondName);
        if (std::string_view(c.file) == "linked.vkt") {
            fs::create_hard_link(target, secondName);
        }

        std::unique_ptr<Document> document = ModifiedDocument(2000);
        document->SetPathName(target, false, false);
        files::LockDocumentFile(target, document->Context().block.state);
        document->SetNoFileLock(false);
        FakeQuestions questions;
        SaveSettings saving = m_settings;
        saving.backup = c.backup;
        bool saved = true;
        {
            test_support::FileSizeLimit full(c.limit);
            saved = SaveDocument(*document, c.kind, questions, saving);
        }
        EXPECT_FALSE(saved);
        // The DXF writer names what stopped it below the message.
        const std::string cause =
            std::string_view(c.file) == "plan.dxf"
                ? "\n" + settings::FormatShellText(settings::ExportNotWrittenText, target.string())
                : "";
        EXPECT_EQ(questions.m_messages,
                  std::vector<std::string>{target.string() + "\n\n" +
                                           std::string(settings::DialogText(c.textId)) + cause});
        EXPECT_EQ(files::testing::ReadBytes(target), before);
        if (std::string_view(c.file) == "linked.vkt") {
            EXPECT_EQ(files::testing::ReadBytes(secondName), before);
        }
        EXPECT_EQ(files::testing::ReadBytes(tilde), (std::vector<uint8_t>{'o', 'l', 'd'}));
        std::string temporary = target.string();
        {
            files::WriteNameClaim claim;
            EXPECT_EQ(files::MakeUnderscoreBackupName(temporary, claim), 0);
        }
        EXPECT_EQ(fs::path(temporary).extension().string().back(), '_');
        EXPECT_FALSE(fs::exists(platform::ReplacementSiblingPath(target)));
        EXPECT_FALSE(fs::exists(platform::ReplacementSiblingPath(temporary)));
        EXPECT_FALSE(fs::exists(platform::ReplacementSiblingPath(tilde)));
        EXPECT_TRUE(document->IsModified());
        EXPECT_TRUE(HoldsLock(*document));
        EXPECT_EQ(files::CheckSaveTarget(target), files::SaveTargetState::HeldByOther);
        files::UnlockDocumentFile(document->Context().block.state);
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
              std::vector<std::string>{(m_folder / "closing.vkt").string() + "\n\n" +
                                       std::string(settings::DialogText(25514))});
}

// A drawing with two names saved with backups on a disk that fills up at any point of the save:
// the name saved holds one whole drawing, the other name always the previous one, and the
// previous drawing is never lost from the name saved: it is still the file's, or the backup.
TEST_F(DocumentSavingTest, AFileWithTwoNamesNeverLosesItsDrawingOnAFullDisk) {
    const fs::path disk = m_folder / "disk";
    test_support::SmallDisk small(disk, 4 * 1024 * 1024);
    if (!small.Mounted()) {
        GTEST_SKIP() << "no mount namespace for a small disk";
    }
    const fs::path target = disk / "plan.vkt";
    const fs::path second = disk / "second.vkt";
    const fs::path tilde = disk / "plan.vk~";
    int saved = 0;
    int failed = 0;
    for (size_t freeKb = 0; freeKb <= 1200; freeKb += 60) {
        SCOPED_TRACE(testing::Message() << freeKb << " KB free");
        small.Empty();
        const std::vector<uint8_t> before = SavedFile(target, 500);
        fs::create_hard_link(target, second);
        small.LeaveFree(disk / "filler", freeKb * 1024);

        std::unique_ptr<Document> document = ModifiedDocument(2000);
        document->SetPathName(target, false, false);
        FakeQuestions questions;
        SaveSettings saving = m_settings;
        saving.backup = true;
        const bool written = SaveDocument(*document, SaveKind::Save, questions, saving);
        const std::vector<uint8_t> after = files::testing::ReadBytes(target);
        EXPECT_EQ(files::testing::ReadBytes(second), before);
        const int shown = ElementsAt(target);
        EXPECT_TRUE(shown == 500 || shown == 2000) << shown;
        if (written) {
            EXPECT_NE(after, before);
            EXPECT_EQ(files::testing::ReadBytes(tilde), before);
            ++saved;
        } else {
            EXPECT_TRUE(after == before || files::testing::ReadBytes(tilde) == before);
            ++failed;
        }
        files::UnlockDocumentFile(document->Context().block.state);
    }
    EXPECT_GT(saved, 0);
    EXPECT_GT(failed, 0);
}

// What a save with backups as the user nobody showed: its messages, one a line; "saved" when it
// said so.
std::string SaveWithBackupsAsUnprivilegedUser(Document& document, const fs::path& target) {
    return test_support::TextAsUser(test_support::UnprivilegedUser, [&] {
               FakeQuestions questions;
               SaveSettings settings;
               settings.backup = true;
               document.SetPathName(target, false, false);
               std::string said = SaveDocument(document, SaveKind::Save, questions, settings)
                                      ? "saved"
                                      : std::string();
               for (const std::string& message : questions.m_messages) {
                   said += message + "\n";
               }
               return said;
           }).value_or("the save did not run as the user");
}

// A user who may write a file but not its folder saves it with backups: no backup and no
// temporary name can be made, and the save shows why once, in the folder's message, with the
// file as it was and nothing made beside it.
TEST_F(DocumentSavingTest, ASaveWithBackupsWhereOnlyTheFileMayBeWrittenShowsTheFoldersMessage) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the folder's permissions hold the test's own user only as another user";
    }
    const test_support::FolderForUsers users;
    ASSERT_FALSE(users.Path().empty());
    const fs::path folder = users.Path() / "closed";
    fs::create_directory(folder);
    const fs::path target = folder / "plan.vkt";
    const std::vector<uint8_t> before = SavedFile(target);
    ASSERT_EQ(chown(target.c_str(), test_support::UnprivilegedUser,
                    test_support::UnprivilegedUser),
              0);
    const std::set<std::string> names = test_support::NameSet(folder);

    std::unique_ptr<Document> document = ModifiedDocument(5);
    EXPECT_EQ(SaveWithBackupsAsUnprivilegedUser(*document, target),
              settings::FormatShellText(settings::SaveFolderNotWritableText, target.string()) +
                  "\n");
    EXPECT_EQ(files::testing::ReadBytes(target), before);
    EXPECT_EQ(test_support::NameSet(folder), names);
}

// A save with backups of another user's file that everyone may write, in a folder where everyone
// may make files but only their owners rename or remove them (sticky, as /tmp): the file cannot be
// replaced, the save is refused, and nothing hidden is left beside it (a second name of the
// other user's file could never be removed).
TEST_F(DocumentSavingTest, ASaveRefusedForAnotherUsersFileInAStickyFolderLeavesNothingHidden) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user's file in a sticky folder needs the administrator to make";
    }
    const test_support::FolderForUsers users;
    ASSERT_FALSE(users.Path().empty());
    const fs::path folder = users.Path() / "shared";
    fs::create_directory(folder);
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    const fs::path target = folder / "plan.vkt";
    const std::vector<uint8_t> before = SavedFile(target);
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);

    std::unique_ptr<Document> document = ModifiedDocument(5);
    EXPECT_EQ(SaveWithBackupsAsUnprivilegedUser(*document, target),
              std::string(settings::ShellText(settings::BackupRenameFailedText)) + "\n");
    EXPECT_EQ(files::testing::ReadBytes(target), before);
    for (const std::string& name : test_support::NameSet(folder)) {
        EXPECT_FALSE(name.starts_with('.')) << name;
    }
}

TEST_F(DocumentSavingTest, AReadOnlyTargetIsRefusedWithItsPathNamed) {
    const fs::path locked = m_folder / "locked.vkt";
    std::ofstream(locked) << "what the user had";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    std::unique_ptr<Document> document = ModifiedDocument();
    m_questions.m_paths = {locked};
    EXPECT_FALSE(SaveDocument(*document, SaveKind::SaveAs, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_messages,
              std::vector<std::string>{
                  locked.string() + " は、書き込み禁止属性のファイルです。\n上書きできません。"});
    EXPECT_EQ(m_questions.m_captions.back(), settings::ShellText(settings::WriteErrorCaptionText));
    EXPECT_TRUE(document->Path().empty());
    EXPECT_EQ(ReadText(locked), "what the user had");
}

// A pipe under the chosen name is no file: the save is refused with the open-error box naming it
// and the pipe stays, for every writer.
TEST_F(DocumentSavingTest, APipeAsTargetIsRefusedAndLeftAsItIs) {
    for (const char* name : {"pipe.vkt", "pipe.dxf"}) {
        SCOPED_TRACE(name);
        const fs::path pipe = m_folder / name;
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::unique_ptr<Document> document = ModifiedDocument();
        FakeQuestions questions;
        questions.m_paths = {pipe};
        EXPECT_FALSE(SaveDocument(*document, SaveKind::SaveAs, questions, m_settings));
        EXPECT_EQ(questions.m_messages,
                  std::vector<std::string>{
                      pipe.string() + "\n\n" +
                      std::string(settings::ShellText(settings::TargetOpenFailedText))});
        struct stat info {};
        ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        EXPECT_TRUE(document->IsModified());
        EXPECT_TRUE(document->Path().empty());
    }
}

// The faults of the DXF and DWG save roads on a disk of their own: a full disk, a folder made
// read-only, a folder or a link under the target's name. Each save is refused with a message that
// names the file (a link is written through to its file, its bitmap beside it), the old drawing
// and the file at its bitmap's name stay whole, and no work file is left.
TEST_F(DocumentSavingTest, DxfAndDwgSaveFaultsAreNamedAndLoseNothing) {
    const fs::path disk = m_folder / "disk";
    test_support::SmallDisk small(disk, 2 * 1024 * 1024);
    if (!small.Mounted()) {
        GTEST_SKIP() << "no mount namespace for a small disk";
    }
    const fs::path source = m_folder / "sample.vkt";
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt",
                  source);
    std::unique_ptr<Document> document = Opened(source);
    ASSERT_NE(document, nullptr);
    files::UnlockDocumentFile(document->Context().block.state);
    enum class Fault { FullDisk, ReadOnlyFolder, FolderAsTarget, LinkAsTarget };
    for (const char* name : {"plan.dxf", "plan.dwg"}) {
        for (const Fault fault :
             {Fault::FullDisk, Fault::ReadOnlyFolder, Fault::FolderAsTarget, Fault::LinkAsTarget}) {
            SCOPED_TRACE(testing::Message() << name << " fault " << static_cast<int>(fault));
            small.Empty();
            const fs::path target = disk / name;
            // A file of the picture's name that the export did not write: it stays, and a picture
            // that is written takes the next name.
            const fs::path picture = disk / "plan_0001.BMP";
            std::ofstream(picture) << "old picture";
            fs::path old = target;
            if (fault == Fault::LinkAsTarget) {
                old = disk / "drawing.dxf";
                fs::create_symlink(old.filename(), target);
            }
            if (fault == Fault::FolderAsTarget) {
                fs::create_directory(target);
            } else {
                std::ofstream(old) << "old drawing";
            }
            if (fault == Fault::FullDisk) {
                small.LeaveFree(disk / "filler", 8 * 1024);
            }
            if (fault == Fault::ReadOnlyFolder) {
                ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
                          0);
            }
            const std::set<fs::path> before = {fs::directory_iterator(disk), {}};
            FakeQuestions questions;
            questions.m_paths = {target};
            const bool saved = SaveDocument(*document, SaveKind::Export, questions, m_settings);
            if (fault == Fault::ReadOnlyFolder) {
                ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT, nullptr), 0);
            }
            std::set<fs::path> expected = before;
            if (fault == Fault::LinkAsTarget) {
                expected.insert(disk / "plan_0002.BMP");
            }
            EXPECT_EQ((std::set<fs::path>{fs::directory_iterator(disk), {}}), expected)
                << "a work file was left";
            if (fault == Fault::LinkAsTarget) {
                EXPECT_TRUE(saved);
                EXPECT_TRUE(fs::is_symlink(target));
                EXPECT_NE(ReadText(old), "old drawing");
                EXPECT_EQ(ReadText(picture), "old picture");
                continue;
            }
            EXPECT_FALSE(saved);
            ASSERT_FALSE(questions.m_messages.empty());
            EXPECT_NE(questions.m_messages.back().find(target.string()), std::string::npos)
                << questions.m_messages.back();
            if (fault == Fault::ReadOnlyFolder) {
                // The file there cannot be written; a new file in the folder cannot be made.
                EXPECT_EQ(questions.m_messages.back(),
                          settings::FormatShellText(settings::ReadOnlyTargetText, target.string()));
                const fs::path fresh = disk / (std::string("new") + target.extension().string());
                ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
                          0);
                questions.m_paths = {fresh};
                EXPECT_FALSE(SaveDocument(*document, SaveKind::Export, questions, m_settings));
                ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT, nullptr), 0);
                EXPECT_EQ(
                    questions.m_messages.back(),
                    settings::FormatShellText(settings::SaveFolderNotWritableText, fresh.string()));
                EXPECT_FALSE(fs::exists(fresh));
            }
            if (fault == Fault::FolderAsTarget) {
                EXPECT_TRUE(fs::is_directory(target));
            } else {
                EXPECT_EQ(ReadText(target), "old drawing");
            }
            EXPECT_EQ(ReadText(picture), "old picture");
        }
    }
}

// A name typed into a folder that does not exist is told as a name to check, as a name the
// file system refuses is, on every road, never as a folder the user may not write; nothing is
// made.
TEST_F(DocumentSavingTest, AFolderThatDoesNotExistIsToldAsANameToCheck) {
    const struct {
        SaveKind kind;
        const char* name;
    } roads[] = {
        {SaveKind::SaveAs, "plan.vkt"},
        {SaveKind::Export, "plan.dxf"},
        {SaveKind::Export, "plan.dwg"},
        {SaveKind::Export, "plan.dat"},
    };
    const std::string nameToCheck(settings::DialogText(settings::ErrorCodeTextId(-14)));
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        const fs::path target = m_folder / "no such folder" / road.name;
        std::unique_ptr<Document> document = ModifiedDocument();
        FakeQuestions questions;
        questions.m_paths = {target};
        EXPECT_FALSE(SaveDocument(*document, road.kind, questions, m_settings));
        EXPECT_EQ(questions.m_messages,
                  std::vector<std::string>{target.string() + "\n\n" + nameToCheck});
        EXPECT_FALSE(fs::exists(target.parent_path()));
    }
}

TEST_F(DocumentSavingTest, MemoAndCamSettingsFollowTheDrawingWithoutReplacingFiles) {
    const fs::path old = m_folder / "old.vkt";
    SavedFile(old);
    std::ofstream(m_folder / "old.mkt") << "memo";
    std::ofstream(m_folder / "old.ZMS") << "cam";
    std::ofstream(m_folder / "kept.MKT") << "the user's memo";
    std::unique_ptr<Document> document = Opened(old);
    files::UnlockDocumentFile(document->Context().block.state);

    m_questions.m_paths = {m_folder / "new.vkt", m_folder / "kept.vkt"};
    ASSERT_TRUE(SaveDocument(*document, SaveKind::SaveAs, m_questions, m_settings));
    EXPECT_EQ(ReadText(m_folder / "new.MKT"), "memo");
    EXPECT_EQ(ReadText(m_folder / "new.ZMS"), "cam");
    ASSERT_TRUE(SaveDocument(*document, SaveKind::SaveAs, m_questions, m_settings));
    EXPECT_EQ(ReadText(m_folder / "kept.MKT"), "the user's memo");
    EXPECT_EQ(ReadText(m_folder / "kept.ZMS"), "cam");

    // The save panel wrote the memo itself: no question, no copy over its memo.
    SaveSettings panel = m_settings;
    panel.memoWritten = true;
    FakeQuestions questions;
    questions.m_paths = {m_folder / "new.vkt"};
    fs::remove(m_folder / "new.MKT");
    ASSERT_TRUE(SaveDocument(*document, SaveKind::SaveAs, questions, panel));
    EXPECT_TRUE(questions.m_questions.empty());
    EXPECT_FALSE(fs::exists(m_folder / "new.MKT"));

    // The same when the save dialog's panel says so.
    FakeQuestions dialog;
    dialog.m_paths = {m_folder / "new.vkt"};
    dialog.m_panelWroteMemo = true;
    ASSERT_TRUE(SaveDocument(*document, SaveKind::SaveAs, dialog, m_settings));
    EXPECT_TRUE(dialog.m_questions.empty());
    EXPECT_FALSE(fs::exists(m_folder / "new.MKT"));
    EXPECT_EQ(dialog.m_saveDocuments, std::vector<Document*>{document.get()});
    files::UnlockDocumentFile(document->Context().block.state);
}

TEST_F(DocumentSavingTest, AutoSaveRunsAfterAConfirmedDialogOnlyWithTheTimerOn) {
    struct Case {
        SaveKind kind;
        bool timer;
        bool chosen;
        int runs;
    };
    const Case cases[] = {
        {SaveKind::SaveAs, true, true, 1},
        {SaveKind::SaveAs, false, true, 0},
        {SaveKind::SaveAs, true, false, 0}, // the dialog cancelled
        {SaveKind::Save, true, false, 0},   // a plain save shows no dialog
    };
    const fs::path own = m_folder / "own.vkt";
    SavedFile(own);
    for (const Case& c : cases) {
        std::unique_ptr<Document> document = ModifiedDocument();
        if (c.kind == SaveKind::Save) {
            document->SetPathName(own, false, false);
        }
        int runs = 0;
        SaveSettings saving = m_settings;
        saving.timer = c.timer;
        saving.autoSave = [&runs] { ++runs; };
        FakeQuestions questions;
        if (c.chosen) {
            questions.m_paths = {m_folder / "auto.vkt"};
        }
        SaveDocument(*document, c.kind, questions, saving);
        EXPECT_EQ(runs, c.runs) << static_cast<int>(c.kind) << c.timer << c.chosen;
        files::UnlockDocumentFile(document->Context().block.state);
    }
}

// The prompt bar asks for the dialog's items while it is up, and whatever ran meanwhile, the
// mode word is back as it was once the dialog is confirmed or cancelled.
TEST_F(DocumentSavingTest, TheSaveDialogRunsWithItsPromptsAndTheModeWordPutAside) {
    using Prompts = std::vector<std::pair<int, long>>;
    const Prompts dialogPrompts{{input::SavePromptState, 0},
                                {input::SetPromptMode, settings::SaveAsText},
                                {input::SetPromptCommand, 0},
                                {input::SetPromptText, input::DialogInputPrompt},
                                {input::RestorePromptState, 0}};
    struct Case {
        SaveKind kind;
        bool named;
        bool chosen;
        bool saved;
        Prompts prompts;
    };
    const Case cases[] = {
        {SaveKind::SaveAs, true, true, true, dialogPrompts},
        {SaveKind::SaveAs, true, false, false, dialogPrompts}, // the dialog cancelled
        {SaveKind::Save, true, false, true, {}},               // a plain save shows no dialog
    };
    const fs::path own = m_folder / "own.vkt";
    SavedFile(own);
    model::DrawingState& state = model::GlobalDrawingState();
    for (const Case& c : cases) {
        std::unique_ptr<Document> document = ModifiedDocument();
        if (c.named) {
            document->SetPathName(own, false, false);
        }
        FakeQuestions questions;
        questions.m_modeWordInDialog = 0x77;
        if (c.chosen) {
            questions.m_paths = {m_folder / "prompted.vkt"};
        }
        state.modeWord = 0x12345;
        EXPECT_EQ(SaveDocument(*document, c.kind, questions, m_settings), c.saved);
        EXPECT_EQ(questions.m_prompts, c.prompts) << static_cast<int>(c.kind) << c.chosen;
        EXPECT_EQ(state.modeWord, 0x12345u) << static_cast<int>(c.kind) << c.chosen;
        files::UnlockDocumentFile(document->Context().block.state);
    }
    state.modeWord = 0;
}

TEST_F(DocumentSavingTest, ExportWritesAnNcProgramForTheNcExtension) {
    std::unique_ptr<Document> document = ModifiedDocument();
    m_questions.m_paths = {m_folder / "out.dat"};
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Export, m_questions, m_settings));
    const std::string text = ReadText(m_folder / "out.dat");
    EXPECT_TRUE(text.starts_with("%\r\nG90\r\nG00X")) << text;
    EXPECT_TRUE(text.ends_with("\r\n%\r\n")) << text;
    EXPECT_TRUE(document->Path().empty());
    EXPECT_TRUE(document->IsModified());
}

// An element beyond what a machine may be sent is left out of the program and named afterwards.
TEST_F(DocumentSavingTest, ExportOfAnNcProgramNamesTheElementsLeftOut) {
    std::unique_ptr<Document> document = NewDrawingDocument();
    model::LoadStateFromDocument(document.get());
    Append(files::testing::MakeLine(1, 0, 0, 0, 10, 5));
    Append(files::testing::MakeLine(1, 0, 0, 0, 1e20, 5));
    model::SaveStateToDocument(document.get());
    m_questions.m_paths = {m_folder / "far.dat"};
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Export, m_questions, m_settings));
    EXPECT_EQ(ReadText(m_folder / "far.dat"), "%\r\nG90\r\nG00X0Y0\r\nG01X10000Y5000\r\n%\r\n");
    ASSERT_EQ(m_questions.m_messages.size(), 1u);
    EXPECT_NE(m_questions.m_messages[0].find("1個の要素"), std::string::npos)
        << m_questions.m_messages[0];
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
        if (c.written) {
            // An untitled document is saved as with Save As.
            EXPECT_EQ(questions.m_chooserTitles, std::vector<int>{settings::SaveAsText});
        }
        files::UnlockDocumentFile(document->Context().block.state);
    }
    std::unique_ptr<Document> clean = ModifiedDocument();
    clean->ClearModified();
    FakeQuestions unasked;
    EXPECT_TRUE(ConfirmCloseDocument(*clean, unasked, m_settings));
    EXPECT_TRUE(unasked.m_asked.empty());
}

} // namespace
} // namespace shell
