#include "shell/ui/print_windows.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "engine/display/ui/drawing_view_widget.h"
#include "engine/input/busy_dialogs.h"
#include "engine/model/document_context.h"
#include "engine/settings/shell_settings.h"
#include "print/ui/pdf_save_dialog.h"
#include "print/ui/print_options_dialog.h"
#include "print/ui/print_preview_view.h"
#include "print/ui/print_progress_dialog.h"
#include "print/ui/qt_printers.h"
#include "shell/shell_document.h"
#include "shell/ui/command_router.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "shell/ui/prompt_bar_widget.h"
#include "shell/ui/tool_bar_windows.h"

namespace shell {

namespace {

constexpr std::chrono::milliseconds PumpInterval{40};
constexpr char PromptBarShownProperty[] = "promptBarShownBeforePreview";

PromptBarWidget* PromptBarOf(QWidget* mainWindow) {
    auto* window = dynamic_cast<MainWindow*>(mainWindow);
    return window != nullptr ? window->PromptBar() : nullptr;
}

} // namespace

// The prompt bar is shown again only when it was shown before: the user may have turned it off.
void HideAuxiliaryWindow(QWidget* mainWindow) {
    if (PromptBarWidget* bar = PromptBarOf(mainWindow)) {
        bar->setProperty(PromptBarShownProperty, bar->isVisible());
        bar->hide();
    }
}

void ShowAuxiliaryWindow(QWidget* mainWindow) {
    if (PromptBarWidget* bar = PromptBarOf(mainWindow)) {
        bar->setVisible(bar->property(PromptBarShownProperty).toBool());
    }
}

PrintWindows::PrintWindows(PrintParts parts) : m_parts(std::move(parts)) {
    input::CommandDispatcher& dispatcher = m_parts.router.Dispatcher();
    dispatcher.Tables().Bind(input::PrintCommandId,
                             [this] { return print::PrintCommand(*this, 0); });
    dispatcher.Tables().Bind(input::PrintPreviewCommandId,
                             [this] { return print::PrintCommand(*this, 1); });
    dispatcher.BindImmediate(input::SaveAsPdfCommandId,
                             [this] { return print::SaveAsPdfCommand(*this); });
}

PrintWindows::~PrintWindows() = default;

Document* PrintWindows::CurrentDocument() {
    auto* widget = dynamic_cast<display::DrawingViewWidget*>(m_parts.router.ActiveView());
    return widget != nullptr ? DocumentOfView(*widget) : nullptr;
}

// The progress dialog stands for the disabled main window: while it is shown no other window of
// the program takes input.
bool PrintWindows::OpenProgress(std::string_view fileName) {
    m_progress = std::make_unique<print::PrintProgressDialog>(fileName, m_parts.window);
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->show();
    QCoreApplication::processEvents();
    return true;
}

void PrintWindows::ShowProgress(int percent) {
    if (m_progress) {
        m_progress->SetPercent(percent);
    }
}

// The renderer asks between any two elements; letting the messages run a few times a second
// keeps the windows alive without costing a large drawing its speed. Whatever runs meanwhile may
// switch documents: the job's drawing context is put back after.
bool PrintWindows::PumpMessages() {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPump >= PumpInterval) {
        m_lastPump = now;
        m_parts.busy.YieldToMessagesKeepView(m_parts.router.ActiveView());
    }
    return m_progress && m_progress->Cancelled();
}

void PrintWindows::CloseProgress() {
    m_progress.reset();
}

// The box is captioned with the document's file name, so that it says which print failed.
void PrintWindows::ShowJobError(int code, std::string_view caption) {
    m_parts.showMessage(std::string(print::PrintJobErrorText(code)), std::string(caption));
}

std::unique_ptr<print::PrinterDevice> PrintWindows::CreatePrinter() {
    std::unique_ptr<QPrinter> printer =
        print::SelectAppPrinter(print::GlobalPrinterSelection(), print::GlobalPrintState(),
                                print::GlobalPrintSettings().print, print::SystemPrinters());
    if (!printer) {
        if (!print::SystemPrinters().DefaultQueue()) {
            ShowMessage(print::NoPrinterSetUpText);
        }
        return nullptr;
    }
    return std::make_unique<print::QtPrinterDevice>(std::move(printer));
}

