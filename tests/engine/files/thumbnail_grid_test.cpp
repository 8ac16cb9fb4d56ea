/*
 * Checks the thumbnail grid from its arithmetic down to single pixels. The model tests build a
 * ThumbnailGridModel without a window, give it a client size and an item count, then scroll, click
 * or press keys and read the outcome from State(), the shared state which they also write to
 * directly. BeginLayout puts the running cell position at the first cell before the cells are
 * walked. The picture tests draw into raster devices and probe the pixels, and the rest cover the
 * file type filter and symbol library files written to a temporary folder.
 */
#include "engine/files/thumbnail_grid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/files/icon_drawing.h"
#include "engine/files/symbol_library.h"
#include "engine/files/thumbnail_grid_drawing.h"
#include "engine/files/thumbnail_grid_items.h"
#include "platform/byte_order.h"
#include "platform/raster_device.h"
#include "tests/engine/files/symbol_test_support.h"
#include "tests/support/test_paths.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// With these units a small cell is 92 x 112 and the first cell starts at x = 8, y = 16 / 2 = 8.
// The pixel positions in the tests below are worked out from these numbers, so a change here moves
// them all.
constexpr DialogBaseUnits Units8{8, 16};

// The model gets its paths through a callback that takes an index, so no such file has to exist.
// The index in the name shows which item was asked for.
std::string PathOf(int index) {
    return "/data/item" + std::to_string(index) + ".vkt";
}

// A files grid of 284 x 224 pixels: three columns of 92 and two rows of 112.
ThumbnailGridModel ThreeByTwo(int count) {
    // 284 = 8 + 3 * 92, the left margin and three whole columns, and 224 = 2 * 112. The count
    // changes the scroll range but not the columns or the rows on a page, and 0 is a valid count.
    ThumbnailGridModel model(GridKind::Files, Units8);
    model.Resize(284, 224, count);
    return model;
}

TEST(ThumbnailGridModel, CellSizesFollowTheBaseUnitsAndTheView) {
    struct Case {
        GridKind kind;
        bool enlarged;
        DialogBaseUnits units;
        int width;
        int height;
    };
    // The small widths fit units.x + max(84, 10 * units.x): 8 gives 8 + 84 = 92, 9 gives 9 + 90 =
    // 99, 7 gives 7 + 84 = 91. Enlarged, 84 becomes 168: 8 + 168 = 176 and 18 + 180 = 198. The
    // height depends on units.y alone, so 18 x 16 keeps 171.
    const Case cases[] = {
        {GridKind::Files, false, {8, 16}, 92, 112},   {GridKind::Files, false, {9, 18}, 99, 118},
        {GridKind::Files, true, {8, 16}, 176, 171},   {GridKind::Files, true, {18, 16}, 198, 171},
        {GridKind::Symbols, false, {8, 16}, 92, 112}, {GridKind::Symbols, false, {9, 16}, 99, 112},
        {GridKind::Symbols, false, {7, 16}, 91, 112},
    };
    for (const Case& c : cases) {
        ThumbnailGridModel model(c.kind, c.units);
        // The flag is set before BeginLayout, which has to work out the sizes and the start
        // position from the kind, the units and the flag without a Resize.
        model.State().enlarged = c.enlarged;
        model.SetClient({0, 0, 500, 500});
        model.BeginLayout();
        EXPECT_EQ(model.State().cellWidth, c.width) << c.units.x << " " << c.enlarged;
        EXPECT_EQ(model.State().cellHeight, c.height) << c.units.y << " " << c.enlarged;
        EXPECT_EQ(model.State().rowHeight, c.height);
        EXPECT_EQ(model.State().cellX, c.units.x);
        EXPECT_EQ(model.State().cellY, c.units.y / 2);
    }
}

