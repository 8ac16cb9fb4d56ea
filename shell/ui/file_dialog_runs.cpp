#include "shell/ui/file_dialog_runs.h"

#include <QFont>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include "engine/files/file_types.h"
#include "engine/files/preview_block.h"
#include "engine/files/thumbnail_grid_items.h"
#include "engine/files/ui/file_dialogs.h"
#include "engine/files/ui/graphic_list_dialog.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/shell_texts.h"
#include "platform/file_replacement.h"
#include "shell/document_rules.h"
#include "shell/document_saving.h"
#include "shell/shell_document.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/main_window.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

// File-type codes of the graphic list's filter (FileTypeExtension).
constexpr int DrawingFileType = 1;
constexpr int DwgFileType = 4;
constexpr int DxfFileType = 5;
constexpr int PdfFileType = 104;
// A code without an extension of its own: every file.
constexpr int AnyFileType = 0;

// The types of the open commands other than the drawing's own; their files have no memo.
files::FileDialogFilter ForeignOpenFilter(int commandId) {
    if (commandId == OpenPdfCommand) {
        return {{{"PDFファイル (*.pdf)", "*.PDF"}}, "PDF"};
    }
    return {{{"DWG・DXFファイル (*.dwg *.dxf)", "*.DWG"}}, "DXF"};
}

QString CommandTitle(int stringId) {
    return QString::fromStdString(settings::CutAtParenthesis(settings::ShellText(stringId)));
}

// The folder the graphic list shows first: the folder of the file dialog that handed over, and
// after a browse the folder last shown, for as long as the program runs.
std::string& GraphicListFolder() {
    static std::string folder;
    return folder;
}

// The graphic list's filter of the files of one type.
std::string BrowserFilterOf(int fileType) {
    return std::string(FileTypeExtension(fileType));
}

// The graphic list after a file dialog was left through its button, listing the files the filter
// passes (files::FileTypeExtensionBuffer); the chosen path, or nullopt when the browser was
// cancelled.
std::optional<std::string> BrowseFromDialog(QWidget* parent, const std::string& dialogFolder,
                                            const std::string& filter, int mode,
                                            files::GraphicListHooks hooks) {
    GraphicListFolder() = dialogFolder;
    files::FileTypeExtensionBuffer() = filter;
    for (;;) {
        std::string chosen;
        if (files::BrowseGraphicList(parent, chosen, GraphicListFolder(), mode, hooks) !=
            QDialog::Accepted) {
            return std::nullopt;
        }
        if (!chosen.empty()) {
            return chosen;
        }
    }
}

files::GraphicListHooks ModalHooks(model::DrawingView* activeView) {
    files::GraphicListHooks hooks;
    hooks.runModal = [activeView](QDialog& dialog) { return RunModalDialog(dialog, activeView); };
    return hooks;
}

// Runs the open dialog until it is confirmed or really cancelled: leaving it through the
// graphic-list button runs the graphic list, and cancelling that opens the dialog again where it
// was.
QStringList RunOpenDialog(QWidget* parent, const QString& title, const std::string& folder,
                          const files::FileDialogFilter& filter,
                          const files::OpenDialogOptions& options, QFileDialog::FileMode mode,
                          const std::string& browserFilter, model::DrawingView* activeView) {
    std::string start = folder;
    for (;;) {
        files::CKSFileOpenDialog dialog(parent, title, QString::fromStdString(start), filter,
                                        options, files::SingleTypeOpenFilter);
        dialog.setFileMode(mode);
        if (RunModalDialog(dialog, activeView) == QDialog::Accepted) {
            return dialog.selectedFiles();
        }
        if (!dialog.Options().graphicListChosen) {
            return {};
        }
        start = dialog.GraphicListFolder();
        if (const std::optional<std::string> chosen = BrowseFromDialog(
                parent, start, browserFilter, files::GraphicListReadMode, ModalHooks(activeView))) {
            return {QString::fromStdString(*chosen)};
        }
    }
}

