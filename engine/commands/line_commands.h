#pragma once
// The line commands: the continuous line (2011), each end point the start of the next line; the
// single line (2012), two points a line; and the line at a given angle (2015), whose end point
// the cursor handling holds on the line through the start at the angle asked first. Every line
// is its own editing step; the first two draw solid, the angle line in the current line type.

#include <cstdint>

#include "engine/input/command_frame.h"

namespace commands {

inline constexpr uint16_t ContinuousLineCommandId = 2011;
inline constexpr uint16_t SingleLineCommandId = 2012;
inline constexpr uint16_t AngleLineCommandId = 2015;
inline constexpr int AngleLabelText = 22102;
// Confirmed angles outside these limits (degrees) make the dialog ask again.
inline constexpr double LargestLineAngle = 360;

class LineCommands {
public:
    explicit LineCommands(input::CommandFrame& frame) : m_frame(frame) {}

    int ContinuousLineCommand();
    int SingleLineCommand();
    int AngleLineCommand();

    // Pre-fills the angle dialog; keeps the last value entered.
    double& AngleDialogValue() { return m_angleDialogValue; }

private:
    // Step 1 of the angle line: the angle asked until it lies within the limits, then a start
    // point is awaited; Cancel ends the command in every view. The routine's result.
    int AskLineAngle();

    input::CommandFrame& m_frame;
    double m_angleDialogValue = 0;
};

// Builds a line from one point to the other with the current attributes, closes the previous
// editing step and adds it; solid lines get line type 0 and pitch 0. The adder's result.
int32_t AddNewLine(input::CommandFrame& frame, model::DrawingPoint from, model::DrawingPoint to,
                   bool solid);

} // namespace commands
