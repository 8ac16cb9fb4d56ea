// Reading a DXF file of R13 to 2007 into the database: the section dispatcher with its order
// rules and the readers of the HEADER, CLASSES, TABLES, BLOCKS, ENTITIES, OBJECTS and
// THUMBNAILIMAGE sections. The file is outside input: every reader stops at the end of the file,
// and nothing here loops on a group that it does not consume.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/object_type_table.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/view_records.h"

#include <algorithm>
#include <array>
#include <climits>
#include <unordered_map>

namespace dwg {
namespace {

// Which sections the dispatcher has read, for its order rules.
enum DxfSectionBit : unsigned {
    HeaderRead = 1,
    TablesRead = 2,
};

struct DxfSectionRow {
    std::string_view name;
    unsigned needed;
    unsigned marks;
    int (CDwgDatabase::*reader)(CDxfStream&);
    std::string_view errorText;
};

constexpr std::array<DxfSectionRow, 7> DxfSections = {{
    {"HEADER", 0, HeaderRead, &CDwgDatabase::ReadDxfHeaderSection, "Load HEADER SECTTION ERROR"},
    {"CLASSES", HeaderRead, 0, &CDwgDatabase::ReadDxfClassesSection, "Load CLASS SECTTION ERROR"},
    {"TABLES", HeaderRead, TablesRead, &CDwgDatabase::ReadDxfTablesSection,
     "Load TABLES SECTTION ERROR"},
    {"BLOCKS", HeaderRead | TablesRead, 0, &CDwgDatabase::ReadDxfBlocksSection,
     "Load BLOCKS SECTTION ERROR"},
    {"ENTITIES", HeaderRead | TablesRead, 0, &CDwgDatabase::ReadDxfEntitiesSection,
     "Load ENTITIES SECTTION ERROR"},
    {"OBJECTS", 0, 0, &CDwgDatabase::ReadDxfObjectsSection, "Load OBJECTS SECTTION ERROR"},
    {"THUMBNAILIMAGE", 0, 0, &CDwgDatabase::ReadDxfThumbnailSection,
     "Load THUMBNAILIMAGE SECTTION ERROR"},
}};

// The $ACADVER texts read, by the stream version they give.
constexpr std::array<std::string_view, 5> AcceptedVersions = {"AC1012", "AC1014", "AC1015",
                                                              "AC1018", "AC1021"};

// The stream version of the thumbnail that is read (R2000); newer files keep theirs elsewhere.
constexpr int ThumbnailVersion = 2;
// A bitmap information header begins with its own size, 40, as a 32-bit value.
constexpr std::array<uint8_t, 4> BitmapInfoStart = {40, 0, 0, 0};

bool IsEnd(const CDxfGroup& group) {
    return group.code == DxfEndGroupCode;
}

bool IsEndOfSection(const CDxfGroup& group) {
    return group.code == 0 && group.text == "ENDSEC";
}

// Objects that the library reads but never keeps (their geometry is encrypted in the file). The
// database notes each as a record passed over, so that the import names them as the DWG road
// does.
bool IsDiscardedEntity(std::string_view name) {
    return name == "REGION" || name == "3DSOLID" || name == "BODY";
}

// An entity without an owner of its own belongs to the block (or space) it was read in; before
// the first block of the BLOCKS section there is none, and the record's place stays unread.
DwgPassedRecord DiscardedEntity(const CDwgObject& entity, int64_t offset,
                                const CDwgObject* within) {
    DwgPassedRecord passed{offset, entity.typeNumber, DwgPassReason::NotBuilt,
                           entity.ownHandle.ToUInt64(), entity.entityMode};
    if (entity.entityMode == EntityModeOwnerGiven) {
        passed.entityMode = within != nullptr ? EntityModeOwnerGiven : EntityModeUnread;
        passed.owner = within != nullptr ? within->ownHandle.ToUInt64() : 0;
    }
    return passed;
}

bool IsText(int type) {
    return type == DwgTypeText || type == DwgTypeAttrib || type == DwgTypeAttDef ||
           type == DwgTypeMText;
}

// The TABLES section's table names and the classes of their controls and records.
struct DxfTableKind {
    std::string_view name;
    DwgObjectMaker makeControl;
    DwgObjectMaker makeRecord;
};

constexpr std::array<DxfTableKind, 9> DxfTableKinds = {{
    {"APPID", MakeDwgObject<CDwgAppIdControl>, MakeDwgObject<CDwgAppIdTableRecord>},
    {"BLOCK_RECORD", MakeDwgObject<CDwgBlockControl>, MakeDwgObject<CDwgBlockHeader>},
    {"DIMSTYLE", MakeDwgObject<CDwgDimStyleControl>, MakeDwgObject<CDwgDimStyleTableRecord>},
    {"LTYPE", MakeDwgObject<CDwgLinetypeControl>, MakeDwgObject<CDwgLinetypeTableRecord>},
    {"LAYER", MakeDwgObject<CDwgLayerControl>, MakeDwgObject<CDwgLayerTableRecord>},
    {"STYLE", MakeDwgObject<CDwgTextStyleControl>, MakeDwgObject<CDwgTextStyleTableRecord>},
    {"UCS", MakeDwgObject<CDwgUcsControl>, MakeDwgObject<CDwgUcsTableRecord>},
    {"VIEW", MakeDwgObject<CDwgViewControl>, MakeDwgObject<CDwgViewTableRecord>},
    {"VPORT", MakeDwgObject<CDwgVPortControl>, MakeDwgObject<CDwgVPortTableRecord>},
}};

const DxfTableKind* FindTableKind(std::string_view name) {
    const auto found = std::find_if(DxfTableKinds.begin(), DxfTableKinds.end(),
                                    [&](const DxfTableKind& kind) { return kind.name == name; });
    return found != DxfTableKinds.end() ? &*found : nullptr;
}

// The first and the last entity of one run of entities (a block, model or paper space).
struct EntityRun {
    CDwgHandle first{HandleCodeSoftPointer};
    CDwgHandle last{HandleCodeSoftPointer};

