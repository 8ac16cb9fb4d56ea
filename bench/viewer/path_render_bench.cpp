// The viewer's 3-D loop over an NC program of a million vertices in an oblique projection, and
// the engine's element walk over a million lines, each shown whole in a 1920 x 1080 backing
// image: milliseconds per frame and nanoseconds per segment, so the two can be compared.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/display/display_layer.h"
#include "engine/display/element_renderer.h"
#include "engine/display/view_transform.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "platform/raster_device.h"
#include "viewer/path_elements.h"
#include "viewer/path_renderer.h"
#include "viewer/viewer_draw_state.h"

namespace {

// Two benchmarks time the repaint of a million segments: ViewerDrawElements over a tool path seen
// obliquely, and DrawElementRange over plain lines. DrawingScope holds what both share, namely the
// element list, the view and the backing image, and hooks them into global state. Each benchmark
// fills the list, calls Show to fit the view, then passes its draw call to Repaint, which clears
// the image and draws once per iteration. Filling and fitting come before the timed loop.
constexpr int Segments = 1'000'000;
constexpr int DeviceWidth = 1920;
constexpr int DeviceHeight = 1080;
constexpr int PenRun = 200; // vertices of one tool before the next

class DrawingScope {
public:
    DrawingScope() {
        model::ResetDrawingState();
        model::InstallElementListContext(&m_context);
        model::CreateElementList(List());
        model::LayerDisplayTable& table = model::GlobalDrawingState().document.layerDisplay;
        // With all flags set for layers and pens, no element is left out for being on a hidden
        // one.
        table.layerFlags.fill(model::AllDisplayFlags);
        table.penFlags.fill(model::AllDisplayFlags);
        display::DisplayLayer& layer = display::Layer();
        for (int i = 0; i < display::ColorIndexCount; ++i) {
            // Red rises and blue falls by 17 per index: index 1 is (17, 0, 238). Index 0 is then
            // replaced by white, the colour Repaint clears to.
            layer.screenColors[static_cast<size_t>(i)] =
                platform::Rgb(static_cast<uint8_t>(i * 17), 0, static_cast<uint8_t>(255 - i * 17));
        }
        layer.screenColors[0] = platform::White;
        // The layer keeps plain pointers to these two members, so the scope must stay where it was
        // built for as long as anything draws.
        layer.view = &m_view;
        layer.currentDrawDC = &m_device;
    }
    // The display layer is cleared first, while the view and device it points to still exist. The
    // list is destroyed before its context is withdrawn, and the context object itself goes last,
    // as a member.
    ~DrawingScope() {
        display::Layer() = display::DisplayLayer{};
        model::DestroyElementList(List());
        model::InstallElementListContext(nullptr);
        model::ResetDrawingState();
    }

    model::ElementList& List() { return m_context.MainElementList(); }

    // The paper and world window (x0, y0) + size, shown in the device's full height.
    void Show(double x0, double y0, double width, double height) {
        display::SetPaper(m_view, x0, y0, width, height);
        display::SetLogicalExtents(m_view);
        // The width follows the window's shape at full device height: 420 x 297 gives 1080 * 420 /
        // 297 = 1527.27, cut to 1527, and a square gives 1080. A window wider than 16:9 would come
        // out wider than the 1920 pixels of the image.
        const auto pixelWidth = static_cast<int16_t>(DeviceHeight * width / height);
        m_view.pixelRight = pixelWidth;
        m_view.pixelWidth = pixelWidth;
        m_view.pixelTop = DeviceHeight;
        m_view.pixelHeight = DeviceHeight;
        // The mapping is derived from the paper and pixel fields, so it is recomputed after all of
        // them are set.
        display::RecomputeMapping(m_view);
    }

