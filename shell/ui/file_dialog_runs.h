#pragma once
// The file commands' dialogs as the main window runs them: the open dialogs of the open commands,
// the save dialog of the save commands and the dialog and question of Delete Drawing. The
// graphic-list button leaves a dialog for the graphic-list browser; when that is cancelled, the
// dialog opens again in the folder it showed.

#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/files/delete_drawing.h"
#include "engine/files/file_dialog_rules.h"
#include "shell/document_saving.h"
#include "shell/import_command.h"

class QWidget;

namespace model {
class DrawingView;
}

namespace shell {

// [Condition] "DataSaveAutocadOP": 0 texts as drawn, 1 folded to half-width, 2 ASCII only.
exchange::DxfTextOption DxfTextOptionOf(int stored);

// The files chosen in the open dialog of an open command (open drawing, DWG/DXF, PDF), starting
// in folder; empty when cancelled. The folder of the choice goes into folder.
QStringList RunOpenCommandDialog(QWidget* parent, int commandId, std::string& folder,
                                 model::DrawingView* activeView);

// The page of a PDF file of pageCount pages to open, asked before the import: 1 to pageCount, or
// 0 when cancelled. The dialog's object name is "pdfPageDialog".
int RunPdfPageDialog(QWidget* parent, int pageCount, model::DrawingView* activeView);
// The room the page dialog keeps for its caption: the caption at this many times the dialog's
// font size, plus the window frame's icon and buttons.
inline constexpr double CaptionFontScale = 1.4;
inline constexpr int FrameControlsWidth = 160;

// The import's read dialog titled caption in folder, with the type (from 1) preselected and
// neither preview nor layer buttons; the file with the type it was chosen under, or nullopt when
// cancelled. Its graphic-list button lists DXF files for the DXF type, every file for the others.
std::optional<ImportFileChoice> RunImportDialog(QWidget* parent, const std::string& caption,
                                                const std::string& folder,
                                                const files::FileDialogFilter& filter, int type,
                                                model::DrawingView* activeView);

// The save dialog of a save command (title string id) with its memo panel showing document's
// drawing; what it chose besides the path is kept for TakeChoices. A name typed without
// extension is handed on as typed: the save road gives it the extension of the type picked.
class SaveDialogRun {
public:
    std::optional<std::filesystem::path> Choose(QWidget* parent, int titleId,
                                                const std::filesystem::path& suggested,
                                                Document* document);
    // The data range, DXF text option, memo flag and type of the last confirmed dialog.
    void TakeChoices(SaveSettings& settings) const;

private:
    files::SaveDialogOptions m_options;
    int m_type = 0; // the filter index picked, from 1
};

// Delete Drawing's dialog and question in windows; the prompt bar shows the command meanwhile.
class WindowDeleteHost final : public files::DeleteDrawingHost {
public:
    using PromptSink = std::function<void(int message, long argument)>;
    using ErrorSink = std::function<void(int code)>;
    WindowDeleteHost(QWidget* parent, model::DrawingView* activeView, PromptSink prompt,
                     ErrorSink errors)
        : m_parent(parent), m_activeView(activeView), m_prompt(std::move(prompt)),
          m_errors(std::move(errors)) {}

    std::optional<std::string> ChooseDrawing(const std::string& caption,
                                             const std::string& folder) override;
    bool AskDelete(const std::string& text, const std::string& caption) override;
    void ShowErrorCode(int code) override { m_errors(code); }
    void EndCommand() override;

private:
    QWidget* m_parent;
    model::DrawingView* m_activeView;
    PromptSink m_prompt;
    ErrorSink m_errors;
};

} // namespace shell
