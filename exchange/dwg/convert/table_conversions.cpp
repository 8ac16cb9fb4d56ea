// ACAD_TABLE: the border lines of the table's grid, left out where merged cells cover them, one
// line element per call, then a text element per cell that holds a text. The table works from
// its own rows, columns and cells and the cell styles of its table style; the anonymous block a
// file may carry for it is not used.

#include "engine/model/element_record.h"
#include "engine/model/text_metrics.h"
#include "exchange/dwg/convert/convert_context.h"
#include "exchange/dwg/convert/text_layout.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_only_objects.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/text/exchange_text_converter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace dwg {
namespace {

using model::ElementRecord;

constexpr auto TableLineType = static_cast<uint8_t>(model::ElementType::Line);
constexpr auto TableTextType = static_cast<uint8_t>(model::ElementType::Text);

// The cell styles of a table style, in file order.
constexpr size_t DataCellStyle = 0;
constexpr size_t TitleCellStyle = 1;
constexpr size_t HeaderCellStyle = 2;
constexpr size_t TableCellStyleCount = 3;

// The override word (group 93) bits that let the first two rows leave their own cell styles.
constexpr int32_t TitleRowOverrideBits = 0x3;
constexpr int32_t HeaderRowOverrideBit = 0x2;
// The override word that gives the title row the header's cell style.
constexpr int32_t TitleAsHeaderOverride = 1;
// The cell override flags that give a header cell the title's cell style.
constexpr int32_t HeaderAsTitleCellOverride = 33;

constexpr int NoTextCell = -1;
// Each segment holds two points in the segment lists.
constexpr size_t PointsPerSegment = 2;

// Cell alignments run from top left (1) to bottom right (9), three to a row.
constexpr int32_t TopLeftAlignment = 1;
constexpr int32_t BottomRightAlignment = 9;
constexpr int32_t AlignmentsPerRow = 3;

const CDwgTableStyle* TableStyleOf(const CDwgTable& table) {
    const CDwgDatabase* database = table.GetDatabase();
    // TABLESTYLE shares its type number with MULTILEADER: only the class tells them apart.
    return database != nullptr
               ? dynamic_cast<const CDwgTableStyle*>(database->FindByHandle(table.tableStyleRef))
               : nullptr;
}

// The table style when the counts agree with the heights, widths and cells and the style has its
// three cell styles; null otherwise, and then the table gives nothing.
const CDwgTableStyle* ConvertibleStyle(const CDwgTable& table) {
    const int64_t rows = table.rowCount;
    const int64_t columns = table.columnCount;
    if (rows * columns < 1 || rows * columns != static_cast<int64_t>(table.cells.size()) ||
        rows != static_cast<int64_t>(table.rowHeights.size()) ||
        columns != static_cast<int64_t>(table.columnWidths.size())) {
        return nullptr;
    }
    const CDwgTableStyle* style = TableStyleOf(table);
    return style != nullptr && style->cellStyles.size() >= TableCellStyleCount ? style : nullptr;
}

bool TableFlowsUp(const CDwgTableStyle& style) {
    return style.flowDirection != 0;
}

// The distance from edge `first` to edge `last` of a list of edges; an edge past the list is its
// last one.
double EdgeDistance(const std::vector<double>& edges, int64_t first, int64_t last) {
    if (edges.empty()) {
        return 0.0;
    }
    const auto far = static_cast<int64_t>(edges.size()) - 1;
    first = std::clamp<int64_t>(first, 0, far);
    last = std::clamp<int64_t>(last, first, far);
    return edges[static_cast<size_t>(last)] - edges[static_cast<size_t>(first)];
}

// 0 and the running sums of the sizes: the edges between them.
std::vector<double> EdgesOf(const std::vector<double>& sizes) {
    std::vector<double> edges(sizes.size() + 1, 0.0);
    for (size_t i = 0; i < sizes.size(); ++i) {
        edges[i + 1] = edges[i] + sizes[i];
    }
    return edges;
}

// The flags of the border grid: (2 rows + 1) x (2 columns + 1), set where a cell's border runs.
class TableBorderGrid {
public:
    TableBorderGrid(int rows, int columns)
        : m_rows(2 * static_cast<size_t>(rows) + 1),
          m_columns(2 * static_cast<size_t>(columns) + 1), m_flags(m_rows * m_columns, 0) {}

