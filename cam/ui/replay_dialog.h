#pragma once
// What the replay dialogs of both programs share: the slider between "0%" and "100%", the button
// "中止" and the single-shot timer that drives the replay one step a tick. The dialog closes when
// the replay ends, on "中止" and when its window is closed, and the model puts the whole drawing
// back each time.

#include <QDialog>

#include "cam/element_replay.h"

class QSlider;
class QTimer;
class QVBoxLayout;

namespace cam {

class ReplayDialog : public QDialog {
    Q_OBJECT
public:
    QSlider* Slider() const { return m_slider; }
    QTimer* Timer() const { return m_timer; }

    // OK and cancel: the timer stops and the dialog ends.
    void done(int result) override;

protected:
    // The title and the slider's control id; the slider row is the first of the layout.
    ReplayDialog(ReplayDialogModel& model, const char* title, int sliderId, QWidget* parent);

    QVBoxLayout* Layout() const { return m_layout; }
    // Adds "中止" under what the dialog shows, starts the replay and its timer.
    void Begin();
    // The interval of the timer's next start, in milliseconds.
    virtual int Interval() const = 0;

private:
    void OnTimer();

    ReplayDialogModel& m_model;
    QVBoxLayout* m_layout = nullptr;
    QSlider* m_slider = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace cam
