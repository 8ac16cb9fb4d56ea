/*
 * Looks up key and modifier combinations in the shortcut table and checks the command found, then
 * checks the table's first and last records and that its span leaves out the closing record with
 * key zero.
 */
#include "engine/display/shortcut_keys.h"

#include <gtest/gtest.h>

using namespace display;

namespace {

TEST(ShortcutKeys, FirstMatchingRecordWinsWithModifiersFirst) {
    struct Case {
        uint32_t key;
        bool control, shift;
        uint32_t command; // 0: no record
    };
    // Key 0x6E gives 8101 with or without Shift, while Control selects 8113. With both held on
    // that key, the Control record wins.
    const Case cases[] = {
        {0x6E, true, false, 8113},  {0x6E, false, false, 8101}, {0x6E, false, true, 8101},
        {0x6E, true, true, 8113},   {0x22, true, false, 1112},  {0x22, false, true, 8510},
        {0x22, false, false, 8503}, {0x70, false, false, 0},    {0x70, true, false, 8115},
        {0x7A, true, true, 8511},   {0x2E, true, false, 8105},  {0x41, false, false, 0},
    };
    for (const Case& c : cases) {
        const ShortcutKey* record = FindShortcutKey(c.key, c.control, c.shift);
        if (c.command == 0) {
            EXPECT_EQ(record, nullptr) << std::hex << c.key;
            continue;
        }
        // Stops the test on a null record, since the lines below dereference it.
        ASSERT_NE(record, nullptr) << std::hex << c.key;
        EXPECT_EQ(record->parameter, c.command) << std::hex << c.key;
        EXPECT_EQ(record->message, CommandMessage);
    }
}

TEST(ShortcutKeys, TableEndsWithTheDeleteKey) {
    const std::span<const ShortcutKey> table = ShortcutKeyTable();
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.front().virtualKey, 0x6Eu);
    EXPECT_EQ(table.back().virtualKey, 0x2Eu);
    for (const ShortcutKey& record : table) {
        EXPECT_NE(record.virtualKey, 0u); // the closing record is not part of the table
    }
}

} // namespace
