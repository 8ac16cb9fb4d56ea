#include "shell/tool_bars.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/ini_file.h"
#include "platform/profile.h"
#include "shell/command_buttons.h"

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
    std::map<int, BarRect> placed;

private:
    int m_next = 100;
};

class ToolBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "tool_bars_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_file.emplace(m_folder / "corvex.ini");
        m_file->Load();
        platform::AttachProfile(&*m_file);
    }
    void TearDown() override {
        platform::AttachProfile(nullptr);
        fs::remove_all(m_folder);
    }
    // A docked bar of the given extent along its row.
    BarRecord Docked(int side, int row, int position, int extent) {
        BarRecord bar;
        bar.shown = 1;
        bar.side = static_cast<int16_t>(side);
        const int k = side - 1;
        SetBarRow(bar, row, k);
        (k == 1 ? bar.x : bar.y) = static_cast<int16_t>(position);
        bar.width = static_cast<int16_t>(k == 1 ? extent : 32);
        bar.height = static_cast<int16_t>(k == 1 ? 36 : extent);
        bar.window = ToolBars::EdgeWindowOfBar(bar);
        return bar;
    }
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
        while (!out.empty() && out.back() == '\n') {
            out.pop_back();
        }
        return out;
    }

    fs::path m_folder;
    std::optional<platform::IniFile> m_file;
    FakeWindows m_windows;
    FixedMeasurer m_measurer;
    ToolBars m_bars{m_windows, m_measurer};
};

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
    const BarRect inner = m_bars.AdjustRectForToolBars({0, 0, 800, 600}, true);
    EXPECT_EQ(inner, (BarRect{32, 36, 800, 600}));
    EXPECT_EQ(m_windows.placed[TopEdge], (BarRect{0, 0, 800, 36}));
    EXPECT_EQ(m_windows.placed[LeftEdge], (BarRect{0, 36, 32, 600}));
}

TEST_F(ToolBarsTest, RecordsAreReadWhateverTheirCase) {
    struct Case {
        const char* text;
        int16_t shown, side, row, x, y;
    };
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
    for (const char* articles : {"", "0"}) {
        if (*articles) {
            ASSERT_TRUE(platform::ProfilePutText("Toolbar", "Articles", articles));
        }
        m_bars.LoadToolBarLayout();
        ASSERT_EQ(m_bars.Records().size(), 4u);
        EXPECT_EQ(ReadIniWithConfigParser("Toolbar", "Articles"), "4");
        EXPECT_EQ(ReadIniWithConfigParser("Toolbar", "Toolbar4").rfind("NORMAL4,On,Bar2,1,0,", 0),
                  0u);
        EXPECT_EQ(m_bars.Records()[1].name, "NORMAL2");
        EXPECT_EQ(m_bars.Records()[1].items.size(), 13u);
        ASSERT_TRUE(m_file->RemoveSection("Toolbar"));
    }
}

TEST_F(ToolBarsTest, LayoutOffWritesOnlyTheItemsAndStillStarts) {
    ASSERT_TRUE(platform::ProfilePutText("Condition", "Toolbar", "off"));
    m_bars.LoadToolBarLayout();
    EXPECT_EQ(m_bars.Records().size(), 4u);
    m_bars.DestroyToolBars();
    EXPECT_FALSE(m_file->Find("Toolbar", "Articles").has_value());
    EXPECT_EQ(ReadIniWithConfigParser("Toolbar.NORMAL2", "Item1"), "0,0,1,2012,2012");
}

TEST_F(ToolBarsTest, ItemGapsSurviveSaveAndReload) {
    ASSERT_TRUE(platform::ProfilePutText("Toolbar.B", "Item1", "2,0,1,2012,2012"));
    ASSERT_TRUE(platform::ProfilePutText("Toolbar.B", "Item2", "3,1,1,2011,2011"));
    ASSERT_TRUE(platform::ProfilePutText("Toolbar.B", "Item3", "0,0,6,104"));
    ASSERT_TRUE(platform::ProfilePutText("Toolbar.B", "Item4", "0,0,9,1"));
    std::vector<ToolBarItem> items = LoadBarItems("B", m_measurer);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].x, 8);
    EXPECT_EQ(items[1].x, 8 + 27 + 12);
    SaveBarItems("B", items);
    EXPECT_EQ(m_file->Find("Toolbar.B", "Item1"), "0,0,1,2012,2012");
    EXPECT_EQ(m_file->Find("Toolbar.B", "Item2"), "3,1,1,2011,2011");
    EXPECT_EQ(m_file->Find("Toolbar.B", "Item3"), "0,0,6,104");
    EXPECT_FALSE(m_file->Find("Toolbar.B", "Item4").has_value());
}

