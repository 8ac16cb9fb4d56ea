/*
 * Turns the ordered elements of a drawing into machine commands, written to a stream or fed to the
 * time estimator. GenerateCamOutput checks the job, then WalkPath reads each element and hands it
 * to EmitPathElement, which breaks it down into rapid moves, cut moves and arc commands. The
 * generator's m_state remembers the last position, depth, feeds, spindle, tool and line style, so
 * that a command is mostly written only when its value changes; code that writes a command must
 * therefore also update that record. StartCamOutput must run once before the first element, and
 * MoveToEndPosition before EndCamOutput. Write failures are not returned by the generator's
 * methods but are read from the emitter's Failed.
 */
#include "cam/command_generator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "cam/cam_output_ui.h"
#include "cam/cam_texts.h"
#include "cam/command_emitter.h"
#include "cam/command_stream.h"
#include "cam/command_text.h"
#include "cam/path_glyphs.h"
#include "cam/machine_reach.h"
#include "cam/path/tool_path.h"
#include "cam/time_estimator.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "engine/model/geometry_kernel.h"

namespace cam {
namespace {

constexpr int LineTypeCount = 8;
// A line no longer than this gives no usable direction, so EmitLine writes no return cut for it.
constexpr double ShortLine = 1e-7;
constexpr double NativeRadiusTolerance = 0.001;
constexpr double ChordDepth = 0.04; // mm
// Keeps the acos in ArcStepAngle defined: at 0.1 its argument is (0.1 - 0.04) / 0.1 = 0.6, while a
// radius below 0.02 would push it under -1 and give NaN.
constexpr double SmallestArcRadius = 0.1;
constexpr double LargestArcStep = 30.0;
// Keeps a full circle at 36000 moves at most, however small PAng is.
constexpr double SmallestArcStep = 0.01;
constexpr double ShortArcNc1 = 0.0012; // mm
constexpr double ShortArc = 0.012;
constexpr double AngleEpsilon = 1e-9;

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Feeds are written as whole numbers, cut toward zero.
int FeedValue(double speed) {
    // Converting NaN to int is undefined, so a speed that is not finite becomes feed 0; the clamp
    // below does the same service for values beyond the int range.
    if (!std::isfinite(speed)) {
        return 0;
    }
    return static_cast<int>(std::trunc(std::clamp(speed, -2147483647.0, 2147483647.0)));
}

// Sets how close two scaled positions must be for IsAt to treat them as one. A pen-up template
// with a ".0lf" conversion prints no decimals, so differences under about one unit would vanish in
// the text: an area of 0.0005 gives 0.9999 and one of 0.002 gives 1.9998. Otherwise the area
// itself counts, but at least 0.001.
double Resolution(const MachineCommandSet& machine, double findErrorArea) {
    std::string upper = machine.penUpCom;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.find(".0LF") != std::string::npos) {
        return std::max(0.9999, 999.9 * findErrorArea);
    }
    return std::max(0.001, findErrorArea);
}

// A value that is not finite means that the element has no depth of its own; TakeElementValues and
// CutsBelowSurface both test for that. Types other than Arc are read through the line fields.
double OwnDepth(const model::ElementRecord& record) {
    return record.type == model::ElementType::Arc ? record.arc.depth : record.line.depth;
}

// 0 means that the element has no speed of its own and the pen's speed applies; the same holds for
// OwnPlungeSpeed.
int32_t OwnCutSpeed(const model::ElementRecord& record) {
    return record.type == model::ElementType::Arc ? record.arc.cutSpeed : record.line.cutSpeed;
}

int32_t OwnPlungeSpeed(const model::ElementRecord& record) {
    return record.type == model::ElementType::Arc ? record.arc.plungeSpeed
                                                  : record.line.plungeSpeed;
}

// A speed of the job after its machine's factor: never below 1.
double Factored(double speed, double factor) {
    return std::max(speed * factor, 1.0);
}

// A factor of 0 counts as not set. Used as it stands, it would bring every speed down to the
// minimum of 1 in Factored.
double SpeedFactor(double factor) {
    return factor == 0 ? 1.0 : factor;
}

} // namespace

// The angle is the ellipse's parameter, in degrees, measured before the rotation is applied. With
// rx 10, ry 5, rotation 90 and angle 0, the unrotated offset (10, 0) turns into (0, 10), so the
// point is (cx, cy + 10).
void ScaledArc::PointAt(double angle, double& x, double& y) const {
    const double a = Radians(angle);
    const double r = Radians(rotation);
    const double ex = rx * std::cos(a);
    const double ey = ry * std::sin(a);
    x = cx + ex * std::cos(r) - ey * std::sin(r);
    y = cy + ex * std::sin(r) + ey * std::cos(r);
}

