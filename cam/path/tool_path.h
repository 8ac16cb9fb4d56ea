#pragma once
// The one container for a cut path: an ordered chain of private copies of element records, each
// with a tag naming the drawing element it was copied from (-1 for an element the chain made
// itself). Commands copy the elements they work on into a chain, reshape, reorder or renumber the
// copies there and write back the copies whose state word marks a change.
//
// Inside a chain the state word of a copy is an action code for the write-back: 0 unchanged, 1
// changed or inserted, 2 dropped by the offset, 3 removed. The elements and the tags always have
// the same count, and so has the shadow list while it is in use.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/element_record.h"

namespace cam {

// One element of a chain: a full copy of a line, arc or text record. A line keeps its direction
// in `line.direction` (the direction slot) and, with the both-slots option, in `line.pitch` (the
// pitch slot); an arc keeps copies of its sweep in `arc.pitch` (first saved sweep) and
// `arc.direction` (second saved sweep).
using ToolPathElement = model::ElementRecord;

// Action codes kept in the state word of a chain's copies.
enum ToolPathAction : uint16_t {
    ActionUnchanged = 0,
    ActionChanged = 1,
    ActionDropped = 2,
    ActionRemoved = 3,
};

// Tag of an element that the chain made itself.
constexpr int32_t ChainMadeTag = -1;
// Tolerance of a new chain, used by IsClosed when none is given.
constexpr double DefaultChainTolerance = 0.001;

class CToolPath {
public:
    CToolPath() = default;
    CToolPath(const CToolPath&) = delete;
    CToolPath& operator=(const CToolPath&) = delete;

    int GetCount() const { return static_cast<int>(m_elements.size()); }

    // Appends a copy with state word 0. Lines shorter than 1e-7 (raw off) and arcs with a radius
    // not above 0 store nothing, and neither does any type but line, arc and text; the tag goes
    // with the copy. Without the raw option the direction slots are filled.
    void Add(const model::ElementRecord& record, int16_t bothSlots, int32_t tag, int16_t raw);
    // Inserts a copy at index, keeping the record's state word; texts are not inserted, and an
    // index beyond the end appends. The radius test of arcs runs only with the raw option off.
    void InsertAt(int index, const model::ElementRecord& record, int16_t bothSlots, int32_t tag,
                  int16_t raw);
    // Removes copy index (and its shadow copy and tag); an index outside the chain does nothing.
    void RemoveAt(int index);
    void RemoveAll();

    // Wrap-around access: a negative index i stands for count - i, and the count is taken off
    // until the index lies in the chain, so GetElementAt(count) is element 0 and -1 is element
    // 1 of a longer chain. Null (tag -1) for an empty chain.
    ToolPathElement* GetElementAt(int index);
    const ToolPathElement* GetElementAt(int index) const;
    int32_t GetTagAt(int index) const;

    // The first index whose tag, or whose cut-order number, equals the value; -1 when none.
    int FindByTag(int32_t tag) const;
    int FindByElementNumber(int32_t number) const;
    // Orders the copies and their tags by cut-order number, keeping the order of equal numbers.
    void SortByElementNumber(int16_t descending);

    // Points of element index; (0, 0) for an index outside the chain.
    void GetStartPointAt(int index, double& x, double& y) const;
    void GetEndPointAt(int index, double& x, double& y) const;
    void GetMidPointAt(int index, double& x, double& y) const;

    // 1 when the chain closes: a single full circle; with allJoints off the first start meets
    // the last end (strictly within the tolerance), with it on every end meets the next start.
    // A tolerance of 0 means the chain's own.
    int IsClosed(int16_t allJoints, double tolerance) const;

    // Fills the cached extents when they are not computed yet; with changedOnly only copies
    // whose state word is 1 or 2 count.
    void ComputeExtents(int16_t changedOnly);
    // Computes the extents afresh, returns them and moves every copy so that the lower left
    // corner becomes the origin. Nothing moves when no copy gave a point.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY, int16_t changedOnly);

    // Fresh copies of the current elements in the shadow list, which then follows every add,
    // insert and remove at the same index.
    void MakeShadowCopy();
    int GetShadowCount() const { return static_cast<int>(m_shadow.size()); }
    // Null for an index outside the shadow list.
    const ToolPathElement* GetShadowAt(int index) const;

    // Removes elements from the end while the last one's line type is not 0.
    void TrimMarkedTail();
    // Moves lines (both ends), arcs (the centre) and texts (the reference point).
    void Translate(double dx, double dy);

