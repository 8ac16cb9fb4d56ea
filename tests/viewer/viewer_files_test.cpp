// The viewer's file roads: the extension groups and file-type codes that choose a reader, the
// filters of its dialogs, its command line, and the save command that writes only what an
// engine writer can write from a drawing the engine read.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/shell_texts.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/test_paths.h"
#include "tests/viewer/path_recorder.h"
#include "viewer/viewer_command_line.h"
#include "viewer/viewer_file_types.h"
#include "viewer/viewer_open.h"
#include "viewer/viewer_save.h"

namespace viewer {
namespace {

namespace fs = std::filesystem;
using shell::documents_testing::ShellDocumentsFixture;
using testing::ErrorRecorder;

// Axis line ends and the origin vertex that every NC read starts with.
constexpr int32_t PathStartRecords = 7;

// Letter case does not matter, and a final ~ in place of the last letter, or after it as in .sbl~,
// stays in the group of the format. Only the extension of the file name counts: the dot in
// "/d.dxf/program" belongs to the folder, so the file is Foreign.
TEST(ViewerFileTypes, ExtensionsFallIntoTheirGroups) {
    const struct {
        const char* path;
        ExtensionGroup group;
    } cases[] = {
        {"/d/a.vkt", ExtensionGroup::Native},
        {"/d/a.VK~", ExtensionGroup::Native},
        {"/d/a.Zmn", ExtensionGroup::Zmn},
        {"/d/a.zm~", ExtensionGroup::Zmn},
        {"/d/a.bmn", ExtensionGroup::Bmn},
        {"/d/a.zu~", ExtensionGroup::Vuz},
        {"/d/a.bum", ExtensionGroup::Bum},
        {"/d/a.dx~", ExtensionGroup::Dxf},
        {"/d/a.dwg", ExtensionGroup::Dwg},
        {"/d/a.yd~", ExtensionGroup::Ydz},
        {"/d/a.v3~", ExtensionGroup::V3},
        {"/d/a.sbl~", ExtensionGroup::Sbl},
        {"/d/a.sf~", ExtensionGroup::Sfc},
        {"/d/a.p2~", ExtensionGroup::P21},
        {"/d/a.jw~", ExtensionGroup::Jww},
        {"/d/a.ai~", ExtensionGroup::Ai},
        {"/d/PREVIEW.DAT", ExtensionGroup::Foreign},
        {"/d/program", ExtensionGroup::Foreign},
        {"/d.dxf/program", ExtensionGroup::Foreign},
        {"/d/a.nc", ExtensionGroup::Foreign},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GroupOfPath(c.path), c.group) << c.path;
    }
}

TEST(ViewerFileTypes, GroupAndCodeChooseTheReader) {
    using enum ViewerReader;
    // For a known extension the group decides and the listed codes change nothing: a DXF file goes
    // to the engine even with code 8. A Foreign file depends on the code: 0 and 11 choose the NC
    // reader, 7 and 8 are refused, and the rest have no reader. Refused and NoReader are kept
    // apart because they treat empty files differently when a file is opened.
    const struct {
        ExtensionGroup group;
        std::vector<int> codes;
        ViewerReader reader;
    } cases[] = {
        {ExtensionGroup::Native, {0, 4, 7, 11}, Engine},
        {ExtensionGroup::Dxf, {0, 4, 8, 11}, Engine},
        {ExtensionGroup::Dwg, {0, 5, 11}, Refused},
        {ExtensionGroup::V3, {0, 6, 11}, Refused},
        {ExtensionGroup::Zmn, {0, 1, 11}, NoReader},
        {ExtensionGroup::Sbl, {0, 11}, NoReader},
        {ExtensionGroup::Jww, {0, 9}, NoReader},
        {ExtensionGroup::Foreign, {0, 11}, Nc},
        {ExtensionGroup::Foreign, {7, 8}, Refused},
        {ExtensionGroup::Foreign, {1, 2, 3, 4, 5, 6, 9, 10}, NoReader},
    };
    for (const auto& c : cases) {
        for (int code : c.codes) {
            EXPECT_EQ(ChooseViewerReader(c.group, code), c.reader)
                << static_cast<int>(c.group) << " code " << code;
        }
    }
}

// The save filter names only what the viewer writes: no DWG release, no picture, no other
// drawing format.
TEST(ViewerFileTypes, FiltersListTheOpenTypesAndTheWrittenOnesInBothCases) {
    // The eleven rows stand in the order of file-type codes 1 to 11, so entry 4 is code 5, DWG.
    // The last row takes any name, which is how programs without a known extension are found.
    const std::vector<std::string> open = ViewerBuildOpenFilter();
    ASSERT_EQ(open.size(), 11u);
    EXPECT_EQ(open.front(), "標準図面 Ver6 以降 (*.zmn) (*.zmn *.ZMN)");
    EXPECT_EQ(open[4], "DWGﾌｧｲﾙ (*dwg) (*.dwg *.DWG)");
    EXPECT_EQ(open.back(), "NCﾌｧｲﾙ (*.*) (*)");
    EXPECT_EQ(ViewerBuildSaveFilter(),
              (std::vector<std::string>{"標準データ (*.vkt) (*.vkt *.VKT)",
                                        "DXFﾌｧｲﾙ LT2000 (*.dxf) (*.dxf *.DXF)"}));
    for (std::string_view extension : {"VKT", "DXF"}) {
        EXPECT_TRUE(IsSavedExtension(extension)) << extension;
    }
    // The lower-case "vkt" is not accepted, so a caller has to raise the extension to upper case
    // before it asks.
    for (std::string_view extension : {"DWG", "ZMN", "VUZ", "BMP", "vkt", ""}) {
        EXPECT_FALSE(IsSavedExtension(extension)) << extension;
    }

    const std::vector<std::string_view> extensions = {"ZMN", "VUZ", "YDZ", "DXF", "DWG", "V3",
                                                      "SFC", "P21", "JWW", "AI",  "*.*"};
    for (int code = 1; code <= 11; ++code) {
        // Codes count from 1 and the list from 0.
        EXPECT_EQ(ViewerFileTypeExtension(code), extensions[static_cast<size_t>(code - 1)]);
    }
    // Codes outside 1 to 11 fall back to the pattern for any file, the same as code 11.
    EXPECT_EQ(ViewerFileTypeExtension(0), "*.*");
    EXPECT_EQ(ViewerFileTypeExtension(12), "*.*");
}

TEST(ViewerFileTypes, SaveDialogRowsFollowTheLastOpenType) {
    // After a DXF open the dialog starts on the DXF row; after any other on the native one.
    const int firstRow[] = {1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1};
    // Both the code and the returned row can be out of step by one: rows count from 1, and code 4,
    // the DXF type, is the one that gives row 2.
    for (int code = 0; code <= 12; ++code) {
        EXPECT_EQ(SaveFilterIndexForCode(code), firstRow[code]) << "code " << code;
    }
    // A negative code is treated like an unknown one and starts on the native row.
    EXPECT_EQ(SaveFilterIndexForCode(-1), 1);
    // Rows 1 and 2 are the real ones; 0 and 3 lie outside and fall back to VKT.
    const std::vector<std::string_view> extensions = {"VKT", "VKT", "DXF", "VKT"};
    for (int row = 0; row <= 3; ++row) {
        EXPECT_EQ(SaveRowExtension(row), extensions[static_cast<size_t>(row)]) << "row " << row;
    }
}

TEST(ViewerCommandLine, TakesTheFileAndAStandalonePcbSwitch) {
    // The switch counts only as a whole argument in upper case, before or after the file.
    // "/PCB/boards/PREVIEW.DAT" and "/pcb" are therefore file names. An argument with a leading
    // dash is passed over, and of two files the first is taken.
    const struct {
        std::vector<std::string> arguments;
        std::string file;
        bool pcb;
    } cases[] = {
        {{}, "", false},
        {{"/home/u/.local/share/corvex/PREVIEW.DAT"},
         "/home/u/.local/share/corvex/PREVIEW.DAT",
         false},
        {{"/PCB", "/data/PREVIEW.DAT"}, "/data/PREVIEW.DAT", true},
        {{"/data/PREVIEW.DAT", "/PCB"}, "/data/PREVIEW.DAT", true},
        {{"/PCB/boards/PREVIEW.DAT"}, "/PCB/boards/PREVIEW.DAT", false},
        {{"/home/u/PCB-jobs/a.nc"}, "/home/u/PCB-jobs/a.nc", false},
        {{"/pcb"}, "/pcb", false},
        {{"-Embedding", "a.nc", "b.nc"}, "a.nc", false},
    };
    for (const auto& c : cases) {
        const ViewerCommandLine line = ParseViewerCommandLine(c.arguments);
        EXPECT_EQ(line.fileToOpen, c.file);
        EXPECT_EQ(line.pcb, c.pcb) << c.file;
    }
}

// Works on files in the fixture's folder and keeps the last document opened, so that the save
// tests further down can build on it.
class ViewerOpenTest : public ShellDocumentsFixture {
protected:
    void TearDown() override {
        // The document is released before the base fixture takes down what it set up; as a member
        // it would otherwise outlive that step.
        m_opened.reset();
        ShellDocumentsFixture::TearDown();
    }

    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path path = m_folder / name;
        // Binary mode keeps the bytes as given. The stream is a temporary, so the file is closed
        // and complete by the end of the statement. An existing file of that name is replaced.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Tests work on copies so that saving and locking never reach the test data. Overwriting is
    // allowed because some tests copy to the same name more than once.
    fs::path CopyFixture(const fs::path& from, const std::string& name) {
        const fs::path path = m_folder / name;
        fs::copy_file(from, path, fs::copy_options::overwrite_existing);
        return path;
    }

