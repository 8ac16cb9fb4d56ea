// LINE, POINT, RAY and XLINE: one line element each, in one call.

#include "engine/model/element_record.h"
#include "engine/model/window_clip.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <cmath>

namespace dwg {
namespace {

using model::ElementType;

constexpr auto LineType = static_cast<uint8_t>(ElementType::Line);
// The colour that marks a construction line of the drawing when the legacy mapping is off.
constexpr int ConstructionLineColour = 99;
constexpr uint8_t AuxiliaryPen = 1;

void SetLine(model::ElementRecord& record, double x1, double y1, double x2, double y2) {
    record.line.x1 = x1;
    record.line.y1 = y1;
    record.line.x2 = x2;
    record.line.y2 = y2;
}

// Rays and construction lines end at the sheet the file gives (its extents, else its limits), as
// the DXF R12 reader ends them at its paper: a line reaching 1e20 would reach a machine. One that
// misses the sheet gives nothing.
int ConvertInfiniteLine(CDwgObject& object, CDwgConvertContext& context, const DwgPoint3& base,
                        const DwgPoint3& direction, bool oneWay) {
    if (context.target == nullptr) {
        return ConversionOnly;
    }
    model::ElementRecord& record = *context.target;
    FillElementHead(object, record, LineType);
    model::WindowRect sheet;
    if (const CDwgDatabase* database = object.GetDatabase()) {
        database->GetExtents(sheet.x0, sheet.y0, sheet.x1, sheet.y1);
    }
    return model::ClipInfiniteLineToWindow(sheet, base.x, base.y, direction.x, direction.y, oneWay,
                                           record)
               ? ConversionOnly
               : ConversionFinishedEmpty;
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
    return ConvertInfiniteLine(*this, context, basePoint, direction, true);
}

int CDwgXLine::ConvertToDrawing(CDwgConvertContext& context) {
    return ConvertInfiniteLine(*this, context, basePoint, direction, false);
}

} // namespace dwg
