// The DXF writer of the seven DIMENSION kinds: the type number of each kind with its text flags,
// the groups that depend on the output version, the names of the block and the style, and the
// kinds' points read back through our reader.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/dimensions.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace {

using dwg::CDwgDatabase;
using dwg::DwgPoint3;
using namespace dwg_test;

// Sets fields on dimension objects, has Written turn them into DXF groups for a chosen version,
// and checks codes, texts and order. Kinds() is a table of factories that put this point into
// whichever field a kind sends to group 10, so one loop can cover all seven. Other tests vary
// single fields or place blocks and styles in a database for the name lookup. The last one passes
// the written groups to ParseInto and compares the fields read back. The three coordinates differ
// so that mixed-up axes show.
const DwgPoint3 Marked = {7.0, 8.0, 9.0};

// A kind made with its group 10 point at Marked.
struct Kind {
    // Every call makes a new object that the caller owns, so changes made in one loop pass do not
    // reach another.
    std::function<std::unique_ptr<dwg::CDwgDimension>()> make;
    std::string marker;
    // The bare number of the kind, to which the writer adds its flags in group 70.
    int32_t type;
};

// A new T with its point at Marked.
template <typename T, typename Holder>
std::function<std::unique_ptr<dwg::CDwgDimension>()> Make(DwgPoint3 Holder::*at) {
    // The member pointer is captured by value, so the function stays usable after Make returns.
    // Holder is deduced apart from T because the field may belong to a base class: the diameter is
    // made with a pointer to a member of CDwgDimRadial.
    return [at] {
        // unique_ptr has no ->* operator, so the object is dereferenced first and the member
        // pointer applied to the result.
        auto dimension = std::make_unique<T>();
        (*dimension).*at = Marked;
        return std::unique_ptr<dwg::CDwgDimension>(std::move(dimension));
    };
}

// Type numbers follow the list order from 0 to 6. Linear and aligned share a marker and differ by
// number. Diameter and radius share their two point fields, yet group 10 comes from secondPoint in
// the first and from firstPoint in the second.
std::vector<Kind> Kinds() {
    return {
        {Make<dwg::CDwgDimLinear>(&dwg::CDwgDimLinear::dimensionLinePoint), "AcDbAlignedDimension",
         0},
        {Make<dwg::CDwgDimAligned>(&dwg::CDwgDimAligned::dimensionLinePoint),
         "AcDbAlignedDimension", 1},
        {Make<dwg::CDwgDimAng2Ln>(&dwg::CDwgDimAng2Ln::secondLineEnd), "AcDb2LineAngularDimension",
         2},
        {Make<dwg::CDwgDimDiameter>(&dwg::CDwgDimRadial::secondPoint), "AcDbDiametricDimension", 3},
        {Make<dwg::CDwgDimRadius>(&dwg::CDwgDimRadial::firstPoint), "AcDbRadialDimension", 4},
        {Make<dwg::CDwgDimAng3Pt>(&dwg::CDwgDimAng3Pt::arcPoint), "AcDb3PointAngularDimension", 5},
        {Make<dwg::CDwgDimOrdinate>(&dwg::CDwgDimOrdinate::definitionPoint),
         "AcDbOrdinateDimension", 6},
    };
}

// Pads on the left to six characters, the form in which the writer gives 16-bit groups: Short(32)
// is four spaces and "32". The text must not be longer than six characters, or the unsigned
// subtraction would wrap around. The largest value used here is 230.
std::string Short(int value) {
    std::string text = std::to_string(value);
    return std::string(6 - text.size(), ' ') + text;
}

