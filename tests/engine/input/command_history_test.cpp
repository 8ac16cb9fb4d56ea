/*
 * Checks how the list of recent commands is reordered when a command starts, and how recent and
 * user commands are written to the profile and read back. Slot numbers and profile keys count from
 * 1 while the arrays count from 0, so index 4 is slot 5. A slot of 0 means the command was not
 * started from the list, and an entry with id 0 is empty.
 */
#include "engine/input/command_history.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "platform/profile.h"
#include "tests/platform/profile_test_fixture.h"

namespace input {
namespace {

// Takes at most as many ids as the list has entries, as the index is not checked; the rest stay
// zero and so count as empty.
RecentCommandList ListOf(std::initializer_list<uint16_t> ids) {
    RecentCommandList list{};
    size_t i = 0;
    for (uint16_t id : ids) {
        list[i++] = {static_cast<int16_t>(id), id, 0};
    }
    return list;
}

std::vector<uint16_t> IdsOf(const RecentCommandList& list) {
    std::vector<uint16_t> ids;
    for (const RecentCommand& entry : list) {
        ids.push_back(entry.commandId);
    }
    return ids;
}

RecentCommand Started(uint16_t id) {
    return {static_cast<int16_t>(id), id, 0};
}

TEST(RecentCommands, ANewCommandEntersAtTheTopAndTheOldestFallsOut) {
    RecentCommandList list{};
    // The list holds 12 entries, so the thirteenth start pushes out id 1.
    for (uint16_t id = 1; id <= 13; ++id) {
        RecordRecentCommand(list, 0, Started(id));
    }
    EXPECT_EQ(IdsOf(list), (std::vector<uint16_t>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

TEST(RecentCommands, ARepeatedCommandStaysOnce) {
    RecentCommandList list = ListOf({5000, 2011});
    RecordRecentCommand(list, 0, Started(5000));
    EXPECT_EQ(IdsOf(list)[0], 5000);
    EXPECT_EQ(IdsOf(list)[1], 2011);
    EXPECT_EQ(IdsOf(list)[2], 0);

    RecordRecentCommand(list, 0, Started(2011));
    EXPECT_EQ(IdsOf(list)[0], 2011);
    EXPECT_EQ(IdsOf(list)[1], 5000);
    EXPECT_EQ(IdsOf(list)[2], 0);
}

TEST(RecentCommands, AStartFromASlotMovesTheEntriesAboveItDown) {
    RecentCommandList list = ListOf({1, 2, 3, 4, 5, 6, 7});
    // Entry 5 goes to the top and 1 to 4 each move down one to fill its place; 6 and 7 lie below
    // the slot and stay.
    RecordRecentCommand(list, 5, Started(5));
    EXPECT_EQ(IdsOf(list), (std::vector<uint16_t>{5, 1, 2, 3, 4, 6, 7, 0, 0, 0, 0, 0}));

    // The same id in two places: the slot's entry and the other one both move.
    list = ListOf({1, 9, 3, 4, 9, 6});
    // Only the slot's own entry is lifted out, so the 9 at index 1 moves to index 2 and remains as
    // a second copy.
    RecordRecentCommand(list, 5, Started(9));
    EXPECT_EQ(IdsOf(list), (std::vector<uint16_t>{9, 1, 9, 3, 4, 6, 0, 0, 0, 0, 0, 0}));
}

TEST(UserCommands, DefaultsFillTheirSlots) {
    const UserCommandSlots slots = DefaultUserCommands();
    EXPECT_EQ(slots[0], (UserCommand{4000, 4022, 0}));
    EXPECT_EQ(slots[5], (UserCommand{5520, 5521, 0}));
    EXPECT_EQ(slots[6], UserCommand{});
    EXPECT_EQ(slots[22], (UserCommand{2000, 2011, 0}));
    EXPECT_EQ(slots[23], UserCommand{});
}

using CommandHistoryProfileTest = platform::AttachedProfileTest;

TEST_F(CommandHistoryProfileTest, RecentCommandsRoundTripAndDropModesWithoutRecordMode) {
    RecentCommandList list{};
    list[0] = {5000, 5000, 3};
    list[2] = {2011, 2011, 1};
    SaveRecentCommands(list, true);
    EXPECT_EQ(platform::ProfileGetText("Ucomr", "1", "", 80), "5000,3");
    // The empty second entry writes no key, so the read returns its default.
    EXPECT_EQ(platform::ProfileGetText("Ucomr", "2", "-", 80), "-");

    // Passing false stores mode 0 and also clears the modes in the caller's list.
    SaveRecentCommands(list, false);
    EXPECT_EQ(platform::ProfileGetText("Ucomr", "3", "", 80), "2011,0");
    EXPECT_EQ(list[0].selectionMode, 0);

    RecentCommandList loaded{};
    LoadRecentCommands(loaded);
    EXPECT_EQ(loaded[0].commandId, 5000);
    EXPECT_EQ(loaded[2].commandId, 2011);
    EXPECT_EQ(loaded[1].commandId, 0);
}

TEST_F(CommandHistoryProfileTest, UserCommandsRoundTripAndKeepEmptySlotsUnwritten) {
    UserCommandSlots slots = DefaultUserCommands();
    slots[1].selectionMode = 6;
    SaveUserCommands(slots, true);
    EXPECT_EQ(platform::ProfileGetText("Ucom", "2", "", 80), "4060,4071,6");
    EXPECT_EQ(platform::ProfileGetText("Ucom", "7", "-", 80), "-");

    // Written without a third number, which must load as mode 0.
    platform::ProfilePutText("Ucom", "7", "7000,7010");
    UserCommandSlots loaded{};
    LoadUserCommands(loaded);
    EXPECT_EQ(loaded[1], (UserCommand{4060, 4071, 6}));
    EXPECT_EQ(loaded[6], (UserCommand{7000, 7010, 0}));
}

} // namespace
} // namespace input