    template <class Draw> void Repaint(benchmark::State& state, Draw&& draw) {
        const model::DrawRequest request = model::StartDefaultDrawRequest();
        for (auto _ : state) {
            // Clearing the image counts as part of each frame, in both benchmarks alike.
            m_device.Fill(platform::White);
            draw(request);
            // Makes the compiler treat the drawn pixels as read, so that the drawing cannot be
            // dropped as unused.
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * Segments);
        // The rate flag gives segments per second over all iterations, and the inversion turns
        // that into seconds per segment. A frame of 20 ms comes to 20e-3 / 1e6 = 20e-9, shown as
        // 20n.
        state.counters["ns_per_segment"] = benchmark::Counter(
            static_cast<double>(Segments),
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

private:
    model::DefaultElementListContext m_context;
    display::ViewTransform m_view;
    platform::RasterDevice m_device{DeviceWidth, DeviceHeight};
};

// A program of short feed moves wandering over 300 x 200 mm at heights down to -5 mm, with a
// rapid move every 50 vertices.
void FillProgram(model::ElementList& list) {
    // The fixed seed gives the same path on each run, so timings of different runs can be
    // compared.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> step(-2, 2);
    double x = 150;
    double y = 100;
    // The bound is inclusive because a path of n segments needs n + 1 vertices.
    for (int i = 0; i <= Segments; ++i) {
        // The clamps keep the walk inside the box whose corners the benchmark projects to choose
        // its window.
        x = std::clamp(x + step(random), 0.0, 300.0);
        y = std::clamp(y + step(random), 0.0, 200.0);
        // Heights cycle through seven steps from 0 down to -5 * 6 / 7 = -4.29, within the -5 to 0
        // taken for the box.
        const double z = -5.0 * (i % 7) / 7;
        const uint8_t lineType = i % 50 == 0 ? viewer::RapidMoveLineType : viewer::FeedMoveLineType;
        model::ElementRecord vertex =
            viewer::MakePathVertex(x, y, z, lineType, static_cast<uint8_t>(1 + (i / PenRun) % 8));
        model::AppendElement(list, vertex);
    }
}

void BM_ViewerDrawsMillionVertexProgramOblique(benchmark::State& state) {
    DrawingScope scope;
    FillProgram(scope.List());
    // Set before the corners are projected below, and still in force while drawing, so the window
    // is fitted to the same view that is drawn.
    viewer::ViewerState().direction = viewer::MakeViewDirection(1, -1, 1, 0, 0, 0);
    // The projected box of the wander's area, as the fit would take it.
    double minU = 1e16, maxU = -1e16, minV = 1e16, maxV = -1e16;
    // In a parallel projection the extremes of a box fall on its corners, so these eight points
    // are enough to bound the whole path.
    for (double x : {0.0, 300.0}) {
        for (double y : {0.0, 200.0}) {
            for (double z : {-5.0, 0.0}) {
                const viewer::PlanePoint p = viewer::ViewerProjectPoint(x, y, z);
                minU = std::min(minU, p.u);
                maxU = std::max(maxU, p.u);
                minV = std::min(minV, p.v);
                maxV = std::max(maxV, p.v);
            }
        }
    }
    // Half of a square window 1.1 times the larger extent, which leaves a margin of 5% of that
    // extent at each end. An extent of 400 gives half = 220 and a window of 440.
    const double half = 0.55 * std::max(maxU - minU, maxV - minV);
    scope.Show((minU + maxU) / 2 - half, (minV + maxV) / 2 - half, 2 * half, 2 * half);
    model::ElementList& list = scope.List();
    scope.Repaint(state, [&](const model::DrawRequest& request) {
        viewer::ViewerDrawElements(list, 0, list.recordCount - 1, request);
    });
    // The direction is global and outlives the scope, so the defaults are put back for whatever
    // draws next.
    viewer::ViewerState() = viewer::ViewerDrawState{};
}
BENCHMARK(BM_ViewerDrawsMillionVertexProgramOblique)->Unit(benchmark::kMillisecond);

void BM_EngineDrawsMillionLines(benchmark::State& state) {
    DrawingScope scope;
    std::mt19937 random(5);
    // The element list's display caches are made for its default A3 paper.
    std::uniform_real_distribution<double> x(0, 420);
    std::uniform_real_distribution<double> y(0, 297);
    std::uniform_real_distribution<double> step(-2, 2);
    // Each record is a whole segment here, so there are exactly Segments of them, without the
    // extra vertex the path needs.
    for (int i = 0; i < Segments; ++i) {
        model::ElementRecord line;
        line.type = model::ElementType::Line;
        line.pen = static_cast<uint8_t>(1 + (i / PenRun) % 8);
        line.layer = 2;
        line.line.x1 = x(random);
        line.line.y1 = y(random);
        line.line.x2 = line.line.x1 + step(random);
        line.line.y2 = line.line.y1 + step(random);
        model::AppendElement(scope.List(), line);
    }
    scope.Show(0, 0, 420, 297);
    model::ElementList& list = scope.List();
    scope.Repaint(state, [&](const model::DrawRequest& request) {
        // The range takes the last record's index, not a count, hence the minus one.
        display::DrawElementRange(list, 0, list.recordCount - 1, request);
    });
}
BENCHMARK(BM_EngineDrawsMillionLines)->Unit(benchmark::kMillisecond);

} // namespace
