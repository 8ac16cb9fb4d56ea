// Two drawings open side by side while a command of one shows a message or a dialog in the middle
// of its run: the other drawing's window paints meanwhile, each paint loading its own drawing.
// After the command both drawings must hold their own elements, and both must close cleanly
// (a drawing that took the other's element list would free it a second time). A command that
// waits on after its message keeps its drawing active, and the menu's switch marks and the
// Save button follow the active drawing. What the user does in the window of the drawing that is
// not the active one (a move, the wheel, a scroll, a repaint) leaves the active drawing loaded,
// so that whatever stores the active context next stores nothing of the other drawing.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/display/ui/drawing_view_widget.h"
#include "engine/input/command_dispatcher.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "shell/shell_document.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "shell/ui/tool_bar_windows.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/shell/ui/program_driving.h"
#include "tests/support/test_paths.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

using testing::ActivateByFocus;
using testing::ChooseFromMenu;
using testing::ClickAt;
using testing::Settle;

constexpr int EndInputCommand = 1139;
constexpr int OptimiseCutOrderCommand = 4208;
constexpr int ReverseCutOrderCommand = 4207;
constexpr int MainLayerDisplayCommand = 11025;
constexpr int SubLayerEditCommand = 11027;
constexpr int LineWidthDisplayCommand = 11029;
constexpr int SingleLineCommand = 2012;
constexpr int RedrawCommand = 1110;

// Answers every modal dialog that shows while it lives: Yes or OK, the dialog's own OK, else
// accept; a dialog still open after its OK (a value it refused) is cancelled, and so is a dialog
// of the same kind and title that comes straight back after its OK (the command refused the
// values and asks again).
class ModalAnswers {
public:
    ModalAnswers() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Answer(); });
        m_poll.start(20);
    }
    int Count() const { return m_count; }

private:
    void Answer() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        ++m_count;
        if (dialog == m_last) {
            m_lastKind.clear();
            dialog->reject();
            return;
        }
        m_last = dialog;
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            m_lastKind.clear();
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes != nullptr ? yes : box->buttons().value(0))->click();
            return;
        }
        const QString kind =
            QString::fromUtf8(dialog->metaObject()->className()) + '/' + dialog->windowTitle();
        if (kind == m_lastKind) {
            m_lastKind.clear();
            dialog->reject();
            return;
        }
        m_lastKind = kind;
        if (auto* ok = dialog->findChild<QPushButton*>("button1")) {
            ok->click();
            return;
        }
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>();
            buttons != nullptr && buttons->button(QDialogButtonBox::Ok) != nullptr) {
            buttons->button(QDialogButtonBox::Ok)->click();
            return;
        }
        dialog->accept();
    }

    QTimer m_poll;
    QPointer<QDialog> m_last;
    QString m_lastKind;
    int m_count = 0;
};

// A click at a drawing point, or a menu item.
struct Step {
    double x = 0;
    double y = 0;
    int menuCommand = 0;
};

struct MidCommandCase {
    const char* name;
    int commandId;
    std::vector<Step> steps;
};

// Drawing A (four_elements.dxf): a line from (10, 10) to (60, 10), an arc about (80, 30), a
// circle about (40, 50) and a text; the commands run in A.
const MidCommandCase Cases[] = {
    {"cut order optimised from a clicked start point, end message", 4208, {{5, 5}}},
    {"cut order reversed after a question", 4207, {}},
    {"machining values of a picked element", 5102, {{35, 10}}},
    {"machining values of the elements in a window",
     5101,
     {{5, 5}, {180, 140}, {0, 0, EndInputCommand}}},
    {"list of machining values", 1590, {}},
    {"line at an angle asked for", 2015, {{120, 100}}},
    {"arc about a clicked centre from the centre-and-radius dialog", 3021, {{120, 100}}},
    {"distance between two points shown", 5631, {{10, 10}, {60, 10}}},
    {"every element deleted after a question", 5201, {}},
};

// What tells the live lines and arcs of a drawing apart: type and four numbers.
using Shape = std::array<double, 5>;

