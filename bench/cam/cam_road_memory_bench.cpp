// Peak memory of the CAM output road beside that of the read it starts from: a DXF R12 file of
// 1.6 million elements (cutting lines, arcs and connecting moves) is read into a fresh drawing,
// then its tool path is gathered and the command stream written into the work file, as the
// program's CAM output does. The peaks are taken from the kernel's high-water mark of the
// process, set back to the current size before each part (Linux 4.0 and later); they count from
// what the process held before the read. The aim: the road at most 1.5 times the read.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/bench_drawing.h"
#include "bench/support/cam_bench_job.h"
#include "cam/cam_output_params.h"
#include "cam/cam_output_ui.h"
#include "cam/command_generator.h"
#include "cam/machine_file.h"
#include "cam/output_files.h"
#include "cam/path/path_write_back.h"
#include "engine/model/layer_display_table.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_r12_writer.h"
#include "exchange/dxf12/dxf_read_options.h"

namespace {

namespace fs = std::filesystem;

constexpr int Elements = 1'600'000;
const fs::path MachineFile = CORVEX_MACHINE_FILE;

// Groups of four on a grid over the paper: a cut, a half circle, a connecting move, a cut.
model::ElementRecord RoadElement(int i) {
    model::ElementRecord r;
    const int group = i / 4;
    const double x = (group % 200) * 2.0;
    const double y = (group / 200 % 140) * 2.0;
    switch (i % 4) {
    case 0:
        r.type = model::ElementType::Line;
        r.pen = 1;
        r.line = {x, y, x + 1.5, y, 0, 0, HUGE_VAL, 0, 0};
        break;
    case 1:
        r.type = model::ElementType::Arc;
        r.pen = 2;
        r.arc.cx = x + 1.5;
        r.arc.cy = y + 0.5;
        r.arc.ra = r.arc.rb = 0.5;
        r.arc.start = 270;
        r.arc.sweep = 180;
        r.arc.depth = HUGE_VAL;
        break;
    case 2:
        r.type = model::ElementType::Line;
        r.pen = 7;
        r.line = {x + 1.5, y + 1, x, y + 1, 0, 0, HUGE_VAL, 0, 0};
        break;
    default:
        r.type = model::ElementType::Line;
        r.pen = 3;
        r.line = {x, y + 1, x, y + 1.8, 0, 0, HUGE_VAL, 0, 0};
        break;
    }
    return r;
}

// The kernel's high-water mark of this process in bytes ("VmHWM").
double PeakBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

double CurrentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    double resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Sets the high-water mark back to the current size; false where the kernel cannot.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

class SilentMessages final : public cam::CamMessageSink {
public:
    void ShowErrorCode(int) override {}
    void ShowMessage(const cam::CamMessage&) override {}
};

void BM_CamRoadPeakBesideTheRead(benchmark::State& state) {
    const fs::path folder =
        fs::temp_directory_path() / ("cam_road_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path dxf = folder / "road.dxf";
    {
        bench_support::BenchDrawing drawing(Elements, RoadElement);
        exchange::WriteDxfR12(dxf.string(), model::LayerThirdFlag, false,
                              exchange::DxfTextOption::AsDrawn, {});
    }
    malloc_trim(0);
    double readPeak = 0;
    double roadPeak = 0;
    int32_t records = 0;
    for (auto _ : state) {
        if (!ResetPeak()) {
            state.SkipWithError("the kernel's high-water mark cannot be set back");
            break;
        }
        const double before = CurrentBytes();
        auto drawing = std::make_unique<bench_support::BenchDrawing>();
        exchange::DxfReadOptions options;
        exchange::DxfImportSheet sheet;
        if (exchange::ReadDxfR12(nullptr, dxf.string(), options, sheet) != exchange::DxfReadDone) {
            state.SkipWithError("the DXF file was not read");
            break;
        }
        records = drawing->Records();
        readPeak = PeakBytes() - before;
        ResetPeak();
        {
            const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
            const cam::PathOrder path = cam::GatherPathOrder(list);
            cam::WorkFileDestination destination(cam::WorkFilePath(folder), std::nullopt);
            cam::SilentCamProgress progress;
            SilentMessages messages;
            cam::CamRunContext context{progress, messages, &destination};
            benchmark::DoNotOptimize(cam::GenerateCamOutput(
                list, path, bench_support::CamBenchJob(MachineFile, "GCODE"), context));
        }
        roadPeak = PeakBytes() - before;
        drawing.reset();
        malloc_trim(0);
    }
    constexpr double MiB = 1024.0 * 1024.0;
    state.counters["records"] = records;
    state.counters["read_peak_MiB"] = readPeak / MiB;
    state.counters["road_peak_MiB"] = roadPeak / MiB;
    state.counters["road_over_read"] = readPeak > 0 ? roadPeak / readPeak : 0;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_CamRoadPeakBesideTheRead)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
