/*
 * Checks the object snaps, which move a point to a nearby intersection, foot, mid-point, end or
 * centre, and the picking and deleting of elements near a point. Tests add elements to the
 * fixture's list, run a snap through Run or Steps and compare the returned point. Repeating a snap
 * at its own result moves on to the next candidate, which relies on program-wide snap state; the
 * fixture therefore clears state and settings around each test. Beeps, repairs and answers pass
 * through m_host, drawing through m_views.
 */
#include "engine/display/object_snap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/model/editing_steps.h"
#include "engine/model/selection_marks.h"
#include "engine/settings/shell_settings.h"
#include "tests/engine/display/fake_object_snap_host.h"
#include "tests/engine/display/renderer_test_fixture.h"
#include "tests/engine/input/queued_keys.h"

namespace display {
namespace {

using test_support::Arc;
using test_support::Auxiliary;
using test_support::Line;

// Serves as both input and result of a snap. Equality is exact and includes found; points built
// from two values have found false, so comparing two of those checks the coordinates alone.
struct Point {
    double x = 0;
    double y = 0;
    bool found = false;

    bool operator==(const Point&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << p.x << "," << p.y << (p.found ? " found" : " not found");
}

constexpr double Pi = 3.14159265358979323846;

// The paper of 300 x 200 mm fills a drawing window of 300 x 200 pixels: the pick window of 8
// pixels reaches 8 mm to each side.
class ObjectSnapTest : public test_support::RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        // State and settings outlive a test, so a remembered candidate or a changed switch would
        // otherwise reach the next one.
        ProgramObjectSnapState() = {};
        ProgramObjectSnapSettings() = {};
    }
    void TearDown() override {
        ProgramObjectSnapState() = {};
        ProgramObjectSnapSettings() = {};
        RendererFixture::TearDown();
    }

    template <class Snap> Point Run(Snap snap, Point at) {
        double x = at.x;
        double y = at.y;
        // The snap changes x and y in place, so copies are passed and at keeps the starting point.
        const bool found = snap(m_host, x, y);
        return {x, y, found};
    }
    // Calls the snap again at its own result count times, collecting the results.
    template <class Snap> std::vector<Point> Steps(Snap snap, Point start, int count) {
        std::vector<Point> points;
        Point at = start;
        for (int i = 0; i < count; ++i) {
            // Feeds the last result back in, found or not, as a user would by repeating the snap
            // without moving the cursor.
            at = Run(snap, {at.x, at.y});
            points.push_back(at);
        }
        return points;
    }
    int Beeps() const {
        return static_cast<int>(std::count(m_host.calls.begin(), m_host.calls.end(), "beep"));
    }

