#pragma once
// The command tables: the interactive commands (table A), the print, preview and settings
// commands (table B) and the transparent commands that run inside a running command (table C).
// Each row pairs a command id with its routine; rows are searched from the start and the first
// match wins. The rows and their order are fixed here; the routines belong to the modules that
// carry them out, which bind them at start-up. A row whose routine is not bound yet does nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace input {

// A command routine: no arguments; the print table reads the low 16 bits of the result (0:
// handled), the interactive routines return their new step counter.
using CommandRoutine = std::function<int()>;

// Step counter values of the calls of an interactive routine that are not steps of the command:
// the first call, the start in another view and the end call when another command replaces it.
inline constexpr int16_t FirstCallStep = 0;
inline constexpr int16_t StartInOtherViewStep = -1;
inline constexpr int16_t EndCallStep = -2;

enum class CommandTableKind { Interactive, Output, Transparent };

struct CommandEntry {
    uint16_t commandId = 0;
    // Rows of table A that force a selection mode set it before every step (0: none).
    int16_t forcedSelectionMode = 0;
    CommandRoutine routine;
};

class CommandTables {
public:
    CommandTables();

    // The first row of the table holding the id; null when none does.
    const CommandEntry* Find(CommandTableKind kind, uint16_t commandId) const;
    // Binds the routine to every row of the id in every table; false when no row holds it.
    bool Bind(uint16_t commandId, CommandRoutine routine);
    // True when some table has a row for the id, and when that row has a routine.
    bool HasRow(uint16_t commandId) const;
    bool HasRoutine(uint16_t commandId) const;

    std::span<const CommandEntry> Rows(CommandTableKind kind) const;

private:
    std::vector<CommandEntry>& Table(CommandTableKind kind);

    // Indexed by CommandTableKind.
    std::array<std::vector<CommandEntry>, 3> m_rows;
};

} // namespace input
