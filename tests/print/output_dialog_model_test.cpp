// The logic of the print and save-as-PDF dialogs: the size radios and the paper combo box, the
// reset, the presets, the preview's pass-through and the PDF dialog's OK.

#include <gtest/gtest.h>

#include "print/output_dialog_model.h"
#include "print/print_state.h"

namespace print {
namespace {

// An A3 drawing at scale 2.
constexpr DrawingPaper A3{420, 297, 2};

// The stored row 0 and the A3 drawing disagree on purpose: in size mode 0 the opening discards the
// stored row and looks up 420 x 297, which is row 3. The magnification stays 100.0 and all three
// groups of inputs are locked, since the drawing alone decides them.
TEST(OutputDialogModel, FullSizeShowsTheDrawingsPaperAndItsRow) {
    PdfSaveDialogModel dialog(A3);
    dialog.Settings().paperNo = 0;
    dialog.Settings().selectSize = 0;
    dialog.OnInitDialog();
    const OutputControls& c = dialog.Controls();
    EXPECT_EQ(c.paperRow, 3);
    EXPECT_EQ(c.widthText, "420.0");
    EXPECT_EQ(c.heightText, "297.0");
    EXPECT_EQ(c.magnificationText, "100.0");
    EXPECT_FALSE(c.paperComboEnabled);
    EXPECT_FALSE(c.magnificationEnabled);
    EXPECT_FALSE(c.sizeEnabled);
    // UpdateData(true) carries the controls back into the settings, so the 420 comes from the text
    // "420.0" and the 3 replaces the 0 stored above.
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.Settings().sizeWidth, 420);
    EXPECT_EQ(dialog.Settings().paperNo, 3);
}

// Size mode 2 takes the paper times its scale: 420 x 2 = 840 and 297 x 2 = 594. The magnification
// stays at 100.0 because the enlargement is already in the size.
TEST(OutputDialogModel, ActualSizeMultipliesThePaperByTheScale) {
    PrintOptionsDialogModel dialog(A3);
    dialog.Settings().selectSize = 2;
    dialog.OnInitDialog();
    const OutputControls& c = dialog.Controls();
    EXPECT_EQ(c.paperRow, FreePaperRow); // 840 x 594 is no paper of the table
    EXPECT_EQ(c.widthText, "840.0");
    EXPECT_EQ(c.heightText, "594.0");
    EXPECT_EQ(c.magnificationText, "100.0");
    EXPECT_FALSE(c.paperSetEnabled);
}

// In size mode 1 the row comes from the settings and the magnification is worked out from it, so
// the stored 80.0 and 100.0 of the first two cases must not appear. The free row has no size of
// its own: it shows the drawing's 420.0 and keeps the stored 55.5.
TEST(OutputDialogModel, ChosenSizeFitsTheRowAndOnlyTheFreeRowKeepsItsOwnMagnification) {
    struct Case {
        int16_t paperNo;
        double magnification;
        const char* width;
        const char* shown;
    };
    // For A0 the two ratios are 1189 / 420 = 2.8310 and 841 / 297 = 2.8316; the smaller one gives
    // 283.1, so the drawing fits in both directions.
    const Case cases[] = {
        {4, 80.0, "297.0", "70.7"},    // A4: 100 x min(297 / 420, 210 / 297)
        {0, 100.0, "1189.0", "283.1"}, // A0
        {FreePaperRow, 55.5, "420.0", "55.5"},
    };
    for (const Case& c : cases) {
        PdfSaveDialogModel dialog(A3);
        dialog.Settings().selectSize = 1;
        dialog.Settings().paperNo = c.paperNo;
        dialog.Settings().magnification = c.magnification;
        dialog.OnInitDialog();
        // The row number is added to the failure messages below, which would otherwise not tell
        // which case of the loop failed.
        SCOPED_TRACE(c.paperNo);
        EXPECT_EQ(dialog.Controls().paperRow, c.paperNo);
        EXPECT_EQ(dialog.Controls().widthText, c.width);
        EXPECT_EQ(dialog.Controls().magnificationText, c.shown);
        EXPECT_TRUE(dialog.Controls().paperComboEnabled);
        EXPECT_TRUE(dialog.Controls().magnificationEnabled);
    }
}

// Row 20 is the upright A4, 210 wide and 297 high. The width ratio 210 / 420 = 0.5 is smaller than
// the height ratio 297 / 297 = 1, so the fit is 50.0.
TEST(OutputDialogModel, ChoosingAnotherPaperShowsItsSizeAndFit) {
    PdfSaveDialogModel dialog(A3);
    dialog.Settings().selectSize = 1;
    dialog.OnInitDialog();
    dialog.Controls().paperRow = 20; // "@A4"
    // Writing the row only changes the control's value; the handler has to be called by hand, as
    // the combo box would do, before the texts and the fit follow.
    dialog.OnPaperSelected();
    EXPECT_EQ(dialog.Controls().widthText, "210.0");
    EXPECT_EQ(dialog.Controls().heightText, "297.0");
    EXPECT_EQ(dialog.Controls().magnificationText, "50.0");
}

// The settings start at the opposite of what the reset gives (size mode 1, division on, colour
// index 0), so each of these checks fails if the reset skips its control. The preset is then
// applied on top of the reset state.
TEST(OutputDialogModel, ResetAndPresetsFillThePenRows) {
    PrintOptionsDialogModel dialog(A3);
    dialog.Settings().selectSize = 1;
    dialog.Settings().division = 1;
    dialog.Settings().monochrome = 0;
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.Controls().penCombosEnabled);
    EXPECT_FALSE(dialog.Controls().offsetEnabled);
    dialog.OnInitializeSettings();
    // This is a reference into the dialog, so the checks after ApplyPreset read the new values
    // through it without fetching the controls again.
    const OutputControls& c = dialog.Controls();
    EXPECT_EQ(c.sizeMode, 0);
    EXPECT_EQ(c.colourIndex, 1);
    EXPECT_FALSE(c.penCombosEnabled);
    EXPECT_FALSE(c.division);
    EXPECT_TRUE(c.offsetEnabled);
    EXPECT_TRUE(c.paperSet);
    EXPECT_EQ(c.copiesText, "1");
    EXPECT_EQ(c.widths[11], "0");
    // Rows count from 0 and pens from 1, so after the reset row 11 stands for pen 12, its own
    // number.
    EXPECT_EQ(c.pens[11], 12);
    EXPECT_EQ(c.magnificationText, "100.0");

