/*
 * Connects the engine's symbol commands to the Qt windows. A dialog request picks the window class
 * by the model's kind and runs it modally, while prompt messages and selection-mode flags go on to
 * the receivers given at construction. Those two receivers are plain pointers that must outlive
 * this host, and a null one drops the call.
 */
#include "shell/ui/symbol_commands.h"

#include <memory>

#include "engine/input/command_host.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/prompt_bar_widget.h"
#include "shell/ui/symbol_dialogs.h"

namespace shell {

QtSymbolCommandHost::QtSymbolCommandHost(const DialogEnvironment& environment,
                                         PromptBarWidget* promptBar, input::CommandHost* routing,
                                         std::function<void(bool)> enableSaveButton)
    : m_environment(environment), m_promptBar(promptBar), m_routing(routing),
      m_enableSaveButton(std::move(enableSaveButton)), m_prompts(environment) {}

bool QtSymbolCommandHost::RunSymbolDialog(files::SymbolDialogModel& dialog) {
    std::unique_ptr<SymbolDialog> window;
    if (dialog.Kind() == files::SymbolDialogKind::Open) {
        window = std::make_unique<CSymbolOpenDialog>(dialog, m_environment.parent);
    } else {
        window = std::make_unique<CSymbolSaveDialog>(dialog, m_environment.parent);
    }
    // The window ends with this call; the choices stay in the caller's model, and the result tells
    // only whether the dialog was accepted.
    return RunModalDialog(*window, m_environment.activeView) == QDialog::Accepted;
}

void QtSymbolCommandHost::SendPromptMessage(int message, long argument) {
    if (m_promptBar != nullptr) {
        m_promptBar->SendMessage(message, argument, 0);
    }
}

void QtSymbolCommandHost::SetSelectionModeAvailability(const std::array<int16_t, 7>& flags) {
    if (m_routing != nullptr) {
        m_routing->SetSelectionModeAvailability(flags);
    }
}

} // namespace shell
