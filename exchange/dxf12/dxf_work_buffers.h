#pragma once
// One DXF R12 read, write or header extents read at a time uses one set of work tables: the line
// types, layers and text styles of the TABLES section, and the index of block definitions. The
// tables have fixed capacities; a record past them is refused, never written out of bounds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace exchange {

// A name field of a work table record: at most 79 bytes and a NUL. A longer name is cut at a
// character boundary, and names are compared in that cut form, so a long name still finds the
// record it filled. Comparison is byte for byte and case-sensitive.
class DxfName {
public:
    static constexpr size_t FieldSize = 80;

    // The form in which a name is stored: cut to fit the field without splitting a character.
    static std::string_view Fit(std::string_view name);

    void Assign(std::string_view name);
    std::string_view View() const;
    bool Matches(std::string_view name) const { return View() == Fit(name); }

private:
    std::array<char, FieldSize> m_bytes{};
    uint8_t m_length = 0;
};

struct DxfLineTypeRecord {
    DxfName name;
    int16_t lineType = 0;       // drawing line type 0 to 7
    double patternLength = 0.0; // DXF pattern length times the line-type scale
};

struct DxfLayerRecord {
    DxfName name;
    int16_t color = 0;
    DxfName lineTypeName;
    int32_t layerNumber = 0; // drawing layer, -1 while not yet assigned
};

struct DxfStyleRecord {
    DxfName name;
    int16_t flags = 0; // DXF style flags shifted right by two: 1 = vertical text
    double height = 0.0;
    double width = 0.0; // width factor times height
    double slant = 0.0; // oblique angle, degrees
};

// Where the elements of one block definition lie in the element list.
struct DxfBlockElementRecord {
    DxfName name;
    int32_t firstElement = 0;
    int32_t endElement = 0; // one past the last element
};

// Where a block definition is read again from.
struct DxfBlockRecord {
    DxfName name;
    uint64_t fileOffset = 0;
};

template <class Record, size_t Capacity> class DxfWorkTable {
public:
    static constexpr size_t MaxRecords = Capacity;

    // Takes the memory for all records at once; throws std::bad_alloc when there is none.
    void Allocate() {
        m_records.reserve(Capacity);
        m_allocated = true;
    }
    void Release() {
        std::vector<Record>().swap(m_records);
        m_allocated = false;
    }

    size_t Count() const { return m_records.size(); }
    bool Full() const { return !m_allocated || m_records.size() == Capacity; }
    void Clear() { m_records.clear(); }

    // A new zero-filled record at the end; nullptr when the table is full or not allocated.
    Record* Append() {
        if (Full()) {
            return nullptr;
        }
        return &m_records.emplace_back();
    }

    // Only records below Count() exist; any other index gives nullptr.
    Record* At(size_t index) { return index < m_records.size() ? &m_records[index] : nullptr; }
    const Record* At(size_t index) const {
        return index < m_records.size() ? &m_records[index] : nullptr;
    }

    // The first record whose name matches, or nullptr.
    const Record* Find(std::string_view name) const {
        std::string_view fitted = DxfName::Fit(name);
        for (const Record& record : m_records) {
            if (record.name.View() == fitted) {
                return &record;
            }
        }
        return nullptr;
    }
    Record* Find(std::string_view name) {
        return const_cast<Record*>(std::as_const(*this).Find(name));
    }

private:
    std::vector<Record> m_records;
    bool m_allocated = false;
};

using DxfLineTypeTable = DxfWorkTable<DxfLineTypeRecord, 1700>;
using DxfLayerTable = DxfWorkTable<DxfLayerRecord, 1400>;
using DxfStyleTable = DxfWorkTable<DxfStyleRecord, 1400>;
using DxfBlockElementTable = DxfWorkTable<DxfBlockElementRecord, 100000>;
using DxfBlockTable = DxfWorkTable<DxfBlockRecord, 100000>;

struct DxfWorkBuffers {
    DxfLineTypeTable lineTypes;
    DxfLayerTable layers;
    DxfStyleTable styles;
    DxfBlockElementTable blockElements;
    DxfBlockTable blocks;
};

// Takes the memory of all five tables, emptied; false (with nothing kept) when any allocation
// fails. Readers and writers give up with their failure result then.
bool AllocDxfWorkBuffers(DxfWorkBuffers& buffers);
// Gives the memory back.
void FreeDxfWorkBuffers(DxfWorkBuffers& buffers);

} // namespace exchange
