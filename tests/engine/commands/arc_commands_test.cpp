/*
 * Drives the two arc commands, centre with radius and three points, through the command harness as
 * a user would. Start, Click and StepBack return the number of the step the command then waits in,
 * so the tests follow the prompts, rubber bands and steps together. The centre command takes its
 * values from answers queued in the fake dialogs, and each dialog shown is logged with the values
 * it was offered. The results are read back from the live records of the drawing, and Undo shows
 * which records belong to one step.
 */
#include "engine/commands/arc_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/commands/attribute_settings.h"
#include "tests/support/command_harness.h"

namespace commands {
namespace {

using namespace input;

using test_support::PromptPanes;

// Builds one queued dialog answer. The default projection is 5, and the angles are in degrees.
ArcCenterRadiusValues Answer(double radius, double start, double end,
                             CentreMarkKind mark = CentreMarkKind::None, double projection = 5) {
    return {mark, radius, start, end, projection};
}

class ArcCommandTest : public test_support::CommandHarness {
protected:
    void SetUp() override {
        CommandHarness::SetUp();
        // The attribute settings are shared by the whole process. They are reset before and after
        // each test, so a centre mark or radius accepted in one test is not offered in the next.
        GlobalAttributeSettings() = {};
    }
    void TearDown() override {
        GlobalAttributeSettings() = {};
        CommandHarness::TearDown();
    }

    // Collects live records of one type and leaves out those drawn with a connecting pen, so the
    // counts cover only what the command was asked to draw.
    std::vector<model::ElementRecord> OfType(model::ElementType type) const {
        std::vector<model::ElementRecord> found;
        for (const model::ElementRecord& record : Live()) {
            if (record.type == type && !cam::IsConnectingPen(record.pen)) {
                found.push_back(record);
            }
        }
        return found;
    }
    std::vector<model::ElementRecord> Arcs() const { return OfType(model::ElementType::Arc); }

