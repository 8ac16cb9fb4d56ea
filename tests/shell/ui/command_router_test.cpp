/*
 * Drives a command router joined to one drawing view, by dispatching command numbers or sending Qt
 * mouse, wheel and key events to the view's canvas, and checks what ends up in the view's context
 * and element list. Commands work on a process-wide drawing state, which is loaded from a view's
 * context and saved back to it, so a test that edits that state directly saves it before sending
 * events. A modal dialog holds up the call that opens it, so its answer is scheduled on a timer
 * beforehand. A second fixture adds a main window for object snaps.
 */
#include "shell/ui/command_router.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/display/object_snap.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/display/ui/text_info_dialog.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/settings_registry.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "shell/document_opening.h"
#include "shell/shell_document.h"
#include "shell/ui/main_window.h"
#include "tests/shell/ui/menu_mnemonics.h"
#include "tests/support/element_records.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

// Created on the first call and kept until the process ends. QApplication holds on to argc and
// argv, so they are static as well. Inside this namespace the name hides Qt's own namespace, which
// is why the tests write ::Qt.
QApplication& Qt() {
    static int argc = 1;
    static char name[] = "shell_ui_command_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Hands the router a single view. It does not own the view; the fixture does.
class OneViewDirectory : public ViewDirectory {
public:
    display::DrawingViewWidget* ActiveView() override { return active; }
    void SetActiveView(display::DrawingViewWidget* view) override { active = view; }
    std::vector<display::DrawingViewWidget*> AllViews() override {
        // With no active view the list is empty; it does not hold a null entry.
        return active != nullptr ? std::vector{active} : std::vector<display::DrawingViewWidget*>{};
    }

    display::DrawingViewWidget* active = nullptr;
};

class CommandRouterTest : public testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body but still run TearDown, which copes with
    // members that are still null.
    void SetUp() override {
        // A QApplication has to exist before the first widget is built.
        Qt();
        // The drawing state outlives a test, so values left by an earlier one are cleared first.
        model::ResetDrawingState();
        model::InstallDrawingStateContext();
        m_document = NewDrawingDocument();
        ASSERT_NE(m_document, nullptr);
        m_view = std::make_unique<display::DrawingViewWidget>(m_document.get());
        // The fixed size keeps the pixel positions of the tests, up to 500 across and 400 down,
        // inside the view.
        m_view->resize(840, 640);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_views.active = m_view.get();
        m_router = std::make_unique<CommandRouter>(m_views, nullptr, input::ViewInputSettings{});
        m_router->AttachView(m_view.get());
        // repaint() paints at once instead of queueing, so the context loaded next is the one the
        // view has after painting.
        m_view->Canvas()->repaint();
        model::LoadDocumentContext(m_view.get());
    }

    // Takes things down in the reverse order of SetUp: the router was given a raw pointer to the
    // view, and the view one to the document, so each goes before what it points to.
    void TearDown() override {
        m_router.reset();
        m_view.reset();
        m_document.reset();
        model::ResetDrawingState();
    }

    QWidget* Canvas() { return m_view->Canvas(); }

    // The first move after a click step only arms the view's move skip.
    void MoveTo(QPoint at) {
        // So the move one pixel to the right is given up to the skip, and the second one brings
        // the cursor to the target.
        QTest::mouseMove(Canvas(), at + QPoint(1, 0));
        QTest::mouseMove(Canvas(), at);
    }

    void Click(QPoint at) {
        MoveTo(at);
        QTest::mouseClick(Canvas(), ::Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    // Reads the view's own context, not the global drawing state. The two can differ until a load
    // or save brings them together. The name hides the type, hence model::ViewState in this class.
    const model::ViewState& ViewState() { return m_view->Context().state; }

    // Starts a command (5631) that writes down the work point of every click after its start.
    void StartPointRecorder(std::vector<model::DrawingPoint>& points) {
        // The routine keeps a reference to the caller's vector, which must outlive every later run
        // of the command.
        m_router->Dispatcher().Tables().Bind(5631, [&points] {
            model::ViewState& view = model::GlobalDrawingState().view;
            // Step 0 is the run made by Dispatch itself, before any click, so it has no point to
            // record.
            if (view.runningCommand.step > 0) {
                points.push_back(view.workPoint);
            }
            // The routine moves its own step on; without this each click would look like the start
            // and nothing would be recorded.
            ++view.runningCommand.step;
            return 0;
        });
        ASSERT_EQ(m_router->Dispatch(5631), 0);
    }

    std::unique_ptr<Document> m_document;
    std::unique_ptr<display::DrawingViewWidget> m_view;
    OneViewDirectory m_views;
    std::unique_ptr<CommandRouter> m_router;
};

TEST_F(CommandRouterTest, AClickOnTheViewReachesTheRunningCommand) {
    std::vector<model::DrawingPoint> points;
    StartPointRecorder(points);
    Click(QPoint(200, 150));
    Click(QPoint(400, 300));

    ASSERT_EQ(points.size(), 2u);
    EXPECT_LT(points[0].x, points[1].x);
    EXPECT_GT(points[0].y, points[1].y); // drawing y grows upwards
    EXPECT_EQ(ViewState().runningCommand.commandId, 5631);
    // The start takes the step from 0 to 1, and the two clicks take it to 2 and then 3.
    EXPECT_EQ(ViewState().runningCommand.step, 3);
}

// The lines and arcs of pen 1 in the view's drawing.
std::vector<model::ElementRecord> DrawnElements(model::DrawingView& view) {
    // Points the global current element list at this view's drawing before it is read.
    model::LoadDocumentContext(&view);
    const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    std::vector<model::ElementRecord> drawn;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord record;
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
        // return void.
        EXPECT_EQ(model::ReadElement(list, n, record), 0);
        if (record.pen == 1 && record.type != model::ElementType::Auxiliary) {
            drawn.push_back(record);
        }
    }
    return drawn;
}

TEST_F(CommandRouterTest, LinesAndArcsAreDrawnWithTheMouse) {
    ASSERT_EQ(m_router->Dispatch(2012), 0);
    Click(QPoint(200, 150));
    Click(QPoint(400, 300));
    // The arc takes its two ends first and then a point on it. The ends are 200 pixels apart and
    // the third point lies 100 pixels above their middle, which makes a half circle of radius 100
    // pixels. Going from the left end over the top to the right is clockwise, so the sweep is
    // -180.
    ASSERT_EQ(m_router->Dispatch(3045), 0);
    Click(QPoint(300, 400));
    Click(QPoint(500, 400));
    Click(QPoint(400, 300));

    const std::vector<model::ElementRecord> drawn = DrawnElements(*m_view);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].type, model::ElementType::Line);
    EXPECT_LT(drawn[0].line.x1, drawn[0].line.x2);
    EXPECT_GT(drawn[0].line.y1, drawn[0].line.y2); // drawing y grows upwards
    EXPECT_EQ(drawn[1].type, model::ElementType::Arc);
    EXPECT_NEAR(drawn[1].arc.sweep, -180, 1e-6) << "through the point above, clockwise";
    // The finished command is back at step 1, ready for the first point of another arc.
    EXPECT_EQ(ViewState().runningCommand.step, 1);
}

