// LINE, POINT, RAY and XLINE: one line element each, in one call.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <cmath>
#include <numbers>

namespace dwg {
namespace {

using model::ElementType;

constexpr auto LineType = static_cast<uint8_t>(ElementType::Line);
// The colour that marks a construction line of the drawing when the legacy mapping is off.
constexpr int ConstructionLineColour = 99;
constexpr uint8_t AuxiliaryPen = 1;
// How far a ray runs from its base point.
constexpr double RayLength = 1e20;

// The direction of a vector in radians, along +x for a vector of length 0.
double DirectionOf(const DwgPoint3& vector) {
    const double length = std::sqrt(vector.x * vector.x + vector.y * vector.y);
    if (length == 0.0) {
        return 0.0;
    }
    const double c = vector.x / length;
    if (c > 1.0) {
        return 0.0;
    }
    if (c < -1.0) {
        return std::numbers::pi;
    }
    return vector.y < 0.0 ? 2.0 * std::numbers::pi - std::acos(c) : std::acos(c);
}

void SetLine(model::ElementRecord& record, double x1, double y1, double x2, double y2) {
    record.line.x1 = x1;
    record.line.y1 = y1;
    record.line.x2 = x2;
    record.line.y2 = y2;
}

// How far a construction line reaches each way from its base point: across the drawing's extents
// from wherever the base point lies, and no further, so that the base point survives the
// rounding of the ends.
double ReachAcrossExtents(const CDwgDatabase* database, const DwgPoint3& base) {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    if (database != nullptr) {
        database->GetExtents(minX, minY, maxX, maxY);
    }
    return std::hypot(base.x - minX, base.y - minY) + std::hypot(base.x - maxX, base.y - maxY) +
           1.0;
}

} // namespace

int CDwgLine::ConvertToDrawing(CDwgConvertContext& context) {
    if (context.target == nullptr) {
        return ConversionOnly;
    }
    model::ElementRecord& record = *context.target;
    FillElementHead(*this, record, LineType);
    SetLine(record, OcsX(start.x, extrusion), OcsY(start.y, extrusion), OcsX(end.x, extrusion),
            OcsY(end.y, extrusion));
    const CDwgDatabase* database = GetDatabase();
    if (colour == ConstructionLineColour && database != nullptr && database->dxfsave5Mode == 0) {
        record.type = ElementType::Auxiliary;
        record.pen = AuxiliaryPen;
    }
    return ConversionOnly;
}

int CDwgPoint::ConvertToDrawing(CDwgConvertContext& context) {
    if (context.target == nullptr) {
        return ConversionOnly;
    }
    model::ElementRecord& record = *context.target;
    FillElementHead(*this, record, LineType);
    SetLine(record, position.x, position.y, position.x, position.y);
    if (extrusion.x != 0.0 || extrusion.y != 0.0 || extrusion.z != 1.0) {
        ApplyExtrusion(record, extrusion);
    }
    return ConversionOnly;
}

int CDwgRay::ConvertToDrawing(CDwgConvertContext& context) {
    if (context.target == nullptr) {
        return ConversionOnly;
    }
    model::ElementRecord& record = *context.target;
    FillElementHead(*this, record, LineType);
    const double phi = DirectionOf(direction);
    SetLine(record, basePoint.x, basePoint.y, basePoint.x + RayLength * std::cos(phi),
            basePoint.y + RayLength * std::sin(phi));
    return ConversionOnly;
}

int CDwgXLine::ConvertToDrawing(CDwgConvertContext& context) {
    if (context.target == nullptr) {
        return ConversionOnly;
    }
    model::ElementRecord& record = *context.target;
    FillElementHead(*this, record, LineType);
    const double phi = DirectionOf(direction);
    const double reach = ReachAcrossExtents(GetDatabase(), basePoint);
    const double dx = reach * std::cos(phi);
    const double dy = reach * std::sin(phi);
    SetLine(record, basePoint.x - dx, basePoint.y - dy, basePoint.x + dx, basePoint.y + dy);
    return ConversionOnly;
}

} // namespace dwg
