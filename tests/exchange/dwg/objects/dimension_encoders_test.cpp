// The DWG encoders of the seven DIMENSION kinds: records for R13, R14 and R2000 decoded again
// field by field, the fields only R2000 has, and the forms of the text and the 12 point.

#include "exchange/dwg/objects/dimensions.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using dwg::DwgPoint3;
using dwg::DwgVersion;
using dwg_test::AllVersions;
using dwg_test::ExpectPoint;
using dwg_test::RoundTrip;

namespace {

// Common fields away from their defaults, the R2000 ones included.
void FillCommon(dwg::CDwgDimension& dimension) {
    // Encoding and decoding tests share this filler, so a kind's own test sets only what that kind
    // adds. The numbers are ones a double holds exactly, which lets the later checks compare with
    // plain equality and no tolerance.
    dwg_test::PlaceEntity(dimension, 0x40);
    dimension.extrusion = {0.0, 0.0, -1.0};
    dimension.textMidpointX = 12.5;
    dimension.textMidpointY = -3.25;
    dimension.elevation = 2.0;
    dimension.flags = dwg::DimensionBlockOwnedAlone;
    dimension.userText = "<> mm";
    dimension.textRotation = 0.5;
    dimension.horizontalDirection = 0.25;
    // Three different factors, so a decoder that mixed up the axes could not pass.
    dimension.insertionScale = {2.0, 3.0, 4.0};
    dimension.insertionRotation = 1.5;
    // This field and the next three exist in R2000 records only. An R13 or R14 decode leaves 5, 1,
    // 1.0 and -1.0 in them, so 2, 2, 1.5 and 42.0 show whether a value came from the record or was
    // left alone.
    dimension.attachmentPoint = 2;
    dimension.lineSpacingStyle = 2;
    dimension.lineSpacingFactor = 1.5;
    dimension.actualMeasurement = 42.0;
    dimension.cloneInsertionX = 7.0;
    dimension.cloneInsertionY = 8.0;
    // The two references get different handle values; written or read in the wrong order, they
    // would fail the comparison.
    dimension.dimStyleHandle = dwg_test::HandleRef(dwg::HandleCodeHardPointer, 0x1D);
    dimension.blockHandle = dwg_test::HandleRef(dwg::HandleCodeHardPointer, 0x55);
}

// Compares each shared field of a decoded dimension with the object that was encoded. The checks
// are EXPECT ones, so one run reports every field that differs instead of stopping at the first.
// The version must be the one the record was encoded for, because it selects what the R2000 fields
// are compared with.
void ExpectCommon(const dwg::CDwgDimension& decoded, const dwg::CDwgDimension& source,
                  DwgVersion version) {
    ExpectPoint(decoded.extrusion, source.extrusion, "extrusion");
    EXPECT_EQ(decoded.textMidpointX, source.textMidpointX);
    EXPECT_EQ(decoded.textMidpointY, source.textMidpointY);
    EXPECT_EQ(decoded.elevation, source.elevation);
    EXPECT_EQ(decoded.flags, source.flags);
    EXPECT_EQ(decoded.userText, source.userText);
    EXPECT_EQ(decoded.textRotation, source.textRotation);
    EXPECT_EQ(decoded.horizontalDirection, source.horizontalDirection);
    ExpectPoint(decoded.insertionScale, source.insertionScale, "insertion scale");
    EXPECT_EQ(decoded.insertionRotation, source.insertionRotation);
    EXPECT_EQ(decoded.cloneInsertionX, source.cloneInsertionX);
    EXPECT_EQ(decoded.cloneInsertionY, source.cloneInsertionY);
    EXPECT_EQ(decoded.dimStyleHandle.Compare(source.dimStyleHandle), 0);
    EXPECT_EQ(decoded.blockHandle.Compare(source.blockHandle), 0);
    // R13 and R14 records lack the four R2000 fields: the decoder keeps its defaults.
    const dwg::CDwgDimOrdinate defaults;
    const bool r2000 = version == DwgVersion::R2000;
    EXPECT_EQ(decoded.attachmentPoint, r2000 ? source.attachmentPoint : defaults.attachmentPoint);
    EXPECT_EQ(decoded.lineSpacingStyle,
              r2000 ? source.lineSpacingStyle : defaults.lineSpacingStyle);
    EXPECT_EQ(decoded.lineSpacingFactor,
              r2000 ? source.lineSpacingFactor : defaults.lineSpacingFactor);
    EXPECT_EQ(decoded.actualMeasurement,
              r2000 ? source.actualMeasurement : defaults.actualMeasurement);
}

// The nine coordinates all differ, so a swapped point or axis shows up as a wrong value. One
// source object is encoded anew for each version.
TEST(DwgDimensionEncoders, OrdinateComesBackInEveryVersion) {
    dwg::CDwgDimOrdinate dimension;
    FillCommon(dimension);
    dimension.definitionPoint = {1.0, 2.0, 3.0};
    dimension.featureLocation = {4.0, 5.0, 6.0};
    dimension.leaderEndPoint = {7.0, 8.0, 9.0};
    dimension.ordinateFlags = 1;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgDimOrdinate>(dimension, version);
        // Must be an ASSERT: the lines below dereference the pointer, and a failed decode would
        // otherwise crash the test program.
        ASSERT_NE(decoded, nullptr);
        ExpectCommon(*decoded, dimension, version);
        ExpectPoint(decoded->definitionPoint, dimension.definitionPoint, "10 point");
        ExpectPoint(decoded->featureLocation, dimension.featureLocation, "13 point");
        ExpectPoint(decoded->leaderEndPoint, dimension.leaderEndPoint, "14 point");
        EXPECT_EQ(decoded->ordinateFlags, 1);
    }
}

