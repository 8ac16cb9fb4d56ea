// The window of the extend-and-shorten dialog on an offscreen screen.

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <string>
#include <vector>

#include "cam/cam_texts.h"
#include "cam/ui/extend_shorten_window.h"
#include "engine/input/dialog_messages.h"
#include "engine/input/ui/number_spin_field.h"
#include "tests/cam/ui/cam_ui_test_support.h"

namespace cam {
namespace {

// Stands in for the message boxes: it keeps each text in the order shown and answers 1 at once, so
// no test waits for a user.
class RecordedBoxes : public input::MessageBoxes {
public:
    int Show(const input::MessageBoxRequest& request) override {
        texts.push_back(request.text);
        return 1;
    }
    std::vector<std::string> texts;
};

// Relies on OK being the first button the box lists; at(0) needs at least one button there.
QAbstractButton* OkButton(ExtendShortenWindow& window) {
    return window.findChild<QDialogButtonBox*>()->buttons().at(0);
}

// Empties the field and then sends real key presses, so the text passes through the field's key
// handling as it would for a user.
void Type(input::NumberSpinField* field, const QString& text) {
    field->SetText({});
    QTest::keyClicks(field, text);
}

TEST(ExtendShortenWindow, TheChoiceAndTheAmountComeBackOnOk) {
    Qt();
    RecordedBoxes boxes;
    CExtendShortenDialog model({RunEnd::Both, 4});
    ExtendShortenWindow window(model, boxes);
    window.show();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("要素の延長短縮"));
    EXPECT_TRUE(window.EndRadio(RunEnd::Both)->isChecked());
    EXPECT_EQ(window.EndRadio(RunEnd::End)->objectName(), "radio1009");
    EXPECT_EQ(window.AmountField()->objectName(), "edit105");
    EXPECT_EQ(window.AmountField()->Text(), "4");

    // Both the radio and the amount are changed from the starting values Both and 4, so values
    // that were merely left alone cannot pass.
    QTest::mouseClick(window.EndRadio(RunEnd::End), Qt::LeftButton);
    // "=" runs the calculator in the field.
    Type(window.AmountField(), "-2.5*3=");
    EXPECT_EQ(window.AmountField()->Text(), "-7.5");
    QTest::mouseClick(OkButton(window), Qt::LeftButton);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.Values().end, RunEnd::End);
    // -7.5 has an exact binary form, so plain equality is enough here.
    EXPECT_EQ(model.Values().amount, -7.5);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(ExtendShortenWindow, ATextThatIsNoNumberKeepsTheDialogOpen) {
    Qt();
    RecordedBoxes boxes;
    CExtendShortenDialog model({RunEnd::Start, 1});
    ExtendShortenWindow window(model, boxes);
    window.show();
    // The refused kinds are a word, a number with a unit, a decimal comma and a number too large
    // for a double. After each one the dialog must still be open and the model must still hold its
    // starting amount of 1.
    for (const char* text : {"abc", "2 mm", "1,5", "1e999"}) {
        Type(window.AmountField(), text);
        QTest::mouseClick(OkButton(window), Qt::LeftButton);
        EXPECT_TRUE(window.isVisible()) << text;
        EXPECT_EQ(model.Values().amount, 1) << text;
    }
    // Four bad texts give exactly four messages, all the same one, so no refusal is silent and
    // none is reported twice.
    EXPECT_EQ(boxes.texts, std::vector<std::string>(4, std::string(CamText(EnterNumberText))));
}

TEST(ExtendShortenWindow, TheSpinStepsByATenthWithinItsLimits) {
    Qt();
    RecordedBoxes boxes;
    CExtendShortenDialog model({RunEnd::Start, 0});
    ExtendShortenWindow window(model, boxes);
    input::NumberSpinField* field = window.AmountField();
    field->stepUp();
    EXPECT_EQ(field->Text(), "0.1");
    field->SetText("-100000");
    // The field already stands at its lower limit, so the step down has to leave it there.
    field->stepDown();
    EXPECT_EQ(field->Text().toDouble(), -100000);
    field->SetText("99999.95");
    // A full step would give 100000.05, so the field must stop at 100000. The text is compared as
    // a number, which leaves its written form open.
    field->stepUp();
    EXPECT_EQ(field->Text().toDouble(), 100000);
}

} // namespace
} // namespace cam
