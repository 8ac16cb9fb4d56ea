/*
 * Drives the modal angle and four-value dialogs through their real widgets and checks the values
 * handed back. The dialog call blocks, so each test queues its work with WhenOpen first; the work
 * runs inside the dialog's own event loop, and the OK click then lets the call return.
 */
#include "shell/ui/dialog_inputs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "engine/input/dialog_inputs.h"
#include "tests/engine/input/dialog_test_support.h"
#include "tests/shell/ui/dialog_test_application.h"

namespace shell {
namespace {

using testing::Qt;

// Works the modal dialog that is about to open once it is up, then presses OK.
void WhenOpen(std::function<void(QWidget&)> work) {
    QTimer::singleShot(0, &Qt(), [work = std::move(work)] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        work(*dialog);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

class InputDialogTest : public ::testing::Test {
protected:
    void SetUp() override { Qt(); }
    input::testing::RecordingBoxes m_boxes;
    // Points at m_boxes, which is declared first so that it outlives this.
    DialogEnvironment m_environment{nullptr, nullptr, &m_boxes};
};

TEST_F(InputDialogTest, AskAngleWithoutTypingLeavesTheValue) {
    double angle = 12.3456;
    WhenOpen([](QWidget& dialog) {
        // The field shows three decimals, yet the angle comes back as 12.3456: an untouched field
        // must not round the value. The title drops the "(&A)" key of the label.
        EXPECT_EQ(dialog.findChild<QLineEdit*>()->text(), "12.346");
        EXPECT_EQ(dialog.windowTitle(), "角度");
    });
    EXPECT_EQ(AskAngle(m_environment, "角度(&A)", "角度を", angle), input::DialogOk);
    EXPECT_EQ(angle, 12.3456);
}

TEST_F(InputDialogTest, AskAngleTakesTheCalculatorsResult) {
    double angle = 0;
    WhenOpen([](QWidget& dialog) { dialog.findChild<QLineEdit*>()->setText("10/4="); });
    EXPECT_EQ(AskAngle(m_environment, "角度", "角度を", angle), input::DialogOk);
    EXPECT_EQ(angle, 2.5);
}

TEST_F(InputDialogTest, FourValuesNeedNumbersForOkAndScaleWithTheSecond) {
    std::array<double, 4> values = {1, 2, 3, 5};
    WhenOpen([](QWidget& dialog) {
        const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 4);
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        edits[0]->setText("x");
        EXPECT_FALSE(ok->isEnabled());
        // OK must be enabled again before WhenOpen clicks it, since a click on a disabled button
        // does nothing and the dialog would stay open.
        edits[0]->setText("1");
        EXPECT_TRUE(ok->isEnabled());
        // 2 to 4 doubles the later values, 3 to 6 and 5 to 10; the first stays 1.
        edits[1]->setText("4");
        EXPECT_EQ(edits[3]->text(), "10");
    });
    const std::array<std::string, 4> labels = {"a", "b", "c", "d"};
    EXPECT_EQ(ShowFourValueDialog(m_environment, "値", labels, values, true), input::DialogOk);
    EXPECT_EQ(values, (std::array<double, 4>{1, 4, 6, 10}));
}

} // namespace
} // namespace shell
