/*
 * Reads, writes and lists the simple geometric entities in DWG form, and reads and writes them as
 * DXF groups. Each record layout is one lambda that ReadDwg, WriteDwg and ListDwgFields all hand
 * to a visitor, so the three cannot differ in field order; its && chain stops at the first field
 * that fails. Each DXF layout is likewise one table for both directions, except that rays and
 * construction lines have a table each for writing. Where a class serves two entities, the type
 * number set by the constructor picks the DXF name. The flags for values left out of R2000 records
 * are kept in step by the layouts and by the DXF readers' callbacks.
 */
#include "exchange/dwg/objects/simple_entities.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <array>
#include <cmath>
#include <numbers>

namespace dwg {
namespace {

// R2000 stores each end coordinate as a difference to the start and leaves z out while the flag
// says both z values are zero; the flag is written as held. R13 and R14 records carry no flag:
// the reader sets it from the values.
constexpr auto LineFields = [](auto& v, CDwgLine& e) {
    // The flag is set after both points because it needs their decoded z values: a start z of 0
    // with an end z of 2.5 gives 0, and only two zeros give 1.
    if (!v.IsR2000()) {
        return v.BD3(e.start) && v.BD3(e.end) &&
               v.OnRead([&] { e.zAreZero = e.start.z == 0.0 && e.end.z == 0.0 ? 1 : 0; }) &&
               v.BT(e.thickness) && v.BE(e.extrusion);
    }
    // The flag comes first since it decides whether the z fields follow, and each start coordinate
    // comes before the end coordinate that is stored against it. With the flag at 1 neither z is
    // visited: a read leaves the members as they were, and a write drops any z they hold. Code
    // that sets a nonzero z must therefore also set zAreZero to 0.
    return v.B(e.zAreZero) && v.RD(e.start.x) && v.DD(e.end.x, e.start.x) && v.RD(e.start.y) &&
           v.DD(e.end.y, e.start.y) &&
           (e.zAreZero != 0 || (v.RD(e.start.z) && v.DD(e.end.z, e.start.z))) &&
           v.BT(e.thickness) && v.BE(e.extrusion);
};

constexpr auto PointFields = [](auto& v, CDwgPoint& e) {
    // The angle follows the extrusion here but precedes it in PointGroups; the two orders belong
    // to different formats and are not to be matched to each other.
    return v.BD3(e.position) && v.BT(e.thickness) && v.BE(e.extrusion) && v.BD(e.xAxisAngle);
};

constexpr auto CircleFields = [](auto& v, CDwgCircle& e) {
    return v.BD3(e.centre) && v.BD(e.radius) && v.BT(e.thickness) && v.BE(e.extrusion);
};

constexpr auto ArcFields = [](auto& v, CDwgArc& e) {
    // The first four fields are those of a circle in the same order. The reversed member is not
    // among the fields, so it is neither stored nor restored.
    return v.BD3(e.centre) && v.BD(e.radius) && v.BT(e.thickness) && v.BE(e.extrusion) &&
           v.BD(e.startAngle) && v.BD(e.endAngle);
};

// The extrusion of an ellipse is three full BD in every version.
constexpr auto EllipseFields = [](auto& v, CDwgEllipse& e) {
    return v.BD3(e.centre) && v.BD3(e.majorAxis) && v.BD3(e.extrusion) && v.BD(e.axisRatio) &&
           v.BD(e.startParameter) && v.BD(e.endParameter);
};

// SOLID and TRACE: only x and y of each corner, the elevation standing for every z.
constexpr auto QuadrilateralFields = [](auto& v, CDwgQuadrilateral& e) {
    // The z members of the corners are not visited, so after a read the height must be taken from
    // elevation, not from corners[i].z.
    return v.BT(e.thickness) && v.BD(e.elevation) && v.RD2(e.corners[0]) && v.RD2(e.corners[1]) &&
           v.RD2(e.corners[2]) && v.RD2(e.corners[3]) && v.BE(e.extrusion);
};

// The thickness and the extrusion are plain bit doubles in every version.
constexpr auto ShapeFields = [](auto& v, CDwgShape& e) {
    return v.BD3(e.insertion) && v.BD(e.scale) && v.BD(e.rotation) && v.BD(e.widthFactor) &&
           v.BD(e.obliqueAngle) && v.BD(e.thickness) && v.BS(e.shapeNumber) && v.BD3(e.extrusion);
};

// The style reference is kept apart from ShapeFields because a DWG record holds its handles after
// the data part, whose size is measured between the two.
constexpr auto ShapeHandles = [](auto& v, CDwgShape& e) { return v.H(e.styleRef); };

// R2000 stores corners 2 to 4 as differences to the corner before, their z always, and leaves out
// corner 1's z and the edge flags while their flags say so; the flags are written as held. Corner
// 2's z goes against the z the decoder holds for corner 1, which is 0 when it was left out. R13
// and R14 records carry no flags: the reader sets them from the values.
constexpr auto FaceFields = [](auto& v, CDwg3dFace& e) {
    DwgPoint3* c = e.corners;
    if (!v.IsR2000()) {
        return v.BD3(c[0]) && v.BD3(c[1]) && v.BD3(c[2]) && v.BD3(c[3]) && v.BS(e.invisibleEdges) &&
               v.OnRead([&] {
                   // Only corner 1 is tested, as the other corners' z values are stored in any
                   // case. With z values 0, 3, 3 and 0 the flag is still 1.
                   e.zIsZero = c[0].z == 0.0 ? 1 : 0;
                   e.hasNoFlags = e.invisibleEdges == 0 ? 1 : 0;
               });
    }
    // Both flags are needed before anything else: zIsZero decides here whether a z follows x and
    // y, and hasNoFlags decides at the end whether the edge flags do.
    if (!v.B(e.hasNoFlags) || !v.B(e.zIsZero) || !v.RD2(c[0]) ||
        (e.zIsZero == 0 && !v.RD(c[0].z))) {
        return false;
    }
    // Built only after corner 1 is complete, since a read fills it just above. Using 0 for a z
    // that was left out gives reading and writing the same base: if corner 1 holds z 4 while
    // zIsZero is 1, corner 2 is still written against 0.
    const DwgPoint3 first{c[0].x, c[0].y, e.zIsZero == 0 ? c[0].z : 0.0};
    // The order matters on reading: each corner must be decoded before it serves as the base of
    // the next. When hasNoFlags is 1, invisibleEdges keeps the value it had, which is 0 in a new
    // face.
    return v.DD3(c[1], first) && v.DD3(c[2], c[1]) && v.DD3(c[3], c[2]) &&
           (e.hasNoFlags != 0 || v.BS(e.invisibleEdges));
};

// RAY and XLINE share the record; only the type code tells them apart.
constexpr auto InfiniteLineFields = [](auto& v, CDwgInfiniteLine& e) {
    return v.BD3(e.basePoint) && v.BD3(e.direction);
};

template <typename R> using G = DxfGroups<R>;

// Point 10 takes groups 10, 20 and 30, and point 11 takes 11, 21 and 31. DXF has no group for
// zAreZero, so ReadDxf derives it while the groups pass.
constexpr auto LineGroups = std::to_array({
    G<CDwgLine>::Marker("AcDbLine"),
    G<CDwgLine>::Thickness(&CDwgLine::thickness),
    G<CDwgLine>::Point(10, &CDwgLine::start),
    G<CDwgLine>::Point(11, &CDwgLine::end),
    G<CDwgLine>::Extrusion(&CDwgLine::extrusion),
});

// DXF gives this angle in degrees while the member holds radians, so it has an angle entry and not
// a Real one.
constexpr auto PointGroups = std::to_array({
    G<CDwgPoint>::Marker("AcDbPoint"),
    G<CDwgPoint>::Point(10, &CDwgPoint::position),
    G<CDwgPoint>::Thickness(&CDwgPoint::thickness),
    G<CDwgPoint>::AngleUnlessZero(50, &CDwgPoint::xAxisAngle),
    G<CDwgPoint>::Extrusion(&CDwgPoint::extrusion),
});

constexpr auto CircleGroups = std::to_array({
    G<CDwgCircle>::Marker("AcDbCircle"),
    G<CDwgCircle>::Thickness(&CDwgCircle::thickness),
    G<CDwgCircle>::Point(10, &CDwgCircle::centre),
    G<CDwgCircle>::Real(40, &CDwgCircle::radius),
    G<CDwgCircle>::Extrusion(&CDwgCircle::extrusion),
});

// Two markers are needed because an ARC in DXF is a circle part, with centre and radius, followed
// by an arc part with the angles. The angles must stay below the second marker.
constexpr auto ArcGroups = std::to_array({
    G<CDwgArc>::Marker("AcDbCircle"),
    G<CDwgArc>::Thickness(&CDwgArc::thickness),
    G<CDwgArc>::Point(10, &CDwgArc::centre),
    G<CDwgArc>::Real(40, &CDwgArc::radius),
    G<CDwgArc>::Marker("AcDbArc"),
    G<CDwgArc>::Angle(50, &CDwgArc::startAngle),
    G<CDwgArc>::Angle(51, &CDwgArc::endAngle),
    G<CDwgArc>::Extrusion(&CDwgArc::extrusion),
});

// The parameters are radians in DXF too.
constexpr auto EllipseGroups = std::to_array({
    G<CDwgEllipse>::Marker("AcDbEllipse"),
    G<CDwgEllipse>::Point(10, &CDwgEllipse::centre),
    G<CDwgEllipse>::Point(11, &CDwgEllipse::majorAxis),
    G<CDwgEllipse>::Real(40, &CDwgEllipse::axisRatio),
    G<CDwgEllipse>::Real(41, &CDwgEllipse::startParameter),
    G<CDwgEllipse>::Real(42, &CDwgEllipse::endParameter),
    G<CDwgEllipse>::Extrusion(&CDwgEllipse::extrusion),
});

// Every corner's z is the one elevation: the last z group read counts.
using Quad = CDwgQuadrilateral;
// SOLID and TRACE share the AcDbTrace marker. Since four entries feed one elevation, z groups of
// 0, 0, 0 and 5 leave it at 5.
constexpr auto QuadrilateralGroups = std::to_array({
    G<Quad>::Marker("AcDbTrace"),
    G<Quad>::PlanePointOf(10, &Quad::corners, 0, &Quad::elevation),
    G<Quad>::PlanePointOf(11, &Quad::corners, 1, &Quad::elevation),
    G<Quad>::PlanePointOf(12, &Quad::corners, 2, &Quad::elevation),
    G<Quad>::PlanePointOf(13, &Quad::corners, 3, &Quad::elevation),
    G<Quad>::Thickness(&Quad::thickness),
    G<Quad>::Extrusion(&Quad::extrusion),
});

// The shape is named by its number.
constexpr auto ShapeGroups = std::to_array({
    G<CDwgShape>::Marker("AcDbShape"),
    G<CDwgShape>::Thickness(&CDwgShape::thickness),
    G<CDwgShape>::Point(10, &CDwgShape::insertion),
    G<CDwgShape>::Real(40, &CDwgShape::scale),
    G<CDwgShape>::ShortAsText(2, &CDwgShape::shapeNumber),
    G<CDwgShape>::AngleUnlessZero(50, &CDwgShape::rotation),
    G<CDwgShape>::RealUnless(41, &CDwgShape::widthFactor, 1.0),
    G<CDwgShape>::AngleUnlessZero(51, &CDwgShape::obliqueAngle),
    G<CDwgShape>::Extrusion(&CDwgShape::extrusion),
});

// The edge flags are written also when all edges are visible (0).
constexpr auto FaceGroups = std::to_array({
    G<CDwg3dFace>::Marker("AcDbFace"),
    G<CDwg3dFace>::PointOf(10, &CDwg3dFace::corners, 0),
    G<CDwg3dFace>::PointOf(11, &CDwg3dFace::corners, 1),
    G<CDwg3dFace>::PointOf(12, &CDwg3dFace::corners, 2),
    G<CDwg3dFace>::PointOf(13, &CDwg3dFace::corners, 3),
    G<CDwg3dFace>::Short(70, &CDwg3dFace::invisibleEdges),
});

using Infinite = CDwgInfiniteLine;
constexpr auto RayGroups = std::to_array({
    G<Infinite>::Marker("AcDbRay"),
    G<Infinite>::Point(10, &Infinite::basePoint),
    G<Infinite>::Point(11, &Infinite::direction),
});

// Differs from RayGroups in the marker alone; a change to the points of one table belongs in the
// other too.
constexpr auto XLineGroups = std::to_array({
    G<Infinite>::Marker("AcDbXline"),
    G<Infinite>::Point(10, &Infinite::basePoint),
    G<Infinite>::Point(11, &Infinite::direction),
});

} // namespace

CDwgLine::CDwgLine() {
    SetEntityType(*this, DwgTypeLine);
}

int CDwgLine::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, LineFields);
}

