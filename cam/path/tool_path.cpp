/*
 * Keeps an ordered chain of private copies of lines, arcs and texts, each paired by position with
 * a tag and, once a shadow has been made, with a snapshot. Additions pass through one filter that
 * rejects unsuitable records and may fill the direction and pitch slots, and insertions and
 * removals then keep the parallel arrays in step. Adding or removing geometry clears the cached
 * extents, which are computed again on request. End points, joints and extents all rest on the
 * same parametric formula for elliptic arcs, with angles in degrees.
 */
#include "cam/path/tool_path.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/model/geometry_kernel.h"
#include "platform/angle_units.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;

using platform::RadiansPerDegree;
// Larger than the coordinates expected, so the first point taken replaces both the minimum and the
// maximum.
constexpr double ExtentsStart = 9999999999999.0;
// Extents sample an arc at t = 0, 1/36, 2/36 ... and then at its end.
constexpr double ExtentsStep = 0.027778;
// Allowed difference in degrees between an arc's sweep and 360 when a single arc is tested for
// being closed.
constexpr double FullCircleSlack = 1e-7;

bool IsLineOrArc(const ElementRecord& record) {
    return record.type == ElementType::Line || record.type == ElementType::Arc;
}

// The point of an elliptic arc at parameter angle a (degrees).
void ArcPoint(const model::ArcTail& arc, double a, double& x, double& y) {
    const double minus = (a - arc.rotation) * RadiansPerDegree;
    const double plus = (a + arc.rotation) * RadiansPerDegree;
    const double difference = arc.ra - arc.rb;
    const double sum = arc.ra + arc.rb;
    x = arc.cx + (difference * std::cos(minus) + sum * std::cos(plus)) / 2;
    y = arc.cy + (sum * std::sin(plus) - difference * std::sin(minus)) / 2;
}

// With bothSlots set, the angle also replaces the pitch, so the record's own pitch is lost in the
// copy.
void FillLineSlots(ElementRecord& copy, int16_t bothSlots, double direction) {
    copy.line.direction = direction;
    if (bothSlots != 0) {
        copy.line.pitch = direction;
    }
}

// For an arc the direction slot receives the sweep, not an angle of travel as for a line.
void FillArcSlots(ElementRecord& copy, int16_t bothSlots) {
    copy.arc.direction = copy.arc.sweep;
    if (bothSlots != 0) {
        copy.arc.pitch = copy.arc.sweep;
    }
}

} // namespace

// Returns null for a record the chain must not hold, and callers have to test for it. With raw 0
// the slots are computed and lines shorter than DegenerateLength are refused; with raw set, the
// values stay untouched and even a line of zero length passes. arcTestAlways extends the test of
// the radii to raw arcs. Types other than line, arc and text are refused, so later code can take
// anything that is neither line nor arc to be text.
CToolPath::ElementPtr CToolPath::MakeCopy(const ElementRecord& record, int16_t bothSlots,
                                          int16_t raw, bool arcTestAlways) {
    auto copy = std::make_unique<ToolPathElement>(record);
    switch (record.type) {
    case ElementType::Line:
        if (raw == 0) {
            double length = 0;
            double direction = 0;
            model::VectorLengthAngle(record.line.x1, record.line.y1, record.line.x2, record.line.y2,
                                     length, direction);
            if (length < model::DegenerateLength) {
                return nullptr;
            }
            FillLineSlots(*copy, bothSlots, direction);
        }
        return copy;
    case ElementType::Arc:
        if ((arcTestAlways || raw == 0) && (record.arc.ra <= 0 || record.arc.rb <= 0)) {
            return nullptr;
        }
        if (raw == 0) {
            FillArcSlots(*copy, bothSlots);
        }
        return copy;
    case ElementType::Text:
        return copy;
    default:
        return nullptr;
    }
}

// The position must not exceed the element count. An empty shadow means that none has been made,
// so nothing is added to it.
void CToolPath::StoreAt(size_t position, ElementPtr copy, int32_t tag) {
    // Text adds no points to the extents, so storing it leaves them valid.
    if (IsLineOrArc(*copy)) {
        ResetExtents();
    }
    const auto offset = static_cast<std::ptrdiff_t>(position);
    if (!m_shadow.empty()) {
        // The snapshot has to be taken before the copy is moved into the chain below.
        m_shadow.insert(m_shadow.begin() + offset, std::make_unique<ToolPathElement>(*copy));
    }
    m_elements.insert(m_elements.begin() + offset, std::move(copy));
    m_tags.insert(m_tags.begin() + offset, tag);
}

