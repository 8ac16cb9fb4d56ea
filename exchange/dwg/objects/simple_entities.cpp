#include "exchange/dwg/objects/simple_entities.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace dwg {
namespace {

// A shape name is its number; a name that does not begin with one leaves the number alone.
void TakeShapeNumber(const std::string& name, int16_t& number) {
    const char* begin = name.c_str();
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    if (end != begin) {
        number = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(value)));
    }
}

} // namespace

CDwgLine::CDwgLine() {
    SetEntityType(*this, DwgTypeLine);
}

// R2000 stores each end coordinate as a difference to the start and leaves z out when both z
// values are zero.
int CDwgLine::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        bool ok = true;
        if (reader.IsR2000()) {
            ok = Take(reader, zAreZero, reader.ReadBit()) &&
                 Take(reader, start.x, reader.ReadRawDouble()) &&
                 Take(reader, end.x, reader.ReadBitDoubleDefault(start.x)) &&
                 Take(reader, start.y, reader.ReadRawDouble()) &&
                 Take(reader, end.y, reader.ReadBitDoubleDefault(start.y)) &&
                 (zAreZero != 0 || (Take(reader, start.z, reader.ReadRawDouble()) &&
                                    Take(reader, end.z, reader.ReadBitDoubleDefault(start.z))));
        } else {
            ok = TakeBd3(reader, start) && TakeBd3(reader, end);
            zAreZero = start.z == 0.0 && end.z == 0.0 ? 1 : 0;
        }
        return ok && TakeThickness(reader, thickness) && TakeExtrusion(reader, extrusion);
    });
}

int CDwgLine::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        if (group.code == 30 || group.code == 31) {
            zAreZero = 0;
        }
        return TakePointGroup(group, 10, start) || TakePointGroup(group, 11, end) ||
               TakeReal(group, 39, thickness) || TakeExtrusionGroup(group, extrusion);
    });
}

CDwgPoint::CDwgPoint() {
    SetEntityType(*this, DwgTypePoint);
}

int CDwgPoint::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        return TakeBd3(reader, position) && TakeThickness(reader, thickness) &&
               TakeExtrusion(reader, extrusion) && Take(reader, xAxisAngle, reader.ReadBitDouble());
    });
}

int CDwgPoint::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        return TakePointGroup(group, 10, position) || TakeReal(group, 39, thickness) ||
               TakeExtrusionGroup(group, extrusion) || TakeAngle(group, 50, xAxisAngle);
    });
}

CDwgCircle::CDwgCircle() {
    SetEntityType(*this, DwgTypeCircle);
}

int CDwgCircle::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        return TakeBd3(reader, centre) && Take(reader, radius, reader.ReadBitDouble()) &&
               TakeThickness(reader, thickness) && TakeExtrusion(reader, extrusion);
    });
}

int CDwgCircle::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        return TakePointGroup(group, 10, centre) || TakeReal(group, 40, radius) ||
               TakeReal(group, 39, thickness) || TakeExtrusionGroup(group, extrusion);
    });
}

CDwgArc::CDwgArc() {
    SetEntityType(*this, DwgTypeArc);
}

int CDwgArc::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        return TakeBd3(reader, centre) && Take(reader, radius, reader.ReadBitDouble()) &&
               TakeThickness(reader, thickness) && TakeExtrusion(reader, extrusion) &&
               Take(reader, startAngle, reader.ReadBitDouble()) &&
               Take(reader, endAngle, reader.ReadBitDouble());
    });
}

int CDwgArc::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        return TakePointGroup(group, 10, centre) || TakeReal(group, 40, radius) ||
               TakeReal(group, 39, thickness) || TakeExtrusionGroup(group, extrusion) ||
               TakeAngle(group, 50, startAngle) || TakeAngle(group, 51, endAngle);
    });
}

CDwgEllipse::CDwgEllipse() {
    SetEntityType(*this, DwgTypeEllipse);
}

