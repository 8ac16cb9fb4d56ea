/*
 * Checks the measuring of distance and angle between two points, first as plain text formatting
 * and then as a command driven by clicks. The command's step is 1 while it waits for the first
 * point and 2 for the second. The second click publishes the texts to the coordinate readout and
 * an information dialog, clears the marks and returns to step 1, so pairs can follow one another
 * without a restart.
 */
#include "engine/commands/distance_command.h"

#include <gtest/gtest.h>

#include "engine/display/coordinate_readout.h"
#include "tests/support/command_harness.h"

namespace commands {
namespace {

using namespace input;

using test_support::PromptPanes;

// Angles run counterclockwise from the x axis and are not negative: a line straight down gives
// 270, not -90. Two equal points give zero for both values.
TEST(DistanceTexts, LengthWithTheUnitAndDirectionInDegrees) {
    const struct {
        model::DrawingPoint first, second;
        const char* distance;
        const char* angle;
    } cases[] = {
        {{0, 0}, {3, 4}, "5.000mm", "53.130°"},
        {{0, 0}, {0, -1}, "1.000mm", "270.000°"},
        {{2, 2}, {-1, 2}, "3.000mm", "180.000°"},
        {{1, 1}, {1, 1}, "0.000mm", "0.000°"},
    };
    for (const auto& c : cases) {
        const DistanceTexts texts = MeasureDistance(c.first, c.second, "mm");
        EXPECT_EQ(texts.distance, c.distance);
        EXPECT_EQ(texts.angle, c.angle);
        EXPECT_EQ(texts.distanceLine, std::string("距離 ") + c.distance);
        EXPECT_EQ(texts.angleLine, std::string("角度 ") + c.angle);
    }
}

class DistanceCommandTest : public test_support::CommandHarness {
protected:
    void TearDown() override {
        // The readout texts are global and would outlast the test, so they are emptied before the
        // harness is taken down.
        display::SetCoordinateTexts({}, {});
        CommandHarness::TearDown();
    }
};

TEST_F(DistanceCommandTest, MeasuresEachPairAndRemovesTheMarks) {
    State().document.header.unitName.Set("mm");
    EXPECT_EQ(Start(TwoPointDistanceCommandId), 1);
    EXPECT_EQ(m_windows.panes,
              (PromptPanes{MachiningModeText, TwoPointDistanceCommandId, StartPointPrompt}));
    EXPECT_EQ(m_windows.selectionModes.back(), input::NoSelectionModes);
    EXPECT_EQ(Click(0, 0), 2);
    EXPECT_EQ(RubberBand(), RubberLine);
    EXPECT_EQ(m_windows.panes.prompt, EndPointPrompt);
    EXPECT_EQ(Click(3, 4), 1);
    EXPECT_EQ(RubberBand(), NoRubberBand);
    EXPECT_EQ(display::MeasureFirstText(), "距離 5.000mm");
    EXPECT_EQ(display::MeasureSecondText(), "角度 53.130°");
    ASSERT_EQ(m_dialogs.infos.size(), 1u);
    EXPECT_EQ(m_dialogs.infos[0].titleId, TwoPointDistanceCommandId);
    EXPECT_EQ(m_dialogs.infos[0].labelIds, (std::array<int, 2>{22338, 22339}));
    EXPECT_EQ(m_dialogs.infos[0].values, (std::array<std::string, 2>{"5.000mm", "53.130°"}));
    EXPECT_EQ(MarkedPoints(), 0);
    EXPECT_EQ(m_windows.panes.prompt, StartPointPrompt);
    EXPECT_EQ(List().recordCount, 0) << "the drawing is not changed";

    Click(5, 5);
    Click(5, 5);
    EXPECT_EQ(m_dialogs.infos.back().values, (std::array<std::string, 2>{"0.000mm", "0.000°"}));
}

TEST_F(DistanceCommandTest, StepBackAsksForTheFirstPointAgain) {
    Start(TwoPointDistanceCommandId);
    // At the first step there is nothing to take back, and the command stays there.
    EXPECT_EQ(StepBack(), 1);
    Click(1, 1);
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(RubberBand(), NoRubberBand);
    EXPECT_EQ(m_windows.panes.prompt, StartPointPrompt);
    EXPECT_TRUE(m_dialogs.infos.empty());
    // A mark is added by hand because stepping back has left the command with no pair under way.
    display::AddAuxiliaryPoint(m_windows, 1, 2, 0);
    End();
    EXPECT_EQ(MarkedPoints(), 0) << "marks still shown go at the end call";
}

} // namespace
} // namespace commands
