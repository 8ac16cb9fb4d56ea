/*
 * Runs an NC program block by block as a state machine that turns G-code words into path elements.
 * RunBlock lets the words of a block change the modal state in written order and then runs the
 * modal motion once, so a block that gives only coordinates repeats the last motion. Moves become
 * vertices, XY arcs become arc records, and arcs in the other planes and drilled holes become flat
 * lines, which pass through Append to the sink. A move starts at position and ends at commanded,
 * and the motion makes the two equal when it is done. One budget of elements and one of repeated
 * holes limit the run.
 */
#include "viewer/nc_interpreter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/model/arc_centre_from_radius.h"
#include "engine/model/element_record.h"
#include "engine/model/geometry_kernel.h"
#include "viewer/nc_block.h"
#include "viewer/path_element_sink.h"
#include "viewer/path_elements.h"
#include "viewer/z_level_table.h"

namespace viewer {
namespace {

// These index the position, commanded and centre arrays of the modal state.
constexpr int AxisX = 0;
constexpr int AxisY = 1;
constexpr int AxisZ = 2;

constexpr int PlaneXY = 1;
constexpr int PlaneZX = 2;
constexpr int PlaneYZ = 3;

// Motion values are the G codes themselves, so TakeGCode can store a code as it is; drilling
// cycles keep their own numbers in the same way.
constexpr int MotionRapid = 0;
constexpr int MotionFeed = 1;
constexpr int MotionClockwise = 2;
constexpr int MotionCounterClockwise = 3;
constexpr int MotionDwell = 4;
constexpr int MotionScale = 51;

constexpr uint8_t MaxTool = 12;
constexpr uint8_t DefaultTool = 1;
constexpr double MinScale = 0.00001;
constexpr double MaxScale = 999.999;
constexpr double MaxHoleRepeat = 9999;
// The work budget of the holes that repeat counts add beyond the first of each block: this many
// for a program, and this many more for every block it holds.
constexpr int64_t RepeatHoleAllowance = 100000;
// A program of nothing but K9999 blocks in incremental mode stops at the eleventh: 100000 + 1100
// granted, less 10 times 9998 spent, leaves 1120.
constexpr int64_t RepeatHolesPerBlock = 100;
// Start and end this close on both plane axes make a full circle.
constexpr double FullCircleTolerance = 0.0001;
constexpr double MinNcArcRadius = 0.001;
constexpr double SameEndTolerance = 1e-7;

// G84, G87 and G88 are not in the list, so TakeGCode ignores them and the motion set before stays
// in force.
bool IsDrillingCycle(int code) {
    switch (code) {
    case 81:
    case 82:
    case 83:
    case 85:
    case 86:
    case 89:
        return true;
    default:
        return false;
    }
}

bool IsArcMotion(int motion) {
    return motion == MotionClockwise || motion == MotionCounterClockwise;
}

// The two axes of a plane, in the order in which its arcs turn counter-clockwise.
std::pair<int, int> PlaneAxes(int plane) {
    // In ZX the first axis is Z, so an angle of 0 degrees points along +Z and 90 along +X.
    switch (plane) {
    case PlaneZX:
        return {AxisZ, AxisX};
    case PlaneYZ:
        return {AxisY, AxisZ};
    default:
        return {AxisX, AxisY};
    }
}

} // namespace

// The sink and the level table are held by reference and must outlive the interpreter; the
// settings are copied.
NcInterpreter::NcInterpreter(PathElementSink& elements, ZLevelTable& levels,
                             const NcReaderSettings& settings, int64_t workBudget)
    : m_elements(elements), m_levels(levels), m_settings(settings), m_workLeft(workBudget),
      m_repeatHolesLeft(RepeatHoleAllowance) {}

// At M2 or M30 the block's motion is not run: "G1 X10 M30" makes no element. A false from
// RunMotion has two causes, and m_tooMuchWork tells them apart.
NcInterpreter::BlockResult NcInterpreter::RunBlock(NcBlock& block) {
    m_state.arcWithoutCentre = false;
    m_repeatHolesLeft += RepeatHolesPerBlock;
    if (!TakeWords(block)) {
        return BlockResult::EndOfProgram;
    }
    if (RunMotion()) {
        return BlockResult::Continue;
    }
    return m_tooMuchWork ? BlockResult::TooMuchWork : BlockResult::Refused;
}

// Order within the block matters. In absolute mode at X10, "G91 X5" commands X15 but "X5 G91"
// commands X5, and an R word of an arc sees only the coordinates written before it.
bool NcInterpreter::TakeWords(NcBlock& block) {
    NcModalState& s = m_state;
    for (int i = 0; i < block.WordCount(); ++i) {
        const NcWord& w = *block.Word(i);
        switch (w.letter) {
        case 'G':
            TakeGCode(w.integerValue);
            if (w.integerValue == 20 || w.integerValue == 21) {
                block.metric = w.integerValue == 21 ? 1 : 0;
                block.integerUnit = w.integerValue == 21 ? NcMetricIntegerUnit : NcInchIntegerUnit;
            }
            break;
        case 'M':
            if (w.integerValue == 2 || w.integerValue == 30) {
                return false;
            }
            // Only a T word directly after M6 changes the tool; a T elsewhere does nothing.
            // Numbers outside 1 to 12 select the default, so "M6 T13" gives tool 1.
            if (w.integerValue == 6) {
                const NcWord* next = block.Word(i + 1);
                if (next != nullptr && next->letter == 'T') {
                    bool known = next->integerValue >= 1 && next->integerValue <= MaxTool;
                    s.tool = known ? static_cast<uint8_t>(next->integerValue) : DefaultTool;
                }
            }
            break;
        case 'P':
            // Taken as written, because a scale factor is not a length and must not depend on the
            // unit; the same goes for the repeat count in K.
            s.p = w.rawValue;
            break;
        case 'X':
            // While dwell is the modal motion an X word is a time, not a coordinate, so it must
            // change neither the target nor lastXWord.
            if (s.motion != MotionDwell) {
                s.lastXWord = w.value;
                TakeCoordinate(AxisX, w.value);
            }
            break;
        case 'Y':
            s.lastYWord = w.value;
            TakeCoordinate(AxisY, w.value);
            break;
        case 'Z':
            TakeCoordinate(AxisZ, w.value);
            break;
        case 'I':
            s.centre[AxisX] += w.value;
            break;
        case 'J':
            s.centre[AxisY] += w.value;
            break;
        case 'K':
            s.centre[AxisZ] += w.value;
            s.k = w.rawValue;
            break;
        case 'R':
            TakeRadius(w.value);
            break;
        default:
            break;
        }
    }
    return true;
}

void NcInterpreter::TakeGCode(int code) {
    NcModalState& s = m_state;
    switch (code) {
    case 0:
    case 1:
    case 4:
        s.motion = code;
        return;
    case 2:
    case 3:
        s.centre = s.position;
        s.motion = code;
        return;
    case 17:
    case 18:
    case 19:
        // G17, G18 and G19 become 1, 2 and 3, the plane constants above.
        s.plane = code - 16;
        return;
    case 50:
        s.scale = 1.0;
        s.scaleX = 0;
        s.scaleY = 0;
        // G50 does not change the motion, so G51 may still be modal. Clearing P leaves it a value
        // below MinScale, and RunMotion then does not switch scaling on again.
        s.p = 0;
        return;
    case 51:
        // Axes that the G51 block does not name take the current position as their scaling centre.
        s.commanded = s.position;
        s.motion = MotionScale;
        return;
    case 90:
    case 91:
        s.absolute = code == 90;
        return;
    case 92:
    case 98:
        s.returnMode = 98;
        return;
    case 99:
        s.returnMode = 99;
        return;
    default:
        break;
    }
    if (IsDrillingCycle(code)) {
        // A new cycle code starts from the current position and forgets the K and R of the cycle
        // before. Blocks that follow without a cycle code keep both.
        s.commanded = s.position;
        s.k = NcModalState::NotGiven;
        s.rLevel = NcModalState::NotGiven;
        s.motion = code;
    }
}

// Increments count from position, not from commanded, so a repeated word in one block replaces the
// first instead of adding to it: at X10, an incremental X5 gives 15 however often it is written.
void NcInterpreter::TakeCoordinate(int axis, double value) {
    NcModalState& s = m_state;
    size_t a = static_cast<size_t>(axis);
    s.commanded[a] = s.absolute ? value : s.position[a] + value;
}

// The meaning of R depends on the motion, so the value is kept both as a radius and as a return
// level. For an arc the centre is worked out here at once, from position to the end commanded so
// far.
void NcInterpreter::TakeRadius(double value) {
    NcModalState& s = m_state;
    s.rRadius = value;
    s.rLevel = value;
    if (!IsArcMotion(s.motion)) {
        return;
    }
    auto [first, second] = PlaneAxes(s.plane);
    double x1 = s.position[static_cast<size_t>(first)];
    double y1 = s.position[static_cast<size_t>(second)];
    double x2 = s.commanded[static_cast<size_t>(first)];
    double y2 = s.commanded[static_cast<size_t>(second)];
    double cx = 0;
    double cy = 0;
    // A nonzero answer means that a centre was found. Only the two axes of the plane are replaced.
    if (model::ArcCentreFromRadius(x1, y1, x2, y2, value, s.motion, cx, cy) != 0) {
        s.centre[static_cast<size_t>(first)] = cx;
        s.centre[static_cast<size_t>(second)] = cy;
        s.arcWithoutCentre = false;
        return;
    }
    double chord = 0;
    double angle = 0;
    // Ends that coincide leave the centre as it was; a radius too short for its chord has none.
    if (model::VectorLengthAngle(x1, y1, x2, y2, chord, angle) == 0) {
        // RunArc then draws nothing for this block but still moves on to its end point.
        s.arcWithoutCentre = true;
    }
}

// Motions that draw nothing, such as a dwell or the state before the first motion code, count as
// success. False comes only from a refused element or a spent budget.
bool NcInterpreter::RunMotion() {
    NcModalState& s = m_state;
    if (s.motion == MotionRapid || s.motion == MotionFeed) {
        bool rapid = s.motion == MotionRapid;
        const auto& c = s.commanded;
        bool stored = Append(MakePathVertex(c[AxisX], c[AxisY], c[AxisZ],
                                            rapid ? RapidMoveLineType : FeedMoveLineType,
                                            rapid ? m_settings.rapidPen : s.tool));
        s.position = s.commanded;
        return stored;
    }
    if (s.motion == MotionScale) {
        // A P out of range leaves the scaling as it was. P is cleared once used, so later blocks
        // under a modal G51 do not move the scaling centre without a new P.
        if (s.p >= MinScale && s.p <= MaxScale) {
            s.scale = s.p;
            s.scaleX = s.commanded[AxisX];
            s.scaleY = s.commanded[AxisY];
            s.p = 0;
        }
        return true;
    }
    if (IsArcMotion(s.motion)) {
        return RunArc();
    }
    if (IsDrillingCycle(s.motion)) {
        return RunDrillingCycle();
    }
    return true;
}

// Measures the angles from the centre to both ends and turns them into a signed sweep, negative
// for clockwise. The radius is the distance to the end point, not to the start.
bool NcInterpreter::RunArc() {
    NcModalState& s = m_state;
    auto [first, second] = PlaneAxes(s.plane);
    size_t f = static_cast<size_t>(first);
    size_t g = static_cast<size_t>(second);
    bool stored = true;
    double startLength = 0;
    double start = 0;
    double radius = 0;
    double end = 0;
    bool measured = !s.arcWithoutCentre &&
                    model::VectorLengthAngle(s.centre[f], s.centre[g], s.position[f], s.position[g],
                                             startLength, start) == 0 &&
                    model::VectorLengthAngle(s.centre[f], s.centre[g], s.commanded[f],
                                             s.commanded[g], radius, end) == 0;
    if (measured) {
        bool clockwise = s.motion == MotionClockwise;
        bool fullCircle = std::fabs(s.position[f] - s.commanded[f]) <= FullCircleTolerance &&
                          std::fabs(s.position[g] - s.commanded[g]) <= FullCircleTolerance;
        if (fullCircle) {
            // Equal ends would give a sweep of 0, so a whole turn is set here: a clockwise circle
            // from 90 ends at -270.
            end = clockwise ? start - 360 : start + 360;
        } else if (clockwise) {
            // A clockwise arc must end below its start angle: from 30 to 300 the end becomes -60
            // and the sweep -90. Counter-clockwise, from 300 to 30 the end becomes 390 and the
            // sweep 90.
            end -= end > start ? 360 : 0;
        } else {
            end += end < start ? 360 : 0;
        }
        double sweep = end - start;
        // A centre that is not equally far from both ends can give the same angle twice: such
        // an arc has no extent and makes no element.
        if (radius > MinNcArcRadius && sweep != 0) {
            stored = s.plane == PlaneXY
                         ? AddArcElements(s.centre[f], s.centre[g], radius, start, sweep)
                         : AddPlaneArcLine(s.centre[f], s.centre[g], radius, start, sweep);
        }
    }
    // Done even when no arc was made, so the next block starts at the right place. The centre
    // moves along because the offsets of a following modal arc are added to it.
    s.position = s.commanded;
    s.centre = s.commanded;
    return stored;
}

// Splits the arc into equal parts, all at the commanded height: a sweep of 180 in 4 parts from 0
// starts them at 0, 45, 90 and 135. A setting below 1 gives one part. Parts added before a refusal
// stay with the sink.
bool NcInterpreter::AddArcElements(double c1, double c2, double radius, double start,
                                   double sweep) {
    int parts = std::clamp(m_settings.arcDivisionCount, 1, MaxArcDivisionCount);
    double part = sweep / parts;
    double z = m_state.commanded[AxisZ];
    for (int i = 0; i < parts; ++i) {
        if (!Append(MakePathArc(c1, c2, radius, start + i * part, part, z, m_state.tool))) {
            return false;
        }
    }
    return true;
}

// Seen from above, an arc in an upright plane is a straight line, whose ends are the arc's extents
// along the horizontal axis. The start is read from position, so this must run before RunArc moves
// it on.
bool NcInterpreter::AddPlaneArcLine(double c1, double c2, double radius, double start,
                                    double sweep) {
    const NcModalState& s = m_state;
    double minFirst = 0;
    double maxFirst = 0;
    double minSecond = 0;
    double maxSecond = 0;
    GetArcExtents(MakePathArc(c1, c2, radius, start, sweep, 0, s.tool), minFirst, maxFirst,
                  minSecond, maxSecond);
    double x = s.position[AxisX];
    double y = s.position[AxisY];
    // In the YZ plane the arc spans Y (its first axis), in the ZX plane X (its second).
    bool alongY = s.plane == PlaneYZ;
    double from = alongY ? minFirst : minSecond;
    double to = alongY ? maxFirst : maxSecond;
    // The line should run away from the arc's start. A quarter arc from X10 to X0 has extents 0 to
    // 10; as 0 is not the start, they are swapped and the line runs from 10 to 0.
    if (std::fabs(from - (alongY ? y : x)) >= SameEndTolerance) {
        std::swap(from, to);
    }
    uint16_t level = static_cast<uint16_t>(m_levels.LookUpZLevel(s.position[AxisZ]));
    const double z = s.position[AxisZ];
    model::ElementRecord line = alongY ? MakeFlatLine(x, from, x, to, z, s.tool, level)
                                       : MakeFlatLine(from, y, to, y, z, s.tool, level);
    ScaleElementAboutPoint(line, s.scaleX, s.scaleY, s.scale);
    return Append(line);
}

bool NcInterpreter::RunDrillingCycle() {
    NcModalState& s = m_state;
    // Without a change of Z the block only moves. Since the cycle ends with both heights equal, a
    // later block needs its own Z word to drill again. The exact comparison works because an
    // unchanged Z is a copy.
    if (s.commanded[AxisZ] == s.position[AxisZ]) {
        s.position = s.commanded;
        return true;
    }
    // A missing K drills once, while K0 or a negative count drills nothing but still moves.
    double repeat = s.k == NcModalState::NotGiven ? 1 : s.k;
    if (repeat > 0) {
        double x = s.commanded[AxisX];
        double y = s.commanded[AxisY];
        uint16_t level = static_cast<uint16_t>(m_levels.LookUpZLevel(s.commanded[AxisZ]));
        // Repeats apply only in incremental mode. The limit is taken before the cast to keep it in
        // the range of int, and a fraction such as K0.5, cut to 0, is raised to one hole.
        int holes = s.absolute ? 1 : static_cast<int>(std::min(repeat, MaxHoleRepeat));
        holes = std::max(holes, 1);
        // A modal repeat count on every block of a short file would ask for millions of holes:
        // the read ends at a block whose repeats need more than the repeat budget has left.
        if (holes - 1 > m_repeatHolesLeft) {
            m_tooMuchWork = true;
            return false;
        }
        // The first hole of a block is free, and the rest are charged before any is drawn.
        m_repeatHolesLeft -= holes - 1;
        for (int i = 0; i < holes; ++i) {
            // In incremental mode the X and Y words are the spacing: X10 from 0 with K3 drills at
            // 10, 20 and 30. In absolute mode i stays 0, so the words add nothing.
            double hx = x + i * s.lastXWord;
            double hy = y + i * s.lastYWord;
            // A hole is a flat line of zero length at the drilled depth.
            model::ElementRecord hole =
                MakeFlatLine(hx, hy, hx, hy, s.commanded[AxisZ], s.tool, level);
            ScaleElementAboutPoint(hole, s.scaleX, s.scaleY, s.scale);
            if (!Append(hole)) {
                return false;
            }
        }
    }
    // Only G99 with a known R stops at the R level; otherwise the tool returns to the height it
    // started from. In incremental mode R counts from that height: from Z50, R-48 returns to Z2.
    bool toRLevel = s.returnMode == 99 && s.rLevel != NcModalState::NotGiven;
    if (!toRLevel) {
        s.commanded[AxisZ] = s.position[AxisZ];
    } else {
        s.commanded[AxisZ] = s.absolute ? s.rLevel : s.position[AxisZ] + s.rLevel;
    }
    s.position = s.commanded;
    return true;
}

// A record with a coordinate that is not finite is skipped as a success and costs no budget, so
// the program reads on. The budget is charged before the sink is asked.
bool NcInterpreter::Append(model::ElementRecord record) {
    if (!HasFiniteGeometry(record)) {
        return true;
    }
    if (--m_workLeft < 0) {
        m_tooMuchWork = true;
        return false;
    }
    return m_elements.AddElement(record);
}

} // namespace viewer
