/*
 * Checks tool bars end to end without a real window system: reading and writing their layout,
 * docking, floating, item positions, button states, dragging, and clicks on fields. Each test gets
 * a fresh ToolBars object that talks to FakeWindows and FixedMeasurer, so expected pixels follow
 * from fixed sizes, and a fresh profile file in a temporary folder. Most tests fill Records()
 * through CreateToolBars, Docked or ThreeButtons, call one operation, and compare the records,
 * which stay live because Records() returns a reference. The helper classes of the later tests
 * work on those same records, so the order of calls within a test matters.
 */
#include "shell/tool_bars.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "engine/model/drawing_state.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "shell/bar_dragging.h"
#include "shell/command_buttons.h"
#include "shell/tool_bar_fields.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// Buttons 27 wide, fields 100 wide and 36 high.
class FixedMeasurer : public ItemMeasurer {
public:
    BarPoint MeasureItem(const ToolBarItem& item) const override {
        return item.kind == ButtonItem ? BarPoint{27, 27} : BarPoint{100, 36};
    }
};

// Stands in for the window system. It hands out rising window numbers and keeps what was destroyed
// and where edge windows were placed; the remaining calls do nothing or return fixed values.
class FakeWindows : public BarWindowLayer {
public:
    int CreateFloatingWindow(const BarRect&) override { return m_next++; }
    void DestroyFloatingWindow(int window) override { destroyed.push_back(window); }
    void MoveFloatingWindow(int, const BarRect&) override {}
    BarPoint ClientOffset(int) const override { return {}; }
    BarPoint EdgeWindowSize(int) const override { return {640, 72}; }
    void InvalidateEdge(int) override {}
    void PlaceEdgeWindow(int edge, const BarRect& rect) override { placed[edge] = rect; }
    void ShowBarWindows(bool) override {}

    std::vector<int> destroyed;
    // Keyed by edge, so a later placement overwrites an earlier one and a test sees the last
    // rectangle for that edge.
    std::map<int, BarRect> placed;

private:
    // The first floating window of a test is therefore 100, a number several tests below expect by
    // value.
    int m_next = 100;
};

// Owns the temporary folder, the profile file and the bars under test. The file is attached as the
// global profile for the length of one test, so tests that share a process do not see each other's
// settings.
class ToolBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "tool_bars_XXXXXX";
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // writable buffer and why folder holds the real name afterwards.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_file.emplace(m_folder / "corvex.ini");
        m_file->Load();
        // The profile functions get a plain pointer into m_file, so m_file must stay in place
        // until TearDown detaches it.
        platform::AttachProfile(&*m_file);
    }
    void TearDown() override {
        // Detach before the fixture is destroyed, or the global profile would point at a dead
        // IniFile when the next test starts.
        platform::AttachProfile(nullptr);
        fs::remove_all(m_folder);
    }
    // A docked bar of the given extent along its row.
    BarRecord Docked(int side, int row, int position, int extent) {
        BarRecord bar;
        bar.shown = 1;
        bar.side = static_cast<int16_t>(side);
        // k numbers the direction as NearRows does: 1 for horizontal rows, 2 for vertical columns.
        // It decides which coordinate takes the position and which size takes the extent; the
        // other size is one cell, 36 high or 32 wide.
        const int k = side - 1;
        SetBarRow(bar, row, k);
        (k == 1 ? bar.x : bar.y) = static_cast<int16_t>(position);
        bar.width = static_cast<int16_t>(k == 1 ? extent : 32);
        bar.height = static_cast<int16_t>(k == 1 ? 36 : extent);
        // Derived from the bar itself, so this has to come after the side and row are set.
        bar.window = ToolBars::EdgeWindowOfBar(bar);
        return bar;
    }
    // Reads one value from the file on disk with Python's configparser, which proves that the file
    // was really written and that an independent INI reader understands it. Key case is kept and
    // percent signs are taken literally. Section and key are pasted into the command as they
    // stand, so pass plain letters, digits and dots. A missing section or key prints nothing to
    // the pipe, and the result is then an empty string.
    std::string ReadIniWithConfigParser(const std::string& section, const std::string& key) {
        const std::string command = "/usr/bin/python3 -c \"import configparser,sys; "
                                    "c=configparser.ConfigParser(interpolation=None); "
                                    "c.optionxform=str; c.read(sys.argv[1]); "
                                    "print(c['" +
                                    section + "']['" + key + "'])\" " +
                                    (m_folder / "corvex.ini").string();
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[256];
        while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        if (pipe != nullptr) {
            pclose(pipe);
        }
        // print ends its output with a newline, which would otherwise spoil the exact comparisons.
        while (!out.empty() && out.back() == '\n') {
            out.pop_back();
        }
        return out;
    }

    fs::path m_folder;
    std::optional<platform::IniFile> m_file;
    FakeWindows m_windows;
    FixedMeasurer m_measurer;
    // Declared after the window layer and the measurer because it is built from them, and members
    // are constructed in declaration order.
    ToolBars m_bars{m_windows, m_measurer};
};

