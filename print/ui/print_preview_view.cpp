/*
 * Shows a print job one sheet at a time, with buttons to turn pages, zoom, print and close. The
 * constructor copies the printer's page metrics and has the pages counted once; later paints
 * render the current page in printer units scaled down to the sheet. PageRect supplies the sheet's
 * geometry both for sizing the scrolled area and for painting, so the two agree. Changes of page,
 * zoom or size end in UpdateView, which brings buttons, label and area in line. Esc, close and
 * print share ClosePreview, which reports the end once.
 */
#include "print/ui/print_preview_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/painter_device.h"
#include "print/print_state.h"
#include "print/ui/qt_printers.h"

namespace print {

namespace {

// Pixels kept free on each side of the sheet; PageRect and UpdateView must both count it twice per
// direction.
constexpr int SheetMargin = 12;
constexpr int SheetShadow = 3;
// Zoom doubles from 1, so the steps are 1, 2 and 4; a limit that is not a power of two would make
// ZoomOut halve to other steps.
constexpr int LargestZoom = 4;

} // namespace

// The sheet of the current page on the grey of the preview, centred while it is smaller than the
// view, scrolled when it is larger.
class PreviewPageArea final : public QWidget {
public:
    explicit PreviewPageArea(CPrintPreviewView& view) : m_view(view) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        const QRect sheet = m_view.PageRect();
        if (sheet.isEmpty()) {
            return;
        }
        // The shadow goes first: the white sheet then covers all of it but a strip of 3 pixels at
        // the right and bottom.
        painter.fillRect(sheet.translated(SheetShadow, SheetShadow), Qt::black);
        painter.fillRect(sheet, Qt::white);
        m_view.PaintCurrentPage(painter, sheet);
    }

private:
    CPrintPreviewView& m_view;
};

