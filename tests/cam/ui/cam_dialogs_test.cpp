// The CAM output dialog, the machine selection and the serial port dialog on an offscreen screen.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "cam/cam_output_params.h"
#include "cam/ui/cam_output_dialog.h"
#include "cam/ui/cam_select_dialog.h"
#include "engine/settings/shell_settings.h"
#include "tests/cam/scoped_profile.h"
#include "tests/cam/ui/cam_output_dialog_layout.h"
#include "tests/cam/ui/cam_ui_test_support.h"
#include "tests/support/test_paths.h"

// LeakSanitizer looks this function up by its C name and leaves out leaks whose call stack passes
// through libfontconfig. In a build without the sanitizer nothing calls it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace cam {
namespace {

const std::filesystem::path MachineFile = test_support::SourceFolder() + "/resources/CORVEX.PCT";

// The field must be one of the two spin box types: whatever is not a QDoubleSpinBox is cast to
// QSpinBox without a check.
double ValueOf(QWidget* field) {
    if (auto* real = qobject_cast<QDoubleSpinBox*>(field)) {
        return real->value();
    }
    return static_cast<QSpinBox*>(field)->value();
}

void SetValue(QWidget* field, double value) {
    if (auto* real = qobject_cast<QDoubleSpinBox*>(field)) {
        real->setValue(value);
    } else {
        // The cast cuts decimals off, so a whole-number field should be given whole numbers.
        static_cast<QSpinBox*>(field)->setValue(static_cast<int>(value));
    }
}

class CamOutputDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Qt();
        ASSERT_TRUE(m_profile.Ready());
        m_directories.pct = m_profile.File().Path().parent_path().string();
        m_model.Fill(CamOutputParams::ConstructorDefaults(), 10, 20, {}, {0, 0, 420, 297, 420, 297},
                     false);
    }

    // Messages the dialog asked to show, filled by the test that passes a message function.
    std::vector<std::string> m_shown;
    ScopedProfile m_profile;
    settings::DirectorySettings m_directories;
    // Declared after the profile and the directories because members are built in that order and
    // the constructor takes the directories.
    CamOutputDialogModel m_model{MachineFile, m_directories};
};

TEST_F(CamOutputDialogTest, SpinsStepAndStopAtTheirLimits) {
    CamOutputDialog dialog(m_model, {});
    // A step beyond either limit must leave the value at the limit, neither wrapping round nor
    // passing it.
    for (const SpinRange& range : CamOutputSpinRanges) {
        SCOPED_TRACE(range.field);
        auto* field = qobject_cast<QAbstractSpinBox*>(dialog.Control(range.field));
        ASSERT_NE(field, nullptr);
        SetValue(field, range.maximum);
        field->stepUp();
        EXPECT_EQ(ValueOf(field), range.maximum);
        SetValue(field, range.minimum);
        field->stepDown();
        EXPECT_EQ(ValueOf(field), range.minimum);
        field->stepUp();
        // One step up from the minimum shows the step width. The sum may be rounded for real
        // fields, so this comparison allows for it, while the limits must match exactly.
        EXPECT_DOUBLE_EQ(ValueOf(field), range.minimum + range.step);
    }
}

TEST_F(CamOutputDialogTest, AnyEndPositionAloneEnablesItsFields) {
    CamOutputDialog dialog(m_model, {});
    auto* list = qobject_cast<QComboBox*>(dialog.Control(EndPositionList));
    ASSERT_NE(list, nullptr);
    // The rest of the test relies on fixed positions in the list, with 4 as the free end position,
    // so an added or removed entry must stop it here.
    ASSERT_EQ(list->count(), EndPositionCount);
    EXPECT_EQ(list->itemText(4), QString::fromUtf8("任意位置"));
    for (int index = 0; index < EndPositionCount; ++index) {
        // If the index is already current, Qt sends no change signal, and the state the dialog was
        // built with is what gets checked.
        list->setCurrentIndex(index);
        for (int id : {EndXField, EndYField, EndXLabel, EndYLabel}) {
            EXPECT_EQ(dialog.Control(id)->isEnabled(), index == 4) << index << " " << id;
        }
    }
    // The spindle speed belongs to one machine only.
    EXPECT_FALSE(dialog.Control(SpindleField)->isEnabled());
}

TEST_F(CamOutputDialogTest, PreviewButtonClosesWithThePreviewFlag) {
    // No message function is passed: the values from SetUp are valid, so the dialog has nothing to
    // report.
    CamOutputDialog dialog(m_model, {});
    auto* preview = qobject_cast<QPushButton*>(dialog.Control(PreviewButton));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text(), QString::fromUtf8("ルモラ"));
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The button must do more than close the dialog: the model has to carry the flag.
    EXPECT_TRUE(m_model.Preview());
    EXPECT_TRUE(m_model.Values().fileOutput);
}

