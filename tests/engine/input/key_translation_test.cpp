/*
 * Checks the translation of a key stroke, a character or named key plus a keypad flag, into a
 * virtual-key code and its extended flag.
 */
#include "engine/input/key_translation.h"

#include <gtest/gtest.h>

namespace input {
namespace {

// Characters and named keys share one numeric key field in a stroke, hence the cast.
uint32_t Named(NamedKey key) {
    return static_cast<uint32_t>(key);
}

TEST(KeyTranslation, GivesTheVirtualKeyAndWhetherItIsExtended) {
    struct Case {
        KeyStroke stroke;
        VirtualKey key;
    };
    // The keypad flag can change either part of the result. '7' gives its own character code on
    // the main row but 0x67 on the keypad. Left is extended off the keypad, Enter on it.
    // Characters of one key share a code, as '.' and '>' do, and F1 + 11 reaches 0x7B only if the
    // function keys are numbered consecutively.
    const Case cases[] = {
        {{'A', false}, {'A', false}},
        {{'z', false}, {'Z', false}},
        {{'7', false}, {'7', false}},
        {{'7', true}, {0x67, false}},
        {{'.', true}, {vk::Decimal, false}},
        {{'.', false}, {0xBE, false}},
        {{'>', false}, {0xBE, false}},
        {{',', false}, {0xBC, false}},
        {{'/', true}, {vk::Divide, true}},
        {{'/', false}, {vk::Slash, false}},
        {{'-', true}, {vk::Subtract, false}},
        {{'[', false}, {vk::OpenBracket, false}},
        {{'_', false}, {0xE2, false}},
        {{':', false}, {0xBA, false}},
        {{' ', false}, {vk::Space, false}},
        {{Named(NamedKey::Left), false}, {vk::Left, true}},
        {{Named(NamedKey::Left), true}, {vk::Left, false}},
        {{Named(NamedKey::PageUp), false}, {vk::Prior, true}},
        {{Named(NamedKey::Home), true}, {vk::Home, false}},
        {{Named(NamedKey::Insert), true}, {vk::Insert, false}},
        {{Named(NamedKey::Delete), false}, {vk::Delete, true}},
        {{Named(NamedKey::Enter), true}, {vk::Return, true}},
        {{Named(NamedKey::Escape), false}, {vk::Escape, false}},
        {{Named(NamedKey::Pause), false}, {vk::Pause, false}},
        {{Named(NamedKey::F1), false}, {vk::F1, false}},
        {{Named(NamedKey::F1) + 11, false}, {0x7B, false}},
        {{0x3000, false}, {0, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranslateKey(c.stroke), c.key) << std::hex << c.stroke.key;
    }
}

TEST(KeyTranslation, EveryEntryIsReachable) {
    for (const KeyTranslation& entry : KeyTranslationTable()) {
        // Code 0 is the answer for an unknown stroke, as for 0x3000 above.
        EXPECT_NE(TranslateKey({entry.key, entry.keypad}).code, 0) << std::hex << entry.key;
    }
}

} // namespace
} // namespace input
