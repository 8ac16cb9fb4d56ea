// Every object of the encoded types in the corpus drawings (entities, table records and controls,
// dictionaries, groups, layouts, leaders, multilines, texts, images, dimensions, hatches, block
// references, polylines and their vertices, viewports and the index objects), written again by its
// encoder in R13, R14 and R2000 (those that have its record) and decoded by its reader, comes back
// with the same fields: every value its field description gives the file compares equal (and a
// viewport's R13/R14 view settings, which go beside it), and the decoded copy encodes to the very
// same bytes.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/viewports.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// Values that an encoder writes beside its description, compared between the corpus object and
// its copy.
using SameFields = std::function<bool(const CDwgObject&, const CDwgObject&, DwgVersion)>;

// Every kind's object and its copy give the file the same value for every described field; the
// first value that differs is what a failure shows.
void ExpectSameDescribedFields(CDwgObject& object, CDwgObject& copy, DwgVersion version) {
    dwg::DwgFieldLister written(version);
    ASSERT_TRUE(object.ListDwgFields(written))
        << "type " << object.typeNumber << " is not described";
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
    // Whether the corpus must hold an object of the type.
    bool required = true;
    // Whether an R13 or R14 record depends on the database (a viewport's MVIEW block), so that
    // the decoded copy, which has none, cannot encode it again the same.
    bool needsDatabaseBeforeR2000 = false;
    // The values a described kind's encoder writes beside its description.
    SameFields besideDescription = nullptr;
};

const std::map<int, EncodedType>& EncodedTypes() {
    static const std::map<int, EncodedType> types = {
        {dwg::DwgTypeLine, {}},
        {dwg::DwgTypeCircle, {}},
        {dwg::DwgTypeArc, {}},
        {dwg::DwgTypeEllipse, {}},
        {dwg::DwgType3dFace, {}},
        {dwg::DwgTypeBlock, {}},
        {dwg::DwgTypeEndBlk, {}},
        {dwg::DwgTypeSeqEnd, {}},
        {dwg::DwgTypeAttrib, {}},
        {dwg::DwgTypeBlockControl, {}},
        {dwg::DwgTypeBlockHeader, {}},
        {dwg::DwgTypeLayerControl, {}},
        {dwg::DwgTypeLayer, {}},
        {dwg::DwgTypeStyleControl, {}},
        {dwg::DwgTypeStyle, {}},
        {dwg::DwgTypeLinetypeControl, {}},
        {dwg::DwgTypeLinetype, {}},
        {dwg::DwgTypeViewControl, {}},
        {dwg::DwgTypeView, {false}},
        {dwg::DwgTypeUcsControl, {}},
        {dwg::DwgTypeUcs, {false}},
        {dwg::DwgTypeVPortControl, {}},
        {dwg::DwgTypeVPort, {}},
        {dwg::DwgTypeAppIdControl, {}},
        {dwg::DwgTypeAppId, {}},
        {dwg::DwgTypeDimStyleControl, {}},
        {dwg::DwgTypeDimStyle, {}},
        {dwg::DwgTypeVpEntHdrControl, {}},
        {dwg::DwgTypeVpEntHdr, {false}},
        {dwg::DwgTypeDictionary, {}},
        {dwg::DwgTypeDictionaryWithDefault, {}},
        {dwg::DwgTypeGroup, {false}},
        {dwg::DwgTypeLayout, {}},
        {dwg::DwgTypeLeader, {}},
        {dwg::DwgTypeMLine, {}},
        {dwg::DwgTypeMLineStyle, {}},
        {dwg::DwgTypeLwPolyline, {false}},
        {dwg::DwgTypePolyline2d, {false}},
        {dwg::DwgTypePoint, {false}},
        {dwg::DwgTypeDimOrdinate, {}},
        {dwg::DwgTypeDimLinear, {}},
        {dwg::DwgTypeDimAligned, {}},
        {dwg::DwgTypeDimAng3Pt, {}},
        {dwg::DwgTypeDimAng2Ln, {}},
        {dwg::DwgTypeDimRadius, {}},
        {dwg::DwgTypeDimDiameter, {}},
        {dwg::DwgTypeHatch, {}},
        {dwg::DwgTypeInsert, {}},
        {dwg::DwgTypeMInsert, {false}},
        {dwg::DwgTypePolyline3d, {}},
        {dwg::DwgTypePolylineMesh, {}},
        {dwg::DwgTypePolylinePface, {}},
        {dwg::DwgTypeVertex2d, {}},
        {dwg::DwgTypeVertex3d, {}},
        {dwg::DwgTypeVertexMesh, {}},
        {dwg::DwgTypeVertexPface, {}},
        {dwg::DwgTypeVertexPfaceFace, {}},
        {dwg::DwgTypeRay, {}},
        {dwg::DwgTypeXLine, {}},
        {dwg::DwgTypeSolid, {}},
        {dwg::DwgTypeTrace, {}},
        {dwg::DwgTypeShape, {}},
        {dwg::DwgTypeTolerance, {}},
        {dwg::DwgTypeSpline, {}},
        {dwg::DwgTypeViewport, {true, true, SameMViewSettings}},
        {dwg::DwgTypeRasterVariables, {}},
        {dwg::DwgTypeSortEntsTable, {}},
        {dwg::DwgTypeSpatialFilter, {false}},
        {dwg::DwgTypeSpatialIndex, {false}},
        {dwg::DwgTypeXRecord, {}},
        {dwg::DwgTypeText, {false}},
        {dwg::DwgTypeAttDef, {false}},
        {dwg::DwgTypeMText, {false}},
        {dwg::DwgTypeImage, {false}},
        {dwg::DwgTypeImageDef, {false}},
        {dwg::DwgTypeImageDefReactor, {false}},
        {dwg::DwgTypeOle2Frame, {false}},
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
                // An R13 file holds no raster image; it holds an LWPOLYLINE in the form of a
                // POLYLINE with its vertices, which the polyline encoder tests take.
                if (!object->HasDwgRecord(version) ||
                    (version == DwgVersion::R13 && object->typeNumber == dwg::DwgTypeLwPolyline)) {
                    continue;
                }
                SCOPED_TRACE(name + " type " + std::to_string(object->typeNumber) + " version " +
                             std::to_string(static_cast<int>(version)));
                auto decoded = dwg_test::RoundTrip<CDwgObject>(*object, version);
                ASSERT_NE(decoded, nullptr);
                if (type->second.besideDescription) {
                    EXPECT_TRUE(type->second.besideDescription(*object, *decoded, version));
                }
                ExpectSameDescribedFields(*object, *decoded, version);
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