int CDwgLine::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, LineFields);
}

bool CDwgLine::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, LineFields);
}

// A z group in the file means the z values are held.
int CDwgLine::ReadDxf(CDxfStream& stream) {
    // The callback looks at the code and not the value, so a z group of 0.0 also sets the flag to
    // 0 and an R2000 record then stores both z values. Without any z group the constructor's
    // default of 1 stays.
    return ReadEntityGroupTable(*this, stream, LineGroups, [this](const CDxfGroup& group) {
        if (group.code == 30 || group.code == 31) {
            zAreZero = 0;
        }
    });
}

int CDwgLine::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "LINE", LineGroups);
}

CDwgPoint::CDwgPoint() {
    SetEntityType(*this, DwgTypePoint);
}

int CDwgPoint::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, PointFields);
}

int CDwgPoint::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, PointFields);
}

bool CDwgPoint::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, PointFields);
}

int CDwgPoint::ReadDxf(CDxfStream& stream) {
    // No callback is needed, unlike for a line: the point's record has no flag that must follow
    // the groups read.
    return ReadEntityGroupTable(*this, stream, PointGroups);
}

int CDwgPoint::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "POINT", PointGroups);
}

CDwgCircle::CDwgCircle() {
    SetEntityType(*this, DwgTypeCircle);
}

