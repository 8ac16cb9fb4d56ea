// Speed of the open road's import through the exchange bridge into an element list: a corpus
// DWG drawing, a 20 MB R2000 DXF drawing of lines, arcs, circles and ellipses made from the
// corpus DXF file of the tests, and an 8 MB one of the kinds whose conversion is work of its own
// (block references, bulged polylines, splines); elements and bytes per second. The files are
// read below the folder the benchmark runs in, the source folder.

#include "exchange/bridge/dwg_placement.h"
#include "exchange/bridge/exchange_bridge.h"

#include "bench/support/bench_drawing.h"
#include "bench/support/dxf_bench_text.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Times whole-file imports and reports bytes and elements per second. The DWG benchmark reads its
// file as it is, while the DXF ones first have GeneratedDxf pad a source drawing with entities
// from one of two generators. Both roads end in RunImport, which gives every iteration an empty
// drawing and keeps making and destroying it out of the time. A missing input skips the benchmark
// with a message.
constexpr size_t DxfTargetBytes = 20u << 20;
constexpr size_t HeavyDxfTargetBytes = 8u << 20;
constexpr int PolylineVertices = 40;
constexpr const char* DwgFile = "bench/data/dwg/example_2000.dwg";
constexpr const char* DxfSource = "tests/data/exchange/dwg/example_2000.dxf";

using bench_support::AddDxfGroup;
using bench_support::DxfReal;

// Starts an entity with its kind, handle and layer 0. The handle is 0x100000 + n in hexadecimal,
// so n = 10 gives 10000A: distinct for each n, and starting high to stay apart from low handles.
void AddEntityHead(std::string& text, const char* kind, int n) {
    char handle[16];
    std::snprintf(handle, sizeof handle, "%X", 0x100000 + n);
    AddDxfGroup(text, "  0", kind);
    AddDxfGroup(text, "  5", handle);
    AddDxfGroup(text, "  8", "0");
}

// The kind follows n % 4, and the places fill rows of 1,000 at a pitch of 2.5. For n = 2503 the
// remainder is 3, an ELLIPSE, at x = 503 * 2.5 = 1257.5 and y = 2 * 2.5 = 5.
void AddSimpleEntity(std::string& text, int n) {
    static constexpr const char* Kinds[] = {"LINE", "ARC", "CIRCLE", "ELLIPSE"};
    const double x = (n % 1000) * 2.5;
    const double y = (n / 1000) * 2.5;
    AddEntityHead(text, Kinds[n % 4], n);
    AddDxfGroup(text, " 10", DxfReal(x));
    AddDxfGroup(text, " 20", DxfReal(y));
    AddDxfGroup(text, " 30", "0.0");
    if (n % 4 == 0) {
        AddDxfGroup(text, " 11", DxfReal(x + 2.0));
        AddDxfGroup(text, " 21", DxfReal(y + 1.0));
        AddDxfGroup(text, " 31", "0.0");
    } else if (n % 4 == 3) {
        // For an ellipse, groups 11 to 31 are the end of the major axis relative to the centre,
        // not a point in the drawing, so they don't depend on x and y. Group 40 is the ratio of
        // the axes, and the parameters 0 to 6.283185 close the curve.
        AddDxfGroup(text, " 11", "1.0");
        AddDxfGroup(text, " 21", "0.5");
        AddDxfGroup(text, " 31", "0.0");
        AddDxfGroup(text, " 40", "0.5");
        AddDxfGroup(text, " 41", "0.0");
        AddDxfGroup(text, " 42", "6.283185");
    } else {
        // Circles and arcs share centre and radius; only the arc adds its start and end angles, in
        // degrees.
        AddDxfGroup(text, " 40", "1.0");
        if (n % 4 == 1) {
            AddDxfGroup(text, " 50", "15.0");
            AddDxfGroup(text, " 51", "200.0");
        }
    }
}

// A reference to the corpus file's block of twelve points and a circle.
void AddBlockReference(std::string& text, int n, double x, double y) {
    AddEntityHead(text, "INSERT", n);
    // An INSERT finds its block by name, so this must stay the name of a block the source drawing
    // defines.
    AddDxfGroup(text, "  2", "CIRKLO_PUNKTOJ");
    AddDxfGroup(text, " 10", DxfReal(x));
    AddDxfGroup(text, " 20", DxfReal(y));
    AddDxfGroup(text, " 30", "0.0");
}

// A zigzag of PolylineVertices vertices, every other segment bulged into an arc.
void AddBulgedPolyline(std::string& text, int n, double x, double y) {
    AddEntityHead(text, "LWPOLYLINE", n);
    AddDxfGroup(text, " 90", std::to_string(PolylineVertices));
    AddDxfGroup(text, " 70", "0");
    for (int k = 0; k < PolylineVertices; ++k) {
        // The last vertex, k = 39, lies at x + 1.95, which keeps the polyline within its 2.5 grid
        // step.
        AddDxfGroup(text, " 10", DxfReal(x + k * 0.05));
        AddDxfGroup(text, " 20", DxfReal(y + (k % 2) * 0.1));
        // Group 42 belongs to the vertex written just before it and shapes the segment that
        // follows. A bulge is the tangent of a quarter of the arc's angle, so 0.4 bends the
        // segment by about 87 degrees.
        if (k % 2 == 0) {
            AddDxfGroup(text, " 42", "0.4");
        }
    }
}

