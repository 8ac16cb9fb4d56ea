/*
 * Shows a drawing's details and memo in a window laid over the main window, read-only for opening
 * and with an editable memo for saving. The base window owns the controls, layout and painting,
 * and turns buttons and keys into Command(1) for OK or Command(2) for cancel. Each derived Command
 * copies what it needs, closes the panel and then reports through the callback. The show functions
 * build the content first and keep at most one tracked panel of each kind.
 */
#include "engine/files/ui/file_panels.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "engine/files/save_names.h"
#include "engine/files/ui/raster_image.h"
#include "engine/model/view_update_sink.h"
#include "engine/settings/shell_texts.h"
#include "platform/cp932.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// These become null by themselves when a panel is deleted, whether after its close or together
// with the dialog that owns it.
QPointer<ReadFilePanel> g_readPanel;
QPointer<WriteFilePanel> g_writePanel;

QString FromCp932(std::string_view text) {
    return QString::fromStdString(platform::Cp932ToUtf8Lossy(text));
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect ToRect(const PanelRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// A panel covers the main window: the window of the file dialog's owner.
void CoverMainWindow(QWidget* panel, QWidget* owner) {
    // The owner is normally the file dialog, so its parent's window is the main one; an owner
    // without a parent is covered itself.
    QWidget* main = owner->parentWidget() != nullptr ? owner->parentWidget()->window() : owner;
    panel->setGeometry(main->geometry());
}

// The other panel of a kind goes first.
template <typename Panel> void Replace(QPointer<Panel>& current, Panel* panel) {
    if (current) {
        // Deletes at once, where close() would wait for the event loop. The replaced panel's
        // callback is not run.
        delete current.data();
    }
    current = panel;
    panel->show();
}

} // namespace

FilePanelWindow::FilePanelWindow(QWidget* owner, FilePanelContent content, bool memoEditable)
    : QWidget(owner, Qt::Window), m_content(std::move(content)) {
    // close() therefore ends the panel's life, but through a deferred delete, so Command can go on
    // after it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_ok = new QPushButton(QStringLiteral("了解"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memoEdit"));
    m_memo->setReadOnly(!memoEditable);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    {
        const model::WaitCursorScope wait;
        m_memo->setPlainText(FromCp932(MemoForEdit(m_content.memo)));
    }
    connect(m_ok, &QPushButton::clicked, this, [this] { Command(1); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Command(2); });
    CoverMainWindow(this, owner);
}

// Worked out anew from the present size and font, so the controls placed on resize and the texts
// painted later use the same positions.
PanelLayout FilePanelWindow::Layout() const {
    const QFontMetrics metrics = fontMetrics();
    return LayoutPanel(width(), height(), metrics.averageCharWidth(), metrics.height());
}

void FilePanelWindow::resizeEvent(QResizeEvent* event) {
    const PanelLayout layout = Layout();
    m_memo->setGeometry(ToRect(layout.memoEdit));
    m_ok->setGeometry(ToRect(layout.okButton));
    m_cancel->setGeometry(ToRect(layout.cancelButton));
    QWidget::resizeEvent(event);
}

void FilePanelWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    painter.setPen(colours.color(QPalette::Text));
    const PanelLayout layout = Layout();
    const QFontMetrics metrics = fontMetrics();
    const int by = metrics.height();
    const QRect icon = ToRect(layout.icon);
    // Filled one pixel larger on each side, so an icon rectangle of 32 x 32 gets a black area of
    // 34 x 34 and keeps a thin frame around the picture.
    painter.fillRect(icon.adjusted(-1, -1, 1, 1), Qt::black);
    painter.drawImage(icon.topLeft(), ImageOfSmallIcon(m_content.icon));
    painter.drawText(layout.memoLabelX, layout.memoLabelY + metrics.ascent(),
                     QStringLiteral("保存メモ:"));
    for (const PanelText& text : PanelTexts(m_content)) {
        painter.drawText(layout.columnX[text.column], text.line * by + metrics.ascent(),
                         FromUtf8(text.label) + FromCp932(text.value));
    }
    painter.setPen(Qt::black);
    painter.drawLine(0, layout.ruleY, width(), layout.ruleY);
}

