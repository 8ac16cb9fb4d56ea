/*
 * Shows the job's pages in a dialog around Qt's preview widget. The printer is made from the
 * selection first and handed to that widget; when the widget emits paintRequested, PaintPages
 * prepares the pages afresh and paints them onto the printer it is given. The buttons drive the
 * widget's own page and zoom functions. Closing runs through done, which tells the program once,
 * and printing closes the dialog before it calls the print command.
 */
#include "print/ui/print_preview_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/painter_device.h"
#include "print/print_state.h"
#include "print/ui/qt_printers.h"

namespace print {

// m_pages reads the renderer from m_parts, so m_parts has to stay declared before it.
CPrintPreviewWindow::CPrintPreviewWindow(PreviewWindowParts parts, QWidget* parent)
    : QDialog(parent), m_parts(std::move(parts)), m_pages(m_parts.renderer) {
    setWindowTitle(QString::fromUtf8("印刷プレビュー"));
    if (m_parts.selection != nullptr && m_parts.system != nullptr) {
        m_printer =
            SelectAppPrinter(*m_parts.selection, m_parts.frozen, m_parts.settings, *m_parts.system);
    }
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QString::fromUtf8("印刷(&P)..."), this);
    auto* next = new QPushButton(QString::fromUtf8("次ページ(&N)"), this);
    auto* previous = new QPushButton(QString::fromUtf8("前ページ(&V)"), this);
    auto* zoomIn = new QPushButton(QString::fromUtf8("拡大(&I)"), this);
    auto* zoomOut = new QPushButton(QString::fromUtf8("縮小(&O)"), this);
    auto* close = new QPushButton(QString::fromUtf8("閉じる(&C)"), this);
    for (QPushButton* button : {print, next, previous, zoomIn, zoomOut, close}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The widget is made even without a printer, so that Preview() and the connections below have
    // an object to work on; it is then hidden.
    m_preview =
        m_printer ? new QPrintPreviewWidget(m_printer.get(), this) : new QPrintPreviewWidget(this);
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    if (!m_printer) {
        // Without a printer there are no pages to show: the window says why it stays empty.
        auto* missing = new QLabel(QString::fromUtf8(NoPrinterSetUpText.data(),
                                                     static_cast<int>(NoPrinterSetUpText.size())),
                                   this);
        missing->setObjectName("NoPrinter");
        missing->setAlignment(Qt::AlignCenter);
        layout->addWidget(missing);
        m_preview->hide();
    }
    layout->addWidget(m_preview, 1);
    print->setEnabled(m_printer != nullptr);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { PaintPages(*printer); });
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(next, &QPushButton::clicked, this,
            [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    connect(previous, &QPushButton::clicked, this,
            [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    connect(zoomIn, &QPushButton::clicked, m_preview, [this] { m_preview->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, m_preview, [this] { m_preview->zoomOut(); });
    // QDialog::reject ends in done, so this button reports the close in the same way as Esc.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 700);
}

CPrintPreviewWindow::~CPrintPreviewWindow() = default;

int CPrintPreviewWindow::PageCount() const {
    // The count stems from the last preparation in PaintPages; the constructor prepares nothing.
    return m_pages.PageCount();
}

void CPrintPreviewWindow::PaintPages(QPrinter& printer) {
    if (!m_printer || m_parts.host == nullptr) {
        return; // no printer: no pages
    }
    PaintPreviewPages(m_pages, m_parts.frozen, m_parts.settings, printer, *m_parts.host);
}

void CPrintPreviewWindow::OnPrint() {
    PrintFromPreview() = 1;
    // Copied first, because reject leads to the closed callback, which may destroy the window;
    // after it no member is read.
    std::function<void()> print = m_parts.print;
    reject();
    if (print) {
        print();
    }
}

void CPrintPreviewWindow::done(int result) {
    // The base class runs first, so the window is already hidden when the program hears of it.
    // m_closed is set before the callback, so a repeated or nested done does not report again.
    QDialog::done(result);
    if (!m_closed) {
        m_closed = true;
        if (m_parts.closed) {
            m_parts.closed();
        }
    }
}

int32_t PaintPreviewPages(PrintPreviewPages& pages, const PrintState& frozen,
                          const PrintSettings& settings, QPrinter& printer,
                          PreviewPagesHost& host) {
    // Constructing the painter begins the document and its first page; its destructor ends the
    // document on return.
    QPainter painter(&printer);
    if (!painter.isActive()) {
        return 0;
    }
    platform::PainterDevice device(painter, {0, 0, printer.width(), printer.height()});
    const PrinterPageMetrics metrics{printer.width(), printer.height(), printer.logicalDpiX(),
                                     printer.logicalDpiY()};
    const int32_t count = pages.PreparePrintPages(frozen, settings, &device, metrics, host);
    for (int32_t page = 0; page < count; ++page) {
        // Only the pages after the first need newPage: three pages make two calls. If one fails,
        // painting stops, yet the full prepared count is returned.
        if (page > 0 && !printer.newPage()) {
            break;
        }
        pages.RenderPrintPreviewPage(page);
    }
    return count;
}

} // namespace print
