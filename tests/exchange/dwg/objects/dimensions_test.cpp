// The seven DIMENSION kinds: the common fields by DWG version, each kind's points, the DIMSTYLE
// and block handles, and the DXF groups (the kind from group 70, flags mapped, names looked up,
// angles in radians).

#include "exchange/dwg/objects/dimensions.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/dxf_object_factory.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgDimension;
using dwg::DwgVersion;
using dwg_test::DxfGroups;

namespace {

// DXF gives angles in degrees and the objects hold radians; multiplying by this gives the expected
// value, so 90 becomes pi / 2.
constexpr double Degree = std::numbers::pi / 180;

// The common fields 1 to 14 with distinct values; R2000 records carry fields 10 to 13.
void WriteCommonFields(CDwgBitWriter& w) {
    // The bit stream carries no field tags, so the order and the form of each write must match
    // what the decoder reads. One value too many or too few shifts everything after it.
    dwg_test::WriteBd3(w, 0.0, 0.0, -1.0);
    w.WriteRawDouble(5.0);
    w.WriteRawDouble(6.0);
    w.WriteBitDouble(7.0);
    // 0x82 has its top bit set on purpose: it is 130 unsigned but 130 - 256 = -126 as a signed
    // char, so the flags check shows which way the byte is widened.
    w.WriteRawChar(0x82);
    w.WriteText("<> mm");
    w.WriteBitDouble(0.5);
    w.WriteBitDouble(0.25);
    dwg_test::WriteBd3(w, 2.0, 2.0, 2.0);
    w.WriteBitDouble(0.125);
    // The writer's own version decides, so one function serves all three record forms. For R13 and
    // R14 the 12 point follows the insertion rotation directly.
    if (w.GetVersion() == DwgVersion::R2000) {
        w.WriteBitShort(1);
        w.WriteBitShort(2);
        w.WriteBitDouble(1.5);
        w.WriteBitDouble(42.0);
    }
    w.WriteRawDouble(8.0);
    w.WriteRawDouble(9.0);
}

// The DIMSTYLE (0x30, hard pointer) and block (0x31, soft pointer) references.
void WriteDimensionHandles(CDwgBitWriter& w) {
    // The DIMSTYLE reference comes before the block reference, and the order alone tells the
    // decoder which is which.
    dwg_test::WriteRef(w, dwg::HandleCodeHardPointer, 0x30);
    dwg_test::WriteRef(w, dwg::HandleCodeSoftPointer, 0x31);
}

// Builds a complete record, with the shared fields first, then whatever own writes, then the two
// references, and decodes it as the given type. The result comes back as the base class; tests
// cast it to the concrete kind to reach its points. It is null when decoding fails.
std::unique_ptr<CDwgDimension> DecodeDimension(int type, DwgVersion version,
                                               const std::function<void(CDwgBitWriter&)>& own) {
    return dwg_test::DecodeEntityAs<CDwgDimension>(
        type, version,
        [&](CDwgBitWriter& w) {
            WriteCommonFields(w);
            own(w);
        },
        WriteDimensionHandles);
}

// Point i is (i, 10i, 100i), so the third is (3, 30, 300). Any single coordinate then identifies
// both the point and the axis, which is why the checks can look at one coordinate per point.
void WritePoints(CDwgBitWriter& w, int count) {
    for (int i = 1; i <= count; ++i) {
        dwg_test::WriteBd3(w, i, 10 * i, 100 * i);
    }
}

TEST(DimensionDwg, CommonFieldsByVersionAndTheTwoHandles) {
    for (DwgVersion version : {DwgVersion::R13, DwgVersion::R14, DwgVersion::R2000}) {
        SCOPED_TRACE(static_cast<int>(version));
        const bool r2000 = version == DwgVersion::R2000;
        // The aligned kind's own part is three points and one angle, the same for all three
        // versions.
        auto dimension = DecodeDimension(dwg::DwgTypeDimAligned, version, [](CDwgBitWriter& w) {
            WritePoints(w, 3);
            w.WriteBitDouble(0.75);
        });
        ASSERT_NE(dimension, nullptr);
        EXPECT_EQ(dimension->extrusion.z, -1.0);
        EXPECT_EQ(dimension->textMidpointY, 6.0);
        EXPECT_EQ(dimension->elevation, 7.0);
        EXPECT_EQ(dimension->flags, -126) << "the raw char sign-extended";
        EXPECT_EQ(dimension->userText, "<> mm");
        EXPECT_EQ(dimension->textRotation, 0.5);
        EXPECT_EQ(dimension->horizontalDirection, 0.25);
        EXPECT_EQ(dimension->insertionScale.y, 2.0);
        EXPECT_EQ(dimension->insertionRotation, 0.125);
        // Where the record has no such field, the value expected here is the one a new object
        // starts with.
        EXPECT_EQ(dimension->attachmentPoint, r2000 ? 1 : 5);
        EXPECT_EQ(dimension->lineSpacingStyle, r2000 ? 2 : 1);
        EXPECT_EQ(dimension->lineSpacingFactor, r2000 ? 1.5 : 1.0);
        EXPECT_EQ(dimension->actualMeasurement, r2000 ? 42.0 : -1.0);
        EXPECT_EQ(dimension->cloneInsertionX, 8.0);
        EXPECT_EQ(dimension->cloneInsertionY, 9.0);
        // Casting to a reference throws std::bad_cast if the decoder built another class, so a
        // wrong kind fails the test instead of giving a null pointer to check.
        const auto& aligned = dynamic_cast<const dwg::CDwgDimAligned&>(*dimension);
        // A z of 300 marks the third point written: the dimension line point follows the two
        // extension line origins.
        EXPECT_EQ(aligned.dimensionLinePoint.z, 300.0);
        EXPECT_EQ(aligned.extensionLineRotation, 0.75);
        EXPECT_EQ(dimension->dimStyleHandle.ToUInt64(), 0x30u);
        EXPECT_EQ(dimension->dimStyleHandle.GetCode(), dwg::HandleCodeHardPointer);
        EXPECT_EQ(dimension->blockHandle.ToUInt64(), 0x31u);
        EXPECT_EQ(dimension->blockHandle.GetCode(), dwg::HandleCodeSoftPointer)
            << "the code the file gives";
    }
}

TEST(DimensionDwg, EachKindReadsItsOwnFields) {
    // One row per kind. write adds the kind's own fields after the shared ones, and check casts
    // the result and looks at them. Keep the two in step: the values in check follow from the
    // order of the writes.
    struct Case {
        int type;
        std::function<void(CDwgBitWriter&)> write;
        std::function<void(const CDwgDimension&)> check;
    };
    const std::vector<Case> cases = {
        {dwg::DwgTypeDimOrdinate,
         [](CDwgBitWriter& w) {
             WritePoints(w, 3);
             // The ordinate flags are a raw char after the three points, separate from the shared
             // flags byte.
             w.WriteRawChar(1);
         },
         [](const CDwgDimension& d) {
             const auto& o = dynamic_cast<const dwg::CDwgDimOrdinate&>(d);
             EXPECT_EQ(o.definitionPoint.x, 1.0);
             EXPECT_EQ(o.featureLocation.y, 20.0);
             EXPECT_EQ(o.leaderEndPoint.z, 300.0);
             EXPECT_EQ(o.ordinateFlags, 1);
         }},
        {dwg::DwgTypeDimLinear,
         [](CDwgBitWriter& w) {
             WritePoints(w, 3);
             // Two different angles fix the order: the extension line rotation first, then the
             // dimension rotation. The aligned kind stops after the first.
             w.WriteBitDouble(0.1);
             w.WriteBitDouble(0.2);
         },
         [](const CDwgDimension& d) {
             const auto& l = dynamic_cast<const dwg::CDwgDimLinear&>(d);
             EXPECT_EQ(l.firstExtensionOrigin.x, 1.0);
             EXPECT_EQ(l.secondExtensionOrigin.x, 2.0);
             EXPECT_EQ(l.dimensionLinePoint.x, 3.0);
             EXPECT_EQ(l.extensionLineRotation, 0.1);
             EXPECT_EQ(l.dimensionRotation, 0.2);
         }},
        {dwg::DwgTypeDimAng3Pt, [](CDwgBitWriter& w) { WritePoints(w, 4); },
         [](const CDwgDimension& d) {
             const auto& a = dynamic_cast<const dwg::CDwgDimAng3Pt&>(d);
             EXPECT_EQ(a.arcPoint.x, 1.0);
             EXPECT_EQ(a.firstExtensionPoint.y, 20.0);
             EXPECT_EQ(a.secondExtensionPoint.z, 300.0);
             EXPECT_EQ(a.vertex.x, 4.0);
         }},
        {dwg::DwgTypeDimAng2Ln,
         [](CDwgBitWriter& w) {
             // The arc point comes before the four points and is two raw doubles with no z.
             // Negative values keep it apart from anything WritePoints produces.
             w.WriteRawDouble(-1.0);
             w.WriteRawDouble(-2.0);
             WritePoints(w, 4);
         },
         [](const CDwgDimension& d) {
             const auto& a = dynamic_cast<const dwg::CDwgDimAng2Ln&>(d);
             EXPECT_EQ(a.arcPointX, -1.0);
             EXPECT_EQ(a.arcPointY, -2.0);
             EXPECT_EQ(a.firstLineStart.x, 1.0);
             EXPECT_EQ(a.firstLineEnd.x, 2.0);
             EXPECT_EQ(a.secondLineStart.x, 3.0);
             EXPECT_EQ(a.secondLineEnd.z, 400.0);
         }},
        {dwg::DwgTypeDimRadius,
         [](CDwgBitWriter& w) {
             WritePoints(w, 2);
             w.WriteBitDouble(3.5);
         },
         [](const CDwgDimension& d) {
             // Radius and diameter share this base class, so the cast would accept either; the
             // typeNumber check in the loop below is what tells them apart.
             const auto& r = dynamic_cast<const dwg::CDwgDimRadial&>(d);
             EXPECT_EQ(r.firstPoint.x, 1.0);
             EXPECT_EQ(r.secondPoint.x, 2.0);
             EXPECT_EQ(r.leaderLength, 3.5);
         }},
        {dwg::DwgTypeDimDiameter,
         [](CDwgBitWriter& w) {
             WritePoints(w, 2);
             w.WriteBitDouble(4.5);
         },
         [](const CDwgDimension& d) {
             const auto& r = dynamic_cast<const dwg::CDwgDimRadial&>(d);
             EXPECT_EQ(r.firstPoint.y, 10.0);
             EXPECT_EQ(r.secondPoint.y, 20.0);
             EXPECT_EQ(r.leaderLength, 4.5);
         }},
    };
    for (const Case& c : cases) {
        // Adds the type number to any failure message, since all kinds run through the same lines.
        SCOPED_TRACE(c.type);
        auto dimension = DecodeDimension(c.type, DwgVersion::R2000, c.write);
        ASSERT_NE(dimension, nullptr);
        EXPECT_EQ(dimension->typeNumber, c.type);
        EXPECT_EQ(dimension->classObjectFlag, dwg::ClassObjectEntity);
        c.check(*dimension);
        EXPECT_EQ(dimension->blockHandle.ToUInt64(), 0x31u);
    }
}

// The record ends after the shared fields, so the two points, the leader length and both
// references are absent. The decode must give null, not a half-filled dimension.
TEST(DimensionDwg, ARecordWithoutItsOwnFieldsAndHandlesFails) {
    auto dimension = dwg_test::DecodeEntityAs<CDwgDimension>(
        dwg::DwgTypeDimRadius, DwgVersion::R14, [](CDwgBitWriter& w) { WriteCommonFields(w); });
    EXPECT_EQ(dimension, nullptr);
}

// A database with the block record "*D1" (0x40, DXF name "*D1") and the DIMSTYLE "ISO" (0x41).
struct DimensionDatabase {
    DimensionDatabase() {
        auto block = std::make_unique<dwg::CDwgBlockHeader>();
        block->name = "*D1";
        block->dxfName = "*D1";
        // The handle is set while the local pointer still owns the object; after the move into the
        // database the pointer is empty.
        block->ownHandle = CDwgDatabase::MakeHandle(0x40);
        database.AddObject(std::move(block));
        auto style = std::make_unique<dwg::CDwgDimStyleTableRecord>();
        style->head.name = "ISO";
        style->ownHandle = CDwgDatabase::MakeHandle(0x41);
        database.AddObject(std::move(style));
    }

