// The records of the polylines: the four POLYLINE headers, their VERTEX records and the
// LWPOLYLINE. One description of each DWG record's fields that the decoder and the encoder both
// run, and one DXF group table of each that the reader and the writer both run. A 2-D polyline
// goes to R14 and R2000 DXF files as an LWPOLYLINE unless it is fitted, and an LWPOLYLINE to R13
// DXF files as a POLYLINE with its vertices; those forms are written here too.

#include "exchange/dwg/objects/polylines.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/dxf_object_factory.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/record_writing.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace dwg {
namespace {

// The fewest bits one R2000 point after the first takes (two DD of the 00 form).
constexpr int MinimumDdPointBits = 4;
// Two raw doubles.
constexpr int RawPointBits = 128;
// A BD of the 10 form.
constexpr int MinimumBdBits = 2;

constexpr int16_t Polyline2dCurveFit = 2;
constexpr int16_t Polyline2dSplineFit = 4;
// Closed and linetype generation: the flags an LWPOLYLINE keeps.
constexpr int16_t LwFlagsOfPolyline = 129;

// Sets or clears one bit of a flag set.
void SetBit(int16_t& flags, int16_t bit, bool set) {
    flags = static_cast<int16_t>(set ? (flags | bit) : (flags & ~bit));
}

// The vertices and the SEQEND are objects of their own; a header's handles after the common ones
// are its vertex list: first and last VERTEX and the SEQEND, or the SEQEND alone.
constexpr auto VertexHandles = [](auto& v, CDwgPolylineHeader& e) {
    return v.OwnedHandles(e.vertexHandles, false);
};

// A 3-D polyline's list closes only at a SEQEND handle of at least one byte.
constexpr auto Vertex3dHandles = [](auto& v, CDwgPolylineHeader& e) {
    return v.OwnedHandles(e.vertexHandles, true);
};

constexpr auto Polyline2dFields = [](auto& v, CDwgPolyline2d& e) {
    return v.BS(e.flags) && v.BS(e.curveType) && v.BD(e.startWidth) && v.BD(e.endWidth) &&
           v.BT(e.thickness) && v.BD(e.elevation) && v.BE(e.extrusion);
};

constexpr auto Polyline3dFields = [](auto& v, CDwgPolyline3d& e) {
    return v.RC(e.splineFlags) && v.RC(e.closedFlags);
};

constexpr auto PolylinePfaceFields = [](auto& v, CDwgPolylinePface& e) {
    return v.BS(e.vertexCount) && v.BS(e.faceCount);
};

constexpr auto PolylineMeshFields = [](auto& v, CDwgPolylineMesh& e) {
    return v.BS(e.flags) && v.BS(e.curveType) && v.BS(e.mVertexCount) && v.BS(e.nVertexCount) &&
           v.BS(e.mDensity) && v.BS(e.nDensity);
};

// A negative start width stands for both widths: no end width follows it, and the reader gives
// the end width the start width.
constexpr auto Vertex2dFields = [](auto& v, CDwgVertex2d& e) {
    return v.RC(e.flags) && v.BD3(e.point) && v.BD(e.startWidth) &&
           (e.startWidth < 0.0 ? v.OnRead([&] { e.endWidth = e.startWidth; }) : v.BD(e.endWidth)) &&
           v.BD(e.bulge) && v.BD(e.tangentDirection);
};

constexpr auto VertexPointFields = [](auto& v, CDwgVertexPoint& e) {
    return v.RC(e.flags) && v.BD3(e.point);
};

constexpr auto VertexPfaceFaceFields = [](auto& v, CDwgVertexPfaceFace& e) {
    return std::all_of(std::begin(e.vertexIndex), std::end(e.vertexIndex),
                       [&](int16_t& index) { return v.BS(index); });
};

// R13 and R14 store raw points; R2000 the first raw and each further one as differences to the
// one before. The count is checked against the bits left before any point is read.
constexpr auto LwPointFields = [](auto& v, CDwgLwPolyline& e) {
    const int32_t count = e.pointCount;
    if (count <= 0) {
        return count == 0 || v.Fits(count, RawPointBits);
    }
    const bool r2000 = v.IsR2000();
    if (!v.Fits(count - 1, r2000 ? MinimumDdPointBits : RawPointBits) || !v.Fits(1, RawPointBits)) {
        return false;
    }
    std::vector<double>& xs = e.xValues;
    std::vector<double>& ys = e.yValues;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        const bool read = !r2000 || i == 0 ? v.RDAt(xs, i) && v.RDAt(ys, i)
                                           : v.DDAt(xs, i, xs[i - 1]) && v.DDAt(ys, i, ys[i - 1]);
        if (!read) {
            return false;
        }
    }
    return true;
};