    ViewerOpenResult Open(const fs::path& path, int code) {
        ViewerOpenResult result = OpenViewerDocument(path, code, {m_fonts, m_errors, {}});
        // Makes the fixture's document the current one again after the open, whether or not it
        // succeeded.
        model::LoadStateFromDocument(&m_document);
        return result;
    }
    // Opens and keeps the document; its element count and origin mark.
    struct Opened {
        bool opened = false;
        bool engine = false;
        int32_t records = 0;
        int16_t originMark = 0;
        std::string message;
    };
    // A failed open returns zero counts and the message, and leaves m_opened with the document of
    // the last successful open. The values come from the new document's own context, because the
    // current state is the fixture's again by now.
    Opened OpenAndLook(const fs::path& path, int code) {
        ViewerOpenResult result = Open(path, code);
        Opened opened{result.document != nullptr, result.engineDrawing, 0, 0, result.message};
        if (result.document) {
            model::DocumentState& state = result.document->Context().block.state;
            opened.records = state.mainElementList.recordCount;
            // The origin mark is held in documentKind.
            opened.originMark = state.documentKind;
            // The move ends the document kept before, and references into its state end with it.
            m_opened = std::move(result.document);
        }
        return opened;
    }

    static fs::path Preview() {
        return fs::path(test_support::TestDataFolder()) / "viewer" / "preview_program.nc";
    }

