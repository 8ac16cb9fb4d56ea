// The viewer's keys from the toolkit's codes, and the pen-width dialog offscreen: its rows, the
// spin limits, refusal of a field without a number, OK and Cancel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/input/dialog_messages.h"
#include "engine/input/ui/number_spin_field.h"
#include "viewer/ui/pen_width_dialog.h"
#include "viewer/ui/viewer_keys.h"

// Checks how toolkit key codes become viewer actions, then works the pen-width dialog directly and
// once through its modal runner. The key test passes a code and its modifiers through
// ViewerKeyPressOf and ViewerTranslateKey in turn. The dialog tests need the one QApplication
// first, and hand in their own colours and message boxes, so a refusal is read from recorded
// texts. The runner test works on the display layer the whole process shares and puts its widths
// and mode back at the end. LeakSanitizer calls the hook here and drops leak reports whose stack
// passes through libfontconfig.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace viewer {
namespace {

// QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// static. The application is made on the first call and never deleted, which keeps its destructor
// out of the program's static teardown.
QApplication& Qt() {
    static int argc = 1;
    static char name[] = "viewer_ui_commands_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// The last field is compared with storedSlot when the effect is StoredCommand and with commandId
// otherwise, so the 0 in a Move row also checks that no command id is set.
struct QtKeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    ViewerKeyEffect effect;
    int dx;
    int dy;
    int commandOrSlot;
};

TEST(ViewerKeyPressOf, QtKeysGiveTheirMessageAndStep) {
    const Qt::KeyboardModifiers none;
    // The keypad and a modifier key multiply the step by ten each: keypad 3 with Shift moves 10 *
    // 10 = 100 on both axes. The digit 7 moves only with the keypad modifier. Shift puts a letter
    // 26 slots further, so B is slot 1 and Shift+B is 27.
    const std::vector<QtKeyCase> cases = {
        {Qt::Key_Return, none, ViewerKeyEffect::LastPoint, 0, 0, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, ViewerKeyEffect::LastPoint, 0, 0, 0},
        {Qt::Key_Left, none, ViewerKeyEffect::Move, -1, 0, 0},
        {Qt::Key_Left, Qt::KeypadModifier, ViewerKeyEffect::Move, -10, 0, 0},
        {Qt::Key_Up, Qt::ShiftModifier, ViewerKeyEffect::Move, 0, 10, 0},
        {Qt::Key_Down, Qt::ControlModifier, ViewerKeyEffect::Move, 0, -10, 0},
        {Qt::Key_7, Qt::KeypadModifier, ViewerKeyEffect::Move, -10, 10, 0},
        {Qt::Key_3, Qt::KeypadModifier | Qt::ShiftModifier, ViewerKeyEffect::Move, 100, -100, 0},
        {Qt::Key_7, none, ViewerKeyEffect::None, 0, 0, 0},
        {Qt::Key_5, Qt::KeypadModifier, ViewerKeyEffect::None, 0, 0, 0},
        {Qt::Key_Backspace, none, ViewerKeyEffect::Shortcut, 0, 0, WholePaperKeyCommandId},
        {Qt::Key_B, none, ViewerKeyEffect::StoredCommand, 0, 0, 1},
        {Qt::Key_B, Qt::ShiftModifier, ViewerKeyEffect::StoredCommand, 0, 0, 27},
        {Qt::Key_F1, none, ViewerKeyEffect::None, 0, 0, 0},
        {Qt::Key_Escape, none, ViewerKeyEffect::None, 0, 0, 0},
    };
    for (const QtKeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.key << " " << c.modifiers.toInt());
        const ViewerKeyAction action = ViewerTranslateKey(ViewerKeyPressOf(c.key, c.modifiers));
        EXPECT_EQ(action.effect, c.effect);
        EXPECT_EQ(action.dx, c.dx);
        EXPECT_EQ(action.dy, c.dy);
        EXPECT_EQ(action.effect == ViewerKeyEffect::StoredCommand ? action.storedSlot
                                                                  : action.commandId,
                  c.commandOrSlot);
    }
}

// Stands in for real message boxes, which would wait for a click. Show keeps the text and answers
// 1 at once.
class RecordingBoxes : public input::MessageBoxes {
public:
    int Show(const input::MessageBoxRequest& request) override {
        texts.push_back(request.text);
        return 1;
    }
    std::vector<std::string> texts;
};

class PenWidthDialogTest : public ::testing::Test {
protected:
    void SetUp() override { Qt(); }
    // The pen number becomes the red part, so pens 0 to 255 have different colours.
    static platform::Color ColorOf(int pen) {
        return platform::Rgb(static_cast<uint8_t>(pen), 0, 0);
    }

    RecordingBoxes m_boxes;
};

