/*
 * Lengthens and shortens runs of cutting elements picked with a window, and compares the resulting
 * tool path with the expected one. A run is a chain of cuts that join end to start. Each test
 * queues the answers for the dialog first and then clicks the two corners, because the second
 * click collects the elements and opens the dialog at once. The dialog callback records what it
 * was offered, takes the next answer, and cancels when none is left. A table of single lines and
 * arcs covers lengthening, and the last test calls the chain function on a bare path without any
 * document.
 */
#include "cam/extend_shorten_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/geometry_kernel.h"
#include "tests/cam/parameter_command_fixture.h"

namespace cam {
namespace {

using model::ElementRecord;
using test_support::ArcRecord;
using test_support::LineRecord;

PathEntry Connecting(double x1, double y1, double x2, double y2) {
    return {x1, y1, x2, y2, ConnectingLinePen};
}

PathEntry CutEntry(double x1, double y1, double x2, double y2) {
    // Pen 1 is the one that elements made with Cut carry in the path.
    return {x1, y1, x2, y2, 1};
}

void ExpectPathNear(const std::vector<PathEntry>& actual, const std::vector<PathEntry>& expected) {
    // A wrong size leaves only this helper, which keeps the loop from reading past the end, while
    // the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x1, expected[i].x1, 1e-9);
        EXPECT_NEAR(actual[i].y1, expected[i].y1, 1e-9);
        EXPECT_NEAR(actual[i].x2, expected[i].x2, 1e-9);
        EXPECT_NEAR(actual[i].y2, expected[i].y2, 1e-9);
        EXPECT_EQ(actual[i].pen, expected[i].pen);
    }
}

// What the user does in dialog 859: the end chosen and the amount typed; OK unless refused.
struct DialogAnswer {
    RunEnd end = RunEnd::Start;
    std::string amount;
};

class ExtendShortenTest : public ParameterCommandFixture {
protected:
    void SetUp() override {
        ParameterCommandFixture::SetUp();
        BindExtendShortenCommand(m_tables,
                                 {m_windows, m_pick, [this](CExtendShortenDialog& dialog) {
                                      // The values are copied before the answer is applied, so
                                      // they show what the dialog opened with.
                                      offered.push_back(dialog.Values());
                                      waitDepthsAtDialogs.push_back(m_views.m_waitDepth);
                                      // With no answer queued the dialog counts as cancelled,
                                      // which is how tests ask for a cancel.
                                      if (answers.empty()) {
                                          return false;
                                      }
                                      const DialogAnswer answer = answers.front();
                                      // The answer is used up even if its text is refused, so the
                                      // next dialog does not see it again.
                                      answers.pop_front();
                                      dialog.ChooseEnd(answer.end);
                                      // A text that is refused gives false, the same result as a
                                      // cancel.
                                      return dialog.Accept(answer.amount);
                                  }});
    }

    // One window from corner to corner with the command running; the step after it.
    int Window(double x1, double y1, double x2, double y2) {
        // A finished window leaves the command running at step 1, so it is started just once and
        // later windows go on within the same run. That is what lets values be remembered from one
        // dialog to the next.
        if (Running().commandId != ExtendShortenCommandId) {
            Start(ExtendShortenCommandId);
        }
        Click(x1, y1);
        return Click(x2, y2);
    }

    // The window over the elements drawn, answered with the end and amount.
    void Change(double x1, double y1, double x2, double y2, RunEnd end, const std::string& amount) {
        // The answer has to be queued before the clicks, since the dialog opens inside the second
        // one.
        answers.push_back({end, amount});
        Window(x1, y1, x2, y2);
    }

    std::optional<ElementRecord> OnlyArc() const {
        for (const ElementRecord& r : Live()) {
            if (r.type == model::ElementType::Arc) {
                return r;
            }
        }
        return std::nullopt;
    }