void FilePanelWindow::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget lacks QDialog's handling of Enter and Escape. An editable memo with the
    // focus takes Enter itself as a new line.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Command(1);
        return;
    case Qt::Key_Escape:
        Command(2);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

ReadFilePanel::ReadFilePanel(QWidget* owner, FilePanelContent content, const QString& dialogTitle,
                             AcceptFile onAccept)
    : FilePanelWindow(owner, std::move(content), false), m_onAccept(std::move(onAccept)) {
    // Reads Content(), because the parameter has been moved from by now.
    setWindowTitle(FromUtf8(ReadPanelTitle(dialogTitle.toStdString(), Content().path)));
}

void ReadFilePanel::Command(int id) {
    // The panel goes before the dialog takes the file, which may end the dialog and with it
    // the panel.
    const fs::path path = Content().path;
    AcceptFile onAccept = m_onAccept;
    close();
    if (id == 1 && onAccept) {
        onAccept(path);
    }
}

WriteFilePanel::WriteFilePanel(QWidget* owner, FilePanelContent content, QString questionCaption,
                               Closed onClose)
    : FilePanelWindow(owner, std::move(content), true),
      m_questionCaption(std::move(questionCaption)), m_onClose(std::move(onClose)) {
    setWindowTitle(FromUtf8(SavePanelTitle(Content().path)));
}

void WriteFilePanel::Command(int id) {
    const fs::path path = Content().path;
    Closed onClose = m_onClose;
    // A cancel closes without calling onClose, so the file dialog stays as it was.
    if (id != 1) {
        close();
        return;
    }
    // MaxMemoBytes limits the converted text, in which a kanji takes two bytes, so it is not a
    // count of characters.
    const std::string memo = platform::Utf8ToCp932Lossy(
        MemoFromEdit(MemoEdit()->toPlainText().toStdString()), MaxMemoBytes);
    // Runs before close() because the question box has this panel as its parent. Any answer but
    // Yes counts as a refusal.
    const SavePanelOutcome outcome = AcceptSavePanel(path, memo, [this, &path] {
        const QString text = QString::fromStdString(
            settings::FormatShellText(settings::OverwriteQuestionText, path.string()));
        return QMessageBox::warning(this, m_questionCaption, text,
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    });
    close();
    if (onClose) {
        onClose(outcome, path);
    }
}

bool ShowReadFilePanel(QWidget* owner, const std::string& chosen, const QString& dialogTitle,
                       ReadFilePanel::AcceptFile onAccept) {
    std::optional<FilePanelContent> content = ReadFilePanelContent(chosen);
    if (!content) {
        // Drops the earlier panel too, so it does not go on showing another file than the one just
        // chosen.
        if (g_readPanel) {
            delete g_readPanel.data();
        }
        return false;
    }
    Replace(g_readPanel,
            new ReadFilePanel(owner, std::move(*content), dialogTitle, std::move(onAccept)));
    return true;
}

void ShowWriteFilePanel(QWidget* owner, const std::string& target, const SavePanelDrawing& drawing,
                        const QString& questionCaption, WriteFilePanel::Closed onClose) {
    FilePanelContent content = MakeSavePanelContent(target, drawing.header, drawing.icon,
                                                    drawing.documentHasFile, std::time(nullptr));
    Replace(g_writePanel,
            new WriteFilePanel(owner, std::move(content), questionCaption, std::move(onClose)));
}

// Null when there is none. A panel that was just closed is still returned until the event loop
// deletes it.
ReadFilePanel* CurrentReadFilePanel() {
    return g_readPanel.data();
}

WriteFilePanel* CurrentWriteFilePanel() {
    return g_writePanel.data();
}

} // namespace files
