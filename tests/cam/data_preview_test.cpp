/*
 * Replays a small drawing tick by tick and checks what the document holds on the way and
 * afterwards. A string of letters becomes records in the global drawing state, which is then saved
 * into the document that the replay screen works on. Two tests drive the dialog model directly
 * with timer calls, and the other two run the whole command against a host that logs its calls.
 * Wherever a snapshot of the list is taken, it is taken before the replay begins, because the
 * replay shortens the document's list and must give back all of it.
 */
#include "cam/data_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cam/cam_texts.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/command_tables.h"
#include "tests/cam/replay_test_support.h"
#include "tests/engine/model/drawing_test_support.h"

namespace cam {
namespace {

using testing::DocumentReplayScreen;
using testing::ExpectWholeList;
using testing::TakeSnapshot;
using testing::Tick;

constexpr uint8_t HiddenPen = 3;

// One record of a drawing by letter: L a shown line, h a line of a hidden pen, y a line on a
// layer that is not editable (the sub layer of a new drawing), d a deleted line, a an auxiliary
// line, m a step marker.
model::ElementRecord RecordOf(char kind) {
    // All kinds share one geometry, so only pen, layer and type can decide whether a record takes
    // a tick.
    model::ElementRecord record = test_support::LineRecord(0, 0, 10, 10);
    switch (kind) {
    case 'h':
        record.pen = HiddenPen;
        break;
    case 'y':
        record.layer = model::SubLayer;
        break;
    case 'a':
        record.type = model::ElementType::Auxiliary;
        break;
    case 'm':
        record.type = model::ElementType::Auxiliary;
        // Pen 0 is the only thing that sets a step marker apart from the auxiliary line of letter
        // a.
        record.pen = 0;
        break;
    // L and d both come through here as plain lines, since nothing in this function marks a record
    // as deleted.
    default:
        break;
    }
    return record;
}

class DataPreviewTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        // Pens count from 1 and the flags from 0, so pen 3 is switched off at index 2. Only the
        // shown bit is cleared and the pen's other flags stay. This comes after the base set-up so
        // that it acts on the state the base leaves.
        State().document.layerDisplay.penFlags[HiddenPen - 1] &= ~model::PenShown;
    }

    // The drawing of kinds, saved into the document.
    void Draw(const std::string& kinds) {
        testing::AppendRecords(kinds, RecordOf);
        // The screen and the snapshots look at the document, not at the global state, so records
        // that were appended but not saved would be missing from the replay.
        model::SaveStateToDocument(&m_document);
    }

    // As a fixture member it outlives the TearDown and SetUp calls made inside a test's loop, so
    // whatever it has recorded carries over until it is cleared by hand.
    DocumentReplayScreen m_screen{m_document};
};

