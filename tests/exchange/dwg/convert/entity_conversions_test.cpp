// LINE, POINT, RAY, XLINE, CIRCLE, ARC and ELLIPSE into drawing elements, one call each.

#include "exchange/dwg/objects/simple_entities.h"
#include "tests/exchange/dwg/convert/conversion_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using dwg_test::ConversionDatabase;
using dwg_test::Convert;
using model::ElementType;

constexpr double Pi = std::numbers::pi;
// Entities hold their angles in radians and the element records in degrees, so the tests multiply
// by this when they set an angle: 90 * Radian is a quarter turn.
constexpr double Radian = Pi / 180.0;

// The extrusion (0, 0, -1) turns the entity's plane over: x changes sign and y stays, so (1, 2) to
// (3, 4) is expected as (-1, 2) to (-3, 4). The equal heights of 7 must not disturb the result.
TEST(LineConversions, LineTakesLayerPenAndLineTypeAndHonoursTheMirroringExtrusion) {
    ConversionDatabase fixture;
    auto& line = fixture.AddEntity<dwg::CDwgLine>(0x40);
    line.start = {1, 2, 7};
    line.end = {3, 4, 7};
    line.extrusion = {0, 0, -1};
    // The flags and the handle go together: with 3 set, the record is expected to carry the
    // referenced dashed type as lineType 1 and its pitch of 10.
    line.linetypeFlags = 3;
    line.linetypeRef = dwg_test::Handle(dwg_test::DashedHandle);
    const auto converted = Convert(line);
    EXPECT_EQ(converted.code, dwg::ConversionOnly);
    const model::ElementRecord& r = converted.record;
    EXPECT_EQ(r.type, ElementType::Line);
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.layer, 1);
    EXPECT_EQ(r.pen, 3);
    EXPECT_EQ(r.lineType, 1);
    EXPECT_DOUBLE_EQ(r.line.pitch, 10.0);
    EXPECT_DOUBLE_EQ(r.line.x1, -1);
    EXPECT_DOUBLE_EQ(r.line.y1, 2);
    EXPECT_DOUBLE_EQ(r.line.x2, -3);
    EXPECT_DOUBLE_EQ(r.line.y2, 4);
    // No machining values of its own: the CAM dialog's, as for a drawn line.
    EXPECT_EQ(r.line.depth, HUGE_VAL);
}

// The same entity is converted twice and nothing but the database's mode changes in between, so
// the different type and pen can come from the mode alone.
TEST(LineConversions, ColourNinetyNineIsAConstructionLineUnlessTheLegacyMappingIsOn) {
    ConversionDatabase fixture;
    auto& line = fixture.AddEntity<dwg::CDwgLine>(0x40);
    line.colour = 99;
    auto converted = Convert(line);
    EXPECT_EQ(converted.record.type, ElementType::Auxiliary);
    EXPECT_EQ(converted.record.pen, 1);
    // The mode is read while converting, not when the entity is added. The line already in the
    // database changes from an auxiliary element with pen 1 to a plain line with pen 12.
    fixture.database.dxfsave5Mode = 1;
    converted = Convert(line);
    EXPECT_EQ(converted.record.type, ElementType::Line);
    EXPECT_EQ(converted.record.pen, 12);
}

// A point keeps its place as a line whose two ends coincide. Position (5, 6) gives both ends x 5
// and y 6, and the height 1 is dropped.
TEST(LineConversions, PointIsALineOfLengthZero) {
    ConversionDatabase fixture;
    auto& point = fixture.AddEntity<dwg::CDwgPoint>(0x40);
    point.position = {5, 6, 1};
    auto r = Convert(point).record;
    EXPECT_EQ(r.type, ElementType::Line);
    EXPECT_DOUBLE_EQ(r.line.x1, 5);
    EXPECT_DOUBLE_EQ(r.line.x2, 5);
    EXPECT_DOUBLE_EQ(r.line.y1, 6);
    EXPECT_DOUBLE_EQ(r.line.y2, 6);
    // Both ends have to be mirrored together. If one of them stayed at x 5 while the other went to
    // -5, the point would turn into a line of length 10.
    point.extrusion = {0, 0, -1};
    r = Convert(point).record;
    EXPECT_DOUBLE_EQ(r.line.x1, -5);
    EXPECT_DOUBLE_EQ(r.line.x2, -5);
}