// Refuses arcs without two positive radii even when raw, which InsertAt does not. A refused record
// is dropped silently, so compare the count if it matters.
void CToolPath::Add(const ElementRecord& record, int16_t bothSlots, int32_t tag, int16_t raw) {
    ElementPtr copy = MakeCopy(record, bothSlots, raw, true);
    if (!copy) {
        return;
    }
    // The record's own state belongs to the drawing; in the chain the same word tells the
    // write-back what to do, so it starts as unchanged.
    copy->state = ActionUnchanged;
    StoreAt(m_elements.size(), std::move(copy), tag);
}

// Unlike Add, this keeps the state the record brings, and a record brought in as unchanged is
// later skipped by the write-back. Negative indices and texts are ignored.
void CToolPath::InsertAt(int index, const ElementRecord& record, int16_t bothSlots, int32_t tag,
                         int16_t raw) {
    if (index < 0 || record.type == ElementType::Text) {
        return;
    }
    ElementPtr copy = MakeCopy(record, bothSlots, raw, false);
    if (!copy) {
        return;
    }
    // An index past the end appends: index 9 in a chain of 4 elements stores at position 4.
    const size_t position = std::min(static_cast<size_t>(index), m_elements.size());
    StoreAt(position, std::move(copy), tag);
}

// The copy is made with raw 0, so a degenerate line or a flat arc gives a null copy, which
// InsertAll passes over.
CToolPath::PendingInsert CToolPath::Pending(size_t position, const ElementRecord& record) {
    return {position, MakeCopy(record, 0, 0, false)};
}

// Merges all inserts in one pass instead of shifting the arrays for each. Positions refer to the
// chain before any insertion, and an insert goes in front of the element at its position. With
// elements A B C and inserts X at 1, Y at 1 and Z at 7, the result is A X Y B C Z.
void CToolPath::InsertAll(std::vector<PendingInsert> inserts) {
    if (inserts.empty()) {
        return;
    }
    // Stability keeps inserts for the same position in the order the caller gave them.
    std::stable_sort(
        inserts.begin(), inserts.end(),
        [](const PendingInsert& a, const PendingInsert& b) { return a.position < b.position; });
    const bool withShadow = !m_shadow.empty();
    const size_t count = m_elements.size();
    std::vector<ElementPtr> elements;
    std::vector<int32_t> tags;
    std::vector<ElementPtr> shadow;
    elements.reserve(count + inserts.size());
    tags.reserve(count + inserts.size());
    // Existing elements bring their old snapshot along, so earlier state is preserved; new ones
    // get a snapshot of themselves, made before the element is moved away.
    auto keep = [&](ElementPtr element, int32_t tag, ElementPtr shadowCopy) {
        if (withShadow) {
            shadow.push_back(shadowCopy ? std::move(shadowCopy)
                                        : std::make_unique<ToolPathElement>(*element));
        }
        elements.push_back(std::move(element));
        tags.push_back(tag);
    };
    size_t pending = 0;
    // The extra round at i == count takes the inserts that belong at or beyond the end.
    for (size_t i = 0; i <= count; ++i) {
        for (; pending < inserts.size() && (inserts[pending].position <= i || i == count);
             ++pending) {
            if (inserts[pending].copy) {
                keep(std::move(inserts[pending].copy), ChainMadeTag, ElementPtr{});
            }
        }
        if (i < count) {
            keep(std::move(m_elements[i]), m_tags[i],
                 withShadow ? std::move(m_shadow[i]) : ElementPtr{});
        }
    }
    m_elements = std::move(elements);
    m_tags = std::move(tags);
    m_shadow = std::move(shadow);
    ResetExtents();
}

// Takes a real position and does not wrap, so an index out of range changes nothing.
void CToolPath::RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    const auto offset = static_cast<std::ptrdiff_t>(index);
    m_elements.erase(m_elements.begin() + offset);
    m_tags.erase(m_tags.begin() + offset);
    if (static_cast<size_t>(index) < m_shadow.size()) {
        m_shadow.erase(m_shadow.begin() + offset);
    }
    ResetExtents();
}

