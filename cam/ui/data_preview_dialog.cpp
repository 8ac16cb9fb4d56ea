/*
 * Sets up the replay dialog for a data preview model and begins it.
 */
#include "cam/ui/data_preview_dialog.h"

namespace cam {

DataPreviewDialog::DataPreviewDialog(DataPreviewDialogModel& model, QWidget* parent)
    : ReplayDialog(model, "ﾃﾞｰﾀﾌﾟﾚﾋﾞｭｰ", DataPreviewSlider, parent), m_model(model) {
    // Called here and not from the base constructor, during which a virtual call would not reach
    // this class's Interval and m_model would not be bound yet.
    Begin();
}

} // namespace cam
