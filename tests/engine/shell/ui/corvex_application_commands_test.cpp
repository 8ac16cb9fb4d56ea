/*
 * Drives a complete application in-process, through its menus, mouse and wheel, and checks the
 * view state, the enabled menu items, the recorded messages and the saved settings. The fixture
 * first points the application at a temporary folder; each test then builds its own application
 * from those options and starts it, with or without the sample drawing. Settings a test needs are
 * written before the application is constructed, and saved ones are read back after it has shut
 * down.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/display/ui/drawing_view_widget.h"
#include "engine/shell/shell_document.h"
#include "engine/shell/shell_texts.h"
#include "engine/shell/ui/corvex_application.h"
#include "engine/shell/ui/main_window.h"
#include "tests/engine/shell/ui/dialog_test_application.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker looks this function up by its unmangled name, hence the C linkage. Each
    // line of the string is one rule, and a leak is ignored when its call stack matches the text
    // after the colon.
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

// The menu test expects this item to stay grey even with a drawing open. Once a module handles the
// command, that test needs another id.
constexpr int PolylineCommand = 2011; // a drawing command no module carries out yet

// The application with its settings, data and state folders in a fresh temporary folder.
class CorvexApplicationCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        std::string root = ::testing::TempDir() + "corvex_commands_XXXXXX";
        // mkdtemp writes the unique name over the six X's, so it needs the string's own writable
        // buffer.
        ASSERT_NE(mkdtemp(root.data()), nullptr);
        m_root = root;
        // Set before the folders are resolved below, and overwriting existing values, so that the
        // developer's own settings are not used.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            setenv(variable, (m_root / variable).c_str(), 1);
        }
        m_options.folders =
            platform::ResolveAppFolders(platform::CorvexProgram, m_root / "usr" / "bin" / "corvex");
        m_options.lockFile = m_root / "instance.lock";
        m_options.showMessageBoxes = false;
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Starts the application with the sample drawing open in a drawing window on screen.
    display::DrawingViewWidget* StartWithDrawing(CorvexApplication& application) {
        // Gives null when the start is not normal, no view is active or the window is not exposed
        // in time, so callers assert the result before using it.
        CommandLine line;
        line.fileToOpen = (fs::path(CORVEX_TEST_DATA) / "engine/files/sample_drawing.vkt").string();
        if (application.Start(line) != StartupOutcome::Normal) {
            return nullptr;
        }
        display::DrawingViewWidget* view = application.ActiveView();
        if (view != nullptr && !QTest::qWaitForWindowExposed(view)) {
            return nullptr;
        }
        return view;
    }

    static QMenu* MenuHolding(const MainWindow& window, int commandId) {
        for (QAction* entry : window.menuBar()->actions()) {
            for (QAction* item : entry->menu()->actions()) {
                // An item without data would convert to 0, so validity is checked first. Only
                // items directly in a menu are compared; submenus are not searched.
                if (item->data().isValid() && item->data().toInt() == commandId) {
                    return entry->menu();
                }
            }
        }
        return nullptr;
    }

    static QAction* MenuItem(const MainWindow& window, int commandId) {
        QMenu* menu = MenuHolding(window, commandId);
        if (menu == nullptr) {
            return nullptr;
        }
        for (QAction* item : menu->actions()) {
            if (item->data().isValid() && item->data().toInt() == commandId) {
                return item;
            }
        }
        return nullptr;
    }

    // What the user does: the item is chosen from its menu.
    static void Choose(const MainWindow& window, int commandId) {
        QAction* item = MenuItem(window, commandId);
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_NE(item, nullptr) << commandId;
        item->trigger();
        QCoreApplication::processEvents();
    }

    static void Click(display::DrawingViewWidget& view, QPoint at) {
        // The first move after a click step only arms the view's move skip.
        QTest::mouseMove(view.Canvas(), at + QPoint(1, 0));
        // For a click at (200, 150) the pointer goes to (201, 150) and then here, so the move that
        // counts ends exactly on the clicked point.
        QTest::mouseMove(view.Canvas(), at);
        QTest::mouseClick(view.Canvas(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    void WriteSettings(const std::string& text) const {
        fs::create_directories(m_options.folders.settingsFile.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // an application is built.
        std::ofstream(m_options.folders.settingsFile) << text;
    }

    std::string SettingsText() const {
        std::ifstream file(m_options.folders.settingsFile);
        // A missing file gives an empty string, which makes the searches in the caller fail.
        return {std::istreambuf_iterator<char>(file), {}};
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

TEST_F(CorvexApplicationCommandsTest, ZoomMenuCommandsDriveTheDrawingWindow) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    const MainWindow& window = *application.Window();
    ASSERT_EQ(view->Context().state.zoomScale, 1);

    // The zoom window takes its two corners from clicks in the drawing window.
    Choose(window, ZoomWindowCommand);
    Click(*view, QPoint(200, 150));
    Click(*view, QPoint(260, 190));
    EXPECT_GT(view->Context().state.zoomScale, 2);
    // The command is still running after its second corner, so the next choice is made while it is
    // active.
    EXPECT_EQ(view->Context().state.runningCommand.commandId, ZoomWindowCommand);

    Choose(window, WholeSheetCommand);
    EXPECT_EQ(view->Context().state.zoomScale, 1);
    EXPECT_EQ(view->Context().state.worldWindow.width,
              view->ShellDocument()->Context().block.state.paperLimits.width);
}

TEST_F(CorvexApplicationCommandsTest, WheelZoomFollowsTheLoadedMouseSettings) {
    WriteSettings("[Condition]\nBzoombai=1\n"); // steps of 1.5 instead of 1.2
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    const QPointF at(300, 200);
    QTest::mouseMove(view->Canvas(), at.toPoint());
    // One wheel notch is 120 units. The negative turn zooms in here, taking the scale from 1 to 1
    // x 1.5.
    QWheelEvent wheel(at, view->Canvas()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->Canvas(), &wheel);
    EXPECT_DOUBLE_EQ(view->Context().state.zoomScale, 1.5);
}

TEST_F(CorvexApplicationCommandsTest, MenusGreyCommandsWithoutRoutineOnly) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    const MainWindow& window = *application.Window();
    struct Case {
        int commandId;
        bool withoutDrawing;
        bool withDrawing;
    };
    const Case cases[] = {
        {NewDrawingCommand, true, true},
        {OpenDrawingCommand, true, true},
        {SaveCommand, false, true},
        {AboutCommand, true, true},
        {ZoomWindowCommand, false, true},
        {WholeSheetCommand, false, true},
        {1137, false, true}, // undo, handed to the drawing window
        {PolylineCommand, false, false},
        {1589, false, false}, // settings
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuItem(window, c.commandId)->isEnabled(), c.withoutDrawing) << c.commandId;
    }
    // No menu is opened before the second pass, so opening the drawing must itself refresh the
    // items.
    ASSERT_NE(application.OpenDocumentFile(fs::path(CORVEX_TEST_DATA) /
                                           "engine/files/sample_drawing.vkt"),
              nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(MenuItem(window, c.commandId)->isEnabled(), c.withDrawing) << c.commandId;
    }
    // Opening the menu asks again.
    QMenu* draw = MenuHolding(window, PolylineCommand);
    ASSERT_NE(draw, nullptr);
    // Emitting the signal runs its handlers without showing a popup.
    emit draw->aboutToShow();
    EXPECT_FALSE(MenuItem(window, PolylineCommand)->isEnabled());
}

TEST_F(CorvexApplicationCommandsTest, HelpMenuCommandsReachTheApplicationThroughTheRouting) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    Choose(*application.Window(), AboutCommand);
    // Exactly one message also means that the start itself recorded none.
    ASSERT_EQ(application.Messages().size(), 1u);
    EXPECT_EQ(application.Messages()[0], ShellText(ProgramTitleText));
}

TEST_F(CorvexApplicationCommandsTest, RecentCommandsLoadAndSaveWithTheOtherSettings) {
    WriteSettings("[Ucomr]\n1=5040,1\n");
    {
        CorvexApplication application(m_options);
        display::DrawingViewWidget* view = StartWithDrawing(application);
        ASSERT_NE(view, nullptr);
        Choose(*application.Window(), ZoomWindowCommand);
        // Shut down and destroyed before the file is read, so the text checked is what the
        // application left behind.
        application.ShutDown();
    }
    const std::string text = SettingsText();
    // The command just chosen takes first place and the loaded 5040 moves to second, its second
    // number going from 1 to 0.
    EXPECT_NE(text.find("1=1102,0"), std::string::npos) << text;
    EXPECT_NE(text.find("2=5040,0"), std::string::npos) << text;
}

} // namespace
} // namespace shell
