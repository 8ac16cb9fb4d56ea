// The CAM output road through the running program, judged by the standalone G-code interpreter
// (rs274). corvex starts with a fresh profile; the user opens a drawing whose elements carry
// machining values, opens a DXF file of another program and gives its elements values and a cut
// order with the machining commands, or draws lines and arcs with the mouse and typed values and
// gives them values over a window; then runs the CAM output from the menu to a file. Each file
// must cut what was drawn; for the drawing with values, drawing_probe's CAM output of the same
// drawing, machine and values is the same file byte for byte.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "cam/ui/cam_output_dialog.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "tests/cam/ui/cam_output_dialog_layout.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/shell/ui/program_driving.h"
#include "tests/support/road_expectations.h"
#include "tests/support/run_program.h"
#include "tests/support/test_paths.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

using testing::ChooseFromMenu;
using testing::Click;
using testing::ClickAt;
using testing::DialogAnswer;
using testing::Settle;

using test_support::ExpectedCut;
using test_support::GivenValues;
using test_support::RoadNumber;

constexpr int CamOutputCommand = 1030;
constexpr int EndInputCommand = 1139;
constexpr int SingleLineCommand = 2012;
constexpr int ThreePointArcCommand = 3045;
constexpr int CentreRadiusArcCommand = 3021;
constexpr int BatchParameterChangeCommand = 5101;
constexpr int ParameterChangeCommand = 5102;
constexpr int ChangeCutOrderCommand = 4206;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path RoadData(const std::string& name) {
    return fs::path(test_support::TestDataFolder()) / "cam" / "road" / name;
}

void TypeInto(QWidget& dialog, const char* name, const std::string& text) {
    auto* edit = dialog.findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
}

// Types the values into the element parameter dialog and presses its OK.
void AnswerElementParameters(QWidget& dialog, const GivenValues& values) {
    TypeInto(dialog, "edit110", RoadNumber(values.depth));
    TypeInto(dialog, "edit242", RoadNumber(values.cut));
    TypeInto(dialog, "edit245", RoadNumber(values.plunge));
    dialog.findChild<QPushButton*>("button1")->click();
}

// The live lines and arcs of layer 0 in the view's drawing.
std::vector<model::ElementRecord> CuttingElements(display::DrawingViewWidget& view) {
    model::LoadDocumentContext(&view);
    const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    std::vector<model::ElementRecord> found;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord record;
        EXPECT_EQ(model::ReadElement(list, n, record), 0);
        const bool cutting =
            (record.type == model::ElementType::Line || record.type == model::ElementType::Arc) &&
            record.pen >= 1 && record.pen <= 4;
        if (cutting && record.layer == 0 && (record.state & model::StateDeletedBit) == 0) {
            found.push_back(record);
        }
    }
    return found;
}

class CamRoadProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_cam_road_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
        // The machine file is the shipped one; the CAM output writes into a folder of the test.
        const fs::path share = m_options.folders.shareFolder;
        fs::create_directories(share);
        fs::copy_file(fs::path(test_support::SourceFolder()) / "resources" / "CORVEX.PCT",
                      share / "CORVEX.PCT");
        fs::create_directories(m_root / "out");
        fs::create_directories(m_options.folders.settingsFile.parent_path());
        std::ofstream(m_options.folders.settingsFile)
            << "[Directory]\nPctDirectory=" << (m_root / "out").string() << "\nPctName=job.nc\n";
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Starts corvex on a copy of the file, or on nothing when name is empty.
    display::DrawingViewWidget* Start(CorvexApplication& application, const std::string& name) {
        CommandLine line;
        if (!name.empty()) {
            const fs::path copy = m_root / name;
            fs::copy_file(RoadData(name), copy);
            line.fileToOpen = copy.string();
        }
        if (application.Start(line) != StartupOutcome::Normal) {
            return nullptr;
        }
        display::DrawingViewWidget* view = application.ActiveView();
        return view != nullptr && QTest::qWaitForWindowExposed(view) ? view : nullptr;
    }

    // Runs the CAM output from the menu on the first machine of a fresh profile, the G-code mill,
    // with the origin at 0 (so that the probe's run, whose origin is 0, takes the same job) and
    // file output on; the written file.
    fs::path RunCamOutput(CorvexApplication& application, display::DrawingViewWidget& view) {
        ChooseFromMenu(*application.Window(), CamOutputCommand);
        DialogAnswer output([](QWidget& shown) {
            auto* dialog = qobject_cast<cam::CamOutputDialog*>(&shown);
            ASSERT_NE(dialog, nullptr);
            for (int field : {cam::OriginXField, cam::OriginYField}) {
                auto* box = qobject_cast<QDoubleSpinBox*>(dialog->Control(field));
                ASSERT_NE(box, nullptr) << field;
                box->setValue(0);
            }
            static_cast<QCheckBox*>(dialog->Control(cam::FileOutputCheck))->setChecked(true);
            dialog->PressOk();
        });
        Click(view, QPoint(200, 150));
        EXPECT_TRUE(output.Shown());
        return m_root / "out" / "job.nc";
    }

    // The interpreter's verdict on the written file against the cuts.
    void ExpectCutAsDrawn(const fs::path& written, const std::vector<ExpectedCut>& cuts) {
        ASSERT_TRUE(fs::exists(written));
        const fs::path expectations = m_root / "expected.json";
        std::ofstream(expectations) << test_support::ExpectationsJson(cuts);
        ExpectCutAsDrawn(written, expectations);
    }
    void ExpectCutAsDrawn(const fs::path& written, const fs::path& expectations) {
        const test_support::ProgramRun judged = test_support::RunProgram(
            {"/usr/bin/python3",
             test_support::SourceFolder() + "/tests/support/rs274_road_check.py", written.string(),
             expectations.string()});
        EXPECT_EQ(judged.out, "ok\n") << ReadBytes(written);
        EXPECT_EQ(judged.status, 0);
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

TEST_F(CamRoadProgramTest, DialogWritesWhatTheInterpreterCutsAsDrawnAndWhatTheProbeWrites) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = Start(application, "dxf_with_values.vkt");
    ASSERT_NE(view, nullptr);
    const fs::path written = RunCamOutput(application, *view);
    application.ShutDown();
    ExpectCutAsDrawn(written, RoadData("dxf_with_values.json"));

    const fs::path probed = m_root / "probe.nc";
    const test_support::ProgramRun probe =
        test_support::RunProgram({test_support::BinaryFolder() + "/tests/tools/drawing_probe",
                                  "cam", RoadData("dxf_with_values.vkt").string(), "--pct",
                                  test_support::SourceFolder() + "/resources/CORVEX.PCT",
                                  "--machine", "GCODE", "-o", probed.string()});
    ASSERT_EQ(probe.status, 0) << probe.out;
    EXPECT_EQ(ReadBytes(written), ReadBytes(probed));
}