// 32 always, 128 more for a moved text; the kind's marker, and its own point in group 10.
TEST(DimensionDxfWriters, TypeNumbersWithTheTextFlagAndTheKindsPoint) {
    for (const Kind& kind : Kinds()) {
        // The marker alone would not tell linear from aligned in a failure message, so the number
        // is added.
        SCOPED_TRACE(kind.marker + " " + std::to_string(kind.type));
        auto dimension = kind.make();
        const DxfGroups atDefault = Written(*dimension, R14);
        EXPECT_EQ(First(atDefault, 0), "DIMENSION");
        // Comparing the whole list of values also proves that group 70 occurs exactly once.
        EXPECT_EQ(Values(atDefault, 70), std::vector<std::string>{Short(kind.type + 32)});
        std::vector<std::string> markers = {"AcDbEntity", "AcDbDimension", kind.marker};
        // The linear kind is written as an aligned dimension with a further subclass, so it has
        // one marker more than the others.
        if (kind.type == 0) {
            markers.push_back("AcDbRotatedDimension");
        }
        EXPECT_EQ(Values(atDefault, 100), markers);
        // The point must be the very first group after the marker. The inner parentheses keep the
        // comma of the pair type from splitting the macro's arguments.
        EXPECT_EQ(Subclass(atDefault, "AcDbDimension")[0],
                  (std::pair<int, std::string>{10, "7.0"}));
        EXPECT_EQ(First(atDefault, 30), "9.0");
        // A new dimension starts with its text at the default place. Clearing the flags takes that
        // bit away and the writer adds 128: a radius goes from 4 + 32 = 36 to 4 + 160 = 164.
        dimension->flags = 0;
        EXPECT_EQ(Values(Written(*dimension, R14), 70),
                  std::vector<std::string>{Short(kind.type + 160)});
    }
    // An ordinate dimension adds 64 when its ordinate flag is set, giving 6 + 32 + 64 = 102, and
    // 230 once the text counts as moved. Both additions are independent of each other.
    dwg::CDwgDimOrdinate xType;
    xType.ordinateFlags = 1;
    EXPECT_EQ(First(Written(xType, R2000), 70), Short(6 + 32 + 64));
    xType.flags = 0;
    EXPECT_EQ(First(Written(xType, R2000), 70), Short(6 + 32 + 64 + 128));
}

// No user text and no turn write neither 1 nor 53; the extension lines' turn goes to R13 and R14
// files only, the text groups of R2000 to R2000 files only.
TEST(DimensionDxfWriters, GroupsByValueAndVersion) {
    // The same object is used through most of the test and its changes add up, so the order of the
    // steps matters. The first loop has to run while the fields are still at their defaults.
    dwg::CDwgDimAligned aligned;
    for (int version : {R13, R14, R2000}) {
        const DxfGroups groups = Written(aligned, version);
        for (int code : {1, 52, 53, 72}) {
            EXPECT_FALSE(HasCode(groups, code)) << code << " in " << version;
        }
    }
    aligned.userText = "<> mm";
    aligned.textRotation = std::numbers::pi / 2;
    aligned.extensionLineRotation = 0.5;
    // Style 1 and factor 0.0 are values the writer leaves out even for R2000, as the checks on 72
    // and 41 show. Style 2 and factor 1.5 further down are written.
    aligned.lineSpacingStyle = 1;
    aligned.lineSpacingFactor = 0.0;
    aligned.actualMeasurement = 12.5;
    for (int version : {R13, R14}) {
        const DxfGroups groups = Written(aligned, version);
        // Angles are kept in radians and written in degrees with at most nine decimals: 0.5 * 180
        // / pi = 28.6478897565..., rounded to 28.647889757.
        EXPECT_EQ(First(groups, 52), "28.647889757");
        EXPECT_EQ(First(groups, 1), "<> mm");
        EXPECT_EQ(First(groups, 53), "90.0");
        for (int code : {71, 72, 41, 42}) {
            EXPECT_FALSE(HasCode(groups, code)) << code << " in " << version;
        }
    }
    const DxfGroups r2000 = Written(aligned, R2000);
    EXPECT_FALSE(HasCode(r2000, 52));
    EXPECT_EQ(First(r2000, 71), "     5");
    EXPECT_FALSE(HasCode(r2000, 72));
    EXPECT_FALSE(HasCode(r2000, 41));
    EXPECT_EQ(First(r2000, 42), "12.5");
    aligned.lineSpacingStyle = 2;
    aligned.lineSpacingFactor = 1.5;
    const DxfGroups spaced = Written(aligned, R2000);
    EXPECT_EQ(First(spaced, 72), "     2");
    EXPECT_EQ(First(spaced, 41), "1.5");
    // Group 52 depends on the kind as well as on the version. The ordinate's text is turned, and
    // still no 52 appears in R13, where the aligned dimension had one.
    dwg::CDwgDimOrdinate ordinate;
    ordinate.textRotation = 0.5;
    EXPECT_FALSE(HasCode(Written(ordinate, R13), 52));
}