TEST_F(CommandRouterTest, ACircleTakesItsRadiusFromTheCentreAndRadiusDialog) {
    ASSERT_EQ(m_router->Dispatch(3021), 0);
    // Answers the dialog once the click has opened it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        // The dialog runs its own event loop inside the click, which keeps this timer ticking.
        // Ticks that come before it is open find no modal widget and leave the work to the next
        // one.
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            return;
        }
        // Stopped before the dialog is touched, so that no later tick answers a second time.
        answer.stop();
        EXPECT_EQ(dialog->windowTitle(), "中心と半径");
        // The field works out expressions: 3*5= gives the radius 15 checked below.
        dialog->findChildren<QLineEdit*>().at(0)->setText("3*5=");
        dialog->findChild<QDialogButtonBox*>()->buttons().at(0)->click();
    });
    // Started before the click, because the click does not return until the dialog has closed.
    answer.start(10);
    Click(QPoint(300, 200));
    answer.stop();

    const std::vector<model::ElementRecord> drawn = DrawnElements(*m_view);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].type, model::ElementType::Arc);
    EXPECT_EQ(drawn[0].arc.ra, 15);
    EXPECT_EQ(drawn[0].arc.sweep, 360);
    // DrawnElements has loaded this view's context, so the global document read here belongs to
    // this drawing.
    EXPECT_EQ(model::GlobalDrawingState().document.markedPoints.count, 0);
    EXPECT_EQ(ViewState().runningCommand.step, 1);
}

