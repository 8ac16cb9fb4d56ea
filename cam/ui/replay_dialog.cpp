/*
 * Runs a replay from a slider and a single-shot timer. The constructor only builds the slider row
 * and the timer; the derived class calls Begin, which needs its Interval. From then on each tick
 * hands the slider's position to the model, shows the position it gives back and starts the next
 * tick, until the model reports the end.
 */
#include "cam/ui/replay_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace cam {

ReplayDialog::ReplayDialog(ReplayDialogModel& model, const char* title, int sliderId,
                           QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(QString::fromUtf8(title));
    m_layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("0%"), this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider%1").arg(sliderId));
    row->addWidget(m_slider, 1);
    row->addWidget(new QLabel(QStringLiteral("100%"), this));
    m_layout->addLayout(row);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ReplayDialog::OnTimer);
}

void ReplayDialog::Begin() {
    auto* stop = new QPushButton(QString::fromUtf8("中止"), this);
    stop->setDefault(true);
    connect(stop, &QPushButton::clicked, this, &QDialog::reject);
    m_layout->addWidget(stop, 0, Qt::AlignHCenter);
    m_model.OnInitDialog();
    m_slider->setRange(0, m_model.SliderMaximum());
    m_slider->setValue(0);
    m_timer->start(Interval());
}

void ReplayDialog::OnTimer() {
    // The slider belongs to the user while held; the release's position is the jump.
    if (m_slider->isSliderDown()) {
        m_timer->start(Interval());
        return;
    }
    const bool goesOn = m_model.OnTimer(m_slider->value());
    // Unless the user moves the slider, this value is also what the next tick passes in.
    m_slider->setValue(m_model.SliderPosition());
    if (!goesOn) {
        reject();
        return;
    }
    m_timer->start(Interval());
}

void ReplayDialog::done(int result) {
    // Stopped before OnClose, so that no tick reaches the model after it has closed.
    m_timer->stop();
    m_model.OnClose();
    QDialog::done(result);
}

} // namespace cam
