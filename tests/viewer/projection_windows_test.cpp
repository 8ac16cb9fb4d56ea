// The projection commands over a headless frame: a menu of check marks, the projection buttons
// and child windows that take their projection at their first activation and refuse to close
// while they show the last open projection.

#include "viewer/projection_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "viewer/path_renderer.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {
namespace {

// Runs the projection commands against an in-memory frame and checks which windows, menu marks and
// pressed buttons result. The code under test calls back into the frame: a window appears through
// OpenNewWindow, which has its projection chosen at activation, and goes through CloseView, which
// first asks whether it may close and afterwards reports the closed projection. The pending
// projection and the viewer state live outside the frame, so the fixture resets them between
// tests. The last tests check the projection table, the title cut and the tile layout as plain
// functions.
class NoViewHost : public ViewerViewHost {
public:
    ViewerDrawingView* ActiveView() override { return nullptr; }
    void ConfirmTemporaryScale(model::DrawingHeader&) override {}
    void RepaintActiveView() override {}
};

// Menu marks and button states share one map keyed by id, and the open windows stay in opening
// order, which the expected command lists of the tests rely on.
class FakeFrame : public ProjectionFrame {
public:
    struct View {
        int id = 0;
        ProjectionViewState state;
    };

    // Enters each menu command and its button as unchecked; 1601 pairs with button 1701. A key's
    // presence is what HasMenuItem reports, so erasing a key takes the item out of the menu.
    FakeFrame() {
        for (int command = FirstProjectionCommand; command <= LastProjectionCommand; ++command) {
            m_checks[command] = false;
            m_checks[command + ProjectionButtonOffset] = false;
        }
    }

    bool HasMenuItem(int command) override { return m_checks.count(command) != 0; }
    // at() throws for an id that is not in the map, so a caller that skips the HasMenuItem check
    // fails its test instead of quietly adding an item.
    bool IsMenuItemChecked(int command) override { return m_checks.at(command); }
    void SetMenuItemChecked(int command, bool checked) override { m_checks.at(command) = checked; }
    void SetButtonPressed(int button, bool pressed) override { m_checks.at(button) = pressed; }
    bool OpenNewWindow() override {
        View view{m_nextId++, {}};
        std::string title = m_title;
        // The view joins m_views only after its activation, so a listing made during the call does
        // not contain it yet. The title goes in as a copy and comes back cut: "PREVIEW.DAT"
        // becomes "PREVIEW".
        ActivateProjectionView(view.state, title, m_host);
        m_title = title;
        m_views.push_back(view);
        return true;
    }
    std::vector<ProjectionViewRef> ActiveDocumentViews() override {
        std::vector<ProjectionViewRef> refs;
        for (const View& view : m_views) {
            refs.push_back({view.id, view.state.command});
        }
        return refs;
    }
    // The id must belong to an open window. A refusal is counted and changes nothing else.
    void CloseView(int id) override {
        if (!ProjectionFrameMayClose(*this)) {
            ++m_refusals;
            return;
        }
        const auto view = std::find_if(m_views.begin(), m_views.end(),
                                       [id](const View& v) { return v.id == id; });
        // Copied before the erase, which invalidates the iterator. The report comes after the
        // erase, so that a listing made then holds just the windows that remain.
        const int command = view->state.command;
        m_views.erase(view);
        ProjectionViewDestroyed(*this, command);
    }
    // The newest window counts as the active child, so at least one must be open.
    void MaximiseActiveChild() override { m_maximised = m_views.back().state.command; }
    void TileVertically() override { ++m_tilings; }
    bool Pcb() override { return m_pcb; }

    // A document opened with its first window, as the start-up leaves it.
    void OpenDocument() {
        // Pending number 0 lies outside the table and stands for 1601, so the mark set on the next
        // line agrees with the window that opens.
        PendingProjection() = 0;
        SetMenuItemChecked(FirstProjectionCommand, true);
        OpenNewWindow();
        ViewerUpdateProjectionButtons(*this);
    }
    std::vector<int> Commands() const {
        std::vector<int> commands;
        for (const View& view : m_views) {
            commands.push_back(view.state.command);
        }
        return commands;
    }
    // Pass 1601 for the menu marks or 1701 for the buttons. The result is sorted by id, unlike
    // Commands(), which gives the opening order; an erased id is passed over.
    std::set<int> Checked(int first) const {
        std::set<int> checked;
        for (int id = first; id < first + ProjectionCount; ++id) {
            if (m_checks.count(id) != 0 && m_checks.at(id)) {
                checked.insert(id);
            }
        }
        return checked;
    }

    NoViewHost m_host;
    std::map<int, bool> m_checks;
    std::vector<View> m_views;
    std::string m_title = "PREVIEW.DAT";
    int m_nextId = 1;
    int m_refusals = 0;
    int m_maximised = 0;
    int m_tilings = 0;
    bool m_pcb = false;
};

class ProjectionWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { m_frame.OpenDocument(); }
    void TearDown() override {
        PendingProjection() = 0;
        ViewerState() = ViewerDrawState{};
    }