TEST(ThumbnailGridModel, TheMaximumTopRowComesFromItemsColumnsAndRows) {
    struct Case {
        int count;
        int width;
        int height;
        int rowsPerPage;
        int maxTopRow;
    };
    // The maximum is the total rows less the whole rows on a page, and not below 0. For 9 items in
    // 376 x 335: 376 / 92 = 4 columns, 335 / 112 = 2 whole rows, 9 items fill 3 rows, and 3 - 2 =
    // 1. At a width of 50 the single column gives 5 rows, and 5 - 1 = 4.
    const Case cases[] = {
        {10, 284, 224, 2, 2}, // 3 columns, 4 rows, 2 on a page
        {0, 284, 224, 2, 0},  {6, 284, 224, 2, 0},
        {7, 284, 224, 2, 1},  {5, 50, 112, 1, 4}, // too narrow for a column: still one
        {9, 376, 335, 2, 1},                      // 4 columns, partial rows do not count
    };
    for (const Case& c : cases) {
        ThumbnailGridModel model(GridKind::Files, Units8);
        model.Resize(c.width, c.height, c.count);
        EXPECT_EQ(model.State().rowsPerPage, c.rowsPerPage) << c.count << " " << c.width;
        EXPECT_EQ(model.State().maxTopRow, c.maxTopRow) << c.count << " " << c.width;
    }
}

TEST(ThumbnailGridModel, ResizeKeepsTheTopRowInsideTheNewRange) {
    // 30 items make 10 rows, so the top row may reach 10 - 2 = 8. At a height of 560 five rows fit
    // and the limit falls to 10 - 5 = 5; a top row left at 8 would show empty rows below the last
    // item.
    ThumbnailGridModel model = ThreeByTwo(30);
    model.Scroll(8);
    EXPECT_EQ(model.State().topRow, 8);
    model.Resize(284, 560, 30); // five rows on a page
    EXPECT_EQ(model.State().maxTopRow, 5);
    EXPECT_EQ(model.State().topRow, 5);
}

TEST(ThumbnailGridModel, EveryScrollCodeAndTheWheelGiveTheirStep) {
    ThumbnailGridModel model = ThreeByTwo(21); // 7 rows, maximum top row 5
    // Row 3 leaves room in both directions. ScrollStepOf works out a step without taking it, so
    // all the cases below start from this same row.
    model.Scroll(3);
    struct Case {
        ScrollCode code;
        int thumb;
        int step;
    };
    // Steps are relative to the top row 3: a thumb tracked to 1 gives 1 - 3 = -2, Top gives 0 - 3
    // = -3 and Bottom 5 - 3 = 2. ThumbPosition gives 0 even with the thumb at 1, so letting go of
    // the thumb adds no movement to what ThumbTrack did.
    const Case cases[] = {
        {ScrollCode::LineUp, 0, -1},     {ScrollCode::LineDown, 0, 1},
        {ScrollCode::PageUp, 0, -2},     {ScrollCode::PageDown, 0, 2},
        {ScrollCode::ThumbTrack, 1, -2}, {ScrollCode::ThumbPosition, 1, 0},
        {ScrollCode::Top, 0, -3},        {ScrollCode::Bottom, 0, 2},
        {ScrollCode::EndScroll, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.ScrollStepOf(c.code, c.thumb), c.step) << static_cast<int>(c.code);
    }
    // The wheel counts by its sign: -240 is still one row, and a positive turn goes towards the
    // top.
    EXPECT_EQ(ThumbnailGridModel::WheelStep(120), -1);
    EXPECT_EQ(ThumbnailGridModel::WheelStep(-240), 1);
    EXPECT_EQ(ThumbnailGridModel::WheelStep(0), 0);

    model.State().rowsPerPage = 0; // a window lower than one row still pages by one
    EXPECT_EQ(model.ScrollStepOf(ScrollCode::PageUp, 0), -1);
    EXPECT_EQ(model.ScrollStepOf(ScrollCode::PageDown, 0), 1);
}

