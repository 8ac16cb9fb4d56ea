#include "exchange/dwg/objects/view_records.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_groups.h"

namespace dwg {
namespace {

void ReadBd3(CDwgBitReader& reader, DwgPoint3& point) {
    point.x = reader.ReadBitDouble();
    point.y = reader.ReadBitDouble();
    point.z = reader.ReadBitDouble();
}

void ReadRd2(CDwgBitReader& reader, DwgPlanePoint& point) {
    point.x = reader.ReadRawDouble();
    point.y = reader.ReadRawDouble();
}

// Four bits; the fourth one clear stands for bit 16.
int16_t ReadViewMode(CDwgBitReader& reader) {
    int16_t mode = 0;
    mode = static_cast<int16_t>(mode | (reader.ReadBit() != 0 ? 1 : 0));
    mode = static_cast<int16_t>(mode | (reader.ReadBit() != 0 ? 2 : 0));
    mode = static_cast<int16_t>(mode | (reader.ReadBit() != 0 ? 4 : 0));
    return static_cast<int16_t>(mode | (reader.ReadBit() == 0 ? 16 : 0));
}

void ReadUcs(CDwgBitReader& reader, DwgViewUcs& ucs) {
    ReadBd3(reader, ucs.origin);
    ReadBd3(reader, ucs.xAxis);
    ReadBd3(reader, ucs.yAxis);
    ucs.elevation = reader.ReadBitDouble();
    ucs.orthographicType = reader.ReadBitShort();
}

// The common start of every record of this kind: the object data and the table-record head.
int ReadRecordStart(CDwgObject& record, CDwgBitReader& reader, DwgTableRecordHead& head) {
    return record.ReadCommonObjectData(reader) != 0 ? -1 : ReadTableHead(reader, head);
}

// The handles that follow the record's data: control, reactors, extension dictionary and the
// external-reference block.
int ReadRecordHandles(CDwgObject& record, CDwgBitReader& reader, CDwgHandle& control,
                      CDwgHandle& xrefBlock) {
    if (reader.HasError() || ReadTableObjectHandles(record, reader, control) != 0) {
        return -1;
    }
    return xrefBlock.ReadDwg(reader);
}

// Groups xCode, xCode + 10 and xCode + 20 are the x, y and z of a point.
bool TakePoint(const CDxfGroup& group, int xCode, DwgPoint3& point) {
    if (group.code == xCode) {
        point.x = group.real;
    } else if (group.code == xCode + 10) {
        point.y = group.real;
    } else if (group.code == xCode + 20) {
        point.z = group.real;
    } else {
        return false;
    }
    return true;
}

bool TakePlanePoint(const CDxfGroup& group, int xCode, DwgPlanePoint& point) {
    DwgPoint3 full{point.x, point.y, 0.0};
    if (group.code == xCode + 20 || !TakePoint(group, xCode, full)) {
        return false;
    }
    point = {full.x, full.y};
    return true;
}

// Groups 110 to 132 and 146 of a view's coordinate system.
bool TakeUcsGroup(const CDxfGroup& group, DwgViewUcs& ucs) {
    if (group.code == 146) {
        ucs.elevation = group.real;
        return true;
    }
    if (group.code == 79) {
        ucs.orthographicType = static_cast<int16_t>(group.integer);
        return true;
    }
    return TakePoint(group, 110, ucs.origin) || TakePoint(group, 111, ucs.xAxis) ||
           TakePoint(group, 112, ucs.yAxis);
}

// The groups every record of this kind reads alike: the name, and the handle that enters the
// control's list.
bool TakeRecordGroup(CDwgObject& record, const CDxfGroup& group, DwgTableRecordHead& head,
                     CDwgObject* control, CDwgHandle& controlRef) {
    switch (group.code) {
    case 2:
        head.name = group.text;
        return true;
    case 5:
        LinkToControl(record, control, controlRef);
        return true;
    case 330:
        controlRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    default:
        return false;
    }
}

CDwgObject* ControlOf(const CDwgObject& record, CDwgObject* (CDwgDatabase::*control)() const) {
    return record.GetDatabase() != nullptr ? (record.GetDatabase()->*control)() : nullptr;
}

} // namespace

CDwgViewTableRecord::CDwgViewTableRecord() {
    typeNumber = DwgTypeView;
    classObjectFlag = ClassObjectOther;
}

int CDwgViewTableRecord::ReadDwg(CDwgBitReader& reader) {
    if (ReadRecordStart(*this, reader, head) != 0) {
        return -1;
    }
    viewHeight = reader.ReadBitDouble();
    viewWidth = reader.ReadBitDouble();
    ReadRd2(reader, viewCentre);
    ReadBd3(reader, target);
    ReadBd3(reader, viewDirection);
    twistAngle = reader.ReadBitDouble();
    lensLength = reader.ReadBitDouble();
    frontClip = reader.ReadBitDouble();
    backClip = reader.ReadBitDouble();
    viewMode = ReadViewMode(reader);
    const bool r2000 = reader.IsR2000();
    if (r2000) {
        renderMode = static_cast<int8_t>(reader.ReadRawChar());
    }
    paperSpace = reader.ReadBit();
    if (r2000) {
        associatedUcs = reader.ReadBit();
        if (associatedUcs != 0) {
            ReadUcs(reader, ucs);
        }
    }
    if (ReadRecordHandles(*this, reader, viewControlRef, xrefBlockRef) != 0) {
        return -1;
    }
    if (r2000 && associatedUcs != 0 &&
        (baseUcsRef.ReadDwg(reader) != 0 || namedUcsRef.ReadDwg(reader) != 0)) {
        return -1;
    }
    return 0;
}

int CDwgViewTableRecord::ReadDxf(CDxfStream& stream) {
    xrefBlockRef.SetCode(HandleCodeHardPointer);
    return ReadTableGroups(*this, stream, TableBlocks::XDictionaryAndReactors,
                           [this](const CDxfGroup& group) { TakeDxfGroup(group); });
}

void CDwgViewTableRecord::TakeDxfGroup(const CDxfGroup& group) {
    if (TakeRecordGroup(*this, group, head, ControlOf(*this, &CDwgDatabase::GetViewControl),
                        viewControlRef) ||
        TakePlanePoint(group, 10, viewCentre) || TakePoint(group, 12, target) ||
        TakePoint(group, 11, viewDirection) || TakeUcsGroup(group, ucs)) {
        return;
    }
    switch (group.code) {
    case 40:
        viewHeight = group.real;
        break;
    case 41:
        viewWidth = group.real;
        break;
    case 42:
        lensLength = group.real;
        break;
    case 43:
        frontClip = group.real;
        break;
    case 44:
        backClip = group.real;
        break;
    case 50:
        twistAngle = DegreesToRadians(group.real);
        break;
    case 70:
        head.flag64 = static_cast<int16_t>(group.integer & 64);
        paperSpace = static_cast<int16_t>(group.integer & 1);
        break;
    case 71:
        viewMode = static_cast<int16_t>(group.integer);
        break;
    case 72:
        associatedUcs = static_cast<int16_t>(group.integer);
        break;
    case 281:
        renderMode = static_cast<int16_t>(group.integer);
        break;
    case 345:
        namedUcsRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        break;
    case 346:
        baseUcsRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        break;
    default:
        break;
    }
}

CDwgUcsTableRecord::CDwgUcsTableRecord() {
    typeNumber = DwgTypeUcs;
    classObjectFlag = ClassObjectOther;
}

int CDwgUcsTableRecord::ReadDwg(CDwgBitReader& reader) {
    if (ReadRecordStart(*this, reader, head) != 0) {
        return -1;
    }
    ReadBd3(reader, origin);
    ReadBd3(reader, xDirection);
    ReadBd3(reader, yDirection);
    const bool r2000 = reader.IsR2000();
    if (r2000) {
        elevation = reader.ReadBitDouble();
        orthographicViewType = reader.ReadBitShort();
        orthographicType = reader.ReadBitShort();
    }
    if (ReadRecordHandles(*this, reader, ucsControlRef, xrefBlockRef) != 0) {
        return -1;
    }
    if (r2000 && (baseUcsRef.ReadDwg(reader) != 0 || furtherRef.ReadDwg(reader) != 0)) {
        return -1;
    }
    return 0;
}

int CDwgUcsTableRecord::ReadDxf(CDxfStream& stream) {
    xrefBlockRef.SetCode(HandleCodeHardPointer);
    return ReadTableGroups(*this, stream, TableBlocks::XDictionaryAndReactors,
                           [this](const CDxfGroup& group) { TakeDxfGroup(group); });
}

void CDwgUcsTableRecord::TakeDxfGroup(const CDxfGroup& group) {
    if (TakeRecordGroup(*this, group, head, ControlOf(*this, &CDwgDatabase::GetUcsControl),
                        ucsControlRef) ||
        TakePoint(group, 10, origin) || TakePoint(group, 11, xDirection) ||
        TakePoint(group, 12, yDirection)) {
        return;
    }
    if (group.code == 146) {
        elevation = group.real;
    } else if (group.code == 70) {
        head.flag64 = static_cast<int16_t>(group.integer);
    }
}

CDwgVPortTableRecord::CDwgVPortTableRecord() {
    typeNumber = DwgTypeVPort;
    classObjectFlag = ClassObjectOther;
}

int CDwgVPortTableRecord::ReadDwg(CDwgBitReader& reader) {
    if (ReadRecordStart(*this, reader, head) != 0) {
        return -1;
    }
    viewHeight = reader.ReadBitDouble();
    viewWidth = reader.ReadBitDouble();
    ReadRd2(reader, viewCentre);
    ReadBd3(reader, viewTarget);
    ReadBd3(reader, viewDirection);
    viewTwist = reader.ReadBitDouble();
    lensLength = reader.ReadBitDouble();
    frontClip = reader.ReadBitDouble();
    backClip = reader.ReadBitDouble();
    viewMode = ReadViewMode(reader);
    if (reader.IsR2000()) {
        renderMode = static_cast<int8_t>(reader.ReadRawChar());
    }
    ReadRd2(reader, lowerLeft);
    ReadRd2(reader, upperRight);
    if (ReadDwgSettings(reader) != 0 ||
        ReadRecordHandles(*this, reader, vportControlRef, xrefBlockRef) != 0) {
        return -1;
    }
    if (reader.IsR2000() && (baseUcsRef.ReadDwg(reader) != 0 || namedUcsRef.ReadDwg(reader) != 0)) {
        return -1;
    }
    return 0;
}

// From the UCS-follow flag to the viewport's own coordinate system.
int CDwgVPortTableRecord::ReadDwgSettings(CDwgBitReader& reader) {
    ucsFollow = reader.ReadBit();
    circleZoom = reader.ReadBitShort();
    fastZoom = reader.ReadBit();
    const int16_t iconFirst = reader.ReadBit();
    const int16_t iconSecond = reader.ReadBit();
    ucsIcon = static_cast<int16_t>((iconFirst != 0 ? 1 : 0) + (iconSecond != 0 ? 2 : 0));
    gridOn = reader.ReadBit();
    ReadRd2(reader, gridSpacing);
    snapOn = reader.ReadBit();
    snapStyle = reader.ReadBit();
    snapIsoPair = reader.ReadBitShort();
    snapRotation = reader.ReadBitDouble();
    ReadRd2(reader, snapBase);
    ReadRd2(reader, snapSpacing);
    if (reader.IsR2000()) {
        unknownBit = reader.ReadBit();
        ucsPerViewport = reader.ReadBit();
        ReadUcs(reader, ucs);
    }
    return reader.HasError() ? -1 : 0;
}

int CDwgVPortTableRecord::ReadDxf(CDxfStream& stream) {
    xrefBlockRef.SetCode(HandleCodeHardPointer);
    return ReadTableGroups(*this, stream, TableBlocks::XDictionaryAndReactors,
                           [this](const CDxfGroup& group) { TakeDxfGroup(group); });
}

void CDwgVPortTableRecord::TakeDxfGroup(const CDxfGroup& group) {
    if (TakeRecordGroup(*this, group, head, ControlOf(*this, &CDwgDatabase::GetVPortControl),
                        vportControlRef) ||
        TakePlanePoint(group, 12, viewCentre) || TakePoint(group, 17, viewTarget) ||
        TakePoint(group, 16, viewDirection) || TakePlanePoint(group, 10, lowerLeft) ||
        TakePlanePoint(group, 11, upperRight) || TakePlanePoint(group, 15, gridSpacing) ||
        TakePlanePoint(group, 13, snapBase) || TakePlanePoint(group, 14, snapSpacing) ||
        TakeUcsGroup(group, ucs)) {
        return;
    }
    const auto value = static_cast<int16_t>(group.integer);
    switch (group.code) {
    case 40:
        viewHeight = group.real;
        break;
    case 41: // the aspect ratio
        viewWidth = viewHeight * group.real;
        break;
    case 42:
        lensLength = group.real;
        break;
    case 43:
        frontClip = group.real;
        break;
    case 44:
        backClip = group.real;
        break;
    case 50:
        snapRotation = DegreesToRadians(group.real);
        break;
    case 51:
        viewTwist = DegreesToRadians(group.real);
        break;
    case 65:
        ucsPerViewport = value;
        break;
    case 70:
        head.flag64 = value;
        break;
    case 71:
        ucsFollow = (value & UcsFollowBit) != 0 ? 1 : 0;
        viewMode = static_cast<int16_t>(value & ~UcsFollowBit);
        break;
    case 72:
        circleZoom = value;
        break;
    case 73:
        fastZoom = value;
        break;
    case 74:
        ucsIcon = value;
        break;
    case 75:
        snapOn = value;
        break;
    case 76:
        gridOn = value;
        break;
    case 77:
        snapStyle = value;
        break;
    case 78:
        snapIsoPair = value;
        break;
    case 281:
        renderMode = value;
        break;
    case 345:
        namedUcsRef = HandleFromDxf(group.text, HandleCodeHardPointer);
        break;
    case 346:
        baseUcsRef = HandleFromDxf(group.text, HandleCodeHardPointer);
        break;
    default:
        break;
    }
}

CDwgAppIdTableRecord::CDwgAppIdTableRecord() {
    typeNumber = DwgTypeAppId;
    classObjectFlag = ClassObjectOther;
}

int CDwgAppIdTableRecord::ReadDwg(CDwgBitReader& reader) {
    if (ReadRecordStart(*this, reader, head) != 0) {
        return -1;
    }
    unknownByte = static_cast<int8_t>(reader.ReadRawChar());
    return ReadRecordHandles(*this, reader, appControlRef, xrefBlockRef);
}

int CDwgAppIdTableRecord::ReadDxf(CDxfStream& stream) {
    return ReadTableGroups(
        *this, stream, TableBlocks::XDictionaryAndReactors, [this](const CDxfGroup& group) {
            if (!TakeRecordGroup(*this, group, head,
                                 ControlOf(*this, &CDwgDatabase::GetAppIdControl), appControlRef) &&
                group.code == 70) {
                head.flag64 = static_cast<int16_t>(group.integer);
            }
        });
}

CDwgVpEntHdrTableRecord::CDwgVpEntHdrTableRecord() {
    typeNumber = DwgTypeVpEntHdr;
    classObjectFlag = ClassObjectOther;
    prevEntityRef.SetCode(HandleCodeSoftPointer);
    nextEntityRef.SetCode(HandleCodeHardPointer);
}

// No reactor handles: the header's handles are its control, its dictionary, its VIEWPORT
// entity and its neighbours in the chain.
int CDwgVpEntHdrTableRecord::ReadDwg(CDwgBitReader& reader) {
    if (ReadRecordStart(*this, reader, head) != 0) {
        return -1;
    }
    oneFlag = reader.ReadBit();
    if (reader.HasError() || MoveToHandles(reader) != 0 || headerControlRef.ReadDwg(reader) != 0 ||
        xdictionaryRef.ReadDwg(reader) != 0 || viewportRef.ReadDwg(reader) != 0 ||
        prevEntityRef.ReadDwg(reader) != 0) {
        return -1;
    }
    return nextEntityRef.ReadDwg(reader);
}

} // namespace dwg
