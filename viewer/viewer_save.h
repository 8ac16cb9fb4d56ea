#pragma once
// The viewer's save command. The viewer writes a drawing only where the engine has a writer for
// the chosen type (native drawings and DXF) and only when the engine's readers read the drawing:
// an NC program shown as paths has no drawing to write back. A save that cannot write says so
// and leaves every file as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/document_saving.h"

namespace shell {
class Document;
}

namespace viewer {

constexpr int SaveCommand = 20008;        // "上書き保存"
constexpr int SaveAsCommand = 20009;      // "名前を付けて保存"
constexpr int SaveAndCloseCommand = 1040; // "保存して閉じる", titled "閉じる"

struct ChosenSaveName {
    std::filesystem::path path;
    int filterIndex = 1; // the save filter's row (1 ...)
    // The dialog's data range: radio 1056 "表示データ" (the shown layers and pens only) rather
    // than 1057 "全データ".
    bool displayedDataOnly = false;
};

// What the save asks of the user interface; the windows implement it, tests answer with a fake.
class ViewerSaveQuestions {
public:
    virtual ~ViewerSaveQuestions() = default;
    // The save dialog over the save filter, showing row firstIndex; nullopt when cancelled.
    virtual std::optional<ChosenSaveName>
    ChooseSaveName(std::string_view title, int firstIndex,
                   const std::filesystem::path& suggested) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(std::string_view text) = 0;
    // A Yes/No/Cancel question under the caption.
    virtual shell::SaveAnswer AskYesNoCancel(std::string_view text, std::string_view caption) = 0;
    virtual void ShowMessage(std::string_view text, std::string_view caption) = 0;
};

struct ViewerSaveRequest {
    int commandId = SaveCommand;
    int fileTypeCode = 0;       // the last open dialog's
    bool engineDrawing = false; // the document was read by the engine's readers
    // The writing settings. The data range is the save dialog's choice; a save without the
    // dialog writes all data.
    shell::SaveSettings settings;
};

// The temporary-scale question: the permanent scale (the one the drawing was opened or last saved
// with) and the temporary one (the header's now), each numerator then denominator.
std::string TemporaryScaleQuestion(double permanentNumerator, double permanentDenominator,
                                   double temporaryNumerator, double temporaryDenominator);
inline constexpr std::string_view TemporaryScaleCaption = "縮尺が一時変更されています";

// The dialog title of a save command: its string cut before its first "(".
std::string_view ViewerSaveTitle(int commandId);

// Saves the document (its state in its block); 1 when it was written and took the new path, 0
// when the user cancelled, a check failed or the type cannot be written. A drawing whose header
// scale differs from its permanent one, unless the scale was confirmed, asks which to save with:
// Yes the permanent scale, No the temporary one, Cancel nothing. Every refusal leaves the
// document's path, scale and modified flag as they were.
int ViewerSaveDrawing(const ViewerSaveRequest& request, shell::Document& document,
                      ViewerSaveQuestions& questions);

// The document's save step by its origin mark: mark 1 runs the save command (as save as when the
// document has no path); other marks save nothing and succeed.
int ViewerSaveDocument(ViewerSaveRequest request, shell::Document& document,
                       ViewerSaveQuestions& questions);

} // namespace viewer
