/*
 * Keeps the list of tool bar records and computes where each bar sits: docked in numbered rows
 * along the four edges, or floating in its own window. Records come from the profile or from the
 * built-in set, and go back to the profile when the set is destroyed. A docking drop runs through
 * a chain of row steps: make room, remove overlaps, fit or wrap the row, close empty rows. The
 * steps share m_bars and the row queries, which see a bar only while it has a window, is shown and
 * has the matching side. Orientation k is 1 for horizontal rows and 2 for vertical columns, so
 * side is always k + 1 for a docked bar.
 */
#include "shell/tool_bars.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/profile.h"

namespace shell {
namespace {

constexpr std::string_view LayoutSection = "Toolbar";
constexpr size_t RecordTextSize = 80;
constexpr int BarGap = 4;
constexpr int HorizontalMargin = 8;
constexpr int VerticalMargin = 9;
constexpr int ItemsPerFloatingLine = 5;
constexpr int MaxRecordCount = 32767;

// For a horizontal entry the last number is the row, for a vertical one the number before it. The
// other coordinate is replaced by CreateToolBars with the end of the bars already in that row, so
// the table order sets the order on screen.
constexpr BuiltInBar BuiltInBarTable[] = {
    {"NORMAL1", 1101, 1, SideHorizontal, 0, 1},
    {"NORMAL2", 1102, 1, SideHorizontal, 1, 1},
    {"NORMAL3", 1104, 1, SideHorizontal, 2, 1},
    {"NORMAL4", 1103, 1, SideVertical, 1, 0},
};

int Sign(int value) {
    return (value > 0) - (value < 0);
}
// Size of one row across its direction: 36 pixels of height for k = 1, 32 pixels of width for k =
// 2.
int Thickness(int k) {
    return k == 1 ? ToolBarCellHeight : ToolBarCellWidth;
}
// Record coordinates are 16 bits wide; a value outside -32768 to 32767 wraps, so 40000 becomes
// -25536.
int16_t I16(int value) {
    return static_cast<int16_t>(value);
}

void SetBarPosition(BarRecord& bar, int k, int position) {
    (k == 1 ? bar.x : bar.y) = I16(position);
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Returns at least one field, and keeps empty ones: "a,,b" gives three fields and an empty text
// gives one empty field.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // Without a further comma, comma is npos and the length is huge; substr then cuts it at
        // the end of the text.
        fields.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// Reads key "Toolbar" of section "Condition" in any letter case. When it is off, SaveToolBarLayout
// writes nothing.
bool LayoutIsOff() {
    return Upper(platform::ProfileGetText("Condition", "Toolbar", "", 80)) == "OFF";
}

// These words are the ones LoadBarRecord compares with after upper-casing; change both together,
// or a saved bar comes back as SideNone and hidden.
std::string SideText(int side) {
    switch (side) {
    case SideFloating:
        return "Window";
    case SideHorizontal:
        return "Bar1";
    case SideVertical:
        return "Bar2";
    default:
        return "None";
    }
}

// Writes the nine comma-separated fields that LoadBarRecord reads. A docked bar stores its row in
// place of the cross coordinate, since SetBarRow can derive that again: "Bar1" has x then row,
// "Bar2" has row then y. Docked width and height are not stored. The name is written as it is, so
// it must not contain a comma.
std::string RecordText(const BarRecord& bar) {
    int a = bar.x;
    int b = bar.y;
    if (bar.side == SideHorizontal) {
        b = bar.row;
    } else if (bar.side == SideVertical) {
        a = bar.row;
    }
    return bar.name + "," + (bar.shown ? "On" : "Off") + "," + SideText(bar.side) + "," +
           std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(bar.floatingX) + "," +
           std::to_string(bar.floatingY) + "," + std::to_string(bar.floatingWidth) + "," +
           std::to_string(bar.floatingHeight);
}

} // namespace

std::span<const BuiltInBar> BuiltInBars() {
    return BuiltInBarTable;
}

int BarPosition(const BarRecord& bar, int k) {
    return k == 1 ? bar.x : bar.y;
}
int BarExtent(const BarRecord& bar, int k) {
    return k == 1 ? bar.width : bar.height;
}

// Rows count outward from the MDI area's edge windows: 1, 2, ... on the near edge and -1, -2, ...
// on the far one, with 0 for no row. The cross coordinate starts at 0 for the first row on either
// side: for k = 1, row 3 gives 72 and row -2 gives -36. DockedRect turns the negative values into
// window offsets.
void SetBarRow(BarRecord& bar, int row, int k) {
    bar.row = I16(row);
    const int cross = (row - Sign(row)) * Thickness(k);
    (k == 1 ? bar.y : bar.x) = I16(cross);
}

// Docked bars on one edge share that edge's number, so the answer is then just the first of them;
// 0 finds the first bar without a window. It identifies a single bar only for a floating window's
// handle.
int ToolBars::FindBarByWindow(int window) const {
    for (size_t i = 0; i < m_bars.size(); ++i) {
        if (m_bars[i].window == window) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

BarRecord ToolBars::LoadBarRecord(std::string_view section, std::string_view key) {
    BarRecord bar;
    bar.side = SideHorizontal;
    const std::string text = platform::ProfileGetText(section, key, "", RecordTextSize);
    // A missing key yields an unnamed, hidden horizontal bar in row 0, which belongs to no edge.
    if (text.empty()) {
        return bar;
    }
    std::vector<std::string> fields = SplitAtCommas(text);
    // Short records are filled up with empty fields, which atoi turns into 0, so the indexes up to
    // 8 exist.
    fields.resize(std::max<size_t>(fields.size(), 9));
    bar.name = fields[0];
    bar.shown = Upper(fields[1]) == "ON" ? 1 : 0;
    const std::string side = Upper(fields[2]);
    bar.side = side == "BAR1"     ? SideHorizontal
               : side == "BAR2"   ? SideVertical
               : side == "WINDOW" ? SideFloating
                                  : SideNone;
    // A bar with an unknown side has nowhere to be drawn, so it cannot count as shown.
    if (bar.side == SideNone) {
        bar.shown = 0;
    }
    const int a = std::atoi(fields[3].c_str());
    const int b = std::atoi(fields[4].c_str());
    bar.x = I16(a);
    bar.y = I16(b);
    // Replaces the raw number by the row and its cross coordinate. For "Bar1" with 164 and 2, x
    // stays 164, row becomes 2 and y becomes 36.
    if (bar.side == SideHorizontal) {
        SetBarRow(bar, b, 1);
    } else if (bar.side == SideVertical) {
        SetBarRow(bar, a, 2);
    }
    bar.floatingX = I16(std::atoi(fields[5].c_str()));
    bar.floatingY = I16(std::atoi(fields[6].c_str()));
    bar.floatingWidth = I16(std::atoi(fields[7].c_str()));
    bar.floatingHeight = I16(std::atoi(fields[8].c_str()));
    return bar;
}

// With no stored records, the built-in set is created and destroyed at once, because destroying it
// writes it to the profile; the second pass then reads it back like any stored layout. Records
// read this way have window 0, so the row queries skip them until they are given a window.
void ToolBars::LoadToolBarLayout() {
    // A profile that cannot keep the built-in layout (the layout switched off) is read once
    // more only; the start goes on with the built-in set either way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The record count is a 16-bit number; a larger one in the file is not believed.
        const int count =
            std::min(platform::ProfileGetInt(LayoutSection, "Articles", 0), MaxRecordCount);
        if (count > 0) {
            // Drops any earlier records without saving them, so they cannot overwrite the profile
            // text about to be read.
            m_bars.clear();
            for (int i = 1; i <= count; ++i) {
                m_bars.push_back(LoadBarRecord(LayoutSection, "Toolbar" + std::to_string(i)));
            }
            for (BarRecord& bar : m_bars) {
                bar.items = LoadBarItems(bar.name, m_measurer);
            }
            return;
        }
        CreateToolBars();
        DestroyToolBars();
    }
    CreateToolBars();
}

// Records are numbered from 1. Keys left over from a longer list need no removal, since loading
// stops at the count in "Articles".
void ToolBars::SaveToolBarLayout() const {
    if (LayoutIsOff()) {
        return;
    }
    const int count = static_cast<int>(m_bars.size());
    if (platform::ProfileGetInt(LayoutSection, "Articles", 0) != count) {
        platform::ProfilePutInt(LayoutSection, "Articles", count);
    }
    for (size_t i = 0; i < m_bars.size(); ++i) {
        platform::ProfilePutTextIfChanged(LayoutSection, "Toolbar" + std::to_string(i + 1),
                                          RecordText(m_bars[i]));
    }
}

// Builds the current BarSet afresh; any existing bars are saved and destroyed first. Each bar is
// appended only once its window and size are set, because the next one looks up the end of its row
// through FindLastBarInRow.
void ToolBars::CreateToolBars() {
    DestroyToolBars();
    for (const BuiltInBar& entry : m_set.bars) {
        BarRecord bar;
        bar.name = entry.name;
        bar.shown = entry.shown;
        bar.side = entry.side;
        bar.x = entry.x;
        bar.y = entry.y;
        const int k = entry.side - 1;
        if (entry.side == SideHorizontal || entry.side == SideVertical) {
            // The row must be known before EdgeWindowOfBar is asked below, as that picks the edge
            // by the sign of the row.
            SetBarRow(bar, entry.side == SideHorizontal ? entry.y : entry.x, k);
            const int last = FindLastBarInRow(bar.row, k);
            const int position =
                last < 0 ? 0 : BarPosition(m_bars[last], k) + BarExtent(m_bars[last], k);
            SetBarPosition(bar, k, position);
        }
        // Leaves a gap before a bar that follows another in a top or bottom row: if the previous
        // bar ends at 100, this one starts at 104. The first bar stays at 0.
        if (bar.x != 0) {
            bar.x = I16(bar.x + BarGap);
        }
        bar.items = BuildToolBarItems(m_set.itemTable(entry.barId), m_measurer);
        if (bar.shown) {
            if (bar.side == SideFloating) {
                bar.window = m_windows.CreateFloatingWindow({});
            } else {
                bar.window = EdgeWindowOfBar(bar);
            }
            // Needs the window to be set already, because the floating size includes that window's
            // client offset.
            FitBarToItems(bar);
        }
        m_bars.push_back(std::move(bar));
    }
}

void ToolBars::DestroyToolBars() {
    // Saving an empty list would set "Articles" to 0, and the next load would then replace the
    // stored layout by the built-in set.
    if (m_bars.empty()) {
        return;
    }
    SaveToolBarLayout();
    for (const BarRecord& bar : m_bars) {
        SaveBarItems(bar.name, bar.items);
        // Only floating windows belong to a bar; the edge windows are shared and stay.
        if (bar.side == SideFloating && bar.window != 0) {
            m_windows.DestroyFloatingWindow(bar.window);
        }
    }
    m_bars.clear();
}

// The common membership test of the row queries. Setting side to SideNone for a while, as
// MakeRoomForBar and DockBarAtEdge do, takes a bar out of all of them.
bool ToolBars::IsInRow(const BarRecord& bar, int row, int k) const {
    return bar.window != 0 && bar.shown && bar.side == k + 1 && bar.row == row;
}

// Nearest bar at or after pos, or -1. On equal positions the later record wins, as it does in
// FindPrevBarInRow.
int ToolBars::FindNextBarInRow(int pos, int row, int k) const {
    int found = -1;
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const int p = BarPosition(m_bars[i], k);
        if (IsInRow(m_bars[i], row, k) && p >= pos &&
            (found < 0 || p <= BarPosition(m_bars[found], k))) {
            found = static_cast<int>(i);
        }
    }
    return found;
}

int ToolBars::FindPrevBarInRow(int pos, int row, int k) const {
    int found = -1;
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const int p = BarPosition(m_bars[i], k);
        if (IsInRow(m_bars[i], row, k) && p <= pos &&
            (found < 0 || p >= BarPosition(m_bars[found], k))) {
            found = static_cast<int>(i);
        }
    }
    return found;
}

// Lowest position in the row, or -1, which also serves as the test for an empty row. On equal
// positions the earlier record wins; in FindLastBarInRow it is the later one.
int ToolBars::FindFirstBarInRow(int row, int k) const {
    int found = -1;
    for (size_t i = 0; i < m_bars.size(); ++i) {
        if (IsInRow(m_bars[i], row, k) &&
            (found < 0 || BarPosition(m_bars[i], k) < BarPosition(m_bars[found], k))) {
            found = static_cast<int>(i);
        }
    }
    return found;
}

int ToolBars::FindLastBarInRow(int row, int k) const {
    int found = -1;
    for (size_t i = 0; i < m_bars.size(); ++i) {
        if (IsInRow(m_bars[i], row, k) &&
            (found < 0 || BarPosition(m_bars[i], k) >= BarPosition(m_bars[found], k))) {
            found = static_cast<int>(i);
        }
    }
    return found;
}

// The highest occupied row number, not a count of occupied rows: bars in rows 1 and 3 give 3. Far
// rows are negative and cannot raise the maximum above 0.
int ToolBars::NearRows(int k) const {
    int rows = 0;
    for (const BarRecord& bar : m_bars) {
        if (bar.window != 0 && bar.shown && bar.side == k + 1) {
            rows = std::max<int>(rows, bar.row);
        }
    }
    return rows;
}

int ToolBars::FarRows(int k) const {
    int rows = 0;
    for (const BarRecord& bar : m_bars) {
        if (bar.window != 0 && bar.shown && bar.side == k + 1) {
            rows = std::max<int>(rows, -bar.row);
        }
    }
    return rows;
}

// In order of position; on equal positions the later record comes first, as the walk by
// "next bar at or after the last position" finds them.
std::vector<int> ToolBars::BarsInRowInOrder(int row, int k) const {
    std::vector<int> order;
    for (size_t i = 0; i < m_bars.size(); ++i) {
        if (IsInRow(m_bars[i], row, k)) {
            order.push_back(static_cast<int>(i));
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int pa = BarPosition(m_bars[a], k);
        const int pb = BarPosition(m_bars[b], k);
        return pa != pb ? pa < pb : a > b;
    });
    return order;
}

// Works from side and row, not from bar.window, so a copy taken before a move still names the edge
// the bar has left. Floating bars and bars in row 0 are ignored.
void ToolBars::InvalidateBar(const BarRecord& bar) {
    const int edge = EdgeWindowOfBar(bar);
    if (edge != 0) {
        m_windows.InvalidateEdge(edge);
    }
}

// Frees the given row by moving it and the rows beyond it one step outward. Inserting 2 turns rows
// 2 and 3 into 3 and 4; inserting -1 turns -1 into -2. Hidden bars move too, since only the side
// is tested.
void ToolBars::InsertBarRow(int row, int k) {
    for (BarRecord& bar : m_bars) {
        const bool beyond = row > 0 ? bar.row >= row : bar.row <= row;
        if (bar.side == k + 1 && row != 0 && beyond) {
            InvalidateBar(bar);
            SetBarRow(bar, bar.row + Sign(row), k);
            InvalidateBar(bar);
        }
    }
}

// The reverse of InsertBarRow: bars in the row are hidden and those beyond it move one step
// inward. They cannot reach row 0, because they start at least one row further out than the
// removed one.
void ToolBars::RemoveBarRow(int row, int k) {
    for (BarRecord& bar : m_bars) {
        if (bar.side != k + 1 || row == 0) {
            continue;
        }
        InvalidateBar(bar);
        if (bar.row == row) {
            bar.shown = 0;
        } else if (row > 0 ? bar.row > row : bar.row < row) {
            SetBarRow(bar, bar.row - Sign(row), k);
            InvalidateBar(bar);
        }
    }
}

// Makes the row numbers contiguous on all four edges, as NearRows and FarRows also set the
// thickness of the edge windows. Returns whether a row was removed.
bool ToolBars::CloseEmptyBarRows() {
    bool removed = false;
    for (int k = 1; k <= 2; ++k) {
        for (int i = 1; NearRows(k) >= i; ++i) {
            if (FindFirstBarInRow(i, k) < 0) {
                RemoveBarRow(i, k);
                removed = true;
                // The next row has just moved into this number, so the same number is tested
                // again. The loop ends because each removal also lowers NearRows by one.
                --i;
            }
        }
        for (int i = 1; FarRows(k) >= i; ++i) {
            if (FindFirstBarInRow(-i, k) < 0) {
                RemoveBarRow(-i, k);
                removed = true;
                --i;
            }
        }
    }
    return removed;
}

// Sets the bars end to end from 0 and drops all gaps: extents 100, 60 and 80 land at 0, 100 and
// 160.
void ToolBars::PackBarRow(int row, int k) {
    int position = 0;
    for (int i : BarsInRowInOrder(row, k)) {
        SetBarPosition(m_bars[i], k, position);
        position += BarExtent(m_bars[i], k);
    }
}

// Pushes bars back only as far as needed and keeps gaps. Starting from end 0 also lifts a negative
// position to 0.
void ToolBars::RemoveBarOverlaps(int row, int k) {
    int end = 0;
    for (int i : BarsInRowInOrder(row, k)) {
        BarRecord& bar = m_bars[i];
        if (BarPosition(bar, k) <= end) {
            SetBarPosition(bar, k, end);
        }
        end = BarPosition(bar, k) + BarExtent(bar, k);
    }
}

// Like RemoveBarOverlaps, but the first bar keeps its position even if it is negative.
void ToolBars::RemoveBarOverlapsFromFirst(int row, int k) {
    const std::vector<int> order = BarsInRowInOrder(row, k);
    if (order.empty()) {
        return;
    }
    int end = BarPosition(m_bars[order.front()], k);
    for (int i : order) {
        BarRecord& bar = m_bars[i];
        if (BarPosition(bar, k) < end) {
            SetBarPosition(bar, k, end);
        }
        end = BarPosition(bar, k) + BarExtent(bar, k);
    }
}

// Adds up extents without gaps: bars of 100 at 0 and at 300 sum to 200, so a limit of 250 is not
// exceeded although the second bar ends at 400. Exactly reaching the limit is still allowed.
bool ToolBars::BarRowExceeds(int row, int k, int limit) const {
    int sum = 0;
    std::vector<bool> taken(m_bars.size());
    for (;;) {
        int next = -1;
        for (size_t i = 0; i < m_bars.size(); ++i) {
            const int p = BarPosition(m_bars[i], k);
            if (!taken[i] && IsInRow(m_bars[i], row, k) && p >= sum &&
                (next < 0 || p <= BarPosition(m_bars[next], k))) {
                next = static_cast<int>(i);
            }
        }
        if (next < 0) {
            return false;
        }
        // A bar of extent 0 leaves sum unchanged and would otherwise be found again forever.
        taken[next] = true;
        sum += BarExtent(m_bars[next], k);
        if (sum > limit) {
            return true;
        }
    }
}

// Returns true, with nothing moved, when the extents alone are too long. Otherwise it walks from
// the last bar back and pushes each one before the limit or before its successor: with limit 300,
// bars of 100 at 0 and 250 end up at 0 and 200.
bool ToolBars::FitBarRowIntoLimit(int row, int k, int limit) {
    if (BarRowExceeds(row, k, limit)) {
        return true;
    }
    std::vector<int> order = BarsInRowInOrder(row, k);
    int c = limit;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        BarRecord& bar = m_bars[*it];
        if (BarPosition(bar, k) + BarExtent(bar, k) >= c) {
            SetBarPosition(bar, k, c - BarExtent(bar, k));
        }
        c = BarPosition(bar, k);
    }
    return false;
}

