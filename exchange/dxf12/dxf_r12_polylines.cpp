// Polylines become chains of line and arc elements, since the drawing has no polyline element.
// A segment with a bulge becomes the arc through its two ends and the arc's middle point.
//
// LWPOLYLINE carries its vertices in one entity; POLYLINE gives a header, then one VERTEX entity
// per vertex, then SEQEND, so one handler serves all three and keeps the chain between them.

#include <string_view>
#include <vector>

#include "engine/model/geometry_kernel.h"
#include "exchange/dxf12/dxf_entity_handler.h"

namespace exchange {
namespace {

// Bit 0 of a polyline's flags closes it.

// The segment from `from` to `to`: an arc when the bulge (tangent of a quarter of the arc's
// included angle, positive counter-clockwise) forms one, else a line.
model::ElementRecord BulgeSegment(const DxfEntityState& state, DxfPoint from, DxfPoint to,
                                  double bulge) {
    if (bulge == 0) {
        return state.NewLine(from, to);
    }
    // The arc's middle point lies off the chord's middle by the sagitta, bulge times half the
    // chord, to the right of the chord for a positive bulge. Taken from the chord itself, without
    // its angle, so that far-away points keep their digits.
    double dx = to.x - from.x;
    double dy = to.y - from.y;
    model::ThreePointArcRecord three;
    three.x1 = from.x;
    three.y1 = from.y;
    three.x2 = from.x + (dx + bulge * dy) / 2;
    three.y2 = from.y + (dy - bulge * dx) / 2;
    three.x3 = to.x;
    three.y3 = to.y;
    three.arc = state.NewRecord(model::ElementType::Arc);
    if (model::CircleFrom3Points(three) != 0) {
        return state.NewLine(from, to);
    }
    return three.arc;
}

// LWPOLYLINE: declared vertex count (90), flags (70), vertices (10, 20) each followed by the bulge
// of the segment it starts (42). The segments are made at the entity's end so that the last
// vertex's bulge still shapes the closing segment.
class LightPolylineHandler : public DxfEntityHandler {
public:
    void Begin(DxfEntityState&) override {
        m_declared = 0;
        m_flags = 0;
        m_vertices.clear();
        m_bulges.clear();
        m_pendingX = 0;
    }
    void Group(DxfEntityState& state, const DxfGroup& group) override {
        switch (group.code) {
        case 90:
            m_declared = group.integer;
            break;
        case 70:
            m_flags = group.integer;
            break;
        case 10:
            m_pendingX = group.real;
            break;
        case 20:
            if (m_declared <= 0 || static_cast<int64_t>(m_vertices.size()) < m_declared) {
                m_vertices.push_back(state.FromFile(m_pendingX, group.real));
                m_bulges.push_back(0);
            }
            break;
        case 42:
            if (!m_bulges.empty()) {
                m_bulges.back() = group.real;
            }
            break;
        default:
            break;
        }
    }
    bool End(DxfEntityState& state) override {
        size_t count = m_vertices.size();
        for (size_t i = 1; i < count; ++i) {
            model::ElementRecord record =
                BulgeSegment(state, m_vertices[i - 1], m_vertices[i], m_bulges[i - 1]);
            if (!state.Emit(record)) {
                return false;
            }
        }
        if (count > 1 && (m_flags & ClosedFlag) != 0) {
            model::ElementRecord record =
                BulgeSegment(state, m_vertices[count - 1], m_vertices[0], m_bulges[count - 1]);
            if (!state.Emit(record)) {
                return false;
            }
        }
        return state.Separate();
    }

private:
    int64_t m_declared = 0; // no limit until group 90 gives a positive count
    int64_t m_flags = 0;
    double m_pendingX = 0;
    std::vector<DxfPoint> m_vertices;
    std::vector<double> m_bulges;
};

// POLYLINE, VERTEX and SEQEND: the chain runs from the POLYLINE (or a lone VERTEX) to SEQEND.
class PolylineChainHandler : public DxfEntityHandler {
public:
    void Begin(DxfEntityState& state) override {
        std::string_view name = state.Context().group.text;
        m_entity = name == "POLYLINE" ? Entity::Header
                   : name == "VERTEX" ? Entity::Vertex
                                      : Entity::End;
        m_x = 0;
        m_y = 0;
        m_bulge = 0;
        if (m_entity == Entity::Header) {
            m_chaining = true;
            m_pointMode = false;
            m_hasPrevious = false;
            m_flags = 0;
        }
    }
    void Group(DxfEntityState& state, const DxfGroup& group) override {
        switch (group.code) {
        case 10:
            m_x = group.real;
            break;
        case 20:
            m_y = group.real;
            break;
        case 42:
            m_bulge = group.real;
            break;
        case 70:
            if (m_entity == Entity::Header) {
                m_flags = group.integer;
            } else if (m_entity == Entity::Vertex && state.Options().pointVertices) {
                // Vertices with flags make the rest of the polyline a set of points.
                m_pointMode = true;
            }
            break;
        default:
            break;
        }
    }
    bool End(DxfEntityState& state) override {
        switch (m_entity) {
        case Entity::Header:
            // A header point other than the origin is the chain's first vertex.
            if (m_x != 0 || m_y != 0) {
                StartChain(state.FromFile(m_x, m_y));
            }
            return true;
        case Entity::Vertex:
            return EndVertex(state);
        case Entity::End:
            return EndChain(state);
        }
        return true;
    }

private:
    enum class Entity { Header, Vertex, End };

