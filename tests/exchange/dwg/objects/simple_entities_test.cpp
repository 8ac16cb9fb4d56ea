// The simple entities decode their DWG records of R13/R14 and R2000 and parse their DXF groups.

#include "exchange/dwg/objects/simple_entities.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/object_type_table.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgObject;
using dwg::DwgPoint3;
using dwg::DwgVersion;
using dwg_test::WriteBd3;

namespace {

using Check = std::function<void(const CDwgObject&)>;

template <typename T> const T& As(const CDwgObject& object) {
    const auto* typed = dynamic_cast<const T*>(&object);
    EXPECT_NE(typed, nullptr);
    return *typed;
}

// Compares within four units in the last place, as EXPECT_DOUBLE_EQ does, and names the failing
// coordinate. The integers in the cases below convert to double without loss.
void ExpectPoint(const DwgPoint3& point, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(point.x, x);
    EXPECT_DOUBLE_EQ(point.y, y);
    EXPECT_DOUBLE_EQ(point.z, z);
}

// One row of the DWG table: the writer puts the entity's own fields into the record, and the check
// looks at the decoded object. The handle writer stays null for entities without handles of their
// own. The name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct DwgCase {
    const char* name;
    int type;
    DwgVersion version;
    dwg_test::FieldWriter fields;
    Check check;
    dwg_test::FieldWriter handles = nullptr;
};