// The graphic list of the export dialog lists the files of the type picked: DWG files under a DWG
// release, DXF files under the DXF type.
int ExportBrowserType(int dialogType) {
    return dialogType == files::ExportDxfType ? DxfFileType : DwgFileType;
}

// The files the graphic list of an open command shows: the DWG/DXF command opens both kinds.
std::string OpenCommandBrowserFilter(int commandId) {
    if (commandId == OpenPdfCommand) {
        return BrowserFilterOf(PdfFileType);
    }
    if (commandId == OpenDrawingCommand) {
        return BrowserFilterOf(DrawingFileType);
    }
    return BrowserFilterOf(DwgFileType) + ";" + BrowserFilterOf(DxfFileType);
}

// The drawing the save panel shows: the document's header and its icon as it would be saved.
std::optional<files::SavePanelDrawing> PanelDrawingOf(Document* document) {
    if (document == nullptr) {
        return std::nullopt;
    }
    model::DocumentStateScope scope(document);
    std::optional<std::vector<uint8_t>> icon = files::RenderSmallIconDib();
    if (!icon) {
        return std::nullopt;
    }
    return files::SavePanelDrawing{model::GlobalDrawingState().document.header, std::move(*icon),
                                   !document->Path().empty()};
}

} // namespace

int RunPdfPageDialog(QWidget* parent, int pageCount, model::DrawingView* activeView) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("pdfPageDialog"));
    dialog.setWindowTitle(CommandTitle(OpenPdfCommand));
    dialog.setLabelText(QStringLiteral("読み込むページ (1-%1):").arg(pageCount));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, pageCount);
    dialog.setIntValue(1);
    // The caption is longer than the field. Window frames draw it larger and bold, beside the
    // window's icon and three buttons, and cut it in the middle when the window is narrower.
    // The dialog's layout sets its minimum size from its contents, so the room goes to the label:
    // the dialog makes its layout when first asked for its size.
    QFont caption = dialog.font();
    caption.setBold(true);
    caption.setPointSizeF(caption.pointSizeF() * CaptionFontScale);
    static_cast<void>(dialog.sizeHint());
    if (auto* label = dialog.findChild<QLabel*>()) {
        label->setMinimumWidth(QFontMetrics(caption).horizontalAdvance(dialog.windowTitle()) +
                               FrameControlsWidth);
    }
    return RunModalDialog(dialog, activeView) == QDialog::Accepted ? dialog.intValue() : 0;
}

exchange::DxfTextOption DxfTextOptionOf(int stored) {
    switch (stored) {
    case 1:
        return exchange::DxfTextOption::Folded;
    case 2:
        return exchange::DxfTextOption::Ascii;
    default:
        return exchange::DxfTextOption::AsDrawn;
    }
}

QStringList RunOpenCommandDialog(QWidget* parent, int commandId, std::string& folder,
                                 model::DrawingView* activeView) {
    const bool drawing = commandId == OpenDrawingCommand;
    const std::optional<files::FileDialogFilter> filter =
        drawing ? files::BuildDocumentFilter() : ForeignOpenFilter(commandId);
    if (!filter) {
        return {};
    }
    files::OpenDialogOptions options;
    options.memoEnabled = drawing;
    const QStringList chosen =
        RunOpenDialog(parent, CommandTitle(commandId), folder, *filter, options,
                      QFileDialog::ExistingFiles, OpenCommandBrowserFilter(commandId), activeView);
    if (!chosen.isEmpty()) {
        folder = platform::FolderOf(chosen.front().toStdString()).string();
    }
    return chosen;
}

