#include "exchange/dwg/objects/polylines.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/dxf_object_factory.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <algorithm>

namespace dwg {
namespace {

// The fewest bits one R2000 point after the first takes (two DD of the 00 form).
constexpr int MinimumDdPointBits = 4;
// Two raw doubles.
constexpr int RawPointBits = 128;
// A BD of the 10 form.
constexpr int MinimumBdBits = 2;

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

// Sets or clears one bit of a flag set.
void SetBit(int16_t& flags, int16_t bit, bool set) {
    flags = static_cast<int16_t>(set ? (flags | bit) : (flags & ~bit));
}

} // namespace

int CDwgPolylineHeader::ReadDwgVertexHandles(CDwgBitReader& reader, bool closingNeedsBytes) {
    if (ReadCommonEntityHandles(reader) != 0) {
        return -1;
    }
    return ReadOwnedHandles(reader, vertexHandles, closingNeedsBytes);
}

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
    const bool ok =
        ReadCommonEntityData(reader) == 0 && Take(reader, flags, reader.ReadBitShort()) &&
        Take(reader, curveType, reader.ReadBitShort()) &&
        Take(reader, startWidth, reader.ReadBitDouble()) &&
        Take(reader, endWidth, reader.ReadBitDouble()) && TakeThickness(reader, thickness) &&
        Take(reader, elevation, reader.ReadBitDouble()) && TakeExtrusion(reader, extrusion);
    return ok ? ReadDwgVertexHandles(reader, false) : -1;
}

int CDwgPolyline2d::ReadDxf(CDxfStream& stream) {
    return ReadDxfPolyline(
        stream,
        [this](const CDxfGroup& group) {
            return TakeReal(group, 30, elevation) || TakeReal(group, 39, thickness) ||
                   TakeReal(group, 40, startWidth) || TakeReal(group, 41, endWidth) ||
                   TakeShort(group, 70, flags) || TakeShort(group, 75, curveType) ||
                   TakeExtrusionGroup(group, extrusion);
        },
        Accepts2d);
}

CDwgPolyline3d::CDwgPolyline3d() {
    SetEntityType(*this, DwgTypePolyline3d);
}

int CDwgPolyline3d::ReadDwg(CDwgBitReader& reader) {
    const bool ok = ReadCommonEntityData(reader) == 0 &&
                    Take(reader, splineFlags, SignExtendedChar(reader.ReadRawChar())) &&
                    Take(reader, closedFlags, SignExtendedChar(reader.ReadRawChar()));
    return ok ? ReadDwgVertexHandles(reader, true) : -1;
}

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

CDwgPolylinePface::CDwgPolylinePface() {
    SetEntityType(*this, DwgTypePolylinePface);
}

int CDwgPolylinePface::ReadDwg(CDwgBitReader& reader) {
    const bool ok = ReadCommonEntityData(reader) == 0 &&
                    Take(reader, vertexCount, reader.ReadBitShort()) &&
                    Take(reader, faceCount, reader.ReadBitShort());
    return ok ? ReadDwgVertexHandles(reader, false) : -1;
}

int CDwgPolylinePface::ReadDxf(CDxfStream& stream) {
    return ReadDxfPolyline(
        stream,
        [this](const CDxfGroup& group) {
            return TakeShort(group, 71, vertexCount) || TakeShort(group, 72, faceCount);
        },
        AcceptsPface);
}

CDwgPolylineMesh::CDwgPolylineMesh() {
    SetEntityType(*this, DwgTypePolylineMesh);
}

int CDwgPolylineMesh::ReadDwg(CDwgBitReader& reader) {
    const bool ok = ReadCommonEntityData(reader) == 0 &&
                    Take(reader, flags, reader.ReadBitShort()) &&
                    Take(reader, curveType, reader.ReadBitShort()) &&
                    Take(reader, mVertexCount, reader.ReadBitShort()) &&
                    Take(reader, nVertexCount, reader.ReadBitShort()) &&
                    Take(reader, mDensity, reader.ReadBitShort()) &&
                    Take(reader, nDensity, reader.ReadBitShort());
    return ok ? ReadDwgVertexHandles(reader, false) : -1;
}

int CDwgPolylineMesh::ReadDxf(CDxfStream& stream) {
    return ReadDxfPolyline(
        stream,
        [this](const CDxfGroup& group) {
            return TakeShort(group, 70, flags) || TakeShort(group, 71, mVertexCount) ||
                   TakeShort(group, 72, nVertexCount) || TakeShort(group, 73, mDensity) ||
                   TakeShort(group, 74, nDensity) || TakeShort(group, 75, curveType);
        },
        AcceptsMesh);
}

CDwgVertex2d::CDwgVertex2d() {
    SetOwnedEntityType(*this, DwgTypeVertex2d);
    prevEntityRef.SetCode(HandleCodePlain);
    nextEntityRef.SetCode(HandleCodePlain);
}

int CDwgVertex2d::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        if (!Take(reader, flags, SignExtendedChar(reader.ReadRawChar())) ||
            !TakeBd3(reader, point) || !Take(reader, startWidth, reader.ReadBitDouble())) {
            return false;
        }
        if (startWidth < 0.0) {
            endWidth = startWidth;
        } else if (!Take(reader, endWidth, reader.ReadBitDouble())) {
            return false;
        }
        return Take(reader, bulge, reader.ReadBitDouble()) &&
               Take(reader, tangentDirection, reader.ReadBitDouble());
    });
}

