// ACAD_TABLE into border lines and cell texts, on hand-written DXF tables: a 2 x 2 table, a merged
// first row, a table without texts, a text made vertical, rows that run upwards, tables whose
// counts or style give nothing; the cell-style choice of the first two rows and cells whose spans
// reach past the table, on tables built in memory; and the table of a real drawing.

#include "exchange/dwg/objects/dxf_only_objects.h"
#include "tests/exchange/dwg/convert/conversion_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using dwg::CDwgTableCell;
using dwg_test::ConvertAll;
using dwg_test::ConvertedRun;
using dwg_test::ConvertRepeatably;
using dwg_test::Handle;
using dwg_test::LineEnds;
using model::ElementRecord;
using model::ElementType;

// The full-width forms of "Title", "x", "ab", "Head", "LONGTEXT", "a" and "b".
const std::string WideTitle = "\x82\x73\x82\x89\x82\x94\x82\x8c\x82\x85";
const std::string WideX = "\x82\x98";
const std::string WideAb = "\x82\x81\x82\x82";
const std::string WideHead = "\x82\x67\x82\x85\x82\x81\x82\x84";
const std::string WideA = "\x82\x81";
const std::string WideB = "\x82\x82";

std::vector<LineEnds> SegmentsOf(const ConvertedRun& run) {
    std::vector<LineEnds> lines;
    for (const ElementRecord& r : run.elements) {
        if (r.type == ElementType::Line) {
            lines.push_back({r.line.x1, r.line.y1, r.line.x2, r.line.y2});
        }
    }
    return lines;
}

std::vector<ElementRecord> TextsOf(const ConvertedRun& run) {
    std::vector<ElementRecord> texts;
    for (const ElementRecord& r : run.elements) {
        if (r.type == ElementType::Text) {
            texts.push_back(r);
        }
    }
    return texts;
}

struct ExpectedText {
    std::string text;
    double x, y, width, height;
    uint8_t vertical;
};

void ExpectTexts(const ConvertedRun& run, const std::vector<ExpectedText>& expected) {
    const std::vector<ElementRecord> texts = TextsOf(run);
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("text " + std::to_string(i));
        const model::TextTail& t = texts[i].text;
        EXPECT_EQ(t.string, expected[i].text);
        EXPECT_DOUBLE_EQ(t.x, expected[i].x);
        EXPECT_DOUBLE_EQ(t.y, expected[i].y);
        EXPECT_DOUBLE_EQ(t.width, expected[i].width);
        EXPECT_DOUBLE_EQ(t.height, expected[i].height);
        EXPECT_EQ(texts[i].lineType, expected[i].vertical);
        EXPECT_EQ(t.direction, 0.0);
        EXPECT_EQ(t.slant, 0.0);
        EXPECT_EQ(t.spacing, 0.0);
    }
}

class DxfTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_database = std::make_unique<dwg::CDwgDatabase>();
        ASSERT_EQ(
            s_database->LoadDxf(test_support::TestDataFolder() + "/exchange/dwg/tables/tables.dxf"),
            0);
    }
    static void TearDownTestSuite() { s_database.reset(); }

    static dwg::CDwgTable& Table(uint64_t handle) {
        auto* table = dynamic_cast<dwg::CDwgTable*>(s_database->FindByHandle(Handle(handle)));
        EXPECT_NE(table, nullptr) << std::hex << handle;
        return *table;
    }

    static std::unique_ptr<dwg::CDwgDatabase> s_database;
};

std::unique_ptr<dwg::CDwgDatabase> DxfTables::s_database;

