/*
 * Turns mouse positions into changes of the tool bar layout. For a dragged bar, a client point
 * gives a zone, the zone gives the side that shapes the drag frame, and on release the edge to
 * dock at, or the bar floats. For a dropped icon, FindItemDrop gives an index and gap that fit
 * InsertBarItem, and RefitBarInPlace lays the bar out again once its items have changed. The
 * layout itself is held by ToolBars; bars are addressed by their index in its records.
 */
#include "shell/bar_dragging.h"

#include <algorithm>

#include "engine/settings/command_texts.h"
#include "engine/settings/shell_texts.h"

namespace shell {
namespace {

// Item coordinates and a bar's side are stored in 16 bits; the cast narrows without a range check.
int16_t I16(int value) {
    return static_cast<int16_t>(value);
}

// The buttons whose commands have no text of their own are named as their menu items.
constexpr std::pair<int, const char*> ButtonNames[] = {
    {1001, "新規作成"},
    {1002, "図面を開く"},
    {1007, "名前を付けて保存"},
    {1009, "上書き保存"},
    {1137, "アンドゥ"},
    {1140, "リドゥ"},
    {1138, "前戻り"},
    {1139, "指定終了"},
    {11025, "メインレイヤ表示"},
    {11026, "サブレイヤ表示"},
    {11027, "サブレイヤ編集"},
    {11028, "詳細表示"},
    {11029, "線幅表示"},
    {1101, "全表示画面"},
    {1110, "再描画"},
    {11012, "スナップ"},
    {57650, "重ねて表示"},
    {57652, "並べて表示"},
    {7051, "CORVEXのヘルプ"},
    {7054, "CORVEX について"},
    {57602, "閉じる"},
    {1036, "印刷ﾌﾟﾚﾋﾞｭｰ"},
    {1020, "印刷"},
    {57665, "終了"},
};

} // namespace

DropZone FindDropZone(const ToolBars& bars, BarPoint p, const BarRect& client) {
    const int nt = bars.NearRows(1);
    const int nb = bars.FarRows(1);
    const int nl = bars.NearRows(2);
    const int nr = bars.FarRows(2);
    const int promptTop = client.bottom - PromptLineHeight;
    // The side columns are tested first but only between the top and bottom rows, so the corners
    // beside existing rows go to the top or bottom zone. Each zone reaches one cell beyond the
    // rows already there, which leaves a strip to dock in even at an edge with no bars.
    if (p.y >= ToolBarCellHeight * nt && p.y <= promptTop - ToolBarCellHeight * nb) {
        if (p.x >= client.left && p.x < ToolBarCellWidth * (nl + 1)) {
            return DropZone::Left;
        }
        if (p.x > client.right - ToolBarCellWidth * (nr + 1) && p.x <= client.right) {
            return DropZone::Right;
        }
    }
    if (p.y >= client.top && p.y < ToolBarCellHeight * (nt + 1)) {
        return DropZone::Top;
    }
    if (p.y > promptTop - ToolBarCellHeight * (nb + 1) && p.y <= promptTop) {
        return DropZone::Bottom;
    }
    return DropZone::Float;
}

int ZoneEdge(DropZone zone) {
    switch (zone) {
    case DropZone::Left:
        return LeftEdge;
    case DropZone::Right:
        return RightEdge;
    case DropZone::Top:
        return TopEdge;
    case DropZone::Bottom:
        return BottomEdge;
    default:
        return 0;
    }
}

int ZoneSide(DropZone zone) {
    switch (zone) {
    case DropZone::Left:
    case DropZone::Right:
        return SideVertical;
    case DropZone::Top:
    case DropZone::Bottom:
        return SideHorizontal;
    default:
        return SideFloating;
    }
}

DragFrame ShapeDragFrame(const ToolBars& bars, BarRecord& record, DropZone zone, BarPoint cursor,
                         BarPoint startGrab) {
    // The side must be set before the fit, and the size read after it. The record keeps the new
    // side, so the caller's bar changes during the drag.
    record.side = I16(ZoneSide(zone));
    bars.FitBarToItems(record);
    const bool floating = record.side == SideFloating;
    const int width = floating ? record.floatingWidth : record.width;
    const int height = floating ? record.floatingHeight : record.height;
    DragFrame frame;
    frame.grab = startGrab;
    // Starts from the original grab on each call, so a bar that becomes wide again gets its old
    // grab point back. With a grab at x 60, a shape 40 wide is held at 20.
    if (width < startGrab.x) {
        frame.grab.x = width / 2;
    }
    if (height < startGrab.y) {
        frame.grab.y = height / 2;
    }
    const int left = cursor.x - frame.grab.x;
    const int top = cursor.y - frame.grab.y;
    frame.rect = {left, top, left + width, top + height};
    return frame;
}

bool DropBar(ToolBars& bars, int index, DropZone zone, BarPoint clientPoint, BarPoint screenPoint,
             const BarRect& client) {
    // Float is handled first because it has no edge: ZoneEdge would give 0.
    if (zone == DropZone::Float) {
        bars.FloatBarAt(index, screenPoint);
        return false;
    }
    return bars.DockBarAtEdge(index, ZoneEdge(zone), clientPoint, client) != 0;
}

std::vector<BarListEntry> FillBarListMenu(const ToolBars& bars) {
    std::vector<BarListEntry> entries;
    const auto& records = bars.Records();
    for (size_t i = 0; i < records.size(); ++i) {
        // The id is the record's index, which OnBarListCommand uses to find the bar again; a list
        // built before the records change order or number no longer fits.
        entries.push_back({static_cast<int>(i), records[i].name, records[i].shown != 0});
    }
    return entries;
}

bool OnBarListCommand(ToolBars& bars, int id) {
    if (id < 0 || id >= static_cast<int>(bars.Records().size())) {
        return false;
    }
    if (bars.Records()[id].shown) {
        bars.RemoveToolBar(id);
    } else {
        bars.ShowBar(id);
    }
    return true;
}

BarPoint PlaceToolTip(BarPoint cursor, BarPoint size, int screenRight) {
    BarPoint at{cursor.x, cursor.y + 16};
    // A tip 100 wide at x 1900 on a screen ending at 1920 is moved to 1820.
    if (at.x + size.x > screenRight) {
        at.x = screenRight - size.x;
    }
    return at;
}

std::string ToolTipText(int commandId) {
    std::string text(settings::CommandText(commandId));
    // The table serves only commands without a text; an id in neither place leaves the tip empty.
    if (text.empty()) {
        for (const auto& [id, name] : ButtonNames) {
            if (id == commandId) {
                text = name;
            }
        }
    }
    return settings::CutAtParenthesis(text);
}

// Items carry running offsets along both axes at once, so x and y are both advanced here. After an
// item at x 4 with width 24, a gap of 4 puts the new one at 32, and each later item moves on by
// the new item's width plus the gap.
void InsertBarItem(BarRecord& bar, int index, int gap, ToolBarItem item) {
    auto& items = bar.items;
    index = std::clamp(index, 0, static_cast<int>(items.size()));
    if (index == 0) {
        item.x = I16(gap);
        item.y = I16(gap);
    } else {
        const ToolBarItem& previous = items[index - 1];
        item.x = I16(previous.x + previous.width + gap);
        item.y = I16(previous.y + previous.height + gap);
    }
    for (size_t i = index; i < items.size(); ++i) {
        items[i].x = I16(items[i].x + item.width + gap);
        items[i].y = I16(items[i].y + item.height + gap);
    }
    items.insert(items.begin() + index, item);
}

// Closes the hole by taking out the item and the gap before it. With widths of 24 at x 0, 28 and
// 52, removing the second finds a gap of 4 and moves the third to 24, against the first. The first
// item has no predecessor, so only its own size is taken off.
void RemoveBarItem(BarRecord& bar, int index) {
    auto& items = bar.items;
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return;
    }
    const ToolBarItem removed = items[index];
    int gapX = 0;
    int gapY = 0;
    if (index > 0) {
        gapX = removed.x - (items[index - 1].x + items[index - 1].width);
        gapY = removed.y - (items[index - 1].y + items[index - 1].height);
    }
    for (size_t i = index + 1; i < items.size(); ++i) {
        items[i].x = I16(items[i].x - gapX - removed.width);
        items[i].y = I16(items[i].y - gapY - removed.height);
    }
    items.erase(items.begin() + index);
    if (items.empty()) {
        items.shrink_to_fit();
    }
}

