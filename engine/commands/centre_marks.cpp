/*
 * Builds centre marks from line records and hands each one to AddElementAndDraw, which adds and
 * shows it. Points and paper-wide crosses start from the auxiliary record of the drawing state,
 * while the short cross takes its look from the centre line settings. Everything reads the global
 * drawing state, so paper limits, unit factor and line type pitches are those in force at the
 * call.
 */
#include "engine/commands/centre_marks.h"

#include <cmath>

#include "engine/commands/attribute_settings.h"
#include "engine/display/cursor_commands.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "platform/angle_units.h"

namespace commands {

namespace {

constexpr double HalfTurn = 180;
constexpr double QuarterTurn = 90;

model::DrawingState& Drawing() {
    return model::GlobalDrawingState();
}

int AddAuxiliaryLine(double x1, double y1, double x2, double y2) {
    model::ElementRecord record = display::NewAuxiliaryRecord(Drawing());
    record.line.x1 = x1;
    record.line.y1 = y1;
    record.line.x2 = x2;
    record.line.y2 = y2;
    return model::AddElementAndDraw(record);
}

struct Point {
    double x = 0;
    double y = 0;
};

Point Along(double x, double y, double distance, double degrees) {
    const double a = degrees * platform::RadiansPerDegree;
    return {x + distance * std::cos(a), y + distance * std::sin(a)};
}

int AddCentreLine(Point from, Point to) {
    model::DrawingState& state = Drawing();
    const CentreLineAttributes& centre = GlobalAttributeSettings().centreLines;
    // The type must be an index into lineTypePitches, since the pitch below is looked up with it;
    // a negative or too large setting falls back to 0.
    const bool knownType =
        centre.lineType >= 0 && centre.lineType < static_cast<int>(state.lineTypePitches.size());
    const int lineType = knownType ? centre.lineType : 0;
    model::ElementRecord record;
    record.InitLine();
    record.type = model::ElementType::Line;
    record.pen = static_cast<uint8_t>(centre.pen);
    record.lineType = static_cast<uint8_t>(lineType);
    // The setting counts layers from 1 and the record from 0, so 3 is stored as 2; 0 leaves the
    // layer the new record already has.
    if (centre.layer != 0) {
        record.layer = static_cast<uint16_t>(centre.layer - 1);
    }
    record.work = 0;
    record.line.x1 = from.x;
    record.line.y1 = from.y;
    record.line.x2 = to.x;
    record.line.y2 = to.y;
    record.line.pitch = state.document.unitFactor * model::LineTypePitchFactor(state, lineType);
    return model::AddElementAndDraw(record);
}

} // namespace

int AddCentreMark(double x, double y) {
    return AddAuxiliaryLine(x, y, x, y);
}

int AddCentreCrossLines(double x, double y) {
    const model::WindowLimits& paper = Drawing().document.paperLimits;
    AddAuxiliaryLine(x, paper.y0, x, paper.y1);
    return AddAuxiliaryLine(paper.x0, y, paper.x1, y);
}

int AddCentreCross(double x, double y, double length1, double length2, double angle) {
    const double half1 = length1 / 2;
    const double half2 = length2 / 2;
    // Unrotated crosses skip the trigonometry, whose rounding (the sine of 180 degrees is not
    // exactly 0) would leave the lines slightly off axis.
    if (angle == 0) {
        AddCentreLine({x - half1, y}, {x + half1, y});
        return AddCentreLine({x, y - half2}, {x, y + half2});
    }
    // With lengths 10 and 4 at 30 degrees, the first line joins the points 5 away at 30 and 210
    // degrees, the second those 2 away at -60 and 120.
    AddCentreLine(Along(x, y, half1, angle), Along(x, y, half1, angle + HalfTurn));
    return AddCentreLine(Along(x, y, half2, angle - QuarterTurn),
                         Along(x, y, half2, angle + QuarterTurn));
}

} // namespace commands
