/*
 * Checks the busy dialogs that long operations show, and the small input widgets that edit number
 * fields. A busy test opens a dialog through QtBusyDialogs, which disables the main window, then
 * pumps messages, cancels or reports progress, and ends the dialog. Cancelling is remembered until
 * the next dialog is shown, and the pumps and the return value of EndBusyDialog depend on it. The
 * remaining tests set texts or send mouse events straight to the calculator, scroll and spin
 * widgets and compare the resulting field text or recorded steps.
 */
#include "shell/ui/busy_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <memory>

#include "shell/ui/dialog_support.h"
#include "shell/ui/progress_adapters.h"
#include "shell/ui/spin_widgets.h"
#include "tests/engine/input/dialog_test_support.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/shell/ui/dialog_test_application.h"

// LeakSanitizer calls this hook by its exact name, hence the C linkage. Leaks whose call stack
// passes through libfontconfig are left out of its report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

using testing::Qt;

// Runs on the next pass of the event loop, as a message of another window would.
void Post(std::function<void()> work) {
    // A zero timeout still waits for the event loop: the work never runs inside Post itself, only
    // once something pumps events.
    QTimer::singleShot(0, &Qt(), std::move(work));
}

// Holds two documents with a drawing each, so that a test can swap the global drawing state under
// a running operation, and a main window for the busy dialogs to disable.
class BusyDialogTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        Qt();
        DrawingStateFixture::SetUp();
        ASSERT_EQ(model::CreateDocumentDrawing(m_other), 1);
        // Makes m_document current again whatever creating the second drawing left loaded; the
        // cursor step below must land in its drawing, as the mark by which a test recognises it.
        model::LoadStateFromDocument(&m_document);
        State().document.cursorStep = 0.5;
        m_mainWindow = std::make_unique<QWidget>();
        m_mainWindow->show();
    }
    void TearDown() override {
        model::DestroyDocumentDrawing(m_other);
        // The base class tears down with its own document's state loaded, even when a test or the
        // line above left another one in place.
        model::LoadStateFromDocument(&m_document);
        DrawingStateFixture::TearDown();
    }

    model::testing::FakeDocument m_other;
    std::unique_ptr<QWidget> m_mainWindow;
};