int CDwgCircle::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, CircleFields);
}

int CDwgCircle::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, CircleFields);
}

bool CDwgCircle::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, CircleFields);
}

int CDwgCircle::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, CircleGroups);
}

int CDwgCircle::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "CIRCLE", CircleGroups);
}

CDwgArc::CDwgArc() {
    SetEntityType(*this, DwgTypeArc);
}

int CDwgArc::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, ArcFields);
}

int CDwgArc::WriteDwg(CDwgBitWriter& writer) {
    // The arc is written from startAngle to endAngle whatever reversed says, so a clockwise arc
    // goes into the file in its counter-clockwise form.
    return WriteEntityFields(writer, *this, ArcFields);
}

bool CDwgArc::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, ArcFields);
}

int CDwgArc::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, ArcGroups);
}

int CDwgArc::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "ARC", ArcGroups);
}

// A new ellipse has an axis ratio of 0 and both parameters at 0, so code that builds one must set
// these as well as the centre and the major axis.
CDwgEllipse::CDwgEllipse() {
    SetEntityType(*this, DwgTypeEllipse);
}

int CDwgEllipse::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, EllipseFields);
}

int CDwgEllipse::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, EllipseFields);
}

bool CDwgEllipse::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, EllipseFields);
}

int CDwgEllipse::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, EllipseGroups);
}

