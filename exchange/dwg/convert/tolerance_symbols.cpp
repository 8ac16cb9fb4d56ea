// The geometric-tolerance symbols of a feature-control frame. The drawing has no symbol font
// for them, so every letter "a" to "z" of the symbol group is a fixed shape here, in units of
// the frame's unit size from the cursor and the row centre.

#include "exchange/dwg/objects/leaders.h"

#include <array>
#include <numbers>
#include <span>

namespace dwg {
namespace {

// Draws a symbol by looking its letter up in a constant table and appending the parts of its shape
// to the tolerance's primitives. DrawToleranceSymbol finds the shape, Placed scales and moves each
// part to the cursor, and the shape's advance then moves the cursor for whatever comes next in the
// row. The kind numbers go unchanged into TolerancePrimitive and are read by FillPrimitive, so
// they must equal the Primitive constants there; each set is private to its source, so the
// compiler does not compare them.
constexpr int32_t SymbolLine = 1;
constexpr int32_t SymbolArc = 2;
constexpr int32_t SymbolText = 3;

constexpr double Tan30 = std::numbers::inv_sqrt3;
constexpr double Cos45 = std::numbers::sqrt2 / 2.0;
constexpr double Cos60 = 0.5;
constexpr double Sin60 = std::numbers::sqrt3 / 2.0;
// The arrow of "h" (and twice in "t"): a shaft, and a head whose tip is the shaft's far end.
constexpr double ArrowShaftEnd = 1.4 * Cos45;
// The near and far values average to the shaft's end, (1.1 + 1.7) / 2 = 1.4, so the shaft meets
// the middle of the head's base. The head is 0.6 wide there and comes to its point at (1.5, 0.75).
constexpr double ArrowNear = 1.1 * Cos45;
constexpr double ArrowFar = 1.7 * Cos45;
// Moves the second arrow of "t" to the right. Its point is written out as 2.6 = 1.5 + 1.1, as is
// the advance in the table, so a new shift needs those changed too.
constexpr double RunoutShift = 1.1;
// The tick of "x".
constexpr double TickLength = 0.68;

// Full-width "L", "M", "P" and "S" (code page 932).
constexpr const char* FullWidthL = "\x82\x6B";
constexpr const char* FullWidthM = "\x82\x6C";
constexpr const char* FullWidthP = "\x82\x6F";
constexpr const char* FullWidthS = "\x82\x72";

// One primitive of a shape. Lines run from (u1, v1) to (u2, v2); arcs have the centre (u1, v1),
// the radius u2 and the sweep v2 in degrees; texts stand at (u1, v1) with the height u2. All of
// them are in unit sizes; du and dv are drawing units added to the point.
struct SymbolPart {
    // The helpers below fill the fields by position, so their order here must not change.
    int32_t kind = SymbolLine;
    double u1 = 0.0;
    double v1 = 0.0;
    double u2 = 0.0;
    double v2 = 0.0;
    // Null for lines and arcs.
    const char* text = nullptr;
    double du = 0.0;
    double dv = 0.0;
};

constexpr SymbolPart SymbolLinePart(double u1, double v1, double u2, double v2) {
    return {SymbolLine, u1, v1, u2, v2};
}
// The sweep starts at angle 0, which FillPrimitive sets, so 180 gives a half circle whose ends are
// level with its centre.
constexpr SymbolPart SymbolCirclePart(double u, double v, double radius, double sweep = 360.0) {
    return {SymbolArc, u, v, radius, sweep};
}
// The defaults centre a full-width letter in the circle around (0.75, 0): at height 0.8 its two
// bytes also take 0.8 in width, so it starts at 0.75 - 0.4 = 0.35 and at -0.4.
constexpr SymbolPart SymbolLetterPart(const char* text, double height = 0.8, double u = 0.35,
                                      double v = -0.4, double du = 0.0, double dv = 0.0) {
    return {SymbolText, u, v, height, 0.0, text, du, dv};
}

// The advance is set by hand and not worked out from the parts, so a changed shape may need a new
// one. The span only views its array, which must therefore be a constant that lasts as long as the
// table.
struct SymbolShape {
    double advance;
    std::span<const SymbolPart> parts;
};

// The slanted line rises 1.5 * Tan30, about 0.87, over a run of 1.5, which is 30 degrees.
constexpr std::array Angularity{SymbolLinePart(0, -0.42, 1.5, -0.42),
                                SymbolLinePart(0, -0.42, 1.5, -0.42 + 1.5 * Tan30)};
constexpr std::array Perpendicularity{SymbolLinePart(0, -0.75, 2, -0.75),
                                      SymbolLinePart(1, -0.75, 1, 0.75)};
// The sides lean by Tan30 over a height of 1, which is 60 degrees from the base; the top therefore
// ends at 1.5 + Tan30, the shape's advance.
constexpr std::array Flatness{
    SymbolLinePart(0, -0.5, 1.5, -0.5), SymbolLinePart(1.5, -0.5, 1.5 + Tan30, 0.5),
    SymbolLinePart(1.5 + Tan30, 0.5, Tan30, 0.5), SymbolLinePart(Tan30, 0.5, 0, -0.5)};
// The line is the chord of the half circle. With the centre at -0.5 and radius 1, the shape
// reaches from -0.5 to 0.5 and stays centred on the row.
constexpr std::array ProfileOfSurface{SymbolLinePart(0, -0.5, 2, -0.5),
                                      SymbolCirclePart(1, -0.5, 1, 180)};
constexpr std::array Circularity{SymbolCirclePart(0.75, 0, 0.75)};
constexpr std::array Parallelism{SymbolLinePart(0, -0.75, 1.5 * Tan30, 0.75),
                                 SymbolLinePart(0.6, -0.75, 0.6 + 1.5 * Tan30, 0.75)};
// The lines touch the circle: they are 2 * Tan30 apart along the row, which at 60 degrees is a
// distance of 1 between them, the circle's diameter. Its centre lies midway, at about 1.01.
constexpr std::array Cylindricity{SymbolLinePart(0, -0.75, 1.5 * Tan30, 0.75),
                                  SymbolLinePart(2 * Tan30, -0.75, 2 * Tan30 + 1.5 * Tan30, 0.75),
                                  SymbolCirclePart((2 * Tan30 + 1.5 * Tan30) / 2, 0, 0.5)};
constexpr std::array CircularRunout{
    SymbolLinePart(0, -0.75, ArrowShaftEnd, -0.75 + ArrowShaftEnd),
    SymbolLinePart(ArrowNear, -0.75 + ArrowFar, ArrowFar, -0.75 + ArrowNear),
    SymbolLinePart(ArrowFar, -0.75 + ArrowNear, 1.5, 0.75),
    SymbolLinePart(1.5, 0.75, ArrowNear, -0.75 + ArrowFar)};
constexpr std::array Symmetry{SymbolLinePart(0, 0, 1.5, 0), SymbolLinePart(0.45, 0.5, 1.05, 0.5),
                              SymbolLinePart(0.45, -0.5, 1.05, -0.5)};
constexpr std::array Position{SymbolLinePart(0, 0, 1.5, 0), SymbolLinePart(0.75, -0.75, 0.75, 0.75),
                              SymbolCirclePart(0.75, 0, 0.5)};
constexpr std::array ProfileOfLine{SymbolCirclePart(1, -0.5, 1, 180)};
constexpr std::array LeastMaterial{SymbolCirclePart(0.75, 0, 0.75), SymbolLetterPart(FullWidthL)};
constexpr std::array MaximumMaterial{SymbolCirclePart(0.75, 0, 0.75), SymbolLetterPart(FullWidthM)};
// The stroke leans at 60 degrees through the circle's centre and passes it at both ends, yet stays
// within the advance of 1: it runs from about 0.07 to 0.93.
constexpr std::array Diameter{SymbolLinePart(0.5 - 0.75 * Tan30, -0.75, 0.5 + 0.75 * Tan30, 0.75),
                              SymbolCirclePart(0.5, 0, 0.5)};
constexpr std::array Square{SymbolLinePart(0, -0.5, 1, -0.5), SymbolLinePart(1, -0.5, 1, 0.5),
                            SymbolLinePart(1, 0.5, 0, 0.5), SymbolLinePart(0, 0.5, 0, -0.5)};
constexpr std::array ProjectedZone{SymbolCirclePart(0.75, 0, 0.75), SymbolLetterPart(FullWidthP)};
// "c" over "L", placed in drawing units about a point 0.4 unit sizes on.
constexpr std::array CentreLine{SymbolLetterPart("c", 0.6, 0.4, 0, -0.3, -0.3),
                                SymbolLetterPart("L", 0.6, 0.4, 0, -0.2, -0.4)};
constexpr std::array Concentricity{SymbolCirclePart(0.75, 0, 0.75), SymbolCirclePart(0.75, 0, 0.5)};
constexpr std::array RegardlessOfSize{SymbolCirclePart(0.75, 0, 0.75),
                                      SymbolLetterPart(FullWidthS)};
constexpr std::array TotalRunout{
    SymbolLinePart(0, -0.75, ArrowShaftEnd, -0.75 + ArrowShaftEnd),
    SymbolLinePart(ArrowNear, -0.75 + ArrowFar, ArrowFar, -0.75 + ArrowNear),
    SymbolLinePart(ArrowFar, -0.75 + ArrowNear, 1.5, 0.75),
    SymbolLinePart(1.5, 0.75, ArrowNear, -0.75 + ArrowFar),
    SymbolLinePart(0, -0.75, RunoutShift, -0.75),
    SymbolLinePart(RunoutShift, -0.75, RunoutShift + ArrowShaftEnd, -0.75 + ArrowShaftEnd),
    SymbolLinePart(RunoutShift + ArrowNear, -0.75 + ArrowFar, RunoutShift + ArrowFar,
                   -0.75 + ArrowNear),
    SymbolLinePart(RunoutShift + ArrowFar, -0.75 + ArrowNear, 2.6, 0.75),
    SymbolLinePart(2.6, 0.75, RunoutShift + ArrowNear, -0.75 + ArrowFar)};
constexpr std::array Straightness{SymbolLinePart(0, 0, 2, 0)};
constexpr std::array Basic{SymbolLinePart(0, 0.5, 0, -0.5), SymbolLinePart(0, -0.5, 2, -0.5),
                           SymbolLinePart(2, -0.5, 2, 0.5)};
constexpr std::array Countersink{SymbolLinePart(0, 0.5, 1, -0.5), SymbolLinePart(1, -0.5, 2, 0.5)};
constexpr std::array Depth{
    SymbolLinePart(0, 0.5, 1, 0.5), SymbolLinePart(0.5, 0.5, 0.5, -0.5),
    SymbolLinePart(0.5, -0.5, 0.5 - TickLength * Cos60, -0.5 + TickLength * Sin60),
    SymbolLinePart(0.5, -0.5, 0.5 + TickLength * Cos60, -0.5 + TickLength * Sin60)};
// The triangle is 4.23 - 0.5 = 3.73 long and 1 high on either side of the axis, so each side leans
// by about 15 degrees. Its base is as high as the whole row.
constexpr std::array Slope{SymbolLinePart(0, 0, 4.73, 0), SymbolLinePart(0.5, 1, 0.5, -1),
                           SymbolLinePart(0.5, -1, 4.23, 0), SymbolLinePart(4.23, 0, 0.5, 1)};
constexpr std::array Conical{SymbolLinePart(0, 0.5, 0, -0.5), SymbolLinePart(0, -0.5, 3.73, -0.5),
                             SymbolLinePart(3.73, -0.5, 0, 0.5)};

// The letters "a" to "z" in order.
constexpr std::array<SymbolShape, 26> SymbolShapes{{
    {1.5, Angularity},
    {2.0, Perpendicularity},
    {1.5 + Tan30, Flatness},
    {2.0, ProfileOfSurface},
    {1.5, Circularity},
    {0.6 + 1.5 * Tan30, Parallelism},
    {2 * Tan30 + 1.5 * Tan30, Cylindricity},
    {1.5, CircularRunout},
    {1.5, Symmetry},
    {1.5, Position},
    {2.0, ProfileOfLine},
    {1.5, LeastMaterial},
    {1.5, MaximumMaterial},
    {1.0, Diameter},
    {1.0, Square},
    {1.5, ProjectedZone},
    {0.8, CentreLine},
    {1.5, Concentricity},
    {1.5, RegardlessOfSize},
    {2.6, TotalRunout},
    {2.0, Straightness},
    {2.0, Basic},
    {2.0, Countersink},
    {0.5 + TickLength * Cos60, Depth},
    {4.73, Slope},
    {3.73, Conical},
}};

// At cursor 10, row centre 20 and unit size 2.5, the circle of "j" gets the centre (11.875, 20)
// and the radius 1.25.
TolerancePrimitive Placed(const SymbolPart& part, double x, double y, double s) {
    TolerancePrimitive primitive;
    primitive.kind = part.kind;
    // du and dv come in after the scaling, so they do not grow with the unit size. They move the
    // first point alone, which is why line parts leave them at 0.
    primitive.a = x + part.u1 * s + part.du;
    primitive.b = y + part.v1 * s + part.dv;
    if (part.kind == SymbolLine) {
        primitive.c = x + part.u2 * s;
        primitive.d = y + part.v2 * s;
    } else {
        // A radius or a text height is scaled but not moved, and a sweep is an angle, so it is
        // neither.
        primitive.c = part.u2 * s;
        primitive.d = part.kind == SymbolArc ? part.v2 : 0.0;
    }
    // A null pointer must not be assigned as a string.
    if (part.text != nullptr) {
        primitive.text = part.text;
    }
    return primitive;
}

} // namespace

int CDwgTolerance::DrawToleranceSymbol(double& cursorX, double rowCentreY, char letter,
                                       double dimScale, double dimTxt) {
    // Any other byte draws nothing and leaves the cursor where it was.
    if (letter < 'a' || letter > 'z') {
        return 0;
    }
    const double s = dimScale * dimTxt;
    // The table must keep the order of the alphabet: "j" gives index 9, the tenth shape.
    const SymbolShape& shape = SymbolShapes[static_cast<size_t>(letter - 'a')];
    for (const SymbolPart& part : shape.parts) {
        primitives.push_back(Placed(part, cursorX, rowCentreY, s));
    }
    // Moved after the loop, since the parts of a shape are all placed from the same cursor.
    cursorX += shape.advance * s;
    return 0;
}

} // namespace dwg
