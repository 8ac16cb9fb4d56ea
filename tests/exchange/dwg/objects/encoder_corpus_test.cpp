// Every object of the encoded types in the corpus drawings, written again by its encoder in R13,
// R14 and R2000 and decoded by its reader, comes back with the same fields: its main fields
// compare equal, and the decoded copy encodes to the very same bytes.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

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

bool SameLine(const CDwgObject& a, const CDwgObject& b, DwgVersion version) {
    const auto& x = As<dwg::CDwgLine>(a);
    const auto& y = As<dwg::CDwgLine>(b);
    const bool zKept = version != DwgVersion::R2000 || x.zAreZero == 0;
    return x.start.x == y.start.x && x.start.y == y.start.y && x.end.x == y.end.x &&
           x.end.y == y.end.y && (!zKept || (x.start.z == y.start.z && x.end.z == y.end.z)) &&
           x.thickness == y.thickness && SamePoint(x.extrusion, y.extrusion);
}

bool SameCircle(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgCircle>(a);
    const auto& y = As<dwg::CDwgCircle>(b);
    return SamePoint(x.centre, y.centre) && x.radius == y.radius && x.thickness == y.thickness &&
           SamePoint(x.extrusion, y.extrusion);
}

bool SameArc(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgArc>(a);
    const auto& y = As<dwg::CDwgArc>(b);
    return SamePoint(x.centre, y.centre) && x.radius == y.radius && x.startAngle == y.startAngle &&
           x.endAngle == y.endAngle && SamePoint(x.extrusion, y.extrusion);
}

bool SameEllipse(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgEllipse>(a);
    const auto& y = As<dwg::CDwgEllipse>(b);
    return SamePoint(x.centre, y.centre) && SamePoint(x.majorAxis, y.majorAxis) &&
           SamePoint(x.extrusion, y.extrusion) && x.axisRatio == y.axisRatio &&
           x.startParameter == y.startParameter && x.endParameter == y.endParameter;
}

bool SameFace(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwg3dFace>(a);
    const auto& y = As<dwg::CDwg3dFace>(b);
    for (int i = 1; i < 4; ++i) {
        if (!SamePoint(x.corners[i], y.corners[i])) {
            return false;
        }
    }
    return x.corners[0].x == y.corners[0].x && x.corners[0].y == y.corners[0].y;
}

bool SameBlock(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    return As<dwg::CDwgBlock>(a).name == As<dwg::CDwgBlock>(b).name;
}

bool SameFrame(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    return a.ownHandle.Compare(b.ownHandle) == 0 && a.layerRef.Compare(b.layerRef) == 0;
}

bool SameAttribute(const CDwgObject& a, const CDwgObject& b, DwgVersion) {
    const auto& x = As<dwg::CDwgAttrib>(a);
    const auto& y = As<dwg::CDwgAttrib>(b);
    return x.text == y.text && x.tag == y.tag && x.insertionX == y.insertionX &&
           x.insertionY == y.insertionY && x.height == y.height &&
           x.styleHandle.Compare(y.styleHandle) == 0;
}

const std::map<int, SameFields>& EncodedTypes() {
    static const std::map<int, SameFields> types = {
        {dwg::DwgTypeLine, SameLine},        {dwg::DwgTypeCircle, SameCircle},
        {dwg::DwgTypeArc, SameArc},          {dwg::DwgTypeEllipse, SameEllipse},
        {dwg::DwgType3dFace, SameFace},      {dwg::DwgTypeBlock, SameBlock},
        {dwg::DwgTypeEndBlk, SameFrame},     {dwg::DwgTypeSeqEnd, SameFrame},
        {dwg::DwgTypeAttrib, SameAttribute},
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
                EXPECT_TRUE(type->second(*object, *decoded, version));
                EXPECT_EQ(decoded->ownHandle.Compare(object->ownHandle), 0);
                EXPECT_EQ(decoded->colour, object->colour);
                dwg_test::ExpectStableEncoding(*object, version);
            }
        }
    }
    for (const auto& [type, same] : EncodedTypes()) {
        EXPECT_GT(met[type], 0) << "no object of type " << type << " in the corpus";
    }
}

} // namespace
