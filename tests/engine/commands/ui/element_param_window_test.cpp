// The element parameter window offscreen: typing into its fields, the pad, the reset dialog and
// OK, which closes the window only when the model takes the input.

#include "engine/commands/ui/element_param_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <optional>

#include "tests/engine/commands/stand_in_moves.h"
#include "tests/support/element_records.h"

namespace commands {
namespace {

// The suite's one application, which the colour window's tests may have made already.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "commands_ui_test";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so a second is made only when none exists. The
    // static arguments outlive this call because QApplication keeps referring to them.
    if (QCoreApplication::instance() == nullptr) {
        new QApplication(argc, argv);
    }
}

// The model edits m_line through a pointer and the window refers to the model. The members are
// declared in that order, so they are destroyed in reverse and the window goes first.
class ElementParamWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        m_model.Initialise();
        // The callback takes the place of the reset dialog: it saves what was offered before
        // changing it, ticks the first of the four boxes and answers yes.
        m_window = std::make_unique<ElementParamWindow>(
            m_model, nullptr, [this](ResetParamChoice& choice) {
                m_offered = choice;
                choice.checked = {true, false, false, false};
                return true;
            });
    }
    template <typename T> T* Find(const char* name) {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }
    void Type(const char* edit, const char* text) {
        QLineEdit* field = Find<QLineEdit>(edit);
        ASSERT_NE(field, nullptr) << edit;
        // Selecting the old text first makes the typed keys replace it. Without this, "1.5" would
        // be added to the text already in the field.
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(text));
    }

    model::ElementRecord m_line = test_support::LineRecord(0, 0, 10, 0);
    CElementParamDialog m_model{ParameterChangeCaption, {&m_line}, testing::StandInMoves};
    std::optional<ResetParamChoice> m_offered;
    std::unique_ptr<ElementParamWindow> m_window;
};

TEST_F(ElementParamWindowTest, ShowsTheModelAndClosesOnlyOnAcceptedInput) {
    // A child widget counts as visible only while its window is shown, so the visibility checks
    // need this call first.
    m_window->show();
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("パラメータの変更"));
    EXPECT_EQ(Find<QLineEdit>("edit107")->text(), QStringLiteral("10.000"));
    EXPECT_EQ(Find<QLineEdit>("edit110")->text(), QStringLiteral("標準"));
    EXPECT_FALSE(Find<QLineEdit>("edit109")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>("edit111")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>("radio1008")->isChecked());
    EXPECT_FALSE(Find<QLineEdit>("edit246")->isEnabled());

    Type("edit110", "0");
    // A depth of 0 is refused: the window stays open and the record's state is still 0, so nothing
    // was taken over.
    m_window->accept();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_line.state, 0);

    Type("edit110", "1.5");
    Find<QToolButton>("button1001")->click();
    EXPECT_EQ(Find<QLineEdit>("edit244")->text(), QStringLiteral("0.100"));
    m_window->accept();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->result(), QDialog::Accepted);
    EXPECT_EQ(m_line.line.depth, -1.5);
    EXPECT_DOUBLE_EQ(m_line.line.y1, 0.1);
    EXPECT_EQ(m_line.pen, 2);
}

TEST_F(ElementParamWindowTest, TheRadiosAndTheResetButtonFollowTheModel) {
    m_window->show();
    QTest::mouseClick(Find<QRadioButton>("radio1009"), Qt::LeftButton);
    EXPECT_TRUE(Find<QLineEdit>("edit246")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("edit243")->isEnabled());

    Type("edit110", "2");
    Find<QPushButton>("button1007")->click();
    ASSERT_TRUE(m_offered.has_value());
    EXPECT_EQ(m_offered->enabled, (std::array<bool, 4>{true, false, true, true}));
    // Ticking the first box put the depth back to standard, so the field shows the word for it
    // again instead of the typed 2.
    EXPECT_EQ(Find<QLineEdit>("edit110")->text(), QStringLiteral("標準"));
}

// A label's "(&D)" is its key: the label leads to its field, so the "&" does not show and Alt+D
// reaches the field ("加工深さ(&D)：" shows "加工深さ(D)：" with the D underlined).
TEST_F(ElementParamWindowTest, EveryLabelWithAKeyLeadsToItsField) {
    m_window->show();
    int keyed = 0;
    for (QLabel* label : m_window->findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1Char('&'))) {
            continue;
        }
        ++keyed;
        // The cast gives null both for a label with no buddy and for one whose buddy is not a line
        // edit, so either case fails here.
        EXPECT_NE(qobject_cast<QLineEdit*>(label->buddy()), nullptr) << label->text().toStdString();
    }
    // Without a lower bound the test would also pass if no label had a key and the loop checked
    // nothing.
    EXPECT_GE(keyed, 8) << "coordinates, machining values and the rightward move";
}

} // namespace
} // namespace commands
