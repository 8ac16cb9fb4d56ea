// TOLERANCE into drawing elements: the token rules of the frame text, framed rows, the
// DIMSTYLE and its "DSTYLE" overrides, the shapes of the symbol letters and the hand-over.

#include "exchange/dwg/objects/leaders.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/raster_device.h"
#include "tests/exchange/dwg/convert/text_conversion_support.h"
#include "tests/platform/raster_art.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dwg::TolerancePrimitive;
using dwg_test::ConvertCalls;
using dwg_test::CountOf;
using dwg_test::TextConversionDatabase;
using model::ElementType;

// Adds a TOLERANCE that uses the fixture's dimension style. That style gives the size 2.5 on which
// the expected numbers rest: rows 5 high, texts 2 high and a margin of 0.625. The handle is fixed,
// and the reference lets a test set further fields before it converts.
dwg::CDwgTolerance& AddTolerance(TextConversionDatabase& fixture, const std::string& text) {
    auto& tolerance = fixture.AddEntity<dwg::CDwgTolerance>(0x40);
    tolerance.dimStyleHandle = dwg_test::Handle(dwg_test::DimStyleHandle);
    tolerance.frameText = text;
    return tolerance;
}

// The frame's primitives as the conversion hands them over: "L x1 y1 x2 y2", "A cx cy r sweep"
// or "T x y height 'text'", rounded to 1e-6.
std::vector<std::string> Describe(const std::vector<dwg_test::Converted>& elements) {
    std::vector<std::string> lines;
    // Rounding hides the noise of the last digits. A negative zero, as from a tiny negative value,
    // compares equal to 0.0 and is printed as "0" instead of "-0".
    const auto n = [](double value) {
        std::ostringstream out;
        const double rounded = std::round(value * 1e6) / 1e6;
        out << (rounded == 0.0 ? 0.0 : rounded);
        return out.str();
    };
    for (const auto& element : elements) {
        const model::ElementRecord& r = element.record;
        if (r.type == ElementType::Line) {
            lines.push_back("L " + n(r.line.x1) + " " + n(r.line.y1) + " " + n(r.line.x2) + " " +
                            n(r.line.y2));
        } else if (r.type == ElementType::Arc) {
            lines.push_back("A " + n(r.arc.cx) + " " + n(r.arc.cy) + " " + n(r.arc.ra) + " " +
                            n(r.arc.sweep));
        } else {
            // Whatever is neither a line nor an arc is shown as a text, so an element of an
            // unexpected type appears as a "T" line and fails the comparison.
            lines.push_back("T " + n(r.text.x) + " " + n(r.text.y) + " " + n(r.text.height) + " '" +
                            r.text.string + "'");
        }
    }
    return lines;
}

// The frame draws its letters and digits in widened form. Each such character is as wide as the
// text is high, which is 2 in most frames here.
std::string Wide(const char* text) {
    return exchange::ExchangeTextConverter::Widen(text);
}

// Traces one cursor through a row. The margin 0.625 and a gap of 0.5 put the symbol at 1.125; it
// is 1.5 * 2.5 = 3.75 wide and ends at 4.875. A separator stands 1.125 after the contents, so at
// 6. "0.1" is three characters of width 2 and ends at 12, the next separator is at 13.125, "A"
// ends at 15.125, and the margin closes the frame at 15.75.
TEST(ToleranceConversion, APositionFrameWithTwoBoxes) {
    TextConversionDatabase fixture;
    auto& tolerance = AddTolerance(fixture, "{\\Fgdt;j}%%v0.1%%vA");
    const auto elements = ConvertCalls(tolerance);
    // The contents come first, in the order of the text, then the bottom, top, left and right
    // edges. The frame is centred on the insertion point, so its edges are at -2.5 and 2.5.
    const std::vector<std::string> expected = {
        "L 1.125 0 4.875 0",
        "L 3 -1.875 3 1.875",
        "A 3 0 1.25 360",
        "L 6 -2.5 6 2.5",
        "T 6 -1 2 '" + Wide("0.1") + "'",
        "L 13.125 -2.5 13.125 2.5",
        "T 13.125 -1 2 '" + Wide("A") + "'",
        "L 0 -2.5 15.75 -2.5",
        "L 0 2.5 15.75 2.5",
        "L 0 -2.5 0 2.5",
        "L 15.75 -2.5 15.75 2.5",
    };
    EXPECT_EQ(Describe(elements), expected);
    ASSERT_EQ(elements.size(), expected.size());
    EXPECT_EQ(elements.front().code, dwg::ConversionFirst);
    EXPECT_EQ(elements[5].code, dwg::ConversionFurther);
    EXPECT_EQ(elements.back().code, dwg::ConversionLast);
    EXPECT_EQ(elements[4].record.text.width, 2.0);
    EXPECT_EQ(elements[4].record.pen, 3);
    EXPECT_EQ(elements[4].record.layer, 1);
    // The primitives are working data of one pass: they are gone after the last hand-over and
    // after counting. A second conversion must build them anew and give the same result.
    EXPECT_TRUE(tolerance.primitives.empty());
    EXPECT_EQ(CountOf(tolerance), 11);
    EXPECT_TRUE(tolerance.primitives.empty());
    EXPECT_EQ(Describe(ConvertCalls(tolerance)), expected);
}

