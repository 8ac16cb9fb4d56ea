// The end-point snap of a mouse move over a drawing of a million short lines shown whole, beside
// one search walk of the same list through the same pick window: the snap should cost little
// more than the walk it is made of. The cursor stands in the paper's corner, where no end point
// lies, so that both go through the whole list.

#include <benchmark/benchmark.h>

#include "bench/support/million_element_drawing.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/element_point_search.h"
#include "engine/display/element_renderer.h"
#include "engine/display/object_snap.h"
#include "engine/display/search_window.h"
#include "engine/model/selection_marks.h"

namespace {

constexpr int16_t PixelWidth = 1527;
constexpr int16_t PixelHeight = 1080;
constexpr double CornerX = 0.5;
constexpr double CornerY = 296.5;

// The whole A3 paper in a view of 1527 x 1080 pixels.
void ShowWholePaper() {
    model::DrawingState& state = model::GlobalDrawingState();
    state.document.paperLimits = {0,
                                  0,
                                  bench_support::PaperWidth,
                                  bench_support::PaperHeight,
                                  bench_support::PaperWidth,
                                  bench_support::PaperHeight};
    model::SetLogicalExtents(state.document, bench_support::PaperWidth, bench_support::PaperHeight);
    state.view.worldWindow = state.document.paperLimits;
    state.view.drawingWindow = {0, 0, PixelWidth, PixelHeight, PixelWidth, PixelHeight};
}

void BM_TrackEndpointSnapPerMouseMove(benchmark::State& state) {
    bench_support::MillionElementDrawing drawing(true);
    ShowWholePaper();
    display::SnapTracking tracking;
    for (auto _ : state) {
        double x = CornerX;
        double y = CornerY;
        benchmark::DoNotOptimize(display::TrackEndpointSnap(tracking, 0, x, y));
    }
    state.SetItemsProcessed(state.iterations() * bench_support::MillionElements);
}
BENCHMARK(BM_TrackEndpointSnapPerMouseMove)->Unit(benchmark::kMillisecond);

void BM_SearchWalkThroughThePickWindow(benchmark::State& state) {
    bench_support::MillionElementDrawing drawing(true);
    ShowWholePaper();
    model::DrawingState& global = model::GlobalDrawingState();
    const display::PickWindow pick = display::PickWindowAround(
        global, CornerX, CornerY, display::ProgramObjectSnapSettings().pickDistance);
    model::WindowLimits world;
    model::IntWindow box;
    model::ClampRectToPaper(pick.x0, pick.y0, pick.x1, pick.y1, world, box);
    const int32_t last = drawing.List().recordCount - 1;
    for (auto _ : state) {
        const display::SearchWindowScope scope(world, box, 2);
        int32_t found = display::FindElementInWindow(0, last, display::SearchTouching);
        while (found >= 0) {
            found = display::FindElementInWindow(found + 1, last, display::SearchTouching);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * bench_support::MillionElements);
}
BENCHMARK(BM_SearchWalkThroughThePickWindow)->Unit(benchmark::kMillisecond);

} // namespace