// Neighbours in a row are 4 pixels apart: the first bar is 8 + 206 + 162 = 376 wide, so the second
// starts at 380.
TEST_F(ToolBarsTest, BuiltInBarsLieSideBySideInTopRowOneAndOneLeftColumn) {
    m_bars.CreateToolBars();
    const auto& bars = m_bars.Records();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].name, "NORMAL1");
    EXPECT_EQ(bars[0].x, 0);
    EXPECT_EQ(bars[1].x, bars[0].x + bars[0].width + 4);
    EXPECT_EQ(bars[2].x, bars[1].x + bars[1].width + 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bars[i].row, 1);
        EXPECT_EQ(bars[i].window, TopEdge);
    }
    EXPECT_EQ(bars[3].side, SideVertical);
    EXPECT_EQ(bars[3].window, LeftEdge);
    EXPECT_EQ(bars[3].items.size(), 22u);
    // Two fields (100 + 3 each) and six buttons, with the 8-pixel margin.
    EXPECT_EQ(bars[0].width, 8 + 2 * 103 + 6 * 27);
    // One left column takes 32 pixels and one top row takes 36, so the free area starts at (32,
    // 36). The top strip spans the full width and the left strip begins below it, at y 36.
    const BarRect inner = m_bars.AdjustRectForToolBars({0, 0, 800, 600}, true);
    EXPECT_EQ(inner, (BarRect{32, 36, 800, 600}));
    EXPECT_EQ(m_windows.placed[TopEdge], (BarRect{0, 0, 800, 36}));
    EXPECT_EQ(m_windows.placed[LeftEdge], (BarRect{0, 36, 32, 600}));
}

// Besides letter case, this pins down how the numbers are read, since their meaning depends on the
// side word.
TEST_F(ToolBarsTest, RecordsAreReadWhateverTheirCase) {
    struct Case {
        const char* text;
        int16_t shown, side, row, x, y;
    };
    // Bar1 gives position then row: 40,2 means x 40 in row 2, so y is (2 - 1) * 36 = 36. Bar2
    // gives row then position: -2,50 means y 50 and x -32, one column of 32 from row -1. Window
    // gives plain x and y with row 0. An unknown word such as Left yields SideNone and a hidden
    // bar, even though the record says On.
    const Case cases[] = {
        {"NORMAL2,on,bar1,40,2,0,0,0,0", 1, SideHorizontal, 2, 40, 36},
        {"V,ON,BAR2,-2,50,0,0,0,0", 1, SideVertical, -2, -32, 50},
        {"F,Off,Window,10,20,1,2,3,4", 0, SideFloating, 0, 10, 20},
        {"X,On,Left,1,1,0,0,0,0", 0, SideNone, 0, 1, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::ProfilePutText("Toolbar", "Toolbar1", c.text));
        const BarRecord bar = ToolBars::LoadBarRecord("Toolbar", "Toolbar1");
        EXPECT_EQ(bar.shown, c.shown) << c.text;
        EXPECT_EQ(bar.side, c.side) << c.text;
        EXPECT_EQ(bar.row, c.row) << c.text;
        EXPECT_EQ(bar.x, c.x) << c.text;
        EXPECT_EQ(bar.y, c.y) << c.text;
    }
}

TEST_F(ToolBarsTest, MissingArticlesWritesTheBuiltInLayoutAndReadsItBack) {
    // The empty string stands for a key that is not there at all, the other round for a count of
    // zero; both must lead to the built-in bars.
    for (const char* articles : {"", "0"}) {
        if (*articles) {
            ASSERT_TRUE(platform::ProfilePutText("Toolbar", "Articles", articles));
        }
        m_bars.LoadToolBarLayout();
        // The second round loads into the same ToolBars object, so four records here also show
        // that loading replaces the old ones instead of adding to them.
        ASSERT_EQ(m_bars.Records().size(), 4u);
        EXPECT_EQ(ReadIniWithConfigParser("Toolbar", "Articles"), "4");
        // rfind with start position 0 can match only at the beginning, so this tests the prefix
        // and leaves the rest of the record open. For this vertical bar the row, 1, comes before
        // the position, 0.
        EXPECT_EQ(ReadIniWithConfigParser("Toolbar", "Toolbar4").rfind("NORMAL4,On,Bar2,1,0,", 0),
                  0u);
        EXPECT_EQ(m_bars.Records()[1].name, "NORMAL2");
        EXPECT_EQ(m_bars.Records()[1].items.size(), 13u);
        // Clears what the first round wrote, so that the second begins with nothing but its own
        // Articles value.
        ASSERT_TRUE(m_file->RemoveSection("Toolbar"));
    }
}

// With the switch off the bars still come up from the built-in layout. No bar count reaches the
// profile, yet the item sections do.
TEST_F(ToolBarsTest, LayoutOffWritesOnlyTheItemsAndStillStarts) {
    ASSERT_TRUE(platform::ProfilePutText("Condition", "Toolbar", "off"));
    m_bars.LoadToolBarLayout();
    EXPECT_EQ(m_bars.Records().size(), 4u);
    m_bars.DestroyToolBars();
    EXPECT_FALSE(m_file->Find("Toolbar", "Articles").has_value());
    EXPECT_EQ(ReadIniWithConfigParser("Toolbar.NORMAL2", "Item1"), "0,0,1,2012,2012");
}