TEST_F(DxfTables, TwoByTwoTableGivesItsWholeBordersThenItsTexts) {
    dwg::CDwgTable& table = Table(0x100);
    const ConvertedRun run = ConvertRepeatably(table);
    EXPECT_EQ(SegmentsOf(run), (std::vector<LineEnds>{{100, 200, 150, 200},
                                                      {100, 190, 150, 190},
                                                      {100, 182, 150, 182},
                                                      {100, 200, 100, 182},
                                                      {130, 200, 130, 182},
                                                      {150, 200, 150, 182}}));
    EXPECT_EQ(run.counted, 9);
    EXPECT_EQ(run.codes, (std::vector<int>{2, 3, 3, 3, 3, 3, 3, 3, 4}));
    // The title row takes the second cell style (NARROW, width factor 0.5, height 4, top
    // centre); the second cell keeps its own bottom-right alignment and the first run of its
    // text; the second row takes the third cell style (height 3, middle centre) and the first
    // paragraph; the empty cell gives nothing.
    ExpectTexts(run, {{WideTitle, 110, 196, 2, 4, 0},
                      {WideX, 148, 190, 2, 4, 0},
                      {WideAb, 112, 184.5, 3, 3, 0}});
    const std::vector<ElementRecord> texts = TextsOf(run);
    // On layer GRID (colour 3, layer index 1), the second cell in its own colour 1.
    EXPECT_EQ(run.elements.front().layer, 1);
    EXPECT_EQ(run.elements.front().pen, 3);
    EXPECT_EQ(texts[0].pen, 3);
    EXPECT_EQ(texts[1].pen, 1);
    EXPECT_EQ(texts[2].layer, 1);
    // The cell texts are as read: a second conversion formats them again alike.
    EXPECT_EQ(table.cells[1]->text, "{\\Fromand;x}y");
    EXPECT_TRUE(table.segmentX.empty());
    EXPECT_EQ(table.segmentPosition, 0);
    EXPECT_EQ(table.pendingTextCells, 0);
}

TEST_F(DxfTables, MergedFirstRowLeavesOutItsInnerBorder) {
    const ConvertedRun run = ConvertRepeatably(Table(0x101));
    EXPECT_EQ(SegmentsOf(run), (std::vector<LineEnds>{{0, 0, 40, 0},
                                                      {0, -10, 40, -10},
                                                      {0, -20, 40, -20},
                                                      {0, 0, 0, -20},
                                                      {20, -10, 20, -20},
                                                      {40, 0, 40, -20}}));
    // The merged cell is 40 wide: its text is centred across both columns.
    ExpectTexts(run, {{WideHead, 16, -4, 2, 4, 0}});
}

TEST_F(DxfTables, TableWithoutTextsGivesItsBordersFirstFurtherLast) {
    const ConvertedRun run = ConvertRepeatably(Table(0x102));
    EXPECT_EQ(run.counted, 7);
    EXPECT_EQ(run.codes, (std::vector<int>{2, 3, 3, 3, 3, 3, 4}));
    EXPECT_EQ(SegmentsOf(run).size(), 7U);
    EXPECT_TRUE(TextsOf(run).empty());
}

TEST_F(DxfTables, TextAsLongAsItsCellStandsVerticalFromTheTop) {
    // Eight full-width characters of width 2 are 16 long, as wide as the cell: vertical, one
    // character wide, 8 x 4 long, centred across and hanging from the cell's top edge.
    const ConvertedRun run = ConvertRepeatably(Table(0x103));
    ExpectTexts(run, {{"\x82\x6b\x82\x6e\x82\x6d\x82\x66\x82\x73\x82\x64\x82\x77\x82\x73", 7, 0, 2,
                       4, model::TextVerticalFlag}});
}

TEST_F(DxfTables, UpwardRowsLieAboveTheInsertionPoint) {
    const ConvertedRun run = ConvertRepeatably(Table(0x104));
    EXPECT_EQ(SegmentsOf(run),
              (std::vector<LineEnds>{
                  {0, 0, 12, 0}, {0, 5, 12, 5}, {0, 12, 12, 12}, {0, 0, 0, 12}, {12, 0, 12, 12}}));
    ExpectTexts(run, {{WideA, 5, 1, 2, 4, 0}, {WideB, 4.5, 7, 3, 3, 0}});
}

TEST_F(DxfTables, CountsThatDisagreeOrAStyleWithoutThreeCellStylesGiveNothing) {
    // Three rows but two row heights; a style of two cell styles; a style that is missing.
    for (const uint64_t handle : {0x105U, 0x106U, 0x107U}) {
        SCOPED_TRACE(handle);
        const ConvertedRun run = ConvertAll(Table(handle));
        EXPECT_EQ(run.counted, 0);
        EXPECT_EQ(run.codes, std::vector<int>{dwg::ConversionNothing});
        EXPECT_TRUE(run.elements.empty());
    }
}

TEST_F(DxfTables, CountingLeavesAConversionUnderWayAlone) {
    dwg::CDwgTable& table = Table(0x100);
    dwg::CDwgConvertContext context;
    ElementRecord record;
    context.target = &record;
    ASSERT_EQ(table.ConvertToDrawing(context), dwg::ConversionFirst);
    dwg::CDwgConvertContext counting;
    EXPECT_EQ(table.ConvertToDrawing(counting), 9);
    EXPECT_EQ(table.segmentPosition, 2);
    const ConvertedRun rest = ConvertAll(table);
    EXPECT_EQ(rest.elements.size(), 8U);
    EXPECT_EQ(rest.codes.back(), dwg::ConversionLast);
    // Idle again: the next conversion starts from the first border.
    EXPECT_EQ(ConvertAll(table).elements.size(), 9U);
}

