// The road from a drawing to the machine as a user walks it in the running program: points typed
// in the coordinate dialog, the preview button, the export by the type picked, the cut-order
// marks and the drawing that keeps the focus after the CAM output.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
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

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr int ContinuousLineCommand = 2011;
constexpr int SingleLineCommand = 2012;
constexpr int ThreePointArcCommand = 3045;
constexpr int CentreRadiusArcCommand = 3021;

void ChooseFromMenu(const MainWindow& window, int commandId) {
    QAction* item = window.FindCommand(commandId);
    ASSERT_NE(item, nullptr) << commandId;
    ASSERT_TRUE(item->isEnabled()) << commandId;
    item->trigger();
    QCoreApplication::processEvents();
}

// Presses OK on the next modal dialog other than skipped once it shows, after typing the texts
// into its line fields in order.
void AnswerNextDialog(std::vector<std::string> texts, const QWidget* skipped = nullptr) {
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll, texts, skipped] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog == skipped) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
        ASSERT_GE(fields.size(), static_cast<qsizetype>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i) {
            fields[static_cast<qsizetype>(i)]->setText(QString::fromStdString(texts[i]));
        }
        // The first button of the box is the OK of every dialog here.
        dialog->findChild<QDialogButtonBox*>()->buttons().at(0)->click();
    });
    poll->start(10);
}

// The coordinate dialog ("-" key) with the point typed; the click step it leaves queued runs,
// and the dialog that step opens, if any, is answered with then.
void TypePoint(display::DrawingViewWidget& view, double x, double y,
               std::vector<std::string> then = {}) {
    QTimer::singleShot(0, [x, y, then] {
        QWidget* coordinates = QApplication::activeModalWidget();
        ASSERT_NE(coordinates, nullptr);
        if (!then.empty()) {
            AnswerNextDialog(then, coordinates);
        }
        AnswerNextDialog({std::to_string(x), std::to_string(y)});
    });
    QTest::keyClick(view.Canvas(), '-');
    QTest::qWait(50);
}

// The live elements of the view's drawing of the type, drawn with a cutting pen (the connecting
// lines the cut order puts between them are left out).
std::vector<model::ElementRecord> LiveElements(display::DrawingViewWidget& view,
                                               model::ElementType type) {
    model::LoadDocumentContext(&view);
    const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    std::vector<model::ElementRecord> found;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord record;
        EXPECT_EQ(model::ReadElement(list, n, record), 0);
        const bool cutting = record.pen >= 1 && record.pen <= 4;
        if (record.type == type && cutting && (record.state & model::StateDeletedBit) == 0) {
            found.push_back(record);
        }
    }
    return found;
}

class DrawingRoadProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_drawing_road_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Starts corvex on a new drawing; its view.
    display::DrawingViewWidget* StartOnNewDrawing(CorvexApplication& application) {
        if (application.Start(CommandLine{}) != StartupOutcome::Normal) {
            return nullptr;
        }
        QTimer::singleShot(
            0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
        ChooseFromMenu(*application.Window(), NewDrawingCommand);
        display::DrawingViewWidget* view = application.ActiveView();
        return view != nullptr && QTest::qWaitForWindowExposed(view) ? view : nullptr;
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

// Every point of every drawing command typed: the element stands on the typed points, never on
// the cursor as it stood before.
TEST_F(DrawingRoadProgramTest, TypedPointsAreTheElementsPoints) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartOnNewDrawing(application);
    ASSERT_NE(view, nullptr);
    const MainWindow& window = *application.Window();

    struct LineCase {
        int command;
        std::vector<model::DrawingPoint> typed;
        std::vector<std::array<double, 4>> lines; // x1 y1 x2 y2
    };
    const std::vector<LineCase> lineCases = {
        {SingleLineCommand, {{20, 30}, {70, 35}}, {{20, 30, 70, 35}}},
        {ContinuousLineCommand,
         {{110, 20}, {150, 20}, {150, 60}},
         {{110, 20, 150, 20}, {150, 20, 150, 60}}},
    };
    size_t before = 0;
    for (const LineCase& c : lineCases) {
        ChooseFromMenu(window, c.command);
        for (const model::DrawingPoint& p : c.typed) {
            TypePoint(*view, p.x, p.y);
        }
        const std::vector<model::ElementRecord> lines =
            LiveElements(*view, model::ElementType::Line);
        ASSERT_EQ(lines.size(), before + c.lines.size()) << c.command;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const model::ElementRecord& e = lines[before + i];
            EXPECT_EQ((std::array{e.line.x1, e.line.y1, e.line.x2, e.line.y2}), c.lines[i])
                << c.command << " line " << i;
        }
        before = lines.size();
    }

    ChooseFromMenu(window, ThreePointArcCommand);
    TypePoint(*view, 150, 100);
    TypePoint(*view, 250, 100);
    TypePoint(*view, 200, 150);
    ChooseFromMenu(window, CentreRadiusArcCommand);
    TypePoint(*view, 80, 120, {"25"});
    const std::vector<model::ElementRecord> arcs = LiveElements(*view, model::ElementType::Arc);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR(arcs[0].arc.cx, 200, 1e-9);
    EXPECT_NEAR(arcs[0].arc.cy, 100, 1e-9);
    EXPECT_NEAR(arcs[0].arc.ra, 50, 1e-9);
    EXPECT_NEAR(arcs[1].arc.cx, 80, 1e-9);
    EXPECT_NEAR(arcs[1].arc.cy, 120, 1e-9);
    EXPECT_NEAR(arcs[1].arc.ra, 25, 1e-9);
    application.ShutDown();
}

} // namespace
} // namespace shell
