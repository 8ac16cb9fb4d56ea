// The general settings dialog and the coordinate capture dialog on an offscreen screen.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <string>
#include <vector>

#include "cam/cam_texts.h"
#include "cam/tool_position.h"
#include "cam/ui/coord_capture_dialog.h"
#include "cam/ui/general_settings_dialog.h"
#include "engine/input/dialog_messages.h"
#include "engine/input/ui/number_spin_field.h"
#include "platform/number_text.h"
#include "tests/cam/scoped_profile.h"
#include "tests/cam/ui/cam_ui_test_support.h"

namespace cam {
namespace {

class RecordingBoxes : public input::MessageBoxes {
public:
    int Show(const input::MessageBoxRequest& request) override {
        m_texts.push_back(request.text);
        return 1;
    }
    std::vector<std::string> m_texts;
};

// Takes the place of the profile when the dialog saves. Each write is kept as "key=text" in the
// order it came; the first argument of PutText is dropped, so the tests do not check it.
class RecordingStore : public GeneralSettingsStore {
public:
    bool PutText(std::string_view, std::string_view key, std::string_view text) override {
        m_writes.push_back(std::string(key) + "=" + std::string(text));
        return true;
    }
    // Answers success without recording anything, so a saved tool diameter does not count among
    // the writes that the tests number.
    bool SaveToolDiameter(double) override { return true; }
    std::vector<std::string> m_writes;
};

class GeneralSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Qt();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no dialog is built on a
        // profile that is not ready.
        ASSERT_TRUE(m_profile.Ready());
    }
    // Gives null when the control is not a number field, because qobject_cast checks the type.
    // Callers that do not assert on the result count on the id being right.
    input::NumberSpinField* Field(GeneralSettingsDialog& dialog, int id) {
        return qobject_cast<input::NumberSpinField*>(dialog.Control(id));
    }
    // Text that does not parse becomes -12345, a number none of the step checks expects to see by
    // chance from 5.
    static double NumberIn(input::NumberSpinField* field) {
        return platform::ParseReal(field->Text().toStdString()).value_or(-12345);
    }

    ScopedProfile m_profile;
    GeneralSettingsModel m_model;
    RecordingBoxes m_boxes;
    RecordingStore m_store;
};

TEST_F(GeneralSettingsDialogTest, SpinsStepByTheirStepAndStopAtTheirLimits) {
    GeneralSettingsDialog dialog(m_model, m_boxes, m_store, {});
    for (const SettingsNumberField& spin : GeneralSettingsSpinFields) {
        SCOPED_TRACE(spin.field);
        input::NumberSpinField* field = Field(dialog, spin.field);
        ASSERT_NE(field, nullptr);
        // From 5, a whole-number field goes to 6 and then down twice to 4; the others step by a
        // tenth, to 5.1 and then 4.9.
        field->SetText("5");
        field->stepUp();
        EXPECT_DOUBLE_EQ(NumberIn(field), spin.whole ? 6.0 : 5.1);
        field->stepDown();
        field->stepDown();
        EXPECT_DOUBLE_EQ(NumberIn(field), spin.whole ? 4.0 : 4.9);
        // At either limit a further step must leave the value exactly on the limit.
        field->SetText(QString::number(spin.maximum));
        field->stepUp();
        EXPECT_DOUBLE_EQ(NumberIn(field), spin.maximum);
        field->SetText(QString::number(spin.minimum));
        field->stepDown();
        EXPECT_DOUBLE_EQ(NumberIn(field), spin.minimum);
    }
    EXPECT_EQ(GeneralSettingsSpinFields[1].maximum, 10000);
    // The end position fields use the same field class but do not step: after stepUp the text is
    // still "3".
    for (int id : EndPositionFields) {
        input::NumberSpinField* field = Field(dialog, id);
        field->SetText("3");
        field->stepUp();
        EXPECT_EQ(field->Text(), "3");
    }
}

TEST_F(GeneralSettingsDialogTest, ShowsTheProfileAndGreysTheEndPointUnlessAnyPosition) {
    GeneralSettingsDialog dialog(m_model, m_boxes, m_store, {});
    EXPECT_EQ(Field(dialog, SpindleField)->Text(), "30000");
    EXPECT_EQ(Field(dialog, EscapeHeightField)->Text(), "10");
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.Control(BlackBackgroundRadio))->isChecked());
    auto* endPositions = static_cast<QComboBox*>(dialog.Control(EndPositionList));
    EXPECT_EQ(endPositions->count(), EndPositionCount);
    // Walks through every entry, so the end point fields and their labels are seen both to turn on
    // at EndAnyPosition and to turn off again elsewhere. If entry 0 is already current, Qt sends
    // no change signal, and that pass checks the state the dialog opened with.
    for (int index = 0; index < EndPositionCount; ++index) {
        endPositions->setCurrentIndex(index);
        for (int id : {EndXField, EndYField, EndXLabel, EndYLabel}) {
            EXPECT_EQ(dialog.Control(id)->isEnabled(), index == EndAnyPosition) << index << id;
        }
    }
}

