// Delete duplicates and delete all on a million lines of which one in ten repeats the line before
// it, beside one walk that reads every record of the same list in the same run.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/commands/bulk_delete_commands.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "engine/model/layer_display_table.h"

namespace {

constexpr int Records = 1'000'000;
constexpr int DuplicateEvery = 10;

model::ElementRecord SampleLine(int i) {
    model::ElementRecord r;
    r.type = model::ElementType::Line;
    r.layer = 2;
    const double x = (i % 400) + 0.25 + i * 1e-3;
    r.line.x1 = x;
    r.line.y1 = 10.5;
    r.line.x2 = x + 5;
    r.line.y2 = 200.75;
    return r;
}

// A fresh drawing of the lines in a list of its own, every layer and pen editable and shown.
class BenchDrawing {
public:
    // The context must be in place before the list is created, and the drawing state must point at
    // the list, since the layer and pen flags are kept there and not in the list.
    BenchDrawing() {
        model::ResetDrawingState();
        model::InstallElementListContext(&m_context);
        model::CreateElementList(m_list);
        m_context.SetCurrentElementList(&m_list);
        model::GlobalDrawingState().currentElementList = &m_list;
        model::LayerDisplayTable& table = model::GlobalDrawingState().document.layerDisplay;
        table.layerFlags.fill(model::AllDisplayFlags);
        table.penFlags.fill(model::AllDisplayFlags);
        for (int i = 0; i < Records; ++i) {
            // Record 10 is built from index 9 and so equals record 9. Record 0 has no line before
            // it and stays itself, which makes 99,999 duplicates in the million.
            model::ElementRecord r = SampleLine(i % DuplicateEvery == 0 && i > 0 ? i - 1 : i);
            model::AppendElement(m_list, r);
        }
        // Closes the appends as a step of their own, so the measured deletion does not share a
        // step with them.
        model::CommitStep(m_list);
    }
    // Undoes the constructor: the list is destroyed while its context is still installed, and the
    // global state is reset last.
    ~BenchDrawing() {
        model::DestroyElementList(m_list);
        model::InstallElementListContext(nullptr);
        model::ResetDrawingState();
    }
    BenchDrawing(const BenchDrawing&) = delete;
    BenchDrawing& operator=(const BenchDrawing&) = delete;

    model::ElementList& List() { return m_list; }

private:
    model::DefaultElementListContext m_context;
    model::ElementList m_list;
};

// The yardstick for the deletions. Reading changes nothing, so one drawing serves all iterations.
void BM_ReadEveryRecord(benchmark::State& state) {
    BenchDrawing drawing;
    model::ElementRecord r;
    for (auto _ : state) {
        int64_t lines = 0;
        for (int32_t e = 0; e < drawing.List().recordCount; ++e) {
            model::ReadElement(drawing.List(), e, r);
            lines += r.type == model::ElementType::Line ? 1 : 0;
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ReadEveryRecord)->Unit(benchmark::kMillisecond);

// Work removes records, so each iteration needs a fresh drawing, built and destroyed with the
// clock stopped. The old one must be gone before the next is built, because both use the same
// global context and state, and a late destructor would clear those of the new drawing.
template <void (*Work)(model::ElementList&)> void BM_BulkDelete(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<BenchDrawing>();
        state.ResumeTiming();
        Work(drawing->List());
        benchmark::DoNotOptimize(drawing->List().recordCount);
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulkDelete<commands::DeleteDuplicateElements>)
    ->Name("BM_DeleteDuplicates")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkDelete<commands::DeleteAllEditable>)
    ->Name("BM_DeleteAll")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
