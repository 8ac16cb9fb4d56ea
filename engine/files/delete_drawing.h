#pragma once
// The Delete Drawing command: a drawing chosen in the open dialog is deleted after a question,
// with its memo and, for the older format, its two companion files. A drawing that a document of
// this program or another program holds, or that is read-only, is left alone.

#include <filesystem>
#include <optional>
#include <string>

namespace files {

// The error shown when the file cannot be deleted: "現在の権限では、このコマンドは実行できません。
// ..." (shown by the caller's error box).
inline constexpr int NoDeleteRightError = -7;

// What the command asks of the windows; tests answer with a fake.
class DeleteDrawingHost {
public:
    virtual ~DeleteDrawingHost() = default;
    // The drawing chosen in the drawing open dialog titled caption, which starts in folder;
    // nullopt when the user cancelled.
    virtual std::optional<std::string> ChooseDrawing(const std::string& caption,
                                                     const std::string& folder) = 0;
    // A question with Yes and No, No the default; true for Yes.
    virtual bool AskDelete(const std::string& text, const std::string& caption) = 0;
    virtual void ShowErrorCode(int code) = 0;
    // The command has ended (not called after a failed deletion, as the error box ends it).
    virtual void EndCommand() {}
};

// Runs the command: 1 when the dialog was confirmed and the file deleted or kept by the answer,
// 0 when the dialog was cancelled or the deletion failed (after error -7). The chosen file's
// folder goes into dataLoadFolder.
int DeleteDrawingCommand(DeleteDrawingHost& host, std::string& dataLoadFolder);

// Deletes path and then its companions: the memo ("MKT") of a "VKT" drawing, the memo ("MET")
// and the "ZLB" file of a "VUZ" drawing, found without regard to case. False, with nothing
// deleted, when the drawing is missing, read-only or held by a document or another program.
bool DeleteDrawingFiles(const std::filesystem::path& path);

} // namespace files
