// The point list of splines, SPLINE decoded from DWG in both scenarios and parsed from DXF (the
// scenario decided once the groups end, group 71 into the degree), and HELIX in its two parts.

#include "exchange/dwg/objects/splines.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgPointList;
using dwg::CDwgSpline;
using dwg::DwgVersion;
using dwg_test::DxfGroups;

namespace {

// The list holds two points here, so -1, 2 and 100 lie just below, just past and far past the
// valid indexes 0 and 1. Getters answer such an index with 0.0 and setters ignore it, so callers
// may pass an index without a range check.
TEST(PointList, IndexesOutsideTheListReadZeroAndChangeNothing) {
    CDwgPointList list;
    EXPECT_EQ(list.GetX(0), 0.0);
    list.AddPoint(1.0, 2.0, 3.0);
    list.AddPoint(4.0, 5.0, 6.0);
    for (int index : {-1, 2, 100}) {
        EXPECT_EQ(list.GetX(index), 0.0) << index;
        EXPECT_EQ(list.GetY(index), 0.0) << index;
        EXPECT_EQ(list.GetZ(index), 0.0) << index;
        list.SetY(index, 9.0);
        list.SetZ(index, 9.0);
    }
    // The refused writes must not have landed on a neighbour: clamping -1 to point 0 would have
    // turned its Y from 2.0 into 9.0, and clamping 2 to point 1 would have turned its Z from 6.0
    // into 9.0.
    EXPECT_EQ(list.GetY(0), 2.0);
    EXPECT_EQ(list.GetZ(1), 6.0);
    list.SetY(1, -5.0);
    list.SetZ(0, -3.0);
    EXPECT_EQ(list.GetY(1), -5.0);
    EXPECT_EQ(list.GetZ(0), -3.0);
    // After Clear, index 0 is outside the list again and reads zero rather than the old point.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetX(0), 0.0);
}

// Takes the address of each of the first fifty records, adds a fifty-first and compares the
// addresses. A pointer from GetAt must stay good across later AddPoint calls, so the storage
// cannot be one block that moves when it grows.
TEST(PointList, GrowingPastFiftyKeepsTheRecordsInPlace) {
    CDwgPointList list;
    std::vector<const dwg::DwgPoint3*> first;
    for (int i = 0; i < 50; ++i) {
        list.AddPoint(i, 0.0, 0.0);
        first.push_back(list.GetAt(i));
    }
    list.AddPoint(50.0, 1.0, 2.0);
    EXPECT_EQ(list.GetCount(), 51);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(list.GetAt(i), first[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(list.GetX(i), i);
    }
    EXPECT_EQ(list.GetZ(50), 2.0);
}

// The defaults matter beyond construction: the decoding tests below look for the same 1e-10 and
// 1e-7 to show that a scenario left a tolerance unread. Knots and weights start empty, and an
// index without a value reads 0.0.
TEST(SplineDwg, ANewSplineHasItsTolerances) {
    const CDwgSpline spline;
    EXPECT_EQ(spline.fitTolerance, 1e-10);
    EXPECT_EQ(spline.knotTolerance, 1e-7);
    EXPECT_EQ(spline.controlTolerance, 1e-7);
    EXPECT_EQ(spline.typeNumber, dwg::DwgTypeSpline);
    EXPECT_EQ(spline.classObjectFlag, dwg::ClassObjectEntity);
    EXPECT_EQ(spline.GetKnot(0), 0.0);
    EXPECT_EQ(spline.GetWeight(-1), 0.0);
}

// The fields of a scenario-1 record before its knots: rational and periodic, tolerances 1e-6 and
// 2e-6, the two counts and the weighted bit.
void WriteControlHeader(CDwgBitWriter& w, int32_t knots, int32_t controlPoints, int16_t weighted) {
    // Scenario first, then degree. The record carries no field tags, so the reader knows a value
    // only by its position, and a write added, dropped or moved here shifts everything after it.
    w.WriteBitShort(1);
    w.WriteBitShort(3);
    w.WriteBit(1); // rational
    w.WriteBit(0); // closed
    w.WriteBit(1); // periodic
    // The knot tolerance comes before the control point tolerance; the two values differ so that a
    // swap in the reader shows.
    w.WriteBitDouble(1e-6);
    w.WriteBitDouble(2e-6);
    w.WriteBitLong(knots);
    w.WriteBitLong(controlPoints);
    // The weighted bit follows both counts and precedes the values, because it decides whether a
    // weight is to be read after each control point.
    w.WriteBit(weighted);
}

// Scenario 1 with two knots and two control points, weighted or not.
void WriteControlSpline(CDwgBitWriter& w, int16_t weighted) {
    WriteControlHeader(w, 2, 2, weighted);
    // The knots come as one run ahead of the first control point.
    w.WriteBitDouble(0.0);
    w.WriteBitDouble(1.0);
    // Gives the points (10, 11, 12) and (20, 21, 22). When weighted, each point is followed at
    // once by its own weight, 10 / 10 = 1.0 and 20 / 10 = 2.0; the weights are not gathered in a
    // run of their own as the knots are.
    for (double x : {10.0, 20.0}) {
        dwg_test::WriteBd3(w, x, x + 1, x + 2);
        if (weighted != 0) {
            w.WriteBitDouble(x / 10);
        }
    }
}

TEST(SplineDwg, ControlPointSplinesWithAndWithoutWeights) {
    for (DwgVersion version : {DwgVersion::R14, DwgVersion::R2000}) {
        for (int16_t weighted : {0, 1}) {
            // The last digit of the trace number is the weighted bit and the digits before it are
            // the version's enum value, so a failure names its combination.
            SCOPED_TRACE(static_cast<int>(version) * 10 + weighted);
            auto spline = dwg_test::DecodeEntityAs<CDwgSpline>(
                dwg::DwgTypeSpline, version,
                [&](CDwgBitWriter& w) { WriteControlSpline(w, weighted); });
            ASSERT_NE(spline, nullptr);
            EXPECT_EQ(spline->scenario, 1);
            EXPECT_EQ(spline->degree, 3);
            EXPECT_EQ(spline->rational, 1);
            EXPECT_EQ(spline->closed, 0);
            EXPECT_EQ(spline->periodic, 1);
            EXPECT_EQ(spline->knotTolerance, 1e-6);
            EXPECT_EQ(spline->controlTolerance, 2e-6);
            EXPECT_EQ(spline->knots, (std::vector<double>{0.0, 1.0}));
            EXPECT_EQ(spline->controlPointCount, 2);
            EXPECT_EQ(spline->GetControlPointX(1), 20.0);
            EXPECT_EQ(spline->GetControlPointZ(0), 12.0);
            // Without the weighted bit the weights stay an empty vector; they are not filled with
            // 1.0.
            const std::vector<double> weights =
                weighted != 0 ? std::vector<double>{1.0, 2.0} : std::vector<double>{};
            EXPECT_EQ(spline->weights, weights);
            EXPECT_EQ(spline->GetFitPointCount(), 0);
            EXPECT_EQ(spline->fitTolerance, 1e-10) << "not read in scenario 1";
        }
    }
}

TEST(SplineDwg, FitPointSplinesReadTangentsAndFitPoints) {
    auto spline = dwg_test::DecodeEntityAs<CDwgSpline>(dwg::DwgTypeSpline, DwgVersion::R2000,
                                                       [](CDwgBitWriter& w) {
                                                           // A scenario-2 record goes on after the degree with
                                                           // the fit tolerance, the begin tangent, the end
                                                           // tangent, the number of fit points and the points
                                                           // themselves. It has no flags, knots or control
                                                           // points.
                                                           w.WriteBitShort(2);
                                                           w.WriteBitShort(3);
                                                           w.WriteBitDouble(1e-9);
                                                           dwg_test::WriteBd3(w, 1.0, 0.0, 0.0);
                                                           dwg_test::WriteBd3(w, 0.0, 1.0, 0.0);
                                                           // The fit point count is a bit short, while the two
                                                           // counts of scenario 1 are bit longs.
                                                           w.WriteBitShort(3);
                                                           for (double x : {1.0, 2.0, 3.0}) {
                                                               dwg_test::WriteBd3(w, x, -x, 0.5);
                                                           }
                                                       });
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->scenario, 2);
    EXPECT_EQ(spline->fitTolerance, 1e-9);
    EXPECT_EQ(spline->beginTangent.x, 1.0);
    EXPECT_EQ(spline->endTangent.y, 1.0);
    EXPECT_EQ(spline->fitPointCount, 3);
    EXPECT_EQ(spline->GetFitPointCount(), 3);
    // Index 2 is the point written for x = 3, (3, -3, 0.5), so its Y is -3.
    EXPECT_EQ(spline->GetFitPointY(2), -3.0);
    EXPECT_EQ(spline->GetFitPointZ(1), 0.5);
    EXPECT_TRUE(spline->knots.empty());
    EXPECT_EQ(spline->controlPoints.GetCount(), 0);
    EXPECT_EQ(spline->knotTolerance, 1e-7) << "not read in scenario 2";
}

// A negative count is not an error: the decode succeeds and the loops run no times. knotCount
// keeps the -1 it was given, so it can differ from the size of knots and is no bound for walking
// them.
TEST(SplineDwg, NegativeCountsReadNothing) {
    auto spline = dwg_test::DecodeEntityAs<CDwgSpline>(
        dwg::DwgTypeSpline, DwgVersion::R2000,
        [](CDwgBitWriter& w) { WriteControlHeader(w, -1, -2, 0); });
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->knotCount, -1);
    EXPECT_TRUE(spline->knots.empty());
    EXPECT_EQ(spline->controlPoints.GetCount(), 0);
}