    test_support::FakeObjectSnapHost m_host{&m_document};
};

TEST_F(ObjectSnapTest, IntersectionSnapStepsThroughEveryCandidateAndBackToTheAnchor) {
    Add(Line(80, 100, 120, 100));
    model::ElementRecord text =
        test_support::TextRecord({.x = 99, .y = 99, .width = 4, .height = 4, .string = "AB"},
                                 {.pen = 2, .layer = test_support::ElementLayer});
    Add(text);
    Add(Line(100, 80, 100, 120));
    Add(Line(104, 80, 104, 120));
    // The text lies inside the pick window but adds no candidate. After the crossings at x = 100
    // and x = 104 the snap returns to the anchor as not found, and the fourth call starts over.
    const std::vector<Point> expected = {
        {100, 100, true}, {104, 100, true}, {101, 101, false}, {100, 100, true}};
    EXPECT_EQ(Steps(SnapIntersectionAt, {101, 101}, 4), expected);
    // One beep for each of the three calls that found a point; the return to the anchor is silent.
    EXPECT_EQ(Beeps(), 3);
    EXPECT_EQ(ProgramObjectSnapState().found, 1);
}

TEST_F(ObjectSnapTest, IntersectionOnTheEdgeOfThePickWindowIsTakenAndOneBeyondIsNot) {
    Add(Line(50, 100, 150, 100));
    Add(Line(104, 96, 112, 104));     // meets the first at x = 108, the window's edge
    Add(Line(104.5, 96, 112.5, 104)); // at x = 108.5, beyond it
    // The second call starts at (108, 100), yet the window still belongs to the anchor at (100,
    // 100). Were it moved along, 108.5 would come within reach.
    const std::vector<Point> expected = {{108, 100, true}, {100, 100, false}};
    EXPECT_EQ(Steps(SnapIntersectionAt, {100, 100}, 2), expected);
}

TEST_F(ObjectSnapTest, PickDistanceKeepsToOneToTwelvePixels) {
    struct Case {
        double size;
        double half;
    };
    // Sizes are limited to the range 1 to 12, so 20 becomes 12 and 0.5 becomes 1. A NaN passes no
    // comparison, so clamping alone could not settle it; the result is 8.
    const Case cases[] = {
        {20, 12}, {0.5, 1}, {8, 8}, {5, 5}, {std::numeric_limits<double>::quiet_NaN(), 8}};
    for (const Case& c : cases) {
        settings::SearchSettings search;
        search.searchBoxSize = c.size;
        ApplySnapSettings(search, settings::ConditionSettings{});
        const PickWindow window =
            PickWindowAround(State(), 100, 100, ProgramObjectSnapSettings().pickDistance);
        EXPECT_DOUBLE_EQ(window.x1 - 100, c.half) << c.size;
        EXPECT_DOUBLE_EQ(100 - window.y0, c.half) << c.size;
    }
}

TEST_F(ObjectSnapTest, PerpendicularFeetOnLinesAndArcs) {
    Add(Line(50, 50, 150, 150));
    Add(Arc(200, 100, 20, 0, 180));
    // The offset from the line's start is (52, 48); its projection onto the diagonal is (50, 50),
    // which gives the foot (100, 100).
    EXPECT_EQ(Run(SnapPerpendicularAt, {102, 98}), (Point{100, 100, true}));
    // The ray from the centre through the anchor meets the arc inside the window.
    const Point onArc = Run(SnapPerpendicularAt, {203, 117});
    // The anchor is (3, 17) from the centre, an angle of about 80 degrees and so within the arc's
    // sweep. The foot is about (203.48, 119.70).
    const double angle = std::atan2(17.0, 3.0);
    EXPECT_TRUE(onArc.found);
    EXPECT_NEAR(onArc.x, 200 + 20 * std::cos(angle), 1e-9);
    EXPECT_NEAR(onArc.y, 100 + 20 * std::sin(angle), 1e-9);
    // A line too short to have a direction gives no foot.
    Add(Line(250, 150, 250, 150));
    EXPECT_EQ(Run(SnapPerpendicularAt, {252, 152}), (Point{252, 152, false}));
}

TEST_F(ObjectSnapTest, MidPointsOfLinesCirclesAndRotatedEllipticArcs) {
    Add(Line(20, 20, 40, 30));
    EXPECT_EQ(Run(SnapMidpointAt, {30, 25}), (Point{30, 25, true}));
    Add(Arc(100, 100, 5, 30, 360));
    const Point circle = Run(SnapMidpointAt, {96, 97});
    // A full circle also has a middle: half the sweep from its start, 30 + 180 = 210 degrees, or
    // about (95.67, 97.5).
    EXPECT_NEAR(circle.x, 100 + 5 * std::cos(210 * Pi / 180), 1e-9);
    EXPECT_NEAR(circle.y, 100 + 5 * std::sin(210 * Pi / 180), 1e-9);

    struct Ellipse {
        double a, b, start, sweep, rotation;
    };
    const Ellipse cases[] = {{8, 4, 20, 100, 30}, {6, 3, 300, -140, 135}, {7, 2, 0, 360, 250}};
    for (const Ellipse& e : cases) {
        // Forgets the previous ellipse's candidate, so the next snap is a first call and not a
        // further step.
        ProgramObjectSnapState() = {};
        model::ElementRecord record =
            test_support::ArcRecord(200, 100, e.a, e.b, e.start, e.sweep, e.rotation,
                                    {.pen = 2, .layer = test_support::ElementLayer});
        const int32_t n = Add(record);
        model::ElementRecord stored;
        // The expected point is computed from the record as read back, so it follows the angles in
        // the form the list holds them.
        ASSERT_EQ(model::ReadElement(List(), n, stored), model::ListDone);
        // The point of the parametric form at the middle parameter angle.
        const double t = (stored.arc.start + stored.arc.sweep / 2) * Pi / 180;
        const double r = stored.arc.rotation * Pi / 180;
        const double x = 200 + stored.arc.ra * std::cos(t) * std::cos(r) -
                         stored.arc.rb * std::sin(t) * std::sin(r);
        const double y = 100 + stored.arc.ra * std::cos(t) * std::sin(r) +
                         stored.arc.rb * std::sin(t) * std::cos(r);
        // Starts one unit off in both directions, so a snap that left its input unchanged would
        // fail.
        const Point mid = Run(SnapMidpointAt, {x + 1, y - 1});
        EXPECT_TRUE(mid.found);
        EXPECT_NEAR(mid.x, x, 1e-9) << e.a << " " << e.rotation;
        EXPECT_NEAR(mid.y, y, 1e-9) << e.a << " " << e.rotation;
        model::ElementRecord gone = stored;
        // Takes this ellipse out of the running: the next one has the same centre and would
        // compete with it in the pick window.
        gone.state = model::StateDeleted;
        ASSERT_EQ(model::ReplaceElement(List(), n, gone), model::ListDone);
    }
}

TEST_F(ObjectSnapTest, EndPointAndCentreSnapsStepThroughTheirPoints) {
    Add(Line(50, 50, 100, 50));
    Add(Line(100, 50, 100, 80));
    Add(Arc(102, 52, 10, 0, 90));
    // The two lines share the end (100, 50), and it is offered once for each of them. The arc's
    // ends at (112, 52) and (102, 62) are 11 units from the anchor in one direction, outside the
    // window of 8.
    const std::vector<Point> ends = {
        {100, 50, true}, {100, 50, true}, {101, 51, false}, {100, 50, true}};
    EXPECT_EQ(Steps(SnapEndpointAt, {101, 51}, 4), ends);
    EXPECT_EQ(Run(SnapCentreAt, {101, 51}), (Point{102, 52, true}));
}

TEST_F(ObjectSnapTest, AuxiliaryIntersectionSnapGoesFromIntersectionsToPointsAndBack) {
    Add(Auxiliary(80, 100, 120, 100));
    Add(Auxiliary(100, 80, 100, 120));
    // An auxiliary line of zero length stands for a point, which is offered after the crossing of
    // the other two.
    Add(Auxiliary(103, 101, 103, 101));
    const std::vector<Point> expected = {
        {100, 100, true}, {103, 101, true}, {101, 99, false}, {100, 100, true}};
    EXPECT_EQ(Steps(SnapAuxiliaryIntersectionAt, {101, 99}, 4), expected);
    // This value does not tell whether the last call succeeded: that call found a point and the
    // value is 0, whereas it is 1 after the plain intersection snap.
    EXPECT_EQ(ProgramObjectSnapState().found, 0);
}

TEST_F(ObjectSnapTest, SnapCursorDoesNothingButDeleteAlongTheRotatedGrid) {
    Add(Line(20, 20, 40, 30));
    Add(Line(60, 60, 80, 60));
    // In this feedback mode the mid-point snap changes neither the work point nor the cursor,
    // though a mid-point lies within reach. Deleting still works, as the next call shows.
    State().view.cursor.feedbackMode = 66;
    State().view.workPoint = {31, 24};
    SnapCursor(m_host, SnapMidpoint);
    EXPECT_EQ(State().view.workPoint.x, 31);
    EXPECT_EQ(State().view.cursor.x, 0);
    State().view.workPoint = {70, 61};
    SnapCursor(m_host, SnapDeleteElement);
    model::ElementRecord record;
    ASSERT_EQ(model::ReadElement(List(), 1, record), model::ListDone);
    EXPECT_EQ(record.state, model::StateDeleted);
    State().view.cursor.feedbackMode = 0;
    State().view.workPoint = {31, 24};
    SnapCursor(m_host, SnapMidpoint);
    // Back in mode 0 the snap reads the work point and puts its result in the view's cursor.
    EXPECT_EQ(State().view.cursor.x, 30);
    EXPECT_EQ(State().view.cursor.y, 25);
}

class DeleteElementAtTest : public ObjectSnapTest {
protected:
    model::ElementRecord Read(int32_t n) {
        model::ElementRecord record;
        EXPECT_EQ(model::ReadElement(List(), n, record), model::ListDone);
        return record;
    }
};

TEST_F(DeleteElementAtTest, PassesOverConnectingPathsAndDeletesTheNextAsOneStep) {
    const int32_t connecting =
        Add(test_support::LineRecord(90, 100, 110, 100, {.pen = 6, .layer = 0}));
    const int32_t cutting =
        Add(test_support::LineRecord(100, 90, 100, 110, {.pen = 2, .layer = 0}));
    // Drops what was recorded while the elements were added, so the comparison below sees the
    // deletion alone.
    m_views.m_calls.clear();
    DeleteElementAt(m_host, 100, 100);
    // The pen 6 line comes first in the list and also passes through the point, yet it stays live;
    // the search goes on to the pen 2 line.
    EXPECT_EQ(Read(connecting).state, model::StateLive);
    EXPECT_EQ(Read(cutting).state, model::StateDeleted);
    const std::vector<std::string> calls = {"repair", "beep"};
    EXPECT_EQ(m_host.calls, calls);
    // The deleted element is first drawn alone in erase mode, then the whole list is drawn again,
    // which restores what the erasing cut through. The record count is read after the deletion.
    const std::vector<model::testing::ViewCall> drawn = {
        {"draw", cutting, cutting, model::PenModeErase},
        {"draw", 0, List().recordCount - 1, model::PenModeNormal}};
    EXPECT_EQ(m_views.m_calls, drawn);

    model::UndoStep(List());
    // Undo is checked by the deleted bit, so the state need not equal StateLive exactly.
    EXPECT_EQ(Read(cutting).state & model::StateDeletedBit, 0);
}

TEST_F(DeleteElementAtTest, AnElementOffTheMachiningLayerNeedsNoRepairAndARepaintWhenAsked) {
    const int32_t line = Add(Line(90, 100, 110, 100));
    // Makes the fake view ask for a repaint when something is erased. The deletion must then end
    // with that repaint and leave the flag at 0, or the request would still be pending.
    m_views.m_requestRepaintOnErase = true;
    DeleteElementAt(m_host, 100, 100);
    EXPECT_EQ(Read(line).state, model::StateDeleted);
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"beep"});
    EXPECT_EQ(m_views.m_calls.back().what, "repaint");
    EXPECT_EQ(State().repaintFlag, 0);
}

