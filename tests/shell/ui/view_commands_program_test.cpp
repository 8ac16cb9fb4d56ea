// The view commands from the View menu of the running program: the view memories, the previous
// view and the ruler mode; and the vectorising tool from the File menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "engine/display/ui/drawing_view_widget.h"
#include "engine/display/view_painting.h"
#include "engine/settings/shell_texts.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr int ZoomTenCommand = 8504;
constexpr int StoreMemoryThreeCommand = 8214;
constexpr int RecallMemoryThreeCommand = 8203;
constexpr int RecallPreviousView = 8123;
constexpr int StorePreviousView = 8124;
constexpr int CycleRulerMode = 8126;

// Each test builds its own application from m_options, so it can still change the options before
// the program starts. The home folder goes only after the test body, and with it the application,
// has ended.
class ViewCommandsProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_view_commands_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Chooses the menu item of the command, as a click on it would.
    static void Choose(CorvexApplication& application, int commandId) {
        // The assertions leave only this helper, not the calling test. A disabled action ignores
        // trigger(), so without the enabled check a greyed item would show up only as a later,
        // puzzling mismatch.
        QAction* item = application.Window()->FindCommand(commandId);
        ASSERT_NE(item, nullptr) << commandId;
        ASSERT_TRUE(item->isEnabled()) << commandId;
        item->trigger();
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

TEST_F(ViewCommandsProgramTest, ViewMemoriesAndThePreviousViewBringAViewBack) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    ASSERT_NE(application.NewDocument(), nullptr);
    display::DrawingViewWidget* view = application.ActiveView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // A reference to the live state: each later expectation reads the view as the last command
    // left it.
    const model::ViewState& shown = view->Context().state;
    view->Context().state.cursor.x = 100;
    view->Context().state.cursor.y = 80;
    view->Context().state.workPoint = {100, 80};
    application.RunCommand(ZoomTenCommand);
    ASSERT_EQ(shown.zoomScale, 10);
    // A copy, because the next commands overwrite the live window.
    const model::WindowLimits zoomed = shown.worldWindow;

    Choose(application, StoreMemoryThreeCommand);
    // Leaving the stored view first proves that the scale of 10 after the recall comes from the
    // memory.
    application.RunCommand(WholeSheetCommand);
    EXPECT_EQ(shown.zoomScale, 1);
    Choose(application, RecallMemoryThreeCommand);
    EXPECT_EQ(shown.zoomScale, 10);
    // Centres are compared, not corners: a window from 90 with width 20 has its centre at 100, as
    // has one from 80 with width 40.
    EXPECT_DOUBLE_EQ(shown.worldWindow.x0 + shown.worldWindow.width / 2,
                     zoomed.x0 + zoomed.width / 2);
    EXPECT_DOUBLE_EQ(shown.worldWindow.y0 + shown.worldWindow.height / 2,
                     zoomed.y0 + zoomed.height / 2);

    // From the keyboard: Ctrl + Shift + the slot's digit stores, Ctrl + the digit recalls.
    QTest::keyClick(view->Canvas(), Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier);
    // Slot 5 was not used before, so only the key press above can have filled it.
    application.RunCommand(WholeSheetCommand);
    QTest::keyClick(view->Canvas(), Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(shown.zoomScale, 10);

    Choose(application, StorePreviousView);
    application.RunCommand(WholeSheetCommand);
    // The second pass shows that a recall does not use up the stored view. If it swapped the
    // stored and the current view, this pass would show scale 1.
    for (int time = 1; time <= 2; ++time) {
        Choose(application, RecallPreviousView);
        EXPECT_EQ(shown.zoomScale, 10) << time;
        EXPECT_DOUBLE_EQ(shown.worldWindow.x0 + shown.worldWindow.width / 2,
                         zoomed.x0 + zoomed.width / 2)
            << time;
    }
    application.ShutDown();
}

TEST_F(ViewCommandsProgramTest, TheRulerModeCyclesThroughItsFourModes) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    ASSERT_NE(application.NewDocument(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(application.ActiveView()));
    // The mode is read, not assumed, so the test holds from any start: from 2 the steps give 3, 0,
    // 1 and 2 again.
    const int16_t first = display::ProgramRulerMode();
    for (int step = 1; step <= 4; ++step) {
        Choose(application, CycleRulerMode);
        EXPECT_EQ(display::ProgramRulerMode(), (first + step) % 4) << step;
    }
    application.ShutDown();
}

TEST_F(ViewCommandsProgramTest, TheVectorisingToolStartsWhenInstalledAndIsRefusedOtherwise) {
    const fs::path install = m_root / "bin";
    fs::create_directories(install);
    // Set before the application is constructed from the options. The folder exists but is still
    // empty, which gives the refusal.
    m_options.installFolder = install;
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    Choose(application, VectorizingToolCommand);
    ASSERT_FALSE(application.Messages().empty());
    EXPECT_EQ(application.Messages().back(),
              settings::ShellText(settings::VectorizingToolMissingText));

    const fs::path started = m_root / "started";
    {
        // The block closes the stream before the tool is started: the script must be completely
        // written, and Linux refuses to execute a file that is still open for writing.
        std::ofstream tool(install / "quillon");
        tool << "#!/bin/sh\ntouch '" << started.string() << "'\n";
    }
    // A file made by a stream has no execute permission.
    fs::permissions(install / "quillon", fs::perms::owner_all);
    // An unchanged count shows that the second choice added no refusal.
    const size_t messages = application.Messages().size();
    Choose(application, VectorizingToolCommand);
    EXPECT_EQ(application.Messages().size(), messages);
    // The script runs in a process of its own, so its file may appear only after the command has
    // returned; this waits for it.
    QTRY_VERIFY(fs::exists(started));
    application.ShutDown();
}

} // namespace
} // namespace shell