TEST_F(ToolBarsTest, ItemGapsSurviveSaveAndReload) {
    // The leading number of an item is its gap in units of 4 pixels: 2 puts the first item at x 8,
    // and 3 puts the second at 8 + 27 + 12 = 47.
    ASSERT_TRUE(platform::ProfilePutText("Toolbar.B", "Item1", "2,0,1,2012,2012"));
    ASSERT_TRUE(platform::ProfilePutText("Toolbar.B", "Item2", "3,1,1,2011,2011"));
    ASSERT_TRUE(platform::ProfilePutText("Toolbar.B", "Item3", "0,0,6,104"));
    ASSERT_TRUE(platform::ProfilePutText("Toolbar.B", "Item4", "0,0,9,1"));
    std::vector<ToolBarItem> items = LoadBarItems("B", m_measurer);
    // The fourth entry has kind 9, which is not accepted, so it is dropped while loading.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].x, 8);
    EXPECT_EQ(items[1].x, 8 + 27 + 12);
    SaveBarItems("B", items);
    // The gap before the first item is not kept: 2 was read, 0 is written back. Gaps between items
    // do survive, as the 3 of the second one shows.
    EXPECT_EQ(m_file->Find("Toolbar.B", "Item1"), "0,0,1,2012,2012");
    EXPECT_EQ(m_file->Find("Toolbar.B", "Item2"), "3,1,1,2011,2011");
    EXPECT_EQ(m_file->Find("Toolbar.B", "Item3"), "0,0,6,104");
    // Saving also removes entries beyond the new count, otherwise the rejected one would be left
    // behind in the file.
    EXPECT_FALSE(m_file->Find("Toolbar.B", "Item4").has_value());
}

// Rows count from 1 inwards at the top and left edges and from -1 inwards at the bottom and right
// edges.
TEST_F(ToolBarsTest, DockingAtEachEdge) {
    const BarRect client{0, 0, 800, 600};
    struct Case {
        int edge;
        BarPoint point;
        int16_t side, row;
        int window;
    };
    // At the top, y 5 falls in the existing 36-pixel row, while y 40 is past it and opens row 2.
    const Case cases[] = {
        {TopEdge, {10, 5}, SideHorizontal, 1, TopEdge},
        {TopEdge, {10, 40}, SideHorizontal, 2, TopEdge},
        {BottomEdge, {10, 600 - 18 - 30}, SideHorizontal, -1, BottomEdge},
        {LeftEdge, {5, 100}, SideVertical, 1, LeftEdge},
        {RightEdge, {790, 100}, SideVertical, -1, RightEdge},
    };
    for (const Case& c : cases) {
        // Docking changes the records, so each case starts from the same two bars. They share row
        // 1, which means that lifting the second one out does not close the row.
        m_bars.Records().clear();
        m_bars.Records().push_back(Docked(SideHorizontal, 1, 0, 100));
        m_bars.Records().push_back(Docked(SideHorizontal, 1, 100, 100));
        EXPECT_EQ(m_bars.DockBarAtEdge(1, c.edge, c.point, client), 0);
        const BarRecord& bar = m_bars.Records()[1];
        EXPECT_EQ(bar.side, c.side) << c.edge;
        EXPECT_EQ(bar.row, c.row) << c.edge;
        EXPECT_EQ(bar.window, c.window) << c.edge;
    }
}

TEST_F(ToolBarsTest, ThePromptLineDocksNowhere) {
    m_bars.Records().push_back(Docked(SideHorizontal, 1, 0, 100));
    // The point lies 10 pixels below the client area. The call must leave the bar in its old row.
    EXPECT_EQ(m_bars.DockBarAtEdge(0, BottomEdge, {10, 600 + 10}, {0, 0, 800, 600}), 0);
    EXPECT_EQ(m_bars.Records()[0].row, 1);
}

TEST_F(ToolBarsTest, ADropOnTheSecondHalfOfABarGoesBehindItAndPushesTheRest) {
    auto& bars = m_bars.Records();
    bars.push_back(Docked(SideHorizontal, 1, 0, 100));
    bars.push_back(Docked(SideHorizontal, 1, 100, 100));
    bars.push_back(Docked(SideHorizontal, 1, 260, 100));
    bars.push_back(Docked(SideHorizontal, 2, 0, 50));
    // x 70 is past the middle of the first bar, which covers 0 to 100, so the dropped bar takes
    // the place right behind it.
    EXPECT_EQ(m_bars.DockBarAtEdge(3, TopEdge, {70, 10}, {0, 0, 800, 600}), 0);
    // The dropped bar has no items, so it is one cell wide.
    EXPECT_EQ(bars[3].x, 100);
    EXPECT_EQ(bars[1].x, 100 + 32);
    // The bar pushed to 132 now ends at 232, short of 260, so the push stops there and the gap in
    // the row merely shrinks.
    EXPECT_EQ(bars[2].x, 260);
}