TEST_F(CommandRouterTest, APickedLineTakesItsDepthFromTheElementParameterDialog) {
    ASSERT_EQ(m_router->Dispatch(2012), 0);
    Click(QPoint(200, 150));
    Click(QPoint(400, 150));
    ASSERT_EQ(m_router->Dispatch(5102), 0);
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            return;
        }
        answer.stop();
        EXPECT_EQ(dialog->windowTitle(), "パラメータの変更");
        auto* depth = dialog->findChild<QLineEdit*>("edit110");
        ASSERT_NE(depth, nullptr);
        // Selects the old text so that the typed keys replace it instead of adding to it.
        depth->selectAll();
        QTest::keyClicks(depth, "1.5");
        dialog->findChild<QPushButton*>("button1")->click();
    });
    answer.start(10);
    // Halfway between the two ends clicked above, so the click picks that line.
    Click(QPoint(300, 150));
    answer.stop();

    model::LoadDocumentContext(m_view.get());
    const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    int lines = 0;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord record;
        ASSERT_EQ(model::ReadElement(list, n, record), 0);
        // Deleted records stay in the list with a bit set in their state, so they are passed over
        // to count just the live line.
        if ((record.state & model::StateDeletedBit) == 0 &&
            record.type == model::ElementType::Line) {
            ++lines;
            // The dialog takes the depth as a positive number and the record holds it negated: 1.5
            // becomes -1.5.
            EXPECT_EQ(record.line.depth, -1.5);
            // Command 2012 draws with pen 1, as the test of drawn lines and arcs shows, so pen 2
            // comes from the parameter change.
            EXPECT_EQ(record.pen, 2);
        }
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(ViewState().runningCommand.step, 1);
}

TEST_F(CommandRouterTest, ADepthTypedIntoTheParameterListReachesTheDrawing) {
    ASSERT_EQ(m_router->Dispatch(2012), 0);
    Click(QPoint(200, 150));
    Click(QPoint(400, 150));
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            return;
        }
        answer.stop();
        auto* grid = dialog->findChild<QTableWidget*>("grid1148");
        ASSERT_NE(grid, nullptr);
        // The cell in the first row and third column. visualRect gives viewport coordinates, so
        // the clicks below go to the grid's viewport and not to the grid itself.
        const QPoint cell = grid->visualRect(grid->model()->index(0, 2)).center();
        QTest::mouseClick(grid->viewport(), ::Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), ::Qt::LeftButton, {}, cell);
        auto* editor = dialog->findChild<QLineEdit*>("edit105");
        editor->selectAll();
        QTest::keyClicks(editor, "1.5");
        QTest::keyClick(editor, ::Qt::Key_Return);
        dialog->findChild<QPushButton*>("button1")->click();
    });
    answer.start(10);
    // Here the dispatch itself opens the dialog and returns only after it has closed, so the timer
    // is already running.
    ASSERT_EQ(m_router->Dispatch(1590), 0);
    answer.stop();

    model::LoadDocumentContext(m_view.get());
    const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    int lines = 0;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord record;
        ASSERT_EQ(model::ReadElement(list, n, record), 0);
        if ((record.state & model::StateDeletedBit) == 0 &&
            record.type == model::ElementType::Line) {
            ++lines;
            // As with a picked line, the depth typed as 1.5 is stored as -1.5.
            EXPECT_EQ(record.line.depth, -1.5);
            EXPECT_EQ(record.pen, 2);
        }
    }
    EXPECT_EQ(lines, 1);
}

TEST_F(CommandRouterTest, ADragThroughTheZoomWindowZoomsTheView) {
    ASSERT_EQ(ViewState().zoomScale, 1);
    ASSERT_EQ(m_router->Dispatch(1102), 0);
    const QPoint first(200, 150);
    const QPoint second(360, 250);
    MoveTo(first);
    QTest::mousePress(Canvas(), ::Qt::LeftButton, {}, first);
    QCoreApplication::processEvents();
    // Mode 2 lasts while the first corner is set and the second is awaited; the release brings it
    // back to 0.
    EXPECT_EQ(ViewState().cursor.feedbackMode, 2);
    // This move is the one the view skips after the press; the next, one pixel lower, is the one
    // that counts.
    QTest::mouseMove(Canvas(), second);
    QTest::mouseMove(Canvas(), second + QPoint(0, 1));
    QTest::mouseRelease(Canvas(), ::Qt::LeftButton, {}, second);
    QCoreApplication::processEvents();

    // A loose bound: the window is 160 by 100 pixels in a view 840 wide, and 840 / 160 is about 5.
    EXPECT_GT(ViewState().zoomScale, 2);
    EXPECT_EQ(ViewState().cursor.feedbackMode, 0);
    EXPECT_EQ(ViewState().runningCommand.step, 1);
    // At scale 1 the world window is as wide as the paper, so a zoomed view must show less than
    // that.
    EXPECT_LT(ViewState().worldWindow.width, m_document->Context().block.state.paperLimits.width);
}

