/*
 * Drives the centre-and-radius arc dialog and the two-value info dialog as a user would, by
 * clicking real buttons and setting field texts. Each arc test builds its dialog from the
 * fixture's start values, acts on it, then checks the widgets or reads the result back through
 * Values(), which reports false while a field holds no finite number. The info dialog blocks its
 * caller, so its checks are queued before it opens and run inside its event loop.
 */
#include "shell/ui/arc_center_radius_dialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "shell/ui/dialog_inputs.h"
#include "shell/ui/spin_widgets.h"
#include "tests/engine/input/dialog_test_support.h"
#include "tests/shell/ui/dialog_test_application.h"

namespace shell {
namespace {

using input::ArcCenterRadiusValues;
using input::CentreMarkKind;

class ArcCenterRadiusDialogTest : public ::testing::Test {
protected:
    // The application object must exist before a test body builds its first widget, since Qt
    // cannot create widgets without one.
    void SetUp() override { testing::Qt(); }

    // The up (0) or down (1) arrow of the field's spin.
    static QToolButton* Arrow(ArcCenterRadiusDialog& dialog, QLineEdit* field, int which) {
        NumberSpinButtonWidget* spin = dialog.SpinOf(field);
        EXPECT_NE(spin, nullptr);
        return spin->findChildren<QToolButton*>().at(which);
    }

    input::testing::RecordingBoxes m_boxes;
    // In order: no centre mark, radius 10, start angle 0, end angle 360, projection length 5. The
    // expected numbers in the tests are steps from these.
    ArcCenterRadiusValues m_values{CentreMarkKind::None, 10, 0, 360, 5};
};

TEST_F(ArcCenterRadiusDialogTest, ProjectionLengthFollowsTheCentreMarkButtons) {
    ArcCenterRadiusDialog dialog(m_values, nullptr, &m_boxes);
    EXPECT_TRUE(dialog.CentreMarkButton(CentreMarkKind::None)->isChecked());
    EXPECT_FALSE(dialog.ProjectionField()->isEnabled());
    EXPECT_FALSE(dialog.SpinOf(dialog.ProjectionField())->isEnabled());

    dialog.CentreMarkButton(CentreMarkKind::CentreCross)->click();
    EXPECT_TRUE(dialog.ProjectionField()->isEnabled());
    EXPECT_TRUE(dialog.SpinOf(dialog.ProjectionField())->isEnabled());
    // focusWidget() names the child that last asked for focus within the dialog, so this holds
    // although the dialog is never shown.
    EXPECT_EQ(dialog.focusWidget(), dialog.ProjectionField());

    dialog.CentreMarkButton(CentreMarkKind::CrossLines)->click();
    EXPECT_FALSE(dialog.ProjectionField()->isEnabled());

    m_values.centreMark = CentreMarkKind::CentreCross;
    ArcCenterRadiusDialog opened(m_values, nullptr, &m_boxes);
    EXPECT_TRUE(opened.ProjectionField()->isEnabled()) << "the rule holds from the start";
}

TEST_F(ArcCenterRadiusDialogTest, TheCalculatorAndTheSpinsChangeTheFields) {
    ArcCenterRadiusDialog dialog(m_values, nullptr, &m_boxes);
    EXPECT_EQ(dialog.RadiusField()->text(), "10");
    EXPECT_EQ(dialog.EndAngleField()->text(), "360");
    // The closing equals sign triggers the calculation while the text is being set, so the field
    // already reads 12 on the next line.
    dialog.RadiusField()->setText("3*4=");
    EXPECT_EQ(dialog.RadiusField()->text(), "12");

    Arrow(dialog, dialog.StartAngleField(), 0)->click();
    Arrow(dialog, dialog.StartAngleField(), 0)->click();
    Arrow(dialog, dialog.EndAngleField(), 1)->click();
    Arrow(dialog, dialog.RadiusField(), 1)->click();
    // This click has to come before the projection arrow: with no centre mark the spin is
    // disabled, and click() does nothing on a disabled button. Then 5 steps to 6.
    dialog.CentreMarkButton(CentreMarkKind::CentreCross)->click();
    Arrow(dialog, dialog.ProjectionField(), 0)->click();

    ArcCenterRadiusValues values;
    ASSERT_TRUE(dialog.Values(values));
    EXPECT_EQ(values.startAngle, 2);
    EXPECT_EQ(values.endAngle, 359);
    // The calculator left 12 here and one press of the down arrow took it to 11.
    EXPECT_EQ(values.radius, 11);
    EXPECT_EQ(values.projectionLength, 6);
    EXPECT_EQ(values.centreMark, CentreMarkKind::CentreCross);
}

TEST_F(ArcCenterRadiusDialogTest, OkWaitsForNumbersInEveryField) {
    ArcCenterRadiusDialog dialog(m_values, nullptr, &m_boxes);
    // Without show() the visibility check after the refused OK would fail whatever the dialog did.
    dialog.show();
    dialog.EndAngleField()->setText("abc");
    QAbstractButton* ok = dialog.findChild<QDialogButtonBox*>()->buttons().at(0);
    ASSERT_EQ(ok->text(), "了解");
    ok->click();
    // A QDialog's result is Rejected before it is closed at all, so the visibility check below is
    // what proves that OK was refused.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isVisible()) << "a field without a number keeps the dialog open";
    ArcCenterRadiusValues values;
    EXPECT_FALSE(dialog.Values(values));
    dialog.EndAngleField()->setText("inf");
    EXPECT_FALSE(dialog.Values(values)) << "only finite numbers are numbers here";
    dialog.EndAngleField()->setText("90");
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ArcCenterRadiusDialogTest, TheDistanceDialogShowsTwoValuesWithOneButton) {
    // ShowInfoDialog2 returns only after its dialog closes, so this must be queued first; the
    // final click in it lets the call return.
    QTimer::singleShot(0, &testing::Qt(), [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "２点間距離");
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            texts << label->text();
        }
        EXPECT_EQ(texts, (QStringList{"距離", "5.000mm", "角度", "53.130°"}));
        const QList<QAbstractButton*> buttons = dialog->findChild<QDialogButtonBox*>()->buttons();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), "了解");
        buttons[0]->click();
    });
    const DialogEnvironment environment{nullptr, nullptr, nullptr};
    ShowInfoDialog2(environment, "２点間距離", {"距離", "角度"}, {"5.000mm", "53.130°"});
}

} // namespace
} // namespace shell