TEST_F(ToolBarsTest, AnOverfullRowWrapsIntoANewRowAndTheInnerRowsMoveIn) {
    auto& bars = m_bars.Records();
    bars.push_back(Docked(SideHorizontal, 1, 0, 500));
    bars.push_back(Docked(SideHorizontal, 1, 500, 350));
    bars.push_back(Docked(SideHorizontal, 1, 850, 50));
    bars.push_back(Docked(SideHorizontal, 2, 0, 100));
    bars.push_back(Docked(SideHorizontal, 3, 0, 100));
    // The result is 1 here, where a bar wraps, and 0 in the docking tests above, where the row has
    // room.
    EXPECT_EQ(m_bars.DockBarAtEdge(4, TopEdge, {10, 10}, {0, 0, 800, 600}), 1);
    // Packed: 0, the dropped bar at 500, 532 (straddles the width and stays), 882 wraps.
    const int rows[] = {1, 1, 2, 3, 1};
    // The third bar would start at 882, beyond the width of 800, so it begins a new row 2 at x 0.
    // The bar formerly in row 2 moves to row 3, and the old row 3 is gone because its only bar was
    // the one dropped.
    const int positions[] = {0, 532, 0, 0, 500};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bars[i].row, rows[i]) << i;
        EXPECT_EQ(bars[i].x, positions[i]) << i;
        EXPECT_EQ(bars[i].y, (rows[i] - 1) * 36) << i;
    }
}

TEST_F(ToolBarsTest, HidingTheOnlyBarOfARowClosesIt) {
    auto& bars = m_bars.Records();
    bars.push_back(Docked(SideHorizontal, 1, 0, 100));
    bars.push_back(Docked(SideHorizontal, 2, 0, 100));
    // Hiding keeps the record in the list, so index 1 still names the second bar. That bar moves
    // out to row 1 and its y drops from 36 to 0.
    m_bars.RemoveToolBar(0);
    EXPECT_EQ(bars[1].row, 1);
    EXPECT_EQ(bars[1].y, 0);
}

TEST_F(ToolBarsTest, ShowingADockedBarOpensANewInnermostRow) {
    auto& bars = m_bars.Records();
    bars.push_back(Docked(SideHorizontal, 1, 0, 100));
    bars.push_back(Docked(SideHorizontal, 1, 100, 100));
    m_bars.RemoveToolBar(1);
    // The bar does not return to its old place at x 100 in row 1; it gets a row of its own behind
    // the existing one.
    m_bars.ShowBar(1);
    EXPECT_EQ(bars[1].row, 2);
    EXPECT_EQ(bars[1].x, 0);
    EXPECT_EQ(bars[1].y, 36);
}

TEST_F(ToolBarsTest, FloatingAndDockingAgain) {
    auto& bars = m_bars.Records();
    bars.push_back(Docked(SideHorizontal, 1, 0, 100));
    bars.push_back(Docked(SideHorizontal, 2, 0, 100));
    EXPECT_EQ(m_bars.FloatBarAt(1, {300, 300}), 1);
    EXPECT_EQ(bars[1].side, SideFloating);
    EXPECT_EQ(bars[1].window, 100);
    // The floated bar was alone in row 2, so that row closed and one horizontal row is left.
    EXPECT_EQ(m_bars.NearRows(1), 1);
    m_bars.DockBarAtEdge(1, LeftEdge, {3, 100}, {0, 0, 800, 600});
    EXPECT_EQ(bars[1].side, SideVertical);
    EXPECT_EQ(bars[1].window, LeftEdge);
    // Docking gives up the floating window, so the number received when the bar was floated must
    // turn up among the destroyed ones.
    EXPECT_EQ(m_windows.destroyed, std::vector<int>{100});
}

TEST_F(ToolBarsTest, AFloatingBarBreaksItsItemsIntoLines) {
    std::vector<ToolBarItem> items(4);
    for (ToolBarItem& item : items) {
        item.kind = ButtonItem;
        item.width = 27;
        item.height = 27;
    }
    // Must run before the positions are taken, because it sets the offsets of the items along the
    // bar.
    LayoutBarItems(items, m_measurer);
    const auto positions = ItemWindowPositions(items, SideFloating, {}, 4 + 3 * 27 + 10);
    EXPECT_EQ(positions[2], (BarPoint{4 + 54, 4}));
    EXPECT_EQ(positions[3], (BarPoint{4, 40}));
    EXPECT_EQ(FindBarItemAtPoint(items, positions, {10, 50}), 3);
    EXPECT_EQ(FindBarItemAtPoint(items, positions, {200, 50}), -1);
}