std::vector<Shape> LiveShapes(display::DrawingViewWidget& view) {
    model::ViewContextScope context(&view);
    const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    std::vector<Shape> shapes;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord e;
        if (model::ReadElement(list, n, e) != model::ListDone ||
            (e.state & model::StateDeletedBit) != 0) {
            continue;
        }
        if (e.type == model::ElementType::Line) {
            shapes.push_back({1, e.line.x1, e.line.y1, e.line.x2, e.line.y2});
        } else if (e.type == model::ElementType::Arc) {
            shapes.push_back({2, e.arc.cx, e.arc.cy, e.arc.ra, e.arc.start});
        }
    }
    return shapes;
}

const void* ListStorage(display::DrawingViewWidget& view) {
    return view.Document()->Context().block.state.mainElementList.index;
}

// A program home with the message boxes shown, and copies of the test drawings in it.
class TwoDrawingsHome {
protected:
    void MakeHome() {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_two_drawings_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
        // The messages of the commands are the modal boxes a user meets.
        m_options.showMessageBoxes = true;
    }

    fs::path Copy(const std::string& folder, const std::string& name) {
        const fs::path copy = m_root / name;
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "cam" / folder / name, copy);
        return copy;
    }

    // Starts the program on the first drawing and opens the second beside it, the two windows
    // tiled and shown; the second is the active one.
    void StartTiled(CorvexApplication& application, const fs::path& first, const fs::path& second) {
        CommandLine line;
        line.fileToOpen = first.string();
        ASSERT_EQ(application.Start(line), StartupOutcome::Normal);
        m_first = application.ActiveView();
        ASSERT_NE(m_first, nullptr);
        ASSERT_NE(application.OpenDocumentFile(second), nullptr);
        m_second = application.ActiveView();
        ASSERT_NE(m_second, m_first);
        ChooseFromMenu(*application.Window(), TileCommand);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_first));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_second));
    }

    fs::path m_root;
    ApplicationOptions m_options;
    display::DrawingViewWidget* m_first = nullptr;
    display::DrawingViewWidget* m_second = nullptr;
};

class TwoDrawingsProgramTest : public ::testing::TestWithParam<MidCommandCase>,
                               protected TwoDrawingsHome {
protected:
    void SetUp() override { MakeHome(); }
    void TearDown() override { fs::remove_all(m_root); }
};

TEST_P(TwoDrawingsProgramTest, EachDrawingKeepsItsOwnElements) {
    const MidCommandCase& test = GetParam();
    CorvexApplication application(m_options);
    ASSERT_NO_FATAL_FAILURE(StartTiled(application, Copy("road", "four_elements.dxf"),
                                       Copy("layers", "named_layer.dxf")));
    display::DrawingViewWidget* a = m_first;
    display::DrawingViewWidget* b = m_second;
    const MainWindow& window = *application.Window();
    ASSERT_NO_FATAL_FAILURE(ActivateByFocus(application, a));
    const std::vector<Shape> shapesOfB = LiveShapes(*b);
    ASSERT_EQ(shapesOfB.size(), 1u);

    {
        ModalAnswers answers;
        ChooseFromMenu(window, test.commandId);
        for (const Step& step : test.steps) {
            if (step.menuCommand != 0) {
                ChooseFromMenu(window, step.menuCommand);
            } else {
                ClickAt(*a, step.x, step.y);
            }
        }
        Settle();
        ChooseFromMenu(window, EndInputCommand);
        Settle();
        EXPECT_GT(answers.Count(), 0) << "no message or dialog shown";
    }

    EXPECT_NE(ListStorage(*a), ListStorage(*b));
    EXPECT_EQ(LiveShapes(*b), shapesOfB);
    for (const Shape& shape : LiveShapes(*a)) {
        EXPECT_NE(shape, shapesOfB.front());
    }
    Document* documentOfA = DocumentOfView(*a);
    application.CloseDocument(DocumentOfView(*b));
    application.CloseDocument(documentOfA);
    application.ShutDown();
}

