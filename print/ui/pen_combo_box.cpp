/*
 * Fills a combo box with colour swatches and shows the pen that m_state holds. Filling, selecting
 * and enabling are all reported to m_state, which may answer with an item index to display. User
 * choices go the other way, from the activated signal into m_state.
 */
#include "print/ui/pen_combo_box.h"

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace print {

namespace {

constexpr int SwatchWidth = 16;
constexpr int SwatchHeight = 13;

QIcon Swatch(const QColor& colour) {
    QImage image(SwatchWidth, SwatchHeight, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    // The one-pixel outline reaches x + width and y + height, hence the minus 1: 15 and 12 are the
    // last column and row of the 16 by 13 image.
    painter.drawRect(0, 0, SwatchWidth - 1, SwatchHeight - 1);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

QColor PenControlColour(int pen) {
    const platform::Color colour = PenControlColor(pen);
    return QColor(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
}

CPenComboBox::CPenComboBox(QWidget* parent) : QComboBox(parent) {
    setIconSize(QSize(SwatchWidth, SwatchHeight));
    // Only the user's choice changes the remembered pen; the box's own selections do not.
    connect(this, &QComboBox::activated, this, [this](int item) { m_state.Chosen(item); });
}

void CPenComboBox::FillPens(int withNone) {
    clear();
    for (int pen = 1; pen <= PenItemCount; ++pen) {
        // The colour takes the pen number from 1, the text a zero-based index.
        addItem(Swatch(PenControlColour(pen)),
                QString::fromStdString(PenComboItemText(pen - 1, withNone != 0)));
    }
    if (withNone != 0) {
        addItem(Swatch(Qt::black), QString());
    }
    Show(m_state.Filled(count()));
}

void CPenComboBox::SelectPen(int pen) {
    Show(m_state.SelectPen(pen));
}

void CPenComboBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // isEnabled() already gives the new state when this event arrives.
        Show(m_state.Enabled(isEnabled()));
    }
    QComboBox::changeEvent(event);
}

void CPenComboBox::Show(std::optional<int> item) {
    // No index means the box keeps its current item.
    if (item) {
        setCurrentIndex(*item);
    }
}

} // namespace print
