// LEADER becomes lines: its vertex chain, a small arrowhead at its first vertex and, when it has
// one, the horizontal hook line at its last vertex.

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/model/geometry_kernel.h"
#include "exchange/dxf12/dxf_entity_handler.h"
#include "platform/angle_units.h"

namespace exchange {
namespace {

using platform::RadiansPerDegree;
constexpr double ArrowLength = 3;
constexpr double ArrowHalfAngle = 15;
// Vertices read of one leader; the rest of a larger one is dropped.
constexpr size_t MaxLeaderVertices = 100000;

// LEADER: vertex count (76), hook length (41, the first that is not 0), vertices (10, 20).
class LeaderHandler : public DxfEntityHandler {
public:
    void Begin(DxfEntityState&) override { *this = LeaderHandler(); }
    void Group(DxfEntityState& state, const DxfGroup& group) override {
        switch (group.code) {
        case 76:
            m_declared = group.integer;
            break;
        case 41:
            m_hook = m_hook != 0 ? m_hook : group.real;
            break;
        case 10:
            m_pendingX = group.real;
            break;
        case 20:
            if (m_vertices.size() < MaxLeaderVertices &&
                (m_declared <= 0 || static_cast<int>(m_vertices.size()) < m_declared)) {
                m_vertices.push_back(state.FromFile(m_pendingX, group.real));
            }
            break;
        default:
            break;
        }
    }
    bool End(DxfEntityState& state) override {
        if (m_vertices.size() < 2) {
            return true;
        }
        const DxfPoint& first = m_vertices[0];
        double length = 0;
        double angle = 0;
        model::VectorLengthAngle(first.x, first.y, m_vertices[1].x, m_vertices[1].y, length, angle);
        for (double side : {ArrowHalfAngle, -ArrowHalfAngle}) {
            double a = (angle + side) * RadiansPerDegree;
            DxfPoint tip{first.x + ArrowLength * std::cos(a), first.y + ArrowLength * std::sin(a)};
            if (!Emit(state, first, tip)) {
                return false;
            }
        }
        for (size_t i = 1; i < m_vertices.size(); ++i) {
            if (!Emit(state, m_vertices[i - 1], m_vertices[i])) {
                return false;
            }
        }
        if (m_hook != 0) {
            const DxfPoint& last = m_vertices.back();
            const DxfPoint& before = m_vertices[m_vertices.size() - 2];
            double towards = before.x >= last.x ? -m_hook : m_hook;
            if (!Emit(state, last, {last.x + towards, last.y})) {
                return false;
            }
        }
        return state.Separate();
    }

private:
    static bool Emit(DxfEntityState& state, DxfPoint from, DxfPoint to) {
        model::ElementRecord record = state.NewLine(from, to);
        return state.Emit(record);
    }

    int m_declared = 0; // no limit until group 76 gives a positive count
    double m_hook = 0;
    double m_pendingX = 0;
    std::vector<DxfPoint> m_vertices;
};

} // namespace

std::unique_ptr<DxfEntityHandler> MakeDxfLeaderHandler() {
    return std::make_unique<LeaderHandler>();
}

} // namespace exchange
