#include "exchange/dwg/objects/leaders.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <algorithm>

namespace dwg {
namespace {

// Three BD of the shortest form.
constexpr int LeaderVertexBits = 6;

bool IsR13OrR14(const CDwgBitReader& reader) {
    return reader.GetVersion() == DwgVersion::R13 || reader.GetVersion() == DwgVersion::R14;
}

} // namespace

CDwgLeader::CDwgLeader() {
    SetEntityType(*this, DwgTypeLeader);
}

int CDwgLeader::GetUsableVertexCount() const {
    const size_t shortest = std::min({vertexX.size(), vertexY.size(), vertexZ.size()});
    return static_cast<int>(
        std::min<int64_t>(static_cast<int64_t>(shortest), std::max(pointCount, 0)));
}

int CDwgLeader::ReadDwg(CDwgBitReader& reader) {
    const bool ok = ReadCommonEntityData(reader) == 0 &&
                    Take(reader, unnamedBit, reader.ReadBit()) &&
                    Take(reader, annotationType, reader.ReadBitShort()) &&
                    Take(reader, pathType, reader.ReadBitShort()) &&
                    Take(reader, pointCount, reader.ReadBitLong()) && ReadDwgVertices(reader) &&
                    ReadDwgDirections(reader) && ReadDwgBoxAndArrow(reader);
    if (!ok || ReadCommonEntityHandles(reader) != 0 || annotationHandle.ReadDwg(reader) != 0) {
        return -1;
    }
    return dimStyleHandle.ReadDwg(reader);
}

// A count larger than the bits left can hold fails before anything is read for it.
bool CDwgLeader::ReadDwgVertices(CDwgBitReader& reader) {
    if (pointCount <= 0) {
        return true;
    }
    if (!reader.CheckCount(pointCount, LeaderVertexBits)) {
        return false;
    }
    for (int32_t i = 0; i < pointCount; ++i) {
        if (!AppendBitDouble(reader, vertexX) || !AppendBitDouble(reader, vertexY) ||
            !AppendBitDouble(reader, vertexZ)) {
            return false;
        }
    }
    return true;
}

bool CDwgLeader::ReadDwgDirections(CDwgBitReader& reader) {
    return TakeBd3(reader, origin) && TakeBd3(reader, extrusion) && TakeBd3(reader, xDirection) &&
           TakeBd3(reader, blockInsertionOffset) &&
           (reader.GetVersion() == DwgVersion::R13 || TakeBd3(reader, endPointProjection)) &&
           (!IsR13OrR14(reader) || Take(reader, dimensionGap, reader.ReadBitDouble()));
}

bool CDwgLeader::ReadDwgBoxAndArrow(CDwgBitReader& reader) {
    const bool ok = Take(reader, boxHeight, reader.ReadBitDouble()) &&
                    Take(reader, boxWidth, reader.ReadBitDouble()) &&
                    Take(reader, hookLineDirection, reader.ReadBit()) &&
                    Take(reader, arrowheadOn, reader.ReadBit());
    if (!ok) {
        return false;
    }
    if (IsR13OrR14(reader)) {
        return Take(reader, arrowheadType, reader.ReadBitShort()) &&
               Take(reader, arrowSize, reader.ReadBitDouble()) &&
               Take(reader, unnamedBitA, reader.ReadBit()) &&
               Take(reader, unnamedBitB, reader.ReadBit()) &&
               Take(reader, unnamedShort, reader.ReadBitShort()) &&
               Take(reader, byBlockColour, reader.ReadBitShort()) &&
               Take(reader, hookLineFlag, reader.ReadBit()) &&
               Take(reader, unnamedBitC, reader.ReadBit());
    }
    return !reader.IsR2000() || (Take(reader, unnamedShort, reader.ReadBitShort()) &&
                                 Take(reader, hookLineFlag, reader.ReadBit()) &&
                                 Take(reader, unnamedBitC, reader.ReadBit()));
}

int CDwgLeader::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream,
                            [this](const CDxfGroup& group) { return TakeLeaderGroup(group); });
}

bool CDwgLeader::TakeLeaderGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 3:
        TakeDimStyleName(group.text);
        return true;
    case 10:
        vertexX.push_back(group.real);
        pointCount = static_cast<int32_t>(vertexX.size());
        return true;
    case 20:
        vertexY.push_back(group.real);
        return true;
    case 30:
        vertexZ.push_back(group.real);
        return true;
    case 71:
        arrowheadOn = group.integer == 1 ? 1 : 0;
        return true;
    case 76:
        pointCount = group.integer;
        return true;
    case 340:
        annotationHandle = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    default:
        return TakeShort(group, 72, pathType) || TakeShort(group, 73, annotationType) ||
               TakeShort(group, 74, hookLineDirection) || TakeReal(group, 40, boxHeight) ||
               TakeReal(group, 41, boxWidth) || TakeExtrusionGroup(group, extrusion) ||
               TakePointGroup(group, 211, xDirection) ||
               TakePointGroup(group, 212, blockInsertionOffset);
    }
}

CDwgTolerance::CDwgTolerance() {
    SetEntityType(*this, DwgTypeTolerance);
}

int CDwgTolerance::ReadDwg(CDwgBitReader& reader) {
    const bool ok = ReadCommonEntityData(reader) == 0 &&
                    (!IsR13OrR14(reader) || (Take(reader, unnamedShort, reader.ReadBitShort()) &&
                                             Take(reader, height, reader.ReadBitDouble()) &&
                                             Take(reader, dimensionGap, reader.ReadBitDouble()))) &&
                    TakeBd3(reader, insertionPoint) && TakeBd3(reader, xDirection) &&
                    TakeBd3(reader, extrusion) && Take(reader, frameText, reader.ReadText());
    if (!ok || ReadCommonEntityHandles(reader) != 0) {
        return -1;
    }
    return dimStyleHandle.ReadDwg(reader);
}

int CDwgTolerance::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        if (group.code == 1) {
            frameText = CDxfStream::UnescapeLineBreaks(group.text);
            return true;
        }
        if (group.code == 3) {
            TakeDimStyleName(group.text);
            return true;
        }
        return TakePointGroup(group, 10, insertionPoint) || TakePointGroup(group, 11, xDirection) ||
               TakeExtrusionGroup(group, extrusion);
    });
}

} // namespace dwg