    // A rectangle that reaches past the grid ends at its edge; one whose spans are below 0 has
    // no extent.
    void Mark(const TableGridLines& lines) {
        const size_t top = ToIndex(lines.top);
        const size_t left = ToIndex(lines.left);
        if (top >= m_rows || left >= m_columns) {
            return;
        }
        const size_t bottom = std::clamp(ToIndex(lines.bottom), top, m_rows - 1);
        const size_t right = std::clamp(ToIndex(lines.right), left, m_columns - 1);
        for (size_t column = left; column <= right; ++column) {
            Set(top, column);
            Set(bottom, column);
        }
        for (size_t row = top; row <= bottom; ++row) {
            Set(row, left);
            Set(row, right);
        }
    }

    bool IsSet(size_t row, size_t column) const {
        return row < m_rows && column < m_columns && m_flags[row * m_columns + column] != 0;
    }

private:
    static size_t ToIndex(int64_t value) {
        return static_cast<size_t>(std::max<int64_t>(value, 0));
    }
    void Set(size_t row, size_t column) { m_flags[row * m_columns + column] = 1; }

    size_t m_rows;
    size_t m_columns;
    std::vector<uint8_t> m_flags;
};

TableBorderGrid BorderGridOf(const CDwgTable& table) {
    TableBorderGrid grid(table.rowCount, table.columnCount);
    for (int row = 1; row <= table.rowCount; ++row) {
        for (int column = 1; column <= table.columnCount; ++column) {
            const CDwgTableCell* cell = table.GetCell(row, column);
            if (cell != nullptr && cell->mergedFlag == 0) {
                grid.Mark(cell->GetGridLines(row, column));
            }
        }
    }
    return grid;
}

// A run of set flags along one border line, made into a segment where the line breaks.
struct BorderRun {
    double start = 0.0;
    double length = 0.0;
};

// The horizontal border lines, top line first, each cut where a merge leaves it out.
template <typename Sink>
void TraceHorizontalBorders(const CDwgTable& table, const TableBorderGrid& grid, bool up,
                            Sink&& add) {
    double y = table.insertionY;
    for (int k = 0; k <= table.rowCount; ++k) {
        BorderRun run{table.insertionX, 0.0};
        for (int j = 0; j < table.columnCount; ++j) {
            const double width = table.columnWidths[static_cast<size_t>(j)];
            if (grid.IsSet(2 * static_cast<size_t>(k), 2 * static_cast<size_t>(j) + 1)) {
                run.length += width;
                continue;
            }
            if (run.length > 0.0) {
                add(run.start, y, run.start + run.length, y);
            }
            run = {run.start + run.length + width, 0.0};
        }
        if (run.length > 0.0) {
            add(run.start, y, run.start + run.length, y);
        }
        if (k < table.rowCount) {
            const double height = table.rowHeights[static_cast<size_t>(k)];
            y += up ? height : -height;
        }
    }
}

// The vertical border lines, left line first, each cut where a merge leaves it out.
template <typename Sink>
void TraceVerticalBorders(const CDwgTable& table, const TableBorderGrid& grid, bool up,
                          Sink&& add) {
    const double sign = up ? 1.0 : -1.0;
    double x = table.insertionX;
    for (int k = 0; k <= table.columnCount; ++k) {
        BorderRun run{table.insertionY, 0.0};
        for (int i = 0; i < table.rowCount; ++i) {
            const double height = table.rowHeights[static_cast<size_t>(i)];
            if (grid.IsSet(2 * static_cast<size_t>(i) + 1, 2 * static_cast<size_t>(k))) {
                run.length += height;
                continue;
            }
            if (run.length > 0.0) {
                add(x, run.start, x, run.start + sign * run.length);
            }
            run = {run.start + sign * (run.length + height), 0.0};
        }
        if (run.length > 0.0) {
            add(x, run.start, x, run.start + sign * run.length);
        }
        if (k < table.columnCount) {
            x += table.columnWidths[static_cast<size_t>(k)];
        }
    }
}

// Every border segment of a convertible table, horizontal ones first.
template <typename Sink>
void TraceTableBorders(const CDwgTable& table, const CDwgTableStyle& style, Sink&& add) {
    const TableBorderGrid grid = BorderGridOf(table);
    TraceHorizontalBorders(table, grid, TableFlowsUp(style), add);
    TraceVerticalBorders(table, grid, TableFlowsUp(style), add);
}

bool IsTextCell(const CDwgTableCell* cell) {
    return cell != nullptr && cell->mergedFlag == 0 && !cell->text.empty();
}

// The index of the first cell from `from` on that gives a text, or NoTextCell.
int NextTextCell(const CDwgTable& table, int from) {
    for (size_t n = static_cast<size_t>(std::max(from, 0)); n < table.cells.size(); ++n) {
        if (IsTextCell(table.cells[n].get())) {
            return static_cast<int>(n);
        }
    }
    return NoTextCell;
}

int CountTextCells(const CDwgTable& table) {
    return static_cast<int>(std::count_if(table.cells.begin(), table.cells.end(),
                                          [](const auto& cell) { return IsTextCell(cell.get()); }));
}

int CountTableElements(const CDwgTable& table) {
    const CDwgTableStyle* style = ConvertibleStyle(table);
    if (style == nullptr) {
        return 0;
    }
    int segments = 0;
    TraceTableBorders(table, *style, [&](double, double, double, double) { ++segments; });
    return segments + CountTextCells(table);
}

void ResetTableConversion(CDwgTable& table) {
    table.segmentX.clear();
    table.segmentY.clear();
    table.edges = {};
    table.segmentPosition = 0;
    table.cellPosition = 0;
    table.pendingTextCells = 0;
}

// The segment whose first point is at `position` in the segment lists.
void SetTableSegment(const CDwgTable& table, size_t position, ElementRecord& record) {
    record.line.x1 = table.segmentX[position];
    record.line.y1 = table.segmentY[position];
    record.line.x2 = table.segmentX[position + PointsPerSegment - 1];
    record.line.y2 = table.segmentY[position + PointsPerSegment - 1];
}

// The text element of cell n, placed from the table's insertion point.
void ConvertCellText(CDwgTable& table, int n, ElementRecord& record) {
    const CDwgTableCell& cell = *table.cells[static_cast<size_t>(n)];
    FillElementHead(table, record, TableTextType);
    const CDwgDatabase* database = table.GetDatabase();
    if (cell.colour != 0 && database != nullptr) {
        record.pen = static_cast<uint8_t>(database->ColourToPen(cell.colour, table.layerRef));
    }
    record.text.string = CDwgTableCell::GetDrawingText(cell.FormatText());
    cell.PlaceText(table, table.edges, n / table.columnCount, n % table.columnCount, record);
    record.text.x += table.insertionX;
    record.text.y += table.insertionY;
}

// Converts the next text cell from the cell position on; the table stays pending while another
// text cell follows.
int HandOverTextCell(CDwgTable& table, CDwgConvertContext& context, bool first) {
    const int n = NextTextCell(table, table.cellPosition);
    if (n == NoTextCell) {
        ResetTableConversion(table);
        return first ? ConversionNothing : ConversionFinishedEmpty;
    }
    ConvertCellText(table, n, *context.target);
    if (NextTextCell(table, n + 1) == NoTextCell) {
        ResetTableConversion(table);
        return first ? ConversionOnly : ConversionLast;
    }
    table.cellPosition = n + 1;
    --table.pendingTextCells;
    context.pendingObject = &table;
    return first ? ConversionFirst : ConversionFurther;
}

int StartTableConversion(CDwgTable& table, CDwgConvertContext& context) {
    ResetTableConversion(table);
    const CDwgTableStyle* style = ConvertibleStyle(table);
    if (style == nullptr) {
        return ConversionNothing;
    }
    TraceTableBorders(table, *style, [&](double x1, double y1, double x2, double y2) {
        table.AddSegment(x1, y1, x2, y2);
    });
    table.pendingTextCells = CountTextCells(table);
    table.edges = {EdgesOf(table.columnWidths), EdgesOf(table.rowHeights)};
    if (table.segmentX.empty()) {
        return HandOverTextCell(table, context, true);
    }
    ElementRecord& record = *context.target;
    FillElementHead(table, record, TableLineType);
    SetTableSegment(table, 0, record);
    context.SaveElementTemplate();
    table.segmentPosition = static_cast<int32_t>(PointsPerSegment);
    if (table.segmentX.size() > PointsPerSegment || table.pendingTextCells > 0) {
        context.pendingObject = &table;
        return ConversionFirst;
    }
    ResetTableConversion(table);
    return ConversionOnly;
}

int HandOverTableSegment(CDwgTable& table, CDwgConvertContext& context) {
    context.RestoreElementHead(TableLineType);
    const auto position = static_cast<size_t>(table.segmentPosition);
    SetTableSegment(table, position, *context.target);
    table.segmentPosition += static_cast<int32_t>(PointsPerSegment);
    if (position + PointsPerSegment < table.segmentX.size()) {
        context.pendingObject = &table;
        return ConversionFurther;
    }
    table.segmentX.clear();
    table.segmentY.clear();
    table.segmentPosition = 0;
    if (table.pendingTextCells > 0) {
        table.cellPosition = 0;
        context.pendingObject = &table;
        return ConversionFurther;
    }
    ResetTableConversion(table);
    return ConversionLast;
}

// The width factor of the STYLE record of that name; 1 without one.
double CellStyleWidthFactor(const CDwgTable& table, const std::string& name) {
    const CDwgDatabase* database = table.GetDatabase();
    const auto* style = database != nullptr ? dynamic_cast<const CDwgTextStyleTableRecord*>(
                                                  database->FindTableRecord(DwgTypeStyle, name))
                                            : nullptr;
    return style != nullptr ? style->widthFactor : 1.0;
}

// The cell style whose text size a cell of that row takes, and the alignment it falls back on
// when the cell has none.
struct ChosenCellStyle {
    size_t index = DataCellStyle;
    int32_t alignment = 0;
};

int32_t FirstCellStyleAlignment(const CDwgTableStyle& style, std::initializer_list<size_t> order) {
    for (const size_t index : order) {
        if (style.cellStyles[index]->alignment != 0) {
            return style.cellStyles[index]->alignment;
        }
    }
    return 0;
}

// The title row: the title's cell style, unless the 280 flag and the override word's first two
// bits give it the header's (override word exactly 1) or the data rows' cell style.
ChosenCellStyle TitleRowStyle(const CDwgTable& table, const CDwgTableStyle& style) {
    const int32_t overrides = table.overrideFlags[0];
    if (table.value280 == 0 || (overrides & TitleRowOverrideBits) == 0) {
        return {TitleCellStyle, FirstCellStyleAlignment(style, {TitleCellStyle, DataCellStyle})};
    }
    if (overrides == TitleAsHeaderOverride) {
        return {HeaderCellStyle,
                FirstCellStyleAlignment(style, {TitleCellStyle, HeaderCellStyle, DataCellStyle})};
    }
    return {DataCellStyle, FirstCellStyleAlignment(style, {TitleCellStyle, DataCellStyle})};
}

// The header row: the header's cell style, unless the 281 flag and the override word's second
// bit give it the title's (cell override flags exactly 33) or the data rows' cell style.
ChosenCellStyle HeaderRowStyle(const CDwgTable& table, const CDwgTableCell& cell,
                               const CDwgTableStyle& style) {
    const int32_t alignment = FirstCellStyleAlignment(style, {HeaderCellStyle, DataCellStyle});
    if (table.value281 == 0 || (table.overrideFlags[0] & HeaderRowOverrideBit) == 0) {
        return {HeaderCellStyle, alignment};
    }
    return {cell.overrideFlag == HeaderAsTitleCellOverride ? TitleCellStyle : DataCellStyle,
            alignment};
}

ChosenCellStyle ChooseCellStyle(const CDwgTable& table, const CDwgTableCell& cell,
                                const CDwgTableStyle& style, int row) {
    if (row == 0) {
        return TitleRowStyle(table, style);
    }
    if (row == 1) {
        return HeaderRowStyle(table, cell, style);
    }
    return {DataCellStyle, FirstCellStyleAlignment(style, {DataCellStyle})};
}

// Where a text of that measure stands in the cell whose lower left is (x0, y0), by alignment
// 1 to 9 (top, middle, bottom rows of left, centre, right); any other value: the lower left.
void AlignInCell(int32_t alignment, double x0, double y0, double cellWidth, double cellHeight,
                 const TableTextMeasure& measure, model::TextTail& text) {
    const double length = measure.length;
    const double height = measure.height;
    if (alignment < TopLeftAlignment || alignment > BottomRightAlignment) {
        text.x = x0;
        text.y = measure.vertical ? y0 + height : y0;
        return;
    }
    const int32_t column = (alignment - TopLeftAlignment) % AlignmentsPerRow;
    const int32_t row = (alignment - TopLeftAlignment) / AlignmentsPerRow;
    text.x = column == 0   ? x0
             : column == 1 ? x0 + cellWidth / 2.0 - length / 2.0
                           : x0 + cellWidth - length;
    if (measure.vertical) {
        text.y = row == 0   ? y0 + cellHeight
                 : row == 1 ? y0 + (cellHeight + height) / 2.0
                            : y0 + height;
    } else {
        text.y = row == 0   ? y0 + cellHeight - height
                 : row == 1 ? y0 + cellHeight / 2.0 - height / 2.0
                            : y0;
    }
}

} // namespace

