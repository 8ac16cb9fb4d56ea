#pragma once
// The interactive drawing commands with their program-wide values, and their binding to the rows
// of the interactive command table at start-up.

#include "engine/commands/arc_commands.h"
#include "engine/commands/distance_command.h"
#include "engine/commands/line_commands.h"

namespace input {
class CommandTables;
}

namespace commands {

class DrawingCommands {
public:
    // marks: the temporary marked points in every view.
    DrawingCommands(input::CommandFrame frame, display::CursorCommandHost& marks)
        : m_frame(std::move(frame)), m_lines(m_frame), m_arcs(m_frame, marks),
          m_distance(m_frame, marks) {}
    DrawingCommands(const DrawingCommands&) = delete;
    DrawingCommands& operator=(const DrawingCommands&) = delete;

    // Binds 2011, 2012, 2015, 3021, 3045 and 5631; the commands must outlive the tables' use.
    void Bind(input::CommandTables& tables);

    LineCommands& Lines() { return m_lines; }
    ArcCommands& Arcs() { return m_arcs; }
    DistanceCommand& Distance() { return m_distance; }

private:
    input::CommandFrame m_frame;
    LineCommands m_lines;
    ArcCommands m_arcs;
    DistanceCommand m_distance;
};

} // namespace commands
