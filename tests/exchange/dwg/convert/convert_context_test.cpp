// The conversion frame: the extrusion rule, the geometry helpers, the element head and its
// restoring, line-type codes, pens of colours, the inheritance of block references and the
// extended-data helpers.

#include "exchange/dwg/convert/convert_context.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "tests/exchange/dwg/convert/conversion_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dwg::CDwgConvertContext;
using dwg::CDwgObject;
using dwg::DwgPoint3;
using dwg_test::ConversionDatabase;
using model::ElementRecord;
using model::ElementType;

constexpr DwgPoint3 Up{0, 0, 1};
constexpr DwgPoint3 Down{0, 0, -1};

// A point or angle is mirrored for the extrusion (0, 0, -1) and for nothing near it: a shorter
// vector such as (0, 0, -0.5), one tilted by 1e-9 and a sideways one all leave the values as they
// are. Mirroring turns x = 2 into -2 and 30 degrees into 180 - 30 = 150, while y never changes.
TEST(ConvertContext, OnlyTheExactDownwardExtrusionMirrorsX) {
    const struct {
        DwgPoint3 extrusion;
        double x;
        double angle;
    } cases[] = {
        {Up, 2.0, 30.0},       {Down, -2.0, 150.0},   {{1, 0, 0}, 2.0, 30.0},
        {{0, 0, -0.5}, 2.0, 30.0}, {{0, 1e-9, -1}, 2.0, 30.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CDwgObject::OcsX(2.0, c.extrusion), c.x);
        EXPECT_DOUBLE_EQ(CDwgObject::OcsY(5.0, c.extrusion), 5.0);
        // With x = 2 going in, half the expected x is the sign itself: 1 or -1.
        EXPECT_DOUBLE_EQ(CDwgObject::OcsXSign(c.extrusion), c.x / 2.0);
        EXPECT_DOUBLE_EQ(CDwgObject::OcsYSign(c.extrusion), 1.0);
        EXPECT_DOUBLE_EQ(CDwgObject::OcsAngle(30.0, c.extrusion), c.angle);
    }
    // The mirrored angle is brought back into one turn: 180 - 200 = -20 becomes 340, and 180 + 190
    // = 370 becomes 10.
    EXPECT_DOUBLE_EQ(CDwgObject::OcsAngle(200.0, Down), 340.0);
    EXPECT_DOUBLE_EQ(CDwgObject::OcsAngle(-190.0, Down), 10.0);
}

// ApplyExtrusion works in place on a finished element and picks the fields to mirror by the
// element's type, so the type must be set before the call.
TEST(ConvertContext, ApplyExtrusionMirrorsEachElementType) {
    ElementRecord line;
    line.type = ElementType::Line;
    line.line = {1, 2, 3, 4};
    CDwgObject::ApplyExtrusion(line, Down);
    EXPECT_EQ(std::vector<double>({line.line.x1, line.line.y1, line.line.x2, line.line.y2}),
              std::vector<double>({-1, 2, -3, 4}));
    ElementRecord arc;
    arc.type = ElementType::Arc;
    arc.arc.cx = 2;
    arc.arc.start = 200;
    arc.arc.sweep = 90;
    arc.arc.rotation = 30;
    CDwgObject::ApplyExtrusion(arc, Down);
    EXPECT_DOUBLE_EQ(arc.arc.cx, -2);
    // 180 - 200 stays at -20 here, unlike the result of OcsAngle, which would be 340. Sweep and
    // rotation just change sign, so the arc runs the other way round.
    EXPECT_DOUBLE_EQ(arc.arc.start, -20); // not brought into range
    EXPECT_DOUBLE_EQ(arc.arc.sweep, -90);
    EXPECT_DOUBLE_EQ(arc.arc.rotation, -30);
    ElementRecord text;
    text.type = ElementType::Text;
    text.text.x = 4;
    CDwgObject::ApplyExtrusion(text, Down);
    EXPECT_DOUBLE_EQ(text.text.x, -4);
    // The arc still holds the values mirrored above; a sideways extrusion must neither mirror them
    // again nor undo them.
    CDwgObject::ApplyExtrusion(arc, {1, 0, 0});
    EXPECT_DOUBLE_EQ(arc.arc.cx, -2);
    EXPECT_DOUBLE_EQ(arc.arc.start, -20);
}