const std::vector<DwgCase>& DwgCases() {
    // The table is built on the first call and lives until the program ends, so the reference
    // returned stays valid and nothing depends on the order in which static objects are
    // initialised.
    static const std::vector<DwgCase> cases = {
        {"LineR13", dwg::DwgTypeLine, DwgVersion::R13,
         [](CDwgBitWriter& w) {
             // R13 stores the two points whole, one after the other. Six different coordinates
             // make any mix-up between start and end visible.
             WriteBd3(w, 1, 2, 3);
             WriteBd3(w, 4, 5, 6);
             w.WriteBitThickness(0.5);
             w.WriteBitExtrusion(0, 1, 0);
         },
         [](const CDwgObject& o) {
             const auto& line = As<dwg::CDwgLine>(o);
             ExpectPoint(line.start, 1, 2, 3);
             ExpectPoint(line.end, 4, 5, 6);
             EXPECT_EQ(line.thickness, 0.5);
             ExpectPoint(line.extrusion, 0, 1, 0);
         }},
        {"LineR2000WithZ", dwg::DwgTypeLine, DwgVersion::R2000,
         [](CDwgBitWriter& w) {
             // R2000 leads with the bit that tells whether z is left out; 0 means the z pair
             // follows. The coordinates then go in pairs by axis, not by point: the start's value
             // raw, the end's value against it as default.
             w.WriteBit(0);
             w.WriteRawDouble(1.5);
             w.WriteBitDoubleDefault(5.0, 1.5);
             w.WriteRawDouble(2.0);
             w.WriteBitDoubleDefault(2.0, 2.0); // the 00 form: the start's value
             w.WriteRawDouble(3.0);
             // The end's z is coded against the start's z of 3.0. A reader that used another
             // default would still get -7.25 if the full value is stored, which is why the y pair
             // above, with equal values, matters as well.
             w.WriteBitDoubleDefault(-7.25, 3.0);
             w.WriteBitThickness(0.0);
             w.WriteBitExtrusion(0, 0, 1);
         },
         [](const CDwgObject& o) {
             const auto& line = As<dwg::CDwgLine>(o);
             EXPECT_EQ(line.zAreZero, 0);
             ExpectPoint(line.start, 1.5, 2, 3);
             ExpectPoint(line.end, 5, 2, -7.25);
             ExpectPoint(line.extrusion, 0, 0, 1);
         }},
        {"LineR2000ZeroZ", dwg::DwgTypeLine, DwgVersion::R2000,
         [](CDwgBitWriter& w) {
             // With the bit set, no z values are written at all. The thickness follows the y pair
             // directly, and the reader has to supply 0 for both z coordinates.
             w.WriteBit(1);
             w.WriteRawDouble(10.0);
             w.WriteBitDoubleDefault(10.0, 10.0);
             w.WriteRawDouble(20.0);
             w.WriteBitDoubleDefault(-4.0, 20.0);
             w.WriteBitThickness(2.0);
             w.WriteBitExtrusion(0, 0, 1);
         },
         [](const CDwgObject& o) {
             const auto& line = As<dwg::CDwgLine>(o);
             EXPECT_EQ(line.zAreZero, 1);
             ExpectPoint(line.start, 10, 20, 0);
             ExpectPoint(line.end, 10, -4, 0);
             EXPECT_EQ(line.thickness, 2.0);
         }},
        {"PointR13", dwg::DwgTypePoint, DwgVersion::R13,
         [](CDwgBitWriter& w) {
             WriteBd3(w, -1, 0, 1);
             w.WriteBitThickness(0.25);
             w.WriteBitExtrusion(0, 0, 1);
             // The angle comes after the extrusion, at the very end. DWG stores it in radians, so
             // 0.5 must come back unscaled, unlike the degrees of the DXF groups.
             w.WriteBitDouble(0.5);
         },
         [](const CDwgObject& o) {
             const auto& point = As<dwg::CDwgPoint>(o);
             ExpectPoint(point.position, -1, 0, 1);
             EXPECT_EQ(point.thickness, 0.25);
             EXPECT_EQ(point.xAxisAngle, 0.5);
         }},
        {"ArcR2000", dwg::DwgTypeArc, DwgVersion::R2000,
         [](CDwgBitWriter& w) {
             WriteBd3(w, 5, 6, 0);
             w.WriteBitDouble(2.5);
             w.WriteBitThickness(0.0);
             w.WriteBitExtrusion(0, 0, -1);
             // The angles follow the extrusion instead of the radius. The extrusion here is (0, 0,
             // -1), so it needs its long form, and a reader that assumed the default would take
             // the angles from the wrong bits.
             w.WriteBitDouble(0.25);
             w.WriteBitDouble(3.0);
         },
         [](const CDwgObject& o) {
             const auto& arc = As<dwg::CDwgArc>(o);
             ExpectPoint(arc.centre, 5, 6, 0);
             EXPECT_EQ(arc.radius, 2.5);
             ExpectPoint(arc.extrusion, 0, 0, -1);
             EXPECT_EQ(arc.startAngle, 0.25);
             EXPECT_EQ(arc.endAngle, 3.0);
         }},
        {"CircleR14", dwg::DwgTypeCircle, DwgVersion::R14,
         [](CDwgBitWriter& w) {
             WriteBd3(w, 1, 1, 1);
             w.WriteBitDouble(9.0);
             w.WriteBitThickness(1.0);
             w.WriteBitExtrusion(0, 0, 1);
         },
         [](const CDwgObject& o) {
             const auto& circle = As<dwg::CDwgCircle>(o);
             ExpectPoint(circle.centre, 1, 1, 1);
             EXPECT_EQ(circle.radius, 9.0);
             EXPECT_EQ(circle.thickness, 1.0);
         }},
        {"EllipseR2000", dwg::DwgTypeEllipse, DwgVersion::R2000,
         [](CDwgBitWriter& w) {
             WriteBd3(w, 1, 2, 0);
             WriteBd3(w, 3, 0, 0);
             // The short extrusion form of R2000 would take the leading bit of these values for
             // the default direction and stop there, so the ratio and both parameters after it
             // would be read out of place.
             WriteBd3(w, 0, 0, 1); // BD, not BE
             w.WriteBitDouble(0.5);
             w.WriteBitDouble(0.0);
             w.WriteBitDouble(6.0);
         },
         [](const CDwgObject& o) {
             const auto& ellipse = As<dwg::CDwgEllipse>(o);
             ExpectPoint(ellipse.centre, 1, 2, 0);
             ExpectPoint(ellipse.majorAxis, 3, 0, 0);
             EXPECT_EQ(ellipse.axisRatio, 0.5);
             EXPECT_EQ(ellipse.endParameter, 6.0);
         }},
        {"SolidR13", dwg::DwgTypeSolid, DwgVersion::R13,
         [](CDwgBitWriter& w) {
             w.WriteBitThickness(0.0);
             w.WriteBitDouble(4.0);
             // Four corners as raw x, y pairs: (0, 0), (1, 0), (0, 1) and (1, 1). Their z is not
             // in the record; the single elevation before them applies to all.
             for (double v : {0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
                 w.WriteRawDouble(v);
             }
             w.WriteBitExtrusion(0, 0, 1);
         },
         [](const CDwgObject& o) {
             const auto& solid = As<dwg::CDwgSolid>(o);
             // The elevation stays in its own member and is not copied into the corners, whose z
             // remains 0 even though the elevation is 4.
             EXPECT_EQ(solid.elevation, 4.0);
             ExpectPoint(solid.corners[1], 1, 0, 0);
             ExpectPoint(solid.corners[3], 1, 1, 0);
         }},
        {"TraceR2000", dwg::DwgTypeTrace, DwgVersion::R2000,
         [](CDwgBitWriter& w) {
             w.WriteBitThickness(3.0);
             w.WriteBitDouble(0.0);
             // TRACE has the same layout as SOLID. The values run from 1 to 8, so each corner can
             // be told from its position: the last pair, 7 and 8, belongs to corner index 3.
             for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}) {
                 w.WriteRawDouble(v);
             }
             w.WriteBitExtrusion(0, 0, 1);
         },
         [](const CDwgObject& o) {
             const auto& trace = As<dwg::CDwgTrace>(o);
             EXPECT_EQ(trace.thickness, 3.0);
             ExpectPoint(trace.corners[0], 1, 2, 0);
             ExpectPoint(trace.corners[3], 7, 8, 0);
         }},
        {"ShapeR14", dwg::DwgTypeShape, DwgVersion::R14,
         [](CDwgBitWriter& w) {
             // Several doubles stand in a row here with no marker between them, so each has a
             // value of its own and an exchange would show in the checks.
             WriteBd3(w, 1, 2, 3);
             w.WriteBitDouble(2.0);
             w.WriteBitDouble(0.5);
             w.WriteBitDouble(0.75);
             w.WriteBitDouble(0.1);
             w.WriteBitDouble(1.25); // thickness as BD
             w.WriteBitShort(135);
             WriteBd3(w, 0, 0, 1);
         },
         [](const CDwgObject& o) {
             const auto& shape = As<dwg::CDwgShape>(o);
             ExpectPoint(shape.insertion, 1, 2, 3);
             EXPECT_EQ(shape.scale, 2.0);
             EXPECT_EQ(shape.widthFactor, 0.75);
             EXPECT_EQ(shape.thickness, 1.25);
             EXPECT_EQ(shape.shapeNumber, 135);
             // The style is no field of the data part; it comes from the handle writer at the end
             // of this row, the only row that has one. Both the value and the reference code must
             // survive.
             EXPECT_EQ(shape.styleRef.ToUInt64(), 0x11u);
             EXPECT_EQ(shape.styleRef.GetCode(), dwg::HandleCodeHardPointer);
         },
         [](CDwgBitWriter& w) { w.WriteHandle(dwg::HandleCodeHardPointer, std::vector<uint8_t>{0x11}); }},
        {"3dFaceR13", dwg::DwgType3dFace, DwgVersion::R13,
         [](CDwgBitWriter& w) {
             // Corner n gets (n, n + 10, n + 20), so index 2 must come back as (2, 12, 22). R13
             // has no leading bits: all corners are stored whole and the edge flags always follow.
             for (int corner = 0; corner < 4; ++corner) {
                 WriteBd3(w, corner, corner + 10, corner + 20);
             }
             w.WriteBitShort(5);
         },
         [](const CDwgObject& o) {
             const auto& face = As<dwg::CDwg3dFace>(o);
             ExpectPoint(face.corners[2], 2, 12, 22);
             EXPECT_EQ(face.invisibleEdges, 5);
         }},
        {"3dFaceR2000WithFlagsAndZ", dwg::DwgType3dFace, DwgVersion::R2000,
         [](CDwgBitWriter& w) {
             // Both leading bits are 0: edge flags will follow at the end, and the first corner
             // has a z of its own. Only that corner is written raw.
             w.WriteBit(0);
             w.WriteBit(0);
             w.WriteRawDouble(1.0);
             w.WriteRawDouble(2.0);
             w.WriteRawDouble(3.0);
             // Each coordinate is coded against the same coordinate of the corner before it. Where
             // the value is unchanged, the writer is given the value itself as default, which
             // yields the short form; only 4.0 differs here, from an x of 1.0.
             for (double v : {4.0, 2.0, 3.0}) { // corner 2 against corner 1
                 w.WriteBitDoubleDefault(v, v == 4.0 ? 1.0 : v);
             }
             // The chain moves on to corner 2. If the reader kept corner 1 as the base, the
             // unchanged x of corner 3 would decode as 1 and not as 4.
             for (double v : {4.0, 6.0, 3.0}) { // corner 3 against corner 2
                 w.WriteBitDoubleDefault(v, v == 6.0 ? 2.0 : v);
             }
             for (double v : {1.0, 6.0, 3.0}) { // corner 4 against corner 3
                 w.WriteBitDoubleDefault(v, v == 1.0 ? 4.0 : v);
             }
             w.WriteBitShort(9);
         },
         [](const CDwgObject& o) {
             const auto& face = As<dwg::CDwg3dFace>(o);
             EXPECT_EQ(face.hasNoFlags, 0);
             EXPECT_EQ(face.zIsZero, 0);
             ExpectPoint(face.corners[0], 1, 2, 3);
             ExpectPoint(face.corners[1], 4, 2, 3);
             ExpectPoint(face.corners[2], 4, 6, 3);
             ExpectPoint(face.corners[3], 1, 6, 3);
             EXPECT_EQ(face.invisibleEdges, 9);
         }},
        {"3dFaceR2000WithoutFlagsAndZ", dwg::DwgType3dFace, DwgVersion::R2000,
         [](CDwgBitWriter& w) {
             // Both bits are 1: the first corner's z is left out and so are the edge flags, so the
             // record's fields end with the last corner.
             w.WriteBit(1);
             w.WriteBit(1);
             w.WriteRawDouble(1.0);
             w.WriteRawDouble(2.0);
             // Three corners of three coordinates each, z included even though the first corner's
             // z was omitted. Equal arguments give the short form, which stores no number, so the
             // writer's 0.0 never reaches the record. The reader inserts its own defaults, and
             // each corner repeats (1, 2, 0).
             for (int i = 0; i < 9; ++i) {
                 w.WriteBitDoubleDefault(0.0, 0.0);
             }
         },
         [](const CDwgObject& o) {
             const auto& face = As<dwg::CDwg3dFace>(o);
             ExpectPoint(face.corners[0], 1, 2, 0);
             ExpectPoint(face.corners[3], 1, 2, 0);
             EXPECT_EQ(face.invisibleEdges, 0);
         }},
        {"RayR2000", dwg::DwgTypeRay, DwgVersion::R2000,
         [](CDwgBitWriter& w) {
             WriteBd3(w, 1, 2, 3);
             WriteBd3(w, 0, 1, 0);
         },
         [](const CDwgObject& o) {
             const auto& ray = As<dwg::CDwgRay>(o);
             ExpectPoint(ray.basePoint, 1, 2, 3);
             ExpectPoint(ray.direction, 0, 1, 0);
         }},
        {"XLineR13", dwg::DwgTypeXLine, DwgVersion::R13,
         [](CDwgBitWriter& w) {
             // An XLINE has the same two vectors as a RAY, a point and a direction, with no form
             // that depends on the version between this R13 row and the R2000 one above.
             WriteBd3(w, -1, -2, 0);
             WriteBd3(w, 1, 0, 0);
         },
         [](const CDwgObject& o) {
             ExpectPoint(As<dwg::CDwgXLine>(o).direction, 1, 0, 0);
         }},
        {"RegionR2000", dwg::DwgTypeRegion, DwgVersion::R2000,
         [](CDwgBitWriter& w) {
             w.WriteBit(0);
             w.WriteBitShort(1);
             // The modeler data comes in blocks, each with its length in front, and a block of
             // length 0 ends them. Two blocks of different length check that the reader joins
             // them: 'a', 'b', 'c' and then 'd'.
             w.WriteBitLong(3);
             w.WriteBytes(std::vector<uint8_t>{'a', 'b', 'c'});
             w.WriteBitLong(1);
             w.WriteBytes(std::vector<uint8_t>{'d'});
             w.WriteBitLong(0);
         },
         [](const CDwgObject& o) {
             const auto& region = As<dwg::CDwgRegion>(o);
             EXPECT_EQ(region.modelerData, (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
             // The version reported is 64, not the 1 written in the record; the DXF case for
             // 3DSOLID expects the same value.
             EXPECT_EQ(region.modelerVersion, 64);
         }},
    };
    return cases;
}

// Goes from the type number through the type table, as a loader would, so the tests also cover the
// table's rows. A number without a row gives null.
std::unique_ptr<CDwgObject> Make(int type) {
    const dwg::DwgTypeRow* row = dwg::FindTypeRow(type);
    return row != nullptr ? dwg::CreateObject(*row) : nullptr;
}

class SimpleEntityDwg : public ::testing::TestWithParam<DwgCase> {};

TEST_P(SimpleEntityDwg, DecodesItsFieldsAndReachesTheHandles) {
    const DwgCase& c = GetParam();
    // The reader works on a view of these bytes, so the vector has to stay alive and unchanged
    // until the object has been read.
    const auto data = dwg_test::EntityData(c.type, 0x2A, c.version, c.fields, c.handles);
    dwg_test::ReaderOn reader(std::span<const uint8_t>(data), c.version);
    reader->MarkStart();
    // The type code is taken off here, before the object exists, because ReadDwg starts at the
    // bits after it. The order matters: mark the start, read the type, create the object, read the
    // rest.
    ASSERT_EQ(reader->ReadBitShort(), c.type);
    auto object = Make(c.type);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->ReadDwg(*reader), 0);
    EXPECT_EQ(object->ownHandle.ToUInt64(), 0x2Au);
    // The layer's 0x10 is not in the table's rows; EntityData puts it into each record, so one
    // expectation fits every entity.
    EXPECT_EQ(object->layerRef.ToUInt64(), 0x10u) << "the common handles follow the fields";
    EXPECT_EQ(object->classObjectFlag, dwg::ClassObjectEntity);
    c.check(*object);
}

