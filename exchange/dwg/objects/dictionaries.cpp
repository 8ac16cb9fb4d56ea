// The dictionaries (DICTIONARY, ACDBDICTIONARYWDFLT) and their satellites (DICTIONARYVAR, GROUP,
// ACDBPLACEHOLDER, IDBUFFER): each record's DWG fields described once for the decoder and the
// encoder, and its DXF groups once for the reader and the writer. A dictionary's entry names
// stand in its data and its entry handles, in the same order, after its extension dictionary; the
// count bounds both.

#include "exchange/dwg/objects/dictionaries.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"

#include <array>
#include <utility>

namespace dwg {
namespace {

constexpr std::string_view IdBufferMarker = "AcDbIdBuffer";

// R14 keeps one byte after the count, R2000 the cloning and hard-owner flags.
constexpr auto DictionaryFields = [](auto& v, CDwgDictionary& e) {
    return v.BL(e.entries.count) &&
           (v.IsR14() ? v.RC(e.r14Byte)
                      : !v.IsR2000() || (v.BS(e.cloningFlag) && v.RC(e.hardOwnerFlag))) &&
           v.TVList(e.entries.names, e.entries.count);
};

// Unlike DICTIONARY's, the flags stand in every version.
constexpr auto DictionaryWithDefaultFields = [](auto& v, CDwgDictionaryWithDefault& e) {
    return v.BL(e.entries.count) && v.BS(e.cloningFlag) && v.RC(e.hardOwnerFlag) &&
           v.TVList(e.entries.names, e.entries.count);
};

constexpr auto EntryHandles = [](auto& v, auto& e) {
    return v.HRun(e.entries.handles, e.entries.count);
};

constexpr auto DictionaryWithDefaultHandles = [](auto& v, CDwgDictionaryWithDefault& e) {
    return EntryHandles(v, e) && v.H(e.defaultEntryRef);
};

// The same record in every version: R13 files list its class as R14 and R2000 files do.
constexpr auto DictionaryVarFields = [](auto& v, CDwgDictionaryVar& e) {
    return v.RC(e.schema) && v.TV(e.value);
};

constexpr auto GroupFields = [](auto& v, CDwgGroup& e) {
    return v.TV(e.description) && v.BS(e.unnamed) && v.BS(e.selectable) && v.BL(e.entityCount);
};

constexpr auto GroupHandles = [](auto& v, CDwgGroup& e) {
    return v.HRun(e.entityHandles, e.entityCount);
};

// No data of its own; whatever a file holds before the handles is passed over.
constexpr auto PlaceHolderFields = [](auto& v, CDwgPlaceHolder& e) { return v.ToHandles(e); };

constexpr auto IdBufferFields = [](auto& v, CDwgIdBuffer& e) {
    return v.RC(e.leadingByte) && v.BL(e.idCount);
};

constexpr auto IdBufferHandles = [](auto& v, CDwgIdBuffer& e) {
    return v.HRun(e.objectIds, e.idCount);
};

bool EntriesFit(const DwgDictionaryEntries& entries) {
    return CountFits(entries.count, static_cast<int64_t>(entries.names.size())) &&
           CountFits(entries.count, entries.handles.GetCount());
}

// An entry is written when the version knows its name and, in a database, its handle leads to
// an object the version writes: no reference in the file dangles.
bool IsEntryWritten(const CDwgObject& dictionary, const CDxfStream& stream, int index) {
    if (!IsDictionaryEntryWritable(stream, dictionary.GetEntryName(index))) {
        return false;
    }
    const CDwgDatabase* database = dictionary.GetDatabase();
    if (database == nullptr) {
        return true;
    }
    const CDwgObject* entry = database->FindEntryObject(dictionary.GetEntryHandle(index));
    return entry != nullptr && entry->HasDxfRecord(stream.GetVersion());
}

void WriteEntries(DxfRecordWriter& w, const CDwgObject& dictionary, bool filtered) {
    for (int i = 0; i < dictionary.GetEntryCount(); ++i) {
        if (!filtered || IsEntryWritten(dictionary, w.Stream(), i)) {
            w.Text(3, dictionary.GetEntryName(i)).Handle(350, dictionary.GetEntryHandle(i));
        }
    }
}

// While a dictionary's DWG record is written (or listed) its entries are those the file holds: an
// entry that names an object the version has no record of (an image definition in R13) is left out,
// as the DXF writer leaves it out, so that no entry names a handle the file lacks. The entries held
// come back when the record is written.
class WrittenEntries {
public:
    WrittenEntries(const CDwgObject& dictionary, DwgDictionaryEntries& entries, DwgVersion version)
        : m_entries(entries) {
        const CDwgDatabase* database = dictionary.GetDatabase();
        if (database == nullptr) {
            return;
        }
        for (int i = 0; i < entries.count; ++i) {
            const CDwgObject* entry = database->FindEntryObject(entries.Handle(i));
            if (entry != nullptr && !entry->HasDwgRecord(version)) {
                m_changed = true;
                continue;
            }
            m_other.AddName(entries.Name(i));
            m_other.handles.AppendCopy(entries.Handle(i));
        }
        if (m_changed) {
            std::swap(m_entries, m_other);
        }
    }
    ~WrittenEntries() {
        if (m_changed) {
            std::swap(m_entries, m_other);
        }
    }
    WrittenEntries(const WrittenEntries&) = delete;
    WrittenEntries& operator=(const WrittenEntries&) = delete;

private:
    DwgDictionaryEntries& m_entries;
    DwgDictionaryEntries m_other;
    bool m_changed = false;
};

// An entry's name (3) or handle (350, and 360 where the dictionary owns its entries).
bool TakeEntryGroup(DwgDictionaryEntries& entries, const CDxfGroup& group, bool ownedHandles) {
    if (group.code == 3) {
        entries.AddName(group.text);
        return true;
    }
    if (group.code == 350 || (ownedHandles && group.code == 360)) {
        entries.AddHandle(group.text);
        return true;
    }
    return false;
}

// A member that the file of the version does not hold (an image of an R13 file) is left out.
bool IsMemberWritten(const CDwgGroup& group, int index, int version) {
    const CDwgDatabase* database = group.GetDatabase();
    const CDwgObject* member =
        database != nullptr
            ? database->FindByHandle(group.entityHandles.GetAt(index)->Resolve(group.ownHandle))
            : nullptr;
    return member == nullptr || member->IsWrittenToDxf(version);
}

void WriteGroupMembers(DxfRecordWriter& w, CDwgGroup& group) {
    for (int i = 0; i < group.entityHandles.GetCount(); ++i) {
        if (IsMemberWritten(group, i, w.Stream().GetVersion())) {
            w.Handle(340, *group.entityHandles.GetAt(i));
        }
    }
}

using DictionaryRows = DxfGroups<CDwgDictionary>;
using DictionaryWithDefaultRows = DxfGroups<CDwgDictionaryWithDefault>;
using DictionaryVarRows = DxfGroups<CDwgDictionaryVar>;
using GroupRows = DxfGroups<CDwgGroup>;
using PlaceHolderRows = DxfGroups<CDwgPlaceHolder>;
using IdBufferRows = DxfGroups<CDwgIdBuffer>;

// The entries the output version knows follow the flags; names and handles go to the reader's
// hook.
constexpr auto DictionaryGroups = std::to_array({
    DictionaryRows::HandleAs(330, &CDwgDictionary::parentRef, HandleCodeSoftPointer),
    DictionaryRows::Marker("AcDbDictionary"),
    DictionaryRows::Short(280, &CDwgDictionary::hardOwnerFlag, DxfGroupR2000),
    DictionaryRows::Short(281, &CDwgDictionary::cloningFlag, DxfGroupR2000),
    DictionaryRows::Written(
        3, [](DxfRecordWriter& w, CDwgDictionary& e) { WriteEntries(w, e, true); }),
});

constexpr auto DictionaryWithDefaultGroups = std::to_array({
    DictionaryWithDefaultRows::HandleAs(330, &CDwgDictionaryWithDefault::parentRef,
                                        HandleCodeSoftPointer),
    DictionaryWithDefaultRows::Marker("AcDbDictionary"),
    DictionaryWithDefaultRows::Short(281, &CDwgDictionaryWithDefault::cloningFlag),
    DictionaryWithDefaultRows::Written(
        3, [](DxfRecordWriter& w, CDwgDictionaryWithDefault& e) { WriteEntries(w, e, false); }),
    DictionaryWithDefaultRows::Marker("AcDbDictionaryWithDefault"),
    DictionaryWithDefaultRows::HandleAs(340, &CDwgDictionaryWithDefault::defaultEntryRef,
                                        HandleCodeSoftPointer),
});

// The schema goes to the file as 0 whatever the record held.
constexpr auto DictionaryVarGroups = std::to_array({
    DictionaryVarRows::HandleAs(330, &CDwgDictionaryVar::parentRef, HandleCodeSoftPointer),
    DictionaryVarRows::Marker("DictionaryVariables"),
    DictionaryVarRows::Written(280, [](DxfRecordWriter& w, CDwgDictionaryVar&) { w.Int(280, 0); }),
    DictionaryVarRows::Text(1, &CDwgDictionaryVar::value),
});

constexpr auto GroupGroups = std::to_array({
    GroupRows::HandleAs(330, &CDwgGroup::parentRef, HandleCodeSoftPointer),
    GroupRows::Marker("AcDbGroup"),
    GroupRows::Text(300, &CDwgGroup::description),
    GroupRows::Short(70, &CDwgGroup::unnamed),
    GroupRows::Short(71, &CDwgGroup::selectable),
    GroupRows::WrittenBy(GroupRows::HandleList(340, &CDwgGroup::entityHandles,
                                               &CDwgGroup::entityCount, HandleCodeHardPointer),
                         WriteGroupMembers),
});

constexpr auto PlaceHolderGroups = std::to_array({
    PlaceHolderRows::HandleAs(330, &CDwgPlaceHolder::parentRef, HandleCodeSoftPointer),
});

// The reader's hook sends every 330 after the first to the ids.
constexpr auto IdBufferGroups = std::to_array({
    IdBufferRows::HandleAs(330, &CDwgIdBuffer::parentRef, HandleCodeSoftPointer),
    IdBufferRows::Marker("AcDbIdBuffer"),
    IdBufferRows::HandleList(330, &CDwgIdBuffer::objectIds, &CDwgIdBuffer::idCount,
                             HandleCodeSoftPointer),
});

} // namespace

std::string DwgDictionaryEntries::Name(int index) const {
    const bool inside = index >= 0 && index < count && index < static_cast<int>(names.size());
    return inside ? names[static_cast<size_t>(index)] : std::string();
}

CDwgHandle DwgDictionaryEntries::Handle(int index) const {
    const CDwgHandle* handle = index < count ? handles.GetAt(index) : nullptr;
    return handle != nullptr ? *handle : CDwgHandle();
}

void DwgDictionaryEntries::AddName(const std::string& name) {
    names.push_back(name);
    count = static_cast<int32_t>(names.size());
}

void DwgDictionaryEntries::AddHandle(const std::string& hex) {
    count = handles.AppendCopy(HandleFromDxf(hex, HandleCodeSoftOwner));
}

CDwgDictionary::CDwgDictionary() {
    typeNumber = DwgTypeDictionary;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgDictionary::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, DictionaryFields, EntryHandles);
}

