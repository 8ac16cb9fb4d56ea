#pragma once
// The seven DIMENSION kinds and the base they share with LEADER and TOLERANCE. A dimension holds
// data only: its picture is the anonymous block that its block handle names. Angles are held in
// radians.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dwg {

class CDxfGroup;
class DxfRecordWriter;
struct PlacedBlockElements;

// The DIMSTYLE reference of dimensions, leaders and tolerances.
class CDwgDimensionBase : public CDwgObject {
public:
    CDwgHandle dimStyleHandle{HandleCodeHardPointer};

protected:
    // Group 3: the handle of the DIMSTYLE of that name; a name that names none leaves it.
    void TakeDimStyleName(const std::string& name);
    // Group 3 written: the DIMSTYLE's name by the table-name rule, left out when the record is
    // missing, and with skipStandard also for the style STANDARD.
    void WriteDxfStyleName(DxfRecordWriter& w, bool skipStandard) const;
};

// Bits of flags.
constexpr int16_t DimensionTextAtDefaultPlace = 0x1;
constexpr int16_t DimensionBlockOwnedAlone = 0x2;

// The fields every DIMENSION kind has, and the reading that they share; each kind adds its own
// fields.
class CDwgDimension : public CDwgDimensionBase {
public:
    // The entities of the dimension's block as they stand, one element per call, ended by a call
    // that gives none (convert/dimension_conversions.cpp).
    int ConvertToDrawing(CDwgConvertContext& context) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    // The common fields, the kind's own fields, then the DIMSTYLE and block handles.
    int WriteDwg(CDwgBitWriter& writer) override;
    // One DIMENSION entity: the common AcDbDimension groups with the kind's group 10 and type
    // number, then the kind's subclass and points.
    int WriteDxf(CDxfStream& stream) override;

    DwgPoint3 extrusion = DefaultExtrusion;
    double textMidpointX = 0.0;
    double textMidpointY = 0.0;
    // The z of the text midpoint and of the clone insertion point.
    double elevation = 0.0;
    int16_t flags = DimensionTextAtDefaultPlace;
    std::string userText;
    double textRotation = 0.0;
    double horizontalDirection = 0.0;
    DwgPoint3 insertionScale = {1.0, 1.0, 1.0};
    double insertionRotation = 0.0;
    // R2000 records only; older ones keep these defaults.
    int16_t attachmentPoint = 5;
    int16_t lineSpacingStyle = 1;
    double lineSpacingFactor = 1.0;
    double actualMeasurement = -1.0;
    double cloneInsertionX = 0.0;
    double cloneInsertionY = 0.0;
    // The BLOCK_HEADER of the anonymous block that draws the dimension.
    CDwgHandle blockHandle{HandleCodeHardPointer};
    // The elements of a conversion under way, made on its first call.
    std::shared_ptr<PlacedBlockElements> placedElements;

protected:
    explicit CDwgDimension(int16_t type);
    // The kind's own fields of the DWG record; false at the first failed read.
    virtual bool ReadDwgOwnFields(CDwgBitReader& reader) = 0;
    // The same fields written in the same order; 0 or -1.
    virtual int WriteDwgOwnFields(CDwgBitWriter& writer) const = 0;
    // Whether the group is one of the kind's own (it is then taken).
    virtual bool TakeOwnGroup(const CDxfGroup& group) = 0;
    // The kind's part of the DXF record: the type number of group 70 (with the x-ordinate bit),
    // the point of group 10, and the subclass marker with the kind's own groups.
    virtual int32_t DxfKindBits() const = 0;
    virtual const DwgPoint3& DxfDefinitionPoint() const = 0;
    virtual void WriteDxfOwnGroups(DxfRecordWriter& w) const = 0;

private:
    bool ReadDwgCommonFields(CDwgBitReader& reader);
    int WriteDwgCommonFields(CDwgBitWriter& writer) const;
    bool TakeCommonGroup(const CDxfGroup& group);
    void TakeBlockName(const std::string& name);
    void TakeFlagGroup(int32_t value);
};

class CDwgDimOrdinate : public CDwgDimension {
public:
    CDwgDimOrdinate();

