#include "engine/display/shortcut_keys.h"

#include <array>

namespace display {

namespace {

constexpr uint32_t None = 0;
constexpr uint32_t Shift = ModifierShift;
constexpr uint32_t Control = ModifierControl;

// Keys: 0x6E keypad point, 0x6C keypad separator, 0x65 and 0x60 keypad 5 and 0, 0x6A keypad
// multiply, 0x20 space, 0x70..0x7E F1..F15, 0x08 Backspace, 0x2D Insert, 0x2E Delete, 0x21 and
// 0x22 Page Up and Down; 0xBA..0xE2 and 0x92, 0xB1 the punctuation keys of the Japanese keyboard.
// Commands: 8101/8113 intersection snap, 8102/8114 end-point snap (8113 and 8114 also take the
// point), 8103 centre snap, 8104 mid-point snap, 8105 delete at the cursor, 8106 auxiliary
// intersection snap, 8107..8110 auxiliary display, point and lines, 8112 element information,
// 8115 redo, 8139/8140 next and previous cursor step, 8141/8142 grid snap, 8143/8144 relative
// origin, 8145 coordinate input, 8501..8513 zoom steps, 1111/1112 zoom up and down.
constexpr std::array<ShortcutKey, 68> Table = {{
    {0x6E, Control, CommandMessage, 8113}, {0x6E, Shift, CommandMessage, 8101},
    {0x6E, None, CommandMessage, 8101},    {0x6C, Control, CommandMessage, 8114},
    {0x6C, Shift, CommandMessage, 8102},   {0x6C, None, CommandMessage, 8102},
    {0xBE, Control, CommandMessage, 8113}, {0xBE, Shift, CommandMessage, 8101},
    {0xBE, None, CommandMessage, 8101},    {0xBC, Control, CommandMessage, 8114},
    {0xBC, Shift, CommandMessage, 8102},   {0xBC, None, CommandMessage, 8102},
    {0xE2, Shift, CommandMessage, 8140},   {0xE2, None, CommandMessage, 8139},
    {0xDF, Shift, CommandMessage, 8140},   {0xDF, None, CommandMessage, 8139},
    {0x65, None, CommandMessage, 8140},    {0x60, Control, CommandMessage, 8114},
    {0x60, Shift, CommandMessage, 8102},   {0x60, None, CommandMessage, 8139},
    {0x20, Shift, CommandMessage, 8142},   {0x20, None, CommandMessage, 8141},
    {0x70, Control, CommandMessage, 8115}, {0x71, None, CommandMessage, 8105},
    {0x72, None, CommandMessage, 8103},    {0x73, None, CommandMessage, 8104},
    {0x74, None, CommandMessage, 8112},    {0x75, None, CommandMessage, 8106},
    {0x76, None, CommandMessage, 8107},    {0x77, None, CommandMessage, 8108},
    {0x78, None, CommandMessage, 8109},    {0x79, None, CommandMessage, 8110},
    {0x08, Shift, CommandMessage, 8508},   {0x2D, Shift, CommandMessage, 8509},
    {0x22, Shift, CommandMessage, 8510},   {0x21, Shift, CommandMessage, 8511},
    {0xDC, Shift, CommandMessage, 8512},   {0xDE, Shift, CommandMessage, 8513},
    {0x7A, Control, CommandMessage, 8511}, {0x7B, Control, CommandMessage, 8512},
    {0x7A, Shift, CommandMessage, 8509},   {0x7B, Shift, CommandMessage, 8510},
    {0x7C, Shift, CommandMessage, 8511},   {0x7D, Shift, CommandMessage, 8512},
    {0x7E, Shift, CommandMessage, 8513},   {0x08, None, CommandMessage, 8501},
    {0x2D, None, CommandMessage, 8502},    {0x22, Control, CommandMessage, 1112},
    {0x22, None, CommandMessage, 8503},    {0x21, Control, CommandMessage, 1111},
    {0x21, None, CommandMessage, 8504},    {0xDC, None, CommandMessage, 8505},
    {0xDE, None, CommandMessage, 8506},    {0x7A, None, CommandMessage, 8502},
    {0x7B, None, CommandMessage, 8503},    {0x7C, None, CommandMessage, 8504},
    {0x7D, None, CommandMessage, 8505},    {0x7E, None, CommandMessage, 8506},
    {0x6A, Control, CommandMessage, 8144}, {0x6A, Shift, CommandMessage, 8144},
    {0x6A, None, CommandMessage, 8143},    {0xBA, Shift, CommandMessage, 8144},
    {0xBA, None, CommandMessage, 8143},    {0x92, None, CommandMessage, 8145},
    {0xB1, None, CommandMessage, 8145},    {0xBD, Shift, CommandMessage, 8145},
    {0xBD, None, CommandMessage, 8145},    {0x2E, None, CommandMessage, 8105},
}};

} // namespace

std::span<const ShortcutKey> ShortcutKeyTable() {
    return Table;
}

const ShortcutKey* FindShortcutKey(uint32_t virtualKey, bool controlHeld, bool shiftHeld) {
    for (const ShortcutKey& record : Table) {
        if (record.virtualKey != virtualKey) {
            continue;
        }
        if ((record.modifier == ModifierControl && !controlHeld) ||
            (record.modifier == ModifierShift && !shiftHeld)) {
            continue;
        }
        return &record;
    }
    return nullptr;
}

} // namespace display
