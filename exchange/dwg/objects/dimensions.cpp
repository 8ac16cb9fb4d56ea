// The records of the seven DIMENSION kinds: one description of the DWG fields that every kind
// shares and one of each kind's own, which the decoder and the encoder both run, and one DXF
// group table of each kind (the shared AcDbDimension part with the kind's group 10 and type
// number, then the kind's subclass and points) that the reader and the writer both run.

#include "exchange/dwg/objects/dimensions.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <algorithm>
#include <array>

namespace dwg {
namespace {

// Bits of a DXF dimension's group 70 besides the kind: the block is the dimension's alone, the
// ordinate is an x-ordinate, the text stands where the user moved it.
constexpr int32_t DxfDimensionBlockOwnedAlone = 0x20;
constexpr int32_t DxfDimensionXOrdinate = 0x40;
constexpr int32_t DxfDimensionTextMoved = 0x80;

constexpr int32_t DxfDimensionLinear = 0;
constexpr int32_t DxfDimensionAligned = 1;
constexpr int32_t DxfDimensionAngular2Line = 2;
constexpr int32_t DxfDimensionDiameter = 3;
constexpr int32_t DxfDimensionRadius = 4;
constexpr int32_t DxfDimensionAngular3Point = 5;
constexpr int32_t DxfDimensionOrdinate = 6;

void SetFlag(int16_t& flags, int16_t bit, bool set) {
    flags = static_cast<int16_t>(set ? (flags | bit) : (flags & ~bit));
}

// The handle of the table record of that type and name with code 5; a name that names none
// leaves the handle as it was.
void TakeRecordHandle(const CDwgObject& object, int type, const std::string& name,
                      CDwgHandle& handle) {
    const CDwgDatabase* database = object.GetDatabase();
    if (const CDwgObject* record =
            database != nullptr ? database->FindTableRecord(type, name) : nullptr) {
        handle = WithCode(record->ownHandle, HandleCodeHardPointer);
    }
}

// The text midpoint and the clone insertion point are raw doubles whatever their values, the
// flags one raw byte; the user text is written as stored.
constexpr auto DimensionFields = [](auto& v, CDwgDimension& e) {
    return v.BD3(e.extrusion) && v.RD(e.textMidpointX) && v.RD(e.textMidpointY) &&
           v.BD(e.elevation) && v.RC(e.flags) && v.TV(e.userText) && v.BD(e.textRotation) &&
           v.BD(e.horizontalDirection) && v.BD3(e.insertionScale) && v.BD(e.insertionRotation) &&
           (!v.IsR2000() || (v.BS(e.attachmentPoint) && v.BS(e.lineSpacingStyle) &&
                             v.BD(e.lineSpacingFactor) && v.BD(e.actualMeasurement))) &&
           v.RD(e.cloneInsertionX) && v.RD(e.cloneInsertionY);
};

constexpr auto DimensionHandles = [](auto& v, CDwgDimension& e) {
    return v.H(e.dimStyleHandle) && v.H(e.blockHandle);
};

constexpr auto OrdinateFields = [](auto& v, CDwgDimOrdinate& e) {
    return v.BD3(e.definitionPoint) && v.BD3(e.featureLocation) && v.BD3(e.leaderEndPoint) &&
           v.RC(e.ordinateFlags);
};

constexpr auto ExtensionLineFields = [](auto& v, CDwgDimExtensionLines& e) {
    return v.BD3(e.firstExtensionOrigin) && v.BD3(e.secondExtensionOrigin) &&
           v.BD3(e.dimensionLinePoint) && v.BD(e.extensionLineRotation);
};

constexpr auto LinearFields = [](auto& v, CDwgDimLinear& e) {
    return ExtensionLineFields(v, e) && v.BD(e.dimensionRotation);
};

constexpr auto Angular3PointFields = [](auto& v, CDwgDimAng3Pt& e) {
    return v.BD3(e.arcPoint) && v.BD3(e.firstExtensionPoint) && v.BD3(e.secondExtensionPoint) &&
           v.BD3(e.vertex);
};

constexpr auto Angular2LineFields = [](auto& v, CDwgDimAng2Ln& e) {
    return v.RD(e.arcPointX) && v.RD(e.arcPointY) && v.BD3(e.firstLineStart) &&
           v.BD3(e.firstLineEnd) && v.BD3(e.secondLineStart) && v.BD3(e.secondLineEnd);
};

// RADIUS and DIAMETER alike: each keeps its points in its own record order.
constexpr auto RadialFields = [](auto& v, CDwgDimRadial& e) {
    return v.BD3(e.firstPoint) && v.BD3(e.secondPoint) && v.BD(e.leaderLength);
};

template <typename R, typename Own> int ReadDimensionDwg(R& e, CDwgBitReader& reader, Own own) {
    return ReadEntityFields(
        e, reader, [&](auto& v, R& d) { return DimensionFields(v, d) && own(v, d); },
        DimensionHandles);
}

template <typename R, typename Own> int WriteDimensionDwg(R& e, CDwgBitWriter& writer, Own own) {
    return WriteEntityFields(
        writer, e, [&](auto& v, R& d) { return DimensionFields(v, d) && own(v, d); },
        DimensionHandles);
}

int32_t DxfKindBits(const CDwgDimension& e) {
    switch (e.typeNumber) {
    case DwgTypeDimLinear:
        return DxfDimensionLinear;
    case DwgTypeDimAng2Ln:
        return DxfDimensionAngular2Line;
    case DwgTypeDimDiameter:
        return DxfDimensionDiameter;
    case DwgTypeDimRadius:
        return DxfDimensionRadius;
    case DwgTypeDimAng3Pt:
        return DxfDimensionAngular3Point;
    default:
        return DxfDimensionAligned;
    }
}

int32_t DxfKindBits(const CDwgDimOrdinate& e) {
    return DxfDimensionOrdinate | ((e.ordinateFlags & 1) != 0 ? DxfDimensionXOrdinate : 0);
}

template <typename R> using DimensionRows = DxfGroups<R>;

template <typename T, size_t... N> constexpr auto Join(const std::array<T, N>&... parts) {
    std::array<T, (N + ...)> joined{};
    size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), joined.begin() + at), at += N), ...);
    return joined;
}

