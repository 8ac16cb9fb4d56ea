// The CAM output road through the running program: corvex starts with a fresh profile, opens a
// drawing whose elements (read from a DXF file of another program) carry machining values, and
// the user runs the CAM output from the menu, clicks the origin and writes the file from the
// dialog with the origin at 0. The standalone G-code interpreter (rs274) judges the file against
// the drawing, and drawing_probe's CAM output of the same drawing, machine and values is the same
// file byte for byte.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cam/ui/cam_output_dialog.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/support/run_program.h"
#include "tests/support/test_paths.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr int CamOutputCommand = 1030;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path RoadData(const std::string& name) {
    return fs::path(test_support::TestDataFolder()) / "cam" / "road" / name;
}

void ChooseFromMenu(const MainWindow& window, int commandId) {
    for (QAction* entry : window.menuBar()->actions()) {
        for (QAction* item : entry->menu()->actions()) {
            if (item->data().isValid() && item->data().toInt() == commandId) {
                ASSERT_TRUE(item->isEnabled()) << commandId;
                item->trigger();
                QCoreApplication::processEvents();
                return;
            }
        }
    }
    FAIL() << "no menu item " << commandId;
}

void SetNumber(cam::CamOutputDialog& dialog, int field, double value) {
    auto* box = qobject_cast<QDoubleSpinBox*>(dialog.Control(field));
    ASSERT_NE(box, nullptr) << field;
    box->setValue(value);
}

class CamRoadProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_cam_road_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
    ApplicationOptions m_options;
};

TEST_F(CamRoadProgramTest, DialogWritesWhatTheInterpreterCutsAsDrawnAndWhatTheProbeWrites) {
    const fs::path share = m_options.folders.shareFolder;
    fs::create_directories(share);
    fs::copy_file(fs::path(test_support::SourceFolder()) / "resources" / "CORVEX.PCT",
                  share / "CORVEX.PCT");
    const fs::path out = m_root / "out";
    fs::create_directories(out);
    fs::create_directories(m_options.folders.settingsFile.parent_path());
    std::ofstream(m_options.folders.settingsFile)
        << "[Directory]\nPctDirectory=" << out.string() << "\nPctName=job.nc\n";
    const fs::path drawing = m_root / "dxf_with_values.vkt";
    fs::copy_file(RoadData("dxf_with_values.vkt"), drawing);

    CorvexApplication application(m_options);
    CommandLine line;
    line.fileToOpen = drawing.string();
    ASSERT_EQ(application.Start(line), StartupOutcome::Normal);
    display::DrawingViewWidget* view = application.ActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    ChooseFromMenu(*application.Window(), CamOutputCommand);

    // The first machine of a fresh profile is the G-code mill; the origin is put at 0 so that the
    // probe's run, whose origin is 0, takes the same job.
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&shown, &poll] {
        auto* dialog = qobject_cast<cam::CamOutputDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        poll.stop();
        shown = true;
        SetNumber(*dialog, cam::OriginXField, 0);
        SetNumber(*dialog, cam::OriginYField, 0);
        static_cast<QCheckBox*>(dialog->Control(cam::FileOutputCheck))->setChecked(true);
        dialog->PressOk();
    });
    poll.start(10);
    const QPoint at(200, 150);
    QTest::mouseMove(view->Canvas(), at + QPoint(1, 0));
    QTest::mouseMove(view->Canvas(), at);
    QTest::mouseClick(view->Canvas(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    poll.stop();
    application.ShutDown();
    ASSERT_TRUE(shown);
    const fs::path written = out / "job.nc";
    ASSERT_TRUE(fs::exists(written));

    const test_support::ProgramRun judged = test_support::RunProgram(
        {"/usr/bin/python3", test_support::SourceFolder() + "/tests/support/rs274_road_check.py",
         written.string(), RoadData("dxf_with_values.json").string()});
    EXPECT_EQ(judged.out, "ok\n") << ReadBytes(written);
    EXPECT_EQ(judged.status, 0);

    const fs::path probed = m_root / "probe.nc";
    const test_support::ProgramRun probe = test_support::RunProgram(
        {test_support::BinaryFolder() + "/tests/tools/drawing_probe", "cam",
         RoadData("dxf_with_values.vkt").string(), "--pct",
         test_support::SourceFolder() + "/resources/CORVEX.PCT", "--machine", "GCODE", "-o",
         probed.string()});
    ASSERT_EQ(probe.status, 0) << probe.out;
    EXPECT_EQ(ReadBytes(written), ReadBytes(probed));
}

} // namespace
} // namespace shell
