// Speed of the conversion of DXF tables into border lines and cell texts, for a wide table of one
// row and a square one, each cell holding a text: placing a cell must not cost more in a larger
// table, so the time per cell stays flat as the tables grow.

#include "engine/model/element_record.h"
#include "exchange/dwg/convert/convert_context.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/dxf_only_objects.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Builds a table in a database of its own and converts it over and over through one context and
// one target record. The table finds its style by handle, so both are added to the same database
// under the two fixed handles below. The benchmarks differ only in the shape they pass to Convert,
// which builds the table before timing starts.
constexpr uint64_t StyleHandle = 0x30;
constexpr uint64_t TableHandle = 0x40;

dwg::CDwgHandle PlainHandle(uint64_t value) {
    dwg::CDwgHandle handle = dwg::CDwgDatabase::MakeHandle(value);
    handle.SetCode(dwg::HandleCodePlain);
    return handle;
}

dwg::CDwgTable& AddTable(dwg::CDwgDatabase& database, int rows, int columns) {
    auto style = std::make_unique<dwg::CDwgTableStyle>();
    style->ownHandle = PlainHandle(StyleHandle);
    for (int i = 0; i < 3; ++i) {
        auto cellStyle = std::make_unique<dwg::DwgTableCellStyle>();
        cellStyle->textHeight = 2.5;
        cellStyle->alignment = 5;
        style->cellStyles.push_back(std::move(cellStyle));
    }
    database.AddObject(std::move(style));
    auto table = std::make_unique<dwg::CDwgTable>();
    table->ownHandle = PlainHandle(TableHandle);
    table->tableStyleRef = PlainHandle(StyleHandle);
    table->rowCount = rows;
    table->columnCount = columns;
    table->rowHeights.assign(static_cast<size_t>(rows), 8.0);
    table->columnWidths.assign(static_cast<size_t>(columns), 30.0);
    // One cell per grid position, each spanning only itself, so the count matches rowCount times
    // columnCount with no merged cells.
    for (int i = 0; i < rows * columns; ++i) {
        auto cell = std::make_unique<dwg::CDwgTableCell>();
        cell->spanWidth = 1;
        cell->spanHeight = 1;
        cell->text = "{\\Farial;Cell} text\\Psecond line";
        table->cells.push_back(std::move(cell));
    }
    return static_cast<dwg::CDwgTable&>(*database.AddObject(std::move(table)));
}

void Convert(benchmark::State& state, int rows, int columns) {
    dwg::CDwgDatabase database;
    dwg::CDwgTable& table = AddTable(database, rows, columns);
    model::ElementRecord record;
    dwg::CDwgConvertContext context;
    context.target = &record;
    int64_t elements = 0;
    for (auto _ : state) {
        // One iteration is a whole conversion: the table is called again for as long as it leaves
        // a pending object in the context. The pointer is cleared before each call, since a stale
        // one would keep the loop going.
        do {
            context.pendingObject = nullptr;
            benchmark::DoNotOptimize(table.ConvertToDrawing(context));
            ++elements;
        } while (context.pendingObject != nullptr);
        benchmark::DoNotOptimize(record.text.x);
    }
    // Counts calls of ConvertToDrawing, not cells.
    state.SetItemsProcessed(elements);
}

void BM_WideTable(benchmark::State& state) {
    Convert(state, 1, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_WideTable)->Arg(1'000)->Arg(10'000)->Arg(100'000);

void BM_SquareTable(benchmark::State& state) {
    // Rounds to the nearest side, so the cell count only comes near the argument: 1,000 gives 32 x
    // 32 = 1,024 cells, and 100,000 gives 316 x 316 = 99,856.
    const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
    Convert(state, side, side);
}
BENCHMARK(BM_SquareTable)->Arg(1'000)->Arg(10'000)->Arg(100'000);

} // namespace
