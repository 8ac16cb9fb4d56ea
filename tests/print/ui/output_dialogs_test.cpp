// The print dialog, the save-as-PDF dialog and the progress dialog on an offscreen screen.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "print/print_state.h"
#include "print/ui/pdf_save_dialog.h"
#include "print/ui/print_options_dialog.h"
#include "print/ui/print_preset_dialog.h"
#include "print/ui/print_progress_dialog.h"
#include "tests/print/ui/print_ui_test_support.h"

namespace print {
namespace {

constexpr DrawingPaper A3{420, 297, 1};

// An unknown id or a control of another class gives null and is reported with the id. EXPECT does
// not end the test, so the null pointer still goes back to the caller.
template <typename Widget> Widget* ControlOf(OutputDialog& dialog, int id) {
    auto* control = qobject_cast<Widget*>(dialog.Control(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Reads the text through the spin boxes' common base class, so whole-number and decimal fields
// both work and the checks cover the formatting too.
QString FieldText(OutputDialog& dialog, int id) {
    return ControlOf<QAbstractSpinBox>(dialog, id)->text();
}

class OutputDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is built.
        testing::Qt();
        // This value outlives a single test, so it is cleared to keep one test from steering the
        // next.
        PrintFromPreview() = 0;
    }
};

TEST_F(OutputDialogs, PdfDialogSizeRadiosPaperComboAndReset) {
    PdfSaveDialogModel model(A3);
    model.Settings().selectSize = 1;
    model.Settings().paperNo = 4;
    model.Settings().monochrome = 0;
    std::string folder = "/plans";
    CPdfSaveDialog dialog(model, folder);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("ＰＤＦで保存"));
    dialog.show();
    auto* paper = ControlOf<QComboBox>(dialog, PaperComboId);
    EXPECT_EQ(paper->count(), 33);
    EXPECT_EQ(paper->currentIndex(), 4);
    EXPECT_TRUE(paper->isEnabled());
    EXPECT_EQ(FieldText(dialog, SizeWidthId), "297.0");
    // The scale fits the drawing's width of 420 to the paper's 297: 297 / 420 is 0.707, shown as
    // 70.7.
    EXPECT_EQ(FieldText(dialog, MagnificationId), "70.7");
    EXPECT_FALSE(dialog.Control(SizeWidthId)->isEnabled());
    EXPECT_TRUE(dialog.Control(FirstPenCombo)->isEnabled());

    paper->setCurrentIndex(3);
    // Qt sends activated for a user's choice but not for setCurrentIndex, so the test sends it by
    // hand to make the dialog take over the new paper.
    emit paper->activated(3);
    EXPECT_EQ(FieldText(dialog, SizeWidthId), "420.0");
    EXPECT_EQ(FieldText(dialog, MagnificationId), "100.0");

    ControlOf<QRadioButton>(dialog, FullSizeRadio)->click();
    EXPECT_FALSE(paper->isEnabled());
    EXPECT_FALSE(dialog.Control(MagnificationId)->isEnabled());
    // Full size locks the paper box but keeps its choice.
    EXPECT_EQ(paper->currentIndex(), 3);

    // The pen width, size and scale fields are wide enough to show their values whole.
    for (int id : {SizeWidthId, SizeHeightId, MagnificationId, WidthFieldIds[0]}) {
        auto* field = ControlOf<QAbstractSpinBox>(dialog, id);
        EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance("-00000.00")) << id;
    }

    // A label's key reaches its field instead of showing as a character.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text().contains(QLatin1Char('&'))) {
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
    }

    ControlOf<QRadioButton>(dialog, OutputColourRadio)->click();
    // Colour is chosen just before, so the reset has a setting to undo. Going back to monochrome
    // also disables the first pen box.
    ControlOf<QPushButton>(dialog, InitializeButton)->click();
    EXPECT_TRUE(ControlOf<QRadioButton>(dialog, OutputMonochromeRadio)->isChecked());
    EXPECT_FALSE(dialog.Control(FirstPenCombo)->isEnabled());
    EXPECT_EQ(FieldText(dialog, WidthFieldIds[0]), "0");
    EXPECT_TRUE(ControlOf<QCheckBox>(dialog, PenCheckIds[11])->isChecked());
}