int CDwgEllipse::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "ELLIPSE", EllipseGroups);
}

// CDwgSolid and CDwgTrace add nothing but their type number; the fields and all reading and
// writing are in CDwgQuadrilateral.
CDwgSolid::CDwgSolid() {
    SetEntityType(*this, DwgTypeSolid);
}

CDwgTrace::CDwgTrace() {
    SetEntityType(*this, DwgTypeTrace);
}

int CDwgQuadrilateral::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, QuadrilateralFields);
}

int CDwgQuadrilateral::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, QuadrilateralFields);
}

bool CDwgQuadrilateral::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, QuadrilateralFields);
}

int CDwgQuadrilateral::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, QuadrilateralGroups);
}

int CDwgQuadrilateral::WriteDxf(CDxfStream& stream) {
    // Any type other than TRACE is written as SOLID, so a further class derived from this one
    // would need its own case here.
    return WriteEntityGroupTable(stream, *this, typeNumber == DwgTypeTrace ? "TRACE" : "SOLID",
                                 QuadrilateralGroups);
}

CDwgShape::CDwgShape() {
    SetEntityType(*this, DwgTypeShape);
}

int CDwgShape::ReadDwg(CDwgBitReader& reader) {
    // The handles lambda must be passed to the reader, the writer and the lister alike; leaving it
    // out of one would lose the style reference there.
    return ReadEntityFields(*this, reader, ShapeFields, ShapeHandles);
}

