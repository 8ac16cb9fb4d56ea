#include "shell/import_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/commands/import_orientation.h"
#include "engine/commands/window_selection.h"
#include "engine/files/file_dialog_rules.h"
#include "engine/files/stock_file.h"
#include "engine/input/busy_dialogs.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/window_clip.h"
#include "engine/settings/shell_settings.h"
#include "engine/settings/shell_texts.h"
#include "exchange/gerber/gerber_block.h"
#include "exchange/gerber/gerber_interpreter.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "shell/gerber_settings.h"
#include "tests/support/command_harness.h"
#include "tests/support/test_paths.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using model::ElementRecord;

constexpr double Tolerance = 1e-6;

class ScriptedGerberDialog final : public GerberSettingsDialog {
public:
    std::deque<bool> answers;
    int runs = 0;
    bool readAll = false;
    bool Run(GerberDialogValues& values) override {
        ++runs;
        values.settings.readAll = readAll ? 1 : 0;
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }
};

// The file dialog answers from a queue (nullopt cancels); the orientation dialog takes every
// layer of the drawing with the queued turn, or is cancelled when no turn is queued.
class ScriptedImportDialogs final : public ImportDialogs {
public:
    std::deque<std::optional<ImportFileChoice>> files;
    std::deque<int> turns;
    std::vector<int> typesOffered;
    std::vector<std::string> foldersOffered;
    std::vector<std::string> messages;
    int orientations = 0;
    int32_t countWhileOpen = -1;
    // The only layer taken in the orientation dialog; every layer without one.
    std::optional<int> onlyLayer;
    ScriptedGerberDialog gerber;
    // The prompt bar while each dialog is open, and how many remembered texts it held then.
    const test_support::HarnessHost* windows = nullptr;
    std::vector<test_support::PromptPanes> panesInDialogs;
    std::vector<int> savesOpenInDialogs;

    std::optional<ImportFileChoice> ChooseImportFile(const std::string&, const std::string& folder,
                                                     const files::FileDialogFilter&,
                                                     int type) override {
        NotePrompts();
        typesOffered.push_back(type);
        foldersOffered.push_back(folder);
        if (files.empty()) {
            return std::nullopt;
        }
        std::optional<ImportFileChoice> answer = files.front();
        files.pop_front();
        return answer;
    }
    GerberSettingsDialog& GerberSettings() override { return gerber; }
    bool ChooseOrientation(commands::ImportOrientationModel& model) override {
        NotePrompts();
        ++orientations;
        countWhileOpen = model::GlobalDrawingState().currentElementList->recordCount;
        if (turns.empty()) {
            return false;
        }
        for (int row = 0; row <= commands::ImportScrollMax; ++row) {
            model.ScrollTo(row);
            for (int preview = 0; preview < commands::ImportPreviewCount; ++preview) {
                model.SetPreviewChecked(preview,
                                        !onlyLayer || model.LayerOfPreview(preview) == *onlyLayer);
            }
        }
        model.SetTurn(turns.front());
        turns.pop_front();
        return true;
    }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }

private:
    void NotePrompts() {
        if (windows != nullptr) {
            panesInDialogs.push_back(windows->panes);
            savesOpenInDialogs.push_back(windows->promptSaves - windows->promptRestores);
        }
    }
};

class ImportCommandTest : public test_support::CommandHarness {
protected:
    void SetUp() override {
        CommandHarness::SetUp();
        std::string folder = ::testing::TempDir() + "import_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_profile.emplace(m_folder / "corvex.ini");
        m_profile->Load();
        platform::AttachProfile(&*m_profile);
        m_settings.dataFolder = m_folder;
        m_import.windows = &m_windows;
        platform::OutsidePrograms programs;
        programs.installFolder = m_folder / "bin";
        BindImportCommand(
            m_tables, {m_windows, m_windows, m_import, m_busy, m_settings, m_plotter, programs});
    }
    void TearDown() override {
        platform::AttachProfile(nullptr);
        fs::remove_all(m_folder);
        CommandHarness::TearDown();
    }

