// Group reading speed over a large DXF text: lines, circles and texts with CR LF line ends, the
// way drawings of a few hundred thousand entities come in.

#include "exchange/dxf12/dxf_group_reader.h"

#include <benchmark/benchmark.h>

#include "bench/support/dxf_bench_text.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// About targetBytes of an ENTITIES section.
std::string MakeDxfText(size_t targetBytes) {
    // Measures the group reader alone, with no drawing built from the groups. One generated text
    // of about 50 MB serves both benchmarks: one reads it from memory, the other from a temporary
    // file, so the difference between them shows the cost of the file source. ReadEveryGroup is
    // the loop they share.
    std::string text;
    // The extra 4,096 bytes take the last round and the closing groups, which go past the target,
    // without moving the whole text.
    text.reserve(targetBytes + 4096);
    bench_support::AddDxfGroup(text, "  0", "SECTION");
    bench_support::AddDxfGroup(text, "  2", "ENTITIES");
    // The size is checked once per round of a line, a circle and a text, so a round is never cut
    // short.
    for (int i = 0; text.size() < targetBytes; ++i) {
        // Rows of 1,000 places: i = 2500 gives x = 500 * 1.25 = 625 and y = 2 * 0.75 = 1.5.
        double x = (i % 1000) * 1.25;
        double y = (i / 1000) * 0.75;
        bench_support::AddDxfGroup(text, "  0", "LINE");
        bench_support::AddDxfGroup(text, "  8", "OUTLINE");
        bench_support::AddDxfGroup(text, " 62", "3");
        bench_support::AddDxfGroup(text, " 10", bench_support::DxfReal(x));
        bench_support::AddDxfGroup(text, " 20", bench_support::DxfReal(y));
        bench_support::AddDxfGroup(text, " 11", bench_support::DxfReal(x + 10.5));
        bench_support::AddDxfGroup(text, " 21", bench_support::DxfReal(y - 3.25));
        bench_support::AddDxfGroup(text, "  0", "CIRCLE");
        bench_support::AddDxfGroup(text, "  8", "HOLES");
        bench_support::AddDxfGroup(text, " 10", bench_support::DxfReal(x));
        bench_support::AddDxfGroup(text, " 20", bench_support::DxfReal(y));
        bench_support::AddDxfGroup(text, " 40", bench_support::DxfReal(2.5));
        bench_support::AddDxfGroup(text, "  0", "TEXT");
        bench_support::AddDxfGroup(text, "  8", "TEXT");
        bench_support::AddDxfGroup(text, " 10", bench_support::DxfReal(x));
        bench_support::AddDxfGroup(text, " 20", bench_support::DxfReal(y));
        bench_support::AddDxfGroup(text, " 40", bench_support::DxfReal(3.5));
        bench_support::AddDxfGroup(text, "  1", "Part " + std::to_string(i) + " %%c10");
    }
    bench_support::AddDxfGroup(text, "  0", "ENDSEC");
    bench_support::AddDxfGroup(text, "  0", "EOF");
    return text;
}

// Built at the first call and kept; both benchmarks call it before their timed loops.
const std::string& DxfText() {
    static const std::string text = MakeDxfText(50u << 20);
    return text;
}

// Any status but Read ends the loop, so an error shows only as a smaller count.
int64_t ReadEveryGroup(exchange::DxfByteSource& source) {
    exchange::DxfGroupReader reader(source);
    exchange::DxfGroup group;
    int64_t groups = 0;
    while (reader.ReadDxfGroup(group) == exchange::DxfGroupStatus::Read) {
        ++groups;
    }
    benchmark::DoNotOptimize(group);
    return groups;
}

void BM_ReadDxfGroupsFromMemory(benchmark::State& state) {
    const std::string& text = DxfText();
    // Overwritten by each pass, so the counter shows the groups of one pass, not the sum.
    int64_t groups = 0;
    for (auto _ : state) {
        exchange::DxfMemorySource source(text);
        groups = ReadEveryGroup(source);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_ReadDxfGroupsFromMemory)->Unit(benchmark::kMillisecond);

void BM_ReadDxfGroupsFromFile(benchmark::State& state) {
    const std::string& text = DxfText();
    // A writable array, because mkstemp puts the real name in place of the X's.
    char path[] = "/tmp/dxf_group_reader_bench_XXXXXX";
    int fd = mkstemp(path);
    // A short write counts as a failure too, since the rate below assumes the whole text.
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        state.SkipWithError("cannot write the temporary DXF file");
        return;
    }
    close(fd);
    for (auto _ : state) {
        // A new source per iteration, so opening the file is part of the time.
        exchange::DxfFileSource source;
        if (!source.Open(path)) {
            state.SkipWithError("cannot open the temporary DXF file");
            break;
        }
        benchmark::DoNotOptimize(ReadEveryGroup(source));
    }
    // A failed open only breaks the loop, so the file is removed in that case too.
    unlink(path);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadDxfGroupsFromFile)->Unit(benchmark::kMillisecond);

} // namespace