// A bulge per vertex, then a start and an end width per vertex, while their bits of the flags are
// set.
constexpr auto LwBulgeAndWidthFields = [](auto& v, CDwgLwPolyline& e) {
    const int32_t bulges = (e.flags & LwPolylineHasBulges) != 0 ? e.bulgeCount : 0;
    const int32_t widths = (e.flags & LwPolylineHasWidths) != 0 ? e.widthCount : 0;
    if (!v.Fits(bulges, MinimumBdBits) || !v.Fits(widths, 2 * MinimumBdBits)) {
        return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(bulges); ++i) {
        if (!v.BDAt(e.bulges, i)) {
            return false;
        }
    }
    for (size_t i = 0; i < static_cast<size_t>(widths); ++i) {
        if (!v.BDAt(e.startWidths, i) || !v.BDAt(e.endWidths, i)) {
            return false;
        }
    }
    return true;
};

// Each optional field is in the record while its bit of the flags is set; the flags are written
// as held.
constexpr auto LwPolylineFields = [](auto& v, CDwgLwPolyline& e) {
    const auto optional = [&](int16_t bit, double& field) {
        return (e.flags & bit) == 0 || v.BD(field);
    };
    return v.BS(e.flags) && optional(LwPolylineHasConstantWidth, e.constantWidth) &&
           optional(LwPolylineHasElevation, e.elevation) &&
           optional(LwPolylineHasThickness, e.thickness) &&
           ((e.flags & LwPolylineHasExtrusion) == 0 || v.BD3(e.extrusion)) && v.BL(e.pointCount) &&
           ((e.flags & LwPolylineHasBulges) == 0 || v.BL(e.bulgeCount)) &&
           ((e.flags & LwPolylineHasWidths) == 0 || v.BL(e.widthCount)) && LwPointFields(v, e) &&
           LwBulgeAndWidthFields(v, e);
};

// Counts above their lists are refused before anything is written.
bool CountsFit(const CDwgLwPolyline& polyline) {
    const auto held = [](const std::vector<double>& values) {
        return static_cast<int64_t>(values.size());
    };
    const bool bulges = (polyline.flags & LwPolylineHasBulges) != 0;
    const bool widths = (polyline.flags & LwPolylineHasWidths) != 0;
    return CountFits(polyline.pointCount,
                     std::min(held(polyline.xValues), held(polyline.yValues))) &&
           (!bulges || CountFits(polyline.bulgeCount, held(polyline.bulges))) &&
           (!widths || CountFits(polyline.widthCount,
                                 std::min(held(polyline.startWidths), held(polyline.endWidths))));
}

template <typename R> using G = DxfGroups<R>;

// Group 66: vertices follow the header.
template <typename R> void WriteVerticesFollow(DxfRecordWriter& w, R&) {
    w.Int(66, 1);
}

// A header's point 10 stands at the origin; the 2-D polyline's z is its elevation.
template <typename R> void WriteOrigin(DxfRecordWriter& w, R&) {
    w.Point(10, 0.0, 0.0, 0.0);
}

void WriteOriginAtElevation(DxfRecordWriter& w, CDwgPolyline2d& e) {
    w.Point(10, 0.0, 0.0, e.elevation);
}

// The reader passes over 10, 20 and 66 (the origin and the follow flag); 30 is the elevation.
using Polyline2d = CDwgPolyline2d;
constexpr auto Polyline2dGroups = std::to_array({
    G<Polyline2d>::Marker("AcDb2dPolyline"),
    G<Polyline2d>::Written(66, WriteVerticesFollow<Polyline2d>),
    G<Polyline2d>::WrittenBy(G<Polyline2d>::Real(30, &Polyline2d::elevation),
                             WriteOriginAtElevation),
    G<Polyline2d>::Thickness(&Polyline2d::thickness),
    G<Polyline2d>::ShortUnlessZero(70, &Polyline2d::flags),
    G<Polyline2d>::RealUnless(40, &Polyline2d::startWidth, 0.0),
    G<Polyline2d>::RealUnless(41, &Polyline2d::endWidth, 0.0),
    G<Polyline2d>::ShortUnlessZero(75, &Polyline2d::curveType),
    G<Polyline2d>::Extrusion(&Polyline2d::extrusion),
});

