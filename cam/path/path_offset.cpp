// Offsetting, extending and joining of path elements, and the parallel offset of a whole chain.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "cam/path/path_geometry.h"
#include "cam/path/tool_path.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/intersections.h"
#include "platform/angle_units.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;
using platform::RadiansPerDegree;

// A joined line that turned by more than this (and less than a full turn less it) was overrun.
constexpr double TurnedLineSlack = 1.0;
// A corner turns the path by half a turn at most; a corner arc that would sweep further than
// this was guessed the wrong way round.
constexpr double LargestCornerSweep = 270.0;
// Ends closer than this in x and in y need no corner arc.
constexpr double CornerGap = 0.001;
// Every live element takes part in at most one join a pass; the walk gives up after this many
// steps per element.
constexpr size_t WalkStepsPerElement = 5;

bool CornerEndsApart(PathPoint a, PathPoint b) {
    return std::fabs(a.x - b.x) >= CornerGap || std::fabs(a.y - b.y) >= CornerGap;
}

double DirectionOf(PathPoint from, PathPoint to) {
    double length = 0;
    double direction = 0;
    model::VectorLengthAngle(from.x, from.y, to.x, to.y, length, direction);
    return direction;
}

// The direction from an arc's centre to the middle of its sweep.
double MiddleDirection(const ElementRecord& arc) {
    PathPoint middle;
    CToolPath::GetMidPoint(arc, middle.x, middle.y);
    return DirectionOf({arc.arc.cx, arc.arc.cy}, middle);
}

// A join can leave an element with no length; it gets back its saved direction or sweep, so the
// next join has a line or an arc to intersect.
void RebuildIfEmpty(ElementRecord& record) {
    if (ElementLength(record) != 0) {
        return;
    }
    if (record.type == ElementType::Line) {
        const double direction = record.line.direction * RadiansPerDegree;
        record.line.x1 = record.line.x2 - std::cos(direction);
        record.line.y1 = record.line.y2 - std::sin(direction);
    } else if (record.type == ElementType::Arc) {
        record.arc.sweep = record.arc.direction;
        record.arc.start -= record.arc.sweep;
    }
}

bool LineTurned(const ElementRecord& line) {
    const double turn = std::fabs(DirectionOf(StartOf(line), EndOf(line)) - line.line.direction);
    return turn > TurnedLineSlack && turn < platform::FullTurnDegrees - TurnedLineSlack;
}

bool ArcTurned(const ElementRecord& arc, const ElementRecord& shadow) {
    const double turn = model::NormalizeDegrees(MiddleDirection(arc) - MiddleDirection(shadow));
    return turn > 90.0 && turn < 270.0;
}

// The arc of radius |distance| about the joint of the unoffset path that bridges the offset
// elements t and o, which no longer meet; it carries o's head, depth and speeds.
ElementRecord CornerArc(const ElementRecord& t, const ElementRecord& o, PathPoint joint,
                        double distance) {
    const double start = DirectionOf(joint, EndOf(t));
    const double turn = DirectionOf(joint, StartOf(o)) - start;
    const double travel = t.type == ElementType::Arc ? t.arc.sweep : t.line.direction;
    const double sweep = travel > 0 ? model::NormalizeDegrees(turn) - platform::FullTurnDegrees
                                    : platform::FullTurnDegrees - model::NormalizeDegrees(-turn);
    ElementRecord corner = o;
    corner.state = ActionChanged;
    corner.type = ElementType::Arc;
    const bool fromLine = o.type != ElementType::Arc;
    corner.arc = model::ArcTail{};
    corner.arc.cx = joint.x;
    corner.arc.cy = joint.y;
    corner.arc.ra = std::fabs(distance);
    corner.arc.rb = std::fabs(distance);
    corner.arc.start = start;
    corner.arc.sweep = sweep;
    corner.arc.depth = fromLine ? o.line.depth : o.arc.depth;
    corner.arc.cutSpeed = fromLine ? o.line.cutSpeed : o.arc.cutSpeed;
    corner.arc.plungeSpeed = fromLine ? o.line.plungeSpeed : o.arc.plungeSpeed;
    return corner;
}