int CDwgDictionary::WriteDwg(CDwgBitWriter& writer) {
    if (!EntriesFit(entries)) {
        return -1;
    }
    const WrittenEntries written(*this, entries, writer.GetVersion());
    return WriteObjectFields(writer, *this, parentRef, DictionaryFields, EntryHandles);
}

bool CDwgDictionary::ListDwgFields(DwgFieldLister& lister) {
    const WrittenEntries written(*this, entries, lister.GetVersion());
    return ListFields(lister, *this, DictionaryFields, EntryHandles);
}

int CDwgDictionary::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroupTable(*this, stream, DictionaryGroups, [this](const CDxfGroup& group) {
        return TakeEntryGroup(entries, group, true);
    });
}

int CDwgDictionary::WriteDxf(CDxfStream& stream) {
    return WriteObjectGroupTable(stream, *this, "DICTIONARY", DictionaryGroups);
}

CDwgDictionaryWithDefault::CDwgDictionaryWithDefault() {
    typeNumber = DwgTypeDictionaryWithDefault;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgDictionaryWithDefault::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, DictionaryWithDefaultFields,
                            DictionaryWithDefaultHandles);
}

int CDwgDictionaryWithDefault::WriteDwg(CDwgBitWriter& writer) {
    if (!EntriesFit(entries)) {
        return -1;
    }
    const WrittenEntries written(*this, entries, writer.GetVersion());
    return WriteObjectFields(writer, *this, parentRef, DictionaryWithDefaultFields,
                             DictionaryWithDefaultHandles);
}

