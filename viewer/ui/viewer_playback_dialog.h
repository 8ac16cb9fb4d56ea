#pragma once
// Dialog 340 "プレビュー": the slider 1130, the speed radios 1008 "高速", 1009 "中速" and 1010
// "低速" in the group "表示速度", and "中止", over the viewer's playback. A radio changes the
// interval from the timer's next start.

#include <map>

#include "cam/ui/replay_dialog.h"
#include "viewer/viewer_playback.h"

class QRadioButton;

namespace viewer {

class ViewerPlaybackDialog : public cam::ReplayDialog {
    Q_OBJECT
public:
    explicit ViewerPlaybackDialog(ViewerPlaybackDialogModel& model, QWidget* parent = nullptr);

    // The radio of an id 1008 to 1010; null for another id.
    QRadioButton* Radio(int id) const;

protected:
    int Interval() const override { return m_model.Interval(); }

private:
    ViewerPlaybackDialogModel& m_model;
    std::map<int, QRadioButton*> m_radios;
};

} // namespace viewer