CamCommandGenerator::CamCommandGenerator(const CamJobParams& job, CamCommandEmitter& emitter)
    : m_job(job), m_machine(job.machine), m_emitter(emitter) {
    const auto& w = m_machine.window;
    // Scale from drawing units to machine units: a window from 0 to 40000 with w[4] = 1000 gives
    // 40 units per drawing unit. w[4] and w[5] must not be 0, or the scaled values stop being
    // finite. Depths and escape heights are scaled with sx as well.
    m_state.sx = (w[2] - w[0]) / w[4];
    m_state.sy = (w[3] - w[1]) / w[5];
    m_state.dialect = m_machine.Dialect();
    m_state.resolution = Resolution(m_machine, job.findErrorArea);
    m_state.arcStepFactor = m_machine.pAng > 0 ? m_machine.pAng : 1.0;
    m_state.escapeHeight = job.escapeHeight;
    // Two copies are kept because TakeElementValues overwrites speeds in pens for single elements
    // and restores them from factoredPens, which changes only in StartCamOutput.
    m_state.pens = job.pens;
    m_state.factoredPens = job.pens;
}

double CamCommandGenerator::ScaleX(double x) const {
    return (x - m_job.originOffsetX) * m_state.sx;
}

double CamCommandGenerator::ScaleY(double y) const {
    return (y - m_job.originOffsetY) * m_state.sy;
}

double CamCommandGenerator::PlotterRound(double value) const {
    // Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
    return IsPlotter() ? std::floor(value + 0.5) : value;
}

// False until a first position is recorded, so the first rapid move is always written. Both axes
// are compared in machine units.
bool CamCommandGenerator::IsAt(double x, double y) const {
    return m_state.hasPosition && std::fabs(m_state.x - x) <= m_state.resolution &&
           std::fabs(m_state.y - y) <= m_state.resolution;
}

double CamCommandGenerator::DepthToCut() {
    return std::min(m_state.elementDepth, CurrentPen().depthLimit);
}

// An empty template stands for a command the machine does not have and writes nothing. The
// emitter's result is dropped here because the emitter remembers a loss itself and WalkPath asks
// for it before the next element.
void CamCommandGenerator::Emit(const std::string& text, std::initializer_list<TemplateArg> args,
                               bool raw) {
    if (!text.empty()) {
        m_emitter.EmitCamCommand(m_templates.Fill(text, args), raw);
    }
}

void CamCommandGenerator::EmitUnchanged(const std::string& text) {
    // A conversion that no value fills would reach the machine as it stands.
    if (!HasConversion(text)) {
        m_emitter.EmitCamCommand(text, false);
    }
}

void CamCommandGenerator::EmitFeed(const std::string& text, int feed) {
    Emit(text, {IntArg(feed)});
}

// Writes the opening commands and prepares the pens' speeds. The factors are multiplied into
// factoredPens in place, so a second call on the same generator would apply them twice.
void CamCommandGenerator::StartCamOutput() {
    const double escape = m_job.escapeHeight * m_state.sx;
    Emit(m_machine.init1Com, {RealArg(PlotterRound(escape))}, true);
    // The spindle command is filled here only for a machine with atc 0 and a positive spinRpm.
    // Recording the speed keeps UpdateFeedCommands from writing it again before the first cut,
    // unless the pen asks for another one.
    if (m_machine.atc == 0 && m_machine.spinRpm > 0) {
        const double spindle = m_job.spindleSpeed < 0 ? DefaultSpindleSpeed : m_job.spindleSpeed;
        Emit(m_machine.init2Com, {RealArg(spindle)});
        m_state.spindle = spindle;
    } else {
        EmitUnchanged(m_machine.init2Com);
    }
    Emit(m_machine.penUpComsub, {RealArg(PlotterRound(escape))});
    const double cutFactor = SpeedFactor(m_machine.penSpeedBai);
    const double plungeFactor = SpeedFactor(m_machine.zSpeedBai);
    for (int pen = 1; pen <= model::PenCount; ++pen) {
        PenMachining& p = m_state.factoredPens[pen];
        // For example, 5 mm/s with a factor of 60 becomes 300, while a factor of 0 leaves it at 5.
        p.cutSpeed = Factored(p.cutSpeed, cutFactor);
        p.plungeSpeed = Factored(p.plungeSpeed, plungeFactor);
        if (p.spindleSpeed < 0) {
            p.spindleSpeed = DefaultSpindleSpeed;
        }
        m_state.pens[pen].cutSpeed = p.cutSpeed;
        m_state.pens[pen].plungeSpeed = p.plungeSpeed;
        m_state.pens[pen].spindleSpeed = p.spindleSpeed;
    }
}

