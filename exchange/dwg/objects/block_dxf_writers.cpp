// The DXF writers of the block structure: BLOCK_RECORD, BLOCK (with the entities of its block and
// its ENDBLK), ENDBLK, INSERT (with its attributes and their SEQEND) and SEQEND.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dxf_record_writer.h"

namespace dwg {
namespace {

// Writes the block structure of a drawing as DXF groups, one WriteDxf per object. A block record
// gives only its table entry, while a BLOCK looks up its record, writes its own groups and then
// calls WriteDxf on the block's entities and on the closing ENDBLK. A reference drives its ATTRIBs
// and SEQEND in the same way, so nested objects follow their parent in the stream. A nested result
// other than 0 counts as failure, and an object that is deliberately left out returns 0.
constexpr int BlockPreviewBytesPerGroup = 127;
constexpr std::string_view PaperSpaceName = "*PAPER_SPACE";

// A second or further paper space ("*Paper_Space0", ...), which R13 and R14 cannot hold.
bool IsFurtherPaperSpace(const std::string& blockName, const CDxfStream& stream) {
    // Upper case makes the test independent of spelling: "*Paper_Space0" has 13 characters against
    // the 12 of the prefix and counts as a further one, while "*Paper_Space" itself does not.
    const std::string upper = CDxfStream::ToUpper(blockName);
    return stream.GetVersion() != DxfOutputR2000 && upper.starts_with(PaperSpaceName) &&
           upper.size() > PaperSpaceName.size();
}

// The block record of a BLOCK: through its owner handle, else the record that owns it.
CDwgBlockHeader* BlockRecordOf(CDwgBlock& block) {
    const CDwgHandle owner = block.ownerRef.Resolve(block.ownHandle);
    CDwgObject* record = nullptr;
    // An owner handle that is present but finds nothing gives null; the search through FindOwner
    // is only for a BLOCK without one.
    if (owner.GetByteCount() > 0) {
        record =
            block.GetDatabase() != nullptr ? block.GetDatabase()->FindByHandle(owner) : nullptr;
    } else {
        record = block.FindOwner();
    }
    // The cast also turns an owner of another type into null, so callers need a single null test.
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
        // The BLOCK is what started this loop, so writing it here would begin the block again, and
        // the ENDBLK has to wait until the last entity is out.
        const bool frame =
            entity->typeNumber == DwgTypeBlock || entity->typeNumber == DwgTypeEndBlk;
        if (!frame && entity->entityMode == EntityModeOwnerGiven && entity->WriteDxf(stream) != 0) {
            return -1;
        }
    }
    const CDwgHandle* last = record.handles.GetAt(record.handles.GetCount() - 1);
    // Only a hard-owner handle in last place is followed as the ENDBLK.
    if (last == nullptr || last->GetCode() != HandleCodeHardOwner ||
        record.GetDatabase() == nullptr) {
        return 0;
    }
    CDwgObject* endBlock = record.GetDatabase()->FindByHandle(*last);
    return endBlock != nullptr ? endBlock->WriteDxf(stream) : 0;
}

} // namespace

int CDwgBlockHeader::WriteDxf(CDxfStream& stream) {
    const CDwgObject* block = GetBlockEntity();
    // CDwgBlock::WriteDxf makes the same test, so a record and its BLOCK are left out together.
    if (block != nullptr && IsFurtherPaperSpace(block->GetRecordName(), stream)) {
        return 0;
    }
    DxfRecordWriter w(stream);
    w.TableRecordHead(*this, "BLOCK_RECORD", blockControlRef, "AcDbBlockTableRecord");
    if (block != nullptr) {
        // The name is taken from the BLOCK entity, not from the record's own name field.
        w.Text(2, stream.MakeTableName(block->GetRecordName()));
    }
    if (w.IsR2000()) {
        w.Handle(340, layoutRef.Resolve(ownHandle));
        if (!previewBytes.empty()) {
            // At 127 bytes to a group, a preview of 300 bytes takes three groups: 127, 127 and 46.
            w.Then(
                [&] { return stream.WriteBinaryGroups(previewBytes, BlockPreviewBytesPerGroup); });
        }
        // The opening and closing 102 groups stand under one test, so they stay paired and no
        // empty list is written.
        if (insertHandles.GetCount() > 0) {
            w.Text(102, "{BLKREFS");
            for (int i = 0; i < insertHandles.GetCount(); ++i) {
                w.Handle(331, insertHandles.GetAt(i)->Resolve(ownHandle));
            }
            w.Text(102, "}");
        }
    }
    return w.XData(*this).Result();
}

