// The records of BLOCK, ENDBLK, SEQEND, INSERT and MINSERT: one description of each DWG record's
// fields that the decoder and the encoder both run, and the DXF group table of the references
// that their reader and writer both run. The DXF BLOCK and ENDBLK carry the groups of their block
// record under heads of their own and stay written by hand.

#include "exchange/dwg/objects/block_entities.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/dxf_object_factory.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/polylines.h"

#include <initializer_list>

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
const CDwgHandleList* ClosedList(const CDwgObject& object) {
    if (const auto* reference = dynamic_cast<const CDwgBlockReference*>(&object)) {
        return &reference->attributeHandles;
    }
    if (const auto* polyline = dynamic_cast<const CDwgPolylineHeader*>(&object)) {
        return &polyline->vertexHandles;
    }
    return nullptr;
}

// The object's owned-handle list ends with the SEQEND of handle seqEnd (code 3).
bool ClosesWith(const CDwgObject& object, const CDwgHandle& seqEnd) {
    const CDwgHandleList* list = ClosedList(object);
    const CDwgHandle* last =
        list != nullptr && list->GetCount() > 0 ? list->GetAt(list->GetCount() - 1) : nullptr;
    return last != nullptr && last->GetCode() == HandleCodeHardOwner && last->Compare(seqEnd) == 0;
}

constexpr std::string_view PaperSpaceName = "*PAPER_SPACE";

// The block record of a BLOCK: through its owner handle, else the record that owns it.
CDwgBlockHeader* BlockRecordOf(CDwgBlock& block) {
    const CDwgHandle owner = block.ownerRef.Resolve(block.ownHandle);
    CDwgObject* record = nullptr;
    if (owner.GetByteCount() > 0) {
        record =
            block.GetDatabase() != nullptr ? block.GetDatabase()->FindByHandle(owner) : nullptr;
    } else {
        record = block.FindOwner();
    }
    return dynamic_cast<CDwgBlockHeader*>(record);
}

void WriteLayerName(DxfRecordWriter& w, const CDwgObject& object) {
    if (const CDwgObject* layer = FindReferencedRecord(object, object.layerRef, DwgTypeLayer)) {
        w.Text(8, w.Stream().MakeTableName(layer->GetRecordName()));
    }
}

// The block's entities: those owned by the block, not those of model and paper space, which the
// ENTITIES section writes, then the ENDBLK that closes the record's handle list.
int WriteBlockContents(CDxfStream& stream, const CDwgBlockHeader& record) {
    for (CDwgObject* entity : record.GetChildren()) {
        const bool frame =
            entity->typeNumber == DwgTypeBlock || entity->typeNumber == DwgTypeEndBlk;
        if (!frame && entity->entityMode == EntityModeOwnerGiven && entity->WriteDxf(stream) != 0) {
            return -1;
        }
    }
    const CDwgHandle* last = record.handles.GetAt(record.handles.GetCount() - 1);
    if (last == nullptr || last->GetCode() != HandleCodeHardOwner ||
        record.GetDatabase() == nullptr) {
        return 0;
    }
    CDwgObject* endBlock = record.GetDatabase()->FindByHandle(*last);
    return endBlock != nullptr ? endBlock->WriteDxf(stream) : 0;
}

constexpr auto BlockFields = [](auto& v, CDwgBlock& e) { return v.TV(e.name); };

// ENDBLK and SEQEND are the entity frame alone.
constexpr auto NoFields = [](auto&, auto&) { return true; };

// R2000 holds the scales in the fewest fields that its flags allow. The writer takes the flags
// from the scales themselves rather than from the stored flags, so flags that disagree with the
// scales cannot leave a scale out.
template <typename V> bool ScaleFields(V& v, CDwgBlockReference& e) {
    if (!v.IsR2000()) {
        return v.BD3(e.scale);
    }
    auto&& flags = v.WriteAs(e.scaleFlags, ScaleFlagsOf(e.scale));
    if (!v.BB(flags)) {
        return false;
    }
    DwgPoint3& s = e.scale;
    switch (flags) {
    case ScaleFlagsAll:
        return v.RD(s.x) && v.DD(s.y, s.x) && v.DD(s.z, s.x);
    case ScaleFlagsUnitX:
        return v.OnRead([&] { s.x = 1.0; }) && v.DD(s.y, 1.0) && v.DD(s.z, 1.0);
    case ScaleFlagsUniform:
        return v.RD(s.x) && v.OnRead([&] { s.y = s.z = s.x; });
    default:
        return v.OnRead([&] { s = {1.0, 1.0, 1.0}; });
    }
}

// The has-attributes bit and the attribute handles go together, so a flag other than 0 or 1
// still gives a record that reads back.
template <typename V> bool ReferenceFields(V& v, CDwgBlockReference& e) {
    return v.BD3(e.insertionPoint) && ScaleFields(v, e) && v.BD(e.rotation) &&
           v.BD3(e.extrusion) &&
           v.B(v.WriteAs(e.hasAttributes, static_cast<int16_t>(e.hasAttributes != 0 ? 1 : 0)));
}