// Settles depth, speeds and escape height for one element before anything is written for it. A
// cutting element takes its own depth if it has one, else the next depth slot that is not 0;
// another element may instead change the escape height.
void CamCommandGenerator::TakeElementValues(const model::ElementRecord& record, bool cutting) {
    // The first depth slot that is set, from the rotating index on.
    int used = -1;
    for (int k = 0; k < DepthSlotCount && used < 0; ++k) {
        // If slots 0 to 2 hold 2, 0 and 3 and the index is 0, the first cutting element gets 2 and
        // the index becomes 1; the next one skips the 0, gets 3 and leaves the index after slot 2.
        // With every slot 0 the depth is 0.
        const int slot = (m_state.depthIndex + k) % DepthSlotCount;
        if (m_job.depthSlots[slot] != 0) {
            used = slot;
        }
    }
    m_state.elementDepth = used >= 0 ? m_job.depthSlots[used] : 0;
    PenMachining& pen = CurrentPen();
    const PenMachining& factored = m_state.factoredPens[m_state.pen];
    // Undoes what an earlier element's own speeds left in this pen.
    pen.cutSpeed = factored.cutSpeed;
    pen.plungeSpeed = factored.plungeSpeed;
    const double ownDepth = OwnDepth(record);
    if (cutting) {
        // The index moves on even when the element's own depth replaces the slot's just below, so
        // such an element still uses up its turn.
        if (used >= 0) {
            m_state.depthIndex = (used + 1) % DepthSlotCount;
        }
        if (std::isfinite(ownDepth)) {
            m_state.elementDepth = std::fabs(ownDepth);
        }
        // An element's own speeds are millimetres per second like the dialog's, so they take
        // the machine's factors too.
        if (OwnCutSpeed(record) != 0) {
            pen.cutSpeed = Factored(OwnCutSpeed(record), SpeedFactor(m_machine.penSpeedBai));
        }
        if (OwnPlungeSpeed(record) != 0) {
            pen.plungeSpeed = Factored(OwnPlungeSpeed(record), SpeedFactor(m_machine.zSpeedBai));
        }
    } else {
        // On an element that does not cut, the depth field serves as the escape height. It stays
        // in force for the rapid moves of the cutting elements that follow, until the next such
        // element sets it again or returns it to the job's height.
        m_state.escapeHeight = std::isfinite(ownDepth) ? std::fabs(ownDepth) : m_job.escapeHeight;
    }
    pen.depthLimit = std::max(pen.depthLimit, m_state.elementDepth);
}

// Handles one element in a fixed order: values first, then depth and style commands, then the
// moves. An element of another type or with a pen outside 1 to PenCount is ignored before it can
// change any state.
void CamCommandGenerator::EmitPathElement(const model::ElementRecord& record, bool returnAtEnd) {
    const bool drawn = record.type == model::ElementType::Line ||
                       record.type == model::ElementType::Arc ||
                       record.type == model::ElementType::Text;
    if (!drawn || record.pen < 1 || record.pen > model::PenCount) {
        return;
    }
    m_state.pen = record.pen;
    const bool cutting = record.pen <= LastCuttingPen;
    TakeElementValues(record, cutting);
    if (IsPlotter()) {
        // Forced for an element that does not cut, because the command also carries the escape
        // height, which may have changed while the depth stayed the same. Other machines get their
        // depth from EmitCutMove.
        EmitDepthCommand(DepthToCut(), !cutting);
    }
    EmitStyleCommand(record.lineType);
    // A text element writes no moves, but its depth slot, depth command and style have already
    // taken effect.
    if (record.type == model::ElementType::Text) {
        return;
    }
    if (!cutting) {
        double x = 0;
        double y = 0;
        // Only the end point matters here, since the tool travels above the work from wherever it
        // is.
        CToolPath::GetEndPoint(record, x, y);
        EmitRapidMove(ScaleX(x), ScaleY(y));
    } else if (record.type == model::ElementType::Line) {
        EmitLine(record, returnAtEnd);
    } else {
        EmitArcElement(record);
    }
}

bool CamCommandGenerator::WithinMachineReach(const model::ElementRecord& record) const {
    return ElementWithinWindow(record,
                               MachineReachWindow(m_job.originOffsetX, m_job.originOffsetY));
}

// Cuts the line and, where asked, goes back over it by cutReturn. A line from (0, 0) to (10, 0)
// with a cutReturn of 3 ends with a second cut move to (7, 0).
void CamCommandGenerator::EmitLine(const model::ElementRecord& record, bool returnAtEnd) {
    const model::LineTail& line = record.line;
    EmitRapidMove(ScaleX(line.x1), ScaleY(line.y1));
    EmitCutMove(ScaleX(line.x2), ScaleY(line.y2));
    if (m_job.cutReturn <= 0 || !returnAtEnd) {
        return;
    }
    double length = 0;
    double angle = 0;
    model::VectorLengthAngle(line.x1, line.y1, line.x2, line.y2, length, angle);
    if (length > ShortLine) {
        // The return stops at the line's start, so a cutReturn longer than the line cannot cut
        // beyond it.
        const double back = std::min(length, m_job.cutReturn);
        EmitCutMove(ScaleX(line.x2 - back * std::cos(Radians(angle))),
                    ScaleY(line.y2 - back * std::sin(Radians(angle))));
    }
}

ScaledArc CamCommandGenerator::ScaleArc(const model::ElementRecord& record) const {
    const model::ArcTail& a = record.arc;
    return {ScaleX(a.cx), ScaleY(a.cy), a.ra * m_state.sx, a.rb * m_state.sy,
            a.start,      a.sweep,      a.rotation};
}