struct TokenCase {
    const char* name;
    const char* text;
    std::vector<std::string> primitives;
};

TEST(ToleranceConversion, TokenRules) {
    const std::string a = Wide("A");
    const std::string b = Wide("B");
    // One character makes a row 0.625 + 2 + 0.625 = 3.25 wide, and a separator after it stands at
    // 2.625 + 1.125 = 3.75. Each further row lies 5 lower, which moves the text from -1 to -6 and
    // -11. An inner empty row still gets its frame, 2 * 0.625 = 1.25 wide. The line between two
    // rows appears twice, as the bottom of one and the top of the next.
    const TokenCase cases[] = {
        {"a leading and a doubled separator draw once",
         "%%vA%%v%%vB",
         {"T 0.625 -1 2 '" + a + "'", "L 3.75 -2.5 3.75 2.5", "T 3.75 -1 2 '" + b + "'",
          "L 0 -2.5 6.375 -2.5", "L 0 2.5 6.375 2.5", "L 0 -2.5 0 2.5", "L 6.375 -2.5 6.375 2.5"}},
        {"a row ending in a separator has it as its right edge",
         "A%%v",
         {"T 0.625 -1 2 '" + a + "'", "L 3.75 -2.5 3.75 2.5", "L 0 -2.5 3.75 -2.5",
          "L 0 2.5 3.75 2.5", "L 0 -2.5 0 2.5"}},
        {"two rows share the line between them",
         "A\nB",
         {"T 0.625 -1 2 '" + a + "'", "L 0 -2.5 3.25 -2.5", "L 0 2.5 3.25 2.5", "L 0 -2.5 0 2.5",
          "L 3.25 -2.5 3.25 2.5", "T 0.625 -6 2 '" + b + "'", "L 0 -7.5 3.25 -7.5",
          "L 0 -2.5 3.25 -2.5", "L 0 -7.5 0 -2.5", "L 3.25 -7.5 3.25 -2.5"}},
        {"an empty row is two margins wide",
         "A\n\nB",
         {"T 0.625 -1 2 '" + a + "'", "L 0 -2.5 3.25 -2.5", "L 0 2.5 3.25 2.5", "L 0 -2.5 0 2.5",
          "L 3.25 -2.5 3.25 2.5", "L 0 -7.5 1.25 -7.5", "L 0 -2.5 1.25 -2.5", "L 0 -7.5 0 -2.5",
          "L 1.25 -7.5 1.25 -2.5", "T 0.625 -11 2 '" + b + "'", "L 0 -12.5 3.25 -12.5",
          "L 0 -7.5 3.25 -7.5", "L 0 -12.5 0 -7.5", "L 3.25 -12.5 3.25 -7.5"}},
        {"a lone per cent sign goes",
         "50%",
         {"T 0.625 -1 2 '" + Wide("50") + "'", "L 0 -2.5 5.25 -2.5", "L 0 2.5 5.25 2.5",
          "L 0 -2.5 0 2.5", "L 5.25 -2.5 5.25 2.5"}},
        {"a symbol group without a semicolon and an unknown letter draw nothing",
         "{\\Fgdt}{\\Fgdt;A}",
         {"L 0 -2.5 1.75 -2.5", "L 0 2.5 1.75 2.5", "L 0 -2.5 0 2.5", "L 1.75 -2.5 1.75 2.5"}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs its own fixture, since AddTolerance uses the same handle each time.
        TextConversionDatabase fixture;
        auto& tolerance = AddTolerance(fixture, c.text);
        EXPECT_EQ(Describe(ConvertCalls(tolerance)), c.primitives);
    }
}

// Checks that overrides in the extended data win over the style, and that a missing style or an
// empty text draws nothing.
TEST(ToleranceConversion, TheStyleAndItsOverridesSizeTheFrame) {
    TextConversionDatabase fixture;
    auto& tolerance = AddTolerance(fixture, "A");
    tolerance.xdata = std::make_unique<dwg::CDwgXData>();
    using Item = dwg::CDwgXDataItem;
    // The overrides come in pairs between braces: an item of code 70 names the variable by its DXF
    // code and the item after it holds the value. Here 140 (DIMTXT) becomes 5 and 40 (DIMSCALE)
    // becomes 2. The loop takes copies, because the elements of an initializer list are const and
    // can't be moved from.
    for (Item item :
         {Item(int16_t{0}, std::string("DSTYLE")), Item(int16_t{2}, std::string("{")),
          Item(int16_t{70}, int16_t{140}), Item(int16_t{40}, 5.0), Item(int16_t{70}, int16_t{40}),
          Item(int16_t{40}, 2.0), Item(int16_t{2}, std::string("}"))}) {
        tolerance.xdata->Add(std::move(item));
    }
    const auto lines = Describe(ConvertCalls(tolerance));
    ASSERT_FALSE(lines.empty());
    // The size is now 5 * 2 = 10 instead of 2.5, so the margin is 0.25 * 10 = 2.5, the baseline
    // lies 0.4 * 10 = 4 below the centre and the text is 0.8 * 10 = 8 high.
    EXPECT_EQ(lines[0], "T 2.5 -4 8 '" + Wide("A") + "'");

    // With a handle that leads to no style the overrides alone aren't enough: the entity converts
    // to nothing and counts as 0.
    tolerance.dimStyleHandle = dwg_test::Handle(0x99);
    EXPECT_EQ(ConvertCalls(tolerance)[0].code, dwg::ConversionNothing);
    EXPECT_EQ(CountOf(tolerance), 0);
    // An entirely empty text gives no frame, unlike the empty row between two others in the token
    // rules.
    auto& empty = AddTolerance(fixture, "");
    EXPECT_EQ(ConvertCalls(empty)[0].code, dwg::ConversionNothing);
}

// An extrusion along negative z negates every x and turns the sweep of arcs around. Unmirrored,
// the half circle of radius 2.5 would have its centre at 0.625 + 0.5 + 2.5 = 3.625, and the text
// would start behind its full width of 5, at 6.125.
TEST(ToleranceConversion, TheMirroringExtrusionMirrorsEveryPrimitive) {
    TextConversionDatabase fixture;
    auto& tolerance = AddTolerance(fixture, "{\\Fgdt;k}A");
    tolerance.extrusion = {0, 0, -1};
    const auto elements = ConvertCalls(tolerance);
    ASSERT_GE(elements.size(), 3u);
    EXPECT_EQ(elements[0].record.type, ElementType::Arc);
    EXPECT_DOUBLE_EQ(elements[0].record.arc.cx, -(0.625 + 0.5 + 2.5));
    EXPECT_DOUBLE_EQ(elements[0].record.arc.sweep, -180.0);
    EXPECT_DOUBLE_EQ(elements[1].record.text.x, -(0.625 + 0.5 + 5.0));
    EXPECT_LT(elements.back().record.line.x1, 0.0);
}

// The shapes of the letters "a" to "z" at the cursor (0, 0) with unit size 1, from the rounded
// values of the symbol table.
struct SymbolCase {
    char letter;
    // How far the cursor moves on. This isn't always the right end of the shape: "x" advances by
    // 0.84 while its top line reaches to 1.
    double advance;
    std::vector<std::string> primitives;
};

// Draws one letter into a tolerance without any database. The advance doubles as the cursor: it
// starts at 0 and is moved by the call, so it ends as the width of the symbol.
std::vector<std::string> SymbolPrimitives(char letter, double& advance) {
    dwg::CDwgTolerance tolerance;
    advance = 0.0;
    tolerance.DrawToleranceSymbol(advance, 0.0, letter, 1.0, 1.0);
    std::vector<std::string> lines;
    // Rounds to four decimals, as in the table of expected shapes, and again prints a negative
    // zero as "0".
    const auto n = [](double value) {
        std::ostringstream out;
        const double rounded = std::round(value * 1e4) / 1e4;
        out << (rounded == 0.0 ? 0.0 : rounded);
        return out.str();
    };
    for (const TolerancePrimitive& p : tolerance.primitives) {
        // The meaning of the four numbers depends on the kind: 1 is a line from (a, b) to (c, d),
        // 2 an arc with centre (a, b), radius c and sweep d in degrees, and anything else a text
        // at (a, b) with height c.
        const char* kind = p.kind == 1 ? "L" : p.kind == 2 ? "A" : "T";
        lines.push_back(std::string(kind) + " " + n(p.a) + " " + n(p.b) + " " + n(p.c) + " " +
                        n(p.d) + (p.text.empty() ? "" : " '" + p.text + "'"));
    }
    return lines;
}

TEST(ToleranceSymbols, EveryLetterHasItsShape) {
    // Some shapes build on others, which helps to check a change. "t" is the arrow of "h" drawn
    // twice, the second 1.1 further right, with a line joining the two feet, hence its width of
    // 1.5 + 1.1 = 2.6. "j" has the circle radius of "g", and "d" is the half circle of "k" with
    // its base line.
    const SymbolCase cases[] = {
        {'a', 1.5, {"L 0 -0.42 1.5 -0.42", "L 0 -0.42 1.5 0.446"}},
        {'b', 2, {"L 0 -0.75 2 -0.75", "L 1 -0.75 1 0.75"}},
        {'c',
         2.0774,
         {"L 0 -0.5 1.5 -0.5", "L 1.5 -0.5 2.0774 0.5", "L 2.0774 0.5 0.5774 0.5",
          "L 0.5774 0.5 0 -0.5"}},
        {'d', 2, {"L 0 -0.5 2 -0.5", "A 1 -0.5 1 180"}},
        {'e', 1.5, {"A 0.75 0 0.75 360"}},
        {'f', 1.466, {"L 0 -0.75 0.866 0.75", "L 0.6 -0.75 1.466 0.75"}},
        {'g', 2.0207, {"L 0 -0.75 0.866 0.75", "L 1.1547 -0.75 2.0207 0.75", "A 1.0104 0 0.5 360"}},
        {'h',
         1.5,
         {"L 0 -0.75 0.9899 0.2399", "L 0.7778 0.4521 1.2021 0.0278", "L 1.2021 0.0278 1.5 0.75",
          "L 1.5 0.75 0.7778 0.4521"}},
        {'i', 1.5, {"L 0 0 1.5 0", "L 0.45 0.5 1.05 0.5", "L 0.45 -0.5 1.05 -0.5"}},
        {'j', 1.5, {"L 0 0 1.5 0", "L 0.75 -0.75 0.75 0.75", "A 0.75 0 0.5 360"}},
        {'k', 2, {"A 1 -0.5 1 180"}},
        {'l', 1.5, {"A 0.75 0 0.75 360", "T 0.35 -0.4 0.8 0 '\x82\x6B'"}},
        {'m', 1.5, {"A 0.75 0 0.75 360", "T 0.35 -0.4 0.8 0 '\x82\x6C'"}},
        {'n', 1, {"L 0.067 -0.75 0.933 0.75", "A 0.5 0 0.5 360"}},
        {'o', 1, {"L 0 -0.5 1 -0.5", "L 1 -0.5 1 0.5", "L 1 0.5 0 0.5", "L 0 0.5 0 -0.5"}},
        {'p', 1.5, {"A 0.75 0 0.75 360", "T 0.35 -0.4 0.8 0 '\x82\x6F'"}},
        {'q', 0.8, {"T 0.1 -0.3 0.6 0 'c'", "T 0.2 -0.4 0.6 0 'L'"}},
        {'r', 1.5, {"A 0.75 0 0.75 360", "A 0.75 0 0.5 360"}},
        {'s', 1.5, {"A 0.75 0 0.75 360", "T 0.35 -0.4 0.8 0 '\x82\x72'"}},
        {'t',
         2.6,
         {"L 0 -0.75 0.9899 0.2399", "L 0.7778 0.4521 1.2021 0.0278", "L 1.2021 0.0278 1.5 0.75",
          "L 1.5 0.75 0.7778 0.4521", "L 0 -0.75 1.1 -0.75", "L 1.1 -0.75 2.0899 0.2399",
          "L 1.8778 0.4521 2.3021 0.0278", "L 2.3021 0.0278 2.6 0.75", "L 2.6 0.75 1.8778 0.4521"}},
        {'u', 2, {"L 0 0 2 0"}},
        {'v', 2, {"L 0 0.5 0 -0.5", "L 0 -0.5 2 -0.5", "L 2 -0.5 2 0.5"}},
        {'w', 2, {"L 0 0.5 1 -0.5", "L 1 -0.5 2 0.5"}},
        {'x',
         0.84,
         {"L 0 0.5 1 0.5", "L 0.5 0.5 0.5 -0.5", "L 0.5 -0.5 0.16 0.0889",
          "L 0.5 -0.5 0.84 0.0889"}},
        {'y', 4.73, {"L 0 0 4.73 0", "L 0.5 1 0.5 -1", "L 0.5 -1 4.23 0", "L 4.23 0 0.5 1"}},
        {'z', 3.73, {"L 0 0.5 0 -0.5", "L 0 -0.5 3.73 -0.5", "L 3.73 -0.5 0 0.5"}},
    };
    for (const SymbolCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        double advance = 0.0;
        EXPECT_EQ(SymbolPrimitives(c.letter, advance), c.primitives);
        // The tolerance is half a unit of the fourth decimal, the most that rounding can take from
        // a value in the table.
        EXPECT_NEAR(advance, c.advance, 5e-5);
    }
}

// The table above can't tell a rounded constant from the exact formula, so a few values are
// checked at full precision here. The primitives and the cursor carry on from call to call, which
// the indexes and sums rely on.
TEST(ToleranceSymbols, ExactFormsScaleAndOtherLetters) {
    dwg::CDwgTolerance tolerance;
    double cursor = 0.0;
    tolerance.DrawToleranceSymbol(cursor, 0.0, 'a', 1.0, 1.0);
    EXPECT_DOUBLE_EQ(tolerance.primitives[1].d, -0.42 + 1.5 * std::tan(std::numbers::pi / 6));
    tolerance.DrawToleranceSymbol(cursor, 0.0, 'h', 1.0, 1.0);
    // "a" left two lines, so index 2 is the first line of "h". It starts at 1.5, where "a" ended.
    EXPECT_DOUBLE_EQ(tolerance.primitives[2].c, 1.5 + 1.4 * std::cos(std::numbers::pi / 4));
    tolerance.DrawToleranceSymbol(cursor, 0.0, 'x', 1.0, 1.0);
    EXPECT_DOUBLE_EQ(tolerance.primitives.back().d, -0.5 + 0.68 * std::sin(std::numbers::pi / 3));
    // The widths add up: 1.5 for "a", 1.5 for "h" and 0.5 + 0.68 * 0.5 = 0.84 for "x", in all
    // 3.84.
    EXPECT_DOUBLE_EQ(cursor, 1.5 + 1.5 + 0.5 + 0.68 * 0.5);

    // "u" with unit size 2 at (10, 5).
    tolerance.primitives.clear();
    // "u" is a line two units long. With unit size 2 it runs from 10 to 10 + 2 * 2 = 14, and the
    // cursor ends there too.
    cursor = 10.0;
    tolerance.DrawToleranceSymbol(cursor, 5.0, 'u', 2.0, 1.0);
    ASSERT_EQ(tolerance.primitives.size(), 1u);
    EXPECT_EQ(tolerance.primitives[0].a, 10.0);
    EXPECT_EQ(tolerance.primitives[0].b, 5.0);
    EXPECT_EQ(tolerance.primitives[0].c, 14.0);
    EXPECT_EQ(tolerance.primitives[0].d, 5.0);
    EXPECT_EQ(cursor, 14.0);
    // The backquote and the opening brace are the neighbours of "a" and "z" in ASCII, and '\x82'
    // is negative where char is signed. None of them may draw or move the cursor.
    for (char letter : {'A', '}', '`', '{', '\x82'}) {
        tolerance.DrawToleranceSymbol(cursor, 5.0, letter, 2.0, 1.0);
    }
    EXPECT_EQ(tolerance.primitives.size(), 1u);
    EXPECT_EQ(cursor, 14.0);
}

// All 26 symbols drawn in a grid by the raster device; texts show as the box they stand in.
// Set CORVEX_UPDATE_GOLDEN=1 to write the golden image anew (then look at every change).
TEST(ToleranceSymbols, AllSymbolsDrawn) {
    // Nine columns in three rows give 27 cells for 26 letters. The widest symbol, "y", takes 4.73
    // * 6 = 28.4 of the 32 pixels, and its height of two units takes 12 of the 14.
    constexpr int Unit = 6;
    constexpr int CellWidth = 32;
    constexpr int CellHeight = 14;
    constexpr int Columns = 9;
    platform::RasterDevice device(CellWidth * Columns, CellHeight * 3);
    const auto px = [](double x) { return static_cast<int>(std::lround(x)); };
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const int cell = letter - 'a';
        const double left = 1.0 + (cell % Columns) * CellWidth;
        const double centre = (cell / Columns) * CellHeight + CellHeight / 2.0;
        dwg::CDwgTolerance tolerance;
        double cursor = left;
        // Device rows grow downwards: draw at the centre line with the shape flipped.
        tolerance.DrawToleranceSymbol(cursor, 0.0, letter, Unit, 1.0);
        for (const TolerancePrimitive& p : tolerance.primitives) {
            if (p.kind == 1) {
                device.MoveTo(px(p.a), px(centre - p.b));
                device.LineTo(px(p.c), px(centre - p.d));
                // Sets the end point itself, so it is black whether or not LineTo includes it.
                device.SetPixel(px(p.c), px(centre - p.d), platform::Black);
            } else if (p.kind == 2) {
                // The added 1 makes the box reach past the last pixel on the right and at the
                // bottom. The circle of "e" has its centre at (133.5, 7) and radius 4.5, which
                // gives the box 129, 3, 139, 13.
                const platform::DeviceRect box{px(p.a - p.c), px(centre - p.b - p.c),
                                               px(p.a + p.c) + 1, px(centre - p.b + p.c) + 1};
                if (p.d >= 360.0) {
                    device.Ellipse(box);
                } else {
                    // Draws the upper half from right to left whatever the sweep is. That fits the
                    // symbols, whose arcs are either full circles or the 180 degrees of "d" and
                    // "k".
                    device.Arc(box, {box.right, px(centre - p.b)}, {box.left, px(centre - p.b)});
                }
            } else {
                // Takes half the text height per byte, so a two-byte character gets a square box.
                const double width = p.text.size() * p.c / 2.0;
                device.Rectangle(
                    {px(p.a), px(centre - p.b - p.c), px(p.a + width) + 1, px(centre - p.b) + 1});
            }
        }
    }
    const std::string art =
        test_support::RasterArt(device, {{platform::White, '.'}, {platform::Black, '#'}});
    const std::string golden =
        test_support::TestDataFolder() + "/exchange/dwg/tolerance_symbols.txt";
    // The variable just has to exist, even an empty value counts. The image is written before it
    // is read back, so such a run compares the drawing with itself and proves nothing about the
    // shapes.
    if (std::getenv("CORVEX_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary) << art;
    }
    // If the golden image is missing, nothing is read and the comparison fails. Binary mode on
    // both sides keeps the line ends as they are.
    std::ifstream in(golden, std::ios::binary);
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(art, stored.str());
}

} // namespace