    // The kind the DXF factory builds for the groups, parsed from them.
    CDwgDimension* Parse(const DxfGroups& groups) {
        // The caller's groups are framed as one complete entity: the group 0 that opens it and, at
        // the end, another group 0 at which reading has to stop.
        DxfGroups all = {{0, "DIMENSION"}};
        all.insert(all.end(), groups.begin(), groups.end());
        all.emplace_back(0, "ENDSEC");
        dwg_test::GroupStream stream(all);
        // The class must be chosen before any field is parsed, yet group 70 may come after other
        // groups, as in the name test below. The factory therefore has to find it and still leave
        // the groups for ReadDxf.
        auto created = dwg::CreateDxfObject(stream.stream);
        // The object joins the database before it reads its groups: ReadDxf receives only the
        // stream, and names in groups 2 and 3 are resolved against the objects stored here. The
        // database owns the result, so the returned pointer is good only while the fixture lives.
        auto* dimension = dynamic_cast<CDwgDimension*>(database.AddObject(std::move(created)));
        // EXPECT followed by an if, because ASSERT needs a function returning void. On failure the
        // caller receives null.
        EXPECT_NE(dimension, nullptr);
        if (dimension != nullptr) {
            EXPECT_EQ(dimension->ReadDxf(stream.stream), 0);
            // The reader must stop on the group 0 that follows the entity and leave it as the
            // current group.
            EXPECT_EQ(stream.stream.Group().text, "ENDSEC");
        }
        return dimension;
    }

