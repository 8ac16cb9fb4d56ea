#pragma once
// The program's file dialogs: non-native dialogs in one form everywhere. CFileDialogIME is the
// plain one; the three drawing dialogs add a preview of the selected drawing, a button to the
// graphic list ("表示(&G) >>"), a memo button ("メモ(&M) >>") that opens the read or save panel,
// and their option controls. The members the callers set and read are the plain option models of
// file_dialog_rules.h.

#include <QFileDialog>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "engine/files/file_dialog_rules.h"
#include "engine/files/ui/file_panels.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;

namespace files {

// The 90 x 65 picture of the selected file: a native drawing's small icon at (2, 2) on the
// button face, or the button face alone.
class DrawingPreview final : public QWidget {
    Q_OBJECT
public:
    explicit DrawingPreview(QWidget* parent);
    void ShowFile(const QString& path);
    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// The plain file dialog of the program: non-native, so that every dialog behaves the same on
// every desktop and takes input-method text in its name field. It appears where the placement
// setting puts the program's other dialogs.
class CFileDialogIME : public QFileDialog {
    Q_OBJECT
public:
    CFileDialogIME(QWidget* parent, const QString& caption, const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;
};

// Places a file dialog by the placement setting: the dialog's own window, once it has its size.
void PlaceFileDialog(QFileDialog* dialog);

// What the three drawing dialogs share.
class DrawingFileDialog : public CFileDialogIME {
    Q_OBJECT
public:
    // The filter index from 1.
    int FilterIndex() const;
    // The name the memo button looks at: the typed name within the dialog's folder.
    std::string TypedPath() const;
    // The folder the dialog showed when it was left through the graphic-list button.
    const std::string& GraphicListFolder() const { return m_graphicListFolder; }
    // Selects path and accepts the dialog, as OK would.
    void AcceptFile(const std::filesystem::path& path);

    DrawingPreview* Preview() const { return m_preview; }
    QPushButton* MemoButton() const { return m_memoButton; }
    QPushButton* GraphicListButton() const { return m_graphicListButton; }

protected:
    DrawingFileDialog(QWidget* parent, const QString& caption, const QString& folder,
                      FileDialogFilter filter);
    // The class's rules at a change of type, and what its memo button opens.
    virtual void TypeChanged() = 0;
    virtual void OpenMemoPanel(const std::string& path) = 0;
    virtual void SetGraphicListChosen() = 0;

    const FileDialogFilter& Filter() const { return m_filter; }
    // The row under the dialog's own controls where a class puts its options.
    QHBoxLayout* OptionRow() const { return m_optionRow; }
    void SetPreviewShown(bool shown);

private:
    void MemoClicked();
    void GraphicListClicked();

    FileDialogFilter m_filter;
    DrawingPreview* m_preview = nullptr;
    QPushButton* m_graphicListButton = nullptr;
    QPushButton* m_memoButton = nullptr;
    QHBoxLayout* m_optionRow = nullptr;
    std::string m_graphicListFolder;
};

// Open and delete drawing, open spreadsheet or PDF.
class CKSFileOpenDialog final : public DrawingFileDialog {
    Q_OBJECT
public:
    CKSFileOpenDialog(QWidget* parent, const QString& caption, const QString& folder,
                      FileDialogFilter filter, OpenDialogOptions options, int lastOpenFileType);
    // The members as the dialog left them.
    const OpenDialogOptions& Options();
    QCheckBox* SheetOption() const { return m_sheetOption; }

protected:
    void TypeChanged() override;
    void OpenMemoPanel(const std::string& path) override;
    void SetGraphicListChosen() override { m_options.graphicListChosen = true; }

private:
    OpenDialogOptions m_options;
    int m_lastOpenFileType;
    QCheckBox* m_sheetOption = nullptr;
};

// Save, save as and export. The memo button's save panel shows the drawing that drawingSource
// gives (none: no panel).
class CKSFileSaveDialog final : public DrawingFileDialog {
    Q_OBJECT
public:
    using DrawingSource = std::function<std::optional<SavePanelDrawing>()>;
    CKSFileSaveDialog(QWidget* parent, const QString& caption, const QString& folder,
                      FileDialogFilter filter, DrawingSource drawingSource);
    const SaveDialogOptions& Options() const { return m_options; }
    QGroupBox* DxfOptions() const { return m_dxfOptions; }
    QButtonGroup* DataRange() const { return m_dataRange; }
    QButtonGroup* DxfTextOption() const { return m_dxfText; }

protected:
    void TypeChanged() override;
    void OpenMemoPanel(const std::string& path) override;
    void SetGraphicListChosen() override { m_options.graphicListChosen = true; }

private:
    SaveDialogOptions m_options;
    DrawingSource m_drawingSource;
    QButtonGroup* m_dataRange = nullptr;
    QGroupBox* m_dxfOptions = nullptr;
    QButtonGroup* m_dxfText = nullptr;
};

// Import.
class CKSFileReadDialog final : public DrawingFileDialog {
    Q_OBJECT
public:
    CKSFileReadDialog(QWidget* parent, const QString& caption, const QString& folder,
                      FileDialogFilter filter, ReadDialogOptions options);
    const ReadDialogOptions& Options();

protected:
    void TypeChanged() override;
    void OpenMemoPanel(const std::string& path) override;
    void SetGraphicListChosen() override { m_options.graphicListChosen = true; }

private:
    ReadDialogOptions m_options;
    QCheckBox* m_fullSizeOption = nullptr;
    QButtonGroup* m_layer = nullptr;
};

// The dialog's name filters as Qt lists them: the description, with its pattern added when the
// description does not end in one; "*.*" stands for every file.
QStringList QtNameFilters(const FileDialogFilter& filter);

} // namespace files
