#include "exchange/dwg/objects/block_entities.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dxf_object_factory.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/polylines.h"

#include <array>

namespace dwg {
namespace {

CDwgBlockHeader* AsBlockRecord(CDwgObject* object) {
    return object != nullptr && object->typeNumber == DwgTypeBlockHeader
               ? dynamic_cast<CDwgBlockHeader*>(object)
               : nullptr;
}

CDwgBlockHeader* FindRecordByName(const CDwgObject& object, const std::string& name) {
    const CDwgDatabase* database = object.GetDatabase();
    return database != nullptr
               ? AsBlockRecord(database->FindTableRecord(DwgTypeBlockHeaderByDxfName, name))
               : nullptr;
}

// Group 330 of BLOCK and ENDBLK: the owner, which is the block record when none is known yet.
void TakeOwnerGroup(CDwgObject& object, const CDxfGroup& group, CDwgBlockHeader*& record) {
    object.ownerRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
    if (record == nullptr && object.GetDatabase() != nullptr) {
        record = AsBlockRecord(object.GetDatabase()->FindByHandle(object.ownerRef));
    }
}

// The loop of BLOCK and ENDBLK: their own groups, then the common groups; result of the last.
template <typename TakeOwn>
int ReadBlockGroups(CDwgObject& object, CDxfStream& stream, int firstRead, TakeOwn takeOwn) {
    return ReadDxfGroupLoop(object, stream, firstRead, [&](const CDxfGroup& group) {
        return takeOwn(group) || object.ReadDxfCommonEntityGroup(stream) != -1;
    });
}

int16_t FlagBit(int32_t value, int bit) {
    return (value & bit) != 0 ? int16_t{1} : int16_t{0};
}

// The owned-handle list of an object that a SEQEND may close.
const CDwgHandleList* ClosedList(CDwgObject* object) {
    if (const auto* reference = dynamic_cast<const CDwgBlockReference*>(object)) {
        return &reference->attributeHandles;
    }
    if (const auto* polyline = dynamic_cast<const CDwgPolylineHeader*>(object)) {
        return &polyline->vertexHandles;
    }
    return nullptr;
}

} // namespace

int16_t EntityModeOfBlockName(const std::string& name) {
    const std::string upper = CDxfStream::ToUpper(name);
    if (upper == "*MODEL_SPACE") {
        return EntityModeModelSpace;
    }
    return upper == "*PAPER_SPACE" ? EntityModePaperSpace : EntityModeOwnerGiven;
}

CDwgBlock::CDwgBlock() {
    SetOwnedEntityType(*this, DwgTypeBlock);
}

int CDwgBlock::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] { return Take(reader, name, reader.ReadText()); });
}

void CDwgBlock::TakeRecordGroup(CDwgBlockHeader& record, const CDxfGroup& group) const {
    switch (group.code) {
    case 1:
        record.xrefPath = group.text;
        break;
    case 4:
        record.description = group.text;
        break;
    case 10:
        record.baseX = group.real;
        break;
    case 20:
        record.baseY = group.real;
        break;
    case 30:
        record.baseZ = group.real;
        break;
    case 70:
        record.anonymous = FlagBit(group.integer, 1);
        record.hasAttributes = FlagBit(group.integer, 2);
        record.isXref = FlagBit(group.integer, 4);
        record.isOverlaid = FlagBit(group.integer, 8);
        record.flags = static_cast<int16_t>(group.integer & 64);
        break;
    default:
        break;
    }
}

int CDwgBlock::ReadDxf(CDxfStream& stream) {
    CDwgBlockHeader* record = nullptr;
    const int result =
        ReadBlockGroups(*this, stream, stream.ReadGroup(), [&](const CDxfGroup& group) {
            switch (group.code) {
            case 2:
                name = group.text;
                if (record == nullptr) {
                    record = FindRecordByName(*this, name);
                }
                return true;
            case 330:
                TakeOwnerGroup(*this, group, record);
                return true;
            case 1:
            case 4:
            case 10:
            case 20:
            case 30:
            case 70:
                if (record != nullptr) {
                    TakeRecordGroup(*record, group);
                }
                return true;
            default:
                return false;
            }
        });
    if (record == nullptr) {
        return -1;
    }
    entityMode = EntityModeOfBlockName(name);
    return result;
}

CDwgObject* CDwgBlock::FindOwner() {
    const CDwgDatabase* database = GetDatabase();
    if (database == nullptr) {
        return nullptr;
    }
    TypeIterator iterator{0, DwgTypeBlockHeader};
    for (CDwgObject* record = database->FirstOfType(iterator); record != nullptr;
         record = database->NextOfType(iterator)) {
        const CDwgHandleList* handles = record->GetHandleList();
        if (handles != nullptr && handles->GetCount() > 0 &&
            handles->GetAt(0)->Compare(ownHandle) == 0) {
            return record;
        }
    }
    return nullptr;
}

