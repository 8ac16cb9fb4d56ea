/*
 * Searches an element list upward from a start index for the first element with a characteristic
 * point inside the display window, and hands back its index and that point in drawing units. Both
 * public functions run the same loop, Search, with a different probe for the single element.
 * PointSearch holds the window and filters elements by pen, visibility, layer and type before the
 * probe sees them. Points are tested either on the cached 16-bit logical coordinates or on the
 * record's own values, chosen per element. Begin must succeed before the loop, and Takes must
 * accept an element before its probe runs.
 */
#include "engine/display/element_point_search.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "engine/display/display_layer.h"
#include "engine/display/element_walk.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list_context.h"
#include "engine/model/geometry_kernel.h"

namespace display {

namespace {

// A point in drawing units, as opposed to the 16-bit logical pairs of the display cache.
struct WorldPoint {
    double x = 0;
    double y = 0;
};

// The state of one search: the window in logical units and in drawing units, the path, and the
// element under test.
class PointSearch {
public:
    // The view and the layer table are held by reference, so the object must stay within one
    // search, during which neither may be replaced.
    explicit PointSearch(const model::DrawRequest& request)
        : m_layerMask(request.layerMask), m_view(CurrentView()),
          m_table(model::GlobalDrawingState().document.layerDisplay) {}

    bool Begin(int32_t start) {
        if (!model::ActiveElementListContext().ElementListReady() || start < 0) {
            return false;
        }
        m_logical = WalkLogicalWindowOf(m_view, true);
        m_highZoom = UsesDirectMapping(m_view);
        // A logical window without width or height can hold no integer test, so the search stops
        // there. With direct mapping only the world tests are used, and its size does not matter.
        return m_highZoom || (m_logical.width != 0 && m_logical.height != 0);
    }

    // Step markers, hidden and deleted elements and those of other layers are passed over.
    bool Takes(const model::StoredElementRecord& stored) {
        if (stored.Pen() == 0) {
            return false;
        }
        // Kept for IntegerPath, which the probe asks about this same element; probing without this
        // call would use the previous element's code.
        m_visibility = stored.VisibilityCode();
        if (m_visibility == 2 || (stored.State() & model::StateDeletedBit) != 0) {
            return false;
        }
        const uint16_t layer = stored.Layer();
        // The flag byte is sign-extended to 16 bits, so a set top bit also sets bits 8 to 15: 0x80
        // becomes 0xFF80 and matches request masks in the upper byte, while 0x01 stays 0x0001. A
        // layer number outside the table gets no flags and is never taken.
        const auto flags = static_cast<uint16_t>(static_cast<int16_t>(
            static_cast<int8_t>(layer < model::LayerCount ? m_table.layerFlags[layer] : 0)));
        if ((m_layerMask & flags) == 0) {
            return false;
        }
        // Auxiliary elements skip the pen table; their line type alone decides whether they are
        // shown.
        if (stored.Type() == model::ElementType::Auxiliary) {
            return stored.LineType() != model::HiddenAuxiliary;
        }
        return m_table.IsPenShown(stored.Pen());
    }

    // The cached coordinates are used only for visibility code 0 and without direct mapping; other
    // elements are tested in drawing units.
    bool IntegerPath() const { return !m_highZoom && m_visibility == 0; }

