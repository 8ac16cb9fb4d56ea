/*
 * Shows how far a print job has got, with the file name, a self-painted bar and a cancel button.
 * The percentage passes through the dialog to the bar, which repaints when it changes. Cancelling
 * raises a flag that the job has to poll through Cancelled().
 */
#include "print/ui/print_progress_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace print {

PrintProgressBar::PrintProgressBar(QWidget* parent) : QWidget(parent) {}

void PrintProgressBar::SetPercent(int percent) {
    // Clamped before the comparison, so 130 on a full bar counts as 100 and causes no repaint.
    percent = std::clamp(percent, 0, 100);
    if (percent != m_percent) {
        m_percent = percent;
        update();
    }
}

QSize PrintProgressBar::sizeHint() const {
    return {240, fontMetrics().height() + 8};
}

void PrintProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect frame = rect();
    painter.setPen(Qt::black);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    // Rounds down: an inner width of 238 at 33 percent gives 78 blue pixels and leaves 160 white.
    const int done = inner.width() * m_percent / 100;
    const QRect blue(inner.left(), inner.top(), done, inner.height());
    const QRect white(inner.left() + done, inner.top(), inner.width() - done, inner.height());
    painter.fillRect(blue, QColor(0, 0, 255));
    painter.fillRect(white, Qt::white);
    const QString text = QStringLiteral("%1 %").arg(m_percent);
    // The same text is drawn twice at the same place, clipped once to each part, so a digit that
    // straddles the edge changes colour there.
    painter.setClipRect(white);
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipRect(blue);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, text);
}

PrintProgressDialog::PrintProgressDialog(std::string_view fileName, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("印刷中"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_fileName =
        new QLabel(QString::fromUtf8(fileName.data(), static_cast<int>(fileName.size())), this);
    m_fileName->setObjectName(QString::number(ProgressFileNameId));
    m_bar = new PrintProgressBar(this);
    m_bar->setObjectName(QString::number(ProgressBarId));
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    layout->addWidget(m_fileName);
    layout->addWidget(m_bar);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
}

void PrintProgressDialog::SetPercent(int percent) {
    m_bar->SetPercent(percent);
}

// Any command of the dialog, its Cancel and Esc alike, asks the job to stop; the job closes it.
void PrintProgressDialog::reject() {
    // QDialog::reject is not called, so the dialog stays open.
    m_cancelled = true;
}

} // namespace print