bool ToolBars::WrapBarRow(int row, int k, int limit) {
    PackBarRow(row, k);
    const int newRow = row + Sign(row);
    bool opened = false;
    int start = 0;
    int newPosition = 0;
    for (int i : BarsInRowInOrder(row, k)) {
        BarRecord& bar = m_bars[i];
        const int extent = BarExtent(bar, k);
        if (!opened && start > limit) {
            // The new row has to be opened before the first bar enters it; otherwise the moved
            // bars would be shifted outward together with the bars already there.
            InsertBarRow(newRow, k);
            opened = true;
        }
        if (opened) {
            SetBarRow(bar, newRow, k);
            SetBarPosition(bar, k, newPosition);
            newPosition += extent;
            InvalidateBar(bar);
        }
        start += extent;
    }
    return opened;
}

// Shifts the neighbours of a bar just dropped into a row. Its side must be horizontal or vertical
// and its extent already computed by FitBarToItems.
void ToolBars::MakeRoomForBar(int index) {
    BarRecord& dropped = m_bars[index];
    const int k = dropped.side - 1;
    const int16_t side = dropped.side;
    // Hides the dropped bar from the row queries, so it is not found as its own neighbour; the
    // side is restored at the end.
    dropped.side = SideNone;
    int position = BarPosition(dropped, k);
    const int prev = FindPrevBarInRow(position, dropped.row, k);
    if (prev >= 0) {
        const BarRecord& p = m_bars[prev];
        const int pStart = BarPosition(p, k);
        const int pEnd = pStart + BarExtent(p, k);
        // A drop past the middle of the previous bar snaps to that bar's end: with a bar from 0 to
        // 100, a drop at 60 moves to 100.
        if (pStart != position && position > pStart + BarExtent(p, k) / 2 && position < pEnd) {
            position = pEnd;
            SetBarPosition(dropped, k, position);
        }
    }
    int end = position + BarExtent(dropped, k);
    // Each pushed bar extends the occupied stretch. For a dropped bar from 100 to 150, a bar of 80
    // at 100 moves to 150 and the stretch ends at 230; a bar at 250 is clear of it, and so are all
    // after it.
    for (int i : BarsInRowInOrder(dropped.row, k)) {
        BarRecord& bar = m_bars[i];
        if (BarPosition(bar, k) < position) {
            continue;
        }
        if (BarPosition(bar, k) >= end) {
            break;
        }
        InvalidateBar(bar);
        SetBarPosition(bar, k, end);
        end += BarExtent(bar, k);
    }
    dropped.side = side;
}

