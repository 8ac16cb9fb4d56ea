#pragma once
// The keyboard shortcut table of the views: records of {virtual key, modifier key, message,
// parameter}. A record with a modifier (Control or Shift) matches only while that key is held, a
// record without one whatever is held; the first match wins, so the records with modifiers come
// first. Every record sends a command message with a command id.

#include <cstdint>
#include <span>

namespace display {

struct ShortcutKey {
    uint32_t virtualKey = 0;
    uint32_t modifier = 0; // 0 none, ModifierShift or ModifierControl
    uint32_t message = 0;
    uint32_t parameter = 0; // the command id
};

inline constexpr uint32_t ModifierShift = 16;
inline constexpr uint32_t ModifierControl = 17;
inline constexpr uint32_t CommandMessage = 273;

// The records in order, without the closing record of key 0.
std::span<const ShortcutKey> ShortcutKeyTable();

// The first record that matches, or nullptr (the key is then left to the view).
const ShortcutKey* FindShortcutKey(uint32_t virtualKey, bool controlHeld, bool shiftHeld);

} // namespace display