// The result is 1 when the two points count as one: at a distance of 5e-8 the length is still
// reported, but the angle is 0. Otherwise the result is 0 and the angle is in degrees, counted
// from 0 up to 360, so straight down is 270 and not -90.
TEST(ConvertContext, LengthAndAngle) {
    const struct {
        double x2, y2;
        int result;
        double length, angle;
    } cases[] = {
        {0, 0, 1, 0, 0},        {5e-8, 0, 1, 5e-8, 0},   {3, 4, 0, 5, 53.13010235415598},
        {0, -2, 0, 2, 270},     {-2, 0, 0, 2, 180},      {1, -1, 0, 1.4142135623730951, 315},
    };
    for (const auto& c : cases) {
        // No case expects a negative value, so an output the call leaves unwritten shows up as -1.
        double length = -1;
        double angle = -1;
        EXPECT_EQ(CDwgConvertContext::LengthAndAngle(0, 0, c.x2, c.y2, length, angle), c.result);
        EXPECT_NEAR(length, c.length, 1e-12);
        EXPECT_NEAR(angle, c.angle, 1e-9);
    }
}

// The points are start, a point between and end, and the sign of the sweep tells the direction.
// Through (1, 0), (0, 1), (-1, 0) the arc starts at 0 and sweeps 180; the same points in reverse
// start at 180 and sweep -180. Three points on one line have no circle and give 1.
TEST(ConvertContext, ArcThroughThreePoints) {
    const struct {
        double p[6];
        int result;
        double cx, cy, r, start, sweep;
    } cases[] = {
        {{1, 0, 0, 1, -1, 0}, 0, 0, 0, 1, 0, 180},
        {{-1, 0, 0, 1, 1, 0}, 0, 0, 0, 1, 180, -180},
        {{0, -1, 1, 0, 0, 1}, 0, 0, 0, 1, 270, 180},
        {{0, 0, 1, 1, 2, 2}, 1, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        double cx = 0, cy = 0, r = 0, start = 0, sweep = 0;
        ASSERT_EQ(CDwgConvertContext::ArcThroughThreePoints(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4],
                                                            c.p[5], cx, cy, r, start, sweep),
                  c.result);
        // Without a circle only the result code counts; the outputs are not compared.
        if (c.result == 0) {
            EXPECT_NEAR(cx, c.cx, 1e-12);
            EXPECT_NEAR(cy, c.cy, 1e-12);
            EXPECT_NEAR(r, c.r, 1e-12);
            EXPECT_NEAR(start, c.start, 1e-9);
            EXPECT_NEAR(sweep, c.sweep, 1e-9);
        }
    }
}

// A bulge of a survey drawing: the points lie millions of millimetres from the origin, where the
// squares of their coordinates would cost the circle its last digits.
TEST(ConvertContext, ArcThroughThreePointsFarFromTheOriginKeepsItsRadius) {
    // Squares of these coordinates are about 7e12, where neighbouring doubles lie about 0.001
    // apart, far too coarse for a radius of 0.3 checked to 1e-7. The coordinates themselves are
    // held to about 5e-10, so working with differences between the points keeps the digits.
    double cx = 0, cy = 0, r = 0, start = 0, sweep = 0;
    ASSERT_EQ(CDwgConvertContext::ArcThroughThreePoints(
                  2680000.4255574173, 1310000.427996382, 2680000.300052087, 1310000.625000289,
                  2680000.072003618, 1310000.6755574173, cx, cy, r, start, sweep),
              0);
    EXPECT_NEAR(r, 0.305194, 1e-7);
    EXPECT_NEAR(cx, 2680000.125, 1e-7);
    EXPECT_NEAR(cy, 1310000.375, 1e-7);
    // Rounding in the coordinates weighs more on an angle at so small a radius, hence the wider
    // tolerance for start and sweep.
    EXPECT_NEAR(start, 10, 1e-5);
    EXPECT_NEAR(sweep, 90, 1e-5);
}

