#pragma once
// The program's main window: the MDI area for the drawing windows between the menus and the
// prompt bar, and the menus whose items send their command ids to the application. The menus
// are those of a drawing window; without one, only the commands that need no drawing are on.

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMdiArea;

namespace shell {

class PromptBarWidget;
class ToolBarFrame;

// Command ids of the menus.
inline constexpr int NewDrawingCommand = 1001;
inline constexpr int OpenDrawingCommand = 1002;
inline constexpr int OpenDwgDxfCommand = 1014;
inline constexpr int OpenDwgDxfFullScaleCommand = 1034;
inline constexpr int OpenExcelCommand = 1064;
inline constexpr int OpenPdfCommand = 1065;
inline constexpr int DeleteDrawingFileCommand = 1025;
inline constexpr int NewSymbolCommand = 1011;
inline constexpr int OpenSymbolCommand = 1012;
inline constexpr int CloseCommand = 57602;
inline constexpr int SaveAsCommand = 1007;
inline constexpr int SaveCommand = 1009;
inline constexpr int ExportCommand = 1039;
inline constexpr int SaveCopyAsCommand = 33043;
inline constexpr int ExitCommand = 57665;
// The whole drawing to and from the clipboard; no accelerators, since Ctrl+V is the print preview.
inline constexpr int CopyDrawingCommand = 57634;
inline constexpr int PasteDrawingCommand = 57637;
inline constexpr int WholeSheetCommand = 1101;
inline constexpr int ZoomWindowCommand = 1102;
inline constexpr int SnapSwitchCommand = 11012;           // the live snaps of mouse moves on or off
inline constexpr int CoordinateInformationCommand = 1160; // shows or hides the coordinate readout
inline constexpr int VectorizingToolCommand = 1300;       // starts the outside vectorising tool
inline constexpr int CascadeCommand = 57650;
inline constexpr int TileCommand = 57652;
inline constexpr int HelpCommand = 7051;
inline constexpr int AboutCommand = 7054;
inline constexpr int HomePageCommand = 7055;
inline constexpr int UtilityProgramCommand = 7056;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using CommandHandler = std::function<void(int commandId)>;
    using CloseHandler = std::function<bool()>; // false keeps the window open

    explicit MainWindow(CommandHandler onCommand, QWidget* parent = nullptr);

    QMdiArea* MdiArea() const { return m_mdiArea; }
    PromptBarWidget* PromptBar() const { return m_promptBar; }
    // The tool bars around the MDI area and the state of their command buttons.
    ToolBarFrame* ToolBars() const { return m_toolBars; }
    void SetCloseHandler(CloseHandler handler) { m_onClose = std::move(handler); }
    // Greys or enables the commands that need an open document; those without a routine stay
    // greyed.
    void EnableDocumentCommands(bool enable);
    // The same for the menus alone: the tool-bar buttons keep their pressed states.
    void EnableDocumentMenus(bool enable);
    // Greys the menu commands that nothing would carry out; asked again whenever a menu opens.
    void SetCommandAvailability(std::function<bool(int commandId)> withoutRoutine);
    // The menu item of the command, null when no menu holds it.
    QAction* FindCommand(int commandId) const;
    // Gives the item a check mark or takes it away.
    void SetCommandChecked(int commandId, bool checked);
    // The recent-file entries at the end of the File menu, "&1 path" and on, each sending its
    // command (FirstRecentFileCommand + index); a greyed "最新のﾌｧｲﾙ" while there are none.
    void SetRecentFiles(const std::vector<std::string>& paths);
    // Stacks the drawing windows from the top left corner, each large enough to work in.
    void CascadeDrawingWindows();
    // The window's size when it is not maximised, kept in the settings ("Condition" "FrameSize",
    // "width,height") from one run to the next; a kept size larger than the screen's free area
    // is cut to it.
    void SaveFrameSize() const;
    void RestoreFrameSize();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    // The Window menu's list of the open drawing windows, "&1 title" and on, the active one
    // checked; a choice brings that window to the front.
    void ListDrawingWindows();
    bool WithoutRoutine(const QAction* action) const;

    CommandHandler m_onCommand;
    CloseHandler m_onClose;
    QMdiArea* m_mdiArea = nullptr;
    PromptBarWidget* m_promptBar = nullptr;
    ToolBarFrame* m_toolBars = nullptr;
    QList<QAction*> m_documentActions;
    QMenu* m_fileMenu = nullptr;
    QList<QAction*> m_recentActions;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    std::function<bool(int commandId)> m_withoutRoutine;
};

} // namespace shell
