// The command stream of a drawing whose tool path holds a million elements (cutting lines,
// half circles and connecting moves), written into memory and into the work file: path elements
// per second and megabytes of stream per second.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "bench/support/cam_bench_job.h"
#include "cam/cam_output_params.h"
#include "cam/cam_output_ui.h"
#include "cam/command_generator.h"
#include "cam/command_stream.h"
#include "cam/machine_file.h"
#include "cam/output_files.h"
#include "cam/path/path_write_back.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"

namespace {

namespace fs = std::filesystem;

// A multiple of four, so the path ends on a whole group: 250,000 groups of four elements.
constexpr int PathElements = 1'000'000;
const fs::path MachineFile = CORVEX_MACHINE_FILE;

model::ElementRecord Line(double x1, double y1, double x2, double y2, uint8_t pen) {
    model::ElementRecord r;
    r.type = model::ElementType::Line;
    r.pen = pen;
    r.line = {x1, y1, x2, y2, 0, 0, HUGE_VAL, 0, 0};
    return r;
}

// Starts at the bottom, (cx, cy - r), and runs counter-clockwise through the right side to the
// top, (cx, cy + r).
model::ElementRecord HalfCircle(double cx, double cy, double r, uint8_t pen) {
    model::ElementRecord a;
    a.type = model::ElementType::Arc;
    a.pen = pen;
    a.arc.cx = cx;
    a.arc.cy = cy;
    a.arc.ra = r;
    a.arc.rb = r;
    a.arc.start = 270;
    a.arc.sweep = 180;
    a.arc.depth = HUGE_VAL;
    return a;
}

// The drawing and its gathered path, made once for all runs.
class BenchDrawing {
public:
    // The context is installed before the list is created, and the path is gathered only once the
    // last element is in. This happens outside the timed loops, so the runs measure the generator
    // alone.
    BenchDrawing() {
        model::InstallElementListContext(&m_context);
        model::CreateElementList(m_list);
        m_context.SetCurrentElementList(&m_list);
        // Set before the first append so that the cutOrder given to each record below is kept, and
        // the path follows the order of i.
        m_context.SetKeepCutOrderOnAppend(true);
        for (int i = 0; i < PathElements; ++i) {
            model::ElementRecord r = Element(i);
            r.cutOrder = i;
            model::AppendElement(m_list, r);
        }
        m_path = cam::GatherPathOrder(m_list);
    }
    // The list goes while its context is still installed; then the global pointer is cleared, so
    // that it does not outlive m_context.
    ~BenchDrawing() {
        model::DestroyElementList(m_list);
        model::InstallElementListContext(nullptr);
    }
    // The installed context points at this object's own members, so a copy would leave those
    // pointers on the first object.
    BenchDrawing(const BenchDrawing&) = delete;
    BenchDrawing& operator=(const BenchDrawing&) = delete;

    const model::ElementList& List() const { return m_list; }
    const cam::PathOrder& Path() const { return m_path; }

private:
    // Groups of four on a grid over the paper: a cut, a half circle, a connecting move, a cut.
    static model::ElementRecord Element(int i) {
        // Element 800 is in group 200, which starts the second row at x = 0, y = 2. The grid has
        // 200 by 140 places, so positions repeat after 28,000 groups or 112,000 elements, and the
        // million elements lie almost nine times over each other.
        const int group = i / 4;
        const double x = (group % 200) * 2.0;
        const double y = (group / 200 % 140) * 2.0;
        switch (i % 4) {
        case 0:
            return Line(x, y, x + 1.5, y, 1);
        case 1:
            // Joins its neighbours: it begins at (x + 1.5, y), where the first cut ends, and ends
            // at (x + 1.5, y + 1), where the connecting move begins. That move ends at (x, y + 1),
            // the start of the last cut.
            return HalfCircle(x + 1.5, y + 0.5, 0.5, 2);
        case 2:
            return Line(x + 1.5, y + 1, x, y + 1, 7);
        default:
            return Line(x, y + 1, x, y + 1.8, 3);
        }
    }