// m_pages takes the renderer from m_parts, not from the moved parameter, so m_parts has to stay
// declared before m_pages.
CPrintPreviewView::CPrintPreviewView(PreviewViewParts parts, QWidget* parent)
    : QWidget(parent), m_parts(std::move(parts)), m_pages(m_parts.renderer) {
    setObjectName("PrintPreview");
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    QPushButton* print = AddButton("印刷(&P)...");
    m_next = AddButton("次ページ(&N)");
    m_previous = AddButton("前ページ(&V)");
    m_zoomIn = AddButton("拡大(&I)");
    m_zoomOut = AddButton("縮小(&O)");
    QPushButton* close = AddButton("閉じる(&C)");
    for (QPushButton* button : {print, m_next, m_previous, m_zoomIn, m_zoomOut, close}) {
        buttons->addWidget(button);
    }
    m_pageLabel = new QLabel(this);
    buttons->addWidget(m_pageLabel);
    buttons->addStretch(1);
    connect(print, &QPushButton::clicked, this, [this] { PrintFromHere(); });
    connect(m_next, &QPushButton::clicked, this, [this] { SetCurrentPage(m_current + 1); });
    connect(m_previous, &QPushButton::clicked, this, [this] { SetCurrentPage(m_current - 1); });
    connect(m_zoomIn, &QPushButton::clicked, this, [this] { ZoomIn(); });
    connect(m_zoomOut, &QPushButton::clicked, this, [this] { ZoomOut(); });
    connect(close, &QPushButton::clicked, this, [this] { ClosePreview(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_area = new PreviewPageArea(*this);
    m_scroll->setWidget(m_area);
    layout->addWidget(m_scroll, 1);
    if (m_parts.printer == nullptr) {
        // Without a printer there is no page to lay out: the preview says why it stays empty.
        auto* missing = new QLabel(QString::fromUtf8(NoPrinterSetUpText.data(),
                                                     static_cast<int>(NoPrinterSetUpText.size())),
                                   m_area);
        missing->setObjectName("NoPrinter");
        missing->setAlignment(Qt::AlignCenter);
        (new QVBoxLayout(m_area))->addWidget(missing);
    } else if (m_parts.host != nullptr) {
        // The metrics are copied here and the printer is afterwards only compared with null, so
        // painting does not read it again. With a null host m_metrics stays empty and the preview
        // has no pages.
        const QPrinter& printer = *m_parts.printer;
        m_metrics = PrinterPageMetrics{printer.width(), printer.height(), printer.logicalDpiX(),
                                       printer.logicalDpiY()};
        // Counting draws nothing: the device only has to be there.
        QPicture counting;
        // Locals die in reverse order: the device goes before its painter, and the painter before
        // the picture it is active on.
        QPainter painter(&counting);
        platform::PainterDevice device(painter, {0, 0, m_metrics->horzRes, m_metrics->vertRes});
        m_pages.PreparePrintPages(m_parts.frozen, m_parts.settings, &device, *m_metrics,
                                  *m_parts.host);
    }
    print->setEnabled(m_parts.printer != nullptr);
    // Has to come last, since it uses the buttons, the label and the scroll area created above.
    UpdateView();
}

CPrintPreviewView::~CPrintPreviewView() = default;

QPushButton* CPrintPreviewView::AddButton(const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), this);
    button->setAutoDefault(false);
    return button;
}

int CPrintPreviewView::PageCount() const {
    return m_metrics ? m_pages.PageCount() : 0;
}

void CPrintPreviewView::SetCurrentPage(int page) {
    // Without pages the upper bound would be -1, and std::clamp needs an upper bound no lower than
    // the lower one; max keeps it at 0. With 5 pages a request for page 5 gives 4, so the buttons
    // may simply pass m_current plus or minus 1.
    const int clamped = std::clamp(page, 0, std::max(0, PageCount() - 1));
    if (clamped != m_current) {
        m_current = clamped;
        m_area->update();
    }
    UpdateView();
}

void CPrintPreviewView::ZoomIn() {
    m_zoom = std::min(m_zoom * 2, LargestZoom);
    UpdateView();
}

void CPrintPreviewView::ZoomOut() {
    // Integer halving of 1 gives 0, which would leave the sheet without size; max holds the zoom
    // at 1.
    m_zoom = std::max(m_zoom / 2, 1);
    UpdateView();
}

void CPrintPreviewView::UpdateView() {
    const int count = PageCount();
    m_next->setEnabled(m_current + 1 < count);
    m_previous->setEnabled(m_current > 0);
    m_zoomIn->setEnabled(count > 0 && m_zoom < LargestZoom);
    m_zoomOut->setEnabled(m_zoom > 1);
    m_pageLabel->setText(
        count > 0 ? QString::fromUtf8("ページ %1 / %2").arg(m_current + 1).arg(count) : QString());
    // Larger than the view the sheet scrolls; at 1 it fits the view.
    m_scroll->setWidgetResizable(m_zoom == 1);
    // At zoom 1 the scroll area itself fits the widget to its viewport. Above that the resizing is
    // switched off first, so that the size set here holds. It is never smaller than the viewport,
    // so the grey fills the view and a narrow sheet can still be centred.
    if (m_zoom > 1) {
        const QRect sheet = PageRect();
        m_area->resize(std::max(sheet.width() + 2 * SheetMargin, m_scroll->viewport()->width()),
                       std::max(sheet.height() + 2 * SheetMargin, m_scroll->viewport()->height()));
    }
    m_area->update();
}

// The sheet keeps the page's proportions, as large as the view leaves at zoom 1.
QRect CPrintPreviewView::PageRect() const {
    if (!m_metrics || PageCount() == 0) {
        return {};
    }
    const QSize view = m_scroll->viewport()->size();
    // The smaller ratio wins, so the whole page fits in both directions. A view of 824 x 624
    // leaves 800 x 600 inside the margins; a page of 4000 x 6000 gives 0.2 and 0.1, so fit is 0.1
    // and the sheet 400 x 600, or 800 x 1200 at zoom 2. The max of 1 keeps the scale positive in a
    // tiny view.
    const double fit = std::min(
        static_cast<double>(std::max(1, view.width() - 2 * SheetMargin)) / m_metrics->horzRes,
        static_cast<double>(std::max(1, view.height() - 2 * SheetMargin)) / m_metrics->vertRes);
    const double scale = fit * m_zoom;
    const int width = std::max(1, static_cast<int>(m_metrics->horzRes * scale));
    const int height = std::max(1, static_cast<int>(m_metrics->vertRes * scale));
    const QSize area = m_area->size();
    // Centres the sheet in the area but keeps the margin as a minimum: in an area 824 wide a sheet
    // of 400 starts at 212, one of 800 at 12.
    return {std::max(SheetMargin, (area.width() - width) / 2),
            std::max(SheetMargin, (area.height() - height) / 2), width, height};
}

void CPrintPreviewView::PaintCurrentPage(QPainter& painter, const QRect& sheet) {
    if (!m_metrics || PageCount() == 0) {
        return;
    }
    painter.save();
    // The clip is set before the transform, so it is in the widget's coordinates like the sheet
    // itself.
    painter.setClipRect(sheet);
    painter.translate(sheet.topLeft());
    // From here one unit is one printer dot: with a page 4000 wide on a sheet of 400, x = 2000
    // lands 200 pixels from the sheet's left edge. The renderer can thus use the same metrics the
    // pages were counted with.
    painter.scale(static_cast<double>(sheet.width()) / m_metrics->horzRes,
                  static_cast<double>(sheet.height()) / m_metrics->vertRes);
    platform::PainterDevice device(painter, {0, 0, m_metrics->horzRes, m_metrics->vertRes});
    m_pages.RenderPrintPreviewPage(m_current, {&device, sheet.width(), sheet.height()});
    painter.restore();
}

QWidget& CPrintPreviewView::PageArea() {
    return *m_area;
}

void CPrintPreviewView::ClosePreview() {
    if (m_ended) {
        return;
    }
    // Set before the callback runs, so a second call from inside it returns at once. The callback
    // is copied to the stack because it may destroy the view, and nothing of the view is touched
    // after it.
    m_ended = true;
    const std::function<void()> ended = m_parts.ended;
    if (ended) {
        ended();
    }
}

void CPrintPreviewView::PrintFromHere() {
    if (m_ended || m_parts.printer == nullptr) {
        return;
    }
    PrintFromPreview() = 1;
    // Copied before ClosePreview, whose callback may destroy this view; from then on only the
    // local copy is used.
    const std::function<void()> print = m_parts.print;
    ClosePreview();
    if (print) {
        print();
    }
}

void CPrintPreviewView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        ClosePreview();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The fit comes from the viewport's size, so a zoomed area must be sized anew when the view
// changes.
void CPrintPreviewView::resizeEvent(QResizeEvent*) {
    UpdateView();
}

} // namespace print
