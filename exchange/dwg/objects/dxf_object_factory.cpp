/*
 * Chooses the class of an object from its DXF name and, where one name covers several classes,
 * from the groups that follow it. CreateDxfObject asks the type table how the name in the current
 * group 0 is to be read; a name that needs no look-ahead goes straight to CreateObjectByDxfName.
 * Otherwise ScanObject gathers flags and subclass markers into a LookAhead and seeks back, one of
 * three functions turns them into a type number, and CreateOfType builds the object.
 */
#include "exchange/dwg/objects/dxf_object_factory.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/object_type_table.h"

#include <optional>

namespace dwg {
namespace {

// What the look-ahead saw of one object.
struct LookAhead {
    bool streamError = false;
    std::optional<int32_t> firstFlags; // the first group 70
    bool meshSubclass = false;
    bool polyfaceSubclass = false;
    bool polyline3dSubclass = false;
    bool polyline2dSubclass = false;
    bool has71 = false;
    bool has72 = false;
};

LookAhead ScanObject(CDxfStream& stream) {
    LookAhead seen;
    const int64_t start = stream.Tell();
    CDxfGroup group;
    for (;;) {
        if (stream.ReadGroupInto(group) != 0 || group.code == DxfEndGroupCode) {
            seen.streamError = group.code == DxfEndGroupCode;
            break;
        }
        if (group.code == 0) {
            break;
        }
        // Only the first group 70 counts; a later one in the same object must not replace the
        // flags the type is chosen by.
        if (group.code == 70 && !seen.firstFlags) {
            seen.firstFlags = group.integer;
        }
        if (group.code == 100) {
            seen.meshSubclass |= group.text == "AcDbPolygonMesh";
            seen.polyfaceSubclass |= group.text == "AcDbPolyFaceMesh";
            seen.polyline3dSubclass |= group.text == "AcDb3dPolyline";
            seen.polyline2dSubclass |= group.text == "AcDb2dPolyline";
        }
        seen.has71 |= group.code == 71;
        seen.has72 |= group.code == 72;
    }
    // The scan has used up the object's groups. If the position cannot be restored, the object's
    // reader would start in the wrong place, so the scan counts as failed.
    if (start < 0 || stream.Seek(start) != 0) {
        seen.streamError = true;
    }
    return seen;
}

// Tests 0x20 first, then 0x40 and 0x80 as a pair: 192 has both and gives DwgTypeVertexPface, 64
// alone DwgTypeVertexMesh, 128 alone DwgTypeVertexPfaceFace. A missing group 70 counts as 0 and
// gives DwgTypeVertex2d.
int VertexType(const LookAhead& seen) {
    const int32_t flags = seen.firstFlags.value_or(0);
    if ((flags & 0x20) != 0) {
        return DwgTypeVertex3d;
    }
    if ((flags & 0x40) != 0) {
        return (flags & 0x80) != 0 ? DwgTypeVertexPface : DwgTypeVertexMesh;
    }
    return (flags & 0x80) != 0 ? DwgTypeVertexPfaceFace : DwgTypeVertex2d;
}

// 0 when nothing decides.
int PolylineType(const LookAhead& seen) {
    if (seen.meshSubclass) {
        return DwgTypePolylineMesh;
    }
    if (seen.polyline3dSubclass) {
        return DwgTypePolyline3d;
    }
    if (seen.polyfaceSubclass) {
        return DwgTypePolylinePface;
    }
    // A 2-D polyline writes its mesh counts as zeros: only the polyface flag makes it a mesh.
    const bool polyfaceFlag = (seen.firstFlags.value_or(0) & 0x40) != 0;
    if (seen.has71 && seen.has72 && (!seen.polyline2dSubclass || polyfaceFlag)) {
        return DwgTypePolylinePface;
    }
    return seen.polyline2dSubclass ? DwgTypePolyline2d : 0;
}

// The low three bits choose and higher ones are masked off: 33 & 7 is 1, an aligned dimension. 0,
// 7 and a missing group 70 give the linear one.
int DimensionType(const LookAhead& seen) {
    switch (seen.firstFlags.value_or(0) & 7) {
    case 1:
        return DwgTypeDimAligned;
    case 2:
        return DwgTypeDimAng2Ln;
    case 3:
        return DwgTypeDimDiameter;
    case 4:
        return DwgTypeDimRadius;
    case 5:
        return DwgTypeDimAng3Pt;
    case 6:
        return DwgTypeDimOrdinate;
    default:
        return DwgTypeDimLinear;
    }
}

// Type 0 is PolylineType's "undecided" and gives null without a search of the table.
std::unique_ptr<CDwgObject> CreateOfType(int type) {
    const DwgTypeRow* row = type != 0 ? FindTypeRow(type) : nullptr;
    return row != nullptr ? CreateObject(*row) : nullptr;
}

} // namespace

std::unique_ptr<CDwgObject> CreateDxfObject(CDxfStream& stream) {
    const DwgTypeRow& row = FindDxfType(stream.Group().text);
    switch (row.dxf) {
    case DxfReading::ByVertexFlags:
    case DxfReading::BySubclass:
    case DxfReading::ByDimensionType: {
        const LookAhead seen = ScanObject(stream);
        if (seen.streamError) {
            return nullptr;
        }
        if (row.dxf == DxfReading::ByVertexFlags) {
            return CreateOfType(VertexType(seen));
        }
        return CreateOfType(row.dxf == DxfReading::BySubclass ? PolylineType(seen)
                                                              : DimensionType(seen));
    }
    default:
        return CreateObjectByDxfName(stream.Group().text);
    }
}

} // namespace dwg
