#pragma once
// The print command (1020), the print-preview command (1036) and the save-as-PDF command
// (1303). Each freezes the active drawing, loads the print settings, runs its dialog, stores the
// settings and hands the frozen drawing to the print job. The command dispatcher brackets them
// (automatic backup, prompt bar, greyed print menu items, focus), so they do none of that here.

#include <optional>
#include <string>
#include <string_view>

#include "print/print_job.h"
#include "print/print_state.h"

namespace print {

class OutputDialogModel;
class PdfSaveDialogModel;
class PrintOptionsDialogModel;

inline constexpr int DialogOk = 1;
inline constexpr int DialogCancel = 2;

// "No file was written": a save as PDF of a drawing with nothing to print.
inline constexpr std::string_view NoPdfWrittenText =
    "出力する要素がないため、ファイルは作成されませんでした";

// What the commands need of the windows besides the job's own needs.
class PrintCommandHost : public PrintJobHost {
public:
    // "%s - %s": the selected printer's device and port names.
    virtual std::string PrinterText() = 0;
    virtual int PrintCopies() = 0;
    virtual void SetPrintCopies(int copies) = 0;
    // Runs the dialog on the model; true for OK.
    virtual bool RunPrintDialog(PrintOptionsDialogModel& dialog) = 0;
    virtual bool RunPdfDialog(PdfSaveDialogModel& dialog) = 0;
    // The path of the active document; empty for an untitled one.
    virtual std::string DocumentPath() = 0;
    virtual PrintConditions Conditions() = 0;
    // The folder of the PDF work files.
    virtual std::string DataFolder() = 0;
    virtual void ShowMessage(std::string_view text) = 0;
    void ShowJobWarning(std::string_view text) override { ShowMessage(text); }
};

// The dialog's values from the settings, its pen checks from bit 0 of the frozen pen flags.
void GiveDialogValues(OutputDialogModel& dialog, const PrintSettings& settings,
                      const PrintState& print);
// Bit 0 of every pen flag from the dialog's pen checks; the other bits stay.
void TakePenChecks(const OutputDialogModel& dialog, PrintState& print);

// mode 0 print, 1 preview. DialogOk or DialogCancel.
int PrintCommand(PrintCommandHost& host, int mode);
// DialogOk or DialogCancel; the print settings in force are the same afterwards.
int SaveAsPdfCommand(PrintCommandHost& host);

} // namespace print
