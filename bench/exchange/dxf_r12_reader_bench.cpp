// Reading a DXF R12 file of about 50 MB (lines, arcs and texts on a few layers) into a fresh
// drawing, in MB/s of file. compare_ezdxf.py runs this and ezdxf on the same file.
//
// CORVEX_DXF_BENCH_FILE names the file to read: made there when it does not exist yet, and then
// kept. Without it the file is made in the temporary folder and removed afterwards.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "engine/model/new_drawing.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_read_options.h"

namespace {

constexpr size_t TargetBytes = 50u << 20;

void AddGroup(std::string& text, const char* code, std::string_view value) {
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

void AddTables(std::string& text) {
    AddGroup(text, "  0", "SECTION");
    AddGroup(text, "  2", "TABLES");
    AddGroup(text, "  0", "TABLE");
    AddGroup(text, "  2", "LTYPE");
    AddGroup(text, "  0", "LTYPE");
    AddGroup(text, "  2", "DASHED");
    AddGroup(text, " 70", "0");
    AddGroup(text, "  3", "__ __ __");
    AddGroup(text, " 72", "65");
    AddGroup(text, " 73", "2");
    AddGroup(text, " 40", "10.0");
    AddGroup(text, " 49", "6.0");
    AddGroup(text, " 49", "-4.0");
    AddGroup(text, "  0", "ENDTAB");
    AddGroup(text, "  0", "TABLE");
    AddGroup(text, "  2", "LAYER");
    for (const char* layer : {"0", "OUTLINE", "HOLES", "TEXT"}) {
        AddGroup(text, "  0", "LAYER");
        AddGroup(text, "  2", layer);
        AddGroup(text, " 70", "0");
        AddGroup(text, " 62", "3");
        AddGroup(text, "  6", layer[0] == 'H' ? "DASHED" : "CONTINUOUS");
    }
    AddGroup(text, "  0", "ENDTAB");
    AddGroup(text, "  0", "ENDSEC");
}

void AddEntity(std::string& text, int i) {
    double x = (i % 1000) * 1.25;
    double y = (i / 1000) * 0.75;
    switch (i % 3) {
    case 0:
        AddGroup(text, "  0", "LINE");
        AddGroup(text, "  8", "OUTLINE");
        AddGroup(text, " 10", Real(x));
        AddGroup(text, " 20", Real(y));
        AddGroup(text, " 30", "0.0");
        AddGroup(text, " 11", Real(x + 10.5));
        AddGroup(text, " 21", Real(y - 3.25));
        AddGroup(text, " 31", "0.0");
        break;
    case 1:
        AddGroup(text, "  0", "ARC");
        AddGroup(text, "  8", "HOLES");
        AddGroup(text, " 62", "5");
        AddGroup(text, " 10", Real(x));
        AddGroup(text, " 20", Real(y));
        AddGroup(text, " 30", "0.0");
        AddGroup(text, " 40", Real(2.5));
        AddGroup(text, " 50", Real(i % 360));
        AddGroup(text, " 51", Real((i * 7) % 360));
        break;
    default:
        AddGroup(text, "  0", "TEXT");
        AddGroup(text, "  8", "TEXT");
        AddGroup(text, " 10", Real(x));
        AddGroup(text, " 20", Real(y));
        AddGroup(text, " 30", "0.0");
        AddGroup(text, " 40", Real(3.5));
        AddGroup(text, "  1", "Part " + std::to_string(i) + " %%c10");
        AddGroup(text, " 50", Real(i % 90));
        break;
    }
}

std::string MakeDxfText() {
    std::string text;
    text.reserve(TargetBytes + 4096);
    AddGroup(text, "  0", "SECTION");
    AddGroup(text, "  2", "HEADER");
    AddGroup(text, "  9", "$ACADVER");
    AddGroup(text, "  1", "AC1009");
    AddGroup(text, "  0", "ENDSEC");
    AddTables(text);
    AddGroup(text, "  0", "SECTION");
    AddGroup(text, "  2", "ENTITIES");
    for (int i = 0; text.size() < TargetBytes; ++i) {
        AddEntity(text, i);
    }
    AddGroup(text, "  0", "ENDSEC");
    AddGroup(text, "  0", "EOF");
    return text;
}

// The file the benchmark reads, made once per run.
class BenchFile {
public:
    BenchFile() {
        const char* named = std::getenv("CORVEX_DXF_BENCH_FILE");
        m_keep = named != nullptr && *named != '\0';
        m_path = m_keep ? std::filesystem::path(named)
                        : std::filesystem::temp_directory_path() / "dxf_r12_reader_bench.dxf";
        if (!m_keep || !std::filesystem::exists(m_path)) {
            std::ofstream(m_path, std::ios::binary) << MakeDxfText();
        }
        m_size = std::filesystem::file_size(m_path);
    }
    ~BenchFile() {
        if (!m_keep) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
        }
    }
    BenchFile(const BenchFile&) = delete;
    BenchFile& operator=(const BenchFile&) = delete;

    std::string Path() const { return m_path.string(); }
    int64_t Size() const { return static_cast<int64_t>(m_size); }

private:
    std::filesystem::path m_path;
    bool m_keep = false;
    uintmax_t m_size = 0;
};

const BenchFile& File() {
    static const BenchFile file;
    return file;
}

// A new, empty A3 drawing as the global state, with its element list.
class BenchDrawing {
public:
    BenchDrawing() {
        model::ResetDrawingState();
        model::InstallDrawingStateContext();
        model::InitNewDrawing();
        model::SetUpDrawingSheet(nullptr, model::OriginAtPaperCorner);
        model::CreateElementList(*model::GlobalDrawingState().currentElementList);
    }
    ~BenchDrawing() {
        model::DestroyElementList(*model::GlobalDrawingState().currentElementList);
        model::InstallElementListContext(nullptr);
        model::ResetDrawingState();
    }
    BenchDrawing(const BenchDrawing&) = delete;
    BenchDrawing& operator=(const BenchDrawing&) = delete;

    int32_t Records() const { return model::GlobalDrawingState().currentElementList->recordCount; }
};

void BM_ReadDxfR12File(benchmark::State& state) {
    const BenchFile& file = File();
    exchange::DxfReadOptions options;
    exchange::DxfImportSheet sheet;
    int32_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<BenchDrawing>();
        state.ResumeTiming();
        if (exchange::ReadDxfR12(nullptr, file.Path(), options, sheet) != exchange::DxfReadDone) {
            state.SkipWithError("the DXF file was not read");
            break;
        }
        state.PauseTiming();
        records = drawing->Records();
        drawing.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file.Size());
    state.counters["records"] = records;
}
BENCHMARK(BM_ReadDxfR12File)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
