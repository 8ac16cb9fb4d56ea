/*
 * Starts each drawing command in the table, and the distance command, from another view and checks
 * its routine, prompts, first step and selection mode. The angle line begins at step 0 under a
 * dialog prompt, while the others wait at step 1 for a point.
 */
#include "engine/commands/drawing_commands.h"

#include <gtest/gtest.h>

#include "tests/support/command_harness.h"

namespace commands {
namespace {

using namespace input;

using test_support::PromptPanes;

class DrawingCommandsTest : public test_support::CommandHarness {};

TEST_F(DrawingCommandsTest, EveryCommandIsBoundAndStartsInAnotherViewWithItsPrompts) {
    const struct {
        uint16_t id;
        PromptPanes panes;
        int step;
    } cases[] = {
        {ContinuousLineCommandId, {DrawModeText, ContinuousLineCommandId, StartPointPrompt}, 1},
        {SingleLineCommandId, {DrawModeText, SingleLineCommandId, StartPointPrompt}, 1},
        {AngleLineCommandId, {DrawModeText, AngleLineCommandId, DialogInputPrompt}, 0},
        {ArcCenterRadiusCommandId, {DrawModeText, ArcCenterRadiusCommandId, CentrePointPrompt}, 1},
        {ArcThreePointsCommandId, {DrawModeText, ArcThreePointsCommandId, StartPointPrompt}, 1},
        {TwoPointDistanceCommandId,
         {MachiningModeText, TwoPointDistanceCommandId, StartPointPrompt},
         1},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(m_tables.HasRoutine(c.id)) << c.id;
        // Emptied for each case, so that the single entry expected below comes from this start.
        m_windows.selectionModes.clear();
        EXPECT_EQ(StartInOtherView(c.id), c.step) << c.id;
        EXPECT_EQ(m_windows.panes, c.panes) << c.id;
        ASSERT_EQ(m_windows.selectionModes.size(), 1u) << c.id;
        EXPECT_EQ(m_windows.selectionModes[0], input::NoSelectionModes) << c.id;
        // Counted after the start, so the comparison concerns the end call alone.
        const int records = List().recordCount;
        End();
        EXPECT_EQ(List().recordCount, records) << c.id << ": the end call adds nothing";
    }
    // Starting a command, even the angle line, does not yet offer an angle or arc dialog.
    EXPECT_TRUE(m_dialogs.anglesOffered.empty());
    EXPECT_TRUE(m_dialogs.arcsOffered.empty());
}

} // namespace
} // namespace commands
