#include "exchange/dwg/objects/block_header.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_groups.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>

namespace dwg {
namespace {

constexpr std::string_view LayoutSelfReference = "ACAD_LAYOUTSELFREF";
constexpr std::string_view LayoutDictionaryName = "ACAD_LAYOUT";
// What a handled entry of the extension dictionary is renamed to until it is removed.
constexpr std::string_view CreatedLayoutMarker = "CREATE OK";
// "Layout" in half-width katakana, code page 932.
constexpr std::string_view LayoutNameStem = "\xDA\xB2\xB1\xB3\xC4";
constexpr std::string_view ModelSpaceUpper = "*MODEL_SPACE";
constexpr std::string_view PaperSpaceUpper = "*PAPER_SPACE";
constexpr int16_t CreatedPlotLayoutFlags = 688;
constexpr int16_t ModelPlotLayoutFlag = 1024;
constexpr int16_t CreatedPlotType = 5;
constexpr int16_t CreatedScaleType = 16;
constexpr int16_t FirstNumberedPaperTab = 2;
constexpr int BlockPreviewBytesPerGroup = 127;
constexpr int MaxInsertCount = 0x7FFF;

using BlockHeader = CDwgBlockHeader;
using BlockRecordRows = DxfGroups<BlockHeader>;

// The name up to the external-reference path. The 64-flag is one bit.
constexpr auto BlockHeaderHead = [](auto& v, BlockHeader& r) {
    auto&& flag64 = v.WriteAs(r.flags, static_cast<int16_t>((r.flags & 64) != 0 ? 1 : 0));
    return v.TV(r.name) && v.B(flag64) && v.OnRead([&] { r.flags = r.flags != 0 ? 64 : 0; }) &&
           v.BS(r.xrefIndex) && v.B(r.xrefDependent) && v.B(r.anonymous) && v.B(r.hasAttributes) &&
           v.B(r.isXref) && v.B(r.isOverlaid) && (!v.IsR2000() || v.B(r.loaded)) && v.BD(r.baseX) &&
           v.BD(r.baseY) && v.BD(r.baseZ) && v.TV(r.xrefPath);
};

// The number of inserts a run lists: the sum of its chars, each signed, as the reader counts them.
int16_t InsertCountOfRun(const std::vector<uint8_t>& run) {
    int sum = 0;
    for (uint8_t count : run) {
        sum += static_cast<int8_t>(count);
    }
    return static_cast<int16_t>(std::clamp(sum, 0, MaxInsertCount));
}

// The stored run cut at its first 0 and closed by one, as the record gives it to the file; the
// insert count becomes what the reader will count in it. A count beyond the insert handles held,
// or a preview size beyond its bytes, cannot be written.
bool PrepareInsertCountRun(BlockHeader& r, std::vector<uint8_t>& run) {
    const auto& stored = r.insertCountBytes;
    run.assign(stored.begin(), std::find(stored.begin(), stored.end(), 0));
    run.push_back(0);
    r.insertCount = InsertCountOfRun(run);
    return CountFits(r.insertCount, r.insertHandles.GetCount()) &&
           CountFits(r.previewSize, static_cast<int64_t>(r.previewBytes.size()));
}

// A run of raw chars closed by 0; the record lists as many inserts as they add up to.
template <typename V> bool VisitInsertCountRun(V& v, BlockHeader& r) {
    std::vector<uint8_t> run;
    if (!v.OnWrite([&] { return PrepareInsertCountRun(r, run); })) {
        return false;
    }
    for (size_t i = 0;; ++i) {
        int16_t count = i < run.size() ? run[i] : 0;
        if (!v.RC(count)) {
            return false;
        }
        v.OnRead([&] { r.insertCountBytes.push_back(static_cast<uint8_t>(count)); });
        if (count == 0) {
            return v.OnRead([&] { r.insertCount = InsertCountOfRun(r.insertCountBytes); });
        }
    }
}

// R2000 adds the insert-count run, the description and the preview.
constexpr auto BlockHeaderFields = [](auto& v, BlockHeader& r) {
    return BlockHeaderHead(v, r) &&
           (!v.IsR2000() ||
            (VisitInsertCountRun(v, r) && v.TV(r.description) && v.BL(r.previewSize) &&
             (r.previewSize <= 0 || v.Bytes(r.previewBytes, r.previewSize))));
};

// After the control, the reactors and the dictionary: the null handle, the block's own list from
// its BLOCK up to its ENDBLK (the first hard-owner handle after the BLOCK, which is one too; the
// writer gives the whole list); R2000 adds the inserts, no more than the record can still hold,
// and the layout.
constexpr auto BlockHeaderHandles = [](auto& v, BlockHeader& r) {
    return v.H(r.nullRef) && v.OnRead([&] { return v.HRun(r.handles, 1); }) &&
           v.OwnedHandles(r.handles, false) &&
           (!v.IsR2000() ||
            (v.HRun(r.insertHandles, v.FittingCount(r.insertCount, MinHandleBits)) &&
             v.H(r.layoutRef)));
};

// 2 the name of the block by the table-name rule: no reader takes a record without one.
void WriteBlockRecordName(DxfRecordWriter& w, BlockHeader& r) {
    if (const std::string name = r.GetBlockName(); !name.empty()) {
        w.Text(2, w.Stream().MakeTableName(name));
    }
}

bool HasPreview(const BlockHeader& r) {
    return !r.previewBytes.empty();
}

void WriteBlockPreview(DxfRecordWriter& w, BlockHeader& r) {
    w.Then([&] { return w.Stream().WriteBinaryGroups(r.previewBytes, BlockPreviewBytesPerGroup); });
}

bool HasInserts(const BlockHeader& r) {
    return r.insertHandles.GetCount() > 0;
}

void WriteBlockReferences(DxfRecordWriter& w, BlockHeader& r) {
    w.Text(102, "{BLKREFS");
    for (int i = 0; i < r.insertHandles.GetCount(); ++i) {
        w.Handle(331, r.insertHandles.GetAt(i)->Resolve(r.ownHandle));
    }
    w.Text(102, "}");
}

// The name, the flags, the preview, the control and the inserts are read by the record's hook.
constexpr auto BlockRecordGroups = std::to_array({
    BlockRecordRows::Written(2, WriteBlockRecordName),
    BlockRecordRows::OnlyIn(DxfGroupR2000, BlockRecordRows::Handle(340, &BlockHeader::layoutRef)),
    BlockRecordRows::OnlyIn(
        DxfGroupR2000,
        BlockRecordRows::When(HasPreview, BlockRecordRows::Written(310, WriteBlockPreview))),
    BlockRecordRows::OnlyIn(
        DxfGroupR2000,
        BlockRecordRows::When(HasInserts, BlockRecordRows::Written(331, WriteBlockReferences))),
});

// Some programs write the model-space record of an R14 DXF as "*U" and keep its true name only
// in extended data.
bool TrueNameIsModelSpace(const CDwgObject& record) {
    if (record.xdata == nullptr) {
        return false;
    }
    for (int i = 0; i < record.xdata->GetCount(); ++i) {
        const CDwgXDataItem* item = record.xdata->GetAt(i);
        if (item != nullptr && item->code == XDataString &&
            CDxfStream::ToUpper(item->text) == ModelSpaceUpper) {
            return true;
        }
    }
    return false;
}

// The number that follows "*PAPER_SPACE", when one does and n + 2 fits.
std::optional<int> PaperSpaceNumber(std::string_view rest) {
    int number = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (error != std::errc() || end == rest.data() ||
        number > std::numeric_limits<int>::max() - 2) {
        return std::nullopt;
    }
    return number;
}

// Name and tab order of the layout of a block: the model space, the first paper space, and
// numbered paper spaces with the tab orders from 2 on in the order of this call. A paper space
// followed by no number is named after the tab order it takes.
void NameCreatedLayout(CDwgLayout& layout, const std::string& blockName, int16_t& nextPaperTab) {
    const std::string upper = CDxfStream::ToUpper(blockName);
    if (upper == ModelSpaceUpper) {
        layout.layoutName = "Model";
        layout.plotLayoutFlags = static_cast<int16_t>(layout.plotLayoutFlags + ModelPlotLayoutFlag);
        layout.plotType = 0;
        layout.tabOrder = 0;
    } else if (upper == PaperSpaceUpper) {
        layout.layoutName = std::string(LayoutNameStem) + "1";
        layout.tabOrder = 1;
    } else if (upper.starts_with(PaperSpaceUpper)) {
        const std::optional<int> number =
            PaperSpaceNumber(std::string_view(upper).substr(PaperSpaceUpper.size()));
        layout.tabOrder = nextPaperTab++;
        layout.layoutName =
            std::string(LayoutNameStem) + std::to_string(number ? *number + 2 : layout.tabOrder);
    }
}

// The entry's name becomes the marker, and the object it names among those the dictionary owns
// leaves the database with everything it owns.
void MarkLayoutEntryCreated(CDwgDatabase& database, CDwgDictionary& dictionary, int index) {
    dictionary.entries.names[static_cast<size_t>(index)] = CreatedLayoutMarker;
    const CDwgHandle handle = dictionary.entries.Handle(index);
    const auto& owned = dictionary.GetOwnedObjects();
    const auto found = std::find_if(owned.begin(), owned.end(), [&](const CDwgObject* object) {
        return object->ownHandle.Compare(handle) == 0;
    });
    if (found != owned.end()) {
        CDwgObject* object = *found;
        object->DeleteOwnedObjects();
        database.RemoveObject(object->ownHandle);
    }
}

// Drops the marked entries, last first; true when the dictionary is left empty.
bool RemoveCreatedLayoutEntries(CDwgDictionary& dictionary) {
    std::vector<std::string>& names = dictionary.entries.names;
    for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
        if (names[static_cast<size_t>(i)] == CreatedLayoutMarker) {
            names.erase(names.begin() + i);
            dictionary.entries.handles.RemoveAt(i);
        }
    }
    dictionary.entries.count = static_cast<int32_t>(names.size());
    return names.empty();
}

} // namespace