TEST_F(CommandRouterTest, TwoClicksOfTheZoomWindowZoomAndTheWheelZoomsBack) {
    m_router->Dispatch(1102);
    Click(QPoint(300, 200));
    Click(QPoint(340, 230));
    const double zoomed = ViewState().zoomScale;
    // Again a loose bound, as the clicked window is only 40 by 30 pixels.
    EXPECT_GT(zoomed, 5);

    QTest::mouseMove(Canvas(), QPoint(320, 215));
    // An angle of 120 is one notch of the wheel. The event needs the position in both canvas and
    // screen coordinates.
    QWheelEvent wheel(QPointF(320, 215), Canvas()->mapToGlobal(QPointF(320, 215)), QPoint(),
                      QPoint(0, 120), ::Qt::NoButton, ::Qt::NoModifier, ::Qt::NoScrollPhase, false);
    QApplication::sendEvent(Canvas(), &wheel);
    // One notch divides the scale by 1.2, which is the same as multiplying by 5/6: a scale of 12
    // would become 10.
    EXPECT_NEAR(ViewState().zoomScale, zoomed * 5 / 6, 1e-9);
}

TEST_F(CommandRouterTest, TheSpaceKeyPutsTheCursorOnTheGrid) {
    model::DrawingState& state = model::GlobalDrawingState();
    state.document.cursorStep = 0.5;
    state.view.cursor.x = 12.37;
    state.view.cursor.y = 3.9;
    // The edits above are only in the global state; the save carries them into the view's context,
    // which the key press then works on.
    model::SaveDocumentContext(m_view.get());

    QTest::keyClick(Canvas(), ::Qt::Key_Space);
    QCoreApplication::processEvents();
    // The cursor goes down to the step below, not to the nearest one: with a step of 0.5, 12.37
    // becomes 12.0 although 12.5 is closer, and 3.9 becomes 3.5 rather than 4.0.
    EXPECT_EQ(ViewState().cursor.x, 12.0);
    EXPECT_EQ(ViewState().cursor.y, 3.5);
}

