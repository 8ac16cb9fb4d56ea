#include "viewer/viewer_save.h"

#include <unistd.h>

#include <string>
#include <system_error>

#include "engine/files/drawing_file.h"
#include "engine/files/path_helpers.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/shell_texts.h"
#include "shell/shell_document.h"
#include "viewer/viewer_file_types.h"
#include "viewer/viewer_open.h"

namespace viewer {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view InvalidNameText = "ファイル名が無効です。";        // 21038
constexpr std::string_view ExistsText = "%sは存在します。\n上書きしますか？"; // 21006
constexpr std::string_view WriteProtectedText =
    "書き込み禁止のファイルです。\n保存できません。";              // 21037
constexpr std::string_view WriteProtectedCaption = "書き込み禁止"; // 21036

// The names the save refuses: no file name, a wildcard, or a folder.
bool IsInvalidSaveName(const fs::path& path) {
    std::error_code error;
    return path.filename().empty() || files::PathHasWildcard(path.string()) ||
           fs::is_directory(path, error);
}

bool IsWritableType(const fs::path& path) {
    const std::string extension = UpperExtension(path.string());
    return extension == "VKT" || extension == "DXF";
}

bool IsWriteProtected(const fs::path& path) {
    return ::access(path.c_str(), W_OK) != 0;
}

std::string ExistsQuestion(const fs::path& path) {
    std::string text(ExistsText);
    return text.replace(text.find("%s"), 2, path.string());
}

// Hands the target chosen here to the engine's save, which writes it.
class FixedTarget final : public shell::DocumentQuestions {
public:
    FixedTarget(fs::path target, ViewerSaveQuestions& questions)
        : m_target(std::move(target)), m_questions(questions) {}
    shell::SaveAnswer AskSaveChanges(std::string_view) override { return shell::SaveAnswer::Yes; }
    std::optional<fs::path> ChooseSavePath(int, const fs::path&) override { return m_target; }
    void ShowMessage(const std::string& text) override { m_questions.ShowMessage(text, {}); }
    // The viewer asked its own question before it handed the target over.
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowError(const std::string& text, const std::string& caption) override {
        m_questions.ShowMessage(text, caption);
    }

private:
    fs::path m_target;
    ViewerSaveQuestions& m_questions;
};

// The file the save goes to, with the extension of the chosen row added to a bare name; nullopt
// when the user cancelled.
std::optional<fs::path> SaveTarget(const ViewerSaveRequest& request,
                                   const shell::Document& document, ViewerSaveQuestions& questions,
                                   bool& chosen) {
    const fs::path& own = document.Path();
    chosen = false;
    if (request.commandId != SaveAsCommand && !own.empty() &&
        !files::PathHasWildcard(own.string())) {
        return own;
    }
    std::optional<ChosenSaveName> name = questions.ChooseSaveName(
        ViewerSaveTitle(request.commandId), SaveFilterIndexForCode(request.fileTypeCode), own);
    if (!name) {
        return std::nullopt;
    }
    chosen = true;
    if (!name->path.filename().empty() && !name->path.has_extension()) {
        name->path += "." + std::string(SaveRowExtension(name->filterIndex));
    }
    return name->path;
}

} // namespace

std::string_view ViewerSaveTitle(int commandId) {
    switch (commandId) {
    case SaveAndCloseCommand:
        return "閉じる";
    case SaveAsCommand:
        return "名前を付けて保存";
    default:
        return "上書き保存";
    }
}

int ViewerSaveDrawing(const ViewerSaveRequest& request, shell::Document& document,
                      ViewerSaveQuestions& questions) {
    bool chosen = false;
    const std::optional<fs::path> target = SaveTarget(request, document, questions, chosen);
    if (!target) {
        return 0;
    }
    if (IsInvalidSaveName(*target)) {
        questions.ShowMessage(InvalidNameText, {});
        return 0;
    }
    if (!request.engineDrawing || !IsWritableType(*target)) {
        questions.ShowMessage(settings::ShellText(settings::CannotSaveFormatText), {});
        return 0;
    }
    std::error_code error;
    if (fs::exists(*target, error)) {
        if (chosen && !questions.AskYesNo(ExistsQuestion(*target))) {
            return 0;
        }
        if (IsWriteProtected(*target)) {
            questions.ShowMessage(WriteProtectedText, WriteProtectedCaption);
            return 0;
        }
    }
    FixedTarget fixed(*target, questions);
    if (!shell::SaveDocument(document, shell::SaveKind::Export, fixed, request.settings)) {
        return 0;
    }
    document.SetPathName(*target, true, request.settings.fullPathTitle);
    document.ClearModified();
    return 1;
}

int ViewerSaveDocument(ViewerSaveRequest request, shell::Document& document,
                       ViewerSaveQuestions& questions) {
    int16_t originMark = 0;
    {
        model::DocumentStateScope scope(&document);
        originMark = model::GlobalDrawingState().document.originMode;
    }
    if (originMark != SavableOriginMark) {
        return 1;
    }
    request.commandId = document.Path().empty() ? SaveAsCommand : SaveCommand;
    return ViewerSaveDrawing(request, document, questions);
}

} // namespace viewer
