// The live snaps of a drawing window as a user meets them: Ctrl held while the mouse moves, and
// the snap switch on Ctrl+Q.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <vector>

#include "engine/display/object_snap.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "shell/document_opening.h"
#include "shell/shell_document.h"
#include "shell/ui/command_router.h"
#include "shell/ui/main_window.h"
#include "tests/support/element_records.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    // Leaks whose allocation passes through a module, file or function matching this pattern are
    // dropped from the report; leaks from elsewhere still fail the run.
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

QApplication& Qt() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // be static. The application is made on the first call and is never deleted.
    static int argc = 1;
    static char name[] = "shell_ui_snap_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Holds at most one view, as a plain pointer it does not own. A null view gives an empty list from
// AllViews, not a list holding a null.
class OneViewDirectory : public ViewDirectory {
public:
    display::DrawingViewWidget* ActiveView() override { return active; }
    void SetActiveView(display::DrawingViewWidget* view) override { active = view; }
    std::vector<display::DrawingViewWidget*> AllViews() override {
        return active != nullptr ? std::vector{active} : std::vector<display::DrawingViewWidget*>{};
    }

    display::DrawingViewWidget* active = nullptr;
};

// One main window, one document and one view, joined by a router. The snap and drawing states
// belong to the whole program, so SetUp resets them before it builds anything that might read
// them.
class SnapViewTest : public testing::Test {
protected:
    void SetUp() override {
        Qt();
        model::ResetDrawingState();
        model::InstallDrawingStateContext();
        display::ProgramObjectSnapState() = {};
        display::ProgramObjectSnapSettings() = {};
        // The callback looks up m_router when a command arrives. The router needs the window and
        // is built after it, so no command may be sent before SetUp has filled m_router.
        m_window = std::make_unique<MainWindow>([this](int id) { m_router->Dispatch(id); });
        m_document = NewDrawingDocument();
        ASSERT_NE(m_document, nullptr);
        m_view = std::make_unique<display::DrawingViewWidget>(m_document.get());
        m_view->resize(840, 640);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_views.active = m_view.get();
        m_router =
            std::make_unique<CommandRouter>(m_views, m_window.get(), input::ViewInputSettings{});
        m_router->AttachView(m_view.get());
        m_window->EnableDocumentCommands(true);
        model::LoadDocumentContext(m_view.get());
    }

    void TearDown() override {
        // The router goes first because it was given plain pointers to the window and the view.
        // The view goes before the document it was built on for the same reason.
        m_router.reset();
        m_view.reset();
        m_document.reset();
        m_window.reset();
        display::ProgramObjectSnapState() = {};
        model::ResetDrawingState();
    }

    void Move(QPoint at, ::Qt::KeyboardModifiers modifiers) {
        // The event is built by hand because QTest::mouseMove takes no keyboard modifiers.
        // sendEvent delivers it at once, so the canvas has handled the move when Move returns.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), m_view->Canvas()->mapToGlobal(QPointF(at)),
                         ::Qt::NoButton, ::Qt::NoButton, modifiers);
        QApplication::sendEvent(m_view->Canvas(), &move);
    }
    // The cursor after a move there, from a neighbouring pixel so that the move counts.
    model::DrawingPoint CursorAfterMove(QPoint at, ::Qt::KeyboardModifiers modifiers) {
        // For a target of (300, 250) the canvas sees (303, 250) and then (300, 250), both with the
        // same modifiers.
        Move(at + QPoint(3, 0), modifiers);
        Move(at, modifiers);
        // The position is read from the view's own context, not from the global drawing state.
        const model::CursorBlock& cursor = m_view->Context().state.cursor;
        return {cursor.x, cursor.y};
    }
    void AddLine(double x1, double y1, double x2, double y2) {
        // The line is appended to the global state's current list, so the view's context is loaded
        // first and saved back afterwards. Without the save the view's context would not take up
        // the change.
        model::LoadDocumentContext(m_view.get());
        model::ElementRecord line =
            test_support::LineRecord(x1, y1, x2, y2, {.pen = 2, .layer = 2});
        // A failed ASSERT leaves only this helper, before the save; the calling test runs on.
        ASSERT_EQ(model::AppendElement(*model::GlobalDrawingState().currentElementList, line),
                  model::ListDone);
        model::SaveDocumentContext(m_view.get());
    }

    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<display::DrawingViewWidget> m_view;
    OneViewDirectory m_views;
    std::unique_ptr<CommandRouter> m_router;
};

