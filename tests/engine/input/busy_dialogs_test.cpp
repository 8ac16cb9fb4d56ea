/*
 * Checks the open, cancel and end states of a busy dialog without showing a window, and the
 * arithmetic that turns work done into a percentage, a fill width and a label. The dialog test is
 * one running sequence, so each expectation depends on the calls before it.
 */
#include "engine/input/busy_dialogs.h"

#include <gtest/gtest.h>

#include "engine/input/progress_bar.h"

namespace input {
namespace {

TEST(BusyDialogState, EndAfterCancelReportsItWithoutClosingAgain) {
    BusyDialogState state;
    state.Open(BusyDialogKind::FileRead);
    state.Cancel();
    EXPECT_FALSE(state.IsOpen());
    EXPECT_EQ(state.End(), 1);
    EXPECT_TRUE(state.Cancelled()); // until the next dialog opens
    state.Open(BusyDialogKind::Processing);
    EXPECT_FALSE(state.Cancelled());
    EXPECT_EQ(state.End(), 0);
    EXPECT_FALSE(state.IsOpen());
}

TEST(ProgressBar, PercentOfTheTotal) {
    // Fractions are cut, so 2 of 3 gives 66; a total of zero or less gives 0, and the result stays
    // within 0 to 100.
    const struct {
        int64_t total;
        int64_t done;
        int percent;
    } cases[] = {
        {100, 0, 0},
        {100, 50, 50},
        {3, 1, 33},
        {3, 2, 66},
        {100, 100, 100},
        {0, 0, 0},
        {0, 5, 0},
        {-4, 2, 0},
        {10, 20, 100},
        {10, -1, 0},
        {INT64_C(1) << 40, INT64_C(1) << 39, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressPercent(c.total, c.done), c.percent) << c.total << " " << c.done;
    }
}

TEST(ProgressBar, FillAndText) {
    EXPECT_EQ(ProgressFillWidth(0, 198), 0);
    EXPECT_EQ(ProgressFillWidth(50, 198), 99);
    EXPECT_EQ(ProgressFillWidth(33, 100), 33);
    EXPECT_EQ(ProgressFillWidth(100, 198), 198);
    EXPECT_EQ(ProgressText(0), "0 %");
    EXPECT_EQ(ProgressText(100), "100 %");
}

} // namespace
} // namespace input