TEST_F(DataPreviewTest, ReplaysShownElementsOneATickAndJumpsToTheSlider) {
    struct Case {
        const char* name;
        std::string kinds;
        int32_t shownTotal;
        // In each row the first number is -1, or the slider value after a drag. Then come the
        // records in the document and the elements shown, the kind of redraw, and whether the
        // replay ends there.
        std::vector<Tick> ticks;
    };
    // For "hLdLy" the first tick passes h and shows L, giving 2 records and 1 element. The second
    // passes d and shows L, giving 4 and 2. The end brings in the trailing y, giving 5 records
    // with still 2 elements. In "LhLL" a jump to 2 needs 3 records, because h lies between the two
    // lines.
    const Case cases[] = {
        {"an empty drawing ends at the first tick", "", 0, {{-1, 0, 0, '-', true}}},
        {"every element a tick, then the end",
         "LLL",
         3,
         {{-1, 1, 1, 'n'}, {-1, 2, 2, 'n'}, {-1, 3, 3, 'n'}, {-1, 3, 3, 'f', true}}},
        {"hidden, deleted and uneditable records take no tick",
         "hLdLy",
         2,
         {{-1, 2, 1, 'n'}, {-1, 4, 2, 'n'}, {-1, 5, 2, 'f', true}}},
        {"auxiliary records and step markers take no tick",
         "aLmL",
         2,
         {{-1, 2, 1, 'n'}, {-1, 4, 2, 'n'}, {-1, 4, 2, 'f', true}}},
        {"dragging to 0 redraws nothing shown and goes on from there",
         "LLLL",
         4,
         {{-1, 1, 1, 'n'}, {-1, 2, 2, 'n'}, {0, 0, 0, 'f'}, {-1, 1, 1, 'n'}}},
        {"a jump shows as many elements as the slider says",
         "LhLL",
         3,
         {{2, 3, 2, 'f'}, {-1, 4, 3, 'n'}, {-1, 4, 3, 'f', true}}},
        {"a jump past the end is held at the end", "LL", 2, {{9, 2, 2, 'f'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once and will run TearDown at the end, so tearing
        // down first keeps the pairs balanced while each case gets a new drawing.
        TearDown();
        SetUp();
        Draw(c.kinds);
        const testing::ListSnapshot before = TakeSnapshot(m_document);
        EXPECT_EQ(CountShownElements(List(), State().document.layerDisplay), c.shownTotal);
        DataPreviewDialogModel model(m_screen, State().document.layerDisplay, SlowSpeedInterval);
        model.OnInitDialog();
        EXPECT_EQ(model.SliderMaximum(), c.shownTotal);
        // Opening the dialog empties the document's list, although the slider already knows its
        // maximum. The first element appears only with the first tick.
        EXPECT_EQ(m_screen.DocumentCount(), 0);
        EXPECT_TRUE(ReplayRunning());
        testing::ExpectTicks(model, m_screen, c.ticks);
        model.OnClose();
        // Several cases stop before the end, one of them after a drag back to 0, and closing must
        // still restore the full list.
        ExpectWholeList(m_document, before);
        m_screen.m_shown.clear();
    }
}

TEST_F(DataPreviewTest, TheWholeHeadComesBackOnEveryWayOut) {
    enum class Way { End, Stop, DialogGone };
    for (Way way : {Way::End, Way::Stop, Way::DialogGone}) {
        SCOPED_TRACE(static_cast<int>(way));
        TearDown();
        SetUp();
        Draw("LhLdLaL");
        const testing::ListSnapshot before = TakeSnapshot(m_document);
        {
            // The model lives in an inner scope so that for DialogGone, where neither branch below
            // runs, its destruction alone has to bring the list back.
            DataPreviewDialogModel model(m_screen, State().document.layerDisplay,
                                         NormalSpeedInterval);
            model.OnInitDialog();
            model.OnTimer(0);
            model.OnTimer(1);
            // Two ticks have put the slider at 2, so passing 3 acts as a drag. It stops at the
            // third shown line, the fifth of the seven letters, which leaves the list still cut
            // short.
            model.OnTimer(3);
            EXPECT_LT(m_screen.DocumentCount(), before.head.recordCount);
            if (way == Way::End) {
                // Handing the model its own position means no drag, so each call moves on by
                // itself until it returns false at the end.
                while (model.OnTimer(model.SliderPosition())) {
                }
            } else if (way == Way::Stop) {
                model.OnClose();
            }
        }
        ExpectWholeList(m_document, before);
    }
}

// The windows as the command sees them: the answer to the speed question, and a dialog that
// runs the given number of ticks (all when negative) before the user stops it.
class FakePreviewHost : public DataPreviewHost {
public:
    explicit FakePreviewHost(model::DrawingDocument& document) : m_screen(document) {}

    void SetCommandButtonsPressed(int, int, int commandId) override {
        m_calls.push_back("buttons " + std::to_string(commandId));
    }
    void SendPromptMessage(int message, long argument) override {
        m_calls.push_back("prompt " + std::to_string(message) + " " + std::to_string(argument));
    }
    int AskTwoWayChoice(int captionId, int firstId, int secondId) override {
        m_calls.push_back("ask " + std::to_string(captionId) + " " + std::to_string(firstId) + " " +
                          std::to_string(secondId));
        return m_speed;
    }
    void ShowWaitCursor() override { m_calls.push_back("wait"); }
    void RestoreCursor() override { m_calls.push_back("restore"); }
    ReplayScreen& Screen() override { return m_screen; }
    void RunPreviewDialog(DataPreviewDialogModel& model) override {
        m_calls.push_back("dialog " + std::to_string(model.Interval()));
        // The arrow setting is read from the global state while the dialog is up, because the
        // command changes it just for the replay and the test later finds the document's own value
        // still 0.
        m_arrowsDuringReplay = model::GlobalDrawingState().document.endArrowDisplay;
        model.OnInitDialog();
        m_runningDuringReplay = ReplayRunning();
        // OnClose is not called after the loop, so a replay stopped by m_ticks has to be undone
        // without it.
        for (int tick = 0; m_ticks < 0 || tick < m_ticks; ++tick) {
            if (!model.OnTimer(model.SliderPosition())) {
                break;
            }
        }
    }
    void ShowMessage(int textId, int captionId) override {
        m_calls.push_back("message " + std::string(CamText(textId)) + " " +
                          std::string(CamText(captionId)));
    }
    void RedrawAuxiliaryPoints() override { m_calls.push_back("marks"); }
    void RedrawAllElements() override { m_calls.push_back("redraw"); }
    void RefreshAllViews() override { m_calls.push_back("refresh"); }

    // The answer to the speed question: 1 leads to an interval of 140, 2 to 280, and 0 stands for
    // Cancel.
    int m_speed = 1;
    int m_ticks = -1;
    int32_t m_arrowsDuringReplay = 0;
    bool m_runningDuringReplay = false;
    std::vector<std::string> m_calls;
    DocumentReplayScreen m_screen;
};

TEST_F(DataPreviewTest, TheCommandAsksTheSpeedReplaysAndPutsTheDrawingBack) {
    Draw("LLhL");
    const testing::ListSnapshot before = TakeSnapshot(m_document);
    input::CommandTables tables;
    FakePreviewHost host(m_document);
    BindDataPreviewCommand(tables, host);
    const input::CommandEntry* entry =
        tables.Find(input::CommandTableKind::Transparent, DataPreviewCommandId);
    ASSERT_NE(entry, nullptr);

    host.m_speed = 2;
    // The drawing has three shown lines, so two ticks stop the replay before its end.
    host.m_ticks = 2;
    EXPECT_EQ(entry->routine(), 0);
    // The order matters as much as the content: the wait cursor encloses the dialog, the end
    // message comes after the cursor is restored, and the buttons and prompts are reset last.
    const std::vector<std::string> expected = {
        "buttons 1032",
        "prompt 1024 1032",
        "prompt 1025 22100",
        "ask 26518 20154 20155",
        "wait",
        "prompt 1025 22038",
        "dialog 280",
        "restore",
        "prompt 1025 22100",
        "message データのプレビューが終了しました。 データプレビュー",
        "redraw",
        "buttons 0",
        "prompt 1024 0",
        "prompt 1025 0",
    };
    EXPECT_EQ(host.m_calls, expected);
    EXPECT_EQ(host.m_arrowsDuringReplay, 1);
    EXPECT_TRUE(host.m_runningDuringReplay);
    EXPECT_EQ(m_document.Context().block.state.endArrowDisplay, 0);
    ExpectWholeList(m_document, before);

    // Cancel at the speed question replays nothing.
    host.m_calls.clear();
    host.m_speed = 0;
    entry->routine();
    // Cancel shows no dialog, wait cursor or message, yet the prompts are still reset, and the
    // views are refreshed in place of the redraw.
    EXPECT_EQ(host.m_calls,
              (std::vector<std::string>{"buttons 1032", "prompt 1024 1032", "prompt 1025 22100",
                                        "ask 26518 20154 20155", "buttons 0", "prompt 1024 0",
                                        "prompt 1025 0", "refresh"}));
    ExpectWholeList(m_document, before);
}

TEST_F(DataPreviewTest, MarkedPointsAreDrawnAgainAfterThePreview) {
    Draw("L");
    State().document.markedPoints.count = 1;
    // The marked point is set after Draw has saved, so the state must be saved again for the
    // document to have it.
    model::SaveStateToDocument(&m_document);
    FakePreviewHost host(m_document);
    host.m_speed = 1;
    OnDataPreview(host);
    EXPECT_NE(std::find(host.m_calls.begin(), host.m_calls.end(), "dialog 140"),
              host.m_calls.end());
    EXPECT_NE(std::find(host.m_calls.begin(), host.m_calls.end(), "marks"), host.m_calls.end());
}

} // namespace
} // namespace cam