    std::deque<DialogAnswer> answers;
    std::vector<ExtendShortenInput> offered;
    std::vector<int> waitDepthsAtDialogs;
};

TEST_F(ExtendShortenTest, StepsPromptsAndWindows) {
    Draw({Cut(100, 50, 110, 50)});
    EXPECT_EQ(Start(ExtendShortenCommandId), 1);
    EXPECT_EQ(m_windows.panes, (test_support::PromptPanes{1067, 4209, 22006}));
    EXPECT_EQ(m_windows.selectionModes.back(), (std::array<int16_t, 7>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(Click(95, 45), 2);
    EXPECT_EQ(m_windows.panes.prompt, 22007);
    EXPECT_EQ(Click(95, 60), 2); // no width: waits for another corner
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(m_windows.panes.prompt, 22006);
    // The command is already running, so the helper only clicks. No answer is queued, and the
    // dialog is cancelled.
    EXPECT_EQ(Window(95, 45, 115, 55), 1);
    EXPECT_EQ(offered.size(), 1u); // cancelled
    EXPECT_EQ(m_windows.panes.prompt, 22006);
    // A cancelled dialog must not leave the collected elements marked as selected.
    EXPECT_EQ(State().selectionMarks.count, 0);
    ExpectPathNear(Path(), {CutEntry(100, 50, 110, 50)});
    End();
}

// The wait cursor is up from the collection of a window to the redraw after the change, and down
// again once the window is done, whatever came of it; the dialog waits for the user without it.
TEST_F(ExtendShortenTest, TheWindowIsCollectedAndChangedUnderTheWaitCursor) {
    Draw({Cut(100, 50, 110, 50)});
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        std::optional<DialogAnswer> answer;
        size_t dialogs;
    };
    // The cases share one drawing, and only the last one changes it. That is why the path is
    // checked once, after the loop.
    const Case cases[] = {
        {"no cutting element in the window", 200, 150, 210, 160, std::nullopt, 0},
        {"the dialog cancelled", 95, 45, 115, 55, std::nullopt, 1},
        {"the run lengthened", 95, 45, 115, 55, DialogAnswer{RunEnd::End, "2"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer) {
            answers.push_back(*c.answer);
        }
        // Calls of the window before are dropped so that the last entry belongs to this one.
        m_views.m_calls.clear();
        waitDepthsAtDialogs.clear();
        Window(c.x1, c.y1, c.x2, c.y2);
        // This checks two things at once: how many dialogs opened, and that each saw a wait depth
        // of 0.
        EXPECT_EQ(waitDepthsAtDialogs, std::vector<int>(c.dialogs, 0));
        EXPECT_GT(m_views.Count("wait"), 0);
        ASSERT_FALSE(m_views.m_calls.empty());
        EXPECT_EQ(m_views.m_calls.back().what, "restore");
        EXPECT_TRUE(m_views.WaitCursorDown());
    }
    ExpectPathNear(Path(), {CutEntry(100, 50, 112, 50)});
}

TEST_F(ExtendShortenTest, TheDialogOffersTheValuesLastAccepted) {
    Draw({Cut(100, 50, 110, 50)});
    // Both ends share the 4, so each moves by 2 and the cut from 100 to 110 becomes 98 to 112.
    Change(95, 45, 115, 55, RunEnd::Both, "4");
    // The end chosen here differs from the one remembered, so the third offer also shows that a
    // refused dialog does not store its end.
    answers.push_back({RunEnd::End, "not a number"});
    Window(90, 45, 120, 55);
    Window(90, 45, 120, 55);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].end, RunEnd::Start);
    EXPECT_EQ(offered[0].amount, 0);
    EXPECT_EQ(offered[1].end, RunEnd::Both);
    EXPECT_EQ(offered[1].amount, 4);
    // A refused text changes nothing and is not remembered.
    EXPECT_EQ(offered[2].end, RunEnd::Both);
    EXPECT_EQ(offered[2].amount, 4);
    ExpectPathNear(Path(), {CutEntry(98, 50, 112, 50)});
}

TEST_F(ExtendShortenTest, ShortensAcrossSeveralElementsOfARunAndUndoBringsThemBack) {
    Draw({Cut(100, 50, 110, 50), Cut(110, 50, 120, 50), Cut(120, 50, 130, 50)});
    const std::vector<PathEntry> before = Path();
    // From the start, 25 takes the first two cuts of 10 entirely and 5 from the third, which then
    // begins at 125.
    Change(95, 45, 135, 55, RunEnd::Start, "-25");
    ExpectPathNear(Path(), {CutEntry(125, 50, 130, 50)});
    EXPECT_EQ(Path()[0].pen, 1);
    model::CommitStep(List());
    // Undo has to return the two removed cuts and the old start of the third together.
    Undo();
    EXPECT_EQ(Path(), before);
}

TEST_F(ExtendShortenTest, BothEndsShareTheAmount) {
    Draw({Cut(100, 50, 110, 50)});
    Change(95, 45, 115, 55, RunEnd::Both, "4");
    ExpectPathNear(Path(), {CutEntry(98, 50, 112, 50)});
    // The start walk takes 8 of the 14, the end walk uses up the 6 that are left.
    Change(95, 45, 115, 55, RunEnd::Both, "-16");
    EXPECT_TRUE(Path().empty());
}

TEST_F(ExtendShortenTest, ARunShortenedAwayLeavesOneMoveBetweenItsNeighbours) {
    Draw({Cut(100, 50, 110, 50), Cut(120, 50, 130, 50), Cut(140, 50, 150, 50)});
    Change(115, 45, 135, 55, RunEnd::End, "-10");
    ExpectPathNear(Path(), {CutEntry(100, 50, 110, 50), Connecting(110, 50, 130, 50),
                            Connecting(130, 50, 140, 50), CutEntry(140, 50, 150, 50)});
}

TEST_F(ExtendShortenTest, EachRunOfTheWindowChangesByTheWholeAmount) {
    Draw({Cut(100, 50, 110, 50), Cut(110, 50, 120, 50), Cut(140, 50, 150, 50)});
    // The first two cuts meet at 110 and count as one run, so only its outer end moves, from 120
    // to 122. The cut at 140 is a run of its own and gets the full 2 as well. The move between
    // them starts at 122 instead.
    Change(95, 45, 155, 55, RunEnd::End, "2");
    ExpectPathNear(Path(), {CutEntry(100, 50, 110, 50), CutEntry(110, 50, 122, 50),
                            Connecting(122, 50, 140, 50), CutEntry(140, 50, 152, 50)});
}

TEST_F(ExtendShortenTest, ConnectingLinesAndOtherLayersAreNeitherCollectedNorChanged) {
    Draw({Cut(100, 50, 110, 50), Cut(150, 50, 160, 50)}); // a connecting line between them
    // This line has the same pen as the cuts, so its layer alone keeps it out.
    Append(LineRecord(120, 80, 130, 80, {.pen = 1, .layer = 3}));
    // Only the connecting line and the other layer: no dialog.
    Window(115, 45, 135, 85);
    EXPECT_TRUE(offered.empty());
    // The window ends at 135, short of the cut at 150, so only the first cut grows. The connecting
    // line is inside the window but merely follows the new end from 110 to 113.
    Change(95, 45, 135, 85, RunEnd::End, "3");
    ExpectPathNear(Path(), {CutEntry(100, 50, 113, 50), Connecting(113, 50, 150, 50),
                            CutEntry(150, 50, 160, 50)});
    // The flag makes sure the line was found, as the checks in the loop would pass unseen if it
    // had vanished.
    bool otherLayer = false;
    for (const ElementRecord& r : Live()) {
        if (r.layer == 3) {
            otherLayer = true;
            EXPECT_EQ(r.line.x1, 120);
            EXPECT_EQ(r.line.x2, 130);
        }
    }
    EXPECT_TRUE(otherLayer);
}

// ---- Lengthening single elements -----------------------------------------------------------

struct LengthenRow {
    std::string name;
    ElementRecord element;
    RunEnd end;
    std::string amount;
    ElementRecord expected; // geometry only
};

// GoogleTest finds this overload through the namespace and prints the row's name in failure
// messages instead of its raw bytes.
void PrintTo(const LengthenRow& row, std::ostream* out) {
    *out << row.name;
}

// An arc of radius 10 turns 10 degrees for this length.
const double TenDegrees = 10 * 2 * std::numbers::pi * 10 / 360;

std::vector<LengthenRow> LengthenRows() {
    const ElementRecord line = Cut(100, 50, 110, 50);
    const ElementRecord arc = ArcRecord(150, 150, 10, 10, 0, 90);
    const ElementRecord clockwise = ArcRecord(150, 150, 10, 10, 90, -90);
    const ElementRecord circle = ArcRecord(150, 150, 10, 10, 0, 360);
    // The text keeps six decimals, 1.745329, which puts the angle off by little more than a
    // millionth of a degree. The arc checks allow for 1e-4.
    const std::string tenDegrees = std::to_string(TenDegrees);
    // Lengthening at the start moves the start against the direction of turn and keeps the other
    // end: 0 with sweep 90 becomes -10 with sweep 100, and 90 with sweep -90 becomes 100 with
    // sweep -100. Both ends split the amount, 5 degrees or 2.5 units each. A circle already has
    // its 360 degrees and cannot gain more.
    return {
        {"LineAtItsStart", line, RunEnd::Start, "5", Cut(95, 50, 110, 50)},
        {"LineAtItsEnd", line, RunEnd::End, "5", Cut(100, 50, 115, 50)},
        {"LineAtBothEnds", line, RunEnd::Both, "5", Cut(97.5, 50, 112.5, 50)},
        {"ArcAtItsStart", arc, RunEnd::Start, tenDegrees, ArcRecord(150, 150, 10, 10, -10, 100)},
        {"ArcAtItsEnd", arc, RunEnd::End, tenDegrees, ArcRecord(150, 150, 10, 10, 0, 100)},
        {"ArcAtBothEnds", arc, RunEnd::Both, tenDegrees, ArcRecord(150, 150, 10, 10, -5, 100)},
        {"ClockwiseArcAtItsStart", clockwise, RunEnd::Start, tenDegrees,
         ArcRecord(150, 150, 10, 10, 100, -100)},
        {"FullCircleKeepsOneTurn", circle, RunEnd::End, tenDegrees,
         ArcRecord(150, 150, 10, 10, 0, 360)},
    };
}

class LengthenTest : public ExtendShortenTest, public ::testing::WithParamInterface<LengthenRow> {};

TEST_P(LengthenTest, ChangesTheChosenEnds) {
    const LengthenRow& row = GetParam();
    Draw({row.element});
    // One window is large enough for every row, both the line at y 50 and the arcs of radius 10
    // around (150, 150).
    Change(80, 30, 170, 170, row.end, row.amount);
    const std::vector<ElementRecord> live = Live();
    ASSERT_EQ(live.size(), 1u);
    const ElementRecord& r = live[0];
    if (r.type == model::ElementType::Line) {
        EXPECT_NEAR(r.line.x1, row.expected.line.x1, 1e-6);
        EXPECT_NEAR(r.line.x2, row.expected.line.x2, 1e-6);
        EXPECT_EQ(r.line.y1, 50);
        EXPECT_EQ(r.line.y2, 50);
    } else {
        // Starts are normalized because -10 and 350 are the same direction. The sweep is compared
        // as it is, since its sign gives the direction of turn and a full 360 must not pass for 0.
        EXPECT_NEAR(model::NormalizeDegrees(r.arc.start),
                    model::NormalizeDegrees(row.expected.arc.start), 1e-4);
        EXPECT_NEAR(r.arc.sweep, row.expected.arc.sweep, 1e-4);
    }
}

// The names become part of the test names, so they have to be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, LengthenTest, ::testing::ValuesIn(LengthenRows()),
                         [](const auto& info) { return info.param.name; });

TEST(ExtendShortenChain, ChangesARunOnlyOnceAndNotAtAll) {
    CToolPath path;
    path.Add(Cut(0, 0, 10, 0), 0, 0, 1);
    path.Add(Cut(10, 0, 20, 0), 0, 1, 1);
    ExtendShortenChain(path, 0, 1, RunEnd::End, 0);
    // An amount of 0 must leave the element's state untouched, so that nothing is taken for
    // changed.
    EXPECT_EQ(path.GetElementAt(1)->state, ActionUnchanged);
    ExtendShortenChain(path, 0, 1, RunEnd::End, 5);
    EXPECT_EQ(path.GetElementAt(1)->line.x2, 25);
    ExtendShortenChain(path, 0, 1, RunEnd::End, 5);
    // The first call moved the end from 20 to 25. The element now counts as changed, and the
    // repeated call does not take it to 30.
    EXPECT_EQ(path.GetElementAt(1)->line.x2, 25);
}

} // namespace
} // namespace cam
