#pragma once
// Cut segment (5091) and extend segment (5092): the user picks one cutting line or arc of the
// machining path and clicks the cut points or the extension point; the element is replaced in
// the path by what remains of it, the path's gaps are closed again with connecting lines, and
// the whole change is one editing step.

#include <cstdint>

namespace display {
class ObjectSnapHost;
}

namespace input {
class CommandHost;
class CommandTables;
} // namespace input

namespace cam {

inline constexpr int CutSegmentCommandId = 5091;
inline constexpr int ExtendSegmentCommandId = 5092;

inline constexpr int FirstCutPointPrompt = 22031;
inline constexpr int SecondCutPointPrompt = 22032;
inline constexpr int ExtensionPointPrompt = 22033;

struct SegmentCommandContext {
    input::CommandHost& routing;   // prompt bar, selection modes, redraw
    display::ObjectSnapHost& snap; // element picking and its mark
};

// One call of the command with the running command's step and input event; the new step.
int CutExtendSegmentCommand(const SegmentCommandContext& context, bool cut);

void BindCutExtendSegmentCommands(input::CommandTables& tables,
                                  const SegmentCommandContext& context);

} // namespace cam
