#include "exchange/dwg/objects/table_controls.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/table_groups.h"

#include <algorithm>

namespace dwg {
namespace {

constexpr int EntryCode = HandleCodeSoftOwner;

} // namespace

CDwgControlObject::CDwgControlObject(int16_t type) {
    typeNumber = type;
    classObjectFlag = ClassObjectOther;
}

// Size, own handle, extended data, reactor count, entry count; then the handles: the null
// owner, the reactors, the extension dictionary and the entries.
int CDwgControlObject::ReadDwg(CDwgBitReader& reader) {
    if (ReadCommonObjectData(reader) != 0) {
        return -1;
    }
    entryCount = reader.ReadBitLong();
    if (reader.HasError() || ReadDwgAfterCount(reader) != 0) {
        return -1;
    }
    // A control whose records have reactors lists them before its dictionary; skipping them
    // would read every entry one handle off.
    if (MoveToHandles(reader) != 0 || nullOwnerRef.ReadDwg(reader) != 0 ||
        ReadDwgReactors(reader) != 0 || xdictionaryRef.ReadDwg(reader) != 0 ||
        !reader.CheckCount(entryCount, MinHandleBits)) {
        return -1;
    }
    for (int32_t i = 0; i < entryCount; ++i) {
        if (entries.ReadDwgHandle(reader) < 0) {
            return -1;
        }
    }
    return ReadDwgAfterEntries(reader);
}

int CDwgControlObject::ReadDwgAfterCount(CDwgBitReader&) {
    return 0;
}

int CDwgControlObject::ReadDwgAfterEntries(CDwgBitReader&) {
    return 0;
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

int CDwgBlockControl::ReadDwgAfterEntries(CDwgBitReader& reader) {
    return modelSpaceRef.ReadDwg(reader) != 0 ? -1 : paperSpaceRef.ReadDwg(reader);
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

int CDwgLinetypeControl::ReadDwgAfterEntries(CDwgBitReader& reader) {
    return byBlockRef.ReadDwg(reader) != 0 ? -1 : byLayerRef.ReadDwg(reader);
}

CDwgViewControl::CDwgViewControl() : CDwgControlObject(DwgTypeViewControl) {}

CDwgUcsControl::CDwgUcsControl() : CDwgControlObject(DwgTypeUcsControl) {}

CDwgVPortControl::CDwgVPortControl() : CDwgControlObject(DwgTypeVPortControl) {}

CDwgAppIdControl::CDwgAppIdControl() : CDwgControlObject(DwgTypeAppIdControl) {}

CDwgDimStyleControl::CDwgDimStyleControl() : CDwgControlObject(DwgTypeDimStyleControl) {}

int CDwgDimStyleControl::ReadDwgAfterCount(CDwgBitReader& reader) {
    if (reader.GetVersion() == DwgVersion::R2000) {
        reader.ReadRawChar();
    }
    return reader.HasError() ? -1 : 0;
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
