#include "exchange/dwg/database/dwg_database.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/database/sheet_header.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <unordered_set>

namespace dwg {
namespace {

// Each control type and the type of its records, in the order of the control pointers.
struct ControlTable {
    int16_t controlType;
    int16_t recordType;
};

constexpr std::array<ControlTable, 10> ControlTables = {{
    {DwgTypeBlockControl, DwgTypeBlockHeader},
    {DwgTypeLayerControl, DwgTypeLayer},
    {DwgTypeStyleControl, DwgTypeStyle},
    {DwgTypeLinetypeControl, DwgTypeLinetype},
    {DwgTypeViewControl, DwgTypeView},
    {DwgTypeUcsControl, DwgTypeUcs},
    {DwgTypeVPortControl, DwgTypeVPort},
    {DwgTypeAppIdControl, DwgTypeAppId},
    {DwgTypeDimStyleControl, DwgTypeDimStyle},
    {DwgTypeVpEntHdrControl, DwgTypeVpEntHdr},
}};

// The types whose records FindTableRecord compares by name.
constexpr std::array<int16_t, 11> NamedRecordTypes = {
    DwgTypeBlockHeader, DwgTypeLayer,    DwgTypeStyle,      DwgTypeLinetype,
    DwgTypeView,        DwgTypeUcs,      DwgTypeVPort,      DwgTypeAppId,
    DwgTypeDimStyle,    DwgTypeVpEntHdr, DwgTypeMLineStyle,
};

// Colour numbers 0 to 13 to pens, with the dxfsave5 option set and clear.
constexpr std::array<int, 14> PensOfSixPenOption = {1, 2, 6, 1, 5, 4, 3, 1, 1, 2, 6, 1, 5, 1};
constexpr std::array<int, 14> PensOfColours = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr int ColourByLayer = 256;
constexpr int ColourOfLayerOff = -1;
constexpr int ColourOfMissingLayer = 12;
constexpr int PenOfOtherColours = 12;
// The most index entries an object filed in handle order may move; one that would move more
// waits in the late index.
constexpr ptrdiff_t MaxHandleIndexShift = 1024;

bool Precedes(const CDwgObject* a, const CDwgObject* b) {
    return a->ownHandle.Compare(b->ownHandle) < 0;
}

// How many objects the late index holds before it is merged into the main one: a few times the
// square root of the main index, so that neither the filing into the late index nor the merges
// grow with the whole drawing, even when every entity of a file comes in falling handle order.
size_t LateIndexLimit(size_t indexed) {
    size_t root = 1;
    while (root * root < indexed) {
        root *= 2;
    }
    return std::max(static_cast<size_t>(MaxHandleIndexShift), 4 * root);
}

struct HandleHolder {
    CDwgObject* object = nullptr;
    bool shared = false; // a second object of the index holds the handle too
};

// Where the objects of a sorted index that hold the handle begin.
std::vector<CDwgObject*>::const_iterator FirstPlace(const std::vector<CDwgObject*>& index,
                                                    const CDwgHandle& handle) {
    return std::lower_bound(index.begin(), index.end(), handle,
                            [](const CDwgObject* object, const CDwgHandle& value) {
                                return object->ownHandle.Compare(value) < 0;
                            });
}

// The first object of a sorted index that holds the handle: one search, then a look at the next.
HandleHolder FirstHolder(const std::vector<CDwgObject*>& index, const CDwgHandle& handle) {
    const auto at = FirstPlace(index, handle);
    if (at == index.end() || (*at)->ownHandle.Compare(handle) != 0) {
        return {};
    }
    const auto next = std::next(at);
    return {*at, next != index.end() && (*next)->ownHandle.Compare(handle) == 0};
}

// Only the object's own handle can have moved, so a sorted index is still sorted when the
// object is found at its handle's place and its neighbours agree.
bool IsFiledInPlaceIn(const std::vector<CDwgObject*>& index, const CDwgObject* object) {
    const auto [first, last] = std::equal_range(index.begin(), index.end(), object, Precedes);
    const auto at = std::find(first, last, object);
    if (at == last) {
        return false;
    }
    const bool afterPrevious = at == index.begin() || !Precedes(object, *std::prev(at));
    const bool beforeNext = std::next(at) == index.end() || !Precedes(*std::next(at), object);
    return afterPrevious && beforeNext;
}

bool HasHandle(const CDwgObject* object) {
    return object->ownHandle.GetByteCount() > 0;
}

size_t HandleCacheSlot(const CDwgHandle& handle, size_t slots) {
    size_t hash = 0;
    for (const uint8_t byte : handle.GetBytes()) {
        hash = hash * 31 + byte;
    }
    return hash % slots;
}

std::string SeedText(const CDwgHandle& seed) {
    return CDxfStream::BytesToHex(seed.GetBytes());
}

} // namespace

CDwgDatabase::CDwgDatabase() {
    m_objects.reserve(StoreStep);
    layerNames.resize(DrawingLayerCount);
    ResetSheetHeader();
}

CDwgDatabase::~CDwgDatabase() {
    DeleteAllObjects();
}

void CDwgDatabase::Reset() {
    progressCallback = nullptr;
    progressUserData = nullptr;
    progressInterval = 1;
    dxfHeaderSources = DxfHeaderSources();
    m_controls.fill(nullptr);
    m_modelSpaceRecord = nullptr;
    m_rootDictionary = nullptr;
    DeleteAllObjects();
    m_objects.reserve(StoreStep);
    previewHeader.clear();
    previewBmp.clear();
    previewWmf.clear();
    headerVars.Clear();
    classList.Clear();
    versionText.clear();
    errorText.clear();
    passedRecords.clear();
    damagedRecordCount = 0;
    m_progressTicks = 0;
    imageSeeker = 0;
    std::fill(locatorSeeker.begin(), locatorSeeker.begin() + 3, 0);
    locatorSize.fill(0);
    codePage = DwgCodePageShiftJis;
    layerNames.assign(DrawingLayerCount, std::string());
    layerRecords.fill(nullptr);
    plotStyleHandle = CDwgHandle();
    fontNames.clear();
    convertContext = CDwgConvertContext();
    enumPosition = 0;
    build = DwgBuildState();
    scaleFactor = 1.0;
    outputName.clear();
    ResetOptions();
    ResetSheetHeader();
}

void CDwgDatabase::ResetOptions() {
    dxfsave5Mode = 0;
    dxfsave8Mode = 1;
    dxfsavemwMode = 0;
    dxfsave9Mode = 0;
    arcDivisions = 40;
    textConversion = 0;
}

void CDwgDatabase::ResetSheetHeader() {
    sheetHeader.fill(0);
    uint8_t* header = sheetHeader.data();
    header[SheetUnitText] = 'm';
    header[SheetUnitText + 1] = 'm';
    platform::StoreLeDouble(header + SheetUnitFactor, 1.0);
    platform::StoreLeDouble(header + SheetPaperWidth, 297.0);
    platform::StoreLeDouble(header + SheetPaperHeight, 210.0);
    platform::StoreLe16(header + SheetPaperType, 4);
    platform::StoreLeDouble(header + SheetScale1, 1.0);
    platform::StoreLeDouble(header + SheetScale2, 1.0);
    platform::StoreLe16(header + SheetPaperCode, 5);
    platform::StoreLe16(header + SheetUnitCode, 1);
    platform::StoreLeDouble(header + SheetPlotScale1, 1.0);
    platform::StoreLeDouble(header + SheetPlotScale2, 1.0);
}

// Objects are told first that they no longer belong here, so that no destructor reaches back.
void CDwgDatabase::DeleteAllObjects() {
    m_handleIndex.clear();
    m_lateIndex.clear();
    m_indexValid = false;
    m_handleCache.fill(nullptr);
    for (auto& object : m_objects) {
        object->m_database = nullptr;
    }
    m_objects.clear();
    m_objects.shrink_to_fit();
    m_namedRecords.clear();
    m_recordNames.clear();
}

CDwgObject* CDwgDatabase::AddObject(std::unique_ptr<CDwgObject> object) {
    if (object == nullptr) {
        return nullptr;
    }
    CDwgObject* added = object.get();
    // The store grows geometrically from its first 1000 slots: a file is outside input, and a
    // fixed step would make a huge one quadratic to load.
    m_objects.push_back(std::move(object));
    added->m_database = this;
    FileNamedRecord(added);
    Register(added);
    FileInHandleIndex(added);
    return added;
}

void CDwgDatabase::Register(CDwgObject* object) {
    if (object->typeNumber == DwgTypeDictionary && object->GetOwnerHandle().GetByteCount() == 0) {
        m_rootDictionary = object;
        return;
    }
    for (size_t i = 0; i < ControlTables.size(); ++i) {
        if (object->typeNumber == ControlTables[i].controlType) {
            m_controls[i] = object;
            return;
        }
        if (object->typeNumber == ControlTables[i].recordType) {
            if (m_controls[i] != nullptr) {
                m_controls[i]->AddTableRecord(object);
            }
            return;
        }
    }
}

int CDwgDatabase::ParseDxfObject(CDwgObject& object, CDxfStream& stream) {
    object.m_database = this;
    const int result = object.ReadDxf(stream);
    object.m_database = nullptr;
    return result;
}

int CDwgDatabase::InsertSorted(CDwgObject* object) {
    if (object == nullptr || object->m_database != this || !HasHandle(object)) {
        return 1;
    }
    if (!m_indexValid) {
        return 1; // sorted again, with the object, when next used
    }
    if (object->m_inHandleIndex) {
        if (!IsFiledInPlace(object)) {
            // Its handle changed since it was filed: the index is sorted again when next used.
            m_indexValid = false;
        }
        return 1;
    }
    FileInHandleIndex(object);
    return 1;
}

void CDwgDatabase::FileInHandleIndex(CDwgObject* object) const {
    if (!m_indexValid || !HasHandle(object) || object->m_inHandleIndex) {
        return;
    }
    const auto place =
        m_handleIndex.empty() || Precedes(m_handleIndex.back(), object)
            ? m_handleIndex.end()
            : std::lower_bound(m_handleIndex.begin(), m_handleIndex.end(), object, Precedes);
    // Objects that come in falling handle order (a file's map, or a DXF file whose entities were
    // reordered, may list them so) would move the whole index each time.
    if (m_handleIndex.end() - place > MaxHandleIndexShift) {
        FileLate(object);
        return;
    }
    m_handleIndex.insert(place, object);
    object->m_inHandleIndex = true;
    m_handleCache[HandleCacheSlot(object->ownHandle, HandleCacheSlots)] = nullptr;
}

void CDwgDatabase::FileLate(CDwgObject* object) const {
    m_lateIndex.insert(std::upper_bound(m_lateIndex.begin(), m_lateIndex.end(), object, Precedes),
                       object);
    object->m_inHandleIndex = true;
    m_handleCache[HandleCacheSlot(object->ownHandle, HandleCacheSlots)] = nullptr;
    if (m_lateIndex.size() > LateIndexLimit(m_handleIndex.size())) {
        const auto middle = static_cast<ptrdiff_t>(m_handleIndex.size());
        m_handleIndex.insert(m_handleIndex.end(), m_lateIndex.begin(), m_lateIndex.end());
        std::inplace_merge(m_handleIndex.begin(), m_handleIndex.begin() + middle,
                           m_handleIndex.end(), Precedes);
        m_lateIndex.clear();
    }
}

bool CDwgDatabase::IsFiledInPlace(const CDwgObject* object) const {
    return IsFiledInPlaceIn(m_handleIndex, object) || IsFiledInPlaceIn(m_lateIndex, object);
}

// The index holds the objects that have a handle: one without could never be found by it.
void CDwgDatabase::RebuildHandleIndex() const {
    m_handleIndex.clear();
    m_lateIndex.clear();
    for (const auto& object : m_objects) {
        object->m_inHandleIndex = HasHandle(object.get());
        if (object->m_inHandleIndex) {
            m_handleIndex.push_back(object.get());
        }
    }
    // Objects mostly come in handle order (builds and DXF files number them as they go).
    if (!std::is_sorted(m_handleIndex.begin(), m_handleIndex.end(), Precedes)) {
        std::stable_sort(m_handleIndex.begin(), m_handleIndex.end(), Precedes);
    }
    m_indexValid = true;
    m_handleCache.fill(nullptr);
}

void CDwgDatabase::EnsureHandleIndex() const {
    if (!m_indexValid) {
        RebuildHandleIndex();
    }
}

std::unique_ptr<CDwgObject> CDwgDatabase::RemoveObject(const CDwgHandle& handle) {
    if (handle.GetByteCount() == 0) {
        return nullptr;
    }
    const auto found = std::find_if(m_objects.begin(), m_objects.end(), [&](const auto& object) {
        return object->ownHandle.Compare(handle) == 0;
    });
    if (found == m_objects.end()) {
        return nullptr;
    }
    auto released = ReleaseObjects({found->get()});
    return std::move(released.front());
}

std::vector<std::unique_ptr<CDwgObject>>
CDwgDatabase::ReleaseObjects(const std::vector<const CDwgObject*>& objects) {
    const std::unordered_set<const CDwgObject*> leaving(objects.begin(), objects.end());
    std::vector<std::unique_ptr<CDwgObject>> released;
    std::vector<std::unique_ptr<CDwgObject>> kept;
    kept.reserve(m_objects.size());
    for (auto& object : m_objects) {
        (leaving.count(object.get()) != 0 ? released : kept).push_back(std::move(object));
    }
    m_objects = std::move(kept);
    m_namedRecords.clear();
    m_recordNames.clear();
    for (const auto& object : m_objects) {
        FileNamedRecord(object.get());
    }
    for (const auto& object : m_objects) {
        object->Unlink(leaving);
    }
    for (const CDwgObject* gone : objects) {
        Forget(gone);
    }
    for (auto& object : released) {
        object->m_database = nullptr;
        object->m_inHandleIndex = false;
    }
    RebuildHandleIndex();
    return released;
}

// Clears every pointer of the database itself that refers to the object.
void CDwgDatabase::Forget(const CDwgObject* object) {
    for (CDwgObject*& control : m_controls) {
        control = control == object ? nullptr : control;
    }
    for (CDwgObject*& record : layerRecords) {
        record = record == object ? nullptr : record;
    }
    m_modelSpaceRecord = m_modelSpaceRecord == object ? nullptr : m_modelSpaceRecord;
    m_rootDictionary = m_rootDictionary == object ? nullptr : m_rootDictionary;
    if (convertContext.pendingObject == object) {
        convertContext.pendingObject = nullptr;
    }
}

CDwgObject* CDwgDatabase::GetObjectAt(int slot) const {
    return slot >= 0 && slot < GetObjectCount() ? m_objects[static_cast<size_t>(slot)].get()
                                                : nullptr;
}

CDwgObject* CDwgDatabase::FindByHandle(const CDwgHandle& handle) const {
    if (handle.GetByteCount() == 0 || m_objects.empty()) {
        return nullptr;
    }
    EnsureHandleIndex();
    // A cached object that no longer bears the handle (its handle was changed in place) is
    // looked up again.
    CDwgObject*& cached = m_handleCache[HandleCacheSlot(handle, HandleCacheSlots)];
    if (cached != nullptr && cached->ownHandle.Compare(handle) == 0) {
        return cached;
    }
    const HandleHolder filed = FirstHolder(m_handleIndex, handle);
    const HandleHolder late = FirstHolder(m_lateIndex, handle);
    CDwgObject* found = filed.object != nullptr ? filed.object : late.object;
    // With two holders the answer could change with a later filing: only one alone is cached.
    if (found != nullptr && !filed.shared && !late.shared &&
        (filed.object == nullptr || late.object == nullptr)) {
        cached = found;
    }
    return found;
}

CDwgObject* CDwgDatabase::FindEntryObject(const CDwgHandle& handle) const {
    CDwgObject* found = FindByHandle(handle);
    if (found == nullptr || found->classObjectFlag == ClassObjectNonGraphical) {
        return found;
    }
    for (const std::vector<CDwgObject*>* index : {&m_handleIndex, &m_lateIndex}) {
        for (auto at = FirstPlace(*index, handle);
             at != index->end() && (*at)->ownHandle.Compare(handle) == 0; ++at) {
            if ((*at)->classObjectFlag == ClassObjectNonGraphical) {
                return *at;
            }
        }
    }
    return found;
}

CDwgObject* CDwgDatabase::FirstOfType(TypeIterator& iterator) const {
    iterator.position = 0;
    return NextOfType(iterator);
}

CDwgObject* CDwgDatabase::NextOfType(TypeIterator& iterator) const {
    for (int slot = std::max(0, iterator.position); slot < GetObjectCount(); ++slot) {
        CDwgObject* object = m_objects[static_cast<size_t>(slot)].get();
        if (object->typeNumber == iterator.typeNumber) {
            iterator.position = slot + 1;
            return object;
        }
    }
    iterator.position = GetObjectCount();
    return nullptr;
}

void CDwgDatabase::FileNamedRecord(CDwgObject* object) {
    if (std::find(NamedRecordTypes.begin(), NamedRecordTypes.end(), object->typeNumber) !=
        NamedRecordTypes.end()) {
        m_namedRecords[object->typeNumber].push_back(object);
        ForgetRecordNames(object->typeNumber);
    }
}

void CDwgDatabase::IndexRecordNames(bool on) {
    m_indexingNames = on;
    m_recordNames.clear();
}

void CDwgDatabase::ForgetRecordNames(int type) {
    m_recordNames.erase(type);
    if (type == DwgTypeBlockHeader) {
        m_recordNames.erase(DwgTypeBlockHeaderByDxfName);
    }
}

// The records of the type in store order: the readers ask once per entity for its layer, so a
// look-up never walks the whole store.
CDwgObject* CDwgDatabase::FindTableRecord(int type, std::string_view name) const {
    if (m_indexingNames) {
        return FindIndexedRecord(type, name);
    }
    const bool byDxfName = type == DwgTypeBlockHeaderByDxfName;
    const int recordType = byDxfName ? DwgTypeBlockHeader : type;
    const auto records = m_namedRecords.find(static_cast<int16_t>(recordType));
    if (records == m_namedRecords.end()) {
        return nullptr;
    }
    for (CDwgObject* object : records->second) {
        if (object->typeNumber != recordType) {
            continue;
        }
        const std::string recordName =
            byDxfName ? object->GetDxfRecordName() : object->GetRecordName();
        if (CompareNoCase(recordName, name) == 0) {
            return object;
        }
    }
    return nullptr;
}

// Names compare upper-cased, so the map holds them upper-cased; the first record of a name wins,
// as the scan in store order finds it.
CDwgObject* CDwgDatabase::FindIndexedRecord(int type, std::string_view name) const {
    const bool byDxfName = type == DwgTypeBlockHeaderByDxfName;
    const int recordType = byDxfName ? DwgTypeBlockHeader : type;
    const auto records = m_namedRecords.find(static_cast<int16_t>(recordType));
    if (records == m_namedRecords.end()) {
        return nullptr;
    }
    auto [index, made] = m_recordNames.try_emplace(type);
    if (made) {
        for (CDwgObject* object : records->second) {
            if (object->typeNumber != recordType) {
                continue;
            }
            index->second.emplace(CDxfStream::ToUpper(byDxfName ? object->GetDxfRecordName()
                                                                : object->GetRecordName()),
                                  object);
        }
    }
    const auto found = index->second.find(CDxfStream::ToUpper(name));
    return found != index->second.end() ? found->second : nullptr;
}

CDwgObject* CDwgDatabase::FindOwnerBlockRecord(const CDwgHandle& handle) const {
    for (const auto& object : m_objects) {
        if (object->typeNumber == DwgTypeBlockHeader &&
            (object->ContainsChild(handle) || object->FindChild(handle) != nullptr)) {
            return object.get();
        }
    }
    return nullptr;
}

CDwgObject* CDwgDatabase::FindNamedObject(std::string_view name) const {
    if (m_rootDictionary == nullptr) {
        return nullptr;
    }
    const int count = m_rootDictionary->GetEntryCount();
    for (int i = 0; i < count; ++i) {
        if (CompareNoCase(m_rootDictionary->GetEntryName(i), name) == 0) {
            return FindByHandle(m_rootDictionary->GetEntryHandle(i));
        }
    }
    return nullptr;
}

CDwgObject* CDwgDatabase::GetModelSpaceBlock() const {
    const CDwgObject* control = GetBlockControl();
    return control != nullptr ? FindByHandle(control->GetSpaceBlockHandle(false)) : nullptr;
}

CDwgObject* CDwgDatabase::GetPaperSpaceBlock() const {
    const CDwgObject* control = GetBlockControl();
    return control != nullptr ? FindByHandle(control->GetSpaceBlockHandle(true)) : nullptr;
}

// The slot of the last hit is tried first, so that the export, which asks for these records
// for every object it builds, does not scan the store each time.
CDwgHandle CDwgDatabase::CachedRecordHandle(int type, std::string_view name,
                                            int& cachedSlot) const {
    const auto matches = [&](const CDwgObject* object) {
        return object->typeNumber == type && CompareNoCase(object->GetRecordName(), name) == 0;
    };
    const CDwgObject* cached = GetObjectAt(cachedSlot);
    if (cached != nullptr && matches(cached)) {
        return cached->ownHandle;
    }
    for (int slot = 0; slot < GetObjectCount(); ++slot) {
        if (matches(m_objects[static_cast<size_t>(slot)].get())) {
            cachedSlot = slot;
            return m_objects[static_cast<size_t>(slot)]->ownHandle;
        }
    }
    return CDwgHandle();
}

CDwgHandle CDwgDatabase::GetContinuousLinetypeHandle() const {
    return CachedRecordHandle(DwgTypeLinetype, "CONTINUOUS", m_continuousSlot);
}

CDwgHandle CDwgDatabase::GetLayerZeroHandle() const {
    return CachedRecordHandle(DwgTypeLayer, "0", m_layerZeroSlot);
}

CDwgHandle CDwgDatabase::GetStandardStyleHandle() const {
    return CachedRecordHandle(DwgTypeStyle, "STANDARD", m_standardSlot);
}

std::optional<DwgRecordInfo> CDwgDatabase::FindRecord(const CDwgHandle& handle) const {
    const CDwgObject* object = FindByHandle(handle);
    if (object == nullptr) {
        return std::nullopt;
    }
    return DwgRecordInfo{object->typeNumber, object->GetRecordName()};
}

CDwgHandle CDwgDatabase::MakeHandle(uint64_t value) {
    std::vector<uint8_t> bytes;
    if (value < 256) {
        bytes.push_back(static_cast<uint8_t>(value));
    } else {
        for (; value != 0; value >>= 8) {
            bytes.insert(bytes.begin(), static_cast<uint8_t>(value));
        }
    }
    return CDwgHandle(HandleCodePlain, bytes);
}

CDwgHandle CDwgDatabase::NewHandle() {
    CDwgHeaderValue* seedVariable = headerVars.Find("HANDSEED");
    std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF};
    if (seedVariable != nullptr) {
        CDxfStream::HexToByteArray(seedVariable->text, bytes);
    }
    CDwgHandle seed;
    if (seed.SetBytes(bytes) < 0) {
        return CDwgHandle();
    }
    const CDwgHandle result = seed;
    // An empty seed or one that cannot grow would hand out the same handle again and again.
    if (seed.Increment() != 0) {
        return CDwgHandle();
    }
    const std::string text = SeedText(seed);
    if (seedVariable != nullptr) {
        seedVariable->text = text;
    } else {
        headerVars.AddText("HANDSEED", text);
    }
    const std::string tags = "G:5,H:" + text;
    if (CDwgHeaderValue* origin = headerVars.Find("HANDSEED ORG")) {
        origin->tags = tags;
    } else {
        headerVars.AddShort("HANDSEED ORG", 0, tags);
    }
    return result;
}

