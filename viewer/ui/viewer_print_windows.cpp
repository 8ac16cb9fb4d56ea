/*
 * Carries out the print job's requests with real windows and printers: it selects the printer,
 * shows the progress and error messages, runs the print dialog and puts up the preview. What to
 * print comes from ViewerPrintState(), and the printer from print::GlobalPrinterSelection(). The
 * dialog and the copy count work on that global selection, while CreatePrinter and StartPreview
 * work on copies of it. StartPreview and EndPreview are a pair guarded by m_previewShown.
 */
#include "viewer/ui/viewer_print_windows.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QTimer>
#include <algorithm>

#include "engine/model/document_context.h"
#include "print/print_job.h"
#include "print/ui/print_options_dialog.h"
#include "print/ui/print_preview_view.h"
#include "print/ui/print_progress_dialog.h"
#include "print/ui/qt_printers.h"
#include "viewer/ui/pen_width_dialog.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {

ViewerPrintWindows::ViewerPrintWindows(ViewerPrintParts parts) : m_parts(std::move(parts)) {}

// Defined here because the header only declares PrintProgressDialog, and the unique_ptr needs the
// whole type to delete it.
ViewerPrintWindows::~ViewerPrintWindows() = default;

std::unique_ptr<print::PrinterDevice> ViewerPrintWindows::CreatePrinter() {
    print::PrinterSelection copy = print::GlobalPrinterSelection();
    std::unique_ptr<QPrinter> printer = print::SelectAppPrinter(
        copy, ViewerPrintState().frozen, ViewerPrintState().settings, print::SystemPrinters());
    // The message appears only when the system has no default queue; any other failure returns
    // null without one.
    if (!printer) {
        if (!print::SystemPrinters().DefaultQueue()) {
            m_parts.showMessage(print::NoPrinterSetUpText, {});
        }
        return nullptr;
    }
    // A print wider than high goes on the page turned to suit it, not off its side.
    const QRectF page = printer->pageLayout().paintRect(QPageLayout::Millimeter);
    // The page is the printable rectangle in millimetres, without the margins, in the orientation
    // the printer has now.
    if (PrintFitsTurnedPage(
            ViewerPrintedSize(ViewerPrintState().frozen, ViewerPrintState().settings), page.width(),
            page.height())) {
        // The turn is relative to that orientation: portrait becomes landscape, and anything else
        // becomes portrait.
        printer->setPageOrientation(printer->pageLayout().orientation() == QPageLayout::Portrait
                                        ? QPageLayout::Landscape
                                        : QPageLayout::Portrait);
    }
    return std::make_unique<print::QtPrinterDevice>(std::move(printer));
}

// The preview takes the place of the projection windows until it ends, on a copy of the
// selection lent as the application's printer.
void ViewerPrintWindows::StartPreview() {
    // A second start would put a new view over the first one and lend its printer again.
    if (m_previewShown) {
        return;
    }
    m_previewSelection = print::GlobalPrinterSelection();
    print::PreviewViewParts parts;
    parts.frozen = ViewerPrintState().frozen;
    parts.settings = ViewerPrintState().settings;
    parts.printer = print::LendAppPrinter(print::SelectAppPrinter(
        m_previewSelection, parts.frozen, parts.settings, print::SystemPrinters()));
    parts.host = this;
    parts.renderer = RenderViewerPage;
    QWidget* window = m_parts.window;
    std::function<void()> again = m_parts.printAgain;
    // The zero timer runs the command from the event loop, after the click's handler has returned.
    // It holds copies of window and again instead of this, and is dropped if the window is gone by
    // then.
    parts.print = [window, again] { QTimer::singleShot(0, window, again); };
    // This one holds this, so the object must outlive the preview.
    parts.ended = [this] { EndPreview(); };
    m_parts.hideBars();
    auto* preview = new print::CPrintPreviewView(std::move(parts));
    // Set before the view is shown, so an end that comes from within showPreview is still carried
    // out.
    m_previewShown = true;
    m_parts.showPreview(preview);
    // The keys go to the preview from the start, Esc among them.
    preview->setFocus();
}

void ViewerPrintWindows::EndPreview() {
    if (!m_previewShown) {
        return;
    }
    // Cleared first: if taking the view down calls ended again, the second call returns at once.
    m_previewShown = false;
    m_parts.showPreview(nullptr);
    m_parts.showBars();
    // Last, once showPreview(nullptr) has ended the view that was lent the printer.
    print::ReleaseAppPrinter();
}

// The progress dialog stands for the disabled main window.
bool ViewerPrintWindows::OpenProgress(std::string_view fileName) {
    m_progress = std::make_unique<print::PrintProgressDialog>(fileName, m_parts.window);
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->show();
    // Lets the dialog paint before the job takes over the thread.
    QCoreApplication::processEvents();
    return true;
}

void ViewerPrintWindows::ShowProgress(int percent) {
    if (m_progress) {
        m_progress->SetPercent(percent);
    }
}

// Asked once a page: the page renderer loads its view's context itself, so whatever the other
// windows do meanwhile does not reach the job.
bool ViewerPrintWindows::PumpMessages() {
    // Waiting events go first, so a click on cancel counts in this very answer. Without a progress
    // dialog the answer is false and the job goes on.
    QCoreApplication::processEvents();
    return m_progress && m_progress->Cancelled();
}

void ViewerPrintWindows::CloseProgress() {
    m_progress.reset();
}

void ViewerPrintWindows::ShowJobError(int code, std::string_view caption) {
    m_parts.showMessage(print::PrintJobErrorText(code), caption);
}

std::string ViewerPrintWindows::PrinterText() {
    return print::PrinterText(print::GlobalPrinterSelection());
}

int ViewerPrintWindows::PrintCopies() {
    return print::GetPrintCopies(print::GlobalPrinterSelection());
}

void ViewerPrintWindows::SetPrintCopies(int copies) {
    // The clamp also keeps the narrowing in range: 0 becomes 1 and 70000 becomes 9999, where a
    // bare cast to 16 bits would give 4464.
    print::SetPrintCopies(print::GlobalPrinterSelection(),
                          static_cast<int16_t>(std::clamp(copies, 1, 9999)));
}

bool ViewerPrintWindows::RunPrintDialog(print::PrintOptionsDialogModel& dialog) {
    // Declared before the dialog, so it is destroyed after it.
    model::KeptViewContext kept(ViewerPrintState().view);
    print::CPrintOptionsDialog window(dialog, m_parts.window);
    window.ShowAllControls();
    // Each row shows the colour its pen prints in, as the pen-width dialog shows its pens.
    window.ShowPenSwatches(
        [](int pen, QWidget* parent) { return new PenColorButton(pen, ViewerPenColor, parent); });
    // Setup changes the global selection itself, so the next CreatePrinter copies the new choice.
    window.SetPrinterSetup([&window] {
        return print::RunPrinterSetup(print::GlobalPrinterSelection(), print::SystemPrinters(),
                                      &window);
    });
    return window.exec() == QDialog::Accepted;
}

std::string ViewerPrintWindows::DocumentPath() {
    return m_parts.documentPath();
}

} // namespace viewer