CDwgEndBlk::CDwgEndBlk() {
    SetOwnedEntityType(*this, DwgTypeEndBlk);
}

int CDwgEndBlk::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [] { return true; });
}

int CDwgEndBlk::ReadDxf(CDxfStream& stream) {
    const int first = stream.ReadGroup();
    if (first != 0) {
        return 0;
    }
    CDwgBlockHeader* record = nullptr;
    const int result = ReadBlockGroups(*this, stream, first, [&](const CDxfGroup& group) {
        if (group.code != 330) {
            return false;
        }
        TakeOwnerGroup(*this, group, record);
        return true;
    });
    if (record == nullptr) {
        return 0;
    }
    entityMode = EntityModeOfBlockName(record->name);
    return result;
}

CDwgSeqEnd::CDwgSeqEnd() {
    SetOwnedEntityType(*this, DwgTypeSeqEnd);
}

int CDwgSeqEnd::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [] { return true; });
}

int CDwgSeqEnd::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [](const CDxfGroup&) { return false; });
}

CDwgObject* CDwgSeqEnd::FindOwner() {
    const CDwgDatabase* database = GetDatabase();
    if (database == nullptr) {
        return nullptr;
    }
    constexpr std::array<int16_t, 6> OwnerTypes = {DwgTypeInsert,        DwgTypeMInsert,
                                                   DwgTypePolyline2d,    DwgTypePolyline3d,
                                                   DwgTypePolylinePface, DwgTypePolylineMesh};
    for (int16_t type : OwnerTypes) {
        TypeIterator iterator{0, type};
        for (CDwgObject* object = database->FirstOfType(iterator); object != nullptr;
             object = database->NextOfType(iterator)) {
            const CDwgHandleList* list = ClosedList(object);
            const CDwgHandle* last = list != nullptr && list->GetCount() > 0
                                         ? list->GetAt(list->GetCount() - 1)
                                         : nullptr;
            if (last != nullptr && last->GetCode() == HandleCodeHardOwner &&
                last->Compare(ownHandle) == 0) {
                return object;
            }
        }
    }
    return nullptr;
}

int16_t ScaleFlagsOf(const DwgPoint3& scale) {
    if (scale.x == 1.0 && scale.y == 1.0 && scale.z == 1.0) {
        return ScaleFlagsUnit;
    }
    if (scale.x == scale.y && scale.y == scale.z) {
        return ScaleFlagsUniform;
    }
    if (scale.x == 1.0 && scale.y != 1.0 && scale.z != 1.0) {
        return ScaleFlagsUnitX;
    }
    return ScaleFlagsAll;
}

bool CDwgBlockReference::ReadDwgScale(CDwgBitReader& reader) {
    if (!reader.IsR2000()) {
        return TakeBd3(reader, scale);
    }
    if (!Take(reader, scaleFlags, reader.ReadBitPair())) {
        return false;
    }
    switch (scaleFlags) {
    case ScaleFlagsAll:
        return Take(reader, scale.x, reader.ReadRawDouble()) &&
               Take(reader, scale.y, reader.ReadBitDoubleDefault(scale.x)) &&
               Take(reader, scale.z, reader.ReadBitDoubleDefault(scale.x));
    case ScaleFlagsUnitX:
        scale.x = 1.0;
        return Take(reader, scale.y, reader.ReadBitDoubleDefault(1.0)) &&
               Take(reader, scale.z, reader.ReadBitDoubleDefault(1.0));
    case ScaleFlagsUniform:
        if (!Take(reader, scale.x, reader.ReadRawDouble())) {
            return false;
        }
        scale.y = scale.x;
        scale.z = scale.x;
        return true;
    default:
        scale = {1.0, 1.0, 1.0};
        return true;
    }
}

template <typename Fields>
int CDwgBlockReference::ReadDwgReference(CDwgBitReader& reader, Fields fields) {
    const int result = ReadEntityRecord(*this, reader, [&] {
        return TakeBd3(reader, insertionPoint) && ReadDwgScale(reader) &&
               Take(reader, rotation, reader.ReadBitDouble()) && TakeBd3(reader, extrusion) &&
               Take(reader, hasAttributes, reader.ReadBit()) && fields();
    });
    if (result != 0 || blockHeaderHandle.ReadDwg(reader) != 0) {
        return -1;
    }
    if (hasAttributes == 1) {
        return ReadOwnedHandles(reader, attributeHandles, false);
    }
    return 0;
}