// Rays and construction lines end at the sheet of the file (here the default A3 sheet in
// hundredths, 0..42000 x 0..29700), never at 1e20: such a line would reach a machine.
TEST(LineConversions, RaysRunFromTheirBasePointToTheSheetsEdge) {
    ConversionDatabase fixture;
    auto& ray = fixture.AddEntity<dwg::CDwgRay>(0x40);
    ray.basePoint = {100, 100, 0};
    // A direction of zero counts as +x, so that ray ends on the right edge at (42000, 100). The
    // length of a direction has no effect: (-3, 0) simply runs to x 0. The diagonal shows that the
    // nearer edge wins: from (100, 100) the top is 29600 away and the right edge 41900, so the ray
    // stops at (29700, 29700).
    const struct {
        dwg::DwgPoint3 direction;
        double x2, y2;
    } cases[] = {
        {{0, 0, 0}, 42000, 100},
        {{0, -1, 0}, 100, 0},
        {{-3, 0, 0}, 0, 100},
        {{1, 1, 0}, 29700, 29700},
    };
    for (const auto& c : cases) {
        ray.direction = c.direction;
        const auto converted = Convert(ray);
        EXPECT_EQ(converted.code, dwg::ConversionOnly);
        const model::LineTail& l = converted.record.line;
        EXPECT_DOUBLE_EQ(l.x1, 100);
        EXPECT_DOUBLE_EQ(l.y1, 100);
        // The base point is expected unchanged, while the far end is worked out from the edge it
        // meets, hence the tolerance here and not above.
        EXPECT_NEAR(l.x2, c.x2, 1e-6);
        EXPECT_NEAR(l.y2, c.y2, 1e-6);
    }
    // This base point lies left of and below the sheet and the ray runs further left, so no part
    // of it is on the sheet. The conversion then ends with the code for an empty result and makes
    // no line.
    ray.basePoint = {-100, -100, 0};
    ray.direction = {-1, 0, 0};
    EXPECT_EQ(Convert(ray).code, dwg::ConversionFinishedEmpty) << "a ray away from the sheet";
}

TEST(LineConversions, ConstructionLinesCrossTheSheetThroughTheirBasePoint) {
    ConversionDatabase fixture;
    // With extents in the header the sheet is no longer the default A3 one: _1 carries x and _2
    // carries y, which gives -10..300 by -20..200. The later expectations are these four numbers.
    for (const auto& [name, value] :
         {std::pair{"EXTMIN _1", -10.0}, std::pair{"EXTMIN _2", -20.0},
          std::pair{"EXTMAX _1", 300.0}, std::pair{"EXTMAX _2", 200.0}}) {
        fixture.database.headerVars.AddReal(name, value);
    }
    auto& xline = fixture.AddEntity<dwg::CDwgXLine>(0x40);
    // Unlike a ray, this line runs both ways, so the base point is not an end of it. Through (5,
    // 5) along x it goes from (-10, 5) to (300, 5).
    xline.basePoint = {5, 5, 0};
    xline.direction = {1, 0, 0};
    auto r = Convert(xline).record;
    EXPECT_DOUBLE_EQ(r.line.x1, -10);
    EXPECT_DOUBLE_EQ(r.line.x2, 300);
    EXPECT_DOUBLE_EQ(r.line.y1, 5);
    EXPECT_DOUBLE_EQ(r.line.y2, 5);
    // The direction's length of 2 again has no effect. The line keeps x 5 and runs from the lower
    // limit -20 to the upper limit 200.
    xline.direction = {0, 2, 0};
    r = Convert(xline).record;
    EXPECT_DOUBLE_EQ(r.line.y1, -20);
    EXPECT_DOUBLE_EQ(r.line.y2, 200);
    EXPECT_DOUBLE_EQ(r.line.x1, 5);
}