// The arguments after the element are the move in x and y, the scales in x and y, and the rotation
// in radians. The element's own angles are in degrees.
TEST(ConvertContext, TransformElementScalesRotatesAndMoves) {
    ElementRecord arc;
    arc.type = ElementType::Arc;
    arc.arc = {1, 0, 2, 2, 0, 90, 0};
    // A negative x scale mirrors: the centre goes from 1 to -1 and then by 10 to 9, the start from
    // 0 to 180, and the sweep turns to -90. The radii take the size of the scale without its sign.
    CDwgConvertContext::TransformElement(arc, 10, 20, -1, 1, 0);
    EXPECT_DOUBLE_EQ(arc.arc.cx, 9);
    EXPECT_DOUBLE_EQ(arc.arc.cy, 20);
    EXPECT_DOUBLE_EQ(arc.arc.start, 180);
    EXPECT_DOUBLE_EQ(arc.arc.sweep, -90);
    EXPECT_DOUBLE_EQ(arc.arc.ra, 2);
    arc.arc = {0, 0, 1, 1, 30, 60, 0};
    // A negative y scale negates start and sweep instead, 30 and 60 becoming -30 and -60. Unequal
    // scales make two different radii, and the quarter turn goes into the rotation, not into the
    // start angle.
    CDwgConvertContext::TransformElement(arc, 0, 0, 2, -3, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(arc.arc.ra, 2);
    EXPECT_DOUBLE_EQ(arc.arc.rb, 3);
    EXPECT_DOUBLE_EQ(arc.arc.start, -30);
    EXPECT_DOUBLE_EQ(arc.arc.sweep, -60);
    EXPECT_DOUBLE_EQ(arc.arc.rotation, 90);

    ElementRecord line;
    line.type = ElementType::Line;
    line.line = {1, 0, 0, 1};
    // Scaling comes first, then rotation, then the move: (1, 0) becomes (2, 0), (0, 2) and at last
    // (5, 7). Moving before rotating would end elsewhere.
    CDwgConvertContext::TransformElement(line, 5, 5, 2, 2, std::numbers::pi / 2);
    EXPECT_NEAR(line.line.x1, 5, 1e-12);
    EXPECT_NEAR(line.line.y1, 7, 1e-12);
    EXPECT_NEAR(line.line.x2, 3, 1e-12);
    EXPECT_NEAR(line.line.y2, 5, 1e-12);

    ElementRecord text;
    text.type = ElementType::Text;
    text.text.width = 2;
    text.text.height = 3;
    CDwgConvertContext::TransformElement(text, 1, 1, -1, 2, 0);
    // Unlike a radius, the text width keeps the sign of the scale, so the mirroring stays visible
    // in the element.
    EXPECT_DOUBLE_EQ(text.text.width, -2);
    EXPECT_DOUBLE_EQ(text.text.height, 6);
    EXPECT_DOUBLE_EQ(text.text.x, 1);
}

TEST(ConvertContext, MoveElementLeavesAuxiliaryElementsAlone) {
    ElementRecord auxiliary;
    auxiliary.type = ElementType::Auxiliary;
    auxiliary.line = {1, 1, 2, 2};
    CDwgConvertContext::MoveElement(auxiliary, 5, 5);
    EXPECT_DOUBLE_EQ(auxiliary.line.x1, 1);
    // The copy still has the coordinates 1, 1, 2, 2, so the type alone makes the difference: the
    // line's end moves from 2 to 7.
    ElementRecord line = auxiliary;
    line.type = ElementType::Line;
    CDwgConvertContext::MoveElement(line, 5, 5);
    EXPECT_DOUBLE_EQ(line.line.x2, 7);
}

// A single-byte character takes half of the second argument and a double-byte one all of it; the
// third argument is added between characters, not after the last.
TEST(ConvertContext, ElementTextLengthCountsDoubleByteCharacters) {
    EXPECT_DOUBLE_EQ(dwg::ElementTextLength("AB", 4, 1), 5);            // 2 x 2 + 1
    // The literal is split because "A" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    EXPECT_DOUBLE_EQ(dwg::ElementTextLength("\x82\xa0" "A", 4, 1), 7); // 4 + 2 + 1
    EXPECT_DOUBLE_EQ(dwg::ElementTextLength("A", 4, 1), 2);
}

// An object that gives several elements hands over its first with a complete head, which the
// context keeps. For each later element RestoreElementHead puts that head into a new record, and
// HandOver, given the index and the count, returns the result code and sets pendingObject while
// more elements are to come.
TEST(ConvertContext, LaterElementsRestoreTheSavedHeadForTheirType) {
    ElementRecord record;
    record.type = ElementType::Line;
    record.pen = 4;
    record.layer = 9;
    record.lineType = 2;
    record.line.pitch = 7.5;
    CDwgConvertContext context;
    context.target = &record;
    dwg::CDwgLine owner;
    EXPECT_EQ(context.HandOver(owner, 0, 3), dwg::ConversionFirst);
    EXPECT_EQ(context.pendingObject, &owner);
    ElementRecord next;
    // Leftover values in the new record, which restoring the head has to clear.
    next.work = 5;
    next.arc.work = 6;
    next.arc.direction = 1;
    context.target = &next;
    // Cleared before each call, as ConvertAll does, so that a set pointer can only come from the
    // call that follows.
    context.pendingObject = nullptr;
    context.RestoreElementHead(static_cast<uint8_t>(ElementType::Arc));
    EXPECT_EQ(next.type, ElementType::Arc);
    EXPECT_EQ(next.pen, 4);
    EXPECT_EQ(next.layer, 9);
    EXPECT_EQ(next.lineType, 2);
    // The pitch was saved from a line and arrives in the arc part of the record, since the
    // restored type decides where it belongs.
    EXPECT_DOUBLE_EQ(next.arc.pitch, 7.5);
    EXPECT_EQ(next.work, 0);
    EXPECT_EQ(next.arc.work, 0);
    EXPECT_DOUBLE_EQ(next.arc.direction, 0);
    EXPECT_EQ(context.HandOver(owner, 1, 3), dwg::ConversionFurther);
    EXPECT_EQ(context.pendingObject, &owner);
    context.pendingObject = nullptr;
    EXPECT_EQ(context.HandOver(owner, 2, 3), dwg::ConversionLast);
    EXPECT_EQ(context.pendingObject, nullptr);
    // One element out of one is first and last at once: it has a code of its own and leaves
    // nothing pending.
    EXPECT_EQ(context.HandOver(owner, 0, 1), dwg::ConversionOnly);
    EXPECT_EQ(context.pendingObject, nullptr);
}

// A linetype record of dash pairs whose first dash is share of a pattern of length 10.
int CodeOf(dwg::CDwgDatabase& database, int pairs, double share, int16_t preset = 0) {
    // The record goes into the database first because the code it gives depends on the database's
    // dxfsave5Mode, as the legacy cases show.
    auto& record = static_cast<dwg::CDwgLinetypeTableRecord&>(
        *database.AddObject(std::make_unique<dwg::CDwgLinetypeTableRecord>()));
    record.patternLength = 10.0;
    for (int i = 0; i < pairs; ++i) {
        // Positive lengths are dashes and negative ones gaps. Only the first dash follows share;
        // patternLength stays 10 whatever the lengths add up to, so a share of 0.8 means a first
        // dash of 8.
        record.AddDash(i == 0 ? 10.0 * share : 1.0, 0, 0, 0, 0, 0, 0);
        record.AddDash(-1.0, 0, 0, 0, 0, 0, 0);
    }
    record.presetLineType = preset;
    return record.GetLineTypeCode();
}

// The number of pairs and the share of the first dash choose the code. One pair gives 4, 1 or 5
// for a short, middling or long dash; two pairs give 2 or 6, three or more 3 or 7, and no dashes
// 0.
TEST(ConvertContext, LineTypeCodesOfPatterns) {
    dwg::CDwgDatabase database;
    const struct {
        int pairs;
        double share;
        int code;
    } modern[] = {{1, 0.05, 4}, {1, 0.5, 1}, {1, 0.8, 5}, {2, 0.8, 6}, {2, 0.5, 2},
                  {3, 0.9, 7},  {3, 0.5, 3}, {5, 0.5, 3}, {5, 0.9, 7}, {0, 0.5, 0}};
    for (const auto& c : modern) {
        EXPECT_EQ(CodeOf(database, c.pairs, c.share), c.code) << c.pairs << " " << c.share;
    }
    // A preset goes before the dashes, which alone would give 1 here: 6 is returned as it is,
    // while 9 comes back as 3.
    EXPECT_EQ(CodeOf(database, 1, 0.5, 6), 6);
    EXPECT_EQ(CodeOf(database, 1, 0.5, 9), 3);
    // In this mode the share plays no part: one to three pairs give their own number, four give 0,
    // and a preset of 6 gives 0 as well.
    database.dxfsave5Mode = 1;
    const int legacy[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 0}};
    for (const auto& c : legacy) {
        EXPECT_EQ(CodeOf(database, c[0], 0.5), c[1]);
    }
    EXPECT_EQ(CodeOf(database, 1, 0.5, 6), 0);
}