// A planar cubic spline of eight control points.
void AddSpline(std::string& text, int n, double x, double y) {
    AddEntityHead(text, "SPLINE", n);
    // The counts must agree with the data below: degree 3 and 8 control points need 8 + 3 + 1 = 12
    // knots. Group 74 says there are no fit points.
    AddDxfGroup(text, " 70", "8");
    AddDxfGroup(text, " 71", "3");
    AddDxfGroup(text, " 72", "12");
    AddDxfGroup(text, " 73", "8");
    AddDxfGroup(text, " 74", "0");
    static constexpr const char* Knots[] = {"0.0", "0.0", "0.0", "0.0", "1.0", "2.0",
                                            "3.0", "4.0", "5.0", "5.0", "5.0", "5.0"};
    // The end knots appear four times, degree plus one, so the curve starts and ends on its outer
    // control points.
    for (const char* knot : Knots) {
        AddDxfGroup(text, " 40", knot);
    }
    for (int k = 0; k < 8; ++k) {
        AddDxfGroup(text, " 10", DxfReal(x + k * 0.25));
        AddDxfGroup(text, " 20", DxfReal(y + (k % 3) * 0.3));
        AddDxfGroup(text, " 30", "0.0");
    }
}

// Uses the same grid as AddSimpleEntity and takes the three kinds in turn, so they come in equal
// numbers, though not in equal bytes.
void AddHeavyEntity(std::string& text, int n) {
    const double x = (n % 1000) * 2.5;
    const double y = (n / 1000) * 2.5;
    switch (n % 3) {
    case 0:
        AddBlockReference(text, n, x, y);
        break;
    case 1:
        AddBulgedPolyline(text, n, x, y);
        break;
    default:
        AddSpline(text, n, x, y);
        break;
    }
}

using AddEntityFunction = void (*)(std::string&, int);

// The corpus DXF file with generated entities at the start of its ENTITIES section, up to the
// target size, written once into a temporary file.
class GeneratedDxf {
public:
    // Without a readable source the text stays empty, the search fails and the constructor returns
    // early: no file is written and Size stays 0, which callers must check before using Path. The
    // process id in the name keeps runs at the same time apart.
    GeneratedDxf(AddEntityFunction addEntity, size_t targetBytes, const char* name)
        : m_path(fs::temp_directory_path() / (std::to_string(getpid()) + name)) {
        std::ifstream in(DxfSource, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const size_t section = text.find("ENTITIES\r\n");
        if (section == std::string::npos) {
            return;
        }
        std::string entities;
        // The size is checked before each entity, so the text passes the target by less than one
        // entity. A source already at the target gets none.
        for (int n = 0; text.size() + entities.size() < targetBytes; ++n) {
            addEntity(entities, n);
        }
        // Skips the 8 letters of ENTITIES and the CR LF, so the new entities begin on the line
        // after the section's name.
        text.insert(section + 10, entities);
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before any import opens it.
        std::ofstream(m_path, std::ios::binary) << text;
        m_size = static_cast<int64_t>(text.size());
    }
    ~GeneratedDxf() {
        // The error code form doesn't throw when there is no file to remove.
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
    GeneratedDxf(const GeneratedDxf&) = delete;
    GeneratedDxf& operator=(const GeneratedDxf&) = delete;

    std::string Path() const { return m_path.string(); }
    int64_t Size() const { return m_size; }

private:
    fs::path m_path;
    int64_t m_size = 0;
};

// The request names no drawing; the elements are counted on the BenchDrawing made just before,
// which therefore has to exist before the import and live until it is counted.
void RunImport(benchmark::State& state, const std::string& path, int typeId, int64_t size) {
    exchange::ImportRequest request;
    request.path = path;
    request.typeId = typeId;
    request.placementMode = exchange::ShiftExactExtents;
    int64_t elements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<bench_support::BenchDrawing>();
        state.ResumeTiming();
        if (exchange::ImportExchangeFile(request) != exchange::ExchangeDone) {
            state.SkipWithError(("the import of " + path + " failed").c_str());
            // SkipWithError doesn't leave the loop by itself.
            break;
        }
        state.PauseTiming();
        // Summed over the iterations, unlike the bytes, which are one file's size times the
        // iteration count.
        elements += drawing->Records();
        drawing.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.SetItemsProcessed(elements);
}

void BM_ImportDwgThroughTheBridge(benchmark::State& state) {
    std::error_code error;
    const auto size = fs::file_size(DwgFile, error);
    if (error) {
        state.SkipWithError("bench/data/dwg/example_2000.dwg is missing");
        return;
    }
    RunImport(state, DwgFile, exchange::FileTypeDwgImport, static_cast<int64_t>(size));
}
BENCHMARK(BM_ImportDwgThroughTheBridge)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The file is made at the first call, used again by later ones and removed when the program exits.
const GeneratedDxf& SimpleKindsDxf() {
    static const GeneratedDxf file(AddSimpleEntity, DxfTargetBytes, "_bridge.dxf");
    return file;
}

const GeneratedDxf& ConvertedKindsDxf() {
    static const GeneratedDxf file(AddHeavyEntity, HeavyDxfTargetBytes, "_bridge_heavy.dxf");
    return file;
}

// Takes a function rather than the file itself, so the file is generated when the benchmark runs
// and not when it is registered.
void BM_ImportDxfThroughTheBridge(benchmark::State& state, const GeneratedDxf& (*generated)()) {
    const GeneratedDxf& file = generated();
    if (file.Size() == 0) {
        state.SkipWithError("tests/data/exchange/dwg/example_2000.dxf is missing");
        return;
    }
    RunImport(state, file.Path(), exchange::FileTypeDxfImport, file.Size());
}
BENCHMARK_CAPTURE(BM_ImportDxfThroughTheBridge, LinesArcsCirclesEllipses, SimpleKindsDxf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ImportDxfThroughTheBridge, BlocksPolylinesSplines, ConvertedKindsDxf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
