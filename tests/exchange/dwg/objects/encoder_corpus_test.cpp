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
#include "exchange/dwg/objects/dim_style.h"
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
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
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

// Table records and controls: the name and the handle list they answer with.
bool SameRecord(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const dwg::CDwgHandleList* x = a.GetHandleList();
    const dwg::CDwgHandleList* y = b.GetHandleList();
    return a.GetRecordName() == b.GetRecordName() &&
           (x == nullptr || a.typeNumber == dwg::DwgTypeBlockHeader || SameHandles(*x, *y));
}

bool SameLayout(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgLayout>(a);
    const auto& y = As<dwg::CDwgLayout>(b);
    return x.layoutName == y.layoutName && x.pageSetupName == y.pageSetupName &&
           x.limitsMaxX == y.limitsMaxX && x.paperWidth == y.paperWidth &&
           x.paperSpaceBlockRef.Compare(y.paperSpaceBlockRef) == 0;
}

bool SameHatch(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgHatch>(a);
    const auto& y = As<dwg::CDwgHatch>(b);
    return x.patternName == y.patternName && x.solidFill == y.solidFill &&
           x.GetPathCount() == y.GetPathCount() &&
           x.GetPatternLineCount() == y.GetPatternLineCount() && x.seedX == y.seedX &&
           x.pixelSize == y.pixelSize && SameHandles(x.boundaryHandles, y.boundaryHandles);
}

bool SameSortEnts(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgSortEntsTable>(a);
    const auto& y = As<dwg::CDwgSortEntsTable>(b);
    return SameHandles(x.sortHandles, y.sortHandles) &&
           SameHandles(x.entityHandles, y.entityHandles);
}

bool SameOwner(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    return a.GetOwnerHandle().Compare(b.GetOwnerHandle()) == 0;
}

// The encoder writes a dimension style's handles and the R13/R14 closing flag beside its
// description.
bool SameDimStyleHandlesAndFlag(const CDwgObject& a, const CDwgObject& b, DwgVersion version) {
    const auto& x = As<dwg::CDwgDimStyleTableRecord>(a);
    const auto& y = As<dwg::CDwgDimStyleTableRecord>(b);
    const auto same = [&](dwg::CDwgHandle dwg::CDwgDimStyleTableRecord::*ref) {
        return (x.*ref).Compare(y.*ref) == 0 && (x.*ref).GetCode() == (y.*ref).GetCode();
    };
    const bool arrows =
        version != DwgVersion::R2000 || (same(&dwg::CDwgDimStyleTableRecord::dimLdrblkRef) &&
                                         same(&dwg::CDwgDimStyleTableRecord::dimBlkRef) &&
                                         same(&dwg::CDwgDimStyleTableRecord::dimBlk1Ref) &&
                                         same(&dwg::CDwgDimStyleTableRecord::dimBlk2Ref));
    return arrows && same(&dwg::CDwgDimStyleTableRecord::xrefBlockRef) &&
           same(&dwg::CDwgDimStyleTableRecord::dimTxstyRef) && x.styleFlag == y.styleFlag;
}

// R13 and R14 carry a viewport's view settings in the MVIEW block of its extended data, beside
// its description, which holds only some status bits; its frozen layers are found through the
// database, which the decoded copy lacks.
bool SameMViewSettings(const CDwgObject& a, const CDwgObject& b, DwgVersion version) {
    if (version == DwgVersion::R2000) {
        return true;
    }
    const auto& x = As<dwg::CDwgViewport>(a);
    const auto& y = As<dwg::CDwgViewport>(b);
    constexpr int32_t carried = dwg::ViewportViewModeMask | dwg::ViewportUcsIcon |
                                dwg::ViewportFastZoom | dwg::ViewportSnap | dwg::ViewportGrid |
                                dwg::ViewportIsoSnapStyle | dwg::ViewportHideInPlot |
                                dwg::ViewportIsoPairTop;
    const auto reals = [](const dwg::CDwgViewport& v) {
        return std::vector<double>{v.twistAngle,   v.viewHeight,  v.viewCentreX,  v.viewCentreY,
                                   v.lensLength,   v.frontClip,   v.backClip,     v.snapAngle,
                                   v.snapBaseX,    v.snapBaseY,   v.snapSpacingX, v.snapSpacingY,
                                   v.gridSpacingX, v.gridSpacingY};
    };
    return SamePoint(x.viewTarget, y.viewTarget) && SamePoint(x.viewDirection, y.viewDirection) &&
           reals(x) == reals(y) && x.circleZoom == y.circleZoom &&
           (x.statusFlags & carried) == (y.statusFlags & carried);
}

