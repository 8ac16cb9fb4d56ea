/*
 * Decides whether a file may be saved to, and puts a refused or failed save into words for the
 * user. The checks run before the save and return nothing when the target is acceptable; the
 * failure message is chosen afterwards from the writer's error number and code. Nothing is kept
 * between calls, so an answer holds only for the moment it was given.
 */
#include "engine/files/save_checks.h"

#include <cerrno>
#include <string>
#include <unistd.h>

#include "engine/files/drawing_file.h"
#include "engine/files/save_names.h"
#include "engine/settings/dialog_texts.h"
#include "engine/settings/shell_texts.h"
#include "platform/file_access.h"
#include "platform/file_replacement.h"

namespace files {

namespace fs = std::filesystem;

std::optional<SaveRefusal> RefuseTargetFile(const fs::path& target) {
    const std::string caption(settings::ShellText(settings::WriteErrorCaptionText));
    // Only the last part of the path is searched, and either character alone is enough to refuse
    // it.
    if (target.filename().string().find_first_of("\r\n") != std::string::npos) {
        return SaveRefusal{std::string(settings::ShellText(settings::SaveNameLineBreakText)),
                           caption};
    }
    if (platform::IsReadOnlyFile(target)) {
        return SaveRefusal{settings::FormatShellText(settings::ReadOnlyTargetText, target.string()),
                           caption};
    }
    return std::nullopt;
}

SaveRefusal TargetHeldRefusal(const fs::path& target) {
    return SaveRefusal{settings::FormatShellText(settings::TargetHeldText, target.string()),
                       std::string(settings::ProgramTitle)};
}

std::optional<SaveRefusal> RefuseHeldTarget(const fs::path& target) {
    switch (CheckSaveTarget(target)) {
    case SaveTargetState::Missing:
    case SaveTargetState::Writable:
        // A missing file is as good as a writable one here: the save will create it.
        return std::nullopt;
    case SaveTargetState::HeldByOther:
        return TargetHeldRefusal(target);
    case SaveTargetState::OpenFailed:
        break;
    }
    return SaveRefusal{target.string() + "\n\n" +
                           std::string(settings::ShellText(settings::TargetOpenFailedText)),
                       std::string(settings::ProgramTitle)};
}

std::optional<SaveRefusal> RefuseSaveTarget(const fs::path& target) {
    // The name and permission check comes first, and its refusal wins, so the target is not opened
    // when it already fails.
    std::optional<SaveRefusal> refusal = RefuseTargetFile(target);
    return refusal ? refusal : RefuseHeldTarget(target);
}

namespace {

// Whether the target's folder is there and may not be written by the user.
bool FolderRefusesWrites(const fs::path& target) {
    // errno is read only after access has failed. A missing folder gives ENOENT, which does not
    // count as a refusal.
    return access(platform::FolderOf(target).c_str(), W_OK) != 0 &&
           (errno == EACCES || errno == EPERM || errno == EROFS);
}

} // namespace

std::string WriteFailureMessage(const fs::path& target, int16_t code, int failure) {
    // The order of the tests decides the message: specific error numbers come first, and the text
    // for code is used only when none of them fits.
    if (failure == platform::AccessNotKeptError) {
        return target.string() + "\n\n" +
               std::string(settings::ShellText(settings::AccessNotKeptText));
    }
    if (failure == EAGAIN) {
        return settings::FormatShellText(settings::SaveOverlapText, target.string());
    }
    if (failure == ENOENT || failure == ENOTDIR) {
        // No such folder (a slip in the name typed): the name is what to check.
        return target.string() + "\n\n" +
               std::string(settings::DialogText(settings::ErrorCodeTextId(DiskFullError)));
    }
    // The folder is also tried directly, so a failure of 0 can still be explained by a folder
    // without write permission.
    if (failure == EACCES || failure == EPERM || failure == EROFS || FolderRefusesWrites(target)) {
        return settings::FormatShellText(settings::SaveFolderNotWritableText, target.string());
    }
    return target.string() + "\n\n" +
           std::string(settings::DialogText(settings::ErrorCodeTextId(code)));
}

} // namespace files