constexpr auto InsertFields = [](auto& v, CDwgInsert& e) { return ReferenceFields(v, e); };

constexpr auto MInsertFields = [](auto& v, CDwgMInsert& e) {
    return ReferenceFields(v, e) && v.BS(e.columnCount) && v.BS(e.rowCount) &&
           v.BD(e.columnSpacing) && v.BD(e.rowSpacing);
};

// The block record, then the first and last ATTRIB and the SEQEND of a reference with attributes.
constexpr auto ReferenceHandles = [](auto& v, CDwgBlockReference& e) {
    return v.H(e.blockHeaderHandle) &&
           (e.hasAttributes == 0 || v.OwnedHandles(e.attributeHandles, false));
};

void WriteBlockName(DxfRecordWriter& w, CDwgBlockReference& e) {
    w.BlockName(e, e.blockHeaderHandle);
}

// DXF writes a MINSERT as an INSERT with the array's groups; an INSERT read with them keeps
// them but writes none.
bool IsArray(const CDwgBlockReference& e) {
    return e.typeNumber == DwgTypeMInsert;
}

using Reference = CDwgBlockReference;
using ReferenceRows = DxfGroups<Reference>;

// Group 2, the block's name, is taken by the reader's hook.
constexpr auto ReferenceGroups = std::to_array({
    ReferenceRows::Marker("AcDbBlockReference"),
    ReferenceRows::ShortUnlessZero(66, &Reference::hasAttributes),
    ReferenceRows::Written(2, WriteBlockName),
    ReferenceRows::Point(10, &Reference::insertionPoint),
    ReferenceRows::CoordinateUnless(41, &Reference::scale, 0, 1.0),
    ReferenceRows::CoordinateUnless(42, &Reference::scale, 1, 1.0),
    ReferenceRows::CoordinateUnless(43, &Reference::scale, 2, 1.0),
    ReferenceRows::AngleUnlessZero(50, &Reference::rotation),
    ReferenceRows::When(IsArray, ReferenceRows::ShortUnless(70, &Reference::columnCount, 1)),
    ReferenceRows::When(IsArray, ReferenceRows::ShortUnless(71, &Reference::rowCount, 1)),
    ReferenceRows::When(IsArray, ReferenceRows::RealUnless(44, &Reference::columnSpacing, 0.0)),
    ReferenceRows::When(IsArray, ReferenceRows::RealUnless(45, &Reference::rowSpacing, 0.0)),
    ReferenceRows::Extrusion(&Reference::extrusion),
});

} // namespace

bool IsFurtherPaperSpace(const std::string& blockName, int version) {
    const std::string upper = CDxfStream::ToUpper(blockName);
    return version != DxfOutputR2000 && upper.starts_with(PaperSpaceName) &&
           upper.size() > PaperSpaceName.size();
}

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
    return ReadEntityFields(*this, reader, BlockFields);
}

int CDwgBlock::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, BlockFields);
}

bool CDwgBlock::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, BlockFields);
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
    return ReadEntityFields(*this, reader, NoFields);
}

int CDwgEndBlk::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, NoFields);
}

bool CDwgEndBlk::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, NoFields);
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

bool CDwgBlock::HasDxfRecord(int version) const {
    return !IsFurtherPaperSpace(name, version);
}

int CDwgBlock::WriteDxf(CDxfStream& stream) {
    if (!HasDxfRecord(stream.GetVersion())) {
        return 0;
    }
    CDwgBlockHeader* record = BlockRecordOf(*this);
    DxfRecordWriter w(stream);
    w.Text(0, "BLOCK").Handle(5, ownHandle);
    w.Then([&] { return WriteDxfXDictionary(stream); });
    w.Then([&] { return WriteDxfReactors(stream); });
    if (record != nullptr) {
        w.Handle(330, record->ownHandle);
    }
    w.Text(100, "AcDbEntity");
    const std::string recordName = record == nullptr      ? std::string()
                                   : record->name.empty() ? name
                                                          : record->name;
    if (record != nullptr && CDxfStream::ToUpper(recordName) == PaperSpaceName) {
        w.Int(67, 1);
    }
    WriteLayerName(w, *this);
    const std::string blockName = stream.MakeTableName(name);
    w.Text(100, "AcDbBlockBegin").Text(2, blockName);
    if (record != nullptr) {
        const int flags = record->flags + (record->anonymous == 1 ? 1 : 0) +
                          (record->hasAttributes == 1 ? 2 : 0) + (record->isXref == 1 ? 4 : 0) +
                          (record->isOverlaid == 1 ? 8 : 0);
        w.Int(70, flags)
            .Point(10, record->baseX, record->baseY, record->baseZ)
            .Text(3, blockName)
            .Text(1, record->xrefPath);
        if (w.IsR2000() && !record->description.empty()) {
            w.Text(4, record->description);
        }
    }
    w.XData(*this);
    if (record != nullptr) {
        w.Then([&] { return WriteBlockContents(stream, *record); });
    }
    return w.Result();
}