// A record that ends inside its fields (the reader limited as the loader limits it) fails.
TEST_P(SimpleEntityDwg, ARecordCutShortFails) {
    const DwgCase& c = GetParam();
    const auto data = dwg_test::EntityData(c.type, 0x2A, c.version, c.fields, c.handles);
    dwg_test::ReaderOn reader(std::span<const uint8_t>(data), c.version);
    reader->MarkStart();
    // The size is made signed before the subtraction. Taking two bytes off leaves the start of the
    // record intact, so the failure has to come from running out of data and not from a wrong
    // type.
    reader->LimitTo(static_cast<int64_t>(data.size()) - 2);
    // The value is not needed, but its bits must be consumed, or ReadDwg would take them for the
    // beginning of its own data.
    reader->ReadBitShort();
    auto object = Make(c.type);
    EXPECT_EQ(object->ReadDwg(*reader), -1);
}

// Both tests of the suite run for each row of the table, so a new row is checked for decoding and
// for the failure on a short record at once.
INSTANTIATE_TEST_SUITE_P(Records, SimpleEntityDwg, ::testing::ValuesIn(DwgCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of the DXF table. The groups are only the entity's content; the group 0 that opens the
// entity and the one that ends it are added by the tests.
struct DxfCase {
    const char* name;
    int type;
    dwg_test::DxfGroups groups;
    Check check;
};

const std::vector<DxfCase>& DxfCases() {
    static const std::vector<DxfCase> cases = {
        {"LineWithZ", dwg::DwgTypeLine,
         {{10, "1"}, {20, "2"}, {30, "0.0"}, {11, "4"}, {21, "5"}, {31, "0.0"}, {62, "3"},
          {39, "0.5"}, {230, "-1"}},
         [](const CDwgObject& o) {
             const auto& line = As<dwg::CDwgLine>(o);
             // Both z groups hold 0.0 and still clear the flag: what counts is that a z group is
             // present, not its value. The next row has none, and there the flag stays 1.
             EXPECT_EQ(line.zAreZero, 0);
             ExpectPoint(line.start, 1, 2, 0);
             ExpectPoint(line.end, 4, 5, 0);
             EXPECT_EQ(line.thickness, 0.5);
             EXPECT_EQ(line.extrusion.z, -1.0);
             EXPECT_EQ(line.colour, 3) << "the common groups are handled";
         }},
        {"LineWithoutZ", dwg::DwgTypeLine, {{10, "1"}, {11, "2"}},
         [](const CDwgObject& o) { EXPECT_EQ(As<dwg::CDwgLine>(o).zAreZero, 1); }},
        {"ArcAnglesInDegrees", dwg::DwgTypeArc, {{40, "2"}, {50, "90"}, {51, "180"}},
         [](const CDwgObject& o) {
             const auto& arc = As<dwg::CDwgArc>(o);
             EXPECT_EQ(arc.radius, 2.0);
             // DXF gives degrees and the member holds radians: 90 becomes half of pi. This
             // comparison is exact to the last bit, while the end angle is allowed the usual
             // rounding tolerance.
             EXPECT_EQ(arc.startAngle, 1.5707963267948966);
             EXPECT_DOUBLE_EQ(arc.endAngle, std::numbers::pi);
         }},
        {"PointAngle", dwg::DwgTypePoint, {{10, "3"}, {20, "4"}, {30, "5"}, {50, "180"}},
         [](const CDwgObject& o) {
             const auto& point = As<dwg::CDwgPoint>(o);
             ExpectPoint(point.position, 3, 4, 5);
             EXPECT_DOUBLE_EQ(point.xAxisAngle, std::numbers::pi);
         }},
        {"CircleRadius", dwg::DwgTypeCircle, {{10, "1"}, {40, "7.5"}, {210, "0"}},
         [](const CDwgObject& o) { EXPECT_EQ(As<dwg::CDwgCircle>(o).radius, 7.5); }},
        {"EllipseParametersUnchanged", dwg::DwgTypeEllipse,
         {{11, "2"}, {21, "0"}, {40, "0.5"}, {41, "1.5"}, {42, "3.0"}},
         [](const CDwgObject& o) {
             const auto& ellipse = As<dwg::CDwgEllipse>(o);
             ExpectPoint(ellipse.majorAxis, 2, 0, 0);
             // These are parameters already in radians, not angles in degrees, so they pass
             // unchanged. Converted like the arc's angles, 1.5 would become about 0.026.
             EXPECT_EQ(ellipse.startParameter, 1.5);
             EXPECT_EQ(ellipse.endParameter, 3.0);
         }},
        {"SolidLastElevationCounts", dwg::DwgTypeSolid,
         {{10, "0"}, {20, "0"}, {30, "1"}, {11, "1"}, {21, "0"}, {31, "2"}, {12, "0"},
          {22, "1"}, {32, "3"}, {13, "1"}, {23, "1"}},
         [](const CDwgObject& o) {
             const auto& solid = As<dwg::CDwgSolid>(o);
             // Groups 30, 31 and 32 carry 1, 2 and 3, and each overwrites the one elevation, so
             // the last one read remains. The corners keep a z of 0.
             EXPECT_EQ(solid.elevation, 3.0);
             ExpectPoint(solid.corners[3], 1, 1, 0);
         }},
        {"ShapeNumberFromName", dwg::DwgTypeShape, {{2, "12"}, {41, "0.5"}, {51, "90"}},
         [](const CDwgObject& o) {
             const auto& shape = As<dwg::CDwgShape>(o);
             // The number comes from the text of group 2. The two rows that follow show the
             // limits: a text that is no number gives 0, and 70000 is cut to 16 bits, which leaves
             // 70000 - 65536 = 4464.
             EXPECT_EQ(shape.shapeNumber, 12);
             EXPECT_EQ(shape.widthFactor, 0.5);
             EXPECT_DOUBLE_EQ(shape.obliqueAngle, std::numbers::pi / 2);
         }},
        {"ShapeNameNotANumber", dwg::DwgTypeShape, {{2, "A"}},
         [](const CDwgObject& o) { EXPECT_EQ(As<dwg::CDwgShape>(o).shapeNumber, 0); }},
        {"ShapeNumberKeepsLow16Bits", dwg::DwgTypeShape, {{2, "70000"}},
         [](const CDwgObject& o) { EXPECT_EQ(As<dwg::CDwgShape>(o).shapeNumber, 4464); }},
        {"3dFaceFlagsAndZ", dwg::DwgType3dFace,
         {{10, "1"}, {30, "2"}, {13, "4"}, {33, "5"}, {70, "3"}},
         [](const CDwgObject& o) {
             const auto& face = As<dwg::CDwg3dFace>(o);
             // Group 30, the first corner's z, clears this flag, and group 70 clears the one for
             // missing edge flags. The second digit of a point's code selects the corner, so 13
             // and 33 go to index 3; the y values not given stay 0.
             EXPECT_EQ(face.zIsZero, 0);
             EXPECT_EQ(face.hasNoFlags, 0);
             EXPECT_EQ(face.invisibleEdges, 3);
             ExpectPoint(face.corners[0], 1, 0, 2);
             ExpectPoint(face.corners[3], 4, 0, 5);
         }},
        {"3dFaceLaterZLeavesFlag", dwg::DwgType3dFace, {{31, "2"}, {32, "3"}, {33, "4"}},
         [](const CDwgObject& o) {
             const auto& face = As<dwg::CDwg3dFace>(o);
             // Only the z of the first corner affects the flag. The later ones are stored in their
             // corners, as the 4.0 shows, but leave the flag at 1, and without a group 70 the
             // other flag keeps its default too.
             EXPECT_EQ(face.zIsZero, 1);
             EXPECT_EQ(face.hasNoFlags, 1);
             EXPECT_EQ(face.corners[3].z, 4.0);
         }},
        {"RayPoints", dwg::DwgTypeRay, {{10, "1"}, {20, "2"}, {11, "0"}, {21, "1"}},
         [](const CDwgObject& o) {
             ExpectPoint(As<dwg::CDwgRay>(o).basePoint, 1, 2, 0);
             ExpectPoint(As<dwg::CDwgRay>(o).direction, 0, 1, 0);
         }},
        {"XLinePoints", dwg::DwgTypeXLine, {{31, "1"}},
         [](const CDwgObject& o) { EXPECT_EQ(As<dwg::CDwgXLine>(o).direction.z, 1.0); }},
        {"3dSolidModelerLines", dwg::DwgType3dSolid,
         {{70, "1"}, {1, "ab"}, {3, "ignored"}, {1, "cd"}},
         [](const CDwgObject& o) {
             const auto& solid = As<dwg::CDwg3dSolid>(o);
             // Each group 1 adds its text and a line feed, byte 10, in the order of the stream.
             // Group 3 contributes nothing, so the lines before and after it stay adjacent.
             EXPECT_EQ(solid.modelerData, (std::vector<uint8_t>{'a', 'b', 10, 'c', 'd', 10}));
             EXPECT_EQ(solid.modelerVersion, 64);
             EXPECT_EQ(solid.modelerValue, 1.0);
         }},
        {"BodyWithoutModelerLines", dwg::DwgTypeBody, {{3, "x"}},
         [](const CDwgObject& o) {
             EXPECT_TRUE(As<dwg::CDwgBody>(o).modelerData.empty());
             // With neither a group 70 nor a modeler line the version keeps its initial 0, unlike
             // the 64 of the row above.
             EXPECT_EQ(As<dwg::CDwgBody>(o).modelerVersion, 0);
         }},
    };
    return cases;
}

class SimpleEntityDxf : public ::testing::TestWithParam<DxfCase> {};

// Each parser stops at the next group 0 and leaves it current.
TEST_P(SimpleEntityDxf, ParsesItsGroupsUpToTheNextEntity) {
    const DxfCase& c = GetParam();
    const dwg::DwgTypeRow* row = dwg::FindTypeRow(c.type);
    ASSERT_NE(row, nullptr);
    // The stream is assembled as opening group, content, closing group. ENDSEC stands for whatever
    // follows the entity; any group 0 would end it.
    dwg_test::DxfGroups groups = {{0, std::string(row->dxfName)}};
    groups.insert(groups.end(), c.groups.begin(), c.groups.end());
    groups.emplace_back(0, "ENDSEC");
    dwg_test::GroupStream stream(groups);
    // Here the object is made from its DXF name and not from its type number, so the name in the
    // table must lead to the class that the check casts to.
    auto object = dwg::CreateObjectByDxfName(row->dxfName);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->ReadDxf(stream.stream), 0);
    EXPECT_EQ(stream.stream.Group().code, 0);
    EXPECT_EQ(stream.stream.Group().text, "ENDSEC");
    c.check(*object);
}

// Without a next entity the parser meets the end of the file.
TEST_P(SimpleEntityDxf, TheEndOfTheFileInsideTheEntityFails) {
    const DxfCase& c = GetParam();
    // ENTITY is no real type name. The class is fixed by the type number below, so the parser's
    // result can't depend on the opening text, and the missing closing group is the only reason
    // for the failure.
    dwg_test::DxfGroups groups = {{0, "ENTITY"}};
    groups.insert(groups.end(), c.groups.begin(), c.groups.end());
    dwg_test::GroupStream stream(groups);
    auto object = Make(c.type);
    EXPECT_EQ(object->ReadDxf(stream.stream), -1);
}

INSTANTIATE_TEST_SUITE_P(Groups, SimpleEntityDxf, ::testing::ValuesIn(DxfCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimpleEntityDefaults, NewEntitiesHaveTheDefaultsTheExportReliesOn) {
    // Defaults matter because a parser sets only the members whose groups occur. A line without
    // extrusion groups must still point along z, and the z flag has to start at 1 since the parser
    // merely clears it.
    const dwg::CDwgLine line;
    ExpectPoint(line.extrusion, 0, 0, 1);
    EXPECT_EQ(line.thickness, 0.0);
    EXPECT_EQ(line.zAreZero, 1);
    EXPECT_EQ(line.typeNumber, dwg::DwgTypeLine);
    EXPECT_EQ(dwg::CDwgShape().widthFactor, 1.0);
    // REGION and 3DSOLID share their modeler members but start with different values here, 0 and
    // 1, so the default can't be moved to one common initialiser.
    EXPECT_EQ(dwg::CDwgRegion().modelerValue, 0.0);
    EXPECT_EQ(dwg::CDwg3dSolid().modelerValue, 1.0);
    const dwg::CDwg3dFace face;
    EXPECT_EQ(face.hasNoFlags, 1);
    EXPECT_EQ(face.zIsZero, 1);
    // Every entity type of this group must be reachable through the type table, and the created
    // object must carry the number it was asked for and the entity flag.
    for (int type : {dwg::DwgTypeArc, dwg::DwgTypeCircle, dwg::DwgTypeLine, dwg::DwgTypePoint,
                     dwg::DwgType3dFace, dwg::DwgTypeSolid, dwg::DwgTypeTrace, dwg::DwgTypeShape,
                     dwg::DwgTypeEllipse, dwg::DwgTypeRegion, dwg::DwgType3dSolid,
                     dwg::DwgTypeBody, dwg::DwgTypeRay, dwg::DwgTypeXLine}) {
        const auto object = Make(type);
        ASSERT_NE(object, nullptr) << type;
        EXPECT_EQ(object->typeNumber, type);
        EXPECT_EQ(object->classObjectFlag, dwg::ClassObjectEntity) << type;
    }
}

} // namespace
