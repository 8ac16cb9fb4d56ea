#pragma once
// The polylines: the four POLYLINE headers (2D, 3D, polyface mesh, polygon mesh) with their
// VERTEX entities, closed by a SEQEND, and the light-weight LWPOLYLINE that holds its points
// itself. A header owns its vertices and its SEQEND through its child list; they live in the
// database's store. On the DXF path the header's parser reads the VERTEX and SEQEND entities
// that follow it and chains them.

#include "exchange/dwg/convert/element_chain.h"
#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <cstdint>
#include <vector>

namespace dwg {

class CDwgDatabase;
class CDxfGroup;

// What the four headers share: the handles of the first and last vertex (code 4) and of the
// SEQEND (code 3).
class CDwgPolylineHeader : public CDwgObject {
public:
    CDwgHandleList vertexHandles;
    // Used by the conversion into the drawing only.
    ElementChain conversionChain;

protected:
    // The header's groups (take gets the class's own; 10, 20, 30 and 66 are passed over unless
    // it takes them), then the VERTEX entities that accept lets in and the SEQEND.
    template <typename TakeOwn>
    int ReadDxfPolyline(CDxfStream& stream, TakeOwn takeOwn, bool (*accept)(int type));

private:
    int ReadDxfVertices(CDxfStream& stream, int result, bool (*accept)(int type));
    void CloseVertexList(const std::vector<CDwgObject*>& vertices, CDwgObject& seqEnd);
};

class CDwgPolyline2d : public CDwgPolylineHeader {
public:
    CDwgPolyline2d();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    // An LWPOLYLINE for R14 and R2000 unless it is fitted; else the POLYLINE with its vertices.
    int WriteDxf(CDxfStream& stream) override;
    // convert/polyline_conversions.cpp and convert/mesh_conversions.cpp.
    int ConvertToDrawing(CDwgConvertContext& context) override;

    int16_t flags = 0;
    int16_t curveType = 0;
    double startWidth = 0.0;
    double endWidth = 0.0;
    double thickness = 0.0;
    double elevation = 0.0;
    DwgPoint3 extrusion = DefaultExtrusion;
};

class CDwgPolyline3d : public CDwgPolylineHeader {
public:
    CDwgPolyline3d();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int WriteDxf(CDxfStream& stream) override;
    int ConvertToDrawing(CDwgConvertContext& context) override;

    // Bit 1 quadratic, bit 2 cubic spline fit.
    int16_t splineFlags = 0;
    int16_t closedFlags = 0;
};

class CDwgPolylinePface : public CDwgPolylineHeader {
public:
    CDwgPolylinePface();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    // The POLYLINE record, then its vertices, face records and SEQEND.
    int WriteDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ConvertToDrawing(CDwgConvertContext& context) override;

    int16_t vertexCount = 0;
    int16_t faceCount = 0;
};

class CDwgPolylineMesh : public CDwgPolylineHeader {
public:
    CDwgPolylineMesh();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    // The POLYLINE record, then its vertices and SEQEND.
    int WriteDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ConvertToDrawing(CDwgConvertContext& context) override;

    int16_t flags = 0;
    int16_t curveType = 0;
    int16_t mVertexCount = 0;
    int16_t nVertexCount = 0;
    int16_t mDensity = 0;
    int16_t nDensity = 0;
};

class CDwgVertex2d : public CDwgObject {
public:
    CDwgVertex2d();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int WriteDxf(CDxfStream& stream) override;

    int16_t flags = 0;
    DwgPoint3 point;
    // A negative start width in a DWG record stands for equal widths of its absolute value;
    // both hold it then.
    double startWidth = 0.0;
    double endWidth = 0.0;
    double bulge = 0.0;
    double tangentDirection = 0.0;
};

// VERTEX_3D, VERTEX_MESH and VERTEX_PFACE: flags and a point.
class CDwgVertexPoint : public CDwgObject {
public:
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;

    int16_t flags = 0;
    DwgPoint3 point;
};

class CDwgVertex3d : public CDwgVertexPoint {
public:
    CDwgVertex3d();
    int WriteDxf(CDxfStream& stream) override;
};

class CDwgVertexMesh : public CDwgVertexPoint {
public:
    CDwgVertexMesh();
    int WriteDxf(CDxfStream& stream) override;
};

class CDwgVertexPface : public CDwgVertexPoint {
public:
    CDwgVertexPface();
    int WriteDxf(CDxfStream& stream) override;
};

class CDwgVertexPfaceFace : public CDwgObject {
public:
    CDwgVertexPfaceFace();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;

    int16_t vertexIndex[4] = {0, 0, 0, 0};
};

// LWPOLYLINE flags.
constexpr int16_t LwPolylineHasExtrusion = 0x1;
constexpr int16_t LwPolylineHasThickness = 0x2;
constexpr int16_t LwPolylineHasConstantWidth = 0x4;
constexpr int16_t LwPolylineHasElevation = 0x8;
constexpr int16_t LwPolylineHasBulges = 0x10;
constexpr int16_t LwPolylineHasWidths = 0x20;
constexpr int16_t LwPolylinePlinegen = 0x100;
constexpr int16_t LwPolylineClosed = 0x200;

class CDwgLwPolyline : public CDwgObject {
public:
    CDwgLwPolyline();
    int ReadDwg(CDwgBitReader& reader) override;
    // Counts above their lists are refused (-1, nothing written). R13 files take the form the
    // DXF writer gives them, the POLYLINE, VERTEX and SEQEND records, in the database's file.
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // The counts end no higher than the points and arrays read, whatever group 90 promised.
    int ReadDxf(CDxfStream& stream) override;
    // R14 and R2000: one LWPOLYLINE record. R13: a POLYLINE with a VERTEX per point and a
    // SEQEND, made for the write with new handles from the seed.
    int WriteDxf(CDxfStream& stream) override;
    int ConvertToDrawing(CDwgConvertContext& context) override;
    // Handles that the R13 form of the polyline takes: a POLYLINE's VERTEX a point and its
    // SEQEND (the POLYLINE keeps the LWPOLYLINE's own handle).
    int32_t GetR13HandleCount() const { return pointCount + 1; }

    int16_t flags = 0;
    double constantWidth = 0.0;
    double elevation = 0.0;
    double thickness = 0.0;
    DwgPoint3 extrusion = DefaultExtrusion;
    int32_t pointCount = 0;
    int32_t bulgeCount = 0;
    int32_t widthCount = 0;
    std::vector<double> xValues;
    std::vector<double> yValues;
    std::vector<double> bulges;
    std::vector<double> startWidths;
    std::vector<double> endWidths;
    // Used by the conversion into the drawing only.
    ElementChain conversionChain;

private:
    bool TakeLwGroup(const CDxfGroup& group);
    void LimitCounts();
};

// The handles that the R13 form of the database's LWPOLYLINEs takes: a VERTEX a point and a
// SEQEND each (GetR13HandleCount). The objects of the fixed type number count only in a database
// without any of the class-numbered type.
int64_t R13FormHandleCount(const CDwgDatabase& database);
// The seed of an R13 file moved past those handles, and one more. 0, or -1 when the seed is
// empty or cannot grow so far.
int MoveSeedPastR13Forms(CDwgHandle& seed, const CDwgDatabase& database);

} // namespace dwg