int CDwgEndBlk::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.Text(0, "ENDBLK").Handle(5, ownHandle);
    w.Then([&] { return WriteDxfXDictionary(stream); });
    w.Then([&] { return WriteDxfReactors(stream); });
    const CDwgObject* record =
        GetDatabase() != nullptr ? GetDatabase()->FindOwnerBlockRecord(ownHandle) : nullptr;
    if (record != nullptr) {
        w.Handle(330, record->ownHandle);
    }
    w.Text(100, "AcDbEntity");
    WriteLayerName(w, *this);
    return w.Text(100, "AcDbBlockEnd").XData(*this).Result();
}

CDwgSeqEnd::CDwgSeqEnd() {
    SetOwnedEntityType(*this, DwgTypeSeqEnd);
}

int CDwgSeqEnd::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, NoFields);
}

int CDwgSeqEnd::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, NoFields);
}

bool CDwgSeqEnd::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, NoFields);
}

int CDwgSeqEnd::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable<CDwgSeqEnd>(*this, stream, {});
}

int CDwgSeqEnd::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable<CDwgSeqEnd>(stream, *this, "SEQEND", {});
}

// The owner is named twice, by the SEQEND's own reference and by the child list that holds it
// (for a SEQEND made for one write, which no list closes, the owner it was given): the one whose
// list it closes is the owner, found without a walk of the database, which would make a file of
// many polylines cost the square of their number.
CDwgObject* CDwgSeqEnd::FindOwner() {
    const CDwgDatabase* database = GetDatabase();
    CDwgObject* referenced =
        database != nullptr ? database->FindByHandle(ResolveOwnerHandle()) : nullptr;
    for (CDwgObject* named : {referenced, GetOwnerCache()}) {
        if (named != nullptr && ClosesWith(*named, ownHandle)) {
            return named;
        }
    }
    return GetOwnerCache();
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

int CDwgBlockReference::ReadDxf(CDxfStream& stream) {
    const int result =
        ReadEntityGroupTable<CDwgBlockReference>(*this, stream, ReferenceGroups,
                                                 [&](const CDxfGroup& group) {
                                                     if (group.code != 2) {
                                                         return false;
                                                     }
                                                     TakeBlockName(stream, group.text);
                                                     return true;
                                                 });
    scaleFlags = ScaleFlagsOf(scale);
    return hasAttributes == 1 ? ReadDxfAttributes(stream, result) : result;
}

CDwgInsert::CDwgInsert() {
    SetEntityType(*this, DwgTypeInsert);
}

int CDwgInsert::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, InsertFields, ReferenceHandles);
}

int CDwgInsert::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, InsertFields, ReferenceHandles);
}

bool CDwgInsert::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, InsertFields, ReferenceHandles);
}

CDwgMInsert::CDwgMInsert() {
    SetEntityType(*this, DwgTypeMInsert);
}

int CDwgMInsert::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, MInsertFields, ReferenceHandles);
}

int CDwgMInsert::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, MInsertFields, ReferenceHandles);
}

bool CDwgMInsert::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, MInsertFields, ReferenceHandles);
}

namespace {

// The ATTRIBs between the first and the last attribute handle, counting up: a handle there may
// belong to another object, which is passed over. No more steps are taken than the database has
// objects, so a damaged range cannot walk through millions of missing handles.
int WriteAttributeRange(CDxfStream& stream, const CDwgDatabase& database, CDwgHandle handle,
                        const CDwgHandle& last) {
    for (int steps = 0; handle.Compare(last) <= 0; ++steps) {
        if (steps > database.GetObjectCount()) {
            return 0;
        }
        CDwgObject* object = database.FindByHandle(handle);
        if (object != nullptr && object->typeNumber == DwgTypeAttrib &&
            object->WriteDxf(stream) != 0) {
            return -1;
        }
        if (handle.Increment() != 0) {
            return -1;
        }
    }
    return 0;
}

bool HasAttributeList(const CDwgHandleList& handles) {
    return handles.GetCount() == 3 && handles.GetAt(0)->GetCode() == HandleCodeSoftPointer &&
           handles.GetAt(1)->GetCode() == HandleCodeSoftPointer &&
           handles.GetAt(2)->GetCode() == HandleCodeHardOwner;
}

} // namespace

// The INSERT groups, then the reference's attributes and their SEQEND.
int CDwgBlockReference::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "INSERT");
    WriteDxfGroups(w, *this, ReferenceGroups).XData(*this);
    const CDwgDatabase* database = GetDatabase();
    if (hasAttributes != 1 || !HasAttributeList(attributeHandles) || database == nullptr) {
        return w.Result();
    }
    w.Then([&] {
        return WriteAttributeRange(stream, *database, *attributeHandles.GetAt(0),
                                   *attributeHandles.GetAt(1));
    });
    CDwgObject* seqEnd = database->FindByHandle(*attributeHandles.GetAt(2));
    if (seqEnd != nullptr) {
        w.Then([&] { return seqEnd->WriteDxf(stream); });
    }
    return w.Result();
}

} // namespace dwg
