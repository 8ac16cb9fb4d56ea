#pragma once
// Moving tool bars and their items with the mouse: the zones a dragged bar docks in, the frame
// that shows its shape, the bar list of the floating bars, the place of a tool tip, and the item
// operations of an icon dropped on a bar.

#include <string>
#include <vector>

#include "shell/tool_bars.h"

namespace shell {

enum class DropZone { Left, Right, Top, Bottom, Float };

// The zone of a point of the main frame's client area (the prompt line included at its
// bottom): the columns left and right between the top rows and the bottom rows, the top rows,
// the bottom rows above the prompt line, and floating everywhere else.
DropZone FindDropZone(const ToolBars& bars, BarPoint point, const BarRect& client);
// The edge window of a docking zone, 0 for floating; the bar side of its shape.
int ZoneEdge(DropZone zone);
int ZoneSide(DropZone zone);

// The outline a dragged bar shows: the shape of the zone, placed so that the grab point stays
// inside it (a shape narrower than the grab offset is grabbed at its middle).
struct DragFrame {
    BarRect rect;
    BarPoint grab;
};
DragFrame ShapeDragFrame(const ToolBars& bars, BarRecord& record, DropZone zone, BarPoint cursor,
                         BarPoint startGrab);

// Docks the bar at the zone's edge or floats it at the screen point; true when a row was added.
bool DropBar(ToolBars& bars, int index, DropZone zone, BarPoint clientPoint, BarPoint screenPoint,
             const BarRect& client);

// The bar list of a floating bar's menu: one entry a bar, checked when shown.
struct BarListEntry {
    int id = 0;
    std::string name;
    bool checked = false;
};
inline constexpr int ToolBarListCommand = 7021;
inline constexpr const char* ToolBarListText = "ツールバー";
std::vector<BarListEntry> FillBarListMenu(const ToolBars& bars);
// An entry toggles its bar; true when the layout changed.
bool OnBarListCommand(ToolBars& bars, int id);

// The tip's top-left corner below the cursor, moved left to end at the screen's right edge.
BarPoint PlaceToolTip(BarPoint cursor, BarPoint size, int screenRight);
// The tip of a button: its command's text up to the first "(".
std::string ToolTipText(int commandId);

// The icon operations of the definition mode. The gap is in pixels along the bar's flow.
void InsertBarItem(BarRecord& bar, int index, int gap, ToolBarItem item);
void RemoveBarItem(BarRecord& bar, int index);

// Where an icon dropped at point (the bar window's client coordinates, already the reference
// point of the icon) goes in the bar: the insert index and the gap before it; -1 none.
struct ItemDrop {
    int index = -1;
    int gap = 0;
    friend bool operator==(const ItemDrop&, const ItemDrop&) = default;
};
inline constexpr int IconGap = 4;
ItemDrop FindItemDrop(const BarRecord& bar, std::span<const BarPoint> positions, BarPoint point);
// Places a bar again where it is once its items changed: a floating bar is refitted, a docked
// one docked again in its own row at its own place. True when a row was added.
bool RefitBarInPlace(ToolBars& bars, int index, const BarRect& client);

} // namespace shell