void CDwgBlockReference::TakeBlockName(const CDxfStream& stream, const std::string& name) {
    CDwgBlockHeader* record = FindRecordByName(*this, name);
    if (record == nullptr) {
        return;
    }
    blockHeaderHandle = WithCode(record->ownHandle, HandleCodeHardPointer);
    if (stream.GetVersion() != 0 && stream.GetVersion() != 1) {
        return;
    }
    // R13 and R14 files count a block's references in the record.
    if (record->insertCountBytes.empty()) {
        record->insertCountBytes.push_back(1);
    } else {
        record->insertCountBytes.back() = 1;
    }
    record->insertCountBytes.push_back(0);
    record->insertHandles.AppendCopyWithCode(ownHandle, HandleCodeSoftPointer);
    record->insertCount = static_cast<int16_t>(record->insertHandles.GetCount());
}

bool CDwgBlockReference::TakeReferenceGroup(const CDxfGroup& group) {
    if (group.code == 66) {
        hasAttributes = static_cast<int16_t>(group.integer);
        return true;
    }
    return TakePointGroup(group, 10, insertionPoint) || TakeReal(group, 41, scale.x) ||
           TakeReal(group, 42, scale.y) || TakeReal(group, 43, scale.z) ||
           TakeAngle(group, 50, rotation) || TakeExtrusionGroup(group, extrusion);
}

int CDwgBlockReference::ReadDxfAttributes(CDxfStream& stream, int result) {
    CDwgDatabase* database = GetDatabase();
    CDwgHandle first(HandleCodeSoftPointer);
    CDwgHandle last(HandleCodeSoftPointer);
    while (result == 0 && stream.Group().code == 0) {
        const std::string& name = stream.Group().text;
        if (name != "ATTRIB" && name != "SEQEND") {
            break;
        }
        std::unique_ptr<CDwgObject> created = CreateDxfObject(stream);
        if (created == nullptr || database == nullptr) {
            return -1;
        }
        CDwgObject* object = database->AddObject(std::move(created));
        result = object->ReadDxf(stream);
        if (result == -1) {
            return -1;
        }
        database->InsertSorted(object);
        object->ownerRef = WithCode(ownHandle, HandleCodeSoftPointer);
        object->entityMode = EntityModeOwnerGiven;
        if (object->typeNumber == DwgTypeAttrib) {
            if (first.GetByteCount() == 0) {
                first = WithCode(object->ownHandle, HandleCodeSoftPointer);
            }
            last = WithCode(object->ownHandle, HandleCodeSoftPointer);
            AddChildEntity(object);
            continue;
        }
        attributeHandles.AppendCopy(first);
        attributeHandles.AppendCopy(last);
        attributeHandles.AppendCopyWithCode(object->ownHandle, HandleCodeHardOwner);
        object->noLinks = 0;
        break;
    }
    return result;
}

template <typename TakeOwn>
int CDwgBlockReference::ReadDxfReference(CDxfStream& stream, TakeOwn takeOwn) {
    const int result = ReadEntityGroups(*this, stream, [&](const CDxfGroup& group) {
        if (group.code == 2) {
            TakeBlockName(stream, group.text);
            return true;
        }
        return TakeReferenceGroup(group) || takeOwn(group);
    });
    scaleFlags = ScaleFlagsOf(scale);
    return hasAttributes == 1 ? ReadDxfAttributes(stream, result) : result;
}

CDwgInsert::CDwgInsert() {
    SetEntityType(*this, DwgTypeInsert);
}

int CDwgInsert::ReadDwg(CDwgBitReader& reader) {
    return ReadDwgReference(reader, [] { return true; });
}

int CDwgInsert::ReadDxf(CDxfStream& stream) {
    return ReadDxfReference(stream,
                            [this](const CDxfGroup& group) { return TakeArrayGroup(group); });
}

bool CDwgBlockReference::TakeArrayGroup(const CDxfGroup& group) {
    if (group.code == 70 || group.code == 71) {
        (group.code == 70 ? columnCount : rowCount) = static_cast<int16_t>(group.integer);
        return true;
    }
    return TakeReal(group, 44, columnSpacing) || TakeReal(group, 45, rowSpacing);
}

CDwgMInsert::CDwgMInsert() {
    SetEntityType(*this, DwgTypeMInsert);
}

int CDwgMInsert::ReadDwg(CDwgBitReader& reader) {
    return ReadDwgReference(reader, [&] {
        return Take(reader, columnCount, reader.ReadBitShort()) &&
               Take(reader, rowCount, reader.ReadBitShort()) &&
               Take(reader, columnSpacing, reader.ReadBitDouble()) &&
               Take(reader, rowSpacing, reader.ReadBitDouble());
    });
}

int CDwgMInsert::ReadDxf(CDxfStream& stream) {
    return ReadDxfReference(stream,
                            [this](const CDxfGroup& group) { return TakeArrayGroup(group); });
}

} // namespace dwg