TEST(SplineDwg, OtherScenariosReadNothingAfterTheDegree) {
    auto spline = dwg_test::DecodeEntityAs<CDwgSpline>(dwg::DwgTypeSpline, DwgVersion::R13,
                                                       [](CDwgBitWriter& w) {
                                                           w.WriteBitShort(5);
                                                           w.WriteBitShort(2);
                                                           // A value the reader has to leave alone. An unknown
                                                           // scenario ends the spline's own fields after the
                                                           // degree, and the decode still succeeds with data
                                                           // left over.
                                                           w.WriteBitLong(1000);
                                                       });
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->scenario, 5);
    EXPECT_EQ(spline->degree, 2);
    EXPECT_EQ(spline->knotCount, 0);
}

// A count is compared with what the record can still hold before its values are read, so a damaged
// file cannot ask for a million entries. The decode then fails as a whole and gives a null
// pointer.
TEST(SplineDwg, CountsBeyondTheRecordFailBeforeReading) {
    struct Case {
        int32_t knots;
        int32_t controlPoints;
    };
    // Either count alone is enough to fail. In the last case the knot count of -1 would pass, as
    // in the test of negative counts, but the control point count behind it is still checked.
    for (const Case c : {Case{1000000, 0}, Case{0, 1000000}, Case{-1, 1000000}}) {
        SCOPED_TRACE(c.knots);
        auto spline = dwg_test::DecodeEntityAs<CDwgSpline>(
            dwg::DwgTypeSpline, DwgVersion::R2000, [&](CDwgBitWriter& w) {
                WriteControlHeader(w, c.knots, c.controlPoints, 1);
                w.WriteBitDouble(0.5);
            });
        EXPECT_EQ(spline, nullptr);
    }
    auto fitSpline = dwg_test::DecodeEntityAs<CDwgSpline>(dwg::DwgTypeSpline, DwgVersion::R2000,
                                                          [](CDwgBitWriter& w) {
                                                              w.WriteBitShort(2);
                                                              w.WriteBitShort(3);
                                                              // Seven zeros stand for the fit tolerance and the
                                                              // two tangents, 1 + 3 + 3 doubles, so the next value
                                                              // read is the count.
                                                              for (int i = 0; i < 7; ++i) {
                                                                  w.WriteBitDouble(0.0);
                                                              }
                                                              // 30000 still fits a signed 16-bit number, so the
                                                              // failure comes from the missing points and not from
                                                              // a negative count.
                                                              w.WriteBitShort(30000);
                                                          });
    EXPECT_EQ(fitSpline, nullptr);
}