void CToolPath::RemoveAll() {
    m_elements.clear();
    m_tags.clear();
    m_shadow.clear();
    ResetExtents();
    // Matching the count of the now empty chain makes ComputeExtents return at once with zero
    // extents.
    m_extentsCount = 0;
}

int CToolPath::WrapIndex(int index) const {
    const int64_t count = GetCount();
    // Catches the empty chain before the remainder below would divide by zero.
    if (count == 0) {
        return -1;
    }
    int64_t wrapped = index;
    if (wrapped < 0) {
        wrapped = count - wrapped;
    }
    return static_cast<int>(wrapped % count);
}

// Indices past the end run round to the front, so in a chain of 5 index 7 gives element 2. Null
// comes back only for an empty chain; the chain keeps ownership, and removing the element
// invalidates the pointer.
ToolPathElement* CToolPath::GetElementAt(int index) {
    const int wrapped = WrapIndex(index);
    return wrapped < 0 ? nullptr : m_elements[static_cast<size_t>(wrapped)].get();
}

const ToolPathElement* CToolPath::GetElementAt(int index) const {
    const int wrapped = WrapIndex(index);
    return wrapped < 0 ? nullptr : m_elements[static_cast<size_t>(wrapped)].get();
}

int32_t CToolPath::GetTagAt(int index) const {
    const int wrapped = WrapIndex(index);
    return wrapped < 0 ? ChainMadeTag : m_tags[static_cast<size_t>(wrapped)];
}

// Returns the first match, and several elements can share ChainMadeTag, so that tag does not
// identify one element.
int CToolPath::FindByTag(int32_t tag) const {
    const auto found = std::find(m_tags.begin(), m_tags.end(), tag);
    return found == m_tags.end() ? -1 : static_cast<int>(found - m_tags.begin());
}

// Compares the cut order stored in the copy, not the tag that holds the record number.
int CToolPath::FindByElementNumber(int32_t number) const {
    const auto found =
        std::find_if(m_elements.begin(), m_elements.end(),
                     [number](const ElementPtr& e) { return e->cutOrder == number; });
    return found == m_elements.end() ? -1 : static_cast<int>(found - m_elements.begin());
}

void CToolPath::SortByElementNumber(int16_t descending) {
    // A stable sort exchanges exactly what a bubble sort over neighbouring pairs would: equal
    // numbers keep their order.
    std::vector<size_t> order(m_elements.size());
    // Positions are sorted instead of the pointers, so each tag can follow its element. Cut orders
    // 3, 1, 2 give the position order 1, 2, 0.
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [this, descending](size_t a, size_t b) {
        const int32_t first = m_elements[a]->cutOrder;
        const int32_t second = m_elements[b]->cutOrder;
        return descending != 0 ? first > second : first < second;
    });
    std::vector<ElementPtr> elements;
    std::vector<int32_t> tags;
    elements.reserve(order.size());
    tags.reserve(order.size());
    for (size_t from : order) {
        elements.push_back(std::move(m_elements[from]));
        tags.push_back(m_tags[from]);
    }
    m_elements = std::move(elements);
    m_tags = std::move(tags);
}

// Does not wrap: an index out of range gives (0, 0), as does a text, so that result alone does not
// prove a point exists.
void CToolPath::GetStartPointAt(int index, double& x, double& y) const {
    x = 0;
    y = 0;
    if (index >= 0 && index < GetCount()) {
        GetStartPoint(*m_elements[static_cast<size_t>(index)], x, y);
    }
}

void CToolPath::GetEndPointAt(int index, double& x, double& y) const {
    x = 0;
    y = 0;
    if (index >= 0 && index < GetCount()) {
        GetEndPoint(*m_elements[static_cast<size_t>(index)], x, y);
    }
}

void CToolPath::GetMidPointAt(int index, double& x, double& y) const {
    x = 0;
    y = 0;
    if (index >= 0 && index < GetCount()) {
        GetMidPoint(*m_elements[static_cast<size_t>(index)], x, y);
    }
}

