#pragma once
// Objects that only DXF files carry: the table entity ACAD_TABLE with its cells, the table style
// TABLESTYLE with its cell styles, the multileader MULTILEADER, and the catch-all object that
// reads past a record of any name the library does not know. Nothing builds them from DWG, and
// none of them is written back.

#include "exchange/dwg/database/dwg_object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace model {
struct ElementRecord;
}

namespace dwg {

class CDxfGroup;
struct PlacedBlockElements;

// The base of the objects below: none of them has a DWG record.
class CDwgDxfOnlyObject : public CDwgObject {
public:
    bool HasDwgRecord(DwgVersion) const override { return false; }
    bool HasDxfRecord(int) const override { return false; }
};

// Stands in for an object of an unknown name: it keeps what the common object groups give
// (handle, reactors, extension dictionary, extended data) and the name it was read under, by
// which a drawing that leaves it out names it.
class CDwgUnknownObject : public CDwgDxfOnlyObject {
public:
    CDwgUnknownObject();
    int ReadDxf(CDxfStream& stream) override;
    const std::string& GetDxfName() const { return m_dxfName; }

private:
    std::string m_dxfName;
};

class CDwgTable;

// A cell's rectangle on the table's border grid, whose even rows and columns are the border
// lines and whose odd ones are the cell interiors.
struct TableGridLines {
    int64_t top = 0;
    int64_t left = 0;
    int64_t bottom = 0;
    int64_t right = 0;
};

// How long a cell text runs and whether it stands vertical because it does not fit across.
struct TableTextMeasure {
    double length = 0.0; // along x: the text's length, or a character width when vertical
    double height = 0.0; // along y: the character height, or the text's length when vertical
    bool vertical = false;
};

// The edges of a table's columns from its left edge and of its rows from its first row's outer
// edge, each list from 0 to the table's far edge: a cell's place and size cost the same in a table
// of any size.
struct TableEdges {
    std::vector<double> columns;
    std::vector<double> rows;
};

class CDwgTableCell {
public:
    // The cell at row and column (both from 1): its rectangle reaches over its spans.
    TableGridLines GetGridLines(int row, int column) const;
    // Width and height over the spans of the cell at row and column (both from 0); a span that
    // runs past the table ends at its edge.
    void GetSize(const TableEdges& edges, int row, int column, double& width, double& height) const;
    // The first line of the cell text once its formatting codes are interpreted; empty when the
    // codes give no line.
    std::string FormatText() const;
    // A formatted line as a text element holds it: codes decoded, single-byte characters
    // widened, cut to what an element keeps.
    static std::string GetDrawingText(std::string_view line);
    // The text drawn with character width w and height h; one as long as the cell is wide, or
    // longer, stands vertical.
    static TableTextMeasure MeasureText(std::string_view text, double w, double h,
                                        double cellWidth);
    // Sizes, vertical flag and position (from the table's insertion point) of the text element
    // of the cell at row and column (both from 0), whose text the record already holds.
    void PlaceText(const CDwgTable& table, const TableEdges& edges, int row, int column,
                   model::ElementRecord& record) const;

    int32_t cellType = 1;
    int32_t cellFlag = 0;
    // Not 0 for a cell covered by another cell's merge.
    int32_t mergedFlag = 0;
    int32_t autofitFlag = 0;
    int32_t spanWidth = 0;
    int32_t spanHeight = 0;
    int32_t overrideFlag = 0;
    int32_t virtualEdgeFlag = 0;
    double rotation = 0.0;
    std::string text;
    // 1 to 9 (top, middle, bottom rows of left, centre, right); 0 takes the cell style's.
    // Groups 140 (truncated) and 170 share it; the later one wins.
    int32_t alignment = 0;
    int32_t colour = 0;
    std::array<int32_t, 2> reserved{};
};

class CDwgTable : public CDwgDxfOnlyObject {
public:
    CDwgTable();
    int ReadDxf(CDxfStream& stream) override;
    // The border lines, then a text per cell that holds one (convert/table_conversions.cpp).
    int ConvertToDrawing(CDwgConvertContext& context) override;
    void AddSegment(double x1, double y1, double x2, double y2);
    // The cell at row and column (both from 1); null outside the table or its cells.
    CDwgTableCell* GetCell(int row, int column) const;