bool CDwgDictionaryWithDefault::ListDwgFields(DwgFieldLister& lister) {
    const WrittenEntries written(*this, entries, lister.GetVersion());
    return ListFields(lister, *this, DictionaryWithDefaultFields, DictionaryWithDefaultHandles);
}

int CDwgDictionaryWithDefault::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroupTable(
        *this, stream, DictionaryWithDefaultGroups,
        [this](const CDxfGroup& group) { return TakeEntryGroup(entries, group, false); });
}

bool CDwgDictionaryWithDefault::HasDxfRecord(int version) const {
    return version == DxfOutputR2000;
}

int CDwgDictionaryWithDefault::WriteDxf(CDxfStream& stream) {
    return HasDxfRecord(stream.GetVersion())
               ? WriteObjectGroupTable(stream, *this, "ACDBDICTIONARYWDFLT",
                                       DictionaryWithDefaultGroups)
               : 0;
}

CDwgDictionaryVar::CDwgDictionaryVar() {
    typeNumber = DwgTypeDictionaryVar;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgDictionaryVar::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, DictionaryVarFields);
}

int CDwgDictionaryVar::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectFields(writer, *this, parentRef, DictionaryVarFields);
}

int CDwgDictionaryVar::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroupTable(*this, stream, DictionaryVarGroups);
}