TEST_F(DeleteElementAtTest, NothingHappensAfterAnUndoInToggleMode) {
    const int32_t line = Add(Line(90, 100, 110, 100));
    State().undoneFlag = 1;
    // Taken before the call: an unchanged count shows that no record was added for a step, and the
    // empty log that there was no beep or repair.
    const int32_t count = List().recordCount;
    DeleteElementAt(m_host, 100, 100);
    EXPECT_EQ(Read(line).state, model::StateLive);
    EXPECT_EQ(List().recordCount, count);
    EXPECT_TRUE(m_host.calls.empty());
}

// Tracking snaps look at the keyboard after each element: Pause ends the search, switches the
// snap switch off and leaves the point at the last candidate tested.
TEST_F(ObjectSnapTest, TrackingSnapsStopAtPauseAndSwitchTheSnapOff) {
    Add(Line(80, 100, 120, 100));
    Add(Line(100, 80, 100, 120));
    test_support::QueuedKeys keys;
    int16_t snapSwitch = 1;
    // The tracking holds pointers, so the snap clears snapSwitch itself through the address given
    // here.
    SnapTracking tracking{&keys, &snapSwitch, nullptr};
    keys.keys = {19};
    double x = 103;
    double y = 103;
    EXPECT_FALSE(TrackIntersectionSnap(tracking, x, y));
    EXPECT_EQ(snapSwitch, 0);
    EXPECT_EQ(x, 103);
    // Pause in the intersection snap ends the move's snaps: the mid-point snap is not tried.
    ProgramObjectSnapSettings().centerSearch = true;
    keys.keys = {19};
    EXPECT_FALSE(TrackLiveSnaps(tracking, x, y));
    // Both lines have their mid-point at (100, 100), so a mid-point snap would have moved x from
    // 103.
    EXPECT_EQ(x, 103);
    keys.keys = {65};
    // Any other key code, here 65, lets the search run on. It succeeds although snapSwitch is
    // still 0 from the first Pause, so TrackLiveSnaps does not consult the switch before it
    // starts.
    EXPECT_TRUE(TrackLiveSnaps(tracking, x, y));
    EXPECT_EQ((Point{x, y, true}), (Point{100, 100, true}));
    EXPECT_TRUE(m_host.calls.empty());
}

