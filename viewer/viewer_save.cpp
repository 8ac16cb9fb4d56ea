/*
 * Carries a viewer save command through to the engine's save. The target path is settled first,
 * from the document itself or from the save dialog; then the name, the format and an existing file
 * are checked, and the scale is chosen last, just before the write. The engine's save puts its own
 * questions through an interface, so an adapter answers those already settled and passes the
 * others to the user. The scale step changes the document's state before writing, so a failed
 * write has to put the old values back.
 */
#include "viewer/viewer_save.h"

#include <unistd.h>

#include <string>
#include <system_error>

#include "engine/files/path_helpers.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/shift_jis_text.h"
#include "engine/settings/shell_texts.h"
#include "shell/auto_save.h"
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
constexpr std::string_view TemporaryScaleText = "変更前の元の縮尺( %s / %s )で保存しますか？\n"
                                                "一時変更の縮尺( %s / %s )で保存するなら「いいえ」";

// The names the save refuses: no file name, a wildcard, or a folder.
bool IsInvalidSaveName(const fs::path& path) {
    // The error_code overload keeps the folder test from throwing; a path that does not exist yet
    // counts as no folder and passes.
    std::error_code error;
    return path.filename().empty() || files::PathHasWildcard(path.string()) ||
           fs::is_directory(path, error);
}

bool IsWriteProtected(const fs::path& path) {
    // access also fails for a missing file, so ask this only once the file is known to exist.
    return ::access(path.c_str(), W_OK) != 0;
}

std::string ExistsQuestion(const fs::path& path) {
    std::string text(ExistsText);
    return text.replace(text.find("%s"), 2, path.string());
}

// Hands the target chosen here to the engine's save, which writes it.
class FixedTarget final : public shell::DocumentQuestions {
public:
    // The question is built from m_target, not from the parameter, which has been moved from by
    // then. This relies on m_target being declared before m_overwriteAsked, since members are
    // initialised in declaration order.
    FixedTarget(fs::path target, ViewerSaveQuestions& questions)
        : m_target(std::move(target)), m_questions(questions),
          m_overwriteAsked(
              settings::FormatShellText(settings::OverwriteQuestionText, m_target.string())) {}
    shell::SaveAnswer AskSaveChanges(std::string_view) override { return shell::SaveAnswer::Yes; }
    std::optional<fs::path> ChooseSavePath(int, const fs::path&) override { return m_target; }
    void ShowMessage(const std::string& text) override { m_questions.ShowMessage(text, {}); }
    // The viewer asked about overwriting before it handed the target over; every other question
    // (another document edits the file) goes to the user.
    bool AskYesNo(const std::string& text, const std::string&) override {
        // The match is on the whole text, so it holds only while the engine builds its question
        // from the same text and the same path string; otherwise the user is asked a second time.
        // The answer is also Yes when confirmOverwrite was off and the viewer did not ask.
        return text == m_overwriteAsked || m_questions.AskYesNo(text);
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        m_questions.ShowMessage(text, caption);
    }

private:
    fs::path m_target;
    ViewerSaveQuestions& m_questions;
    std::string m_overwriteAsked;
};

struct SaveChoice {
    fs::path path;
    bool chosen = false; // the save dialog was shown and confirmed
    // Stays false when no dialog was shown, so such a save writes all data.
    bool displayedDataOnly = false;
};

// The file the save goes to, with the extension of the chosen row added to a bare name; nullopt
// when the user cancelled.
std::optional<SaveChoice> SaveTarget(const ViewerSaveRequest& request,
                                     const shell::Document& document,
                                     ViewerSaveQuestions& questions) {
    const fs::path own = shell::DocumentSavePath(document);
    // A document that has a usable path of its own is saved there without a dialog. Save as, an
    // empty path and a path with a wildcard go on to the dialog.
    if (request.commandId != SaveAsCommand && !own.empty() &&
        !files::PathHasWildcard(own.string())) {
        return SaveChoice{own};
    }
    std::optional<ChosenSaveName> name = questions.ChooseSaveName(
        ViewerSaveTitle(request.commandId), SaveFilterIndexForCode(request.fileTypeCode), own);
    if (!name) {
        return std::nullopt;
    }
    // "plan" gets the row's extension, while "plan.1" already counts as having one and is left for
    // the format check. An empty file name is left alone so that the name check can refuse it.
    if (!name->path.filename().empty() && !name->path.has_extension()) {
        name->path += "." + std::string(SaveRowExtension(name->filterIndex));
    }
    return SaveChoice{name->path, true, name->displayedDataOnly};
}