// A circle becomes an arc element: both radii take the value 4, and the closed shape is told by a
// sweep of 360 from start 0, not by equal start and end angles. The height 9 of the centre is
// dropped.
TEST(ArcConversions, CircleIsAFullTurnOfEqualRadii) {
    ConversionDatabase fixture;
    auto& circle = fixture.AddEntity<dwg::CDwgCircle>(0x40);
    circle.centre = {2, 3, 9};
    circle.radius = 4;
    auto r = Convert(circle).record;
    EXPECT_EQ(r.type, ElementType::Arc);
    EXPECT_DOUBLE_EQ(r.arc.cx, 2);
    EXPECT_DOUBLE_EQ(r.arc.cy, 3);
    EXPECT_DOUBLE_EQ(r.arc.ra, 4);
    EXPECT_DOUBLE_EQ(r.arc.rb, 4);
    EXPECT_DOUBLE_EQ(r.arc.start, 0);
    EXPECT_DOUBLE_EQ(r.arc.sweep, 360);
    EXPECT_DOUBLE_EQ(r.arc.rotation, 0);
    EXPECT_EQ(r.arc.depth, HUGE_VAL);
    // Mirroring moves the centre from x 2 to x -2, as it does for the ends of a line.
    circle.extrusion = {0, 0, -1};
    EXPECT_DOUBLE_EQ(Convert(circle).record.arc.cx, -2);
}

TEST(ArcConversions, ArcsAndTheirReversedAndMirroredForms) {
    ConversionDatabase fixture;
    auto& arc = fixture.AddEntity<dwg::CDwgArc>(0x40);
    arc.centre = {2, 3, 0};
    arc.radius = 1;
    // The sweep is the end angle less the start angle, plus 360 when that is negative: 350 to 10
    // gives 20, and 10 to 350 gives 340. A reversed arc starts at its old end and sweeps
    // backwards, so 0 to 90 becomes 90 with -90. Mirroring turns an angle a into 180 - a, so 0 to
    // 90 becomes 180 with -90 and the centre's x changes sign. The last case shows that an
    // extrusion of z -0.5 does not mirror.
    const struct {
        double from, to;
        int32_t reversed;
        dwg::DwgPoint3 extrusion;
        double cx, start, sweep;
    } cases[] = {
        {350, 10, 0, {0, 0, 1}, 2, 350, 20}, {10, 350, 0, {0, 0, 1}, 2, 10, 340},
        {0, 90, 1, {0, 0, 1}, 2, 90, -90},   {0, 90, 0, {0, 0, -1}, -2, 180, -90},
        {0, 90, 0, {0, 0, -0.5}, 2, 0, 90},
    };
    for (const auto& c : cases) {
        arc.startAngle = c.from * Radian;
        arc.endAngle = c.to * Radian;
        arc.reversed = c.reversed;
        arc.extrusion = c.extrusion;
        const auto r = Convert(arc).record;
        EXPECT_DOUBLE_EQ(r.arc.cx, c.cx);
        // The angles go from degrees to radians and back, so they can miss the exact value by
        // rounding. The centre and radius pass through no such step.
        EXPECT_NEAR(r.arc.start, c.start, 1e-9) << c.from << " " << c.to;
        EXPECT_NEAR(r.arc.sweep, c.sweep, 1e-9) << c.from << " " << c.to;
        EXPECT_DOUBLE_EQ(r.arc.ra, 1);
    }
}