    // Checks a true circle's arc: both radii are equal and there is no rotation. The sweep carries
    // a sign, and a negative one runs clockwise from the start angle.
    static void ExpectArc(const model::ElementRecord& arc, double cx, double cy, double r,
                          double start, double sweep) {
        EXPECT_NEAR(arc.arc.cx, cx, 1e-9);
        EXPECT_NEAR(arc.arc.cy, cy, 1e-9);
        EXPECT_NEAR(arc.arc.ra, r, 1e-9);
        EXPECT_NEAR(arc.arc.rb, r, 1e-9);
        EXPECT_NEAR(arc.arc.start, start, 1e-9);
        EXPECT_NEAR(arc.arc.sweep, sweep, 1e-9);
        EXPECT_EQ(arc.arc.rotation, 0);
    }
};

TEST_F(ArcCommandTest, CentreAndRadiusMakesAnArcAtEachClickedCentre) {
    EXPECT_EQ(Start(ArcCenterRadiusCommandId), 1);
    EXPECT_EQ(m_windows.panes,
              (PromptPanes{DrawModeText, ArcCenterRadiusCommandId, CentrePointPrompt}));
    EXPECT_EQ(m_windows.selectionModes.back(), input::NoSelectionModes);

    // The second answer runs from 90 to 0, and its sweep is end minus start, -90. It is not turned
    // into the 270 degrees that go the other way round.
    m_dialogs.arcAnswers = {Answer(10, 0, 360), Answer(4, 90, 0)};
    EXPECT_EQ(Click(50, 60), 1);
    EXPECT_EQ(Click(80, 60), 1);
    const std::vector<model::ElementRecord> arcs = Arcs();
    ASSERT_EQ(arcs.size(), 2u);
    ExpectArc(arcs[0], 50, 60, 10, 0, 360);
    ExpectArc(arcs[1], 80, 60, 4, 90, -90);
    EXPECT_EQ(m_windows.panes.prompt, CentrePointPrompt);
    EXPECT_EQ(MarkedPoints(), 0) << "the centre's marked point goes when the dialog closes";
    // The dialog starts from the values last accepted.
    ASSERT_EQ(m_dialogs.arcsOffered.size(), 2u);
    // The first dialog is offered the starting values, radius 0 and end angle 360; the second is
    // offered the radius 10 accepted just before.
    EXPECT_EQ(m_dialogs.arcsOffered[0].radius, 0);
    EXPECT_EQ(m_dialogs.arcsOffered[0].endAngle, 360);
    EXPECT_EQ(m_dialogs.arcsOffered[1].radius, 10);

    Undo();
    EXPECT_EQ(Arcs().size(), 1u) << "each arc is its own step";
}

TEST_F(ArcCommandTest, ARadiusOfZeroOrNoSweepAsksAgainAndCancelMakesNothing) {
    Start(ArcCenterRadiusCommandId);
    // One click uses up all four answers. Radius 0, radius -2 and the sweep 45 - 45 = 0 are
    // refused in turn, and the fourth gives a sweep of 90 - 45 = 45.
    m_dialogs.arcAnswers = {Answer(0, 0, 360), Answer(-2, 0, 360), Answer(3, 45, 45),
                            Answer(3, 45, 90)};
    Click(5, 5);
    EXPECT_EQ(m_dialogs.arcsOffered.size(), 4u);
    EXPECT_EQ(m_dialogs.arcsOffered[3].startAngle, 45) << "the angles are kept between tries";
    ASSERT_EQ(Arcs().size(), 1u);
    ExpectArc(Arcs()[0], 5, 5, 3, 45, 45);

    // Counts every record in the list and not only the arcs, so a leftover mark would show up too.
    const int records = List().recordCount;
    // An empty answer stands for a cancelled dialog. The command stays in step 1, ready for
    // another centre.
    m_dialogs.arcAnswers = {std::nullopt};
    EXPECT_EQ(Click(6, 6), 1);
    EXPECT_EQ(List().recordCount, records) << "a cancelled dialog leaves no arc and no mark";
    EXPECT_EQ(MarkedPoints(), 0);
    EXPECT_EQ(StepBack(), 1);
    EXPECT_TRUE(m_dialogs.arcAnswers.empty());
}

TEST_F(ArcCommandTest, CentreMarksFollowTheChosenKind) {
    // With a factor of 1 the projection enters the length of the cross as it was given.
    State().document.unitFactor = 1;
    Start(ArcCenterRadiusCommandId);
    m_dialogs.arcAnswers = {Answer(10, 0, 360, CentreMarkKind::CentreCross, 5),
                            Answer(10, 0, 360, CentreMarkKind::Point),
                            Answer(10, 0, 360, CentreMarkKind::CrossLines)};
    Click(100, 100);
    std::vector<model::ElementRecord> lines = OfType(model::ElementType::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].LineLength(), 30) << "2 x (projection 5 + radius 10)";
    EXPECT_DOUBLE_EQ(lines[1].LineLength(), 30);
    Undo();
    // Arc and cross were made by one click, so a single Undo has to remove all three records.
    EXPECT_TRUE(Live().empty()) << "the centre mark belongs to the arc's step";

