// The objects of a DWG file and the object map that ties their handles to their file offsets:
// every object the map lists read into the database, and the objects and the map written back.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "exchange/dwg/dwgfile/dwg_crc.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/object_type_table.h"
#include "exchange/text/code_page_text.h"

#include <array>
#include <unordered_set>
#include <vector>

namespace dwg {
namespace {

// A map section is closed once its bytes pass this length.
constexpr int MapSectionLimit = 2028;
// The last section: size 2 and no entries, with its CRC.
constexpr std::array<uint8_t, 4> ClosingMapSection = {0x00, 0x02, 0x01, 0xD0};
// Bytes after an object record's data: its CRC.
constexpr int RecordCrcBytes = 2;

// The table records are written type by type in this order.
constexpr std::array<int16_t, 9> TableRecordTypes = {
    DwgTypeLayer, DwgTypeStyle, DwgTypeLinetype, DwgTypeView,    DwgTypeUcs,
    DwgTypeVPort, DwgTypeAppId, DwgTypeDimStyle, DwgTypeVpEntHdr};

// One entry of the object map: the handle and the file offset of an object.
struct MapEntry {
    uint64_t handle = 0;
    int64_t offset = 0;
};

// Walks the sections of the object map. Each section starts from handle 0 and offset 0 again.
class ObjectMapWalk {
public:
    // 0, or -1 when the map cannot be reached.
    int Start(std::FILE* stream, int64_t seeker, DwgVersion version) {
        if (DwgAttachAt(m_reader, stream, seeker, 0) != 0) {
            return -1;
        }
        m_reader.SetVersion(version);
        m_sectionStart = m_reader.Tell();
        return OpenSection();
    }

    // 1 with the next entry, 0 after the last one, -1 when the map is damaged.
    int Next(MapEntry& entry) {
        while (m_open && m_reader.Tell() >= m_sectionEnd) {
            m_reader.ReadRawShortBE(); // the section's CRC, never compared
            m_sectionStart = m_sectionEnd + 2;
            if (OpenSection() != 0) {
                return -1;
            }
        }
        if (!m_open) {
            return 0;
        }
        const int64_t handleDelta = m_reader.ReadModularChar();
        const int64_t offsetDelta = m_reader.ReadModularChar();
        if (m_reader.HasError()) {
            return -1;
        }
        m_handle += static_cast<uint64_t>(handleDelta);
        m_offset = static_cast<int32_t>(static_cast<uint32_t>(m_offset) +
                                        static_cast<uint32_t>(offsetDelta));
        entry = {m_handle, m_offset};
        return 1;
    }

private:
    int OpenSection() {
        const int size = static_cast<uint16_t>(m_reader.ReadRawShortBE());
        if (m_reader.HasError()) {
            return -1;
        }
        m_open = size != 2 && size != 0;
        m_sectionEnd = m_sectionStart + size;
        m_handle = 0;
        m_offset = 0;
        return 0;
    }