TEST_F(ToolBarsTest, ButtonStatesFollowTheCalls) {
    m_bars.CreateToolBars();
    int repaints = 0;
    // Counts repaint requests, so the test can tell a mere state change from one that also draws.
    CommandButtons buttons(m_bars, [&](int) { ++repaints; });
    auto state = [&](int command) { return buttons.ButtonState(command); };
    buttons.SetCommandButtonsPressed(999, 11000, 2012);
    EXPECT_EQ(state(2012), ButtonPressed);
    // The first two arguments are a command range that acts as one group: pressing 2011 releases
    // 2012.
    buttons.SetCommandButtonsPressed(999, 11000, 2011);
    EXPECT_EQ(state(2012), ButtonUp);
    EXPECT_EQ(state(2011), ButtonPressed);
    buttons.SetCommandButtonsEnabled(2011, 2011, false);
    // A press does not override the disabled state.
    buttons.SetCommandButtonsPressed(999, 11000, 2011);
    EXPECT_EQ(state(2011), ButtonDisabled);
    buttons.SetCommandButtonsPressed(999, 11000, 1009);
    // Enabling puts a button back to up, even one that was pressed just before.
    buttons.SetCommandButtonsEnabled(1009, 1009, true);
    EXPECT_EQ(state(1009), ButtonUp);
    m_bars.RemoveToolBar(1);
    // Bar 1 holds command 2012 and is hidden now. Its state must still change, so that it is right
    // when the bar is shown again, but nothing may be repainted.
    repaints = 0;
    buttons.SetCommandButtonsEnabled(2012, 2012, false);
    EXPECT_EQ(state(2012), ButtonDisabled);
    EXPECT_EQ(repaints, 0);
    // Only some commands depend on a document: 1009 and 1110 go dead while 1001 stays usable.
    buttons.EnableDocumentCommands(false);
    EXPECT_EQ(state(1009), ButtonDisabled);
    EXPECT_EQ(state(1001), ButtonUp);
    EXPECT_EQ(state(1110), ButtonDisabled);

    std::vector<int> sent;
    // The first item of bar 1 is command 2012, disabled above and on a hidden bar, so the click is
    // refused and the callback is not run.
    EXPECT_FALSE(buttons.ClickButtonItem(1, 0, [&](int id) { sent.push_back(id); }));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(buttons.ClickButtonItem(0, 2, [&](int id) { sent.push_back(id); }));
    EXPECT_EQ(sent, std::vector<int>{1001});
    EXPECT_EQ(state(1001), ButtonPressed);
    // A reset keeps the button of the running command pressed; without a running command the
    // button comes up. Neither reset revives 1009, which is disabled.
    buttons.ResetCommandButtons({.runningCommand = 1001});
    EXPECT_EQ(state(1001), ButtonPressed);
    buttons.ResetCommandButtons({});
    EXPECT_EQ(state(1001), ButtonUp);
    EXPECT_EQ(state(1009), ButtonDisabled);
}

TEST_F(ToolBarsTest, SwitchButtonsFollowTheirSwitchesAndSelectionModesTheirAvailability) {
    m_bars.CreateToolBars();
    // A hand-made floating bar that carries the selection mode buttons 11002 to 11009, so their
    // states can be looked up.
    BarRecord modes;
    modes.shown = 1;
    modes.side = SideFloating;
    modes.window = 100;
    for (int id = 11002; id <= 11009; ++id) {
        ToolBarItem item;
        item.commandId = static_cast<uint16_t>(id);
        modes.items.push_back(item);
    }
    m_bars.Records().push_back(modes);
    CommandButtons buttons(m_bars, [](int) {});
    auto state = [&](int command) { return buttons.ButtonState(command); };

    // Switches not named here keep their defaults, and 11026 and 11028 are expected up. Selection
    // mode n belongs to button 11001 + n, so mode 2 presses 11003.
    ButtonSwitches on{.runningCommand = 2012,
                      .selectionMode = 2,
                      .snap = true,
                      .mainLayerShown = true,
                      .subLayerEditable = true,
                      .lineWidthDisplay = true};
    buttons.ResetCommandButtons(on);
    struct Expected {
        int command;
        int16_t state;
    };
    // The first element names its type so that the list's element type can be deduced; the others
    // are converted to it.
    for (const Expected& e : {Expected{2012, ButtonPressed},
                              {11012, ButtonPressed},
                              {11025, ButtonPressed},
                              {11026, ButtonUp},
                              {11027, ButtonPressed},
                              {11028, ButtonUp},
                              {11029, ButtonPressed},
                              {11003, ButtonPressed},
                              {11002, ButtonUp}}) {
        EXPECT_EQ(state(e.command), e.state) << e.command;
    }
    buttons.ResetCommandButtons({});
    EXPECT_EQ(state(11012), ButtonUp);
    EXPECT_EQ(state(2012), ButtonUp);

    // The mode in use stays while offered, else the first offered one takes over; 11009 never.
    struct ModeCase {
        uint16_t mask;
        int mode;
        int result;
    };
    // Bit i of the mask offers mode i + 1. Mask 0000110 offers modes 2 and 3, so mode 2 stays and
    // mode 1 gives way to 2. Mode 8 is beyond the seven bits and falls back to 1. With an empty
    // mask mode 3 is returned unchanged although no button is pressed, and mode 0, no mode at all,
    // stays 0 even when one is offered.
    for (const ModeCase& c : {ModeCase{0b0000110, 2, 2},
                              {0b0000110, 1, 2},
                              {0b1111111, 8, 1},
                              {0, 3, 3},
                              {0b1000000, 0, 0}}) {
        EXPECT_EQ(buttons.SetSelectionModeAvailability(c.mask, c.mode), c.result) << c.mask;
        EXPECT_EQ(state(11009), ButtonDisabled);
        for (int i = 0; i < 7; ++i) {
            const bool offered = (c.mask >> i & 1) != 0;
            const int16_t expected = !offered            ? ButtonDisabled
                                     : c.result == i + 1 ? ButtonPressed
                                                         : ButtonUp;
            EXPECT_EQ(state(11002 + i), expected) << c.mask << " button " << 11002 + i;
        }
    }
    // The first argument overrules the mask: with false, button 11002 is disabled although its bit
    // is set and it is the current mode.
    buttons.RefreshSelectionModeButtons(false, 0b11, 1);
    EXPECT_EQ(state(11002), ButtonDisabled);
    buttons.RefreshSelectionModeButtons(true, 0b11, 2);
    EXPECT_EQ(state(11003), ButtonPressed);
    EXPECT_EQ(state(11002), ButtonUp);
}

