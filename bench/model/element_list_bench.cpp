// Appending a million line records to the element list and walking them again, against a plain
// memcpy of the same stored bytes in the same run.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"

namespace {

constexpr int Records = 1'000'000;
constexpr int64_t StoredBytes = int64_t{Records} * model::StoredLineBytes;
constexpr int DefaultTrimThreshold = 128 * 1024;

model::ElementRecord SampleLine(int i) {
    model::ElementRecord r;
    r.type = model::ElementType::Line;
    r.lineType = 1;
    r.layer = 1;
    double x = (i % 400) + 0.25;
    r.line = {x, 10.5, x + 5, 200.75, 2.0, 0, HUGE_VAL, 0, 0};
    return r;
}

void ReportPerRecord(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * StoredBytes);
    state.counters["per_record"] = benchmark::Counter(
        Records, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A list of its own for each run, installed through a context of its own.
class BenchList {
public:
    BenchList() {
        model::InstallElementListContext(&m_context);
        model::CreateElementList(m_list);
        m_context.SetCurrentElementList(&m_list);
    }
    ~BenchList() {
        model::DestroyElementList(m_list);
        model::InstallElementListContext(nullptr);
    }
    BenchList(const BenchList&) = delete;
    BenchList& operator=(const BenchList&) = delete;

    // Appending clears the cut order of the samples, which they do not use.
    void Fill(std::vector<model::ElementRecord>& samples) {
        for (int i = 0; i < Records; ++i) {
            model::AppendElement(m_list, samples[static_cast<size_t>(i) % samples.size()]);
        }
    }
    model::ElementList& List() { return m_list; }

private:
    model::DefaultElementListContext m_context;
    model::ElementList m_list;
};

// A few thousand distinct records, appended over and over.
std::vector<model::ElementRecord> SampleLines() {
    std::vector<model::ElementRecord> lines;
    for (int i = 0; i < 4096; ++i) {
        lines.push_back(SampleLine(i));
    }
    return lines;
}

void BM_AppendLines(benchmark::State& state) {
    std::vector<model::ElementRecord> lines = SampleLines();
    for (auto _ : state) {
        BenchList list;
        list.Fill(lines);
        benchmark::DoNotOptimize(list.List().recordCount);
    }
    ReportPerRecord(state);
}
BENCHMARK(BM_AppendLines)->Unit(benchmark::kMillisecond);

// Appending into pages that are already mapped: each run rewinds the list to its first page,
// so every page it begins replaces the page of the previous run in the same slot, and the heap
// is told to keep freed memory mapped. This leaves the list's own work per record.
void BM_AppendLinesIntoMappedPages(benchmark::State& state) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::vector<model::ElementRecord> lines = SampleLines();
    BenchList list;
    model::ElementList& header = list.List();
    list.Fill(lines);
    for (auto _ : state) {
        header.recordCount = 0;
        header.indexEntries = 0;
        header.pagesInUse = 1;
        header.pageFill = 0;
        header.writePosition = header.pageTable[0];
        list.Fill(lines);
        benchmark::DoNotOptimize(header.recordCount);
    }
    ReportPerRecord(state);
    mallopt(M_TRIM_THRESHOLD, DefaultTrimThreshold);
}
BENCHMARK(BM_AppendLinesIntoMappedPages)->Unit(benchmark::kMillisecond);

void BM_IterateLines(benchmark::State& state) {
    BenchList list;
    std::vector<model::ElementRecord> lines = SampleLines();
    list.Fill(lines);
    for (auto _ : state) {
        model::CElementIterator it(list.List());
        model::ElementRecord record;
        double sum = 0;
        for (int32_t n = 0; n < list.List().recordCount; ++n) {
            it.GetRecord(n).ReadRecord(record);
            sum += record.line.x1;
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerRecord(state);
}
BENCHMARK(BM_IterateLines)->Unit(benchmark::kMillisecond);

// The stored bytes copied record by record into one buffer that stays mapped between runs.
void BM_MemcpySameBytes(benchmark::State& state) {
    std::vector<uint8_t> source(StoredBytes, 0x5A);
    std::vector<uint8_t> target(StoredBytes, 0);
    for (auto _ : state) {
        for (int64_t offset = 0; offset < StoredBytes; offset += model::StoredLineBytes) {
            std::memcpy(target.data() + offset, source.data() + offset, model::StoredLineBytes);
        }
        benchmark::ClobberMemory();
    }
    ReportPerRecord(state);
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

// The same copy into fresh 64 KB pages laid out as the list lays them out, so that the cost of
// mapping new memory is counted on both sides.
void BM_MemcpyIntoFreshPages(benchmark::State& state) {
    std::vector<uint8_t> source(StoredBytes, 0x5A);
    const int perPage = static_cast<int>(model::ElementPageBytes / model::StoredLineBytes);
    for (auto _ : state) {
        std::vector<std::unique_ptr<uint8_t[]>> pages;
        for (int n = 0; n < Records; ++n) {
            if (n % perPage == 0) {
                pages.emplace_back(new uint8_t[model::ElementPageBytes]);
            }
            std::memcpy(pages.back().get() + (n % perPage) * model::StoredLineBytes,
                        source.data() + int64_t{n} * model::StoredLineBytes,
                        model::StoredLineBytes);
        }
        benchmark::DoNotOptimize(pages.back().get());
        benchmark::ClobberMemory();
    }
    ReportPerRecord(state);
}
BENCHMARK(BM_MemcpyIntoFreshPages)->Unit(benchmark::kMillisecond);

} // namespace