// Drawn by ezdxf: lines, an arc, a circle and a text, no machining values, the header's extents
// marked empty. Each cutting element gets its values by a pick of the parameter change; the
// cut order change then takes them in the order clicked: circle, line, arc.
TEST_F(CamRoadProgramTest, DxfOfAnotherProgramTakesValuesAndCutOrderFromTheMenus) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = Start(application, "four_elements.dxf");
    ASSERT_NE(view, nullptr);
    std::vector<ExpectedCut> cuts = {
        {false, {10, 10, 60, 10}, 0, 0, {35, 10, 1.5, 20, 4}, 1},
        {true,
         {80, 30, 15, 0},
         0,
         90,
         {80 + 15 * std::sqrt(0.5), 30 + 15 * std::sqrt(0.5), 1, 10, 2},
         2},
        {true, {40, 50, 10, 0}, 0, 360, {40, 60, 0.5, 15, 5}, 0},
    };
    ChooseFromMenu(*application.Window(), ParameterChangeCommand);
    for (const ExpectedCut& cut : cuts) {
        DialogAnswer values(
            [&cut](QWidget& dialog) { AnswerElementParameters(dialog, cut.values); });
        ClickAt(*view, cut.values.pickX, cut.values.pickY);
        ASSERT_TRUE(values.Shown()) << cut.values.pickX << " " << cut.values.pickY;
    }
    ChooseFromMenu(*application.Window(), ChangeCutOrderCommand);
    for (int order = 0; order < 3; ++order) {
        for (const ExpectedCut& cut : cuts) {
            if (cut.order == order) {
                ClickAt(*view, cut.values.pickX, cut.values.pickY);
            }
        }
    }
    ChooseFromMenu(*application.Window(), EndInputCommand);
    Settle();
    EXPECT_TRUE(application.Messages().empty());

    const fs::path written = RunCamOutput(application, *view);
    application.ShutDown();
    ExpectCutAsDrawn(written, cuts);
}