    void Add(const CDwgObject& entity) {
        if (first.GetByteCount() == 0) {
            first = WithCode(entity.ownHandle, HandleCodeSoftPointer);
        }
        last = WithCode(entity.ownHandle, HandleCodeSoftPointer);
    }
};

// A parser that read no group at all leaves its object's own group 0 current: the reader moves
// past it, so that a record that no class reads cannot hold a section in one place. 0 or -1.
int PassUnreadObject(CDxfStream& stream, uint64_t groupsBefore) {
    return stream.GetGroupsRead() == groupsBefore ? stream.ReadGroup() : 0;
}

// The highest handle that a record of the rest of the file gives itself (group 5, a dimension
// style's 105), 0 for none; the stream goes back to where it was. Bounded by the file: it ends
// at its end. -1 when the stream cannot go back, as the rest of the file would then be lost.
int HighestHandleAhead(CDxfStream& stream, uint64_t& highest) {
    const int64_t start = stream.Tell();
    highest = 0;
    CDxfGroup group;
    while (stream.ReadGroupInto(group) == 0 && !IsEnd(group)) {
        if (group.code == 5 || group.code == 105) {
            highest = std::max(highest, HandleFromDxf(group.text, HandleCodePlain).ToUInt64());
        }
    }
    return start >= 0 && stream.Seek(start) == 0 ? 0 : -1;
}

// Entries 1 and 2 of a block record that is no external reference name its first and last
// entity.
// A space whose record was written under another name ("*U", its true name only in extended
// data) opens its block under the true name, and neither is anonymous: written again, the
// space is found by that name.
void TakeSpaceName(CDwgBlock& block, CDwgBlockHeader& record) {
    const std::string upper = CDxfStream::ToUpper(record.name);
    if ((upper == "*MODEL_SPACE" || upper == "*PAPER_SPACE") &&
        CDxfStream::ToUpper(block.name) != upper) {
        block.name = upper;
        record.anonymous = 0;
        record.flags = static_cast<int16_t>(record.flags & ~1);
    }
}

void SetEntityRun(CDwgObject* record, const EntityRun& run) {
    auto* header = dynamic_cast<CDwgBlockHeader*>(record);
    if (header == nullptr || !header->xrefPath.empty() || header->handles.GetCount() < 3) {
        return;
    }
    *header->handles.GetAt(1) = run.first;
    *header->handles.GetAt(2) = run.last;
}

} // namespace

int CDwgDatabase::LoadDxf(const std::string& path) {
    CDxfStream stream(realDigits);
    stream.Open(path, "rb");
    return LoadDxfStream(stream, path);
}

int CDwgDatabase::LoadDxf(int fd, const std::string& path) {
    CDxfStream stream(realDigits);
    stream.Open(fd, path, "rb");
    return LoadDxfStream(stream, path);
}

int CDwgDatabase::LoadDxfStream(CDxfStream& stream, const std::string& path) {
    errorText.clear();
    progressInterval = 20;
    if (!stream.IsOpen()) {
        return -1;
    }
    // The entities look their layer, linetype and block up by name, one look-up each.
    IndexRecordNames(true);
    int result = ReadDxfSections(stream);
    IndexRecordNames(false);
    stream.Close();
    const size_t slash = path.find_last_of("/\\");
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    fileName = path;
    if (result == 0) {
        GiveOwnersToHeldObjects();
        FileUnlistedImageDefinitions();
    }
    if (result == 0 && LinkObjects() == 0 && NormalizeHeaderVars() != 0) {
        return -1;
    }
    if (result == 0) {
        DropOrphanedObjects();
    }
    convertContext.heldRecords = CountHeldRecords();
    // A failed or cancelled read still gives the sheet of what was read.
    SetSheetFromExtents(false);
    return result;
}

// The loop of the dispatcher. A file that ends without a HEADER section having been read is no
// DXF file of these versions (a binary DXF, any other file named .dxf): it fails, so that the
// caller can hand it to another reader.
int CDwgDatabase::ReadDxfSections(CDxfStream& stream) {
    unsigned read = 0;
    for (;;) {
        if (stream.ReadGroup() != 0) {
            return -1;
        }
        if (ReportDxfProgress(stream) != 0) {
            return -2;
        }
        const CDxfGroup& group = stream.Group();
        if (IsEnd(group)) {
            return (read & HeaderRead) != 0 ? 0 : -1;
        }
        if (group.code != 2) {
            continue;
        }
        const auto section =
            std::find_if(DxfSections.begin(), DxfSections.end(),
                         [&](const DxfSectionRow& row) { return row.name == group.text; });
        if (section == DxfSections.end()) {
            continue;
        }
        if ((read & section->needed) != section->needed) {
            return -1;
        }
        const int result = (this->*section->reader)(stream);
        if (result == -1) {
            errorText = section->errorText;
            return -1;
        }
        if (result == -2) {
            return -2;
        }
        read |= section->marks;
    }
}

// Done is the file offset against twice the file size, so the read fills the first half of the
// bar; both are scaled down together for files larger than a progress value can count.
int CDwgDatabase::ReportDxfProgress(const CDxfStream& stream) {
    int64_t done = std::max<int64_t>(stream.Tell(), 0);
    int64_t total = stream.GetFileSize() * 2;
    while (total > INT_MAX) {
        done /= 2;
        total /= 2;
    }
    return Progress(static_cast<int>(done), static_cast<int>(total));
}

// Moves past the groups of a section that belong to no record: 1 when a record starts (a group 0),
// 0 at the end of the section, -1 when the file ends or fails, -2 when cancelled.
int CDwgDatabase::NextDxfRecordStart(CDxfStream& stream) {
    for (;;) {
        if (ReportDxfProgress(stream) != 0) {
            return -2;
        }
        const CDxfGroup& group = stream.Group();
        if (IsEnd(group)) {
            return -1;
        }
        if (IsEndOfSection(group)) {
            return 0;
        }
        if (group.code == 0) {
            return 1;
        }
        if (stream.ReadGroup() != 0) {
            return -1;
        }
    }
}

int CDwgDatabase::ReadDxfHeaderSection(CDxfStream& stream) {
    headerVars.Clear();
    std::string name;
    for (;;) {
        if (stream.ReadGroup() != 0) {
            return -1;
        }
        if (ReportDxfProgress(stream) != 0) {
            return -2;
        }
        const CDxfGroup& group = stream.Group();
        if (IsEnd(group)) {
            return -1;
        }
        if (IsEndOfSection(group)) {
            break;
        }
        if (group.code == 9) {
            name = group.text.empty() ? std::string() : group.text.substr(1);
            continue;
        }
        switch (CDxfGroup::ValueType(group.code)) {
        case DxfTypeReal:
            headerVars.AddReal(group.code, name, group.real);
            break;
        case DxfTypeShort:
            headerVars.AddShort(group.code, name, static_cast<int16_t>(group.integer));
            break;
        case DxfTypeLong:
            headerVars.AddLong(group.code, name, group.integer);
            break;
        case DxfTypeText:
            headerVars.AddText(group.code, name, group.text);
            break;
        default:
            break;
        }
    }
    const CDwgHeaderValue* version = headerVars.Find("ACADVER");
    if (version == nullptr) {
        return -1;
    }
    const auto accepted =
        std::find(AcceptedVersions.begin(), AcceptedVersions.end(), version->text);
    if (accepted == AcceptedVersions.end()) {
        return -1;
    }
    stream.SetVersion(static_cast<int>(accepted - AcceptedVersions.begin()));
    // A file without a handle seed: the handles the load makes (the viewport-entity-header table
    // of the TABLES section among them) come after every handle of the file, so none is given
    // twice.
    if (headerVars.Find("HANDSEED") == nullptr) {
        uint64_t highest = 0;
        if (HighestHandleAhead(stream, highest) != 0) {
            return -1;
        }
        if (highest < UINT64_MAX) {
            headerVars.AddText(5, "HANDSEED", MakeHandle(highest + 1).ToDxfText());
        }
    }
    if (const CDwgHeaderValue* codePage = headerVars.Find("DWGCODEPAGE")) {
        stream.SetTextCodePage(exchange::CodePageText::FromDxfName(codePage->text));
    }
    return 0;
}

// The class list is not filled from DXF: the writers build their own.
int CDwgDatabase::ReadDxfClassesSection(CDxfStream& stream) {
    for (;;) {
        if (stream.ReadGroup() != 0 || IsEnd(stream.Group())) {
            return -1;
        }
        if (ReportDxfProgress(stream) != 0) {
            return -2;
        }
        if (IsEndOfSection(stream.Group())) {
            return 0;
        }
    }
}

int CDwgDatabase::ReadDxfTablesSection(CDxfStream& stream) {
    // DXF carries no viewport-entity-header table; the database has one control and one record.
    auto control = std::make_unique<CDwgVpEntHdrControl>();
    auto record = std::make_unique<CDwgVpEntHdrTableRecord>();
    control->ownHandle = NewHandle();
    record->ownHandle = NewHandle();
    record->headerControlRef = WithCode(control->ownHandle, HandleCodeSoftPointer);
    control->entries.AppendCopyWithCode(record->ownHandle, HandleCodeSoftOwner);
    control->entryCount = control->entries.GetCount();
    AddObject(std::move(control));
    AddObject(std::move(record));

    if (stream.ReadGroup() != 0) {
        return -1;
    }
    for (;;) {
        if (ReportDxfProgress(stream) != 0) {
            return -2;
        }
        const CDxfGroup& group = stream.Group();
        if (IsEnd(group)) {
            return -1;
        }
        if (IsEndOfSection(group)) {
            CountListedEntries();
            return 0;
        }
        const DxfTableKind* kind =
            group.code == 2 || group.code == 0 ? FindTableKind(group.text) : nullptr;
        if (group.code == 2 && kind == nullptr) {
            return -1;
        }
        if (kind == nullptr) {
            if (stream.ReadGroup() != 0) {
                return -1;
            }
            continue;
        }
        CDwgObject* object = AddObject(group.code == 2 ? kind->makeControl() : kind->makeRecord());
        const uint64_t before = stream.GetGroupsRead();
        if (object->ReadDxf(stream) == -1 || PassUnreadObject(stream, before) != 0) {
            return -1;
        }
        ForgetRecordNames(object->typeNumber);
        InsertSorted(object);
    }
}

// A table's 70 group states the table's size, which may run past the records that follow it (a
// VIEW table of 12 without a VIEW record, a block table that counts only the two spaces); a
// control counts the records it lists, as its DWG record must.
void CDwgDatabase::CountListedEntries() {
    for (CDwgObject* object : m_controls) {
        if (auto* control = dynamic_cast<CDwgControlObject*>(object)) {
            control->entryCount = std::min(control->entryCount, control->entries.GetCount());
        }
    }
}

int CDwgDatabase::ReadDxfBlocksSection(CDxfStream& stream) {
    // Block records by their DXF name upper-cased, the first of a name winning: a BLOCK looks its
    // record up without scanning the store once per block.
    std::unordered_map<std::string, CDwgBlockHeader*> records;
    TypeIterator iterator{0, DwgTypeBlockHeader};
    for (CDwgObject* object = FirstOfType(iterator); object != nullptr;
         object = NextOfType(iterator)) {
        records.emplace(CDxfStream::ToUpper(object->GetDxfRecordName()),
                        static_cast<CDwgBlockHeader*>(object));
    }
    CDwgBlockHeader* current = nullptr;
    EntityRun run;
    if (stream.ReadGroup() != 0) {
        return -1;
    }
    for (;;) {
        if (const int at = NextDxfRecordStart(stream); at != 1) {
            return at;
        }
        const CDxfGroup& group = stream.Group();
        const std::string name = group.text;
        std::unique_ptr<CDwgObject> created = CreateDxfObject(stream);
        if (created == nullptr) {
            return -1;
        }
        const uint64_t before = stream.GetGroupsRead();
        if (ParseDxfObject(*created, stream) == -1 || PassUnreadObject(stream, before) != 0) {
            return -1;
        }
        if (IsDiscardedEntity(name)) {
            PassOver(DiscardedEntity(*created, stream.Tell(), current));
            continue;
        }
        CDwgObject* object = AddObject(std::move(created));
        if (object->typeNumber == DwgTypeBlock) {
            object->noLinks = 0;
            const auto found = records.find(CDxfStream::ToUpper(object->GetRecordName()));
            if (found == records.end()) {
                return -1;
            }
            current = found->second;
            TakeSpaceName(static_cast<CDwgBlock&>(*object), *current);
            current->handles.AppendCopyWithCode(object->ownHandle, HandleCodeHardOwner);
            run = EntityRun();
        } else if (object->typeNumber == DwgTypeEndBlk) {
            object->noLinks = 0;
            if (current == nullptr) {
                continue;
            }
            if (current->isXref == 0 && current->isOverlaid == 0) {
                current->handles.AppendCopy(run.first);
                current->handles.AppendCopy(run.last);
            }
            const std::string dxfName = CDxfStream::ToUpper(current->dxfName);
            object->entityMode = dxfName == "*MODEL_SPACE"   ? EntityModeModelSpace
                                 : dxfName == "*PAPER_SPACE" ? EntityModePaperSpace
                                                             : EntityModeOwnerGiven;
            current->handles.AppendCopyWithCode(object->ownHandle, HandleCodeHardOwner);
        } else {
            object->entityMode = EntityModeOwnerGiven;
            if (current != nullptr) {
                object->ownerRef = WithCode(current->ownHandle, HandleCodeSoftPointer);
                current->AddChildEntity(object);
                run.Add(*object);
            }
        }
    }
}

int CDwgDatabase::ReadDxfEntitiesSection(CDxfStream& stream) {
    CDwgObject* modelSpace = GetModelSpaceBlock();
    CDwgObject* paperSpace = GetPaperSpaceBlock();
    if (modelSpace == nullptr || paperSpace == nullptr) {
        return -1;
    }
    EntityRun modelRun;
    EntityRun paperRun;
    int result = stream.ReadGroup() != 0 ? -1 : 0;
    while (result == 0) {
        if (const int at = NextDxfRecordStart(stream); at != 1) {
            result = at;
            break;
        }
        const CDxfGroup& group = stream.Group();
        const std::string name = group.text;
        std::unique_ptr<CDwgObject> created = CreateDxfObject(stream);
        const uint64_t before = stream.GetGroupsRead();
        if (created == nullptr || ParseDxfObject(*created, stream) == -1 ||
            PassUnreadObject(stream, before) != 0) {
            result = -1;
            break;
        }
        if (IsDiscardedEntity(name)) {
            PassOver(DiscardedEntity(*created, stream.Tell(), modelSpace));
            continue;
        }
        CDwgObject* object = AddObject(std::move(created));
        if (IsText(object->typeNumber) && dxfsave8Mode == 0) {
            object->DecodeLoadedText();
        }
        if (object->entityMode == EntityModeOwnerGiven) {
            object->entityMode = EntityModeModelSpace;
        }
        const bool paper = object->entityMode == EntityModePaperSpace;
        (paper ? paperSpace : modelSpace)->AddChildEntity(object);
        (paper ? paperRun : modelRun).Add(*object);
    }
    SetEntityRun(modelSpace, modelRun);
    SetEntityRun(paperSpace, paperRun);
    return result;
}

int CDwgDatabase::ReadDxfObjectsSection(CDxfStream& stream) {
    if (stream.ReadGroup() != 0) {
        return -1;
    }
    for (;;) {
        if (const int at = NextDxfRecordStart(stream); at != 1) {
            return at;
        }
        std::unique_ptr<CDwgObject> created = CreateDxfObject(stream);
        if (created == nullptr) {
            return -1;
        }
        const int type = created->typeNumber;
        const uint64_t before = stream.GetGroupsRead();
        if (type == DwgTypeDictionary || type == DwgTypeUnknown) {
            // A dictionary is registered by its owner, which only the parse gives it; an object
            // the library does not know is read past and not kept.
            if (ParseDxfObject(*created, stream) == -1 || PassUnreadObject(stream, before) != 0) {
                return -1;
            }
            if (type == DwgTypeDictionary) {
                AddObject(std::move(created));
            }
            continue;
        }
        CDwgObject* object = AddObject(std::move(created));
        if (object->ReadDxf(stream) == -1 || PassUnreadObject(stream, before) != 0) {
            return -1;
        }
        ForgetRecordNames(object->typeNumber);
        InsertSorted(object);
    }
}

int CDwgDatabase::ReadDxfThumbnailSection(CDxfStream& stream) {
    if (stream.GetVersion() != ThumbnailVersion) {
        return 0;
    }
    previewBmp.clear();
    previewWmf.clear();
    int64_t byteCount = -1;
    for (;;) {
        if (stream.ReadGroup() != 0) {
            return -1;
        }
        if (ReportDxfProgress(stream) != 0) {
            return -2;
        }
        const CDxfGroup& group = stream.Group();
        if (IsEnd(group)) {
            return -1;
        }
        if (group.code == 0) {
            break;
        }
        if (group.code == 90) {
            byteCount = std::max(group.integer, 0);
        } else if (group.code == 310) {
            previewBmp.insert(previewBmp.end(), group.bytes.begin(), group.bytes.end());
        }
    }
    // A count larger than the file cannot be true; it is not allowed to reserve memory.
    if (byteCount >= 0 && byteCount <= stream.GetFileSize()) {
        previewBmp.resize(static_cast<size_t>(byteCount));
    }
    const bool bitmap =
        previewBmp.size() >= BitmapInfoStart.size() &&
        std::equal(BitmapInfoStart.begin(), BitmapInfoStart.end(), previewBmp.begin());
    if (!previewBmp.empty() && !bitmap) {
        previewWmf = std::move(previewBmp);
        previewBmp.clear();
    }
    return 0;
}

} // namespace dwg
