/*
 * Keeps tool-bar buttons raised, pressed or greyed by command id, and reports the bars that need
 * redrawing through the repaint callback. The id-range methods go through ForEachButton and the
 * ones that take a bar and item position go through SetItemState; both change the records held in
 * the shared ToolBars. Pressing acts only on raised buttons and enabling raises whatever it
 * touches, so a caller that needs both must enable first and press afterwards.
 */
#include "shell/command_buttons.h"

#include <utility>

#include "engine/input/selection_modes.h"

namespace shell {
namespace {

constexpr int SaveButton = 1009;
// The mode and switch buttons start at 11002, above this range, so releasing or pressing over the
// whole range leaves them as they are.
constexpr int FirstCommandButton = 999;
constexpr int LastCommandButton = 11000;
constexpr int FirstModeButton = 11002;
constexpr int LastModeButton = 11009;
constexpr int SpecifiedLayerButton = 11010;
constexpr int SnapButton = 11012;
constexpr int MainLayerButton = 11025;
constexpr int SubLayerButton = 11026;
constexpr int SubLayerEditButton = 11027;
constexpr int DetailButton = 11028;
constexpr int LineWidthButton = 11029;

// The buttons that need a drawing; 11002 to 11009 (selection modes) are greyed apart.
constexpr std::pair<int, int> DocumentCommandRanges[] = {
    {1003, 1005},   {1015, 1015},   {1006, 1008}, {1010, 1010},   {1013, 1013}, {1035, 1035},
    {1016, 1018},   {1019, 1024},   {1026, 1032}, {1041, 1041},   {1058, 1061}, {1291, 1292},
    {1131, 1136},   {1137, 1139},   {1140, 1140}, {2000, 6023},   {6041, 6047}, {1141, 1141},
    {1163, 1163},   {1142, 1143},   {1144, 1147}, {7000, 7004},   {1100, 1112}, {11012, 11012},
    {57602, 57602}, {11010, 11010}, {6001, 6001}, {6051, 6053},   {1039, 1039}, {1153, 1153},
    {1154, 1156},   {57648, 57653}, {1036, 1036}, {1084, 1084},   {1288, 1288}, {1579, 1579},
    {1301, 1306},   {1583, 1583},   {1581, 1582}, {11025, 11029}, {1590, 1590},
};

} // namespace

// Both ends of the range count. A command that sits on several bars is changed on each of them,
// and a bar is repainted at most once however many of its buttons changed.
template <typename Change> void CommandButtons::ForEachButton(int first, int last, Change change) {
    auto& bars = m_bars.Records();
    for (size_t b = 0; b < bars.size(); ++b) {
        bool changed = false;
        for (ToolBarItem& item : bars[b].items) {
            if (item.kind == ButtonItem && item.commandId >= first && item.commandId <= last) {
                const int16_t before = item.state;
                change(item);
                changed = changed || item.state != before;
            }
        }
        // A hidden bar, or one without a window, still takes the new states; only its repaint is
        // left out.
        if (changed && bars[b].shown && bars[b].window != 0) {
            m_repaint(static_cast<int>(b));
        }
    }
}

// Enabling also raises a button that was pressed, so a pressed state that should survive has to be
// set again after this call.
void CommandButtons::SetCommandButtonsEnabled(int first, int last, bool enable) {
    ForEachButton(first, last,
                  [&](ToolBarItem& item) { item.state = enable ? ButtonUp : ButtonDisabled; });
}

// Treats the range as a group with one pressed button. With 11002 to 11009 and commandId 11004, a
// raised 11004 is pressed, a pressed 11003 is raised and a greyed 11005 stays greyed. An id that
// no button in the range has, such as 0, releases the whole group.
void CommandButtons::SetCommandButtonsPressed(int first, int last, int commandId) {
    ForEachButton(first, last, [&](ToolBarItem& item) {
        if (item.commandId == commandId && item.state == ButtonUp) {
            item.state = ButtonPressed;
        } else if (item.commandId != commandId && item.state == ButtonPressed) {
            item.state = ButtonUp;
        }
    });
    auto& bars = m_bars.Records();
    for (size_t b = 0; b < bars.size(); ++b) {
        for (const ToolBarItem& item : bars[b].items) {
            // Items that are not buttons have no state compared here: a shown bar with one in the
            // range is repainted on every call, once because of the break.
            if (item.kind != ButtonItem && item.commandId >= first && item.commandId <= last &&
                bars[b].shown) {
                m_repaint(static_cast<int>(b));
                break;
            }
        }
    }
}

void CommandButtons::EnableDocumentCommands(bool open) {
    if (!open) {
        // The save button is in none of the ranges below, so opening a drawing leaves it as it
        // was.
        SetCommandButtonsEnabled(SaveButton, SaveButton, false);
    }
    // Enabling raises the switch buttons among these ranges too, so they show no pressed switch
    // until ShowSwitches runs again.
    for (const auto& [first, last] : DocumentCommandRanges) {
        SetCommandButtonsEnabled(first, last, open);
    }
    // Greyed even for an open drawing, because which modes are available depends on a mask that
    // this method does not get.
    SetCommandButtonsEnabled(FirstModeButton, LastModeButton, false);
}

void CommandButtons::PressWhen(int commandId, bool on) {
    SetCommandButtonsPressed(commandId, commandId, on ? commandId : 0);
}

void CommandButtons::ShowSwitches(const ButtonSwitches& switches) {
    PressWhen(SnapButton, switches.snap);
    PressWhen(SpecifiedLayerButton, switches.specifiedLayer);
    PressWhen(MainLayerButton, switches.mainLayerShown);
    PressWhen(SubLayerButton, switches.subLayerShown);
    PressWhen(SubLayerEditButton, switches.subLayerEditable);
    PressWhen(DetailButton, switches.detailDisplay);
    PressWhen(LineWidthButton, switches.lineWidthDisplay);
}

void CommandButtons::ResetCommandButtons(const ButtonSwitches& switches) {
    SetCommandButtonsPressed(57602, 57602, 0);
    SetCommandButtonsPressed(1000, 1051, 0);
    // Mode 1 gives 11001 + 1 = 11002 and mode 8 gives 11009; mode 0 releases all eight.
    SetCommandButtonsPressed(
        FirstModeButton, LastModeButton,
        switches.selectionMode > 0 ? FirstModeButton - 1 + switches.selectionMode : 0);
    constexpr std::pair<int, int> Released[] = {
        {6001, 6047}, {7001, 7004}, {7051, 7054}, {1131, 1156}, {7021, 7022}, {1161, 1162},
    };
    for (const auto& [first, last] : Released) {
        SetCommandButtonsPressed(first, last, 0);
    }
    // Has to follow the releases above, which would raise the running command's button again. A
    // runningCommand of 0 releases everything up to 11000.
    SetCommandButtonsPressed(1000, LastCommandButton, switches.runningCommand);
    SetCommandButtonsPressed(7056, 7056, 0);
    SetCommandButtonsPressed(57665, 57665, 0);
    SetCommandButtonsPressed(57648, 57653, 0);
    ShowSwitches(switches);
}

// The returned mode can differ from the one passed in, so the caller has to carry on with the
// result.
int CommandButtons::SetSelectionModeAvailability(uint16_t mask, int mode) {
    // Keeps bits 0 to 6, so the eighth button is always greyed here. A mask of 0x05 enables 11002
    // and 11004 only.
    mask &= 0x7F;
    for (int i = 0; i < SelectionModeCount; ++i) {
        SetCommandButtonsEnabled(FirstModeButton + i, FirstModeButton + i, (mask >> i & 1) != 0);
    }
    mode = input::SelectionModeAfterOffer(mask, mode);
    // Comes after the loop because enabling has just raised every offered button, the current
    // mode's included.
    SetCommandButtonsPressed(FirstModeButton, LastModeButton,
                             mode > 0 ? FirstModeButton - 1 + mode : 0);
    return mode;
}

void CommandButtons::RefreshSelectionModeButtons(bool drawingWindow, uint16_t mask, int mode) {
    if (!drawingWindow) {
        mask = 0;
    }
    for (int i = 0; i < SelectionModeCount; ++i) {
        SetCommandButtonsEnabled(FirstModeButton + i, FirstModeButton + i, (mask >> i & 1) != 0);
    }
    // A mode that the mask does not offer has a greyed button by now, so pressing it has no
    // effect.
    if (mask != 0 && mode > 0) {
        SetCommandButtonsPressed(FirstModeButton, LastModeButton, FirstModeButton - 1 + mode);
    }
}

int16_t CommandButtons::ButtonState(int commandId) const {
    for (const BarRecord& bar : m_bars.Records()) {
        for (const ToolBarItem& item : bar.items) {
            if (item.kind == ButtonItem && item.commandId == commandId) {
                return item.state;
            }
        }
    }
    return -1;
}

void CommandButtons::RepaintToolBarFields() {
    auto& bars = m_bars.Records();
    for (size_t b = 0; b < bars.size(); ++b) {
        for (const ToolBarItem& item : bars[b].items) {
            if (item.kind != ButtonItem && bars[b].shown) {
                m_repaint(static_cast<int>(b));
                break;
            }
        }
    }
}

void CommandButtons::SetItemState(int bar, int item, int16_t state) {
    auto& bars = m_bars.Records();
    // The bar index is tested before it is used to reach the items; a position outside either list
    // is ignored.
    if (bar < 0 || bar >= static_cast<int>(bars.size()) || item < 0 ||
        item >= static_cast<int>(bars[bar].items.size())) {
        return;
    }
    ToolBarItem& target = bars[bar].items[item];
    if (target.state != state) {
        target.state = state;
        if (bars[bar].shown && bars[bar].window != 0) {
            m_repaint(bar);
        }
    }
}

void CommandButtons::PressToolBarItem(int bar, int item) {
    SetItemState(bar, item, ButtonPressed);
}
void CommandButtons::ReleaseToolBarItem(int bar, int item) {
    SetItemState(bar, item, ButtonUp);
}
void CommandButtons::SetToolBarItemEnabled(int bar, int item, bool enable) {
    SetItemState(bar, item, enable ? ButtonUp : ButtonDisabled);
}

bool CommandButtons::ClickButtonItem(int bar, int item,
                                     const std::function<void(int commandId)>& send,
                                     const ButtonSwitches& switches) {
    // A copy, so button.state remains the state before the click while the releases below change
    // the record. A position that does not exist throws here.
    const ToolBarItem button = m_bars.Records().at(bar).items.at(item);
    const int c = button.commandId;
    if (c >= FirstCommandButton && c <= LastCommandButton) {
        SetCommandButtonsPressed(FirstCommandButton, LastCommandButton, 0);
    } else if (c == 7056 || c == 57665 || c == 57602) {
        SetCommandButtonsPressed(c, c, 0);
    } else if (c >= 57648 && c <= 57653) {
        SetCommandButtonsPressed(57648, 57653, 0);
    } else if (button.state == ButtonUp) {
        if (c >= FirstModeButton && c <= LastModeButton) {
            SetCommandButtonsPressed(FirstModeButton, LastModeButton, 0);
        }
        ShowSwitches(switches);
    }
    // Looks at the record again, not at the copy: a clicked button that was pressed may just have
    // been raised with its group and is pressed anew. A greyed one stays greyed, though its group
    // has been released.
    if (m_bars.Records()[bar].items[item].state == ButtonUp) {
        PressToolBarItem(bar, item);
    }
    if (button.state == ButtonDisabled) {
        return false;
    }
    // Sent last, so any button state that the command sets replaces the one shown for the click.
    send(c);
    return true;
}

} // namespace shell
