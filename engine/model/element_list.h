#pragma once
// The element list: the append-only log of a drawing's element records in 64 KB pages, reached
// through an index by element number. Records are written once and never move; editing appends
// new records and rewrites stored ones in place, so an element keeps its number and its place
// for the life of the document.
//
// The header is a plain record that the document-context swap copies in and out; copies made
// with CopyFrom share the pages and the index of the list they were copied from and own nothing.
// Only CreateElementList and DestroyElementList allocate and free.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/model/element_record.h"

namespace model {

class ModifiableDocument;

constexpr uint32_t ElementPageBytes = 65536;
constexpr uint32_t ElementPageSlots = 65536;
constexpr uint32_t IndexEntryBytes = 4;
// The index starts at this size and grows by it.
constexpr uint32_t IndexBlockBytes = 65536;

// Stored lengths in a page: the record image, the visibility code and the display cache; a
// text's string with its NUL follows its 110-byte head, padded to an even length.
constexpr uint32_t StoredLineBytes = 92; // also auxiliary elements and unknown types
constexpr uint32_t StoredArcBytes = 130;
constexpr uint32_t StoredTextHeadBytes = 110;
constexpr uint32_t StoredBitmapBytes = 68;

// Display cache of a stored line or bitmap, in 16-bit logical units.
struct LineDisplayCache {
    int16_t x1 = 0;
    int16_t y1 = 0;
    int16_t x2 = 0;
    int16_t y2 = 0;
};

// Display cache of a stored arc: centre and radii in logical units, angles times 100.
struct ArcDisplayCache {
    int16_t cx = 0;
    int16_t cy = 0;
    int16_t ra = 0; // in x units
    int16_t rb = 0; // in y units
    int32_t start = 0;
    int32_t sweep = 0;
    int32_t rotation = 0;
};

// Display cache of a stored text: the reference point in logical units, sizes in quarter
// logical units, angles times 100.
struct TextDisplayCache {
    int16_t x = 0;
    int16_t y = 0;
    int32_t width = 0;    // width x sx x 4
    int32_t height = 0;   // height x sy x 4
    int32_t spacingX = 0; // spacing x sx x 4
    int32_t spacingY = 0; // spacing x sy x 4
    int32_t direction = 0;
    int32_t slant = 0;
};

// A record as it lies in a page, reached in place. The caches of lines, arcs and texts have a
// meaning only when the visibility code is 0; bitmaps always carry code 1 and a cache.
class StoredElementRecord {
public:
    explicit StoredElementRecord(uint8_t* bytes) : m_bytes(bytes) {}

    uint16_t State() const;
    void SetState(uint16_t state);
    ElementType Type() const;
    uint8_t LineType() const;
    uint8_t Pen() const;
    uint16_t Layer() const;
    int32_t CutOrder() const;
    int16_t VisibilityCode() const;

    // The record of its type; a text's string too (its id is left as the caller had it).
    void ReadRecord(ElementRecord& record) const;
    std::string_view Text() const;
    LineDisplayCache LineCache() const; // lines, auxiliary elements and bitmaps
    ArcDisplayCache ArcCache() const;
    TextDisplayCache TextCache() const;

    const uint8_t* Bytes() const { return m_bytes; }

private:
    uint8_t* m_bytes;
};

// The list header. Index entries locate records as (page slot << 16) | offset in the page.
struct ElementList {
    int32_t recordCount = 0;
    int32_t indexEntries = 0; // always equal to recordCount
    int32_t pageFill = 0;     // bytes used in the current page
    uint8_t* writePosition = nullptr;
    uint32_t* index = nullptr;
    uint32_t indexCapacity = 0; // bytes
    uint8_t** pageTable = nullptr;
    uint32_t pagesInUse = 0; // the current page is the last one begun
    uint32_t reserved[2] = {0, 0};

    // All fields 0; no memory is touched.
    void Clear();
    // Copies the header of source so that it shares source's pages; fields that would make this
    // header smaller than it is are kept (see the rules in the implementation).
    void CopyFrom(const ElementList& source);
};

// Results of the list operations.
constexpr int ListDone = 0;
constexpr int ListFailed = 1;

// Allocates the index, the page table and the first page; null when a list is already ready or
// memory runs out (nothing stays allocated then).
ElementList* CreateElementList(ElementList& list);
// Frees the bitmap blocks, the pages, the page table and the index; ListFailed when no list is
// ready.
int DestroyElementList(ElementList& list);

// Validates, normalises and stores a copy of record. A refused record (invalid, or on the main
// layer while it is hidden) also gives ListDone; compare the record count to tell. ListFailed
// when no list is ready or memory runs out. Unless keep-cut-order is on, the caller's record
// gets cut order -1 and cut sequence 0.
int AppendElement(ElementList& list, ElementRecord& record);
// Rewrites stored record n in place with a normalised copy of record; the type must match and
// a text's string must fit into the stored one's place.
int ReplaceElement(ElementList& list, int32_t number, const ElementRecord& record);
// The same without marking the document modified, for a temporary rewrite that is put back
// (RestoreStoredRecord) before anything else sees the list.
int RewriteElement(ElementList& list, int32_t number, const ElementRecord& record);
// Reads stored record n (with a text's string).
int ReadElement(const ElementList& list, int32_t number, ElementRecord& record);
// The bytes of stored record n as they lie in its page (record, cache and a text's string), for
// putting the record back exactly after a temporary rewrite; false (and out empty) when there is
// no such record. out keeps its capacity, so a reused buffer allocates once.
bool CopyStoredRecord(const ElementList& list, int32_t number, std::vector<uint8_t>& out);
// Writes back bytes that CopyStoredRecord took of the same record; ListFailed, and nothing
// written, when the record is missing or the bytes are not a record of its type and length.
int RestoreStoredRecord(ElementList& list, int32_t number, std::span<const uint8_t> bytes);

// Frees the blocks of bitmap records from element number first on and cuts the list back to
// first elements; the page space behind stays used.
void FreeBitmapElementsFrom(ElementList& list, int32_t first);

// Sets the modified flag of the document (the active one when null) and enables the Save
// command, unless it is modified already.
void MarkDocumentModified(ModifiableDocument* document = nullptr);

// One walk over a list, reading records in place by element number.
class CElementIterator {
public:
    explicit CElementIterator(const ElementList& list);

    // Re-reads the index and page table, after appends may have moved the index.
    void Refresh();
    // Record n; n must be below the list's record count.
    StoredElementRecord GetRecord(int32_t n) const;

private:
    const ElementList* m_list;
    const uint32_t* m_index;
    uint8_t* const* m_pageTable;
};

} // namespace model