TEST_F(ToolBarsTest, DropZonesAroundTheDockedRows) {
    m_bars.CreateToolBars(); // one top row, one left column
    const BarRect client{0, 0, 800, 618};
    struct Case {
        BarPoint point;
        DropZone zone;
    };
    // The zones reach one cell past the docked bars. With one 32-pixel column, x 63 is still Left
    // and 64 floats; with one 36-pixel row, y 50 is still Top. In the corner, where both would
    // apply, Top wins. Near the bottom, y 580 docks but y 610, in the lowest strip of the
    // 618-pixel client, floats.
    const Case cases[] = {
        {{10, 200}, DropZone::Left},    {{63, 200}, DropZone::Left},
        {{64, 200}, DropZone::Float},   {{790, 200}, DropZone::Right},
        {{400, 50}, DropZone::Top},     {{10, 20}, DropZone::Top},
        {{400, 580}, DropZone::Bottom}, {{400, 610}, DropZone::Float},
        {{400, 300}, DropZone::Float},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindDropZone(m_bars, c.point, client), c.zone) << c.point.x << "," << c.point.y;
    }
}

TEST_F(ToolBarsTest, ALongBarGrabbedAtItsRightEndIsCentredOnTheCursorInAColumn) {
    m_bars.CreateToolBars();
    // A copy, so the record held by m_bars stays as it was whatever happens to the dragged shape.
    BarRecord shape = m_bars.Records()[1];
    // The grab point at x 300 must lie inside the bar, or the row case below could not keep it
    // unchanged.
    ASSERT_GT(shape.width, 300);
    const DragFrame row = ShapeDragFrame(m_bars, shape, DropZone::Top, {500, 20}, {300, 10});
    EXPECT_EQ(row.grab, (BarPoint{300, 10}));
    EXPECT_EQ(row.rect.Height(), ToolBarCellHeight);
    const DragFrame column = ShapeDragFrame(m_bars, shape, DropZone::Left, {20, 200}, {300, 10});
    EXPECT_EQ(column.rect.Width(), ToolBarCellWidth);
    // A column is only 32 wide, so a grab at x 300 would leave the bar far from the cursor. It is
    // replaced by the middle, 16, which puts the left side at 20 - 16 = 4. The y of the grab fits
    // and is kept.
    EXPECT_EQ(column.grab, (BarPoint{ToolBarCellWidth / 2, 10}));
    EXPECT_EQ(column.rect.left, 20 - ToolBarCellWidth / 2);
}

TEST_F(ToolBarsTest, ADropJustBelowTheLastTopRowOpensANewRow) {
    m_bars.CreateToolBars();
    m_bars.AdjustRectForToolBars({0, 0, 800, 600}, true);
    const BarRect client{0, 0, 800, 618};
    ASSERT_EQ(m_bars.NearRows(1), 1);
    // y 40 is 4 pixels below the single row but still within the Top zone, which reaches down to
    // 72.
    const BarPoint point{100, ToolBarCellHeight + 4};
    ASSERT_EQ(FindDropZone(m_bars, point, client), DropZone::Top);
    DropBar(m_bars, 3, DropZone::Top, point, {}, client);
    EXPECT_EQ(m_bars.NearRows(1), 2);
    EXPECT_EQ(m_bars.Records()[3].row, 2);
    EXPECT_EQ(m_bars.Records()[3].side, SideHorizontal);
    EXPECT_EQ(m_bars.NearRows(2), 0); // the left column closed
}

TEST_F(ToolBarsTest, TheBarListHidesAndShowsBars) {
    m_bars.CreateToolBars();
    auto entries = FillBarListMenu(m_bars);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].name, "NORMAL4");
    EXPECT_TRUE(entries[3].checked);
    EXPECT_TRUE(OnBarListCommand(m_bars, 3));
    // The menu is filled anew because the entries fetched earlier are a snapshot. The hidden bar
    // stays in the list, unchecked, which is what allows the same command to bring it back.
    EXPECT_FALSE(FillBarListMenu(m_bars)[3].checked);
    // NORMAL4 is the one vertical bar, so the column count follows it from 1 to 0 and back.
    EXPECT_EQ(m_bars.NearRows(2), 0);
    EXPECT_TRUE(OnBarListCommand(m_bars, 3));
    EXPECT_EQ(m_bars.NearRows(2), 1);
    // A command that names no bar is turned down, leaving it to the caller.
    EXPECT_FALSE(OnBarListCommand(m_bars, ToolBarListCommand));
}

