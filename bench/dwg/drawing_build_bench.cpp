// Speed and memory of the export build: a database built from a drawing of one million mixed
// elements (chains of lines and arcs, single lines, circles, elliptic arcs and texts), as the DWG
// and DXF exports build it before writing.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

namespace {

// Builds a database from a million generated elements and reports elements per second and the
// growth of peak memory per element. The elements are made before the memory baseline is taken, so
// the growth measured comes from the build. The database gets its default objects and layers
// first, then the elements, then a null element, and is finished last.
constexpr int ElementCount = 1'000'000;

model::ElementRecord MixedElement(int i) {
    model::ElementRecord r;
    r.pen = static_cast<uint8_t>(1 + i % 12);
    r.layer = static_cast<uint16_t>(i % 128);
    // Integer division starts a new column every 1,000 elements: element 2345 lies at x = 40, y =
    // 6900.
    const double x = (i / 1000) * 20.0;
    const double y = (i % 1000) * 20.0;
    switch (i % 8) {
    case 0:
    case 1:
    case 2:
        // Three touching pieces of one chain on layer 0 with pen 1.
        r.type = model::ElementType::Line;
        r.pen = 1;
        r.layer = 0;
        r.line = {x + (i % 8) * 5.0, y, x + (i % 8 + 1) * 5.0, y};
        break;
    case 3:
        r.type = model::ElementType::Line;
        // This case fixes i % 8 at 3, so all these lines have line type 3. The fifth value below
        // runs from 3 to 7; element 11 gets 4.
        r.lineType = static_cast<uint8_t>(i % 8);
        r.line = {x, y, x + 10.0, y + 10.0, 3.0 + i % 5};
        break;
    case 4:
        r.type = model::ElementType::Arc;
        r.arc.cx = x;
        r.arc.cy = y;
        r.arc.ra = r.arc.rb = 4.0;
        r.arc.sweep = 360.0;
        break;
    case 5:
        r.type = model::ElementType::Arc;
        r.arc.cx = x;
        r.arc.cy = y;
        r.arc.ra = 6.0;
        r.arc.rb = 3.0;
        r.arc.start = 30.0;
        r.arc.sweep = 200.0;
        break;
    case 6:
        r.type = model::ElementType::Arc;
        r.arc.cx = x;
        r.arc.cy = y;
        r.arc.ra = r.arc.rb = 5.0;
        r.arc.start = 10.0;
        // A negative sweep runs the other way, here from 10 to -110 degrees.
        r.arc.sweep = -120.0;
        break;
    default:
        r.type = model::ElementType::Text;
        r.text.x = x;
        r.text.y = y;
        r.text.width = 3.0 + i % 3;
        r.text.height = 3.0;
        // The number makes each string different, so no two texts have equal content.
        r.text.string = "PART-" + std::to_string(i);
        break;
    }
    return r;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this peak in kilobytes, which the factor 1024 below relies on.
    return usage.ru_maxrss;
}

void BM_BuildFromMixedElements(benchmark::State& state) {
    std::vector<model::ElementRecord> elements;
    elements.reserve(ElementCount);
    for (int i = 0; i < ElementCount; ++i) {
        elements.push_back(MixedElement(i));
    }
    const long before = PeakKilobytes();
    for (auto _ : state) {
        dwg::CDwgDatabase database;
        database.CreateDefaultObjects();
        for (int layer = 0; layer < dwg::CDwgDatabase::DrawingLayerCount; ++layer) {
            database.AddLayerForDrawingLayer(layer, "", -1);
        }
        for (const model::ElementRecord& element : elements) {
            // The database takes a pointer to a mutable record, so it gets a copy and the source
            // stays unchanged. The copying is part of the measured time.
            model::ElementRecord copy = element;
            database.AddDrawingElement(&copy, 0, 1);
        }
        database.AddDrawingElement(nullptr, 0, 0);
        benchmark::DoNotOptimize(database.FinishBuild());
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
    // A growth of 500,000 kilobytes, for example, gives 512 bytes per element.
    state.counters["peak_bytes_per_element"] =
        static_cast<double>(PeakKilobytes() - before) * 1024.0 / ElementCount;
}

// One pass only: the process's peak never falls, so later passes would blur the figure.
BENCHMARK(BM_BuildFromMixedElements)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
