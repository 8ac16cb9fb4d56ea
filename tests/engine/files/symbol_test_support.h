#pragma once
// What the symbol tests share: libraries that hold names only, the registration's questions and
// the symbol commands' windows answered by a script.

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/symbol_commands.h"
#include "engine/files/symbol_dialog.h"
#include "engine/files/symbol_library.h"
#include "engine/model/drawing_state.h"
#include "platform/byte_order.h"

namespace files::testing {

// A library for the lists and grids that read nothing more of an entry than its name: the index
// points at entries 100 bytes apart, each holding its 13-byte name field. The file is cut to size
// bytes.
inline void WriteSymbolNames(const std::filesystem::path& path,
                             const std::vector<std::pair<int, std::string>>& named, size_t size) {
    std::vector<uint8_t> bytes(std::max(size, SymbolIndexBytes), 0);
    size_t next = SymbolIndexBytes;
    for (const auto& [slot, name] : named) {
        platform::StoreLe32(bytes.data() + slot * SymbolSlotBytes, static_cast<uint32_t>(next));
        const std::array<char, SymbolNameFieldBytes> field = SymbolNameField(name);
        if (next + field.size() <= bytes.size()) {
            std::copy(field.begin(), field.end(), bytes.begin() + static_cast<long>(next));
        }
        next += 100;
    }
    bytes.resize(size);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
}

// Answers the registration's questions as a test sets them and records what was asked.
class ScriptedPrompts : public SymbolPrompts {
public:
    int AskSymbolOverwrite(const std::filesystem::path&, std::string& name, int16_t slot) override {
        m_askedSlots.push_back(slot);
        if (m_names.empty()) {
            return 1;
        }
        name = m_names.front();
        m_names.erase(m_names.begin());
        return 0;
    }
    void ShowError(const SymbolMessage& message) override { m_errors.push_back(message); }
    void ShowWarning(const SymbolMessage& message) override { m_warnings.push_back(message); }
    bool AskYesNo(const SymbolMessage& message) override {
        m_questions.push_back(message);
        return m_yes;
    }

    std::vector<std::string> m_names; // the names typed into the overwrite dialog, in turn
    bool m_yes = true;
    std::vector<int16_t> m_askedSlots;
    std::vector<SymbolMessage> m_errors;
    std::vector<SymbolMessage> m_warnings;
    std::vector<SymbolMessage> m_questions;
};

// Answers each run of a symbol dialog with the next prepared act (none: Cancel), as the window
// would after the user's input, and records the prompt bar and the save button.
class ScriptedSymbolHost : public SymbolCommandHost {
public:
    // Acts on the dialog; true ends it with OK.
    using Act = std::function<bool(SymbolDialogModel&)>;

    bool RunSymbolDialog(SymbolDialogModel& dialog) override {
        ++m_runs;
        m_modeWords.push_back(model::GlobalDrawingState().modeWord);
        dialog.Start(); // as every run of the window starts
        if (m_acts.empty()) {
            return false;
        }
        Act act = m_acts.front();
        m_acts.pop_front();
        const bool ok = act(dialog);
        if (ok) {
            dialog.Accept();
        }
        return ok;
    }
    void SendPromptMessage(int message, long argument) override {
        m_prompts.emplace_back(message, argument);
    }
    SymbolPrompts& Prompts() override { return m_symbolPrompts; }
    void EnableSaveButton(bool enable) override { m_saveButton.push_back(enable); }
    void SetSelectionModeAvailability(const std::array<int16_t, 7>& flags) override {
        m_offeredModes.push_back(flags);
    }

    std::deque<Act> m_acts;
    int m_runs = 0;
    std::vector<std::pair<int, long>> m_prompts;
    std::vector<bool> m_saveButton;
    std::vector<std::array<int16_t, 7>> m_offeredModes;
    std::vector<uint32_t> m_modeWords; // the mode word while each dialog ran
    ScriptedPrompts m_symbolPrompts;
};

} // namespace files::testing
