#pragma once
// The arc commands: the arc by centre and radius (3021), whose centre is clicked and whose
// radius, angles and centre mark come from the centre-and-radius dialog, and the arc through
// three points (3045): start, end, and a point the arc passes through. Each arc, with its centre
// mark, is its own editing step.

#include <cstdint>

#include "engine/input/command_dialogs.h"
#include "engine/input/command_frame.h"

namespace display {
class CursorCommandHost;
}

namespace commands {

inline constexpr uint16_t ArcCenterRadiusCommandId = 3021;
inline constexpr uint16_t ArcThreePointsCommandId = 3045;

// True when the values make an arc: a positive radius and a sweep (end - start) other than 0.
bool MakesArc(const input::ArcCenterRadiusValues& values);
// The length of each line of the centre cross: both arms pass the circle by the projection
// length measured on paper (unitFactor drawing units per millimetre).
double CentreCrossLength(const input::ArcCenterRadiusValues& values, double unitFactor);

// The points of the three-point arc kept between calls.
struct ThreePointBuffer {
    model::DrawingPoint start;
    model::DrawingPoint passing;
    model::DrawingPoint end;
};

class ArcCommands {
public:
    ArcCommands(input::CommandFrame& frame, display::CursorCommandHost& marks)
        : m_frame(frame), m_marks(marks) {}

    int ArcCenterRadiusCommand();
    int ArcThreePointsCommand();

    input::ArcCenterRadiusValues& CenterRadiusValues() { return m_values; }

private:
    // Runs the dialog until it gives an arc or is cancelled; false on Cancel.
    bool AskCenterRadius();
    void AddCenterRadiusArc(model::DrawingPoint centre);
    int16_t TakeEndPoint(const model::RunningCommand& call);
    int16_t TakePassingPoint(const model::RunningCommand& call);

    input::CommandFrame& m_frame;
    display::CursorCommandHost& m_marks;
    input::ArcCenterRadiusValues m_values;
    ThreePointBuffer m_points;
};

} // namespace commands