    double Tolerance() const { return m_tolerance; }
    void SetTolerance(double tolerance) { m_tolerance = tolerance; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // Geometry of single records: a line's ends, an arc's points at its start angle, at start +
    // sweep and at start + sweep / 2. Start and end give (0, 0) for other types; the middle and
    // PointAt leave the outputs as they are.
    static void GetStartPoint(const model::ElementRecord& record, double& x, double& y);
    static void GetEndPoint(const model::ElementRecord& record, double& x, double& y);
    static void GetMidPoint(const model::ElementRecord& record, double& x, double& y);
    // The point at fraction t of a line or of an arc's sweep.
    static void PointAt(const model::ElementRecord& record, double t, double& x, double& y);
    // Moves a line (both ends) or an arc (its centre).
    static void TranslateElement(model::ElementRecord& record, double dx, double dy);
    // Runs a line or an arc the other way.
    static void ReverseElement(model::ElementRecord& record);
    // A pen-up move is always a line: an arc becomes the line from its start to its end, with its
    // pitch, depth and speeds.
    static void TurnArcIntoLine(model::ElementRecord& record);

    // Moves a line or an arc parallel to itself by the signed distance, a positive one to the right
    // of its direction of travel. A line takes its direction from its ends with useComputed, else
    // from its pitch slot; an arc grows or shrinks by the sign of its sweep (useComputed) or of
    // its first saved sweep.
    static void OffsetElement(model::ElementRecord& record, double distance, int16_t useComputed);
    // Lengthen a line or an arc at its start or its end; a negative length shortens. An arc's
    // sweep never passes a full circle.
    static void ExtendStart(model::ElementRecord& record, double length);
    static void ExtendEnd(model::ElementRecord& record, double length);

    // Makes the chain one continuous machining path: connecting lines close the gaps between
    // cutting elements, connecting runs that lead away and back are removed, and the path is
    // renumbered (cut order from 0, cut sequence from 1 over the cutting elements). Without
    // keepStates the state words are reset first (1 for elements the chain made, else 0).
    // Returns the element count.
    int CloseGaps(int16_t keepStates);
    // Offsets a chain of lines and arcs by the distance to one side (1 left, else right): the
    // offset elements are joined at their intersections, elements the offset turns round are
    // dropped (state 2), and corner arcs (state 1, tag -1) bridge joints that no longer meet.
    // Lines need their direction slot (adds with the raw option off).
    void OffsetPath(double distance, int side);

private:
    using ElementPtr = std::unique_ptr<ToolPathElement>;

    // An element the chain made, to insert before the element now at `position`; its copy is
    // null when InsertAt would not store the record.
    struct PendingInsert {
        size_t position = 0;
        std::unique_ptr<ToolPathElement> copy;
    };
    // Two live elements that follow each other in a chain walk.
    struct LivePair {
        size_t first = 0;
        size_t second = 0;
    };

    // The copy that Add or InsertAt stores, or null when the record is not stored.
    static ElementPtr MakeCopy(const model::ElementRecord& record, int16_t bothSlots, int16_t raw,
                               bool arcTestAlways);
    // Stores the copy and its tag at position, with a shadow copy while the shadow is in use.
    void StoreAt(size_t position, ElementPtr copy, int32_t tag);
    // Index into the chain after the wrap-around, or -1 for an empty chain.
    int WrapIndex(int index) const;
    void ResetExtents();
    // An element for InsertAll, copied as InsertAt copies it (raw option off), tagged -1.
    static PendingInsert Pending(size_t position, const model::ElementRecord& record);
    // Inserts every pending element in one pass over the chain, so that many inserts into a long
    // chain stay linear.
    void InsertAll(std::vector<PendingInsert> inserts);

    // Steps of CloseGaps: the predecessor of `next` after their gap is closed.
    size_t ClosePair(size_t previous, size_t next, std::vector<PendingInsert>& inserts);
    size_t CloseOtherGap(size_t previous, size_t next, std::vector<PendingInsert>& inserts);
    bool IsRemoved(size_t index) const;
    void RemoveRange(size_t first, size_t last);
    void RemoveConnectingEnds();
    void Renumber();

    // Steps of OffsetPath. The consecutive live (state 0) elements, wrapping round when closed.
    std::vector<LivePair> LivePairs(bool closed) const;
    void JoinLiveElements(bool closed);
    // Drops the elements the join turned round; the number dropped.
    int DropTurnedElements();
    void InsertCornerArcs(double distance, bool closed);

    std::string m_name;
    std::vector<ElementPtr> m_elements;
    std::vector<int32_t> m_tags;
    double m_tolerance = DefaultChainTolerance;
    double m_minX = 0;
    double m_minY = 0;
    double m_maxX = 0;
    double m_maxY = 0;
    int32_t m_extentsCount = 0;
    std::vector<ElementPtr> m_shadow;
};

} // namespace cam