// Compares x and y separately, so with tolerance 1 a gap of 0.9 in both directions passes although
// the distance is about 1.27. A tolerance of 0 selects the chain's own.
int CToolPath::IsClosed(int16_t allJoints, double tolerance) const {
    if (tolerance == 0) {
        tolerance = m_tolerance;
    }
    const int count = GetCount();
    if (count == 0) {
        return 0;
    }
    // A single line is never closed; a single arc is closed when it sweeps a full turn in either
    // direction.
    if (count == 1) {
        const ToolPathElement& only = *m_elements.front();
        return only.type == ElementType::Arc &&
               std::fabs(std::fabs(only.arc.sweep) - 360.0) < FullCircleSlack;
    }
    double endX = 0;
    double endY = 0;
    double startX = 0;
    double startY = 0;
    // Only the outer ends are compared here; gaps between inner elements go unnoticed.
    if (allJoints == 0) {
        GetStartPoint(*m_elements.front(), startX, startY);
        GetEndPoint(*m_elements.back(), endX, endY);
        return std::fabs(startX - endX) < tolerance && std::fabs(startY - endY) < tolerance;
    }
    for (int i = 0; i < count; ++i) {
        GetEndPoint(*m_elements[static_cast<size_t>(i)], endX, endY);
        // The remainder pairs the last element with the first, so the closing joint is tested as
        // well.
        GetStartPoint(*m_elements[static_cast<size_t>((i + 1) % count)], startX, startY);
        if (std::fabs(endX - startX) > tolerance || std::fabs(endY - startY) > tolerance) {
            return 0;
        }
    }
    return 1;
}