// Every element of the drawing with its cut-order number, in list order.
std::vector<std::array<int32_t, 2>> CutOrders(display::DrawingViewWidget& view) {
    model::ViewContextScope context(&view);
    const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    std::vector<std::array<int32_t, 2>> orders;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord e;
        if (model::ReadElement(list, n, e) == model::ListDone) {
            orders.push_back({n, e.cutOrder});
        }
    }
    return orders;
}

// What a desktop's window manager does once a modal box has closed: the main window becomes the
// active window again. The offscreen platform leaves the activation where the box had it.
void GiveActivationBack(CorvexApplication& application) {
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    application.Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(application.Window()));
    Settle();
}

class TwoDrawingsTest : public ::testing::Test, protected TwoDrawingsHome {
protected:
    void SetUp() override { MakeHome(); }
    void TearDown() override { fs::remove_all(m_root); }
};

// The optimiser shows its end message after each start point and waits for the next one in its
// drawing. It runs in the drawing opened second, which is not the window area's first window:
// once the message is answered, that drawing is still the active one and the next start point
// optimises it again; the other drawing is untouched. So for the question of the reverse.
TEST_F(TwoDrawingsTest, CutOrderCommandsKeepTheirDrawingActiveAfterTheirMessages) {
    CorvexApplication application(m_options);
    ASSERT_NO_FATAL_FAILURE(StartTiled(application, Copy("layers", "named_layer.dxf"),
                                       Copy("road", "four_elements.dxf")));
    display::DrawingViewWidget* other = m_first;
    display::DrawingViewWidget* optimised = m_second;
    const MainWindow& window = *application.Window();
    ASSERT_NO_FATAL_FAILURE(ActivateByFocus(application, optimised));
    const std::vector<Shape> shapesOfOther = LiveShapes(*other);
    const auto ordersOfOther = CutOrders(*other);

    ModalAnswers answers;
    ChooseFromMenu(window, OptimiseCutOrderCommand);
    ClickAt(*optimised, 5, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.Count() == 1; }));
    GiveActivationBack(application);
    EXPECT_EQ(application.ActiveView(), optimised);
    const auto ordersFromCorner = CutOrders(*optimised);

    // The next start point, by the far corner of the drawing, gives another order and another
    // end message.
    ClickAt(*optimised, 150, 120);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.Count() == 2; }));
    GiveActivationBack(application);
    EXPECT_EQ(application.ActiveView(), optimised);
    EXPECT_NE(CutOrders(*optimised), ordersFromCorner);
    ChooseFromMenu(window, EndInputCommand);
    Settle();

    // The reverse asks first: once answered, its drawing is still the active one.
    ChooseFromMenu(window, ReverseCutOrderCommand);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.Count() >= 3; }));
    GiveActivationBack(application);
    EXPECT_EQ(application.ActiveView(), optimised);

    EXPECT_EQ(LiveShapes(*other), shapesOfOther);
    EXPECT_EQ(CutOrders(*other), ordersOfOther);
    EXPECT_FALSE(DocumentOfView(*other)->IsModified());
    application.CloseDocument(DocumentOfView(*optimised));
    application.CloseDocument(DocumentOfView(*other));
    application.ShutDown();
}

// The menu's check marks of the main layer, sub layer, sub layer editing, detail and line-width
// switches, in that order.
std::array<bool, 5> DisplayChecks(const MainWindow& window) {
    std::array<bool, 5> checks{};
    for (int i = 0; i < 5; ++i) {
        QAction* item = window.FindCommand(MainLayerDisplayCommand + i);
        checks[static_cast<size_t>(i)] = item != nullptr && item->isChecked();
    }
    return checks;
}