// Walks the items along the bar's flow, y for a vertical bar and x otherwise. For an item from 100
// to 124, a point at 95 inserts before it with no gap, 105 before it with IconGap, and 118 after
// it; beyond 124 the next item is tried.
ItemDrop FindItemDrop(const BarRecord& bar, std::span<const BarPoint> positions, BarPoint point) {
    const auto& items = bar.items;
    if (items.empty()) {
        return {0, 0};
    }
    const bool vertical = bar.side == SideVertical;
    auto along = [vertical](BarPoint p) { return vertical ? p.y : p.x; };
    auto across = [vertical](BarPoint p) { return vertical ? p.x : p.y; };
    // Items without a position are left out, so a shorter positions list is never read past its
    // end.
    const int n = static_cast<int>(std::min(items.size(), positions.size()));
    for (int i = 0; i < n; ++i) {
        const int extent = vertical ? items[i].height : items[i].width;
        const int thickness = vertical ? items[i].width : items[i].height;
        const int start = along(positions[i]);
        if (across(point) < across(positions[i]) ||
            across(point) > across(positions[i]) + thickness) {
            continue;
        }
        const int at = along(point);
        if (at < start) {
            return {i, 0};
        }
        if (at < start + extent / 2) {
            return {i, IconGap};
        }
        if (at <= start + extent) {
            return {i + 1, 0};
        }
        // Past the last item of a line, the icon goes in before the item that starts the next
        // line.
        const bool nextOnNewLine = i + 1 < n && across(positions[i + 1]) != across(positions[i]);
        if (nextOnNewLine) {
            return {i + 1, 0};
        }
    }
    // Only a floating bar takes a drop beyond its last item, level with it; a docked bar gives
    // index -1 there.
    if (bar.side == SideFloating && n > 0) {
        const BarPoint last = positions[n - 1];
        if (point.y >= last.y && point.y <= last.y + items[n - 1].height) {
            return {n, 0};
        }
    }
    return {};
}

