#pragma once
// The drawing a writer benchmark writes: a new A3 drawing as the global state, its element list
// filled with the records a function makes, one per element number; and the loop that writes it
// into one temporary file and reports the bytes of the file.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "engine/model/new_drawing.h"

namespace bench_support {

class BenchDrawing {
public:
    // With stepEvery above 0, a step boundary comes before every stepEvery-th element. Without
    // elements the drawing is empty, for a reader to fill.
    explicit BenchDrawing(int elements = 0,
                          const std::function<model::ElementRecord(int)>& make = {},
                          int stepEvery = 0) {
        model::ResetDrawingState();
        model::InstallDrawingStateContext();
        model::InitNewDrawing();
        model::SetUpDrawingSheet(nullptr, model::OriginAtPaperCorner);
        model::ElementList& list = *model::GlobalDrawingState().currentElementList;
        model::CreateElementList(list);
        for (int i = 0; i < elements; ++i) {
            if (stepEvery > 0 && i % stepEvery == 0) {
                model::AppendStepMarker(model::StepMarkerKind::Boundary, 0);
            }
            model::ElementRecord r = make(i);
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

    int32_t Records() const { return model::GlobalDrawingState().currentElementList->recordCount; }
};

// Writes with write (true when written) into a temporary file of the name, with the process id,
// over and over; the bytes processed and "file_MB" are those of the file.
inline void RunFileWriter(benchmark::State& state, const std::string& name,
                          const std::function<bool(const std::string& path)>& write) {
    namespace fs = std::filesystem;
    const fs::path path = fs::temp_directory_path() / (std::to_string(getpid()) + "_" + name);
    for (auto _ : state) {
        if (!write(path.string())) {
            state.SkipWithError("the file was not written");
            break;
        }
    }
    std::error_code ignored;
    auto bytes = static_cast<int64_t>(fs::file_size(path, ignored));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    fs::remove(path, ignored);
}

} // namespace bench_support