    PrintPreset preset;
    preset.width[0] = 1.5;
    preset.width[1] = 0.25;
    preset.penno[0] = 7;
    preset.chkPen[2] = 0;
    preset.colourIndex = 0;
    preset.penByPen = 1;
    dialog.ApplyPreset(preset);
    EXPECT_EQ(c.widths[0], "1.5");
    EXPECT_EQ(c.widths[1], "0.25");
    EXPECT_EQ(c.pens[0], 7);
    EXPECT_FALSE(c.printed[2]);
    EXPECT_EQ(c.colourIndex, 0);
    EXPECT_TRUE(c.penCombosEnabled);
    EXPECT_TRUE(c.penSort);
    // OK moves the controls into the settings. The ticks of the pens are kept apart from them, in
    // PenChecks, and have to arrive there as well.
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.Settings().penno[0], 7);
    EXPECT_EQ(dialog.Settings().width[1], 0.25);
    EXPECT_EQ(dialog.PenChecks()[2], 0);
}

// The viewer's reset gives the pen checks of the opening back, ticks the pen order and leaves
// automatic paper alone; the rest is the main program's reset.
TEST(OutputDialogModel, TheViewersResetRestoresThePenChecksOfTheOpening) {
    PrintOptionsDialogModel dialog(A3);
    dialog.viewerRules = true;
    dialog.Settings().paperSet = 0;
    dialog.Settings().rotate = 1;
    // Pen 3 is off and pen 4 on before the opening, and pen 4 is switched off afterwards. A reset
    // that ticks all pens would fail on pen 3, and one that leaves the ticks alone would fail on
    // pen 4.
    dialog.PenChecks()[3] = 0;
    dialog.PenChecks()[4] = 1;
    dialog.OnInitDialog();
    dialog.Controls().printed[4] = false;
    dialog.Controls().widths[0] = "2";
    dialog.OnInitializeSettings();
    const OutputControls& c = dialog.Controls();
    EXPECT_FALSE(c.printed[3]);
    EXPECT_TRUE(c.printed[4]);
    EXPECT_TRUE(c.penSort);
    EXPECT_FALSE(c.paperSet);
    EXPECT_FALSE(c.rotate);
    EXPECT_EQ(c.sizeMode, 0);
    EXPECT_EQ(c.colourIndex, 1);
    EXPECT_EQ(c.widths[0], "0");
    EXPECT_EQ(c.offsetXText, "0");
}