// The default extrusion is left out, any other written after the kind's points; a linear
// dimension closes with its rotated marker.
TEST(DimensionDxfWriters, ExtrusionAfterTheKindsGroups) {
    dwg::CDwgDimLinear linear;
    linear.dimensionRotation = std::numbers::pi / 6;
    EXPECT_FALSE(HasCode(Written(linear, R14), 210));
    linear.extrusion = {0.0, 0.0, -1.0};
    const DxfGroups groups = Written(linear, R14);
    // Taking the last five groups checks their order and also that nothing follows the marker. The
    // rotation pi / 6 comes out as 30.0 degrees, then the three parts of the extrusion, then the
    // closing marker.
    const DxfGroups tail(groups.end() - 5, groups.end());
    EXPECT_EQ(tail, (DxfGroups{{50, "30.0"},
                               {210, "0.0"},
                               {220, "0.0"},
                               {230, "-1.0"},
                               {100, "AcDbRotatedDimension"}}));
}

// The arc point of a 2-line angular dimension has the common elevation as its z, as the text
// midpoint and the clone insertion point have.
TEST(DimensionDxfWriters, TwoLineAngularPoints) {
    dwg::CDwgDimAng2Ln angular;
    angular.elevation = 2.5;
    // The arc point is stored as x and y without a z, so the 2.5 expected in group 36 can come
    // from the elevation alone.
    angular.textMidpointX = 1.0;
    angular.arcPointX = 4.0;
    angular.arcPointY = 5.0;
    angular.firstLineStart = {1.0, 0.0, 2.5};
    angular.firstLineEnd = {2.0, 0.0, 2.5};
    angular.secondLineStart = {1.0, 1.0, 2.5};
    // This point is missing from the kind's own section below, because it is written earlier as
    // group 10 in the section common to all dimensions. The other three line points go to 13, 14
    // and 15, and the arc point to 16.
    angular.secondLineEnd = {2.0, 2.0, 2.5};
    const DxfGroups groups = Written(angular, R2000);
    EXPECT_EQ(Subclass(groups, "AcDb2LineAngularDimension"), (DxfGroups{{13, "1.0"},
                                                                        {23, "0.0"},
                                                                        {33, "2.5"},
                                                                        {14, "2.0"},
                                                                        {24, "0.0"},
                                                                        {34, "2.5"},
                                                                        {15, "1.0"},
                                                                        {25, "1.0"},
                                                                        {35, "2.5"},
                                                                        {16, "4.0"},
                                                                        {26, "5.0"},
                                                                        {36, "2.5"}}));
    EXPECT_EQ(Values(groups, 31), std::vector<std::string>{"2.5"});
    EXPECT_EQ(Values(groups, 32), std::vector<std::string>{"2.5"});
    EXPECT_EQ(First(groups, 10), "2.0");
}