// A new drawing: a line by two clicks, an arc through three clicked points and a circle about a
// clicked centre with its radius typed; one window over all of them gives the values.
TEST_F(CamRoadProgramTest, DrawingMadeWithTheMouseIsCutAsDrawn) {
    CorvexApplication application(m_options);
    ASSERT_EQ(Start(application, ""), nullptr);
    QTimer::singleShot(0,
                       [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
    ChooseFromMenu(*application.Window(), NewDrawingCommand);
    display::DrawingViewWidget* view = application.ActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    const MainWindow& window = *application.Window();

    ChooseFromMenu(window, SingleLineCommand);
    ClickAt(*view, 20, 20);
    ClickAt(*view, 120, 20);
    ChooseFromMenu(window, ThreePointArcCommand);
    ClickAt(*view, 150, 40);
    ClickAt(*view, 250, 40);
    ClickAt(*view, 200, 90);
    ChooseFromMenu(window, CentreRadiusArcCommand);
    DialogAnswer radius([](QWidget& dialog) {
        dialog.findChildren<QLineEdit*>().at(0)->setText("25");
        dialog.findChild<QDialogButtonBox*>()->buttons().at(0)->click();
    });
    ClickAt(*view, 80, 120);
    ASSERT_TRUE(radius.Shown());
    Settle();

    const std::vector<model::ElementRecord> drawn = CuttingElements(*view);
    ASSERT_EQ(drawn.size(), 3u);
    const GivenValues values{0, 0, 1.2, 18, 3};
    ChooseFromMenu(window, BatchParameterChangeCommand);
    ClickAt(*view, 5, 5);
    ClickAt(*view, 280, 160);
    DialogAnswer given([&values](QWidget& dialog) { AnswerElementParameters(dialog, values); });
    ChooseFromMenu(window, EndInputCommand);
    ASSERT_TRUE(given.Shown());
    Settle();

    std::vector<ExpectedCut> cuts;
    for (const model::ElementRecord& e : drawn) {
        if (e.type == model::ElementType::Line) {
            cuts.push_back({false, {e.line.x1, e.line.y1, e.line.x2, e.line.y2}, 0, 0, values});
        } else {
            cuts.push_back(
                {true, {e.arc.cx, e.arc.cy, e.arc.ra, 0}, e.arc.start, e.arc.sweep, values});
        }
    }
    const fs::path written = RunCamOutput(application, *view);
    application.ShutDown();
    ExpectCutAsDrawn(written, cuts);
}

// A one-line drawing of another program whose line is no machining element as it is read, and
// the menu command that gives it values.
struct ImportedLine {
    const char* file;
    int commandId;
};

// Drawn by ezdxf: a 100 mm line from (20, 30) to (120, 30) on a layer named CUT, or on layer 0 in
// colour 7 or by layer (layer 0's colour 7, a connecting pen as read). Before values the CAM
// dialog says that nothing would be cut; values given by a pick or a window take the line into
// the machining path, and the stream cuts it.
class ImportedLineRoadTest : public CamRoadProgramTest,
                             public ::testing::WithParamInterface<ImportedLine> {
protected:
    void ExpectNothingToCut(CorvexApplication& application, display::DrawingViewWidget& view) {
        ChooseFromMenu(*application.Window(), CamOutputCommand);
        DialogAnswer output([](QWidget& shown) {
            auto* dialog = qobject_cast<cam::CamOutputDialog*>(&shown);
            ASSERT_NE(dialog, nullptr);
            const QWidget* note = dialog->Control(cam::NothingToCutLine);
            EXPECT_TRUE(note->isVisible());
            EXPECT_TRUE(static_cast<const QLabel*>(note)->text().startsWith(
                QString::fromUtf8("切削する要素がありません")));
            cam::ExpectLinesClearOfEachOther(*dialog);
            dialog->reject();
        });
        Click(view, QPoint(200, 150));
        EXPECT_TRUE(output.Shown());
        Settle();
    }
};

TEST_P(ImportedLineRoadTest, LineGivenValuesFromTheMenusIsCut) {
    CorvexApplication application(m_options);
    const fs::path copy = m_root / GetParam().file;
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "cam" / "layers" / GetParam().file,
                  copy);
    CommandLine line;
    line.fileToOpen = copy.string();
    ASSERT_EQ(application.Start(line), StartupOutcome::Normal);
    display::DrawingViewWidget* view = application.ActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    ExpectNothingToCut(application, *view);

    const GivenValues values{70, 30, 1.2, 15, 4};
    const MainWindow& window = *application.Window();
    ChooseFromMenu(window, GetParam().commandId);
    DialogAnswer given([&values](QWidget& dialog) { AnswerElementParameters(dialog, values); });
    if (GetParam().commandId == ParameterChangeCommand) {
        ClickAt(*view, values.pickX, values.pickY);
    } else {
        ClickAt(*view, 5, 5);
        ClickAt(*view, 180, 140);
        ChooseFromMenu(window, EndInputCommand);
    }
    ASSERT_TRUE(given.Shown());
    Settle();

    const fs::path written = RunCamOutput(application, *view);
    application.ShutDown();
    ExpectCutAsDrawn(written, {{false, {20, 30, 120, 30}, 0, 0, values}});
}

INSTANTIATE_TEST_SUITE_P(
    LayersAndColours, ImportedLineRoadTest,
    ::testing::Values(ImportedLine{"named_layer.dxf", ParameterChangeCommand},
                      ImportedLine{"named_layer.dxf", BatchParameterChangeCommand},
                      ImportedLine{"colour_7.dxf", ParameterChangeCommand},
                      ImportedLine{"bylayer.dxf", BatchParameterChangeCommand}),
    [](const ::testing::TestParamInfo<ImportedLine>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.')) + "_" + std::to_string(info.param.commandId);
        return name;
    });

} // namespace
} // namespace shell