// The layer switches are the drawing's own, the detail and line-width switches the program's:
// whichever view becomes active, the check marks show the switches as they are for it, from the
// first activation on.
TEST_F(TwoDrawingsTest, DisplaySwitchChecksFollowTheActivatedView) {
    CorvexApplication application(m_options);
    ASSERT_NO_FATAL_FAILURE(StartTiled(application, Copy("road", "four_elements.dxf"),
                                       Copy("layers", "named_layer.dxf")));
    display::DrawingViewWidget* first = m_first;
    display::DrawingViewWidget* second = m_second;
    const MainWindow& window = *application.Window();

    const std::array<bool, 5> fresh = {true, true, false, DisplayChecks(window)[3],
                                       DisplayChecks(window)[4]};
    EXPECT_EQ(DisplayChecks(window), fresh);
    // In the second drawing: the main layer hidden, the sub layer made editable, the line widths
    // switched.
    for (int command : {MainLayerDisplayCommand, SubLayerEditCommand, LineWidthDisplayCommand}) {
        ChooseFromMenu(window, command);
    }
    const std::array<bool, 5> changed = {false, true, true, fresh[3], !fresh[4]};
    EXPECT_EQ(DisplayChecks(window), changed);

    struct Activation {
        display::DrawingViewWidget* view;
        std::array<bool, 5> checks;
    };
    const std::array<bool, 5> firstNow = {true, true, false, fresh[3], !fresh[4]};
    for (const Activation& activation :
         {Activation{first, firstNow}, Activation{second, changed}, Activation{first, firstNow}}) {
        ActivateByFocus(application, activation.view);
        Settle();
        EXPECT_EQ(DisplayChecks(window), activation.checks)
            << (activation.view == first ? "first" : "second");
    }
    application.CloseDocument(DocumentOfView(*second));
    application.CloseDocument(DocumentOfView(*first));
    application.ShutDown();
}

// A bar the user defined may hold any command's button: buttons 102 and 103 are put on the first
// bar, shown pressed.
void PressButtons102And103(ToolBarFrame& frame) {
    for (const int commandId : {102, 103}) {
        if (frame.Buttons().ButtonState(commandId) < 0) {
            BarRecord& bar = frame.Model().Records().front();
            const auto first =
                std::find_if(bar.items.begin(), bar.items.end(),
                             [](const ToolBarItem& item) { return item.kind == ButtonItem; });
            ASSERT_NE(first, bar.items.end());
            ToolBarItem button = *first;
            button.commandId = static_cast<uint16_t>(commandId);
            bar.items.push_back(button);
        }
        frame.Buttons().SetCommandButtonsPressed(commandId, commandId, commandId);
        ASSERT_EQ(frame.Buttons().ButtonState(commandId), ButtonPressed);
    }
}

// The Save button is there for the drawing that has changes and greyed for the one that has
// none, whichever was active before; buttons 102 and 103 are released by every activation.
TEST_F(TwoDrawingsTest, SaveButtonFollowsTheChangesOfTheActivatedDrawing) {
    CorvexApplication application(m_options);
    ASSERT_NO_FATAL_FAILURE(StartTiled(application, Copy("road", "four_elements.dxf"),
                                       Copy("layers", "named_layer.dxf")));
    display::DrawingViewWidget* unchanged = m_first;
    display::DrawingViewWidget* changed = m_second;
    const MainWindow& window = *application.Window();
    ToolBarFrame& frame = *window.ToolBars();

    ChooseFromMenu(window, SingleLineCommand);
    ClickAt(*changed, 20, 20);
    ClickAt(*changed, 90, 70);
    ChooseFromMenu(window, EndInputCommand);
    Settle();
    ASSERT_TRUE(DocumentOfView(*changed)->IsModified());
    ASSERT_FALSE(DocumentOfView(*unchanged)->IsModified());
    ASSERT_EQ(frame.Buttons().ButtonState(SaveCommand), ButtonUp);

    struct Activation {
        display::DrawingViewWidget* view;
        int16_t save;
    };
    for (const Activation& activation :
         {Activation{unchanged, ButtonDisabled}, Activation{changed, ButtonUp},
          Activation{unchanged, ButtonDisabled}}) {
        SCOPED_TRACE(activation.view == changed ? "changed drawing" : "unchanged drawing");
        ASSERT_NO_FATAL_FAILURE(PressButtons102And103(frame));
        ASSERT_NO_FATAL_FAILURE(ActivateByFocus(application, activation.view));
        Settle();
        EXPECT_EQ(frame.Buttons().ButtonState(SaveCommand), activation.save);
        EXPECT_EQ(frame.Buttons().ButtonState(102), ButtonUp);
        EXPECT_EQ(frame.Buttons().ButtonState(103), ButtonUp);
    }
    application.CloseDocument(DocumentOfView(*changed));
    application.CloseDocument(DocumentOfView(*unchanged));
    application.ShutDown();
}