CDwgBlockHeader::CDwgBlockHeader() {
    typeNumber = DwgTypeBlockHeader;
    classObjectFlag = ClassObjectOther;
    colour = 0;
}

CDwgBlockHeader::~CDwgBlockHeader() {
    if (nestedDatabase != nullptr) {
        nestedDatabase->Reset();
    }
}

int CDwgBlockHeader::ReadDwg(CDwgBitReader& reader) {
    DwgFieldReader v(reader);
    if (ReadCommonObjectData(reader) != 0 || !BlockHeaderFields(v, *this) ||
        ReadTableObjectHandles(*this, reader, blockControlRef) != 0) {
        return -1;
    }
    return BlockHeaderHandles(v, *this) ? 0 : -1;
}

int CDwgBlockHeader::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectFields(writer, *this, blockControlRef, BlockHeaderFields, BlockHeaderHandles);
}

bool CDwgBlockHeader::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, BlockHeaderFields, BlockHeaderHandles);
}

std::string CDwgBlockHeader::NormalizeDxfName(const std::string& text) {
    const std::string upper = CDxfStream::ToUpper(text);
    if (upper == "*MODEL_SPACE") {
        return "*Model_Space";
    }
    if (upper.compare(0, 12, "*PAPER_SPACE") == 0) {
        return "*Paper_Space";
    }
    return !text.empty() && text[0] == '*' ? CDxfStream::DigitsToBlanks(text) : text;
}

