#pragma once
// Dialog 254 "ベースレイヤ名の変更" on screen: the list of the 128 base names, the edit that shows
// the selected one, the rename button and the three pattern buttons.

#include <QDialog>

#include "engine/commands/base_layer_names.h"
#include "shell/ui/dialog_inputs.h"

class QButtonGroup;
class QLineEdit;
class QListWidget;

namespace shell {

class BaseLayerNamesDialogWidget : public QDialog {
    Q_OBJECT
public:
    // environment: where the rename question runs.
    BaseLayerNamesDialogWidget(commands::BaseLayerNamesDialogModel& model,
                               const DialogEnvironment& environment);

private:
    void FillNameList();
    void OnNameSelChange();
    void OnRenameBaseLayer();
    void OnSelectPattern(int pattern);
    void ShowSelection();

    commands::BaseLayerNamesDialogModel& m_model;
    DialogEnvironment m_environment;
    QLineEdit* m_shownName = nullptr;
    QListWidget* m_names = nullptr;
    QButtonGroup* m_patterns = nullptr;
};

class QtBaseLayerNamesDialog final : public commands::BaseLayerNamesDialog {
public:
    explicit QtBaseLayerNamesDialog(const DialogEnvironment& environment)
        : m_environment(environment) {}
    bool Run(commands::BaseLayerNamesDialogModel& dialog) override;

private:
    DialogEnvironment m_environment;
};

} // namespace shell