TEST_F(BusyDialogTest, APumpPutsTheOperationsDrawingBack) {
    QtBusyDialogs busy(m_mainWindow.get());
    busy.ShowFileReadBusyDialog();
    EXPECT_FALSE(m_mainWindow->isEnabled());
    bool ran = false;
    Post([&] {
        // A command of another document loads its drawing and leaves it in place.
        model::LoadStateFromDocument(&m_other);
        State().document.cursorStep = 0.75;
        ran = true;
    });
    // The posted work runs inside this call and leaves m_other loaded with 0.75. Reading 0.5
    // afterwards shows that the pump loaded m_document again before returning 1, its answer for an
    // operation not cancelled.
    EXPECT_EQ(busy.YieldToMessagesKeepDocument(&m_document), 1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(State().document.cursorStep, 0.5);
    EXPECT_EQ(busy.EndBusyDialog(), 0);
    EXPECT_TRUE(m_mainWindow->isEnabled());
    EXPECT_EQ(busy.Window(), nullptr);
}

TEST_F(BusyDialogTest, CancelEnablesTheMainWindowAndStopsThePumps) {
    QtBusyDialogs busy(m_mainWindow.get());
    busy.ShowBusyDialog();
    ASSERT_NE(busy.Window(), nullptr);
    static_cast<QAbstractButton*>(busy.Window()->CancelButton())->click();
    // The window is usable as soon as Cancel is clicked, before the operation has noticed and
    // called EndBusyDialog.
    EXPECT_TRUE(m_mainWindow->isEnabled());
    EXPECT_EQ(busy.BusyNotCancelled(), 0);
    bool ran = false;
    Post([&] { ran = true; });
    EXPECT_EQ(busy.YieldToMessages(), 0);
    EXPECT_FALSE(ran); // a cancelled operation takes no more messages
    // The return value tells the caller how the operation ended: 1 after a cancel, 0 otherwise.
    EXPECT_EQ(busy.EndBusyDialog(), 1);
    // Showing a dialog again clears the earlier cancel, so one QtBusyDialogs can serve several
    // operations.
    busy.ShowBusyDialog();
    EXPECT_EQ(busy.BusyNotCancelled(), 1);
    EXPECT_EQ(busy.EndBusyDialog(), 0);
    // The refused work was still queued, not dropped, and runs here. It holds a reference to ran,
    // so it also has to run before the test returns.
    QApplication::processEvents();
    EXPECT_TRUE(ran);
}

// Return does not cancel the read (the Cancel button has the focus but is no default button);
// Escape does.
TEST_F(BusyDialogTest, ReturnLeavesTheReadRunningAndEscapeCancelsIt) {
    QtBusyDialogs busy(m_mainWindow.get());
    busy.ShowFileReadBusyDialog();
    ASSERT_NE(busy.Window(), nullptr);
    // Keys go to the dialog and to the focused button in turn, since either could handle Return by
    // itself.
    for (QWidget* target : {static_cast<QWidget*>(busy.Window()), busy.Window()->CancelButton()}) {
        // The name before :: is looked up among namespaces and types only, so Qt::Key_Return means
        // Qt's namespace although the function Qt is in scope too.
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
    }
    EXPECT_EQ(busy.BusyNotCancelled(), 1);
    QTest::keyClick(busy.Window(), Qt::Key_Escape);
    EXPECT_EQ(busy.BusyNotCancelled(), 0);
    busy.EndBusyDialog();
}

TEST_F(BusyDialogTest, ProgressBarShowsTheDonePartInBlue) {
    QtBusyDialogs busy(m_mainWindow.get());
    busy.ShowPlotterOutputDialog("/tmp/out.nc");
    ProgressBarWidget* bar = busy.Window()->ProgressBar();
    ASSERT_NE(bar, nullptr);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb white = qRgb(255, 255, 255);
    // Left and right are the colours expected near the two ends of the bar. At 100 of 200 the fill
    // stops halfway, so the left sample is blue and the right still white.
    const struct {
        int32_t total, done;
        int percent;
        QRgb left, right;
    } cases[] = {
        {200, 0, 0, white, white},
        {200, 100, 50, blue, white},
        {200, 200, 100, blue, blue},
        {0, 0, 0, white, white}, // nothing to do yet: no division by zero
    };
    for (const auto& c : cases) {
        busy.DrawProgressBar(c.total, c.done);
        EXPECT_EQ(bar->Percent(), c.percent);
        const QImage image = bar->grab().toImage();
        // The top inner row holds no text.
        EXPECT_EQ(image.pixel(2, 1), c.left) << c.done;
        // Column width - 3 mirrors column 2 on the other side, so both samples lie equally far
        // inside the frame.
        EXPECT_EQ(image.pixel(image.width() - 3, 1), c.right) << c.done;
        EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)); // the frame
    }
    busy.EndBusyDialog();
}

TEST_F(BusyDialogTest, EnginesReportThroughTheirOwnInterfaces) {
    QtBusyDialogs busy(m_mainWindow.get());
    const auto lookup = [](int id) { return "text " + std::to_string(id); };
    busy.ShowFileReadBusyDialog();
    BusyReadProgress read(busy, lookup);
    read.SetBusyText(20150);
    EXPECT_EQ(busy.Window()->windowTitle(), "text 20150");
    // Multiplying these counts by 100 would overflow 64 bits. The exact share is also a hair below
    // a quarter, because the division by 4 drops a remainder, yet the bar has to show 25.
    read.DrawProgressBar(UINT64_MAX, UINT64_MAX / 4);
    EXPECT_EQ(busy.Window()->ProgressBar()->Percent(), 25);
    busy.EndBusyDialog();

    BusyCamProgress output(busy, lookup, "/tmp/out.nc", &m_document);
    // No dialog is open at this point; Begin opens it and takes the title from the lookup.
    output.Begin(26525);
    ASSERT_NE(busy.Window(), nullptr);
    EXPECT_EQ(busy.Window()->windowTitle(), "text 26525");
    output.Update(4, 3);
    EXPECT_EQ(busy.Window()->ProgressBar()->Percent(), 75);
    static_cast<QAbstractButton*>(busy.Window()->CancelButton())->click();
    // The engine learns of the click by asking through its own interface, not by a call back into
    // it.
    EXPECT_FALSE(output.BusyNotCancelled());
    output.End();
    EXPECT_TRUE(m_mainWindow->isEnabled());
}

