// Replacing slot 0 of a full library of 200 symbols and 40 MB, beside copying the same file: a
// replacement rewrites the whole library through a temporary sibling, so a plain copy is the
// speed it can come near.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/bench_drawing.h"
#include "engine/files/packed_element_record.h"
#include "engine/files/symbol_library.h"
#include "platform/byte_order.h"

namespace {

namespace fs = std::filesystem;

constexpr int Symbols = 200;
constexpr size_t EntryBytes = 200 * 1024; // 200 entries make a library of 40 MB

// Keeps the name and overwrites without asking.
class KeepName final : public files::SymbolPrompts {
public:
    int AskSymbolOverwrite(const fs::path&, std::string&, int16_t) override { return 0; }
    void ShowError(const files::SymbolMessage&) override {}
    void ShowWarning(const files::SymbolMessage&) override {}
    bool AskYesNo(const files::SymbolMessage&) override { return true; }
};

fs::path BenchPath(const std::string& name) {
    return fs::temp_directory_path() / (std::to_string(getpid()) + "_" + name);
}

// Entries of a head and lines up to EntryBytes, written as bytes: the registration copies the
// entries it keeps without reading them.
void WriteFullLibrary(const fs::path& path) {
    const size_t lines = (EntryBytes - files::SymbolEntryHeadBytes) / files::PackedLineBytes;
    const size_t length = files::SymbolEntryHeadBytes + lines * files::PackedLineBytes;
    std::vector<uint8_t> bytes(files::SymbolIndexBytes + Symbols * length, 0);
    for (int slot = 0; slot < Symbols; ++slot) {
        const size_t offset = files::SymbolIndexBytes + slot * length;
        platform::StoreLe32(&bytes[8 * slot], static_cast<uint32_t>(offset));
        platform::StoreLe32(&bytes[8 * slot + 4], static_cast<uint32_t>(length));
        const std::array<char, files::SymbolNameFieldBytes> name =
            files::SymbolNameField("S" + std::to_string(slot));
        std::copy(name.begin(), name.end(), bytes.begin() + static_cast<long>(offset));
        for (size_t line = 0; line < lines; ++line) {
            const size_t at = offset + files::SymbolEntryHeadBytes + line * files::PackedLineBytes;
            platform::StoreLe16(&bytes[at], 1 << 2 | 1 << 6);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

model::ElementRecord SymbolLine(int i) {
    model::ElementRecord r;
    r.type = model::ElementType::Line;
    r.line.x1 = 100 + i;
    r.line.y1 = 100;
    r.line.x2 = 120 + i;
    r.line.y2 = 110;
    return r;
}

void BM_ReplaceSlotZero(benchmark::State& state) {
    const fs::path library = BenchPath("symbols.sbl");
    WriteFullLibrary(library);
    bench_support::BenchDrawing drawing(20, SymbolLine);
    const model::WindowLimits& paper = model::GlobalDrawingState().document.paperLimits;
    const files::SymbolSource source{paper.x0, paper.y0, paper.x1, paper.y1, 110, 105, false};
    KeepName prompts;
    for (auto _ : state) {
        benchmark::DoNotOptimize(files::RegisterSymbol(library, "S0", 0, source, prompts));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(library)));
    fs::remove(library);
}
BENCHMARK(BM_ReplaceSlotZero)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyLibrary(benchmark::State& state) {
    const fs::path library = BenchPath("symbols_original.sbl");
    const fs::path copy = BenchPath("symbols_copy.sbl");
    WriteFullLibrary(library);
    for (auto _ : state) {
        fs::copy_file(library, copy, fs::copy_options::overwrite_existing);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(library)));
    fs::remove(library);
    fs::remove(copy);
}
BENCHMARK(BM_CopyLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
