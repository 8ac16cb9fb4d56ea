/*
 * Builds the Gerber settings dialog from values the fixture prepared, then checks what its widgets
 * show and what accepting it stores. The starting values go in through the constructor, so they
 * must be complete before a test creates the dialog. Widgets are found by their position among the
 * dialog's children, so adding or moving one shifts the indexes used here. Results are read back
 * both from Values() and from the profile entries.
 */
#include "shell/ui/gerber_settings_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "tests/engine/input/dialog_test_support.h"
#include "tests/platform/profile_test_fixture.h"
#include "tests/shell/ui/dialog_test_application.h"

namespace shell {
namespace {

using testing::Qt;

class GerberSettingsDialogTest : public platform::AttachedProfileTest {
protected:
    void SetUp() override {
        AttachedProfileTest::SetUp();
        Qt();
        m_values.settings.unit = exchange::GerberSettingInches;
        m_values.settings.coordinateMode = exchange::GerberSettingIncremental;
        m_values.settings.zeroOmission = 1;
        m_values.settings.integerDigits = 3;
        m_values.settings.decimalDigits = 6;
    }

    static QLineEdit* Field(QWidget& dialog, int index) {
        return dialog.findChildren<QLineEdit*>().at(index); // scale X, scale Y, size
    }

    GerberDialogValues m_values;
    input::testing::RecordingBoxes m_boxes;
};

TEST_F(GerberSettingsDialogTest, OpensWithTheValuesAndHidesTheCutPathBox) {
    GerberSettingsDialogWidget dialog(m_values, &m_boxes);
    QList<QComboBox*> combos = dialog.findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 4);
    EXPECT_EQ(combos[0]->currentText(), "末尾の0を省略");
    EXPECT_EQ(combos[1]->currentText(), "３桁");
    EXPECT_EQ(combos[2]->currentText(), "６桁");
    EXPECT_EQ(combos[3]->currentText(), "円");
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) {
        bool expected = radio->text() == "インチ(&I)" || radio->text() == "相対座標(&R)";
        EXPECT_EQ(radio->isChecked(), expected) << radio->text().toStdString();
    }
    QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 3);
    // The dialog is not shown in this test, so isVisible() would be false for every box;
    // isHidden() tells that this one was hidden on purpose.
    EXPECT_TRUE(boxes[2]->isHidden());
    // click() toggles an enabled button even while it is hidden.
    boxes[2]->click();
    EXPECT_FALSE(boxes[0]->isEnabled());
    EXPECT_FALSE(boxes[1]->isEnabled());
    boxes[2]->click();
    EXPECT_TRUE(boxes[0]->isEnabled());
}

TEST_F(GerberSettingsDialogTest, OkStaysOpenOnBadEntriesAndStoresGoodOnes) {
    GerberSettingsDialogWidget dialog(m_values, &m_boxes);
    dialog.open();
    Field(dialog, 2)->setText("-1");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "a negative size";
    // The size goes back to a good value first, so that the scale is the only bad entry in the
    // next two tries.
    Field(dialog, 2)->setText("0");
    Field(dialog, 0)->setText("0");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "a scale of 0";
    Field(dialog, 0)->setText("abc");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "not a number";
    // Three refused tries, but one message box in all.
    EXPECT_EQ(m_boxes.m_shown.size(), 1u);
    EXPECT_EQ(m_file->Find("Gerberset", "Size"), std::nullopt);

    Field(dialog, 0)->setText("2.5");
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Values().settings.scaleX, 2.5);
    EXPECT_EQ(dialog.Values().settings.apertureSize, 0);
    EXPECT_EQ(dialog.Values().settings.decimalDigits, 6);
    EXPECT_EQ(m_file->Find("Gerberset", "ScaleX"), "2.500000");
    // Entries the test never edited are written too.
    EXPECT_EQ(m_file->Find("Gerberset", "Tani"), "1");
    EXPECT_EQ(m_file->Find("Gerberset", "Rule"), "1");
}

} // namespace
} // namespace shell