    model::DefaultElementListContext m_context;
    model::ElementList m_list;
    cam::PathOrder m_path;
};

// Built at the first call, which each benchmark makes before its timed loop, and shared read-only
// by all of them until the process ends.
const BenchDrawing& Drawing() {
    static const BenchDrawing drawing;
    return drawing;
}

// Keeps the stream in one buffer that every run reuses, so runs do not pay for its growth.
class MemoryDestination final : public cam::CamOutputDestination, cam::CamCommandStream {
public:
    // Empties the text at the start of a run, so Bytes() gives the length of the latest stream and
    // not a sum over runs.
    bool Create() override {
        m_text.clear();
        return true;
    }
    // The stream base is inherited privately, so callers outside the class reach it through this
    // method.
    cam::CamCommandStream& Stream() override { return *this; }
    bool Append(std::string_view text) override {
        m_text.append(text);
        return true;
    }
    bool Finish() override { return true; }
    void Abandon() override {}
    size_t Bytes() const { return m_text.size(); }

private:
    std::string m_text;
};

class SilentMessages final : public cam::CamMessageSink {
public:
    void ShowErrorCode(int) override {}
    void ShowMessage(const cam::CamMessage&) override {}
};

// streamBytes is the size of one run's stream, so it is multiplied by the iterations here. The
// element counter gets the count of one run as well, but its flag makes the library do the
// multiplying and divide by the time.
void Report(benchmark::State& state, size_t streamBytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(streamBytes));
    state.counters["elements_per_second"] =
        benchmark::Counter(PathElements, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["stream_MB"] = static_cast<double>(streamBytes) / 1e6;
}

void BM_GenerateIntoMemory(benchmark::State& state, const std::string& machine) {
    const BenchDrawing& drawing = Drawing();
    const cam::CamJobParams job = bench_support::CamBenchJob(MachineFile, machine);
    cam::SilentCamProgress progress;
    SilentMessages messages;
    size_t bytes = 0;
    // Declared outside the loop so that its buffer lasts from one run to the next.
    MemoryDestination destination;
    for (auto _ : state) {
        cam::CamRunContext context{progress, messages, &destination};
        const cam::CamRunResult result =
            cam::GenerateCamOutput(drawing.List(), drawing.Path(), job, context);
        benchmark::DoNotOptimize(result.status);
        bytes = destination.Bytes();
    }
    Report(state, bytes);
}
BENCHMARK_CAPTURE(BM_GenerateIntoMemory, gcode, std::string("GCODE"))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_GenerateIntoMemory, plotter, std::string("TLQ220"))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

// The run as the program makes it: into the work file, with carriage returns.
void BM_GenerateIntoWorkFile(benchmark::State& state, const std::string& machine) {
    const BenchDrawing& drawing = Drawing();
    const cam::CamJobParams job = bench_support::CamBenchJob(MachineFile, machine);
    cam::SilentCamProgress progress;
    SilentMessages messages;
    // mkdtemp writes the unique name over the six X characters in place, so it needs this writable
    // string, and folder holds the real path afterwards.
    std::string folder = (fs::temp_directory_path() / "cam_bench_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path work = cam::WorkFilePath(folder);
    size_t bytes = 0;
    for (auto _ : state) {
        // A new destination for each run, inside the timed loop, so the cost of setting up and
        // finishing the file counts too.
        cam::WorkFileDestination destination(work, std::nullopt);
        cam::CamRunContext context{progress, messages, &destination};
        const cam::CamRunResult result =
            cam::GenerateCamOutput(drawing.List(), drawing.Path(), job, context);
        benchmark::DoNotOptimize(result.status);
        // Taken from the file itself, so the carriage returns are counted. This overload throws if
        // the file is not there.
        bytes = static_cast<size_t>(fs::file_size(work));
    }
    Report(state, bytes);
    fs::remove_all(folder);
}
BENCHMARK_CAPTURE(BM_GenerateIntoWorkFile, gcode, std::string("GCODE"))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_GenerateIntoWorkFile, engraver, std::string("ENGRAVER"))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

} // namespace