int CDwgBlockHeader::ReadDxf(CDxfStream& stream) {
    const int result =
        ReadTableRecordGroupTable(*this, stream, BlockRecordGroups,
                                  [this](const CDxfGroup& group) { return TakeDxfGroup(group); });
    if (stream.Group().code == DxfEndGroupCode) {
        return -1;
    }
    previewSize = static_cast<int32_t>(previewBytes.size());
    // The record stays under its written name, which the BLOCK that opens it uses.
    if (TrueNameIsModelSpace(*this)) {
        name = NormalizeDxfName(std::string(ModelSpaceUpper));
    }
    LinkToBlockControl();
    return result;
}

bool CDwgBlockHeader::TakeDxfGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 2:
        dxfName = group.text;
        name = NormalizeDxfName(group.text);
        return true;
    case 70:
        flags = static_cast<int16_t>(group.integer);
        return true;
    case 310:
        previewBytes.insert(previewBytes.end(), group.bytes.begin(), group.bytes.end());
        return true;
    case 330:
        blockControlRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    case 331:
        AddInsertHandle(HandleFromDxf(group.text, HandleCodeSoftPointer));
        return true;
    default:
        return false;
    }
}

bool CDwgBlockHeader::HasDxfRecord(int version) const {
    return !IsFurtherPaperSpace(GetBlockName(), version);
}