// The AcDbDimension groups up to the type number, with the kind's point as group 10.
template <typename R> constexpr auto DimensionHead(DxfGroupField<R> definitionPoint) {
    using G = DxfGroups<R>;
    return std::array{
        G::Marker("AcDbDimension"),
        G::Written(2, [](DxfRecordWriter& w, R& e) { w.BlockName(e, e.blockHandle); }),
        definitionPoint,
        G::Reals(11, &R::textMidpointX, &R::textMidpointY, &R::elevation),
        G::Reals(12, &R::cloneInsertionX, &R::cloneInsertionY, &R::elevation),
        G::Written(70,
                   [](DxfRecordWriter& w, R& e) {
                       const bool moved = (e.flags & DimensionTextAtDefaultPlace) == 0;
                       w.Int(70, DxfKindBits(e) | DxfDimensionBlockOwnedAlone |
                                     (moved ? DxfDimensionTextMoved : 0));
                   }),
    };
}

// The rest of the AcDbDimension groups: the R2000 text groups, the user text, its rotation and
// the DIMSTYLE's name.
template <typename R> constexpr auto DimensionText() {
    using G = DxfGroups<R>;
    return std::array{
        G::OnlyIn(DxfGroupR2000, G::Short(71, &R::attachmentPoint)),
        G::OnlyIn(DxfGroupR2000, G::ShortUnless(72, &R::lineSpacingStyle, 1)),
        G::OnlyIn(DxfGroupR2000, G::RealUnless(41, &R::lineSpacingFactor, 0.0)),
        G::OnlyIn(DxfGroupR2000, G::Real(42, &R::actualMeasurement)),
        G::WrittenBy(G::Text(1, &R::userText),
                     [](DxfRecordWriter& w, R& e) {
                         if (!e.userText.empty()) {
                             w.Text(1, e.userText);
                         }
                     }),
        G::AngleUnlessZero(53, &R::textRotation),
        G::Written(3, [](DxfRecordWriter& w, R& e) { e.WriteDxfStyleName(w, false); }),
    };
}

