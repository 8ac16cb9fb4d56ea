#pragma once
// The print dialog (205 "印刷"). It shows the printer, OK, Cancel, the printer set-up button and
// "ﾌﾟﾚﾋﾞｭｰ"; its other controls are created hidden and still exchange their values and run
// their handlers, so that a print stores what they hold. The preview command passes through the
// dialog at its first paint.

#include <functional>

#include "print/ui/output_dialog.h"

class QLabel;

namespace print {

inline constexpr int PrintDialogTemplate = 205;
inline constexpr int PrinterTextId = 208;
inline constexpr int PrinterSetupButton = 225;
inline constexpr int PreviewButton = 1130;
inline constexpr int OffsetXId = 212;
inline constexpr int OffsetYId = 213;
inline constexpr int CopiesId = 2245;
inline constexpr int DivisionCheck = 302;
inline constexpr int RotateCheck = 1093;
inline constexpr int PaperSetCheck = 1131;
inline constexpr int PenSortCheck = 1092;

class CPrintOptionsDialog final : public OutputDialog {
    Q_OBJECT
public:
    CPrintOptionsDialog(PrintOptionsDialogModel& model, QWidget* parent = nullptr);

    // The printer set-up (225): runs the printer selection and gives the new printer text, or
    // nothing when it was cancelled. Without one the button is disabled.
    using PrinterSetup = std::function<std::optional<std::string>()>;
    void SetPrinterSetup(PrinterSetup setup);
    // Shows the controls the main program's template keeps hidden (the viewer's shows them all).
    void ShowAllControls();

    void OnPreview();
    void accept() override;

protected:
    void InitModel() override { m_model.OnInitDialog(); }
    void paintEvent(QPaintEvent* event) override;
    void ShowExtraControls() override;
    void CollectExtraControls() override;

private:
    QWidget* BuildHiddenControls();
    void OnPrinterSetup();

    PrintOptionsDialogModel& m_model;
    PrinterSetup m_setup;
    QLabel* m_printer = nullptr;
    QWidget* m_hidden = nullptr;
};

} // namespace print