int CDwgEllipse::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        return TakeBd3(reader, centre) && TakeBd3(reader, majorAxis) &&
               TakeBd3(reader, extrusion) && Take(reader, axisRatio, reader.ReadBitDouble()) &&
               Take(reader, startParameter, reader.ReadBitDouble()) &&
               Take(reader, endParameter, reader.ReadBitDouble());
    });
}

int CDwgEllipse::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        return TakePointGroup(group, 10, centre) || TakePointGroup(group, 11, majorAxis) ||
               TakeExtrusionGroup(group, extrusion) || TakeReal(group, 40, axisRatio) ||
               TakeReal(group, 41, startParameter) || TakeReal(group, 42, endParameter);
    });
}

CDwgSolid::CDwgSolid() {
    SetEntityType(*this, DwgTypeSolid);
}

CDwgTrace::CDwgTrace() {
    SetEntityType(*this, DwgTypeTrace);
}

int CDwgQuadrilateral::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        if (!TakeThickness(reader, thickness) || !Take(reader, elevation, reader.ReadBitDouble())) {
            return false;
        }
        for (DwgPoint3& corner : corners) {
            if (!Take(reader, corner.x, reader.ReadRawDouble()) ||
                !Take(reader, corner.y, reader.ReadRawDouble())) {
                return false;
            }
        }
        return TakeExtrusion(reader, extrusion);
    });
}

// Every z group goes to the one elevation: the last one read counts.
int CDwgQuadrilateral::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        for (int i = 0; i < 4; ++i) {
            if (TakeReal(group, 10 + i, corners[i].x) || TakeReal(group, 20 + i, corners[i].y) ||
                TakeReal(group, 30 + i, elevation)) {
                return true;
            }
        }
        return TakeReal(group, 39, thickness) || TakeExtrusionGroup(group, extrusion);
    });
}

CDwgShape::CDwgShape() {
    SetEntityType(*this, DwgTypeShape);
}

int CDwgShape::ReadDwg(CDwgBitReader& reader) {
    const int result = ReadEntityRecord(*this, reader, [&] {
        return TakeBd3(reader, insertion) && Take(reader, scale, reader.ReadBitDouble()) &&
               Take(reader, rotation, reader.ReadBitDouble()) &&
               Take(reader, widthFactor, reader.ReadBitDouble()) &&
               Take(reader, obliqueAngle, reader.ReadBitDouble()) &&
               Take(reader, thickness, reader.ReadBitDouble()) &&
               Take(reader, shapeNumber, reader.ReadBitShort()) && TakeBd3(reader, extrusion);
    });
    return result != 0 ? result : styleRef.ReadDwg(reader);
}

int CDwgShape::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        if (group.code == 2) {
            TakeShapeNumber(group.text, shapeNumber);
            return true;
        }
        return TakePointGroup(group, 10, insertion) || TakeReal(group, 40, scale) ||
               TakeAngle(group, 50, rotation) || TakeReal(group, 41, widthFactor) ||
               TakeAngle(group, 51, obliqueAngle) || TakeReal(group, 39, thickness) ||
               TakeExtrusionGroup(group, extrusion);
    });
}

CDwg3dFace::CDwg3dFace() {
    SetEntityType(*this, DwgType3dFace);
}

// R2000 stores corners 2 to 4 as differences to the corner before and leaves out corner 1's z
// and the edge flags when they are zero.
int CDwg3dFace::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        if (!reader.IsR2000()) {
            for (DwgPoint3& corner : corners) {
                if (!TakeBd3(reader, corner)) {
                    return false;
                }
            }
            const bool read = Take(reader, invisibleEdges, reader.ReadBitShort());
            zIsZero = corners[0].z == 0.0 ? 1 : 0;
            hasNoFlags = invisibleEdges == 0 ? 1 : 0;
            return read;
        }
        if (!Take(reader, hasNoFlags, reader.ReadBit()) ||
            !Take(reader, zIsZero, reader.ReadBit()) ||
            !Take(reader, corners[0].x, reader.ReadRawDouble()) ||
            !Take(reader, corners[0].y, reader.ReadRawDouble()) ||
            (zIsZero == 0 && !Take(reader, corners[0].z, reader.ReadRawDouble()))) {
            return false;
        }
        for (int i = 1; i < 4; ++i) {
            if (!TakeDd3(reader, corners[i], corners[i - 1])) {
                return false;
            }
        }
        return hasNoFlags != 0 || Take(reader, invisibleEdges, reader.ReadBitShort());
    });
}

