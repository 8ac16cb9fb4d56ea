#pragma once
// The class section of a drawing: object types that the DWG format does not number itself
// (dictionaries with default, layouts, lightweight polylines, hatches, images, ...) get a class
// number from 500 up, which the objects of the class carry as their type.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dwg {

// The first record type that a class record numbers.
constexpr int DwgFirstClassType = 500;

// Item class ids.
constexpr uint16_t DwgEntityClassId = 0x1F2;
constexpr uint16_t DwgObjectClassId = 0x1F3;

struct CDwgClassRecord {
    uint16_t classNumber = 0;
    uint16_t classVersion = 0; // proxy flags in R2000 files
    std::string appName;
    std::string className; // e.g. "AcDbDictionaryWithDefault"
    std::string dxfName;   // e.g. "ACDBDICTIONARYWDFLT"
    uint16_t wasZombie = 0;
    uint16_t itemClassId = 0;
};

class CDwgClassList {
public:
    // Appends a record (16-bit values from the low halves of the arguments) in file order and
    // returns its index. Duplicates are kept.
    int AddClass(int classNumber, int classVersion, std::string_view appName,
                 std::string_view className, std::string_view dxfName, int wasZombie,
                 int itemClassId);
    int GetCount() const { return static_cast<int>(m_records.size()); }
    // Null for an index outside the list.
    const CDwgClassRecord* GetAt(int index) const;
    // Fields of record index; "" for an index outside the list.
    std::string GetAppName(int index) const;
    std::string GetClassName(int index) const;
    std::string GetDxfName(int index) const;

    // Index of the first record with that number; -1 when there is none or when a later record
    // has the same DXF name under another number, so that an ambiguous class is never used.
    int IndexOfClassNumber(int classNumber) const;
    // Class number of the last record with exactly that DXF name, or -1.
    int FindClassNumber(std::string_view dxfName) const;
    void Clear() { m_records.clear(); }

private:
    std::vector<CDwgClassRecord> m_records;
};

} // namespace dwg
