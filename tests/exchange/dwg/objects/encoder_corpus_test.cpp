// Every object of the encoded types in the corpus drawings (entities, table records and controls,
// dictionaries, groups, layouts, leaders, multilines, texts, images, dimensions, hatches, block
// references, polylines and their vertices, viewports and the index objects), written again by its
// encoder in R13, R14 and R2000 and decoded by its reader, comes back with the same fields: its
// main fields compare equal (all the described ones, for the kinds described once), and the
// decoded copy encodes to the very same bytes.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/dimensions.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/hatches.h"
#include "exchange/dwg/objects/index_objects.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/leaders.h"
#include "exchange/dwg/objects/multilines.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/splines.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using dwg::CDwgObject;
using dwg::DwgPoint3;
using dwg::DwgVersion;

namespace {

bool SamePoint(const DwgPoint3& a, const DwgPoint3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

template <typename T> const T& As(const CDwgObject& object) {
    return dynamic_cast<const T&>(object);
}

// The fields that each type's reader gives, compared between the corpus object and its copy.
using SameFields = std::function<bool(const CDwgObject&, const CDwgObject&, DwgVersion)>;

// Kinds without a comparator of their own compare through their description.
const SameFields ByDescription;

// The kinds whose fields are described once (also those that keep a comparator for fields out of
// their description) give the file the same value for every described field from the object and
// from its copy; the first value that differs is what a failure shows.
void ExpectSameDescribedFields(CDwgObject& object, CDwgObject& copy, DwgVersion version,
                               bool mustBeDescribed) {
    dwg::DwgFieldLister written(version);
    if (!object.ListDwgFields(written)) {
        EXPECT_FALSE(mustBeDescribed) << "type " << object.typeNumber << " is not described";
        return;
    }
    dwg::DwgFieldLister writtenBack(version);
    ASSERT_TRUE(copy.ListDwgFields(writtenBack));
    const auto& expected = written.GetValues();
    const auto& actual = writtenBack.GetValues();
    const auto [e, a] =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const auto shown = [](auto at, const auto& values) {
        return at != values.end() ? testing::PrintToString(*at) : std::string("nothing");
    };
    EXPECT_TRUE(e == expected.end() && a == actual.end())
        << "described value " << (e - expected.begin()) << " of " << expected.size() << " is "
        << shown(e, expected) << ", in the copy " << shown(a, actual);
}

bool SameBlock(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    return As<dwg::CDwgBlock>(a).name == As<dwg::CDwgBlock>(b).name;
}

bool SameFrame(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    return a.ownHandle.Compare(b.ownHandle) == 0 && a.layerRef.Compare(b.layerRef) == 0;
}

bool SameHandles(const dwg::CDwgHandleList& a, const dwg::CDwgHandleList& b) {
    if (a.GetCount() != b.GetCount()) {
        return false;
    }
    for (int i = 0; i < a.GetCount(); ++i) {
        if (a.GetAt(i)->Compare(*b.GetAt(i)) != 0) {
            return false;
        }
    }
    return true;
}

bool SameLwPolyline(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgLwPolyline>(a);
    const auto& y = As<dwg::CDwgLwPolyline>(b);
    return x.flags == y.flags && x.xValues == y.xValues && x.yValues == y.yValues &&
           x.bulges == y.bulges && x.startWidths == y.startWidths && x.endWidths == y.endWidths;
}

bool SamePolyline2d(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgPolyline2d>(a);
    const auto& y = As<dwg::CDwgPolyline2d>(b);
    return x.flags == y.flags && x.curveType == y.curveType && x.startWidth == y.startWidth &&
           x.endWidth == y.endWidth && x.elevation == y.elevation &&
           SameHandles(x.vertexHandles, y.vertexHandles);
}

// Table records and controls: the name and the handle list they answer with.
bool SameRecord(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const dwg::CDwgHandleList* x = a.GetHandleList();
    const dwg::CDwgHandleList* y = b.GetHandleList();
    return a.GetRecordName() == b.GetRecordName() && (x == nullptr || SameHandles(*x, *y));
}

bool SameEntries(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    if (a.GetEntryCount() != b.GetEntryCount()) {
        return false;
    }
    for (int i = 0; i < a.GetEntryCount(); ++i) {
        if (a.GetEntryName(i) != b.GetEntryName(i) ||
            a.GetEntryHandle(i).Compare(b.GetEntryHandle(i)) != 0) {
            return false;
        }
    }
    return a.GetOwnerHandle().Compare(b.GetOwnerHandle()) == 0;
}

bool SameGroup(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgGroup>(a);
    const auto& y = As<dwg::CDwgGroup>(b);
    return x.description == y.description && SameHandles(x.entityHandles, y.entityHandles);
}

bool SameLeader(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgLeader>(a);
    const auto& y = As<dwg::CDwgLeader>(b);
    return x.GetUsableVertexCount() == y.pointCount && x.vertexX == y.vertexX &&
           x.vertexY == y.vertexY && x.annotationType == y.annotationType &&
           x.annotationHandle.Compare(y.annotationHandle) == 0 &&
           x.dimStyleHandle.Compare(y.dimStyleHandle) == 0;
}

bool SameMLine(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgMLine>(a);
    const auto& y = As<dwg::CDwgMLine>(b);
    if (x.GetVertexCount() != y.GetVertexCount() || x.scale != y.scale) {
        return false;
    }
    for (int i = 0; i < x.GetVertexCount(); ++i) {
        const dwg::CDwgMLineVertex& v = *x.GetVertex(i);
        const dwg::CDwgMLineVertex& w = *y.GetVertex(i);
        if (!SamePoint(v.point, w.point) || v.lines.GetCount() != w.lines.GetCount()) {
            return false;
        }
        for (int l = 0; l < v.lines.GetCount(); ++l) {
            if (v.lines.GetAt(l)->segmentParameters != w.lines.GetAt(l)->segmentParameters) {
                return false;
            }
        }
    }
    return true;
}

bool SameMLineStyle(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgMLineStyle>(a);
    const auto& y = As<dwg::CDwgMLineStyle>(b);
    return x.name == y.name && x.lineOffsets == y.lineOffsets && x.lineColours == y.lineColours;
}

bool SameDimension(const CDwgObject& a, const CDwgObject& b, DwgVersion version) {
    const auto& x = As<dwg::CDwgDimension>(a);
    const auto& y = As<dwg::CDwgDimension>(b);
    const bool r2000 = version != DwgVersion::R2000 || (x.attachmentPoint == y.attachmentPoint &&
                                                        x.actualMeasurement == y.actualMeasurement);
    return r2000 && SamePoint(x.extrusion, y.extrusion) && x.textMidpointX == y.textMidpointX &&
           x.userText == y.userText && x.flags == y.flags &&
           x.cloneInsertionY == y.cloneInsertionY &&
           x.dimStyleHandle.Compare(y.dimStyleHandle) == 0 &&
           x.blockHandle.Compare(y.blockHandle) == 0;
}

bool SameReference(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgBlockReference>(a);
    const auto& y = As<dwg::CDwgBlockReference>(b);
    return SamePoint(x.insertionPoint, y.insertionPoint) && SamePoint(x.scale, y.scale) &&
           x.rotation == y.rotation && x.hasAttributes == y.hasAttributes &&
           x.columnCount == y.columnCount && x.rowSpacing == y.rowSpacing &&
           x.blockHeaderHandle.Compare(y.blockHeaderHandle) == 0 &&
           SameHandles(x.attributeHandles, y.attributeHandles);
}

bool SamePolylineHeader(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    return SameHandles(As<dwg::CDwgPolylineHeader>(a).vertexHandles,
                       As<dwg::CDwgPolylineHeader>(b).vertexHandles);
}

bool SameVertex2d(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgVertex2d>(a);
    const auto& y = As<dwg::CDwgVertex2d>(b);
    return x.flags == y.flags && SamePoint(x.point, y.point) && x.startWidth == y.startWidth &&
           x.endWidth == y.endWidth && x.bulge == y.bulge;
}

bool SameVertexPoint(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgVertexPoint>(a);
    const auto& y = As<dwg::CDwgVertexPoint>(b);
    return x.flags == y.flags && SamePoint(x.point, y.point);
}

bool SameFaceRecord(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgVertexPfaceFace>(a);
    const auto& y = As<dwg::CDwgVertexPfaceFace>(b);
    return std::equal(std::begin(x.vertexIndex), std::end(x.vertexIndex),
                      std::begin(y.vertexIndex));
}

bool SameSpline(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgSpline>(a);
    const auto& y = As<dwg::CDwgSpline>(b);
    const bool control =
        x.scenario != dwg::SplineByControlPoints ||
        (x.knots == y.knots && x.controlPoints.GetCount() == y.controlPoints.GetCount());
    const bool fit =
        x.scenario != dwg::SplineByFitPoints || x.GetFitPointCount() == y.GetFitPointCount();
    return control && fit && x.scenario == y.scenario && x.degree == y.degree;
}

// R13 and R14 carry the settings in the MVIEW block, which holds only some status bits; its
// frozen layers are found through the database, which the decoded copy lacks.
bool SameViewport(const CDwgObject& a, const CDwgObject& b, DwgVersion version) {
    const auto& x = As<dwg::CDwgViewport>(a);
    const auto& y = As<dwg::CDwgViewport>(b);
    const bool r2000 = version == DwgVersion::R2000;
    const int32_t carried = r2000 ? ~0
                                  : dwg::ViewportViewModeMask | dwg::ViewportUcsIcon |
                                        dwg::ViewportFastZoom | dwg::ViewportSnap |
                                        dwg::ViewportGrid | dwg::ViewportIsoSnapStyle |
                                        dwg::ViewportHideInPlot | dwg::ViewportIsoPairTop;
    const bool layers = !r2000 || SameHandles(x.frozenLayers, y.frozenLayers);
    return layers && SamePoint(x.centre, y.centre) && x.width == y.width &&
           x.viewHeight == y.viewHeight && x.viewCentreX == y.viewCentreX &&
           (x.statusFlags & carried) == (y.statusFlags & carried) &&
           x.vpEntHdrRef.Compare(y.vpEntHdrRef) == 0;
}

bool SameXRecord(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    return As<dwg::CDwgXRecord>(a).data == As<dwg::CDwgXRecord>(b).data;
}

struct EncodedType {
    SameFields same;
    // Whether the corpus must hold an object of the type.
    bool required = true;
    // Whether an R13 or R14 record depends on the database (a viewport's MVIEW block), so that
    // the decoded copy, which has none, cannot encode it again the same.
    bool needsDatabaseBeforeR2000 = false;
};

const std::map<int, EncodedType>& EncodedTypes() {
    static const std::map<int, EncodedType> types = {
        {dwg::DwgTypeLine, {ByDescription}},
        {dwg::DwgTypeCircle, {ByDescription}},
        {dwg::DwgTypeArc, {ByDescription}},
        {dwg::DwgTypeEllipse, {ByDescription}},
        {dwg::DwgType3dFace, {ByDescription}},
        {dwg::DwgTypeBlock, {SameBlock}},
        {dwg::DwgTypeEndBlk, {SameFrame}},
        {dwg::DwgTypeSeqEnd, {SameFrame}},
        {dwg::DwgTypeAttrib, {ByDescription}},
        {dwg::DwgTypeBlockControl, {SameRecord}},
        {dwg::DwgTypeBlockHeader, {ByDescription}},
        {dwg::DwgTypeLayerControl, {SameRecord}},
        {dwg::DwgTypeLayer, {SameRecord}},
        {dwg::DwgTypeStyleControl, {SameRecord}},
        {dwg::DwgTypeStyle, {SameRecord}},
        {dwg::DwgTypeLinetypeControl, {SameRecord}},
        {dwg::DwgTypeLinetype, {SameRecord}},
        {dwg::DwgTypeViewControl, {SameRecord}},
        {dwg::DwgTypeView, {SameRecord, false}},
        {dwg::DwgTypeUcsControl, {SameRecord}},
        {dwg::DwgTypeUcs, {SameRecord, false}},
        {dwg::DwgTypeVPortControl, {SameRecord}},
        {dwg::DwgTypeVPort, {SameRecord}},
        {dwg::DwgTypeAppIdControl, {SameRecord}},
        {dwg::DwgTypeAppId, {SameRecord}},
        {dwg::DwgTypeDimStyleControl, {SameRecord}},
        {dwg::DwgTypeDimStyle, {SameRecord}},
        {dwg::DwgTypeVpEntHdrControl, {SameRecord}},
        {dwg::DwgTypeVpEntHdr, {SameRecord, false}},
        {dwg::DwgTypeDictionary, {SameEntries}},
        {dwg::DwgTypeDictionaryWithDefault, {SameEntries}},
        {dwg::DwgTypeGroup, {SameGroup, false}},
        {dwg::DwgTypeLayout, {ByDescription}},
        {dwg::DwgTypeLeader, {SameLeader}},
        {dwg::DwgTypeMLine, {SameMLine}},
        {dwg::DwgTypeMLineStyle, {SameMLineStyle}},
        {dwg::DwgTypeLwPolyline, {SameLwPolyline, false}},
        {dwg::DwgTypePolyline2d, {SamePolyline2d, false}},
        {dwg::DwgTypePoint, {ByDescription, false}},
        {dwg::DwgTypeDimOrdinate, {SameDimension}},
        {dwg::DwgTypeDimLinear, {SameDimension}},
        {dwg::DwgTypeDimAligned, {SameDimension}},
        {dwg::DwgTypeDimAng3Pt, {SameDimension}},
        {dwg::DwgTypeDimAng2Ln, {SameDimension}},
        {dwg::DwgTypeDimRadius, {SameDimension}},
        {dwg::DwgTypeDimDiameter, {SameDimension}},
        {dwg::DwgTypeHatch, {ByDescription}},
        {dwg::DwgTypeInsert, {SameReference}},
        {dwg::DwgTypeMInsert, {SameReference, false}},
        {dwg::DwgTypePolyline3d, {SamePolylineHeader}},
        {dwg::DwgTypePolylineMesh, {SamePolylineHeader}},
        {dwg::DwgTypePolylinePface, {SamePolylineHeader}},
        {dwg::DwgTypeVertex2d, {SameVertex2d}},
        {dwg::DwgTypeVertex3d, {SameVertexPoint}},
        {dwg::DwgTypeVertexMesh, {SameVertexPoint}},
        {dwg::DwgTypeVertexPface, {SameVertexPoint}},
        {dwg::DwgTypeVertexPfaceFace, {SameFaceRecord}},
        {dwg::DwgTypeRay, {ByDescription}},
        {dwg::DwgTypeXLine, {ByDescription}},
        {dwg::DwgTypeSolid, {ByDescription}},
        {dwg::DwgTypeTrace, {ByDescription}},
        {dwg::DwgTypeShape, {ByDescription}},
        {dwg::DwgTypeTolerance, {SameFrame}},
        {dwg::DwgTypeSpline, {SameSpline}},
        {dwg::DwgTypeViewport, {SameViewport, true, true}},
        {dwg::DwgTypeRasterVariables, {ByDescription}},
        {dwg::DwgTypeSortEntsTable, {ByDescription}},
        {dwg::DwgTypeSpatialFilter, {ByDescription, false}},
        {dwg::DwgTypeSpatialIndex, {ByDescription, false}},
        {dwg::DwgTypeXRecord, {SameXRecord}},
        {dwg::DwgTypeText, {ByDescription, false}},
        {dwg::DwgTypeAttDef, {ByDescription, false}},
        {dwg::DwgTypeMText, {ByDescription, false}},
        {dwg::DwgTypeImage, {ByDescription, false}},
        {dwg::DwgTypeImageDef, {ByDescription, false}},
        {dwg::DwgTypeImageDefReactor, {ByDescription, false}},
        {dwg::DwgTypeOle2Frame, {ByDescription, false}},
    };
    return types;
}

TEST(DwgEncoderCorpus, EncodedObjectsComeBackWithTheirFields) {
    std::map<int, int> met;
    for (const std::string& name : dwg_test::CorpusFiles()) {
        dwg::CDwgDatabase database;
        ASSERT_EQ(database.LoadDwg((dwg_test::CorpusDir / name).string()), 0) << name;
        for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
            CDwgObject* object = database.GetObjectAt(slot);
            const auto type = EncodedTypes().find(object->typeNumber);
            if (type == EncodedTypes().end()) {
                continue;
            }
            ++met[object->typeNumber];
            for (DwgVersion version : dwg_test::AllVersions) {
                SCOPED_TRACE(name + " type " + std::to_string(object->typeNumber) + " version " +
                             std::to_string(static_cast<int>(version)));
                auto decoded = dwg_test::RoundTrip<CDwgObject>(*object, version);
                ASSERT_NE(decoded, nullptr);
                if (type->second.same) {
                    EXPECT_TRUE(type->second.same(*object, *decoded, version));
                }
                ExpectSameDescribedFields(*object, *decoded, version, !type->second.same);
                EXPECT_EQ(decoded->ownHandle.Compare(object->ownHandle), 0);
                EXPECT_EQ(decoded->colour, object->colour);
                if (version == DwgVersion::R2000 || !type->second.needsDatabaseBeforeR2000) {
                    dwg_test::ExpectStableEncoding(*object, version);
                }
            }
        }
    }
    for (const auto& [type, encoded] : EncodedTypes()) {
        EXPECT_TRUE(!encoded.required || met[type] > 0)
            << "no object of type " << type << " in the corpus";
    }
}

} // namespace