// The block's name is that of the BLOCK its record leads to, the style's that of its record,
// both by the table-name rule; a name not found is left out.
TEST(DimensionDxfWriters, BlockAndStyleNames) {
    CDwgDatabase database;
    auto* block = AddWithHandle<dwg::CDwgBlock>(database, 0x50);
    block->name = "*D3";
    auto* record = AddWithHandle<dwg::CDwgBlockHeader>(database, 0x51);
    // The name is found in steps: the dimension refers to record 0x51, whose handle list leads to
    // block 0x50, which holds "*D3". The record itself gets no name here, so the text can only
    // come from the block.
    record->handles.AppendCopyWithCode(block->ownHandle, dwg::HandleCodeHardOwner);
    AddWithHandle<dwg::CDwgDimStyleTableRecord>(database, 0x52)->head.name = "iso 25";
    auto* radius = AddWithHandle<dwg::CDwgDimRadius>(database, 0x60);
    radius->blockHandle = Handle(0x51, dwg::HandleCodeHardPointer);
    radius->dimStyleHandle = Handle(0x52, dwg::HandleCodeHardPointer);
    const DxfGroups r14 = Written(*radius, R14);
    EXPECT_EQ(Values(r14, 2), std::vector<std::string>{"*D3"});
    // For R14 the name is put in upper case and its space becomes an underscore. For R2000 it is
    // written as stored.
    EXPECT_EQ(Values(r14, 3), std::vector<std::string>{"ISO_25"});
    EXPECT_EQ(First(Written(*radius, R2000), 3), "iso 25");
    // The entry still points at the block, but without the hard-owner code it no longer counts as
    // the way to it. The style fails differently: no object has handle 0x99. In both cases the
    // group is dropped and not written empty.
    record->handles.GetAt(0)->SetCode(dwg::HandleCodeSoftPointer);
    radius->dimStyleHandle = Handle(0x99, dwg::HandleCodeHardPointer);
    const DxfGroups missing = Written(*radius, R2000);
    EXPECT_FALSE(HasCode(missing, 2));
    EXPECT_FALSE(HasCode(missing, 3));
}