// An open or a save that comes in while document-level work on the inactive drawing has its
// drawing loaded (a file handed over by a second start while a save of that drawing pumps its
// busy window) puts that drawing back when it ends, failed or not, and stores none of it into the
// active one: each drawing keeps its own elements and list and both close cleanly.
TEST_F(TwoDrawingsTest, OpenOrSaveDuringWorkOnTheOtherDrawingKeepsBothDrawings) {
    struct Case {
        const char* name;
        std::function<void(CorvexApplication&, Document& active)> run;
    };
    const Case cases[] = {
        {"open of a missing file",
         [this](CorvexApplication& application, Document&) {
             EXPECT_EQ(application.OpenDocumentFile(m_root / "missing.dxf"), nullptr);
         }},
        {"save of the active drawing",
         [](CorvexApplication& application, Document& active) {
             application.SaveDocumentAs(&active, SaveKind::Save);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CorvexApplication application(m_options);
        ASSERT_NO_FATAL_FAILURE(StartTiled(application, Copy("road", "four_elements.dxf"),
                                           Copy("layers", "named_layer.dxf")));
        Document& inactive = *DocumentOfView(*m_first);
        Document& active = *DocumentOfView(*m_second);
        const std::vector<Shape> inactiveShapes = LiveShapes(*m_first);
        const std::vector<Shape> activeShapes = LiveShapes(*m_second);
        const void* inactiveList = ListStorage(*m_first);
        const void* activeList = ListStorage(*m_second);
        ASSERT_NE(inactiveShapes, activeShapes);
        {
            ModalAnswers answers;
            model::DocumentStateScope work(&inactive);
            test.run(application, active);
            EXPECT_EQ(model::GlobalDrawingState().document.mainElementList.index, inactiveList);
        }
        EXPECT_EQ(application.ActiveView(), m_second);
        EXPECT_EQ(ListStorage(*m_first), inactiveList);
        EXPECT_EQ(ListStorage(*m_second), activeList);
        EXPECT_EQ(LiveShapes(*m_first), inactiveShapes);
        EXPECT_EQ(LiveShapes(*m_second), activeShapes);
        application.CloseDocument(&active);
        application.CloseDocument(&inactive);
        application.ShutDown();
        fs::remove_all(m_root);
        MakeHome();
    }
}

// Rejects every modal dialog that shows while it lives, as a user cancels it.
class ModalRejections {
public:
    ModalRejections() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++m_count;
                dialog->reject();
            }
        });
        m_poll.start(20);
    }
    int Count() const { return m_count; }

private:
    QTimer m_poll;
    int m_count = 0;
};

// What the user does in the window of the drawing that is not the active one: none of it makes
// that drawing active.
struct InactiveRoad {
    const char* name;
    std::function<void(display::DrawingViewWidget& view)> run;
};

