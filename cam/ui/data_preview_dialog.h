#pragma once
// Dialog 452 "ﾃﾞｰﾀﾌﾟﾚﾋﾞｭｰ": the slider 1166 and "中止" over the main program's replay, at the
// interval of the speed the command asked.

#include "cam/data_preview.h"
#include "cam/ui/replay_dialog.h"

namespace cam {

class DataPreviewDialog : public ReplayDialog {
    Q_OBJECT
public:
    explicit DataPreviewDialog(DataPreviewDialogModel& model, QWidget* parent = nullptr);

protected:
    int Interval() const override { return m_model.Interval(); }

private:
    DataPreviewDialogModel& m_model;
};

} // namespace cam
