/*
 * Builds the item list of a context menu and translates between item ids and the entry or slot
 * behind them. BuildContextMenu appends the columns for the two chosen kinds to one flat list, in
 * which a flag on an item marks where a column begins, and then disables items in a last pass. An
 * item for a filled recent entry or user slot carries two numbers: its own id, fixed by its place,
 * and the stored command, which supplies the text and decides the greying. The id functions at the
 * end come in inverse pairs and must change together.
 */
#include "engine/input/view_input_menu.h"

#include "engine/settings/command_texts.h"

namespace input {

namespace {

// The ids lie without gaps: pens 8029 to 8040, line types 8041 to 8048, recent entries 11 and 12
// at 8049 and 8050, user slots from 8051. Lengthening one run makes its ids collide with the next.
constexpr int FirstUserItem = 8051;
constexpr int FirstPenItem = 8029;
constexpr int FirstLineTypeItem = 8041;
constexpr int ShortUserSlotCount = 11;

// The input column: each item's command and the string id of its text.
constexpr std::pair<int, int> InputItems[] = {
    {8125, 8000}, {8115, 8003}, {0, 0},       {8102, 8004},
    {8101, 8005}, {8104, 8007}, {8103, 8006}, {0, 0},
};

// The view commands of the input column, and the names of the view memories' submenus.
constexpr int RecallPreviousViewItem = 8123;
constexpr int StorePreviousViewItem = 8124;
constexpr int CycleRulerModeItem = 8126;
constexpr int FirstRecallViewItem = 8201; // slot 1
constexpr int RecallSlotZeroItem = 8210;
// For storing, slot 0 comes just before slot 1; for recalling it follows slot 9 (8209, then 8210).
// That is why ViewMemoryMenu takes the command of slot 0 separately.
constexpr int StoreSlotZeroItem = 8211;
constexpr int FirstStoreViewItem = 8212; // slot 1
constexpr int ViewMemoryName = 8200;
constexpr int RecallViewName = 8221;

ContextMenuItem Item(int commandId, int textId) {
    return {commandId, std::string(settings::CommandText(textId)), true, false, false, commandId,
            {}};
}

// A command without a name of its own shows its number.
ContextMenuItem SlotItem(int commandId, int slotCommand) {
    ContextMenuItem item = Item(commandId, slotCommand);
    if (item.text.empty()) {
        item.text = std::to_string(slotCommand);
    }
    // Greying has to ask about the stored command, since the item's own id only names a place in
    // the menu.
    item.routedCommand = slotCommand;
    return item;
}

// GreyWithoutRoutine skips items with the separator flag, so command 0 is not passed to the
// callback.
ContextMenuItem Separator() {
    return {0, {}, true, true, false, 0, {}};
}

// The ten view memories from slot 1 to slot 0, the first command for slot 1 and lastCommand for
// slot 0, each named by the title and its slot's digit.
ContextMenuItem ViewMemoryMenu(std::string title, int firstCommand, int lastCommand) {
    ContextMenuItem menu{0, title, true, false, false, 0, {}};
    for (int slot = 1; slot <= 10; ++slot) {
        // For storing, slot 9 gives 8212 + 9 - 1 = 8220, while slot 10 takes 8211 and shows the
        // digit 10 % 10 = 0.
        const int commandId = slot == 10 ? lastCommand : firstCommand + slot - 1;
        ContextMenuItem entry{
            commandId, title + " " + std::to_string(slot % 10), true, false, false, commandId, {}};
        menu.submenu.push_back(std::move(entry));
    }
    return menu;
}

void AddViewItems(std::vector<ContextMenuItem>& items) {
    items.push_back(Item(RecallPreviousViewItem, RecallPreviousViewItem));
    items.push_back(Item(StorePreviousViewItem, StorePreviousViewItem));
    items.push_back(ViewMemoryMenu(std::string(settings::CommandText(ViewMemoryName)),
                                   FirstStoreViewItem, StoreSlotZeroItem));
    items.push_back(ViewMemoryMenu(std::string(settings::CommandText(RecallViewName)),
                                   FirstRecallViewItem, RecallSlotZeroItem));
    items.push_back(Item(CycleRulerModeItem, CycleRulerModeItem));
}

void AddInputColumn(const ContextMenuInput& input, std::vector<ContextMenuItem>& items) {
    if (input.offersFinish) {
        items.push_back(Item(8001, 8001));
    }
    items.push_back(Item(8002, 8002));
    items.push_back(Separator());
    for (const auto& [commandId, textId] : InputItems) {
        items.push_back(commandId == 0 ? Separator() : Item(commandId, textId));
    }
    AddViewItems(items);
}

// Submenus are visited first, so their entries are greyed one by one while the parent stays
// enabled. The pass only clears the enabled flag, so an unset user slot stays disabled whatever
// the callback answers. The callback must be set, because calling an empty std::function throws.
void GreyWithoutRoutine(const ContextMenuInput& input, std::vector<ContextMenuItem>& items) {
    for (ContextMenuItem& item : items) {
        GreyWithoutRoutine(input, item.submenu);
        if (!item.separator && item.submenu.empty() && input.withoutRoutine(item.routedCommand)) {
            item.enabled = false;
        }
    }
}

void AddUserColumn(const ContextMenuInput& input, int slots, std::vector<ContextMenuItem>& items) {
    items.push_back(Item(settings::CustomMenuSettingText, settings::CustomMenuSettingText));
    // The null test stands in the loop condition, so without a slot list the column still has its
    // heading item.
    for (int slot = 1; slot <= slots && input.userSlots != nullptr; ++slot) {
        const UserCommand& command = (*input.userSlots)[slot - 1];
        if (command.commandId == 0) {
            // An unset slot stays in the menu as a disabled item, so the slots after it do not
            // move up.
            ContextMenuItem unset = Item(UserSlotItemCommand(slot), settings::UnsetSlotText);
            unset.enabled = false;
            items.push_back(unset);
        } else {
            items.push_back(SlotItem(UserSlotItemCommand(slot), command.commandId));
        }
    }
}

void AddRecentColumn(const ContextMenuInput& input, std::vector<ContextMenuItem>& items) {
    if (input.recent == nullptr) {
        return;
    }
    for (int entry = 1; entry <= RecentCommandCount; ++entry) {
        const RecentCommand& command = (*input.recent)[entry - 1];
        if (command.commandId == 0) {
            // An empty first entry counts as an empty list. Later gaps are skipped without
            // renumbering: with entry 3 empty, entry 4 still gets 8018 + 4 = 8022.
            if (entry == 1) {
                return;
            }
            continue;
        }
        items.push_back(SlotItem(RecentItemCommand(entry), command.commandId));
    }
}

void AddPenColumn(std::vector<ContextMenuItem>& items) {
    for (int pen = 0; pen < 12; ++pen) {
        items.push_back(Item(FirstPenItem + pen, FirstPenItem + pen));
    }
    for (int lineType = 0; lineType < 8; ++lineType) {
        items.push_back(Item(FirstLineTypeItem + lineType, FirstLineTypeItem + lineType));
        // The first line type opens a further column, so this kind takes up two on its own.
        items.back().columnBreak = lineType == 0;
    }
    items.push_back(Separator());
    for (int setting : {6021, 6022, 6023}) {
        items.push_back(Item(setting, setting));
    }
}

void AddColumn(int kind, const ContextMenuInput& input, std::vector<ContextMenuItem>& items) {
    const size_t first = items.size();
    switch (static_cast<ContextMenuKind>(kind)) {
    case ContextMenuKind::Input:
        AddInputColumn(input, items);
        break;
    case ContextMenuKind::UserSlotsShort:
        AddUserColumn(input, ShortUserSlotCount, items);
        break;
    case ContextMenuKind::UserSlots:
        AddUserColumn(input, UserCommandCount, items);
        break;
    case ContextMenuKind::Recent:
        AddRecentColumn(input, items);
        break;
    case ContextMenuKind::PensAndLineTypes:
        AddPenColumn(items);
        break;
    default:
        break;
    }
    // A kind that added nothing has no first item, and items[first] would then lie past the end.
    if (items.size() > first) {
        items[first].columnBreak = true;
    }
}

} // namespace

std::vector<ContextMenuItem> BuildContextMenu(const ContextMenuInput& input) {
    std::vector<ContextMenuItem> items;
    AddColumn(input.firstKind, input, items);
    AddColumn(input.secondKind, input, items);
    // Runs after both columns are in place, as the pass reaches only items already in the list.
    if (input.withoutRoutine) {
        GreyWithoutRoutine(input, items);
    }
    return items;
}

int RecentItemCommand(int entry) {
    // Entry 10 gives 8028, entry 11 gives 8049 and entry 12 gives 8050. The range is not checked:
    // entry 13 would give 8051, the id of user slot 1.
    return entry <= 10 ? 8018 + entry : 8049 + entry - 11;
}

int UserSlotItemCommand(int slot) {
    return FirstUserItem + slot - 1;
}

int RecentEntryOfItem(int commandId) {
    if (commandId >= 8019 && commandId <= 8028) {
        return commandId - 8018;
    }
    if (commandId == 8049 || commandId == 8050) {
        // Undoes the second run of RecentItemCommand: 8050 - 8049 + 11 = 12.
        return commandId - 8049 + 11;
    }
    return 0;
}

int UserSlotOfItem(int commandId) {
    if (commandId >= FirstUserItem && commandId < FirstUserItem + UserCommandCount) {
        return commandId - FirstUserItem + 1;
    }
    return 0;
}

} // namespace input