// Computes both the docked and the floating size from the laid-out items, so it has to run again
// after side or window changes. Floating lines hold five items. A bar without items gets the size
// of one cell.
void ToolBars::FitBarToItems(BarRecord& bar) const {
    const BarPoint offset = m_windows.ClientOffset(bar.window);
    if (bar.items.empty()) {
        bar.width = ToolBarCellWidth;
        bar.height = ToolBarCellHeight;
        bar.floatingWidth = I16(ToolBarCellWidth + offset.x);
        bar.floatingHeight = I16(ToolBarCellHeight + offset.y);
        return;
    }
    const bool vertical = bar.side == SideVertical;
    // Far end of an item along the direction in which this bar flows.
    auto farEnd = [&](size_t i) {
        const ToolBarItem& item = bar.items[i];
        return vertical ? item.y + item.height : item.x + item.width;
    };
    const size_t n = bar.items.size();
    int lineWidth = 0;
    for (size_t i = ItemsPerFloatingLine - 1; i < n + ItemsPerFloatingLine - 1;
         i += ItemsPerFloatingLine) {
        const size_t at = std::min(i, n - 1);
        // Item offsets run on through the whole bar, so a line's length is its last far end minus
        // that of the item five before it: for ten items, the end of item 9 minus the end of item
        // 4.
        const int before = at >= ItemsPerFloatingLine ? farEnd(at - ItemsPerFloatingLine) : 0;
        lineWidth = std::max(lineWidth, farEnd(at) - before);
    }
    const ToolBarItem& last = bar.items.back();
    if (vertical) {
        bar.width = ToolBarCellWidth;
        bar.height = I16(VerticalMargin + last.y + last.height);
    } else {
        bar.width = I16(HorizontalMargin + last.x + last.width);
        bar.height = ToolBarCellHeight;
    }
    // Rounds up: five items take one line, six take two.
    const int lines = static_cast<int>(n - 1) / ItemsPerFloatingLine + 1;
    if (vertical) {
        bar.floatingWidth = I16(HorizontalMargin + ToolBarCellWidth * lines + offset.x);
        bar.floatingHeight = I16(VerticalMargin + offset.y + lineWidth);
        return;
    }
    const int margin = bar.side == SideFloating ? 2 * HorizontalMargin : HorizontalMargin;
    bar.floatingWidth = I16(offset.x + margin + lineWidth);
    bar.floatingHeight = I16(offset.y + VerticalMargin + ToolBarCellHeight * lines);
}