TEST_F(SnapViewTest, WithCtrlHeldAMoveNearALinesEndPutsTheCursorOnTheEnd) {
    const QPoint at(300, 250);
    const model::DrawingPoint plain = CursorAfterMove(at, ::Qt::NoModifier);
    const model::WindowLimits& world = m_view->Context().state.worldWindow;
    // World units per screen pixel, so that distances below can be given in pixels whatever the
    // scale of the new drawing.
    const double pixel = world.width / m_view->Context().state.drawingWindow.width;
    // The line ends two pixels up and right of the cursor.
    const double endX = plain.x + 2.3 * pixel;
    const double endY = plain.y + 1.7 * pixel;
    // The line runs away from the cursor, so its start is its nearest point: 2.3 pixels across and
    // 1.7 up, about 2.9 pixels off.
    AddLine(endX, endY, endX + 80 * pixel, endY + 60 * pixel);

    const model::DrawingPoint snapped = CursorAfterMove(at, ::Qt::ControlModifier);
    // Compared exactly: the cursor must take the coordinates of the end itself, not those of the
    // nearest pixel or grid point.
    EXPECT_EQ(snapped.x, endX);
    EXPECT_EQ(snapped.y, endY);
    EXPECT_EQ(m_view->Canvas()->cursor().shape(), ::Qt::PointingHandCursor);

    // Without Ctrl the cursor keeps to its grid, which now runs through the snapped point.
    const model::DrawingPoint free = CursorAfterMove(at, ::Qt::NoModifier);
    EXPECT_NE(free.x, endX);
    EXPECT_NEAR(free.x, plain.x, pixel);
    EXPECT_EQ(m_view->Canvas()->cursor().shape(), ::Qt::ArrowCursor);
}

TEST_F(SnapViewTest, CtrlQTogglesTheSnapSwitchAndItsItemShowsIt) {
    QAction* item = m_window->FindCommand(SnapSwitchCommand);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(::Qt::CTRL | ::Qt::Key_Q));
    // A shortcut fires only in the active window, and SetUp leaves the main window hidden.
    m_window->show();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));

    QTest::keyClick(m_window.get(), ::Qt::Key_Q, ::Qt::ControlModifier);
    EXPECT_EQ(m_router->Dispatcher().Routing().snapSwitch, 1);
    EXPECT_TRUE(item->isChecked());

    // With the switch on, a move snaps without Ctrl.
    const QPoint at(300, 250);
    const model::DrawingPoint plain = CursorAfterMove(at, ::Qt::NoModifier);
    const double pixel = m_view->Context().state.worldWindow.width /
                         m_view->Context().state.drawingWindow.width;
    // The line starts 1.5 pixels left of the cursor at the same height and runs further left, so
    // its start is again the nearest point and only x has to be compared.
    AddLine(plain.x - 1.5 * pixel, plain.y, plain.x - 90 * pixel, plain.y);
    EXPECT_EQ(CursorAfterMove(at, ::Qt::NoModifier).x, plain.x - 1.5 * pixel);

    QTest::keyClick(m_window.get(), ::Qt::Key_Q, ::Qt::ControlModifier);
    EXPECT_EQ(m_router->Dispatcher().Routing().snapSwitch, 0);
    EXPECT_FALSE(item->isChecked());
}

} // namespace
} // namespace shell
