#pragma once
// The logic of the print dialog (205) and the save-as-PDF dialog (730): the values each dialog
// holds, what its controls show, and the handlers of the controls, without widgets. Both
// dialogs share the paper size controls (the paper combo box, the size and magnification edits,
// the three size radios), the colour radios and the twelve pen rows; the print dialog adds the
// offset, copies, Division, Rotate, PaperSet and PenSort controls, which its template creates
// hidden but which still exchange their values and run their handlers.
//
// A widget mirrors Controls(): it shows them after every handler and writes the user's input
// back before one runs. Handlers that end the dialog return true.

#include <array>
#include <cstdint>
#include <string>

#include "print/print_preset.h"
#include "print/print_settings.h"

namespace print {

inline constexpr int OutputPenCount = 12;

// What the controls show and whether they take input.
struct OutputControls {
    int paperRow = 0;                 // selection of combo 601
    std::string widthText;            // 209
    std::string heightText;           // 211
    std::string magnificationText;    // 1022
    std::string offsetXText;          // 212
    std::string offsetYText;          // 213
    std::string copiesText;           // 2245
    bool sizeEnabled = true;          // 209, 1094, 211, 1098
    bool magnificationEnabled = true; // 1022, 1096
    bool paperComboEnabled = true;    // 601
    bool paperSetEnabled = true;      // 1131
    bool offsetEnabled = true;        // 212, 1095, 213, 1099
    int sizeMode = 0;                 // radios 2108 "原寸", 2109 "サイズ選択", 2110 "実寸"
    int colourIndex = 0;              // radios 303 "カラー", 304 "モノクロ"
    bool division = false;            // 302
    bool rotate = false;              // 1093
    bool paperSet = false;            // 1131
    bool penSort = false;             // 1092
    bool penCombosEnabled = true;
    std::array<int, OutputPenCount> pens{};         // combos 1141-1152
    std::array<bool, OutputPenCount> printed{};     // check boxes of the pens
    std::array<std::string, OutputPenCount> widths; // width edits of the pens
};

// The drawing's paper as the dialogs measure against it.
struct DrawingPaper {
    double width = 0; // mm
    double height = 0;
    double scaleFactor = 1;
};

class OutputDialogModel {
public:
    explicit OutputDialogModel(const DrawingPaper& paper) : m_paper(paper) {}
    virtual ~OutputDialogModel() = default;

    // The values the dialog holds.
    PrintSettings& Settings() { return m_settings; }
    const PrintSettings& Settings() const { return m_settings; }
    std::array<int, OutputPenCount>& PenChecks() { return m_penChecks; }
    OutputControls& Controls() { return m_controls; }
    const OutputControls& Controls() const { return m_controls; }

    // The data exchange: values to controls, or (save) controls to values.
    virtual void UpdateData(bool save);
    // The pen numbers from the pen combo boxes.
    void ReadPenCombos();

    void OnPaperSelected();
    void OnFullSize();
    void OnActualSize();
    void OnChosenSize();
    void OnColour() { m_controls.penCombosEnabled = true; }
    void OnMonochrome() { m_controls.penCombosEnabled = false; }
    // The preset the user took in the preset dialog.
    virtual void ApplyPreset(const PrintPreset& preset);

    // 100 x the smaller ratio of the row's size to the drawing's paper.
    double FittingMagnification(int row) const;

protected:
    // The shared first part of the dialogs' initialisation, up to the size radios.
    void InitPaperControls();
    void ShowPaperSize(double width, double height);
    // The viewer's size selection: the drawing paper's row and its fitting magnification.
    void ShowDrawingPaperRow();
    // The pen combo boxes as the colour radios ask.
    void ShowColourMode();
    // The shared part of "初期化(&N)": full paper, monochrome, widths 0, every pen printed with
    // its own pen number.
    void ResetPenControls();
    // "サイズ選択(&Y)" looks the drawing's paper up in the table instead of taking the stored row.
    virtual bool LooksUpDrawingPaper() const { return false; }
    virtual bool HasPaperSet() const { return false; }

    DrawingPaper m_paper;
    PrintSettings m_settings;
    std::array<int, OutputPenCount> m_penChecks{};
    OutputControls m_controls;
};

// Dialog 205 "印刷".
class PrintOptionsDialogModel final : public OutputDialogModel {
public:
    using OutputDialogModel::OutputDialogModel;

    int copies = 1;
    std::string printerText;
    // The viewer's rules. "サイズ選択(&Y)" selects the row of the drawing's paper ("Free" when
    // none matches) with its fitting magnification, "100.0" on "Free". "初期化(&N)": the pen
    // checks go back to what they showed when the dialog opened, "ペン番号順(&E)" is ticked and
    // automatic paper is left as it is.
    bool viewerRules = false;
    int mode = 0;             // 1: the preview command, which passes through at the first paint
    int previewRequested = 0; // set by "ﾌﾟﾚﾋﾞｭｰ"

    void OnInitDialog();
    void OnDivisionClicked() { m_controls.offsetEnabled = !m_controls.division; }
    void OnInitializeSettings();
    bool OnPreview();
    bool OnPaint();
    bool OnOK();
    void ApplyPreset(const PrintPreset& preset) override;
    void UpdateData(bool save) override;

protected:
    bool HasPaperSet() const override { return true; }
    bool LooksUpDrawingPaper() const override { return viewerRules; }

private:
    std::array<int, OutputPenCount> m_openingChecks{};
};

// The index of the last preset the print dialog used, kept across dialogs.
int& PrintDialogPresetIndex();

// Dialog 730 "ＰＤＦで保存".
class PdfSaveDialogModel final : public OutputDialogModel {
public:
    using OutputDialogModel::OutputDialogModel;

    std::string outputPath;

    void OnInitDialog();
    void OnInitializeSettings();
    // Takes the controls; false (the dialog stays) for a negative width.
    bool AcceptValues();
    // The chosen file: the output path, and its folder becomes the remembered PDF folder.
    void TakeOutputPath(const std::string& path, std::string& pdfSaveFolder);
};

// The index of the last preset the save-as-PDF dialog used, kept apart from the print dialog's.
int& PdfDialogPresetIndex();

} // namespace print