    // The point is passed as a segment of no length, so the segment classifier also serves for
    // points. Its result 2 means outside the window.
    bool LogicalInside(int16_t x, int16_t y) const {
        return model::ClassifySegment16({x, y, x, y}, m_logical.Window()) != 2;
    }
    bool LogicalTouches(const model::LineDisplayCache& cache) const {
        return model::ClassifySegment16({cache.x1, cache.y1, cache.x2, cache.y2},
                                        m_logical.Window()) != 2;
    }
    // The same device in drawing units: a line record whose two ends are the point.
    bool WorldInside(double x, double y) const {
        model::ElementRecord point;
        point.line.x1 = x;
        point.line.y1 = y;
        point.line.x2 = x;
        point.line.y2 = y;
        return model::ClassifyLineInWindow(World(), point) != 2;
    }
    model::WindowRect World() const {
        return {m_view.windowX0, m_view.windowY0, m_view.windowX1, m_view.windowY1};
    }
    const LogicalWindow16& Logical() const { return m_logical; }

private:
    uint16_t m_layerMask;
    const ViewTransform& m_view;
    const model::LayerDisplayTable& m_table;
    LogicalWindow16 m_logical;
    bool m_highZoom = false;
    int16_t m_visibility = 0;
};

// The first of the points that lies in the window: logical points on the integer path, the
// record's own points on the world path; the answer is always the record's point.
template <size_t N>
std::optional<WorldPoint> FirstInside(const PointSearch& search,
                                      const std::array<std::pair<int16_t, int16_t>, N>& logical,
                                      const std::array<WorldPoint, N>& world) {
    // Entry i of both arrays must be the same point, since the test may use one and the answer
    // comes from the other. The order sets the priority: with both ends of a line in the window,
    // the first end is returned.
    for (size_t i = 0; i < N; ++i) {
        const bool inside = search.IntegerPath()
                                ? search.LogicalInside(logical[i].first, logical[i].second)
                                : search.WorldInside(world[i].x, world[i].y);
        if (inside) {
            return world[i];
        }
    }
    return std::nullopt;
}

std::optional<WorldPoint> LinePoint(const PointSearch& search,
                                    const model::StoredElementRecord& stored,
                                    const model::ElementRecord& record) {
    const model::LineDisplayCache cache = stored.LineCache();
    // Rejects lines that miss the window before their ends are tried. A line that crosses the
    // window with both ends outside passes here, yet still yields no point.
    const bool touches = search.IntegerPath()
                             ? search.LogicalTouches(cache)
                             : model::ClassifyLineInWindow(search.World(), record) != 2;
    if (!touches) {
        return std::nullopt;
    }
    const model::LineTail& l = record.line;
    return FirstInside<2>(search, {{{cache.x1, cache.y1}, {cache.x2, cache.y2}}},
                          {{{l.x1, l.y1}, {l.x2, l.y2}}});
}

// An arc's point from its display cache with the sine table: angles in hundredths of a degree.
std::pair<int16_t, int16_t> CachedArcPoint(const model::ArcDisplayCache& cache, int32_t angle) {
    // Half of (ra - rb)cos(a - r) + (ra + rb)cos(a + r) equals ra cos a cos r - rb sin a sin r,
    // the x of a rotated ellipse; y follows likewise with sines. The shift by 15 does the halving
    // and removes the table's scale of 16384. For ra = rb = 100 with both angles 0, 200 * 16384 >>
    // 15 gives 100. The products are 64-bit so that they cannot overflow.
    const int64_t difference = cache.ra - cache.rb;
    const int64_t sum = cache.ra + cache.rb;
    const int32_t rotation = cache.rotation;
    const int64_t x =
        cache.cx +
        ((difference * model::IntCos(angle - rotation) + sum * model::IntCos(angle + rotation)) >>
         15);
    const int64_t y =
        cache.cy +
        ((sum * model::IntSin(angle + rotation) - difference * model::IntSin(angle - rotation)) >>
         15);
    return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

std::optional<WorldPoint> ArcPoint(const PointSearch& search,
                                   const model::StoredElementRecord& stored,
                                   const model::ElementRecord& record, int16_t mode) {
    // Arcs answer only to these two modes; other modes still find the points of lines, texts and
    // bitmaps.
    if (mode != PointSearchEnds && mode != PointSearchCentres) {
        return std::nullopt;
    }
    const model::ArcDisplayCache cache = stored.ArcCache();
    if (search.IntegerPath()) {
        // A square with the larger radius around the centre encloses the ellipse at any rotation,
        // so nothing visible is rejected. With centre 100 and radius 20, a window starting at 130
        // is missed, as 120 is below it. The sweep is ignored, so the ends still need their own
        // test.
        const int r = std::max(cache.ra, cache.rb);
        const LogicalWindow16& w = search.Logical();
        if (cache.cx + r < w.x0 || cache.cx - r > w.x1 || cache.cy + r < w.y0 ||
            cache.cy - r > w.y1) {
            return std::nullopt;
        }
    } else if (model::ClassifyElementInWindow(record, search.World()) == 2) {
        return std::nullopt;
    }
    const model::ArcTail& arc = record.arc;
    if (mode == PointSearchCentres) {
        return FirstInside<1>(search, {{{cache.cx, cache.cy}}}, {{{arc.cx, arc.cy}}});
    }
    // The exact ends are computed on both paths, since they are the answer even when the cached
    // ends decide the test. The cache counts angles in hundredths of a degree, the record does
    // not, so the two sets must not be mixed.
    WorldPoint start;
    WorldPoint end;
    model::ArcPointAt(arc, arc.start, start.x, start.y);
    model::ArcPointAt(arc, arc.start + arc.sweep, end.x, end.y);
    return FirstInside<2>(
        search,
        {{CachedArcPoint(cache, cache.start), CachedArcPoint(cache, cache.start + cache.sweep)}},
        {{start, end}});
}

// A text counts by its single stored position: one whose letters reach into the window from a
// position outside gives nothing.
std::optional<WorldPoint> TextPoint(const PointSearch& search,
                                    const model::StoredElementRecord& stored,
                                    const model::ElementRecord& record) {
    const model::TextDisplayCache cache = stored.TextCache();
    return FirstInside<1>(search, {{{cache.x, cache.y}}}, {{{record.text.x, record.text.y}}});
}

std::optional<WorldPoint> BitmapPoint(const PointSearch& search,
                                      const model::StoredElementRecord& stored,
                                      const model::ElementRecord& record) {
    const model::LineDisplayCache c = stored.LineCache();
    const model::BitmapTail& b = record.bitmap;
    // Two opposite corners are stored and the other two are combined from them, going round the
    // rectangle from the first corner. Both lists must keep the same order.
    return FirstInside<4>(search, {{{c.x1, c.y1}, {c.x2, c.y1}, {c.x2, c.y2}, {c.x1, c.y2}}},
                          {{{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}}});
}

std::optional<WorldPoint> CharacteristicPoint(const PointSearch& search,
                                              const model::StoredElementRecord& stored,
                                              int16_t mode) {
    const model::ElementType type = stored.Type();
    // Only arcs have a centre, so other types are turned away before their record is read.
    if (mode == PointSearchCentres && type != model::ElementType::Arc) {
        return std::nullopt;
    }
    model::ElementRecord record;
    stored.ReadRecord(record);
    switch (type) {
    case model::ElementType::Auxiliary:
    case model::ElementType::Line:
        return LinePoint(search, stored, record);
    case model::ElementType::Arc:
        return ArcPoint(search, stored, record, mode);
    case model::ElementType::Text:
        return TextPoint(search, stored, record);
    case model::ElementType::Bitmap:
        return BitmapPoint(search, stored, record);
    default:
        return std::nullopt;
    }
}

// Accepts only auxiliary lines whose two ends coincide, which serve as points; those with a
// visible length are passed over.
std::optional<WorldPoint> AuxiliaryPoint(const PointSearch& search,
                                         const model::StoredElementRecord& stored) {
    if (stored.Type() != model::ElementType::Auxiliary) {
        return std::nullopt;
    }
    model::ElementRecord record;
    stored.ReadRecord(record);
    const model::LineTail& l = record.line;
    if (search.IntegerPath()) {
        const model::LineDisplayCache cache = stored.LineCache();
        // Here the ends are compared as cached 16-bit values, so ends that fall on the same
        // logical unit count as one point. The world path below requires the record's ends to be
        // exactly equal.
        if (!search.LogicalTouches(cache) || cache.x1 != cache.x2 || cache.y1 != cache.y2) {
            return std::nullopt;
        }
        if (!search.LogicalInside(cache.x1, cache.y1)) {
            return std::nullopt;
        }
    } else if (model::ClassifyLineInWindow(search.World(), record) == 2 || l.x1 != l.x2 ||
               l.y1 != l.y2 || !search.WorldInside(l.x1, l.y1)) {
        return std::nullopt;
    }
    return WorldPoint{l.x1, l.y1};
}

// Leaves x and y untouched unless an element is found. A start at or beyond the record count gives
// -1, as does a negative one. To find the next match, call again with the returned index plus one.
template <class Probe>
int32_t Search(const model::ElementList& list, double& x, double& y, int32_t start,
               const model::DrawRequest& request, Probe&& probe) {
    PointSearch search(request);
    if (!search.Begin(start)) {
        return -1;
    }
    const model::CElementIterator iterator(list);
    for (int32_t i = start; i < list.recordCount; ++i) {
        const model::StoredElementRecord stored = iterator.GetRecord(i);
        // The filter comes before the probe both to save reading the record and to set the
        // visibility code the probe depends on.
        if (!search.Takes(stored)) {
            continue;
        }
        if (const std::optional<WorldPoint> point = probe(search, stored)) {
            x = point->x;
            y = point->y;
            return i;
        }
    }
    return -1;
}

} // namespace

int32_t FindElementPointInWindow(const model::ElementList& list, double& x, double& y,
                                 int32_t start, const model::DrawRequest& request, int16_t mode) {
    // The mode is bound into the probe, so the shared loop needs to know nothing about modes.
    return Search(list, x, y, start, request,
                  [mode](const PointSearch& search, const model::StoredElementRecord& stored) {
                      return CharacteristicPoint(search, stored, mode);
                  });
}

int32_t FindAuxiliaryPointInWindow(const model::ElementList& list, double& x, double& y,
                                   int32_t start, const model::DrawRequest& request) {
    return Search(list, x, y, start, request, AuxiliaryPoint);
}

} // namespace display