// With nothing to cut, the dialog's last lines are the distances and the note that says so; the
// note wraps, and each of its lines must be readable in any font the user's desktop gives.
TEST_F(CamOutputDialogTest, NoteOfNothingToCutCoversNoOtherLineInAnyFont) {
    for (const double scale : {1.0, 1.6, 2.4}) {
        SCOPED_TRACE(scale);
        // A new dialog for each scale, since scaling the font of the same one again would multiply
        // the factors.
        CamOutputDialog dialog(m_model, {});
        QFont font = dialog.font();
        font.setPointSizeF(font.pointSizeF() * scale);
        dialog.setFont(font);
        dialog.show();
        // The positions of the lines are compared next, and they are settled only once the window
        // has been shown and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ExpectLinesClearOfEachOther(dialog);
    }
}

TEST_F(CamOutputDialogTest, InvalidValuesKeepTheDialogOpenOnTheFirstBadField) {
    CamOutputDialog dialog(m_model, [this](const std::string& text) { m_shown.push_back(text); });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (int id : DepthFields) {
        SetValue(dialog.Control(id), 0);
    }
    SetValue(dialog.Control(DepthField4), 2); // depths 4 and 5 alone cut nothing
    QTest::mouseClick(static_cast<QPushButton*>(dialog.Control(TimeCalculationButton)),
                      Qt::LeftButton);
    // A refused click leaves three traces: the dialog stays open, the flag stays unset and exactly
    // one message is shown.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(m_model.TimeCalculation());
    // The focus goes to the first depth, not to field 4, which holds the only value. focusWidget
    // also answers when the window is not the active one, as can happen offscreen.
    EXPECT_EQ(dialog.focusWidget(), dialog.Control(DepthField1));
    EXPECT_EQ(m_shown.size(), 1u);

    // The same dialog is tried again after the refusal. A depth in field 2 is enough, even with
    // field 1 still at 0.
    SetValue(dialog.Control(DepthField2), 1.5);
    QTest::mouseClick(static_cast<QPushButton*>(dialog.Control(TimeCalculationButton)),
                      Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(m_model.TimeCalculation());
    // The depths count from 0, so field 2 is depths[1].
    EXPECT_EQ(m_model.Values().depths[1], 1.5);
}

TEST(CamSelectDialog, SettingsButtonFollowsThePort) {
    Qt();
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    CamSelectDialog dialog(MachineFile, {2, "PNZ-630", "LPT2:"});
    EXPECT_EQ(dialog.Machines()->currentText(), "PNZ-630");
    EXPECT_EQ(dialog.Ports()->currentText(), "LPT2:");
    // Goes through the whole list, so the button must switch both ways as the selection moves. The
    // ports whose names start with LPT and the entry "USB :" have no serial settings to edit.
    for (int i = 0; i < dialog.Ports()->count(); ++i) {
        dialog.Ports()->setCurrentIndex(i);
        const QString port = dialog.Ports()->currentText();
        EXPECT_EQ(dialog.SettingsButton()->isEnabled(), !port.startsWith("LPT") && port != "USB :")
            << port.toStdString();
    }
}

TEST(SerialPortDialog, ShowsAndReturnsThePositionsOfASettingsText) {
    Qt();
    SerialPortSettings settings;
    // Each of the five parts of the text selects an entry in a list of its own, for example "e"
    // the even parity and "x" Xon/Xoff.
    ParseSerialSettings("19200,7,e,2,x", settings);
    SerialPortDialog dialog(settings);
    const struct {
        int list;
        const char* shown;
    } cases[] = {{BaudRateList, "19200"},
                 {DataBitsList, "7"},
                 {ParityList, "偶数"},
                 {StopBitsList, "2"},
                 {FlowControlList, "Xon/Xoff"}};
    for (const auto& c : cases) {
        ASSERT_NE(dialog.List(c.list), nullptr);
        EXPECT_EQ(dialog.List(c.list)->currentItem()->text(), QString::fromUtf8(c.shown));
    }
    // An untouched dialog must give back the very text it was opened with.
    EXPECT_EQ(FormatSerialSettings(dialog.Settings()), "19200,7,e,2,x");
    dialog.List(ParityList)->setCurrentRow(0); // "奇数"
    // Row 3 of the baud rates is 1200. The lists not touched here, data bits, stop bits and flow
    // control, must keep their parts of the text.
    dialog.List(BaudRateList)->setCurrentRow(3);
    EXPECT_EQ(FormatSerialSettings(dialog.Settings()), "1200,7,m,2,x");
}

} // namespace
} // namespace cam