TEST(FieldCalculator, AFieldEndingInEqualsShowsTheResult) {
    Qt();
    input::testing::RecordingBoxes boxes;
    QLineEdit field;
    int evaluated = 0;
    AttachFieldCalculator(&field, boxes, [&] { ++evaluated; });
    field.setText("12*3=");
    EXPECT_EQ(field.text(), "36");
    // A division by zero brings up a message box and takes the equals sign away, leaving the
    // expression to be corrected.
    field.setText("10/0=");
    EXPECT_EQ(field.text(), "10/0");
    EXPECT_EQ(boxes.m_shown.size(), 1u);
    // An expression that cannot be read also brings up a box, but the text stays as typed, equals
    // sign included.
    field.setText("12a=");
    EXPECT_EQ(field.text(), "12a=");
    EXPECT_EQ(boxes.m_shown.size(), 2u);
    // Three texts ended in an equals sign but the callback ran only twice, so not every attempt
    // counts as an evaluation.
    EXPECT_EQ(evaluated, 2);
}

// Stands in for the owner of a scroll control and keeps each reported step as a pair of code and
// position, in order of arrival.
class ScrollRecorder : public input::MicroScrollAssociate {
public:
    void MicroScrollCommand(input::MicroScroll&, int) override {}
    void MicroScrollScroll(input::MicroScroll&, bool, int code, int position) override {
        m_steps.push_back({code, position});
    }
    std::vector<std::pair<int, int>> m_steps;
};

TEST(MicroScrollWidget, APressStepsAtOnceAndStartsTheRepeat) {
    Qt();
    ScrollRecorder recorder;
    MicroScrollWidget widget(input::MicroScrollVertical | input::MicroScrollTextRange, "0,10,5",
                             &recorder);
    widget.resize(16, 22);
    widget.show();
    // The widget is 22 high, so y = 18 lies in the lower half, which steps the position up: from 5
    // to 6.
    const QPointF bottom(8, 18);
    QMouseEvent press(QEvent::MouseButtonPress, bottom, widget.mapToGlobal(bottom), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press before it returns, and no event loop runs before the check, so
    // the one recorded step comes from the press and not from the repeat timer.
    QApplication::sendEvent(&widget, &press);
    EXPECT_EQ(recorder.m_steps,
              (std::vector<std::pair<int, int>>{{input::MicroScrollLineDown, 6}}));
    EXPECT_EQ(widget.Control().ActiveTimer(), input::MicroScrollFirstTimer);
    // The pressed half is drawn sunken: the image differs from the raised one.
    const QImage pressed = widget.grab().toImage();
    // A release carries the button that changed but an empty set of buttons still held, hence
    // NoButton as the second one.
    QMouseEvent release(QEvent::MouseButtonRelease, bottom, widget.mapToGlobal(bottom),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
    EXPECT_EQ(widget.Control().ActiveTimer(), 0);
    EXPECT_NE(widget.grab().toImage(), pressed);
}

TEST(MicroScrollWidget, StepsItsFieldByOne) {
    Qt();
    QLineEdit field("41.6");
    MicroScrollFieldStepper stepper(&field);
    MicroScrollWidget widget(input::MicroScrollVertical, {}, &stepper);
    widget.resize(16, 22);
    // y = 3 is in the upper half, which raises the field. 41.6 plus one is 42.6 and the field
    // shows 43; cutting off the fraction would have given 42.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(8, 3), QPointF(8, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    EXPECT_EQ(field.text(), "43");
}

TEST(NumberSpinButtonWidget, StepsTheBuddyWithinItsRange) {
    Qt();
    QLineEdit buddy("9.8");
    NumberSpinButtonWidget spin(&buddy);
    spin.Spin().SetValueRange(0, 10);
    spin.Spin().SetStep(0.5);
    // 9.8 plus 0.5 would be 10.3, so the value stops at the upper limit of 10 and is written with
    // one decimal. The new text is left selected, so typing replaces it.
    spin.StepBy(1);
    EXPECT_EQ(buddy.text(), "10.0");
    EXPECT_EQ(buddy.selectedText(), "10.0");
}

} // namespace
} // namespace shell