// Group 70 says closed (9) or open (8), 75 the spline fit (5 quadratic, 6 cubic); the reader's
// hook takes both.
using Polyline3d = CDwgPolyline3d;
constexpr auto Polyline3dGroups = std::to_array({
    G<Polyline3d>::Marker("AcDb3dPolyline"),
    G<Polyline3d>::Written(66, WriteVerticesFollow<Polyline3d>),
    G<Polyline3d>::Written(10, WriteOrigin<Polyline3d>),
    G<Polyline3d>::Written(
        70, [](DxfRecordWriter& w, Polyline3d& e) { w.Int(70, e.closedFlags != 0 ? 9 : 8); }),
    G<Polyline3d>::Written(75,
                           [](DxfRecordWriter& w, Polyline3d& e) {
                               if ((e.splineFlags & 1) != 0) {
                                   w.Int(75, 5);
                               }
                               if ((e.splineFlags & 2) != 0) {
                                   w.Int(75, 6);
                               }
                           }),
});

using Mesh = CDwgPolylineMesh;
constexpr auto PolylineMeshGroups = std::to_array({
    G<Mesh>::Marker("AcDbPolygonMesh"),
    G<Mesh>::Written(66, WriteVerticesFollow<Mesh>),
    G<Mesh>::Written(10, WriteOrigin<Mesh>),
    G<Mesh>::ShortUnlessZero(70, &Mesh::flags),
    G<Mesh>::ShortUnlessZero(71, &Mesh::mVertexCount),
    G<Mesh>::ShortUnlessZero(72, &Mesh::nVertexCount),
    G<Mesh>::ShortUnlessZero(73, &Mesh::mDensity),
    G<Mesh>::ShortUnlessZero(74, &Mesh::nDensity),
    G<Mesh>::ShortUnlessZero(75, &Mesh::curveType),
});

// Group 70 is always 64, the polyface mesh flag.
using Pface = CDwgPolylinePface;
constexpr auto PolylinePfaceGroups = std::to_array({
    G<Pface>::Marker("AcDbPolyFaceMesh"),
    G<Pface>::Written(66, WriteVerticesFollow<Pface>),
    G<Pface>::Written(10, WriteOrigin<Pface>),
    G<Pface>::Written(70, [](DxfRecordWriter& w, Pface&) { w.Int(70, 64); }),
    G<Pface>::ShortUnlessZero(71, &Pface::vertexCount),
    G<Pface>::ShortUnlessZero(72, &Pface::faceCount),
});

// The widths are written as their absolute values.
using Vertex2d = CDwgVertex2d;
constexpr auto Vertex2dGroups = std::to_array({
    G<Vertex2d>::Marker("AcDbVertex"),
    G<Vertex2d>::Marker("AcDb2dVertex"),
    G<Vertex2d>::Point(10, &Vertex2d::point),
    G<Vertex2d>::WrittenBy(G<Vertex2d>::Real(40, &Vertex2d::startWidth),
                           [](DxfRecordWriter& w, Vertex2d& e) {
                               w.Real(40, e.startWidth < 0.0 ? -e.startWidth : e.startWidth);
                           }),
    G<Vertex2d>::WrittenBy(G<Vertex2d>::Real(41, &Vertex2d::endWidth),
                           [](DxfRecordWriter& w, Vertex2d& e) {
                               w.Real(41, e.startWidth < 0.0 ? -e.endWidth : e.endWidth);
                           }),
    G<Vertex2d>::RealUnless(42, &Vertex2d::bulge, 0.0),
    G<Vertex2d>::ShortUnlessZero(70, &Vertex2d::flags),
    G<Vertex2d>::AngleUnlessZero(50, &Vertex2d::tangentDirection),
});

// A VERTEX of a point and its flags, which tell the vertex kinds apart on reading; the kinds
// differ in their marker only.
using VertexPoint = CDwgVertexPoint;
constexpr auto PointVertexGroups(const char* marker) {
    return std::to_array({
        G<VertexPoint>::Marker("AcDbVertex"),
        G<VertexPoint>::Marker(marker),
        G<VertexPoint>::Point(10, &VertexPoint::point),
        G<VertexPoint>::ShortUnlessZero(70, &VertexPoint::flags),
    });
}

constexpr auto Vertex3dGroups = PointVertexGroups("AcDb3dPolylineVertex");
constexpr auto VertexMeshGroups = PointVertexGroups("AcDbPolygonMeshVertex");
constexpr auto VertexPfaceGroups = PointVertexGroups("AcDbPolyFaceMeshVertex");

// A face record has no point of its own; group 70 is always 128, and an index of 0 is no corner.
using Face = CDwgVertexPfaceFace;
constexpr auto VertexPfaceFaceGroups = std::to_array({
    G<Face>::Marker("AcDbVertex"),
    G<Face>::Marker("AcDb3dPolylineVertex"),
    G<Face>::Written(70, [](DxfRecordWriter& w, Face&) { w.Int(70, 128); }),
    G<Face>::ShortOfUnlessZero(71, &Face::vertexIndex, 0),
    G<Face>::ShortOfUnlessZero(72, &Face::vertexIndex, 1),
    G<Face>::ShortOfUnlessZero(73, &Face::vertexIndex, 2),
    G<Face>::ShortOfUnlessZero(74, &Face::vertexIndex, 3),
});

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

