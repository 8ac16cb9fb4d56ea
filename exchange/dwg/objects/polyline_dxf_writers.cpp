// The DXF writers of the 2-D and 3-D polylines with their vertices, and of the light-weight
// polyline, which R13 files get in the older POLYLINE form.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/polylines.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace dwg {
namespace {

constexpr int16_t Polyline2dCurveFit = 2;
constexpr int16_t Polyline2dSplineFit = 4;
// Closed and linetype generation: the flags an LWPOLYLINE keeps.
constexpr int16_t LwFlagsOfPolyline = 129;

// First and last vertex (code 4), then the SEQEND (code 3).
bool HasValidVertexList(const CDwgHandleList& handles) {
    return handles.GetCount() > 2 && handles.GetAt(0)->GetCode() == HandleCodeSoftPointer &&
           handles.GetAt(1)->GetCode() == HandleCodeSoftPointer &&
           handles.GetAt(2)->GetCode() == HandleCodeHardOwner;
}

int WriteChildren(CDxfStream& stream, const CDwgObject& header) {
    for (CDwgObject* child : header.GetChildren()) {
        if (child->WriteDxf(stream) != 0) {
            return -1;
        }
    }
    return 0;
}

// The POLYLINE form of a 2-D polyline: the header, then its vertices and SEQEND.
int WritePolylineForm(CDxfStream& stream, CDwgPolyline2d& polyline) {
    DxfRecordWriter w(stream);
    w.EntityHead(polyline, "POLYLINE")
        .Text(100, "AcDb2dPolyline")
        .Int(66, 1)
        .Point(10, 0.0, 0.0, polyline.elevation)
        .Thickness(polyline.thickness);
    const auto unlessZero = [&w](int code, double value) {
        if (value != 0.0) {
            w.Real(code, value);
        }
    };
    if (polyline.flags != 0) {
        w.Int(70, polyline.flags);
    }
    unlessZero(40, polyline.startWidth);
    unlessZero(41, polyline.endWidth);
    if (polyline.curveType != 0) {
        w.Int(75, polyline.curveType);
    }
    w.Extrusion(polyline.extrusion).XData(polyline);
    if (HasValidVertexList(polyline.vertexHandles)) {
        w.Then([&] { return WriteChildren(stream, polyline); });
    }
    return w.Result();
}

// The LWPOLYLINE form of a 2-D polyline without fitting. The polyline's own start and end
// widths, when they differ, have no place of their own in the record: groups 40 and 41 after
// the points would become the last vertex's widths, so the vertices' widths alone are written.
int WriteLightweightForm(CDxfStream& stream, CDwgPolyline2d& polyline) {
    std::vector<const CDwgVertex2d*> vertices;
    if (HasValidVertexList(polyline.vertexHandles)) {
        for (const CDwgObject* child : polyline.GetChildren()) {
            if (child->typeNumber == DwgTypeVertex2d) {
                vertices.push_back(static_cast<const CDwgVertex2d*>(child));
            }
        }
    }
    const bool constantWidth =
        polyline.startWidth != 0.0 && polyline.startWidth == polyline.endWidth;
    DxfRecordWriter w(stream);
    w.EntityHead(polyline, "LWPOLYLINE")
        .Text(100, "AcDbPolyline")
        .Int(90, static_cast<int32_t>(vertices.size()));
    if (polyline.flags != 0) {
        w.Int(70, polyline.flags & LwFlagsOfPolyline);
    }
    if (constantWidth) {
        w.Real(43, polyline.startWidth);
    }
    if (polyline.elevation != 0.0) {
        w.Real(38, polyline.elevation);
    }
    w.Thickness(polyline.thickness);
    for (const CDwgVertex2d* vertex : vertices) {
        w.Point(10, vertex->point.x, vertex->point.y);
        if (!constantWidth) {
            w.Real(40, vertex->startWidth).Real(41, vertex->endWidth);
        }
        // The bulge is the segment's shape, not its width: an arc stays an arc whatever the
        // polyline's width.
        w.Real(42, vertex->bulge);
    }
    return w.Extrusion(polyline.extrusion).XData(polyline).Result();
}

} // namespace

int CDwgPolyline2d::WriteDxf(CDxfStream& stream) {
    const bool fitted = (flags & (Polyline2dCurveFit | Polyline2dSplineFit)) != 0;
    if (stream.GetVersion() == DxfOutputR13 || fitted) {
        return WritePolylineForm(stream, *this);
    }
    return WriteLightweightForm(stream, *this);
}

