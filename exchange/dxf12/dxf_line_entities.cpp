// Entities that become straight lines: LINE, XLINE, RAY, POINT, and the outlines of SOLID and
// TRACE.

#include <array>
#include <cmath>

#include "engine/model/window_clip.h"
#include "exchange/dxf12/dxf_entity_handler.h"

namespace exchange {
namespace {

// The colour that marks an auxiliary line in drawings of the program's own making.
constexpr int16_t AuxiliaryLineColor = 99;

// LINE: groups 10, 20 give both ends, 11, 21 the end.
class LineHandler : public DxfEntityHandler {
public:
    void Begin(DxfEntityState&) override { m_auxiliary = false; }
    void Group(DxfEntityState& state, const DxfGroup& group) override {
        switch (group.code) {
        case 10:
            m_from.x = m_to.x = group.real;
            break;
        case 20:
            m_from.y = m_to.y = group.real;
            break;
        case 11:
            m_to.x = group.real;
            break;
        case 21:
            m_to.y = group.real;
            break;
        case 62:
            if (group.integer == AuxiliaryLineColor && !state.Options().compatMapping) {
                m_auxiliary = true;
            }
            break;
        default:
            break;
        }
    }
    bool End(DxfEntityState& state) override {
        model::ElementRecord line = state.NewLine(state.FromFile(m_from), state.FromFile(m_to));
        if (m_auxiliary) {
            line.type = model::ElementType::Auxiliary;
            line.pen = AuxiliaryPen;
        }
        return state.EmitAndSeparate(line);
    }

private:
    DxfPoint m_from;
    DxfPoint m_to;
    bool m_auxiliary = false;
};

// POINT: a line of length 0.
class PointHandler : public DxfEntityHandler {
public:
    void Begin(DxfEntityState&) override {}
    void Group(DxfEntityState&, const DxfGroup& group) override {
        if (group.code == 10) {
            m_point.x = group.real;
        } else if (group.code == 20) {
            m_point.y = group.real;
        }
    }
    bool End(DxfEntityState& state) override {
        DxfPoint point = state.FromFile(m_point);
        model::ElementRecord line = state.NewLine(point, point);
        return state.EmitAndSeparate(line);
    }

private:
    DxfPoint m_point;
};

// XLINE and RAY: a base point (10, 20) and a direction vector (11, 21).
class InfiniteLineHandler : public DxfEntityHandler {
public:
    explicit InfiniteLineHandler(bool bothWays) : m_bothWays(bothWays) {}

    void Begin(DxfEntityState&) override {}
    void Group(DxfEntityState&, const DxfGroup& group) override {
        switch (group.code) {
        case 10:
            m_base.x = group.real;
            break;
        case 20:
            m_base.y = group.real;
            break;
        case 11:
            m_direction.x = group.real;
            break;
        case 21:
            m_direction.y = group.real;
            break;
        default:
            break;
        }
    }
    bool End(DxfEntityState& state) override {
        // A ray runs one way from its base point; clipped like the construction line, it stays
        // inside the sheet that is fitted around the drawing afterwards.
        DxfPoint base = state.FromFile(m_base);
        model::ElementRecord line = state.NewLine(base, base);
        if (!model::ClipInfiniteLineToWindow(state.Context().paper, base.x, base.y, m_direction.x,
                                             m_direction.y, !m_bothWays, line)) {
            return true;
        }
        return state.EmitAndSeparate(line);
    }

private:
    bool m_bothWays;
    DxfPoint m_base;
    DxfPoint m_direction;
};

// SOLID and TRACE: the outline of the four corners, the third and fourth in DXF's crossed
// order. A corner that is not given repeats the one before it.
class SolidHandler : public DxfEntityHandler {
public:
    void Begin(DxfEntityState&) override { m_elevation = 0; }
    void Group(DxfEntityState&, const DxfGroup& group) override {
        int code = group.code;
        if (code >= 10 && code <= 13) {
            for (size_t i = static_cast<size_t>(code - 10); i < m_corners.size(); ++i) {
                m_corners[i].x = group.real;
            }
        } else if (code >= 20 && code <= 23) {
            for (size_t i = static_cast<size_t>(code - 20); i < m_corners.size(); ++i) {
                m_corners[i].y = group.real;
            }
        } else if (code == 30) {
            m_elevation = group.real;
        }
    }
    bool End(DxfEntityState& state) override {
        DxfObjectAxes axes = state.Axes();
        std::array<DxfPoint, 4> p;
        for (size_t i = 0; i < p.size(); ++i) {
            p[i] = state.Sink().SolidCorner(
                state.FromFile(axes.ToDrawing(m_corners[i].x, m_corners[i].y, m_elevation)));
        }
        // The closing edge carries the separator: without it the outline stays open to the
        // elements that follow.
        const std::array<std::array<size_t, 2>, 4> edges = {{{0, 1}, {1, 3}, {3, 2}, {2, 0}}};
        for (size_t e = 0; e < edges.size(); ++e) {
            DxfPoint from = p[edges[e][0]];
            DxfPoint to = p[edges[e][1]];
            if (from.x == to.x && from.y == to.y) {
                continue;
            }
            model::ElementRecord line = state.NewLine(from, to);
            bool closing = e + 1 == edges.size();
            if (!(closing ? state.EmitAndSeparate(line) : state.Emit(line))) {
                return false;
            }
        }
        return true;
    }

private:
    std::array<DxfPoint, 4> m_corners{};
    double m_elevation = 0;
};

} // namespace

std::unique_ptr<DxfEntityHandler> MakeDxfLineHandler() {
    return std::make_unique<LineHandler>();
}

std::unique_ptr<DxfEntityHandler> MakeDxfXlineHandler() {
    return std::make_unique<InfiniteLineHandler>(true);
}

std::unique_ptr<DxfEntityHandler> MakeDxfRayHandler() {
    return std::make_unique<InfiniteLineHandler>(false);
}

std::unique_ptr<DxfEntityHandler> MakeDxfPointHandler() {
    return std::make_unique<PointHandler>();
}

std::unique_ptr<DxfEntityHandler> MakeDxfSolidHandler() {
    return std::make_unique<SolidHandler>();
}

} // namespace exchange
