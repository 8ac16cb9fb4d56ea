#pragma once
// The geometric entities without sub-records: LINE, POINT, ARC, CIRCLE, ELLIPSE, SOLID, TRACE,
// SHAPE, 3DFACE, RAY, XLINE, and the modeler entities REGION, 3DSOLID and BODY. Each holds its
// fields with the defaults of a new entity (the export builds LINE, ARC, CIRCLE, POINT and
// ELLIPSE by their constructors and relies on them), decodes its DWG record and parses its DXF
// groups. Angles are held in radians.

#include "exchange/dwg/convert/element_chain.h"
#include "exchange/dwg/database/dwg_object.h"

#include <cstdint>
#include <vector>

namespace dwg {

class CDwgLine : public CDwgObject {
public:
    CDwgLine();
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // convert/line_conversions.cpp and convert/arc_conversions.cpp.
    int ConvertToDrawing(CDwgConvertContext& context) override;

    DwgPoint3 start;
    DwgPoint3 end;
    // R2000 records leave both z values out when this is 1; a DXF z group makes it 0.
    int16_t zAreZero = 1;
    double thickness = 0.0;
    DwgPoint3 extrusion = DefaultExtrusion;
};

class CDwgPoint : public CDwgObject {
public:
    CDwgPoint();
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ConvertToDrawing(CDwgConvertContext& context) override;

    DwgPoint3 position;
    double thickness = 0.0;
    DwgPoint3 extrusion = DefaultExtrusion;
    double xAxisAngle = 0.0;
};

class CDwgCircle : public CDwgObject {
public:
    CDwgCircle();
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ConvertToDrawing(CDwgConvertContext& context) override;

    DwgPoint3 centre;
    double radius = 0.0;
    double thickness = 0.0;
    DwgPoint3 extrusion = DefaultExtrusion;
};

class CDwgArc : public CDwgObject {
public:
    CDwgArc();
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ConvertToDrawing(CDwgConvertContext& context) override;

    DwgPoint3 centre;
    double radius = 0.0;
    double thickness = 0.0;
    DwgPoint3 extrusion = DefaultExtrusion;
    double startAngle = 0.0;
    double endAngle = 0.0;
    // Used by the conversion into the drawing only.
    int32_t conversionState = 0;
    // Set by the export build for an arc drawn clockwise: it runs from its end angle to its
    // start angle. The file keeps the counter-clockwise form.
    int32_t reversed = 0;

    // The ends in the direction of travel, and the bulge of the arc as a polyline segment
    // (negative for a reversed arc).
    double GetStartX() const;
    double GetStartY() const;
    double GetEndX() const;
    double GetEndY() const;
    double GetBulge() const;
};

class CDwgEllipse : public CDwgObject {
public:
    CDwgEllipse();
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ConvertToDrawing(CDwgConvertContext& context) override;

    DwgPoint3 centre;
    // The end of the major axis, relative to the centre.
    DwgPoint3 majorAxis;
    DwgPoint3 extrusion = DefaultExtrusion;
    double axisRatio = 0.0;
    // Parameters in radians, as DXF gives them too.
    double startParameter = 0.0;
    double endParameter = 0.0;
};

// SOLID and TRACE: four corners in the plane of one elevation.
class CDwgQuadrilateral : public CDwgObject {
public:
    int ReadDxf(CDxfStream& stream) override;
    // SOLID or TRACE by the type.
    int WriteDxf(CDxfStream& stream) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // convert/face_conversions.cpp, as the 3D face's.
    int ConvertToDrawing(CDwgConvertContext& context) override;

    double thickness = 0.0;
    double elevation = 0.0;
    // Corners 1 to 4; only x and y are used.
    DwgPoint3 corners[4];
    DwgPoint3 extrusion = DefaultExtrusion;
    // Used by the conversion into the drawing only.
    ElementChain conversionChain;
};

class CDwgSolid : public CDwgQuadrilateral {
public:
    CDwgSolid();
};

class CDwgTrace : public CDwgQuadrilateral {
public:
    CDwgTrace();
};

class CDwgShape : public CDwgObject {
public:
    CDwgShape();
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;

    DwgPoint3 insertion;
    double scale = 0.0;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double obliqueAngle = 0.0;
    double thickness = 0.0;
    int16_t shapeNumber = 0;
    DwgPoint3 extrusion = DefaultExtrusion;
    CDwgHandle styleRef{HandleCodeHardPointer};
};

class CDwg3dFace : public CDwgObject {
public:
    CDwg3dFace();
    int ReadDxf(CDxfStream& stream) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int WriteDxf(CDxfStream& stream) override;
    int ConvertToDrawing(CDwgConvertContext& context) override;

    // R2000 records leave the edge flags out when hasNoFlags is 1, and corner 1's z when
    // zIsZero is 1.
    int16_t hasNoFlags = 1;
    int16_t zIsZero = 1;
    DwgPoint3 corners[4];
    int16_t invisibleEdges = 0;
    // Used by the conversion into the drawing only.
    int32_t conversionState = 0;
};

// RAY and XLINE: a base point and a direction.
class CDwgInfiniteLine : public CDwgObject {
public:
    int ReadDxf(CDxfStream& stream) override;
    // RAY or XLINE by the type.
    int WriteDxf(CDxfStream& stream) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;

    DwgPoint3 basePoint;
    DwgPoint3 direction;
};

class CDwgRay : public CDwgInfiniteLine {
public:
    CDwgRay();
    int ConvertToDrawing(CDwgConvertContext& context) override;
};

class CDwgXLine : public CDwgInfiniteLine {
public:
    CDwgXLine();
    int ConvertToDrawing(CDwgConvertContext& context) override;
};

// REGION, 3DSOLID and BODY: the modeler data, kept as bytes (modeler_entities.cpp).
class CDwgModelerEntity : public CDwgObject {
public:
    static constexpr int16_t StoredModelerVersion = 64;

    int ReadDxf(CDxfStream& stream) override;
    // REGION, 3DSOLID or BODY by the type.
    int WriteDxf(CDxfStream& stream) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;

    int16_t modelerVersion = 0;
    double modelerValue = 0.0;
    std::vector<uint8_t> modelerData;
};

class CDwgRegion : public CDwgModelerEntity {
public:
    CDwgRegion();
};

class CDwg3dSolid : public CDwgModelerEntity {
public:
    CDwg3dSolid();
};

class CDwgBody : public CDwgModelerEntity {
public:
    CDwgBody();
};

} // namespace dwg