TEST_F(ObjectSnapTest, LiveSnapsTryCentresEndsIntersectionsAndMidPointsInTurn) {
    Add(Line(60, 100, 100, 100));
    Add(Arc(100, 104, 30, 180, 90));
    // Without a key source or a switch, the search has nothing to interrupt it.
    SnapTracking tracking;
    double x = 99;
    double y = 102;
    // The centre (100, 104) and the line's end (100, 100) are both in the window around (99, 102),
    // so the result shows which is tried first.
    ASSERT_TRUE(TrackLiveSnaps(tracking, x, y));
    EXPECT_EQ((Point{x, y}), (Point{100, 104}));
    // With centres switched off, the same start falls through to the line's end.
    ProgramObjectSnapSettings().circleSearch = false;
    x = 99;
    y = 102;
    ASSERT_TRUE(TrackLiveSnaps(tracking, x, y));
    EXPECT_EQ((Point{x, y}), (Point{100, 100}));
    x = 99;
    y = 102;
    // The pending snap 8103 gives the centre although circleSearch is still off, so it does not
    // depend on that switch. 8105 finds no point here.
    ASSERT_TRUE(TrackPendingSnap(tracking, 8103, x, y));
    EXPECT_EQ((Point{x, y}), (Point{100, 104}));
    EXPECT_FALSE(TrackPendingSnap(tracking, 8105, x, y));
}