// Brings a row within limit, by shifting if the extents allow it and by packing and wrapping if
// not. The call to WrapBarRow stands left of || so that it runs even when wrapped is already true.
void ToolBars::PackAndWrap(int row, int k, int limit, bool& wrapped) {
    if (FitBarRowIntoLimit(row, k, limit)) {
        PackBarRow(row, k);
        wrapped = WrapBarRow(row, k, limit) || wrapped;
    } else if (k == 2) {
        RemoveBarOverlapsFromFirst(row, k);
    }
}

// Docks a dropped bar and returns 1 if its new row had to be wrapped, otherwise 0. The row comes
// from the drop point: on the top edge y = 40 gives 40 / 36 + 1 = 2; on the bottom edge, with
// client.bottom 600, y = 550 gives -68 / 36 = -1. Row 0 or a bad index leaves everything as it
// was.
int ToolBars::DockBarAtEdge(int index, int edge, BarPoint point, const BarRect& client) {
    int row = 0;
    switch (edge) {
    case TopEdge:
        row = point.y / ToolBarCellHeight + 1;
        break;
    case BottomEdge:
        row = (point.y - PromptLineHeight - client.bottom) / ToolBarCellHeight;
        break;
    case LeftEdge:
        row = point.x / ToolBarCellWidth + 1;
        break;
    case RightEdge:
        row = (point.x - client.right) / ToolBarCellWidth - 1;
        break;
    default:
        return 0;
    }
    if (row == 0 || index < 0 || index >= static_cast<int>(m_bars.size())) {
        return 0;
    }
    // A full copy, because the old side, row and window are still needed after the record has been
    // overwritten.
    const BarRecord old = m_bars[index];
    BarRecord& bar = m_bars[index];
    // Keeps the bar out of NearRows while its new position is computed, so a top row held by this
    // bar alone does not count.
    bar.side = SideNone;
    const int k = edge <= BottomEdge ? 1 : 2;
    if (k == 1) {
        bar.x = I16(std::max(0, point.x - bar.grabX));
    } else {
        // The left and right edge windows begin below the top rows, so their height is subtracted:
        // y = 200, grabbed at 10, with one top row gives 154.
        bar.y = I16(std::max(0, point.y - bar.grabY - ToolBarCellHeight * NearRows(1)));
    }
    SetBarRow(bar, row, k);
    bar.side = I16(k + 1);
    bar.shown = 1;
    bar.window = EdgeWindowOfBar(bar);
    FitBarToItems(bar);
    MakeRoomForBar(index);
    RemoveBarOverlaps(row, k);

    // Rows may use the full client width; columns only what the prompt line and the horizontal
    // rows leave. A client height of 600 with one top row leaves 600 - 18 - 36 = 546.
    auto limitOf = [&](int orientation) {
        const int height = client.Height() - PromptLineHeight;
        return orientation == 1 ? client.Width()
                                : height - ToolBarCellHeight * (NearRows(1) + FarRows(1));
    };
    bool wrapped = false;
    PackAndWrap(row, k, limitOf(k), wrapped);
    if (old.side == SideHorizontal || old.side == SideVertical) {
        const int oldK = old.side - 1;
        bool ignored = false;
        PackAndWrap(old.row, oldK, limitOf(oldK), ignored);
    }
    // Closes the row the bar may have left empty, and any gap before its new one: a drop into row
    // 3 with only row 1 occupied ends in row 2.
    CloseEmptyBarRows();
    InvalidateBar(m_bars[index]);
    // The record now holds an edge number, so the copy has the only handle to the former floating
    // window.
    if (old.side == SideFloating && old.window != 0) {
        m_windows.DestroyFloatingWindow(old.window);
    } else {
        InvalidateBar(old);
    }
    return wrapped ? 1 : 0;
}

