#pragma once
// The context menu of a drawing window: two columns whose kinds the settings "Rmenu1" and
// "Rmenu2" choose (input commands, user command slots, recent commands, pens and line types).
// The input column also offers the view commands: the previous view, the view memories (in two
// submenus) and the ruler mode.

#include <functional>
#include <string>
#include <vector>

#include "engine/input/command_history.h"

namespace input {

enum class ContextMenuKind {
    Input = 1,
    UserSlotsShort = 2, // slots 1 to 11
    UserSlots = 3,      // slots 1 to 24
    Recent = 4,
    PensAndLineTypes = 5,
};

struct ContextMenuItem {
    int commandId = 0; // 0 with separator set: a separator
    std::string text;
    bool enabled = true;
    bool separator = false;
    bool columnBreak = false;             // the item starts a new column
    int routedCommand = 0;                // the command the item starts: its own, or its slot's
    std::vector<ContextMenuItem> submenu; // not empty: the item opens these
};

struct ContextMenuInput {
    int firstKind = 1;         // "Rmenu1"
    int secondKind = 4;        // "Rmenu2"
    bool offersFinish = false; // the running command offers finishing its input
    const RecentCommandList* recent = nullptr;
    const UserCommandSlots* userSlots = nullptr;
    // Greys the items nothing would carry out; null: every item is enabled.
    std::function<bool(int commandId)> withoutRoutine;
};

// The items of both columns in order; a column of an unknown kind is empty.
std::vector<ContextMenuItem> BuildContextMenu(const ContextMenuInput& input);

// The command ids of the slots' items: recent entries 1 to 12 and user slots 1 to 24.
int RecentItemCommand(int entry);
int UserSlotItemCommand(int slot);
// The entry or slot an item id stands for; 0 for other ids.
int RecentEntryOfItem(int commandId);
int UserSlotOfItem(int commandId);

} // namespace input
