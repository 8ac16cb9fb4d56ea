#pragma once
// The two file panels over the main window: the read panel ("KS$ReadFile") shows a drawing file
// and its memo before the file dialog opens it; the save panel ("KS$WriteFile") shows the drawing
// about to be saved and takes its memo. One panel of each kind exists at a time; a new one
// replaces the old. Enter works as OK, Esc as Cancel.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/file_panel.h"

class QPlainTextEdit;
class QPushButton;

namespace files {

// The panels' shared window: layout, painting, keys.
class FilePanelWindow : public QWidget {
    Q_OBJECT
public:
    const FilePanelContent& Content() const { return m_content; }
    QPlainTextEdit* MemoEdit() const { return m_memo; }

protected:
    FilePanelWindow(QWidget* owner, FilePanelContent content, bool memoEditable);
    // 1 OK, 2 Cancel.
    virtual void Command(int id) = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PanelLayout Layout() const;

    FilePanelContent m_content;
    QPlainTextEdit* m_memo = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// OK hands the shown file to onAccept (the file dialog takes it) and closes the panel.
class ReadFilePanel final : public FilePanelWindow {
    Q_OBJECT
public:
    using AcceptFile = std::function<void(const std::filesystem::path& path)>;
    ReadFilePanel(QWidget* owner, FilePanelContent content, const QString& dialogTitle,
                  AcceptFile onAccept);

protected:
    void Command(int id) override;

private:
    AcceptFile m_onAccept;
};

// What the save panel is made of besides the target: the drawing's header and small icon.
struct SavePanelDrawing {
    model::DrawingHeader header;
    std::vector<uint8_t> icon; // decoded small icon
    bool documentHasFile = false;
};

// OK asks before overwriting, writes the memo and hands the outcome and the path to onClose;
// Cancel closes without a word.
class WriteFilePanel final : public FilePanelWindow {
    Q_OBJECT
public:
    using Closed = std::function<void(const SavePanelOutcome& outcome,
                                      const std::filesystem::path& path)>;
    WriteFilePanel(QWidget* owner, FilePanelContent content, QString questionCaption,
                   Closed onClose);

protected:
    void Command(int id) override;

private:
    QString m_questionCaption;
    Closed m_onClose;
};

// Shows the read panel for the chosen name over the main window, owned by the file dialog; false
// (and no panel) when the file cannot be shown.
bool ShowReadFilePanel(QWidget* owner, const std::string& chosen, const QString& dialogTitle,
                       ReadFilePanel::AcceptFile onAccept);
// Shows the save panel for the target; questionCaption is the save command's title.
void ShowWriteFilePanel(QWidget* owner, const std::string& target, const SavePanelDrawing& drawing,
                        const QString& questionCaption, WriteFilePanel::Closed onClose);

// The panels now shown, null when none.
ReadFilePanel* CurrentReadFilePanel();
WriteFilePanel* CurrentWriteFilePanel();

} // namespace files