void CDwgTable::AddSegment(double x1, double y1, double x2, double y2) {
    segmentX.push_back(x1);
    segmentX.push_back(x2);
    segmentY.push_back(y1);
    segmentY.push_back(y2);
}

CDwgTableCell* CDwgTable::GetCell(int row, int column) const {
    if (row < 1 || column < 1 || row > rowCount || column > columnCount) {
        return nullptr;
    }
    const int64_t index = (static_cast<int64_t>(row) - 1) * columnCount + column - 1;
    return index < static_cast<int64_t>(cells.size()) ? cells[static_cast<size_t>(index)].get()
                                                      : nullptr;
}

int CDwgTable::ConvertToDrawing(CDwgConvertContext& context) {
    if (context.target == nullptr) {
        return CountTableElements(*this);
    }
    if (segmentPosition == 0 && pendingTextCells == 0) {
        return StartTableConversion(*this, context);
    }
    if (segmentPosition > 0 && static_cast<size_t>(segmentPosition) < segmentX.size()) {
        return HandOverTableSegment(*this, context);
    }
    return HandOverTextCell(*this, context, false);
}

TableGridLines CDwgTableCell::GetGridLines(int row, int column) const {
    // In 64 bits: spans come from the file and may be anything a 32-bit number holds.
    TableGridLines lines;
    lines.top = 2 * static_cast<int64_t>(row) - 2;
    lines.left = 2 * static_cast<int64_t>(column) - 2;
    lines.bottom = lines.top + 2 * static_cast<int64_t>(spanHeight);
    lines.right = lines.left + 2 * static_cast<int64_t>(spanWidth);
    return lines;
}

