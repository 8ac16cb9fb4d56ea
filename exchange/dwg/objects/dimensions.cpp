#include "exchange/dwg/objects/dimensions.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/entity_reading.h"

namespace dwg {
namespace {

// Bits of a DXF dimension's group 70 besides the kind.
constexpr int32_t DxfDimensionBlockOwnedAlone = 0x20;
constexpr int32_t DxfDimensionXOrdinate = 0x40;
constexpr int32_t DxfDimensionTextMoved = 0x80;

void SetFlag(int16_t& flags, int16_t bit, bool set) {
    flags = static_cast<int16_t>(set ? (flags | bit) : (flags & ~bit));
}

// The handle of the table record of that type and name with code 5; a name that names none
// leaves the handle as it was.
void TakeRecordHandle(const CDwgObject& object, int type, const std::string& name,
                      CDwgHandle& handle) {
    const CDwgDatabase* database = object.GetDatabase();
    if (const CDwgObject* record =
            database != nullptr ? database->FindTableRecord(type, name) : nullptr) {
        handle = WithCode(record->ownHandle, HandleCodeHardPointer);
    }
}

} // namespace

void CDwgDimensionBase::TakeDimStyleName(const std::string& name) {
    TakeRecordHandle(*this, DwgTypeDimStyle, name, dimStyleHandle);
}

CDwgDimension::CDwgDimension(int16_t type) {
    SetEntityType(*this, type);
}

int CDwgDimension::ReadDwg(CDwgBitReader& reader) {
    const bool ok = ReadCommonEntityData(reader) == 0 && ReadDwgCommonFields(reader) &&
                    ReadDwgOwnFields(reader);
    if (!ok || ReadCommonEntityHandles(reader) != 0 || dimStyleHandle.ReadDwg(reader) != 0) {
        return -1;
    }
    return blockHandle.ReadDwg(reader);
}

bool CDwgDimension::ReadDwgCommonFields(CDwgBitReader& reader) {
    const bool ok =
        TakeBd3(reader, extrusion) && Take(reader, textMidpointX, reader.ReadRawDouble()) &&
        Take(reader, textMidpointY, reader.ReadRawDouble()) &&
        Take(reader, elevation, reader.ReadBitDouble()) &&
        Take(reader, flags, SignExtendedChar(reader.ReadRawChar())) &&
        Take(reader, userText, reader.ReadText()) &&
        Take(reader, textRotation, reader.ReadBitDouble()) &&
        Take(reader, horizontalDirection, reader.ReadBitDouble()) &&
        TakeBd3(reader, insertionScale) && Take(reader, insertionRotation, reader.ReadBitDouble());
    const bool r2000Ok =
        !reader.IsR2000() || (Take(reader, attachmentPoint, reader.ReadBitShort()) &&
                              Take(reader, lineSpacingStyle, reader.ReadBitShort()) &&
                              Take(reader, lineSpacingFactor, reader.ReadBitDouble()) &&
                              Take(reader, actualMeasurement, reader.ReadBitDouble()));
    return ok && r2000Ok && Take(reader, cloneInsertionX, reader.ReadRawDouble()) &&
           Take(reader, cloneInsertionY, reader.ReadRawDouble());
}

int CDwgDimension::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        return TakeOwnGroup(group) || TakeCommonGroup(group);
    });
}

bool CDwgDimension::TakeCommonGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 1:
        userText = group.text;
        return true;
    case 2:
        TakeBlockName(group.text);
        return true;
    case 3:
        TakeDimStyleName(group.text);
        return true;
    case 31:
    case 32:
        elevation = group.real;
        return true;
    case 70:
        TakeFlagGroup(group.integer);
        return true;
    default:
        return TakeReal(group, 11, textMidpointX) || TakeReal(group, 21, textMidpointY) ||
               TakeReal(group, 12, cloneInsertionX) || TakeReal(group, 22, cloneInsertionY) ||
               TakeReal(group, 41, lineSpacingFactor) || TakeReal(group, 42, actualMeasurement) ||
               TakeShort(group, 71, attachmentPoint) || TakeShort(group, 72, lineSpacingStyle) ||
               TakeAngle(group, 53, textRotation) || TakeExtrusionGroup(group, extrusion);
    }
}

// The block record is looked up by the name it had in the DXF file.
void CDwgDimension::TakeBlockName(const std::string& name) {
    TakeRecordHandle(*this, DwgTypeBlockHeaderByDxfName, name, blockHandle);
}

// The kind bits and the x-ordinate bit are no flags of this field.
void CDwgDimension::TakeFlagGroup(int32_t value) {
    SetFlag(flags, DimensionTextAtDefaultPlace, (value & DxfDimensionTextMoved) == 0);
    SetFlag(flags, DimensionBlockOwnedAlone, (value & DxfDimensionBlockOwnedAlone) != 0);
}

CDwgDimOrdinate::CDwgDimOrdinate() : CDwgDimension(DwgTypeDimOrdinate) {}