// A record the export build made from a drawing line type converts back into that line type,
// whatever its dashes would say.
TEST(ConvertContext, LinetypesOfTheExportBuildKeepTheirDrawingLineType) {
    dwg::CDwgDatabase database;
    database.CreateDefaultObjects();
    for (uint32_t lineType = 1; lineType <= 7; ++lineType) {
        // The second argument is the pattern length wanted, which the record must give back after
        // scaling.
        const dwg::CDwgLinetypeTableRecord* record = database.LinetypeForLineType(lineType, 4.0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetLineTypeCode(), static_cast<int>(lineType));
        EXPECT_DOUBLE_EQ(record->GetScaledPatternLength(), 4.0);
    }
}

TEST(ConvertContext, ScaledPatternLengthFollowsLtscale) {
    ConversionDatabase fixture;
    const auto* dashed = fixture.database.FindByHandle(dwg_test::Handle(dwg_test::DashedHandle));
    EXPECT_DOUBLE_EQ(dashed->GetScaledPatternLength(), 10.0);
    EXPECT_EQ(dashed->GetLineTypeCode(), 1);
}

TEST(ConvertContext, PensOfColoursWithTheLegacyMappingOff) {
    ConversionDatabase fixture;
    auto& line = fixture.AddEntity<dwg::CDwgLine>(0x40);
    // Colours 1 to 12 are their own pens. Of the rest, 0 and 13 fall back to pen 1, and 14 to 255
    // to pen 12.
    for (int colour = 1; colour <= 12; ++colour) {
        EXPECT_EQ(line.GetPenNumberForColour(colour), colour);
    }
    for (int colour : {0, 13}) {
        EXPECT_EQ(line.GetPenNumberForColour(colour), 1) << colour;
    }
    for (int colour : {14, 99, 255}) {
        EXPECT_EQ(line.GetPenNumberForColour(colour), 12) << colour;
    }
    EXPECT_EQ(line.GetPenNumberForColour(256), 3); // the layer's colour
}