template <typename R> constexpr auto DimensionTail() {
    return std::array{DxfGroups<R>::Extrusion(&R::extrusion)};
}

// The table of a kind: the AcDbDimension groups with its point as group 10, its subclass with its
// own groups, the extrusion.
template <typename R, size_t N>
constexpr auto DimensionGroups(DxfGroupField<R> definitionPoint,
                               const std::array<DxfGroupField<R>, N>& own) {
    return Join(DimensionHead(definitionPoint), DimensionText<R>(), own, DimensionTail<R>());
}

using Ordinate = CDwgDimOrdinate;
constexpr auto OrdinateGroups =
    DimensionGroups(DimensionRows<Ordinate>::Point(10, &Ordinate::definitionPoint),
                    std::array{
                        DimensionRows<Ordinate>::Marker("AcDbOrdinateDimension"),
                        DimensionRows<Ordinate>::Point(13, &Ordinate::featureLocation),
                        DimensionRows<Ordinate>::Point(14, &Ordinate::leaderEndPoint),
                    });

// R13 and R14 files carry the extension lines' rotation among the AcDbDimension groups.
template <typename R> constexpr auto ExtensionLineGroups() {
    return Join(
        DimensionHead(DimensionRows<R>::Point(10, &R::dimensionLinePoint)),
        std::array{DimensionRows<R>::OnlyIn(
            DxfGroupR13R14, DimensionRows<R>::AngleUnlessZero(52, &R::extensionLineRotation))},
        DimensionText<R>(),
        std::array{
            DimensionRows<R>::Marker("AcDbAlignedDimension"),
            DimensionRows<R>::Point(13, &R::firstExtensionOrigin),
            DimensionRows<R>::Point(14, &R::secondExtensionOrigin),
        });
}

constexpr auto AlignedGroups =
    Join(ExtensionLineGroups<CDwgDimExtensionLines>(), DimensionTail<CDwgDimExtensionLines>());

// A linear dimension is always the rotated kind, whatever its angle.
using Linear = CDwgDimLinear;
constexpr auto LinearGroups = Join(
    ExtensionLineGroups<Linear>(),
    std::array{
        DimensionRows<Linear>::AngleUnlessZero(50, &Linear::dimensionRotation),
    },
    DimensionTail<Linear>(), std::array{DimensionRows<Linear>::Marker("AcDbRotatedDimension")});

using Angular3Point = CDwgDimAng3Pt;
constexpr auto Angular3PointGroups = DimensionGroups(
    DimensionRows<Angular3Point>::Point(10, &Angular3Point::arcPoint),
    std::array{
        DimensionRows<Angular3Point>::Marker("AcDb3PointAngularDimension"),
        DimensionRows<Angular3Point>::Point(13, &Angular3Point::firstExtensionPoint),
        DimensionRows<Angular3Point>::Point(14, &Angular3Point::secondExtensionPoint),
        DimensionRows<Angular3Point>::Point(15, &Angular3Point::vertex),
    });

// Group 10 is the end of the second line; the arc's place is the plane point 16, its z the
// common elevation.
using Angular2Line = CDwgDimAng2Ln;
constexpr auto Angular2LineGroups = DimensionGroups(
    DimensionRows<Angular2Line>::Point(10, &Angular2Line::secondLineEnd),
    std::array{
        DimensionRows<Angular2Line>::Marker("AcDb2LineAngularDimension"),
        DimensionRows<Angular2Line>::Point(13, &Angular2Line::firstLineStart),
        DimensionRows<Angular2Line>::Point(14, &Angular2Line::firstLineEnd),
        DimensionRows<Angular2Line>::Point(15, &Angular2Line::secondLineStart),
        DimensionRows<Angular2Line>::Reals(16, &Angular2Line::arcPointX, &Angular2Line::arcPointY,
                                           &Angular2Line::elevation),
    });

