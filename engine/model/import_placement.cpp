/*
 * Moves an imported record into the drawing by scaling, turning and shifting it according to its
 * type. PointMapping computes the sine and cosine once per element and maps its points, while
 * sizes are only scaled and angles only turned.
 */
#include "engine/model/import_placement.h"

#include <cmath>

#include "engine/model/drawing_state.h"
#include "platform/angle_units.h"

namespace model {
namespace {

// Maps points: scale, rotate counter-clockwise, move.
class PointMapping {
public:
    explicit PointMapping(const ImportPlacement& p)
        : m_cos(std::cos(p.rotation * platform::RadiansPerDegree)),
          m_sin(std::sin(p.rotation * platform::RadiansPerDegree)), m_scale(p.scale),
          m_offsetX(p.offsetX), m_offsetY(p.offsetY) {}

    void Map(double& x, double& y) const {
        // The offset is added last and so is neither scaled nor turned. With scale 2, rotation 90
        // and offset (10, 0), the point (3, 0) lands on (10, 6).
        double sx = m_scale * x;
        double sy = m_scale * y;
        x = m_cos * sx - m_sin * sy + m_offsetX;
        y = m_sin * sx + m_cos * sy + m_offsetY;
    }

private:
    double m_cos;
    double m_sin;
    double m_scale;
    double m_offsetX;
    double m_offsetY;
};

} // namespace

bool PlaceImportedElement(ElementRecord& r, const ImportPlacement& placement) {
    const PointMapping mapping(placement);
    const double scale = placement.scale;
    switch (r.type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
        mapping.Map(r.line.x1, r.line.y1);
        mapping.Map(r.line.x2, r.line.y2);
        return true;
    case ElementType::Arc:
        mapping.Map(r.arc.cx, r.arc.cy);
        r.arc.ra *= scale;
        r.arc.rb *= scale;
        // The start angle and sweep stay as they are, because arc parameters are measured before
        // the rotation is applied.
        r.arc.rotation += placement.rotation;
        return true;
    case ElementType::Text:
        mapping.Map(r.text.x, r.text.y);
        r.text.width *= scale;
        r.text.height *= scale;
        r.text.spacing *= scale;
        r.text.direction += placement.rotation;
        return true;
    default:
        return false;
    }
}

} // namespace model