// Turns a bar into a floating one, or moves it if it floats already, keeping the grabbed spot
// under the pointer. Returns 1 only if the bar was docked.
int ToolBars::FloatBarAt(int index, BarPoint screenPoint) {
    if (index < 0 || index >= static_cast<int>(m_bars.size())) {
        return 0;
    }
    BarRecord& bar = m_bars[index];
    const BarRecord old = bar;
    const bool wasDocked = old.side == SideHorizontal || old.side == SideVertical;
    // A docked bar's window is a shared edge number, so it needs a window of its own.
    if (wasDocked || bar.window == 0) {
        bar.window = m_windows.CreateFloatingWindow({});
    }
    bar.floatingX = I16(screenPoint.x - bar.grabX);
    bar.floatingY = I16(screenPoint.y - bar.grabY);
    bar.side = SideFloating;
    bar.shown = 1;
    if (wasDocked) {
        // The floating size depends on the side and on the frame of the new window, so the one
        // computed while docked no longer fits.
        FitBarToItems(bar);
        CloseEmptyBarRows();
        InvalidateBar(old);
    }
    m_windows.MoveFloatingWindow(bar.window,
                                 {bar.floatingX, bar.floatingY, bar.floatingX + bar.floatingWidth,
                                  bar.floatingY + bar.floatingHeight});
    return wasDocked ? 1 : 0;
}