    Click(0, 0);
    Click(1, 1);
    // The two clicks use the remaining answers: the Point kind adds one auxiliary record and
    // CrossLines adds two, which makes three.
    EXPECT_EQ(OfType(model::ElementType::Auxiliary).size(), 3u) << "a point, then two lines";
    EXPECT_EQ(m_commands.Arcs().CenterRadiusValues().centreMark, CentreMarkKind::CrossLines);
}

TEST_F(ArcCommandTest, ProjectionLengthIsKeptOnlyForTheCentreCross) {
    Start(ArcCenterRadiusCommandId);
    m_dialogs.arcAnswers = {Answer(1, 0, 360, CentreMarkKind::Point, 9)};
    Click(0, 0);
    // The answer said 9, but the Point kind takes no projection, so the earlier 5 has to survive.
    EXPECT_EQ(m_commands.Arcs().CenterRadiusValues().projectionLength, 5);
    EXPECT_TRUE(TakesProjectionLength(CentreMarkKind::CentreCross));
    EXPECT_FALSE(TakesProjectionLength(CentreMarkKind::CrossLines));
    // The factor scales the projection and not the radius: 2 x (5 x 2 + 10) = 40.
    EXPECT_DOUBLE_EQ(CentreCrossLength(Answer(10, 0, 360, CentreMarkKind::CentreCross, 5), 2), 40);
}

TEST_F(ArcCommandTest, CentreAndRadiusClearsMarksAtTheEndCall) {
    Start(ArcCenterRadiusCommandId);
    // The mark is placed by hand, without a click, so that only the end call can be what removes
    // it.
    display::AddAuxiliaryPoint(m_windows, 1, 2, 0);
    ASSERT_EQ(MarkedPoints(), 1);
    End();
    EXPECT_EQ(MarkedPoints(), 0);
}

TEST_F(ArcCommandTest, ThreePointsArcRunsThroughThePassingPoint) {
    EXPECT_EQ(Start(ArcThreePointsCommandId), 1);
    EXPECT_EQ(m_windows.panes,
              (PromptPanes{DrawModeText, ArcThreePointsCommandId, StartPointPrompt}));
    EXPECT_EQ(Click(10, 0), 2);
    EXPECT_EQ(RubberBand(), RubberLine);
    EXPECT_EQ(Click(-10, 0), 3);
    EXPECT_EQ(RubberBand(), RubberThreePointArc);
    // The fixed end point is kept as the second rubber band point, next to the start, so that the
    // arc can be previewed while the passing point is chosen.
    EXPECT_EQ(State().document.rubberBandPoints[1].x, -10);
    EXPECT_EQ(m_windows.panes.prompt, PassingPointPrompt);
    EXPECT_EQ(Click(0, 10), 1);
    EXPECT_EQ(RubberBand(), NoRubberBand);
    EXPECT_EQ(m_windows.panes.prompt, StartPointPrompt);

    // Same start and end, but the passing point lies on the other side. The circle is the same
    // one, and only the sign of the sweep tells which half is drawn: 180 through (0, 10) and -180
    // through (0, -10).
    Click(10, 0);
    Click(-10, 0);
    Click(0, -10);
    const std::vector<model::ElementRecord> arcs = Arcs();
    ASSERT_EQ(arcs.size(), 2u);
    ExpectArc(arcs[0], 0, 0, 10, 0, 180);
    ExpectArc(arcs[1], 0, 0, 10, 0, -180);
    EXPECT_TRUE(std::isinf(arcs[0].arc.depth));
    Undo();
    EXPECT_EQ(Arcs().size(), 1u);
}

TEST_F(ArcCommandTest, ThreePointsIgnoresCoincidentAndCollinearPoints) {
    Start(ArcThreePointsCommandId);
    Click(0, 0);
    // A refused click returns the same step number, so the points already given are kept and the
    // user can simply click again.
    EXPECT_EQ(Click(0, 0), 2) << "an end on the start is ignored";
    EXPECT_EQ(Click(10, 0), 3);
    EXPECT_EQ(Click(0, 0), 3) << "a passing point on the start";
    EXPECT_EQ(Click(10, 0), 3) << "a passing point on the end";
    EXPECT_EQ(Click(5, 0), 3) << "collinear points make no circle";
    EXPECT_TRUE(Arcs().empty());
    EXPECT_EQ(m_windows.panes.prompt, PassingPointPrompt);
    // After three refusals a good point still finishes the arc: (0, 0), (10, 0) and (5, 5) lie on
    // the circle around (5, 0) with radius 5.
    EXPECT_EQ(Click(5, 5), 1);
    EXPECT_EQ(Arcs().size(), 1u);
}

TEST_F(ArcCommandTest, ThreePointsStepsBack) {
    Start(ArcThreePointsCommandId);
    // At the first step there is nothing to take back, so the command stays in step 1. Later each
    // call drops one point, from 3 to 2 and from 2 to 1, and the rubber band and prompt go back
    // with it.
    EXPECT_EQ(StepBack(), 1);
    Click(0, 0);
    Click(10, 0);
    EXPECT_EQ(StepBack(), 2);
    EXPECT_EQ(RubberBand(), RubberLine);
    EXPECT_EQ(m_windows.panes.prompt, EndPointPrompt);
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(RubberBand(), NoRubberBand);
    EXPECT_EQ(m_windows.panes.prompt, StartPointPrompt);
    EXPECT_TRUE(Arcs().empty());
}

} // namespace
} // namespace commands