    std::vector<double> rowHeights;
    std::vector<double> columnWidths;
    std::vector<std::unique_ptr<CDwgTableCell>> cells;
    // Working storage of the conversion into the drawing: the border segments (two points
    // each), the edges of the columns and rows, the next segment's point, the next cell to look
    // at and the text cells still to hand over. All back at 0 once the table is converted.
    std::vector<double> segmentX;
    std::vector<double> segmentY;
    TableEdges edges;
    int32_t segmentPosition = 0;
    int32_t cellPosition = 0;
    int32_t pendingTextCells = 0;
    std::string blockName;
    double insertionX = 0.0;
    double insertionY = 0.0;
    double insertionZ = 0.0;
    CDwgHandle tableStyleRef{HandleCodePlain};
    CDwgHandle blockRecordRef{HandleCodePlain};
    double directionX = 0.0;
    double directionY = 0.0;
    double directionZ = 0.0;
    int32_t valueFlag = 0;
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    // Table, border colour, border lineweight and border visibility overrides.
    std::array<int32_t, 4> overrideFlags{};
    int16_t value280 = 0;
    int16_t value281 = 0;

private:
    bool TakeCellGroup(const CDxfGroup& group, const std::string& marker, std::string& chunks);
    std::string CellText(const std::string& text) const;
};

struct DwgTableCellStyle {
    std::string textStyleName;
    double textHeight = 0.0;
    int16_t alignment = 0;
    int16_t textColour = 0;
    int16_t fillColour = 0;
    int16_t fillOn = 0;
    int32_t dataType = 0;
    int32_t unitType = 0;
    std::array<int16_t, 6> borderLineweights{};
    std::array<int16_t, 6> borderVisibility{};
    std::array<int16_t, 6> borderColours{};
};

class CDwgTableStyle : public CDwgDxfOnlyObject {
public:
    static constexpr double DefaultCellMargin = 0.06;

    CDwgTableStyle();
    int ReadDxf(CDxfStream& stream) override;

    std::string description;
    int16_t flowDirection = 0;
    int16_t flags = 0;
    double horizontalMargin = DefaultCellMargin;
    double verticalMargin = DefaultCellMargin;
    int16_t value280 = 0;
    int16_t value281 = 0;
    std::vector<std::unique_ptr<DwgTableCellStyle>> cellStyles;
};

// A point in the plane of the drawing.
struct DwgMultiLeaderPoint {
    double x = 0.0;
    double y = 0.0;
};

// One leader line of a multileader: its vertices from the arrow tip towards the landing point.
struct DwgMultiLeaderLine {
    std::vector<double> x;
    std::vector<double> y;
};

// One leader of a multileader: where its lines land, the dogleg from there, and its lines.
struct DwgMultiLeaderRoot {
    double landingX = 0.0;
    double landingY = 0.0;
    double landingZ = 0.0;
    double doglegDirectionX = 0.0;
    double doglegDirectionY = 0.0;
    double doglegDirectionZ = 0.0;
    double doglegLength = 0.0;
    std::vector<DwgMultiLeaderLine> lines;
};

class CDwgMultiLeader : public CDwgDxfOnlyObject {
public:
    // Bounds of what one multileader of a file may hold; what lies beyond them is dropped.
    static constexpr size_t MostLeaderRoots = 1000;
    static constexpr size_t MostLeaderLines = 10000;
    static constexpr size_t MostVertices = 100000;
    static constexpr size_t DeepestBlockNesting = 16;

    CDwgMultiLeader();
    int ReadDxf(CDxfStream& stream) override;

    // The arrowheads (the arrow block's elements, or three drawn lines), the leader lines through
    // the vertices to the landing point and along the dogleg, then one text per line of the
    // annotation; all made on the first call and handed over one per call
    // (convert/multileader_conversions.cpp).
    int ConvertToDrawing(CDwgConvertContext& context) override;
    // The insertion point of the first text line, for the annotation cut into those lines, a
    // width factor, a direction (degrees) and the vertical flag of the text style.
    DwgMultiLeaderPoint GetTextPosition(const std::vector<std::string>& lines, double widthFactor,
                                        double direction, int16_t vertical) const;

    std::vector<DwgMultiLeaderRoot> leaders;
    // The elements made and not yet handed over.
    std::shared_ptr<PlacedBlockElements> placedElements;
    double contextScale = 1.0;
    double contextX = 0.0;
    double contextY = 0.0;
    double contextZ = 0.0;
    double textHeight = 0.0;
    double arrowheadSize = 0.0;
    double contextValueC = 0.0;
    int16_t value174 = 0;
    // 1 left, 2 centre, 3 right.
    int16_t textAttachment = 0;
    int16_t value290 = 0;
    std::string textContents;
    double textX = 0.0;
    double textY = 0.0;
    double textZ = 0.0;
    int32_t contextValue90 = 0;
    double lineSpacingFactor = 1.0;
    int32_t topValue90 = 0;
    // Its lowest byte is the colour number; 0 takes the entity's pen.
    int32_t leaderLineColour = 0;
    CDwgHandle textStyleRef{HandleCodeHardPointer};
    CDwgHandle arrowBlockRef{HandleCodeHardPointer};

private:
    // The blocks a group of the record may stand in.
    enum class Block { Top, Context, Leader, LeaderLine, Other };

    Block OpenBlock(Block outer, const std::string& name);
    bool TakeBlockGroup(Block block, const CDxfGroup& group);
    bool TakeContextGroup(const CDxfGroup& group);
    bool TakeLeaderGroup(const CDxfGroup& group);
    bool TakeLeaderLineGroup(const CDxfGroup& group);
    bool TakeTopGroup(const CDxfGroup& group);

    size_t m_lineCount = 0;
    size_t m_coordinateCount = 0;
};

} // namespace dwg