    FakeFrame m_frame;
};

TEST_F(ProjectionWindowsTest, TheFirstWindowShowsTheRightFrontViewUnderTheCutTitle) {
    ASSERT_EQ(m_frame.m_views.size(), 1u);
    EXPECT_EQ(m_frame.m_views[0].state.caption, "X-Y-Z(右手前)");
    EXPECT_EQ(m_frame.m_views[0].state.command, 1601);
    EXPECT_EQ(m_frame.m_title, "PREVIEW");
    EXPECT_EQ(m_frame.Checked(1701), std::set<int>{1701});
}

TEST_F(ProjectionWindowsTest, TheOnlyProjectionStaysOpen) {
    RunProjectionCommand(m_frame, 1601);
    RunProjectionButton(m_frame, 1701);
    m_frame.CloseView(m_frame.m_views[0].id);
    EXPECT_EQ(m_frame.Commands(), std::vector<int>{1601});
    EXPECT_EQ(m_frame.Checked(1601), std::set<int>{1601});
    EXPECT_EQ(m_frame.Checked(1701), std::set<int>{1701});
    // Of the three attempts just the direct CloseView is counted, so the menu command and the
    // button must hold back before they ask the frame to close anything.
    EXPECT_EQ(m_frame.m_refusals, 1);
}

TEST_F(ProjectionWindowsTest, APlanViewOpensAndClosesWithItsButtonFollowing) {
    RunProjectionCommand(m_frame, 1605);
    ASSERT_EQ(m_frame.Commands(), (std::vector<int>{1601, 1605}));
    EXPECT_EQ(m_frame.m_views[1].state.caption, "X-Y");
    EXPECT_EQ(ViewerState().direction, MakeViewDirection(0, 0, 1, 0, 0, 0));
    EXPECT_EQ(m_frame.Checked(1601), (std::set<int>{1601, 1605}));
    // After the menu command opens a window the test updates the buttons itself; the closing below
    // and RunProjectionButton are expected to leave them right without this call.
    ViewerUpdateProjectionButtons(m_frame);
    EXPECT_EQ(m_frame.Checked(1701), (std::set<int>{1701, 1705}));

    RunProjectionCommand(m_frame, 1605);
    EXPECT_EQ(m_frame.Commands(), std::vector<int>{1601});
    EXPECT_EQ(m_frame.Checked(1601), std::set<int>{1601});
    EXPECT_EQ(m_frame.Checked(1701), std::set<int>{1701});

    // The key of the button (Ctrl+5) toggles the same projection.
    RunProjectionButton(m_frame, 1705);
    EXPECT_EQ(m_frame.Checked(1701), (std::set<int>{1701, 1705}));
    RunProjectionButton(m_frame, 1705);
    EXPECT_EQ(m_frame.Commands(), std::vector<int>{1601});
    EXPECT_EQ(m_frame.Checked(1701), std::set<int>{1701});
}

TEST_F(ProjectionWindowsTest, EveryProjectionClosesItsOwnWindows) {
    for (const Projection& projection : ProjectionTable()) {
        // Already open from the set-up, and it stays open throughout so that the projection under
        // test is never the last one and may close.
        if (projection.command == 1601) {
            continue;
        }
        SCOPED_TRACE(projection.command);
        ViewerSetProjectionWindow(m_frame, projection.command, true);
        ASSERT_EQ(m_frame.Commands(), (std::vector<int>{1601, projection.command}));
        EXPECT_EQ(m_frame.m_views.back().state.caption, projection.caption);
        ViewerSetProjectionWindow(m_frame, projection.command, true);
        EXPECT_EQ(m_frame.m_views.size(), 2u) << "an open projection opens no second window";
        ViewerSetProjectionWindow(m_frame, projection.command, false);
        EXPECT_EQ(m_frame.Commands(), std::vector<int>{1601});
        EXPECT_EQ(m_frame.Checked(1601), std::set<int>{1601});
    }
    // This caption has full-width brackets, while "X-Y-Z(右手前)" has ASCII ones; the comparison is
    // exact, so neither form can replace the other.
    EXPECT_EQ(FindProjection(1608)->caption, "Y-Z（左）");
}

TEST_F(ProjectionWindowsTest, FourViewsAreTheFrontTheRightFrontThePlanAndTheLeftFront) {
    ArrangeFourProjections(m_frame);
    // The list is in opening order. 1601 was open from the start yet stands second, so it was
    // closed and opened again after 1609.
    EXPECT_EQ(m_frame.Commands(), (std::vector<int>{1609, 1601, 1605, 1604}));
    EXPECT_EQ(m_frame.Checked(1601), (std::set<int>{1601, 1604, 1605, 1609}));
    EXPECT_EQ(m_frame.m_tilings, 1);
    EXPECT_EQ(m_frame.m_maximised, 0);
    EXPECT_EQ(m_frame.m_views[0].state.caption, "X-Z");
}

