#pragma once
// The viewer's print command in the running program: the print dialog of the main program, the
// printer of the program's selection with the drawing's paper set on a copy of its mode (the
// program's own mode stays), the progress dialog with its cancel button, the job's messages and
// the print preview drawn by the viewer's page renderer. The preview shows no wait cursor and
// asks nothing however many pages it counts.

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "print/print_preview.h"
#include "print/printer_selection.h"
#include "viewer/viewer_print.h"

class QWidget;

namespace print {
class PrintProgressDialog;
}

namespace viewer {

struct ViewerPrintParts {
    QWidget* window = nullptr;
    std::function<std::string()> documentPath;
    // A message box with the caption.
    std::function<void(std::string_view text, std::string_view caption)> showMessage;
    // The preview's print button: the print command again, once the preview has closed.
    std::function<void()> printAgain;
    // The bars the preview hides while it is open, and shows again as they were.
    std::function<void()> hideBars;
    std::function<void()> showBars;
    // The preview in place of the projection windows; null ends it.
    std::function<void(QWidget* preview)> showPreview;
};

class ViewerPrintWindows final : public ViewerPrintHost, public print::PreviewPagesHost {
public:
    explicit ViewerPrintWindows(ViewerPrintParts parts);
    ~ViewerPrintWindows() override;

    // print::PrintJobHost.
    std::unique_ptr<print::PrinterDevice> CreatePrinter() override;
    void StartPreview() override;
    // Ends a preview that is shown (its close button, Esc, its print button, the program's end).
    void EndPreview();
    bool OpenProgress(std::string_view fileName) override;
    void ShowProgress(int percent) override;
    bool PumpMessages() override;
    void CloseProgress() override;
    void ShowJobError(int code, std::string_view caption) override;

    // ViewerPrintHost.
    std::string PrinterText() override;
    int PrintCopies() override;
    void SetPrintCopies(int copies) override;
    bool RunPrintDialog(print::PrintOptionsDialogModel& dialog) override;
    std::string DocumentPath() override;

    // print::PreviewPagesHost.
    void ShowWaitCursor() override {}
    void RestoreCursor() override {}
    bool ContinuePastHundredPages() override { return true; }

private:
    ViewerPrintParts m_parts;
    std::unique_ptr<print::PrintProgressDialog> m_progress;
    // The preview borrows a copy of the selection, so the program's printer mode stays.
    print::PrinterSelection m_previewSelection;
    bool m_previewShown = false;
};

} // namespace viewer
