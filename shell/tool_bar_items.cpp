/*
 * Builds the item lists of the tool bars from built-in tables or from the profile, and writes them
 * back there. An item's x and y change their meaning on the way: they start as gaps to the
 * previous item in steps of ItemGapUnit, and LayoutBarItems turns them into positions.
 * SaveBarItems turns the positions back into gaps. ItemWindowPositions then places the laid-out
 * items for one side of the window, and FindBarItemAtPoint searches those places for a click.
 */
#include "shell/tool_bar_items.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/profile.h"

namespace shell {
namespace {

constexpr int ItemGapUnit = 4;
constexpr int FieldSpacing = 3;
constexpr int FloatingLineHeight = 36;
constexpr int ItemMargin = 4;
constexpr size_t MaxItemCount = 32767;

// For buttons whose bitmap has the command's number. It suits ids up to 32767, because the bitmap
// id is signed: 57650 would turn negative, so that button names its bitmap, 7001, through the
// other form.
constexpr ItemTableEntry Button(uint16_t id) {
    return {ButtonItem, id, static_cast<int16_t>(id)};
}
constexpr ItemTableEntry Button(uint16_t id, int16_t bitmap) {
    return {ButtonItem, id, bitmap};
}

constexpr ItemTableEntry Bar1101Items[] = {
    {CoordinateFieldItem, 100, 0},
    {ScaleFieldItem, 104, 0},
    Button(1001),
    Button(1003, 1004),
    Button(1002),
    Button(1007),
    Button(1009),
    Button(1030),
};
constexpr ItemTableEntry Bar1102Items[] = {
    Button(2012), Button(2011), Button(2015),       Button(3045),       Button(3021),
    Button(4205), Button(5000), Button(5010, 5011), Button(5040, 5041), Button(5041, 5042),
    Button(4209), Button(5092), Button(5091),
};
constexpr ItemTableEntry Bar1103Items[] = {
    Button(1137, 1117), Button(1140, 1116),  Button(1138, 1118),  Button(1139, 1119),
    Button(11025),      Button(11026),       Button(11027),       Button(11028),
    Button(11029),      Button(1101),        Button(1102),        Button(1110),
    Button(11012),      Button(1589),        Button(57650, 7001), Button(57652, 7002),
    Button(7051),       Button(7054),        Button(57602, 1006), Button(1036),
    Button(1020),       Button(57665, 1050),
};
constexpr ItemTableEntry Bar1104Items[] = {
    Button(1590), Button(5101), Button(5102), Button(5556), Button(5557),
    Button(4206), Button(4207), Button(4208), Button(5631),
};

// Sets only the size. The x and y of the item stay as they are, be they gaps or positions.
ToolBarItem MeasuredItem(ToolBarItem item, const ItemMeasurer& measurer) {
    BarPoint size = measurer.MeasureItem(item);
    item.width = static_cast<int16_t>(size.x);
    item.height = static_cast<int16_t>(size.y);
    return item;
}

std::string ItemKey(size_t number) {
    return "Item" + std::to_string(number);
}
std::string ItemSection(std::string_view barName) {
    return "Toolbar." + std::string(barName);
}

// False at the end of the list: an empty value or a kind outside 1 to 6.
bool ParseItemDefinition(const std::string& text, ToolBarItem& item) {
    // Zeroes stand for numbers missing at the end: "2,0,1" is a button with gap 2, command 0 and
    // bitmap 0.
    int values[5] = {};
    int count = std::sscanf(text.c_str(), "%d,%d,%d,%d,%d", &values[0], &values[1], &values[2],
                            &values[3], &values[4]);
    // An empty text makes sscanf return a negative count, which this test catches too. The item is
    // not written to before the text has passed.
    if (count < 3 || values[2] < ButtonItem || values[2] > ScaleFieldItem) {
        return false;
    }
    item = ToolBarItem{};
    item.x = static_cast<int16_t>(values[0]);
    item.y = static_cast<int16_t>(values[1]);
    item.kind = static_cast<int16_t>(values[2]);
    // Unsigned, so that ids above 32767 such as 57650 survive the conversion from int.
    item.commandId = static_cast<uint16_t>(values[3]);
    // A fifth number is ignored for fields, which carry no bitmap.
    if (item.kind == ButtonItem) {
        item.bitmapId = static_cast<int16_t>(values[4]);
    }
    return true;
}

} // namespace

std::span<const ItemTableEntry> GetBarItemTable(int barId) {
    switch (barId) {
    case 1101:
        return Bar1101Items;
    case 1102:
        return Bar1102Items;
    case 1103:
        return Bar1103Items;
    case 1104:
        return Bar1104Items;
    default:
        // An unknown bar gives an empty table and thereby an empty item list.
        return {};
    }
}

std::vector<ToolBarItem> BuildToolBarItems(int barId, const ItemMeasurer& measurer) {
    return BuildToolBarItems(GetBarItemTable(barId), measurer);
}

std::vector<ToolBarItem> BuildToolBarItems(std::span<const ItemTableEntry> table,
                                           const ItemMeasurer& measurer) {
    std::vector<ToolBarItem> items;
    for (const ItemTableEntry& entry : table) {
        ToolBarItem item;
        item.kind = entry.kind;
        item.commandId = entry.commandId;
        item.bitmapId = entry.kind == ButtonItem ? entry.bitmapId : int16_t{0};
        // Each item is measured before the layout, which needs the width and height of one item to
        // place the next and does not measure buttons itself.
        items.push_back(MeasuredItem(item, measurer));
    }
    LayoutBarItems(items, measurer);
    return items;
}

std::vector<ToolBarItem> LoadBarItems(std::string_view barName, const ItemMeasurer& measurer) {
    std::vector<ToolBarItem> items;
    const std::string section = ItemSection(barName);
    for (size_t number = 1; number <= MaxItemCount; ++number) {
        ToolBarItem item;
        // The first missing or unusable entry ends the list, so items numbered after a hole are
        // not read.
        if (!ParseItemDefinition(platform::ProfileGetText(section, ItemKey(number), "", 160),
                                 item)) {
            break;
        }
        items.push_back(MeasuredItem(item, measurer));
    }
    if (!items.empty()) {
        LayoutBarItems(items, measurer);
    }
    return items;
}

void SaveBarItems(std::string_view barName, std::span<const ToolBarItem> items) {
    const std::string section = ItemSection(barName);
    // The section is emptied first. If a bar shrinks from eight items to six, the old Item7 and
    // Item8 would otherwise be read back as part of it.
    platform::ProfileDeleteSection(section);
    for (size_t i = 0; i < items.size(); ++i) {
        const ToolBarItem& item = items[i];
        if (item.kind < ButtonItem || item.kind > ScaleFieldItem) {
            continue;
        }
        int gapX = 0;
        int gapY = 0;
        // The first item has no predecessor and is written with gaps of 0.
        if (i > 0) {
            const ToolBarItem& previous = items[i - 1];
            // Undoes the layout: an item at 42 after one at 10 with width 24 gives (42 - 10 - 24)
            // / 4 = 2. After a field the spacing of 3 is in the difference as well, and for gaps
            // of 0 or more the integer division drops it: (8 + 3) / 4 is still 2.
            gapX = (item.x - previous.x - previous.width) / ItemGapUnit;
            gapY = (item.y - previous.y - previous.height) / ItemGapUnit;
        }
        std::string value = std::to_string(gapX) + "," + std::to_string(gapY) + "," +
                            std::to_string(item.kind) + "," + std::to_string(item.commandId);
        if (item.kind == ButtonItem) {
            value += "," + std::to_string(item.bitmapId);
        }
        // Keys count from 1, as LoadBarItems reads them.
        platform::ProfilePutText(section, ItemKey(i + 1), value);
    }
}

// Chains the items along both axes at once, so that the same list serves a row, which uses x, and
// a column, which uses y. A button of width 24 followed by an item with gap 2 puts that item at 24
// + 4 * 2 = 32. Run it once for each list: a second run would take the positions for gaps.
void LayoutBarItems(std::vector<ToolBarItem>& items, const ItemMeasurer& measurer) {
    int sx = 0;
    int sy = 0;
    for (ToolBarItem& item : items) {
        const bool field = item.kind != ButtonItem;
        if (field) {
            // Fields are measured afresh here, while buttons keep the size they came with.
            item = MeasuredItem(item, measurer);
        }
        const int spacing = field ? FieldSpacing : 0;
        item.x = static_cast<int16_t>(sx + ItemGapUnit * item.x);
        item.y = static_cast<int16_t>(sy + ItemGapUnit * item.y);
        // A field adds its spacing after itself: one of width 100 at 0 puts an item without a gap
        // at 103.
        sx = item.x + item.width + spacing;
        sy = item.y + item.height + spacing;
    }
}

std::vector<BarPoint> ItemWindowPositions(std::span<const ToolBarItem> items, int side,
                                          BarPoint origin, int clientWidth) {
    std::vector<BarPoint> positions;
    int c = ItemMargin;
    int d = ItemMargin;
    for (size_t i = 0; i < items.size(); ++i) {
        const ToolBarItem& item = items[i];
        if (side == 1) {
            // Starts a new line when the item would reach the right edge; the first item never
            // wraps, so items[i - 1] exists. With clientWidth 200, an item at 180 of width 24
            // after one ending at 180 gives 208, so c goes from 4 to 40 and d becomes 4 - 180 =
            // -176, which puts the item at 4.
            if (i > 0 && item.x + item.width + d >= clientWidth) {
                c += FloatingLineHeight;
                d = ItemMargin - (items[i - 1].x + items[i - 1].width);
            }
            // The origin plays no part for side 1, unlike for the other sides.
            positions.push_back({item.x + d, c});
        } else if (side == 2) {
            // Side 2 is a single row that takes only x from the layout; the remaining sides form a
            // column from y.
            positions.push_back({origin.x + item.x + ItemMargin, origin.y + ItemMargin});
        } else {
            positions.push_back({origin.x + ItemMargin, origin.y + item.y + ItemMargin});
        }
    }
    return positions;
}

// Both lists must be in the same order, as positions[i] is matched with the size of items[i]. If
// their lengths differ, the search ends with the shorter one.
int FindBarItemAtPoint(std::span<const ToolBarItem> items, std::span<const BarPoint> positions,
                       BarPoint point) {
    for (size_t i = 0; i < items.size() && i < positions.size(); ++i) {
        const BarPoint& at = positions[i];
        // All edges count as inside, so two touching items share one: with widths of 24 at 4 and
        // 28, a click at 28 goes to the first.
        if (point.x >= at.x && point.x <= at.x + items[i].width && point.y >= at.y &&
            point.y <= at.y + items[i].height) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace shell