TEST_F(ToolBarsTest, DockingAtEachEdge) {
    const BarRect client{0, 0, 800, 600};
    struct Case {
        int edge;
        BarPoint point;
        int16_t side, row;
        int window;
    };
    const Case cases[] = {
        {TopEdge, {10, 5}, SideHorizontal, 1, TopEdge},
        {TopEdge, {10, 40}, SideHorizontal, 2, TopEdge},
        {BottomEdge, {10, 600 - 18 - 30}, SideHorizontal, -1, BottomEdge},
        {LeftEdge, {5, 100}, SideVertical, 1, LeftEdge},
        {RightEdge, {790, 100}, SideVertical, -1, RightEdge},
    };
    for (const Case& c : cases) {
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
    EXPECT_EQ(m_bars.DockBarAtEdge(0, BottomEdge, {10, 600 + 10}, {0, 0, 800, 600}), 0);
    EXPECT_EQ(m_bars.Records()[0].row, 1);
}

TEST_F(ToolBarsTest, ADropOnTheSecondHalfOfABarGoesBehindItAndPushesTheRest) {
    auto& bars = m_bars.Records();
    bars.push_back(Docked(SideHorizontal, 1, 0, 100));
    bars.push_back(Docked(SideHorizontal, 1, 100, 100));
    bars.push_back(Docked(SideHorizontal, 1, 260, 100));
    bars.push_back(Docked(SideHorizontal, 2, 0, 50));
    EXPECT_EQ(m_bars.DockBarAtEdge(3, TopEdge, {70, 10}, {0, 0, 800, 600}), 0);
    // The dropped bar has no items, so it is one cell wide.
    EXPECT_EQ(bars[3].x, 100);
    EXPECT_EQ(bars[1].x, 100 + 32);
    EXPECT_EQ(bars[2].x, 260);
}

TEST_F(ToolBarsTest, AnOverfullRowWrapsIntoANewRowAndTheInnerRowsMoveIn) {
    auto& bars = m_bars.Records();
    bars.push_back(Docked(SideHorizontal, 1, 0, 500));
    bars.push_back(Docked(SideHorizontal, 1, 500, 350));
    bars.push_back(Docked(SideHorizontal, 1, 850, 50));
    bars.push_back(Docked(SideHorizontal, 2, 0, 100));
    bars.push_back(Docked(SideHorizontal, 3, 0, 100));
    EXPECT_EQ(m_bars.DockBarAtEdge(4, TopEdge, {10, 10}, {0, 0, 800, 600}), 1);
    // Packed: 0, the dropped bar at 500, 532 (straddles the width and stays), 882 wraps.
    const int rows[] = {1, 1, 2, 3, 1};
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
    m_bars.RemoveToolBar(0);
    EXPECT_EQ(bars[1].row, 1);
    EXPECT_EQ(bars[1].y, 0);
}

TEST_F(ToolBarsTest, ShowingADockedBarOpensANewInnermostRow) {
    auto& bars = m_bars.Records();
    bars.push_back(Docked(SideHorizontal, 1, 0, 100));
    bars.push_back(Docked(SideHorizontal, 1, 100, 100));
    m_bars.RemoveToolBar(1);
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
    EXPECT_EQ(m_bars.NearRows(1), 1);
    m_bars.DockBarAtEdge(1, LeftEdge, {3, 100}, {0, 0, 800, 600});
    EXPECT_EQ(bars[1].side, SideVertical);
    EXPECT_EQ(bars[1].window, LeftEdge);
    EXPECT_EQ(m_windows.destroyed, std::vector<int>{100});
}

TEST_F(ToolBarsTest, AFloatingBarBreaksItsItemsIntoLines) {
    std::vector<ToolBarItem> items(4);
    for (ToolBarItem& item : items) {
        item.kind = ButtonItem;
        item.width = 27;
        item.height = 27;
    }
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
    CommandButtons buttons(m_bars, [&](int) { ++repaints; });
    auto state = [&](int command) { return buttons.ButtonState(command); };
    buttons.SetCommandButtonsPressed(999, 11000, 2012);
    EXPECT_EQ(state(2012), ButtonPressed);
    buttons.SetCommandButtonsPressed(999, 11000, 2011);
    EXPECT_EQ(state(2012), ButtonUp);
    EXPECT_EQ(state(2011), ButtonPressed);
    buttons.SetCommandButtonsEnabled(2011, 2011, false);
    buttons.SetCommandButtonsPressed(999, 11000, 2011);
    EXPECT_EQ(state(2011), ButtonDisabled);
    buttons.SetCommandButtonsPressed(999, 11000, 1009);
    buttons.SetCommandButtonsEnabled(1009, 1009, true);
    EXPECT_EQ(state(1009), ButtonUp);
    m_bars.RemoveToolBar(1);
    repaints = 0;
    buttons.SetCommandButtonsEnabled(2012, 2012, false);
    EXPECT_EQ(state(2012), ButtonDisabled);
    EXPECT_EQ(repaints, 0);
    buttons.EnableDocumentCommands(false);
    EXPECT_EQ(state(1009), ButtonDisabled);
    EXPECT_EQ(state(1001), ButtonUp);
    EXPECT_EQ(state(1110), ButtonDisabled);

    std::vector<int> sent;
    EXPECT_FALSE(buttons.ClickButtonItem(1, 0, [&](int id) { sent.push_back(id); }));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(buttons.ClickButtonItem(0, 2, [&](int id) { sent.push_back(id); }));
    EXPECT_EQ(sent, std::vector<int>{1001});
    EXPECT_EQ(state(1001), ButtonPressed);
    buttons.ResetCommandButtons(1001);
    EXPECT_EQ(state(1001), ButtonPressed);
    buttons.ResetCommandButtons(0);
    EXPECT_EQ(state(1001), ButtonUp);
    EXPECT_EQ(state(1009), ButtonDisabled);
}

} // namespace
} // namespace shell