    static fs::path Plate() {
        return fs::path(test_support::TestDataFolder()) / "shell/import/plate.dxf";
    }
    // A copy of the plate under a name of the test's choosing.
    fs::path PlateAs(const fs::path& relative) const {
        const fs::path path = m_folder / relative;
        fs::create_directories(path.parent_path());
        fs::copy_file(Plate(), path, fs::copy_options::overwrite_existing);
        return path;
    }

    // The box of the live elements from index first of Live() on.
    static model::WindowRect BoxOf(const std::vector<ElementRecord>& records, size_t first = 0) {
        model::WindowRect box{1e300, 1e300, -1e300, -1e300};
        for (size_t n = first; n < records.size(); ++n) {
            files::WidenElementBox(box, records[n]);
        }
        return box;
    }
    model::WindowLimits Paper() const { return State().document.paperLimits; }

    fs::path m_folder;
    std::optional<platform::IniFile> m_profile;
    settings::ShellSettings m_settings;
    ScriptedImportDialogs m_import;
    input::SilentBusyDialogs m_busy;
    std::vector<ElementRecord> m_plotterLines;
    int16_t m_plotterResult = 0;
    // How often the wait cursor was up at each read of a plotter file.
    std::vector<int> m_waitDepthsAtPlotterReads;
    PlotterFileReader m_plotter = [this](const std::string&, std::vector<ElementRecord>& lines) {
        m_waitDepthsAtPlotterReads.push_back(m_views.m_waitDepth);
        lines = m_plotterLines;
        return m_plotterResult;
    };
};

TEST_F(ImportCommandTest, PlacesTheDxfCentredOnThePaperForEveryTurn) {
    for (int turn = 0; turn < 4; ++turn) {
        const size_t before = Live().size();
        m_import.files.push_back(ImportFileChoice{Plate().string(), ImportDxfType});
        m_import.turns.push_back(turn);
        EXPECT_EQ(Start(ImportCommandId), 3) << turn;
        const std::vector<ElementRecord> live = Live();
        ASSERT_EQ(live.size(), before + 6) << turn;
        const model::WindowRect box = BoxOf(live, before);
        const bool quarter = turn % 2 == 1;
        EXPECT_NEAR(box.x1 - box.x0, quarter ? 100 : 200, Tolerance) << turn;
        EXPECT_NEAR(box.y1 - box.y0, quarter ? 200 : 100, Tolerance) << turn;
        EXPECT_NEAR((box.x0 + box.x1) / 2, Paper().x0 + Paper().width / 2, Tolerance) << turn;
        EXPECT_NEAR((box.y0 + box.y1) / 2, Paper().y0 + Paper().height / 2, Tolerance) << turn;
        EXPECT_EQ(m_windows.panes.prompt, SetPositionPrompt);
    }
    // The folder and type are kept for the next import.
    EXPECT_EQ(m_settings.directories.tuika, Plate().parent_path().string());
    EXPECT_EQ(m_import.typesOffered.back(), ImportDxfType);
    EXPECT_TRUE(fs::exists(m_folder / files::StockFileName));
}

// A Gerber read of a whole folder names the drawing's layers after its files and empties the
// others while the orientation is chosen; the placed elements lie on the stock's layer, and the
// drawing keeps its own names whichever way the import ends.
TEST_F(ImportCommandTest, TheDrawingKeepsItsLayerNames) {
    State().document.layerNames[3].Set("MINE");
    const model::LayerNameTable names = State().document.layerNames;
    const fs::path board = m_folder / "boards" / "board.gbr";
    fs::create_directories(board.parent_path());
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "exchange/gerber/board.gbr", board);
    m_import.gerber.readAll = true;
    for (const bool confirm : {false, true}) {
        m_import.files.push_back(ImportFileChoice{board.string(), ImportGerberType});
        m_import.gerber.answers.push_back(true);
        if (confirm) {
            m_import.turns.push_back(0);
        }
        Start(ImportCommandId);
        EXPECT_EQ(m_import.orientations, confirm ? 2 : 1);
        EXPECT_EQ(State().document.layerNames, names) << confirm;
    }
    EXPECT_FALSE(Live().empty());
}

