#pragma once
// The viewer's one tool bar: its record in the bar table, its items (the tool-number field and
// nineteen buttons), and the tool-number field's layout and click model. The field's first row
// holds the label and the cells "1".."9","0","1","2","H"; the second the "on" and "off" boxes
// and one colour cell per tool. A tool is shown while its pen's shown flag is set, so the tool
// states travel with the document's layer display table.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/draw_device.h"
#include "shell/command_buttons.h"
#include "shell/tool_bars.h"

namespace model {
struct LayerDisplayTable;
}

namespace viewer {

inline constexpr int ToolCount = 12;
inline constexpr int ToolFieldCells = ToolCount + 1; // cell 13: "H", the rapid moves
inline constexpr int ToolFieldLabelText = 20119;     // "ﾂｰﾙ No."
inline constexpr int ToolFieldBlankText = 20122;
inline constexpr int ViewerBarItemTable = 1101;
inline constexpr int16_t ToolNumberFieldKind = 4; // the viewer's kind 4 in place of the layer field
inline constexpr uint16_t ToolNumberFieldParameter = 101;

// The bar "標準１" docked at the top in row 1, and its item table 1101: the tool-number field
// and nineteen buttons.
shell::BarSet ViewerBarSet();
// The items of an item table; empty for an unknown table.
std::span<const shell::ItemTableEntry> ViewerBarItems(int itemTable);

// The viewer's own strip of button faces in the share folder, a face for every button of the bar.
inline constexpr const char* ViewerButtonFacesFile = "LUMORA.XPM";
// The bitmap ids of the strip's faces, left to right.
std::span<const int> ViewerButtonFaceIds();
// The tip of a button of the bar: its meaning in the item table, for a projection button its
// menu item's text; empty for any other command.
std::string ViewerButtonTip(int commandId);

// Enables or greys the buttons of the commands that need a document window; the save button
// follows the document's modified flag.
void ViewerEnableDocumentCommands(shell::CommandButtons& buttons, bool open, bool modified);
// The pressed state of every button after a command: the running command's pressed, the
// projection buttons pressed while their projection is open, the rest released.
void ViewerRefreshPressedStates(shell::CommandButtons& buttons, int runningCommand,
                                const std::function<bool(int projectionCommand)>& isOpen);

// Tool state values and pen flag bytes of a shown and a hidden tool.
inline constexpr int16_t ToolShown = 0;
inline constexpr int16_t ToolHidden = 2;
inline constexpr uint8_t ShownToolPenFlags = 7;
inline constexpr uint8_t HiddenToolPenFlags = 4;

struct ToolDisplayState {
    std::array<int16_t, ToolCount> tools{}; // 0 shown, 2 hidden
    int16_t rapidHidden = 0;                // the "H" flag
};

ToolDisplayState ReadToolDisplay(const model::LayerDisplayTable& display, int16_t rapidHidden);
void WriteToolDisplay(const ToolDisplayState& state, model::LayerDisplayTable& display);

// Sizes in pixels; the label's width is the width of its text.
struct ToolFieldMetrics {
    int cellWidth = 8;
    int cellHeight = 18;
    int labelWidth = 56;
    int Width() const { return labelWidth + ToolFieldCells * cellWidth + 1; }
    int Height() const { return 2 * cellHeight; }
    int CellLeft(int cell) const { return labelWidth + (cell - 1) * cellWidth; }
};

// The boxes of row 2, from the field's left: "on" up to x 25, "off" from 22 up to 47; a click
// below 26 is "on".
inline constexpr int OnBoxLeft = 3;
inline constexpr int OnBoxRight = 25;
inline constexpr int OffBoxLeft = 22;
inline constexpr int OffBoxRight = 47;

enum class ToolFieldHit { None, Label, Cell, On, Off };

struct ToolFieldTarget {
    ToolFieldHit hit = ToolFieldHit::None;
    int cell = 0; // 1 to 13 for ToolFieldHit::Cell
};

// x and y from the field's top-left corner.
ToolFieldTarget HitToolNumberField(const ToolFieldMetrics& metrics, int x, int y);
// Toggles the cell's tool (or "H"), or shows or hides them all; false when nothing changes.
bool ApplyToolFieldClick(const ToolFieldTarget& target, ToolDisplayState& state);

// The field's texts, drawn by the bar's own text painting: the label 20119 and the blank 20122,
// the cells "1".."9","0","1","2","H" (pressed while the tool is hidden) and the boxes' "on" and
// "off". Rectangles from the field's top-left corner.
class ToolFieldTexts {
public:
    virtual ~ToolFieldTexts() = default;
    virtual void DrawLabel(int textId, int left, int top, int right, int bottom) = 0;
    virtual void DrawCell(std::string_view text, bool pressed, int left, int top, int right,
                          int bottom) = 0;
    virtual void DrawBoxText(std::string_view text, int left, int top, int right, int bottom) = 0;
};

// Paints the field with its top-left corner at (left, top): white ground, the texts, the colour
// cells (light grey while hidden) with a black border, the two boxes and the sunken border.
// colorOf gives the colour of a colour-table index.
void PaintToolNumberField(platform::DrawDevice& device, int left, int top,
                          const ToolFieldMetrics& metrics, const ToolDisplayState& state,
                          platform::Color (*colorOf)(int index), ToolFieldTexts& texts);

// The pen whose colour a cell or a width row shows: pens 1 and 4 exchanged, cell 13 the rapid
// moves' colour 13.
int ToolCellColorIndex(int cell);

} // namespace viewer
