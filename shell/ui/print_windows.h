#pragma once
// The print, preview and save-as-PDF commands in the running program: their host over the
// application's windows, documents and settings, and their routines bound to commands 1020 and
// 1036 (table B) and 1303 (immediate), which the dispatcher brackets.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "print/print_command.h"
#include "print/print_preview.h"

class QWidget;

namespace input {
class BusyDialogs;
}
namespace print {
class PrintProgressDialog;
}
namespace settings {
struct ShellSettings;
}

namespace shell {

class CommandRouter;
class Document;

// What the application lends the commands.
struct PrintParts {
    CommandRouter& router;
    QWidget* window;
    input::BusyDialogs& busy; // its message pump keeps the job's drawing context
    settings::ShellSettings& settings;
    // The caption empty: the program's own.
    std::function<void(const std::string& text, const std::string& caption)> showMessage;
};

// Hides the main window's prompt bar for a print preview / shows it again as it was.
void HideAuxiliaryWindow(QWidget* mainWindow);
void ShowAuxiliaryWindow(QWidget* mainWindow);

class PrintWindows final : public print::PrintCommandHost, public print::PreviewPagesHost {
public:
    // Binds commands 1020, 1036 and 1303 in the router's dispatcher.
    explicit PrintWindows(PrintParts parts);
    ~PrintWindows() override;

    // print::PrintJobHost. The printer is the program's printer selection; with no print queue
    // at all the print says so.
    std::unique_ptr<print::PrinterDevice> CreatePrinter() override;
    void StartPreview() override;
    // Ends a preview that is shown (its close button, Esc, its print button, the program's end).
    void EndPreview();
    bool OpenProgress(std::string_view fileName) override;
    void ShowProgress(int percent) override;
    bool PumpMessages() override;
    void CloseProgress() override;
    void ShowJobError(int code, std::string_view caption) override;

    // print::PrintCommandHost.
    std::string PrinterText() override;
    int PrintCopies() override;
    void SetPrintCopies(int copies) override;
    bool RunPrintDialog(print::PrintOptionsDialogModel& dialog) override;
    bool RunPdfDialog(print::PdfSaveDialogModel& dialog) override;
    std::string DocumentPath() override;
    print::PrintConditions Conditions() override;
    std::string DataFolder() override;
    void ShowMessage(std::string_view text) override;

    // print::PreviewPagesHost.
    void ShowWaitCursor() override;
    void RestoreCursor() override;
    bool ContinuePastHundredPages() override;

private:
    Document* CurrentDocument();

    PrintParts m_parts;
    std::unique_ptr<print::PrintProgressDialog> m_progress;
    std::chrono::steady_clock::time_point m_lastPump;
};

} // namespace shell