const InactiveRoad InactiveRoads[] = {
    {"move",
     [](display::DrawingViewWidget& view) {
         // The first move after a start may only spend the view's move skip.
         QTest::mouseMove(view.Canvas(), QPoint(60, 60));
         QTest::mouseMove(view.Canvas(), QPoint(80, 70));
         QTest::mouseMove(view.window(), QPoint(1, 1));
     }},
    {"wheel",
     [](display::DrawingViewWidget& view) {
         const QPointF at(60, 60);
         QWheelEvent wheel(at, view.Canvas()->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(view.Canvas(), &wheel);
     }},
    {"scroll",
     [](display::DrawingViewWidget& view) {
         for (QScrollBar* bar : view.findChildren<QScrollBar*>()) {
             bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         }
     }},
    {"dirty_repaint",
     [](display::DrawingViewWidget& view) {
         view.Invalidate();
         view.Canvas()->repaint();
     }},
};

// What stores the active drawing's context: every road but the last two leaves both drawings
// open; the window's close leaves the inactive one.
struct SavingRoad {
    const char* name;
    std::function<void(CorvexApplication&, display::DrawingViewWidget* inactive,
                       display::DrawingViewWidget* active)>
        run;
    bool closesActive = false;
};

const SavingRoad SavingRoads[] = {
    {"activation_of_the_other",
     [](CorvexApplication& application, display::DrawingViewWidget* inactive,
        display::DrawingViewWidget*) { ActivateByFocus(application, inactive); }},
    {"activation_there_and_back",
     [](CorvexApplication& application, display::DrawingViewWidget* inactive,
        display::DrawingViewWidget* active) {
         ActivateByFocus(application, inactive);
         ActivateByFocus(application, active);
     }},
    {"redraw", [](CorvexApplication& application, display::DrawingViewWidget*,
                  display::DrawingViewWidget*) { application.RunCommand(RedrawCommand); }},
    {"print_dialog_cancelled",
     [](CorvexApplication& application, display::DrawingViewWidget*, display::DrawingViewWidget*) {
         ModalRejections rejections;
         application.RunCommand(input::PrintCommandId);
         Settle();
     }},
    {"open_dialog_cancelled",
     [](CorvexApplication& application, display::DrawingViewWidget*, display::DrawingViewWidget*) {
         ModalRejections rejections;
         application.RunCommand(OpenDrawingCommand);
         Settle();
         EXPECT_GT(rejections.Count(), 0);
     }},
    {"window_closed",
     [](CorvexApplication&, display::DrawingViewWidget*, display::DrawingViewWidget* active) {
         active->parentWidget()->close();
         Settle();
     },
     true},
};

using RoadPair = std::tuple<size_t, size_t>;

class TwoDrawingsRoadsTest : public ::testing::TestWithParam<RoadPair>, protected TwoDrawingsHome {
protected:
    void SetUp() override { MakeHome(); }
    void TearDown() override { fs::remove_all(m_root); }

    // A line across the drawing, drawn in the view's window.
    static void DrawLine(CorvexApplication& application, display::DrawingViewWidget* view) {
        ASSERT_NO_FATAL_FAILURE(ActivateByFocus(application, view));
        ChooseFromMenu(*application.Window(), SingleLineCommand);
        ClickAt(*view, 20, 20);
        ClickAt(*view, 90, 70);
        ChooseFromMenu(*application.Window(), EndInputCommand);
        Settle();
    }
};

// Drawing A is opened at the start, drawing B handed over by a second start, so B is active.
// Something done in A's window, then a road that stores the active context: each drawing keeps
// its own elements and list, a Save As of each writes its own, a line drawn in each stays in it,
// and the program (or each window alone) closes with every drawing freed once.
TEST_P(TwoDrawingsRoadsTest, EachDrawingStaysItsOwnThroughWorkInTheInactiveWindow) {
    const InactiveRoad& inactiveRoad = InactiveRoads[std::get<0>(GetParam())];
    const SavingRoad& savingRoad = SavingRoads[std::get<1>(GetParam())];
    // Half the cases close the program, the other half each window alone.
    const bool programClose = (std::get<0>(GetParam()) + std::get<1>(GetParam())) % 2 == 0;
    documents_testing::FakeQuestions questions;
    questions.m_answer = SaveAnswer::No;
    m_options.questions = &questions;
    const fs::path pathOfA = Copy("road", "four_elements.dxf");
    const fs::path pathOfB = Copy("layers", "named_layer.dxf");
    std::vector<Shape> shapesOfA;
    std::vector<Shape> shapesOfB;
    {
        CorvexApplication application(m_options);
        CommandLine line;
        line.fileToOpen = pathOfA.string();
        ASSERT_EQ(application.Start(line), StartupOutcome::Normal);
        display::DrawingViewWidget* a = application.ActiveView();
        ASSERT_NE(a, nullptr);
        // In its own process the second start would end here; it outlives the first's run.
        auto second = std::make_unique<CorvexApplication>(m_options);
        line.fileToOpen = pathOfB.string();
        ASSERT_EQ(second->Start(line), StartupOutcome::Refused);
        ASSERT_TRUE(QTest::qWaitFor([&] { return application.DocumentCount() == 2; }));
        display::DrawingViewWidget* b = application.ActiveView();
        ASSERT_NE(b, a);
        ChooseFromMenu(*application.Window(), TileCommand);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(a));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(b));
        ASSERT_NO_FATAL_FAILURE(ActivateByFocus(application, b));
        Settle();
        shapesOfA = LiveShapes(*a);
        shapesOfB = LiveShapes(*b);
        ASSERT_NE(shapesOfA, shapesOfB);

        inactiveRoad.run(*a);
        Settle();
        EXPECT_EQ(application.ActiveView(), b);
        savingRoad.run(application, a, b);
        Settle();
        if (savingRoad.closesActive) {
            ASSERT_EQ(application.DocumentCount(), 1u);
            b = nullptr;
        }

        EXPECT_EQ(LiveShapes(*a), shapesOfA);
        if (b != nullptr) {
            EXPECT_NE(ListStorage(*a), ListStorage(*b));
            EXPECT_EQ(LiveShapes(*b), shapesOfB);
        }
        const std::pair<display::DrawingViewWidget*, const char*> saves[] = {{a, "a.vkt"},
                                                                             {b, "b.vkt"}};
        for (const auto& [view, name] : saves) {
            if (view != nullptr) {
                questions.m_paths = {m_root / name};
                EXPECT_TRUE(application.SaveDocumentAs(DocumentOfView(*view), SaveKind::SaveAs));
            }
        }
        ASSERT_NO_FATAL_FAILURE(DrawLine(application, a));
        EXPECT_EQ(LiveShapes(*a).size(), shapesOfA.size() + 1);
        if (b != nullptr) {
            EXPECT_EQ(LiveShapes(*b), shapesOfB);
            ASSERT_NO_FATAL_FAILURE(DrawLine(application, b));
            EXPECT_EQ(LiveShapes(*b).size(), shapesOfB.size() + 1);
            EXPECT_EQ(LiveShapes(*a).size(), shapesOfA.size() + 1);
        }

        if (programClose) {
            application.Window()->close();
        } else {
            for (display::DrawingViewWidget* view : {b, a}) {
                if (view != nullptr) {
                    view->parentWidget()->close();
                    Settle();
                }
            }
            EXPECT_EQ(application.DocumentCount(), 0u);
        }
        application.ShutDown();
        second.reset();
    }

    // What the Save As wrote is each drawing's own.
    CorvexApplication reader(m_options);
    ASSERT_EQ(reader.Start({}), StartupOutcome::Normal);
    const std::pair<const char*, const std::vector<Shape>*> written[] = {{"a.vkt", &shapesOfA},
                                                                         {"b.vkt", &shapesOfB}};
    for (const auto& [name, shapes] : written) {
        if (!fs::exists(m_root / name)) {
            ASSERT_TRUE(savingRoad.closesActive && std::string(name) == "b.vkt") << name;
            continue;
        }
        ASSERT_NE(reader.OpenDocumentFile(m_root / name), nullptr) << name;
        EXPECT_EQ(LiveShapes(*reader.ActiveView()), *shapes) << name;
    }
    reader.ShutDown();
}

INSTANTIATE_TEST_SUITE_P(InactiveWindowThenStore, TwoDrawingsRoadsTest,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(InactiveRoads)),
                                            ::testing::Range<size_t>(0, std::size(SavingRoads))),
                         [](const ::testing::TestParamInfo<RoadPair>& info) {
                             return std::string(InactiveRoads[std::get<0>(info.param)].name) +
                                    "_then_" + SavingRoads[std::get<1>(info.param)].name;
                         });

INSTANTIATE_TEST_SUITE_P(MidCommandMessagesAndDialogs, TwoDrawingsProgramTest,
                         ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<MidCommandCase>& info) {
                             return "command_" + std::to_string(info.param.commandId);
                         });

} // namespace
} // namespace shell
