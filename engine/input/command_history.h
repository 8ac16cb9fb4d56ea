#pragma once
// The commands a user can start again quickly: the list of the twelve most recent interactive
// commands and the twenty-four user command slots of the context menu. Both are kept in the
// profile, sections "Ucomr" and "Ucom", as comma-separated numbers.

#include <array>
#include <cstdint>

namespace input {

inline constexpr int RecentCommandCount = 12;
inline constexpr int UserCommandCount = 24;

struct RecentCommand {
    int16_t promptNameId = 0; // the command name the prompt bar showed
    uint16_t commandId = 0;   // 0: empty
    int16_t selectionMode = 0;
    bool operator==(const RecentCommand&) const = default;
};

struct UserCommand {
    uint16_t groupId = 0;
    uint16_t commandId = 0; // 0: empty
    int16_t selectionMode = 0;
    bool operator==(const UserCommand&) const = default;
};

// Entry 0 is the newest (shown as slot 1).
using RecentCommandList = std::array<RecentCommand, RecentCommandCount>;
using UserCommandSlots = std::array<UserCommand, UserCommandCount>;

UserCommandSlots DefaultUserCommands();

// Puts the command that just started at the top. recentSlot (1..12, 0 none) names the entry it
// was started from; that entry, or an entry already holding the command, leaves its place and
// the entries above it move down by one; a new command pushes the oldest out.
void RecordRecentCommand(RecentCommandList& list, int16_t recentSlot, const RecentCommand& started);

// Keys "1".."12" of [Ucomr]: "command,mode". An empty or missing key leaves the entry as it is.
void LoadRecentCommands(RecentCommandList& list);
// Writes the entries that hold a command; without the record mode the modes are written, and
// kept, as 0.
void SaveRecentCommands(RecentCommandList& list, bool recordMode);

// Keys "1".."24" of [Ucom]: "group,command,mode".
void LoadUserCommands(UserCommandSlots& slots);
void SaveUserCommands(UserCommandSlots& slots, bool recordMode);

} // namespace input
