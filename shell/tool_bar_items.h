#pragma once
// The items of a tool bar: command buttons and read-out fields, their built-in tables, their
// profile form, and their layout inside a bar.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace shell {

enum ToolBarItemKind : int16_t {
    ButtonItem = 1,
    CoordinateFieldItem = 2,
    PenFieldItem = 3,
    LayerFieldItem = 4,
    EditLayerFieldItem = 5,
    ScaleFieldItem = 6,
};

enum ButtonState : int16_t { ButtonUp = 0, ButtonPressed = 1, ButtonDisabled = 2 };

inline constexpr int ButtonFaceHeight = 27;

struct BarPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const BarPoint&, const BarPoint&) = default;
};

// Before layout x and y are gaps in units of 4 pixels; after it, the offsets of the item in a
// horizontal and in a vertical flow.
struct ToolBarItem {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t state = ButtonUp;
    int16_t kind = ButtonItem;
    uint16_t commandId = 0;
    int16_t bitmapId = 0;
};

struct ItemTableEntry {
    int16_t kind;
    uint16_t commandId;
    int16_t bitmapId;
};

// The size of an item as the window shows it (face proportions, field font).
class ItemMeasurer {
public:
    virtual ~ItemMeasurer() = default;
    virtual BarPoint MeasureItem(const ToolBarItem& item) const = 0;
};

// The built-in items of a bar id; empty for an id without a table.
std::span<const ItemTableEntry> GetBarItemTable(int barId);
std::vector<ToolBarItem> BuildToolBarItems(int barId, const ItemMeasurer& measurer);
std::vector<ToolBarItem> BuildToolBarItems(std::span<const ItemTableEntry> table,
                                           const ItemMeasurer& measurer);

// Profile section "Toolbar.<name>", keys "Item1", "Item2", ...
std::vector<ToolBarItem> LoadBarItems(std::string_view barName, const ItemMeasurer& measurer);
void SaveBarItems(std::string_view barName, std::span<const ToolBarItem> items);

void LayoutBarItems(std::vector<ToolBarItem>& items, const ItemMeasurer& measurer);

// The top-left corners of the items in a bar window: side 1 flows in lines of the client width,
// side 2 and 3 start at the bar's place in its edge window (origin).
std::vector<BarPoint> ItemWindowPositions(std::span<const ToolBarItem> items, int side,
                                          BarPoint origin, int clientWidth);
// Index of the first item whose rectangle (edges included) holds point, or -1.
int FindBarItemAtPoint(std::span<const ToolBarItem> items, std::span<const BarPoint> positions,
                       BarPoint point);

} // namespace shell
