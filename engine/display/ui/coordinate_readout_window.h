#pragma once
// The floating window "座標表示" that shows the cursor position while the user works. Its menu
// (on a right click) switches its rows and asks for the number of decimals; it never keeps the
// keyboard focus, so cursor keys keep reaching the view.

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/display/coordinate_readout.h"

class QAction;

namespace display {

class CoordinateReadoutWindow : public QWidget {
    Q_OBJECT
public:
    // Asks for the number of decimals, starting from the current one; none when cancelled.
    using DecimalsQuestion = std::function<std::optional<double>(int current)>;

    // Loads the row switches and decimals and sizes itself; focus goes back to focusOwner.
    CoordinateReadoutWindow(QWidget* focusOwner, DecimalsQuestion askDecimals);
    // Closing the window ends it and destroys it.
    ~CoordinateReadoutWindow() override;

    // The window while it exists, else null.
    static CoordinateReadoutWindow* Instance();
    // Repaints the window when it exists (after every cursor move).
    static void Refresh();

    ReadoutSettings& Settings() { return m_settings; }
    QMenu* Menu() { return &m_menu; }
    // A command of the window's menu.
    void RunMenuCommand(int id);
    // The rows as they were painted last.
    const std::vector<ReadoutRow>& PaintedRows() const { return m_painted; }

signals:
    // The window is closing: the main menu's check mark of the readout goes.
    void Closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Saves the settings and clears the program-wide window, once.
    void End();
    void BuildMenu();
    void SyncMenuChecks();
    void Resize();
    void AskDecimals();

    QPointer<QWidget> m_focusOwner;
    DecimalsQuestion m_askDecimals;
    ReadoutSettings m_settings;
    QMenu m_menu;
    std::map<int, QAction*> m_rowActions;
    std::vector<ReadoutRow> m_painted;
};

} // namespace display