TEST(ThumbnailGridModel, ScrollingIsClampedAndRepaintsTheRowsItUncovers) {
    ThumbnailGridModel model = ThreeByTwo(21);
    // One row down shifts the picture by -112. The view is 224 high, so the uncovered strip starts
    // at 224 - 112 = 112.
    ScrollMove down = model.Scroll(1);
    EXPECT_EQ(down.step, 1);
    EXPECT_EQ(down.dy, -112);
    EXPECT_EQ(down.repaintFromY, 112);
    // From row 1 the request for 100 rows is cut to 5 - 1 = 4. Four rows are 448 pixels, more than
    // the 224 of the view, so nothing on the screen can be kept and the repaint starts at 0.
    down = model.Scroll(100);
    EXPECT_EQ(down.step, 4);
    EXPECT_EQ(model.State().topRow, 5);
    EXPECT_EQ(down.repaintFromY, 0);
    EXPECT_EQ(model.Scroll(1).step, 0); // at the bottom already
    // Upwards the step is cut to -5 and dy is 5 * 112 = 560. repaintFromY is -1 for this
    // direction, so a caller must test for it before using it as a position.
    const ScrollMove up = model.Scroll(-100);
    EXPECT_EQ(up.step, -5);
    EXPECT_EQ(up.dy, 560);
    EXPECT_EQ(up.repaintFromY, -1);
    EXPECT_EQ(model.State().topRow, 0);

    ThumbnailGridModel empty = ThreeByTwo(0);
    EXPECT_EQ(empty.State().maxTopRow, 0);
    EXPECT_EQ(empty.Scroll(empty.ScrollStepOf(ScrollCode::Bottom, 0)).step, 0);
}

