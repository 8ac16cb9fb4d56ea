#include "viewer/ui/viewer_playback_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <utility>

namespace viewer {

namespace {

constexpr std::array<std::pair<int, const char*>, 3> SpeedRadios = {{
    {FastSpeedRadio, "高速"},
    {MediumSpeedRadio, "中速"},
    {SlowSpeedRadio, "低速"},
}};

} // namespace

ViewerPlaybackDialog::ViewerPlaybackDialog(ViewerPlaybackDialogModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(QString::fromUtf8("プレビュー"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("0%"), this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider%1").arg(PlaybackSlider));
    row->addWidget(m_slider, 1);
    row->addWidget(new QLabel(QStringLiteral("100%"), this));
    layout->addLayout(row);
    auto* speeds = new QGroupBox(QString::fromUtf8("表示速度"), this);
    auto* speedRow = new QHBoxLayout(speeds);
    for (const auto& [id, text] : SpeedRadios) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), speeds);
        radio->setChecked(id == m_model.SpeedRadio());
        connect(radio, &QRadioButton::clicked, this, [this, id] { m_model.SetSpeedRadio(id); });
        speedRow->addWidget(radio);
        m_radios[id] = radio;
    }
    layout->addWidget(speeds);
    auto* stop = new QPushButton(QString::fromUtf8("中止"), this);
    stop->setDefault(true);
    connect(stop, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(stop, 0, Qt::AlignHCenter);

    m_model.OnInitDialog();
    m_slider->setRange(0, m_model.SliderMaximum());
    m_slider->setValue(0);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ViewerPlaybackDialog::OnTimer);
    m_timer->start(m_model.Interval());
}

QRadioButton* ViewerPlaybackDialog::Radio(int id) const {
    const auto found = m_radios.find(id);
    return found != m_radios.end() ? found->second : nullptr;
}

void ViewerPlaybackDialog::OnTimer() {
    const bool goesOn = m_model.OnTimer(m_slider->value());
    m_slider->setValue(m_model.SliderPosition());
    if (!goesOn) {
        reject();
        return;
    }
    m_timer->start(m_model.Interval());
}

void ViewerPlaybackDialog::done(int result) {
    m_timer->stop();
    m_model.OnClose();
    QDialog::done(result);
}

} // namespace viewer
