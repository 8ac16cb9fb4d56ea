#pragma once
// The symbol overwrite dialog "シンボル上書き保存" and the other questions a symbol registration
// asks, on screen.

#include <QValidator>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/files/symbol_library.h"
#include "shell/ui/dialog_inputs.h"

namespace shell {

// Refuses every edit that would take a symbol name past 12 bytes of code page 932.
class SymbolNameValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int& position) const override;
};

// Shows the slot's icon in a one-pixel black frame, the library and the name field, which takes
// no more than 12 bytes of code page 932. 0 OK (name, code page 932, becomes the field's text), 1
// Cancel (name unchanged).
int AskSymbolOverwrite(const DialogEnvironment& environment, const std::filesystem::path& library,
                       std::string& name, int16_t slot);

// The registration's questions and boxes over the environment's parent.
class QtSymbolPrompts final : public files::SymbolPrompts {
public:
    explicit QtSymbolPrompts(const DialogEnvironment& environment) : m_environment(environment) {}

    int AskSymbolOverwrite(const std::filesystem::path& library, std::string& name,
                           int16_t slot) override;
    void ShowError(const files::SymbolMessage& message) override;
    void ShowWarning(const files::SymbolMessage& message) override;
    bool AskYesNo(const files::SymbolMessage& message) override;

private:
    DialogEnvironment m_environment;
};

} // namespace shell