TEST_F(OutputDialogs, PdfDialogOkAsksForTheFileAndMovesTheRememberedFolder) {
    PdfSaveDialogModel model(A3);
    std::string folder = "/plans";
    CPdfSaveDialog dialog(model, folder);
    std::vector<std::string> asked;
    std::optional<std::string> answer;
    // The lambda holds answer by reference, so the test can change the reply between two accepts.
    // An empty optional plays the user cancelling the file dialog.
    dialog.SetFileChooser([&](const std::string& start) {
        asked.push_back(start);
        return answer;
    });
    dialog.show();
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0); // the file dialog was cancelled: still open
    answer = "/home/u/out/plan.pdf";
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Both calls start in the old folder: the cancelled one must leave it alone, and the second
    // moves it only after the file is chosen.
    EXPECT_EQ(asked, (std::vector<std::string>{"/plans", "/plans"}));
    // The dialog writes to the caller's own string, keeping the folder part of the chosen path
    // without plan.pdf.
    EXPECT_EQ(folder, "/home/u/out");
    EXPECT_EQ(model.outputPath, "/home/u/out/plan.pdf");
}

TEST_F(OutputDialogs, ThePrintDialogShowsOnlyThePrinterAndItsButtons) {
    PrintOptionsDialogModel model(A3);
    model.printerText = "lp - cups";
    CPrintOptionsDialog dialog(model);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("印刷"));
    EXPECT_EQ(ControlOf<QLabel>(dialog, PrinterTextId)->text(), "lp - cups");
    // A child widget counts as visible only while its window is shown, so this check also proves
    // that the hidden controls below are hidden for themselves and not because the dialog is
    // closed.
    EXPECT_TRUE(dialog.Control(PreviewButton)->isVisible());
    for (int hidden : {PaperComboId, DivisionCheck, CopiesId, FirstPenCombo}) {
        EXPECT_FALSE(dialog.Control(hidden)->isVisible()) << hidden;
    }
    ControlOf<QPushButton>(dialog, PreviewButton)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The result is Accepted, which does not say that a preview was wanted; the flag in the model
    // tells the caller that.
    EXPECT_EQ(model.previewRequested, 1);
    EXPECT_EQ(model.Settings().sizeWidth, 420);
}

TEST_F(OutputDialogs, ThePreviewCommandPassesThroughAtTheFirstPaint) {
    PrintOptionsDialogModel model(A3);
    model.mode = 1;
    CPrintOptionsDialog dialog(model);
    bool stuck = false;
    // The dialog should close without any input, and exec would otherwise block for good. After
    // five seconds the timer rejects it and marks the test as stuck. Passing the dialog as context
    // drops the timer if the dialog is destroyed first.
    QTimer::singleShot(5000, &dialog, [&] {
        stuck = true;
        dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(stuck);
    // The command is used up: mode goes from 1 back to 0.
    EXPECT_EQ(model.mode, 0);
}

TEST_F(OutputDialogs, TheProgressBarShowsThePercentAndCancelAsksTheJobToStop) {
    PrintProgressDialog dialog("plan.vkt");
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("印刷中"));
    dialog.SetPercent(150);
    // Values above the range are held at 100.
    EXPECT_EQ(dialog.Bar().Percent(), 100);
    dialog.SetPercent(25);
    // At 25 percent of a width of 200 the filled part ends near x = 50, so x = 10 must be blue and
    // x = 190 white. The point at x = 0 lies on the black frame.
    dialog.Bar().resize(200, 20);
    QImage image(200, 20, QImage::Format_RGB32);
    dialog.Bar().render(&image);
    EXPECT_EQ(image.pixelColor(10, 3), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(190, 3), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::black));
    EXPECT_FALSE(dialog.Cancelled());
    dialog.show();
    // Escape closes an ordinary QDialog. Here it must only raise the cancelled flag, and the
    // window stays up.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.Cancelled());
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
} // namespace print