bool CDwgDictionaryVar::HasDxfRecord(int version) const {
    return version != DxfOutputR13;
}

int CDwgDictionaryVar::WriteDxf(CDxfStream& stream) {
    return HasDxfRecord(stream.GetVersion())
               ? WriteObjectGroupTable(stream, *this, "DICTIONARYVAR", DictionaryVarGroups)
               : 0;
}

CDwgGroup::CDwgGroup() {
    typeNumber = DwgTypeGroup;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgGroup::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, GroupFields, GroupHandles);
}

int CDwgGroup::WriteDwg(CDwgBitWriter& writer) {
    return CountFits(entityCount, entityHandles.GetCount())
               ? WriteObjectFields(writer, *this, parentRef, GroupFields, GroupHandles)
               : -1;
}

bool CDwgGroup::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, GroupFields, GroupHandles);
}

int CDwgGroup::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroupTable(*this, stream, GroupGroups);
}

// A group all of whose members the version leaves out would be empty.
bool CDwgGroup::HasDxfRecord(int version) const {
    const int count = entityHandles.GetCount();
    for (int i = 0; i < count; ++i) {
        if (IsMemberWritten(*this, i, version)) {
            return true;
        }
    }
    return count == 0;
}

int CDwgGroup::WriteDxf(CDxfStream& stream) {
    return HasDxfRecord(stream.GetVersion())
               ? WriteObjectGroupTable(stream, *this, "GROUP", GroupGroups)
               : 0;
}

CDwgPlaceHolder::CDwgPlaceHolder() {
    typeNumber = DwgTypePlaceHolder;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgPlaceHolder::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, PlaceHolderFields);
}

int CDwgPlaceHolder::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectFields(writer, *this, parentRef, PlaceHolderFields);
}

int CDwgPlaceHolder::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroupTable(*this, stream, PlaceHolderGroups);
}

bool CDwgPlaceHolder::HasDxfRecord(int version) const {
    return version == DxfOutputR2000;
}

int CDwgPlaceHolder::WriteDxf(CDxfStream& stream) {
    return HasDxfRecord(stream.GetVersion())
               ? WriteObjectGroupTable(stream, *this, "ACDBPLACEHOLDER", PlaceHolderGroups)
               : 0;
}

CDwgIdBuffer::CDwgIdBuffer() {
    typeNumber = DwgTypeIdBuffer;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgIdBuffer::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, IdBufferFields, IdBufferHandles);
}

int CDwgIdBuffer::WriteDwg(CDwgBitWriter& writer) {
    return CountFits(idCount, objectIds.GetCount())
               ? WriteObjectFields(writer, *this, parentRef, IdBufferFields, IdBufferHandles)
               : -1;
}

// The first 330 is the parent; the ones after it, or after the subclass marker, are the ids.
int CDwgIdBuffer::ReadDxf(CDxfStream& stream) {
    bool idMode = false;
    return ReadObjectGroupTable(
        *this, stream, IdBufferGroups, [this, &idMode](const CDxfGroup& group) {
            if (group.code == 100 && group.text == IdBufferMarker) {
                idMode = true;
                return true;
            }
            if (group.code != 330) {
                return false;
            }
            if (!idMode) {
                idMode = true;
                return false;
            }
            idCount = objectIds.AppendCopy(HandleFromDxf(group.text, HandleCodeSoftPointer));
            return true;
        });
}

bool CDwgIdBuffer::HasDxfRecord(int version) const {
    return version == DxfOutputR2000;
}

int CDwgIdBuffer::WriteDxf(CDxfStream& stream) {
    return HasDxfRecord(stream.GetVersion())
               ? WriteObjectGroupTable(stream, *this, "IDBUFFER", IdBufferGroups)
               : 0;
}

} // namespace dwg