// Each point with its widths (unless the polyline has one constant width) and its bulge.
void WriteLwVertices(DxfRecordWriter& w, CDwgLwPolyline& e) {
    const bool vertexWidths = (e.flags & LwPolylineHasConstantWidth) == 0;
    const bool hasBulges = (e.flags & LwPolylineHasBulges) != 0;
    for (int i = 0; i < LwPointCount(e); ++i) {
        w.Point(10, e.xValues[static_cast<size_t>(i)], e.yValues[static_cast<size_t>(i)]);
        if (vertexWidths && i < e.widthCount) {
            w.Real(40, ValueAt(e.startWidths, e.widthCount, i))
                .Real(41, ValueAt(e.endWidths, e.widthCount, i));
        }
        if (hasBulges && i < e.bulgeCount) {
            w.Real(42, ValueAt(e.bulges, e.bulgeCount, i));
        }
    }
}

// The points, their widths and bulges, the count (90) and the flags (70) go by the reader's hook;
// a polyline of fewer than two points is written open.
using Lw = CDwgLwPolyline;
constexpr auto LwPolylineGroups = std::to_array({
    G<Lw>::Marker("AcDbPolyline"),
    G<Lw>::Written(90, [](DxfRecordWriter& w, Lw& e) { w.Int(90, LwPointCount(e)); }),
    G<Lw>::Written(
        70, [](DxfRecordWriter& w, Lw& e) { w.Int(70, LwPointCount(e) < 2 ? 0 : LwFlags(e)); }),
    G<Lw>::WrittenBy(G<Lw>::Real(43, &Lw::constantWidth),
                     [](DxfRecordWriter& w, Lw& e) {
                         if (e.constantWidth != 0.0 || e.widthCount == 0) {
                             w.Real(43, e.constantWidth);
                         }
                     }),
    G<Lw>::RealUnless(38, &Lw::elevation, 0.0),
    G<Lw>::Thickness(&Lw::thickness),
    G<Lw>::Written(10, WriteLwVertices),
    G<Lw>::Extrusion(&Lw::extrusion),
});

// The value belongs to the last point read; before the first point it is passed over.
void TakeVertexValue(std::vector<double>& values, double value) {
    if (!values.empty()) {
        values.back() = value;
    }
}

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