int CDwgShape::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, ShapeFields, ShapeHandles);
}

bool CDwgShape::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, ShapeFields, ShapeHandles);
}

int CDwgShape::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, ShapeGroups);
}

int CDwgShape::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "SHAPE", ShapeGroups);
}

CDwg3dFace::CDwg3dFace() {
    SetEntityType(*this, DwgType3dFace);
}

int CDwg3dFace::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, FaceFields);
}

int CDwg3dFace::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, FaceFields);
}

bool CDwg3dFace::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, FaceFields);
}

// A z group of corner 1 means its z is held, a flags group that the flags are.
int CDwg3dFace::ReadDxf(CDxfStream& stream) {
    // Only group 30 matters for zIsZero: groups 31 to 33 belong to corners whose z an R2000 record
    // stores anyway.
    return ReadEntityGroupTable(*this, stream, FaceGroups, [this](const CDxfGroup& group) {
        if (group.code == 30) {
            zIsZero = 0;
        }
        // A group 70 with value 0 counts as well, so a face whose edges are all visible then has
        // its edge flags stored in an R2000 record.
        if (group.code == 70) {
            hasNoFlags = 0;
        }
    });
}

int CDwg3dFace::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "3DFACE", FaceGroups);
}

// As with SOLID and TRACE, the type number is what tells a ray from an XLINE in the shared base;
// the data members are the same.
CDwgRay::CDwgRay() {
    SetEntityType(*this, DwgTypeRay);
}

CDwgXLine::CDwgXLine() {
    SetEntityType(*this, DwgTypeXLine);
}

int CDwgInfiniteLine::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, InfiniteLineFields);
}

int CDwgInfiniteLine::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, InfiniteLineFields);
}

bool CDwgInfiniteLine::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, InfiniteLineFields);
}

// RAY and XLINE groups are the same; the reader takes either table.
int CDwgInfiniteLine::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, RayGroups);
}

int CDwgInfiniteLine::WriteDxf(CDxfStream& stream) {
    // Writing has to choose the table, since the marker must agree with the entity name. Any type
    // other than RAY is written as XLINE.
    return typeNumber == DwgTypeRay ? WriteEntityGroupTable(stream, *this, "RAY", RayGroups)
                                    : WriteEntityGroupTable(stream, *this, "XLINE", XLineGroups);
}

// The angles swap roles for a reversed arc. With centre x 0, radius 2, start angle 0 and end angle
// pi/2, the result is 2, or 0 when reversed. The extrusion is not applied here or in the three
// methods below, so the points are in the arc's own coordinate system.
double CDwgArc::GetStartX() const {
    return centre.x + radius * std::cos(reversed != 0 ? endAngle : startAngle);
}

double CDwgArc::GetStartY() const {
    return centre.y + radius * std::sin(reversed != 0 ? endAngle : startAngle);
}

// Takes the angle that GetStartX does not, so the two must be changed together.
double CDwgArc::GetEndX() const {
    return centre.x + radius * std::cos(reversed != 0 ? startAngle : endAngle);
}

double CDwgArc::GetEndY() const {
    return centre.y + radius * std::sin(reversed != 0 ? startAngle : endAngle);
}

double CDwgArc::GetBulge() const {
    // An arc that passes through angle 0 has a start angle above its end angle, and a full turn is
    // added: from 3pi/2 to pi/2 the sweep is 2pi - 3pi/2 + pi/2 = pi. This expects both angles
    // within one turn; equal angles give a sweep of 0, not a full circle.
    const double sweep = startAngle <= endAngle ? endAngle - startAngle
                                                : 2 * std::numbers::pi - startAngle + endAngle;
    // A bulge is the tangent of a quarter of the included angle, so a half circle gives tan(pi/4)
    // = 1, or -1 when reversed. The value grows without limit as the sweep nears a full turn.
    const double bulge = std::tan(sweep / 4);
    return reversed != 0 ? -bulge : bulge;
}

} // namespace dwg
