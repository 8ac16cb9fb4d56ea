#pragma once
// The layout and selection model of the thumbnail grids: the graphic-list browser's grid of the
// files of a folder and the symbol grid of a symbol library. Items sit in rows of equal cells;
// the grid scrolls by whole rows and keeps one selected item. The windows (engine/files/ui) paint
// and hit-test through this model, so every rule of position, scrolling and selection is here
// and testable without a display.

#include <functional>
#include <string>

#include "platform/draw_device.h"

namespace files {

// The dialog base units of the window's font: the average character width and the height.
struct DialogBaseUnits {
    int x = 8;
    int y = 16;
};

enum class GridKind {
    Files,   // the browser's grid: small or enlarged drawing icons
    Symbols, // the symbol grid: small icons only
};

// Icon boxes and where the caption starts below a cell's top.
constexpr int SmallBoxWidth = 84;
constexpr int SmallBoxHeight = 59;
constexpr int LargeBoxWidth = 168;
constexpr int LargeBoxHeight = 118;
constexpr int SmallCaptionOffset = 64;
constexpr int LargeCaptionOffset = 123;

// The scroll-bar requests, numbered as the scroll bar reports them.
enum class ScrollCode {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
    EndScroll = 8,
};

enum class GridKey { Left, Up, Right, Down, Other };

// What a window does after a scroll: move its pixels by dy, and when scrolling down repaint from
// repaintFromY to the bottom so that the partly shown last row is drawn whole.
struct ScrollMove {
    int step = 0;
    int dy = 0;
    int repaintFromY = -1; // -1: nothing more to repaint
};

// Which cells a selection change repaints (-1: none).
struct SelectionChange {
    int previous = -1;
    int selected = -1;
};

// The grid state; every field as the windows keep it.
struct GridState {
    int topRow = 0;
    int scrollStep = 0;
    int maxTopRow = 0;
    int rowsPerPage = 0;
    int rowHeight = 0;
    int selectedIndex = -1;
    // Files: the full path of the selected item; symbols: the library shown.
    std::string selectionText;
    int cellX = 0;
    int cellY = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int currentIndex = 0;
    bool enlarged = false;
};

class ThumbnailGridModel {
public:
    // The full path of item i, as the selection text takes it; empty for a symbol grid.
    using ItemPath = std::function<std::string(int index)>;

    ThumbnailGridModel(GridKind kind, DialogBaseUnits units);

    GridState& State() { return m_state; }
    const GridState& State() const { return m_state; }
    GridKind Kind() const { return m_kind; }
    DialogBaseUnits Units() const { return m_units; }
    void SetUnits(DialogBaseUnits units) { m_units = units; }
    void SetClient(const platform::DeviceRect& client) { m_client = client; }
    const platform::DeviceRect& Client() const { return m_client; }
    int CaptionOffset() const;

    // Cell size and the first cell's place; run before every walk over the cells.
    void BeginLayout();
    // Moves to the next cell; false when the next row starts below the client area.
    bool NextCell();
    bool PointInCell(int x, int y) const;
    platform::DeviceRect CellRect() const;
    int FirstVisibleItem() const;
    // Calls visit(index) at every visible cell of the count items, the cell position set, as
    // painting walks them.
    void WalkVisibleCells(int count, const std::function<void(int index)>& visit);

    // The rows a scroll-bar request or a wheel turn moves, before clamping.
    int ScrollStepOf(ScrollCode code, int thumbPosition) const;
    static int WheelStep(int delta);
    // Clamps the step and moves the top row; a zero step moves nothing.
    ScrollMove Scroll(int step);

    // A new client size: rows per page, the scroll range and the top row inside it.
    void Resize(int width, int height, int count);
    // A new folder: back to the top, nothing selected.
    void ResetScroll(int count);

    // A click: the item under the point becomes selected; a click on empty space deselects.
    SelectionChange SelectAt(int x, int y, int count, const ItemPath& pathOf);
    // An arrow key moves the selection; other keys, and moves past either end, change nothing.
    SelectionChange MoveSelection(GridKey key, int count, const ItemPath& pathOf);
    // A double click: the selection text is taken again from the selected visible item.
    void TakeSelection(int count, const ItemPath& pathOf);

    int Columns(int width) const;
    int MaxTopRowFor(int count, int columns) const;

private:
    GridKind m_kind;
    DialogBaseUnits m_units;
    platform::DeviceRect m_client;
    GridState m_state;
};

} // namespace files