// The POLYLINE record of the header's table, then the vertices and SEQEND it owns when its list
// names them.
template <typename R>
int WritePolylineRecord(CDxfStream& stream, R& header, DxfGroupTable<R> table) {
    DxfRecordWriter w(stream);
    w.EntityHead(header, "POLYLINE");
    WriteDxfGroups(w, header, table).XData(header);
    if (HasValidVertexList(header.vertexHandles)) {
        w.Then([&] { return WriteChildren(stream, header); });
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

// R13 has no LWPOLYLINE: its DXF and DWG writers give one the R13 form, a 2-D POLYLINE under the
// LWPOLYLINE's own handle with a VERTEX for each point and a SEQEND, which are made for the write
// with handles drawn from the seed (the file's HEADER has its seed past them already). The
// pieces below make that form for both writers.

// The width the POLYLINE gives all its segments: the constant width, when the polyline has one or
// its points carry none.
bool HasR13HeaderWidth(const CDwgLwPolyline& polyline) {
    return polyline.constantWidth != 0.0 || polyline.widthCount == 0;
}

// A VERTEX or SEQEND of the R13 form: a new handle, owned by the polyline, with its colour,
// linetype and layer.
template <typename Entity> bool PrepareR13Entity(Entity& entity, CDwgLwPolyline& polyline) {
    entity.ownHandle = polyline.GetDatabase()->NewHandle();
    entity.entityMode = EntityModeOwnerGiven;
    entity.SetWrittenOwner(&polyline);
    entity.ownerRef = WithCode(polyline.ownHandle, HandleCodeSoftPointer);
    entity.colour = polyline.colour;
    entity.linetypeRef = polyline.linetypeRef;
    entity.layerRef = polyline.layerRef;
    entity.isByLayerLt = polyline.isByLayerLt;
    entity.linetypeFlags = polyline.linetypeFlags;
    return entity.ownHandle.GetByteCount() > 0;
}

// The VERTEX of point i: the point at the polyline's elevation, its bulge and its widths.
bool PrepareR13Vertex(CDwgVertex2d& vertex, CDwgLwPolyline& polyline, int i) {
    vertex.point = {polyline.xValues[static_cast<size_t>(i)],
                    polyline.yValues[static_cast<size_t>(i)], polyline.elevation};
    vertex.bulge = ValueAt(polyline.bulges, polyline.bulgeCount, i);
    vertex.startWidth = ValueAt(polyline.startWidths, polyline.widthCount, i);
    vertex.endWidth = ValueAt(polyline.endWidths, polyline.widthCount, i);
    return PrepareR13Entity(vertex, polyline);
}

// The DXF R13 form, the vertices made one by one on the stack.
int WriteR13Form(CDxfStream& stream, CDwgLwPolyline& polyline) {
    DxfRecordWriter w(stream);
    w.EntityHead(polyline, "POLYLINE")
        .Text(100, "AcDb2dPolyline")
        .Int(66, 1)
        .Point(10, 0.0, 0.0, polyline.elevation)
        .Thickness(polyline.thickness)
        .Int(70, LwFlags(polyline));
    if (HasR13HeaderWidth(polyline)) {
        w.Real(40, polyline.constantWidth).Real(41, polyline.constantWidth);
    }
    w.Extrusion(polyline.extrusion).XData(polyline);
    CDwgDatabase* database = polyline.GetDatabase();
    if (database == nullptr || !w.Ok()) {
        return w.Result();
    }
    CDwgVertex2d vertex;
    for (int i = 0; i < LwPointCount(polyline); ++i) {
        if (!PrepareR13Vertex(vertex, polyline, i) ||
            database->WriteDxfObject(vertex, stream) != 0) {
            return -1;
        }
    }
    CDwgSeqEnd seqEnd;
    if (!PrepareR13Entity(seqEnd, polyline)) {
        return -1;
    }
    return database->WriteDxfObject(seqEnd, stream);
}

// The DWG R13 form: the POLYLINE record (the LWPOLYLINE's common data under the 2-D polyline's
// type) names its first and last vertex and its SEQEND, so those are made first; then their
// records follow it.
int WriteR13Form(CDwgBitWriter& writer, CDwgLwPolyline& polyline) {
    CDwgDatabase* database = polyline.GetDatabase();
    if (database == nullptr) {
        return -1;
    }
    std::vector<CDwgVertex2d> vertices(static_cast<size_t>(LwPointCount(polyline)));
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!PrepareR13Vertex(vertices[i], polyline, static_cast<int>(i))) {
            return -1;
        }
    }
    CDwgSeqEnd seqEnd;
    if (!PrepareR13Entity(seqEnd, polyline)) {
        return -1;
    }
    CDwgPolyline2d header;
    header.flags = static_cast<int16_t>(LwFlags(polyline));
    header.startWidth = header.endWidth =
        HasR13HeaderWidth(polyline) ? polyline.constantWidth : 0.0;
    header.thickness = polyline.thickness;
    header.elevation = polyline.elevation;
    header.extrusion = polyline.extrusion;
    const CDwgHandle noVertex(HandleCodeSoftPointer);
    header.vertexHandles.AppendCopyWithCode(
        vertices.empty() ? noVertex : vertices.front().ownHandle, HandleCodeSoftPointer);
    header.vertexHandles.AppendCopyWithCode(vertices.empty() ? noVertex : vertices.back().ownHandle,
                                            HandleCodeSoftPointer);
    header.vertexHandles.AppendCopyWithCode(seqEnd.ownHandle, HandleCodeHardOwner);
    DwgFieldWriter v(writer);
    if (WriteEntityRecordOfType(
            writer, polyline, DwgTypePolyline2d,
            [&] { return Polyline2dFields(v, header) ? 0 : -1; },
            [&] { return VertexHandles(v, header) ? 0 : -1; }) != 0) {
        return -1;
    }
    for (CDwgVertex2d& vertex : vertices) {
        if (database->WriteDwgFormRecord(vertex, writer) != 0) {
            return -1;
        }
    }
    return database->WriteDwgFormRecord(seqEnd, writer);
}

// The R13 handle counts of one type's objects; found tells whether it has any.
int64_t SumR13HandleCounts(const CDwgDatabase& database, int type, bool& found) {
    int64_t sum = 0;
    TypeIterator iterator{0, type};
    for (const CDwgObject* object = database.FirstOfType(iterator); object != nullptr;
         object = database.NextOfType(iterator)) {
        found = true;
        if (const auto* polyline = dynamic_cast<const CDwgLwPolyline*>(object)) {
            sum += polyline->GetR13HandleCount();
        }
    }
    return sum;
}