TEST(ThumbnailGridModel, PaintingWalksTheVisibleCellsFromTheTopRow) {
    ThumbnailGridModel model = ThreeByTwo(10);
    model.Scroll(1);
    model.BeginLayout();
    // Top row 1 times 3 columns is item 3.
    EXPECT_EQ(model.FirstVisibleItem(), 3);
    std::vector<int> visited;
    std::vector<platform::DevicePoint> places;
    // The walk moves cellX and cellY along for each call, so the callback reads its place from the
    // state. Two rows of three cells give items 3 to 8; item 9 is in the row below the page. The
    // last place is x = 8 + 2 * 92 = 192, y = 8 + 112 = 120.
    model.WalkVisibleCells(10, [&](int index) {
        visited.push_back(index);
        places.push_back({model.State().cellX, model.State().cellY});
    });
    EXPECT_EQ(visited, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(places.front(), (platform::DevicePoint{8, 8}));
    EXPECT_EQ(places.back(), (platform::DevicePoint{192, 120}));
}

TEST(ThumbnailGridModel, ClicksSelectTheCellUnderThePointAndClearBetweenCells) {
    ThumbnailGridModel model = ThreeByTwo(5);
    struct Case {
        int x;
        int y;
        int selected;
    };
    // The cells touch each other: columns cover x 8 to 99, 100 to 191 and 192 to 283, rows y 8 to
    // 119 and 120 to 231. Hence (99, 119) is still item 0 and (100, 8) is item 1. A point left of
    // 8 or above 8 hits no cell, and (283, 230) falls on the missing item 5, like (192, 120).
    const Case cases[] = {
        {8, 8, 0},     {99, 119, 0}, {100, 8, 1},  {283, 230, -1}, {8, 120, 3},
        {191, 60, 1},  {7, 60, -1},  {150, 4, -1}, {192, 120, -1}, // item 5 does not exist
        {190, 150, 4},
    };
    for (const Case& c : cases) {
        model.SelectAt(c.x, c.y, 5, PathOf);
        EXPECT_EQ(model.State().selectedIndex, c.selected) << c.x << "," << c.y;
        if (c.selected >= 0) {
            EXPECT_EQ(model.State().selectionText, PathOf(c.selected));
        }
    }
    // A click between cells keeps the last selection text.
    model.SelectAt(4, 4, 5, PathOf);
    EXPECT_EQ(model.State().selectedIndex, -1);
    // (4, 4) lies in the left and top margin. The text is that of the last row of the table, item
    // 4.
    EXPECT_EQ(model.State().selectionText, PathOf(4));

    ThumbnailGridModel scrolled = ThreeByTwo(10);
    scrolled.Scroll(1);
    // (10, 10) is the first cell on the screen, and one row of three items is scrolled off above
    // it, so the item is 0 + 3.
    const SelectionChange change = scrolled.SelectAt(10, 10, 10, PathOf);
    EXPECT_EQ(change.selected, 3);
    EXPECT_EQ(change.previous, -1);
}

TEST(ThumbnailGridModel, ArrowKeysMoveTheSelectionInsideTheItems) {
    struct Case {
        int count;
        int from;
        GridKey key;
        int to;
    };
    // Left and Right move by 1, Up and Down by the 3 columns, and a target outside 0 to count - 1
    // leaves the selection alone. Nothing selected counts as -1, so Right gives 0 and Down gives
    // -1 + 3 = 2, which exists among 10 items but not among 2.
    const Case cases[] = {
        {10, -1, GridKey::Right, 0}, {10, -1, GridKey::Down, 2},  {10, -1, GridKey::Left, -1},
        {10, -1, GridKey::Up, -1},   {10, 0, GridKey::Left, 0},   {10, 0, GridKey::Up, 0},
        {10, 9, GridKey::Right, 9},  {10, 9, GridKey::Down, 9},   {10, 4, GridKey::Up, 1},
        {10, 4, GridKey::Down, 7},   {10, 4, GridKey::Left, 3},   {10, 4, GridKey::Right, 5},
        {10, 4, GridKey::Other, 4},  {0, -1, GridKey::Right, -1}, {0, -1, GridKey::Down, -1},
        {2, -1, GridKey::Down, -1}, // the item below nothing does not exist
    };
    for (const Case& c : cases) {
        ThumbnailGridModel model = ThreeByTwo(c.count);
        model.State().selectedIndex = c.from;
        model.MoveSelection(c.key, c.count, PathOf);
        EXPECT_EQ(model.State().selectedIndex, c.to) << c.count << " " << c.from;
    }
    // The selection text follows also to an item outside the visible rows.
    ThumbnailGridModel model = ThreeByTwo(10);
    // 5 + 3 = 8 is in row 2, while the page shows rows 0 and 1. MoveSelection does not scroll, so
    // the top row stays 0.
    model.State().selectedIndex = 5;
    model.MoveSelection(GridKey::Down, 10, PathOf);
    EXPECT_EQ(model.State().selectionText, PathOf(8));
    EXPECT_EQ(model.State().topRow, 0);
}

TEST(ThumbnailGridModel, ResetScrollGoesBackToTheTopWithNothingSelected) {
    ThumbnailGridModel model = ThreeByTwo(21);
    model.Scroll(3);
    model.State().selectedIndex = 4;
    // The model was sized for 21 items. ResetScroll gets the new count and must work out the range
    // again from the client size it already has.
    model.ResetScroll(12);
    EXPECT_EQ(model.State().topRow, 0);
    EXPECT_EQ(model.State().selectedIndex, -1);
    EXPECT_EQ(model.State().rowsPerPage, 2);
    EXPECT_EQ(model.State().maxTopRow, 2); // 284 / 92: three columns, four rows
}

TEST(ThumbnailGridModel, ADoubleClickTakesTheSelectedPathAgain) {
    ThumbnailGridModel model = ThreeByTwo(5);
    model.SelectAt(100, 8, 5, PathOf);
    // With the text emptied, the path can come back just by way of the selected index.
    model.State().selectionText.clear();
    model.TakeSelection(5, PathOf);
    EXPECT_EQ(model.State().selectionText, PathOf(1));
    model.SelectAt(4, 4, 5, PathOf);
    // A click in the margin leaves no index, so TakeSelection must not touch the text.
    model.State().selectionText = "last";
    model.TakeSelection(5, PathOf);
    EXPECT_EQ(model.State().selectionText, "last");
}

// Gives each test its own folder with a copy of the sample drawing, and the colours the frames are
// drawn in.
class ThumbnailPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "thumbnail_grid_XXXXXX";
        // mkdtemp replaces the XXXXXX inside the string itself, so the string must be writable and
        // m_folder may be set only after the call.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_drawing = m_folder / "plan.vkt";
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt",
                      m_drawing);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
    fs::path m_drawing;
    // Both colours differ from black, white and the test background, so a probed pixel shows which
    // part of a frame painted it.
    FrameColours m_colours{platform::Rgb(250, 250, 250), platform::Rgb(0, 0, 200)};
};

