#pragma once
// The viewer's message boxes and file dialogs: the error box of the readers' status codes, the
// open dialog of command 1002 over the open filter and the save dialog over the save filter.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/viewer_error.h"
#include "viewer/viewer_save.h"

class QButtonGroup;
class QFileDialog;
class QWidget;

namespace viewer {

struct ChosenOpenFile {
    std::filesystem::path path;
    int filterIndex = 1; // the open filter's row (1 ...): the new file-type code
};

// The questions and dialogs of the viewer's commands; the windows implement them, tests answer
// with a fake.
class ViewerDialogs : public ViewerSaveQuestions {
public:
    // The open dialog showing row firstIndex in folder; nullopt when cancelled.
    virtual std::optional<ChosenOpenFile> ChooseOpenFile(std::string_view title, int firstIndex,
                                                         const std::filesystem::path& folder) = 0;
};

// Boxes and file dialogs over the main window.
class WindowDialogs final : public ViewerDialogs {
public:
    explicit WindowDialogs(QWidget* owner) : m_owner(owner) {}
    std::optional<ChosenOpenFile> ChooseOpenFile(std::string_view title, int firstIndex,
                                                 const std::filesystem::path& folder) override;
    std::optional<ChosenSaveName> ChooseSaveName(std::string_view title, int firstIndex,
                                                 const std::filesystem::path& suggested) override;
    bool AskYesNo(std::string_view text) override;
    shell::SaveAnswer AskYesNoCancel(std::string_view text, std::string_view caption) override;
    void ShowMessage(std::string_view text, std::string_view caption) override;

private:
    QWidget* m_owner;
};

// The save dialog's data range, added below the file list of a dialog that is not the platform's
// own: group "保存データ" with the radios 1056 "表示データ" (shown layers and pens only) and 1057
// "全データ", the first checked when [Condition] "DataSaveLeya" is on. A click writes the choice
// back to "DataSaveLeya" at once. The buttons carry their numbers as ids.
QButtonGroup* AddSaveDataChoice(QFileDialog& dialog);
constexpr int DisplayedDataRadio = 1056;
constexpr int AllDataRadio = 1057;

// The error box of a status code: its text under the module error caption with the error icon.
class MessageBoxErrorSink final : public ViewerErrorSink {
public:
    explicit MessageBoxErrorSink(QWidget* owner) : m_owner(owner) {}
    void ShowErrorMessage(int code, int stringId, std::string_view text) override;

private:
    QWidget* m_owner;
};

// The viewer's program title, the caption of its own message boxes.
inline constexpr std::string_view ViewerTitle = "Lumora";

} // namespace viewer