// The groups of a header that are read and kept nowhere.
bool IsPassedOverHeaderGroup(int code) {
    return code == 10 || code == 20 || code == 30 || code == 66;
}

bool Accepts2d(int type) {
    return type == DwgTypeVertex2d;
}

bool Accepts3d(int type) {
    return type == DwgTypeVertex3d;
}

bool AcceptsMesh(int type) {
    return type == DwgTypeVertexMesh;
}

bool AcceptsPface(int type) {
    return type == DwgTypeVertexPfaceFace || type == DwgTypeVertexPface ||
           type == DwgTypeVertexMesh;
}

} // namespace

template <typename TakeOwn>
int CDwgPolylineHeader::ReadDxfPolyline(CDxfStream& stream, TakeOwn takeOwn,
                                        bool (*accept)(int type)) {
    const int result = ReadEntityGroups(*this, stream, [&](const CDxfGroup& group) {
        return takeOwn(group) || IsPassedOverHeaderGroup(group.code);
    });
    return ReadDxfVertices(stream, result, accept);
}

int CDwgPolylineHeader::ReadDxfVertices(CDxfStream& stream, int result, bool (*accept)(int type)) {
    CDwgDatabase* database = GetDatabase();
    std::vector<CDwgObject*> vertices;
    while (result == 0 && stream.Group().code == 0 &&
           (stream.Group().text == "VERTEX" || stream.Group().text == "SEQEND")) {
        std::unique_ptr<CDwgObject> created = CreateDxfObject(stream);
        if (created == nullptr || database == nullptr) {
            return -1;
        }
        result = database->ParseDxfObject(*created, stream);
        if (result == -1) {
            return -1;
        }
        CDwgObject* object = database->AddObject(std::move(created));
        object->entityMode = EntityModeOwnerGiven;
        object->ownerRef = WithCode(ownHandle, HandleCodeSoftPointer);
        if (!accept(object->typeNumber)) {
            CloseVertexList(vertices, *object);
            break;
        }
        vertices.push_back(object);
        AddChildEntity(object);
    }
    return result;
}

// The SEQEND (or whatever object ended the vertices) closes the list; the vertices are chained
// in file order.
void CDwgPolylineHeader::CloseVertexList(const std::vector<CDwgObject*>& vertices,
                                         CDwgObject& seqEnd) {
    if (!vertices.empty()) {
        vertexHandles.AppendCopyWithCode(vertices.front()->ownHandle, HandleCodeSoftPointer);
        vertexHandles.AppendCopyWithCode(vertices.back()->ownHandle, HandleCodeSoftPointer);
    }
    vertexHandles.AppendCopyWithCode(seqEnd.ownHandle, HandleCodeHardOwner);
    seqEnd.noLinks = 0;
    seqEnd.prevEntityRef.SetCode(HandleCodeSoftPointer);
    seqEnd.nextEntityRef.SetCode(HandleCodeSoftPointer);
    AddChildEntity(&seqEnd);
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i]->noLinks = 0;
        if (i > 0) {
            vertices[i - 1]->nextEntityRef =
                WithCode(vertices[i]->ownHandle, HandleCodeSoftPointer);
            vertices[i]->prevEntityRef =
                WithCode(vertices[i - 1]->ownHandle, HandleCodeSoftPointer);
        }
    }
}

CDwgPolyline2d::CDwgPolyline2d() {
    SetEntityType(*this, DwgTypePolyline2d);
}

int CDwgPolyline2d::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, Polyline2dFields, VertexHandles);
}

int CDwgPolyline2d::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, Polyline2dFields, VertexHandles);
}

bool CDwgPolyline2d::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, Polyline2dFields, VertexHandles);
}

int CDwgPolyline2d::ReadDxf(CDxfStream& stream) {
    return ReadDxfPolyline(
        stream,
        [this](const CDxfGroup& group) { return TakeGroupOfTable(*this, group, Polyline2dGroups); },
        Accepts2d);
}

int CDwgPolyline2d::WriteDxf(CDxfStream& stream) {
    const bool fitted = (flags & (Polyline2dCurveFit | Polyline2dSplineFit)) != 0;
    if (stream.GetVersion() == DxfOutputR13 || fitted) {
        return WritePolylineRecord(stream, *this, Polyline2dGroups);
    }
    return WriteLightweightForm(stream, *this);
}

CDwgPolyline3d::CDwgPolyline3d() {
    SetEntityType(*this, DwgTypePolyline3d);
}

int CDwgPolyline3d::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, Polyline3dFields, Vertex3dHandles);
}

int CDwgPolyline3d::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, Polyline3dFields, Vertex3dHandles);
}