    ErrorRecorder m_errors;
    std::unique_ptr<shell::Document> m_opened;
};

TEST_F(ViewerOpenTest, ForeignFilesGoToTheNcReaderWithCodesZeroAndElevenOnly) {
    // Copied under a name whose extension belongs to no drawing format, which makes it Foreign.
    const fs::path preview = CopyFixture(Preview(), "PREVIEW.DAT");
    for (int code : {0, 11}) {
        const Opened opened = OpenAndLook(preview, code);
        ASSERT_TRUE(opened.opened) << code;
        EXPECT_FALSE(opened.engine);
        // Seven records are there after any NC read, so more than 17 shows that the program's own
        // path was read.
        EXPECT_GT(opened.records, PathStartRecords + 10) << code;
        EXPECT_EQ(opened.originMark, SavableOriginMark);
        EXPECT_EQ(m_opened->Path(), preview);
        EXPECT_EQ(m_opened->Title(), "PREVIEW.DAT");
        EXPECT_FALSE(m_opened->IsModified());
    }
    // Codes 7 and 8 are refused and 1, 4 and 10 have no reader; either way the message has to name
    // the file.
    for (int code : {1, 4, 7, 8, 10}) {
        const Opened opened = OpenAndLook(preview, code);
        EXPECT_FALSE(opened.opened) << code;
        EXPECT_NE(opened.message.find(preview.string()), std::string::npos) << opened.message;
    }
    // Failed opens report through the returned message, and the error recorder stays empty.
    EXPECT_TRUE(m_errors.m_codes.empty());
}

TEST_F(ViewerOpenTest, EngineReadersOpenNativeDrawingsAndDxf) {
    const fs::path native =
        CopyFixture(files::testing::FixturePath("sample_drawing.vkt"), "drawing.vkt");
    const fs::path dxf = CopyFixture(fs::path(test_support::TestDataFolder()) / "exchange" /
                                         "dxf12" / "dxf_import_r12.dxf",
                                     "drawing.dxf");
    const fs::path utf8 = CopyFixture(fs::path(test_support::TestDataFolder()) / "exchange" /
                                          "dxf12" / "dxf_text_r2007.dxf",
                                      "text.dxf");
    for (const fs::path& path : {native, dxf, utf8}) {
        // For a Foreign file code 7 would mean refusal and 11 the NC reader. Here the extension
        // decides, so the three codes give the same result.
        for (int code : {0, 7, 11}) {
            const Opened opened = OpenAndLook(path, code);
            ASSERT_TRUE(opened.opened) << path << " " << opened.message;
            EXPECT_TRUE(opened.engine);
            EXPECT_GT(opened.records, 0);
        }
    }
}

// The viewer has no image converter: the JPEG image is named with the images that could not be
// loaded, in the message shown once the drawing is open.
TEST_F(ViewerOpenTest, ImagesThatCouldNotBeLoadedAreNamedAfterTheOpen) {
    const fs::path images = fs::path(test_support::TestDataFolder()) / "exchange/dwg/images";
    // The bitmap is placed beside the drawing and can be loaded, so it is missing from the list of
    // names expected below.
    CopyFixture(images / "picture.bmp", "picture.bmp");
    // The open itself succeeds; the list comes in openedMessage, apart from the message of a
    // failed open.
    const ViewerOpenResult result =
        Open(CopyFixture(images / "pictures.dxf", "pictures.dxf"), NoFileTypeCode);
    ASSERT_NE(result.document, nullptr) << result.message;
    EXPECT_EQ(result.openedMessage,
              settings::FormatShellText(settings::DwgImagesNotLoadedText,
                                        "C:\\scans\\gone.bmp\nscan.png\nphoto.JPG"));
}

TEST_F(ViewerOpenTest, FormatsWithoutReaderAreRefusedByName) {
    for (const char* name : {"a.dwg", "a.v3", "a.zmn", "a.vuz", "a.ydz", "a.sbl", "a.sfc", "a.p21",
                             "a.jww", "a.ai", "a.bmn"}) {
        // The file must have some content, because an empty file of several of these formats opens
        // as an empty drawing.
        const fs::path path = Write(name, "data");
        const Opened opened = OpenAndLook(path, 0);
        EXPECT_FALSE(opened.opened) << name;
        EXPECT_EQ(opened.message, "このファイル形式はビューアでは開けません。\n" + path.string());
    }
    // A missing file with a Foreign name does get as far as a reader, so the check asks only that
    // its message names the file.
    const Opened missing = OpenAndLook(m_folder / "missing.nc", 0);
    EXPECT_FALSE(missing.opened);
    EXPECT_NE(missing.message.find("missing.nc"), std::string::npos);
}

TEST_F(ViewerOpenTest, EmptyFilesOpenAsEmptyDrawingsWithTheirOriginMark) {
    // An empty file opens when its format merely has no reader, and fails when the format is
    // refused. The same empty.nc shows both: code 4 has no reader and opens, code 7 is refused. An
    // empty symbol library gets its own origin mark, which later decides whether it is saved.
    const struct {
        const char* name;
        int code;
        bool opens;
        int16_t mark;
    } cases[] = {
        {"empty.zmn", 0, true, SavableOriginMark},
        {"empty.vuz", 0, true, SavableOriginMark},
        {"empty.ydz", 0, true, SavableOriginMark},
        {"empty.bum", 0, true, SavableOriginMark},
        {"empty.sbl", 0, true, SymbolLibraryOriginMark},
        {"empty.jww", 0, true, SavableOriginMark},
        {"empty.nc", 0, true, SavableOriginMark},
        {"empty.nc", 4, true, SavableOriginMark},
        {"empty.nc", 7, false, 0},
        {"empty.dwg", 0, false, 0},
        {"empty.v3", 0, false, 0},
    };
    for (const auto& c : cases) {
        const fs::path path = Write(c.name, "");
        const Opened opened = OpenAndLook(path, c.code);
        EXPECT_EQ(opened.opened, c.opens) << c.name << " code " << c.code;
        // After a failed open m_opened still holds an earlier document, so mark and path are
        // compared only on success.
        if (opened.opened) {
            EXPECT_EQ(opened.originMark, c.mark) << c.name;
            EXPECT_EQ(m_opened->Path(), path);
        }
    }
}

// Foreign and DXF files are read in place whatever an earlier import left; symbol libraries need
// no scale question when saved, other drawings keep what their reader left.
TEST_F(ViewerOpenTest, OpensResetThePlacementAndMarkTheScale) {
    const fs::path preview = CopyFixture(Preview(), "PREVIEW.DAT");
    const fs::path dxf = CopyFixture(fs::path(test_support::TestDataFolder()) / "exchange" /
                                         "dxf12" / "dxf_import_r12.dxf",
                                     "drawing.dxf");
    // A scaleConfirmed of -1 marks a case that must not open. The two refused cases also show that
    // the placement is left alone when no reader runs.
    const struct {
        fs::path path;
        int code;
        bool placementReset;
        int16_t scaleConfirmed;
    } cases[] = {
        {preview, 0, true, 0},
        {Write("empty.nc", ""), 4, true, 0},
        {dxf, 0, true, 0},
        {Write("empty.sbl", ""), 0, false, 1},
        {Write("empty.zmn", ""), 0, false, 0},
        {Write("a.dwg", "data"), 0, false, -1},
        {preview, 7, false, -1},
    };
    // Offsets, scale and rotation all differ from the reset values 0, 0, 1 and 0, so a missed
    // reset shows. The layer choice is 1 in both.
    const model::ImportPlacement earlier{10, 5, 2, 90, 1};
    for (const auto& c : cases) {
        // Set again for each case, since an earlier case may have reset it.
        model::GlobalDrawingState().importPlacement = earlier;
        const Opened opened = OpenAndLook(c.path, c.code);
        const model::ImportPlacement& placement = model::GlobalDrawingState().importPlacement;
        const model::ImportPlacement expected =
            c.placementReset ? model::ImportPlacement{0, 0, 1, 0, 1} : earlier;
        // std::tie compares the five fields in order without needing an equality operator on the
        // struct.
        EXPECT_EQ(std::tie(placement.offsetX, placement.offsetY, placement.scale,
                           placement.rotation, placement.onCurrentLayer),
                  std::tie(expected.offsetX, expected.offsetY, expected.scale, expected.rotation,
                           expected.onCurrentLayer))
            << c.path << " code " << c.code;
        ASSERT_EQ(opened.opened, c.scaleConfirmed >= 0) << c.path;
        if (opened.opened) {
            EXPECT_EQ(m_opened->Context().block.state.scaleConfirmed, c.scaleConfirmed) << c.path;
        }
    }
}

// Answers the save dialog and the questions in order, and keeps what was shown.
class FakeSaveQuestions : public ViewerSaveQuestions {
public:
    // Names are handed out in the order the test queued them. An empty queue answers like a
    // cancelled dialog, so a test cancels by queueing nothing.
    std::optional<ChosenSaveName> ChooseSaveName(std::string_view title, int firstIndex,
                                                 const fs::path&) override {
        m_titles.emplace_back(title);
        m_firstRows.push_back(firstIndex);
        if (m_names.empty()) {
            return std::nullopt;
        }
        ChosenSaveName name = m_names.front();
        m_names.pop_front();
        return name;
    }
    // The answer stays the same until a test changes m_yes.
    bool AskYesNo(std::string_view text) override {
        m_questions.emplace_back(text);
        return m_yes;
    }
    // Goes into the same list as the yes/no questions, so the size of m_questions counts both
    // kinds.
    shell::SaveAnswer AskYesNoCancel(std::string_view text, std::string_view caption) override {
        m_questions.emplace_back(text);
        m_captions.emplace_back(caption);
        return m_scaleAnswer;
    }
    // Messages add to the same captions as the three-way question, so a comparison of m_captions
    // also shows that no message came up.
    void ShowMessage(std::string_view text, std::string_view caption) override {
        m_messages.emplace_back(text);
        m_captions.emplace_back(caption);
    }