TEST_F(ObjectSnapTest, PicksAskForEachCandidateAndPassOverMarkedOnes) {
    Add(Line(90, 100, 110, 100));
    Add(Arc(100, 100, 20, 0, 90));
    Add(Line(100, 90, 100, 110));
    ProgramObjectSnapSettings().confirmElement = true;
    // The arc of radius 20 runs outside the pick window and is not asked about. The -1 therefore
    // passes over element 0, and the 1 accepts element 2.
    m_host.answers = {-1, 1};
    int32_t element = 0;
    model::ElementRecord record;
    EXPECT_EQ(FindNextElementNear(m_host, 100, 100, 1, 2, element, record, 0), 1);
    EXPECT_EQ(element, 2);
    EXPECT_EQ(record.line.x1, 100);
    EXPECT_EQ(State().selectionMarks.count, 0);

    // With element 0 marked, element 2 is the one candidate left, and the scripted 0 cancels
    // there, so the call returns 0 instead of 1.
    model::UpdateSelectionMarks(0, model::MarksAdd);
    m_host.answers = {0};
    element = 0;
    EXPECT_EQ(FindNextElementNear(m_host, 100, 100, 1, 2, element, record, 0), 0);
    // Without confirmation the first unmarked candidate is taken at once and the script is not
    // consulted.
    ProgramObjectSnapSettings().confirmElement = false;
    element = 0;
    EXPECT_EQ(FindNextElementNear(m_host, 100, 100, 1, 2, element, record, 0), 1);
    EXPECT_EQ(element, 2);
    element = 0;
    // Raising the fourth argument from 1 to 2 leaves no match near the point. The result 0xFFFF
    // keeps this case apart from 0, which means the user cancelled.
    EXPECT_EQ(FindNextElementNear(m_host, 100, 100, 2, 2, element, record, 0), 0xFFFF);
}

} // namespace
} // namespace display
