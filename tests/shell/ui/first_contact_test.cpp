// What a new user meets first: opening drawings and ending the program, the zoom window, the
// cascade, Help, and Qt's own texts in the user's language.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/display/ui/drawing_view_widget.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/help_files.h"
#include "shell/ui/main_window.h"
#include "shell/ui/qt_translations.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/support/test_paths.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

class FirstContactTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_first_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // A private copy of a test file: other test programs open the same files at the same time.
    fs::path Copy(const std::string& from, const std::string& name) const {
        const fs::path copy = m_root / name;
        fs::copy_file(fs::path(test_support::TestDataFolder()) / from, copy,
                      fs::copy_options::overwrite_existing);
        return copy;
    }

    static std::vector<QWidget*> VisibleTopLevels() {
        std::vector<QWidget*> visible;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                visible.push_back(widget);
            }
        }
        return visible;
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

TEST_F(FirstContactTest, ReadDialogsCloseAndTheProgramEndsWithItsWindow) {
    documents_testing::FakeQuestions questions;
    questions.m_answer = SaveAnswer::No; // the imported drawing is not kept
    m_options.questions = &questions;
    CorvexApplication application(m_options);
    CommandLine line;
    line.fileToOpen = Copy("engine/files/sample_drawing.vkt", "a.vkt").string();
    ASSERT_EQ(application.Start(line), StartupOutcome::Normal);
    ASSERT_NE(application.OpenDocumentFile(Copy("exchange/dxf12/r12_sample.dxf", "b.dxf")),
              nullptr);
    EXPECT_EQ(application.DocumentCount(), 2u);
    // Only the main window is left on the screen once the reads are done.
    EXPECT_EQ(VisibleTopLevels(), std::vector<QWidget*>{application.Window()});
    EXPECT_TRUE(application.Window()->isEnabled());

    QTimer::singleShot(0, [&application] { application.RunCommand(ExitCommand); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    EXPECT_EQ(QApplication::exec(), 0); // 99: the event loop did not end with the window
    watchdog.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(application.DocumentCount(), 0u);
    EXPECT_TRUE(VisibleTopLevels().empty());
    QList<QTimer*> timers = application.findChildren<QTimer*>();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        timers += widget->findChildren<QTimer*>();
    }
    for (const QTimer* timer : timers) {
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    }
}

TEST_F(FirstContactTest, ZoomWindowShowsTheRectangleClickedWithOneMoveEach) {
    CorvexApplication application(m_options);
    CommandLine line;
    line.fileToOpen = Copy("engine/files/sample_drawing.vkt", "a.vkt").string();
    ASSERT_EQ(application.Start(line), StartupOutcome::Normal);
    display::DrawingViewWidget* view = application.ActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    application.RunCommand(ZoomWindowCommand);
    // A pointer warped to a point and clicked there, as remote desktops and virtual displays do:
    // the click step swallows the one move before the second click.
    for (const QPoint at : {QPoint(150, 100), QPoint(350, 300)}) {
        QTest::mouseMove(view->Canvas(), at);
        QTest::mouseClick(view->Canvas(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    const double zoom = view->Context().state.zoomScale;
    EXPECT_GT(zoom, 1.5);
    EXPECT_LT(zoom, 4); // both corners taken: not the single point's 10000
    EXPECT_EQ(view->Context().state.runningCommand.commandId, ZoomWindowCommand);
}

TEST_F(FirstContactTest, CascadeKeepsEveryWindowLargeEnoughToWorkIn) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(application.NewDocument(), nullptr);
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(application.Window()));
    application.RunCommand(CascadeCommand);
    const QSize area = application.Window()->MdiArea()->viewport()->size();
    const QList<QMdiSubWindow*> windows = application.Window()->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 3);
    for (const QMdiSubWindow* window : windows) {
        EXPECT_GE(window->width(), area.width() / 3);
        EXPECT_GE(window->height(), area.height() / 3);
    }
    // Cascaded: each window further down and right than the one before.
    EXPECT_NE(windows[0]->pos(), windows[1]->pos());
}

// The Window menu lists the open drawings, the active one checked; choosing one brings it up.
TEST_F(FirstContactTest, TheWindowMenuListsTheOpenDrawings) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(application.NewDocument(), nullptr);
    }
    QMenu* windowMenu = nullptr;
    for (QAction* entry : application.Window()->menuBar()->actions()) {
        if (entry->text() == QString::fromUtf8("ｳｨﾝﾄﾞｳ(&W)")) {
            windowMenu = entry->menu();
        }
    }
    ASSERT_NE(windowMenu, nullptr);
    const auto listed = [&] {
        emit windowMenu->aboutToShow();
        std::vector<QAction*> entries;
        for (QAction* action : windowMenu->actions()) {
            if (action->text().startsWith(QLatin1Char('&')) && action->isCheckable()) {
                entries.push_back(action);
            }
        }
        return entries;
    };
    std::vector<QAction*> entries = listed();
    ASSERT_EQ(entries.size(), 2u);
    const QList<QMdiSubWindow*> windows = application.Window()->MdiArea()->subWindowList();
    EXPECT_EQ(entries[0]->text(), "&1 " + windows[0]->windowTitle());
    EXPECT_TRUE(entries[1]->isChecked());
    entries[0]->trigger();
    EXPECT_EQ(application.Window()->MdiArea()->activeSubWindow(), windows[0]);
    entries = listed();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0]->isChecked());
}

