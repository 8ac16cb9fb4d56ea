#pragma once
// The symbol dialogs on screen: "シンボルを開く" and "シンボル保存" over one model
// (engine/files/symbol_dialog.h), and the graphic list "グラフィック一覧" that shows a library's
// symbols as icons.

#include <QDialog>
#include <QWidget>

#include "engine/files/symbol_dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace files {
class CSymbolIconGrid;
}

namespace shell {

// The frame in which the selected symbol's icon is drawn at (8, 8).
class SymbolIconFrame final : public QWidget {
    Q_OBJECT
public:
    SymbolIconFrame(const files::SymbolDialogModel& model, QWidget* parent);
    // The icon as last painted (null when none was drawn).
    const QImage& Icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const files::SymbolDialogModel& m_model;
    QImage m_icon;
};

// The dialog of either kind; every control hands its change to the model and shows it back.
class SymbolDialog : public QDialog {
    Q_OBJECT
public:
    QLabel* PathLabel() const { return m_path; }
    QLineEdit* NameEdit() const { return m_name; }
    QListWidget* List() const { return m_list; }
    SymbolIconFrame* IconFrame() const { return m_icon; }
    QPushButton* ThumbnailsButton() const { return m_thumbnails; }
    QPushButton* FileButton() const { return m_file; }

    void accept() override;
    void reject() override;

protected:
    SymbolDialog(files::SymbolDialogModel& model, QWidget* parent);

private:
    void ShowModel();
    void SelectionChanged(int row);
    void NameEdited(const QString& text);
    void OnChooseLibraryFile();
    void OnShowSymbolThumbnails();

    files::SymbolDialogModel& m_model;
    QLabel* m_path = nullptr;
    QLineEdit* m_name = nullptr;
    QListWidget* m_list = nullptr;
    SymbolIconFrame* m_icon = nullptr;
    QPushButton* m_thumbnails = nullptr;
    QPushButton* m_file = nullptr;
    bool m_showing = false;
};

class CSymbolOpenDialog final : public SymbolDialog {
    Q_OBJECT
public:
    CSymbolOpenDialog(files::SymbolDialogModel& model, QWidget* parent)
        : SymbolDialog(model, parent) {}
};

class CSymbolSaveDialog final : public SymbolDialog {
    Q_OBJECT
public:
    CSymbolSaveDialog(files::SymbolDialogModel& model, QWidget* parent)
        : SymbolDialog(model, parent) {}
};

// The library's symbols as icons over the main window's rectangle; OK or a double click ends it
// with the grid's selected position.
class CSymbolGraphicListDialog final : public QDialog {
    Q_OBJECT
public:
    // mainWindow: the window whose rectangle the dialog takes (null: its own size).
    CSymbolGraphicListDialog(QWidget* parent, const QWidget* mainWindow);
    files::CSymbolIconGrid& Grid() const { return *m_grid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    files::CSymbolIconGrid* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace shell
