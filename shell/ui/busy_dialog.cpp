/*
 * Shows a cancellable window during a long operation on the GUI thread and lets the operation ask
 * whether to go on. QtBusyDialogs opens the window, disables the main window and pumps events,
 * through which a Cancel click arrives. The window itself only emits Cancelled; the owner then
 * records the cancel in m_state and closes the window. That record outlives the window, so the
 * operation still learns of the cancel from its next pump and must finish with EndBusyDialog.
 */
#include "shell/ui/busy_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "engine/input/progress_bar.h"
#include "engine/model/document_context.h"
#include "shell/ui/dialog_support.h"

namespace shell {
namespace {

QString FromUtf8(std::string_view text) {
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int BarWidth = 240;
constexpr int BarHeight = 22;

} // namespace

ProgressBarWidget::ProgressBarWidget(QWidget* parent) : QWidget(parent) {
    setFixedSize(BarWidth, BarHeight);
}

void ProgressBarWidget::SetPercent(int percent) {
    m_percent = percent;
    repaint();
}

void ProgressBarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1 to
    // keep the frame inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    // The inner area is 238 by 20 pixels. With a fill of 119, blue covers x 1 to 119 and white 120
    // to 238, with no gap or overlap.
    const int fill = input::ProgressFillWidth(m_percent, inner.width());
    const QRect blue(inner.left(), inner.top(), fill, inner.height());
    const QRect white(inner.left() + fill, inner.top(), inner.width() - fill, inner.height());
    painter.fillRect(blue, QColor(0, 0, 255));
    painter.fillRect(white, Qt::white);
    const QString text = QString::fromStdString(input::ProgressText(m_percent));
    painter.setPen(QColor(0, 0, 255));
    // The same text is drawn twice at the same place, each time clipped to one part, so a digit on
    // the border changes colour in the middle.
    painter.setClipRect(white);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.setPen(Qt::white);
    painter.setClipRect(blue);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, text);
}

BusyDialogWindow::BusyDialogWindow(input::BusyDialogKind kind)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    const input::BusyDialogTemplate look = input::BusyDialogTemplateOf(kind);
    setWindowTitle(FromUtf8(look.caption));
    // The window deletes itself after an accepted close; the owner holds it by QPointer and does
    // not delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_message = new QLabel(FromUtf8(look.message), this);
    layout->addWidget(m_message);
    if (look.progressBar) {
        m_bar = new ProgressBarWidget(this);
        layout->addWidget(m_bar, 0, Qt::AlignHCenter);
    }
    auto* cancel = new QPushButton(FromUtf8(input::BusyCancelButtonText), this);
    m_cancel = cancel;
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QPushButton::clicked, this, &BusyDialogWindow::reject);
    // Return, typed while a long read runs, must not cancel it: only a click, Space or Escape do.
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    adjustSize();
    // The Cancel button holds the place of OK: the dialog comes up with it under the cursor.
    PlaceDialog(this, 0, cancel);
    cancel->setFocus();
}

void BusyDialogWindow::SetMessage(const QString& text) {
    m_message->setText(text);
}

// Escape and the Cancel button both end here. QDialog::reject is not called, so the window stays
// up until its owner calls Dismiss.
void BusyDialogWindow::reject() {
    emit Cancelled();
}

void BusyDialogWindow::Dismiss() {
    // Set before close, so that closeEvent accepts and does not report a cancel.
    m_dismissed = true;
    close();
}

void BusyDialogWindow::closeEvent(QCloseEvent* event) {
    // A dialog refuses a close that its reject does not end; a close by the window manager is a
    // Cancel, which dismisses the dialog through its owner.
    if (!m_dismissed) {
        reject();
    }
    // Tested again, not joined to the first test by an else: reject runs the owner's handler
    // before it returns, and that handler may have called Dismiss.
    if (m_dismissed) {
        event->accept();
    } else {
        event->ignore();
    }
}

QtBusyDialogs::QtBusyDialogs(QWidget* mainWindow) : m_mainWindow(mainWindow) {}

