// Closing the gaps of a chain into one continuous machining path, and its renumbering.

#include <cmath>

#include "cam/path/cut_order.h"
#include "cam/path/path_geometry.h"
#include "cam/path/tool_path.h"
#include "engine/model/element_list_context.h"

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

// The pen-up line from one cutting element to the next, with the current attributes' head.
ElementRecord ConnectingLine(PathPoint from, PathPoint to) {
    const model::CurrentAttributes& head = model::ActiveElementListContext().Attributes();
    ElementRecord line;
    line.state = ActionChanged;
    line.type = ElementType::Line;
    line.lineType = ConnectingLineType;
    line.pen = ConnectingLinePen;
    line.reserved = head.reserved;
    line.layer = head.layer;
    line.cutOrder = -1;
    line.cutSequence = head.cutSequence;
    line.line = model::LineTail{from.x, from.y, to.x, to.y, ConnectingLinePitch, 0, HUGE_VAL, 0, 0};
    return line;
}

constexpr size_t NoElement = static_cast<size_t>(-1);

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
    return m_elements[index]->state == ActionRemoved;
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
            for (size_t i = next; i < m_elements.size(); ++i) {
                if (IsRemoved(i)) {
                    continue;
                }
                if (!Connecting(*m_elements[i])) {
                    break;
                }
                if (Near(EndOf(*m_elements[i]), rEnd)) {
                    RemoveRange(next, i);
                    return previous;
                }
            }
            MoveStart(s, rEnd);
            s.state = ActionChanged;
            return next;
        }
        if (Connecting(r) && Cutting(s)) {
            size_t departure = NoElement;
            for (size_t i = previous + 1; i-- > 0;) {
                if (IsRemoved(i)) {
                    continue;
                }
                if (!Connecting(*m_elements[i])) {
                    break;
                }
                if (Near(StartOf(*m_elements[i]), sStart)) {
                    departure = i;
                    break;
                }
            }
            if (departure == NoElement) {
                MoveEnd(r, sStart);
                r.state = ActionChanged;
                return next;
            }
            RemoveRange(departure, previous);
            previous = NoElement;
            for (size_t i = departure; i-- > 0;) {
                if (!IsRemoved(i)) {
                    previous = i;
                    break;
                }
            }
            continue;
        }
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
    return next;
}

void CToolPath::RemoveConnectingEnds() {
    for (const ElementPtr& element : m_elements) {
        if (element->state == ActionRemoved) {
            continue;
        }
        if (!Connecting(*element)) {
            break;
        }
        element->state = ActionRemoved;
    }
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if ((*it)->state == ActionRemoved) {
            continue;
        }
        if (!Connecting(**it)) {
            break;
        }
        (*it)->state = ActionRemoved;
    }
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