TEST(DwgDimensionEncoders, LinearAndAlignedComeBackInEveryVersion) {
    dwg::CDwgDimLinear linear;
    dwg::CDwgDimAligned aligned;
    // Both kinds keep their points and the extension line angle in a common base, so one loop
    // through base pointers gives them identical values. The vector holds only addresses; the
    // objects stay locals of the test.
    for (dwg::CDwgDimExtensionLines* dimension :
         std::vector<dwg::CDwgDimExtensionLines*>{&linear, &aligned}) {
        FillCommon(*dimension);
        dimension->firstExtensionOrigin = {1.0, 1.0, 0.0};
        dimension->secondExtensionOrigin = {11.0, 1.0, 0.0};
        dimension->dimensionLinePoint = {11.0, 5.0, 0.5};
        dimension->extensionLineRotation = 0.75;
    }
    // Set outside the loop because this angle belongs to the linear kind, not to the shared base.
    linear.dimensionRotation = 0.125;
    for (DwgVersion version : AllVersions) {
        auto l = RoundTrip<dwg::CDwgDimLinear>(linear, version);
        auto a = RoundTrip<dwg::CDwgDimAligned>(aligned, version);
        ASSERT_NE(l, nullptr);
        ASSERT_NE(a, nullptr);
        // The raw pointers only borrow; l and a keep ownership until the end of the pass.
        for (const dwg::CDwgDimExtensionLines* decoded :
             std::vector<const dwg::CDwgDimExtensionLines*>{l.get(), a.get()}) {
            // The linear object can serve as the expected value for both results, since the loop
            // above filled both with the same data. If the two ever get different values, this
            // must compare each with its own source.
            ExpectCommon(*decoded, linear, version);
            ExpectPoint(decoded->firstExtensionOrigin, linear.firstExtensionOrigin, "13 point");
            ExpectPoint(decoded->secondExtensionOrigin, linear.secondExtensionOrigin, "14 point");
            ExpectPoint(decoded->dimensionLinePoint, linear.dimensionLinePoint, "10 point");
            EXPECT_EQ(decoded->extensionLineRotation, 0.75);
        }
        EXPECT_EQ(l->dimensionRotation, 0.125);
    }
}

TEST(DwgDimensionEncoders, AngularKindsComeBackInEveryVersion) {
    dwg::CDwgDimAng3Pt three;
    FillCommon(three);
    three.arcPoint = {5.0, 5.0, 0.0};
    three.firstExtensionPoint = {10.0, 0.0, 0.0};
    three.secondExtensionPoint = {0.0, 10.0, 0.0};
    // The vertex is the one point here with a z other than zero, so it cannot be mistaken for a
    // point at the plain origin.
    three.vertex = {0.0, 0.0, 1.0};
    dwg::CDwgDimAng2Ln two;
    FillCommon(two);
    // The arc point of this kind has only an x and a y, unlike the three-point kind, where it is a
    // full 3D point.
    two.arcPointX = 3.5;
    two.arcPointY = 4.5;
    two.firstLineStart = {0.0, 0.0, 0.0};
    two.firstLineEnd = {10.0, 0.0, 0.0};
    two.secondLineStart = {0.0, 1.0, 0.0};
    two.secondLineEnd = {10.0, 6.0, 0.0};
    for (DwgVersion version : AllVersions) {
        auto t = RoundTrip<dwg::CDwgDimAng3Pt>(three, version);
        ASSERT_NE(t, nullptr);
        ExpectCommon(*t, three, version);
        ExpectPoint(t->arcPoint, three.arcPoint, "10 point");
        ExpectPoint(t->firstExtensionPoint, three.firstExtensionPoint, "13 point");
        ExpectPoint(t->secondExtensionPoint, three.secondExtensionPoint, "14 point");
        ExpectPoint(t->vertex, three.vertex, "15 point");
        auto l = RoundTrip<dwg::CDwgDimAng2Ln>(two, version);
        ASSERT_NE(l, nullptr);
        ExpectCommon(*l, two, version);
        EXPECT_EQ(l->arcPointX, 3.5);
        EXPECT_EQ(l->arcPointY, 4.5);
        ExpectPoint(l->firstLineEnd, two.firstLineEnd, "14 point");
        ExpectPoint(l->secondLineStart, two.secondLineStart, "15 point");
        ExpectPoint(l->secondLineEnd, two.secondLineEnd, "10 point");
    }
}