int CDwgBlock::WriteDxf(CDxfStream& stream) {
    if (IsFurtherPaperSpace(name, stream)) {
        return 0;
    }
    CDwgBlockHeader* record = BlockRecordOf(*this);
    DxfRecordWriter w(stream);
    w.Text(0, "BLOCK").Handle(5, ownHandle);
    // The dictionary and reactor groups go to the stream directly, so this call order is what
    // places them between the handle and the owner in group 330.
    w.Then([&] { return WriteDxfXDictionary(stream); });
    w.Then([&] { return WriteDxfReactors(stream); });
    if (w.IsR2000() && record != nullptr) {
        w.Handle(330, record->ownHandle);
    }
    w.Text(100, "AcDbEntity");
    // A record without a name borrows the BLOCK's, so paper space is still recognised below.
    const std::string recordName = record == nullptr      ? std::string()
                                   : record->name.empty() ? name
                                                          : record->name;
    // The whole name must match, so "*Paper_Space0" in an R2000 file gets no group 67.
    if (record != nullptr && CDxfStream::ToUpper(recordName) == PaperSpaceName) {
        w.Int(67, 1);
    }
    WriteLayerName(w, *this);
    const std::string blockName = stream.MakeTableName(name);
    w.Text(100, "AcDbBlockBegin").Text(2, blockName);
    if (record != nullptr) {
        // Adding works as joining bits only while record->flags holds none of the bits 1, 2, 4 and
        // 8. Flags of 64 on an anonymous block with attributes give 64 + 1 + 2 = 67.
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
    // The entities start records of their own, so the BLOCK's extended data must be out before
    // them.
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
    const CDwgObject* record = w.IsR2000() && GetDatabase() != nullptr
                                   ? GetDatabase()->FindOwnerBlockRecord(ownHandle)
                                   : nullptr;
    if (record != nullptr) {
        w.Handle(330, record->ownHandle);
    }
    w.Text(100, "AcDbEntity");
    WriteLayerName(w, *this);
    return w.Text(100, "AcDbBlockEnd").XData(*this).Result();
}

int CDwgSeqEnd::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    return w.EntityHead(*this, "SEQEND").XData(*this).Result();
}

namespace {

// The ATTRIBs between the first and the last attribute handle, counting up: a handle there may
// belong to another object, which is passed over. No more steps are taken than the database has
// objects, so a damaged range cannot walk through millions of missing handles.
int WriteAttributeRange(CDxfStream& stream, const CDwgDatabase& database, CDwgHandle handle,
                        const CDwgHandle& last) {
    // Both ends are included, and handle is a copy, so counting up leaves the reference's list
    // alone. From 50 to 53 four handles are tried; a first handle above the last writes nothing.
    for (int steps = 0; handle.Compare(last) <= 0; ++steps) {
        // With 10 objects, steps 0 to 10 are looked up and step 11 ends the walk, keeping what was
        // written as a success.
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
    // The count is tested first, so the three positions exist when their codes are read: first
    // ATTRIB, last ATTRIB, SEQEND.
    return handles.GetCount() == 3 && handles.GetAt(0)->GetCode() == HandleCodeSoftPointer &&
           handles.GetAt(1)->GetCode() == HandleCodeSoftPointer &&
           handles.GetAt(2)->GetCode() == HandleCodeHardOwner;
}

} // namespace

void CDwgBlockReference::WriteDxfArray(DxfRecordWriter& w) const {
    // Three columns 2.5 apart in a single row give 70 = 3 and 44 = 2.5, without 71 or 45.
    if (columnCount != 1) {
        w.Int(70, columnCount);
    }
    if (rowCount != 1) {
        w.Int(71, rowCount);
    }
    if (columnSpacing != 0.0) {
        w.Real(44, columnSpacing);
    }
    if (rowSpacing != 0.0) {
        w.Real(45, rowSpacing);
    }
}

int CDwgInsert::WriteDxf(CDxfStream& stream) {
    return WriteDxfReference(stream, false);
}

int CDwgMInsert::WriteDxf(CDxfStream& stream) {
    // The record is still named INSERT; only the array groups set it apart.
    return WriteDxfReference(stream, true);
}

// The array groups only where they differ from one copy: 70 and 71 counts, 44 and 45 spacings.
int CDwgBlockReference::WriteDxfReference(CDxfStream& stream, bool withArray) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "INSERT").Text(100, "AcDbBlockReference");
    if (hasAttributes != 0) {
        w.Int(66, hasAttributes);
    }
    w.BlockName(*this, blockHeaderHandle).Point(10, insertionPoint);
    const int scaleCodes[] = {41, 42, 43};
    const double scales[] = {scale.x, scale.y, scale.z};
    for (int i = 0; i < 3; ++i) {
        // Each axis is tested alone and exactly: a scale of (2, 1, 1) writes just group 41.
        if (scales[i] != 1.0) {
            w.Real(scaleCodes[i], scales[i]);
        }
    }
    if (rotation != 0.0) {
        w.Angle(50, rotation);
    }
    if (withArray) {
        WriteDxfArray(w);
    }
    w.Extrusion(extrusion).XData(*this);
    const CDwgDatabase* database = GetDatabase();
    // These tests guard the handle and database dereferences below.
    if (hasAttributes != 1 || !HasAttributeList(attributeHandles) || database == nullptr) {
        return w.Result();
    }
    w.Then([&] {
        return WriteAttributeRange(stream, *database, *attributeHandles.GetAt(0),
                                   *attributeHandles.GetAt(1));
    });
    // The range walk writes ATTRIBs only, so the SEQEND is fetched by its own handle and cannot
    // appear twice.
    CDwgObject* seqEnd = database->FindByHandle(*attributeHandles.GetAt(2));
    if (seqEnd != nullptr) {
        w.Then([&] { return seqEnd->WriteDxf(stream); });
    }
    return w.Result();
}

} // namespace dwg
