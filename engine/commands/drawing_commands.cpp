#include "engine/commands/drawing_commands.h"

#include "engine/input/command_tables.h"

namespace commands {

void DrawingCommands::Bind(input::CommandTables& tables) {
    tables.Bind(ContinuousLineCommandId, [this] { return m_lines.ContinuousLineCommand(); });
    tables.Bind(SingleLineCommandId, [this] { return m_lines.SingleLineCommand(); });
    tables.Bind(AngleLineCommandId, [this] { return m_lines.AngleLineCommand(); });
    tables.Bind(ArcCenterRadiusCommandId, [this] { return m_arcs.ArcCenterRadiusCommand(); });
    tables.Bind(ArcThreePointsCommandId, [this] { return m_arcs.ArcThreePointsCommand(); });
    tables.Bind(TwoPointDistanceCommandId, [this] { return m_distance.TwoPointDistanceCommand(); });
}

} // namespace commands