// Takes the half angle of a chord that lies ChordDepth off the arc, then a fifth of it times the
// machine's factor. For a radius of 10 and factor 1, acos(0.996) is about 5.13 degrees, so the
// step is about 1.03. The unscaled radius is used because ChordDepth is in millimetres.
double CamCommandGenerator::ArcStepAngle(const model::ElementRecord& record) const {
    const double r = std::max((record.arc.ra + record.arc.rb) / 2, SmallestArcRadius);
    const double step =
        std::acos((r - ChordDepth) / r) * 180.0 / std::numbers::pi * m_state.arcStepFactor * 0.2;
    return std::clamp(step, SmallestArcStep, LargestArcStep);
}

// Decides between one arc command and many short moves. The radii are compared after scaling, so a
// circle becomes an ellipse when sx and sy differ: radius 10 with scales 1 and 1.001 gives 10 and
// 10.01, more than the tolerance, and is written as moves.
bool CamCommandGenerator::WritesArcNatively(const model::ElementRecord& record,
                                            const ScaledArc& arc) const {
    // The paper, not the view, decides, so the stream does not depend on the zoom.
    const model::WindowLimits& paper = m_job.paper;
    const bool inside = record.arc.cx >= paper.x0 && record.arc.cx <= paper.x1 &&
                        record.arc.cy >= paper.y0 && record.arc.cy <= paper.y1;
    // Without a clockwise arc command, clockwise arcs of dialect 1 are written as moves.
    const bool directionWritable =
        m_state.dialect != MachineDialect::Nc1 || arc.sweep >= 0 || !m_machine.circleCom2.empty();
    return std::fabs(arc.rx - arc.ry) < NativeRadiusTolerance && !m_machine.circleCom1.empty() &&
           inside && directionWritable;
}

void CamCommandGenerator::EmitArcElement(const model::ElementRecord& record) {
    ScaledArc arc = ScaleArc(record);
    if (WritesArcNatively(record, arc)) {
        // The arc commands have no place for a rotation. On a circle, turning the shape is the
        // same as starting at a later angle, so the rotation moves into start and must then be
        // cleared, or PointAt would apply it twice.
        arc.start += arc.rotation;
        arc.rotation = 0;
        EmitArc(arc);
    } else if (!IsArcTooShort(arc)) {
        EmitArcAsMoves(arc, ArcStepAngle(record));
    }
}

// Writes the arc as chords of stepAngle and a last one that ends exactly on the arc's end. A sweep
// of 90 with a step of 30 gives points at 30 and 60 in the loop and the end at 90.
void CamCommandGenerator::EmitArcAsMoves(const ScaledArc& arc, double stepAngle) {
    const double direction = arc.sweep < 0 ? -1.0 : 1.0;
    const double total = std::fabs(arc.sweep);
    double previousX = 0;
    double previousY = 0;
    arc.PointAt(arc.start, previousX, previousY);
    // The epsilon keeps rounding from adding a loop point practically on the end point, which
    // would leave a last chord of no length. Multiplying by k instead of adding up steps avoids
    // accumulated error.
    for (int k = 1; k * stepAngle < total - AngleEpsilon; ++k) {
        double x = 0;
        double y = 0;
        arc.PointAt(arc.start + direction * k * stepAngle, x, y);
        // Writes something only when the tool is not yet at the arc's start; after that,
        // EmitCutMove has left the recorded position on this very point and IsAt ends the call.
        EmitRapidMove(previousX, previousY);
        EmitCutMove(x, y);
        previousX = x;
        previousY = y;
    }
    double endX = 0;
    double endY = 0;
    arc.PointAt(arc.start + arc.sweep, endX, endY);
    EmitRapidMove(previousX, previousY);
    EmitCutMove(endX, endY);
}

// Compares start and end point, not the length along the arc. Sweeps of 180 and more are let
// through first, because a full circle ends where it starts and would otherwise be dropped.
bool CamCommandGenerator::IsArcTooShort(const ScaledArc& arc) const {
    if (std::fabs(arc.sweep) >= 180) {
        return false;
    }
    double startX = 0;
    double startY = 0;
    double endX = 0;
    double endY = 0;
    arc.PointAt(arc.start, startX, startY);
    arc.PointAt(arc.start + arc.sweep, endX, endY);
    const double limit = m_state.dialect == MachineDialect::Nc1 ? ShortArcNc1 : ShortArc;
    // Dividing by the scales brings the distance back to drawing units, so the limit does not
    // depend on the machine's units.
    return std::fabs((startX - endX) / m_state.sx) < limit &&
           std::fabs((startY - endY) / m_state.sy) < limit;
}

