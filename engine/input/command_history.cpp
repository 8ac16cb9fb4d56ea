/*
 * Reorders the recent list when a command starts and carries it and the user slots to and from the
 * profile. Loading splits each key's text at the commas and overwrites an entry only when there is
 * text, so values already in the array serve as defaults. Saving passes over entries whose command
 * id is 0 and leaves their keys untouched.
 */
#include "engine/input/command_history.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace input {

namespace {

constexpr std::string_view RecentSection = "Ucomr";
constexpr std::string_view UserSection = "Ucom";
constexpr size_t ValueBytes = 80;

// The numbers of a comma-separated value, each read as a setting reads a number.
std::vector<int> SplitNumbers(std::string_view text) {
    std::vector<int> numbers;
    size_t start = 0;
    // The bound includes text.size() so that the field after a trailing comma still counts: "5,"
    // gives two fields, the second empty. The last field moves start to size + 1, which ends the
    // loop.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            comma = text.size();
        }
        numbers.push_back(platform::TextToInt(text.substr(start, comma - start)));
        start = comma + 1;
    }
    return numbers;
}

// Missing trailing fields read as 0, so a recent key holding just "4071" gives command 4071 with
// mode 0.
int NumberAt(const std::vector<int>& numbers, size_t index) {
    return index < numbers.size() ? numbers[index] : 0;
}

std::vector<int> ReadNumbers(std::string_view section, int index) {
    const std::string text =
        platform::ProfileGetText(section, std::to_string(index), "", ValueBytes);
    if (text.empty()) {
        return {};
    }
    return SplitNumbers(text);
}

} // namespace

UserCommandSlots DefaultUserCommands() {
    UserCommandSlots slots{};
    const std::array<std::pair<uint16_t, uint16_t>, UserCommandCount> defaults = {{
        {4000, 4022}, {4060, 4071}, {5091, 5091}, {5000, 5000}, {5092, 5092}, {5520, 5521},
        {0, 0},       {2050, 2054}, {2000, 2012}, {0, 0},       {0, 0},       {4060, 4061},
        {5040, 5040}, {0, 0},       {3000, 3011}, {5107, 5107}, {0, 0},       {3020, 3021},
        {0, 0},       {2090, 2091}, {0, 0},       {5551, 5551}, {2000, 2011}, {0, 0},
    }};
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i] = {defaults[i].first, defaults[i].second, 0};
    }
    return slots;
}

void RecordRecentCommand(RecentCommandList& list, int16_t recentSlot,
                         const RecentCommand& started) {
    const uint16_t id = started.commandId;
    bool listed = false;
    for (const RecentCommand& entry : list) {
        listed = listed || entry.commandId == id;
    }
    // An unlisted command not started from a recent entry shifts the whole list. Otherwise
    // shifting waits until the loop meets the entry to give up, and those below it stay put.
    bool shifting = !listed && recentSlot == 0;
    // Going from the bottom up copies each entry before it is overwritten. With the command at
    // slot 3 and recentSlot 0, slot 2 moves to 3 and slot 1 to 2.
    for (int k = RecentCommandCount; k >= 2; --k) {
        if (recentSlot == k || list[k - 1].commandId == id || shifting) {
            list[k - 1] = list[k - 2];
            shifting = true;
        }
    }
    // A command already at the top moves nothing, but its entry is rewritten to take the mode and
    // name of this start.
    if (recentSlot == 1 || list[0].commandId == id || shifting) {
        list[0] = started;
    }
}

void LoadRecentCommands(RecentCommandList& list) {
    for (int i = 1; i <= RecentCommandCount; ++i) {
        const std::vector<int> numbers = ReadNumbers(RecentSection, i);
        if (!numbers.empty()) {
            // The profile holds no promptNameId, so the entry keeps the one it had.
            list[i - 1].commandId = static_cast<uint16_t>(NumberAt(numbers, 0));
            list[i - 1].selectionMode = static_cast<int16_t>(NumberAt(numbers, 1));
        }
    }
}

void SaveRecentCommands(RecentCommandList& list, bool recordMode) {
    for (int i = 1; i <= RecentCommandCount; ++i) {
        RecentCommand& entry = list[i - 1];
        if (entry.commandId == 0) {
            continue;
        }
        if (!recordMode) {
            entry.selectionMode = 0;
        }
        platform::ProfilePutText(RecentSection, std::to_string(i),
                                 std::to_string(entry.commandId) + "," +
                                     std::to_string(entry.selectionMode));
    }
}

void LoadUserCommands(UserCommandSlots& slots) {
    for (int i = 1; i <= UserCommandCount; ++i) {
        const std::vector<int> numbers = ReadNumbers(UserSection, i);
        if (!numbers.empty()) {
            // The group comes first here, so a value with a single number leaves command 0, an
            // empty slot.
            slots[i - 1] = {static_cast<uint16_t>(NumberAt(numbers, 0)),
                            static_cast<uint16_t>(NumberAt(numbers, 1)),
                            static_cast<int16_t>(NumberAt(numbers, 2))};
        }
    }
}

void SaveUserCommands(UserCommandSlots& slots, bool recordMode) {
    for (int i = 1; i <= UserCommandCount; ++i) {
        UserCommand& slot = slots[i - 1];
        if (slot.commandId == 0) {
            continue;
        }
        if (!recordMode) {
            slot.selectionMode = 0;
        }
        platform::ProfilePutText(UserSection, std::to_string(i),
                                 std::to_string(slot.groupId) + "," +
                                     std::to_string(slot.commandId) + "," +
                                     std::to_string(slot.selectionMode));
    }
}

} // namespace input