    CDwgBitReader m_reader;
    int64_t m_sectionStart = 0;
    int64_t m_sectionEnd = 0;
    bool m_open = false;
    uint64_t m_handle = 0;
    int32_t m_offset = 0;
};

int CountMapEntries(std::FILE* stream, int64_t seeker, DwgVersion version) {
    ObjectMapWalk walk;
    if (walk.Start(stream, seeker, version) != 0) {
        return -1;
    }
    int count = 0;
    MapEntry entry;
    for (int next = walk.Next(entry); next != 0; next = walk.Next(entry)) {
        if (next < 0) {
            return -1;
        }
        ++count;
    }
    return count;
}

bool IsTextType(int type) {
    return type == DwgTypeText || type == DwgTypeAttrib || type == DwgTypeAttDef ||
           type == DwgTypeMText;
}

int PatchShortBE(CDwgBitWriter& writer, int slot, int16_t value) {
    const DwgBitWriterPosition here = writer.GetPosition();
    if (writer.SetPosition({slot, 7}) != 0 || writer.WriteRawShortBE(value) != 0) {
        return -1;
    }
    return writer.SetPosition(here);
}

// Patches the open section's size, appends its CRC, writes it out and opens the next one.
int CloseMapSection(CDwgBitWriter& writer) {
    writer.AlignByte();
    if (PatchShortBE(writer, 0, static_cast<int16_t>(writer.GetLength())) != 0) {
        return -1;
    }
    const uint16_t crc = DwgCrc16(DwgCrcSeedSection, writer.GetBytes());
    if (writer.WriteRawShortBE(static_cast<int16_t>(crc)) != 0 || writer.Flush() != 0) {
        return -1;
    }
    writer.Reset();
    return writer.WriteRawShortBE(0);
}

// The entity chain of a block as a file of one version holds it. An entity that has no record
// there drops out: the written entities around it name each other, and the block record names
// the first and last entity written, so that a reader following the links reaches every entity
// after it. Nothing changes while every entity has a record; otherwise the links the database
// held come back when the chain goes out of scope.
class WrittenEntityChain {
public:
    WrittenEntityChain(CDwgObject& record, DwgVersion version) {
        std::vector<CDwgObject*> written;
        bool dropped = false;
        for (CDwgObject* child : record.GetChildren()) {
            if (child->typeNumber == DwgTypeBlock || child->typeNumber == DwgTypeEndBlk) {
                continue;
            }
            if (child->HasDwgRecord(version)) {
                written.push_back(child);
            } else {
                dropped = true;
            }
        }
        if (dropped) {
            Relink(written);
            RenameEnds(dynamic_cast<CDwgBlockHeader*>(&record), written);
        }
    }
    ~WrittenEntityChain() {
        for (const HeldLinks& held : m_held) {
            held.entity->prevEntityRef = held.previous;
            held.entity->nextEntityRef = held.next;
            held.entity->noLinks = held.noLinks;
        }
        if (m_record != nullptr) {
            *m_record->handles.GetAt(1) = m_first;
            *m_record->handles.GetAt(2) = m_last;
        }
    }
    WrittenEntityChain(const WrittenEntityChain&) = delete;
    WrittenEntityChain& operator=(const WrittenEntityChain&) = delete;

private:
    struct HeldLinks {
        CDwgObject* entity;
        CDwgHandle previous;
        CDwgHandle next;
        int16_t noLinks;
    };

    // A soft pointer to the entity; a null one without.
    static CDwgHandle LinkTo(const CDwgObject* entity) {
        CDwgHandle link = entity != nullptr ? entity->ownHandle : CDwgHandle();
        link.SetCode(HandleCodeSoftPointer);
        return link;
    }

    void Relink(const std::vector<CDwgObject*>& written) {
        m_held.reserve(written.size());
        for (size_t i = 0; i < written.size(); ++i) {
            CDwgObject* entity = written[i];
            m_held.push_back(
                {entity, entity->prevEntityRef, entity->nextEntityRef, entity->noLinks});
            entity->prevEntityRef = LinkTo(i > 0 ? written[i - 1] : nullptr);
            entity->nextEntityRef = LinkTo(i + 1 < written.size() ? written[i + 1] : nullptr);
            entity->noLinks = 0;
        }
    }

    // A block record that is no external reference lists its first and last entity as entries
    // 1 and 2 of four.
    void RenameEnds(CDwgBlockHeader* record, const std::vector<CDwgObject*>& written) {
        if (record == nullptr || record->handles.GetCount() != 4) {
            return;
        }
        m_record = record;
        m_first = *record->handles.GetAt(1);
        m_last = *record->handles.GetAt(2);
        *record->handles.GetAt(1) = LinkTo(written.empty() ? nullptr : written.front());
        *record->handles.GetAt(2) = LinkTo(written.empty() ? nullptr : written.back());
    }