TEST_F(GeneralSettingsDialogTest, AFieldEndingInEqualsTakesTheValueOfItsExpression) {
    GeneralSettingsDialog dialog(m_model, m_boxes, m_store, {});
    input::NumberSpinField* depth = Field(dialog, DepthField2);
    depth->SetText("1.5*2=");
    EXPECT_EQ(depth->Text(), "3");
    // The x cannot be worked out, so this expression brings one message. The count of 1 also shows
    // that the good expression before it brought none.
    depth->SetText("1+x=");
    EXPECT_EQ(m_boxes.m_texts.size(), 1u);
}

TEST_F(GeneralSettingsDialogTest, OkRefusesBadFieldsAndRangesAndSavesGoodOnes) {
    GeneralSettingsDialog dialog(m_model, m_boxes, m_store, {});
    // A number, but not a whole one, so OK must name that fault, write nothing and leave the
    // dialog unaccepted.
    Field(dialog, CutSpeedField)->SetText("12.5");
    dialog.PressOk();
    EXPECT_EQ(m_boxes.m_texts,
              std::vector<std::string>{std::string(CamText(EnterWholeNumberText))});
    EXPECT_TRUE(m_store.m_writes.empty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    Field(dialog, CutSpeedField)->SetText("12");
    // The speed is now good and the escape height is out of range. The message count stays at 1,
    // so this refusal does not go through the message boxes, and again nothing is written.
    Field(dialog, EscapeHeightField)->SetText("0");
    dialog.PressOk();
    EXPECT_EQ(m_boxes.m_texts.size(), 1u);
    EXPECT_TRUE(m_store.m_writes.empty());

    Field(dialog, EscapeHeightField)->SetText("7.25");
    static_cast<QRadioButton*>(dialog.Control(WhiteBackgroundRadio))->setChecked(true);
    static_cast<QRadioButton*>(dialog.Control(WideRangeRadio))->setChecked(true);
    dialog.PressOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The count is asserted before the entries are read by index. The indexes also fix the order
    // of the writes: CamOutParm2 is the second, and a height of 7.25 is stored with three decimals
    // as 7.250.
    ASSERT_EQ(m_store.m_writes.size(), 15u);
    EXPECT_EQ(m_store.m_writes[1], "CamOutParm2=12");
    EXPECT_EQ(m_store.m_writes[7], "CamOutParm8=7.250");
    EXPECT_EQ(m_store.m_writes[14], "SelectColor=2");
    // The accepted choice must reach the model as well as the store.
    EXPECT_EQ(m_model.Values().searchRange, 3);
}

TEST(CoordCaptureDialog, ShowsTheMessageAndGivesBackTheRadios) {
    Qt();
    // The dialog writes its answer back into this object, so it has to outlive the dialog. It
    // starts with one device and one drawing kind, and the test later picks others, so unchanged
    // values would fail.
    CoordCaptureValues values{"<< 座標値 X: 2.340  Y: -6.000 >>", TlqDevice, CaptureAuxiliaryPoint};
    CoordCaptureDialog dialog(values, {});
    EXPECT_EQ(static_cast<QLabel*>(dialog.Control(CaptureMessageText))->text().toStdString(),
              values.message);
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.Control(TlqDeviceRadio))->isChecked());
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.Control(AuxiliaryPointRadio))->isChecked());
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("座標取り込み"));

    static_cast<QRadioButton*>(dialog.Control(VktDeviceRadio))->setChecked(true);
    static_cast<QRadioButton*>(dialog.Control(SingleLineRadio))->setChecked(true);
    // Control 1 is the button that accepts the dialog. The leading :: names Qt's own namespace
    // rather than the function cam::Qt of the test support.
    QTest::mouseClick(static_cast<QWidget*>(dialog.Control(1)), ::Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(values.device, VktDevice);
    EXPECT_EQ(values.drawing, CaptureSingleLine);
}

} // namespace
} // namespace cam
