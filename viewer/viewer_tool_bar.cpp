/*
 * Supplies the viewer's tool bar: its buttons with faces and tips, their enabled and pressed
 * states, and the field of numbered cells that shows and hides tools. For the field, the display
 * table is read into a ToolDisplayState, a click is turned into a target, the target changes the
 * state, and the state is written back and painted. These steps are separate functions with no
 * state kept between them, so the caller carries the state along and starts the repaint.
 */
#include "viewer/viewer_tool_bar.h"

#include "engine/model/layer_display_table.h"
#include "platform/draw_device.h"
#include "viewer/projection_windows.h"

namespace viewer {

namespace {

constexpr std::array<shell::BuiltInBar, 1> BarTable = {{
    {"標準１", ViewerBarItemTable, 1, shell::SideHorizontal, 0, 1},
}};

// Command and bitmap are separate numbers because they can differ: command 57650 shows bitmap
// 7001.
constexpr shell::ItemTableEntry Button(uint16_t command, int16_t bitmap) {
    return {shell::ButtonItem, command, bitmap};
}

// The number field stands first and the buttons follow. A new button whose bitmap is not yet in
// FaceIds needs an entry there as well.
constexpr std::array<shell::ItemTableEntry, 20> StandardItems = {{
    {ToolNumberFieldKind, ToolNumberFieldParameter, 0},
    Button(1101, 1101),
    Button(1110, 1110),
    Button(6031, 6031),
    Button(6023, 6023),
    Button(57650, 7001),
    Button(57652, 7002),
    Button(1611, 1611),
    Button(1612, 1612),
    Button(57665, 1050),
    Button(1701, 1601),
    Button(1702, 1602),
    Button(1703, 1603),
    Button(1704, 1604),
    Button(1705, 1605),
    Button(1706, 1606),
    Button(1709, 1609),
    Button(1710, 1610),
    Button(1707, 1607),
    Button(1708, 1608),
}};

// The bitmap numbers of the buttons above, once each and in rising order; they are not command
// numbers.
constexpr std::array<int, 19> FaceIds = {
    1050, 1101, 1110, 1601, 1602, 1603, 1604, 1605, 1606, 1607,
    1608, 1609, 1610, 1611, 1612, 6023, 6031, 7001, 7002,
};

struct ButtonTip {
    int commandId;
    std::string_view text;
};

// Commands 1701 to 1710 have no entry here; ViewerButtonTip looks for a projection when this table
// has no match.
constexpr std::array<ButtonTip, 9> ButtonTips = {{
    {1101, "全表示画面"},
    {1110, "再描画"},
    {6031, "ペン・背景色"},
    {6023, "ペン線幅設定"},
    {57650, "重ねて表示"},
    {57652, "並べて表示"},
    {1611, "ツールバー初期化"},
    {1612, "プレビュー"},
    {57665, "ｱﾌﾟﾘｹｰｼｮﾝを終了"},
}};

// Both ends belong to the range, and a single command has the same number twice.
struct CommandRange {
    int first;
    int last;
};

// Kept out of the document ranges because it also depends on whether the document was modified.
constexpr int SaveCommandButton = 1009;

// The document commands, in the order they are set; 11002 to 11009 are greyed between the two
// lists whatever the flag.
constexpr std::array<CommandRange, 22> DocumentRanges = {{
    {1003, 1005}, {1015, 1015}, {1006, 1008}, {1010, 1010},   {1013, 1013},
    {1016, 1018}, {1019, 1024}, {1131, 1136}, {1137, 1139},   {1140, 1140},
    {2000, 6023}, {6041, 6047}, {6042, 6042}, {6043, 6043},   {1141, 1141},
    {1163, 1163}, {7000, 7004}, {1100, 1112}, {11012, 11012}, {57602, 57602},
}};
constexpr std::array<CommandRange, 4> LateDocumentRanges = {{
    {11010, 11010},
    {6001, 6001},
    {6051, 6052},
    {57648, 57653},
}};
constexpr CommandRange SelectionModes = {11002, 11009};

constexpr std::array<CommandRange, 8> ReleasedFirst = {{
    {57602, 57602},
    {1000, 1051},
    {6001, 6047},
    {7001, 7004},
    {7051, 7054},
    {1131, 1153},
    {7021, 7022},
    {1161, 1162},
}};
constexpr std::array<CommandRange, 3> ReleasedLast = {
    {{7056, 7056}, {57665, 57665}, {57648, 57653}}};
constexpr CommandRange RunningCommands = {1000, 11000};

std::span<const shell::ItemTableEntry> ItemTableOf(int itemTable) {
    return ViewerBarItems(itemTable);
}

constexpr platform::Color HiddenCellColor = platform::Rgb(192, 192, 192);
constexpr platform::Color SunkenDark = platform::Rgb(127, 127, 127);
constexpr platform::Color SunkenLight = platform::Rgb(200, 200, 200);
// The tenth to twelfth cells show just the last digit of their number, and H marks the rapid
// moves.
constexpr std::array<std::string_view, ToolFieldCells> CellTexts = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2", "H"};

void Box(platform::DrawDevice& device, const platform::DeviceRect& rect, platform::Color outline,
         platform::Color fill) {
    device.SelectPen({platform::PenStyle::Solid, 1, outline});
    device.SelectBrush({platform::BrushStyle::Solid, fill});
    device.Rectangle(rect);
}

void Line(platform::DrawDevice& device, platform::Color color, int x0, int y0, int x1, int y1) {
    device.SelectPen({platform::PenStyle::Solid, 1, color});
    device.MoveTo(x0, y0);
    device.LineTo(x1, y1);
}

// Cells count from 1 and the tools array from 0. The last cell is no tool but the rapid switch,
// which is stored the other way round: 0 means shown.
bool IsShown(const ToolDisplayState& state, int cell) {
    return cell == ToolFieldCells ? state.rapidHidden == 0 : state.tools[cell - 1] != ToolHidden;
}

void SetAll(ToolDisplayState& state, bool shown) {
    state.tools.fill(shown ? ToolShown : ToolHidden);
    state.rapidHidden = shown ? 0 : 1;
}

} // namespace

shell::BarSet ViewerBarSet() {
    return {BarTable, ItemTableOf};
}

// An unknown table number gives an empty span, not an error.
std::span<const shell::ItemTableEntry> ViewerBarItems(int itemTable) {
    if (itemTable != ViewerBarItemTable) {
        return {};
    }
    return StandardItems;
}

std::span<const int> ViewerButtonFaceIds() {
    return FaceIds;
}

std::string ViewerButtonTip(int commandId) {
    for (const ButtonTip& tip : ButtonTips) {
        if (tip.commandId == commandId) {
            return std::string(tip.text);
        }
    }
    // Projection buttons carry their command plus an offset, which is taken off again for the
    // lookup. Without a match the tip is empty. A menu text such as "Top", a tab and a key is cut
    // at the tab, and one without a tab is kept whole.
    const Projection* projection = FindProjection(commandId - ProjectionButtonOffset);
    if (projection == nullptr) {
        return {};
    }
    // The menu text without its key.
    return std::string(projection->menuText.substr(0, projection->menuText.find('\t')));
}

void ViewerEnableDocumentCommands(shell::CommandButtons& buttons, bool open, bool modified) {
    // No range below contains 1009, so this state is not overwritten.
    buttons.SetCommandButtonsEnabled(SaveCommandButton, SaveCommandButton, open && modified);
    for (const CommandRange& range : DocumentRanges) {
        buttons.SetCommandButtonsEnabled(range.first, range.last, open);
    }
    buttons.SetCommandButtonsEnabled(SelectionModes.first, SelectionModes.last, false);
    for (const CommandRange& range : LateDocumentRanges) {
        buttons.SetCommandButtonsEnabled(range.first, range.last, open);
    }
}

// Sets the pressed look from scratch, in an order that matters where ranges overlap. The last
// argument of a call names the button to show pressed, and 0 releases the range.
void ViewerRefreshPressedStates(shell::CommandButtons& buttons, int runningCommand,
                                const std::function<bool(int projectionCommand)>& isOpen) {
    for (const CommandRange& range : ReleasedFirst) {
        buttons.SetCommandButtonsPressed(range.first, range.last, 0);
    }
    // This wide range takes in most of the ranges released before it, so the running command has
    // to be set after them.
    buttons.SetCommandButtonsPressed(RunningCommands.first, RunningCommands.last, runningCommand);
    // Released after the running command, so 7056 ends up released even if it is the running one.
    for (const CommandRange& range : ReleasedLast) {
        buttons.SetCommandButtonsPressed(range.first, range.last, 0);
    }
    // Projections come last, which leaves their buttons to isOpen alone, whatever the ranges
    // before have set. Several can be pressed at once, so each gets its own call.
    for (int command = FirstProjectionCommand; command <= LastProjectionCommand; ++command) {
        const int button = command + ProjectionButtonOffset;
        buttons.SetCommandButtonsPressed(button, button, isOpen(command) ? button : 0);
    }
}

// The rapid switch is not in the layer table, so the caller passes it in and it is copied
// unchanged.
ToolDisplayState ReadToolDisplay(const model::LayerDisplayTable& display, int16_t rapidHidden) {
    ToolDisplayState state;
    for (int tool = 1; tool <= ToolCount; ++tool) {
        state.tools[tool - 1] = display.IsPenShown(tool) ? ToolShown : ToolHidden;
    }
    state.rapidHidden = rapidHidden;
    return state;
}

// Replaces the whole flag value of a tool's pen; any state but ToolHidden counts as shown. The
// rapid switch is not written here and remains for the caller to store.
void WriteToolDisplay(const ToolDisplayState& state, model::LayerDisplayTable& display) {
    for (int tool = 1; tool <= ToolCount; ++tool) {
        display.penFlags[tool - 1] =
            state.tools[tool - 1] == ToolHidden ? HiddenToolPenFlags : ShownToolPenFlags;
    }
}

// Takes x and y relative to the field's upper left corner. The right and bottom edges are outside,
// and a point on no target gives the default result.
ToolFieldTarget HitToolNumberField(const ToolFieldMetrics& metrics, int x, int y) {
    if (x < 0 || y < 0 || x >= metrics.Width() || y >= metrics.Height()) {
        return {};
    }
    const bool firstRow = y < metrics.cellHeight;
    if (x < metrics.labelWidth) {
        if (firstRow) {
            return {ToolFieldHit::Label, 0};
        }
        if (x >= OnBoxLeft && x <= OnBoxRight) {
            return {ToolFieldHit::On, 0};
        }
        // Off starts on the pixel after OnBoxRight, so there is no dead strip between the two
        // boxes.
        if (x > OnBoxRight && x <= OffBoxRight) {
            return {ToolFieldHit::Off, 0};
        }
        return {};
    }
    // With a label 60 wide and cells 12 wide, x 85 gives 25 / 12 = 2 and so cell 3. Pixels left
    // over after the last cell give a number above ToolFieldCells and are refused.
    const int cell = (x - metrics.labelWidth) / metrics.cellWidth + 1;
    // Just the lower row of colour boxes can be clicked; the numbers above them are not targets.
    if (firstRow || cell > ToolFieldCells) {
        return {};
    }
    return {ToolFieldHit::Cell, cell};
}

// True tells the caller that a switch was clicked, even when On finds everything shown already.
// The label and empty places return false and leave the state alone.
bool ApplyToolFieldClick(const ToolFieldTarget& target, ToolDisplayState& state) {
    switch (target.hit) {
    case ToolFieldHit::Cell:
        if (target.cell == ToolFieldCells) {
            state.rapidHidden = state.rapidHidden == 0 ? 1 : 0;
        } else {
            // A reference, so that the new value lands in the caller's state.
            int16_t& tool = state.tools[target.cell - 1];
            tool = tool == ToolHidden ? ToolShown : ToolHidden;
        }
        return true;
    case ToolFieldHit::On:
        SetAll(state, true);
        return true;
    case ToolFieldHit::Off:
        SetAll(state, false);
        return true;
    case ToolFieldHit::Label:
    case ToolFieldHit::None:
        return false;
    }
    return false;
}

// Paints from back to front: the white ground, the label, the cells, the two boxes and last the
// frame. The cells' upper row carries the numbers and the lower row the colours, a hidden cell
// being grey.
void PaintToolNumberField(platform::DrawDevice& device, int left, int top,
                          const ToolFieldMetrics& metrics, const ToolDisplayState& state,
                          platform::Color (*colorOf)(int index), ToolFieldTexts& texts) {
    const int right = left + metrics.Width();
    const int bottom = top + metrics.Height();
    const int middle = top + metrics.cellHeight;
    Box(device, {left, top, right, bottom}, platform::White, platform::White);
    texts.DrawLabel(ToolFieldLabelText, left, top, left + metrics.labelWidth, middle);
    texts.DrawLabel(ToolFieldBlankText, left, middle, left + metrics.labelWidth, bottom);
    for (int cell = 1; cell <= ToolFieldCells; ++cell) {
        const int cellLeft = left + metrics.CellLeft(cell);
        // One pixel more than the cell width lets neighbours overlap, so their black outlines
        // share a line: a cell at 60 with width 12 reaches to 73.
        const int cellRight = cellLeft + metrics.cellWidth + 1;
        texts.DrawCell(CellTexts[cell - 1], !IsShown(state, cell), cellLeft, top, cellRight,
                       middle);
        const platform::Color fill =
            IsShown(state, cell) ? colorOf(ToolCellColorIndex(cell)) : HiddenCellColor;
        Box(device, {cellLeft, middle, cellRight, bottom}, platform::Black, fill);
    }
    Box(device, {left + OnBoxLeft, middle + 2, left + OnBoxRight, bottom - 2}, platform::Black,
        platform::White);
    texts.DrawBoxText("on", left + OnBoxLeft, middle + 2, left + OnBoxRight, bottom - 2);
    Box(device, {left + OffBoxLeft + 4, middle + 2, left + OffBoxRight, bottom - 2},
        platform::Black, platform::White);
    texts.DrawBoxText("off", left + OffBoxLeft + 4, middle + 2, left + OffBoxRight, bottom - 2);
    // Drawn last because the boxes of the cells reach down to the same border. Dark lines left and
    // top with light ones right and bottom make the field look sunken.
    Line(device, SunkenDark, left, bottom - 1, left, top);
    Line(device, SunkenDark, left, top, right - 1, top);
    Line(device, SunkenLight, right - 1, top, right - 1, bottom - 1);
    Line(device, SunkenLight, right - 1, bottom - 1, left, bottom - 1);
}

// Exchanges colours 1 and 4 between cells 1 and 4; the other cells use their own number, so cell 7
// has colour 7.
int ToolCellColorIndex(int cell) {
    if (cell == 1) {
        return 4;
    }
    if (cell == 4) {
        return 1;
    }
    return cell;
}

} // namespace viewer