// Writes a circular arc as a single command and records its end as the tool's position. The
// rotation must already be folded into start, and the template's arguments depend on the machine:
// centre, radius and both angles; end point and centre relative to the start; or centre and sweep.
void CamCommandGenerator::EmitArc(const ScaledArc& arc) {
    if (IsArcTooShort(arc)) {
        return;
    }
    const double r = (arc.rx + arc.ry) / 2;
    double startX = 0;
    double startY = 0;
    double endX = 0;
    double endY = 0;
    arc.PointAt(arc.start, startX, startY);
    arc.PointAt(arc.start + arc.sweep, endX, endY);
    if (m_machine.comtype == 0) {
        Emit(m_machine.circleCom1, {RealArg(arc.cx), RealArg(arc.cy), RealArg(r),
                                    RealArg(arc.start), RealArg(arc.start + arc.sweep)});
    } else if (m_state.dialect == MachineDialect::Nc1) {
        // The arc command does not lower the tool, so a cut move to the start has to do it first.
        // The depth test catches a tool that is already above the start: EmitRapidMove resets
        // lastDepth to 0, which differs from any depth that cuts.
        if (!IsAt(startX, startY) || m_state.lastDepth != m_state.elementDepth) {
            EmitRapidMove(startX, startY);
            EmitCutMove(startX, startY);
        }
        // A sweep of exactly 0 does not get here, since IsArcTooShort has dropped it.
        const std::string& command = arc.sweep > 0 ? m_machine.circleCom1 : m_machine.circleCom2;
        Emit(command,
             {RealArg(endX), RealArg(endY), RealArg(arc.cx - startX), RealArg(arc.cy - startY)});
    } else {
        EmitRapidMove(startX, startY);
        EmitCutMove(startX, startY);
        Emit(m_machine.circleCom1,
             {RealArg(arc.cx), RealArg(arc.cy), RealArg(arc.sweep), RealArg(0.0)});
    }
    m_state.x = endX;
    m_state.y = endY;
    m_state.hasPosition = true;
    m_state.toolUp = false;
}

// Moves the raised tool to a scaled position, changing the tool first where the machine does so.
// When the tool is already there nothing is written and it is not lifted, which is what joins
// consecutive cuts into one.
void CamCommandGenerator::EmitRapidMove(double x, double y) {
    if (IsAt(x, y)) {
        return;
    }
    const double escape = m_state.escapeHeight * m_state.sx;
    if (IsPlotter()) {
        EmitFeed(m_machine.zSpeed, m_machine.zSpeedMax);
        EmitFeed(m_machine.penSpeed, m_machine.penSpeedMax);
        // Recording the maximum feeds makes UpdateFeedCommands write the pen's own feeds again
        // before the next cut if they differ.
        m_state.zFeed = m_machine.zSpeedMax;
        m_state.xyFeed = m_machine.penSpeedMax;
        if (m_machine.atc != 0) {
            EmitToolChange(m_state.pen);
        }
        Emit(m_machine.penUpCom, {RealArg(x), RealArg(y)});
        // Must be read after EmitToolChange, which clears the flag. EmitDepthCommand holds back
        // this depth command until a rapid move has followed the change, so it is written here,
        // and the pen-up move is repeated with the new heights.
        if (!m_state.rapidSinceToolChange) {
            Emit(m_machine.penChange,
                 {RealArg(PlotterRound(DepthToCut() * m_state.sx)), RealArg(PlotterRound(escape))});
            Emit(m_machine.penUpCom, {RealArg(x), RealArg(y)});
        }
    } else {
        EmitUnchanged(m_machine.penUpComsub2);
        if (m_machine.atc != 0) {
            EmitToolChange(m_state.pen);
        }
        // On the first move after a tool change, x and y go out before the height, as two
        // commands; later moves use the single pen-up command.
        if (!m_state.rapidSinceToolChange && (m_machine.spinRpm != 0 || m_machine.atc != 0)) {
            Emit(m_machine.penDownComsub, {RealArg(x), RealArg(y)});
            Emit(m_machine.penZPosCom, {RealArg(escape)});
        } else if (m_machine.penSyousai == 2) {
            Emit(m_machine.penUpCom, {RealArg(x), RealArg(y)});
        } else {
            Emit(m_machine.penUpCom, {RealArg(escape), RealArg(x), RealArg(y)});
        }
        // Makes the next cut write its depth again after the lift.
        m_state.lastDepth = 0;
    }
    m_state.x = x;
    m_state.y = y;
    m_state.hasPosition = true;
    m_state.rapidSinceToolChange = true;
    m_state.toolUp = true;
}

// Cuts from the recorded position to the given one. The order matters: the approach height and the
// feeds go out before the depth, and the depth before the move. A target equal to the current
// position is valid and is how EmitArc lowers the tool.
void CamCommandGenerator::EmitCutMove(double x, double y) {
    EmitApproach();
    UpdateFeedCommands();
    if (!IsPlotter()) {
        const bool toolUp = m_state.toolUp;
        if (toolUp) {
            EmitUnchanged(m_machine.penDownComsub2);
        }
        const double depth = DepthToCut();
        if (toolUp || depth != m_state.lastDepth) {
            EmitDepthCommand(depth, toolUp);
        }
    }
    Emit(m_machine.penDownCom, {RealArg(x), RealArg(y)});
    m_state.x = x;
    m_state.y = y;
    m_state.hasPosition = true;
    m_state.toolUp = false;
}