TEST(ArcConversions, Ellipses) {
    ConversionDatabase fixture;
    auto& ellipse = fixture.AddEntity<dwg::CDwgEllipse>(0x40);
    ellipse.centre = {1, 2, 0};
    // The major axis is a vector from the centre: its length 5 is the first radius and its
    // direction the rotation of 90. The second radius is 5 * 0.5 = 2.5.
    ellipse.majorAxis = {0, 5, 0};
    ellipse.axisRatio = 0.5;
    ellipse.startParameter = 0;
    ellipse.endParameter = 2 * Pi;
    auto r = Convert(ellipse).record;
    EXPECT_DOUBLE_EQ(r.arc.ra, 5);
    EXPECT_DOUBLE_EQ(r.arc.rb, 2.5);
    EXPECT_DOUBLE_EQ(r.arc.rotation, 90);
    EXPECT_DOUBLE_EQ(r.arc.start, 0);
    EXPECT_DOUBLE_EQ(r.arc.sweep, 360);
    EXPECT_DOUBLE_EQ(r.arc.cx, 1);

    // The end lies before the start, so the arc passes through zero: 90 - 270 + 360 = 180.
    ellipse.startParameter = 1.5 * Pi;
    ellipse.endParameter = 0.5 * Pi;
    r = Convert(ellipse).record;
    EXPECT_NEAR(r.arc.start, 270, 1e-9);
    EXPECT_NEAR(r.arc.sweep, 180, 1e-9);

    // An axis this short counts as no axis at all. Both radii and the rotation come out as exactly
    // 0, so no direction is taken from a vector that is nearly zero.
    ellipse.majorAxis = {5e-8, 0, 0};
    r = Convert(ellipse).record;
    EXPECT_DOUBLE_EQ(r.arc.ra, 0);
    EXPECT_DOUBLE_EQ(r.arc.rb, 0);
    EXPECT_DOUBLE_EQ(r.arc.rotation, 0);

    // The extrusion reverses the run of the arc but leaves the ellipse in place. Rotation 210 plus
    // start 180 is 390, the same direction as 30, so the arc still begins at the tip of the major
    // axis. From there the sweep of -90 takes it clockwise to -60.
    ellipse.majorAxis = {std::cos(30 * Radian), std::sin(30 * Radian), 0};
    ellipse.startParameter = 0;
    ellipse.endParameter = 90 * Radian;
    ellipse.extrusion = {0, 0, -1};
    r = Convert(ellipse).record;
    EXPECT_NEAR(r.arc.start, 180, 1e-9);
    EXPECT_NEAR(r.arc.sweep, -90, 1e-9);
    EXPECT_NEAR(r.arc.rotation, 210, 1e-9);
    EXPECT_DOUBLE_EQ(r.arc.cx, 1); // the centre is not mirrored
}

// Counting mode gives the number of elements the conversion makes, leaves nothing pending, and a
// second conversion of the same object gives the same element.
TEST(EntityConversions, CountingAndConvertingAgainAgree) {
    ConversionDatabase fixture;
    // Seven entities under seven handles, each of a kind that makes a single element, so the count
    // and the number of records must both be 7.
    auto& line = fixture.AddEntity<dwg::CDwgLine>(0x40);
    line.end = {1, 1, 0};
    fixture.AddEntity<dwg::CDwgPoint>(0x41);
    fixture.AddEntity<dwg::CDwgRay>(0x42);
    fixture.AddEntity<dwg::CDwgXLine>(0x43);
    fixture.AddEntity<dwg::CDwgCircle>(0x44).radius = 1;
    fixture.AddEntity<dwg::CDwgArc>(0x45).radius = 1;
    fixture.AddEntity<dwg::CDwgEllipse>(0x46).majorAxis = {1, 0, 0};
    dwg::CDwgDatabase& database = fixture.database;
    EXPECT_EQ(database.CountDrawableEntities(), 7);
    std::vector<std::vector<uint8_t>> first;
    for (int pass = 0; pass < 2; ++pass) {
        int made = 0;
        model::ElementRecord record;
        // The first call starts the walk through the database and each later call continues it,
        // until a negative code says that no element is left.
        for (int code = database.FirstEntityToDrawing(&record); code >= 0;
             code = database.NextEntityToDrawing(&record)) {
            EXPECT_EQ(code, dwg::ConversionOnly);
            EXPECT_EQ(database.convertContext.pendingObject, nullptr);
            // Records are compared as encoded bytes, which covers the encoded fields without
            // naming them. The buffer must have the length for the record's type before it is
            // encoded.
            std::vector<uint8_t> image(model::ElementRecordLength(record.type));
            ASSERT_TRUE(model::EncodeElementRecord(record, image));
            if (pass == 0) {
                first.push_back(image);
            } else {
                EXPECT_EQ(image, first[static_cast<size_t>(made)]);
            }
            ++made;
            // A fresh record for the next call keeps values of this element from showing up in the
            // next one, where they could hide a field the conversion did not set.
            record = model::ElementRecord();
        }
        // The comparison above runs once per element made, so a second pass that stopped early
        // would go unnoticed without this count.
        EXPECT_EQ(made, 7);
    }
}

} // namespace
