// The DWG encoders of RAY, XLINE, SHAPE, SOLID, TRACE, TOLERANCE and SPLINE: records for R13,
// R14 and R2000 decoded again field by field, and the fields' forms by version.

#include "exchange/dwg/objects/leaders.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/splines.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using dwg::DwgPoint3;
using dwg::DwgVersion;
using dwg_test::AllVersions;
using dwg_test::DataBits;
using dwg_test::ExpectPoint;
using dwg_test::RoundTrip;

namespace {

// Same geometry, so the records differ in the type code alone (BS 40 or 41, first ten bits).
TEST(DwgGeometryEncoders, RayAndXLineDifferOnlyInType) {
    // Both entities get the same handle and the same geometry, so no other field can account for a
    // difference between their records.
    dwg::CDwgRay ray;
    dwg::CDwgXLine xline;
    for (dwg::CDwgInfiniteLine* line : std::vector<dwg::CDwgInfiniteLine*>{&ray, &xline}) {
        dwg_test::PlaceEntity(*line, 0x90);
        line->basePoint = {1.0, 2.0, 3.0};
        line->direction = {0.6, 0.8, 0.0};
    }
    for (DwgVersion version : AllVersions) {
        // Only the XLINE is decoded. The RAY is covered by the byte comparison below, which holds
        // its record to the same content.
        auto decoded = RoundTrip<dwg::CDwgXLine>(xline, version);
        ASSERT_NE(decoded, nullptr);
        ExpectPoint(decoded->basePoint, xline.basePoint, "base point");
        ExpectPoint(decoded->direction, xline.direction, "direction");
        const std::vector<uint8_t> r = dwg_test::RecordData(dwg_test::Encode(ray, version));
        const std::vector<uint8_t> x = dwg_test::RecordData(dwg_test::Encode(xline, version));
        // Equal sizes are asserted first because std::equal takes its length from r alone and
        // would read past the end of a shorter x.
        ASSERT_EQ(r.size(), x.size());
        // A BS below 256 is "01" and eight bits, so 40 gives 01 00101000 and 41 gives 01 00101001.
        // Byte 0 is 01001010 in both, and the last bit of the type is the second bit of byte 1.
        // The records part there and agree from byte 2 on.
        EXPECT_NE(r[1], x[1]);
        EXPECT_TRUE(std::equal(r.begin() + 2, r.end(), x.begin() + 2));
    }
}

// Both kinds go through the same loop by their common base. The thickness is not zero and the
// extrusion is not (0, 0, 1), so R2000 has to write both in full instead of taking the one-bit
// forms.
TEST(DwgGeometryEncoders, SolidAndTraceComeBackInEveryVersion) {
    dwg::CDwgSolid solid;
    dwg::CDwgTrace trace;
    for (dwg::CDwgQuadrilateral* shape : std::vector<dwg::CDwgQuadrilateral*>{&solid, &trace}) {
        dwg_test::PlaceEntity(*shape, 0x91);
        shape->thickness = 0.5;
        shape->elevation = 2.0;
        shape->corners[0] = {0.0, 0.0, 2.0};
        shape->corners[1] = {4.0, 0.0, 2.0};
        shape->corners[2] = {0.0, 3.0, 2.0};
        shape->corners[3] = {4.0, 3.0, 2.0};
        shape->extrusion = {0.0, 1.0, 0.0};
        for (DwgVersion version : AllVersions) {
            auto decoded = RoundTrip<dwg::CDwgQuadrilateral>(*shape, version);
            ASSERT_NE(decoded, nullptr);
            // The decoded object is held as the base class, so the type number is what tells a
            // SOLID from a TRACE here.
            EXPECT_EQ(decoded->typeNumber, shape->typeNumber);
            EXPECT_EQ(decoded->thickness, 0.5);
            EXPECT_EQ(decoded->elevation, 2.0);
            // Corners are compared in x and y only. Their common z is the elevation, which has its
            // own check above.
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(decoded->corners[i].x, shape->corners[i].x);
                EXPECT_EQ(decoded->corners[i].y, shape->corners[i].y);
            }
            ExpectPoint(decoded->extrusion, shape->extrusion, "extrusion");
        }
    }
}