TEST_F(ImportCommandTest, ClicksPlaceTheStockAgainAtTheCursor) {
    m_import.files.push_back(ImportFileChoice{Plate().string(), ImportDxfType});
    m_import.turns.push_back(0);
    ASSERT_EQ(Start(ImportCommandId), 3);
    const size_t placed = Live().size();
    EXPECT_EQ(Click(30, 40), 3);
    const std::vector<ElementRecord> live = Live();
    ASSERT_EQ(live.size(), placed + 6);
    const model::WindowRect box = BoxOf(live, placed);
    EXPECT_NEAR(box.x0, 30, Tolerance);
    EXPECT_NEAR(box.y0, 40, Tolerance);
    // Each placement is one step of its own.
    Undo();
    EXPECT_EQ(Live().size(), placed);
}

// The pictures of the file come in with its lines, in their size, each placement with a picture
// of its own; a picture turned a quarter keeps its box parallel to the axes.
TEST_F(ImportCommandTest, PicturesComeInWithTheDrawing) {
    const fs::path images = fs::path(test_support::TestDataFolder()) / "exchange/dwg/images";
    fs::create_directories(m_folder / "pictures");
    for (const char* name : {"pictures.dxf", "picture.bmp"}) {
        fs::copy_file(images / name, m_folder / "pictures" / name);
    }
    const auto bitmapsOf = [](const std::vector<ElementRecord>& records) {
        std::vector<ElementRecord> bitmaps;
        std::copy_if(records.begin(), records.end(), std::back_inserter(bitmaps),
                     [](const ElementRecord& r) { return r.type == model::ElementType::Bitmap; });
        return bitmaps;
    };
    for (const int turn : {0, 1}) {
        const size_t before = Live().size();
        m_import.files.push_back(
            ImportFileChoice{(m_folder / "pictures/pictures.dxf").string(), ImportDxfType});
        m_import.turns.push_back(turn);
        ASSERT_EQ(Start(ImportCommandId), 3);
        const std::vector<ElementRecord> live = Live();
        ASSERT_EQ(live.size(), before + 2) << turn;
        const std::vector<ElementRecord> bitmaps =
            bitmapsOf(std::vector<ElementRecord>(live.begin() + before, live.end()));
        ASSERT_EQ(bitmaps.size(), 1u) << turn;
        const model::BitmapTail& b = bitmaps[0].bitmap;
        EXPECT_NEAR(b.x2 - b.x1, turn == 0 ? 8 : 4, Tolerance);
        EXPECT_NEAR(b.y2 - b.y1, turn == 0 ? 4 : 8, Tolerance);
        EXPECT_FALSE(model::GlobalBitmapBlocks().Find(b.blockId).empty());
    }
    EXPECT_EQ(Click(30, 40), 3);
    const std::vector<ElementRecord> bitmaps = bitmapsOf(Live());
    ASSERT_EQ(bitmaps.size(), 3u);
    EXPECT_NE(bitmaps[2].bitmap.blockId, bitmaps[1].bitmap.blockId);
    EXPECT_EQ(model::GlobalBitmapBlocks().Find(bitmaps[2].bitmap.blockId).size(),
              model::GlobalBitmapBlocks().Find(bitmaps[1].bitmap.blockId).size());
}

