#pragma once
// The command-state interface: commands, views and documents press, release, enable and grey
// the buttons of every bar by command id.

#include <functional>

#include "shell/tool_bars.h"

namespace shell {

class CommandButtons {
public:
    // repaint is told which bar changed on screen (its index), so the window can redraw it.
    CommandButtons(ToolBars& bars, std::function<void(int bar)> repaint)
        : m_bars(bars), m_repaint(std::move(repaint)) {}

    void SetCommandButtonsEnabled(int first, int last, bool enable);
    void SetCommandButtonsPressed(int first, int last, int commandId);
    void EnableDocumentCommands(bool open);
    void RepaintToolBarFields();
    // The state of the first button of the command, -1 when no bar holds one.
    int16_t ButtonState(int commandId) const;
    // Releases the buttons of commands that have ended and presses the running command's; the
    // switch buttons keep the state their switches gave them.
    void ResetCommandButtons(int runningCommandId);
    void PressToolBarItem(int bar, int item);
    void ReleaseToolBarItem(int bar, int item);
    void SetToolBarItemEnabled(int bar, int item, bool enable);
    // Releases the button's group and presses it; the command is sent unless it is greyed.
    // False when nothing was sent.
    bool ClickButtonItem(int bar, int item, const std::function<void(int commandId)>& send);

private:
    void SetItemState(int bar, int item, int16_t state);
    template <typename Change> void ForEachButton(int first, int last, Change change);

    ToolBars& m_bars;
    std::function<void(int bar)> m_repaint;
};

} // namespace shell
