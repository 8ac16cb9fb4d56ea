#pragma once
// The text information window ("文字") of the element information command: the eight values of
// its model beside their labels, read-only, with the one button "了解".

#include <QDialog>
#include <array>

#include "engine/display/text_info_dialog_model.h"

class QLabel;

namespace display {

class TextInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TextInfoDialog(const TextInfoDialogModel& model, QWidget* parent = nullptr);

    // The label that shows value i of the model.
    QLabel* ValueLabel(int i) const { return m_values[static_cast<size_t>(i)]; }

private:
    std::array<QLabel*, TextInfoDialogModel::ValueCount> m_values{};
};

} // namespace display
