// The ten control objects: one description of their DWG records that the decoder and the encoder
// both run, the block and linetype controls keeping two handles after their entries and the
// dimension-style control a byte after its count; their DXF reader and the TABLE heads. A control
// writes no reactor handles, so it states a reactor count of 0.

#include "exchange/dwg/objects/table_controls.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/table_groups.h"

#include <algorithm>
#include <string_view>

namespace dwg {
namespace {

constexpr int EntryCode = HandleCodeSoftOwner;

std::string_view TableName(int type) {
    switch (type) {
    case DwgTypeAppIdControl:
        return "APPID";
    case DwgTypeBlockControl:
        return "BLOCK_RECORD";
    case DwgTypeDimStyleControl:
        return "DIMSTYLE";
    case DwgTypeLayerControl:
        return "LAYER";
    case DwgTypeLinetypeControl:
        return "LTYPE";
    case DwgTypeStyleControl:
        return "STYLE";
    case DwgTypeUcsControl:
        return "UCS";
    case DwgTypeViewControl:
        return "VIEW";
    case DwgTypeVPortControl:
        return "VPORT";
    default:
        return {};
    }
}

} // namespace

CDwgControlObject::CDwgControlObject(int16_t type) {
    typeNumber = type;
    classObjectFlag = ClassObjectOther;
}

// The entry count; R2000 dimension-style controls follow it with the count of further handles,
// which the writer gives as 0 (it keeps none).
template <typename V> bool CDwgControlObject::VisitFields(V& v) {
    int16_t furtherHandles = 0;
    return v.BL(entryCount) && (!m_byteAfterCount || !v.IsR2000() || v.RCU(furtherHandles));
}

template <typename V> bool CDwgControlObject::VisitHandles(V& v) {
    if (!v.HRun(entries, entryCount)) {
        return false;
    }
    for (CDwgHandle* ref : TrailingRefs()) {
        if (!v.H(*ref)) {
            return false;
        }
    }
    return true;
}

// Size, own handle, extended data, reactor count, entry count; then the handles: the null
// owner, the reactors, the extension dictionary and the entries. A control whose records have
// reactors lists them before its dictionary; skipping them would read every entry one handle
// off.
int CDwgControlObject::ReadDwg(CDwgBitReader& reader) {
    DwgFieldReader v(reader);
    if (ReadCommonObjectData(reader) != 0 || !VisitFields(v) || MoveToHandles(reader) != 0 ||
        nullOwnerRef.ReadDwg(reader) != 0 || ReadDwgReactors(reader) != 0 ||
        xdictionaryRef.ReadDwg(reader) != 0) {
        return -1;
    }
    return VisitHandles(v) ? 0 : -1;
}

int CDwgControlObject::WriteDwg(CDwgBitWriter& writer) {
    if (!CountFits(entryCount, entries.GetCount())) {
        return -1;
    }
    DwgFieldWriter v(writer);
    return WriteObjectRecord(
        writer, *this, nullOwnerRef, [&] { return VisitFields(v) ? 0 : -1; },
        [&] { return VisitHandles(v) ? 0 : -1; }, 0);
}

bool CDwgControlObject::ListDwgFields(DwgFieldLister& lister) {
    return VisitFields(lister) && VisitHandles(lister);
}

int CDwgControlObject::ReadDxf(CDxfStream& stream) {
    const TableBlocks blocks =
        m_readsReactorsFromDxf ? TableBlocks::XDictionaryAndReactors : TableBlocks::XDictionary;
    return ReadTableGroups(*this, stream, blocks, [this](const CDxfGroup& group) {
        if (group.code == 70) {
            entryCount = group.integer;
        }
    });
}

int CDwgControlObject::WriteDxf(CDxfStream& stream) {
    const std::string_view name = TableName(typeNumber);
    if (name.empty()) {
        return 0;
    }
    DxfRecordWriter w(stream);
    w.Text(0, "TABLE").Text(2, name).Handle(5, ownHandle);
    w.Then([&] { return WriteDxfXDictionary(stream); });
    if (typeNumber == DwgTypeLayerControl) {
        w.Then([&] { return WriteDxfReactors(stream); });
    }
    if (w.IsR2000()) {
        w.Text(330, "0");
    }
    w.Text(100, "AcDbSymbolTable").Int(70, entryCount);
    if (typeNumber == DwgTypeDimStyleControl && w.IsR2000()) {
        w.Text(100, "AcDbDimStyleTable").Int(71, 0);
    }
    return w.XData(*this).Result();
}

const CDwgHandle* CDwgControlObject::FindChild(const CDwgHandle& handle) const {
    const int count = std::min(entryCount, entries.GetCount());
    for (int i = 0; i < count; ++i) {
        const CDwgHandle* entry = entries.GetAt(i);
        if (entry->Compare(handle) == 0) {
            return entry;
        }
    }
    return nullptr;
}

void CDwgControlObject::AddEntry(const CDwgHandle& handle) {
    entryCount = entries.AppendCopyWithCode(handle, EntryCode);
}

CDwgBlockControl::CDwgBlockControl() : CDwgControlObject(DwgTypeBlockControl) {}

const CDwgHandle* CDwgBlockControl::FindChild(const CDwgHandle&) const {
    return nullptr;
}

CDwgHandle CDwgBlockControl::GetSpaceBlockHandle(bool paperSpace) const {
    return paperSpace ? paperSpaceRef : modelSpaceRef;
}

CDwgLayerControl::CDwgLayerControl() : CDwgControlObject(DwgTypeLayerControl) {
    m_readsReactorsFromDxf = true;
}

CDwgTextStyleControl::CDwgTextStyleControl() : CDwgControlObject(DwgTypeStyleControl) {}

CDwgLinetypeControl::CDwgLinetypeControl() : CDwgControlObject(DwgTypeLinetypeControl) {}

const CDwgHandle* CDwgLinetypeControl::FindChild(const CDwgHandle& handle) const {
    if (const CDwgHandle* entry = CDwgControlObject::FindChild(handle)) {
        return entry;
    }
    if (byBlockRef.Compare(handle) == 0) {
        return &byBlockRef;
    }
    return byLayerRef.Compare(handle) == 0 ? &byLayerRef : nullptr;
}

std::string CDwgLinetypeControl::GetLinetypeName(int32_t index) const {
    if (index == ByBlockIndex) {
        return "ByBlock";
    }
    if (index == ByLayerIndex) {
        return "ByLayer";
    }
    const CDwgObject* record = index >= 0 && index < entries.GetCount() && GetDatabase() != nullptr
                                   ? GetDatabase()->FindByHandle(*entries.GetAt(index))
                                   : nullptr;
    return record != nullptr ? record->GetRecordName() : "ByLayer";
}

int32_t CDwgLinetypeControl::GetLinetypeIndex(std::string_view name) const {
    const std::string upper = CDxfStream::ToUpper(name);
    if (upper == "BYLAYER") {
        return ByLayerIndex;
    }
    if (upper == "BYBLOCK") {
        return ByBlockIndex;
    }
    const CDwgDatabase* database = GetDatabase();
    for (int i = 0; database != nullptr && i < entries.GetCount(); ++i) {
        const CDwgObject* record = database->FindByHandle(*entries.GetAt(i));
        if (record != nullptr && record->typeNumber == DwgTypeLinetype &&
            record->GetRecordName() == upper) {
            return i;
        }
    }
    return ByLayerIndex;
}

CDwgViewControl::CDwgViewControl() : CDwgControlObject(DwgTypeViewControl) {}

CDwgUcsControl::CDwgUcsControl() : CDwgControlObject(DwgTypeUcsControl) {}

CDwgVPortControl::CDwgVPortControl() : CDwgControlObject(DwgTypeVPortControl) {}

CDwgAppIdControl::CDwgAppIdControl() : CDwgControlObject(DwgTypeAppIdControl) {}

CDwgDimStyleControl::CDwgDimStyleControl() : CDwgControlObject(DwgTypeDimStyleControl) {
    m_byteAfterCount = true;
}

CDwgVpEntHdrControl::CDwgVpEntHdrControl() : CDwgControlObject(DwgTypeVpEntHdrControl) {}

int CDwgVpEntHdrControl::ReadDxf(CDxfStream& stream) {
    return CDwgObject::ReadDxf(stream);
}

bool CDwgVpEntHdrControl::SetRecord(int index, CDwgObject* record) {
    if (index < 0 || index > MaxRecordIndex) {
        return false;
    }
    if (static_cast<int>(m_records.size()) <= index) {
        m_records.resize(static_cast<size_t>(index) + 1, nullptr);
    }
    m_records[static_cast<size_t>(index)] = record;
    return true;
}

// First every record points at the next one; then each record whose 1-flag is clear is taken
// out of the chain by letting its predecessor point where it points.
void CDwgVpEntHdrControl::LinkRecords() {
    CDwgObject* previous = nullptr;
    for (CDwgObject* record : m_records) {
        if (record == nullptr) {
            continue;
        }
        record->nextEntityRef.SetCode(HandleCodeHardPointer);
        if (previous != nullptr) {
            previous->nextEntityRef = record->ownHandle;
            previous->nextEntityRef.SetCode(HandleCodeHardPointer);
        }
        previous = record;
    }
    previous = nullptr;
    for (CDwgObject* record : m_records) {
        if (record == nullptr) {
            continue;
        }
        if ((record->GetRecordFlags() & 1) == 0 && previous != nullptr) {
            previous->nextEntityRef = record->nextEntityRef;
        }
        previous = record;
    }
}

} // namespace dwg
