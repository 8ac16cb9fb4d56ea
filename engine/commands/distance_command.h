#pragma once
// The two-point distance (5631): two clicked points are marked, their distance and direction go
// into the coordinate readout window and an information dialog, then the marks are removed and
// the next pair is asked for. The drawing is not changed.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/command_frame.h"

namespace display {
class CursorCommandHost;
}

namespace commands {

inline constexpr uint16_t TwoPointDistanceCommandId = 5631;
inline constexpr int DistanceLabelText = 22338; // "距離"
inline constexpr int AngleLabelText2 = 22339;   // "角度"

struct DistanceTexts {
    std::string distance;     // "5.000mm"
    std::string angle;        // "53.130°"
    std::string distanceLine; // "距離 5.000mm", the readout's first line
    std::string angleLine;    // "角度 53.130°"
};

// The texts of one measurement from first to second, the length followed by the unit name;
// coincident points give 0 and 0. Texts in UTF-8.
DistanceTexts MeasureDistance(model::DrawingPoint first, model::DrawingPoint second,
                              std::string_view unitName);

class DistanceCommand {
public:
    DistanceCommand(input::CommandFrame& frame, display::CursorCommandHost& marks)
        : m_frame(frame), m_marks(marks) {}

    int TwoPointDistanceCommand();

private:
    void Measure(model::DrawingPoint second);

    input::CommandFrame& m_frame;
    display::CursorCommandHost& m_marks;
};

} // namespace commands