    std::vector<HeldLinks> m_held;
    CDwgBlockHeader* m_record = nullptr;
    CDwgHandle m_first;
    CDwgHandle m_last;
};

// Where an entity of a kind the library does not build stands, from its record's common data:
// its entity mode, and the owner's handle when a block or another object owns it. A record
// whose common data fails keeps the mode unread.
void ReadPassedEntityPlace(CDwgBitReader& reader, int64_t recordSize, DwgPassedRecord& passed) {
    CDwgObject entity;
    entity.recordSize = static_cast<int32_t>(recordSize);
    if (entity.ReadCommonEntityData(reader) != 0) {
        return;
    }
    if (entity.entityMode == EntityModeOwnerGiven) {
        if (entity.MoveToHandles(reader) != 0 || entity.ownerRef.ReadDwg(reader) != 0) {
            return;
        }
        passed.owner = entity.ResolveOwnerHandle().ToUInt64();
    }
    passed.entityMode = entity.entityMode;
}

} // namespace

int CDwgDatabase::loadDWGObject(std::FILE* stream) {
    const auto version = DwgVersionFromText(versionText);
    const int64_t seeker = locatorSeeker[DwgLocatorObjectMap];
    const int count = version.has_value() ? CountMapEntries(stream, seeker, *version) : -1;
    if (count < 0) {
        return -1;
    }
    const int total = count * 2;
    ObjectMapWalk walk;
    if (walk.Start(stream, seeker, *version) != 0) {
        return -1;
    }
    const int64_t fileSize = DwgStreamSize(stream);
    const exchange::CodePageText textCodePage = exchange::CodePageText::FromDwgNumber(codePage);
    CDwgBitReader reader;
    reader.SetTextCodePage(&textCodePage);
    MapEntry entry;
    // A map that names one object many times would make as many copies of it.
    std::unordered_set<int64_t> offsetsRead;
    int next = 0;
    for (int done = 0; (next = walk.Next(entry)) > 0; ++done) {
        if (Progress(done, total) == -2) {
            return -2;
        }
        if (!offsetsRead.insert(entry.offset).second) {
            PassOver({entry.offset, -1, DwgPassReason::Repeated, entry.handle});
            continue;
        }
        // The map reader goes on from where the stream stands now.
        const long mapPosition = std::ftell(stream);
        if (LoadObjectRecord({stream, fileSize, *version}, reader, entry.offset, entry.handle) !=
                0 ||
            std::fseek(stream, mapPosition, SEEK_SET) != 0) {
            return -1;
        }
    }
    if (next < 0) {
        return -1;
    }
    LinkObjectsAfterDwgLoad();
    // A record whose owner was passed over was read all the same: it counts among those passed.
    for (const auto& orphan : DropOrphanedObjects()) {
        PassOver({orphan->fileOffset, orphan->typeNumber, DwgPassReason::NotBuilt,
                  orphan->ownHandle.ToUInt64()});
    }
    if (!textCodePage.KeepsBytes()) {
        codePage = DwgCodePageShiftJis;
    }
    return 0;
}

// One record at its offset: 0 when it was read or passed over, -1 when the stream failed.
int CDwgDatabase::LoadObjectRecord(const DwgRecordSource& source, CDwgBitReader& reader,
                                   int64_t offset, uint64_t handle) {
    if (offset < 0 || offset >= source.fileSize) {
        PassOver({offset, -1, DwgPassReason::OutsideFile, handle});
        return 0;
    }
    if (fseeko(source.stream, offset, SEEK_SET) != 0 || reader.Attach(source.stream) != 0) {
        return -1;
    }
    reader.SetVersion(source.version);
    const int64_t size = reader.ReadModularShort();
    reader.MarkStart();
    reader.LimitTo(size + RecordCrcBytes);
    const int type = reader.ReadBitShort();
    if (reader.HasError()) {
        PassOver({offset, -1, DwgPassReason::Damaged, handle});
        return 0;
    }
    std::unique_ptr<CDwgObject> object = CreateObjectByDwgType(type, source.version, classList);
    if (object == nullptr) {
        DwgPassedRecord passed{offset, static_cast<int16_t>(type), DwgPassReason::NotBuilt, handle};
        if (!PassedEntityName(type, classList).empty()) {
            ReadPassedEntityPlace(reader, size, passed);
        }
        PassOver(passed);
        return 0;
    }
    object->recordSize = static_cast<int32_t>(size);
    object->fileOffset = static_cast<int32_t>(offset);
    object->m_database = this;
    const int read = object->ReadDwg(reader);
    object->m_database = nullptr;
    if (read != 0) {
        PassOver({offset, static_cast<int16_t>(type), DwgPassReason::Damaged, handle});
        return 0;
    }
    CDwgObject* added = AddObject(std::move(object));
    if (dxfsave8Mode == 0 && IsTextType(added->typeNumber)) {
        added->DecodeLoadedText();
    }
    return 0;
}

void CDwgDatabase::PassOver(const DwgPassedRecord& passed) {
    passedRecords.push_back(passed);
    if (passed.reason == DwgPassReason::Damaged) {
        ++damagedRecordCount;
    }
}

// An object whose encoder writes nothing (a type the version lacks, one without a DWG form) keeps
// the offset 0 of no record, so that the object map leaves it out instead of naming the record
// written after it, which a reader would then take twice.
int CDwgDatabase::WriteObject(CDwgBitWriter& writer, CDwgObject* object) {
    const int start = writer.Tell();
    object->writtenMark = 1;
    if (object->WriteDwg(writer) != 0) {
        return -1;
    }
    object->fileOffset = writer.Tell() > start ? start : 0;
    return 0;
}

int CDwgDatabase::WriteDwgFormRecord(CDwgObject& object, CDwgBitWriter& writer) {
    const int start = writer.Tell();
    object.m_database = this;
    const int result = object.WriteDwg(writer);
    object.m_database = nullptr;
    if (result == 0 && writer.Tell() > start) {
        m_formRecords.push_back({object.ownHandle, start});
    }
    return result;
}

// A block record, then its BLOCK entity, its entities and its ENDBLK entity, with the entity
// chain of what the file holds. Entities whose BLOCK cannot be found are left to the last step
// of the save.
int CDwgDatabase::WriteBlockRecord(CDwgBitWriter& writer, CDwgObject* record) {
    const CDwgHandleList* handles = record->GetHandleList();
    CDwgObject* block =
        handles != nullptr && handles->GetCount() > 1 ? FindByHandle(*handles->GetAt(0)) : nullptr;
    if (block == nullptr) {
        return WriteObject(writer, record);
    }
    const WrittenEntityChain chain(*record, writer.GetVersion());
    if (WriteObject(writer, record) != 0 || WriteObject(writer, block) != 0) {
        return -1;
    }
    for (CDwgObject* child : record->GetChildren()) {
        if (child->typeNumber != DwgTypeBlock && child->typeNumber != DwgTypeEndBlk &&
            WriteObject(writer, child) != 0) {
            return -1;
        }
    }
    CDwgObject* endBlock = FindByHandle(*handles->GetAt(handles->GetCount() - 1));
    return endBlock != nullptr ? WriteObject(writer, endBlock) : 0;
}

int CDwgDatabase::WriteOwnedTree(CDwgBitWriter& writer, CDwgObject* object) {
    if (object->writtenMark != 0) {
        return 0;
    }
    if (WriteObject(writer, object) != 0) {
        return -1;
    }
    // What lies further down may fail without failing the save.
    for (CDwgObject* owned : object->GetOwnedObjects()) {
        WriteOwnedTree(writer, owned);
    }
    return 0;
}

int CDwgDatabase::SaveDWGOwnedObject(CDwgBitWriter& writer, CDwgObject* object) {
    ClearWrittenMarks();
    return object != nullptr ? WriteOwnedTree(writer, object) : -1;
}

int CDwgDatabase::SaveDWGObject(CDwgBitWriter& writer) {
    EnsureHandleIndex();
    ClearWrittenMarks();
    m_formRecords.clear();
    const DwgVersion version = writer.GetVersion();
    MarkOwnedByLeftOut([version](const CDwgObject& owner) { return !owner.HasDwgRecord(version); });
    // Offsets of an earlier load or save would count as records of this file.
    for (const auto& object : m_objects) {
        object->fileOffset = 0;
    }
    for (CDwgObject* control : m_controls) {
        if (control != nullptr && WriteObject(writer, control) != 0) {
            return -1;
        }
    }
    if (m_rootDictionary != nullptr && WriteObject(writer, m_rootDictionary) != 0) {
        return -1;
    }
    if (const CDwgObject* control = GetBlockControl()) {
        CDwgObject* modelSpace = GetModelSpaceBlock();
        CDwgObject* paperSpace = GetPaperSpaceBlock();
        for (CDwgObject* space : {modelSpace, paperSpace}) {
            if (space != nullptr && WriteBlockRecord(writer, space) != 0) {
                return -1;
            }
        }
        const CDwgHandle modelHandle = control->GetSpaceBlockHandle(false);
        const CDwgHandle paperHandle = control->GetSpaceBlockHandle(true);
        TypeIterator records{0, DwgTypeBlockHeader};
        for (CDwgObject* record = FirstOfType(records); record != nullptr;
             record = NextOfType(records)) {
            const bool space = record->ownHandle.Compare(modelHandle) == 0 ||
                               record->ownHandle.Compare(paperHandle) == 0;
            if (!space && WriteBlockRecord(writer, record) != 0) {
                return -1;
            }
        }
    }
    for (int16_t type : TableRecordTypes) {
        TypeIterator records{0, type};
        for (CDwgObject* record = FirstOfType(records); record != nullptr;
             record = NextOfType(records)) {
            if (WriteObject(writer, record) != 0) {
                return -1;
            }
        }
    }
    if (m_rootDictionary != nullptr) {
        for (CDwgObject* owned : m_rootDictionary->GetOwnedObjects()) {
            if (WriteOwnedTree(writer, owned) != 0) {
                return -1;
            }
        }
    }
    for (CDwgObject* object : m_handleIndex) {
        if (object->writtenMark == 0 && WriteObject(writer, object) != 0) {
            return -1;
        }
    }
    return 0;
}

int CDwgDatabase::SaveDWGObjectMap(CDwgBitWriter& writer) {
    const int seeker = writer.Tell();
    locatorSeeker[DwgLocatorObjectMap] = seeker;
    writer.Reset();
    if (writer.WriteRawShortBE(0) != 0) {
        return -1;
    }
    EnsureHandleIndex();
    // The records of the objects by handle, then those of the forms, whose handles were drawn from
    // the seed after all of them.
    std::vector<MapEntry> records;
    records.reserve(m_handleIndex.size() + m_formRecords.size());
    for (const CDwgObject* object : m_handleIndex) {
        if (object->fileOffset != 0) {
            records.push_back({object->ownHandle.ToUInt64(), object->fileOffset});
        }
    }
    for (const FormRecord& form : m_formRecords) {
        records.push_back({form.handle.ToUInt64(), form.offset});
    }
    uint64_t previousHandle = 0;
    int64_t previousOffset = 0;
    for (const MapEntry& record : records) {
        const uint64_t handle = record.handle;
        const uint64_t handleDelta = handle - previousHandle;
        const int written = handle > previousHandle
                                ? writer.WriteModularChar(static_cast<int64_t>(handleDelta))
                                : writer.WriteSignedModularChar(static_cast<int64_t>(handleDelta));
        if (written != 0 || writer.WriteSignedModularChar(record.offset - previousOffset) != 0) {
            return -1;
        }
        previousHandle = handle;
        previousOffset = record.offset;
        if (writer.GetLength() > MapSectionLimit) {
            if (CloseMapSection(writer) != 0) {
                return -1;
            }
            previousHandle = 0;
            previousOffset = 0;
        }
    }
    if (writer.GetLength() > 2 && CloseMapSection(writer) != 0) {
        return -1;
    }
    writer.Reset();
    if (writer.WriteBytes(ClosingMapSection) != 0 || writer.Flush() != 0) {
        return -1;
    }
    locatorSize[DwgLocatorObjectMap] = writer.Tell() - seeker;
    return 0;
}

int CDwgDatabase::ClearWrittenMarks() {
    for (const auto& object : m_objects) {
        object->writtenMark = 0;
    }
    return GetObjectCount();
}

} // namespace dwg