// Both keep the 10 point and the 15 point; the record holds them in opposite orders, so only
// the type and the points' places differ.
TEST(DwgDimensionEncoders, RadiusAndDiameterDifferInTypeAndPointOrder) {
    const DwgPoint3 definition = {1.0, 2.0, 0.0};
    const DwgPoint3 chord = {6.0, 2.0, 0.0};
    dwg::CDwgDimRadius radius;
    FillCommon(radius);
    // firstPoint and secondPoint name places in the record, not roles. The radius therefore gets
    // the 10 point first, while the diameter below gets the 15 point first.
    radius.firstPoint = definition;
    radius.secondPoint = chord;
    radius.leaderLength = 2.5;
    dwg::CDwgDimDiameter diameter;
    FillCommon(diameter);
    diameter.firstPoint = chord;
    diameter.secondPoint = definition;
    diameter.leaderLength = 2.5;
    for (DwgVersion version : AllVersions) {
        auto r = RoundTrip<dwg::CDwgDimRadius>(radius, version);
        auto d = RoundTrip<dwg::CDwgDimDiameter>(diameter, version);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(d, nullptr);
        ExpectCommon(*d, diameter, version);
        ExpectPoint(r->firstPoint, definition, "radius 10 point first");
        ExpectPoint(d->firstPoint, chord, "diameter 15 point first");
        ExpectPoint(d->secondPoint, definition, "diameter 10 point second");
        EXPECT_EQ(d->leaderLength, 2.5);
    }
    // The same stored points in both: the records differ in the type code alone (BS 25 or 26 in
    // the first ten bits).
    diameter.firstPoint = definition;
    diameter.secondPoint = chord;
    // BS 25 and BS 26 are the prefix 01 followed by eight bits, 00011001 and 00011010. The first
    // byte takes the prefix and the upper six bits, 01000110 for both; the lower two bits, 01
    // against 10, open the second byte. That is why the difference is looked for at index 1 and
    // equality is expected from index 2 on.
    const std::vector<uint8_t> r = dwg_test::RecordData(dwg_test::Encode(radius, DwgVersion::R14));
    const std::vector<uint8_t> d =
        dwg_test::RecordData(dwg_test::Encode(diameter, DwgVersion::R14));
    // Equal sizes have to be established first: std::equal below is given no end for the second
    // range and would read past a shorter one.
    ASSERT_EQ(r.size(), d.size());
    EXPECT_NE(r[1], d[1]);
    EXPECT_TRUE(std::equal(r.begin() + 2, r.end(), d.begin() + 2));
}

// Both measurements use one object in which only the text changes, so subtracting them leaves the
// cost of the text field: 26 bits with "ab", 2 bits without, a difference of 24.
TEST(DwgDimensionEncoders, EmptyUserTextIsTwoBits) {
    dwg::CDwgDimAligned dimension;
    FillCommon(dimension);
    dimension.userText = "ab";
    const int32_t withText = dwg_test::DataBits(dimension, DwgVersion::R2000);
    dimension.userText.clear();
    const int32_t empty = dwg_test::DataBits(dimension, DwgVersion::R2000);
    // BS 2 and two bytes against BS 0 ("10").
    EXPECT_EQ(withText - empty, 10 + 16 - 2);
    // The short form must also be readable, and the result must be an empty string.
    auto decoded = RoundTrip<dwg::CDwgDimAligned>(dimension, DwgVersion::R13);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->userText, "");
}

// Two raw doubles whatever the value: zero costs as much as any other.
TEST(DwgDimensionEncoders, TwelvePointIsTwoRawDoubles) {
    // A bit double would behave differently: it stores 0.0 in 2 bits but 7.0 in 66, so two of them
    // would shrink the record by 128 bits. Equal sizes for 7.0, 8.0 and for zeros rule that form
    // out.
    dwg::CDwgDimRadius dimension;
    FillCommon(dimension);
    for (DwgVersion version : AllVersions) {
        // Set again on each pass, because the previous version's pass ended with both coordinates
        // at zero.
        dimension.cloneInsertionX = 7.0;
        dimension.cloneInsertionY = 8.0;
        const int32_t set = dwg_test::DataBits(dimension, version);
        dimension.cloneInsertionX = 0.0;
        dimension.cloneInsertionY = 0.0;
        EXPECT_EQ(dwg_test::DataBits(dimension, version), set);
    }
}

} // namespace