int CDwg3dFace::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        if (group.code == 30) {
            zIsZero = 0;
        }
        if (group.code == 70) {
            invisibleEdges = static_cast<int16_t>(group.integer);
            hasNoFlags = 0;
            return true;
        }
        for (int i = 0; i < 4; ++i) {
            if (TakePointGroup(group, 10 + i, corners[i])) {
                return true;
            }
        }
        return false;
    });
}

CDwgRay::CDwgRay() {
    SetEntityType(*this, DwgTypeRay);
}

CDwgXLine::CDwgXLine() {
    SetEntityType(*this, DwgTypeXLine);
}

int CDwgInfiniteLine::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(
        *this, reader, [&] { return TakeBd3(reader, basePoint) && TakeBd3(reader, direction); });
}

int CDwgInfiniteLine::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        return TakePointGroup(group, 10, basePoint) || TakePointGroup(group, 11, direction);
    });
}

CDwgRegion::CDwgRegion() {
    SetEntityType(*this, DwgTypeRegion);
}

CDwg3dSolid::CDwg3dSolid() {
    SetEntityType(*this, DwgType3dSolid);
    modelerValue = 1.0;
}

CDwgBody::CDwgBody() {
    SetEntityType(*this, DwgTypeBody);
}

// The modeler data of R13 to R2000 records: a flag for none, a format version, and for
// version 1 blocks of bytes, each led by its size, up to a block of size 0. What follows them
// (the wire frame) is passed over on the way to the handles.
int CDwgModelerEntity::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        const int16_t empty = reader.ReadBit();
        if (reader.HasError() || empty != 0) {
            return !reader.HasError();
        }
        const int16_t format = reader.ReadBitShort();
        if (reader.HasError() || format != 1) {
            return !reader.HasError();
        }
        std::vector<uint8_t> block;
        for (int32_t size = reader.ReadBitLong(); size != 0; size = reader.ReadBitLong()) {
            if (reader.ReadByteArray(block, size) < 0) {
                return false;
            }
            modelerData.insert(modelerData.end(), block.begin(), block.end());
            modelerVersion = StoredModelerVersion;
        }
        return !reader.HasError();
    });
}

// Each group 1 is one line of the modeler text.
int CDwgModelerEntity::ReadDxf(CDxfStream& stream) {
    modelerData.clear();
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        if (group.code == 1) {
            modelerData.insert(modelerData.end(), group.text.begin(), group.text.end());
            modelerData.push_back('\n');
            modelerVersion = StoredModelerVersion;
            return true;
        }
        return group.code == 3;
    });
}

double CDwgArc::GetStartX() const {
    return centre.x + radius * std::cos(reversed != 0 ? endAngle : startAngle);
}

double CDwgArc::GetStartY() const {
    return centre.y + radius * std::sin(reversed != 0 ? endAngle : startAngle);
}

double CDwgArc::GetEndX() const {
    return centre.x + radius * std::cos(reversed != 0 ? startAngle : endAngle);
}

double CDwgArc::GetEndY() const {
    return centre.y + radius * std::sin(reversed != 0 ? startAngle : endAngle);
}

double CDwgArc::GetBulge() const {
    const double sweep = startAngle <= endAngle ? endAngle - startAngle
                                                : 2 * std::numbers::pi - startAngle + endAngle;
    const double bulge = std::tan(sweep / 4);
    return reversed != 0 ? -bulge : bulge;
}

} // namespace dwg