// The first point of a radius is the definition point (10), the second the chord point (15); a
// diameter has them the other way round.
using Radial = CDwgDimRadial;
constexpr auto RadiusGroups =
    DimensionGroups(DimensionRows<Radial>::Point(10, &Radial::firstPoint),
                    std::array{
                        DimensionRows<Radial>::Marker("AcDbRadialDimension"),
                        DimensionRows<Radial>::Point(15, &Radial::secondPoint),
                        DimensionRows<Radial>::Real(40, &Radial::leaderLength),
                    });

constexpr auto DiameterGroups =
    DimensionGroups(DimensionRows<Radial>::Point(10, &Radial::secondPoint),
                    std::array{
                        DimensionRows<Radial>::Marker("AcDbDiametricDimension"),
                        DimensionRows<Radial>::Point(15, &Radial::firstPoint),
                        DimensionRows<Radial>::Real(40, &Radial::leaderLength),
                    });

} // namespace

void CDwgDimensionBase::TakeDimStyleName(const std::string& name) {
    TakeRecordHandle(*this, DwgTypeDimStyle, name, dimStyleHandle);
}

void CDwgDimensionBase::WriteDxfStyleName(DxfRecordWriter& w, bool skipStandard) const {
    const CDwgObject* style = FindReferencedRecord(*this, dimStyleHandle, DwgTypeDimStyle);
    if (style == nullptr ||
        (skipStandard && CDxfStream::ToUpper(style->GetRecordName()) == "STANDARD")) {
        return;
    }
    w.Text(3, w.Stream().MakeTableName(style->GetRecordName()));
}

CDwgDimension::CDwgDimension(int16_t type) {
    SetEntityType(*this, type);
}

// The block record is looked up by the name it had in the DXF file; the kind bits and the
// x-ordinate bit of group 70 are no flags of the record.
bool CDwgDimension::TakeDimensionGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 2:
        TakeRecordHandle(*this, DwgTypeBlockHeaderByDxfName, group.text, blockHandle);
        return true;
    case 3:
        TakeDimStyleName(group.text);
        return true;
    case 70:
        SetFlag(flags, DimensionTextAtDefaultPlace, (group.integer & DxfDimensionTextMoved) == 0);
        SetFlag(flags, DimensionBlockOwnedAlone,
                (group.integer & DxfDimensionBlockOwnedAlone) != 0);
        return true;
    default:
        return false;
    }
}

namespace {

template <typename R> int ReadDxfGroups(R& e, CDxfStream& stream, DxfGroupTable<R> table) {
    return ReadEntityGroupTable(
        e, stream, table, [&](const CDxfGroup& group) { return e.TakeDimensionGroup(group); });
}

} // namespace

CDwgDimOrdinate::CDwgDimOrdinate() : CDwgDimension(DwgTypeDimOrdinate) {}

int CDwgDimOrdinate::ReadDwg(CDwgBitReader& reader) {
    return ReadDimensionDwg(*this, reader, OrdinateFields);
}

int CDwgDimOrdinate::WriteDwg(CDwgBitWriter& writer) {
    return WriteDimensionDwg(*this, writer, OrdinateFields);
}

bool CDwgDimOrdinate::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, DimensionFields, OrdinateFields, DimensionHandles);
}

// Group 70 holds the x-ordinate bit beside the common flags.
int CDwgDimOrdinate::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, OrdinateGroups, [this](const CDxfGroup& group) {
        if (group.code == 70) {
            ordinateFlags = (group.integer & DxfDimensionXOrdinate) != 0 ? 1 : 0;
        }
        return TakeDimensionGroup(group);
    });
}

int CDwgDimOrdinate::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "DIMENSION", OrdinateGroups);
}

int CDwgDimExtensionLines::ReadDwg(CDwgBitReader& reader) {
    return ReadDimensionDwg(*this, reader, ExtensionLineFields);
}

