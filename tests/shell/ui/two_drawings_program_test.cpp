// Two drawings open side by side while a command of one shows a message or a dialog in the middle
// of its run: the other drawing's window paints meanwhile, each paint loading its own drawing.
// After the command both drawings must hold their own elements, and both must close cleanly
// (a drawing that took the other's element list would free it a second time).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/display/ui/drawing_view_widget.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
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

using testing::ChooseFromMenu;
using testing::ClickAt;
using testing::Settle;

constexpr int EndInputCommand = 1139;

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

class TwoDrawingsProgramTest : public ::testing::TestWithParam<MidCommandCase> {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_two_drawings_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
        // The messages of the commands are the modal boxes a user meets.
        m_options.showMessageBoxes = true;
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path Copy(const std::string& folder, const std::string& name) {
        const fs::path copy = m_root / name;
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "cam" / folder / name, copy);
        return copy;
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

TEST_P(TwoDrawingsProgramTest, EachDrawingKeepsItsOwnElements) {
    const MidCommandCase& test = GetParam();
    CorvexApplication application(m_options);
    CommandLine line;
    line.fileToOpen = Copy("road", "four_elements.dxf").string();
    ASSERT_EQ(application.Start(line), StartupOutcome::Normal);
    display::DrawingViewWidget* a = application.ActiveView();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(application.OpenDocumentFile(Copy("layers", "named_layer.dxf")), nullptr);
    display::DrawingViewWidget* b = application.ActiveView();
    ASSERT_NE(b, a);
    const MainWindow& window = *application.Window();
    ChooseFromMenu(window, TileCommand);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b));
    // The user's click into A's window makes it the active one.
    application.Window()->activateWindow();
    a->Canvas()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return application.ActiveView() == a; }));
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

INSTANTIATE_TEST_SUITE_P(MidCommandMessagesAndDialogs, TwoDrawingsProgramTest,
                         ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<MidCommandCase>& info) {
                             return "command_" + std::to_string(info.param.commandId);
                         });

} // namespace
} // namespace shell
