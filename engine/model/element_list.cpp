/*
 * Stores the elements of a drawing as packed byte records in pages and finds them through an index
 * of 32-bit locators. An append normalises a copy of the record, opens a page or enlarges the
 * index when needed, and writes the record image, visibility code, display cache and, for a text,
 * the string. Rewrites happen in place, so locators do not change. CreateElementList has to
 * succeed before elements can be added, read or rewritten, since these calls test the ready flag
 * of the active context; CElementIterator tests neither that flag nor the range.
 */
#include "engine/model/element_list.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/model/element_list_context.h"
#include "engine/model/element_page_pool.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/window_clip.h"
#include "platform/byte_order.h"

namespace model {
namespace {

constexpr int SaveCommandId = 1009;
// A locator keeps the page slot in the high 16 bits and the byte offset in the low 16. Offset 300
// in slot 2 is 2 * 65536 + 300 = 131372, and RecordAt takes it apart again.
constexpr uint32_t PageOffsetBits = 16;
constexpr uint32_t PageOffsetMask = 0xFFFF;

// A stored head is the record image, a visibility code of 2 bytes and the cache. The sums follow
// what WriteCache emits for each type, so a cache field added there has to be counted here and
// loaded in the matching reader.
static_assert(StoredLineBytes == LineRecordBytes + 2 + 4 * 2);
static_assert(StoredArcBytes == ArcRecordBytes + 2 + 4 * 2 + 3 * 4);
static_assert(StoredTextHeadBytes == TextRecordBytes + 2 + 2 * 2 + 6 * 4);
static_assert(StoredBitmapBytes == BitmapRecordBytes + 2 + 4 * 2);
// Ties the page size to the locator: a larger page would have offsets that do not fit in 16 bits.
static_assert(ElementPageBytes == PageOffsetMask + 1);

// Cached values are truncated toward zero; values beyond the field saturate (NaN gives 0), so
// no conversion is ever undefined.
int16_t TruncToInt16(double v) {
    // The comparison is negated so that NaN enters this branch too. The bound is -32769 because a
    // value such as -32768.9 still truncates into the range.
    if (!(v > -32769.0)) {
        return v < 0 ? INT16_MIN : 0;
    }
    return v < 32768.0 ? static_cast<int16_t>(v) : INT16_MAX;
}

int32_t TruncToInt32(double v) {
    if (!(v > -2147483649.0)) {
        return v < 0 ? INT32_MIN : 0;
    }
    return v < 2147483648.0 ? static_cast<int32_t>(v) : INT32_MAX;
}

int16_t LoadI16(const uint8_t* p) {
    return static_cast<int16_t>(platform::LoadLe16(p));
}

int32_t LoadI32(const uint8_t* p) {
    return static_cast<int32_t>(platform::LoadLe32(p));
}

uint32_t RecordImageLength(ElementType type) {
    return static_cast<uint32_t>(ElementRecordLength(type));
}

// The string with its NUL, padded to an even length.
uint32_t PaddedTextLength(size_t textBytes) {
    // "ABC" takes 4 bytes with its NUL and stays at 4, "ABCD" takes 5 and gets 6, and an empty
    // string takes 2.
    auto withNul = static_cast<uint32_t>(textBytes + 1);
    return withNul + (withNul & 1);
}

uint32_t StoredHeadLength(ElementType type) {
    switch (type) {
    case ElementType::Arc:
        return StoredArcBytes;
    case ElementType::Text:
        return StoredTextHeadBytes;
    case ElementType::Bitmap:
        return StoredBitmapBytes;
    default:
        return StoredLineBytes;
    }
}

uint32_t StoredLengthOf(const ElementRecord& record) {
    uint32_t length = StoredHeadLength(record.type);
    if (record.type == ElementType::Text) {
        length += PaddedTextLength(record.text.string.size());
    }
    return length;
}

// Scale from drawing units to the logical units of the display cache.
struct LogicalScale {
    double sx;
    double sy;
};

class CacheWriter {
public:
    explicit CacheWriter(uint8_t* p) : m_p(p) {}
    void I16(int16_t v) {
        platform::StoreLe16(m_p, static_cast<uint16_t>(v));
        m_p += 2;
    }
    void I32(int32_t v) {
        platform::StoreLe32(m_p, static_cast<uint32_t>(v));
        m_p += 4;
    }

private:
    uint8_t* m_p;
};

void WriteCache(const ElementRecord& r, int16_t visibility, LogicalScale s, uint8_t* p) {
    CacheWriter w(p);
    w.I16(visibility);
    // With a code other than 0 the fields are written as zeros, so the head has the same length
    // either way. Bitmaps are stored with code 1 whatever their place, so they are exempt and get
    // real values.
    bool computed = visibility == 0 || r.type == ElementType::Bitmap;
    switch (r.type) {
    case ElementType::Arc: {
        const ArcTail& a = r.arc;
        for (double v : {a.cx * s.sx, a.cy * s.sy, a.ra * s.sx, a.rb * s.sy}) {
            w.I16(computed ? TruncToInt16(v) : 0);
        }
        // Angles are kept in hundredths: 45.5 is stored as 4550.
        for (double v : {a.start * 100, a.sweep * 100, a.rotation * 100}) {
            w.I32(computed ? TruncToInt32(v) : 0);
        }
        break;
    }
    case ElementType::Text: {
        const TextTail& t = r.text;
        w.I16(computed ? TruncToInt16(t.x * s.sx) : 0);
        w.I16(computed ? TruncToInt16(t.y * s.sy) : 0);
        // Sizes and spacing are multiplied by 4 before truncation, which keeps quarter units: 12.3
        // becomes 49, where 12 would remain without the factor.
        for (double v : {t.width * s.sx * 4, t.height * s.sy * 4, t.spacing * s.sx * 4,
                         t.spacing * s.sy * 4, t.direction * 100, t.slant * 100}) {
            w.I32(computed ? TruncToInt32(v) : 0);
        }
        break;
    }
    case ElementType::Bitmap: {
        const BitmapTail& b = r.bitmap;
        for (double v : {b.x1 * s.sx, b.y1 * s.sy, b.x2 * s.sx, b.y2 * s.sy}) {
            w.I16(TruncToInt16(v));
        }
        break;
    }
    default: {
        const LineTail& l = r.line;
        for (double v : {l.x1 * s.sx, l.y1 * s.sy, l.x2 * s.sx, l.y2 * s.sy}) {
            w.I16(computed ? TruncToInt16(v) : 0);
        }
        break;
    }
    }
}

// Copies with constant lengths, which compile to a few wide moves instead of a string move
// whose start-up would cost more than the copy itself.
void CopyStoredHead(uint8_t* page, const uint8_t* head, ElementType type) {
    switch (type) {
    case ElementType::Arc:
        std::memcpy(page, head, StoredArcBytes);
        break;
    case ElementType::Text:
        std::memcpy(page, head, StoredTextHeadBytes);
        break;
    case ElementType::Bitmap:
        std::memcpy(page, head, StoredBitmapBytes);
        break;
    default:
        std::memcpy(page, head, StoredLineBytes);
        break;
    }
}

// Writes the stored head (record image, visibility code, display cache) of a normalised
// record; the string of a text is not written. The head is put together in a local buffer and
// copied into the page in one piece, which spares the page's memory a run of small stores.
void WriteStoredHead(ElementRecord& record, uint8_t* page) {
    // The buffer has the size of an arc's head, so the heads of the other types have to fit in it.
    uint8_t head[StoredArcBytes];
    uint8_t* p = head;
    // The code and the cache hold for the paper mapping active at this moment. When the mapping
    // changes they are out of date until the record is written again.
    PaperMapping paper = ActiveElementListContext().Paper();
    WindowRect window{paper.x0, paper.y0, paper.x1, paper.y1};
    int16_t visibility = record.type == ElementType::Bitmap
                             ? int16_t{1}
                             : static_cast<int16_t>(ClassifyElementInWindow(record, window));
    // A logical extent of 1000 over a paper 200 wide gives a factor of 5, so x = 12.3 is cached as
    // 61.
    LogicalScale scale{paper.logicalExtentX / paper.width, paper.logicalExtentY / paper.height};
    // A text's string travels inline in the page, so its id slot holds nothing here.
    record.text.stringId = 0;
    uint32_t imageLength = RecordImageLength(record.type);
    EncodeElementRecord(record, {p, imageLength});
    WriteCache(record, visibility, scale, p + imageLength);
    CopyStoredHead(page, head, record.type);
}

void WriteStoredText(const std::string& text, uint8_t* p, uint32_t area) {
    std::memcpy(p, text.data(), text.size());
    // These zeros supply the NUL and the padding, so the area must be larger than the text by at
    // least one byte.
    std::memset(p + text.size(), 0, area - text.size());
}

uint8_t* RecordAt(uint8_t* const* pageTable, uint32_t locator) {
    return pageTable[locator >> PageOffsetBits] + (locator & PageOffsetMask);
}

bool BeginPage(ElementList& list) {
    uint32_t slot = list.pagesInUse;
    if (slot >= ElementPageSlots) {
        return false;
    }
    // A page left in the next slot lies wholly behind this header's records; it is replaced.
    ReleaseElementPage(list.pageTable[slot]);
    // Cleared at once, so that a failed acquire does not leave a released page in the table, where
    // DestroyElementList would release it again.
    list.pageTable[slot] = nullptr;
    uint8_t* page = AcquireElementPage();
    if (page == nullptr) {
        return false;
    }
    list.pageTable[slot] = page;
    list.pagesInUse = slot + 1;
    list.pageFill = 0;
    list.writePosition = page;
    ElementList* current = ActiveElementListContext().CurrentElementList();
    // A header filled by CopyFrom shares the page table with its source. Without this update the
    // current header would later open the same slot itself and release the page that was just put
    // there.
    if (current != nullptr && current != &list) {
        current->pagesInUse = list.pagesInUse;
        current->pageFill = list.pageFill;
        current->writePosition = list.writePosition;
    }
    return true;
}

// The index's capacity grows by one block at a time, but the memory behind it doubles, so that
// a long list does not copy its index over and over; the size behind follows from the capacity.
size_t IndexAllocation(uint32_t capacity) {
    // Three blocks of capacity are backed by four and five by eight, so GrowIndex reallocates on
    // the step from four to five but not from three to four.
    uint32_t blocks = (capacity + IndexBlockBytes - 1) / IndexBlockBytes;
    return size_t{std::bit_ceil(blocks)} * IndexBlockBytes;
}

bool GrowIndex(ElementList& list) {
    uint32_t capacity = list.indexCapacity + IndexBlockBytes;
    if (IndexAllocation(capacity) > IndexAllocation(list.indexCapacity)) {
        auto* index = static_cast<uint32_t*>(std::realloc(list.index, IndexAllocation(capacity)));
        // A failed realloc leaves the old block in place, so the list keeps a valid index and its
        // old capacity.
        if (index == nullptr) {
            return false;
        }
        list.index = index;
    }
    list.indexCapacity = capacity;
    ElementList* current = ActiveElementListContext().CurrentElementList();
    // The realloc may have moved the block, and the current header would keep a pointer to freed
    // memory.
    if (current != nullptr && current != &list) {
        current->index = list.index;
        current->indexCapacity = list.indexCapacity;
    }
    return true;
}

bool InRange(const ElementList& list, int32_t number) {
    return number >= 0 && number < list.recordCount;
}

// The block id is read from the stored record, so this has to run while the pages, the index and
// the count still cover the records. The state is not looked at: bitmaps marked as deleted give up
// their blocks too.
void FreeBitmapBlocks(const ElementList& list, int32_t first) {
    CElementIterator it(list);
    for (int32_t n = first; n < list.recordCount; ++n) {
        StoredElementRecord stored = it.GetRecord(n);
        if (stored.Type() == ElementType::Bitmap) {
            ElementRecord record;
            stored.ReadRecord(record);
            GlobalBitmapBlocks().Free(record.bitmap.blockId);
        }
    }
}

} // namespace

// The accessors read the record image at fixed offsets, little-endian: state at 0, type at 2, line
// type at 3, pen at 4, layer at 6 and cut order at 8. The image that EncodeElementRecord writes
// has to match.
uint16_t StoredElementRecord::State() const {
    return platform::LoadLe16(m_bytes);
}

// Changes the two bytes in the page directly. Nothing is normalised and the document is not marked
// as modified, so a caller that needs the mark sets it itself, as the undo and redo walks do.
void StoredElementRecord::SetState(uint16_t state) {
    platform::StoreLe16(m_bytes, state);
}

ElementType StoredElementRecord::Type() const {
    return static_cast<ElementType>(m_bytes[2]);
}

uint8_t StoredElementRecord::LineType() const {
    return m_bytes[3];
}

uint8_t StoredElementRecord::Pen() const {
    return m_bytes[4];
}

uint16_t StoredElementRecord::Layer() const {
    return platform::LoadLe16(m_bytes + 6);
}

int32_t StoredElementRecord::CutOrder() const {
    return static_cast<int32_t>(platform::LoadLe32(m_bytes + 8));
}

int16_t StoredElementRecord::VisibilityCode() const {
    return static_cast<int16_t>(platform::LoadLe16(m_bytes + RecordImageLength(Type())));
}

void StoredElementRecord::ReadRecord(ElementRecord& record) const {
    // The id slot of a stored text holds 0, so the id the caller's record came with is put back
    // after decoding.
    uint32_t keptStringId = record.text.stringId;
    DecodeElementRecord({m_bytes, RecordImageLength(Type())}, record);
    if (record.type == ElementType::Text) {
        record.text.stringId = keptStringId;
        record.text.string.assign(Text());
    }
}

std::string_view StoredElementRecord::Text() const {
    const auto* text = reinterpret_cast<const char*>(m_bytes + StoredTextHeadBytes);
    // The scan for the NUL is bounded by the longest permitted string and its terminator.
    return {text, strnlen(text, MaxTextBytes + 1)};
}

// The caches are read on every redraw of every element, so their fields are loaded directly.
LineDisplayCache StoredElementRecord::LineCache() const {
    // The image length is taken from the record's own type, so a bitmap, whose cache has the same
    // four fields, can be read here too. ArcCache and TextCache use fixed lengths and fit records
    // of their own type.
    const uint8_t* p = m_bytes + RecordImageLength(Type()) + 2;
    return {LoadI16(p), LoadI16(p + 2), LoadI16(p + 4), LoadI16(p + 6)};
}

ArcDisplayCache StoredElementRecord::ArcCache() const {
    const uint8_t* p = m_bytes + ArcRecordBytes + 2;
    return {LoadI16(p),     LoadI16(p + 2),  LoadI16(p + 4), LoadI16(p + 6),
            LoadI32(p + 8), LoadI32(p + 12), LoadI32(p + 16)};
}

TextDisplayCache StoredElementRecord::TextCache() const {
    const uint8_t* p = m_bytes + TextRecordBytes + 2;
    return {LoadI16(p),      LoadI16(p + 2),  LoadI32(p + 4),  LoadI32(p + 8),
            LoadI32(p + 12), LoadI32(p + 16), LoadI32(p + 20), LoadI32(p + 24)};
}

void ElementList::Clear() {
    *this = ElementList{};
}

// Copies the header, not the records: both headers then use the same pages and index, and the
// memory is still to be freed just once. The counts come from the source, but a larger index or a
// higher page count of this header is kept, because the source's values would then be behind the
// shared memory.
void ElementList::CopyFrom(const ElementList& source) {
    recordCount = source.recordCount;
    indexEntries = source.indexEntries;
    if (source.indexCapacity >= indexCapacity) {
        index = source.index;
        indexCapacity = source.indexCapacity;
    }
    if (source.pagesInUse >= pagesInUse) {
        pagesInUse = source.pagesInUse;
        pageFill = source.pageFill;
        writePosition = source.writePosition;
    }
    pageTable = source.pageTable;
    reserved[0] = source.reserved[0];
    reserved[1] = source.reserved[1];
}

ElementList* CreateElementList(ElementList& list) {
    ElementListContext& context = ActiveElementListContext();
    // The ready flag belongs to the context, so a second list cannot be created until the first is
    // destroyed.
    if (context.ElementListReady()) {
        return nullptr;
    }
    list.Clear();
    auto* index = static_cast<uint32_t*>(std::malloc(IndexBlockBytes));
    // Zeroed memory is needed, because BeginPage and DestroyElementList read slots that no page
    // was put into.
    auto* pageTable = static_cast<uint8_t**>(std::calloc(ElementPageSlots, sizeof(uint8_t*)));
    uint8_t* page = AcquireElementPage();
    // All three allocations are tried before the test, so one path gives back whichever succeeded.
    if (index == nullptr || pageTable == nullptr || page == nullptr) {
        std::free(index);
        std::free(pageTable);
        ReleaseElementPage(page);
        return nullptr;
    }
    pageTable[0] = page;
    list.index = index;
    list.indexCapacity = IndexBlockBytes;
    list.pageTable = pageTable;
    list.pagesInUse = 1;
    list.writePosition = page;
    context.SetElementListReady(true);
    return &list;
}

int DestroyElementList(ElementList& list) {
    ElementListContext& context = ActiveElementListContext();
    if (!context.ElementListReady()) {
        return ListFailed;
    }
    // Comes before the pages are released, since the block ids are read from them.
    FreeBitmapBlocks(list, 0);
    context.SetElementListReady(false);
    // Goes through all slots and not just pagesInUse, since a page can be left behind the header's
    // count.
    for (uint32_t slot = 0; slot < ElementPageSlots; ++slot) {
        ReleaseElementPage(list.pageTable[slot]);
    }
    std::free(list.pageTable);
    std::free(list.index);
    // The header would otherwise point at freed memory.
    list.Clear();
    return ListDone;
}

int AppendElement(ElementList& list, ElementRecord& record) {
    ElementListContext& context = ActiveElementListContext();
    if (!context.ElementListReady()) {
        return ListFailed;
    }
    // A refused record is reported as ListDone, here and after a failed normalisation. Callers
    // that need to know whether it was added compare the record count.
    if (record.layer == 0 && !context.MainLayerShown()) {
        return ListDone;
    }
    if (!context.KeepCutOrderOnAppend()) {
        record.cutOrder = -1;
        record.cutSequence = 0;
    }
    // Normalisation works on a copy, so the caller's record keeps its values apart from the cut
    // fields reset above.
    ElementRecord working = record;
    if (!NormaliseElementRecord(working, RecordCheck::Append)) {
        return ListDone;
    }
    uint32_t length = StoredLengthOf(working);
    // A record does not cross pages: if it does not fit, the rest of the page stays unused. A fill
    // of exactly 65536 is never used as an offset, as the next record opens a new page first.
    if (static_cast<uint32_t>(list.pageFill) + length > ElementPageBytes && !BeginPage(list)) {
        return ListFailed;
    }
    uint8_t* p = list.writePosition;
    WriteStoredHead(working, p);
    if (working.type == ElementType::Text) {
        WriteStoredText(working.text.string, p + StoredTextHeadBytes, length - StoredTextHeadBytes);
    }
    // The capacity is in bytes, the entries are counted. If growing fails, the bytes already
    // written lie behind the fill and belong to no record, because the counts and the position
    // move on only after this.
    if (list.indexCapacity < (static_cast<uint32_t>(list.indexEntries) + 1) * IndexEntryBytes &&
        !GrowIndex(list)) {
        return ListFailed;
    }
    list.index[list.indexEntries] =
        ((list.pagesInUse - 1) << PageOffsetBits) | static_cast<uint32_t>(list.pageFill);
    ++list.recordCount;
    ++list.indexEntries;
    list.pageFill += static_cast<int32_t>(length);
    list.writePosition += length;
    MarkDocumentModified();
    return ListDone;
}

int ReplaceElement(ElementList& list, int32_t number, const ElementRecord& record) {
    if (RewriteElement(list, number, record) != ListDone) {
        return ListFailed;
    }
    MarkDocumentModified();
    return ListDone;
}

// Leaves the document's modified flag alone, which is the difference from ReplaceElement.
int RewriteElement(ElementList& list, int32_t number, const ElementRecord& record) {
    if (!ActiveElementListContext().ElementListReady() || !InRange(list, number)) {
        return ListFailed;
    }
    ElementRecord working = record;
    if (!NormaliseElementRecord(working, RecordCheck::Replace)) {
        return ListFailed;
    }
    StoredElementRecord stored = CElementIterator(list).GetRecord(number);
    // The head length depends on the type, so a record of another type could run over the one that
    // follows it in the page.
    if (stored.Type() != working.type) {
        return ListFailed;
    }
    uint8_t* p = const_cast<uint8_t*>(stored.Bytes());
    if (working.type == ElementType::Text) {
        size_t storedBytes = stored.Text().size();
        // The room is measured by the string stored now, not by the one first appended. A text
        // shortened from 10 to 4 bytes can afterwards take 4 at most.
        if (working.text.string.size() > storedBytes) {
            return ListFailed;
        }
        WriteStoredText(working.text.string, p + StoredTextHeadBytes,
                        PaddedTextLength(storedBytes));
    }
    WriteStoredHead(working, p);
    return ListDone;
}

int ReadElement(const ElementList& list, int32_t number, ElementRecord& record) {
    if (!ActiveElementListContext().ElementListReady() || !InRange(list, number)) {
        return ListFailed;
    }
    CElementIterator(list).GetRecord(number).ReadRecord(record);
    return ListDone;
}

namespace {

// The bytes a rewrite of the stored record can reach: its head and, for a text, the string's
// place as the stored string fills it.
uint32_t StoredSpanOf(const StoredElementRecord& stored) {
    uint32_t length = StoredHeadLength(stored.Type());
    if (stored.Type() == ElementType::Text) {
        length += PaddedTextLength(stored.Text().size());
    }
    return length;
}

} // namespace

bool CopyStoredRecord(const ElementList& list, int32_t number, std::vector<uint8_t>& out) {
    out.clear();
    if (!ActiveElementListContext().ElementListReady() || !InRange(list, number)) {
        return false;
    }
    const StoredElementRecord stored = CElementIterator(list).GetRecord(number);
    out.assign(stored.Bytes(), stored.Bytes() + StoredSpanOf(stored));
    return true;
}

int RestoreStoredRecord(ElementList& list, int32_t number, std::span<const uint8_t> bytes) {
    if (!ActiveElementListContext().ElementListReady() || !InRange(list, number)) {
        return ListFailed;
    }
    const StoredElementRecord stored = CElementIterator(list).GetRecord(number);
    // A text's string may have been shortened meanwhile: its place is still the one copied.
    const uint32_t head = StoredHeadLength(stored.Type());
    // A text of 6 bytes has an area of 8. Shortened to 2 it spans 4, yet the earlier copy with 8
    // must still be accepted, so for texts the head is just a lower bound.
    const bool fits =
        stored.Type() == ElementType::Text ? bytes.size() >= head : bytes.size() == head;
    if (!fits || static_cast<ElementType>(bytes[2]) != stored.Type()) {
        return ListFailed;
    }
    // The bytes go in as they are, including state, code and cache, so they must come from
    // CopyStoredRecord for this same record.
    std::memcpy(const_cast<uint8_t*>(stored.Bytes()), bytes.data(), bytes.size());
    return ListDone;
}

void FreeBitmapElementsFrom(ElementList& list, int32_t first) {
    // A first number beyond the count would bring index entries that were never written into
    // the list.
    if (!ActiveElementListContext().ElementListReady() || first < 0 || first > list.recordCount) {
        return;
    }
    // The blocks are freed before the count drops, as the loop runs up to the old count. The page
    // fill is not moved back, so later records are written behind the dropped ones.
    FreeBitmapBlocks(list, first);
    list.recordCount = first;
    list.indexEntries = first;
}

void MarkDocumentModified(ModifiableDocument* document) {
    ElementListContext& context = ActiveElementListContext();
    if (document == nullptr) {
        document = context.ActiveDocument();
    }
    // This runs on each append, and a document that is already modified leaves here, so the save
    // command is enabled just on the change from unmodified to modified.
    if (document == nullptr || document->IsModified()) {
        return;
    }
    document->SetModified();
    context.SetCommandButtonsEnabled(SaveCommandId, SaveCommandId, true);
}

CElementIterator::CElementIterator(const ElementList& list)
    : m_list(&list), m_index(list.index), m_pageTable(list.pageTable) {}

// The iterator holds its own copies of the index and page table pointers. An append can move the
// index through GrowIndex, after which this has to be called before the next GetRecord.
void CElementIterator::Refresh() {
    m_index = m_list->index;
    m_pageTable = m_list->pageTable;
}

StoredElementRecord CElementIterator::GetRecord(int32_t n) const {
    // The number is not checked, so callers keep it from 0 to below recordCount.
    return StoredElementRecord(RecordAt(m_pageTable, m_index[n]));
}

} // namespace model