struct EncodedType {
    SameFields same;
    // Whether the corpus must hold an object of the type.
    bool required = true;
    // Whether an R13 or R14 record depends on the database (a viewport's MVIEW block), so that
    // the decoded copy, which has none, cannot encode it again the same.
    bool needsDatabaseBeforeR2000 = false;
    // The values a described kind's encoder writes beside its description.
    SameFields besideDescription;
};

const std::map<int, EncodedType>& EncodedTypes() {
    static const std::map<int, EncodedType> types = {
        {dwg::DwgTypeLine, {ByDescription}},
        {dwg::DwgTypeCircle, {ByDescription}},
        {dwg::DwgTypeArc, {ByDescription}},
        {dwg::DwgTypeEllipse, {ByDescription}},
        {dwg::DwgType3dFace, {ByDescription}},
        {dwg::DwgTypeBlock, {ByDescription}},
        {dwg::DwgTypeEndBlk, {ByDescription}},
        {dwg::DwgTypeSeqEnd, {ByDescription}},
        {dwg::DwgTypeAttrib, {ByDescription}},
        {dwg::DwgTypeBlockControl, {ByDescription}},
        {dwg::DwgTypeBlockHeader, {SameRecord}},
        {dwg::DwgTypeLayerControl, {ByDescription}},
        {dwg::DwgTypeLayer, {ByDescription}},
        {dwg::DwgTypeStyleControl, {ByDescription}},
        {dwg::DwgTypeStyle, {ByDescription}},
        {dwg::DwgTypeLinetypeControl, {ByDescription}},
        {dwg::DwgTypeLinetype, {ByDescription}},
        {dwg::DwgTypeViewControl, {ByDescription}},
        {dwg::DwgTypeView, {ByDescription, false}},
        {dwg::DwgTypeUcsControl, {ByDescription}},
        {dwg::DwgTypeUcs, {ByDescription, false}},
        {dwg::DwgTypeVPortControl, {ByDescription}},
        {dwg::DwgTypeVPort, {ByDescription}},
        {dwg::DwgTypeAppIdControl, {ByDescription}},
        {dwg::DwgTypeAppId, {ByDescription}},
        {dwg::DwgTypeDimStyleControl, {ByDescription}},
        {dwg::DwgTypeDimStyle, {ByDescription, true, false, SameDimStyleHandlesAndFlag}},
        {dwg::DwgTypeVpEntHdrControl, {ByDescription}},
        {dwg::DwgTypeVpEntHdr, {ByDescription, false}},
        {dwg::DwgTypeDictionary, {ByDescription}},
        {dwg::DwgTypeDictionaryWithDefault, {ByDescription}},
        {dwg::DwgTypeGroup, {ByDescription, false}},
        {dwg::DwgTypeLayout, {SameLayout}},
        {dwg::DwgTypeLeader, {ByDescription}},
        {dwg::DwgTypeMLine, {ByDescription}},
        {dwg::DwgTypeMLineStyle, {ByDescription}},
        {dwg::DwgTypeLwPolyline, {ByDescription, false}},
        {dwg::DwgTypePolyline2d, {ByDescription, false}},
        {dwg::DwgTypePoint, {ByDescription, false}},
        {dwg::DwgTypeDimOrdinate, {ByDescription}},
        {dwg::DwgTypeDimLinear, {ByDescription}},
        {dwg::DwgTypeDimAligned, {ByDescription}},
        {dwg::DwgTypeDimAng3Pt, {ByDescription}},
        {dwg::DwgTypeDimAng2Ln, {ByDescription}},
        {dwg::DwgTypeDimRadius, {ByDescription}},
        {dwg::DwgTypeDimDiameter, {ByDescription}},
        {dwg::DwgTypeHatch, {SameHatch}},
        {dwg::DwgTypeInsert, {ByDescription}},
        {dwg::DwgTypeMInsert, {ByDescription, false}},
        {dwg::DwgTypePolyline3d, {ByDescription}},
        {dwg::DwgTypePolylineMesh, {ByDescription}},
        {dwg::DwgTypePolylinePface, {ByDescription}},
        {dwg::DwgTypeVertex2d, {ByDescription}},
        {dwg::DwgTypeVertex3d, {ByDescription}},
        {dwg::DwgTypeVertexMesh, {ByDescription}},
        {dwg::DwgTypeVertexPface, {ByDescription}},
        {dwg::DwgTypeVertexPfaceFace, {ByDescription}},
        {dwg::DwgTypeRay, {ByDescription}},
        {dwg::DwgTypeXLine, {ByDescription}},
        {dwg::DwgTypeSolid, {ByDescription}},
        {dwg::DwgTypeTrace, {ByDescription}},
        {dwg::DwgTypeShape, {ByDescription}},
        {dwg::DwgTypeTolerance, {ByDescription}},
        {dwg::DwgTypeSpline, {ByDescription}},
        {dwg::DwgTypeViewport, {ByDescription, true, true, SameMViewSettings}},
        {dwg::DwgTypeRasterVariables, {ByDescription}},
        {dwg::DwgTypeSortEntsTable, {SameSortEnts}},
        {dwg::DwgTypeSpatialFilter, {SameOwner, false}},
        {dwg::DwgTypeSpatialIndex, {SameOwner, false}},
        {dwg::DwgTypeXRecord, {ByDescription}},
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
                if (type->second.besideDescription) {
                    EXPECT_TRUE(type->second.besideDescription(*object, *decoded, version));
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

// A count above its list fails the listing as it fails the encoder, whether the list is run
// whole (texts, handles) or item by item (reals).
TEST(DwgFieldLister, RefusesCountsAboveTheirLists) {
    dwg::CDwgDictionary dictionary;
    dictionary.entries.count = 1;
    dictionary.entries.handles.AppendCopy(dwg_test::HandleRef(dwg::HandleCodeSoftOwner, 0x20));
    dwg::CDwgGroup group;
    group.entityCount = 2;
    group.entityHandles.AppendCopy(dwg_test::HandleRef(dwg::HandleCodeSoftPointer, 0x21));
    dwg::CDwgLayerControl control;
    control.entryCount = 2;
    control.entries.AppendCopy(dwg_test::HandleRef(dwg::HandleCodeSoftOwner, 0x22));
    dwg::CDwgLwPolyline polyline;
    polyline.pointCount = 2;
    polyline.xValues = {0.0, 1.0};
    polyline.yValues = {0.0};
    const std::pair<CDwgObject*, const char*> cases[] = {
        {&dictionary, "one entry stated, no name held"},
        {&group, "two members stated, one held"},
        {&control, "two entries stated, one held"},
        {&polyline, "two points stated, one y held"},
    };
    for (const auto& [object, why] : cases) {
        dwg::DwgFieldLister lister(DwgVersion::R2000);
        EXPECT_FALSE(object->ListDwgFields(lister)) << why;
        dwg_test::ExpectRefused(*object, DwgVersion::R2000, why);
    }
}
