/*
 * Tests the element record from creation to storage. Records are built by small helpers, then
 * normalised, encoded to their fixed-length little-endian image, scaled, measured, or classified
 * against a window. Most tests walk a table of inputs and expected results and compare records
 * through their encoded images, with the text string checked apart because the image holds only
 * its id. Initialising and measuring depend on an installed element list context, which has to be
 * removed again before the object behind it goes away.
 */
#include "engine/model/element_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/model/element_list_context.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/window_clip.h"
#include "platform/byte_order.h"
#include "tests/support/element_records.h"

namespace model {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Line type 0 is solid, and normalising sets the pitch of a solid line to 0, so a case about pitch
// has to pass a line type as well.
ElementRecord Line(double x1, double y1, double x2, double y2, uint8_t lineType = 0,
                   double pitch = 0) {
    return test_support::LineRecord(x1, y1, x2, y2, {.lineType = lineType, .pitch = pitch});
}

ElementRecord Arc(double cx, double cy, double ra, double rb, double start, double sweep,
                  double rotation, uint8_t lineType = 0, double pitch = 0) {
    return test_support::ArcRecord(cx, cy, ra, rb, start, sweep, rotation,
                                   {.lineType = lineType, .pitch = pitch});
}

// For text the line type byte carries flags such as TextVerticalFlag, which is why the flags are
// passed on as lineType.
ElementRecord Text(std::string string, double width = 4, double height = 5, double direction = 0,
                   uint8_t flags = 0) {
    return test_support::TextRecord({.x = 10,
                                     .y = 20,
                                     .width = width,
                                     .height = height,
                                     .direction = direction,
                                     .string = std::move(string)},
                                    {.lineType = flags});
}

using test_support::BitmapRecord;

// Comparing images instead of records lets two NaN fields with the same bits count as equal, which
// a comparison of doubles would not. The check is an EXPECT because a gtest ASSERT cannot be used
// in a function that returns a value.
std::vector<uint8_t> Image(const ElementRecord& r) {
    std::vector<uint8_t> bytes(ElementRecordLength(r.type));
    EXPECT_TRUE(EncodeElementRecord(r, bytes));
    return bytes;
}

// Normalisation and validation before storing: the one table of what is refused and what
// is stored in which form.
struct NormaliseCase {
    const char* name;
    ElementRecord input;
    // Append is the stricter mode: it refuses a line with a NaN coordinate and text over 300
    // bytes, while Replace stores both. A sweep of 0, blank text and a text width of 0 are refused
    // under Replace too.
    RecordCheck check;
    bool accepted;
    ElementRecord expected; // compared when accepted
};

// Works on its own copy and returns it, so a table entry can change a single field within one
// expression.
ElementRecord Transformed(ElementRecord r, std::function<void(ElementRecord&)> change) {
    change(r);
    return r;
}

TEST(ElementRecordNormalise, TableOfCases) {
    const std::string blanks(5, ' ');
    // Blanks may be byte pairs, and neither 0x81 nor 0x40 is a space on its own, so the blank test
    // has to read the two bytes together.
    const std::string fullWidthSpaces = "\x81\x40\x81\x40";
    const std::string doubleByteBlank = "\x86\x40";
    const ElementRecord none;
    // Equal shapes are brought to one form. An ellipse with radii 3 and 5 has them swapped, so its
    // start goes from 10 to 100 and its rotation from 0 to 270. A circle needs no rotation: start
    // 350 plus rotation 30 gives 380, stored as 20. An ellipse turned by 180 looks the same
    // unturned, so only its start moves, from 10 to 190. The start of 3.6e300 needs a remainder,
    // because subtracting 360 from so large a double does not change it and a loop would never
    // end.
    const NormaliseCase cases[] = {
        {"solid line loses its pitch", Line(0, 0, 1, 1, 0, 5), RecordCheck::Append, true,
         Line(0, 0, 1, 1, 0, 0)},
        {"dashed line keeps its pitch", Line(0, 0, 1, 1, 1, 5), RecordCheck::Append, true,
         Line(0, 0, 1, 1, 1, 5)},
        {"line with NaN end refused on append", Line(0, NaN, 1, 1), RecordCheck::Append, false,
         none},
        {"line with NaN end kept on replace", Line(0, NaN, 1, 1), RecordCheck::Replace, true,
         Line(0, NaN, 1, 1)},
        {"infinite pitch refused on append", Line(0, 0, 1, 1, 1, HUGE_VAL), RecordCheck::Append,
         false, none},
        {"default depth is not a refusal", Line(0, 0, 1, 1), RecordCheck::Append, true,
         Line(0, 0, 1, 1)},
        {"unknown type is checked like a line",
         Transformed(Line(0, 0, 1, NaN), [](ElementRecord& r) { r.type = ElementType{7}; }),
         RecordCheck::Append, false, none},
        {"ellipse with a < b turns a quarter", Arc(0, 0, 3, 5, 10, 90, 0), RecordCheck::Append,
         true, Arc(0, 0, 5, 3, 100, 90, 270)},
        {"circle folds its rotation into the start", Arc(0, 0, 4, 4, 350, 90, 30),
         RecordCheck::Append, true, Arc(0, 0, 4, 4, 20, 90, 0)},
        {"ellipse rotated by exactly 180", Arc(0, 0, 5, 3, 10, 90, 180), RecordCheck::Append, true,
         Arc(0, 0, 5, 3, 190, 90, 0)},
        {"ellipse rotation brought into range", Arc(0, 0, 5, 3, 10, 90, -30), RecordCheck::Append,
         true, Arc(0, 0, 5, 3, 10, 90, 330)},
        {"start brought into range", Arc(0, 0, 5, 3, -370, 90, 10), RecordCheck::Append, true,
         Arc(0, 0, 5, 3, 350, 90, 10)},
        {"huge start does not stall", Arc(0, 0, 5, 5, 3.6e300, 90, 0), RecordCheck::Replace, true,
         Arc(0, 0, 5, 5, std::fmod(3.6e300, 360.0), 90, 0)},
        {"sweep beyond a turn", Arc(0, 0, 5, 5, 0, -400, 0), RecordCheck::Append, true,
         Arc(0, 0, 5, 5, 0, -360, 0)},
        {"solid arc loses its pitch", Arc(0, 0, 5, 5, 0, 90, 0, 0, 3), RecordCheck::Append, true,
         Arc(0, 0, 5, 5, 0, 90, 0, 0, 0)},
        {"sweep 0 refused", Arc(0, 0, 5, 5, 0, 0, 0), RecordCheck::Replace, false, none},
        {"radius 0 refused", Arc(0, 0, 5, 0, 0, 90, 0), RecordCheck::Append, false, none},
        {"negative radius refused", Arc(0, 0, -5, 5, 0, 90, 0), RecordCheck::Append, false, none},
        {"NaN centre refused on append", Arc(NaN, 0, 5, 5, 0, 90, 0), RecordCheck::Append, false,
         none},
        {"text of 300 bytes", Text(std::string(300, 'A')), RecordCheck::Append, true,
         Text(std::string(300, 'A'))},
        {"text of 301 bytes refused on append", Text(std::string(301, 'A')), RecordCheck::Append,
         false, none},
        {"text of 301 bytes kept on replace", Text(std::string(301, 'A')), RecordCheck::Replace,
         true, Text(std::string(301, 'A'))},
        {"empty text refused", Text(""), RecordCheck::Append, false, none},
        {"blank text refused", Text(blanks), RecordCheck::Replace, false, none},
        {"full-width spaces refused", Text(fullWidthSpaces), RecordCheck::Append, false, none},
        {"double-byte blank refused", Text(doubleByteBlank), RecordCheck::Append, false, none},
        {"blank around a letter kept", Text(" \x81\x40x "), RecordCheck::Append, true,
         Text(" \x81\x40x ")},
        {"text ends at its NUL", Text(std::string("AB\0CD", 5)), RecordCheck::Append, true,
         Text("AB")},
        {"text width 0 refused", Text("A", 0, 5), RecordCheck::Replace, false, none},
        {"text height 0 refused", Text("A", 4, 0), RecordCheck::Append, false, none},
        {"text direction -90", Text("A", 4, 5, -90), RecordCheck::Append, true,
         Text("A", 4, 5, 270)},
        {"text direction 720.5", Text("A", 4, 5, 720.5), RecordCheck::Append, true,
         Text("A", 4, 5, 0.5)},
        {"text with infinite slant refused",
         Transformed(Text("A"), [](ElementRecord& r) { r.text.slant = HUGE_VAL; }),
         RecordCheck::Append, false, none},
        {"bitmap is not checked", BitmapRecord(NaN, 0, 1, 1), RecordCheck::Append, true,
         BitmapRecord(NaN, 0, 1, 1)},
    };
    for (const NormaliseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Normalising rewrites the record in place, so it gets a copy and the table entry stays as
        // it was.
        ElementRecord working = c.input;
        ASSERT_EQ(NormaliseElementRecord(working, c.check), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(Image(working), Image(c.expected));
            // The image does not contain the string, so a cut at the NUL, as from "AB\0CD" to
            // "AB", shows only here.
            EXPECT_EQ(working.text.string, c.expected.text.string);
        }
    }
}

TEST(ElementRecordImage, FieldsLieAtTheirOffsets) {
    // The fields mostly get different values, so that two exchanged fields would show up. Negative
    // numbers and 0xBEEF check that the full width of a field is written.
    ElementRecord r = Arc(1.5, -2.5, 7, 3, 45, -90, 10, 2, 0.75);
    r.state = StateDeletedInStep;
    r.pen = 12;
    r.layer = 127;
    r.cutOrder = -1;
    r.cutSequence = 0x01020304;
    r.work = -2;
    r.arc.direction = 9;
    r.arc.work = 0xBEEF;
    r.arc.cutSpeed = 40;
    r.arc.plungeSpeed = -5;
    std::vector<uint8_t> image = Image(r);
    ASSERT_EQ(image.size(), 108u);
    const uint8_t* p = image.data();
    EXPECT_EQ(platform::LoadLe16(p), 3);
    EXPECT_EQ(p[2], 2);
    EXPECT_EQ(p[3], 2);
    EXPECT_EQ(p[4], 12);
    EXPECT_EQ(p[5], 0);
    EXPECT_EQ(platform::LoadLe16(p + 6), 127);
    EXPECT_EQ(platform::LoadLe32(p + 8), 0xFFFFFFFFu);
    EXPECT_EQ(platform::LoadLe32(p + 12), 0x01020304u);
    EXPECT_EQ(platform::LoadLe16(p + 16), 0xFFFE);
    // The arc's own fields start at byte 18, directly behind the 16-bit work field, with no
    // padding. Eight-byte steps then put the start at 50, the sweep at 58 and the pitch at 74. The
    // doubles are therefore not aligned and are read through LoadLeDouble instead of a pointer
    // cast.
    EXPECT_EQ(platform::LoadLeDouble(p + 18), 1.5);
    EXPECT_EQ(platform::LoadLeDouble(p + 50), 45);
    EXPECT_EQ(platform::LoadLeDouble(p + 58), -90);
    EXPECT_EQ(platform::LoadLeDouble(p + 74), 0.75);
    EXPECT_EQ(platform::LoadLeDouble(p + 82), 9);
    EXPECT_EQ(platform::LoadLe16(p + 90), 0xBEEF);
    // The depth is not set above; HUGE_VAL is the value a record has by default.
    EXPECT_EQ(platform::LoadLeDouble(p + 92), HUGE_VAL);
    EXPECT_EQ(platform::LoadLe32(p + 100), 40u);
    EXPECT_EQ(platform::LoadLe32(p + 104), static_cast<uint32_t>(-5));

    ElementRecord back;
    ASSERT_TRUE(DecodeElementRecord(image, back));
    EXPECT_EQ(Image(back), image);
}

TEST(ElementRecordImage, EveryTypeHasItsLengthAndRoundTrips) {
    ElementRecord text = Text("ignored");
    text.text.font = 0x0031;
    text.text.stringId = 77;
    ElementRecord bitmap = BitmapRecord(1, 2, 3, 4);
    bitmap.bitmap.blockId = 0xA1B2C3D4;
    ElementRecord line = Line(1, 2, 3, 4, 1, 5);
    line.line.cutSpeed = 12;
    line.line.plungeSpeed = 3;
    // The last four bytes hold the plunge speed of a line, the string id of a text and the block
    // id of a bitmap. They begin at the length minus 4, for example 82 - 4 = 78, so a wrong width
    // in any earlier field would move them. Arcs are covered by the test before this one.
    const struct {
        ElementRecord record;
        size_t length;
        size_t lastFieldOffset;
        uint32_t lastField;
    } cases[] = {
        {line, 82, 78, 3},
        {text, 80, 76, 77},
        {bitmap, 58, 54, 0xA1B2C3D4},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image = Image(c.record);
        ASSERT_EQ(image.size(), c.length);
        EXPECT_EQ(platform::LoadLe32(image.data() + c.lastFieldOffset), c.lastField);
        ElementRecord back;
        ASSERT_TRUE(DecodeElementRecord(image, back));
        EXPECT_EQ(Image(back), image);
        // Only the string id travels in the image; whoever decodes a text record has to fetch the
        // string separately.
        EXPECT_TRUE(back.text.string.empty());
        // A buffer that is one byte short has to be refused in both directions, decoding here and
        // encoding below.
        EXPECT_FALSE(DecodeElementRecord(std::span(image).first(c.length - 1), back));
        std::vector<uint8_t> small(c.length - 1);
        EXPECT_FALSE(EncodeElementRecord(c.record, small));
    }
}

// The offsets checked here are the same as in the head of a full record: state at 0, line type at
// 3, pen at 4, layer at 6 and cut order at 8.
TEST(ElementRecordImage, CurrentAttributesAreSixteenBytes) {
    CurrentAttributes a;
    a.lineType = 3;
    a.pen = 7;
    // 300 does not fit into one byte, so it shows that the layer takes two.
    a.layer = 300;
    a.cutOrder = -1;
    std::array<uint8_t, 16> bytes{};
    ASSERT_TRUE(EncodeCurrentAttributes(a, bytes));
    // The state was not set above, so this is the default of fresh attributes.
    EXPECT_EQ(platform::LoadLe16(bytes.data()), StateAdded);
    EXPECT_EQ(bytes[3], 3);
    EXPECT_EQ(bytes[4], 7);
    EXPECT_EQ(platform::LoadLe16(bytes.data() + 6), 300);
    EXPECT_EQ(platform::LoadLe32(bytes.data() + 8), 0xFFFFFFFFu);
    CurrentAttributes back;
    ASSERT_TRUE(DecodeCurrentAttributes(bytes, back));
    EXPECT_EQ(back.layer, 300);
    // The order is stored as the bits 0xFFFFFFFF and has to come back signed.
    EXPECT_EQ(back.cutOrder, -1);
    EXPECT_FALSE(DecodeCurrentAttributes(std::span(bytes).first(15), back));
}

// InitLine and InitArc take their attributes from the installed context. gtest builds a new
// fixture object for each test, so attributes set in one test do not reach the next.
class ElementRecordInit : public ::testing::Test {
protected:
    void SetUp() override { InstallElementListContext(&m_context); }
    // The context is a member of the fixture, so it has to be uninstalled before the fixture is
    // destroyed, or the installed pointer would dangle.
    void TearDown() override { InstallElementListContext(nullptr); }
    DefaultElementListContext m_context;
};

TEST_F(ElementRecordInit, LinesTakeTheCurrentPitchArcsDoNot) {
    CurrentAttributes attributes;
    attributes.type = ElementType::Line;
    attributes.lineType = 2;
    attributes.pen = 5;
    attributes.layer = 9;
    m_context.SetAttributes(attributes);
    m_context.SetCurrentPitch(2.5);
    ElementRecord line = Line(1, 2, 3, 4);
    // The record starts with old values in work and in its coordinates, to show that InitLine
    // clears them and does not merely fill in the attributes.
    line.work = 8;
    line.InitLine();
    EXPECT_EQ(line.state, StateAdded);
    EXPECT_EQ(line.lineType, 2);
    EXPECT_EQ(line.pen, 5);
    EXPECT_EQ(line.layer, 9);
    EXPECT_EQ(line.work, 0);
    EXPECT_EQ(line.line.x2, 0);
    EXPECT_EQ(line.line.pitch, 2.5);
    EXPECT_EQ(line.line.depth, HUGE_VAL);
    EXPECT_EQ(line.line.cutSpeed, 0);

    ElementRecord arc = Arc(1, 2, 3, 4, 5, 6, 7, 1, 9);
    arc.InitArc();
    EXPECT_EQ(arc.pen, 5);
    EXPECT_EQ(arc.arc.ra, 0);
    // The pitch is neither the 9 the arc had before nor the current 2.5: InitArc clears it.
    EXPECT_EQ(arc.arc.pitch, 0);
    EXPECT_EQ(arc.arc.depth, HUGE_VAL);
}

// Placement transforms: scale about a base point, then move.
struct TransformCase {
    const char* name;
    ElementRecord input;
    // A point maps to (x - bx) * sx + ox, and the base is not added back. With base (1, 1), move
    // (10, 20) and scale 2, the point (3, 4) becomes (2 * 2 + 10, 3 * 2 + 20) = (14, 26). An sy of
    // 0 means that sx is used for both axes.
    std::array<double, 6> args; // bx, by, ox, oy, sx, sy
    ElementRecord expected;
};

void ApplyTransform(ElementRecord& r, const std::array<double, 6>& a) {
    switch (r.type) {
    case ElementType::Arc:
        r.TransformArc(a[0], a[1], a[2], a[3], a[4], a[5]);
        break;
    case ElementType::Text:
        r.TransformText(a[0], a[1], a[2], a[3], a[4], a[5]);
        break;
    case ElementType::Bitmap:
        // The centre is mapped and the corners are set around it. The box (0, 0) to (4, 2) with
        // scales 2 and 3 and a move of 10 gets the centre (14, 3) and half sizes 4 and 3, which
        // gives (10, 0) to (18, 6). A negative scale leaves the second corner below the first, and
        // this is how mirroring is kept.
        r.TransformBitmap(a[0], a[1], a[2], a[3], a[4], a[5]);
        break;
    // Lines have no case of their own and are handled here.
    default:
        r.TransformLine(a[0], a[1], a[2], a[3], a[4], a[5]);
        break;
    }
}

// Text fixes the position at (10, 20) and takes no spacing, so both are set afterwards.
ElementRecord TextAt(double x, double y, double width, double height, double spacing,
                     double direction, bool vertical) {
    ElementRecord r = Text("AB", width, height, direction, vertical ? TextVerticalFlag : 0);
    r.text.x = x;
    r.text.y = y;
    r.text.spacing = spacing;
    return r;
}

// Unequal scales can be applied to an arc only if its axes lie close to the coordinate axes. At a
// rotation of 2 or 358 the radii 4 and 2 with scales 2 and 3 become 8 and 6; at 271 the scales
// change places and give 12 and 4. At 45 no such result exists and both radii become 0. Uniform
// scales work at any rotation.
TEST(ElementRecordTransform, TableOfCases) {
    // Text follows the same rule through its direction, and its spacing takes the scale of the
    // axis along which the characters follow each other. With scales 2 and 3, horizontal text at
    // 180 has its spacing of 1 doubled, but vertical text at 0 runs down the page and gets 3. At
    // 90 and 270 width and height exchange their scales, so 2 by 3 becomes 6 by 6.
    const TransformCase cases[] = {
        {"line, uniform scale through sy 0",
         Line(1, 2, 3, 4),
         {1, 1, 10, 20, 2, 0},
         Line(10, 22, 14, 26)},
        {"line, unequal scales", Line(1, 2, 3, 4), {0, 0, 0, 0, 2, -1}, Line(2, -2, 6, -4)},
        {"arc, uniform",
         Arc(1, 1, 4, 2, 0, 90, 30),
         {0, 0, 1, 0, 2, 2},
         Arc(3, 2, 8, 4, 0, 90, 30)},
        {"arc near 0 keeps axes",
         Arc(0, 0, 4, 2, 0, 90, 2),
         {0, 0, 0, 0, 2, 3},
         Arc(0, 0, 8, 6, 0, 90, 2)},
        {"arc near 360 keeps axes",
         Arc(0, 0, 4, 2, 0, 90, 358),
         {0, 0, 0, 0, 2, 3},
         Arc(0, 0, 8, 6, 0, 90, 358)},
        {"arc near 270 swaps scales",
         Arc(0, 0, 4, 2, 0, 90, 271),
         {0, 0, 0, 0, 2, 3},
         Arc(0, 0, 12, 4, 0, 90, 271)},
        {"ellipse at 45 loses its radii",
         Arc(0, 0, 4, 2, 0, 90, 45),
         {0, 0, 0, 0, 2, 3},
         Arc(0, 0, 0, 0, 0, 90, 45)},
        {"text, uniform",
         TextAt(1, 1, 2, 3, 1, 45, false),
         {0, 0, 0, 0, 2, 0},
         TextAt(2, 2, 4, 6, 2, 45, false)},
        {"horizontal text at 180",
         TextAt(0, 0, 2, 3, 1, 180, false),
         {0, 0, 0, 0, 2, 3},
         TextAt(0, 0, 4, 9, 2, 180, false)},
        {"vertical text at 0",
         TextAt(0, 0, 2, 3, 1, 0, true),
         {0, 0, 0, 0, 2, 3},
         TextAt(0, 0, 4, 9, 3, 0, true)},
        {"horizontal text at 90",
         TextAt(0, 0, 2, 3, 1, 90, false),
         {0, 0, 0, 0, 2, 3},
         TextAt(0, 0, 6, 6, 3, 90, false)},
        {"vertical text at 270",
         TextAt(0, 0, 2, 3, 1, 270, true),
         {0, 0, 0, 0, 2, 3},
         TextAt(0, 0, 6, 6, 2, 270, true)},
        {"text at 30 loses its size",
         TextAt(0, 0, 2, 3, 1, 30, false),
         {0, 0, 0, 0, 2, 3},
         TextAt(0, 0, 0, 0, 0, 30, false)},
        {"bitmap rebuilt about its centre",
         BitmapRecord(0, 0, 4, 2),
         {0, 0, 10, 0, 2, 3},
         BitmapRecord(10, 0, 18, 6)},
        {"bitmap mirrored",
         BitmapRecord(0, 0, 4, 2),
         {0, 0, 0, 0, -1, 0},
         BitmapRecord(0, 0, -4, -2)},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        ElementRecord r = c.input;
        ApplyTransform(r, c.args);
        EXPECT_EQ(Image(r), Image(c.expected));
    }
}

TEST(ElementRecordTransform, StretchedEllipseIsRefusedWhenStored) {
    ElementRecord r = Arc(0, 0, 4, 2, 0, 90, 45);
    r.TransformArc(0, 0, 0, 0, 2, 1);
    // The transform has left radii of 0, and the refusal of such radii in normalising is what
    // keeps the lost ellipse out of the store.
    EXPECT_FALSE(NormaliseElementRecord(r, RecordCheck::Append));
}

TEST(ElementRecordMeasure, LineLengthAndExtents) {
    // The ends are out of order on purpose: x falls from 4 to 1 while y rises from -1 to 3. The
    // differences 3 and 4 give the length 5, and the extents have to be sorted for each axis
    // separately.
    ElementRecord r = Line(4, -1, 1, 3);
    EXPECT_DOUBLE_EQ(r.LineLength(), 5);
    double minX, minY, maxX, maxY;
    r.LineExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 1);
    EXPECT_EQ(minY, -1);
    EXPECT_EQ(maxX, 4);
    EXPECT_EQ(maxY, 3);
}