// Brings a raised tool quickly to toolUpLower above the work, so that only the rest of the way is
// covered at the plunge feed. Does nothing while the tool is down.
void CamCommandGenerator::EmitApproach() {
    if (!m_state.toolUp) {
        return;
    }
    const double lower = m_job.toolUpLower;
    if (!IsPlotter()) {
        Emit(m_machine.penZPosCom, {RealArg(lower * m_state.sx)});
        return;
    }
    const double depth = DepthToCut();
    const auto rapidZFeed = [this] {
        if (m_state.zFeed != m_machine.zSpeedMax) {
            EmitFeed(m_machine.zSpeed, m_machine.zSpeedMax);
            m_state.zFeed = m_machine.zSpeedMax;
        }
    };
    // A negative toolUpLower is a level below the surface: -2 writes depth 2 as the cutting depth
    // and goes there with a pen-down command at the same position.
    if (lower < 0) {
        EmitDepthCommand(-lower, false);
        rapidZFeed();
        Emit(m_machine.penDownCom, {RealArg(m_state.x), RealArg(m_state.y)});
    } else if (m_state.escapeHeight > lower) {
        EmitDepthWithEscape(depth, lower);
        rapidZFeed();
        Emit(m_machine.penUpCom, {RealArg(m_state.x), RealArg(m_state.y)});
    }
    EmitDepthCommand(depth, false);
}

void CamCommandGenerator::EmitDepthWithEscape(double depth, double height) {
    const double saved = m_state.escapeHeight;
    m_state.escapeHeight = height;
    // A depth of 0 is not forced, so it is written only if another depth was in force.
    EmitDepthCommand(depth, depth != 0);
    m_state.escapeHeight = saved;
    // Forgets the depth just written, so that the EmitDepthCommand ending EmitApproach writes it
    // again, this time with the real escape height.
    m_state.lastDepth = 0;
}

// Writes a depth unless it is already in force. The comparison ignores the escape height, so a
// caller that changed only that height must pass force.
void CamCommandGenerator::EmitDepthCommand(double depth, bool force) {
    if (depth == m_state.lastDepth && !force) {
        return;
    }
    const double z = depth * m_state.sx;
    const double escape = m_state.escapeHeight * m_state.sx;
    if (IsPlotter()) {
        if (m_machine.comtype == 0) {
            Emit(m_machine.penChange, {RealArg(z), RealArg(escape)});
        } else if (m_state.rapidSinceToolChange) {
            Emit(m_machine.penChange, {RealArg(PlotterRound(z)), RealArg(PlotterRound(escape))});
        }
    } else {
        const int plunge = FeedValue(CurrentPen().plungeSpeed);
        // On these machines one feed serves all axes, so the plunge feed is set for the depth move
        // and the cutting feed right after it. Both records change together for that reason.
        if (plunge != m_state.xyFeed) {
            EmitFeed(m_machine.zSpeed, plunge);
            m_state.xyFeed = m_state.zFeed = plunge;
        }
        Emit(m_machine.penChange, {RealArg(z)});
        const int cut = FeedValue(CurrentPen().cutSpeed);
        EmitFeed(m_machine.penSpeed, cut);
        m_state.xyFeed = m_state.zFeed = cut;
    }
    m_state.lastDepth = depth;
}

void CamCommandGenerator::UpdateFeedCommands() {
    const PenMachining& pen = CurrentPen();
    const int plunge = FeedValue(pen.plungeSpeed);
    const int cut = FeedValue(pen.cutSpeed);
    // Dialect 1 gets no separate plunge feed here, because EmitDepthCommand writes it around the
    // depth move itself.
    if (!m_machine.zSpeed.empty() && m_state.dialect != MachineDialect::Nc1 &&
        m_state.zFeed != plunge) {
        EmitFeed(m_machine.zSpeed, plunge);
        m_state.zFeed = plunge;
    }
    if (!m_machine.penSpeed.empty() && m_state.xyFeed != cut) {
        EmitFeed(m_machine.penSpeed, cut);
        m_state.xyFeed = cut;
        if (m_state.dialect == MachineDialect::Nc1) {
            m_state.zFeed = cut;
        }
    }
    if (!m_machine.init2Com.empty() && m_state.spindle != pen.spindleSpeed) {
        Emit(m_machine.init2Com, {RealArg(pen.spindleSpeed)});
        m_state.spindle = pen.spindleSpeed;
    }
}

// Writes the change only if the tool or the spindle speed differs from what is in force. Clearing
// rapidSinceToolChange at the end tells EmitRapidMove to use its form for the first move after a
// change.
void CamCommandGenerator::EmitToolChange(int pen) {
    const PenMachining& values = m_state.pens[pen];
    const int tool = values.toolNumber;
    const double spindle = values.spindleSpeed;
    if (tool == m_state.lastTool && spindle == m_state.spindle) {
        return;
    }
    const std::string& command = m_machine.toolChange[pen];
    // A command that begins with M takes its arguments in another order, which for atc 1 and other
    // values differs again; the templates are filled by position, so the lists below must keep
    // theirs.
    const bool mCode = !command.empty() && command.front() == 'M';
    const double jobEscape = PlotterRound(m_job.escapeHeight * m_state.sx);
    if (m_state.rapidSinceToolChange && (IsPlotter() || mCode)) {
        Emit(m_machine.penUpComsub, {RealArg(jobEscape)});
    }
    if (!mCode) {
        Emit(command, {IntArg(tool), RealArg(spindle)});
    } else if (m_machine.atc == 1) {
        Emit(command, {IntArg(tool), IntArg(tool), RealArg(spindle)});
    } else {
        Emit(command, {IntArg(tool), RealArg(spindle), IntArg(tool)});
    }
    m_state.spindle = spindle;
    if (IsPlotter() || mCode) {
        Emit(m_machine.penUpComsub, {RealArg(jobEscape)});
    } else {
        Emit(m_machine.penZPosCom, {RealArg(m_state.escapeHeight * m_state.sx)});
    }
    m_state.lastTool = tool;
    m_state.rapidSinceToolChange = false;
}