QtBusyDialogs::~QtBusyDialogs() {
    // An open dialog would otherwise leave the main window disabled. After a cancel the handler
    // has already closed it.
    if (!m_state.Cancelled() && m_state.IsOpen()) {
        EndBusyDialog();
    }
}

void QtBusyDialogs::Open(input::BusyDialogKind kind) {
    Close(); // only one busy dialog: a second one replaces the first
    m_state.Open(kind);
    // Not a child of the main window, so that disabling the main window leaves Cancel working.
    m_window = new BusyDialogWindow(kind);
    // The cancel is recorded before the window goes, so BusyNotCancelled answers 0 from then on.
    QObject::connect(m_window, &BusyDialogWindow::Cancelled, m_window, [this] {
        m_state.Cancel();
        Close();
    });
    // Creates the native window now, as windowHandle is null before that and is needed ahead of
    // show.
    m_window->winId();
    if (m_mainWindow && m_mainWindow->windowHandle() != nullptr) {
        // Kept above the main window like a child window.
        m_window->windowHandle()->setTransientParent(m_mainWindow->windowHandle());
    }
    m_window->show();
    if (m_mainWindow) {
        m_mainWindow->setEnabled(false);
    }
}

void QtBusyDialogs::Close() {
    if (m_mainWindow) {
        // Enabled before the dialog goes away, because a disabled window could not take over the
        // activation.
        m_mainWindow->setEnabled(true);
    }
    if (BusyDialogWindow* window = m_window) {
        // The pointer is cleared and the signal disconnected before Dismiss, so a call that comes
        // in during the close finds no open window, and the old one can no longer cancel a later
        // operation.
        m_window = nullptr;
        QObject::disconnect(window, &BusyDialogWindow::Cancelled, nullptr, nullptr);
        window->Dismiss();
    }
}

void QtBusyDialogs::ShowBusyDialog() {
    Open(input::BusyDialogKind::Processing);
}

void QtBusyDialogs::ShowFileReadBusyDialog() {
    Open(input::BusyDialogKind::FileRead);
}

void QtBusyDialogs::ShowPlotterOutputDialog(std::string_view outputFileName) {
    Open(input::BusyDialogKind::PlotterOutput);
    m_window->SetMessage(FromUtf8(outputFileName));
}

// Changes the title bar, not the message label; does nothing once a cancel has closed the window.
void QtBusyDialogs::SetBusyDialogText(std::string_view text) {
    if (m_window) {
        m_window->setWindowTitle(FromUtf8(text));
    }
}

int QtBusyDialogs::EndBusyDialog() {
    if (m_state.Cancelled()) {
        return m_state.End();
    }
    Close();
    return m_state.End();
}

int QtBusyDialogs::BusyNotCancelled() const {
    return m_state.Cancelled() ? 0 : 1;
}

int QtBusyDialogs::Pump() {
    // After a cancel the main window is enabled again, so handling more events would let the user
    // start commands while the operation is still winding up.
    if (!m_state.Cancelled()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Read after the events, since one of them may have been the Cancel click.
    return BusyNotCancelled();
}

int QtBusyDialogs::YieldToMessages() {
    return Pump();
}

int QtBusyDialogs::YieldToMessagesKeepView(model::DrawingView* view) {
    // The guard lives until Pump has returned, so it spans the events handled there.
    model::KeptViewContext kept(view);
    return Pump();
}

int QtBusyDialogs::YieldToMessagesKeepDocument(model::DrawingDocument* document) {
    model::KeptDocumentContext kept(document);
    return Pump();
}

void QtBusyDialogs::DrawProgressBar(int64_t total, int64_t done) {
    // The window is null before opening and after a cancel, and the bar is null for a template
    // without one; progress reports are then dropped.
    if (m_window && m_window->ProgressBar()) {
        m_window->ProgressBar()->SetPercent(input::ProgressPercent(total, done));
    }
}

} // namespace shell
