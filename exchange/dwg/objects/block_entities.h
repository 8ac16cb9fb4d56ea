#pragma once
// The entities of the block structure and the block references: BLOCK and ENDBLK, which open
// and close a block's entities, SEQEND, which closes the attributes of a reference and the
// vertices of a polyline, and INSERT and MINSERT, which place a block. The reference parsers of
// DXF also read the ATTRIB entities and the SEQEND that follow a reference with attributes.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dwg {

class CDwgBlockHeader;
class CDxfGroup;
struct PlacedBlockElements;

class CDwgBlock : public CDwgObject {
public:
    CDwgBlock();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // Fills the block record too; -1 when neither the name nor the owner finds it.
    int ReadDxf(CDxfStream& stream) override;
    // The BLOCK, the entities of its block and the ENDBLK.
    int WriteDxf(CDxfStream& stream) override;
    // A further paper space has none in R13 and R14 files, which hold one.
    bool HasDxfRecord(int version) const override;
    // The block record whose handle list starts with this BLOCK, or null.
    CDwgObject* FindOwner() override;
    // The block's name, which the block record's GetBlockName asks for.
    std::string GetRecordName() const override { return name; }

    std::string name;

private:
    void TakeRecordGroup(CDwgBlockHeader& record, const CDxfGroup& group) const;
};

class CDwgEndBlk : public CDwgObject {
public:
    CDwgEndBlk();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // A missing record or a failing first group is no error here (0).
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
};

class CDwgSeqEnd : public CDwgObject {
public:
    CDwgSeqEnd();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    // The reference or polyline whose handle list ends with this SEQEND (code 3), of the objects
    // its owner reference and its child list name; else the owner it was given, or null.
    CDwgObject* FindOwner() override;
};

// Scale flags of an R2000 reference: which scale values its record holds.
constexpr int16_t ScaleFlagsAll = 0;     // x, then y and z as differences to x
constexpr int16_t ScaleFlagsUnitX = 1;   // x is 1, y and z as differences to 1
constexpr int16_t ScaleFlagsUniform = 2; // x alone, for all three
constexpr int16_t ScaleFlagsUnit = 3;    // none: 1, 1, 1

// The flags that hold the scales in the fewest fields.
int16_t ScaleFlagsOf(const DwgPoint3& scale);

// What INSERT and MINSERT share.
class CDwgBlockReference : public CDwgObject {
public:
    // The groups, then the ATTRIBs and the SEQEND that follow.
    int ReadDxf(CDxfStream& stream) override;
    // The INSERT (a MINSERT with the array's groups), then its attributes and their SEQEND.
    int WriteDxf(CDxfStream& stream) override;
    // The block's entities placed by the reference (a MINSERT once per row and column), then the
    // reference's attributes, one element per call (convert/block_conversions.cpp).
    int ConvertToDrawing(CDwgConvertContext& context) override;

    DwgPoint3 insertionPoint;
    DwgPoint3 scale = {1.0, 1.0, 1.0};
    int16_t scaleFlags = ScaleFlagsAll;
    double rotation = 0.0;
    DwgPoint3 extrusion = DefaultExtrusion;
    int16_t hasAttributes = 0;
    CDwgHandle blockHeaderHandle{HandleCodeHardPointer};
    // First ATTRIB, last ATTRIB (code 4), SEQEND (code 3).
    CDwgHandleList attributeHandles;
    // The array of a MINSERT, and of a DXF INSERT with its groups 70, 71, 44 and 45 (DXF writes
    // an array as an INSERT); one copy for any other INSERT.
    int16_t columnCount = 1;
    int16_t rowCount = 1;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
    // The elements of a conversion under way, made on its first call.
    std::shared_ptr<PlacedBlockElements> placedElements;

private:
    void TakeBlockName(const CDxfStream& stream, const std::string& name);
    int ReadDxfAttributes(CDxfStream& stream, int result);
};

class CDwgInsert : public CDwgBlockReference {
public:
    CDwgInsert();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;

    // Working values of the conversion into the drawing.
    int32_t conversionState = 0;
    int32_t conversionCount = 0;
    // A further reference that no reader sets.
    CDwgHandle furtherHandle;
};

class CDwgMInsert : public CDwgBlockReference {
public:
    CDwgMInsert();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
};

// A second or further paper space ("*Paper_Space0", ...), which R13 and R14 DXF cannot hold.
bool IsFurtherPaperSpace(const std::string& blockName, int version);

// The entity mode a BLOCK or ENDBLK takes from its block's name: model space, paper space or
// given by the owner.
int16_t EntityModeOfBlockName(const std::string& name);

} // namespace dwg