// A table built in memory on a style of three cell styles (heights 2, 4 and 3; alignments 1, 0
// and 5), in the small conversion database.
class MemoryTable : public dwg_test::ConversionDatabase {
public:
    static constexpr uint64_t StyleHandle = 0x300;

    MemoryTable() {
        auto style = std::make_unique<dwg::CDwgTableStyle>();
        style->ownHandle = Handle(StyleHandle);
        for (const auto& [height, alignment] :
             {std::pair{2.0, int16_t{1}}, std::pair{4.0, int16_t{0}}, std::pair{3.0, int16_t{5}}}) {
            auto cellStyle = std::make_unique<dwg::DwgTableCellStyle>();
            cellStyle->textHeight = height;
            cellStyle->alignment = alignment;
            style->cellStyles.push_back(std::move(cellStyle));
        }
        database.AddObject(std::move(style));
    }

    // rows x columns cells of 1 x 1 span, each 10 wide and 10 high, each with the text "a".
    dwg::CDwgTable& AddTable(int rows, int columns) {
        auto& table = AddEntity<dwg::CDwgTable>(m_next++);
        table.tableStyleRef = Handle(StyleHandle);
        table.rowCount = rows;
        table.columnCount = columns;
        table.rowHeights.assign(static_cast<size_t>(rows), 10.0);
        table.columnWidths.assign(static_cast<size_t>(columns), 10.0);
        for (int i = 0; i < rows * columns; ++i) {
            auto cell = std::make_unique<dwg::CDwgTableCell>();
            cell->spanWidth = 1;
            cell->spanHeight = 1;
            cell->text = "a";
            table.cells.push_back(std::move(cell));
        }
        return table;
    }

private:
    uint64_t m_next = 0x400;
};

TEST(TableCellStyles, FirstTwoRowsChooseTheirCellStyleByTheOverrides) {
    struct Case {
        const char* what;
        int16_t flag280, flag281;
        int32_t overrides, cellOverride;
        double firstRowHeight, secondRowHeight;
        double firstRowY; // the alignment the first row falls back on shows in its y
    };
    // Row 0 aligns by the title style's 0, then the header's 5 (only when the header style was
    // chosen), then the data style's 1; row 1 by the header's 5.
    const Case cases[] = {
        {"no overrides", 0, 0, 0, 0, 4, 3, -4},
        {"280 without override bits", 1, 0, 4, 0, 4, 3, -4},
        {"280 and override 1: header style", 1, 0, 1, 0, 3, 3, -6.5},
        {"280 and override 3: data style", 1, 0, 3, 0, 2, 3, -2},
        {"281 and override 2, cell flags 33: title style", 0, 1, 2, 33, 4, 4, -4},
        {"281 and override 2, other cell flags: data style", 0, 1, 2, 32, 4, 2, -4},
        {"281 without override bit 2", 0, 1, 1, 33, 4, 3, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryTable fixture;
        dwg::CDwgTable& table = fixture.AddTable(3, 1);
        table.value280 = c.flag280;
        table.value281 = c.flag281;
        table.overrideFlags[0] = c.overrides;
        table.cells[1]->overrideFlag = c.cellOverride;
        const std::vector<ElementRecord> texts = TextsOf(ConvertRepeatably(table));
        ASSERT_EQ(texts.size(), 3U);
        EXPECT_DOUBLE_EQ(texts[0].text.height, c.firstRowHeight);
        EXPECT_DOUBLE_EQ(texts[1].text.height, c.secondRowHeight);
        EXPECT_DOUBLE_EQ(texts[2].text.height, 2.0);
        EXPECT_DOUBLE_EQ(texts[0].text.y, c.firstRowY);
        // Without a STYLE record of the cell style's name the width factor is 1.
        EXPECT_DOUBLE_EQ(texts[2].text.width, 2.0);
        // The data rows take the data style's top-left alignment.
        EXPECT_DOUBLE_EQ(texts[2].text.x, 0.0);
        EXPECT_DOUBLE_EQ(texts[2].text.y, -20.0 - 2.0);
    }
}

TEST(TableBounds, SpansPastTheTableEndAtItsEdgeAndCountsMustAgree) {
    MemoryTable fixture;
    dwg::CDwgTable& table = fixture.AddTable(2, 2);
    // The first cell claims the most cells a 32-bit span names and the last the fewest: the
    // first reaches to the table's edge, the last has no extent, and nothing is read past the
    // heights, widths or grid.
    table.cells[0]->spanWidth = std::numeric_limits<int32_t>::max();
    table.cells[0]->spanHeight = 7;
    table.cells[0]->text = "\\Pa";
    table.cells[3]->spanWidth = -3;
    table.cells[3]->spanHeight = std::numeric_limits<int32_t>::min();
    const ConvertedRun run = ConvertRepeatably(table);
    EXPECT_EQ(SegmentsOf(run), (std::vector<LineEnds>{{0, 0, 20, 0},
                                                      {0, -10, 20, -10},
                                                      {0, -20, 20, -20},
                                                      {0, 0, 0, -20},
                                                      {10, 0, 10, -20},
                                                      {20, 0, 20, -20}}));
    // A text whose first formatted line is empty still gives its (empty) element.
    const std::vector<ElementRecord> texts = TextsOf(run);
    ASSERT_EQ(texts.size(), 4U);
    EXPECT_EQ(texts[0].text.string, "");

    // Counts whose product overflows 32 bits, negative counts, and a cell too few.
    const std::vector<std::pair<int32_t, int32_t>> counts = {
        {65536, 65536}, {-2, -2}, {2, 3}, {0, 4}};
    for (const auto& [rows, columns] : counts) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
        table.rowCount = rows;
        table.columnCount = columns;
        const ConvertedRun none = ConvertAll(table);
        EXPECT_EQ(none.counted, 0);
        EXPECT_TRUE(none.elements.empty());
        EXPECT_EQ(table.GetCell(1, 1) == nullptr, rows < 1 || columns < 1);
    }
    table.rowCount = 2;
    table.columnCount = 2;
    EXPECT_EQ(table.GetCell(2, 2), table.cells[3].get());
    EXPECT_EQ(table.GetCell(3, 1), nullptr);
    EXPECT_EQ(table.GetCell(1, 0), nullptr);
}

