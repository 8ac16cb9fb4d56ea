// Closing the gaps of a chain into one continuous machining path, and its renumbering.

#include <cmath>

#include "cam/path/cut_order.h"
#include "cam/path/path_geometry.h"
#include "cam/path/tool_path.h"
#include "engine/model/element_list_context.h"
#include "platform/angle_units.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;

// Points closer than this in x and in y are one point of the path.
constexpr double GapTolerance = 0.001;

bool Near(PathPoint a, PathPoint b) {
    return std::fabs(a.x - b.x) < GapTolerance && std::fabs(a.y - b.y) < GapTolerance;
}

bool HasGap(PathPoint a, PathPoint b) {
    return std::fabs(a.x - b.x) >= GapTolerance || std::fabs(a.y - b.y) >= GapTolerance;
}

bool Cutting(const ElementRecord& record) {
    return IsCuttingPen(record.pen);
}

bool Connecting(const ElementRecord& record) {
    return IsConnectingPen(record.pen);
}

// Moving a point of an arc makes it a pen-up line between its new ends.
void MoveStart(ElementRecord& record, PathPoint p) {
    CToolPath::TurnArcIntoLine(record);
    record.line.x1 = p.x;
    record.line.y1 = p.y;
}

void MoveEnd(ElementRecord& record, PathPoint p) {
    CToolPath::TurnArcIntoLine(record);
    record.line.x2 = p.x;
    record.line.y2 = p.y;
}

// The pen-up line from one cutting element to the next, with the current attributes' head but
// on the main layer whatever the current layer: on another layer it would not be part of the
// path it joins.
ElementRecord ConnectingLine(PathPoint from, PathPoint to) {
    const model::CurrentAttributes& head = model::ActiveElementListContext().Attributes();
    ElementRecord line;
    line.state = ActionChanged;
    line.type = ElementType::Line;
    line.lineType = ConnectingLineType;
    line.pen = ConnectingLinePen;
    line.reserved = head.reserved;
    line.layer = model::MainLayer;
    line.cutOrder = -1;
    line.cutSequence = head.cutSequence;
    line.line = model::LineTail{from.x, from.y, to.x, to.y, ConnectingLinePitch, 0, HUGE_VAL, 0, 0};
    return line;
}

constexpr size_t NoElement = static_cast<size_t>(-1);

using Elements = std::vector<std::unique_ptr<ToolPathElement>>;

bool Removed(const ElementRecord& record) {
    return record.state == ActionRemoved;
}

size_t LiveBefore(const Elements& elements, size_t index) {
    for (size_t i = index; i-- > 0;) {
        if (!Removed(*elements[i])) {
            return i;
        }
    }
    return NoElement;
}

// Walking forward from first (or backward from last) over the connecting elements: the first
// one that ends (starts) at the point, or none.
size_t ConnectingRunEndingAt(const Elements& elements, size_t first, PathPoint point) {
    for (size_t i = first; i < elements.size(); ++i) {
        if (Removed(*elements[i])) {
            continue;
        }
        if (!Connecting(*elements[i])) {
            break;
        }
        if (Near(EndOf(*elements[i]), point)) {
            return i;
        }
    }
    return NoElement;
}

size_t ConnectingRunStartingAt(const Elements& elements, size_t last, PathPoint point) {
    for (size_t i = last + 1; i-- > 0;) {
        if (Removed(*elements[i])) {
            continue;
        }
        if (!Connecting(*elements[i])) {
            break;
        }
        if (Near(StartOf(*elements[i]), point)) {
            return i;
        }
    }
    return NoElement;
}

// Connecting moves before the first element that is not removed and not connecting lead nowhere.
template <typename Iterator> void RemoveLeadingConnecting(Iterator first, Iterator last) {
    for (; first != last; ++first) {
        ElementRecord& element = **first;
        if (Removed(element)) {
            continue;
        }
        if (!Connecting(element)) {
            return;
        }
        element.state = ActionRemoved;
    }
}

} // namespace

