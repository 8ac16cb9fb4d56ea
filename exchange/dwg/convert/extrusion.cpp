// The extrusion rule of the conversion into the drawing, and the extended data that the drawing's
// own objects start with.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"

#include <cmath>

namespace dwg {

// The comparison is exact: only (0, 0, -1) mirrors. A tilted normal, or a z of -0.999, counts as
// not mirroring, and the Ocs functions then return their values unchanged.
bool CDwgObject::IsMirroring(const DwgPoint3& extrusion) {
    return extrusion.x == 0.0 && extrusion.y == 0.0 && extrusion.z == -1.0;
}

double CDwgObject::OcsX(double x, const DwgPoint3& extrusion) {
    return IsMirroring(extrusion) ? -x : x;
}

double CDwgObject::OcsY(double y, const DwgPoint3&) {
    return y;
}

double CDwgObject::OcsXSign(const DwgPoint3& extrusion) {
    return IsMirroring(extrusion) ? -1.0 : 1.0;
}

double CDwgObject::OcsYSign(const DwgPoint3&) {
    return 1.0;
}

// Mirroring x turns an angle a into 180 - a: 30 becomes 150, and 270 becomes -90 and then 270.
double CDwgObject::OcsAngle(double angle, const DwgPoint3& extrusion) {
    if (!IsMirroring(extrusion)) {
        return angle;
    }
    double mirrored = std::fmod(180.0 - angle, 360.0);
    // fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn to
    // keep the result at 0 or above and below 360.
    return mirrored < 0.0 ? mirrored + 360.0 : mirrored;
}

void CDwgObject::ApplyExtrusion(model::ElementRecord& record, const DwgPoint3& extrusion) {
    switch (record.type) {
    case model::ElementType::Line:
        record.line.x1 = OcsX(record.line.x1, extrusion);
        record.line.x2 = OcsX(record.line.x2, extrusion);
        return;
    case model::ElementType::Arc:
        record.arc.cx = OcsX(record.arc.cx, extrusion);
        if (IsMirroring(extrusion)) {
            // Start and sweep must change together for the arc to cover the mirrored points: start
            // 30 with sweep 60 ends at 90, and becomes start 150 with sweep -60, which also ends
            // at 90. Unlike OcsAngle, the start is not brought back into one turn here.
            record.arc.start = 180.0 - record.arc.start;
            record.arc.sweep = -record.arc.sweep;
            record.arc.rotation = -record.arc.rotation;
        }
        return;
    case model::ElementType::Text:
        record.text.x = OcsX(record.text.x, extrusion);
        return;
    default:
        return;
    }
}

// 1 means that a new block was made, and SetStyleFonts adds its items only then. Extended data
// already present is left as it is and gives 0, as does an object without a database or a database
// without the ACAD application record.
int CDwgObject::CreateAcadXData() {
    if (xdata != nullptr || m_database == nullptr) {
        return 0;
    }
    const CDwgObject* application = m_database->FindTableRecord(DwgTypeAppId, "ACAD");
    if (application == nullptr) {
        return 0;
    }
    xdata = std::make_unique<CDwgXData>();
    xdata->appHandles.AppendCopyWithCode(application->ownHandle, HandleCodeHardPointer);
    xdata->Add(CDwgXDataItem(XDataAppStart, int16_t{0}));
    eedSize = 1;
    return 1;
}

} // namespace dwg