// A picture that is no bitmap comes in through the installed image converter, as on opening.
TEST_F(ImportCommandTest, JpegPicturesComeInThroughTheConverter) {
    const fs::path images = fs::path(test_support::TestDataFolder()) / "exchange/dwg/images";
    const fs::path drawings = m_folder / "pictures";
    fs::create_directories(drawings);
    std::ifstream in(images / "pictures.dxf", std::ios::binary);
    std::string dxf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name = dxf.find("picture.bmp");
    ASSERT_NE(name, std::string::npos);
    dxf.replace(name, 11, "picture.jpg");
    std::ofstream(drawings / "pictures.dxf", std::ios::binary) << dxf;
    std::ofstream(drawings / "picture.jpg", std::ios::binary) << "not read by the stand-in";
    // The stand-in converter notes its source and writes the test bitmap as its output.
    fs::create_directories(m_folder / "bin");
    const fs::path converter = m_folder / "bin/MARFIN.EXE";
    std::ofstream(converter) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '"
                             << (m_folder / "calls.txt").string() << "'\ncp '"
                             << (images / "picture.bmp").string() << "' \"$2\"\n";
    fs::permissions(converter, fs::perms::owner_all);

    const size_t before = Live().size();
    m_import.files.push_back(ImportFileChoice{(drawings / "pictures.dxf").string(), ImportDxfType});
    m_import.turns.push_back(0);
    ASSERT_EQ(Start(ImportCommandId), 3);
    const std::vector<ElementRecord> live = Live();
    ASSERT_EQ(live.size(), before + 2);
    const auto bitmap = std::find_if(live.begin() + before, live.end(), [](const ElementRecord& r) {
        return r.type == model::ElementType::Bitmap;
    });
    ASSERT_NE(bitmap, live.end());
    EXPECT_NEAR(bitmap->bitmap.x2 - bitmap->bitmap.x1, 8, Tolerance);
    EXPECT_FALSE(model::GlobalBitmapBlocks().Find(bitmap->bitmap.blockId).empty());
    std::ifstream calls(m_folder / "calls.txt");
    std::string source;
    ASSERT_TRUE(std::getline(calls, source));
    EXPECT_EQ(fs::path(source), drawings / "picture.jpg");
}

TEST_F(ImportCommandTest, CancelsLeaveTheDrawingAsItWas) {
    const int32_t records = List().recordCount;
    // At the file dialog.
    Start(ImportCommandId);
    EXPECT_EQ(m_import.typesOffered.size(), 1u);
    EXPECT_EQ(m_windows.refreshes, 1);
    EXPECT_EQ(m_import.orientations, 0);
    // At the orientation dialog: everything read is taken out again.
    m_import.files.push_back(ImportFileChoice{Plate().string(), ImportDxfType});
    Start(ImportCommandId);
    EXPECT_EQ(m_import.orientations, 1);
    EXPECT_EQ(m_windows.refreshes, 2);
    EXPECT_TRUE(Live().empty());
    EXPECT_LE(List().recordCount, records + 1);
    EXPECT_EQ(m_import.countWhileOpen, List().recordCount);
    // A cancelled Gerber settings dialog opens the file dialog again.
    m_import.files.push_back(ImportFileChoice{(m_folder / "board.gbr").string(), ImportGerberType});
    Start(ImportCommandId);
    EXPECT_EQ(m_import.gerber.runs, 1);
    EXPECT_EQ(m_import.typesOffered.size(), 4u);
    EXPECT_EQ(m_import.typesOffered.back(), ImportGerberType);
    EXPECT_TRUE(Live().empty());
}

// Every dialog of the command asks for its input on the prompt bar and gives the bar back its
// texts when it closes, whichever way it ends.
TEST_F(ImportCommandTest, TheDialogsAskOnThePromptBarAndGiveItsTextsBack) {
    const test_support::PromptPanes asking{ImportCommandId, 0, input::DialogInputPrompt};
    m_import.files.push_back(ImportFileChoice{Plate().string(), ImportDxfType});
    m_import.turns.push_back(0);
    ASSERT_EQ(Start(ImportCommandId), 3);
    EXPECT_EQ(m_import.panesInDialogs, (std::vector<test_support::PromptPanes>{asking, asking}));
    EXPECT_EQ(m_import.savesOpenInDialogs, (std::vector<int>{1, 1}));
    EXPECT_EQ(m_windows.promptSaves, 2);
    EXPECT_EQ(m_windows.promptRestores, 2);
    // The orientation dialog opened over the base-point prompt of the read, which came back.
    EXPECT_EQ(m_windows.savedPanes.prompt, commands::BasePointPrompt);

    // The Gerber settings dialog, cancelled, and the file dialog after it, cancelled.
    Running().commandId = 0;
    m_import.files.push_back(ImportFileChoice{(m_folder / "board.gbr").string(), ImportGerberType});
    Start(ImportCommandId);
    EXPECT_EQ(m_import.gerber.runs, 1);
    EXPECT_EQ(m_windows.promptSaves, 5);
    EXPECT_EQ(m_windows.promptRestores, 5);
}