    CDwgDatabase database;
};

TEST(DimensionDxf, Group70GivesTheKindAndTheFlags) {
    // The low three bits of the value choose the kind. Of the rest, 128 clears bit 1 of the stored
    // flags, which is otherwise set, 32 sets bit 2, and 64 becomes the ordinate flag. So 230 = 128
    // + 64 + 32 + 6 is an ordinate with flags 2 and ordinate flag 1, and 33 = 32 + 1 is aligned
    // with flags 1 + 2 = 3.
    struct Case {
        const char* value;
        int type;
        int16_t flags;
        // -1 marks the kinds that have no ordinate flags; the loop skips the check for them.
        int16_t ordinateFlags;
    };
    const std::vector<Case> cases = {
        {"6", dwg::DwgTypeDimOrdinate, 1, 0},
        {"70", dwg::DwgTypeDimOrdinate, 1, 1}, // 0x40 + 6: an x-ordinate
        {"230", dwg::DwgTypeDimOrdinate, 2, 1},
        {"161", dwg::DwgTypeDimAligned, 2, -1},
        {"33", dwg::DwgTypeDimAligned, 3, -1},
        {"0", dwg::DwgTypeDimLinear, 1, -1},
        {"7", dwg::DwgTypeDimLinear, 1, -1},
        {"2", dwg::DwgTypeDimAng2Ln, 1, -1},
        {"3", dwg::DwgTypeDimDiameter, 1, -1},
        {"4", dwg::DwgTypeDimRadius, 1, -1},
        {"133", dwg::DwgTypeDimAng3Pt, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A fresh database for each row, so no row depends on objects left by an earlier one.
        DimensionDatabase fixture;
        CDwgDimension* dimension = fixture.Parse({{70, c.value}});
        ASSERT_NE(dimension, nullptr);
        EXPECT_EQ(dimension->typeNumber, c.type);
        EXPECT_EQ(dimension->flags, c.flags);
        if (c.ordinateFlags >= 0) {
            EXPECT_EQ(dynamic_cast<dwg::CDwgDimOrdinate&>(*dimension).ordinateFlags,
                      c.ordinateFlags);
        }
    }
    DimensionDatabase fixture;
    // With no group 70 the result is the same kind as for the value 0.
    EXPECT_EQ(fixture.Parse({{10, "1"}})->typeNumber, dwg::DwgTypeDimLinear) << "no group 70";
}

TEST(DimensionDxf, NamesLeadToTheBlockAndTheStyle) {
    DimensionDatabase fixture;
    // The names are given in lower case while the database holds "*D1" and "ISO", so the lookup
    // has to ignore case. Both handles come out as hard pointers, whereas a DWG record keeps
    // whatever code it was written with.
    const CDwgDimension* found = fixture.Parse({{2, "*d1"}, {3, "iso"}, {70, "0"}});
    EXPECT_EQ(found->blockHandle.ToUInt64(), 0x40u);
    EXPECT_EQ(found->blockHandle.GetCode(), dwg::HandleCodeHardPointer);
    EXPECT_EQ(found->dimStyleHandle.ToUInt64(), 0x41u);
    EXPECT_EQ(found->dimStyleHandle.GetCode(), dwg::HandleCodeHardPointer);
    // A name that matches nothing is not an error: parsing still succeeds, and the handle has no
    // bytes. The block reference keeps its hard pointer code even then.
    const CDwgDimension* missing = fixture.Parse({{2, "*D9"}, {3, "NONE"}, {70, "0"}});
    EXPECT_EQ(missing->blockHandle.GetByteCount(), 0);
    EXPECT_EQ(missing->blockHandle.GetCode(), dwg::HandleCodeHardPointer);
    EXPECT_EQ(missing->dimStyleHandle.GetByteCount(), 0);
}

TEST(DimensionDxf, CommonGroupsAnglesAndElevation) {
    DimensionDatabase fixture;
    // Linear is used because it has all three rotations. Group 53 goes to the text, 50 to the
    // dimension line and 52 to the extension lines; 90, 45 and 30 keep them apart.
    const auto* linear = dynamic_cast<const dwg::CDwgDimLinear*>(fixture.Parse(
        {{70, "0"},  {1, "text"},  {11, "1"},   {21, "2"},  {31, "3"}, {12, "4"},  {22, "5"},
         {32, "6"},  {41, "1.25"}, {42, "9.5"}, {71, "3"},  {72, "2"}, {210, "0"}, {230, "-1"},
         {53, "90"}, {50, "45"},   {52, "30"},  {51, "10"}, {13, "7"}, {14, "8"},  {10, "9"}}));
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->userText, "text");
    EXPECT_EQ(linear->textMidpointX, 1.0);
    EXPECT_EQ(linear->textMidpointY, 2.0);
    EXPECT_EQ(linear->elevation, 6.0) << "the later of 31 and 32";
    EXPECT_EQ(linear->cloneInsertionX, 4.0);
    EXPECT_EQ(linear->cloneInsertionY, 5.0);
    EXPECT_EQ(linear->lineSpacingFactor, 1.25);
    EXPECT_EQ(linear->actualMeasurement, 9.5);
    EXPECT_EQ(linear->attachmentPoint, 3);
    EXPECT_EQ(linear->lineSpacingStyle, 2);
    EXPECT_EQ(linear->extrusion.z, -1.0);
    // The expected angles are products with a rounded pi, so these checks allow a few units in the
    // last place, while values copied straight from the groups are compared exactly.
    EXPECT_DOUBLE_EQ(linear->textRotation, 90 * Degree);
    EXPECT_DOUBLE_EQ(linear->dimensionRotation, 45 * Degree);
    EXPECT_DOUBLE_EQ(linear->extensionLineRotation, 30 * Degree);
    EXPECT_EQ(linear->horizontalDirection, 0.0) << "group 51 is not read";
    EXPECT_EQ(linear->firstExtensionOrigin.x, 7.0);
    EXPECT_EQ(linear->secondExtensionOrigin.x, 8.0);
    EXPECT_EQ(linear->dimensionLinePoint.x, 9.0);

    // The two-line kind takes its arc point from groups 16 and 26, and group 36, which would be
    // that point's z, goes to the elevation instead. Here it comes after 31, so 2 replaces 1.
    const auto* angular = dynamic_cast<const dwg::CDwgDimAng2Ln*>(
        fixture.Parse({{70, "2"}, {31, "1"}, {36, "2"}, {16, "3"}, {26, "4"}, {15, "5"}}));
    ASSERT_NE(angular, nullptr);
    EXPECT_EQ(angular->elevation, 2.0) << "36 sets the one elevation";
    EXPECT_EQ(angular->arcPointX, 3.0);
    EXPECT_EQ(angular->arcPointY, 4.0);
    EXPECT_EQ(angular->secondLineStart.x, 5.0);
}

TEST(DimensionDxf, DiameterAndRadiusTakeTheirPointsInOppositeOrder) {
    DimensionDatabase fixture;
    // The same points serve both kinds: the 10 point is (1, 2, 3) and the 15 point is (4, 5, 6).
    // Only group 70 changes between the passes.
    const DxfGroups points = {{10, "1"}, {20, "2"}, {30, "3"}, {15, "4"},
                              {25, "5"}, {35, "6"}, {40, "7"}};
    for (const char* kind : {"3", "4"}) {
        DxfGroups groups = {{70, kind}};
        groups.insert(groups.end(), points.begin(), points.end());
        const auto* radial = dynamic_cast<const dwg::CDwgDimRadial*>(fixture.Parse(groups));
        ASSERT_NE(radial, nullptr);
        const bool diameter = radial->typeNumber == dwg::DwgTypeDimDiameter;
        // For a diameter the 15 point comes first, so x is 4 and the second point's z is 3; for a
        // radius the 10 point comes first, giving 1 and 6. This is the order in which the DWG
        // records store them, so an object read from DXF can be written without swapping.
        EXPECT_EQ(radial->firstPoint.x, diameter ? 4.0 : 1.0) << kind;
        EXPECT_EQ(radial->secondPoint.z, diameter ? 3.0 : 6.0) << kind;
        EXPECT_EQ(radial->leaderLength, 7.0);
    }
}

} // namespace