void CToolPath::ComputeExtents(int16_t changedOnly) {
    // Four zeros stand for extents that have not been computed.
    const bool computed = m_minX != 0 || m_minY != 0 || m_maxX != 0 || m_maxY != 0;
    if (computed || m_extentsCount == GetCount()) {
        return;
    }
    double minX = ExtentsStart;
    double minY = ExtentsStart;
    double maxX = -ExtentsStart;
    double maxY = -ExtentsStart;
    auto take = [&](double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    for (const ElementPtr& element : m_elements) {
        // Changed means due to be written back as a replacement or a new element, so removals do
        // not count.
        const bool changed = element->state != ActionUnchanged && element->state != ActionRemoved;
        if (changedOnly != 0 && !changed) {
            continue;
        }
        double x = 0;
        double y = 0;
        if (element->type == ElementType::Line) {
            take(element->line.x1, element->line.y1);
            take(element->line.x2, element->line.y2);
        } else if (element->type == ElementType::Arc) {
            // The step puts 36 samples below 1, and the end is added separately. On a full circle
            // they lie about 10 degrees apart, so with radius 100 an extreme can be missed by up
            // to about 0.38.
            for (double t = 0; t < 1.0; t += ExtentsStep) {
                PointAt(*element, t, x, y);
                take(x, y);
            }
            PointAt(*element, 1.0, x, y);
            take(x, y);
        }
    }
    m_minX = minX;
    m_minY = minY;
    m_maxX = maxX;
    m_maxY = maxY;
    m_extentsCount = GetCount();
}

// Also moves the chain: its lower left corner goes to the origin, while the values returned are
// those from before the move. With x running from 10 to 30 the caller gets 10 and 30, and the
// elements shift by -10.
void CToolPath::GetExtents(double& minX, double& minY, double& maxX, double& maxY,
                           int16_t changedOnly) {
    // Clearing both the values and the count forces a new computation, since the cached result may
    // have used another changedOnly.
    ResetExtents();
    m_extentsCount = 0;
    ComputeExtents(changedOnly);
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
    // Without any point the extents keep their start values; moving by them would throw the
    // copies far off, so they stay where they are.
    if (m_minX <= m_maxX && m_minY <= m_maxY) {
        Translate(-m_minX, -m_minY);
    }
}

// Makes deep copies, so later edits to the elements do not reach the shadow. Any earlier shadow is
// discarded.
void CToolPath::MakeShadowCopy() {
    m_shadow.clear();
    m_shadow.reserve(m_elements.size());
    for (const ElementPtr& element : m_elements) {
        m_shadow.push_back(std::make_unique<ToolPathElement>(*element));
    }
}

const ToolPathElement* CToolPath::GetShadowAt(int index) const {
    if (index < 0 || index >= GetShadowCount()) {
        return nullptr;
    }
    return m_shadow[static_cast<size_t>(index)].get();
}

// Stops at the first element from the end with line type 0, so marked elements further in remain:
// types 0, 2, 0, 2, 2 leave 0, 2, 0.
void CToolPath::TrimMarkedTail() {
    while (!m_elements.empty() && m_elements.back()->lineType != 0) {
        RemoveAt(GetCount() - 1);
    }
}

void CToolPath::Translate(double dx, double dy) {
    for (const ElementPtr& element : m_elements) {
        if (IsLineOrArc(*element)) {
            TranslateElement(*element, dx, dy);
        } else {
            element->text.x += dx;
            element->text.y += dy;
        }
    }
}

void CToolPath::ResetExtents() {
    m_minX = 0;
    m_minY = 0;
    m_maxX = 0;
    m_maxY = 0;
}

void CToolPath::GetStartPoint(const ElementRecord& record, double& x, double& y) {
    x = 0;
    y = 0;
    if (record.type == ElementType::Line) {
        x = record.line.x1;
        y = record.line.y1;
    } else if (record.type == ElementType::Arc) {
        ArcPoint(record.arc, record.arc.start, x, y);
    }
}

void CToolPath::GetEndPoint(const ElementRecord& record, double& x, double& y) {
    x = 0;
    y = 0;
    if (record.type == ElementType::Line) {
        x = record.line.x2;
        y = record.line.y2;
    } else if (record.type == ElementType::Arc) {
        ArcPoint(record.arc, record.arc.start + record.arc.sweep, x, y);
    }
}

// The point is zeroed first because PointAt leaves it untouched for a text, but GetStartPoint and
// GetEndPoint already do the same; here PointAt alone supplies the value for lines and arcs.
void CToolPath::GetMidPoint(const ElementRecord& record, double& x, double& y) {
    PointAt(record, 0.5, x, y);
}

// Runs from the start at t 0 to the end at t 1. An arc from 0 with sweep 90 is at parameter angle
// 45 for t 0.5; other types leave x and y unchanged.
void CToolPath::PointAt(const ElementRecord& record, double t, double& x, double& y) {
    if (record.type == ElementType::Line) {
        x = record.line.x1 + t * (record.line.x2 - record.line.x1);
        y = record.line.y1 + t * (record.line.y2 - record.line.y1);
    } else if (record.type == ElementType::Arc) {
        ArcPoint(record.arc, record.arc.start + t * record.arc.sweep, x, y);
    }
}

void CToolPath::TranslateElement(ElementRecord& record, double dx, double dy) {
    if (record.type == ElementType::Line) {
        record.line.x1 += dx;
        record.line.y1 += dy;
        record.line.x2 += dx;
        record.line.y2 += dy;
    } else if (record.type == ElementType::Arc) {
        // Radii and angles are relative to the centre, so moving the centre moves the whole arc.
        record.arc.cx += dx;
        record.arc.cy += dy;
    }
}

void CToolPath::TurnArcIntoLine(ElementRecord& record) {
    if (record.type != ElementType::Arc) {
        return;
    }
    double startX = 0;
    double startY = 0;
    double endX = 0;
    double endY = 0;
    // Needs the record while it is still an arc, so it comes before the type changes.
    model::ArcEndPoints(record, startX, startY, endX, endY);
    // Copied before record.line is written, so the values below do not depend on how the record
    // stores its two forms. Pitch, depth and speeds carry over to the chord.
    const model::ArcTail arc = record.arc;
    record.type = ElementType::Line;
    record.line = model::LineTail{startX, startY,    endX,         endY,           arc.pitch,
                                  0,      arc.depth, arc.cutSpeed, arc.plungeSpeed};
}

void CToolPath::ReverseElement(ElementRecord& record) {
    if (record.type == ElementType::Line) {
        std::swap(record.line.x1, record.line.x2);
        std::swap(record.line.y1, record.line.y2);
    } else if (record.type == ElementType::Arc) {
        // The start must take in the old sweep before the sign flips. Start 30 with sweep 60
        // becomes start 90 with sweep -60, the same curve run backwards.
        record.arc.start += record.arc.sweep;
        record.arc.sweep = -record.arc.sweep;
    }
}

} // namespace cam