void CDwgTableCell::GetSize(const TableEdges& edges, int row, int column, double& width,
                            double& height) const {
    width = EdgeDistance(edges.columns, column, static_cast<int64_t>(column) + spanWidth);
    height = EdgeDistance(edges.rows, row, static_cast<int64_t>(row) + spanHeight);
}

std::string CDwgTableCell::FormatText() const {
    CDwgMText formatter;
    std::vector<std::string> lines;
    formatter.FormatToLines(text, lines);
    return lines.empty() ? std::string() : lines.front();
}

std::string CDwgTableCell::GetDrawingText(std::string_view line) {
    return CutConvertedText(exchange::ExchangeTextConverter::FromDxfText(line, false));
}

TableTextMeasure CDwgTableCell::MeasureText(std::string_view text, double w, double h,
                                            double cellWidth) {
    ElementRecord record;
    record.type = model::ElementType::Text;
    record.text.string = text;
    record.text.width = w;
    record.text.height = h;
    const double length = model::HorizontalTextLength(record);
    if (length < cellWidth) {
        return {length, h, false};
    }
    return {w, model::VerticalTextLength(record), true};
}

void CDwgTableCell::PlaceText(const CDwgTable& table, const TableEdges& edges, int row, int column,
                              ElementRecord& record) const {
    const CDwgTableStyle* style = ConvertibleStyle(table);
    if (style == nullptr) {
        return;
    }
    double cellWidth = 0.0;
    double cellHeight = 0.0;
    GetSize(edges, row, column, cellWidth, cellHeight);
    const double x0 = EdgeDistance(edges.columns, 0, column);
    const double above = EdgeDistance(edges.rows, 0, row);
    const double y0 = TableFlowsUp(*style) ? above : -above - cellHeight;
    const ChosenCellStyle chosen = ChooseCellStyle(table, *this, *style, row);
    const DwgTableCellStyle& cellStyle = *style->cellStyles[chosen.index];
    const double h = cellStyle.textHeight;
    const double w = h * CellStyleWidthFactor(table, cellStyle.textStyleName);
    const TableTextMeasure measure = MeasureText(record.text.string, w, h, cellWidth);
    model::TextTail& text = record.text;
    text.width = w;
    text.height = h;
    text.spacing = 0.0;
    text.direction = 0.0;
    text.slant = 0.0;
    record.lineType = measure.vertical ? model::TextVerticalFlag : 0;
    AlignInCell(alignment != 0 ? alignment : chosen.alignment, x0, y0, cellWidth, cellHeight,
                measure, text);
}

} // namespace dwg
