#include "shell/ui/tool_bar_windows.h"

#include "shell/ui/tool_bar_dialogs.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QTest>
#include <filesystem>

#include "engine/display/ui/drawing_view_widget.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/support/test_paths.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr int SingleLineCommand = 2012;
constexpr int ContinuousLineCommand = 2011;

class ToolBarWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_tool_bars_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    display::DrawingViewWidget* StartWithDrawing(CorvexApplication& application) {
        const fs::path copy = m_root / "sample_drawing.vkt";
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt",
                      copy, fs::copy_options::overwrite_existing);
        CommandLine line;
        line.fileToOpen = copy.string();
        if (application.Start(line) != StartupOutcome::Normal) {
            return nullptr;
        }
        display::DrawingViewWidget* view = application.ActiveView();
        if (view != nullptr && !QTest::qWaitForWindowExposed(view)) {
            return nullptr;
        }
        return view;
    }

    // Clicks the button of the command in the top edge window; its state afterwards.
    static int16_t ClickButton(ToolBarFrame& frame, int commandId) {
        const auto& bars = frame.Model().Records();
        for (const BarRecord& bar : bars) {
            if (bar.window != TopEdge) {
                continue;
            }
            const auto positions = frame.ItemPositions(bar, frame.EdgeWidget(TopEdge)->width());
            for (size_t i = 0; i < bar.items.size(); ++i) {
                if (bar.items[i].commandId == commandId) {
                    QTest::mouseClick(frame.EdgeWidget(TopEdge), Qt::LeftButton, {},
                                      QPoint(positions[i].x + 5, positions[i].y + 5));
                    QCoreApplication::processEvents();
                    return bar.items[i].state;
                }
            }
        }
        ADD_FAILURE() << "no button " << commandId;
        return -1;
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

TEST_F(ToolBarWindowsTest, BuiltInBarsSurroundTheDrawingAreaAndTheirButtonsRunCommands) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    ToolBarFrame& frame = *application.Window()->ToolBars();
    ASSERT_EQ(frame.Model().Records().size(), 4u);
    for (const BarRecord& bar : frame.Model().Records()) {
        EXPECT_TRUE(bar.shown) << bar.name;
    }
    EXPECT_EQ(frame.EdgeWidget(TopEdge)->height(), ToolBarCellHeight);
    EXPECT_EQ(frame.EdgeWidget(LeftEdge)->width(), ToolBarCellWidth);
    EXPECT_TRUE(frame.EdgeWidget(TopEdge)->isVisible());
    EXPECT_FALSE(frame.EdgeWidget(BottomEdge)->isVisible());
    const QRect area = application.Window()->MdiArea()->geometry();
    EXPECT_EQ(area.topLeft(), QPoint(ToolBarCellWidth, ToolBarCellHeight));
    EXPECT_EQ(area.right() + 1, frame.width());

    EXPECT_EQ(ClickButton(frame, SingleLineCommand), ButtonPressed);
    EXPECT_EQ(view->Context().state.runningCommand.commandId, SingleLineCommand);
    // The drawing changes while the command runs: the save button follows, the command's
    // button stays pressed.
    application.SetCommandButtonsEnabled(1009, 1009, true);
    EXPECT_EQ(frame.Buttons().ButtonState(SingleLineCommand), ButtonPressed);
    EXPECT_EQ(frame.Buttons().ButtonState(1009), ButtonUp);

    frame.Buttons().SetCommandButtonsEnabled(ContinuousLineCommand, ContinuousLineCommand, false);
    EXPECT_EQ(ClickButton(frame, ContinuousLineCommand), ButtonDisabled);
    EXPECT_EQ(view->Context().state.runningCommand.commandId, SingleLineCommand);
}

TEST_F(ToolBarWindowsTest, PenAndStepDialogsExchangeListIndexes) {
    PenLineTypeDialog pens;
    EXPECT_EQ(pens.windowTitle(), QString::fromUtf8("ペン線種の選択"));
    EXPECT_EQ(pens.PenIndex(), -1);
    EXPECT_EQ(pens.LineType(), -1);
    pens.SetSelection(4, 7);
    EXPECT_EQ(pens.PenIndex(), 4);
    EXPECT_EQ(pens.LineType(), 7);

    StepValueDialog steps({0.1, 0.05, 0.01, 1.0, 0.5, 5.0, 10.0, 2.5});
    EXPECT_EQ(steps.windowTitle(), QString::fromUtf8("ステップ値の選択"));
    steps.SetSelection(5);
    EXPECT_EQ(steps.Selection(), 5);
    steps.SetSelection(-1);
    EXPECT_EQ(steps.Selection(), 7);
}

} // namespace
} // namespace shell
