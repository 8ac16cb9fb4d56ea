#include "engine/input/command_tables.h"

#include <array>

namespace input {

namespace {

struct InteractiveRow {
    uint16_t id;
    int16_t forcedMode;
};

// Zoom window and magnification, CAM output, the drawing, editing and cut-order commands, the
// distance measurement and the import.
constexpr std::array<InteractiveRow, 27> InteractiveRows = {{
    {1030, 0}, {1102, 0}, {1109, 0}, {2011, 0}, {2012, 0}, {2015, 0}, {3045, 0},
    {3021, 0}, {5521, 0}, {4205, 0}, {4206, 0}, {5000, 1}, {5010, 1}, {5040, 1},
    {5041, 1}, {5091, 0}, {5092, 0}, {5556, 0}, {5557, 0}, {5101, 1}, {5102, 4},
    {1590, 0}, {4207, 0}, {4208, 0}, {4209, 1}, {5631, 0}, {1003, 0},
}};

// Print, print preview and the general settings.
constexpr std::array<uint16_t, 3> OutputRows = {1020, 1036, 1589};

// Snaps, auxiliary elements, element information, cross-hair, previous view, undo and redo,
// rulers, pens and line types, view memories, cursor steps, grid snap, relative origin,
// coordinate entry, element search, zoom steps, whole sheet, redraw, zoom up and down, the
// delete-all commands, the data preview and the input switch setting.
std::vector<uint16_t> TransparentRows() {
    std::vector<uint16_t> ids = {8101, 8113, 8102, 8114, 8103, 8104, 8105, 8106,
                                 8107, 8108, 8109, 8110, 8111, 8112, 8121, 8122,
                                 8123, 8124, 8125, 8115, 8126, 8127, 8128};
    for (uint16_t id = 8129; id <= 8138; ++id) {
        ids.push_back(id);
    }
    ids.push_back(8210);
    for (uint16_t id = 8201; id <= 8209; ++id) {
        ids.push_back(id);
    }
    for (uint16_t id = 8211; id <= 8220; ++id) {
        ids.push_back(id);
    }
    for (uint16_t id : {8139, 8140, 8141, 8142, 8143, 8144, 8145, 8146}) {
        ids.push_back(id);
    }
    for (uint16_t id = 8501; id <= 8513; ++id) {
        ids.push_back(id);
    }
    for (uint16_t id : {1101, 1110, 1111, 1112, 5201, 5202, 5203, 1032, 4078}) {
        ids.push_back(id);
    }
    return ids;
}

} // namespace

CommandTables::CommandTables() {
    for (const InteractiveRow& row : InteractiveRows) {
        Table(CommandTableKind::Interactive).push_back({row.id, row.forcedMode, {}});
    }
    for (uint16_t id : OutputRows) {
        Table(CommandTableKind::Output).push_back({id, 0, {}});
    }
    for (uint16_t id : TransparentRows()) {
        Table(CommandTableKind::Transparent).push_back({id, 0, {}});
    }
}

std::vector<CommandEntry>& CommandTables::Table(CommandTableKind kind) {
    return m_rows[static_cast<size_t>(kind)];
}

std::span<const CommandEntry> CommandTables::Rows(CommandTableKind kind) const {
    return m_rows[static_cast<size_t>(kind)];
}

const CommandEntry* CommandTables::Find(CommandTableKind kind, uint16_t commandId) const {
    for (const CommandEntry& entry : Rows(kind)) {
        if (entry.commandId == commandId) {
            return &entry;
        }
    }
    return nullptr;
}

bool CommandTables::Bind(uint16_t commandId, CommandRoutine routine) {
    bool bound = false;
    for (std::vector<CommandEntry>& table : m_rows) {
        for (CommandEntry& entry : table) {
            if (entry.commandId == commandId) {
                entry.routine = routine;
                bound = true;
            }
        }
    }
    return bound;
}

bool CommandTables::HasRow(uint16_t commandId) const {
    for (const std::vector<CommandEntry>& table : m_rows) {
        for (const CommandEntry& entry : table) {
            if (entry.commandId == commandId) {
                return true;
            }
        }
    }
    return false;
}

bool CommandTables::HasRoutine(uint16_t commandId) const {
    for (const std::vector<CommandEntry>& table : m_rows) {
        for (const CommandEntry& entry : table) {
            if (entry.commandId == commandId && entry.routine) {
                return true;
            }
        }
    }
    return false;
}

} // namespace input
