#pragma once
// The command-state interface: commands, views and documents press, release, enable and grey
// the buttons of every bar by command id.

#include <cstdint>
#include <functional>

#include "shell/tool_bars.h"

namespace shell {

// The program states some buttons show: the running command, the switches and the layer flags.
struct ButtonSwitches {
    bool drawing = false;  // a drawing window is active
    bool modified = false; // its document has changes to save
    int runningCommand = 0;
    int selectionMode = 0;          // 1 to 8 = buttons 11002 to 11009, 0 none
    uint16_t selectionModeMask = 0; // the modes the running command offers, bit 0 = mode 1
    bool snap = false;
    bool specifiedLayer = false;
    bool mainLayerShown = false;
    bool subLayerShown = false;
    bool subLayerEditable = false;
    bool detailDisplay = false;
    bool lineWidthDisplay = false;
};

inline constexpr int SelectionModeCount = 8;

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
    // Brings every button that shows a program state into line with it: ended commands
    // released, the running command, the selection mode and the switches pressed.
    void ResetCommandButtons(const ButtonSwitches& switches);
    // The selection modes a command offers (bit i: button 11002 + i; 11009 never); the mode
    // shown pressed, moved to the first offered one when the current one is not offered.
    int SetSelectionModeAvailability(uint16_t mask, int mode);
    // Without a drawing window or with nothing offered all eight are greyed.
    void RefreshSelectionModeButtons(bool drawingWindow, uint16_t mask, int mode);
    void PressToolBarItem(int bar, int item);
    void ReleaseToolBarItem(int bar, int item);
    void SetToolBarItemEnabled(int bar, int item, bool enable);
    // Releases the button's group and presses it; the command is sent unless it is greyed.
    // False when nothing was sent.
    // The switch buttons are shown as their switches stand first.
    bool ClickButtonItem(int bar, int item, const std::function<void(int commandId)>& send,
                         const ButtonSwitches& switches = {});

private:
    void SetItemState(int bar, int item, int16_t state);
    void ShowSwitches(const ButtonSwitches& switches);
    void PressWhen(int commandId, bool on);
    template <typename Change> void ForEachButton(int first, int last, Change change);

    ToolBars& m_bars;
    std::function<void(int bar)> m_repaint;
};

} // namespace shell