// What each kind writes our reader takes back into the same fields.
// Angles come back through degrees of nine decimals.
TEST(DimensionDxfWriters, EveryKindReadsBackThroughOurReader) {
    // The dimensions being written stand outside this database, which serves the reader's objects
    // alone, so no field can match by being the same object.
    CDwgDatabase database;
    dwg::CDwgDimOrdinate ordinate;
    ordinate.definitionPoint = {1.0, 2.0, 3.0};
    ordinate.featureLocation = {4.0, 5.0, 6.0};
    ordinate.leaderEndPoint = {7.0, 8.0, 9.0};
    ordinate.ordinateFlags = 1;
    // Zero flags are written as the 128 bit, and the reader has to clear its default-place bit
    // again. With the flags as constructed, a reader that ignored the bit would pass.
    ordinate.flags = 0;
    ordinate.userText = "x";
    ordinate.textRotation = 0.25;
    ordinate.textMidpointX = 3.5;
    ordinate.elevation = 1.5;
    const auto* readOrdinate =
        ParseInto<dwg::CDwgDimOrdinate>(database, WithoutHead(Written(ordinate, R2000)));
    EXPECT_EQ(readOrdinate->featureLocation.y, 5.0);
    EXPECT_EQ(readOrdinate->leaderEndPoint.z, 9.0);
    EXPECT_EQ(readOrdinate->definitionPoint.x, 1.0);
    EXPECT_EQ(readOrdinate->ordinateFlags, 1);
    EXPECT_EQ(readOrdinate->flags & dwg::DimensionTextAtDefaultPlace, 0);
    EXPECT_EQ(readOrdinate->userText, "x");
    // Rounding to nine decimals loses at most 5e-10 degrees, about 9e-12 radians, well inside the
    // tolerance. Values that need no conversion are compared exactly.
    EXPECT_NEAR(readOrdinate->textRotation, 0.25, 1e-9);
    EXPECT_EQ(readOrdinate->textMidpointX, 3.5);
    EXPECT_EQ(readOrdinate->elevation, 1.5);

    dwg::CDwgDimLinear linear;
    linear.firstExtensionOrigin = {1.0, 0.0, 0.0};
    linear.secondExtensionOrigin = {5.0, 0.0, 0.0};
    linear.dimensionLinePoint = {5.0, 3.0, 0.0};
    linear.dimensionRotation = 0.5;
    // This field travels in group 52, which goes to R13 and R14 files only, so the linear
    // dimension is written as R14. Through R2000 the angle would be lost.
    linear.extensionLineRotation = 0.25;
    const auto* readLinear =
        ParseInto<dwg::CDwgDimLinear>(database, WithoutHead(Written(linear, R14)));
    EXPECT_EQ(readLinear->secondExtensionOrigin.x, 5.0);
    EXPECT_EQ(readLinear->dimensionLinePoint.y, 3.0);
    EXPECT_NEAR(readLinear->dimensionRotation, 0.5, 1e-9);
    EXPECT_NEAR(readLinear->extensionLineRotation, 0.25, 1e-9);

    dwg::CDwgDimAng3Pt angular;
    angular.arcPoint = {1.0, 1.0, 0.0};
    angular.firstExtensionPoint = {2.0, 0.0, 0.0};
    angular.secondExtensionPoint = {0.0, 2.0, 0.0};
    angular.vertex = {0.5, 0.5, 0.0};
    const auto* readAngular =
        ParseInto<dwg::CDwgDimAng3Pt>(database, WithoutHead(Written(angular, R13)));
    EXPECT_EQ(readAngular->arcPoint.x, 1.0);
    EXPECT_EQ(readAngular->secondExtensionPoint.y, 2.0);
    EXPECT_EQ(readAngular->vertex.x, 0.5);

    dwg::CDwgDimAng2Ln twoLines;
    twoLines.arcPointX = 4.0;
    // Written as group 10, a code that fills another field in the other kinds, so the reader has
    // to choose the target by kind.
    twoLines.secondLineEnd = {6.0, 6.0, 0.0};
    twoLines.firstLineEnd = {3.0, 0.0, 0.0};
    const auto* readTwoLines =
        ParseInto<dwg::CDwgDimAng2Ln>(database, WithoutHead(Written(twoLines, R2000)));
    EXPECT_EQ(readTwoLines->arcPointX, 4.0);
    EXPECT_EQ(readTwoLines->secondLineEnd.y, 6.0);
    EXPECT_EQ(readTwoLines->firstLineEnd.x, 3.0);

    // A diameter keeps its chord point (15) first, a radius its centre (10).
    dwg::CDwgDimDiameter diameter;
    // The two points have opposite signs, so an exchange of groups 10 and 15 would show at once.
    diameter.firstPoint = {1.0, 0.0, 0.0};
    diameter.secondPoint = {-1.0, 0.0, 0.0};
    diameter.leaderLength = 2.5;
    const auto* readDiameter =
        ParseInto<dwg::CDwgDimDiameter>(database, WithoutHead(Written(diameter, R2000)));
    EXPECT_EQ(readDiameter->firstPoint.x, 1.0);
    EXPECT_EQ(readDiameter->secondPoint.x, -1.0);
    EXPECT_EQ(readDiameter->leaderLength, 2.5);
    dwg::CDwgDimRadius radius;
    radius.firstPoint = {1.0, 0.0, 0.0};
    radius.secondPoint = {-1.0, 0.0, 0.0};
    const DxfGroups radial = Written(radius, R2000);
    // The raw groups are checked besides the round trip, because a writer and a reader that both
    // swapped the points would cancel each other out.
    EXPECT_EQ(First(radial, 10), "1.0");
    EXPECT_EQ(First(radial, 15), "-1.0");
    const auto* readRadius = ParseInto<dwg::CDwgDimRadius>(database, WithoutHead(radial));
    EXPECT_EQ(readRadius->firstPoint.x, 1.0);
    EXPECT_EQ(readRadius->secondPoint.x, -1.0);
}

} // namespace