int CDwgBlockHeader::WriteDxf(CDxfStream& stream) {
    if (!HasDxfRecord(stream.GetVersion())) {
        return 0;
    }
    return WriteTableRecordGroupTable(stream, *this, "BLOCK_RECORD", blockControlRef,
                                      "AcDbBlockTableRecord", BlockRecordGroups);
}

// The insert-count run grows by one: the closing 0 becomes 1 and a new 0 closes it again.
void CDwgBlockHeader::AddInsertHandle(const CDwgHandle& handle) {
    insertCount = static_cast<int16_t>(insertHandles.AppendCopy(handle));
    if (insertCountBytes.empty()) {
        insertCountBytes = {1, 0};
    } else {
        insertCountBytes.back() = 1;
        insertCountBytes.push_back(0);
    }
}

void CDwgBlockHeader::LinkToBlockControl() {
    auto* control = GetDatabase() != nullptr
                        ? dynamic_cast<CDwgBlockControl*>(GetDatabase()->GetBlockControl())
                        : nullptr;
    if (control == nullptr) {
        return;
    }
    const std::string upper = CDxfStream::ToUpper(dxfName);
    if (upper == ModelSpaceUpper || CDxfStream::ToUpper(name) == ModelSpaceUpper) {
        control->modelSpaceRef = ownHandle;
        control->modelSpaceRef.SetCode(HandleCodeHardOwner);
    } else if (upper == "*PAPER_SPACE") {
        control->paperSpaceRef = ownHandle;
        control->paperSpaceRef.SetCode(HandleCodeHardOwner);
    } else {
        control->AddEntry(ownHandle);
    }
    blockControlRef = control->ownHandle;
    blockControlRef.SetCode(HandleCodeSoftPointer);
}

CDwgObject* CDwgBlockHeader::FindOwner() {
    if (GetDatabase() == nullptr) {
        return nullptr;
    }
    TypeIterator controls{0, DwgTypeBlockControl};
    for (CDwgObject* object = GetDatabase()->FirstOfType(controls); object != nullptr;
         object = GetDatabase()->NextOfType(controls)) {
        const auto* control = dynamic_cast<const CDwgBlockControl*>(object);
        if (control != nullptr && (control->modelSpaceRef.Compare(ownHandle) == 0 ||
                                   control->paperSpaceRef.Compare(ownHandle) == 0 ||
                                   control->CDwgControlObject::FindChild(ownHandle) != nullptr)) {
            return object;
        }
    }
    return nullptr;
}

// The ENDBLK closes the list as the first hard owner after the BLOCK: after the first and last
// entity of an ordinary block, at once in the two-entry list of an external reference.
const CDwgHandle* CDwgBlockHeader::FindChild(const CDwgHandle& handle) const {
    const auto isOwned = [](const CDwgHandle* entry) {
        return entry != nullptr && entry->GetCode() == HandleCodeHardOwner;
    };
    const CDwgHandle* block = handles.GetAt(0);
    if (isOwned(block) && block->Compare(handle) == 0) {
        return block;
    }
    for (int i = 1; i < handles.GetCount(); ++i) {
        const CDwgHandle* entry = handles.GetAt(i);
        if (isOwned(entry)) {
            return entry->Compare(handle) == 0 ? entry : nullptr;
        }
    }
    return nullptr;
}

