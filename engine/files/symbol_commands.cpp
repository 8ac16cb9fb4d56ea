/*
 * Keeps the symbol dialogs' paths in step with the profile and runs the open-symbol dialog. Two
 * tables pair profile keys with settings fields and drive both loading and saving, so the two
 * directions use the same key names. The registry reaches these functions through callbacks.
 * RunOpenSymbolDialog hands a dialog model to the host between the begin and end prompts, then
 * copies the result out only if a symbol was selected.
 */
#include "engine/files/symbol_commands.h"

#include <string_view>

#include "engine/files/file_dialog_rules.h"
#include "engine/files/path_helpers.h"
#include "engine/files/symbol_dialog.h"
#include "engine/input/command_host.h"
#include "engine/settings/settings_registry.h"
#include "platform/profile.h"

namespace files {

namespace {

constexpr std::string_view DirectorySection = "Directory";
constexpr size_t SettingBufferBytes = SymbolSettingBytes + 1;
constexpr int OpenSymbolCommandId = 1012;

// The pointer to member lets LoadKeys and SaveKeys reach the field in whichever settings object
// they are given.
struct SymbolKey {
    std::string_view key;
    std::string SymbolFileSettings::*value;
};

constexpr SymbolKey FileKeys[] = {
    {"SBLFilePack", &SymbolFileSettings::filePack},
    {"SBLFileChange", &SymbolFileSettings::fileChange},
};

constexpr SymbolKey PathKeys[] = {
    {"SBLPathPack", &SymbolFileSettings::pathPack},
    {"SBLPathChange", &SymbolFileSettings::pathChange},
};

template <typename Keys>
void LoadKeys(SymbolFileSettings& settings, const Keys& keys, std::string_view defaultText) {
    for (const SymbolKey& entry : keys) {
        settings.*entry.value =
            platform::ProfileGetText(DirectorySection, entry.key, defaultText, SettingBufferBytes);
    }
}

template <typename Keys> void SaveKeys(const SymbolFileSettings& settings, const Keys& keys) {
    for (const SymbolKey& entry : keys) {
        platform::ProfilePutText(DirectorySection, entry.key, settings.*entry.value);
    }
}

PromptSink PromptsOf(SymbolCommandHost& host) {
    return [&host](int message, long argument) { host.SendPromptMessage(message, argument); };
}

} // namespace

void LoadSymbolFileSettings(SymbolFileSettings& settings) {
    LoadKeys(settings, FileKeys, "");
}

void SaveSymbolFileSettings(const SymbolFileSettings& settings) {
    SaveKeys(settings, FileKeys);
}

void LoadSymbolPathSettings(SymbolFileSettings& settings, const std::string& programFolder) {
    LoadKeys(settings, PathKeys, programFolder);
}

void SaveSymbolPathSettings(const SymbolFileSettings& settings) {
    SaveKeys(settings, PathKeys);
}

// The callbacks hold settings by reference, so it must outlive their last call; the folder is
// moved into its callback because the parameter ends with this function.
void RegisterSymbolSettings(settings::SettingsRegistry& registry, SymbolFileSettings& settings,
                            std::string programFolder) {
    registry.Register(
        settings::SettingsModule::SymbolFiles, [&settings] { LoadSymbolFileSettings(settings); },
        [&settings] { SaveSymbolFileSettings(settings); });
    registry.Register(
        settings::SettingsModule::SymbolPaths,
        [&settings, folder = std::move(programFolder)] {
            LoadSymbolPathSettings(settings, folder);
        },
        [&settings] { SaveSymbolPathSettings(settings); });
}

// Steps over whole characters and stops before the one that would pass the limit: a two-byte
// character at byte offset 258 would end at 260, so 258 bytes remain.
std::string CutSymbolSetting(const std::string& path) {
    size_t end = 0;
    while (end < path.size()) {
        const size_t next = end + PathCharacterLength(path[end]);
        if (next > SymbolSettingBytes) {
            break;
        }
        end = next;
    }
    return path.substr(0, end);
}

void BeginSymbolDialog(SymbolCommandHost& host, int commandId) {
    host.SetSelectionModeAvailability(input::NoSelectionModes);
    BeginFileDialogPrompts(PromptsOf(host), commandId);
}

void EndSymbolDialog(SymbolCommandHost& host) {
    EndFileDialogPrompts(PromptsOf(host));
}

int16_t RunOpenSymbolDialog(SymbolFileSettings& settings, SymbolCommandHost& host,
                            std::string& path, int16_t& slot) {
    BeginSymbolDialog(host, OpenSymbolCommandId);
    // The model writes a newly chosen library's folder straight into pathChange, so that setting
    // changes even when the dialog is then cancelled.
    SymbolDialogModel dialog(SymbolDialogKind::Open, settings.fileChange, 0, settings.pathChange);
    bool ok = false;
    do {
        ok = host.RunSymbolDialog(dialog);
    } while (ok && (dialog.LibraryPath().empty() || dialog.Slot() == -1));
    EndSymbolDialog(host);
    // The initial slot is 0 and the open dialog keeps it without a selection, so the loop can end
    // with no symbol chosen; the empty text catches that.
    if (!ok || dialog.SelectedText().empty()) {
        return 0;
    }
    // The setting keeps what the profile can hold; the symbol comes from the library chosen,
    // whose path a cut would change.
    settings.fileChange = CutSymbolSetting(dialog.LibraryPath());
    slot = static_cast<int16_t>(dialog.Slot());
    path = dialog.LibraryPath();
    return 1;
}

} // namespace files