// The scale parts of the drawing state that the temporary-scale step changes.
struct SheetScale {
    double numerator = 0;
    double denominator = 0;
    double permanentNumerator = 0;
    double permanentDenominator = 0;
    double unitFactor = 0;
};

// Takes the same five values that PutSheetScale writes; unitFactor belongs to them because it is
// derived from the header's scale. A value added to one function must be added to the other, or a
// failed save no longer restores it.
SheetScale TakeSheetScale(const model::DocumentState& document) {
    return {document.header.scaleNumerator, document.header.scaleDenominator,
            document.savedHeader.scaleNumerator, document.savedHeader.scaleDenominator,
            document.unitFactor};
}

void PutSheetScale(model::DocumentState& document, const SheetScale& scale) {
    document.header.scaleNumerator = scale.numerator;
    document.header.scaleDenominator = scale.denominator;
    document.savedHeader.scaleNumerator = scale.permanentNumerator;
    document.savedHeader.scaleDenominator = scale.permanentDenominator;
    document.unitFactor = scale.unitFactor;
}

// The drawing units per paper millimetre follow the header's scale, as a reader derives them.
void UpdateDrawingScaleRatio(model::DocumentState& document) {
    const model::DrawingHeader& header = document.header;
    // With numerator 1, denominator 50 and unit value 1 the factor is 0.02. A zero denominator or
    // unit value gives no positive finite result, and the old factor then stays.
    const double factor = header.scaleNumerator / header.scaleDenominator / header.unitValue;
    if (model::IsPositiveFinite(factor)) {
        document.unitFactor = factor;
    }
}

// The temporary-scale step: the scale the drawing is saved with, the user choosing when the
// header's scale is a temporary one. False when the user cancelled.
bool ChooseSaveScale(model::DocumentState& document, ViewerSaveQuestions& questions) {
    SheetScale scale = TakeSheetScale(document);
    // The comparison is exact and by parts, so 1/50 against 2/100 counts as a temporary scale and
    // is asked about.
    if (document.scaleConfirmed != 0 || (scale.numerator == scale.permanentNumerator &&
                                         scale.denominator == scale.permanentDenominator)) {
        return true;
    }
    // With a permanent scale of 1/100 and a header at 1/50, Yes sets both pairs to 1/100 and No
    // sets both to 1/50. Either way the pairs agree afterwards, so the next save does not ask
    // again. Cancel returns before anything is written to the state.
    switch (questions.AskYesNoCancel(TemporaryScaleQuestion(scale.permanentNumerator,
                                                            scale.permanentDenominator,
                                                            scale.numerator, scale.denominator),
                                     TemporaryScaleCaption)) {
    case shell::SaveAnswer::Yes:
        scale.numerator = scale.permanentNumerator;
        scale.denominator = scale.permanentDenominator;
        break;
    case shell::SaveAnswer::No:
        scale.permanentNumerator = scale.numerator;
        scale.permanentDenominator = scale.denominator;
        break;
    case shell::SaveAnswer::Cancel:
        return false;
    }
    // PutSheetScale writes the old unitFactor back along with the scale, so the ratio must be
    // worked out after it.
    PutSheetScale(document, scale);
    UpdateDrawingScaleRatio(document);
    return true;
}

