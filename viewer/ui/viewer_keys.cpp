/*
 * Translates a Qt key and its modifiers into the viewer's own key press, without touching any
 * state. Letters are computed, other keys are looked up in a table, and a key found in neither way
 * keeps the default key value.
 */
#include "viewer/ui/viewer_keys.h"

#include <array>
#include <utility>

namespace viewer {

namespace {

// Both Enter keys map to the same value. The digits 0 and 5 have no entry, so they stay unassigned
// even on the keypad.
constexpr std::array<std::pair<int, ViewerKey>, 16> KeyTable = {{
    {Qt::Key_Return, ViewerKey::Enter},
    {Qt::Key_Enter, ViewerKey::Enter},
    {Qt::Key_Left, ViewerKey::Left},
    {Qt::Key_Up, ViewerKey::Up},
    {Qt::Key_Right, ViewerKey::Right},
    {Qt::Key_Down, ViewerKey::Down},
    {Qt::Key_F1, ViewerKey::F1},
    {Qt::Key_Backspace, ViewerKey::Backspace},
    {Qt::Key_1, ViewerKey::Keypad1},
    {Qt::Key_2, ViewerKey::Keypad2},
    {Qt::Key_3, ViewerKey::Keypad3},
    {Qt::Key_4, ViewerKey::Keypad4},
    {Qt::Key_6, ViewerKey::Keypad6},
    {Qt::Key_7, ViewerKey::Keypad7},
    {Qt::Key_8, ViewerKey::Keypad8},
    {Qt::Key_9, ViewerKey::Keypad9},
}};

bool IsDigit(int qtKey) {
    return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9;
}

} // namespace

ViewerKeyPress ViewerKeyPressOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    ViewerKeyPress press;
    // The modifiers are filled in before the first return, so unassigned keys carry them too.
    press.keypad = modifiers.testFlag(Qt::KeypadModifier);
    press.shift = modifiers.testFlag(Qt::ShiftModifier);
    press.control = modifiers.testFlag(Qt::ControlModifier);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        press.key = ViewerKey::Letter;
        // The letter is a capital with or without Shift: Key_C lies 2 after Key_A and gives 'C'.
        press.letter = static_cast<char>('A' + (qtKey - Qt::Key_A));
        return press;
    }
    // The digits move the cursor only from the keypad; the main row's are other keys.
    if (IsDigit(qtKey) && !press.keypad) {
        return press;
    }
    for (const auto& [key, viewerKey] : KeyTable) {
        if (key == qtKey) {
            press.key = viewerKey;
            return press;
        }
    }
    return press;
}

} // namespace viewer