// The viewer's size radios look the drawing's paper up in the table whatever row was stored.
TEST(OutputDialogModel, TheViewersSizeSelectionTakesTheRowOfTheDrawingsPaper) {
    struct Case {
        DrawingPaper paper;
        int16_t sizeMode;
        int chosenRow; // chosen in the combo box after the opening; -1 none
        int row;
        const char* width;
        const char* height;
        const char* magnification;
        bool magnificationEnabled;
    };
    // The 297 x 210 of row 4 gives 100 x min(297 / 420, 210 / 297) = 70.7. A paper of 400 x 300
    // matches no row, so the free row shows the drawing's own size at 100.0.
    const Case cases[] = {
        {{420, 297, 1}, 1, -1, 3, "420.0", "297.0", "100.0", true},
        {{420, 297, 1}, 1, 4, 4, "297.0", "210.0", "70.7", true},
        {{400, 300, 1}, 1, -1, FreePaperRow, "400.0", "300.0", "100.0", true},
        {{420, 297, 1}, 0, -1, 3, "420.0", "297.0", "100.0", false},
        {A3, 2, -1, FreePaperRow, "840.0", "594.0", "100.0", false}, // A1 is 841 x 594
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.paper.width << " mode " << c.sizeMode);
        PrintOptionsDialogModel dialog(c.paper);
        dialog.viewerRules = true;
        dialog.Settings().selectSize = c.sizeMode;
        // Neither row 0 nor the magnification 55 appears in an expectation: under the viewer's
        // rules both are replaced at the opening, even in size mode 1, where the other rules keep
        // the stored row.
        dialog.Settings().paperNo = 0;
        dialog.Settings().magnification = 55;
        dialog.OnInitDialog();
        if (c.chosenRow >= 0) {
            dialog.Controls().paperRow = c.chosenRow;
            dialog.OnPaperSelected();
        }
        const OutputControls& shown = dialog.Controls();
        EXPECT_EQ(shown.paperRow, c.row);
        EXPECT_EQ(shown.widthText, c.width);
        EXPECT_EQ(shown.heightText, c.height);
        EXPECT_EQ(shown.magnificationText, c.magnification);
        EXPECT_EQ(shown.magnificationEnabled, c.magnificationEnabled);
        EXPECT_EQ(shown.paperComboEnabled, c.sizeMode == 1);
    }
}

// A mode of 1 makes the next paint return true once and falls back to 0, so a repaint does not
// pass through again. That path leaves previewRequested at 0; only the button sets it.
TEST(OutputDialogModel, ThePreviewPassesThroughAtTheFirstPaintAndThePreviewButtonEndsTheDialog) {
    PrintOptionsDialogModel dialog(A3);
    EXPECT_FALSE(dialog.OnPaint());
    dialog.mode = 1;
    EXPECT_TRUE(dialog.OnPaint());
    EXPECT_EQ(dialog.mode, 0);
    EXPECT_FALSE(dialog.OnPaint());
    EXPECT_EQ(dialog.previewRequested, 0);
    EXPECT_TRUE(dialog.OnPreview());
    EXPECT_EQ(dialog.previewRequested, 1);
}

// Row 4 would normally replace the stored 42 by the fit of 70.7. The flag suppresses this for one
// opening. It is global, so the opening has to clear it, or the next dialog would skip its fit
// too.
TEST(OutputDialogModel, AStartFromThePreviewShowsTheMagnificationOnceAndClearsTheFlag) {
    PrintFromPreview() = 1;
    PrintOptionsDialogModel dialog(A3);
    dialog.Settings().selectSize = 1;
    dialog.Settings().paperNo = 4;
    dialog.Settings().magnification = 42;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Controls().magnificationText, "42.0");
    EXPECT_EQ(PrintFromPreview(), 0);
}

// A negative width makes AcceptValues return false, and the same dialog accepts once the text is
// corrected. TakeOutputPath keeps the whole path and cuts the folder at the last slash, without
// the slash, overwriting the "/old" passed in.
TEST(OutputDialogModel, ThePdfDialogRefusesNegativeWidthsAndRemembersTheChosenFolder) {
    PdfSaveDialogModel dialog(A3);
    dialog.OnInitDialog();
    dialog.Controls().widths[5] = "-0.1";
    EXPECT_FALSE(dialog.AcceptValues());
    dialog.Controls().widths[5] = "0.3";
    dialog.Controls().pens[5] = 9;
    EXPECT_TRUE(dialog.AcceptValues());
    std::string folder = "/old";
    dialog.TakeOutputPath("/home/u/plans/out.pdf", folder);
    EXPECT_EQ(folder, "/home/u/plans");
    EXPECT_EQ(dialog.outputPath, "/home/u/plans/out.pdf");
    EXPECT_EQ(dialog.Settings().penno[5], 9);
    EXPECT_EQ(dialog.Settings().width[5], 0.3);
}

} // namespace
} // namespace print