int CDwgVertex2d::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        return TakePointGroup(group, 10, point) || TakeReal(group, 40, startWidth) ||
               TakeReal(group, 41, endWidth) || TakeReal(group, 42, bulge) ||
               TakeAngle(group, 50, tangentDirection) || TakeShort(group, 70, flags);
    });
}

int CDwgVertexPoint::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        return Take(reader, flags, SignExtendedChar(reader.ReadRawChar())) &&
               TakeBd3(reader, point);
    });
}

int CDwgVertexPoint::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        return TakePointGroup(group, 10, point) || TakeShort(group, 70, flags);
    });
}

CDwgVertex3d::CDwgVertex3d() {
    SetOwnedEntityType(*this, DwgTypeVertex3d);
}

CDwgVertexMesh::CDwgVertexMesh() {
    SetOwnedEntityType(*this, DwgTypeVertexMesh);
}

CDwgVertexPface::CDwgVertexPface() {
    SetOwnedEntityType(*this, DwgTypeVertexPface);
}

CDwgVertexPfaceFace::CDwgVertexPfaceFace() {
    SetOwnedEntityType(*this, DwgTypeVertexPfaceFace);
}

int CDwgVertexPfaceFace::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        return std::all_of(std::begin(vertexIndex), std::end(vertexIndex), [&](int16_t& index) {
            return Take(reader, index, reader.ReadBitShort());
        });
    });
}

int CDwgVertexPfaceFace::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        if (group.code < 71 || group.code > 74) {
            return false;
        }
        vertexIndex[group.code - 71] = static_cast<int16_t>(group.integer);
        return true;
    });
}

CDwgLwPolyline::CDwgLwPolyline() {
    SetEntityType(*this, DwgTypeLwPolyline);
}

int CDwgLwPolyline::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        const auto optional = [&](int16_t bit, double& field) {
            return (flags & bit) == 0 || Take(reader, field, reader.ReadBitDouble());
        };
        return Take(reader, flags, reader.ReadBitShort()) &&
               optional(LwPolylineHasConstantWidth, constantWidth) &&
               optional(LwPolylineHasElevation, elevation) &&
               optional(LwPolylineHasThickness, thickness) &&
               ((flags & LwPolylineHasExtrusion) == 0 || TakeBd3(reader, extrusion)) &&
               Take(reader, pointCount, reader.ReadBitLong()) &&
               ((flags & LwPolylineHasBulges) == 0 ||
                Take(reader, bulgeCount, reader.ReadBitLong())) &&
               ((flags & LwPolylineHasWidths) == 0 ||
                Take(reader, widthCount, reader.ReadBitLong())) &&
               ReadDwgPoints(reader) && ReadDwgBulgesAndWidths(reader);
    });
}

// R13 and R14 store raw points; R2000 the first raw and each further one as differences to the
// one before.
bool CDwgLwPolyline::ReadDwgPoints(CDwgBitReader& reader) {
    if (pointCount <= 0) {
        return pointCount == 0 || reader.CheckCount(pointCount, RawPointBits);
    }
    const bool r2000 = reader.IsR2000();
    if (!r2000 && reader.GetVersion() != DwgVersion::R13 &&
        reader.GetVersion() != DwgVersion::R14) {
        return true;
    }
    const int bitsPerPoint = r2000 ? MinimumDdPointBits : RawPointBits;
    if (!reader.CheckCount(pointCount - 1, bitsPerPoint) || !reader.CheckCount(1, RawPointBits)) {
        return false;
    }
    xValues.reserve(static_cast<size_t>(pointCount));
    yValues.reserve(static_cast<size_t>(pointCount));
    for (int32_t i = 0; i < pointCount; ++i) {
        const bool raw = !r2000 || i == 0;
        const double x = raw ? reader.ReadRawDouble() : reader.ReadBitDoubleDefault(xValues.back());
        const double y = raw ? reader.ReadRawDouble() : reader.ReadBitDoubleDefault(yValues.back());
        if (reader.HasError()) {
            return false;
        }
        xValues.push_back(x);
        yValues.push_back(y);
    }
    return true;
}

bool CDwgLwPolyline::ReadDwgBulgesAndWidths(CDwgBitReader& reader) {
    if (!reader.CheckCount(bulgeCount, MinimumBdBits) ||
        !reader.CheckCount(widthCount, 2 * MinimumBdBits)) {
        return false;
    }
    for (int32_t i = 0; i < bulgeCount; ++i) {
        const double bulge = reader.ReadBitDouble();
        if (reader.HasError()) {
            return false;
        }
        bulges.push_back(bulge);
    }
    for (int32_t i = 0; i < widthCount; ++i) {
        const double start = reader.ReadBitDouble();
        const double end = reader.ReadBitDouble();
        if (reader.HasError()) {
            return false;
        }
        startWidths.push_back(start);
        endWidths.push_back(end);
    }
    return true;
}

// The value belongs to the last point read; before the first point it is passed over.
void CDwgLwPolyline::TakeVertexValue(std::vector<double>& values, double value) {
    if (!values.empty()) {
        values.back() = value;
    }
}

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
        (group.code == 38 ? elevation : group.code == 39 ? thickness : constantWidth) = group.real;
        if (group.real != 0.0) {
            SetBit(flags, bit, true);
        }
        return true;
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
    default:
        if (TakeExtrusionGroup(group, extrusion)) {
            SetBit(flags, LwPolylineHasExtrusion, true);
            return true;
        }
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
    const int result = ReadEntityGroups(
        *this, stream, [this](const CDxfGroup& group) { return TakeLwGroup(group); });
    LimitCounts();
    return result;
}

} // namespace dwg
