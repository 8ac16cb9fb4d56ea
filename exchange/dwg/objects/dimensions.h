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

    // Group 3 written: the DIMSTYLE's name by the table-name rule, left out when the record is
    // missing, and with skipStandard also for the style STANDARD.
    void WriteDxfStyleName(DxfRecordWriter& w, bool skipStandard) const;

protected:
    // Group 3: the handle of the DIMSTYLE of that name; a name that names none leaves it.
    void TakeDimStyleName(const std::string& name);
};

// Bits of flags.
constexpr int16_t DimensionTextAtDefaultPlace = 0x1;
constexpr int16_t DimensionBlockOwnedAlone = 0x2;

// The fields every DIMENSION kind has; each kind adds its own fields and reads and writes the
// record of both by one description and one group table.
class CDwgDimension : public CDwgDimensionBase {
public:
    // The entities of the dimension's block as they stand, one element per call, ended by a call
    // that gives none (convert/dimension_conversions.cpp).
    int ConvertToDrawing(CDwgConvertContext& context) override;
    // The DXF groups that no table row takes: the block by its name (2), the DIMSTYLE by its
    // name (3) and the flags of group 70; false for any other group.
    bool TakeDimensionGroup(const CDxfGroup& group);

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
};

class CDwgDimOrdinate : public CDwgDimension {
public:
    CDwgDimOrdinate();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;

    DwgPoint3 definitionPoint;
    DwgPoint3 featureLocation;
    DwgPoint3 leaderEndPoint;
    // 1 for an x-ordinate; from DXF, bit 0x40 of group 70.
    int16_t ordinateFlags = 0;
};

// What the linear and aligned kinds share.
class CDwgDimExtensionLines : public CDwgDimension {
public:
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;

    DwgPoint3 firstExtensionOrigin;
    DwgPoint3 secondExtensionOrigin;
    DwgPoint3 dimensionLinePoint;
    double extensionLineRotation = 0.0;

protected:
    using CDwgDimension::CDwgDimension;
};

class CDwgDimLinear : public CDwgDimExtensionLines {
public:
    CDwgDimLinear();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;

    double dimensionRotation = 0.0;
};

class CDwgDimAligned : public CDwgDimExtensionLines {
public:
    CDwgDimAligned();
};

class CDwgDimAng3Pt : public CDwgDimension {
public:
    CDwgDimAng3Pt();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;

    DwgPoint3 arcPoint;
    DwgPoint3 firstExtensionPoint;
    DwgPoint3 secondExtensionPoint;
    DwgPoint3 vertex;
};

class CDwgDimAng2Ln : public CDwgDimension {
public:
    CDwgDimAng2Ln();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;

    double arcPointX = 0.0;
    double arcPointY = 0.0;
    DwgPoint3 firstLineStart;
    DwgPoint3 firstLineEnd;
    DwgPoint3 secondLineStart;
    DwgPoint3 secondLineEnd;
};

// RADIUS and DIAMETER: one layout, the DXF groups of the two points swapped.
class CDwgDimRadial : public CDwgDimension {
public:
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;

    DwgPoint3 firstPoint;
    DwgPoint3 secondPoint;
    double leaderLength = 0.0;

protected:
    using CDwgDimension::CDwgDimension;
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