// R2000: a zero thickness and the extrusion (0, 0, 1) take one bit each. R13 and R14: a BD of
// two bits and three BD.
TEST(DwgGeometryEncoders, SolidThicknessAndExtrusionBitsByVersion) {
    // Three solids with one handle, the second and third each departing from the first in a single
    // field, so a difference in DataBits is the cost of that field alone.
    dwg::CDwgSolid flat;
    dwg_test::PlaceEntity(flat, 0x91);
    dwg::CDwgSolid thick;
    dwg_test::PlaceEntity(thick, 0x91);
    thick.thickness = 0.5;
    dwg::CDwgSolid tilted;
    dwg_test::PlaceEntity(tilted, 0x91);
    tilted.extrusion = {0.0, 1.0, 0.0};
    // The flat solid spends one bit on its thickness. The thick one spends that bit and a full BD
    // of 66, so the record grows by 66.
    EXPECT_EQ(DataBits(thick, DwgVersion::R2000) - DataBits(flat, DwgVersion::R2000), 66);
    // Each component of (0, 1, 0) has a two-bit BD form, "10" for 0.0 and "01" for 1.0. The tilted
    // solid pays the flag bit and 3 * 2 bits against the flag bit alone.
    EXPECT_EQ(DataBits(tilted, DwgVersion::R2000) - DataBits(flat, DwgVersion::R2000), 6);
    for (DwgVersion version : {DwgVersion::R13, DwgVersion::R14}) {
        // Without the flag bit a zero thickness is the BD "10" and 0.5 is a full BD, which makes
        // 66 - 2 = 64.
        EXPECT_EQ(DataBits(thick, version) - DataBits(flat, version), 64);
        // (0, 0, 1) and (0, 1, 0) both take three BD of two bits, so tilting costs nothing in
        // these versions.
        EXPECT_EQ(DataBits(tilted, version), DataBits(flat, version));
    }
}

// The thickness is a plain BD and the extrusion three BD in every version.
TEST(DwgGeometryEncoders, ShapeComesBackWithItsStyle) {
    dwg::CDwgShape shape;
    dwg_test::PlaceEntity(shape, 0x92);
    shape.insertion = {5.0, 6.0, 0.0};
    shape.scale = 2.5;
    shape.rotation = 0.3;
    shape.widthFactor = 0.8;
    shape.obliqueAngle = 0.1;
    shape.thickness = 1.5;
    // 131 lies above the range of a signed byte: one byte read with its sign would come back as
    // -125.
    shape.shapeNumber = 131;
    shape.styleRef = dwg_test::HandleRef(dwg::HandleCodeHardPointer, 0x11);
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgShape>(shape, version);
        ASSERT_NE(decoded, nullptr);
        ExpectPoint(decoded->insertion, shape.insertion, "insertion");
        EXPECT_EQ(decoded->scale, 2.5);
        EXPECT_EQ(decoded->rotation, 0.3);
        EXPECT_EQ(decoded->widthFactor, 0.8);
        EXPECT_EQ(decoded->obliqueAngle, 0.1);
        EXPECT_EQ(decoded->thickness, 1.5);
        EXPECT_EQ(decoded->shapeNumber, 131);
        // Compare returns 0 for equal handle references.
        EXPECT_EQ(decoded->styleRef.Compare(shape.styleRef), 0);
    }
    // Measured before the extrusion changes. With the R2000 short form the second record would be
    // 6 bits longer; equal sizes show that the extrusion is written as three BD here too.
    const int32_t upright = DataBits(shape, DwgVersion::R2000);
    shape.extrusion = {0.0, 1.0, 0.0};
    EXPECT_EQ(DataBits(shape, DwgVersion::R2000), upright);
}

// R2000 has no kept short, height or gap; R13 and R14 carry them before the insertion point.
TEST(DwgGeometryEncoders, ToleranceFieldsByVersion) {
    dwg::CDwgTolerance tolerance;
    dwg_test::PlaceEntity(tolerance, 0x93);
    // The three fields that depend on the version are all nonzero, so a zero after decoding can
    // only mean that the record did not carry them.
    tolerance.unnamedShort = 7;
    tolerance.height = 0.18;
    tolerance.dimensionGap = 0.09;
    tolerance.insertionPoint = {1.0, 2.0, 0.0};
    tolerance.xDirection = {0.0, 1.0, 0.0};
    // Braces, a backslash and percent signs have to come through as they stand, since the text is
    // compared whole.
    tolerance.frameText = "{\\Fgdt;j}%%v0.1";
    tolerance.dimStyleHandle = dwg_test::HandleRef(dwg::HandleCodeHardPointer, 0x1D);
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgTolerance>(tolerance, version);
        ASSERT_NE(decoded, nullptr);
        const bool r2000 = version == DwgVersion::R2000;
        EXPECT_EQ(decoded->unnamedShort, r2000 ? 0 : 7);
        EXPECT_EQ(decoded->height, r2000 ? 0.0 : 0.18);
        EXPECT_EQ(decoded->dimensionGap, r2000 ? 0.0 : 0.09);
        // The fields before the insertion point differ by version, so a layout mismatch between
        // encoder and decoder would shift this point and all that follows it.
        ExpectPoint(decoded->insertionPoint, tolerance.insertionPoint, "insertion");
        ExpectPoint(decoded->xDirection, tolerance.xDirection, "x direction");
        EXPECT_EQ(decoded->frameText, tolerance.frameText);
        EXPECT_EQ(decoded->dimStyleHandle.Compare(tolerance.dimStyleHandle), 0);
    }
}