    void StartChain(DxfPoint point) {
        m_chaining = true;
        m_hasPrevious = true;
        m_first = point;
        m_previous = point;
        m_previousBulge = m_bulge;
    }
    bool EndVertex(DxfEntityState& state) {
        DxfPoint point = state.FromFile(m_x, m_y);
        if (m_pointMode) {
            model::ElementRecord record = state.NewLine(point, point);
            record.type = model::ElementType::Auxiliary;
            m_emitted = true;
            m_previous = point;
            m_previousBulge = m_bulge;
            return state.Emit(record);
        }
        if (!m_chaining || !m_hasPrevious) {
            StartChain(point);
            return true;
        }
        bool emitted = EmitSegment(state, point);
        m_previous = point;
        m_previousBulge = m_bulge;
        return emitted;
    }
    bool EmitSegment(DxfEntityState& state, DxfPoint to) {
        model::ElementRecord record = BulgeSegment(state, m_previous, to, m_previousBulge);
        m_emitted = true;
        return state.Emit(record);
    }
    bool EndChain(DxfEntityState& state) {
        // A SEQEND after the attributes of an INSERT finds no chain and closes nothing.
        bool closing = m_chaining && !m_pointMode && m_hasPrevious && (m_flags & ClosedFlag) != 0;
        m_chaining = false;
        m_pointMode = false;
        m_hasPrevious = false;
        if (closing && !EmitSegment(state, m_first)) {
            return false;
        }
        // A chain of one vertex gave nothing to close.
        bool any = m_emitted;
        m_emitted = false;
        return !any || state.Separate();
    }

    Entity m_entity = Entity::Header;
    double m_x = 0;
    double m_y = 0;
    double m_bulge = 0;
    int64_t m_flags = 0;
    bool m_chaining = false;
    bool m_pointMode = false; // the vertices up to SEQEND are points
    bool m_hasPrevious = false;
    bool m_emitted = false; // a segment of the chain was emitted
    DxfPoint m_first;
    DxfPoint m_previous;
    double m_previousBulge = 0;
};

} // namespace

std::unique_ptr<DxfEntityHandler> MakeDxfLightPolylineHandler() {
    return std::make_unique<LightPolylineHandler>();
}

std::unique_ptr<DxfEntityHandler> MakeDxfPolylineChainHandler() {
    return std::make_unique<PolylineChainHandler>();
}

} // namespace exchange