    std::deque<ChosenSaveName> m_names;
    bool m_yes = true;
    shell::SaveAnswer m_scaleAnswer = shell::SaveAnswer::Yes;
    std::vector<std::string> m_captions;
    std::vector<std::string> m_titles;
    std::vector<int> m_firstRows;
    std::vector<std::string> m_questions;
    std::vector<std::string> m_messages;
};

class ViewerSaveTest : public ViewerOpenTest {
protected:
    // The caller says whether the drawing came from an engine reader; it is not looked up from the
    // open. That lets a test save an NC drawing as what it is. The settings are copied at the time
    // of the call, so a test changes m_settings first.
    int Save(int command, bool engine, int code = 0) {
        ViewerSaveRequest request;
        request.commandId = command;
        request.fileTypeCode = code;
        request.engineDrawing = engine;
        request.settings = m_settings;
        return ViewerSaveDrawing(request, *m_opened, m_questions);
    }
    // Refers into m_opened, so the reference is good only until the next successful OpenAndLook.
    model::DocumentState& OpenedState() { return m_opened->Context().block.state; }
    // A drawing the DXF reader read, kept as the document to save.
    void OpenDxfDrawing() {
        const fs::path dxf = CopyFixture(fs::path(test_support::TestDataFolder()) / "exchange" /
                                             "dxf12" / "dxf_import_r12.dxf",
                                         "source.dxf");
        ASSERT_TRUE(OpenAndLook(dxf, 0).opened);
    }

