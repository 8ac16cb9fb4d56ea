#pragma once
// The symbol commands' windows: the symbol dialogs run modally over the main window, the prompt
// bar, the registration's questions and the save button.

#include <functional>

#include "engine/files/symbol_commands.h"
#include "shell/ui/dialog_inputs.h"
#include "shell/ui/symbol_overwrite_dialog.h"

namespace input {
class CommandHost;
}

namespace shell {

class PromptBarWidget;

class QtSymbolCommandHost final : public files::SymbolCommandHost {
public:
    // routing offers the selection modes; null offers none.
    QtSymbolCommandHost(const DialogEnvironment& environment, PromptBarWidget* promptBar,
                        input::CommandHost* routing, std::function<void(bool)> enableSaveButton);

    bool RunSymbolDialog(files::SymbolDialogModel& dialog) override;
    void SendPromptMessage(int message, long argument) override;
    files::SymbolPrompts& Prompts() override { return m_prompts; }
    void EnableSaveButton(bool enable) override { m_enableSaveButton(enable); }
    void SetSelectionModeAvailability(const std::array<int16_t, 7>& flags) override;

private:
    DialogEnvironment m_environment;
    PromptBarWidget* m_promptBar;
    input::CommandHost* m_routing;
    std::function<void(bool)> m_enableSaveButton;
    QtSymbolPrompts m_prompts;
};

} // namespace shell