bool RefitBarInPlace(ToolBars& bars, int index, const BarRect& client) {
    if (index < 0 || index >= static_cast<int>(bars.Records().size())) {
        return false;
    }
    BarRecord& bar = bars.Records()[index];
    if (bar.side == SideFloating) {
        bars.FitBarToItems(bar);
        // The grab offset is added to the bar's corner, so the point passed is where the cursor
        // would hold it.
        bars.FloatBarAt(index, {bar.floatingX + bar.grabX, bar.floatingY + bar.grabY});
        return false;
    }
    if (bar.side != SideHorizontal && bar.side != SideVertical) {
        return false;
    }
    // A docked bar is placed by building the point that stands for its present row and handing it
    // to DockBarAtEdge, as a drop would.
    const int edge = ToolBars::EdgeWindowOfBar(bar);
    const int r = bar.row;
    BarPoint point;
    switch (edge) {
    case TopEdge:
        point = {bar.x, ToolBarCellHeight * (r - 1)};
        break;
    case BottomEdge:
        point = {bar.x, client.bottom + PromptLineHeight + ToolBarCellHeight * r};
        break;
    case LeftEdge:
        point = {ToolBarCellWidth * (r - 1), bar.y + ToolBarCellHeight * bars.NearRows(1)};
        // The height of the top rows is added to bar.y, since the point is in client coordinates.
        break;
    case RightEdge:
        point = {client.right + ToolBarCellWidth * (r + 1),
                 bar.y + ToolBarCellHeight * bars.NearRows(1)};
        break;
    default:
        return false;
    }
    // The point built above is not a cursor position on the bar, so no grab offset may be left to
    // count.
    bar.grabX = 0;
    bar.grabY = 0;
    return bars.DockBarAtEdge(index, edge, point, client) != 0;
}

} // namespace shell
