#pragma once
// The keys of the views as virtual-key codes: the numbers the key handlers and the shortcut
// table of the views are written in. The window code names a pressed key portably (its
// character, or one of the named keys below, and whether it came from the numeric keypad); the
// table here gives its virtual-key code and whether it is an extended key (the navigation
// cluster, as opposed to the same keys on the keypad with Num Lock off).

#include <cstdint>
#include <span>

namespace input {

// Virtual-key codes the views use.
namespace vk {
inline constexpr uint16_t Back = 0x08;
inline constexpr uint16_t Tab = 0x09;
inline constexpr uint16_t Return = 0x0D;
inline constexpr uint16_t Shift = 0x10;
inline constexpr uint16_t Control = 0x11;
inline constexpr uint16_t Menu = 0x12;
inline constexpr uint16_t Pause = 0x13;
inline constexpr uint16_t Escape = 0x1B;
inline constexpr uint16_t Space = 0x20;
inline constexpr uint16_t Prior = 0x21;
inline constexpr uint16_t Next = 0x22;
inline constexpr uint16_t End = 0x23;
inline constexpr uint16_t Home = 0x24;
inline constexpr uint16_t Left = 0x25;
inline constexpr uint16_t Up = 0x26;
inline constexpr uint16_t Right = 0x27;
inline constexpr uint16_t Down = 0x28;
inline constexpr uint16_t Clear = 0x0C;
inline constexpr uint16_t Insert = 0x2D;
inline constexpr uint16_t Delete = 0x2E;
inline constexpr uint16_t Numpad0 = 0x60;
inline constexpr uint16_t Numpad5 = 0x65;
inline constexpr uint16_t Numpad9 = 0x69;
inline constexpr uint16_t Multiply = 0x6A;
inline constexpr uint16_t Add = 0x6B;
inline constexpr uint16_t Separator = 0x6C;
inline constexpr uint16_t Subtract = 0x6D;
inline constexpr uint16_t Decimal = 0x6E;
inline constexpr uint16_t Divide = 0x6F;
inline constexpr uint16_t F1 = 0x70;
inline constexpr uint16_t F24 = 0x87;
inline constexpr uint16_t Slash = 0xBF;
inline constexpr uint16_t OpenBracket = 0xDB;
} // namespace vk

// Keys without a character of their own; characters name themselves (letters in upper case).
enum class NamedKey : uint32_t {
    Backspace = 0x100,
    Tab,
    Enter,
    Pause,
    Escape,
    PageUp,
    PageDown,
    End,
    Home,
    Left,
    Up,
    Right,
    Down,
    Insert,
    Delete,
    Clear, // the keypad 5 with Num Lock off
    Shift,
    Control,
    Alt,
    F1, // F1 + n is F(n + 1), up to F24
};

struct KeyStroke {
    uint32_t key = 0; // a character (0x20..0x7E) or a NamedKey
    bool keypad = false;
};

struct VirtualKey {
    uint16_t code = 0; // 0: the key has none
    bool extended = false;
    bool operator==(const VirtualKey&) const = default;
};

struct KeyTranslation {
    uint32_t key = 0;
    bool keypad = false;
    uint16_t code = 0;
};

std::span<const KeyTranslation> KeyTranslationTable();

VirtualKey TranslateKey(const KeyStroke& stroke);

} // namespace input
