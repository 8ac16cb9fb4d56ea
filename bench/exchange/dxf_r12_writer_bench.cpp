// Writing a drawing of a million mixed elements (lines, runs of joined lines, circles, arcs,
// elliptic arcs, texts and auxiliary lines on a few layers and line types) as a DXF R12 file, in
// megabytes of file per second. The time includes flushing the file to the disk.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "engine/model/new_drawing.h"
#include "exchange/dxf12/dxf_r12_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int Elements = 1'000'000;

model::ElementRecord MixedElement(int i) {
    model::ElementRecord r;
    double x = (i % 400) + 0.25;
    double y = (i % 277) + 0.5;
    r.pen = static_cast<uint8_t>(1 + i % 7);
    r.layer = static_cast<uint16_t>(i % 4);
    switch (i % 20) {
    case 0:
    case 1:
    case 2: {
        // A run of three joined lines, begun by the step boundary the filler puts before it.
        int first = i - i % 20;
        double runX = (first % 400) + 0.25 + i % 20;
        double runY = (first % 277) + 0.5;
        r.type = model::ElementType::Line;
        r.pen = 1;
        r.line = {runX, runY, runX + 1, runY, 0, 0, 0, 0, 0};
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        r.type = model::ElementType::Line;
        r.lineType = static_cast<uint8_t>(i % 3);
        r.line = {x, y, x + 5.125, y + 3.75, r.lineType == 0 ? 0 : 5.0, 0, 0, 0, 0};
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        r.type = model::ElementType::Arc;
        r.arc = {x, y, 5, 5, 30, i % 40 == 8 ? 360.0 : 120.0, 0, 0, 0, 0, 0, 0, 0};
        break;
    case 12:
        r.type = model::ElementType::Arc;
        r.arc = {x, y, 6, 3, 15, 30, 20, 0, 0, 0, 0, 0, 0};
        break;
    case 13:
    case 14:
    case 15:
    case 16:
        r.type = model::ElementType::Text;
        r.text = {x, y, 3, 3, 0.3, 0, 0, 0, 0, "Label " + std::to_string(i % 1000)};
        break;
    default:
        r.type = model::ElementType::Auxiliary;
        r.pen = 13;
        r.line = {x, y, x + 10, y, 0, 0, 0, 0, 0};
        break;
    }
    return r;
}

// A new A3 drawing of the mixed elements as the global state.
class BenchDrawing {
public:
    BenchDrawing() {
        model::ResetDrawingState();
        model::InstallDrawingStateContext();
        model::InitNewDrawing();
        model::SetUpDrawingSheet(nullptr, model::OriginAtPaperCorner);
        model::ElementList& list = *model::GlobalDrawingState().currentElementList;
        model::CreateElementList(list);
        for (int i = 0; i < Elements; ++i) {
            if (i % 20 == 0) {
                model::AppendStepMarker(model::StepMarkerKind::Boundary, 0);
            }
            model::ElementRecord r = MixedElement(i);
            model::AppendElement(list, r);
        }
    }
    ~BenchDrawing() {
        model::DestroyElementList(*model::GlobalDrawingState().currentElementList);
        model::InstallElementListContext(nullptr);
        model::ResetDrawingState();
    }
    BenchDrawing(const BenchDrawing&) = delete;
    BenchDrawing& operator=(const BenchDrawing&) = delete;
};

void BM_WriteDxfR12File(benchmark::State& state) {
    BenchDrawing drawing;
    fs::path path = fs::temp_directory_path() /
                    ("corvex_dxf_r12_writer_bench_" + std::to_string(getpid()) + ".dxf");
    exchange::DxfWriteSettings settings;
    for (auto _ : state) {
        int16_t result = exchange::WriteDxfR12(path.string(), model::LayerThirdFlag, false,
                                               exchange::DxfTextOption::AsDrawn, settings);
        if (result != exchange::DxfWriteDone) {
            state.SkipWithError("the DXF file was not written");
            break;
        }
    }
    std::error_code ignored;
    auto bytes = static_cast<int64_t>(fs::file_size(path, ignored));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["records"] = model::GlobalDrawingState().currentElementList->recordCount;
    fs::remove(path, ignored);
}
BENCHMARK(BM_WriteDxfR12File)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