int CDwgVertex2d::WriteDxf(CDxfStream& stream) {
    const bool negative = startWidth < 0.0;
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "VERTEX")
        .Text(100, "AcDbVertex")
        .Text(100, "AcDb2dVertex")
        .Point(10, point)
        .Real(40, negative ? -startWidth : startWidth)
        .Real(41, negative ? -endWidth : endWidth);
    if (bulge != 0.0) {
        w.Real(42, bulge);
    }
    if (flags != 0) {
        w.Int(70, flags);
    }
    if (tangentDirection != 0.0) {
        w.Angle(50, tangentDirection);
    }
    return w.XData(*this).Result();
}

int CDwgPolyline3d::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "POLYLINE")
        .Text(100, "AcDb3dPolyline")
        .Int(66, 1)
        .Point(10, 0.0, 0.0, 0.0)
        .Int(70, closedFlags != 0 ? 9 : 8);
    if ((splineFlags & 1) != 0) {
        w.Int(75, 5);
    }
    if ((splineFlags & 2) != 0) {
        w.Int(75, 6);
    }
    w.XData(*this);
    if (HasValidVertexList(vertexHandles)) {
        w.Then([&] { return WriteChildren(stream, *this); });
    }
    return w.Result();
}

namespace {

// A VERTEX of a point and its flags (unless 0), which tell the vertex kinds apart on reading.
int WritePointVertex(CDxfStream& stream, CDwgVertexPoint& vertex, std::string_view marker) {
    DxfRecordWriter w(stream);
    w.EntityHead(vertex, "VERTEX")
        .Text(100, "AcDbVertex")
        .Text(100, marker)
        .Point(10, vertex.point);
    if (vertex.flags != 0) {
        w.Int(70, vertex.flags);
    }
    return w.XData(vertex).Result();
}

// The groups of the pairs whose value is not 0.
void WriteUnlessZero(DxfRecordWriter& w, std::initializer_list<std::pair<int, int16_t>> groups) {
    for (const auto& [code, value] : groups) {
        if (value != 0) {
            w.Int(code, value);
        }
    }
}

// The closing steps of a mesh header: its extended data, then the vertices and SEQEND it owns
// when its list names them.
int FinishMeshHeader(DxfRecordWriter& w, CDxfStream& stream, CDwgPolylineHeader& header) {
    w.XData(header);
    if (HasValidVertexList(header.vertexHandles)) {
        w.Then([&] { return WriteChildren(stream, header); });
    }
    return w.Result();
}

} // namespace

int CDwgVertex3d::WriteDxf(CDxfStream& stream) {
    return WritePointVertex(stream, *this, "AcDb3dPolylineVertex");
}

int CDwgVertexMesh::WriteDxf(CDxfStream& stream) {
    return WritePointVertex(stream, *this, "AcDbPolygonMeshVertex");
}

int CDwgVertexPface::WriteDxf(CDxfStream& stream) {
    return WritePointVertex(stream, *this, "AcDbPolyFaceMeshVertex");
}

// A face record has no point of its own; an index of 0 is no corner.
int CDwgVertexPfaceFace::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "VERTEX")
        .Text(100, "AcDbVertex")
        .Text(100, "AcDb3dPolylineVertex")
        .Int(70, 128);
    WriteUnlessZero(
        w,
        {{71, vertexIndex[0]}, {72, vertexIndex[1]}, {73, vertexIndex[2]}, {74, vertexIndex[3]}});
    return w.XData(*this).Result();
}

int CDwgPolylineMesh::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "POLYLINE")
        .Text(100, "AcDbPolygonMesh")
        .Int(66, 1)
        .Point(10, 0.0, 0.0, 0.0);
    WriteUnlessZero(w, {{70, flags},
                        {71, mVertexCount},
                        {72, nVertexCount},
                        {73, mDensity},
                        {74, nDensity},
                        {75, curveType}});
    return FinishMeshHeader(w, stream, *this);
}

int CDwgPolylinePface::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "POLYLINE")
        .Text(100, "AcDbPolyFaceMesh")
        .Int(66, 1)
        .Point(10, 0.0, 0.0, 0.0)
        .Int(70, 64);
    WriteUnlessZero(w, {{71, vertexCount}, {72, faceCount}});
    return FinishMeshHeader(w, stream, *this);
}

