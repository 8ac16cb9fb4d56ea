#pragma once
// Dialog 340 "プレビュー": the slider 1130 between "0%" and "100%", the speed radios 1008 "高速",
// 1009 "中速" and 1010 "低速" in the group "表示速度", and the button "中止". Its timer drives the
// playback of the model one step a tick at the interval of the chosen speed; the dialog closes
// when the playback ends, on "中止" and when its window is closed, and the model puts the whole
// path back each time.

#include <QDialog>
#include <map>

#include "viewer/viewer_playback.h"

class QRadioButton;
class QSlider;
class QTimer;

namespace viewer {

class ViewerPlaybackDialog : public QDialog {
    Q_OBJECT
public:
    ViewerPlaybackDialog(ViewerPlaybackDialogModel& model, QWidget* parent = nullptr);

    QSlider* Slider() const { return m_slider; }
    QTimer* Timer() const { return m_timer; }
    // The radio of an id 1008 to 1010; null for another id.
    QRadioButton* Radio(int id) const;

    // OK and cancel: the timer stops and the dialog ends.
    void done(int result) override;

private:
    void OnTimer();

    ViewerPlaybackDialogModel& m_model;
    QSlider* m_slider = nullptr;
    QTimer* m_timer = nullptr;
    std::map<int, QRadioButton*> m_radios;
};

} // namespace viewer