// Writes the document to the target through the engine's save with the scale the user chose;
// a save that does not go through puts the scale back.
bool WriteWithChosenScale(shell::Document& document, const SaveChoice& target,
                          ViewerSaveQuestions& questions, shell::SaveSettings settings) {
    SheetScale before;
    {
        model::DocumentStateScope scope(&document);
        model::DocumentState& state = model::GlobalDrawingState().document;
        // Taken before the question, since ChooseSaveScale overwrites these values. It is declared
        // outside the scope because the failure path below needs it.
        before = TakeSheetScale(state);
        if (!ChooseSaveScale(state, questions)) {
            return false;
        }
    }
    // settings is this function's own copy, so the dialog's data range does not reach the caller's
    // request.
    settings.displayedDataOnly = target.displayedDataOnly;
    FixedTarget fixed(target.path, questions);
    if (shell::SaveDocument(document, shell::SaveKind::SaveAs, fixed, settings)) {
        return true;
    }
    // The state is fetched again in a new scope instead of keeping the earlier reference. After a
    // successful save the chosen scale stays in the document.
    model::DocumentStateScope scope(&document);
    PutSheetScale(model::GlobalDrawingState().document, before);
    return false;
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

std::string TemporaryScaleQuestion(double permanentNumerator, double permanentDenominator,
                                   double temporaryNumerator, double temporaryDenominator) {
    std::string text(TemporaryScaleText);
    // Each pass fills the first "%s" still left, so the order of the values must match the text:
    // the permanent pair, then the temporary one. The text needs at least four marks, as replace
    // throws when find returns npos.
    for (double value :
         {permanentNumerator, permanentDenominator, temporaryNumerator, temporaryDenominator}) {
        text.replace(text.find("%s"), 2, model::FormatReal3Trimmed(value));
    }
    return text;
}

int ViewerSaveDrawing(const ViewerSaveRequest& request, shell::Document& document,
                      ViewerSaveQuestions& questions) {
    const std::optional<SaveChoice> target = SaveTarget(request, document, questions);
    if (!target) {
        return 0;
    }
    // Checked before the existence test, so a folder is refused as a name instead of raising the
    // overwrite question.
    if (IsInvalidSaveName(target->path)) {
        questions.ShowMessage(InvalidNameText, {});
        return 0;
    }
    // A document the engine's readers did not read is refused whatever the extension. This comes
    // before the overwrite question, so the user is not asked about a file that could not be
    // written.
    if (!request.engineDrawing || !IsSavedExtension(UpperExtension(target->path.string()))) {
        questions.ShowMessage(settings::ShellText(settings::CannotSaveFormatText), {});
        return 0;
    }
    std::error_code error;
    // When the test itself fails, exists returns false and the path is treated as new, which
    // leaves the outcome to the engine's save.
    if (fs::exists(target->path, error)) {
        // A name confirmed in the dialog is asked about whatever the setting says;
        // confirmOverwrite governs just the save to the document's own path.
        if ((target->chosen || request.settings.confirmOverwrite) &&
            !questions.AskYesNo(ExistsQuestion(target->path))) {
            return 0;
        }
        if (IsWriteProtected(target->path)) {
            questions.ShowMessage(WriteProtectedText, WriteProtectedCaption);
            return 0;
        }
    }
    return WriteWithChosenScale(document, *target, questions, request.settings) ? 1 : 0;
}

int ViewerSaveDocument(ViewerSaveRequest request, shell::Document& document,
                       ViewerSaveQuestions& questions) {
    int16_t originMark = 0;
    {
        model::DocumentStateScope scope(&document);
        originMark = model::GlobalDrawingState().document.documentKind;
    }
    if (originMark != SavableOriginMark) {
        // Reported as success although nothing was written, so a caller cannot take 1 as proof of
        // a written file.
        return 1;
    }
    // Replaces whatever command the caller put in the request, which is a copy. For a document
    // without a path this forces the dialog and gives it the save as title.
    request.commandId = document.Path().empty() ? SaveAsCommand : SaveCommand;
    return ViewerSaveDrawing(request, document, questions);
}

} // namespace viewer