void CamCommandGenerator::EmitStyleCommand(int lineType) {
    if (lineType == m_state.lastStyle) {
        return;
    }
    if (lineType >= 0 && lineType < LineTypeCount) {
        Emit(m_machine.style[static_cast<size_t>(lineType)], {});
    }
    // Recorded even for a type outside the table, so a later return to the earlier type writes its
    // style again.
    m_state.lastStyle = lineType;
}

// Writes nothing itself: it only sets the position that EndCamOutput then travels to.
void CamCommandGenerator::MoveToEndPosition() {
    const JobPoint end = AskedEndPosition(m_job);
    m_state.x = end.x * m_state.sx;
    m_state.y = end.y * m_state.sy;
    m_state.hasPosition = true;
}

// Lifts the tool before travelling to the recorded position, then writes the closing commands. The
// position is used as it stands, without the check in IsAt.
void CamCommandGenerator::EndCamOutput() {
    const double jobEscape = m_job.escapeHeight * m_state.sx;
    const double escape = m_state.escapeHeight * m_state.sx;
    const TemplateArg x = RealArg(m_state.x);
    const TemplateArg y = RealArg(m_state.y);
    EmitUnchanged(m_machine.endComsub);
    if (IsPlotter()) {
        EmitFeed(m_machine.zSpeed, m_machine.zSpeedMax);
        EmitFeed(m_machine.penSpeed, m_machine.penSpeedMax);
        Emit(m_machine.penUpComsub, {RealArg(PlotterRound(jobEscape))});
        Emit(m_machine.penUpCom, {x, y});
        EmitUnchanged(m_machine.endComsub2);
    } else {
        if (!m_machine.penUpComsub.empty()) {
            Emit(m_machine.penUpComsub, {RealArg(jobEscape)});
            Emit(m_machine.penDownComsub, {x, y});
        } else {
            EmitUnchanged(m_machine.penUpComsub2);
            if (m_machine.penSyousai == 2) {
                Emit(m_machine.penUpCom, {x, y});
            } else {
                Emit(m_machine.penUpCom, {RealArg(escape), x, y});
            }
        }
        Emit(m_machine.endComsub2, {RealArg(escape)});
    }
    EmitUnchanged(m_machine.endCom);
}

