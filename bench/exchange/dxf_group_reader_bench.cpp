// Group reading speed over a large DXF text: lines, circles and texts with CR LF line ends, the
// way drawings of a few hundred thousand entities come in.

#include "exchange/dxf12/dxf_group_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void AddGroup(std::string& text, std::string_view code, std::string_view value) {
    text += code;
    text += "\r\n";
    text += value;
    text += "\r\n";
}

std::string Real(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

// About targetBytes of an ENTITIES section.
std::string MakeDxfText(size_t targetBytes) {
    std::string text;
    text.reserve(targetBytes + 4096);
    AddGroup(text, "  0", "SECTION");
    AddGroup(text, "  2", "ENTITIES");
    for (int i = 0; text.size() < targetBytes; ++i) {
        double x = (i % 1000) * 1.25;
        double y = (i / 1000) * 0.75;
        AddGroup(text, "  0", "LINE");
        AddGroup(text, "  8", "OUTLINE");
        AddGroup(text, " 62", "3");
        AddGroup(text, " 10", Real(x));
        AddGroup(text, " 20", Real(y));
        AddGroup(text, " 11", Real(x + 10.5));
        AddGroup(text, " 21", Real(y - 3.25));
        AddGroup(text, "  0", "CIRCLE");
        AddGroup(text, "  8", "HOLES");
        AddGroup(text, " 10", Real(x));
        AddGroup(text, " 20", Real(y));
        AddGroup(text, " 40", Real(2.5));
        AddGroup(text, "  0", "TEXT");
        AddGroup(text, "  8", "TEXT");
        AddGroup(text, " 10", Real(x));
        AddGroup(text, " 20", Real(y));
        AddGroup(text, " 40", Real(3.5));
        AddGroup(text, "  1", "Part " + std::to_string(i) + " %%c10");
    }
    AddGroup(text, "  0", "ENDSEC");
    AddGroup(text, "  0", "EOF");
    return text;
}

const std::string& DxfText() {
    static const std::string text = MakeDxfText(50u << 20);
    return text;
}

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
    char path[] = "/tmp/dxf_group_reader_bench_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        state.SkipWithError("cannot write the temporary DXF file");
        return;
    }
    close(fd);
    for (auto _ : state) {
        exchange::DxfFileSource source;
        if (!source.Open(path)) {
            state.SkipWithError("cannot open the temporary DXF file");
            break;
        }
        benchmark::DoNotOptimize(ReadEveryGroup(source));
    }
    unlink(path);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadDxfGroupsFromFile)->Unit(benchmark::kMillisecond);

} // namespace