// Marked points shown while the import waits for a click go when another command takes over.
TEST_F(ImportCommandTest, TheEndCallHidesTheMarkedPoints) {
    m_import.files.push_back(ImportFileChoice{Plate().string(), ImportDxfType});
    m_import.turns.push_back(0);
    ASSERT_EQ(Start(ImportCommandId), 3);
    EXPECT_EQ(End(), input::EndCallStep);
    EXPECT_TRUE(m_windows.markHints.empty()); // none shown, nothing redrawn
    display::AddAuxiliaryPoint(m_windows, 30, 40, 0);
    display::AddAuxiliaryPoint(m_windows, 50, 40, 0);
    ASSERT_EQ(MarkedPoints(), 2);
    const size_t hints = m_windows.markHints.size();
    EXPECT_EQ(End(), input::EndCallStep);
    EXPECT_EQ(MarkedPoints(), 0);
    EXPECT_GT(m_windows.markHints.size(), hints);
}

// With "書き込み" as the read dialog's layer choice the read puts everything on the write layer:
// taking only that layer in the orientation dialog then places the whole plate. The drawing's
// own placement is left for later reads.
TEST_F(ImportCommandTest, TheWriteLayerChoicePutsTheReadOnTheWriteLayer) {
    constexpr uint16_t WriteLayer = 9;
    State().currentAttributes.layer = WriteLayer;
    State().importPlacement = {5, 6, 2, 0, 0};
    m_import.onlyLayer = WriteLayer;
    for (const bool writeLayer : {false, true}) {
        files::StoreWriteLayer(writeLayer);
        const size_t before = Live().size();
        m_import.files.push_back(ImportFileChoice{Plate().string(), ImportDxfType});
        m_import.turns.push_back(0);
        Start(ImportCommandId);
        Running().commandId = 0;
        EXPECT_EQ(Live().size(), before + (writeLayer ? 6 : 0)) << writeLayer;
        EXPECT_EQ(State().importPlacement.offsetX, 5);
        EXPECT_EQ(State().importPlacement.scale, 2);
        EXPECT_EQ(State().importPlacement.onCurrentLayer, 0);
    }
}

TEST_F(ImportCommandTest, TheFileTypeFollowsTheExtensionOnly) {
    // plan.dxf chosen as Gerber is read as DXF, without the Gerber settings.
    m_import.files.push_back(ImportFileChoice{PlateAs("plan.dxf").string(), ImportGerberType});
    m_import.turns.push_back(0);
    EXPECT_EQ(Start(ImportCommandId), 3);
    EXPECT_EQ(m_import.gerber.runs, 0);
    EXPECT_EQ(Live().size(), 6u);
    Running().commandId = 0;

    // A Gerber file in a folder named like a DXF file is Gerber.
    const fs::path board = m_folder / "boards.dxf" / "board.gbr";
    fs::create_directories(board.parent_path());
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "exchange/gerber/board.gbr", board);
    m_import.files.push_back(ImportFileChoice{board.string(), ImportGerberType});
    m_import.gerber.answers.push_back(true);
    m_import.turns.push_back(0);
    EXPECT_EQ(Start(ImportCommandId), 3);
    EXPECT_EQ(m_import.gerber.runs, 1);
    EXPECT_GT(Live().size(), 6u);
    EXPECT_TRUE(m_import.messages.empty());
}

TEST_F(ImportCommandTest, FilesWithNothingToPlaceSaySo) {
    const fs::path empty = m_folder / "empty.dxf";
    std::ofstream(empty) << "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    const fs::path notDxf = m_folder / "notes.dxf";
    std::ofstream(notDxf) << "hello";
    for (const fs::path& path : {empty, notDxf}) {
        m_import.files.push_back(ImportFileChoice{path.string(), ImportDxfType});
        Start(ImportCommandId);
    }
    EXPECT_EQ(m_import.orientations, 0);
    EXPECT_EQ(m_import.messages.size(), 2u);
    EXPECT_TRUE(Live().empty());
}