TEST(ElementRecordMeasure, CircleArcLengthIsExact) {
    // Radius times sweep in radians: 10 * Pi / 2 = 5 * Pi. The clockwise sweep still gives a
    // positive length.
    EXPECT_DOUBLE_EQ(Arc(0, 0, 10, 10, 30, -90, 0).ArcLength(), 5 * Pi);
    EXPECT_DOUBLE_EQ(Arc(0, 0, 2, 2, 0, 360, 0).ArcLength(), 4 * Pi);
}

TEST(ElementRecordMeasure, EllipseArcLengthFollowsTheChords) {
    // Ramanujan's perimeter of an ellipse with a = 1000, b = 500.
    const double a = 1000, b = 500;
    // Here h is 500² / 1500² = 1/9 and the perimeter comes to about 4844, so the tolerance below
    // is a little under 5 units.
    const double h = (a - b) * (a - b) / ((a + b) * (a + b));
    const double perimeter = Pi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
    // The centre (7, 8) and the rotation of 33 must not influence the length.
    const double full = Arc(7, 8, a, b, 0, 360, 33).ArcLength();
    EXPECT_LT(full, perimeter); // chords lie inside the curve
    EXPECT_NEAR(full, perimeter, perimeter * 1e-3);

    // Either direction, and pieces that add up to the whole.
    const double quarter = Arc(0, 0, a, b, 0, 90, 0).ArcLength();
    // This runs over the same quarter backwards, from 90 to 0.
    EXPECT_NEAR(Arc(0, 0, a, b, 90, -90, 0).ArcLength(), quarter, 1e-6 * quarter);
    EXPECT_NEAR(quarter * 4, full, full * 1e-3);
    // Small ellipses walk with the coarsest step but still measure the end point exactly.
    const double small = Arc(0, 0, 2, 1, 0, 180, 0).ArcLength();
    EXPECT_GT(small, 4.0); // at least the chord between the two ends
    // Half the true perimeter is about 4.844, so the bound lies just above the longest result that
    // chords can give.
    EXPECT_LT(small, 4.85);
}

