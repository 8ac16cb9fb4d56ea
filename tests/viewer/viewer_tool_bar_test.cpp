// The viewer's bar table and the tool-number field's hit test and click model.

#include "viewer/viewer_tool_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/layer_display_table.h"
#include "platform/raster_device.h"
#include "tests/platform/raster_art.h"
#include "tests/support/test_paths.h"

namespace viewer {
namespace {

// Pins the table entry by entry, because the order of the items is part of what is expected: 1709
// and 1710 stand before 1707 and 1708.
TEST(ViewerBarTable, OneStandardBarWithTheFieldAndNineteenButtons) {
    const shell::BarSet set = ViewerBarSet();
    // Fatal, since the next line indexes the first bar.
    ASSERT_EQ(set.bars.size(), 1u);
    const shell::BuiltInBar& bar = set.bars[0];
    EXPECT_STREQ(bar.name, "標準１");
    EXPECT_EQ(bar.shown, 1);
    EXPECT_EQ(bar.side, shell::SideHorizontal);
    EXPECT_EQ(bar.y, 1);
    const auto items = set.itemTable(bar.barId);
    // The field and 19 buttons. Fatal too, as the loop below reads up to index 19.
    ASSERT_EQ(items.size(), 20u);
    EXPECT_EQ(items[0].kind, ToolNumberFieldKind);
    EXPECT_EQ(items[0].commandId, ToolNumberFieldParameter);
    // Command number and bitmap number of each button. They are often equal, but the projection
    // buttons use a bitmap numbered a hundred lower, such as 1701 with 1601.
    const std::vector<std::pair<int, int>> buttons = {
        {1101, 1101},  {1110, 1110}, {6031, 6031}, {6023, 6023},  {57650, 7001},
        {57652, 7002}, {1611, 1611}, {1612, 1612}, {57665, 1050}, {1701, 1601},
        {1702, 1602},  {1703, 1603}, {1704, 1604}, {1705, 1605},  {1706, 1606},
        {1709, 1609},  {1710, 1610}, {1707, 1607}, {1708, 1608}};
    // Item 0 is the number field, so button i stands at i + 1.
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(items[i + 1].kind, shell::ButtonItem);
        EXPECT_EQ(items[i + 1].commandId, buttons[i].first);
        EXPECT_EQ(items[i + 1].bitmapId, buttons[i].second);
    }
    // An id without a table gives an empty list.
    EXPECT_TRUE(set.itemTable(1102).empty());
}

struct HitCase {
    int x;
    int y;
    // Rows that name only a hit leave the cell at its default, and the test compares that too: a
    // hit on the label or a box must not carry a cell number.
    ToolFieldTarget target;
};

TEST(ToolNumberField, HitTestFindsLabelCellsAndBoxes) {
    const ToolFieldMetrics m; // label 56, cells 8 by 18
    // The second row starts at y = 18 and ends before 36. Cells count from 1 and start at the
    // label's right edge: x = 63 gives (63 - 56) / 8 = 0, cell 1; x = 64 gives cell 2; x = 56 + 12
    // * 8 = 152 gives cell 13. Width() is the first x outside the field.
    const std::vector<HitCase> cases = {
        {10, 5, {ToolFieldHit::Label}},        {55, 17, {ToolFieldHit::Label}},
        {1, 20, {ToolFieldHit::None}},         {3, 20, {ToolFieldHit::On}},
        {25, 30, {ToolFieldHit::On}},          {26, 20, {ToolFieldHit::Off}},
        {47, 20, {ToolFieldHit::Off}},         {50, 20, {ToolFieldHit::None}},
        {56, 20, {ToolFieldHit::Cell, 1}},     {63, 35, {ToolFieldHit::Cell, 1}},
        {64, 20, {ToolFieldHit::Cell, 2}},     {56 + 12 * 8, 20, {ToolFieldHit::Cell, 13}},
        {60, 5, {ToolFieldHit::None}}, // a row-1 cell is only a caption
        {m.Width(), 20, {ToolFieldHit::None}}, {60, 36, {ToolFieldHit::None}},
        {-1, 20, {ToolFieldHit::None}},
    };
    for (const HitCase& c : cases) {
        // Adds the point to a failure message, as the loop would otherwise hide which row failed.
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const ToolFieldTarget got = HitToolNumberField(m, c.x, c.y);
        EXPECT_EQ(got.hit, c.target.hit);
        EXPECT_EQ(got.cell, c.target.cell);
    }
}

// One state runs through the whole test, so each step builds on the one before it. Cell n stands
// for tools[n - 1], while cell 13 switches the separate rapid flag.
TEST(ToolNumberField, ClicksToggleToolsAndHAndOnOffSetThemAll) {
    ToolDisplayState state;
    EXPECT_TRUE(ApplyToolFieldClick({ToolFieldHit::Cell, 1}, state));
    EXPECT_EQ(state.tools[0], ToolHidden);
    EXPECT_TRUE(ApplyToolFieldClick({ToolFieldHit::Cell, 13}, state));
    EXPECT_EQ(state.rapidHidden, 1);
    EXPECT_TRUE(ApplyToolFieldClick({ToolFieldHit::Cell, 1}, state));
    EXPECT_EQ(state.tools[0], ToolShown);

    EXPECT_TRUE(ApplyToolFieldClick({ToolFieldHit::Off}, state));
    for (int16_t tool : state.tools) {
        EXPECT_EQ(tool, ToolHidden);
    }
    // Already 1 from the click on cell 13, and Off keeps it so.
    EXPECT_EQ(state.rapidHidden, 1);
    EXPECT_TRUE(ApplyToolFieldClick({ToolFieldHit::On}, state));
    for (int16_t tool : state.tools) {
        EXPECT_EQ(tool, ToolShown);
    }
    EXPECT_EQ(state.rapidHidden, 0);

    // Clicks on the label or on nothing return false, and the copy shows that the tools stayed as
    // they were.
    const ToolDisplayState before = state;
    EXPECT_FALSE(ApplyToolFieldClick({ToolFieldHit::Label}, state));
    EXPECT_FALSE(ApplyToolFieldClick({ToolFieldHit::None}, state));
    EXPECT_EQ(state.tools, before.tools);
}

TEST(ToolNumberField, ToolStatesTravelInThePenFlags) {
    model::LayerDisplayTable display;
    // With all flags set every tool reads as shown, so the one click on cell 3 hides it.
    display.penFlags.fill(model::AllDisplayFlags);
    ToolDisplayState state = ReadToolDisplay(display, 0);
    ApplyToolFieldClick({ToolFieldHit::Cell, 3}, state);
    WriteToolDisplay(state, display);
    // Cell 3, tools[2], penFlags[2] and pen 3 are the same tool: the arrays count from 0, the
    // cells and IsPenShown from 1. The neighbour at index 3 must stay shown.
    EXPECT_EQ(display.penFlags[2], HiddenToolPenFlags);
    EXPECT_EQ(display.penFlags[3], ShownToolPenFlags);
    EXPECT_FALSE(display.IsPenShown(3));
    EXPECT_EQ(ReadToolDisplay(display, 1).tools[2], ToolHidden);
    // The rapid flag has no place in the pen flags; it comes back from the second argument.
    EXPECT_EQ(ReadToolDisplay(display, 1).rapidHidden, 1);
}

// Cells 1 and 4 trade colours; 7 and 13 keep their own number.
TEST(ToolNumberField, CellOneShowsPenFourAndCellFourPenOne) {
    EXPECT_EQ(ToolCellColorIndex(1), 4);
    EXPECT_EQ(ToolCellColorIndex(4), 1);
    EXPECT_EQ(ToolCellColorIndex(7), 7);
    EXPECT_EQ(ToolCellColorIndex(13), 13);
}

// Writes the text calls down as lines instead of drawing them, so the golden file holds the words
// and their rectangles and depends on no font.
class TextLog : public ToolFieldTexts {
public:
    void DrawLabel(int textId, int left, int top, int right, int bottom) override {
        Add("label " + std::to_string(textId), left, top, right, bottom);
    }
    void DrawCell(std::string_view text, bool pressed, int left, int top, int right,
                  int bottom) override {
        Add("cell " + std::string(text) + (pressed ? " pressed" : ""), left, top, right, bottom);
    }
    void DrawBoxText(std::string_view text, int left, int top, int right, int bottom) override {
        Add("box " + std::string(text), left, top, right, bottom);
    }
    std::string log;

private:
    // One line per call in call order: a cell with the text 5 from (1, 2) to (3, 4) gives "cell 5
    // 1,2-3,4".
    void Add(const std::string& what, int left, int top, int right, int bottom) {
        log += what + " " + std::to_string(left) + "," + std::to_string(top) + "-" +
               std::to_string(right) + "," + std::to_string(bottom) + "\n";
    }
};

// Colour-table index k as a colour of its own, so the picture names the pen of every cell.
platform::Color IndexColor(int index) {
    // Green and blue stay at 10, which none of the fixed legend colours has, so the indexes 1 to
    // 13 cannot be mistaken for paper, frame or grey.
    return platform::Rgb(static_cast<uint8_t>(index), 10, 10);
}

std::string ReadText(const std::string& path) {
    // Binary, so that line ends are compared as they are. A file that cannot be opened gives an
    // empty text, and the comparison then fails.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Set CORVEX_UPDATE_GOLDEN=1 to write the golden image anew (then look at every change).
TEST(ToolNumberField, PaintsCellsInTheirPensColoursAndHiddenOnesGrey) {
    const std::string golden = test_support::TestDataFolder() + "/viewer/tool_number_field.txt";
    ToolDisplayState state;
    // Hides cell 3; the next line does the same for cell 13.
    state.tools[2] = ToolHidden;
    state.rapidHidden = 1;
    const ToolFieldMetrics metrics;
    // Four pixels larger than the field, which is painted at (2, 2). That leaves a border of two
    // pixels in the background colour, where any paint outside the field would show.
    platform::RasterDevice device(metrics.Width() + 4, metrics.Height() + 4,
                                  platform::Rgb(1, 2, 3));
    TextLog texts;
    PaintToolNumberField(device, 2, 2, metrics, state, IndexColor, texts);
    std::map<platform::Color, char> legend = {
        {platform::Rgb(1, 2, 3), '.'},
        {platform::White, ' '},
        {platform::Black, '#'},
        {platform::Rgb(192, 192, 192), '-'},
        {platform::Rgb(127, 127, 127), 'd'},
        {platform::Rgb(200, 200, 200), 'l'},
    };
    for (int index = 1; index <= 13; ++index) {
        // One character per pen: index 9 gives 9, index 10 gives A and index 13 gives D.
        legend[IndexColor(index)] = "123456789ABCD"[index - 1];
    }
    const std::string picture = test_support::RasterArt(device, legend) + texts.log;
    if (std::getenv("CORVEX_UPDATE_GOLDEN") != nullptr) {
        // The unnamed stream closes at the end of this statement, so the comparison below reads
        // the finished file.
        std::ofstream(golden, std::ios::binary) << picture;
    }
    EXPECT_EQ(picture, ReadText(golden));
}

} // namespace
} // namespace viewer

