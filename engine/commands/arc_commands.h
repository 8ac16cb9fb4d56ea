#pragma once
// The arc commands: the arc by centre and radius (3021), whose centre is clicked and whose
// radius, angles and centre mark come from the centre-and-radius dialog, and the arc through
// three points (3045): start, end, and a point the arc passes through. Each arc, with its centre
// mark, is its own editing step.

#include <cstdint>

#include "engine/commands/command_frame.h"

namespace commands {

inline constexpr uint16_t ArcCenterRadiusCommandId = 3021;
inline constexpr uint16_t ArcThreePointsCommandId = 3045;

// What the centre-and-radius dialog puts on the centre of the new arc.
enum class CentreMarkKind : int32_t {
    None = 0,
    Point = 1,      // an auxiliary point
    CrossLines = 2, // vertical and horizontal auxiliary lines through the centre
    CentreCross = 3 // a cross of centre lines reaching past the circle by the projection length
};

// The values of the centre-and-radius dialog: they pre-fill it and keep the last accepted ones
// for the whole program run.
struct ArcCenterRadiusValues {
    CentreMarkKind centreMark = CentreMarkKind::None;
    double radius = 0;
    double startAngle = 0; // degrees
    double endAngle = 360;
    double projectionLength = 5; // millimetres on paper
};

// The dialog's rule: the projection length takes input only for the centre cross.
bool TakesProjectionLength(CentreMarkKind kind);
// True when the values make an arc: a positive radius and a sweep (end - start) other than 0.
bool MakesArc(const ArcCenterRadiusValues& values);
// The length of each line of the centre cross: both arms pass the circle by the projection
// length measured on paper (unitFactor drawing units per millimetre).
double CentreCrossLength(const ArcCenterRadiusValues& values, double unitFactor);

// The points of the three-point arc kept between calls.
struct ThreePointBuffer {
    model::DrawingPoint start;
    model::DrawingPoint passing;
    model::DrawingPoint end;
};

class ArcCommands {
public:
    explicit ArcCommands(CommandFrame& frame) : m_frame(frame) {}

    int ArcCenterRadiusCommand();
    int ArcThreePointsCommand();

    ArcCenterRadiusValues& CenterRadiusValues() { return m_values; }

private:
    // Runs the dialog until it gives an arc or is cancelled; false on Cancel.
    bool AskCenterRadius();
    void AddCenterRadiusArc(model::DrawingPoint centre);
    int16_t TakeEndPoint(const model::RunningCommand& call);
    int16_t TakePassingPoint(const model::RunningCommand& call);

    CommandFrame& m_frame;
    ArcCenterRadiusValues m_values;
    ThreePointBuffer m_points;
};

} // namespace commands