    DwgPoint3 definitionPoint;
    DwgPoint3 featureLocation;
    DwgPoint3 leaderEndPoint;
    // 1 for an x-ordinate; from DXF, bit 0x40 of group 70.
    int16_t ordinateFlags = 0;

protected:
    bool ReadDwgOwnFields(CDwgBitReader& reader) override;
    int WriteDwgOwnFields(CDwgBitWriter& writer) const override;
    bool TakeOwnGroup(const CDxfGroup& group) override;
    int32_t DxfKindBits() const override;
    const DwgPoint3& DxfDefinitionPoint() const override;
    void WriteDxfOwnGroups(DxfRecordWriter& w) const override;
};

// What the linear and aligned kinds share.
class CDwgDimExtensionLines : public CDwgDimension {
public:
    DwgPoint3 firstExtensionOrigin;
    DwgPoint3 secondExtensionOrigin;
    DwgPoint3 dimensionLinePoint;
    double extensionLineRotation = 0.0;

protected:
    using CDwgDimension::CDwgDimension;
    bool ReadDwgOwnFields(CDwgBitReader& reader) override;
    int WriteDwgOwnFields(CDwgBitWriter& writer) const override;
    bool TakeOwnGroup(const CDxfGroup& group) override;
    int32_t DxfKindBits() const override;
    const DwgPoint3& DxfDefinitionPoint() const override;
    void WriteDxfOwnGroups(DxfRecordWriter& w) const override;
};

class CDwgDimLinear : public CDwgDimExtensionLines {
public:
    CDwgDimLinear();

    double dimensionRotation = 0.0;

protected:
    bool ReadDwgOwnFields(CDwgBitReader& reader) override;
    int WriteDwgOwnFields(CDwgBitWriter& writer) const override;
    bool TakeOwnGroup(const CDxfGroup& group) override;
    int32_t DxfKindBits() const override;
    void WriteDxfOwnGroups(DxfRecordWriter& w) const override;
};

class CDwgDimAligned : public CDwgDimExtensionLines {
public:
    CDwgDimAligned();
};

class CDwgDimAng3Pt : public CDwgDimension {
public:
    CDwgDimAng3Pt();

    DwgPoint3 arcPoint;
    DwgPoint3 firstExtensionPoint;
    DwgPoint3 secondExtensionPoint;
    DwgPoint3 vertex;

protected:
    bool ReadDwgOwnFields(CDwgBitReader& reader) override;
    int WriteDwgOwnFields(CDwgBitWriter& writer) const override;
    bool TakeOwnGroup(const CDxfGroup& group) override;
    int32_t DxfKindBits() const override;
    const DwgPoint3& DxfDefinitionPoint() const override;
    void WriteDxfOwnGroups(DxfRecordWriter& w) const override;
};

class CDwgDimAng2Ln : public CDwgDimension {
public:
    CDwgDimAng2Ln();

    double arcPointX = 0.0;
    double arcPointY = 0.0;
    DwgPoint3 firstLineStart;
    DwgPoint3 firstLineEnd;
    DwgPoint3 secondLineStart;
    DwgPoint3 secondLineEnd;

protected:
    bool ReadDwgOwnFields(CDwgBitReader& reader) override;
    int WriteDwgOwnFields(CDwgBitWriter& writer) const override;
    bool TakeOwnGroup(const CDxfGroup& group) override;
    int32_t DxfKindBits() const override;
    const DwgPoint3& DxfDefinitionPoint() const override;
    void WriteDxfOwnGroups(DxfRecordWriter& w) const override;
};

// RADIUS and DIAMETER: one layout, the DXF groups of the two points swapped.
class CDwgDimRadial : public CDwgDimension {
public:
    DwgPoint3 firstPoint;
    DwgPoint3 secondPoint;
    double leaderLength = 0.0;

protected:
    CDwgDimRadial(int16_t type, int firstPointCode, int secondPointCode);
    bool ReadDwgOwnFields(CDwgBitReader& reader) override;
    int WriteDwgOwnFields(CDwgBitWriter& writer) const override;
    bool TakeOwnGroup(const CDxfGroup& group) override;
    int32_t DxfKindBits() const override;
    const DwgPoint3& DxfDefinitionPoint() const override;
    void WriteDxfOwnGroups(DxfRecordWriter& w) const override;

private:
    int m_firstPointCode;
    int m_secondPointCode;
};

// The first point is the definition point (10), the second the chord point (15).
class CDwgDimRadius : public CDwgDimRadial {
public:
    CDwgDimRadius();
};

// The first point is the chord point (15), the second the definition point (10).
class CDwgDimDiameter : public CDwgDimRadial {
public:
    CDwgDimDiameter();
};

} // namespace dwg
