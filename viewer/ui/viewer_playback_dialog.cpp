/*
 * Adds three speed radios to the shared replay dialog. A click stores the radio's id in the model,
 * and Interval() reads the interval back from that same model.
 */
#include "viewer/ui/viewer_playback_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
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
    : ReplayDialog(model, "プレビュー", PlaybackSlider, parent), m_model(model) {
    auto* speeds = new QGroupBox(QString::fromUtf8("表示速度"), this);
    auto* row = new QHBoxLayout(speeds);
    for (const auto& [id, text] : SpeedRadios) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), speeds);
        // Set before the connection, and clicked is not emitted by setChecked, so the opening
        // state is not written back to the model.
        radio->setChecked(id == m_model.SpeedRadio());
        connect(radio, &QRadioButton::clicked, this, [this, id] { m_model.SetSpeedRadio(id); });
        row->addWidget(radio);
        m_radios[id] = radio;
    }
    Layout()->addWidget(speeds);
    // Called here and not in the base constructor, where a virtual call would not yet reach this
    // class's Interval().
    Begin();
}

QRadioButton* ViewerPlaybackDialog::Radio(int id) const {
    const auto found = m_radios.find(id);
    return found != m_radios.end() ? found->second : nullptr;
}

} // namespace viewer