void ToolBars::ShowBar(int index) {
    if (index < 0 || index >= static_cast<int>(m_bars.size())) {
        return;
    }
    BarRecord& bar = m_bars[index];
    if (bar.side == SideFloating) {
        const BarRect rect{bar.floatingX, bar.floatingY, bar.floatingX + bar.floatingWidth - 1,
                           bar.floatingY + bar.floatingHeight};
        if (bar.window == 0) {
            bar.window = m_windows.CreateFloatingWindow(rect);
        }
        m_windows.MoveFloatingWindow(bar.window, rect);
        bar.shown = 1;
    } else if (bar.side == SideHorizontal || bar.side == SideVertical) {
        const int k = bar.side - 1;
        // A docked bar returns in a new outermost row on the edge it last had, so it cannot
        // collide with other bars. With two bottom rows, a bar whose row was -1 gets -3; row 0
        // goes to the near edge.
        const int row = bar.row < 0 ? -(FarRows(k) + 1) : NearRows(k) + 1;
        SetBarRow(bar, row, k);
        SetBarPosition(bar, k, 0);
        bar.shown = 1;
        bar.window = EdgeWindowOfBar(bar);
        FitBarToItems(bar);
        InvalidateBar(bar);
    }
    CloseEmptyBarRows();
}

// Hides the bar but keeps its record with side and row, from which ShowBar can bring it back.
// Clearing window and shown comes before CloseEmptyBarRows, so the bar no longer holds its row
// open.
void ToolBars::RemoveToolBar(int index) {
    if (index < 0 || index >= static_cast<int>(m_bars.size())) {
        return;
    }
    BarRecord& bar = m_bars[index];
    if (bar.side == SideFloating && bar.window != 0) {
        m_windows.DestroyFloatingWindow(bar.window);
    } else {
        InvalidateBar(bar);
    }
    bar.window = 0;
    bar.shown = 0;
    CloseEmptyBarRows();
}

