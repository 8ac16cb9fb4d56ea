#include "shell/document_saving.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/files/file_dialog_rules.h"
#include "engine/files/path_helpers.h"
#include "engine/files/save_checks.h"
#include "engine/files/save_names.h"
#include "engine/input/command_frame.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_side_tables.h"
#include "engine/settings/dialog_texts.h"
#include "engine/settings/shell_texts.h"
#include "platform/companion_files.h"
#include "platform/file_descriptor.h"
#include "platform/file_replacement.h"
#include "platform/save_lock.h"
#include "shell/auto_save.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/element_records.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/killed_save.h"
#include "tests/support/long_names.h"
#include "tests/support/other_user.h"
#include "tests/support/run_program.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_paths.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::ElementsOf;
using documents_testing::FakeQuestions;
using documents_testing::ShellDocumentsFixture;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
        const test_support::ProgramRun run = test_support::RunProgram(
            {"/usr/bin/python3", "-c",
             "import sys, ezdxf\n"
             "doc = ezdxf.readfile(sys.argv[1])\n"
             "auditor = doc.audit()\n"
             "print(len(auditor.errors), len(doc.modelspace().query('LINE')))\n",
             written.string()});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out, "0 5\n");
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

// Runs work in a child process that a write past limit bytes kills, as a program killed in the
// middle of a save; true when the child was killed so.
bool KilledByFileSize(const std::function<void()>& work, rlim_t limit) {
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
        work();
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGXFSZ;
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

enum class Road { Save, SaveAs, DxfExport, DwgExport, Recovery, TwoNames };

struct RoadCase {
    const char* name;
    Road road;
    const char* extension;
};

// The roads of the save commands: Save, Save As, and the exports as DXF 2000 and DWG.
constexpr RoadCase CommandRoads[] = {
    {"save", Road::Save, ".vkt"},
    {"save as", Road::SaveAs, ".vkt"},
    {"DXF 2000 export", Road::DxfExport, ".dxf"},
    {"DWG export", Road::DwgExport, ".dwg"},
};

// $HOME a folder in which nothing can be made (a read-only mount where the test may mount one,
// else a folder without write permission, which binds every user but root) and $XDG_STATE_HOME
// unset, for the life of the scope. Usable() says whether $HOME refuses a new file.
class ReadOnlyHome {
public:
    explicit ReadOnlyHome(const fs::path& home) : m_home(home) {
        for (const char* name : {"HOME", "XDG_STATE_HOME"}) {
            const char* value = getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        fs::create_directories(home);
        const int flags = geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
        m_mounted = unshare(flags) == 0 &&
                    mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount("tmpfs", home.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        if (!m_mounted) {
            fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
        }
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_STATE_HOME");
    }
    ~ReadOnlyHome() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        if (m_mounted) {
            umount(m_home.c_str());
        }
        fs::permissions(m_home, fs::perms::owner_all);
    }
    ReadOnlyHome(const ReadOnlyHome&) = delete;
    ReadOnlyHome& operator=(const ReadOnlyHome&) = delete;

    bool Usable() const {
        std::error_code error;
        return !fs::create_directories(m_home / ".local" / "state", error);
    }

private:
    fs::path m_home;
    bool m_mounted = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Every save road writes its file beside the target and renames it into place, whatever the target
// is: a file of one name, of two names, or a symbolic link (written where it leads), with backups
// on, $HOME read-only and $XDG_STATE_HOME unset. The file reads back whole with its picture, the
// other name keeps the whole old file, the link stays a link, and nothing is beside the files but
// the backup and the pictures.
TEST_F(DocumentSavingTest, EveryRoadSavesEveryKindOfTargetByRename) {
    const ReadOnlyHome home(m_folder / "home");
    if (!home.Usable()) {
        GTEST_SKIP() << "no folder that refuses the test's files";
    }
    m_settings.backup = true;
    enum class Names { One, Two, Link };
    int cases = 0;
    for (const RoadCase& r : CommandRoads) {
        for (const Names names : {Names::One, Names::Two, Names::Link}) {
            SCOPED_TRACE(testing::Message() << r.name << ", names " << static_cast<int>(names));
            const fs::path folder = m_folder / ("case" + std::to_string(cases++));
            fs::create_directory(folder);
            const std::string name = std::string("plan") + r.extension;
            const fs::path target = folder / name;
            // Where the file is written: the target, or the end of the link in a folder of its own.
            const fs::path real = names == Names::Link ? folder / "real" / name : target;
            fs::create_directories(real.parent_path());
            std::unique_ptr<Document> old = ModifiedDocument(2);
            FakeQuestions first;
            first.m_paths = {real};
            ASSERT_TRUE(SaveDocument(*old,
                                     r.road == Road::Save || r.road == Road::SaveAs
                                         ? SaveKind::SaveAs
                                         : SaveKind::Export,
                                     first, m_settings));
            files::UnlockDocumentFile(old->Context().block.state);
            const std::vector<uint8_t> before = files::testing::ReadBytes(real);
            std::set<std::string> expected = {name};
            if (names == Names::Two) {
                fs::create_hard_link(target, folder / ("second" + std::string(r.extension)));
                expected.insert("second" + std::string(r.extension));
            }
            if (names == Names::Link) {
                fs::create_symlink(real, target);
                expected.insert("real");
            }
            std::unique_ptr<Document> document = PicturedDocument(4, 0x5A);
            FakeQuestions questions;
            questions.m_paths = {target};
            bool saved = false;
            if (r.road == Road::Save) {
                document->SetPathName(target, false, false);
                saved = SaveDocument(*document, SaveKind::Save, questions, m_settings);
            } else {
                saved = SaveDocument(*document,
                                     r.road == Road::SaveAs ? SaveKind::SaveAs : SaveKind::Export,
                                     questions, m_settings);
            }
            ASSERT_TRUE(saved);
            EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
            EXPECT_EQ(ElementsAt(real), 5) << "four lines and the picture";
            std::string tilde = real.filename().string();
            files::MakeTildeBackupName(tilde);
            EXPECT_EQ(files::testing::ReadBytes(real.parent_path() / tilde), before);
            std::set<std::string> beside = {name, tilde};
            if (r.road == Road::DxfExport || r.road == Road::DwgExport) {
                beside.insert("plan_0001.BMP");
            }
            if (names == Names::Two) {
                EXPECT_EQ(files::testing::ReadBytes(folder / ("second" + std::string(r.extension))),
                          before);
            }
            if (names == Names::Link) {
                EXPECT_TRUE(fs::is_symlink(target));
                EXPECT_EQ(test_support::NameSet(real.parent_path()), beside);
            } else {
                expected.insert(beside.begin(), beside.end());
            }
            EXPECT_EQ(test_support::NameSet(folder), expected);
            files::UnlockDocumentFile(document->Context().block.state);
        }
    }
}

// A save of a file with two names killed, with backups and without: while it writes, as its file
// is to take a name by rename, as the backup road gives the previous file its hidden second name,
// and with SIGKILL at moments spread over the whole save. Both names always hold a whole drawing,
// the name saved the old or the new one and the other name the old one, and so does every name
// the backup road gave a drawing; the next save leaves nothing of the killed one beside the file.
TEST_F(DocumentSavingTest, ASaveOfAFileWithTwoNamesKilledAtAnyPointLosesNothing) {
    constexpr int OldLines = 2;
    constexpr int NewLines = 3000;
    constexpr int Moments = 12;
    const fs::path target = m_folder / "plan.vkt";
    const fs::path second = m_folder / "second.vkt";
    std::unique_ptr<Document> newer = ModifiedDocument(NewLines);
    newer->SetPathName(target, false, false);
    for (const bool backup : {false, true}) {
        SaveSettings saving = m_settings;
        saving.backup = backup;
        const auto save = [&] {
            FakeQuestions questions;
            SaveDocument(*newer, SaveKind::Save, questions, saving);
        };
        // The save as a child runs it whole, from its start to its end.
        SavedFile(target, OldLines);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_FALSE(test_support::KilledAfter(save, std::chrono::minutes(1)));
        const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        std::vector<std::pair<std::string, std::function<bool()>>> kills = {
            {"while writing",
             [&] { return KilledByFileSize(save, files::testing::ReadBytes(target).size() / 2); }},
            {"as a file takes a name", [&] { return test_support::KilledWhenReplacing(save); }},
        };
        if (backup) {
            kills.emplace_back("as the previous file takes a second name",
                               [&] { return test_support::KilledWhenLinking(save); });
        }
        for (int moment = 0; moment < Moments; ++moment) {
            kills.emplace_back("after " + std::to_string(moment) + "/" +
                                   std::to_string(Moments - 1) + " of the save",
                               [&, moment] {
                                   test_support::KilledAfter(save, whole * moment / (Moments - 1));
                                   return true;
                               });
        }
        for (const auto& [label, kill] : kills) {
            SCOPED_TRACE(testing::Message() << (backup ? "with backups, " : "") << label);
            for (const std::string& name : test_support::NameSet(m_folder)) {
                fs::remove(m_folder / name);
            }
            const std::vector<uint8_t> old = SavedFile(target, OldLines);
            fs::create_hard_link(target, second);
            ASSERT_TRUE(kill());
            const int shown = ElementsAt(target);
            EXPECT_TRUE(shown == OldLines || shown == NewLines) << shown;
            EXPECT_EQ(files::testing::ReadBytes(second), old);
            std::set<std::string> visible;
            for (const std::string& name : test_support::NameSet(m_folder)) {
                if (!name.starts_with('.')) {
                    visible.insert(name);
                    const int held = ElementsOfCopy(m_folder / name);
                    EXPECT_TRUE(held == OldLines || held == NewLines) << name << ": " << held;
                }
            }
            test_support::AgeHiddenFiles(m_folder);
            std::unique_ptr<Document> next = ModifiedDocument(5);
            next->SetPathName(target, false, false);
            FakeQuestions questions;
            ASSERT_TRUE(SaveDocument(*next, SaveKind::Save, questions, saving));
            EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
            files::UnlockDocumentFile(next->Context().block.state);
            if (backup) {
                visible.insert("plan.vk~");
            }
            EXPECT_EQ(test_support::NameSet(m_folder), visible) << "a work file was left";
        }
    }
}

// A save killed between its two renames leaves the previous file under the target's name and the
// backup's at once. The next save keeps it as the backup and leaves nothing hidden beside it.
TEST_F(DocumentSavingTest, ABackupThatIsAlsoTheTargetStaysTheBackup) {
    const fs::path target = m_folder / "plan.vkt";
    const fs::path tilde = m_folder / "plan.vk~";
    const std::vector<uint8_t> old = SavedFile(target);
    fs::create_hard_link(target, tilde);
    std::unique_ptr<Document> document = ModifiedDocument(4);
    document->SetPathName(target, false, false);
    m_settings.backup = true;
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    files::UnlockDocumentFile(document->Context().block.state);
    EXPECT_EQ(ElementsAt(target), 4);
    EXPECT_EQ(files::testing::ReadBytes(tilde), old);
    EXPECT_EQ(test_support::NameSet(m_folder), (std::set<std::string>{"plan.vkt", "plan.vk~"}));
    EXPECT_TRUE(m_questions.m_messages.empty());
}

// An export stands still once its pictures are written, not yet in their places, for as long as
// another program takes to open and save another drawing of the folder (one whose work files are
// all of an earlier run): the export's temporaries stay, and it goes through with its pictures.
TEST_F(DocumentSavingTest, AnotherProgramsSaveLeavesARunningExportsPicturesAlone) {
    const fs::path other = m_folder / "other.vkt";
    SavedFile(other);
    m_settings.backup = true;
    const auto openAndSaveOther = [&] {
        std::unique_ptr<Document> opened = Opened(other);
        FakeQuestions questions;
        const bool saved = opened && SaveDocument(*opened, SaveKind::Save, questions, m_settings);
        _exit(saved ? 0 : 1);
    };
    const auto write = [&](const std::string& written, platform::CompanionFiles& pictures) {
        std::ofstream(written, std::ios::binary) << "plan";
        if (!pictures.Add("plan_0001.BMP", {"first ", "picture"}) ||
            !pictures.Add("plan_0002.BMP", {"second picture"})) {
            return false;
        }
        test_support::AgeHiddenFiles(m_folder);
        const pid_t child = fork();
        if (child == 0) {
            openAndSaveOther();
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    };
    const platform::CompanionSave saved = platform::SaveWithCompanions(
        m_folder / "plan.dxf", platform::CompanionFiles::Existing::KeepOthers, write);
    EXPECT_EQ(saved.step, platform::CompanionSaveStep::Done) << saved.error;
    EXPECT_EQ(ReadText(m_folder / "plan_0001.BMP"), "first picture");
    EXPECT_EQ(ReadText(m_folder / "plan_0002.BMP"), "second picture");
    EXPECT_EQ(ReadText(m_folder / "plan.dxf"), "plan");
    EXPECT_EQ(test_support::NameSet(m_folder),
              (std::set<std::string>{"other.vkt", "other.vk~", "plan.dxf", "plan_0001.BMP",
                                     "plan_0002.BMP"}));
}

// An export of a.dwg killed as its file was to take its place, its picture already at its name;
// then a.dxf exported from the same drawing, which names that picture as its own; then a.dwg
// opened, and exported again from another drawing with another picture: a.dxf keeps its picture,
// which no open or save takes or writes over.
TEST_F(DocumentSavingTest, APictureAKilledExportLeftStaysWithTheFileThatNamesIt) {
    const fs::path dwg = m_folder / "a.dwg";
    const fs::path dxf = m_folder / "a.dxf";
    const auto exportTo = [&](Document& document, const fs::path& target) {
        FakeQuestions questions;
        questions.m_paths = {target};
        return SaveDocument(document, SaveKind::Export, questions, m_settings);
    };
    std::unique_ptr<Document> plain = ModifiedDocument(2);
    ASSERT_TRUE(exportTo(*plain, dwg));
    std::unique_ptr<Document> pictured = PicturedDocument(3, 0x11);
    ASSERT_TRUE(test_support::KilledWhenReplacing([&] { exportTo(*pictured, dwg); }));
    const fs::path picture = m_folder / "a_0001.BMP";
    ASSERT_TRUE(fs::exists(picture)) << "the picture had not taken its name";
    const std::vector<uint8_t> placed = files::testing::ReadBytes(picture);

    ASSERT_TRUE(exportTo(*pictured, dxf));
    EXPECT_NE(ReadText(dxf).find("a_0001.BMP"), std::string::npos);
    test_support::AgeHiddenFiles(m_folder);
    EXPECT_EQ(ElementsAt(dwg), 2);
    std::unique_ptr<Document> another = PicturedDocument(3, 0x22);
    ASSERT_TRUE(exportTo(*another, dwg));
    EXPECT_EQ(files::testing::ReadBytes(picture), placed);
    EXPECT_TRUE(fs::exists(m_folder / "a_0002.BMP"));
    EXPECT_EQ(ElementsAt(dxf), 4);
}

// The hidden names in folder: what a save left beside its files.
std::vector<std::string> HiddenNames(const fs::path& folder) {
    std::vector<std::string> hidden;
    for (const std::string& name : test_support::NameSet(folder)) {
        if (name.starts_with('.')) {
            hidden.push_back(name);
        }
    }
    return hidden;
}

class LongNameSavingTest : public DocumentSavingTest {
protected:
    void SetUp() override {
        DocumentSavingTest::SetUp();
        m_settings.backup = true;
    }

    // A folder of its own for one case.
    fs::path CaseFolder() {
        const fs::path folder = m_folder / ("case" + std::to_string(m_cases++));
        fs::create_directory(folder);
        return folder;
    }

    // The sample drawing, which holds a picture, opened (its lock given up).
    std::unique_ptr<Document> DrawingWithPicture() {
        const fs::path source = m_folder / "sample.vkt";
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt",
                      source, fs::copy_options::skip_existing);
        std::unique_ptr<Document> document = Opened(source);
        if (document) {
            files::UnlockDocumentFile(document->Context().block.state);
        }
        return document;
    }

    int m_cases = 0;
};

// Every save road writes a file under names up to the longest a folder takes, in Latin letters
// and in Japanese: the file reads back whole, a second name keeps the old file, and nothing of
// the save is left beside it (the backup and the second name are the only other files).
TEST_F(LongNameSavingTest, EveryRoadSavesUnderTheLongestNames) {
    std::vector<RoadCase> roads(std::begin(CommandRoads), std::end(CommandRoads));
    roads.push_back({"auto-save and recovery", Road::Recovery, ".vkt"});
    roads.push_back({"file with two names", Road::TwoNames, ".vkt"});
    for (const size_t bytes : test_support::LongNameBytes) {
        for (const bool japanese : {false, true}) {
            for (const RoadCase& r : roads) {
                SCOPED_TRACE(testing::Message() << r.name << ", " << bytes << " bytes"
                                                << (japanese ? ", Japanese" : ""));
                const fs::path folder = CaseFolder();
                const std::string name = test_support::LongName(bytes, japanese, r.extension);
                const fs::path target = folder / name;
                std::set<std::string> expected = {name};
                FakeQuestions questions;
                std::unique_ptr<Document> document = ModifiedDocument(4);
                bool saved = false;
                std::vector<uint8_t> old;
                switch (r.road) {
                case Road::Save:
                case Road::TwoNames:
                    old = SavedFile(target);
                    if (r.road == Road::TwoNames) {
                        fs::create_hard_link(target, folder / "second.vkt");
                        expected.insert("second.vkt");
                    }
                    expected.insert(name.substr(0, name.size() - 1) + "~");
                    document->SetPathName(target, false, false);
                    saved = SaveDocument(*document, SaveKind::Save, questions, m_settings);
                    break;
                case Road::SaveAs:
                    questions.m_paths = {target};
                    saved = SaveDocument(*document, SaveKind::SaveAs, questions, m_settings);
                    break;
                case Road::DxfExport:
                case Road::DwgExport:
                    questions.m_paths = {target};
                    saved = SaveDocument(*document, SaveKind::Export, questions, m_settings);
                    break;
                case Road::Recovery: {
                    document->SetPathName(target, false, false);
                    document = RecoveredAfterAKill(*document, CaseFolder());
                    ASSERT_NE(document, nullptr);
                    saved = SaveDocument(*document, SaveKind::Save, questions, m_settings);
                    break;
                }
                }
                EXPECT_TRUE(saved);
                EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
                EXPECT_EQ(ElementsAt(target), 4);
                if (r.road == Road::TwoNames) {
                    EXPECT_EQ(files::testing::ReadBytes(folder / "second.vkt"), old);
                }
                EXPECT_EQ(test_support::NameSet(folder), expected);
                files::UnlockDocumentFile(document->Context().block.state);
            }
        }
    }
}

// Saves and exports killed half-way, in a drawing's write, a picture's, or once the pictures had
// taken their names but the file had not yet taken its place: the next open removes nothing and
// shows the old drawing; the next save of the file leaves none of their hidden files beside it,
// and the pictures the killed export placed stay, named by the export that follows. (The
// export's name is shorter: a picture's path holds it whole and must stay within the length the
// pictures' names are made for.)
TEST_F(LongNameSavingTest, WhatAKilledSaveLeftStaysThroughAnOpenAndGoesWithTheNextSave) {
    enum class Kill { NativeWrite, ExportWrite, ExportPlaced };
    const std::pair<const char*, Kill> kills[] = {
        {"a native save killed while writing", Kill::NativeWrite},
        {"an export killed while writing", Kill::ExportWrite},
        {"an export killed with its pictures placed", Kill::ExportPlaced},
    };
    std::unique_ptr<Document> pictured = DrawingWithPicture();
    ASSERT_NE(pictured, nullptr);
    for (const auto& [label, kill] : kills) {
        for (const bool thenSave : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << label << (thenSave ? ", then saved" : ", then opened"));
            const fs::path folder = CaseFolder();
            const bool native = kill == Kill::NativeWrite;
            const std::string name = native ? test_support::LongName(250, true, ".vkt")
                                            : test_support::LongName(120, true, ".dxf");
            const fs::path target = folder / name;
            std::set<std::string> before = {name};
            if (native) {
                SavedFile(target, 2);
            } else {
                // A drawing without pictures first: the killed export gives its pictures names
                // that were free.
                std::unique_ptr<Document> plain = ModifiedDocument(2);
                FakeQuestions first;
                first.m_paths = {target};
                ASSERT_TRUE(SaveDocument(*plain, SaveKind::Export, first, m_settings));
                fs::create_hard_link(target, folder / "second.dxf");
                before.insert("second.dxf");
            }
            const std::vector<uint8_t> old = files::testing::ReadBytes(target);
            std::unique_ptr<Document> big = ModifiedDocument(2000);
            big->SetPathName(target, false, false);
            const auto save = [&] {
                FakeQuestions questions;
                questions.m_paths = {target};
                SaveDocument(native ? *big : *pictured, native ? SaveKind::Save : SaveKind::Export,
                             questions, m_settings);
            };
            if (kill == Kill::ExportPlaced) {
                // The child ends as the file is to take its place, its pictures in theirs.
                ASSERT_TRUE(test_support::KilledWhenReplacing(save));
            } else {
                ASSERT_TRUE(KilledByFileSize(save, 8 * 1024));
            }
            ASSERT_FALSE(HiddenNames(folder).empty()) << "the kill left nothing";
            const std::set<std::string> left = test_support::NameSet(folder);
            std::set<std::string> pictures;
            std::copy_if(left.begin(), left.end(), std::inserter(pictures, pictures.end()),
                         [](const std::string& n) { return n.ends_with(".BMP"); });
            EXPECT_EQ(pictures.empty(), kill != Kill::ExportPlaced);
            test_support::AgeHiddenFiles(folder);
            if (!thenSave) {
                EXPECT_EQ(ElementsAt(target), 2);
                EXPECT_EQ(files::testing::ReadBytes(target), old);
                EXPECT_EQ(test_support::NameSet(folder), left);
                continue;
            }
            FakeQuestions questions;
            questions.m_paths = {target};
            EXPECT_TRUE(SaveDocument(native ? *big : *pictured,
                                     native ? SaveKind::Save : SaveKind::Export, questions,
                                     m_settings));
            EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
            before.insert(name.substr(0, name.size() - 1) + "~");
            std::set<std::string> found = test_support::NameSet(folder);
            for (const std::string& picture : pictures) {
                EXPECT_TRUE(found.contains(picture)) << picture;
            }
            const size_t written =
                std::erase_if(found, [](const std::string& n) { return n.ends_with(".BMP"); });
            EXPECT_EQ(written > 0, !native);
            EXPECT_EQ(found, before);
            files::UnlockDocumentFile(big->Context().block.state);
        }
    }
    files::UnlockDocumentFile(pictured->Context().block.state);
}

// A name longer than a folder takes is refused with the message of a name or disk the file cannot
// have (25514) and nothing else: no file, no other message, the document as it was.
TEST_F(LongNameSavingTest, ANameTheFileSystemRefusesGetsTheNameOrDiskMessageOnly) {
    for (const auto& [kind, extension] :
         {std::pair{SaveKind::SaveAs, ".vkt"}, std::pair{SaveKind::Export, ".dxf"},
          std::pair{SaveKind::Export, ".dwg"}}) {
        SCOPED_TRACE(extension);
        const fs::path folder = CaseFolder();
        const fs::path target = folder / test_support::LongName(NAME_MAX + 1, true, extension);
        std::unique_ptr<Document> document = ModifiedDocument(3);
        FakeQuestions questions;
        questions.m_paths = {target};
        EXPECT_FALSE(SaveDocument(*document, kind, questions, m_settings));
        EXPECT_EQ(questions.m_messages,
                  std::vector<std::string>{target.string() + "\n\n" +
                                           std::string(settings::DialogText(25514))});
        EXPECT_TRUE(test_support::NameSet(folder).empty());
        EXPECT_TRUE(document->IsModified());
        EXPECT_TRUE(document->Path().empty());
    }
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

// A save over an existing file and an export with a picture over one where no file lock can be
// taken at all (the next test runs this one with flock failing with ENOLCK, as on a network mount
// whose lock service is down; alone it runs with locks that work): a lock that fails for such a
// cause tells of no holder, so the document opens holding its file, and both go through without a
// question.
TEST_F(DocumentSavingTest, SavesOverExistingFilesGoOnWhereNoLockCanBeTaken) {
    const platform::FileDescriptor probe(open(m_folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (flock(probe.Get(), LOCK_EX | LOCK_NB) != 0 && errno == ENOLCK) {
        std::cout << "flock: ENOLCK\n";
    }
    m_settings.backup = true;
    const fs::path target = m_folder / "plan.vkt";
    const std::vector<uint8_t> first = SavedFile(target, 2);
    std::unique_ptr<Document> document = Opened(target);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Context().block.state.fileLockWord, 1);
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_TRUE(m_questions.m_messages.empty()) << m_questions.m_messages.front();
    EXPECT_TRUE(m_questions.m_questions.empty()) << m_questions.m_questions.front();
    EXPECT_EQ(files::testing::ReadBytes(m_folder / "plan.vk~"), first);
    files::UnlockDocumentFile(document->Context().block.state);

    const fs::path exported = m_folder / "plan.dxf";
    std::ofstream(exported) << "old drawing";
    std::unique_ptr<Document> pictured = PicturedDocument(3, 0x33);
    FakeQuestions questions;
    questions.m_paths = {exported};
    ASSERT_TRUE(SaveDocument(*pictured, SaveKind::Export, questions, m_settings));
    EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
    EXPECT_EQ(ElementsAt(exported), 4);
    EXPECT_EQ(ReadText(m_folder / "plan.dx~"), "old drawing");
}

// The test above, run by its own program with every flock failing with ENOLCK (a preloaded shim).
TEST_F(DocumentSavingTest, SavesOverExistingFilesGoOnWhenFlockGivesEnolck) {
    const char* given = getenv("ASAN_OPTIONS");
    const std::optional<std::string> sanitizer =
        given ? std::optional<std::string>(given) : std::nullopt;
    const std::string options = sanitizer.value_or("") + ":verify_asan_link_order=0";
    setenv("LD_PRELOAD", FLOCK_FAILS_SHIM, 1);
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    const test_support::ProgramRun run = test_support::RunProgram(
        {"/proc/self/exe",
         "--gtest_filter=DocumentSavingTest.SavesOverExistingFilesGoOnWhereNoLockCanBeTaken"});
    unsetenv("LD_PRELOAD");
    if (sanitizer) {
        setenv("ASAN_OPTIONS", sanitizer->c_str(), 1);
    } else {
        unsetenv("ASAN_OPTIONS");
    }
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("flock: ENOLCK"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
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

TEST_F(DocumentSavingTest, AFileHeldByAnotherDocumentIsNotWrittenOver) {
    const fs::path held = m_folder / "held.vkt";
    SavedFile(held);
    std::unique_ptr<Document> first = Opened(held);
    ASSERT_TRUE(HoldsLock(*first));
    const std::vector<uint8_t> before = files::testing::ReadBytes(held);
    const std::string heldText = settings::FormatShellText(settings::TargetHeldText, held.string());

    std::unique_ptr<Document> other = ModifiedDocument(5);
    m_questions.m_paths = {held};
    EXPECT_FALSE(SaveDocument(*other, SaveKind::SaveAs, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_messages, std::vector<std::string>{heldText});
    EXPECT_EQ(files::testing::ReadBytes(held), before);
    EXPECT_TRUE(other->IsModified());

    // A second document on the same file could not lock it: while the first holds it, its save
    // is refused; once the first let go, it asks before writing over the other's changes.
    std::unique_ptr<Document> second = Opened(held);
    ASSERT_EQ(second->Context().block.state.fileLockWord, 0);
    FakeQuestions questions;
    EXPECT_FALSE(SaveDocument(*second, SaveKind::Save, questions, m_settings));
    EXPECT_EQ(questions.m_messages, std::vector<std::string>{heldText});
    files::UnlockDocumentFile(first->Context().block.state);

    const std::string otherEdit =
        settings::FormatShellText(settings::OverwriteOtherEditText, held.string());
    questions.m_yes = false;
    EXPECT_FALSE(SaveDocument(*second, SaveKind::Save, questions, m_settings));
    EXPECT_EQ(questions.m_questions, std::vector<std::string>{otherEdit});
    EXPECT_EQ(files::testing::ReadBytes(held), before);
    questions.m_yes = true;
    EXPECT_TRUE(SaveDocument(*second, SaveKind::Save, questions, m_settings));
    EXPECT_EQ(questions.m_questions.size(), 2u);
    EXPECT_TRUE(HoldsLock(*second));
    files::UnlockDocumentFile(second->Context().block.state);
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

// The wait cursor as the views show it: how many times it is up now, the fewest it ever was, and
// each call in turn.
class CursorViews final : public model::NullViewUpdateSink {
public:
    void ShowWaitCursor() override {
        ++m_depth;
        m_calls.emplace_back("wait");
    }
    void RestoreCursor() override {
        --m_depth;
        m_lowest = std::min(m_lowest, m_depth);
        m_calls.emplace_back("restore");
    }

    int m_depth = 0;
    int m_lowest = 0;
    std::vector<std::string> m_calls;
};

// The test's views in place of the fixture's for as long as the scope lasts.
class InstalledViews {
public:
    InstalledViews(model::ViewUpdateSink& views, model::ViewUpdateSink& fixtures)
        : m_fixtures(fixtures) {
        model::InstallViewUpdateSink(&views);
    }
    ~InstalledViews() { model::InstallViewUpdateSink(&m_fixtures); }
    InstalledViews(const InstalledViews&) = delete;
    InstalledViews& operator=(const InstalledViews&) = delete;

private:
    model::ViewUpdateSink& m_fixtures;
};

// Answers as FakeQuestions does and notes how far the wait cursor was up at each dialog, box and
// question, and whether a save held the lock of target then; and how far it was up when the save,
// its lock taken, names the folder of its target.
class CursorQuestions : public FakeQuestions {
public:
    CursorQuestions(const CursorViews& views, fs::path target)
        : m_views(views), m_target(std::move(target)) {}

    std::optional<fs::path> ChooseSavePath(int titleId, const fs::path& suggested) override {
        NoteBox();
        return FakeQuestions::ChooseSavePath(titleId, suggested);
    }
    void ShowMessage(const std::string& text) override {
        NoteBox();
        FakeQuestions::ShowMessage(text);
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        NoteBox();
        return FakeQuestions::AskYesNo(text, caption);
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        NoteBox();
        FakeQuestions::ShowError(text, caption);
    }
    void RememberSaveFolder(SaveKind kind, const std::string& folder) override {
        m_lockedDepths.push_back(m_views.m_depth);
        FakeQuestions::RememberSaveFolder(kind, folder);
    }

    std::vector<int> m_boxDepths;
    int m_boxesUnderLock = 0;
    std::vector<int> m_lockedDepths;

private:
    void NoteBox() {
        m_boxDepths.push_back(m_views.m_depth);
        platform::SaveLock probe;
        if (probe.Take(m_target, std::chrono::milliseconds(0)) == platform::SaveLockState::Busy) {
            ++m_boxesUnderLock;
        }
    }

    const CursorViews& m_views;
    fs::path m_target;
};

// Gives every temporary name of target ("plan.vk_", "plan.vk0" ... "plan.vk8") a file, so that a
// save with backups on finds none free.
void TakeEveryTemporaryName(const fs::path& target) {
    for (const char last : std::string_view("_012345678")) {
        std::string name = target.string();
        name.back() = last;
        files::testing::WriteBytes(name, {2});
    }
}

// The wait cursor is up from the save's checks of its target to its end, over every road (Save of
// an existing file, Save As to a new name, a DXF export) with backups on and off, on every stop:
// it comes after the overwrite question, so a No leaves it down; a read-only target, a target
// another document holds, a write that fails and every temporary name taken (the save goes on
// without backup) each show their box with the cursor lifted and the save's lock let go, and once
// the save has ended the cursor is down again, shown as often as restored. While the save holds
// its lock the cursor is up.
TEST_F(DocumentSavingTest, TheWaitCursorCoversTheSaveAndEveryBoxWaitsWithoutItOrTheLock) {
    struct Road {
        const char* name;
        SaveKind kind;
        const char* extension;
    };
    const Road roads[] = {
        {"save", SaveKind::Save, ".vkt"},
        {"save as", SaveKind::SaveAs, ".vkt"},
        {"DXF export", SaveKind::Export, ".dxf"},
    };
    enum class Stop { None, OverwriteNo, ReadOnly, NoTemporaryName, WriteFails, HeldByOther };
    struct StopCase {
        const char* name;
        Stop stop;
        bool saved;
        bool locked; // the save came as far as its lock
    };
    const StopCase stops[] = {
        {"no stop", Stop::None, true, true},
        {"the overwrite question answered No", Stop::OverwriteNo, false, false},
        {"a read-only target", Stop::ReadOnly, false, false},
        {"every temporary name taken", Stop::NoTemporaryName, true, true},
        {"a write that fails", Stop::WriteFails, false, true},
        {"a target another document holds", Stop::HeldByOther, false, true},
    };
    int cases = 0;
    for (const Road& road : roads) {
        for (const bool backup : {false, true}) {
            for (const StopCase& stop : stops) {
                SCOPED_TRACE(testing::Message()
                             << road.name << (backup ? ", backups on, " : ", ") << stop.name);
                const fs::path folder = m_folder / ("case" + std::to_string(cases++));
                fs::create_directory(folder);
                const fs::path target = folder / (std::string("plan") + road.extension);
                // Save As goes to a new name; every other road, and every stop, to a file there.
                if (road.kind != SaveKind::SaveAs || stop.stop != Stop::None) {
                    SavedFile(target);
                }
                std::unique_ptr<Document> holder;
                std::vector<std::string> expected; // the start of each message shown
                switch (stop.stop) {
                case Stop::None:
                case Stop::OverwriteNo:
                    break;
                case Stop::ReadOnly:
                    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
                    expected = {
                        settings::FormatShellText(settings::ReadOnlyTargetText, target.string())};
                    break;
                case Stop::NoTemporaryName:
                    TakeEveryTemporaryName(target);
                    if (backup) {
                        expected = {std::string(settings::ShellText(settings::NoBackupNameText))};
                    }
                    break;
                case Stop::WriteFails:
                    expected = {target.string() + "\n\n" +
                                std::string(settings::DialogText(25514))};
                    break;
                case Stop::HeldByOther:
                    holder = ModifiedDocument();
                    ASSERT_NE(files::LockDocumentFile(target, holder->Context().block.state),
                              files::NoLockHandle);
                    expected = {
                        settings::FormatShellText(settings::TargetHeldText, target.string())};
                    break;
                }

                std::unique_ptr<Document> document =
                    ModifiedDocument(stop.stop == Stop::WriteFails ? 2000 : 3);
                if (road.kind == SaveKind::Save) {
                    document->SetPathName(target, false, false);
                }
                SaveSettings saving = m_settings;
                saving.backup = backup;
                saving.confirmOverwrite = stop.stop == Stop::OverwriteNo;
                CursorViews views;
                CursorQuestions questions(views, target);
                questions.m_paths = {target};
                questions.m_yes = stop.stop != Stop::OverwriteNo;
                bool saved = false;
                {
                    const InstalledViews installed(views, m_views);
                    std::optional<test_support::FileSizeLimit> full;
                    if (stop.stop == Stop::WriteFails) {
                        full.emplace(1024);
                    }
                    saved = SaveDocument(*document, road.kind, questions, saving);
                }
                files::UnlockDocumentFile(document->Context().block.state);
                if (holder) {
                    files::UnlockDocumentFile(holder->Context().block.state);
                }

                EXPECT_EQ(saved, stop.saved);
                ASSERT_EQ(questions.m_messages.size(), expected.size());
                for (size_t n = 0; n < expected.size(); ++n) {
                    EXPECT_TRUE(questions.m_messages[n].starts_with(expected[n]))
                        << questions.m_messages[n];
                }
                if (stop.stop == Stop::OverwriteNo) {
                    EXPECT_EQ(questions.m_questions.size(), 1u);
                    EXPECT_EQ(views.m_calls, std::vector<std::string>{});
                } else {
                    ASSERT_FALSE(views.m_calls.empty()) << "the wait cursor was never shown";
                    EXPECT_EQ(views.m_calls.front(), "wait");
                }
                EXPECT_EQ(questions.m_boxDepths, std::vector<int>(questions.m_boxDepths.size(), 0));
                EXPECT_EQ(questions.m_boxesUnderLock, 0) << "a box waited with the lock held";
                EXPECT_EQ(questions.m_lockedDepths,
                          stop.locked ? std::vector<int>{1} : std::vector<int>{});
                EXPECT_EQ(views.m_depth, 0) << "the wait cursor was left up";
                EXPECT_EQ(views.m_lowest, 0) << "the cursor was restored more than shown";
            }
        }
    }
}

// Answers as FakeQuestions does, but stands in the box or question of the text held, the first
// time it shows, until the test says to go on: it writes a byte to told once the box is up and
// reads one from goOn before it answers.
class HeldBoxQuestions : public FakeQuestions {
public:
    HeldBoxQuestions(std::string held, int told, int goOn)
        : m_held(std::move(held)), m_told(told), m_goOn(goOn) {}

    void ShowMessage(const std::string& text) override {
        Hold(text);
        FakeQuestions::ShowMessage(text);
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        Hold(text);
        return FakeQuestions::AskYesNo(text, caption);
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        Hold(text);
        FakeQuestions::ShowError(text, caption);
    }

private:
    void Hold(const std::string& text) {
        if (text != m_held || m_wasHeld) {
            return;
        }
        m_wasHeld = true;
        char byte = 'b';
        if (write(m_told, &byte, 1) == 1) {
            [[maybe_unused]] const ssize_t went = read(m_goOn, &byte, 1);
        }
    }

    std::string m_held;
    int m_told;
    int m_goOn;
    bool m_wasHeld = false;
};

// A save run in a child process, as another program's (saves work on the one drawing state),
// its outcome the child's exit status. A child still running when the test ends is killed.
class ForkedSave {
public:
    explicit ForkedSave(const std::function<int()>& work) {
        m_child = fork();
        if (m_child == 0) {
            _exit(work());
        }
    }
    ~ForkedSave() {
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
    }
    ForkedSave(const ForkedSave&) = delete;
    ForkedSave& operator=(const ForkedSave&) = delete;

    // The child's exit status once it has ended; -1 when it did not exit by itself.
    int Wait() {
        int status = 0;
        const bool ended = m_child > 0 && waitpid(m_child, &status, 0) == m_child;
        m_child = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_child = -1;
};

// What a save in a child tells by its exit status.
enum ChildOutcome {
    ChildSaved = 0,
    ChildFailed = 1,
    ChildRefusedWhileHeld = 2, // with the refusal of a target another save holds (26572)
};

int OutcomeOf(bool saved, const FakeQuestions& questions, const fs::path& target) {
    if (saved) {
        return ChildSaved;
    }
    const std::vector<std::string>& shown = questions.m_messages;
    return std::find(shown.begin(), shown.end(), files::TargetHeldRefusal(target).message) !=
                   shown.end()
               ? ChildRefusedWhileHeld
               : ChildFailed;
}

// A byte from fd; false when the writer closed it first, or wrote nothing for longer than any
// save takes.
bool ReadByte(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    char byte = 0;
    return poll(&waiting, 1, 120'000) == 1 && read(fd, &byte, 1) == 1;
}

// A save whose box waits for its user holds no lock meanwhile: while the first save of a file
// shows that no temporary name is free (21027, backups on) or asks whether to write over the
// changes of another (26574, for a document that could not lock its own file), a second save of
// the file, which waits a moment only for a save that holds the lock, saves at once. The first
// then goes on and saves, and the file ends with its drawing, as the save that ended last.
TEST_F(DocumentSavingTest, ASaveWhoseBoxIsOpenDoesNotHoldUpAnotherSaveOfTheFile) {
    constexpr int OldLines = 2;
    constexpr int FirstLines = 3;
    constexpr int SecondLines = 4;
    struct Case {
        const char* name;
        bool backup;
        bool everyTemporaryNameTaken; // else the first's document could not lock its file
    };
    const Case cases[] = {
        {"no temporary name free", true, true},
        {"the document's own file written over", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_folder / ("held" + std::to_string(n++));
        fs::create_directory(folder);
        const fs::path target = folder / "plan.vkt";
        SavedFile(target, OldLines);
        if (c.everyTemporaryNameTaken) {
            TakeEveryTemporaryName(target);
        }
        SaveSettings saving = m_settings;
        saving.backup = c.backup;
        SaveSettings hurried = saving;
        hurried.saveLockWait = std::chrono::milliseconds(200);
        const std::string held =
            c.everyTemporaryNameTaken
                ? std::string(settings::ShellText(settings::NoBackupNameText))
                : settings::FormatShellText(settings::OverwriteOtherEditText, target.string());

        int inBox[2];
        int goOn[2];
        ASSERT_EQ(pipe(inBox), 0);
        const platform::FileDescriptor boxRead(inBox[0]);
        platform::FileDescriptor boxWrite(inBox[1]);
        ASSERT_EQ(pipe(goOn), 0);
        platform::FileDescriptor goOnRead(goOn[0]);
        const platform::FileDescriptor goOnWrite(goOn[1]);
        ForkedSave first([&] {
            std::unique_ptr<Document> document = ModifiedDocument(FirstLines);
            document->SetPathName(target, false, false);
            if (!c.everyTemporaryNameTaken) {
                // Opened while another document held the file: it has no lock of its own.
                std::unique_ptr<Document> other = Opened(target);
                files::LockDocumentFile(target, document->Context().block.state);
                files::UnlockDocumentFile(other->Context().block.state);
            }
            HeldBoxQuestions questions(held, inBox[1], goOn[0]);
            const bool saved = SaveDocument(*document, SaveKind::Save, questions, saving);
            return OutcomeOf(saved, questions, target);
        });
        boxWrite = platform::FileDescriptor();
        goOnRead = platform::FileDescriptor();
        ASSERT_TRUE(ReadByte(boxRead.Get())) << "the first save never showed its box";

        ForkedSave second([&] {
            std::unique_ptr<Document> document = ModifiedDocument(SecondLines);
            document->SetPathName(target, false, false);
            FakeQuestions questions;
            const bool saved = SaveDocument(*document, SaveKind::Save, questions, hurried);
            return OutcomeOf(saved, questions, target);
        });
        EXPECT_EQ(second.Wait(), ChildSaved) << "the second save was held up by the first's box";
        EXPECT_EQ(ElementsAt(target), SecondLines);

        ASSERT_EQ(write(goOnWrite.Get(), "g", 1), 1);
        EXPECT_EQ(first.Wait(), ChildSaved);
        EXPECT_EQ(ElementsAt(target), FirstLines);
    }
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