// Inheritance takes two steps: MarkBlockInheritance notes in the record what is to come from the
// reference and sets the pen to 0, and ResolveBlockInheritance later fills it in from the insert
// and clears the note.
TEST(ConvertContext, BlockElementsOnLayerZeroTakeTheReferencesLayerAndColour) {
    ConversionDatabase fixture;
    auto& inBlock = fixture.AddEntity<dwg::CDwgLine>(0x40, dwg_test::LayerZeroHandle);
    inBlock.colour = 0;
    auto& insert = fixture.AddEntity<dwg::CDwgInsert>(0x41);
    insert.colour = 3;
    ElementRecord record;
    dwg::FillElementHead(inBlock, record, static_cast<uint8_t>(ElementType::Line));
    dwg::MarkBlockInheritance(inBlock, record);
    EXPECT_EQ(record.reserved, dwg::InheritByBlock);
    EXPECT_EQ(record.pen, 0);
    dwg::ResolveBlockInheritance(insert, record);
    EXPECT_EQ(record.pen, 3);
    // Layers are numbered from 0 in the order of the layer control, so WALLS, the insert's layer,
    // is 1.
    EXPECT_EQ(record.layer, 1);
    EXPECT_EQ(record.reserved, dwg::InheritNone);

    // ByLayer on the layer named "0" takes the colour of the reference's layer.
    inBlock.colour = 256;
    // The insert's own colour now differs from its layer's, so pen 3 can only have come from
    // WALLS.
    insert.colour = 5;
    dwg::FillElementHead(inBlock, record, static_cast<uint8_t>(ElementType::Line));
    dwg::MarkBlockInheritance(inBlock, record);
    EXPECT_EQ(record.reserved, dwg::InheritByLayer);
    EXPECT_EQ(record.pen, 0);
    dwg::ResolveBlockInheritance(insert, record);
    EXPECT_EQ(record.pen, 3);

    // An element on another layer keeps what it has.
    auto& onWalls = fixture.AddEntity<dwg::CDwgLine>(0x42);
    onWalls.colour = 2;
    dwg::FillElementHead(onWalls, record, static_cast<uint8_t>(ElementType::Line));
    dwg::MarkBlockInheritance(onWalls, record);
    dwg::ResolveBlockInheritance(insert, record);
    EXPECT_EQ(record.pen, 2);
    EXPECT_EQ(record.layer, 1);
}