bool CDwgPolyline3d::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, Polyline3dFields, Vertex3dHandles);
}

// A 75 of 5 sets the quadratic fit and clears the cubic one, a 6 the other way round; of the
// flags only the closed bit is kept.
int CDwgPolyline3d::ReadDxf(CDxfStream& stream) {
    return ReadDxfPolyline(
        stream,
        [this](const CDxfGroup& group) {
            if (group.code == 75) {
                SetBit(splineFlags, 1, group.integer == 5);
                SetBit(splineFlags, 2, group.integer == 6);
                return true;
            }
            if (group.code == 70) {
                closedFlags = static_cast<int16_t>(group.integer & 1);
                return true;
            }
            return false;
        },
        Accepts3d);
}

int CDwgPolyline3d::WriteDxf(CDxfStream& stream) {
    return WritePolylineRecord(stream, *this, Polyline3dGroups);
}

CDwgPolylinePface::CDwgPolylinePface() {
    SetEntityType(*this, DwgTypePolylinePface);
}

int CDwgPolylinePface::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, PolylinePfaceFields, VertexHandles);
}

int CDwgPolylinePface::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, PolylinePfaceFields, VertexHandles);
}

bool CDwgPolylinePface::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, PolylinePfaceFields, VertexHandles);
}

int CDwgPolylinePface::ReadDxf(CDxfStream& stream) {
    return ReadDxfPolyline(
        stream,
        [this](const CDxfGroup& group) {
            return TakeGroupOfTable(*this, group, PolylinePfaceGroups);
        },
        AcceptsPface);
}

int CDwgPolylinePface::WriteDxf(CDxfStream& stream) {
    return WritePolylineRecord(stream, *this, PolylinePfaceGroups);
}

CDwgPolylineMesh::CDwgPolylineMesh() {
    SetEntityType(*this, DwgTypePolylineMesh);
}

int CDwgPolylineMesh::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, PolylineMeshFields, VertexHandles);
}

int CDwgPolylineMesh::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, PolylineMeshFields, VertexHandles);
}

bool CDwgPolylineMesh::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, PolylineMeshFields, VertexHandles);
}

int CDwgPolylineMesh::ReadDxf(CDxfStream& stream) {
    return ReadDxfPolyline(
        stream,
        [this](const CDxfGroup& group) {
            return TakeGroupOfTable(*this, group, PolylineMeshGroups);
        },
        AcceptsMesh);
}

int CDwgPolylineMesh::WriteDxf(CDxfStream& stream) {
    return WritePolylineRecord(stream, *this, PolylineMeshGroups);
}

CDwgVertex2d::CDwgVertex2d() {
    SetOwnedEntityType(*this, DwgTypeVertex2d);
    prevEntityRef.SetCode(HandleCodePlain);
    nextEntityRef.SetCode(HandleCodePlain);
}

int CDwgVertex2d::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, Vertex2dFields);
}

int CDwgVertex2d::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, Vertex2dFields);
}

bool CDwgVertex2d::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, Vertex2dFields);
}

int CDwgVertex2d::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, Vertex2dGroups);
}

int CDwgVertex2d::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "VERTEX", Vertex2dGroups);
}

int CDwgVertexPoint::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, VertexPointFields);
}

int CDwgVertexPoint::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, VertexPointFields);
}

bool CDwgVertexPoint::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, VertexPointFields);
}

// The point vertex kinds share their groups; the reader takes any of their tables.
int CDwgVertexPoint::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, Vertex3dGroups);
}

CDwgVertex3d::CDwgVertex3d() {
    SetOwnedEntityType(*this, DwgTypeVertex3d);
}

int CDwgVertex3d::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable<CDwgVertexPoint>(stream, *this, "VERTEX", Vertex3dGroups);
}

CDwgVertexMesh::CDwgVertexMesh() {
    SetOwnedEntityType(*this, DwgTypeVertexMesh);
}

int CDwgVertexMesh::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable<CDwgVertexPoint>(stream, *this, "VERTEX", VertexMeshGroups);
}

CDwgVertexPface::CDwgVertexPface() {
    SetOwnedEntityType(*this, DwgTypeVertexPface);
}

int CDwgVertexPface::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable<CDwgVertexPoint>(stream, *this, "VERTEX", VertexPfaceGroups);
}

CDwgVertexPfaceFace::CDwgVertexPfaceFace() {
    SetOwnedEntityType(*this, DwgTypeVertexPfaceFace);
}

int CDwgVertexPfaceFace::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, VertexPfaceFaceFields);
}

int CDwgVertexPfaceFace::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, VertexPfaceFaceFields);
}