// The preview takes the place of the drawing windows until it ends: the prompt bar and the tool
// bars are hidden, the printer is lent to it and the menus rest, so nothing changes the drawing
// whose records its pages share. Its print button runs the print
// command once the preview has ended.
void PrintWindows::StartPreview() {
    auto* window = dynamic_cast<MainWindow*>(m_parts.window);
    if (window == nullptr || window->ToolBars()->Preview() != nullptr) {
        return;
    }
    HideAuxiliaryWindow(window);
    print::PreviewViewParts parts;
    parts.frozen = print::GlobalPrintState();
    parts.settings = print::GlobalPrintSettings().print;
    parts.printer = print::LendAppPrinter(print::SelectAppPrinter(
        print::GlobalPrinterSelection(), parts.frozen, parts.settings, print::SystemPrinters()));
    parts.host = this;
    CommandRouter& router = m_parts.router;
    parts.print = [&router, window] {
        QTimer::singleShot(0, window, [&router] { router.Dispatch(input::PrintCommandId); });
    };
    parts.ended = [this] { EndPreview(); };
    auto* preview = new print::CPrintPreviewView(std::move(parts));
    window->ToolBars()->ShowPreview(preview);
    preview->setFocus();
}

// What the view does when the framework's preview ends: the bars back, the printer taken back.
void PrintWindows::EndPreview() {
    auto* window = dynamic_cast<MainWindow*>(m_parts.window);
    if (window == nullptr || window->ToolBars()->Preview() == nullptr) {
        return;
    }
    window->ToolBars()->ShowPreview(nullptr);
    ShowAuxiliaryWindow(window);
    print::ReleaseAppPrinter();
    if (auto* view = dynamic_cast<QWidget*>(m_parts.router.ActiveView())) {
        view->setFocus();
    }
}

std::string PrintWindows::PrinterText() {
    return print::PrinterText(print::GlobalPrinterSelection());
}

int PrintWindows::PrintCopies() {
    return print::GetPrintCopies(print::GlobalPrinterSelection());
}

void PrintWindows::SetPrintCopies(int copies) {
    print::SetPrintCopies(print::GlobalPrinterSelection(),
                          static_cast<int16_t>(std::clamp(copies, 1, 9999)));
}

void PrintWindows::ShowWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void PrintWindows::RestoreCursor() {
    QApplication::restoreOverrideCursor();
}

bool PrintWindows::ContinuePastHundredPages() {
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        nullptr,
        QString::fromUtf8(print::PreviewQuestionCaption.data(),
                          static_cast<qsizetype>(print::PreviewQuestionCaption.size())),
        QString::fromUtf8(print::ManyPreviewPagesText.data(),
                          static_cast<qsizetype>(print::ManyPreviewPagesText.size())),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

bool PrintWindows::RunPrintDialog(print::PrintOptionsDialogModel& dialog) {
    model::KeptViewContext kept(m_parts.router.ActiveView());
    print::CPrintOptionsDialog window(dialog, m_parts.window);
    // The print's own settings (paper, offsets, pens, division, turn) are the user's to see.
    window.ShowAllControls();
    window.SetPrinterSetup([&window] {
        return print::RunPrinterSetup(print::GlobalPrinterSelection(), print::SystemPrinters(),
                                      &window);
    });
    return window.exec() == QDialog::Accepted;
}

bool PrintWindows::RunPdfDialog(print::PdfSaveDialogModel& dialog) {
    model::KeptViewContext kept(m_parts.router.ActiveView());
    print::CPdfSaveDialog window(dialog, m_parts.settings.directories.pdfSave, m_parts.window);
    return window.exec() == QDialog::Accepted;
}

std::string PrintWindows::DocumentPath() {
    const Document* document = CurrentDocument();
    return document != nullptr ? document->Path().string() : std::string();
}

print::PrintConditions PrintWindows::Conditions() {
    const settings::ShellSettings& settings = m_parts.settings;
    return {settings.condition.fastDraw != 0, static_cast<int16_t>(settings.condition.stFont),
            settings.fontSpace};
}

std::string PrintWindows::DataFolder() {
    return m_parts.settings.dataFolder.string();
}

void PrintWindows::ShowMessage(std::string_view text) {
    m_parts.showMessage(std::string(text), {});
}

} // namespace shell