// The result is a plain pointer that the tests never free; each keeps its database in scope for as
// long as it reads the spline.
CDwgSpline* ParseSpline(CDwgDatabase& database, const DxfGroups& groups) {
    return dwg_test::ParseEntity<CDwgSpline>(database, "SPLINE", groups);
}

// Fit point i is (i, 1, 0), in groups 11, 21 and 31. The 11 comes first because it is the group
// that starts a new point.
DxfGroups FitPoints(int count) {
    DxfGroups groups;
    for (int i = 0; i < count; ++i) {
        groups.insert(groups.end(), {{11, std::to_string(i)}, {21, "1"}, {31, "0"}});
    }
    return groups;
}

// Control point i is (i, 2, 3), in groups 10, 20 and 30.
DxfGroups ControlPoints(int count) {
    DxfGroups groups;
    for (int i = 0; i < count; ++i) {
        groups.insert(groups.end(), {{10, std::to_string(i)}, {20, "2"}, {30, "3"}});
    }
    return groups;
}

// Takes head by value, so it can append to its own copy. The order of the groups is kept: head
// comes before tail.
DxfGroups Joined(DxfGroups head, const DxfGroups& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(SplineDxf, ScenarioFlagsDegreeAndCounts) {
    struct Case {
        const char* what;
        DxfGroups groups;
        int16_t scenario, degree, closed, periodic, rational, weighted;
        int32_t controlPointCount;
        int16_t fitPointCount;
    };
    // Group 70 is a set of bits: 11 is 8 + 2 + 1, which gives periodic (2) and closed (1), and 4
    // gives rational. The planar bit 8 has no field and does not affect the scenario. Scenario 2
    // needs fit points and no control points; both kinds together, or neither, give scenario 1.
    const std::vector<Case> cases = {
        {"planar fit points", Joined({{70, "8"}}, FitPoints(11)), 2, 0, 0, 0, 0, 0, 0, 11},
        {"planar control points (no longer taken for fit points)",
         Joined({{70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}}, ControlPoints(4)), 1, 3, 0, 0, 0, 0,
         4, 0},
        {"closed, periodic, planar", {{70, "11"}}, 1, 0, 1, 1, 0, 0, 0, 0},
        {"a later 41 weighs it", {{70, "11"}, {41, "0.5"}}, 1, 0, 1, 1, 0, 1, 0, 0},
        {"a 41 before the 70 still counts", {{41, "0.5"}, {70, "4"}}, 1, 0, 0, 0, 1, 1, 0, 0},
        {"73 says 4, six 10 groups follow", Joined({{73, "4"}}, ControlPoints(6)), 1, 0, 0, 0, 0, 0,
         6, 0},
        {"control and fit points", Joined(ControlPoints(2), FitPoints(3)), 1, 0, 0, 0, 0, 0, 2, 3},
        {"no groups", {}, 1, 0, 0, 0, 0, 0, 0, 0},
        {"degree of group 71", {{71, "2"}}, 1, 2, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDwgDatabase database;
        const CDwgSpline* spline = ParseSpline(database, c.groups);
        EXPECT_EQ(spline->scenario, c.scenario);
        EXPECT_EQ(spline->degree, c.degree);
        EXPECT_EQ(spline->closed, c.closed);
        EXPECT_EQ(spline->periodic, c.periodic);
        EXPECT_EQ(spline->rational, c.rational);
        // Any group 41 sets weighted, before or after the group 70, so the flags must not reset
        // it.
        EXPECT_EQ(spline->weighted, c.weighted);
        // The count comes from the points that arrive, not from the announced number: a 73 of 4
        // followed by six 10 groups gives 6.
        EXPECT_EQ(spline->controlPointCount, c.controlPointCount);
        EXPECT_EQ(spline->fitPointCount, c.fitPointCount);
        EXPECT_EQ(spline->GetFitPointCount(), c.fitPointCount);
    }
}

TEST(SplineDxf, PointsKnotsWeightsTangentsAndTolerances) {
    CDwgDatabase database;
    const CDwgSpline* spline = ParseSpline(database, {{20, "9"},
                                                      {21, "9"},
                                                      {10, "1"},
                                                      {20, "2"},
                                                      {30, "3"},
                                                      {40, "0"},
                                                      {40, "1"},
                                                      {41, "0.25"},
                                                      {42, "1e-5"},
                                                      {43, "2e-5"},
                                                      {44, "3e-5"},
                                                      {12, "1"},
                                                      {22, "2"},
                                                      {32, "3"},
                                                      {13, "4"},
                                                      {23, "5"},
                                                      {33, "6"},
                                                      {210, "0"},
                                                      {230, "-1"}});
    EXPECT_EQ(spline->controlPoints.GetCount(), 1) << "a 20 before the first point is ignored";
    EXPECT_EQ(spline->GetControlPointY(0), 2.0);
    EXPECT_EQ(spline->GetControlPointZ(0), 3.0);
    // Each group 40 appends a knot, and knotCount follows from them: it is 2 although no group 72
    // was given.
    EXPECT_EQ(spline->knots, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(spline->knotCount, 2);
    EXPECT_EQ(spline->GetWeight(0), 0.25);
    // Groups 42, 43 and 44 are the knot, control point and fit tolerances in that order; three
    // different values tell them apart.
    EXPECT_EQ(spline->knotTolerance, 1e-5);
    EXPECT_EQ(spline->controlTolerance, 2e-5);
    EXPECT_EQ(spline->fitTolerance, 3e-5);
    // Groups 12, 22 and 32 make the begin tangent and 13, 23 and 33 the end tangent.
    EXPECT_EQ(spline->beginTangent.z, 3.0);
    EXPECT_EQ(spline->endTangent.x, 4.0);
}

TEST(SplineDxf, StopsAtTheHelixMarkerAndLeavesItCurrent) {
    CDwgDatabase database;
    dwg_test::DxfParseEnd end;
    const auto* spline = dwg_test::ParseEntity<CDwgSpline>(
        database, "SPLINE", {{10, "1"}, {100, "AcDbHelix"}, {40, "5"}}, 2, &end);
    // The subclass marker ends the spline part without an error and stays the current group, so
    // that the helix reader can go on from it. The 40 behind it is not the spline's to read.
    EXPECT_EQ(end.result, 0);
    EXPECT_EQ(end.current, "AcDbHelix");
    EXPECT_EQ(spline->controlPoints.GetCount(), 1);
}

// The same group codes mean different things on each side of the AcDbHelix marker: 40 is a knot
// before it and the radius after it, 11 a fit point and then the start point. The switch at the
// marker keeps the two parts from overwriting each other.
TEST(HelixDxf, SplineAndHelixPartsEndInOneObject) {
    CDwgDatabase database;
    const DxfGroups groups = {
        {5, "2A"}, {100, "AcDbEntity"}, {8, "0"},           {100, "AcDbSpline"}, {70, "0"},
        {71, "3"}, {72, "4"},           {73, "0"},          {74, "2"},           {40, "0"},
        {40, "1"}, {11, "1"},           {21, "0"},          {31, "0"},           {11, "0"},
        {21, "1"}, {31, "0.5"},         {100, "AcDbHelix"}, {90, "29"},          {91, "63"},
        {10, "0"}, {20, "0"},           {30, "0"},          {11, "1"},           {21, "0"},
        {31, "0"}, {12, "0"},           {22, "0"},          {32, "1"},           {40, "1"},
        {41, "3"}, {42, "0.5"},         {290, "1"},         {280, "1"},          {92, "1"},
    };
    const auto* helix = dwg_test::ParseEntity<dwg::CDwgHelix>(database, "HELIX", groups);
    EXPECT_EQ(helix->typeNumber, dwg::DwgTypeHelix);
    // Group 5 holds hexadecimal text, so "2A" is 0x2A.
    EXPECT_EQ(helix->ownHandle.ToUInt64(), 0x2Au);
    EXPECT_EQ(helix->degree, 3);
    EXPECT_EQ(helix->knots, (std::vector<double>{0.0, 1.0}));
    // Only the two 11 groups before the marker are fit points; the one after it goes to startPoint
    // and must not make a third.
    EXPECT_EQ(helix->GetFitPointCount(), 2);
    EXPECT_EQ(helix->GetFitPointZ(1), 0.5);
    // The spline part has fit points and no control points, hence scenario 2. The 10 of the helix
    // part must not count as a control point, or this would become 1.
    EXPECT_EQ(helix->scenario, 2);
    EXPECT_EQ(helix->majorVersion, 29);
    EXPECT_EQ(helix->maintenanceVersion, 63);
    EXPECT_EQ(helix->startPoint.x, 1.0);
    EXPECT_EQ(helix->axisVector.z, 1.0);
    EXPECT_EQ(helix->radius, 1.0);
    EXPECT_EQ(helix->turns, 3.0);
    EXPECT_EQ(helix->turnHeight, 0.5);
    EXPECT_EQ(helix->handedness, 1);
    EXPECT_EQ(helix->constraintType, 1);
    EXPECT_EQ(helix->GetControlPointX(0), 0.0) << "the helix's 10 is its axis base point";
}

// Without the marker the helix part is never entered: the 10 is a control point, the 40 is a knot
// and not the radius, and the helix fields keep their zeros.
TEST(HelixDxf, AHelixWithoutItsHelixPartEndsAtTheNextObject) {
    CDwgDatabase database;
    const auto* helix = dwg_test::ParseEntity<dwg::CDwgHelix>(
        database, "HELIX", {{100, "AcDbSpline"}, {10, "4"}, {40, "1"}});
    EXPECT_EQ(helix->GetControlPointX(0), 4.0);
    EXPECT_EQ(helix->radius, 0.0);
    EXPECT_EQ(helix->axisBasePoint.x, 0.0);
}

} // namespace