namespace {

// The pen of a path element, read from the stored record without decoding all of it; 0 for a
// number the drawing does not hold.
uint8_t SourcePen(const model::ElementList& list, int32_t number) {
    const bool held = number >= 0 && number < list.recordCount &&
                      model::ActiveElementListContext().ElementListReady();
    return held ? model::CElementIterator(list).GetRecord(number).Pen() : 0;
}

// SourcePen returns 0 for a number that is not held, which falls outside this range.
bool IsConnectingPen(uint8_t pen) {
    return pen >= 5 && pen <= 7;
}

// Whether a path element cuts below the work surface: a line or arc of a cutting pen whose own
// depth, or else the job's depth slots, goes deeper than 0.
bool CutsBelowSurface(const model::ElementRecord& record, const CamJobParams& job) {
    const bool drawn =
        record.type == model::ElementType::Line || record.type == model::ElementType::Arc;
    if (!drawn || record.pen < 1 || record.pen > LastCuttingPen) {
        return false;
    }
    const double own = OwnDepth(record);
    // A finite own depth decides alone: 0 means no cut even when the slots are set. Negative
    // depths count, since TakeElementValues takes their absolute value.
    if (std::isfinite(own)) {
        return own != 0;
    }
    return std::any_of(job.depthSlots.begin(), job.depthSlots.end(),
                       [](double depth) { return depth != 0; });
}

// A drawing that no element cuts (all of it connecting pens, or cutting elements at depth 0, as
// elements read from other programs' files come in) would only move the tool over the work.
bool DrawingHasCuts(const model::ElementList& list, const PathOrder& path,
                    const CamJobParams& job) {
    model::ElementRecord record;
    return std::any_of(path.begin(), path.end(), [&](int32_t number) {
        return model::ReadElement(list, number, record) == model::ListDone &&
               CutsBelowSurface(record, job);
    });
}

// Shows why the run cannot start; true when it can.
bool MayStart(const model::ElementList& list, const PathOrder& path, const CamJobParams& job,
              CamMessageSink& messages) {
    // The first refusal wins. The drawing is looked at last because that may read every element of
    // the path.
    std::optional<std::string> refusal = CheckMachineForOutput(job.machine);
    if (!refusal) {
        refusal = CheckJobWritesCuts(job);
    }
    if (!refusal && !DrawingHasCuts(list, path, job)) {
        refusal = std::string(CamText(NoCuttingElementText));
    }
    if (refusal) {
        messages.ShowMessage({0, 0, *refusal, CamMessageIcon::Warning});
        return false;
    }
    return true;
}

// The path loop; false when the user cancelled or a text was lost. Lines and arcs with a
// coordinate that is not finite or lies beyond the machine's reach are left out and named in
// leftOut.
bool WalkPath(const model::ElementList& list, const PathOrder& path, CamCommandGenerator& generator,
              const CamCommandEmitter& emitter, CamProgress& progress, LeftOutElements& leftOut) {
    const int count = static_cast<int>(path.size());
    model::ElementRecord record;
    for (int i = 0; i < count; ++i) {
        progress.YieldToMessages();
        progress.Update(count, i);
        // Seen before each element, so a loss stops the run at the next turn; a loss in the last
        // element is caught by the return after the loop.
        if (!progress.BusyNotCancelled() || emitter.Failed()) {
            return false;
        }
        if (model::ReadElement(list, path[static_cast<size_t>(i)], record) != model::ListDone) {
            continue;
        }
        if ((record.type == model::ElementType::Line || record.type == model::ElementType::Arc) &&
            !generator.WithinMachineReach(record)) {
            leftOut.Add(record);
            continue;
        }
        const bool last = i + 1 == count;
        // The return cut is wanted only where a run of cuts ends: at the last element or before a
        // connecting one. Testing last first also keeps the index i + 1 inside the path.
        const bool returnAtEnd =
            last || IsConnectingPen(SourcePen(list, path[static_cast<size_t>(i) + 1]));
        generator.EmitPathElement(record, returnAtEnd);
    }
    return !emitter.Failed();
}

// Runs the same generator as a real output, but into the estimator. That emitter cannot lose a
// text, so a walk that stops early can only mean that the user cancelled.
CamRunResult RunEstimate(const model::ElementList& list, const PathOrder& path,
                         const CamJobParams& job, CamProgress& progress) {
    CamTimeEstimator estimator(job.machine);
    estimator.EstimateCamTime(std::nullopt);
    CamCommandEmitter emitter(estimator);
    CamCommandGenerator generator(job, emitter);
    progress.Begin(CamOutputCaptionId);
    generator.StartCamOutput();
    LeftOutElements leftOut;
    const bool walked = WalkPath(list, path, generator, emitter, progress, leftOut);
    if (walked) {
        generator.MoveToEndPosition();
        generator.EndCamOutput();
        progress.Update(1, 1);
    }
    progress.End();
    return {walked ? CamRunDone : CamRunCancelled, estimator.TotalSeconds()};
}

} // namespace

// Returns CamRunDone only for an estimate that ran through or an output that was finished
// completely. Unless the job is an estimate, context.destination must not be null.
CamRunResult GenerateCamOutput(const model::ElementList& list, const PathOrder& path,
                               const CamJobParams& job, CamRunContext& context) {
    if (!MayStart(list, path, job, context.messages)) {
        return {CamRunFailed, 0};
    }
    if (job.estimateMode) {
        return RunEstimate(list, path, job, context.progress);
    }
    CamOutputDestination& destination = *context.destination;
    if (!destination.Create()) {
        context.messages.ShowErrorCode(WriteFailedErrorCode);
        return {CamRunFailed, 0};
    }
    CamCommandEmitter emitter(destination.Stream());
    CamCommandGenerator generator(job, emitter);
    context.progress.Begin(CamOutputCaptionId);
    generator.StartCamOutput();
    LeftOutElements leftOut;
    if (!WalkPath(list, path, generator, emitter, context.progress, leftOut)) {
        destination.Abandon();
        context.progress.End();
        // A lost text and a cancel both end the walk with false; the emitter tells them apart, and
        // the loss takes precedence.
        if (emitter.Failed()) {
            context.messages.ShowErrorCode(WriteFailedErrorCode);
            return {CamRunFailed, 0};
        }
        return {CamRunCancelled, 0};
    }
    generator.MoveToEndPosition();
    generator.EndCamOutput();
    context.progress.Update(1, 1);
    // Checked again because the closing commands come after the walk's last test. Finish is not
    // called once a text was lost, and the output is abandoned instead.
    const bool finished = !emitter.Failed() && destination.Finish();
    if (!finished) {
        destination.Abandon();
    }
    context.progress.End();
    if (!finished) {
        context.messages.ShowErrorCode(WriteFailedErrorCode);
        return {CamRunFailed, 0};
    }
    if (!leftOut.Empty()) {
        context.messages.ShowMessage({0, 0, leftOut.Warning(), CamMessageIcon::Warning});
    }
    if (const std::string glyphs = MissingGlyphsWarning(list, path); !glyphs.empty()) {
        context.messages.ShowMessage({0, 0, glyphs, CamMessageIcon::Warning});
    }
    return {CamRunDone, 0};
}

} // namespace cam
