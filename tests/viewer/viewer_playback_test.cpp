/*
 * Tests the step-by-step replay of a drawn path, first through the dialog model alone and then
 * through the whole command. Drawings are spelled as strings of letters, one record per letter,
 * and saved into the document that the replay screen works on. A replay shortens the document's
 * visible count to the leading auxiliary records, lengthens it again tick by tick, and must
 * finally put the whole list back, so tests compare it with a snapshot taken beforehand. The
 * command tests swap the windows for a fake that logs calls as text, which makes their order
 * checkable.
 */
#include "viewer/viewer_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/prompt_bar_state.h"
#include "tests/cam/replay_test_support.h"
#include "tests/engine/model/drawing_test_support.h"
#include "viewer/path_elements.h"

namespace viewer {
namespace {

using cam::testing::DocumentReplayScreen;
using cam::testing::ExpectWholeList;
using cam::testing::TakeSnapshot;
using cam::testing::Tick;

constexpr uint8_t HiddenTool = 2;

// One record of a path by letter: x an axis record, m a step marker, f a feed move, r a rapid
// move, t a feed move of a hidden tool, d a deleted feed move.
model::ElementRecord RecordOf(char kind) {
    // Pen 1 stays visible under the fixture's settings, so a record is hidden only when a case
    // below changes its pen or line type. The letters f and d both reach the default and return
    // this same record.
    model::ElementRecord record = test_support::LineRecord(0, 0, 10, 10, {.pen = 1});
    switch (kind) {
    case 'x':
        record.type = model::ElementType::Auxiliary;
        record.pen = 14;
        break;
    case 'm':
        // Differs from an axis record in the pen alone, 0 instead of 14. Both are auxiliary, so a
        // marker does not break the leading run.
        record.type = model::ElementType::Auxiliary;
        record.pen = 0;
        break;
    case 'r':
        record.lineType = RapidMoveLineType;
        break;
    case 't':
        record.pen = HiddenTool;
        break;
    default:
        break;
    }
    return record;
}

class ViewerPlaybackTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        // Pens count from 1 while the flag array counts from 0, hence the subtraction. Only the
        // shown bit is cleared and the pen's other flags stay.
        State().document.layerDisplay.penFlags[HiddenTool - 1] &= ~model::PenShown;
    }

    void Draw(const std::string& kinds) {
        cam::testing::AppendRecords(kinds, RecordOf);
        // The records are first added to the in-memory state. Without this save, the document read
        // by the screen and the snapshots would lack them.
        model::SaveStateToDocument(&m_document);
    }

    ViewerPlaybackPolicy Policy(bool rapidMovesHidden) const {
        // Reads the layer settings of the current state, so it has to be called after SetUp has
        // hidden the tool.
        return ViewerPlaybackPolicy(State().document.layerDisplay, rapidMovesHidden);
    }

    DocumentReplayScreen m_screen{m_document};
};