// The coordinate input ("-" key) with typed values is a click of the running command there.
TEST_F(CommandRouterTest, TypedCoordinatesAreTheRunningCommandsNextPoint) {
    constexpr uint16_t SingleLineCommand = 2012;
    // Stands in for the single-line command: its first point is the start of the line.
    std::vector<model::DrawingPoint> points;
    // Takes the place of the command's routine in this test's router only, since each test builds
    // a new one. As in StartPointRecorder, step 0 is the start and records nothing.
    m_router->Dispatcher().Tables().Bind(SingleLineCommand, [&points] {
        model::ViewState& view = model::GlobalDrawingState().view;
        if (view.runningCommand.step > 0) {
            points.push_back(view.workPoint);
        }
        ++view.runningCommand.step;
        return 0;
    });
    ASSERT_EQ(m_router->Dispatch(SingleLineCommand), 0);
    // A single shot is enough here: the timer fires only once an event loop runs, and that is the
    // dialog's own loop, inside the key click below.
    QTimer::singleShot(0, &Qt(), [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
        ASSERT_EQ(fields.size(), 2);
        fields[0]->setText("25");
        fields[1]->setText("35.5");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::keyClick(Canvas(), '-');
    QCoreApplication::processEvents();

    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 25);
    EXPECT_EQ(points[0].y, 35.5);
    EXPECT_EQ(ViewState().cursor.x, 25);
    EXPECT_EQ(ViewState().runningCommand.commandId, SingleLineCommand);
    // The start took the step to 1 and the typed point took it to 2, just as a click would.
    EXPECT_EQ(ViewState().runningCommand.step, 2);
}

// The "[" key picks the element under the cursor, not another one in the view; its line type
// brings its pitch along.
TEST_F(CommandRouterTest, PickedLineTypeSetsTheCurrentPitch) {
    // Gives the cursor a known place, around which the two lines are then laid.
    MoveTo(QPoint(300, 200));
    model::DrawingState& state = model::GlobalDrawingState();
    const model::CursorBlock cursor = ViewState().cursor;
    model::ElementRecord line;
    line.InitLine();
    line.pen = 3;
    line.type = model::ElementType::Line;
    line.lineType = 2;
    // The line runs 20 units to each side of the cursor and passes right through it.
    line.line.x1 = cursor.x - 20;
    line.line.y1 = cursor.y;
    line.line.x2 = cursor.x + 20;
    line.line.y2 = cursor.y;
    model::ElementRecord far = line;
    far.pen = 6;
    far.lineType = 5;
    far.line.y1 = far.line.y2 = cursor.y - 50; // in the view, far from the cursor
    // The far line goes in first, so picking simply the first record would give pen 6 and line
    // type 5 and fail the checks below.
    ASSERT_EQ(model::AppendElement(*state.currentElementList, far), model::ListDone);
    ASSERT_EQ(model::AppendElement(*state.currentElementList, line), model::ListDone);
    model::SaveDocumentContext(m_view.get());
    ASSERT_EQ(state.currentAttributes.lineType, 0);

    QTest::keyClick(Canvas(), '[');
    QCoreApplication::processEvents();
    EXPECT_EQ(state.currentAttributes.pen, 3);
    EXPECT_EQ(state.currentAttributes.lineType, 2);
    // The pitch comes from the table entry of the picked line type, scaled by the drawing's unit
    // factor.
    EXPECT_EQ(state.currentPitch, state.document.unitFactor * state.lineTypePitches[2]);
}

TEST_F(CommandRouterTest, CommandsWithoutRoutineAreReportedForTheMenus) {
    EXPECT_TRUE(m_router->IsWithoutRoutine(1154)) << "the custom-menu setting has none";
    for (const int segmentCommand : {5091, 5092, 4209}) {
        EXPECT_FALSE(m_router->IsWithoutRoutine(segmentCommand)) << segmentCommand;
    }
    EXPECT_FALSE(m_router->IsWithoutRoutine(2011)) << "the drawing commands are bound";
    EXPECT_FALSE(m_router->IsWithoutRoutine(1102));
    EXPECT_FALSE(m_router->IsWithoutRoutine(1001));
}

TEST_F(CommandRouterTest, RecentAndUserCommandsTravelThroughTheSettingsOrder) {
    std::string folder = testing::TempDir() + "command_router_XXXXXX";
    // mkdtemp overwrites the X characters in place with the name it has made, so it needs the
    // string's writable buffer.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    platform::IniFile profile(std::filesystem::path(folder) / "corvex.ini");
    platform::AttachProfile(&profile);
    platform::ProfilePutText("Ucomr", "1", "5040,1");
    // Keys count from 1 and slots from 0, so key 7 fills userSlots[6]. The command is the second
    // number, 7010, not the first.
    platform::ProfilePutText("Ucom", "7", "7000,7010,0");
    settings::SettingsRegistry registry;
    m_router->RegisterSettings(registry);
    registry.Load(settings::SettingsModule::RecentCommands);
    registry.Load(settings::SettingsModule::UserCommands);
    const input::CommandRoutingState& routing = m_router->Dispatcher().Routing();
    EXPECT_EQ(routing.recent[0].commandId, 5040);
    EXPECT_EQ(routing.userSlots[6].commandId, 7010);

    m_router->Dispatcher().Routing().recent[1] = {5000, 5000, 1};
    registry.Save(settings::SettingsModule::RecentCommands);
    // Entry 1 is saved under key 2. Its last value, 1, does not return in the text, which ends in
    // 0.
    EXPECT_EQ(platform::ProfileGetText("Ucomr", "2", "", 80), "5000,0");
    // The attached profile is a local variable, so it is detached before it goes out of scope.
    platform::AttachProfile(nullptr);
    std::filesystem::remove_all(folder);
}

TEST_F(CommandRouterTest, TheMenusGreyTheCommandsNothingCarriesOut) {
    MainWindow window([](int) {});
    // A true result greys the command: 1014 gives true and must be disabled, while 1002 gives
    // false and stays enabled.
    window.SetCommandAvailability([](int commandId) { return commandId == 1014; });
    bool dwgGreyed = false;
    bool openEnabled = false;
    for (QAction* entry : window.menuBar()->actions()) {
        for (QAction* action : entry->menu()->actions()) {
            // Each menu item carries its command number as its data. Only the items directly in a
            // menu are looked at, not those of submenus.
            dwgGreyed = dwgGreyed || (action->data() == 1014 && !action->isEnabled());
            openEnabled = openEnabled || (action->data() == 1002 && action->isEnabled());
        }
    }
    EXPECT_TRUE(dwgGreyed);
    EXPECT_TRUE(openEnabled);
}

TEST_F(CommandRouterTest, EveryMenuEntryHasAMnemonicGivenOnce) {
    MainWindow window([](int) {});
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // entries at fault.
    EXPECT_EQ(test_support::RepeatedMnemonics(*window.menuBar()), std::vector<std::string>{});
    EXPECT_EQ(test_support::EntriesWithoutMnemonic(*window.menuBar()), std::vector<std::string>{});
}

// The live snaps as a user meets them: Ctrl held while the mouse moves, and the snap switch on
// Ctrl+Q of the main window.
class SnapViewTest : public CommandRouterTest {
protected:
    void SetUp() override {
        // Snap state and settings belong to the whole program, so they are cleared before the base
        // fixture builds the router and view.
        display::ProgramObjectSnapState() = {};
        display::ProgramObjectSnapSettings() = {};
        CommandRouterTest::SetUp();
        // The lambda looks m_router up on each call, so it reaches the router that replaces the
        // base fixture's one just below.
        m_window = std::make_unique<MainWindow>([this](int id) { m_router->Dispatch(id); });
        m_router =
            std::make_unique<CommandRouter>(m_views, m_window.get(), input::ViewInputSettings{});
        // The view was attached to the router that has just been replaced, so the new one needs
        // its own attachment.
        m_router->AttachView(m_view.get());
        m_window->EnableDocumentCommands(true);
    }
    void TearDown() override {
        // The base fixture drops the router first, which holds a raw pointer to the window; only
        // then may the window go.
        CommandRouterTest::TearDown();
        m_window.reset();
        display::ProgramObjectSnapState() = {};
    }

    void Move(QPoint at, ::Qt::KeyboardModifiers modifiers) {
        // Built by hand because QTest::mouseMove has no parameter for modifier keys.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), Canvas()->mapToGlobal(QPointF(at)),
                         ::Qt::NoButton, ::Qt::NoButton, modifiers);
        QApplication::sendEvent(Canvas(), &move);
    }
    // The cursor after a move there, from a neighbouring pixel so that the move counts.
    model::DrawingPoint CursorAfterMove(QPoint at, ::Qt::KeyboardModifiers modifiers) {
        Move(at + QPoint(3, 0), modifiers);
        Move(at, modifiers);
        return {ViewState().cursor.x, ViewState().cursor.y};
    }
    void AddLine(double x1, double y1, double x2, double y2) {
        // The line is appended between a load and a save, so it is added to the view's current
        // drawing and the view's context takes in the change.
        model::LoadDocumentContext(m_view.get());
        model::ElementRecord line =
            test_support::LineRecord(x1, y1, x2, y2, {.pen = 2, .layer = 2});
        ASSERT_EQ(model::AppendElement(*model::GlobalDrawingState().currentElementList, line),
                  model::ListDone);
        model::SaveDocumentContext(m_view.get());
    }
    // Drawing units per pixel at the present zoom: 420 units shown across 840 pixels would give
    // 0.5. The tests use it to place lines a few pixels from the cursor.
    double PixelSize() { return ViewState().worldWindow.width / ViewState().drawingWindow.width; }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(SnapViewTest, WithCtrlHeldAMoveNearALinesEndPutsTheCursorOnTheEnd) {
    const QPoint at(300, 250);
    const model::DrawingPoint plain = CursorAfterMove(at, ::Qt::NoModifier);
    const double pixel = PixelSize();
    // The line ends two pixels up and right of the cursor.
    const double endX = plain.x + 2.3 * pixel;
    const double endY = plain.y + 1.7 * pixel;
    // The other end is 100 pixels further off (80 across, 60 up), so the near end is the one to
    // snap to.
    AddLine(endX, endY, endX + 80 * pixel, endY + 60 * pixel);

    const model::DrawingPoint snapped = CursorAfterMove(at, ::Qt::ControlModifier);
    // Exact equality is meant: the snap takes over the stored end point itself, whereas a plain
    // move lands about two pixels away.
    EXPECT_EQ(snapped.x, endX);
    EXPECT_EQ(snapped.y, endY);
    EXPECT_EQ(m_view->Canvas()->cursor().shape(), ::Qt::PointingHandCursor);

    // Without Ctrl the cursor keeps to its grid, which now runs through the snapped point.
    const model::DrawingPoint free = CursorAfterMove(at, ::Qt::NoModifier);
    EXPECT_NE(free.x, endX);
    // The shifted grid may put the cursor slightly off its first position, so up to one pixel of
    // difference is allowed.
    EXPECT_NEAR(free.x, plain.x, pixel);
    EXPECT_EQ(m_view->Canvas()->cursor().shape(), ::Qt::ArrowCursor);
}

TEST_F(SnapViewTest, CtrlQTogglesTheSnapSwitchAndItsItemShowsIt) {
    QAction* item = m_window->FindCommand(SnapSwitchCommand);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(::Qt::CTRL | ::Qt::Key_Q));
    // Qt delivers a shortcut only to an active window, so the window is shown, activated and
    // waited for.
    m_window->show();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));

    QTest::keyClick(m_window.get(), ::Qt::Key_Q, ::Qt::ControlModifier);
    EXPECT_EQ(m_router->Dispatcher().Routing().snapSwitch, 1);
    EXPECT_TRUE(item->isChecked());

    // With the switch on, a move snaps without Ctrl.
    const QPoint at(300, 250);
    const model::DrawingPoint plain = CursorAfterMove(at, ::Qt::NoModifier);
    const double pixel = PixelSize();
    // The line starts 1.5 pixels left of the cursor and runs away from it at the same height, so a
    // snap shows as a shift of x alone.
    AddLine(plain.x - 1.5 * pixel, plain.y, plain.x - 90 * pixel, plain.y);
    EXPECT_EQ(CursorAfterMove(at, ::Qt::NoModifier).x, plain.x - 1.5 * pixel);

    QTest::keyClick(m_window.get(), ::Qt::Key_Q, ::Qt::ControlModifier);
    EXPECT_EQ(m_router->Dispatcher().Routing().snapSwitch, 0);
    EXPECT_FALSE(item->isChecked());
}

