// The preset dialog on an offscreen screen, over a settings file of its own.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "engine/input/dialog_placement.h"
#include "print/ui/pen_combo_box.h"
#include "print/ui/print_preset_dialog.h"
#include "tests/print/preset_profile_test.h"
#include "tests/print/ui/print_ui_test_support.h"

namespace print {
namespace {

class PrintPresetDialogTest : public PresetProfileTest {
protected:
    void SetUp() override {
        testing::Qt();
        // The base class prepares the settings that Store and Stored work on, and this override
        // would otherwise replace that step.
        PresetProfileTest::SetUp();
    }

    template <typename Widget> static Widget* ControlOf(CPrintPresetDialog& dialog, int id) {
        auto* control = qobject_cast<Widget*>(dialog.Control(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Pens count from 1 and the id table from 0, so pen 4 is read from entry 3.
    static QString Width(CPrintPresetDialog& dialog, int pen) {
        return ControlOf<QAbstractSpinBox>(dialog, WidthFieldIds[static_cast<size_t>(pen - 1)])
            ->text();
    }
    static CPenComboBox* Pens(CPrintPresetDialog& dialog, int pen) {
        // The pen boxes have consecutive ids, with pen 1 at FirstPenCombo.
        return ControlOf<CPenComboBox>(dialog, FirstPenCombo + pen - 1);
    }
    // The common button base class serves radio buttons, check boxes and push buttons alike. Qt
    // ignores click on a disabled button, so the control must be enabled for this to act.
    static void Click(CPrintPresetDialog& dialog, int id) {
        ControlOf<QAbstractButton>(dialog, id)->click();
    }
};

TEST_F(PrintPresetDialogTest, OpensOnTheCallersPresetAndShowsItsValues) {
    // Stored presets count from 1 and the model's index from 0, so preset 3 is index 2 below. The
    // lists name three pens only; the remaining pens fall back to defaults, as the checks for pens
    // 4 and 12 show.
    Store(3, "Width", "0.25,1.5,3");
    Store(3, "Penno", "4,13,1");
    Store(3, "ChkPen", "0,1,0");
    Store(3, "ChkColor", "0");
    Store(3, "ChkPenno", "1");
    CPrintPresetDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("プリセット設定"));
    // The index is set after construction but before show, and the shown controls must already
    // follow it.
    dialog.Model().SetPresetIndex(2);
    dialog.show();
    EXPECT_TRUE(ControlOf<QRadioButton>(dialog, FirstPresetRadio + 2)->isChecked());
    // Widths show at least one decimal and drop further trailing zeros: 0.25 stays, 1.5 stays and
    // a missing width reads 0.0.
    EXPECT_EQ(Width(dialog, 1), "0.25");
    EXPECT_EQ(Width(dialog, 2), "1.5");
    EXPECT_EQ(Width(dialog, 4), "0.0");
    EXPECT_EQ(Pens(dialog, 1)->currentIndex(), 3);
    // The stored pen number 13 stands for the black item; 1 to 12 map to the item one lower.
    EXPECT_EQ(Pens(dialog, 2)->currentIndex(), NonePenItem);
    EXPECT_EQ(Pens(dialog, 3)->currentIndex(), 0);
    EXPECT_FALSE(ControlOf<QCheckBox>(dialog, PenCheckIds[0])->isChecked());
    EXPECT_TRUE(ControlOf<QCheckBox>(dialog, PenCheckIds[1])->isChecked());
    EXPECT_TRUE(ControlOf<QCheckBox>(dialog, PenCheckIds[11])->isChecked());
    // A stored ChkColor of 0 means colour, and 1 means monochrome.
    EXPECT_TRUE(ControlOf<QRadioButton>(dialog, ColourRadio)->isChecked());
    EXPECT_TRUE(ControlOf<QCheckBox>(dialog, PenByPenCheck)->isChecked());
    EXPECT_TRUE(Pens(dialog, 1)->isEnabled());
}

// The dialog is placed as the user's placement setting says: centred, it stands in the middle
// of the screen whole.
TEST_F(PrintPresetDialogTest, TheDialogIsPlacedByThePlacementSetting) {
    // The placement is shared by all dialogs in the process, so it is kept here and put back at
    // the end. The EXPECT checks between do not leave the test early, so a failed one still
    // reaches that line.
    const int16_t kept = input::DialogPlacement();
    input::SetDialogPlacement(input::PlaceCentred);
    CPrintPresetDialog dialog;
    dialog.show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The tolerance of 8 pixels leaves room for rounding and small shifts.
    EXPECT_NEAR(dialog.x() + dialog.width() / 2, screen.center().x(), 8);
    EXPECT_GE(dialog.y(), screen.y());
    EXPECT_LE(dialog.y() + dialog.height(), screen.y() + screen.height());
    input::SetDialogPlacement(kept);
}

TEST_F(PrintPresetDialogTest, MonochromeGreysThePenBoxesUntilColourIsChosen) {
    CPrintPresetDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.Model().PresetIndex(), 0);
    EXPECT_TRUE(ControlOf<QRadioButton>(dialog, FirstPresetRadio)->isChecked());
    EXPECT_TRUE(ControlOf<QRadioButton>(dialog, MonochromeRadio)->isChecked());
    EXPECT_FALSE(ControlOf<QCheckBox>(dialog, PenByPenCheck)->isChecked());
    for (int pen = 1; pen <= PresetPenCount; ++pen) {
        EXPECT_FALSE(Pens(dialog, pen)->isEnabled());
        // A disabled box shows the black item whatever pen it remembers. Choosing colour brings
        // the remembered pens back, by default each pen's own number.
        EXPECT_EQ(Pens(dialog, pen)->currentIndex(), NonePenItem);
        EXPECT_EQ(Width(dialog, pen), "0.0");
    }
    Click(dialog, ColourRadio);
    for (int pen = 1; pen <= PresetPenCount; ++pen) {
        EXPECT_TRUE(Pens(dialog, pen)->isEnabled());
        EXPECT_EQ(Pens(dialog, pen)->currentIndex(), pen - 1);
    }
}

TEST_F(PrintPresetDialogTest, RegisterSavesSwitchingDiscardsAndOkSavesNothing) {
    CPrintPresetDialog dialog;
    dialog.show();
    Click(dialog, FirstPresetRadio + 1);
    Click(dialog, ColourRadio);
    Pens(dialog, 1)->setCurrentIndex(6);
    // The signal makes item 6 the chosen pen, number 7, as a user's choice would; setting the
    // index alone would leave the pen unchanged.
    emit Pens(dialog, 1)->activated(6);
    auto* width = ControlOf<QAbstractSpinBox>(dialog, WidthFieldIds[0]);
    width->selectAll();
    // The selected text is replaced by the typing, and the unit does not spoil the value: 2.50 is
    // stored.
    QTest::keyClicks(width, "2.5mm");
    // The boxes start checked, so one click clears pen 5, the fifth value of ChkPen below.
    Click(dialog, PenCheckIds[4]);
    Click(dialog, RegisterPresetButton);
    EXPECT_TRUE(dialog.isVisible());
    // The file keeps two decimals for each width, while the field shows 2.5 for the same value.
    EXPECT_EQ(Stored(2, "Width"), "2.50,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00");
    EXPECT_EQ(Stored(2, "Penno"), "7,2,3,4,5,6,7,8,9,10,11,12");
    EXPECT_EQ(Stored(2, "ChkPen"), "1,1,1,1,0,1,1,1,1,1,1,1");
    EXPECT_EQ(Stored(2, "ChkColor"), "0");
    EXPECT_EQ(Stored(2, "ChkPenno"), "0");

    // This tick is never registered, so going to another preset and back must lose it, while the
    // registered width and pen return.
    Click(dialog, PenByPenCheck);
    Click(dialog, FirstPresetRadio + 3);
    EXPECT_FALSE(ControlOf<QCheckBox>(dialog, PenByPenCheck)->isChecked());
    Click(dialog, FirstPresetRadio + 1);
    EXPECT_FALSE(ControlOf<QCheckBox>(dialog, PenByPenCheck)->isChecked());
    EXPECT_EQ(Width(dialog, 1), "2.5");
    EXPECT_EQ(Pens(dialog, 1)->currentIndex(), 6);

    Click(dialog, MonochromeRadio);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Model().PresetIndex(), 1);
    // OK hands the unregistered monochrome choice to the caller through the model, while the
    // stored preset keeps its 0 for colour.
    EXPECT_EQ(dialog.Model().Preset().colourIndex, 1);
    EXPECT_EQ(dialog.Model().Preset().penno[0], 7);
    EXPECT_EQ(dialog.Model().Preset().width[0], 2.5);
    EXPECT_EQ(Stored(2, "ChkColor"), "0");
}

TEST_F(PrintPresetDialogTest, WidthSpinsStepByATenthWithinZeroToAThousand) {
    CPrintPresetDialog dialog;
    dialog.show();
    auto* field = ControlOf<QAbstractSpinBox>(dialog, WidthFieldIds[6]);
    // The spin id and the field id lead to the same widget, so either can be used to reach it.
    EXPECT_EQ(dialog.Control(FirstWidthSpin + 6), field);
    field->stepUp();
    EXPECT_EQ(field->text(), "0.1");
    field->stepDown();
    // The first step goes from 0.1 to 0.0 and the second must stop at the lower limit.
    field->stepDown();
    EXPECT_EQ(field->text(), "0.0");
    field->selectAll();
    QTest::keyClicks(field, "999.95");
    // A full step would give 1000.05, so the value is held at the upper limit of 1000.
    field->stepUp();
    EXPECT_EQ(field->text(), "1000.0");
}

} // namespace
} // namespace print