std::optional<ImportFileChoice> RunImportDialog(QWidget* parent, const std::string& caption,
                                                const std::string& folder,
                                                const files::FileDialogFilter& filter, int type,
                                                model::DrawingView* activeView) {
    files::ReadDialogOptions options;
    options.showPreview = false;
    options.showLayerOption = false;
    const QStringList names = files::QtNameFilters(filter);
    std::string start = folder;
    for (;;) {
        files::CKSFileReadDialog dialog(parent, QString::fromStdString(caption),
                                        QString::fromStdString(start), filter, options);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (type >= 1 && type <= names.size()) {
            dialog.selectNameFilter(names[type - 1]);
        }
        if (RunModalDialog(dialog, activeView) == QDialog::Accepted &&
            !dialog.selectedFiles().isEmpty()) {
            return ImportFileChoice{dialog.selectedFiles().front().toStdString(),
                                    dialog.FilterIndex()};
        }
        if (!dialog.Options().graphicListChosen) {
            return std::nullopt;
        }
        start = dialog.GraphicListFolder();
        type = dialog.FilterIndex();
        if (const std::optional<std::string> chosen = BrowseFromDialog(
                parent, start, BrowserFilterOf(type == ImportDxfType ? DxfFileType : AnyFileType),
                files::GraphicListReadMode, ModalHooks(activeView))) {
            return ImportFileChoice{*chosen, type};
        }
    }
}

std::optional<fs::path> SaveDialogRun::Choose(QWidget* parent, int titleId,
                                              const fs::path& suggested, Document* document) {
    m_options = {};
    m_type = 0;
    const bool exporting = titleId == static_cast<int>(SaveKind::Export);
    const std::optional<files::FileDialogFilter> filter =
        exporting ? files::BuildDxfFilter() : files::BuildSaveFilter();
    if (!filter) {
        return std::nullopt;
    }
    QString start = QString::fromStdString(suggested.string());
    const QStringList names = files::QtNameFilters(*filter);
    int type = 1;
    for (;;) {
        files::CKSFileSaveDialog dialog(parent, CommandTitle(titleId), start, *filter,
                                        [document] { return PanelDrawingOf(document); });
        // Back from the graphic list, the dialog shows the type the user had picked.
        if (type >= 1 && type <= names.size()) {
            dialog.selectNameFilter(names[type - 1]);
        }
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            m_options = dialog.Options();
            m_type = dialog.FilterIndex();
            return fs::path(dialog.selectedFiles().front().toStdString());
        }
        if (!dialog.Options().graphicListChosen) {
            return std::nullopt;
        }
        start = QString::fromStdString(dialog.GraphicListFolder());
        type = dialog.FilterIndex();
        // The dialog's choices stand; the browser's save panel tells whether it wrote the memo.
        files::SaveDialogOptions options = dialog.Options();
        options.memoWritten = false;
        files::GraphicListHooks hooks;
        hooks.drawingSource = [document] { return PanelDrawingOf(document); };
        hooks.savePanelChose = [&options](bool memoWritten) { options.memoWritten = memoWritten; };
        if (const std::optional<std::string> chosen = BrowseFromDialog(
                parent, dialog.GraphicListFolder(),
                BrowserFilterOf(exporting ? ExportBrowserType(type) : DrawingFileType),
                files::GraphicListSaveMode, std::move(hooks))) {
            m_options = options;
            m_type = type;
            return fs::path(*chosen);
        }
    }
}

void SaveDialogRun::TakeChoices(SaveSettings& settings) const {
    settings.displayedDataOnly = m_options.displayedDataOnly;
    settings.dxfText = DxfTextOptionOf(m_options.dxfTextOption);
    settings.memoWritten = m_options.memoWritten;
    settings.dialogType = m_type;
}

std::optional<std::string> WindowDeleteHost::ChooseDrawing(const std::string& caption,
                                                           const std::string& folder) {
    m_prompt(input::SavePromptState, 0);
    m_prompt(input::SetPromptMode, settings::DeleteDrawingCommandText);
    m_prompt(input::SetPromptText, settings::DialogInputPromptText);
    const std::optional<files::FileDialogFilter> filter = files::BuildDocumentFilter();
    if (!filter) {
        return std::nullopt;
    }
    const QStringList chosen = RunOpenDialog(
        m_parent, QString::fromStdString(caption), folder, *filter, {}, QFileDialog::ExistingFile,
        BrowserFilterOf(files::SingleTypeOpenFilter), m_activeView);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.front().toStdString();
}

bool WindowDeleteHost::AskDelete(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void WindowDeleteHost::EndCommand() {
    m_prompt(input::RestorePromptState, 0);
}

} // namespace shell