bool CDwgDimOrdinate::ReadDwgOwnFields(CDwgBitReader& reader) {
    return TakeBd3(reader, definitionPoint) && TakeBd3(reader, featureLocation) &&
           TakeBd3(reader, leaderEndPoint) &&
           Take(reader, ordinateFlags, SignExtendedChar(reader.ReadRawChar()));
}

bool CDwgDimOrdinate::TakeOwnGroup(const CDxfGroup& group) {
    // Group 70 also holds the common flags, so it is left to the common groups as well.
    if (group.code == 70) {
        ordinateFlags = (group.integer & DxfDimensionXOrdinate) != 0 ? 1 : 0;
        return false;
    }
    return TakePointGroup(group, 10, definitionPoint) ||
           TakePointGroup(group, 13, featureLocation) || TakePointGroup(group, 14, leaderEndPoint);
}

bool CDwgDimExtensionLines::ReadDwgOwnFields(CDwgBitReader& reader) {
    return TakeBd3(reader, firstExtensionOrigin) && TakeBd3(reader, secondExtensionOrigin) &&
           TakeBd3(reader, dimensionLinePoint) &&
           Take(reader, extensionLineRotation, reader.ReadBitDouble());
}

bool CDwgDimExtensionLines::TakeOwnGroup(const CDxfGroup& group) {
    return TakePointGroup(group, 13, firstExtensionOrigin) ||
           TakePointGroup(group, 14, secondExtensionOrigin) ||
           TakePointGroup(group, 10, dimensionLinePoint) ||
           TakeAngle(group, 52, extensionLineRotation);
}

CDwgDimLinear::CDwgDimLinear() : CDwgDimExtensionLines(DwgTypeDimLinear) {}

bool CDwgDimLinear::ReadDwgOwnFields(CDwgBitReader& reader) {
    return CDwgDimExtensionLines::ReadDwgOwnFields(reader) &&
           Take(reader, dimensionRotation, reader.ReadBitDouble());
}

bool CDwgDimLinear::TakeOwnGroup(const CDxfGroup& group) {
    return CDwgDimExtensionLines::TakeOwnGroup(group) || TakeAngle(group, 50, dimensionRotation);
}

CDwgDimAligned::CDwgDimAligned() : CDwgDimExtensionLines(DwgTypeDimAligned) {}

CDwgDimAng3Pt::CDwgDimAng3Pt() : CDwgDimension(DwgTypeDimAng3Pt) {}

bool CDwgDimAng3Pt::ReadDwgOwnFields(CDwgBitReader& reader) {
    return TakeBd3(reader, arcPoint) && TakeBd3(reader, firstExtensionPoint) &&
           TakeBd3(reader, secondExtensionPoint) && TakeBd3(reader, vertex);
}

bool CDwgDimAng3Pt::TakeOwnGroup(const CDxfGroup& group) {
    return TakePointGroup(group, 10, arcPoint) || TakePointGroup(group, 13, firstExtensionPoint) ||
           TakePointGroup(group, 14, secondExtensionPoint) || TakePointGroup(group, 15, vertex);
}

CDwgDimAng2Ln::CDwgDimAng2Ln() : CDwgDimension(DwgTypeDimAng2Ln) {}

bool CDwgDimAng2Ln::ReadDwgOwnFields(CDwgBitReader& reader) {
    return Take(reader, arcPointX, reader.ReadRawDouble()) &&
           Take(reader, arcPointY, reader.ReadRawDouble()) && TakeBd3(reader, firstLineStart) &&
           TakeBd3(reader, firstLineEnd) && TakeBd3(reader, secondLineStart) &&
           TakeBd3(reader, secondLineEnd);
}

// The arc point's z (36) is the common elevation.
bool CDwgDimAng2Ln::TakeOwnGroup(const CDxfGroup& group) {
    return TakeReal(group, 16, arcPointX) || TakeReal(group, 26, arcPointY) ||
           TakeReal(group, 36, elevation) || TakePointGroup(group, 13, firstLineStart) ||
           TakePointGroup(group, 14, firstLineEnd) || TakePointGroup(group, 15, secondLineStart) ||
           TakePointGroup(group, 10, secondLineEnd);
}

CDwgDimRadial::CDwgDimRadial(int16_t type, int firstPointCode, int secondPointCode)
    : CDwgDimension(type), m_firstPointCode(firstPointCode), m_secondPointCode(secondPointCode) {}

bool CDwgDimRadial::ReadDwgOwnFields(CDwgBitReader& reader) {
    return TakeBd3(reader, firstPoint) && TakeBd3(reader, secondPoint) &&
           Take(reader, leaderLength, reader.ReadBitDouble());
}

bool CDwgDimRadial::TakeOwnGroup(const CDxfGroup& group) {
    return TakePointGroup(group, m_firstPointCode, firstPoint) ||
           TakePointGroup(group, m_secondPointCode, secondPoint) ||
           TakeReal(group, 40, leaderLength);
}

CDwgDimRadius::CDwgDimRadius() : CDwgDimRadial(DwgTypeDimRadius, 10, 15) {}

CDwgDimDiameter::CDwgDimDiameter() : CDwgDimRadial(DwgTypeDimDiameter, 15, 10) {}

} // namespace dwg
