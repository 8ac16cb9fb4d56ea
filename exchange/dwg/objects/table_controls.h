#pragma once
// The ten control objects that own the symbol tables of a drawing. Each keeps its records'
// handles in table order (what DWG and DXF files store); the database also appends every record
// added after its control to the control's table records.

#include "exchange/dwg/database/dwg_object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dwg {

class CDwgControlObject : public CDwgObject {
public:
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // Parser A: 102 reactor blocks are passed over (parser B, of the layer control, reads them).
    int ReadDxf(CDxfStream& stream) override;
    // The TABLE head of the table (the view-entity headers have none in DXF).
    int WriteDxf(CDxfStream& stream) override;
    // The first entry, among those the entry count covers, equal to the handle.
    const CDwgHandle* FindChild(const CDwgHandle& handle) const override;
    const CDwgHandleList* GetHandleList() const override { return &entries; }

    // A record appends itself while it is parsed from DXF: its handle with code 2, and the
    // count follows the list.
    void AddEntry(const CDwgHandle& handle);

    int32_t entryCount = 0;
    CDwgHandle nullOwnerRef{HandleCodeSoftPointer};
    CDwgHandleList entries;

protected:
    explicit CDwgControlObject(int16_t type);
    // The handles a class keeps after its entries, in file order.
    virtual std::vector<CDwgHandle*> TrailingRefs() { return {}; }
    bool m_readsReactorsFromDxf = false;
    // R2000 records of the class carry a byte after the entry count.
    bool m_byteAfterCount = false;

private:
    // The record's own fields and handles, read or written.
    template <typename V> bool VisitFields(V& v);
    template <typename V> bool VisitHandles(V& v);
};

class CDwgBlockControl : public CDwgControlObject {
public:
    CDwgBlockControl();
    // The block control has no entry search.
    const CDwgHandle* FindChild(const CDwgHandle& handle) const override;
    CDwgHandle GetSpaceBlockHandle(bool paperSpace) const override;

    CDwgHandle modelSpaceRef{HandleCodeHardOwner};
    CDwgHandle paperSpaceRef{HandleCodeHardOwner};

protected:
    std::vector<CDwgHandle*> TrailingRefs() override { return {&modelSpaceRef, &paperSpaceRef}; }
};

class CDwgLayerControl : public CDwgControlObject {
public:
    CDwgLayerControl();
};

class CDwgTextStyleControl : public CDwgControlObject {
public:
    CDwgTextStyleControl();
};

class CDwgLinetypeControl : public CDwgControlObject {
public:
    static constexpr int32_t ByLayerIndex = 32767;
    static constexpr int32_t ByBlockIndex = 32766;

    CDwgLinetypeControl();
    // The entries, then the BYBLOCK and BYLAYER linetypes.
    const CDwgHandle* FindChild(const CDwgHandle& handle) const override;
    // "ByLayer" for 32767 and for an index that names no record, "ByBlock" for 32766, else the
    // name of the LTYPE record of entry index.
    std::string GetLinetypeName(int32_t index) const;
    // The reverse: 32767 for "BYLAYER", 32766 for "BYBLOCK" (any letter case), else the place of
    // the first entry whose LTYPE record's name equals the name upper-cased; 32767 when none does.
    int32_t GetLinetypeIndex(std::string_view name) const;
    // The LTYPE record of a linetype index: the ByLayer or ByBlock linetype, or entry index;
    // null when there is none (convert/multiline_conversions.cpp).
    const CDwgObject* GetLinetypeByIndex(int32_t index) const;

    CDwgHandle byBlockRef{HandleCodeHardOwner};
    CDwgHandle byLayerRef{HandleCodeHardOwner};

protected:
    std::vector<CDwgHandle*> TrailingRefs() override { return {&byBlockRef, &byLayerRef}; }
};

class CDwgViewControl : public CDwgControlObject {
public:
    CDwgViewControl();
};

class CDwgUcsControl : public CDwgControlObject {
public:
    CDwgUcsControl();
};

class CDwgVPortControl : public CDwgControlObject {
public:
    CDwgVPortControl();
};

class CDwgAppIdControl : public CDwgControlObject {
public:
    CDwgAppIdControl();
};

class CDwgDimStyleControl : public CDwgControlObject {
public:
    CDwgDimStyleControl();
};

// The viewport-entity headers, which DXF does not list in a table.
class CDwgVpEntHdrControl : public CDwgControlObject {
public:
    // A viewport number from a file cannot make the record array larger than this.
    static constexpr int MaxRecordIndex = 32767;

    CDwgVpEntHdrControl();
    int ReadDxf(CDxfStream& stream) override;
    // Stores the record at the index, growing the array with empty slots; false (nothing
    // stored) for an index below 0 or above MaxRecordIndex.
    bool SetRecord(int index, CDwgObject* record);
    // Chains the records by their next-record handles, leaving out those whose 1-flag is clear.
    void LinkRecords();
    const std::vector<CDwgObject*>& GetRecords() const { return m_records; }
    // Group 68 of the viewport of a header record: 0 when the record is off or not in the
    // chain of records that are on and have a predecessor, else its place in that chain from 1.
    int GetViewportStatus(const CDwgObject& record) const;

private:
    // Indexed by viewport number; the database owns the records.
    std::vector<CDwgObject*> m_records;
};

} // namespace dwg
