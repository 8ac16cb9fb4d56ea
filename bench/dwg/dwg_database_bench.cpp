// Speed of the drawing database's handle index: a DXF-style load that adds objects first and
// files them once their handle is parsed, in the nearly ascending order of real files, then a
// look-up of every handle.

#include "exchange/dwg/database/dwg_database.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int ObjectCount = 100'000;

uint64_t HandleOf(int i) {
    // Ascending runs with an occasional object out of order, as a file's sections give them.
    return i % 97 == 0 ? 0x10 + static_cast<uint64_t>(i) / 2 : 0x10 + static_cast<uint64_t>(i);
}

void LoadAll(dwg::CDwgDatabase& database) {
    for (int i = 0; i < ObjectCount; ++i) {
        dwg::CDwgObject* object = database.AddObject(std::make_unique<dwg::CDwgObject>());
        object->ownHandle = dwg::CDwgDatabase::MakeHandle(HandleOf(i));
        database.InsertSorted(object);
    }
}

void BM_LoadAndFile(benchmark::State& state) {
    for (auto _ : state) {
        dwg::CDwgDatabase database;
        LoadAll(database);
        benchmark::DoNotOptimize(database.GetObjectCount());
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_LoadAndFile)->Unit(benchmark::kMillisecond);

void BM_FindByHandle(benchmark::State& state) {
    dwg::CDwgDatabase database;
    LoadAll(database);
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < ObjectCount; ++i) {
            found += database.FindByHandle(dwg::CDwgDatabase::MakeHandle(HandleOf(i))) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_FindByHandle)->Unit(benchmark::kMillisecond);

} // namespace