TEST_F(ToolBarsTest, ToolTipsEndAtTheScreensRightEdge) {
    // The tip goes 16 pixels below the given point. From x 1900 a tip 60 wide would reach 1960, so
    // it is moved left to 1920 - 60 = 1860.
    EXPECT_EQ(PlaceToolTip({100, 50}, {60, 20}, 1920), (BarPoint{100, 66}));
    EXPECT_EQ(PlaceToolTip({1900, 50}, {60, 20}, 1920), (BarPoint{1860, 66}));
    EXPECT_EQ(ToolTipText(1001), "新規作成");
    // Walks the item tables of the four built-in bars, so a button added there without a tip text
    // fails here and its command is printed.
    for (int barId = 1101; barId <= 1104; ++barId) {
        for (const ItemTableEntry& entry : GetBarItemTable(barId)) {
            if (entry.kind == ButtonItem) {
                EXPECT_FALSE(ToolTipText(entry.commandId).empty()) << entry.commandId;
            }
        }
    }
}

// Three buttons 27 wide in a row at the left of a top edge window.
BarRecord ThreeButtons(int side) {
    BarRecord bar;
    bar.side = static_cast<int16_t>(side);
    bar.shown = 1;
    for (int i = 0; i < 3; ++i) {
        ToolBarItem item;
        item.commandId = static_cast<uint16_t>(2000 + i);
        // x and y both advance by one button, so the same items can be laid out along a row or
        // down a column.
        item.x = static_cast<int16_t>(27 * i);
        item.y = static_cast<int16_t>(27 * i);
        item.width = 27;
        item.height = 27;
        bar.items.push_back(item);
    }
    return bar;
}

TEST_F(ToolBarsTest, IconDropsFindTheirPlace) {
    const BarRecord docked = ThreeButtons(SideHorizontal);
    const auto rowPositions = ItemWindowPositions(docked.items, SideHorizontal, {}, 640);
    // A floating bar two buttons wide: the third starts a second line.
    const BarRecord floating = ThreeButtons(SideFloating);
    // The width of 68 fits two buttons, which end at 58; a third would end at 85.
    const auto linePositions = ItemWindowPositions(floating.items, SideFloating, {}, 4 + 54 + 10);
    ASSERT_EQ(linePositions[2], (BarPoint{4, 40}));
    struct Case {
        const BarRecord* bar;
        const std::vector<BarPoint>* positions;
        BarPoint point;
        ItemDrop drop;
    };
    // The drop is an index to insert at and a gap to leave before the icon; index -1 means no
    // place. In the floating bar the second item covers 31 to 58, so x 40 is in its first half and
    // gives index 1 with a gap.
    const Case cases[] = {
        {&docked, &rowPositions, {2, 10}, {0, 0}},           // before the first item
        {&docked, &rowPositions, {10, 10}, {0, IconGap}},    // its first half: a gap
        {&docked, &rowPositions, {25, 10}, {1, 0}},          // its second half: behind it
        {&docked, &rowPositions, {300, 10}, {-1, 0}},        // past the row's end
        {&docked, &rowPositions, {10, 100}, {-1, 0}},        // below the bar
        {&floating, &linePositions, {50, 50}, {3, 0}},       // past the last line's end
        {&floating, &linePositions, {40, 10}, {1, IconGap}}, // first line, second item
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindItemDrop(*c.bar, *c.positions, c.point), c.drop)
            << c.point.x << "," << c.point.y;
    }
    BarRecord empty;
    empty.side = SideHorizontal;
    // An empty bar has no item to measure against, so even a point far away gives the first place.
    EXPECT_EQ(FindItemDrop(empty, {}, {500, 500}), (ItemDrop{0, 0}));
}

TEST_F(ToolBarsTest, InsertingAndRemovingIconsKeepsTheGaps) {
    BarRecord bar = ThreeButtons(SideHorizontal);
    ToolBarItem icon;
    icon.commandId = 5000;
    icon.width = 27;
    icon.height = 27;
    InsertBarItem(bar, 1, IconGap, icon);
    ASSERT_EQ(bar.items.size(), 4u);
    EXPECT_EQ(bar.items[1].x, 27 + IconGap);
    EXPECT_EQ(bar.items[2].x, 27 + IconGap + 27);
    EXPECT_EQ(bar.items[3].x, 27 + IconGap + 27 + 27);
    RemoveBarItem(bar, 1);
    ASSERT_EQ(bar.items.size(), 3u);
    // The gap belonged to the removed icon, so the later items return to exactly where they were
    // before the insertion.
    EXPECT_EQ(bar.items[1].x, 27);
    EXPECT_EQ(bar.items[2].x, 54);

    // Along its own bar: the first icon dropped behind the last one; the count is kept.
    const ToolBarItem first = bar.items[0];
    InsertBarItem(bar, 3, 0, first);
    // Removing index 0 is right only because the insertion was behind it. An icon inserted in
    // front of its old place would shift that place up by one.
    RemoveBarItem(bar, 0);
    ASSERT_EQ(bar.items.size(), 3u);
    EXPECT_EQ(bar.items[2].commandId, first.commandId);
    EXPECT_EQ(bar.items[0].x, 0);

    // The last icon off a bar: no items, the smallest size.
    BarRecord single;
    single.side = SideHorizontal;
    single.items.push_back(first);
    RemoveBarItem(single, 0);
    EXPECT_TRUE(single.items.empty());
    m_bars.FitBarToItems(single);
    EXPECT_EQ(single.width, 32);
    EXPECT_EQ(single.height, 36);
}

