// The automatic pick of a closed chain of 1,000 lines in a drawing of 100,000 elements shown
// whole: every element taken starts a window search over the drawing again. Aim: under a second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "bench/support/bench_drawing.h"
#include "engine/commands/chain_pick.h"
#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/view_transform.h"
#include "engine/input/command_dialogs.h"
#include "engine/model/editing_steps.h"

namespace {

// Times ChainPick on a closed polygon appended behind scattered lines in the global drawing's
// current element list. The list, its committed step and the display state are set up once, before
// timing starts. Each pass then picks the chain from its first record and, with the clock stopped,
// reverts the step the pick made, so that the next pass starts from the same list. The dialogs
// answer in code, so no pass waits for a user.
constexpr int DrawingElements = 100'000;
constexpr int ChainElements = 1'000;
constexpr double PaperWidth = 420;
constexpr double PaperHeight = 297;
// The view keeps the paper's shape: 1080 * 420 / 297 is about 1527.3, hence 1527 pixels.
constexpr int16_t PixelWidth = 1527;
constexpr int16_t PixelHeight = 1080;
constexpr uint16_t DrawingLayer = 2;

// Every question answered yes.
class YesDialogs final : public input::CommandDialogs {
public:
    // The angle passed by reference is left untouched, so the caller goes on with the value it
    // brought.
    int AskAngle(int, int, double&) override { return 1; }
    int AskElementAngle(int, const std::array<int, 2>&, std::span<double, 2>) override { return 1; }
    int AskElementAngleBothSides(int, const std::array<int, 2>&, std::span<double, 2>) override {
        return 1;
    }
    int Confirm(input::ConfirmKind) override { return 1; }
    int ShowInfoDialog(int, const std::vector<std::pair<std::string, std::string>>&) override {
        return 1;
    }
    void ShowInfoDialog2(int, const std::array<int, 2>&,
                         const std::array<std::string, 2>&) override {}
    // Unlike the other questions this one returns false, and the values stay as they were passed.
    bool AskArcCenterRadius(input::ArcCenterRadiusValues&) override { return false; }
};

// Short lines spread over the paper, away from the chain's circle.
model::ElementRecord ScatteredLine(int i) {
    // The generator is static, so its sequence runs on from call to call and successive elements
    // differ. If the benchmark function is entered again in the same process, it gets other lines
    // from the same distribution.
    static std::mt19937 random(7);
    // The upper bounds leave room for the fixed offset below: the largest end point is about
    // (416.5, 292.5), still on the 420 x 297 paper.
    std::uniform_real_distribution<double> x(5, 415);
    std::uniform_real_distribution<double> y(5, 292);
    model::ElementRecord record;
    record.type = model::ElementType::Line;
    record.pen = static_cast<uint8_t>(1 + i % 8);
    record.layer = DrawingLayer;
    record.line.x1 = x(random);
    record.line.y1 = y(random);
    record.line.x2 = record.line.x1 + 1.5;
    record.line.y2 = record.line.y1 + 0.5;
    return record;
}

// The chain: a regular polygon of ChainElements sides around the paper's centre.
void AddClosedChain(model::ElementList& list) {
    // Around the centre (210, 148.5) the polygon spans 28.5 to 268.5 in y, so it fits the paper.
    // Each side is about 0.75 long.
    constexpr double radius = 120;
    const auto corner = [](int i) {
        const double a = 2 * 3.14159265358979323846 * i / ChainElements;
        return std::pair{PaperWidth / 2 + radius * std::cos(a),
                         PaperHeight / 2 + radius * std::sin(a)};
    };
    for (int i = 0; i < ChainElements; ++i) {
        const auto [x1, y1] = corner(i);
        // Neighbouring sides compute their shared corner from the same index, so those coordinates
        // are identical. The last side ends at corner(1000), an angle of 2 pi instead of 0, so the
        // closing point agrees with the first only to rounding.
        const auto [x2, y2] = corner(i + 1);
        model::ElementRecord record;
        record.type = model::ElementType::Line;
        record.pen = 1;
        record.layer = DrawingLayer;
        record.line = {x1, y1, x2, y2};
        model::AppendElement(list, record);
    }
}

void ShowWholePaper() {
    model::DrawingState& state = model::GlobalDrawingState();
    state.document.paperLimits = {0, 0, PaperWidth, PaperHeight, PaperWidth, PaperHeight};
    model::SetLogicalExtents(state.document, PaperWidth, PaperHeight);
    state.view.worldWindow = state.document.paperLimits;
    state.view.drawingWindow = {0, 0, PixelWidth, PixelHeight, PixelWidth, PixelHeight};
    // The view is derived from the state, so both windows must be set before this call, and the
    // mapping is recomputed before the display layer receives the view.
    display::ViewTransform view = display::ViewTransformOf(state);
    display::RecomputeMapping(view);
    display::PrepareDisplayLayer(state, view);
}

void BM_AutomaticChainPickOfAThousandLines(benchmark::State& state) {
    const bench_support::BenchDrawing drawing(DrawingElements - ChainElements, ScatteredLine);
    model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    // Records are appended at the end, so the count before the chain is added is the index of its
    // first side.
    const int32_t firstOfChain = list.recordCount;
    AddClosedChain(list);
    // Closes the setup as a step of its own; otherwise the first revert in the loop would take
    // back the chain as well.
    model::CommitStep(list);
    ShowWholePaper();
    YesDialogs dialogs;
    const commands::ChainPickWindows windows{dialogs, [](int) {}};
    int32_t copies = 0;
    for (auto _ : state) {
        const int32_t before = list.recordCount;
        benchmark::DoNotOptimize(commands::ChainPick(windows, list, {firstOfChain, 0.001, false}));
        state.PauseTiming();
        // The count must be read before the revert, which takes the added records back.
        copies = list.recordCount - before;
        model::RevertCurrentStep(list);
        model::CommitStep(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ChainElements);
    state.counters["copies"] = copies; // the whole chain: ChainElements
}
BENCHMARK(BM_AutomaticChainPickOfAThousandLines)->Unit(benchmark::kMillisecond);

} // namespace
