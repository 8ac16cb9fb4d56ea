#pragma once
// Two commands that reshape the machining path, the chain of lines and arcs on the machining
// layer that the cut order strings together: 5556 bends a line into two lines through a new
// point, 5557 straightens a polyline again by joining two lines that meet into one line, or by
// replacing a circular arc with its chord. Each change is one editing step: the path is
// gathered, changed, its gaps closed again and written back.

#include <cstdint>

namespace display {
class ObjectSnapHost;
}

namespace input {
class CommandHost;
class CommandTables;
} // namespace input

namespace cam {

inline constexpr int ToPolylineCommandId = 5556;
inline constexpr int JoinPolylineCommandId = 5557;

inline constexpr int NewPointPrompt = 22073;
inline constexpr int BendPointOrArcPrompt = 22075;

// The rubber band that shows the two legs of the bent line.
inline constexpr uint16_t RubberBendLegs = 5;

// Ends closer than this in both coordinates are the same point for the join.
inline constexpr double JoinPointTolerance = 1e-7;

struct PolylineCommandContext {
    input::CommandHost& routing;   // prompt bar, selection modes
    display::ObjectSnapHost& snap; // element picking
};

// One call of each command with the running command's step and input event; the new step.
int ToPolylineCommand(const PolylineCommandContext& context);
int JoinPolylineCommand(const PolylineCommandContext& context);

void BindPolylineCommands(input::CommandTables& tables, const PolylineCommandContext& context);

} // namespace cam