TEST_F(ToolBarsTest, FieldClicksByPlace) {
    // Boxes repeat every 9 pixels, 8 for the box and 1 for the gap, starting after the label at
    // 40. Box 4 begins at 76 and is hit at 78; x 48 is the gap after box 0. The y values 5 and 20
    // pick the upper and lower half of the 30-pixel field.
    FieldGeometry g{.width = 200, .height = 30, .labelWidth = 40, .boxWidth = 8, .boxGap = 1};
    struct Case {
        int kind;
        BarPoint point;
        FieldClick click;
    };
    const Case cases[] = {
        {CoordinateFieldItem, {50, 10}, {FieldAction::EnterCoordinates}},
        {CoordinateFieldItem, {1, 10}, {}},
        {PenFieldItem, {10, 5}, {FieldAction::ChoosePenAndLineType}},
        {PenFieldItem, {100, 5}, {FieldAction::CyclePen}},
        {PenFieldItem, {100, 20}, {FieldAction::CycleLineType}},
        {ScaleFieldItem, {10, 20}, {FieldAction::ChooseStep}},
        {ScaleFieldItem, {100, 5}, {FieldAction::CycleCoordinateSystem}},
        {ScaleFieldItem, {100, 20}, {FieldAction::NextStep}},
        {EditLayerFieldItem, {10, 5}, {FieldAction::AskWriteLayer}},
        {EditLayerFieldItem, {40 + 9 * 4 + 2, 5}, {FieldAction::ToggleEditLayer, 4}},
        {EditLayerFieldItem, {40 + 9 * 11 + 2, 20}, {FieldAction::SetWriteLayer, 11}},
        {EditLayerFieldItem, {40 + 9 * 12 + 2, 20}, {}},
        {EditLayerFieldItem, {40 + 8, 20}, {}}, // the gap between two boxes
        {LayerFieldItem, {42, 5}, {FieldAction::ToggleMainLayer}},
        {LayerFieldItem, {42, 20}, {FieldAction::ToggleBackLayer}},
        {LayerFieldItem, {51, 20}, {FieldAction::ToggleBackLayerEdit}},
        {LayerFieldItem, {51, 5}, {}},
        {ButtonItem, {10, 10}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FieldClickAt(c.kind, g, c.point), c.click)
            << c.kind << " at " << c.point.x << "," << c.point.y;
    }
    // Absolute to relative sets the relative origin (8143); relative to base point and back to
    // absolute flip the base point (8144).
    EXPECT_EQ(FieldViewCommand(FieldAction::CycleCoordinateSystem, AbsoluteSystem), 8143);
    EXPECT_EQ(FieldViewCommand(FieldAction::CycleCoordinateSystem, RelativeSystem), 8144);
    EXPECT_EQ(FieldViewCommand(FieldAction::CycleCoordinateSystem, BasePointSystem), 8144);
    EXPECT_EQ(FieldViewCommand(FieldAction::EnterCoordinates, AbsoluteSystem), 8145);
    // Zero means that the action has no view command; toggling a layer works on the drawing state
    // instead, as the next test shows.
    EXPECT_EQ(FieldViewCommand(FieldAction::ToggleEditLayer, AbsoluteSystem), 0);
}

// The steps build on one another: each call works on the flags left by the one before, so they
// cannot be reordered freely.
TEST_F(ToolBarsTest, EditAndWriteLayerRules) {
    auto state = std::make_unique<model::DrawingState>();
    // A reference into the state, so the later checks see what the calls changed.
    auto& flags = state->document.layerDisplay.layerFlags;
    flags.fill(0);
    flags[2] = model::LayerShown | model::LayerEditable;
    flags[3] = model::LayerShown;
    state->currentAttributes.layer = 2;
    EXPECT_FALSE(ToggleEditLayer(*state, 5)) << "a hidden layer cannot become editable";
    EXPECT_FALSE(SetWriteLayer(*state, 5)) << "layer 5 is not editable";
    EXPECT_FALSE(ToggleEditLayer(*state, 2)) << "the write layer stays editable";
    EXPECT_TRUE(ToggleEditLayer(*state, 3));
    EXPECT_TRUE(SetWriteLayer(*state, 3));
    EXPECT_EQ(state->currentAttributes.layer, 3);
    // Refused a few lines earlier, this is allowed now because layer 3 has become the write layer.
    // Layer 2 loses its editable flag but stays shown.
    EXPECT_TRUE(ToggleEditLayer(*state, 2));
    EXPECT_EQ(flags[2], model::LayerShown);
    EXPECT_TRUE(ToggleLayerSwitches(*state, FieldAction::ToggleMainLayer));
    EXPECT_EQ(flags[0], model::LayerShown | model::LayerEditable);
    // Set directly, past the rule that a write layer must be editable, to produce a write layer
    // whose flags are all clear. MakeWriteLayerVisible then has to turn on every display flag.
    state->currentAttributes.layer = 7;
    MakeWriteLayerVisible(*state);
    EXPECT_EQ(flags[7], model::AllDisplayFlags);
    const BarFieldState read = ReadBarFieldState(*state);
    EXPECT_TRUE(read.drawing);
    EXPECT_EQ(read.writeLayer, 7);
    EXPECT_EQ(read.coordinateSystem, AbsoluteSystem);
}

} // namespace
} // namespace shell