TEST(ElementRecordMeasure, ArcExtentsCases) {
    DefaultElementListContext context;
    // The scale has to be set before the extents are taken. At 10 pixels per unit the tolerance of
    // 0.02 for the rotated ellipse is a fifth of a pixel.
    context.SetViewPixelsPerUnit(10);
    InstallElementListContext(&context);
    const struct {
        const char* name;
        ElementRecord arc;
        // In the order min x, min y, max x, max y. The quarter circle from 30 to 120 passes 90, so
        // its max y is the full radius 10 and not the height of either end. The clockwise one runs
        // from 45 to -45 across 0, so there max x is 10.
        std::array<double, 4> box;
        double tolerance;
    } cases[] = {
        {"full ellipse from its axis samples",
         Arc(10, 20, 5, 3, 40, -360, 0),
         {5, 17, 15, 23},
         1e-12},
        {"circle quarter picks up the axis point",
         Arc(0, 0, 10, 10, 30, 90, 0),
         {10 * std::cos(120 * Pi / 180), 10 * std::sin(30 * Pi / 180), 10 * std::cos(30 * Pi / 180),
          10},
         1e-12},
        {"clockwise circle across 0",
         Arc(0, 0, 10, 10, 45, -90, 0),
         {10 * std::cos(45 * Pi / 180), -10 * std::sin(45 * Pi / 180), 10,
          10 * std::sin(45 * Pi / 180)},
         1e-12},
        {"rotated full ellipse from the walk",
         Arc(0, 0, 10, 5, 0, 360, 90),
         {-5, -10, 5, 10},
         0.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<double, 4> box{};
        c.arc.ArcExtents(box[0], box[1], box[2], box[3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(box[i], c.box[i], c.tolerance) << i;
        }
    }
    // An arc with a NaN centre leaves the four outputs as they were, so a caller has to give them
    // values beforehand if it may meet such an arc.
    std::array<double, 4> untouched{1, 2, 3, 4};
    Arc(NaN, 0, 5, 5, 0, 90, 0).ArcExtents(untouched[0], untouched[1], untouched[2], untouched[3]);
    EXPECT_EQ(untouched, (std::array<double, 4>{1, 2, 3, 4}));
    // The context is local to this test and must not stay installed after it returns. The checks
    // above are EXPECTs, which do not leave the function on failure, so this line is still
    // reached.
    InstallElementListContext(nullptr);
}

TEST(ElementRecordText, NonBlankText) {
    EXPECT_TRUE(IsNonBlankText("a"));
    EXPECT_TRUE(IsNonBlankText("\x82\xA0"));
    // The lead byte is the same as in the blank pair 0x81 0x40; only the second byte tells them
    // apart.
    EXPECT_TRUE(IsNonBlankText("\x81\x41"));
    EXPECT_FALSE(IsNonBlankText(""));
    EXPECT_FALSE(IsNonBlankText("  \x81\x40 \x86\x40"));
    EXPECT_TRUE(IsNonBlankText(" \x81")); // a lone lead byte is not a blank
    EXPECT_TRUE(IsFiniteReal(-1e308));
    EXPECT_FALSE(IsFiniteReal(NaN));
    EXPECT_FALSE(IsFiniteReal(-HUGE_VAL));
}

TEST(ElementRecordClassify, AgainstTheWindow) {
    const WindowRect paper{0, 0, 420, 297};
    // With a slant of -45 the left end lies further left than the text's own x, so the case that
    // moves this record to x = 5 crosses the border at 0.
    ElementRecord slanted = TextAt(100, 100, 10, 10, 0, 0, false);
    slanted.text.slant = -45;
    ElementRecord unknown = Line(1, 1, 2, 2);
    unknown.type = ElementType{9};
    const struct {
        const char* name;
        ElementRecord record;
        // 0 means wholly inside with the border included, 1 partly inside, 2 outside. A circle of
        // radius 10 at x = 10 just touches the edge and gives 0; at x = 431 it starts at 421,
        // beyond 420, and gives 2. Vertical text of two characters, each 10 high, reaches from y =
        // 25 down to 5 and fits, but from 15 down to -5 and gives 1. Bitmaps and unknown types
        // give 2 wherever they lie.
        int code;
    } cases[] = {
        {"line inside", Line(1, 1, 419, 296), 0},
        {"line on the border", Line(0, 0, 420, 297), 0},
        {"line crossing", Line(-1, 1, 5, 5), 1},
        {"line beyond the top", Line(-10, 300, 500, 301), 2},
        {"auxiliary line",
         Transformed(Line(1, 1, 2, 2), [](ElementRecord& r) { r.type = ElementType::Auxiliary; }),
         0},
        {"circle inside", Arc(100, 100, 10, 10, 0, 360, 0), 0},
        {"circle touching the left edge", Arc(10, 100, 10, 10, 0, 360, 0), 0},
        {"ellipse box uses the larger radius", Arc(5, 100, 10, 2, 0, 360, 0), 1},
        {"circle beyond the right edge", Arc(431, 100, 10, 10, 0, 360, 0), 2},
        {"horizontal text inside", TextAt(100, 100, 10, 10, 1, 0, false), 0},
        {"horizontal text across the right edge", TextAt(412, 100, 10, 10, 1, 0, false), 1},
        {"text turned to point left of the paper", TextAt(5, 100, 10, 10, 0, 180, false), 1},
        {"vertical text runs down past the bottom", TextAt(100, 15, 10, 10, 0, 0, true), 1},
        {"vertical text fits", TextAt(100, 25, 10, 10, 0, 0, true), 0},
        {"backward slant moves the left end",
         Transformed(slanted, [](ElementRecord& r) { r.text.x = 5; }), 1},
        {"text wholly below", TextAt(100, -50, 10, 10, 0, 0, false), 2},
        {"bitmap is never classified inside", BitmapRecord(1, 1, 2, 2), 2},
        {"unknown type", unknown, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyElementInWindow(c.record, paper), c.code);
    }
}

TEST(ElementRecordBitmap, SizeComesFromTheBlockHeader) {
    std::vector<uint8_t> block(40);
    // The block begins with a 40-byte header that holds its own size at byte 0, the width at 4 and
    // the height at 8.
    platform::StoreLe32(block.data(), 40);
    platform::StoreLe32(block.data() + 4, 640);
    platform::StoreLe32(block.data() + 8, 480);
    uint32_t own = GlobalBitmapBlocks().Add(block);
    // The buffer is reused for the second block. The first one must still report 640 afterwards,
    // so the table cannot depend on the caller's buffer.
    platform::StoreLe32(block.data() + 4, 32);
    uint32_t other = GlobalBitmapBlocks().Add(block);
    // Eight bytes end just before the height field, so the height has to come back as 0.
    uint32_t truncated = GlobalBitmapBlocks().Add(std::vector<uint8_t>(8));
    ElementRecord r = BitmapRecord(0, 0, 1, 1);
    r.bitmap.blockId = own;
    EXPECT_EQ(GetBitmapWidth(r), 640);
    EXPECT_EQ(GetBitmapHeight(r), 480);
    // An id passed as second argument takes precedence over the one in the record.
    EXPECT_EQ(GetBitmapWidth(r, other), 32);
    EXPECT_EQ(GetBitmapHeight(r, truncated), 0);
    // No block was added under this id here, and the size is then 0.
    r.bitmap.blockId = 0xFFFFFF;
    EXPECT_EQ(GetBitmapWidth(r), 0);
    // The table is global and outlives the test, so the blocks are freed by hand.
    for (uint32_t id : {own, other, truncated}) {
        GlobalBitmapBlocks().Free(id);
    }
}

} // namespace
} // namespace model
