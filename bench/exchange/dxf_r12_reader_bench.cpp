// Reading a DXF R12 file of about 50 MB (lines, arcs and texts on a few layers) into a fresh
// drawing, in MB/s of file. compare_ezdxf.py runs this and ezdxf on the same file.
//
// CORVEX_DXF_BENCH_FILE names the file to read: made there when it does not exist yet, and then
// kept. Without it the file is made in the temporary folder and removed afterwards.

#include <benchmark/benchmark.h>

#include "bench/support/dxf_bench_text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/bench_drawing.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_read_options.h"

namespace {

// Generates an R12 drawing as text, puts it on disk once and times how fast the reader turns it
// into drawing records. MakeDxfText writes a header, the tables from AddTables and then entities
// from AddEntity until the target size is reached. BenchFile owns the file on disk and decides
// whether it outlives the run. The benchmark gives each read an empty drawing, made and destroyed
// outside the time.
constexpr size_t TargetBytes = 50u << 20;

// Writes the line types before the layers, because a layer refers to its line type by name.
void AddTables(std::string& text) {
    bench_support::AddDxfGroup(text, "  0", "SECTION");
    bench_support::AddDxfGroup(text, "  2", "TABLES");
    bench_support::AddDxfGroup(text, "  0", "TABLE");
    bench_support::AddDxfGroup(text, "  2", "LTYPE");
    bench_support::AddDxfGroup(text, "  0", "LTYPE");
    bench_support::AddDxfGroup(text, "  2", "DASHED");
    bench_support::AddDxfGroup(text, " 70", "0");
    bench_support::AddDxfGroup(text, "  3", "__ __ __");
    bench_support::AddDxfGroup(text, " 72", "65");
    // The pattern must agree with itself: two elements, a dash of 6.0 and a gap of 4.0 written as
    // a negative number, add up to the length 10.0 in group 40.
    bench_support::AddDxfGroup(text, " 73", "2");
    bench_support::AddDxfGroup(text, " 40", "10.0");
    bench_support::AddDxfGroup(text, " 49", "6.0");
    bench_support::AddDxfGroup(text, " 49", "-4.0");
    bench_support::AddDxfGroup(text, "  0", "ENDTAB");
    bench_support::AddDxfGroup(text, "  0", "TABLE");
    bench_support::AddDxfGroup(text, "  2", "LAYER");
    // Has to hold each layer AddEntity names: OUTLINE for lines, HOLES for arcs and TEXT for
    // texts.
    for (const char* layer : {"0", "OUTLINE", "HOLES", "TEXT"}) {
        bench_support::AddDxfGroup(text, "  0", "LAYER");
        bench_support::AddDxfGroup(text, "  2", layer);
        bench_support::AddDxfGroup(text, " 70", "0");
        bench_support::AddDxfGroup(text, " 62", "3");
        // Only HOLES begins with H, so the arcs are dashed through their layer and the other
        // layers are continuous.
        bench_support::AddDxfGroup(text, "  6", layer[0] == 'H' ? "DASHED" : "CONTINUOUS");
    }
    bench_support::AddDxfGroup(text, "  0", "ENDTAB");
    bench_support::AddDxfGroup(text, "  0", "ENDSEC");
}

// The kind follows i % 3, in rows of 1,000 places. For i = 2500 the remainder is 1, an ARC, at x =
// 500 * 1.25 = 625 and y = 2 * 0.75 = 1.5.
void AddEntity(std::string& text, int i) {
    double x = (i % 1000) * 1.25;
    double y = (i / 1000) * 0.75;
    switch (i % 3) {
    case 0:
        bench_support::AddDxfGroup(text, "  0", "LINE");
        bench_support::AddDxfGroup(text, "  8", "OUTLINE");
        bench_support::AddDxfGroup(text, " 10", bench_support::DxfReal(x));
        bench_support::AddDxfGroup(text, " 20", bench_support::DxfReal(y));
        bench_support::AddDxfGroup(text, " 30", "0.0");
        bench_support::AddDxfGroup(text, " 11", bench_support::DxfReal(x + 10.5));
        bench_support::AddDxfGroup(text, " 21", bench_support::DxfReal(y - 3.25));
        bench_support::AddDxfGroup(text, " 31", "0.0");
        break;
    case 1:
        bench_support::AddDxfGroup(text, "  0", "ARC");
        bench_support::AddDxfGroup(text, "  8", "HOLES");
        // A colour of its own, which overrides the layer's 3; the lines and texts have none and
        // take the layer's.
        bench_support::AddDxfGroup(text, " 62", "5");
        bench_support::AddDxfGroup(text, " 10", bench_support::DxfReal(x));
        bench_support::AddDxfGroup(text, " 20", bench_support::DxfReal(y));
        bench_support::AddDxfGroup(text, " 30", "0.0");
        bench_support::AddDxfGroup(text, " 40", bench_support::DxfReal(2.5));
        bench_support::AddDxfGroup(text, " 50", bench_support::DxfReal(i % 360));
        // For i = 2500 the arc runs from 340 to 17500 % 360 = 220 degrees, counterclockwise
        // through 0. Start and end would be equal only where i is a multiple of 60, and those are
        // lines, so no arc has an empty sweep.
        bench_support::AddDxfGroup(text, " 51", bench_support::DxfReal((i * 7) % 360));
        break;
    default:
        bench_support::AddDxfGroup(text, "  0", "TEXT");
        bench_support::AddDxfGroup(text, "  8", "TEXT");
        bench_support::AddDxfGroup(text, " 10", bench_support::DxfReal(x));
        bench_support::AddDxfGroup(text, " 20", bench_support::DxfReal(y));
        bench_support::AddDxfGroup(text, " 30", "0.0");
        bench_support::AddDxfGroup(text, " 40", bench_support::DxfReal(3.5));
        bench_support::AddDxfGroup(text, "  1", "Part " + std::to_string(i) + " %%c10");
        // The rotation runs through multiples of a degree below 90, so most texts are slanted.
        bench_support::AddDxfGroup(text, " 50", bench_support::DxfReal(i % 90));
        break;
    }
}

std::string MakeDxfText() {
    std::string text;
    text.reserve(TargetBytes + 4096);
    bench_support::AddDxfGroup(text, "  0", "SECTION");
    bench_support::AddDxfGroup(text, "  2", "HEADER");
    // The version is the only header variable, so the file states no drawing extents.
    bench_support::AddDxfGroup(text, "  9", "$ACADVER");
    bench_support::AddDxfGroup(text, "  1", "AC1009");
    bench_support::AddDxfGroup(text, "  0", "ENDSEC");
    AddTables(text);
    bench_support::AddDxfGroup(text, "  0", "SECTION");
    bench_support::AddDxfGroup(text, "  2", "ENTITIES");
    // Checked before each entity, so the file ends up larger than the target by less than one
    // entity plus the closing groups.
    for (int i = 0; text.size() < TargetBytes; ++i) {
        AddEntity(text, i);
    }
    bench_support::AddDxfGroup(text, "  0", "ENDSEC");
    bench_support::AddDxfGroup(text, "  0", "EOF");
    return text;
}

// The file the benchmark reads, made once per run.
class BenchFile {
public:
    BenchFile() {
        const char* named = std::getenv("CORVEX_DXF_BENCH_FILE");
        // An empty variable counts as unset.
        m_keep = named != nullptr && *named != '\0';
        m_path = m_keep ? std::filesystem::path(named)
                        : std::filesystem::temp_directory_path() / "dxf_r12_reader_bench.dxf";
        // A named file that exists is read as it stands, so after a change to the generator it
        // must be deleted to take effect. The temporary file is written anew in each run.
        if (!m_keep || !std::filesystem::exists(m_path)) {
            // The unnamed stream closes at the end of this statement, so the size taken below is
            // that of the complete file.
            std::ofstream(m_path, std::ios::binary) << MakeDxfText();
        }
        // Taken from the disk, because a kept file need not have the size generated here. This
        // form throws when the file doesn't exist, which ends the run rather than reporting a
        // wrong rate.
        m_size = std::filesystem::file_size(m_path);
    }
    // Removes only the temporary file; one named by the environment stays for other programs and
    // later runs.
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

// Made at the first call, which comes before the timed loop, and destroyed at program exit, so
// repeated runs of the benchmark function share one file.
const BenchFile& File() {
    static const BenchFile file;
    return file;
}

void BM_ReadDxfR12File(benchmark::State& state) {
    const BenchFile& file = File();
    exchange::DxfReadOptions options;
    exchange::DxfImportSheet sheet;
    int32_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // ReadDxfR12 gets no drawing from here; the records are counted on this object, so it must
        // exist before the read and last until the count.
        auto drawing = std::make_unique<bench_support::BenchDrawing>();
        state.ResumeTiming();
        if (exchange::ReadDxfR12(nullptr, file.Path(), options, sheet) != exchange::DxfReadDone) {
            state.SkipWithError("the DXF file was not read");
            // SkipWithError doesn't end the loop, so the break is needed to stop after a failed
            // read.
            break;
        }
        state.PauseTiming();
        // Replaced in each iteration, so the counter gives the records of one read.
        records = drawing->Records();
        drawing.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file.Size());
    state.counters["records"] = records;
}
BENCHMARK(BM_ReadDxfR12File)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