// Top and bottom windows span the full width, while left and right ones fit between them. With one
// top row and one left column, 0, 0, 800, 600 becomes 32, 36, 800, 600. An edge without rows gets
// a rectangle of zero thickness.
BarRect ToolBars::AdjustRectForToolBars(BarRect rect, bool move) {
    const BarRect old = rect;
    rect.top += ToolBarCellHeight * NearRows(1);
    rect.bottom -= ToolBarCellHeight * FarRows(1);
    rect.left += ToolBarCellWidth * NearRows(2);
    rect.right -= ToolBarCellWidth * FarRows(2);
    if (move) {
        m_windows.PlaceEdgeWindow(TopEdge, {old.left, old.top, old.right, rect.top});
        m_windows.PlaceEdgeWindow(BottomEdge, {old.left, rect.bottom, old.right, old.bottom});
        m_windows.PlaceEdgeWindow(LeftEdge, {old.left, rect.top, rect.left, rect.bottom});
        m_windows.PlaceEdgeWindow(RightEdge, {rect.right, rect.top, old.right, rect.bottom});
    }
    return rect;
}

BarRect ToolBars::PlaceClientAndPromptBar(const BarRect& client, bool promptVisible,
                                          BarRect& promptBar) {
    // Filled in even when the prompt line is hidden; only the space for it depends on
    // promptVisible.
    promptBar = {client.left, client.bottom - PromptLineHeight, client.right, client.bottom};
    BarRect rect = client;
    if (promptVisible) {
        rect.bottom -= PromptLineHeight;
    }
    return AdjustRectForToolBars(rect, true);
}

int ToolBars::EdgeWindowOfBar(const BarRecord& bar) {
    if (bar.side == SideHorizontal && bar.row != 0) {
        return bar.row > 0 ? TopEdge : BottomEdge;
    }
    if (bar.side == SideVertical && bar.row != 0) {
        return bar.row > 0 ? LeftEdge : RightEdge;
    }
    return 0;
}

BarRect ToolBars::DockedRect(const BarRecord& bar) const {
    BarRect rect{bar.x, bar.y, bar.x + bar.width, bar.y + bar.height};
    // Far rows are measured from the far side of their window. In a bottom window 72 high, row -1
    // with y = 0 gets top 0 + 72 - 36 = 36, and row -2 with y = -36 gets top 0.
    if (bar.row < 0) {
        const BarPoint size = m_windows.EdgeWindowSize(EdgeWindowOfBar(bar));
        if (bar.side == SideHorizontal) {
            rect.top = bar.y + size.y - bar.height;
        } else {
            rect.left = bar.x + size.x - bar.width;
        }
        rect.bottom = rect.top + bar.height;
        rect.right = rect.left + bar.width;
    }
    return rect;
}

} // namespace shell