int CToolPath::CloseGaps(int16_t keepStates) {
    if (keepStates == 0) {
        for (size_t i = 0; i < m_elements.size(); ++i) {
            m_elements[i]->state = m_tags[i] == ChainMadeTag ? ActionChanged : ActionUnchanged;
        }
    }
    std::vector<PendingInsert> inserts;
    size_t previous = NoElement;
    for (size_t next = 0; next < m_elements.size(); ++next) {
        if (!IsRemoved(next)) {
            previous = ClosePair(previous, next, inserts);
        }
    }
    InsertAll(std::move(inserts));
    RemoveConnectingEnds();
    Renumber();
    return GetCount();
}

bool CToolPath::IsRemoved(size_t index) const {
    return Removed(*m_elements[index]);
}

void CToolPath::RemoveRange(size_t first, size_t last) {
    for (size_t i = first; i <= last; ++i) {
        m_elements[i]->state = ActionRemoved;
    }
}

// Pairs each live element with the live element before it. A removed run never hides a gap: the
// element before the run is paired with the one after it.
size_t CToolPath::ClosePair(size_t previous, size_t next, std::vector<PendingInsert>& inserts) {
    while (previous != NoElement) {
        ElementRecord& r = *m_elements[previous];
        ElementRecord& s = *m_elements[next];
        const PathPoint rEnd = EndOf(r);
        const PathPoint sStart = StartOf(s);
        if (!HasGap(rEnd, sStart)) {
            return next;
        }
        if (Cutting(r) && Cutting(s)) {
            inserts.push_back(Pending(next, ConnectingLine(rEnd, sStart)));
            return next;
        }
        if (Cutting(r) && Connecting(s)) {
            // A connecting run that comes back to where the cut ended is no move at all.
            const size_t back = ConnectingRunEndingAt(m_elements, next, rEnd);
            if (back != NoElement) {
                RemoveRange(next, back);
                return previous;
            }
            MoveStart(s, rEnd);
            s.state = ActionChanged;
            return next;
        }
        if (Connecting(r) && Cutting(s)) {
            // So is a run that left from where the next cut starts.
            const size_t away = ConnectingRunStartingAt(m_elements, previous, sStart);
            if (away != NoElement) {
                RemoveRange(away, previous);
                previous = LiveBefore(m_elements, away);
                continue;
            }
            MoveEnd(r, sStart);
            r.state = ActionChanged;
            return next;
        }
        return CloseOtherGap(previous, next, inserts);
    }
    return next;
}

// Both elements connecting, or one of a pen that neither cuts nor connects: the element already
// changed takes the move, else the first one runs on to the second one's end in its place.
size_t CToolPath::CloseOtherGap(size_t previous, size_t next, std::vector<PendingInsert>& inserts) {
    ElementRecord& r = *m_elements[previous];
    ElementRecord& s = *m_elements[next];
    const PathPoint rEnd = EndOf(r);
    const PathPoint sStart = StartOf(s);
    const ElementRecord& moved = r.state != ActionChanged && s.state == ActionChanged ? s : r;
    if (moved.type == ElementType::Arc && !Connecting(moved)) {
        // A cut is never bent into a pen-up line: the gap gets its own connecting line.
        inserts.push_back(Pending(next, ConnectingLine(rEnd, sStart)));
        return next;
    }
    if (r.state == ActionChanged) {
        MoveEnd(r, sStart);
    } else if (s.state == ActionChanged) {
        MoveStart(s, rEnd);
    } else {
        MoveEnd(r, EndOf(s));
        r.state = ActionChanged;
        s.state = ActionRemoved;
        return previous;
    }
    return next;
}

void CToolPath::RemoveConnectingEnds() {
    RemoveLeadingConnecting(m_elements.begin(), m_elements.end());
    RemoveLeadingConnecting(m_elements.rbegin(), m_elements.rend());
}

void CToolPath::Renumber() {
    int32_t order = 0;
    int32_t sequence = 1;
    for (const ElementPtr& element : m_elements) {
        if (element->state == ActionRemoved) {
            continue;
        }
        bool changed = element->cutOrder != order;
        element->cutOrder = order++;
        if (Cutting(*element)) {
            changed = changed || element->cutSequence != sequence;
            element->cutSequence = sequence++;
        }
        if (changed) {
            element->state = ActionChanged;
        }
    }
}

} // namespace cam