// A Gerber file the reader refuses is named to the user with the reader's own words, alone or
// read with its folder, and nothing of the read stays in the drawing.
TEST_F(ImportCommandTest, ARefusedGerberFileShowsTheReadersText) {
    const fs::path huge = m_folder / "boards" / "huge.gbr";
    fs::create_directories(huge.parent_path());
    std::ofstream(huge) << "G01*X0Y0D02*X1000Y0D01*\n%AMHUGE*0 "
                        << std::string(exchange::MaxGerberParameterChars, 'c')
                        << "*1,1,1,0,0*%\nM02*";
    const std::string refusal = "huge.gbr: " + std::string(exchange::GerberBlockTooLongText);
    for (const bool readAll : {false, true}) {
        SCOPED_TRACE(readAll ? "read all" : "one file");
        m_import.messages.clear();
        m_import.gerber.readAll = readAll;
        m_import.files.push_back(ImportFileChoice{huge.string(), ImportGerberType});
        m_import.gerber.answers.push_back(true);
        Start(ImportCommandId);
        ASSERT_EQ(m_import.messages.size(), 1u);
        EXPECT_TRUE(m_import.messages[0].starts_with(refusal)) << m_import.messages[0];
        EXPECT_EQ(m_import.orientations, 0);
        EXPECT_TRUE(Live().empty());
    }
}

// The oval holes of a drill file, routed paths that the read passes over, are named with their
// count before the holes are placed; a read that passed nothing over says nothing more.
TEST_F(ImportCommandTest, RoutedHolesOfADrillFileAreNamed) {
    const fs::path drill = m_folder / "boards" / "board.drl";
    fs::create_directories(drill.parent_path());
    fs::copy_file(
        fs::path(test_support::TestDataFolder()) / "exchange/gerber/drill_oval_routes.drl", drill);
    m_import.files.push_back(ImportFileChoice{drill.string(), ImportGerberType});
    m_import.gerber.answers.push_back(true);
    m_import.turns.push_back(0);
    EXPECT_EQ(Start(ImportCommandId), 3);
    EXPECT_EQ(m_import.messages, std::vector<std::string>{settings::FormatShellText(
                                     settings::DxfKindsNotReadText, "ROUTE 2")});
    EXPECT_EQ(m_import.orientations, 1);
    Running().commandId = 0;

    m_import.messages.clear();
    const fs::path holes = m_folder / "boards" / "holes.drl";
    std::ofstream(holes) << "M48\nMETRIC\nT1C1\n%\nT1\nX1.0Y1.0\nM30\n";
    m_import.files.push_back(ImportFileChoice{holes.string(), ImportGerberType});
    m_import.gerber.answers.push_back(true);
    m_import.turns.push_back(0);
    EXPECT_EQ(Start(ImportCommandId), 3);
    EXPECT_TRUE(m_import.messages.empty());
}

// Writers that do not measure their drawing mark its extents as empty; the header reader then
// gives the current drawing default paper limits, which the import puts back.
TEST_F(ImportCommandTest, AHeaderWithEmptyExtentsLeavesTheSheetAsItWas) {
    const model::WindowLimits paper = Paper();
    const fs::path path = m_folder / "bare.dxf";
    std::ofstream(path) << "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n1e20\n20\n1e20\n"
                           "9\n$EXTMAX\n10\n-1e20\n20\n-1e20\n0\nENDSEC\n"
                           "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n5000\n20\n5000\n"
                           "11\n5040\n21\n5010\n0\nENDSEC\n0\nEOF\n";
    m_import.files.push_back(ImportFileChoice{path.string(), ImportDxfType});
    m_import.turns.push_back(0);
    EXPECT_EQ(Start(ImportCommandId), 3);
    EXPECT_EQ(Paper().width, paper.width);
    EXPECT_EQ(Paper().height, paper.height);
    EXPECT_EQ(Paper().x0, paper.x0);
    const std::vector<ElementRecord> live = Live();
    ASSERT_EQ(live.size(), 1u);
    const model::WindowRect box = BoxOf(live);
    EXPECT_NEAR((box.x0 + box.x1) / 2, paper.x0 + paper.width / 2, Tolerance);
    EXPECT_NEAR((box.y0 + box.y1) / 2, paper.y0 + paper.height / 2, Tolerance);
}

