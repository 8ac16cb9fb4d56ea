#pragma once
// The block record (DWG BLOCK_HEADER, DXF BLOCK_RECORD): a block's name tied to its BLOCK and
// ENDBLK entities, its entities, its preview, its external reference and its layout.

#include "exchange/dwg/database/dwg_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dwg {

class CDwgDictionary;
class CDxfGroup;

class CDwgBlockHeader : public CDwgObject {
public:
    CDwgBlockHeader();
    // Lets go of the external reference's database.
    ~CDwgBlockHeader() override;

    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    // A further paper space has none in R13 and R14 files, which hold one.
    bool HasDxfRecord(int version) const override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // The post-load hook: CreateLayouts.
    int PostLoad() override { return CreateLayouts(); }
    // The block control that lists this record (by its spaces or its entries).
    CDwgObject* FindOwner() override;
    // The BLOCK entity (entry 0) or the ENDBLK entity (the first hard owner after it).
    const CDwgHandle* FindChild(const CDwgHandle& handle) const override;
    std::string GetRecordName() const override { return name; }
    std::string GetDxfRecordName() const override { return dxfName; }
    const CDwgHandleList* GetHandleList() const override { return &handles; }

    // The BLOCK entity of the record, or null.
    CDwgObject* GetBlockEntity() const;
    // The name the BLOCK entity answers with; without one, the name the record was read under.
    std::string GetBlockName() const;

    // For every "ACAD_LAYOUTSELFREF" entry of the extension dictionary, a LAYOUT of this block
    // entered in the ACAD_LAYOUT dictionary; the entries and their objects are then dropped, and
    // the extension dictionary with them once it is empty. 1 when a layout was made, else 0.
    int CreateLayouts();

    // The name a DXF block record is stored under: *Model_Space, *Paper_Space (also for
    // *PAPER_SPACE0 and the like), anonymous names without their digits, others as they are.
    static std::string NormalizeDxfName(const std::string& text);

    std::string name;
    std::string dxfName;
    int16_t flags = 0;
    int16_t xrefIndex = 0;
    int16_t xrefDependent = 0;
    int16_t anonymous = 0;
    int16_t hasAttributes = 0;
    int16_t isXref = 0;
    int16_t isOverlaid = 0;
    int16_t loaded = 0;
    double baseX = 0.0;
    double baseY = 0.0;
    double baseZ = 0.0;
    std::string xrefPath;
    int16_t insertCount = 0;
    std::string description;
    int32_t previewSize = 0;
    std::vector<uint8_t> previewBytes;
    CDwgHandle blockControlRef{HandleCodeSoftPointer};
    CDwgHandle nullRef{HandleCodeHardPointer};
    // BLOCK entity (code 3), for a block that is no external reference its first and last
    // entity (code 4), ENDBLK entity (code 3).
    CDwgHandleList handles;
    CDwgHandleList insertHandles;
    CDwgHandle layoutRef{HandleCodeHardPointer};
    // The DWG insert-count run with its closing 0.
    std::vector<uint8_t> insertCountBytes;
    // The loaded external reference, set by the conversion.
    std::unique_ptr<CDwgDatabase> nestedDatabase;
    CDwgConvertContext convertContext;
    int32_t xrefTried = 0;

private:
    // The groups only the reader takes; whether the group was one.
    bool TakeDxfGroup(const CDxfGroup& group);
    void AddInsertHandle(const CDwgHandle& handle);
    void LinkToBlockControl();
    void AddCreatedLayout(CDwgDatabase& database, CDwgDictionary& layouts, int16_t& nextPaperTab);
};

} // namespace dwg