TEST_F(SnapViewTest, SnapAndInputHandsTheFoundPointToTheRunningCommandAsAClick) {
    std::vector<model::DrawingPoint> points;
    StartPointRecorder(points);
    // Moves alone do not run the recorder, so its step is still 1 and no point is recorded yet.
    const model::DrawingPoint plain = CursorAfterMove(QPoint(300, 250), ::Qt::NoModifier);
    const double pixel = PixelSize();
    AddLine(plain.x + 2 * pixel, plain.y - 40 * pixel, plain.x + 2 * pixel, plain.y + 40 * pixel);
    AddLine(plain.x - 40 * pixel, plain.y + pixel, plain.x + 40 * pixel, plain.y + pixel);

    ASSERT_EQ(m_router->Dispatch(8113), 0);
    // Lets queued events run before the recorded points are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(points.size(), 1u);
    // The crossing is calculated, not copied from a record, so rounding in the last digits is
    // allowed.
    EXPECT_DOUBLE_EQ(points[0].x, plain.x + 2 * pixel);
    EXPECT_DOUBLE_EQ(points[0].y, plain.y + pixel);
}

TEST_F(SnapViewTest, TheTextWindowShowsItsEightValuesBesideTheirLabels) {
    display::TextInfoDialogModel model;
    model.values = {"5.000(mm)", "4.000(mm)", "0.500(mm)", "15.000°",
                    "90.000°",   "3",         "3 : 部品",  "標準フォント"};
    // The dialog is never shown; its constructor fills the labels, so they can be read straight
    // away.
    display::TextInfoDialog dialog(model, m_window.get());
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("文字"));
    for (int i = 0; i < display::TextInfoDialogModel::ValueCount; ++i) {
        // Label i must show value i, so a swapped pair of values fails as well as a missing one.
        EXPECT_EQ(dialog.ValueLabel(i)->text().toStdString(), model.values[static_cast<size_t>(i)]);
    }
}

} // namespace
} // namespace shell