CDwgObject* CDwgBlockHeader::GetBlockEntity() const {
    const CDwgHandle* first = handles.GetAt(0);
    if (first == nullptr || first->GetCode() != HandleCodeHardOwner || GetDatabase() == nullptr) {
        return nullptr;
    }
    return GetDatabase()->FindByHandle(*first);
}

// A file may list a record without its BLOCK (a DXF file without a BLOCKS section): it keeps the
// name it was read under, which tells the further paper spaces and the anonymous blocks apart;
// the spaces keep their own spelling, the model space also where the file named it "*U".
std::string CDwgBlockHeader::GetBlockName() const {
    if (const CDwgObject* block = GetBlockEntity()) {
        return block->GetRecordName();
    }
    const bool space = CDxfStream::ToUpper(name) == ModelSpaceUpper ||
                       CDxfStream::ToUpper(dxfName) == PaperSpaceUpper;
    return space || dxfName.empty() ? name : dxfName;
}

int CDwgBlockHeader::CreateLayouts() {
    CDwgDatabase* database = GetDatabase();
    if (database == nullptr) {
        return 0;
    }
    const CDwgHandle xdictionaryHandle = ResolveXDictionaryHandle();
    CDwgObject* xdictionary =
        xdictionaryHandle.GetByteCount() > 0 ? database->FindByHandle(xdictionaryHandle) : nullptr;
    CDwgObject* layouts = database->FindNamedObject(LayoutDictionaryName);
    if (xdictionary == nullptr || xdictionary->typeNumber != DwgTypeDictionary ||
        layouts == nullptr || layouts->typeNumber != DwgTypeDictionary) {
        return 0;
    }
    auto& dictionary = static_cast<CDwgDictionary&>(*xdictionary);
    int16_t nextPaperTab = FirstNumberedPaperTab;
    bool created = false;
    const int count =
        std::min<int>(dictionary.entries.count, static_cast<int>(dictionary.entries.names.size()));
    for (int i = 0; i < count; ++i) {
        if (CDxfStream::ToUpper(dictionary.entries.names[static_cast<size_t>(i)]) ==
            LayoutSelfReference) {
            AddCreatedLayout(*database, static_cast<CDwgDictionary&>(*layouts), nextPaperTab);
            MarkLayoutEntryCreated(*database, dictionary, i);
            created = true;
        }
    }
    // Only a dictionary this call changed is taken away, never one that was empty already.
    if (created && RemoveCreatedLayoutEntries(dictionary)) {
        database->RemoveObject(dictionary.ownHandle);
        xdictionaryRef = CDwgHandle(HandleCodeHardOwner);
    }
    return created ? 1 : 0;
}

void CDwgBlockHeader::AddCreatedLayout(CDwgDatabase& database, CDwgDictionary& layouts,
                                       int16_t& nextPaperTab) {
    auto made = std::make_unique<CDwgLayout>();
    made->typeNumber = DwgTypeLayout;
    auto* layout = static_cast<CDwgLayout*>(database.AddObject(std::move(made)));
    layout->ownHandle = database.NewHandle();
    database.InsertSorted(layout);
    layout->plotLayoutFlags = CreatedPlotLayoutFlags;
    layout->plotType = CreatedPlotType;
    layout->scaleType = CreatedScaleType;
    layout->paperSpaceBlockRef = WithCode(ownHandle, HandleCodeSoftPointer);
    layout->layoutOwnerRef = WithCode(layouts.ownHandle, HandleCodeSoftPointer);
    layout->reactorCount =
        layout->reactors.AppendCopyWithCode(layouts.ownHandle, HandleCodeSoftPointer);
    NameCreatedLayout(*layout, GetBlockName(), nextPaperTab);
    layoutRef = WithCode(layout->ownHandle, HandleCodeHardPointer);
    layouts.entries.names.push_back(layout->layoutName);
    layouts.entries.handles.AppendCopyWithCode(layout->ownHandle, HandleCodeSoftOwner);
    layouts.entries.count = static_cast<int32_t>(layouts.entries.names.size());
}

} // namespace dwg