TEST_F(ImportCommandTest, PlotterMovesJoinThePathCentredWithoutTheirLeadIn) {
    ElementRecord existing = model::testing::MakeLine(10, 10, 30, 10, 0);
    existing.pen = 1;
    model::AppendElement(List(), existing);
    model::CommitStep(List());
    ElementRecord leadIn = model::testing::MakeLine(0, 0, 500, 500, 0);
    leadIn.pen = 6;
    ElementRecord first = model::testing::MakeLine(500, 500, 600, 500, 0);
    ElementRecord second = model::testing::MakeLine(600, 500, 600, 560, 0);
    m_plotterLines = {leadIn, first, second};
    m_import.files.push_back(ImportFileChoice{(m_folder / "job.nkl").string(), ImportPlotterType});
    Start(ImportCommandId);
    EXPECT_EQ(m_import.orientations, 0);

    const std::vector<ElementRecord> live = Live();
    bool existingKept = false;
    std::vector<ElementRecord> imported;
    for (const ElementRecord& r : live) {
        const bool isExisting = r.line.x1 == 10 && r.line.y1 == 10 && r.line.x2 == 30;
        existingKept |= isExisting;
        if (r.pen < 5 && !isExisting) {
            imported.push_back(r);
        }
    }
    EXPECT_TRUE(existingKept);
    // The two drawn moves, centred on the paper; the lead-in's 500 x 500 box is not there.
    ASSERT_EQ(imported.size(), 2u);
    const model::WindowRect box = BoxOf(imported);
    EXPECT_NEAR((box.x0 + box.x1) / 2, Paper().x0 + Paper().width / 2, Tolerance);
    EXPECT_NEAR((box.y0 + box.y1) / 2, Paper().y0 + Paper().height / 2, Tolerance);
    EXPECT_NEAR(box.x1 - box.x0, 100, Tolerance);

    // A failed read shows the read error and changes nothing.
    const size_t before = Live().size();
    m_plotterResult = -1;
    m_import.files.push_back(ImportFileChoice{(m_folder / "job.nkl").string(), ImportPlotterType});
    Start(ImportCommandId);
    EXPECT_EQ(Live().size(), before);
    ASSERT_FALSE(m_host.m_errors.empty());
    EXPECT_EQ(m_host.m_errors.back(), -13);
}

// A plotter file is read, and its lines centred into the drawing, under the wait cursor; a read
// that fails and a file with nothing to draw say so after it, and every way out leaves it down.
TEST_F(ImportCommandTest, ThePlotterFileIsReadAndPlacedUnderTheWaitCursor) {
    ElementRecord leadIn = model::testing::MakeLine(0, 0, 500, 500, 0);
    leadIn.pen = 6;
    struct Case {
        const char* name;
        std::vector<ElementRecord> lines;
        int16_t result;
        size_t placed;
        size_t errors;
        size_t messages;
    };
    const Case cases[] = {
        {"read and placed",
         {leadIn, model::testing::MakeLine(500, 500, 600, 500, 0),
          model::testing::MakeLine(600, 500, 600, 560, 0)},
         0,
         2,
         0,
         0},
        {"a read that fails", {}, -1, 0, 1, 0},
        {"nothing drawn", {leadIn}, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_plotterLines = c.lines;
        m_plotterResult = c.result;
        m_host.m_errors.clear();
        m_import.messages.clear();
        m_waitDepthsAtPlotterReads.clear();
        m_views.m_calls.clear();
        const int32_t first = List().recordCount;
        m_import.files.push_back(
            ImportFileChoice{(m_folder / "job.nkl").string(), ImportPlotterType});
        Start(ImportCommandId);
        EXPECT_EQ(m_waitDepthsAtPlotterReads, std::vector<int>{1});
        EXPECT_EQ(m_host.m_errors.size(), c.errors);
        EXPECT_EQ(m_import.messages.size(), c.messages);
        const std::vector<int32_t> placed = LiveIndexesFrom(first);
        EXPECT_GE(placed.size(), c.placed);
        EXPECT_EQ(m_views.LowestWaitDepthAtDraws(placed) > 0, c.placed > 0);
        EXPECT_TRUE(m_views.WaitCursorDown());
        model::CommitStep(List());
    }
}

} // namespace
} // namespace shell