dwg::CDwgXData OverrideData(std::vector<dwg::CDwgXDataItem> items) {
    dwg::CDwgXData data;
    for (auto& item : items) {
        data.Add(std::move(item));
    }
    return data;
}

TEST(ConvertContext, DimensionStyleOverrides) {
    using Item = dwg::CDwgXDataItem;
    // An override is an item of code 70 naming the variable, followed at once by its value, all
    // between the braces after the style name. Variable 41 is followed by another code 70 item and
    // so has no value; 44 stands outside the braces.
    const dwg::CDwgXData data = OverrideData({
        Item(int16_t{0}, std::string("DSTYLE")), Item(int16_t{2}, std::string("{")),
        Item(int16_t{70}, int16_t{40}), Item(int16_t{40}, 2.5),
        Item(int16_t{70}, int16_t{41}), Item(int16_t{70}, int16_t{42}),
        Item(int16_t{41}, 0.75), Item(int16_t{2}, std::string("}")),
        Item(int16_t{70}, int16_t{44}), Item(int16_t{40}, 9.0),
    });
    double value = 0;
    EXPECT_EQ(data.GetDimStyleOverride("DSTYLE", 40, value), 1);
    EXPECT_DOUBLE_EQ(value, 2.5);
    EXPECT_EQ(data.GetDimStyleOverride("DSTYLE", 42, value), 1);
    EXPECT_DOUBLE_EQ(value, 0.75);
    EXPECT_EQ(data.GetDimStyleOverride("DSTYLE", 41, value), 0); // no real after it
    EXPECT_EQ(data.GetDimStyleOverride("DSTYLE", 44, value), 0); // after the "}"
    // The application name is matched with its case.
    EXPECT_EQ(data.GetDimStyleOverride("dstyle", 40, value), 0);
    EXPECT_EQ(data.GetItemCount(), 10);
    EXPECT_EQ(data.GetExtendedDataItem(10), nullptr);
    EXPECT_EQ(data.GetExtendedDataItem(-1), nullptr);
}

// CreateAcadXData gives 1 only when it creates the data: it returns 0 while the database has no
// ACAD application record, and 0 again once the line already has its data.
TEST(ConvertContext, AcadExtendedDataNeedsTheApplicationRecord) {
    ConversionDatabase fixture;
    auto& line = fixture.AddEntity<dwg::CDwgLine>(0x40);
    EXPECT_EQ(line.CreateAcadXData(), 0);
    dwg_test::Add(fixture.database, dwg::DwgTypeAppId, 0x12, "ACAD");
    EXPECT_EQ(line.CreateAcadXData(), 1);
    ASSERT_NE(line.xdata, nullptr);
    EXPECT_EQ(line.xdata->appHandles.GetAt(0)->Compare(dwg_test::Handle(0x12)), 0);
    ASSERT_EQ(line.xdata->GetItemCount(), 1);
    EXPECT_EQ(line.xdata->GetAt(0)->code, dwg::XDataAppStart);
    EXPECT_EQ(line.xdata->GetAt(0)->shortValue, 0);
    EXPECT_EQ(line.CreateAcadXData(), 0);
}

} // namespace
