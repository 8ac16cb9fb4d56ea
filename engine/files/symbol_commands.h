#pragma once
// What lies between the symbol commands and the library file: the settings that remember, for
// each of the two symbol dialogs, the library last used and the folder its file choice starts in,
// and the open-symbol dialog's run. The settings live in memory while the program runs and are
// written at shut-down with the other folders of section "Directory".

#include <array>
#include <cstdint>
#include <string>

namespace settings {
class SettingsRegistry;
}

namespace files {

class SymbolDialogModel;
class SymbolPrompts;

// The four [Directory] values, each at most 259 bytes.
struct SymbolFileSettings {
    std::string fileChange; // "SBLFileChange": the library of the open dialog
    std::string filePack;   // "SBLFilePack": the library of the save dialog
    std::string pathChange; // "SBLPathChange": where the open dialog's file choice starts
    std::string pathPack;   // "SBLPathPack": where the save dialog's file choice starts
};

// The longest path a setting keeps.
constexpr size_t SymbolSettingBytes = 259;

void LoadSymbolFileSettings(SymbolFileSettings& settings);
void SaveSymbolFileSettings(const SymbolFileSettings& settings);
// The folders default to programFolder.
void LoadSymbolPathSettings(SymbolFileSettings& settings, const std::string& programFolder);
void SaveSymbolPathSettings(const SymbolFileSettings& settings);
// Puts the four loaders and savers into the registry's SymbolFiles and SymbolPaths slots; the
// registry's Directory saver calls the savers unless [Condition] "Directory" is "OFF".
void RegisterSymbolSettings(settings::SettingsRegistry& registry, SymbolFileSettings& settings,
                            std::string programFolder);

// The path cut to what a setting keeps, never inside a character.
std::string CutSymbolSetting(const std::string& path);

// What the symbol commands ask of the windows; tests answer with a script.
class SymbolCommandHost {
public:
    virtual ~SymbolCommandHost() = default;
    // Runs the dialog of the model's kind modally; true when it ended with OK. The model holds
    // what the dialog showed and chose.
    virtual bool RunSymbolDialog(SymbolDialogModel& dialog) = 0;
    // A prompt bar message (input/prompt_bar_state.h).
    virtual void SendPromptMessage(int message, long argument) = 0;
    // The registration's questions and boxes.
    virtual SymbolPrompts& Prompts() = 0;
    // Enables or greys the save button 1009.
    virtual void EnableSaveButton(bool enable) = 0;
    // The target-element selection modes offered (input::SetSelectionModeAvailability).
    virtual void SetSelectionModeAvailability(const std::array<int16_t, 7>& flags) = 0;
};

// Before a symbol dialog: no selection mode offered (the dialog selects no elements), the mode
// word put aside, and the command name, the empty step and the dialog prompt on the prompt bar
// with the earlier texts remembered. EndSymbolDialog brings the texts and the mode word back.
void BeginSymbolDialog(SymbolCommandHost& host, int commandId);
void EndSymbolDialog(SymbolCommandHost& host);

// Runs the open-symbol dialog on "SBLFileChange", again while it ends with OK but without a
// library or with a typed name that matches no symbol. 1 when it ended with OK on a symbol:
// "SBLFileChange" becomes the library (cut to what it keeps), path the library and slot the
// symbol's library slot; 0
// otherwise, with the outputs and the setting untouched.
int16_t RunOpenSymbolDialog(SymbolFileSettings& settings, SymbolCommandHost& host,
                            std::string& path, int16_t& slot);

} // namespace files
