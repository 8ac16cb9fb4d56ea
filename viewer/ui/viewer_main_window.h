#pragma once
// The viewer's main window: the MDI area for the documents' windows between the menu bar and the
// prompt bar. Files dropped on it are handed to the application one by one.

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "viewer/viewer_commands.h"

class QAction;
class QMenu;
class QMdiArea;

namespace shell {
class BarFieldHandler;
class PromptBarWidget;
class ToolBarFrame;
class ToolBarHost;
} // namespace shell

namespace viewer {

struct ViewerMenuItem;

inline constexpr int OpenFileCommandId = 1002;
inline constexpr int CloseCommandId = 57602;
inline constexpr int ExitCommandId = 57665;

class ViewerMainWindow : public QMainWindow {
    Q_OBJECT
public:
    using CommandHandler = std::function<void(int commandId)>;
    using DropHandler = std::function<void(const std::filesystem::path& file)>;

    ViewerMainWindow(CommandHandler onCommand, DropHandler onDrop, QWidget* parent = nullptr);
    ~ViewerMainWindow() override;

    QMdiArea* MdiArea() const { return m_mdiArea; }
    shell::ToolBarFrame* ToolBars() const { return m_toolBars; }
    // The viewer's bar with the field drawn and clicked by field; refresh runs after every click
    // on the bar.
    void StartToolBars(shell::BarFieldHandler* field, std::function<void()> refresh);
    // Command 1611: the built-in bar again, whatever the layout was.
    void CreateToolBars();
    void SetBarButtonPressed(int commandId, bool pressed);
    shell::PromptBarWidget* PromptBar() const { return m_promptBar; }
    // The print preview: the prompt bar hidden and the bar taken off; afterwards each is shown
    // again when it was shown before.
    void HideBarsForPreview();
    void ShowBarsAfterPreview();
    // Greys or enables the commands that need an open document.
    void EnableDocumentCommands(bool enable);
    // Greys the command's items and keys for good: nothing carries it out yet.
    void GreyCommand(int commandId);
    // The action of a menu item or of a projection button (1701 to 1710, pressed while checked),
    // null when the window has none.
    QAction* FindCommand(int commandId) const;

    // Runs the command as its menu item would.
    void SendCommand(int commandId) { m_onCommand(commandId); }

    // Opens the local files of a drop, as a drop on the window does.
    void DropFiles(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void AddMenuItems(QMenu* menu, std::span<const ViewerMenuItem> items);
    void BuildAccelerators();
    QAction* AddCommand(QWidget* owner, const QString& text, int commandId);

    CommandHandler m_onCommand;
    DropHandler m_onDrop;
    std::unique_ptr<shell::ToolBarHost> m_barHost;
    shell::ToolBarFrame* m_toolBars = nullptr;
    QMdiArea* m_mdiArea = nullptr;
    shell::PromptBarWidget* m_promptBar = nullptr;
    QList<QAction*> m_documentActions;
    bool m_documentsOpen = false;
    bool m_promptShownBeforePreview = false;
    bool m_barShownBeforePreview = false;
};

} // namespace viewer