bool CDwgVertexPfaceFace::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, VertexPfaceFaceFields);
}

int CDwgVertexPfaceFace::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, VertexPfaceFaceGroups);
}

int CDwgVertexPfaceFace::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "VERTEX", VertexPfaceFaceGroups);
}

CDwgLwPolyline::CDwgLwPolyline() {
    SetEntityType(*this, DwgTypeLwPolyline);
}

int64_t R13FormHandleCount(const CDwgDatabase& database) {
    bool found = false;
    const int64_t handles = SumR13HandleCounts(database, DwgTypeLwPolyline, found);
    return found ? handles : SumR13HandleCounts(database, DwgTypeLwPolylineFixed, found);
}

int MoveSeedPastR13Forms(CDwgHandle& seed, const CDwgDatabase& database) {
    const int64_t handles = R13FormHandleCount(database);
    for (int64_t i = 0; i <= handles; ++i) {
        if (seed.Increment() != 0) {
            return -1;
        }
    }
    return 0;
}

int CDwgLwPolyline::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, LwPolylineFields);
}

int CDwgLwPolyline::WriteDwg(CDwgBitWriter& writer) {
    if (!CountsFit(*this)) {
        return -1;
    }
    if (writer.GetVersion() == DwgVersion::R13) {
        return WriteR13Form(writer, *this);
    }
    return WriteEntityFields(writer, *this, LwPolylineFields);
}

bool CDwgLwPolyline::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, LwPolylineFields);
}

// The groups that only the reader's rules take: each point (10, 20) with its widths and bulge,
// which belong to the last point read, the count and the flags. Elevation, thickness, constant
// width and extrusion set their bits of the flags and go on to the table.
bool CDwgLwPolyline::TakeLwGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 10:
        xValues.push_back(group.real);
        pointCount = static_cast<int32_t>(xValues.size());
        startWidths.push_back(0.0);
        endWidths.push_back(0.0);
        bulges.push_back(0.0);
        return true;
    case 20:
        yValues.push_back(group.real);
        return true;
    case 38:
    case 39:
    case 43: {
        const int16_t bit = group.code == 38   ? LwPolylineHasElevation
                            : group.code == 39 ? LwPolylineHasThickness
                                               : LwPolylineHasConstantWidth;
        if (group.real != 0.0) {
            SetBit(flags, bit, true);
        }
        return false;
    }
    case 40:
    case 41:
        if (!xValues.empty()) {
            std::vector<double>& widths = group.code == 40 ? startWidths : endWidths;
            TakeVertexValue(widths, group.real);
            widthCount = static_cast<int32_t>(widths.size());
            SetBit(flags, LwPolylineHasConstantWidth, false);
            SetBit(flags, LwPolylineHasWidths, true);
        }
        return true;
    case 42:
        if (!xValues.empty()) {
            TakeVertexValue(bulges, group.real);
            SetBit(flags, LwPolylineHasBulges, true);
            bulgeCount = static_cast<int32_t>(bulges.size());
        }
        return true;
    case 70:
        if ((group.integer & 1) != 0) {
            SetBit(flags, LwPolylineClosed, true);
        }
        if ((group.integer & 128) != 0) {
            SetBit(flags, LwPolylinePlinegen, true);
        }
        return true;
    case 90:
        pointCount = group.integer;
        return true;
    case 210:
    case 220:
    case 230:
        SetBit(flags, LwPolylineHasExtrusion, true);
        return false;
    default:
        return false;
    }
}

// A count above what was read would make writers and the conversion read past the arrays.
void CDwgLwPolyline::LimitCounts() {
    const auto points = static_cast<int32_t>(std::min(xValues.size(), yValues.size()));
    pointCount = std::clamp(pointCount, 0, points);
    if (bulgeCount != 0) {
        bulgeCount = pointCount;
    }
    if (widthCount != 0) {
        widthCount = pointCount;
    }
}

int CDwgLwPolyline::ReadDxf(CDxfStream& stream) {
    const int result =
        ReadEntityGroupTable(*this, stream, LwPolylineGroups,
                             [this](const CDxfGroup& group) { return TakeLwGroup(group); });
    LimitCounts();
    return result;
}

// R14 and R2000 take the LWPOLYLINE record, R13 the POLYLINE form.
int CDwgLwPolyline::WriteDxf(CDxfStream& stream) {
    const int version = stream.GetVersion();
    if (version == DxfOutputR13) {
        return WriteR13Form(stream, *this);
    }
    if (version != DxfOutputR14 && version != DxfOutputR2000) {
        return 0;
    }
    return WriteEntityGroupTable(stream, *this, "LWPOLYLINE", LwPolylineGroups);
}

} // namespace dwg