bool Crosses(const ElementRecord& corner, const ElementRecord& element) {
    model::IntersectionPoints points;
    return IntersectOnBoth(corner, element, points) != 0;
}

} // namespace

void CToolPath::OffsetElement(ElementRecord& record, double distance, int16_t useComputed) {
    if (record.type == ElementType::Line) {
        model::LineTail& line = record.line;
        double length = 0;
        double computed = 0;
        if (model::VectorLengthAngle(line.x1, line.y1, line.x2, line.y2, length, computed) != 0) {
            return;
        }
        const double direction = useComputed != 0 ? computed : line.pitch;
        const double normal = (direction + (distance > 0 ? 270.0 : 90.0)) * RadiansPerDegree;
        const double shift = std::fabs(distance);
        TranslateElement(record, shift * std::cos(normal), shift * std::sin(normal));
    } else if (record.type == ElementType::Arc) {
        const double sweep = useComputed != 0 ? record.arc.sweep : record.arc.pitch;
        const double change = sweep > 0 ? distance : -distance;
        record.arc.ra += change;
        record.arc.rb += change;
    }
}

void CToolPath::ExtendStart(ElementRecord& record, double length) {
    if (record.type == ElementType::Line) {
        model::LineTail& line = record.line;
        const double own = std::hypot(line.x2 - line.x1, line.y2 - line.y1);
        if (own >= model::DegenerateLength) {
            line.x1 -= length * (line.x2 - line.x1) / own;
            line.y1 -= length * (line.y2 - line.y1) / own;
        }
        return;
    }
    if (record.type != ElementType::Arc || !(record.arc.ra > 0)) {
        return;
    }
    model::ArcTail& arc = record.arc;
    const double c = length * platform::FullTurnDegrees / (arc.ra * 2 * std::numbers::pi);
    if (std::fabs(arc.sweep) + c < platform::FullTurnDegrees) {
        arc.start += arc.sweep >= 0 ? -c : c;
        arc.sweep += arc.sweep >= 0 ? c : -c;
    } else {
        arc.start = model::NormalizeDegrees(arc.start + arc.sweep);
        arc.sweep = arc.sweep >= 0 ? platform::FullTurnDegrees : -platform::FullTurnDegrees;
    }
}

void CToolPath::ExtendEnd(ElementRecord& record, double length) {
    if (record.type == ElementType::Line) {
        model::LineTail& line = record.line;
        const double own = std::hypot(line.x2 - line.x1, line.y2 - line.y1);
        if (own >= model::DegenerateLength) {
            line.x2 += length * (line.x2 - line.x1) / own;
            line.y2 += length * (line.y2 - line.y1) / own;
        }
        return;
    }
    if (record.type != ElementType::Arc || !(record.arc.ra > 0)) {
        return;
    }
    model::ArcTail& arc = record.arc;
    const double c = length * platform::FullTurnDegrees / (arc.ra * 2 * std::numbers::pi);
    arc.sweep =
        arc.sweep >= 0 ? std::min(arc.sweep + c, platform::FullTurnDegrees) : std::max(arc.sweep - c, -platform::FullTurnDegrees);
}

void CToolPath::OffsetPath(double distance, int side) {
    if (m_elements.empty()) {
        return;
    }
    MakeShadowCopy();
    const bool closed = IsClosed(0, 0) != 0;
    size_t live = 0;
    for (const ElementPtr& element : m_elements) {
        OffsetOne(*element, distance, side);
        live += element->state == ActionUnchanged ? 1 : 0;
    }
    if (m_elements.size() == 1 || live == 0) {
        return;
    }
    // Every round after the first follows a drop, and nothing comes back once dropped.
    size_t rounds = 0;
    do {
        ++rounds;
        assert(rounds <= m_elements.size() + 1);
        JoinLiveElements(closed);
    } while (DropTurnedElements() != 0);
    InsertCornerArcs(distance, closed);
}