namespace viewer {
namespace {

// Gives fixed sizes, so the layout of the bar does not hang on real bitmaps or fonts.
class FixedMeasurer : public shell::ItemMeasurer {
public:
    shell::BarPoint MeasureItem(const shell::ToolBarItem& item) const override {
        return item.kind == shell::ButtonItem ? shell::BarPoint{27, 27} : shell::BarPoint{170, 36};
    }
};

// Stands in for the window system: most calls do nothing, a floating window gets the number 100
// and an edge measures 800 by 36.
class NoWindows : public shell::BarWindowLayer {
public:
    int CreateFloatingWindow(const shell::BarRect&) override { return 100; }
    void DestroyFloatingWindow(int) override {}
    void MoveFloatingWindow(int, const shell::BarRect&) override {}
    shell::BarPoint ClientOffset(int) const override { return {}; }
    shell::BarPoint EdgeWindowSize(int) const override { return {800, 36}; }
    void InvalidateEdge(int) override {}
    void PlaceEdgeWindow(int, const shell::BarRect&) override {}
    void ShowBarWindows(bool) override {}
};

class ViewerBarButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The set must be in place before the bars are created from it.
        m_bars.UseBarSet(ViewerBarSet());
        m_bars.CreateToolBars();
    }
    int16_t State(int command) const { return m_buttons.ButtonState(command); }