namespace {

// The points of an LWPOLYLINE that its arrays hold.
int LwPointCount(const CDwgLwPolyline& polyline) {
    return std::clamp(polyline.pointCount, 0,
                      static_cast<int>(std::min(polyline.xValues.size(), polyline.yValues.size())));
}

double ValueAt(const std::vector<double>& values, int count, int index) {
    return index < count && index < static_cast<int>(values.size())
               ? values[static_cast<size_t>(index)]
               : 0.0;
}

int LwFlags(const CDwgLwPolyline& polyline) {
    return ((polyline.flags & LwPolylineClosed) != 0 ? 1 : 0) +
           ((polyline.flags & LwPolylinePlinegen) != 0 ? 128 : 0);
}

// A VERTEX or SEQEND of the R13 form: a new handle, owned by the polyline, with its colour,
// linetype and layer.
template <typename Entity> bool PrepareR13Entity(Entity& entity, const CDwgLwPolyline& polyline) {
    entity.ownHandle = polyline.GetDatabase()->NewHandle();
    entity.entityMode = EntityModeOwnerGiven;
    entity.colour = polyline.colour;
    entity.linetypeRef = polyline.linetypeRef;
    entity.layerRef = polyline.layerRef;
    entity.isByLayerLt = polyline.isByLayerLt;
    entity.linetypeFlags = polyline.linetypeFlags;
    return entity.ownHandle.GetByteCount() > 0;
}

// The R13 form: a POLYLINE, a VERTEX per point and the SEQEND, made on the stack with handles
// drawn from the seed (the HEADER's seed already counts them).
int WriteR13Form(CDxfStream& stream, CDwgLwPolyline& polyline) {
    const bool headerWidth = polyline.constantWidth != 0.0 || polyline.widthCount == 0;
    DxfRecordWriter w(stream);
    w.EntityHead(polyline, "POLYLINE")
        .Text(100, "AcDb2dPolyline")
        .Int(66, 1)
        .Point(10, 0.0, 0.0, polyline.elevation)
        .Thickness(polyline.thickness)
        .Int(70, LwFlags(polyline));
    if (headerWidth) {
        w.Real(40, polyline.constantWidth).Real(41, polyline.constantWidth);
    }
    w.Extrusion(polyline.extrusion).XData(polyline);
    CDwgDatabase* database = polyline.GetDatabase();
    if (database == nullptr || !w.Ok()) {
        return w.Result();
    }
    CDwgVertex2d vertex;
    for (int i = 0; i < LwPointCount(polyline); ++i) {
        if (!PrepareR13Entity(vertex, polyline)) {
            return -1;
        }
        vertex.point = {polyline.xValues[static_cast<size_t>(i)],
                        polyline.yValues[static_cast<size_t>(i)], polyline.elevation};
        vertex.bulge = ValueAt(polyline.bulges, polyline.bulgeCount, i);
        vertex.startWidth = ValueAt(polyline.startWidths, polyline.widthCount, i);
        vertex.endWidth = ValueAt(polyline.endWidths, polyline.widthCount, i);
        if (database->WriteDxfObject(vertex, stream) != 0) {
            return -1;
        }
    }
    CDwgSeqEnd seqEnd;
    if (!PrepareR13Entity(seqEnd, polyline)) {
        return -1;
    }
    return database->WriteDxfObject(seqEnd, stream);
}

} // namespace

int CDwgLwPolyline::WriteDxf(CDxfStream& stream) {
    const int version = stream.GetVersion();
    if (version == DxfOutputR13) {
        return WriteR13Form(stream, *this);
    }
    if (version != DxfOutputR14 && version != DxfOutputR2000) {
        return 0;
    }
    const int count = LwPointCount(*this);
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "LWPOLYLINE")
        .Text(100, "AcDbPolyline")
        .Int(90, count)
        .Int(70, count < 2 ? 0 : LwFlags(*this));
    if (constantWidth != 0.0 || widthCount == 0) {
        w.Real(43, constantWidth);
    }
    if (elevation != 0.0) {
        w.Real(38, elevation);
    }
    w.Thickness(thickness);
    const bool vertexWidths = (flags & LwPolylineHasConstantWidth) == 0;
    const bool hasBulges = (flags & LwPolylineHasBulges) != 0;
    for (int i = 0; i < count; ++i) {
        w.Point(10, xValues[static_cast<size_t>(i)], yValues[static_cast<size_t>(i)]);
        if (vertexWidths && i < widthCount) {
            w.Real(40, ValueAt(startWidths, widthCount, i))
                .Real(41, ValueAt(endWidths, widthCount, i));
        }
        if (hasBulges && i < bulgeCount) {
            w.Real(42, ValueAt(bulges, bulgeCount, i));
        }
    }
    return w.Extrusion(extrusion).XData(*this).Result();
}

} // namespace dwg