std::vector<CToolPath::LivePair> CToolPath::LivePairs(bool closed) const {
    const size_t count = m_elements.size();
    auto isLive = [this](size_t i) { return m_elements[i]->state == ActionUnchanged; };
    const size_t live = static_cast<size_t>(
        std::count_if(m_elements.begin(), m_elements.end(),
                      [](const ElementPtr& e) { return e->state == ActionUnchanged; }));
    std::vector<LivePair> pairs;
    if (live < 2) {
        return pairs;
    }
    // An open chain joins its live elements in order; a closed one also joins the last to the
    // first.
    const size_t joins = closed ? live : live - 1;
    pairs.reserve(joins);
    size_t previous = 0;
    while (!isLive(previous)) {
        ++previous;
    }
    for (size_t step = 1; pairs.size() < joins && step <= WalkStepsPerElement * count; ++step) {
        const size_t next = (previous + step) % count;
        if (isLive(next)) {
            pairs.push_back({pairs.empty() ? previous : pairs.back().second, next});
        }
    }
    return pairs;
}

void CToolPath::JoinLiveElements(bool closed) {
    for (const LivePair& pair : LivePairs(closed)) {
        ElementRecord& t = *m_elements[pair.first];
        ElementRecord& o = *m_elements[pair.second];
        RebuildIfEmpty(t);
        RebuildIfEmpty(o);
        JoinElements(t, o);
    }
}

int CToolPath::DropTurnedElements() {
    int dropped = 0;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        ElementRecord& element = *m_elements[i];
        if (element.state == ActionDropped) {
            continue;
        }
        if (element.type == ElementType::Line && LineTurned(element)) {
            element.state = ActionDropped;
            ++dropped;
        } else if (element.type == ElementType::Arc && ArcTurned(element, *m_shadow[i])) {
            // Its neighbours are joined again at once, before any later arc is judged.
            element.state = ActionDropped;
            return dropped + 1;
        }
    }
    return dropped;
}

void CToolPath::InsertCornerArcs(double distance, bool closed) {
    std::vector<PendingInsert> inserts;
    for (const LivePair& pair : LivePairs(closed)) {
        const ElementRecord& t = *m_elements[pair.first];
        const ElementRecord& o = *m_elements[pair.second];
        // The join of the two would leave them as they are exactly when they do not intersect.
        model::IntersectionPoints points;
        if (model::IntersectElements(t, o, points) != 0) {
            continue;
        }
        const bool tArc = t.type == ElementType::Arc;
        const bool oArc = o.type == ElementType::Arc;
        if ((!tArc && !oArc) || (tArc && oArc && t.arc.cx == o.arc.cx && t.arc.cy == o.arc.cy)) {
            continue;
        }
        const ElementRecord& tShadow = *m_shadow[pair.first];
        const ElementRecord& oShadow = *m_shadow[pair.second];
        ElementRecord corner = CornerArc(t, o, StartOf(oShadow), distance);
        double& sweep = corner.arc.sweep;
        if (std::fabs(sweep) > LargestCornerSweep) {
            // Ends that already meet need no arc.
            if (!CornerEndsApart(EndOf(t), StartOf(o))) {
                continue;
            }
            sweep += sweep > 0 ? -platform::FullTurnDegrees : platform::FullTurnDegrees;
        } else if (Crosses(corner, tShadow) || Crosses(corner, oShadow)) {
            sweep += sweep > 0 ? -platform::FullTurnDegrees : platform::FullTurnDegrees;
        }
        inserts.push_back(Pending(pair.second, corner));
    }
    InsertAll(std::move(inserts));
}

} // namespace cam
