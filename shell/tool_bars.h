#pragma once
// The program's own tool bars: the bar records, the built-in bar set, their layout in the
// profile, and the row model of the four edges around the MDI area. Plain C++: the windows are
// reached through BarWindowLayer, which the user interface implements.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/tool_bar_items.h"

namespace shell {

enum BarSide : int16_t { SideNone = 0, SideFloating = 1, SideHorizontal = 2, SideVertical = 3 };

// Window handles of the model: the four edge windows have fixed numbers, floating windows get
// theirs from the window layer, 0 means no window.
enum EdgeWindow : int { TopEdge = 1, BottomEdge = 2, LeftEdge = 3, RightEdge = 4 };

inline constexpr int ToolBarCellWidth = 32;
inline constexpr int ToolBarCellHeight = 36;
inline constexpr int PromptLineHeight = 18;

struct BarRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const BarRect&, const BarRect&) = default;
};

struct BarRecord {
    int window = 0;
    std::vector<ToolBarItem> items;
    int16_t shown = 0;
    int16_t side = SideNone;
    int16_t row = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t floatingX = 0;
    int16_t floatingY = 0;
    int16_t floatingWidth = 0;
    int16_t floatingHeight = 0;
    std::string name;
    int grabX = 0;
    int grabY = 0;
};

struct BuiltInBar {
    const char* name;
    int barId;
    int16_t shown;
    int16_t side;
    int16_t x;
    int16_t y;
};
// NORMAL1 to NORMAL4: three bars side by side in top row 1 and one column at the left edge.
std::span<const BuiltInBar> BuiltInBars();

// A program's built-in bars and the item tables their ids name; the main program's by default.
struct BarSet {
    std::span<const BuiltInBar> bars = BuiltInBars();
    std::span<const ItemTableEntry> (*itemTable)(int barId) = GetBarItemTable;
};

// What the bars need of their windows.
class BarWindowLayer {
public:
    virtual ~BarWindowLayer() = default;
    // A new floating window at rect (screen coordinates, frame included); 0 when none was made.
    virtual int CreateFloatingWindow(const BarRect& rect) = 0;
    virtual void DestroyFloatingWindow(int window) = 0;
    virtual void MoveFloatingWindow(int window, const BarRect& rect) = 0;
    // Offset of a window's client area inside its frame.
    virtual BarPoint ClientOffset(int window) const = 0;
    // Client size of an edge window (for bars drawn from the far side).
    virtual BarPoint EdgeWindowSize(int edge) const = 0;
    virtual void InvalidateEdge(int edge) = 0;
    virtual void PlaceEdgeWindow(int edge, const BarRect& rect) = 0;
    virtual void ShowBarWindows(bool show) = 0;
};

class ToolBars {
public:
    ToolBars(BarWindowLayer& windows, ItemMeasurer& measurer)
        : m_windows(windows), m_measurer(measurer) {}

    // The bars CreateToolBars builds from now on.
    void UseBarSet(const BarSet& set) { m_set = set; }

    std::vector<BarRecord>& Records() { return m_bars; }
    const std::vector<BarRecord>& Records() const { return m_bars; }
    int FindBarByWindow(int window) const;

    // Profile.
    void LoadToolBarLayout();
    static BarRecord LoadBarRecord(std::string_view section, std::string_view key);
    void SaveToolBarLayout() const;
    void CreateToolBars();
    void DestroyToolBars();

    // Row queries: bars with a window, shown, on side k + 1 (k = 1 rows, 2 columns).
    bool IsInRow(const BarRecord& bar, int row, int k) const;
    int FindNextBarInRow(int pos, int row, int k) const;
    int FindPrevBarInRow(int pos, int row, int k) const;
    int FindFirstBarInRow(int row, int k) const;
    int FindLastBarInRow(int row, int k) const;
    // Rows on the near (top, left) and far (bottom, right) edge of orientation k.
    int NearRows(int k) const;
    int FarRows(int k) const;

    // Row operations.
    void InsertBarRow(int row, int k);
    void RemoveBarRow(int row, int k);
    bool CloseEmptyBarRows();
    void PackBarRow(int row, int k);
    void RemoveBarOverlaps(int row, int k);
    void RemoveBarOverlapsFromFirst(int row, int k);
    bool BarRowExceeds(int row, int k, int limit) const;
    bool FitBarRowIntoLimit(int row, int k, int limit);
    bool WrapBarRow(int row, int k, int limit);
    void MakeRoomForBar(int index);

    // Bar operations; points in the main frame's client coordinates, client the frame's client
    // rectangle.
    void FitBarToItems(BarRecord& bar) const;
    int DockBarAtEdge(int index, int edge, BarPoint point, const BarRect& client);
    int FloatBarAt(int index, BarPoint screenPoint);
    void ShowBar(int index);
    void RemoveToolBar(int index);
    void HideBarWindows() { m_windows.ShowBarWindows(false); }
    void ShowBarWindows() { m_windows.ShowBarWindows(true); }
    // Shrinks rect by the docked rows; with move, places the edge windows around it.
    BarRect AdjustRectForToolBars(BarRect rect, bool move);
    // The rectangle of the MDI area once the prompt line and the docked rows are placed.
    BarRect PlaceClientAndPromptBar(const BarRect& client, bool promptVisible, BarRect& promptBar);

    static int EdgeWindowOfBar(const BarRecord& bar);
    // Where the bar lies inside its edge window.
    BarRect DockedRect(const BarRecord& bar) const;

private:
    std::vector<int> BarsInRowInOrder(int row, int k) const;
    void InvalidateBar(const BarRecord& bar);
    void BuildItems(BarRecord& bar, int barId) const;
    void PackAndWrap(int row, int k, int limit, bool& wrapped);

    BarWindowLayer& m_windows;
    ItemMeasurer& m_measurer;
    BarSet m_set;
    std::vector<BarRecord> m_bars;
};

int BarPosition(const BarRecord& bar, int k);
int BarExtent(const BarRecord& bar, int k);
// Sets the row and the cross coordinate that follows from it.
void SetBarRow(BarRecord& bar, int row, int k);

} // namespace shell