TEST_F(FirstContactTest, CommandLineOpensARelativePathAndHelpSaysWhenItHasNoFile) {
    Copy("exchange/dxf12/r12_sample.dxf", "drawing.dxf");
    const fs::path kept = fs::current_path();
    fs::current_path(m_root);
    CorvexApplication application(m_options);
    CommandLine line;
    line.fileToOpen = "drawing.dxf";
    const StartupOutcome outcome = application.Start(line);
    fs::current_path(kept);
    ASSERT_EQ(outcome, StartupOutcome::Normal);
    EXPECT_EQ(application.DocumentCount(), 1u);

    application.RunCommand(HelpCommand);
    ASSERT_FALSE(application.Messages().empty());
    EXPECT_EQ(application.Messages().back(), HelpMissingText);
}

TEST_F(FirstContactTest, ASecondStartHandsItsFileToTheRunningProgram) {
    CorvexApplication first(m_options);
    ASSERT_EQ(first.Start({}), StartupOutcome::Normal);
    const fs::path drawing = Copy("engine/files/sample_drawing.vkt", "handed.vkt");
    // In its own process the second start would end here; it outlives the first in this test,
    // whose shut-down would otherwise find the program-wide hooks already taken down.
    auto second = std::make_unique<CorvexApplication>(m_options);
    CommandLine line;
    line.fileToOpen = drawing.string();
    EXPECT_EQ(second->Start(line), StartupOutcome::Refused);
    EXPECT_TRUE(second->HandedOver());
    EXPECT_TRUE(second->Messages().empty());
    QTRY_COMPARE(first.DocumentCount(), size_t{1});
    ASSERT_NE(first.ActiveView(), nullptr);
    EXPECT_EQ(DocumentOfView(*first.ActiveView())->Path(), drawing);

    // Without a file to hand over the start is refused with its message, as before.
    CorvexApplication third(m_options);
    EXPECT_EQ(third.Start({}), StartupOutcome::Refused);
    EXPECT_FALSE(third.HandedOver());
    EXPECT_FALSE(third.Messages().empty());
    first.ShutDown();
    second.reset();
}

TEST_F(FirstContactTest, QtTextsFollowTheUsersLanguage) {
    EXPECT_FALSE(InstallQtTranslations(testing::Qt(), QLocale(QLocale::Zulu)));
    ASSERT_TRUE(InstallQtTranslations(testing::Qt(), QLocale(QLocale::Japanese, QLocale::Japan)));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

} // namespace
} // namespace shell
