#include "engine/input/key_translation.h"

namespace input {

namespace {

constexpr uint32_t Named(NamedKey key) {
    return static_cast<uint32_t>(key);
}

// The keys that are not letters, digits or function keys. The punctuation keys are those of the
// Japanese keyboard, on which ":" and "*" share a key, ";" and "+", "-" and "=", "@" and "`",
// "^" and "~", and the yen and the backslash keys give "\" and "|" or "_".
constexpr KeyTranslation Table[] = {
    {Named(NamedKey::Backspace), false, vk::Back},
    {Named(NamedKey::Tab), false, vk::Tab},
    {Named(NamedKey::Enter), false, vk::Return},
    {Named(NamedKey::Enter), true, vk::Return},
    {Named(NamedKey::Pause), false, vk::Pause},
    {Named(NamedKey::Escape), false, vk::Escape},
    {Named(NamedKey::Shift), false, vk::Shift},
    {Named(NamedKey::Control), false, vk::Control},
    {Named(NamedKey::Alt), false, vk::Menu},
    {' ', false, vk::Space},
    {Named(NamedKey::PageUp), false, vk::Prior},
    {Named(NamedKey::PageDown), false, vk::Next},
    {Named(NamedKey::End), false, vk::End},
    {Named(NamedKey::Home), false, vk::Home},
    {Named(NamedKey::Left), false, vk::Left},
    {Named(NamedKey::Up), false, vk::Up},
    {Named(NamedKey::Right), false, vk::Right},
    {Named(NamedKey::Down), false, vk::Down},
    {Named(NamedKey::Insert), false, vk::Insert},
    {Named(NamedKey::Delete), false, vk::Delete},
    // The keypad with Num Lock off: the same codes, not extended.
    {Named(NamedKey::PageUp), true, vk::Prior},
    {Named(NamedKey::PageDown), true, vk::Next},
    {Named(NamedKey::End), true, vk::End},
    {Named(NamedKey::Home), true, vk::Home},
    {Named(NamedKey::Left), true, vk::Left},
    {Named(NamedKey::Up), true, vk::Up},
    {Named(NamedKey::Right), true, vk::Right},
    {Named(NamedKey::Down), true, vk::Down},
    {Named(NamedKey::Insert), true, vk::Insert},
    {Named(NamedKey::Delete), true, vk::Delete},
    {Named(NamedKey::Clear), true, vk::Clear},
    // The keypad with Num Lock on.
    {'0', true, 0x60},
    {'1', true, 0x61},
    {'2', true, 0x62},
    {'3', true, 0x63},
    {'4', true, 0x64},
    {'5', true, 0x65},
    {'6', true, 0x66},
    {'7', true, 0x67},
    {'8', true, 0x68},
    {'9', true, 0x69},
    {'*', true, vk::Multiply},
    {'+', true, vk::Add},
    {',', true, vk::Separator},
    {'-', true, vk::Subtract},
    {'.', true, vk::Decimal},
    {'/', true, vk::Divide},
    {'=', true, 0x92},
    // The main keyboard's punctuation.
    {':', false, 0xBA},
    {'*', false, 0xBA},
    {';', false, 0xBB},
    {'+', false, 0xBB},
    {',', false, 0xBC},
    {'<', false, 0xBC},
    {'-', false, 0xBD},
    {'=', false, 0xBD},
    {'.', false, 0xBE},
    {'>', false, 0xBE},
    {'/', false, 0xBF},
    {'?', false, 0xBF},
    {'@', false, 0xC0},
    {'`', false, 0xC0},
    {'[', false, 0xDB},
    {'{', false, 0xDB},
    {'\\', false, 0xDC},
    {'|', false, 0xDC},
    {']', false, 0xDD},
    {'}', false, 0xDD},
    {'^', false, 0xDE},
    {'~', false, 0xDE},
    {'_', false, 0xE2},
    // The shifted digits of the Japanese keyboard.
    {'!', false, '1'},
    {'"', false, '2'},
    {'#', false, '3'},
    {'$', false, '4'},
    {'%', false, '5'},
    {'&', false, '6'},
    {'\'', false, '7'},
    {'(', false, '8'},
    {')', false, '9'},
};

// The navigation cluster sends extended keys; its twins on the keypad do not. The keypad's Enter
// and divide key are extended as well.
bool IsExtended(const KeyStroke& stroke, uint16_t code) {
    const bool navigation =
        (code >= vk::Prior && code <= vk::Down) || code == vk::Insert || code == vk::Delete;
    if (navigation) {
        return !stroke.keypad;
    }
    return stroke.keypad && (code == vk::Return || code == vk::Divide);
}

uint16_t CodeOf(const KeyStroke& stroke) {
    const uint32_t key = stroke.key;
    if (!stroke.keypad && ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))) {
        return static_cast<uint16_t>(key);
    }
    if (!stroke.keypad && key >= 'a' && key <= 'z') {
        return static_cast<uint16_t>(key - 'a' + 'A');
    }
    const uint32_t f1 = Named(NamedKey::F1);
    if (key >= f1 && key < f1 + 24) {
        return static_cast<uint16_t>(vk::F1 + key - f1);
    }
    for (const KeyTranslation& entry : Table) {
        if (entry.key == key && entry.keypad == stroke.keypad) {
            return entry.code;
        }
    }
    return 0;
}

} // namespace

std::span<const KeyTranslation> KeyTranslationTable() {
    return Table;
}

VirtualKey TranslateKey(const KeyStroke& stroke) {
    const uint16_t code = CodeOf(stroke);
    return {code, code != 0 && IsExtended(stroke, code)};
}

} // namespace input