    FakeSaveQuestions m_questions;
    shell::SaveSettings m_settings;
};

TEST_F(ViewerSaveTest, RefusedSavesLeaveTheExistingFileAsItWas) {
    const fs::path preview = CopyFixture(Preview(), "PREVIEW.DAT");
    ASSERT_TRUE(OpenAndLook(preview, 0).opened);
    const fs::path target = Write("target.dxf", "existing bytes");
    // The first name is for the NC drawing and the second for the DXF drawing. The plain save
    // between them must not take one, or the bitmap save would find the queue empty and show no
    // message.
    m_questions.m_names = {{target, 2}, {m_folder / "picture.bmp", 1}};
    EXPECT_EQ(Save(SaveAsCommand, false), 0);
    // A plain save of the NC program: no writer may write the drawing back over the program.
    EXPECT_EQ(Save(SaveCommand, false), 0);
    OpenDxfDrawing();
    EXPECT_EQ(Save(SaveAsCommand, true), 0) << "no writer for bitmaps";
    // One message for each of the three refused saves.
    EXPECT_EQ(m_questions.m_messages.size(), 3u);
    EXPECT_EQ(files::testing::ReadBytes(target),
              std::vector<uint8_t>(
                  {'e', 'x', 'i', 's', 't', 'i', 'n', 'g', ' ', 'b', 'y', 't', 'e', 's'}));
    // The NC program itself is compared with the original test file, byte for byte.
    EXPECT_EQ(files::testing::ReadBytes(preview), files::testing::ReadBytes(Preview()));
    EXPECT_FALSE(fs::exists(m_folder / "picture.bmp"));
    // A drawing read from DXF has no path of its own until a save gives it one, and a refused save
    // does not.
    EXPECT_EQ(m_opened->Path(), fs::path());
}

TEST_F(ViewerSaveTest, SaveAsWritesEngineDrawingsAndTakesThePath) {
    OpenDxfDrawing();
    // A typed name without extension gets the one of the chosen row.
    m_questions.m_names = {{m_folder / "copy", 2}};
    // Code 4 is the DXF type, so the dialog has to open on row 2. The typed name "copy" then
    // becomes "copy.DXF", with the extension in upper case as the row gives it.
    EXPECT_EQ(Save(SaveAsCommand, true, 4), 1);
    EXPECT_EQ(m_questions.m_firstRows, std::vector<int>{2});
    EXPECT_EQ(m_questions.m_titles, std::vector<std::string>{"名前を付けて保存"});
    EXPECT_TRUE(fs::exists(m_folder / "copy.DXF"));
    EXPECT_EQ(m_opened->Path(), m_folder / "copy.DXF");
    EXPECT_TRUE(m_questions.m_messages.empty());

    // A plain save goes to the document's own file without the dialog.
    EXPECT_EQ(Save(SaveCommand, true), 1);
    // Still one title, so the second save did not open the dialog.
    EXPECT_EQ(m_questions.m_titles.size(), 1u);

    // An existing file is overwritten only after Yes.
    const fs::path native = Write("kept.vkt", "old drawing");
    m_questions.m_yes = false;
    m_questions.m_names = {{native, 1}};
    EXPECT_EQ(Save(SaveAsCommand, true), 0);
    // "old drawing" is 11 bytes long, so the same size shows that the file was left alone after
    // No.
    EXPECT_EQ(files::testing::ReadBytes(native).size(), 11u);
    m_questions.m_yes = true;
    m_questions.m_names = {{native, 1}};
    EXPECT_EQ(Save(SaveAsCommand, true), 1);
    // The question is asked for both saves, once answered No and once Yes.
    EXPECT_EQ(m_questions.m_questions.size(), 2u);
    EXPECT_GT(files::testing::ReadBytes(native).size(), 11u);
    EXPECT_EQ(m_opened->Path(), native);
}

// A name typed without extension is written as the chosen row names it: the native drawing
// under the first row, a DXF file of the release the row names under the second.
TEST_F(ViewerSaveTest, EachRowWritesTheTypeItNames) {
    OpenDxfDrawing();
    // Two saves follow, and each takes the next name with its row.
    m_questions.m_names = {{m_folder / "native", 1}, {m_folder / "exchange", 2}};
    ASSERT_EQ(Save(SaveAsCommand, true), 1);
    ASSERT_EQ(Save(SaveAsCommand, true), 1);
    EXPECT_TRUE(m_questions.m_messages.empty());
    // Gives up any lock the document holds on its file before the written files are read and
    // opened again.
    files::UnlockDocumentFile(OpenedState());
    const std::vector<uint8_t> dxf = files::testing::ReadBytes(m_folder / "exchange.DXF");
    const std::string text(dxf.begin(), dxf.end());
    // The match takes in the CR LF line ends and the group code set in three columns, so the
    // layout is checked together with the release.
    EXPECT_NE(text.find("$ACADVER\r\n  1\r\nAC1015"), std::string::npos) << "the release 2000";
    // Opening the written file again proves that it is a native drawing, beyond having the right
    // name.
    ASSERT_TRUE(OpenAndLook(m_folder / "native.VKT", 0).opened);
    EXPECT_EQ(OpenedState().documentKind, SavableOriginMark);
    files::UnlockDocumentFile(OpenedState());
}

TEST_F(ViewerSaveTest, NamesTheSaveRefuses) {
    OpenDxfDrawing();
    fs::create_directory(m_folder / "folder.dxf");
    // The names fail for different reasons: a wildcard, no file name at all because only the
    // folder is left, and an existing folder of that name.
    m_questions.m_names = {
        {m_folder / "a*.dxf", 2}, {m_folder / "", 2}, {m_folder / "folder.dxf", 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Save(SaveAsCommand, true), 0);
    }
    EXPECT_EQ(m_questions.m_messages, std::vector<std::string>(3, "ファイル名が無効です。"));
    // The three names are used up, so this save meets the cancelled dialog. It comes after the
    // messages are compared.
    EXPECT_EQ(Save(SaveAsCommand, true), 0) << "cancelled";
    EXPECT_EQ(ViewerSaveTitle(SaveAndCloseCommand), "閉じる");
}

TEST_F(ViewerSaveTest, TheEngineSaveKeepsTheBackupOrSaysWhyItCannot) {
    OpenDxfDrawing();
    m_settings.backup = true;
    // "old drawing" has 11 bytes and "older drawing" 13, so the size of the backup tells which of
    // the two it holds.
    const fs::path target = Write("kept.dxf", "old drawing");
    Write("kept.dx~", "older drawing");
    m_questions.m_names = {{target, 2}};
    EXPECT_EQ(Save(SaveAsCommand, true), 1);
    // The file being replaced became the backup, and the older backup gave way to it.
    EXPECT_EQ(files::testing::ReadBytes(m_folder / "kept.dx~").size(), 11u);
    EXPECT_GT(files::testing::ReadBytes(target).size(), 11u);
    EXPECT_TRUE(m_questions.m_messages.empty());

    // With every temporary name taken the DXF file is written without a backup, as a drawing is,
    // and the user is told.
    for (const char* last : {"_", "0", "1", "2", "3", "4", "5", "6", "7", "8"}) {
        // Takes the names kept.dx_ and kept.dx0 to kept.dx8, which leaves no free name for the
        // step that makes the backup.
        Write(std::string("kept.dx") + last, "taken");
    }
    const size_t previous = files::testing::ReadBytes(target).size();
    EXPECT_EQ(Save(SaveCommand, true), 1);
    EXPECT_EQ(m_questions.m_messages, std::vector<std::string>{std::string(
                                          settings::ShellText(settings::NoBackupNameText))});
    // No backup of this save exists, and the one from the save before is gone too.
    EXPECT_FALSE(fs::exists(m_folder / "kept.dx~"));
    EXPECT_GE(files::testing::ReadBytes(target).size(), previous);
    // "taken" has 5 bytes: the files that held the names are not written over.
    EXPECT_EQ(files::testing::ReadBytes(m_folder / "kept.dx0").size(), 5u);
    // The message about the backup does not make the save a failure, and the drawing counts as
    // saved.
    EXPECT_FALSE(m_opened->IsModified());
    files::UnlockDocumentFile(OpenedState());
}

// The header's scale 1/20 differs from the 1/50 the drawing was opened with: the user chooses
// which one the file gets, and a save that does not go through leaves both as they were.
TEST_F(ViewerSaveTest, ATemporaryScaleIsAskedAboutUnlessConfirmed) {
    // Yes writes the permanent 50 and No the temporary 20, while Cancel writes nothing. In the
    // last case the scale is already confirmed, so the Cancel answer is never asked for and the
    // file gets 20.
    const struct {
        shell::SaveAnswer answer;
        int16_t confirmed;
        int result;
        double written; // the denominator the file holds; 0 for no file
    } cases[] = {
        {shell::SaveAnswer::Yes, 0, 1, 50},
        {shell::SaveAnswer::No, 0, 1, 20},
        {shell::SaveAnswer::Cancel, 0, 0, 0},
        {shell::SaveAnswer::Cancel, 1, 1, 20},
    };
    const std::string question = "変更前の元の縮尺( 1 / 50 )で保存しますか？\n"
                                 "一時変更の縮尺( 1 / 20 )で保存するなら「いいえ」";
    int n = 0;
    for (const auto& c : cases) {
        // A newly opened drawing for each case, because a save may change the headers.
        OpenDxfDrawing();
        model::DocumentState& state = OpenedState();
        // savedHeader holds the scale the drawing was opened with and header the temporary one.
        state.savedHeader.scaleNumerator = 1;
        state.savedHeader.scaleDenominator = 50;
        state.header.scaleNumerator = 1;
        state.header.scaleDenominator = 20;
        state.scaleConfirmed = c.confirmed;
        // Drops what the previous case recorded. It also resets the answers, so the answer is set
        // after it.
        m_questions = {};
        m_questions.m_scaleAnswer = c.answer;
        // A new name for each case keeps the overwrite question out of the compared list.
        const fs::path target = m_folder / ("scaled" + std::to_string(n++) + ".vkt");
        m_questions.m_names = {{target, 1}};
        EXPECT_EQ(Save(SaveAsCommand, true), c.result);
        EXPECT_EQ(m_questions.m_questions,
                  c.confirmed != 0 ? std::vector<std::string>{} : std::vector{question});
        if (c.result == 0) {
            EXPECT_FALSE(fs::exists(target));
            EXPECT_EQ(state.header.scaleDenominator, 20);
            EXPECT_EQ(state.savedHeader.scaleDenominator, 50);
            // No file was written, so there is nothing to open again.
            continue;
        }
        EXPECT_EQ(m_questions.m_captions, c.confirmed != 0
                                              ? std::vector<std::string>{}
                                              : std::vector{std::string(TemporaryScaleCaption)});
        // The file is about to be opened again. That open replaces m_opened, after which state no
        // longer refers to a live document; the lines below ask OpenedState() anew.
        files::UnlockDocumentFile(state);
        ASSERT_TRUE(OpenAndLook(target, 0).opened);
        EXPECT_EQ(OpenedState().header.scaleDenominator, c.written);
        files::UnlockDocumentFile(OpenedState());
    }

    // A write that fails after No puts the temporary scale back where it was.
    OpenDxfDrawing();
    OpenedState().header.scaleDenominator = 20;
    // The values are noted before the save because No makes the temporary scale the one to write,
    // and a failed write has to undo that.
    const double permanent = OpenedState().savedHeader.scaleDenominator;
    const double unitFactor = OpenedState().unitFactor;
    m_questions = {};
    m_questions.m_scaleAnswer = shell::SaveAnswer::No;
    // The folder does not exist, so the name is accepted, the question is answered, and only then
    // does the write fail.
    m_questions.m_names = {{m_folder / "missing" / "scaled.vkt", 1}};
    EXPECT_EQ(Save(SaveAsCommand, true), 0);
    EXPECT_EQ(OpenedState().savedHeader.scaleDenominator, permanent);
    EXPECT_EQ(OpenedState().unitFactor, unitFactor);
    EXPECT_TRUE(m_opened->Path().empty());
}

// Radio 1056 of the dialog writes only the shown layers; a save without the dialog writes all.
TEST_F(ViewerSaveTest, TheDialogsDataRangeDecidesWhatIsWritten) {
    OpenDxfDrawing();
    // Every layer gets the same flag, with which the save limited to shown data comes out smaller
    // than the full one.
    OpenedState().layerDisplay.layerFlags.fill(model::LayerThirdFlag);
    // Set to show that the setting alone does not decide: the first save below still writes
    // everything, since its dialog answer says so.
    m_settings.displayedDataOnly = true;
    // The third value is the data range chosen in the dialog, true for shown data only.
    m_questions.m_names = {{m_folder / "all.dxf", 2, false}, {m_folder / "shown.dxf", 2, true}};
    ASSERT_EQ(Save(SaveAsCommand, true), 1);
    ASSERT_EQ(Save(SaveAsCommand, true), 1);
    const size_t all = files::testing::ReadBytes(m_folder / "all.dxf").size();
    EXPECT_LT(files::testing::ReadBytes(m_folder / "shown.dxf").size(), all);
    ASSERT_EQ(Save(SaveCommand, true), 1);
    // The plain save goes to shown.dxf, the document's path since the second save, and brings it
    // to the size of the full file.
    EXPECT_EQ(files::testing::ReadBytes(m_folder / "shown.dxf").size(), all);
    files::UnlockDocumentFile(OpenedState());
}

// A drawing opened twice: the second document could not lock its file, and its save asks before
// it writes over what the first may have changed.
TEST_F(ViewerSaveTest, ASecondDocumentOnTheFileAsksBeforeWritingOverIt) {
    const fs::path drawing =
        CopyFixture(files::testing::FixturePath("sample_drawing.vkt"), "drawing.vkt");
    // Kept in a variable of its own, so the first document stays open, with its lock, while the
    // second one is opened.
    ViewerOpenResult first = Open(drawing, 0);
    ASSERT_TRUE(first.document);
    ASSERT_TRUE(OpenAndLook(drawing, 0).opened);
    // A lock word of 0 means that this document holds no lock.
    ASSERT_EQ(OpenedState().fileLockWord, 0);
    // The first document lets go of the file, yet the question below is still asked. It follows
    // from the second document having no lock, not from the file being locked at that moment.
    files::UnlockDocumentFile(first.document->Context().block.state);
    const std::vector<uint8_t> before = files::testing::ReadBytes(drawing);
    const std::string otherEdit =
        settings::FormatShellText(settings::OverwriteOtherEditText, drawing.string());
    m_questions.m_yes = false;
    EXPECT_EQ(Save(SaveCommand, true), 0);
    EXPECT_EQ(m_questions.m_questions, std::vector<std::string>{otherEdit});
    // No leaves the file as it was, byte for byte.
    EXPECT_EQ(files::testing::ReadBytes(drawing), before);
    m_questions.m_yes = true;
    EXPECT_EQ(Save(SaveCommand, true), 1);
    files::UnlockDocumentFile(OpenedState());
}

TEST_F(ViewerSaveTest, TheDocumentSaveStepFollowsTheOriginMark) {
    const fs::path empty = Write("empty.sbl", "");
    ASSERT_TRUE(OpenAndLook(empty, 0).opened);
    // For an empty symbol library the step answers 1 without opening the dialog, so the caller can
    // go on as after a save.
    EXPECT_EQ(ViewerSaveDocument({}, *m_opened, m_questions), 1);
    EXPECT_TRUE(m_questions.m_titles.empty()) << "mark 2 saves nothing";
    ASSERT_TRUE(OpenAndLook(Write("empty.zmn", ""), 0).opened);
    // An empty standard drawing has the savable mark, so the save runs. The default request does
    // not call it an engine drawing, and the save ends with a message and 0.
    EXPECT_EQ(ViewerSaveDocument({}, *m_opened, m_questions), 0);
    EXPECT_EQ(m_questions.m_messages.size(), 1u) << "mark 1 runs the save, which cannot write";
}

} // namespace
} // namespace viewer