TEST_F(ViewerPlaybackTest, PlaysThePathAfterTheLeadingAuxiliaryRecords) {
    struct Case {
        const char* name;
        std::string kinds;
        bool rapidMovesHidden;
        int32_t firstCount;
        int32_t visibleTotal;
        // With -1 the slider is left where it is, while another value moves it first. The document
        // count, slider position and kind of repaint follow, and true marks the tick that ends the
        // replay.
        std::vector<Tick> ticks;
    };
    // In "xxfrrftf" with rapid moves hidden, the count starts at 2 and goes to 3, then 6 past two
    // rapid moves, then 8 past the hidden tool: three steps for six records. The end takes a tick
    // of its own, which repaints without raising the count. Position 0 after a drag still shows
    // one element, so "xxxxxxffff" gives 7 there and 8 on the next step.
    const Case cases[] = {
        {"an empty drawing ends at the first tick", "", false, 0, 0, {{-1, 0, 0, '-', true}}},
        {"the second step repaints in full; the end shows all",
         "xxxxxxfff",
         false,
         6,
         3,
         {{-1, 7, 1, 'n'}, {-1, 8, 2, 'f'}, {-1, 9, 3, 'n'}, {-1, 9, 3, 'f', true}}},
        {"a step marker among the axis records keeps both axes visible",
         "xxxmxxxff",
         false,
         7,
         2,
         {{-1, 8, 1, 'n'}, {-1, 9, 2, 'f'}, {-1, 9, 2, 'f', true}}},
        {"hidden rapid moves are neither counted nor shown",
         "xxfrrftf",
         true,
         2,
         3,
         {{-1, 3, 1, 'n'}, {-1, 6, 2, 'f'}, {-1, 8, 3, 'n'}, {-1, 8, 3, 'f', true}}},
        {"shown rapid moves take their steps; deleted records do not",
         "xxfrdf",
         false,
         2,
         3,
         {{-1, 3, 1, 'n'}, {-1, 4, 2, 'f'}, {-1, 6, 3, 'n'}}},
        {"dragging to the start shows the first element after the axes",
         "xxxxxxffff",
         false,
         6,
         4,
         {{-1, 7, 1, 'n'}, {-1, 8, 2, 'f'}, {0, 7, 0, 'f'}, {-1, 8, 1, 'n'}}},
        {"a jump shows as many elements as the slider's position, as the steps do",
         "xxffff",
         false,
         2,
         4,
         {{2, 4, 2, 'f'}, {-1, 5, 3, 'f'}, {-1, 6, 4, 'n'}, {-1, 6, 4, 'f', true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture by hand, because the framework does so once per test and the
        // records of one case would otherwise remain for the next.
        TearDown();
        SetUp();
        Draw(c.kinds);
        const cam::testing::ListSnapshot before = TakeSnapshot(m_document);
        EXPECT_EQ(CountPlaybackElements(List(), State().document.layerDisplay, c.rapidMovesHidden),
                  c.visibleTotal);
        ViewerPlaybackDialogModel model(m_screen, Policy(c.rapidMovesHidden), FastSpeedRadio);
        model.OnInitDialog();
        EXPECT_EQ(model.SliderMaximum(), c.visibleTotal);
        EXPECT_EQ(m_screen.DocumentCount(), c.firstCount);
        cam::testing::ExpectTicks(model, m_screen, c.ticks);
        // Some cases stop before the final tick, so closing has to restore the full list from a
        // partly played path too.
        model.OnClose();
        ExpectWholeList(m_document, before);
        // The screen outlives the rebuilt fixture state, so its log of repaints must be emptied
        // between cases.
        m_screen.m_shown.clear();
    }
}

TEST_F(ViewerPlaybackTest, RepaintsInFullOnTheSecondStepAndEveryEleventh) {
    // Thirty elements allow thirty successful ticks, as the end is reported only by the tick after
    // the last element.
    Draw("xx" + std::string(30, 'f'));
    ViewerPlaybackDialogModel model(m_screen, Policy(false), FastSpeedRadio);
    model.OnInitDialog();
    std::vector<int> fullSteps;
    for (int step = 1; step <= 30; ++step) {
        ASSERT_TRUE(model.OnTimer(model.SliderPosition()));
        if (m_screen.m_shown.back().repaint == cam::ReplayRepaint::Full) {
            fullSteps.push_back(step);
        }
    }
    // Full repaints lie 11 steps apart starting from step 2: 2, 13, 24. The next would be 35,
    // beyond this path.
    EXPECT_EQ(fullSteps, (std::vector<int>{2, 13, 24}));
}

TEST(ViewerPlaybackSpeed, SpeedLimitChoosesTheStartAndTheRadiosTheInterval) {
    // The limit itself still counts as medium and only a larger count starts fast, so 100 and 101
    // pin both sides of the default.
    EXPECT_EQ(InitialSpeedRadio(100, DefaultSpeedLimit), MediumSpeedRadio);
    EXPECT_EQ(InitialSpeedRadio(101, DefaultSpeedLimit), FastSpeedRadio);
    EXPECT_EQ(InitialSpeedRadio(0, DefaultSpeedLimit), MediumSpeedRadio);
    EXPECT_EQ(InitialSpeedRadio(5, 4), FastSpeedRadio);
    EXPECT_EQ(SpeedInterval(FastSpeedRadio), 10);
    EXPECT_EQ(SpeedInterval(MediumSpeedRadio), 140);
    EXPECT_EQ(SpeedInterval(SlowSpeedRadio), 280);
}

// The viewer's windows as the command sees them: a dialog that changes the speed and runs the
// given number of ticks before the user stops it.
class FakePlaybackHost : public ViewerPlaybackHost {
public:
    explicit FakePlaybackHost(model::DrawingDocument& document) : m_screen(document) {}

    void SetCommandButtonsPressed(int, int, int commandId) override {
        m_calls.push_back("buttons " + std::to_string(commandId));
    }
    void SendPromptMessage(int message, long argument) override {
        m_calls.push_back("prompt " + std::to_string(message) + " " + std::to_string(argument));
    }
    void ShowWaitCursor() override { m_calls.push_back("wait"); }
    void RestoreCursor() override { m_calls.push_back("restore"); }
    // A null screen stands for having no open view, which the command must handle before it makes
    // any other call.
    cam::ReplayScreen* Screen() override { return m_hasView ? &m_screen : nullptr; }
    void RunPlaybackDialog(ViewerPlaybackDialogModel& model) override {
        m_calls.push_back("dialog " + std::to_string(model.Interval()));
        model.OnInitDialog();
        // The slider is still at 0 here, so this is an ordinary first step and not a drag. With
        // six axis records the count goes from 6 to 7, and the second tick below makes it 8.
        model.OnTimer(0);
        model.SetSpeedRadio(SlowSpeedRadio);
        m_calls.push_back("speed " + std::to_string(model.Interval()));
        model.OnTimer(model.SliderPosition());
        // Captured while the list is still shortened. The function returns without calling
        // OnClose, so the list has to be whole again by the time the command returns.
        m_countDuringPlayback = m_screen.DocumentCount();
    }
    int SpeedLimit() override { return m_speedLimit; }
    void RefreshAllViews() override { m_calls.push_back("refresh"); }
    void UpdateViews(int hint) override { m_calls.push_back("update " + std::to_string(hint)); }

    bool m_hasView = true;
    int m_speedLimit = DefaultSpeedLimit;
    int32_t m_countDuringPlayback = 0;
    std::vector<std::string> m_calls;
    DocumentReplayScreen m_screen;
};

TEST_F(ViewerPlaybackTest, TheCommandPlaysAtTheSpeedOfSpeedLimitAndPutsThePathBack) {
    Draw("xxxxxx" + std::string(6, 'f'));
    const cam::testing::ListSnapshot before = TakeSnapshot(m_document);
    FakePlaybackHost host(m_document);
    struct Case {
        int speedLimit;
        const char* interval;
    };
    // The drawing has 12 records, of which 6 are playable. A limit of 11 yields the fast interval
    // only if the axis records are counted as well, since 6 alone would stay below it.
    for (const Case& c : {Case{DefaultSpeedLimit, "dialog 140"}, Case{11, "dialog 10"}}) {
        host.m_calls.clear();
        host.m_speedLimit = c.speedLimit;
        EXPECT_EQ(ViewerPlaybackCommand(host), 0);
        // The exact order matters: the wait cursor is restored before the closing prompt, then the
        // button is released, and the views are refreshed last.
        const std::vector<std::string> expected = {
            "buttons 1612", "prompt 1024 1612", "prompt 1025 22038", "wait",      c.interval,
            "speed 280",    "restore",          "prompt 1025 22100", "buttons 0", "refresh"};
        EXPECT_EQ(host.m_calls, expected);
        EXPECT_EQ(host.m_countDuringPlayback, 8);
        ExpectWholeList(m_document, before);
    }

    host.m_calls.clear();
    host.m_hasView = false;
    ViewerPlaybackCommand(host);
    // Even the button and prompt calls are absent, so nothing is left pressed or needs undoing
    // when there is no view.
    EXPECT_TRUE(host.m_calls.empty());
}

// Marked points that the playback drew over are drawn once more by every view (hint 2040) after
// the dialog prompt, and the drawing holds none afterwards.
TEST_F(ViewerPlaybackTest, MarkedPointsAreTakenOffAfterThePlayback) {
    Draw("xxxxxx" + std::string(3, 'f'));
    FakePlaybackHost host(m_document);
    State().document.markedPoints.count = 2;
    // Draw has already saved once, but the marked count was changed afterwards and needs a second
    // save to reach the document.
    model::SaveStateToDocument(&m_document);
    ViewerPlaybackCommand(host);
    const auto prompt = std::find(host.m_calls.begin(), host.m_calls.end(), "prompt 1025 22100");
    ASSERT_NE(prompt, host.m_calls.end());
    // Guards the dereference below in case the prompt is the last logged call.
    ASSERT_NE(prompt + 1, host.m_calls.end());
    EXPECT_EQ(*(prompt + 1), "update 2040");
    // The command changed the document, so the in-memory state must be reloaded or the check would
    // read the old count of 2.
    model::LoadStateFromDocument(&m_document);
    EXPECT_EQ(State().document.markedPoints.count, 0);
    host.m_calls.clear();
    ViewerPlaybackCommand(host);
    // With no marked points left, a second playback must not send the hint again.
    EXPECT_EQ(std::count(host.m_calls.begin(), host.m_calls.end(), "update 2040"), 0);
}

} // namespace
} // namespace viewer