    // The order of these members matters: the bars are constructed with the window layer and the
    // measurer, the buttons with the bars, and C++ builds members in the order of declaration.
    NoWindows m_windows;
    FixedMeasurer m_measurer;
    shell::ToolBars m_bars{m_windows, m_measurer};
    shell::CommandButtons m_buttons{m_bars, [](int) {}};
};

TEST_F(ViewerBarButtonsTest, TheBuiltBarIsTheViewersOneBarDockedAtTheTop) {
    ASSERT_EQ(m_bars.Records().size(), 1u);
    const shell::BarRecord& bar = m_bars.Records()[0];
    EXPECT_EQ(bar.name, "標準１");
    // The horizontal side in the table ends up as the top edge in the built record.
    EXPECT_EQ(bar.window, shell::TopEdge);
    ASSERT_EQ(bar.items.size(), 20u);
    EXPECT_EQ(bar.items[0].kind, ToolNumberFieldKind);
}

// Without a document window every document command is greyed; the colour dialog, the bar reset,
// the preview, the exit and the projection buttons stay usable.
TEST_F(ViewerBarButtonsTest, DocumentCommandsFollowTheOpenWindowFlag) {
    struct Case {
        int command;
        int16_t closed;
        int16_t open;
    };
    const std::vector<Case> cases = {
        {1101, shell::ButtonDisabled, shell::ButtonUp},
        {1110, shell::ButtonDisabled, shell::ButtonUp},
        {6023, shell::ButtonDisabled, shell::ButtonUp},
        {57650, shell::ButtonDisabled, shell::ButtonUp},
        {57652, shell::ButtonDisabled, shell::ButtonUp},
        {6031, shell::ButtonUp, shell::ButtonUp},
        {1611, shell::ButtonUp, shell::ButtonUp},
        {57665, shell::ButtonUp, shell::ButtonUp},
        {1705, shell::ButtonUp, shell::ButtonUp},
    };
    ViewerEnableDocumentCommands(m_buttons, false, false);
    for (const Case& c : cases) {
        EXPECT_EQ(State(c.command), c.closed) << c.command;
    }
    // Called on the same buttons again, so the first five rows also show that a disabled button
    // comes back up. The last four are up both times.
    ViewerEnableDocumentCommands(m_buttons, true, false);
    for (const Case& c : cases) {
        EXPECT_EQ(State(c.command), c.open) << c.command;
    }
}

TEST_F(ViewerBarButtonsTest, RefreshPressesTheOpenProjectionsAndReleasesTheRest) {
    // Two buttons start pressed, so their release by the refresh can be seen.
    m_buttons.SetCommandButtonsPressed(1110, 1110, 1110);
    m_buttons.SetCommandButtonsPressed(1702, 1702, 1702);
    ViewerRefreshPressedStates(
        m_buttons, 0, [](int projection) { return projection == 1601 || projection == 1605; });
    EXPECT_EQ(State(1110), shell::ButtonUp);
    // The callback is asked with projection numbers, a hundred below the commands: 1601 presses
    // button 1701 and 1605 presses 1705.
    EXPECT_EQ(State(1701), shell::ButtonPressed);
    EXPECT_EQ(State(1705), shell::ButtonPressed);
    EXPECT_EQ(State(1702), shell::ButtonUp);
    EXPECT_EQ(State(57665), shell::ButtonUp);
}

} // namespace
} // namespace viewer
