// Entities that become arc elements: ARC, CIRCLE and ELLIPSE. Arcs and circles lie in the plane
// of their extrusion; an ellipse gives its centre and axis in the drawing's coordinates and turns
// about its extrusion.

#include <cmath>

#include "engine/model/geometry_kernel.h"
#include "exchange/dxf12/dxf_entity_handler.h"
#include "platform/angle_units.h"

namespace exchange {
namespace {

using platform::DegreesPerRadian;

// End angle to sweep, counter-clockwise, at most one turn.
double SweepTo(double start, double end) {
    return end >= start ? end - start : end + 360 - start;
}

// ARC and CIRCLE: centre (10, 20, elevation 30) and radius (40) in the entity's plane; an arc's
// start (50) and end (51) angles.
class CircularArcHandler : public DxfEntityHandler {
public:
    explicit CircularArcHandler(bool fullCircle) : m_fullCircle(fullCircle) {}

    void Begin(DxfEntityState&) override {
        if (m_fullCircle) {
            m_start = 0;
            m_sweep = 360;
        }
    }
    void Group(DxfEntityState&, const DxfGroup& group) override {
        switch (group.code) {
        case 10:
            m_centreX = group.real;
            break;
        case 20:
            m_centreY = group.real;
            break;
        case 30:
            m_elevation = group.real;
            break;
        case 40:
            m_radius = group.real;
            break;
        case 50:
            m_start = m_fullCircle ? m_start : group.real;
            break;
        case 51:
            m_sweep = m_fullCircle ? m_sweep : SweepTo(m_start, group.real);
            break;
        default:
            break;
        }
    }
    bool End(DxfEntityState& state) override {
        model::ElementRecord record = state.NewRecord(model::ElementType::Arc);
        model::ArcTail& arc = record.arc;
        DxfObjectAxes axes = state.Axes();
        DxfPoint centre = state.FromFile(axes.ToDrawing(m_centreX, m_centreY, m_elevation));
        if (axes.IsDrawingPlane()) {
            arc.cx = centre.x;
            arc.cy = centre.y;
            arc.ra = m_radius;
            arc.rb = m_radius;
            arc.start = m_start;
            arc.sweep = m_sweep;
            arc.rotation = 0;
        } else {
            DxfPoint origin = axes.ToDrawing(0, 0);
            DxfPoint x = axes.ToDrawing(m_radius, 0);
            DxfPoint y = axes.ToDrawing(0, m_radius);
            SetArcFromConjugates(arc, centre, {x.x - origin.x, x.y - origin.y},
                                 {y.x - origin.x, y.y - origin.y}, m_start, m_sweep);
        }
        return state.EmitAndSeparate(record);
    }

private:
    bool m_fullCircle;
    double m_centreX = 0;
    double m_centreY = 0;
    double m_elevation = 0;
    double m_radius = 0;
    double m_start = 0;
    double m_sweep = 0;
};

// ELLIPSE: centre (10, 20), end of the major axis relative to the centre (11, 21, 31), ratio of
// the minor axis (40), start and end parameters in radians (41, 42).
class EllipseHandler : public DxfEntityHandler {
public:
    void Begin(DxfEntityState&) override {
        m_start = 0;
        m_end = 360;
    }
    void Group(DxfEntityState&, const DxfGroup& group) override {
        switch (group.code) {
        case 10:
            m_centre.x = group.real;
            break;
        case 20:
            m_centre.y = group.real;
            break;
        case 11:
            m_major.x = group.real;
            break;
        case 21:
            m_major.y = group.real;
            break;
        case 31:
            m_major.z = group.real;
            break;
        case 40:
            m_ratio = group.real;
            break;
        case 41:
            m_start = group.real * DegreesPerRadian;
            break;
        case 42:
            m_end = group.real * DegreesPerRadian;
            break;
        default:
            break;
        }
    }
    bool End(DxfEntityState& state) override {
        model::ElementRecord record = state.NewRecord(model::ElementType::Arc);
        model::ArcTail& arc = record.arc;
        DxfPoint centre = state.FromFile(m_centre);
        double sweep = SweepTo(m_start, m_end);
        DxfObjectAxes axes = state.Axes();
        if (axes.IsDrawingPlane()) {
            double length = 0;
            double angle = 0;
            model::VectorLengthAngle(0, 0, m_major.x, m_major.y, length, angle);
            arc.cx = centre.x;
            arc.cy = centre.y;
            arc.ra = length;
            arc.rb = length * m_ratio;
            arc.rotation = angle;
            arc.start = m_start;
            arc.sweep = sweep;
        } else {
            // The minor axis lies a quarter turn from the major one about the extrusion.
            const DxfVector3& n = axes.Normal();
            DxfPoint minor{m_ratio * (n.y * m_major.z - n.z * m_major.y),
                           m_ratio * (n.z * m_major.x - n.x * m_major.z)};
            SetArcFromConjugates(arc, centre, {m_major.x, m_major.y}, minor, m_start, sweep);
        }
        return state.EmitAndSeparate(record);
    }

private:
    DxfPoint m_centre;
    DxfVector3 m_major{0, 0, 0};
    double m_ratio = 1;
    double m_start = 0;
    double m_end = 360;
};

} // namespace

std::unique_ptr<DxfEntityHandler> MakeDxfArcHandler() {
    return std::make_unique<CircularArcHandler>(false);
}

std::unique_ptr<DxfEntityHandler> MakeDxfCircleHandler() {
    return std::make_unique<CircularArcHandler>(true);
}

std::unique_ptr<DxfEntityHandler> MakeDxfEllipseHandler() {
    return std::make_unique<EllipseHandler>();
}

} // namespace exchange