TEST_F(PenWidthDialogTest, RowsShowTheirPensAndTheZeroWidthsOfADefaultProfile) {
    PenWidthDialog dialog(PenWidthValues{}, ColorOf, m_boxes);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("ペン線幅設定"));
    for (int row = 1; row <= PenWidthRows; ++row) {
        EXPECT_EQ(dialog.WidthField(row)->Text(), QStringLiteral("0")) << row;
    }
    // Rows do not follow pen numbers: row 1 shows pen 4 and row 4 shows pen 1, while row 7 shows
    // pen 7.
    EXPECT_EQ(dialog.ColorButton(1)->Pen(), 4);
    EXPECT_EQ(dialog.ColorButton(4)->Pen(), 1);
    EXPECT_EQ(dialog.ColorButton(7)->Pen(), 7);
    EXPECT_TRUE(dialog.RealSizeCheck()->isChecked());
    EXPECT_EQ(dialog.RealSizeCheck()->text(), QString::fromUtf8("線幅の実寸表示(&J)"));
}

TEST_F(PenWidthDialogTest, SpinsStopAtTheLimitsAndStepByATenth) {
    PenWidthValues values;
    values.widths[0] = 999.95;
    values.widths[1] = 0.05;
    PenWidthDialog dialog(values, ColorOf, m_boxes);
    // Rows count from 1 and widths from 0. Three steps from 999.95 would reach 1000.25 and stop at
    // 1000; three down from 0.05 would reach -0.25 and stop at 0.
    dialog.WidthField(1)->stepBy(3);
    dialog.WidthField(2)->stepBy(-3);
    dialog.WidthField(3)->stepBy(1);
    // The fields reach Values() through accept, so the widths are compared after it.
    dialog.accept();
    EXPECT_DOUBLE_EQ(dialog.Values().widths[0], 1000.0);
    EXPECT_DOUBLE_EQ(dialog.Values().widths[1], 0.0);
    EXPECT_DOUBLE_EQ(dialog.Values().widths[2], 0.1);
}

TEST_F(PenWidthDialogTest, AFieldWithoutANumberKeepsTheDialogOpenAndTakesNothing) {
    PenWidthDialog dialog(PenWidthValues{}, ColorOf, m_boxes);
    dialog.WidthField(1)->SetText(QStringLiteral("0.5"));
    dialog.WidthField(5)->SetText(QStringLiteral("abc"));
    dialog.accept();
    // Rejected is also what a QDialog holds before it is finished, so this shows that accept did
    // not go through.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(m_boxes.texts.size(), 1u);
    // Row 1 held a good number, yet it is not taken either: one bad field holds back the whole
    // dialog.
    EXPECT_DOUBLE_EQ(dialog.Values().widths[0], 0.0);
    dialog.WidthField(5)->SetText(QStringLiteral("2"));
    dialog.RealSizeCheck()->setChecked(false);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.Values().widths[0], 0.5);
    EXPECT_DOUBLE_EQ(dialog.Values().widths[4], 2.0);
    EXPECT_FALSE(dialog.Values().realSize);
}

TEST_F(PenWidthDialogTest, RunnerCopiesBackOnlyOnOk) {
    display::DisplayLayer& layer = display::Layer();
    const display::LineWidthFactors saved = layer.lineWidthFactors;
    const int16_t savedMode = layer.lineWidthDisplay;
    layer.lineWidthFactors.fill(0.0);
    layer.lineWidthDisplay = 1;
    // Cancel comes first because it must leave the layer as set above, which gives the OK pass the
    // same starting values.
    for (const bool ok : {false, true}) {
        // The runner blocks in the dialog's own event loop. The call is queued beforehand so that
        // it runs inside that loop, when the dialog is the active modal widget; a direct call
        // would find none.
        QMetaObject::invokeMethod(
            &Qt(),
            [ok] {
                auto* dialog = qobject_cast<PenWidthDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                dialog->WidthField(3)->SetText(QStringLiteral("1.5"));
                dialog->RealSizeCheck()->setChecked(false);
                if (ok) {
                    dialog->accept();
                } else {
                    dialog->reject();
                }
            },
            Qt::QueuedConnection);
        const int result = RunPenWidthDialog(nullptr, m_boxes);
        EXPECT_EQ(result, ok ? QDialog::Accepted : QDialog::Rejected);
        // Row 3 of the dialog is factor 2 of the layer.
        EXPECT_DOUBLE_EQ(layer.lineWidthFactors[2], ok ? 1.5 : 0.0);
        EXPECT_EQ(layer.lineWidthDisplay, ok ? 0 : 1);
    }
    layer.lineWidthFactors = saved;
    layer.lineWidthDisplay = savedMode;
}

} // namespace
} // namespace viewer
