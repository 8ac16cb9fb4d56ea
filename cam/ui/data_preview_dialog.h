#pragma once
// Dialog 452 "ﾃﾞｰﾀﾌﾟﾚﾋﾞｭｰ": the slider 1166 between "0%" and "100%" and the button "中止". Its
// timer drives the replay of the model one step a tick; the dialog closes when the replay ends,
// on "中止" and when its window is closed, and the model puts the whole drawing back each time.

#include <QDialog>

#include "cam/data_preview.h"

class QSlider;
class QTimer;

namespace cam {

class DataPreviewDialog : public QDialog {
    Q_OBJECT
public:
    DataPreviewDialog(DataPreviewDialogModel& model, QWidget* parent = nullptr);

    QSlider* Slider() const { return m_slider; }
    QTimer* Timer() const { return m_timer; }

    // OnOK and OnCancel: the timer stops and the dialog ends.
    void done(int result) override;

private:
    void OnTimer();

    DataPreviewDialogModel& m_model;
    QSlider* m_slider = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace cam
