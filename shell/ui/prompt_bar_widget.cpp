/*
 * Paints the prompt bar from a state object that decides what its three panes say. Messages and
 * notes change the state first and then repaint at once; painting asks the state for the texts and
 * keeps them, with a paint count, for callers to read.
 */
#include "shell/ui/prompt_bar_widget.h"

#include <QFontMetrics>
#include <QPainter>

namespace shell {

namespace {

// The text cell's height, which the bar takes.
constexpr int BarHeight = 18;

} // namespace

PromptBarWidget::PromptBarWidget(QWidget* parent) : QWidget(parent) {
    setFixedHeight(BarHeight);
    // The attribute tells Qt that every pixel is painted here, so paintEvent must go on filling
    // the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PromptBarWidget::SendMessage(int message, long first, long second) {
    if (m_state.HandleMessage(message, first, second)) {
        // repaint draws before it returns, whereas update would wait for the event loop.
        repaint();
    }
}

void PromptBarWidget::ShowNote(const std::string& note) {
    m_state.SetPromptNote(note);
    repaint();
}

void PromptBarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor grey(input::PromptBarGrey, input::PromptBarGrey, input::PromptBarGrey);
    painter.fillRect(rect(), grey);
    const int w = QFontMetrics(font()).averageCharWidth();
    const int bottom = height() - 1;
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, width(), 0);
    painter.drawLine(m_separator1 * w, 0, m_separator1 * w, bottom);
    painter.drawLine(m_separator2 * w, 0, m_separator2 * w, bottom);
    painter.setPen(Qt::white);
    painter.drawLine(0, 1, width(), 1);

    m_painted = m_state.Paint(m_lookup);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(grey);
    const int baseline = 2 + QFontMetrics(font()).ascent();
    painter.drawText(w + 1, baseline, QString::fromStdString(m_painted.mode));
    painter.drawText((m_separator1 + 1) * w + 1, baseline,
                     QString::fromStdString(m_painted.command));
    // With a separator at 10 and an average character width of 7, the line stands at x = 70 and
    // its text starts at 11 * 7 + 1 = 78. Texts are not clipped to their panes; a later one covers
    // an overlong earlier one with its opaque background.
    painter.drawText((m_separator2 + 1) * w + 1, baseline,
                     QString::fromStdString(m_painted.prompt));
    ++m_paintCount;
}

} // namespace shell
