/*
 * Moves values between m_settings and m_controls and recomputes the paper, size and magnification
 * controls when a handler runs. The paper, colour and reset handlers change only the controls;
 * UpdateData(true) stores them, apart from the pen numbers, which ReadPenCombos stores. Each size
 * handler returns at once unless its own mode is selected, so opening a dialog can call all three
 * in a row. They go through OnPaperSelected, which overwrites size and magnification on a table
 * row and leaves them on the free row, so it matters what is set before and what after that call.
 */
#include "print/output_dialog_model.h"

#include <algorithm>

#include "platform/number_text.h"
#include "platform/text_to_number.h"
#include "print/print_state.h"
#include "print/width_text.h"

namespace print {

namespace {

std::string OneDecimal(double value) {
    return platform::FormatRealFixed(value, 1);
}

std::string ValueText(double value) {
    return platform::FormatRealShortest(value);
}

int ValidRow(int row) {
    return row >= 0 && row < PaperSizeCount ? row : 0;
}

} // namespace

int& PrintDialogPresetIndex() {
    static int index = -1;
    return index;
}

int& PdfDialogPresetIndex() {
    static int index = -1;
    return index;
}

void OutputDialogModel::UpdateData(bool save) {
    OutputControls& c = m_controls;
    PrintSettings& s = m_settings;
    if (!save) {
        c.widthText = ValueText(s.sizeWidth);
        c.heightText = ValueText(s.sizeHeight);
        c.magnificationText = ValueText(s.magnification);
        c.paperRow = ValidRow(s.paperNo);
        // A stored 7 becomes 2, so one of the three size handlers applies whatever the settings
        // held.
        c.sizeMode = std::clamp<int>(s.selectSize, 0, 2);
        c.colourIndex = s.monochrome != 0 ? 1 : 0;
        for (size_t n = 0; n < OutputPenCount; ++n) {
            c.widths[n] = ValueText(s.width[n]);
            c.printed[n] = m_penChecks[n] != 0;
        }
        return;
    }
    // The texts are read as shown, so a magnification of 49.94 that a handler displayed as "49.9"
    // is stored as 49.9; a text without a number is stored as 0.
    s.sizeWidth = platform::TextToReal(c.widthText);
    s.sizeHeight = platform::TextToReal(c.heightText);
    s.magnification = platform::TextToReal(c.magnificationText);
    s.paperNo = static_cast<int16_t>(ValidRow(c.paperRow));
    s.selectSize = static_cast<int16_t>(c.sizeMode);
    s.monochrome = c.colourIndex != 0 ? 1 : 0;
    for (size_t n = 0; n < OutputPenCount; ++n) {
        s.width[n] = platform::TextToReal(c.widths[n]);
        m_penChecks[n] = c.printed[n] ? 1 : 0;
    }
}

void OutputDialogModel::ReadPenCombos() {
    for (size_t n = 0; n < OutputPenCount; ++n) {
        m_settings.penno[n] = static_cast<int16_t>(m_controls.pens[n]);
    }
}

double OutputDialogModel::FittingMagnification(int row) const {
    const PaperSize& paper = PaperSizeTable()[static_cast<size_t>(ValidRow(row))];
    // Written as a negated comparison so that NaN is caught along with zero and negative sizes,
    // before the division.
    if (!(m_paper.width > 0) || !(m_paper.height > 0)) {
        return 100.0;
    }
    // An 841 x 594 drawing on a 420 x 297 row has the ratios 0.4994 and 0.5; the smaller one gives
    // 49.94, at which both sides fit.
    return 100.0 * std::min(paper.width / m_paper.width, paper.height / m_paper.height);
}

// The size is always taken from the table or from the drawing, never typed.
void OutputDialogModel::OnPaperSelected() {
    const int row = m_controls.paperRow;
    if (row != FreePaperRow && row >= 0 && row < PaperSizeCount) {
        const PaperSize& paper = PaperSizeTable()[static_cast<size_t>(row)];
        m_controls.widthText = OneDecimal(paper.width);
        m_controls.heightText = OneDecimal(paper.height);
        m_controls.magnificationText = OneDecimal(FittingMagnification(row));
    }
    m_controls.sizeEnabled = false;
}

void OutputDialogModel::ShowPaperSize(double width, double height) {
    m_controls.widthText = OneDecimal(width);
    m_controls.heightText = OneDecimal(height);
}

void OutputDialogModel::OnFullSize() {
    if (m_controls.sizeMode != 0) {
        return;
    }
    m_controls.paperRow = FindPaperRow(m_paper.width, m_paper.height);
    ShowPaperSize(m_paper.width, m_paper.height);
    m_controls.magnificationEnabled = false;
    m_controls.magnificationText = "100.0";
    m_controls.paperComboEnabled = false;
    m_controls.paperSetEnabled = HasPaperSet();
    // On a table row this replaces the drawing's size and the "100.0" above with the row's size
    // and fitting value; on the free row they stay.
    OnPaperSelected();
}

void OutputDialogModel::OnActualSize() {
    if (m_controls.sizeMode != 2) {
        return;
    }
    const double width = m_paper.width * m_paper.scaleFactor;
    const double height = m_paper.height * m_paper.scaleFactor;
    m_controls.paperRow = FindPaperRow(width, height);
    ShowPaperSize(width, height);
    m_controls.magnificationEnabled = false;
    m_controls.paperComboEnabled = false;
    m_controls.paperSetEnabled = false;
    OnPaperSelected();
    // Set after OnPaperSelected, which on a table row shows the fit against the unscaled paper:
    // about 200 for a scale factor of 2.
    m_controls.magnificationText = "100.0";
}

// Only the free row keeps the dialog's own magnification: for the others the second
// OnPaperSelected shows the fitting value again.
void OutputDialogModel::OnChosenSize() {
    if (m_controls.sizeMode != 1) {
        return;
    }
    if (LooksUpDrawingPaper()) {
        ShowDrawingPaperRow();
        return;
    }
    // The stored row counts, not the one on show, so a row picked since the last save is dropped
    // when this mode is chosen again.
    m_controls.paperRow = ValidRow(m_settings.paperNo);
    ShowPaperSize(m_paper.width, m_paper.height);
    m_controls.magnificationEnabled = true;
    m_controls.paperSetEnabled = HasPaperSet();
    const double computed =
        m_controls.paperRow == FreePaperRow ? 100.0 : FittingMagnification(m_controls.paperRow);
    OnPaperSelected();
    const double own = m_settings.magnification;
    m_controls.magnificationText = OneDecimal(own != computed ? own : computed);
    m_controls.paperComboEnabled = true;
    OnPaperSelected();
}

void OutputDialogModel::ShowDrawingPaperRow() {
    const int row = FindPaperRow(m_paper.width, m_paper.height);
    m_controls.paperRow = row;
    ShowPaperSize(m_paper.width, m_paper.height);
    m_controls.magnificationEnabled = true;
    m_controls.paperSetEnabled = HasPaperSet();
    m_controls.paperComboEnabled = true;
    // OnPaperSelected works out the same value again for a table row, so this matters for the free
    // row, which keeps "100.0".
    m_controls.magnificationText =
        OneDecimal(row == FreePaperRow ? 100.0 : FittingMagnification(row));
    OnPaperSelected();
}

void OutputDialogModel::ApplyPreset(const PrintPreset& preset) {
    for (size_t n = 0; n < OutputPenCount; ++n) {
        m_controls.pens[n] = preset.penno[n];
        m_controls.printed[n] = preset.chkPen[n] != 0;
        m_controls.widths[n] = FormatRealKeepOneDecimal(preset.width[n]);
    }
    m_controls.colourIndex = preset.colourIndex == 1 ? 1 : 0;
    // Needs the new colourIndex, since it enables or disables the pen combo boxes from it.
    ShowColourMode();
}

void OutputDialogModel::ShowColourMode() {
    if (m_controls.colourIndex == 1) {
        OnMonochrome();
    } else {
        OnColour();
    }
}

void OutputDialogModel::InitPaperControls() {
    for (size_t n = 0; n < OutputPenCount; ++n) {
        m_controls.pens[n] = m_settings.penno[n];
    }
    // Sets sizeMode, which decides the one size handler below that takes effect; the pens are
    // loaded above because UpdateData leaves them out.
    UpdateData(false);
    m_controls.paperRow = ValidRow(m_settings.paperNo);
    OnPaperSelected();
    OnFullSize();
    OnActualSize();
    OnChosenSize();
}

void OutputDialogModel::ResetPenControls() {
    // Callers follow this with OnMonochrome and OnFullSize, as only the selections change here and
    // not the controls that depend on them.
    m_controls.sizeMode = 0;
    m_controls.colourIndex = 1;
    for (size_t n = 0; n < OutputPenCount; ++n) {
        m_controls.widths[n] = "0";
        m_controls.printed[n] = true;
        m_controls.pens[n] = static_cast<int>(n + 1);
    }
}

void PrintOptionsDialogModel::UpdateData(bool save) {
    OutputDialogModel::UpdateData(save);
    OutputControls& c = m_controls;
    PrintSettings& s = m_settings;
    if (!save) {
        c.offsetXText = ValueText(s.offsetX);
        c.offsetYText = ValueText(s.offsetY);
        c.copiesText = std::to_string(copies);
        c.division = s.division != 0;
        c.rotate = s.rotate != 0;
        c.paperSet = s.paperSet != 0;
        c.penSort = s.penSort != 0;
        return;
    }
    s.offsetX = platform::TextToReal(c.offsetXText);
    s.offsetY = platform::TextToReal(c.offsetYText);
    copies = platform::TextToInt(c.copiesText);
    s.division = c.division ? 1 : 0;
    s.rotate = c.rotate ? 1 : 0;
    s.paperSet = c.paperSet ? 1 : 0;
    s.penSort = c.penSort ? 1 : 0;
}

void PrintOptionsDialogModel::OnInitDialog() {
    // Taken before the user can change anything; PenChecks must be filled by then for the viewer's
    // reset to restore them.
    m_openingChecks = m_penChecks;
    InitPaperControls();
    OnDivisionClicked();
    // InitPaperControls may have just shown the fitting value for a table row; coming from the
    // preview, a stored 75 is shown as "75.0" instead. The flag is then cleared so that it serves
    // one opening.
    if (PrintFromPreview() != 0 && m_controls.sizeMode == 1 && m_settings.magnification > 0) {
        m_controls.magnificationText = OneDecimal(m_settings.magnification);
    }
    PrintFromPreview() = 0;
    ShowColourMode();
}

void PrintOptionsDialogModel::OnInitializeSettings() {
    ResetPenControls();
    m_controls.division = false;
    m_controls.penSort = viewerRules;
    m_controls.rotate = false;
    if (viewerRules) {
        for (size_t n = 0; n < OutputPenCount; ++n) {
            // Must follow ResetPenControls, which ticks every pen.
            m_controls.printed[n] = m_openingChecks[n] != 0;
        }
    } else {
        m_controls.paperSet = true;
    }
    m_controls.copiesText = "1";
    m_controls.offsetXText = "0";
    m_controls.offsetYText = "0";
    OnMonochrome();
    OnPaperSelected();
    OnFullSize();
    OnDivisionClicked();
}

bool PrintOptionsDialogModel::OnPreview() {
    previewRequested = 1;
    UpdateData(true);
    ReadPenCombos();
    return true;
}

bool PrintOptionsDialogModel::OnPaint() {
    if (mode != 1) {
        return false;
    }
    // Cleared so that a later paint does not end the dialog again.
    mode = 0;
    UpdateData(true);
    return true;
}

bool PrintOptionsDialogModel::OnOK() {
    ReadPenCombos();
    UpdateData(true);
    return true;
}

void PrintOptionsDialogModel::ApplyPreset(const PrintPreset& preset) {
    m_controls.penSort = preset.penByPen != 0;
    OutputDialogModel::ApplyPreset(preset);
}

void PdfSaveDialogModel::OnInitDialog() {
    InitPaperControls();
    PrintFromPreview() = 0;
    ShowColourMode();
}

void PdfSaveDialogModel::OnInitializeSettings() {
    ResetPenControls();
    OnMonochrome();
    OnPaperSelected();
    OnFullSize();
}

bool PdfSaveDialogModel::AcceptValues() {
    // The controls are stored before the check, so the settings hold the negative width even when
    // false is returned.
    UpdateData(true);
    return std::none_of(m_settings.width.begin(), m_settings.width.end(),
                        [](double width) { return width < 0; });
}

void PdfSaveDialogModel::TakeOutputPath(const std::string& path, std::string& pdfSaveFolder) {
    outputPath = path;
    const size_t slash = path.rfind('/');
    // "/a/b.pdf" gives "/a" and "b.pdf" gives an empty folder; "/b.pdf" would also come out empty,
    // so the root is put back below.
    pdfSaveFolder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (pdfSaveFolder.empty() && slash == 0) {
        pdfSaveFolder = "/";
    }
    ReadPenCombos();
}

} // namespace print