TEST_F(ProjectionWindowsTest, FourViewsKeepAnOpenRightSideViewInPlaceOfTheFront) {
    RunProjectionCommand(m_frame, 1607);
    RunProjectionCommand(m_frame, 1606);
    ArrangeFourProjections(m_frame);
    // Before the call 1601, 1607 and 1606 are open. 1607 takes the first place, where 1609 would
    // otherwise stand, and 1606 is closed.
    EXPECT_EQ(m_frame.Commands(), (std::vector<int>{1607, 1601, 1605, 1604}));
}

TEST_F(ProjectionWindowsTest, PcbGivesOneMaximisedLeftFrontView) {
    m_frame.m_pcb = true;
    ArrangeFourProjections(m_frame);
    EXPECT_EQ(m_frame.Commands(), std::vector<int>{1604});
    EXPECT_EQ(m_frame.m_views[0].state.caption, "X-Y-Z(左手前)");
    // The fake records its newest window, so 1604 here means that the maximising came after the
    // left front view had opened.
    EXPECT_EQ(m_frame.m_maximised, 1604);
    EXPECT_EQ(m_frame.m_tilings, 0);
}

TEST_F(ProjectionWindowsTest, AMenuWithoutTheItemIsSkipped) {
    m_frame.m_checks.erase(1608);
    // -1 stands for a missing item. For an item that exists, the calls with 1605 below return the
    // state before the change: 0 when setting the mark, then 1 when clearing it.
    EXPECT_EQ(GetProjectionMenuState(m_frame, 1608), -1);
    EXPECT_EQ(CheckProjectionMenuItem(m_frame, 1608, true), -1);
    RunProjectionCommand(m_frame, 1608);
    ViewerSetProjectionWindow(m_frame, 1608, true);
    EXPECT_EQ(m_frame.Commands(), std::vector<int>{1601});
    EXPECT_EQ(CheckProjectionMenuItem(m_frame, 1605, true), 0);
    EXPECT_EQ(CheckProjectionMenuItem(m_frame, 1605, false), 1);
    EXPECT_EQ(CloseProjectionWindows(m_frame, 1600), 0);
}

TEST(ProjectionTable, PendingNumbersOutsideTheTableOpenTheFirstProjection) {
    // Valid numbers run from 1 to 9, so 0 and 10 test both edges. The table is not in command
    // order: 6 gives 1609 and 9 gives 1608.
    for (int index : {-1, 0, 10, 32767}) {
        EXPECT_EQ(ProjectionOfIndex(index).command, 1601) << index;
    }
    EXPECT_EQ(ProjectionOfIndex(9).command, 1608);
    EXPECT_EQ(ProjectionOfIndex(6).command, 1609);
    EXPECT_EQ(FindProjection(1600), nullptr);
}

TEST(ProjectionTitle, IsCutBeforeItsFirstDot) {
    struct Case {
        const char* title;
        const char* shown;
    };
    // The first dot counts, not the last, so "plan.v2.vkt" gives "plan". A title that starts with
    // its dot stays whole, as the cut would leave nothing.
    const Case cases[] = {{"PREVIEW.DAT", "PREVIEW"},
                          {"plan.v2.vkt", "plan"},
                          {"PREVIEW", "PREVIEW"},
                          {".profile", ".profile"},
                          {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectionDocumentTitle(c.title), c.shown) << c.title;
    }
}

TEST(TileVertically, FillsColumnsOfTheSquareRootOfTheCountInRows) {
    struct Case {
        int count;
        std::vector<TileRect> tiles;
    };
    // The whole part of the square root gives the rows, and the count divided by the rows gives
    // the columns; tiles run down each column in turn. Five tiles give 2 rows and 2 columns, and
    // the one left over goes to the last column, which then holds three tiles of height 100 beside
    // two of 150. Divisions round down: three tiles across 400 are 133 wide and leave one pixel
    // free at the right.
    const Case cases[] = {
        {0, {}},
        {1, {{0, 0, 400, 300}}},
        {3, {{0, 0, 133, 300}, {133, 0, 133, 300}, {266, 0, 133, 300}}},
        {4, {{0, 0, 200, 150}, {0, 150, 200, 150}, {200, 0, 200, 150}, {200, 150, 200, 150}}},
        {5,
         {{0, 0, 200, 150},
          {0, 150, 200, 150},
          {200, 0, 200, 100},
          {200, 100, 200, 100},
          {200, 200, 200, 100}}},
    };
    for (const Case& c : cases) {
        const std::vector<TileRect> tiles = TileVerticalLayout(c.count, 400, 300);
        // Stops the test on a wrong count, since the loop indexes both lists by the size of one.
        ASSERT_EQ(tiles.size(), c.tiles.size()) << c.count;
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i].x, c.tiles[i].x) << c.count << " " << i;
            EXPECT_EQ(tiles[i].y, c.tiles[i].y) << c.count << " " << i;
            EXPECT_EQ(tiles[i].width, c.tiles[i].width) << c.count << " " << i;
            EXPECT_EQ(tiles[i].height, c.tiles[i].height) << c.count << " " << i;
        }
    }
}

} // namespace
} // namespace viewer