TEST_F(ThumbnailPictureTest, TheExtensionAndTheViewChooseThePicture) {
    struct Case {
        const char* path;
        bool enlarged;
        CellPicture picture;
    };
    // The choice needs nothing but the name, compared without regard to letter case. The enlarged
    // view changes the picture for vkt alone: zmn keeps the small drawing icon. A name with no
    // extension or an unlisted one falls to the shell icon.
    const Case cases[] = {
        {"a.vkt", false, CellPicture::DrawingIcon}, {"a.VKT", true, CellPicture::LargeDrawingIcon},
        {"a.zmn", true, CellPicture::DrawingIcon},  {"a.Bmp", true, CellPicture::Bitmap},
        {"folder", true, CellPicture::ShellIcon},   {"a.dxf", false, CellPicture::ShellIcon},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellPictureOf(c.path, c.enlarged), c.picture) << c.path;
    }
}

TEST_F(ThumbnailPictureTest, TheEnlargedViewShowsTheLargeIconOfADrawing) {
    platform::RasterDevice cell(300, 200, m_colours.window);
    ASSERT_TRUE(DrawCellPicture(cell, m_drawing, 10, 10, true, 20, m_colours));
    // The same icon is drawn alone at (0, 0) in a device of exactly the box size, on the same
    // window colour, so pixels the icon does not touch compare equal too.
    platform::RasterDevice icon(LargeBoxWidth, LargeBoxHeight, m_colours.window);
    ASSERT_EQ(DrawDrawingFileLargeIcon(icon, m_drawing, 0, 0, LargeBoxWidth, LargeBoxHeight),
              IconDrawn);
    for (int y = 0; y < LargeBoxHeight; ++y) {
        for (int x = 0; x < LargeBoxWidth; ++x) {
            ASSERT_EQ(cell.Pixel(10 + x, 10 + y), icon.Pixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(cell.Pixel(9, 9), platform::Black);                       // the frame
    EXPECT_EQ(cell.Pixel(10 + LargeBoxWidth + 1, 30), platform::White); // its inner edge
}

TEST_F(ThumbnailPictureTest, AnUnreadableFileLeavesItsBoxFramedAndEmpty) {
    std::ofstream(m_folder / "short.vkt", std::ios::binary) << "VKT";
    for (const char* name : {"missing.vkt", "missing.bmp", "short.vkt"}) {
        platform::RasterDevice cell(300, 200, m_colours.window);
        // The call returns true also where the file cannot be read, because the frame is drawn in
        // any case. The inside is probed for the two missing files; the three-byte drawing is held
        // to its frame.
        ASSERT_TRUE(DrawCellPicture(cell, m_folder / name, 10, 10, false, 20, m_colours));
        EXPECT_EQ(cell.Pixel(9, 9), platform::Black) << name;
        if (std::string(name) != "short.vkt") {
            EXPECT_EQ(cell.Pixel(40, 40), m_colours.window) << name;
        }
    }
}

TEST_F(ThumbnailPictureTest, FramesDrawBorderShadowAndCaptionStrip) {
    constexpr int X = 10;
    constexpr int Y = 10;
    // R and B are the first column and row past the box, so the frame lies outside the picture
    // area and the pixel at (X + 20, Y + 20) must keep the background.
    constexpr int R = X + SmallBoxWidth;
    constexpr int B = Y + SmallBoxHeight;
    const platform::Color background = platform::Rgb(1, 2, 3);
    platform::RasterDevice normal(200, 120, background);
    DrawThumbnailFrame(normal, X, Y, FrameStyle::Normal, 10, m_colours);
    struct Probe {
        int x;
        int y;
        platform::Color colour;
    };
    // Going right from the box: black at R, white at R + 1, the black shadow at R + 3, background
    // again at R + 4. The shadow starts below the top edge, so (R + 3, Y + 2) is still background.
    // Below the box, B + 6 is in the caption strip and B + 11 is past it.
    const Probe normalProbes[] = {
        {X - 1, Y - 1, platform::Black},   {X - 2, Y - 2, m_colours.window},
        {X + 20, Y + 20, background},      {R, Y + 10, platform::Black},
        {R + 1, Y + 10, platform::White},  {R + 3, Y + 10, platform::Black},
        {R + 4, Y + 10, background},       {R + 3, Y + 2, background},
        {X + 10, B + 1, platform::White},  {X + 10, B + 3, platform::Black},
        {X + 10, B + 6, m_colours.window}, {X + 10, B + 11, background},
    };
    for (const Probe& p : normalProbes) {
        EXPECT_EQ(normal.Pixel(p.x, p.y), p.colour) << "normal " << p.x << "," << p.y;
    }
    platform::RasterDevice selected(200, 120, background);
    DrawThumbnailFrame(selected, X, Y, FrameStyle::Selected, 10, m_colours);
    // Selection swaps the window colour for the highlight in the caption strip and colours both
    // pixels of the outer border; the shadow stays black.
    const Probe selectedProbes[] = {
        {X - 1, Y - 1, m_colours.highlight},
        {X - 2, Y - 2, m_colours.highlight},
        {R + 3, Y + 10, platform::Black},
        {X + 10, B + 6, m_colours.highlight},
    };
    for (const Probe& p : selectedProbes) {
        EXPECT_EQ(selected.Pixel(p.x, p.y), p.colour) << "selected " << p.x << "," << p.y;
    }
    platform::RasterDevice large(300, 200, background);
    DrawLargeThumbnailFrame(large, X, Y, FrameStyle::Normal, 10, m_colours);
    EXPECT_EQ(large.Pixel(X + LargeBoxWidth, Y + LargeBoxHeight - 1), platform::Black);
    EXPECT_EQ(large.Pixel(X + LargeBoxWidth + 1, Y + 50), platform::White);
}

TEST(ThumbnailGridItems, TheFileTypeFilterIgnoresCaseTakesAListAndListsFoldersOnlyForAll) {
    struct Case {
        const char* name;
        bool folder;
        const char* filter;
        bool listed;
    };
    // The text after the last dot decides, so plan.vkt.bak is no VKT file. A list is split at
    // semicolons. Folders and names without an extension pass just with *.*, and a folder called
    // parts.vkt is still refused by VKT.
    const Case cases[] = {
        {"plan.vkt", false, "VKT", true},      {"PLAN.VkT", false, "VKT", true},
        {"plan.vkt", false, "vkt", true},      {"plan.dxf", false, "VKT", false},
        {"plan", false, "VKT", false},         {"parts.vkt", true, "VKT", false},
        {"parts", true, "*.*", true},          {"plan", false, "*.*", true},
        {"plan.vkt.bak", false, "VKT", false}, {"plan.DXF", false, "DWG;DXF", true},
        {"plan.dwg", false, "DWG;DXF", true},  {"plan.vkt", false, "DWG;DXF", false},
        {"plan", false, "DWG;DXF", false},     {"parts", true, "DWG;DXF", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemPassesFilter(c.name, c.folder, c.filter), c.listed)
            << c.name << " " << c.filter;
    }
}

TEST_F(ThumbnailPictureTest, SymbolSlotsCountWhenTheirNamesCanBeRead) {
    // Inside this namespace a plain testing:: means files::testing from the support header. That
    // is why the GoogleTest names above are written ::testing.
    const fs::path library = m_folder / "parts.sbl";
    // Slot 2's entry lies past the end of the file.
    testing::WriteSymbolNames(library, {{0, "BOLT"}, {1, "NUT"}, {2, "LOST"}},
                              SymbolIndexBytes + 150);
    EXPECT_EQ(CountSymbolSlots(library), 2);
    std::string name;
    EXPECT_TRUE(ReadSymbolSlotName(library, 0, name));
    EXPECT_EQ(name, "BOLT");
    EXPECT_TRUE(ReadSymbolSlotName(library, 1, name));
    EXPECT_EQ(name, "NUT");
    EXPECT_FALSE(ReadSymbolSlotName(library, 2, name));
    EXPECT_FALSE(ReadSymbolSlotName(library, 3, name)); // empty slot
    EXPECT_FALSE(ReadSymbolSlotName(library, 200, name));
    EXPECT_FALSE(ReadSymbolSlotName(library, -1, name));
    // The last good read left NUT here, so the empty string shows that a failed read clears its
    // output.
    EXPECT_TRUE(name.empty());

    // Slot 0 is named, but a file shorter than the whole index counts as a library without
    // symbols.
    testing::WriteSymbolNames(library, {{0, "BOLT"}}, SymbolIndexBytes - 8); // the index ends early
    EXPECT_EQ(CountSymbolSlots(library), 0);
    EXPECT_EQ(CountSymbolSlots(m_folder / "missing.sbl"), 0);
}

} // namespace
} // namespace files