int CDwgDimExtensionLines::WriteDwg(CDwgBitWriter& writer) {
    return WriteDimensionDwg(*this, writer, ExtensionLineFields);
}

bool CDwgDimExtensionLines::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, DimensionFields, ExtensionLineFields, DimensionHandles);
}

int CDwgDimExtensionLines::ReadDxf(CDxfStream& stream) {
    return ReadDxfGroups(*this, stream, AlignedGroups);
}

int CDwgDimExtensionLines::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "DIMENSION", AlignedGroups);
}

CDwgDimLinear::CDwgDimLinear() : CDwgDimExtensionLines(DwgTypeDimLinear) {}

int CDwgDimLinear::ReadDwg(CDwgBitReader& reader) {
    return ReadDimensionDwg(*this, reader, LinearFields);
}

int CDwgDimLinear::WriteDwg(CDwgBitWriter& writer) {
    return WriteDimensionDwg(*this, writer, LinearFields);
}

bool CDwgDimLinear::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, DimensionFields, LinearFields, DimensionHandles);
}

int CDwgDimLinear::ReadDxf(CDxfStream& stream) {
    return ReadDxfGroups(*this, stream, LinearGroups);
}

int CDwgDimLinear::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "DIMENSION", LinearGroups);
}

CDwgDimAligned::CDwgDimAligned() : CDwgDimExtensionLines(DwgTypeDimAligned) {}

CDwgDimAng3Pt::CDwgDimAng3Pt() : CDwgDimension(DwgTypeDimAng3Pt) {}

int CDwgDimAng3Pt::ReadDwg(CDwgBitReader& reader) {
    return ReadDimensionDwg(*this, reader, Angular3PointFields);
}

int CDwgDimAng3Pt::WriteDwg(CDwgBitWriter& writer) {
    return WriteDimensionDwg(*this, writer, Angular3PointFields);
}

bool CDwgDimAng3Pt::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, DimensionFields, Angular3PointFields, DimensionHandles);
}

int CDwgDimAng3Pt::ReadDxf(CDxfStream& stream) {
    return ReadDxfGroups(*this, stream, Angular3PointGroups);
}

int CDwgDimAng3Pt::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "DIMENSION", Angular3PointGroups);
}

CDwgDimAng2Ln::CDwgDimAng2Ln() : CDwgDimension(DwgTypeDimAng2Ln) {}

int CDwgDimAng2Ln::ReadDwg(CDwgBitReader& reader) {
    return ReadDimensionDwg(*this, reader, Angular2LineFields);
}

int CDwgDimAng2Ln::WriteDwg(CDwgBitWriter& writer) {
    return WriteDimensionDwg(*this, writer, Angular2LineFields);
}

bool CDwgDimAng2Ln::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, DimensionFields, Angular2LineFields, DimensionHandles);
}

int CDwgDimAng2Ln::ReadDxf(CDxfStream& stream) {
    return ReadDxfGroups(*this, stream, Angular2LineGroups);
}

int CDwgDimAng2Ln::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "DIMENSION", Angular2LineGroups);
}

int CDwgDimRadial::ReadDwg(CDwgBitReader& reader) {
    return ReadDimensionDwg(*this, reader, RadialFields);
}

int CDwgDimRadial::WriteDwg(CDwgBitWriter& writer) {
    return WriteDimensionDwg(*this, writer, RadialFields);
}

bool CDwgDimRadial::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, DimensionFields, RadialFields, DimensionHandles);
}

int CDwgDimRadial::ReadDxf(CDxfStream& stream) {
    return ReadDxfGroups(*this, stream,
                         typeNumber == DwgTypeDimDiameter ? DiameterGroups : RadiusGroups);
}

int CDwgDimRadial::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "DIMENSION",
                                 typeNumber == DwgTypeDimDiameter ? DiameterGroups : RadiusGroups);
}

CDwgDimRadius::CDwgDimRadius() : CDwgDimRadial(DwgTypeDimRadius) {}

CDwgDimDiameter::CDwgDimDiameter() : CDwgDimRadial(DwgTypeDimDiameter) {}

} // namespace dwg