// Builds a spline whose stored counts agree with its lists, so that a test can spoil one thing at
// a time. The 8 knots are the 4 control points plus degree 3 plus 1, and the points are (i, i * i,
// 0.5), from (0, 0, 0.5) to (3, 9, 0.5).
std::unique_ptr<dwg::CDwgSpline> ControlSpline() {
    auto made = std::make_unique<dwg::CDwgSpline>();
    dwg::CDwgSpline& spline = *made;
    dwg_test::PlaceEntity(spline, 0x94);
    spline.scenario = dwg::SplineByControlPoints;
    spline.degree = 3;
    spline.rational = 1;
    spline.periodic = 0;
    spline.closed = 1;
    spline.knotTolerance = 1e-9;
    spline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    spline.knotCount = 8;
    for (int i = 0; i < 4; ++i) {
        spline.controlPoints.AddPoint(i, i * i, 0.5);
    }
    spline.controlPointCount = 4;
    spline.weighted = 1;
    spline.weights = {1.0, 0.5, 0.5, 1.0};
    return made;
}

// The knots, weights and tolerance pass as doubles without conversion, so they are compared
// exactly. The count of control points is asserted before single points are fetched by index.
TEST(DwgGeometryEncoders, ControlPointSplineComesBackInEveryVersion) {
    auto made = ControlSpline();
    dwg::CDwgSpline& spline = *made;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgSpline>(spline, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->scenario, dwg::SplineByControlPoints);
        EXPECT_EQ(decoded->degree, 3);
        EXPECT_EQ(decoded->rational, 1);
        EXPECT_EQ(decoded->closed, 1);
        EXPECT_EQ(decoded->knotTolerance, 1e-9);
        EXPECT_EQ(decoded->knots, spline.knots);
        EXPECT_EQ(decoded->weights, spline.weights);
        ASSERT_EQ(decoded->controlPoints.GetCount(), 4);
        EXPECT_EQ(decoded->GetControlPointY(3), 9.0);
        EXPECT_EQ(decoded->GetControlPointZ(2), 0.5);
        EXPECT_EQ(decoded->GetFitPointCount(), 0);
    }
}

// The other scenario: tolerance, tangents and fit points instead of knots and control points. The
// last point has y = 2.0 * 4 = 8.0.
TEST(DwgGeometryEncoders, FitPointSplineComesBackInEveryVersion) {
    dwg::CDwgSpline spline;
    dwg_test::PlaceEntity(spline, 0x95);
    spline.scenario = dwg::SplineByFitPoints;
    spline.degree = 3;
    spline.fitTolerance = 0.01;
    spline.beginTangent = {1.0, 0.0, 0.0};
    spline.endTangent = {0.0, 1.0, 0.0};
    for (int i = 0; i < 5; ++i) {
        spline.fitPoints.AddPoint(i, 2.0 * i, 0.0);
    }
    spline.fitPointCount = 5;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgSpline>(spline, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->fitTolerance, 0.01);
        ExpectPoint(decoded->beginTangent, spline.beginTangent, "begin tangent");
        ExpectPoint(decoded->endTangent, spline.endTangent, "end tangent");
        ASSERT_EQ(decoded->GetFitPointCount(), 5);
        EXPECT_EQ(decoded->GetFitPointY(4), 8.0);
        // This scenario carries no knots, so the decoder leaves the list empty.
        EXPECT_TRUE(decoded->knots.empty());
    }
}

// The counts come from the lists: a stored count that disagrees, or a list the scenario has no
// count for, cannot shift what follows.
TEST(DwgGeometryEncoders, SplineCountsComeFromItsLists) {
    auto made = ControlSpline();
    dwg::CDwgSpline& spline = *made;
    // One count above its list (20 for 8 knots), one below (2 for 4 points), and a fit point in a
    // spline defined by control points.
    spline.knotCount = 20;
    spline.controlPointCount = 2;
    spline.fitPoints.AddPoint(9.0, 9.0, 9.0);
    auto decoded = RoundTrip<dwg::CDwgSpline>(spline, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    // The decoded counts are those of the lists, 8 and 4, and the stray fit point was not written.
    EXPECT_EQ(decoded->knotCount, 8);
    EXPECT_EQ(decoded->controlPointCount, 4);
    EXPECT_EQ(decoded->GetFitPointCount(), 0);
    EXPECT_EQ(decoded->weights, spline.weights);
    // Weights short of the control points cannot be written.
    spline.weights.pop_back();
    // A count can be taken from a list, but nothing supplies the weight missing for the fourth
    // point, so the encoder refuses.
    dwg_test::ExpectRefused(spline, DwgVersion::R2000, "three weights for four points");
}

} // namespace
