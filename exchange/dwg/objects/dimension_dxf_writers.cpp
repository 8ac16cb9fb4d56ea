// The DXF writers of the seven DIMENSION kinds: one writer of the AcDbDimension part that every
// kind shares, into which each kind gives its type number, its group 10 point and its subclass
// with its own points.

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dimensions.h"
#include "exchange/dwg/objects/dxf_record_writer.h"

namespace dwg {
namespace {

// Group 70 besides the kind: the block is the dimension's alone, and the text stands where the
// user moved it.
constexpr int32_t DxfDimensionOwnBlock = 32;
constexpr int32_t DxfDimensionXOrdinate = 64;
constexpr int32_t DxfDimensionTextMoved = 128;

constexpr int32_t DxfDimensionLinear = 0;
constexpr int32_t DxfDimensionAligned = 1;
constexpr int32_t DxfDimensionAngular2Line = 2;
constexpr int32_t DxfDimensionDiameter = 3;
constexpr int32_t DxfDimensionRadius = 4;
constexpr int32_t DxfDimensionAngular3Point = 5;
constexpr int32_t DxfDimensionOrdinate = 6;

// The R2000 text groups: the attachment, the line spacing unless it holds its default, and the
// measurement.
void WriteR2000TextGroups(DxfRecordWriter& w, const CDwgDimension& dimension) {
    w.Int(71, dimension.attachmentPoint);
    if (dimension.lineSpacingStyle != 1) {
        w.Int(72, dimension.lineSpacingStyle);
    }
    if (dimension.lineSpacingFactor != 0.0) {
        w.Real(41, dimension.lineSpacingFactor);
    }
    w.Real(42, dimension.actualMeasurement);
}

} // namespace

void CDwgDimensionBase::WriteDxfStyleName(DxfRecordWriter& w, bool skipStandard) const {
    const CDwgObject* style = FindReferencedRecord(*this, dimStyleHandle, DwgTypeDimStyle);
    if (style == nullptr ||
        (skipStandard && CDxfStream::ToUpper(style->GetRecordName()) == "STANDARD")) {
        return;
    }
    w.Text(3, w.Stream().MakeTableName(style->GetRecordName()));
}

int CDwgDimension::WriteDxf(CDxfStream& stream) {
    const int32_t moved = (flags & DimensionTextAtDefaultPlace) == 0 ? DxfDimensionTextMoved : 0;
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "DIMENSION").Text(100, "AcDbDimension").BlockName(*this, blockHandle);
    w.Point(10, DxfDefinitionPoint())
        .Point(11, textMidpointX, textMidpointY, elevation)
        .Point(12, cloneInsertionX, cloneInsertionY, elevation)
        .Int(70, DxfKindBits() | DxfDimensionOwnBlock | moved);
    const auto* lines = dynamic_cast<const CDwgDimExtensionLines*>(this);
    if (!w.IsR2000() && lines != nullptr && lines->extensionLineRotation != 0.0) {
        w.Angle(52, lines->extensionLineRotation);
    }
    if (w.IsR2000()) {
        WriteR2000TextGroups(w, *this);
    }
    if (!userText.empty()) {
        w.Text(1, userText);
    }
    if (textRotation != 0.0) {
        w.Angle(53, textRotation);
    }
    WriteDxfStyleName(w, false);
    WriteDxfOwnGroups(w);
    w.Extrusion(extrusion);
    if (typeNumber == DwgTypeDimLinear) {
        w.Text(100, "AcDbRotatedDimension");
    }
    return w.XData(*this).Result();
}

int32_t CDwgDimOrdinate::DxfKindBits() const {
    return DxfDimensionOrdinate | ((ordinateFlags & 1) != 0 ? DxfDimensionXOrdinate : 0);
}

const DwgPoint3& CDwgDimOrdinate::DxfDefinitionPoint() const {
    return definitionPoint;
}

void CDwgDimOrdinate::WriteDxfOwnGroups(DxfRecordWriter& w) const {
    w.Text(100, "AcDbOrdinateDimension").Point(13, featureLocation).Point(14, leaderEndPoint);
}

int32_t CDwgDimExtensionLines::DxfKindBits() const {
    return DxfDimensionAligned;
}

const DwgPoint3& CDwgDimExtensionLines::DxfDefinitionPoint() const {
    return dimensionLinePoint;
}

void CDwgDimExtensionLines::WriteDxfOwnGroups(DxfRecordWriter& w) const {
    w.Text(100, "AcDbAlignedDimension")
        .Point(13, firstExtensionOrigin)
        .Point(14, secondExtensionOrigin);
}

// A linear dimension is always the rotated kind, whatever its angle.
int32_t CDwgDimLinear::DxfKindBits() const {
    return DxfDimensionLinear;
}

void CDwgDimLinear::WriteDxfOwnGroups(DxfRecordWriter& w) const {
    CDwgDimExtensionLines::WriteDxfOwnGroups(w);
    if (dimensionRotation != 0.0) {
        w.Angle(50, dimensionRotation);
    }
}

int32_t CDwgDimAng3Pt::DxfKindBits() const {
    return DxfDimensionAngular3Point;
}

const DwgPoint3& CDwgDimAng3Pt::DxfDefinitionPoint() const {
    return arcPoint;
}

void CDwgDimAng3Pt::WriteDxfOwnGroups(DxfRecordWriter& w) const {
    w.Text(100, "AcDb3PointAngularDimension")
        .Point(13, firstExtensionPoint)
        .Point(14, secondExtensionPoint)
        .Point(15, vertex);
}

int32_t CDwgDimAng2Ln::DxfKindBits() const {
    return DxfDimensionAngular2Line;
}

// Group 10 is the end of the second line; the arc's place is the plane point 16.
const DwgPoint3& CDwgDimAng2Ln::DxfDefinitionPoint() const {
    return secondLineEnd;
}

void CDwgDimAng2Ln::WriteDxfOwnGroups(DxfRecordWriter& w) const {
    w.Text(100, "AcDb2LineAngularDimension")
        .Point(13, firstLineStart)
        .Point(14, firstLineEnd)
        .Point(15, secondLineStart)
        .Point(16, arcPointX, arcPointY, elevation);
}

int32_t CDwgDimRadial::DxfKindBits() const {
    return typeNumber == DwgTypeDimDiameter ? DxfDimensionDiameter : DxfDimensionRadius;
}

const DwgPoint3& CDwgDimRadial::DxfDefinitionPoint() const {
    return m_firstPointCode == 10 ? firstPoint : secondPoint;
}

void CDwgDimRadial::WriteDxfOwnGroups(DxfRecordWriter& w) const {
    const bool diameter = typeNumber == DwgTypeDimDiameter;
    w.Text(100, diameter ? "AcDbDiametricDimension" : "AcDbRadialDimension")
        .Point(15, m_firstPointCode == 15 ? firstPoint : secondPoint)
        .Real(40, leaderLength);
}

} // namespace dwg