TEST(TableTexts, CellTextsStayAsReadSoEveryConversionGivesTheSameTexts) {
    // An escaped backslash before "P" formats to a plain "\P"; formatted once more, that line
    // would break into a paragraph and lose "b".
    MemoryTable fixture;
    dwg::CDwgTable& table = fixture.AddTable(1, 1);
    table.columnWidths[0] = 100.0;
    table.cells[0]->text = "a\\\\Pb";
    const std::vector<ElementRecord> first = TextsOf(ConvertAll(table));
    const std::vector<ElementRecord> second = TextsOf(ConvertAll(table));
    ASSERT_EQ(first.size(), 1U);
    ASSERT_EQ(second.size(), 1U);
    EXPECT_EQ(table.cells[0]->text, "a\\\\Pb");
    EXPECT_EQ(first[0].text.string, CDwgTableCell::GetDrawingText("a\\Pb"));
    EXPECT_EQ(second[0].text.string, first[0].text.string);
}

TEST(CorpusTables, RealTableGivesItsBordersAndTexts) {
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDxf(test_support::TestDataFolder() + "/exchange/dwg/example_2000.dxf"),
              0);
    auto* table =
        dynamic_cast<dwg::CDwgTable*>(database.FindByHandle(dwg::CDwgDatabase::MakeHandle(0x4F2)));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount, 20);
    ASSERT_EQ(table->columnCount, 9);
    const ConvertedRun run = ConvertRepeatably(*table);
    // The title row is one cell over all nine columns: 21 full horizontal lines, and 10 vertical
    // lines of which the inner 8 start below the title row.
    const std::vector<LineEnds> segments = SegmentsOf(run);
    ASSERT_EQ(segments.size(), 31U);
    const double top = table->insertionY;
    const double titleBottom = top - table->rowHeights[0];
    for (size_t k = 21; k < 31; ++k) {
        const bool edge = k == 21 || k == 30;
        EXPECT_DOUBLE_EQ(segments[k].y1, edge ? top : titleBottom) << k;
    }
    const std::vector<ElementRecord> texts = TextsOf(run);
    EXPECT_EQ(texts.size(), 7U);
    EXPECT_EQ(run.counted, 38);
}

} // namespace
