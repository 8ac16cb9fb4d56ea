/*
 * Runs the delete command from the file dialog to the removal of the drawing and its companions.
 * The command remembers the chosen folder before it asks, so a No still changes where the next
 * dialog starts. The checks on the drawing run before anything is removed, and the companions go
 * last.
 */
#include "engine/files/delete_drawing.h"

#include <string_view>

#include "engine/files/path_helpers.h"
#include "engine/files/save_names.h"
#include "engine/settings/shell_texts.h"
#include "platform/file_replacement.h"

namespace files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view OlderCompanionExtension = "ZLB";

void RemoveCompanion(const fs::path& path, std::string_view extension) {
    // A companion that is missing or cannot be removed changes nothing in the result, as the
    // drawing itself is already gone.
    std::error_code ignored;
    fs::remove(FindCompanionFile(path, extension), ignored);
}

} // namespace

bool DeleteDrawingFiles(const fs::path& path) {
    if (platform::IsReadOnlyFile(path) || CheckSaveTarget(path) != SaveTargetState::Writable) {
        return false;
    }
    std::error_code error;
    // A missing file gives false here without an error, and the companions then stay.
    if (!fs::remove(path, error)) {
        return false;
    }
    const std::string extension = GetUpperExtension(path.string());
    if (extension == "VKT") {
        RemoveCompanion(path, MemoExtension);
    } else if (extension == "VUZ") {
        RemoveCompanion(path, OlderMemoExtension);
        RemoveCompanion(path, OlderCompanionExtension);
    }
    return true;
}

int DeleteDrawingCommand(DeleteDrawingHost& host, std::string& dataLoadFolder) {
    const std::string caption =
        settings::CutAtParenthesis(settings::ShellText(settings::DeleteDrawingCommandText));
    const std::optional<std::string> chosen = host.ChooseDrawing(caption, dataLoadFolder);
    if (!chosen) {
        host.EndCommand();
        return 0;
    }
    dataLoadFolder = platform::FolderOf(*chosen).string();
    // A No skips the deletion through the && and ends the command with 1, just as a successful
    // deletion does.
    if (host.AskDelete(
                     settings::FormatShellText(settings::DeleteDrawingQuestionText, *chosen),
                     caption) && !DeleteDrawingFiles(*chosen)) {
        host.ShowErrorCode(NoDeleteRightError);
        return 0;
    }
    host.EndCommand();
    return 1;
}

} // namespace files