void CDwgDatabase::LinkObjectsAfterDwgLoad() {
    RebuildHandleIndex();
    std::vector<CDwgObject*> byOffset;
    byOffset.reserve(m_objects.size());
    for (const auto& object : m_objects) {
        byOffset.push_back(object.get());
    }
    std::stable_sort(
        byOffset.begin(), byOffset.end(),
        [](const CDwgObject* a, const CDwgObject* b) { return a->fileOffset < b->fileOffset; });
    for (CDwgObject* object : byOffset) {
        if (CDwgObject* owner = FindByHandle(object->ResolveOwnerHandle())) {
            owner->AddChildEntity(object);
        }
        if (CDwgObject* owner = FindByHandle(object->GetOwnerHandle())) {
            owner->AddOwnedObject(object);
        }
    }
}

// The tick counter belongs to the database rather than to the program, so one load's ticks do
// not shift when the next load asks.
int CDwgDatabase::Progress(int done, int total) {
    if (progressCallback == nullptr) {
        return 0;
    }
    if (m_progressTicks > progressInterval) {
        m_progressTicks = 0;
        int cancel = 0;
        progressCallback(progressUserData, done, total, &cancel);
        if (cancel != 0) {
            return -2;
        }
    }
    ++m_progressTicks;
    return 0;
}

int CDwgDatabase::ColourToPen(int colour, const CDwgHandle& layer) const {
    if (colour == ColourByLayer) {
        const CDwgObject* record = FindByHandle(layer);
        const bool found = record != nullptr && record->typeNumber == DwgTypeLayer;
        // A layer that is off draws with the pen of colours outside the table, whether DWG
        // marked it by a negative colour or DXF by its off flag.
        colour = !found                 ? ColourOfMissingLayer
                 : record->IsLayerOff() ? ColourOfLayerOff
                                        : record->colour;
    }
    int pen = PenOfOtherColours;
    if (colour >= 0 && colour < static_cast<int>(PensOfColours.size())) {
        const auto& table = dxfsave5Mode != 0 ? PensOfSixPenOption : PensOfColours;
        pen = table[static_cast<size_t>(colour)];
        pen = pen == 0 ? 1 : pen;
    }
    if (pen == 13 || (dxfsave5Mode != 0 && pen == 7)) {
        pen = 1;
    }
    return pen;
}

} // namespace dwg
