// The move preview of the rubber band over a selection of 10,000 lines and arcs, shown whole in a
// 1920 x 1080 backing image: one cursor move (the preview erased at the old cursor and drawn at
// the new one) beside one walk over the same records, which the preview should stay near.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/display/display_layer.h"
#include "engine/display/element_renderer.h"
#include "engine/display/rubber_band.h"
#include "engine/display/view_transform.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "platform/raster_device.h"

namespace {

// Fills a list with 10,000 lines and arcs followed by a deleted copy of each, then times rubber
// band steps over them and, for comparison, one plain walk over the first half. DrawRubberBand is
// given only a cursor and a mode; the list, the pairs and the device come from global state, which
// Scene connects to its own members. A Scene must therefore exist before anything is drawn and
// outlive the drawing.
constexpr int Selected = 10'000;
constexpr int DeviceWidth = 1920;
constexpr int DeviceHeight = 1080;
constexpr int PixelWidth = 1527; // the A3 paper's shape at the device's full height
constexpr int16_t MoveMode = 20;

model::ElementRecord RandomRecord(std::mt19937& random, int i) {
    // Start points keep 5 units from the edges of the 420 x 297 paper and lines are shorter than
    // 5, so their ends stay on it too.
    std::uniform_real_distribution<double> x(5, 415);
    std::uniform_real_distribution<double> y(5, 292);
    std::uniform_real_distribution<double> size(1, 5);
    std::uniform_real_distribution<double> angle(0, 360);
    model::ElementRecord record;
    record.layer = 2;
    if (i % 2 == 0) {
        const double a = angle(random) * 3.14159265358979 / 180;
        const double l = size(random);
        record.type = model::ElementType::Line;
        record.line.x1 = x(random);
        record.line.y1 = y(random);
        record.line.x2 = record.line.x1 + l * std::cos(a);
        record.line.y2 = record.line.y1 + l * std::sin(a);
    } else {
        record.type = model::ElementType::Arc;
        record.arc.cx = x(random);
        record.arc.cy = y(random);
        record.arc.ra = record.arc.rb = size(random) / 2;
        record.arc.start = angle(random);
        // Maps 0 to 360 onto sweeps from 30 to 360 degrees: a drawn angle of 180 gives 195.
        record.arc.sweep = 30 + angle(random) * 330 / 360;
    }
    return record;
}

// The selection first, then a deleted working copy of each, paired in the placement list.
void FillSelection(model::ElementList& list, model::FeedbackPlacement& placement) {
    // A local generator with a fixed seed gives every Scene the same records, so both benchmarks
    // work on equal selections.
    std::mt19937 random(7);
    std::vector<model::ElementRecord> records;
    for (int i = 0; i < Selected; ++i) {
        records.push_back(RandomRecord(random, i));
        model::AppendElement(list, records.back());
    }
    for (int i = 0; i < Selected; ++i) {
        model::ElementRecord copy = records[static_cast<size_t>(i)];
        model::AppendElement(list, copy);
        copy.state = model::StateDeleted;
        // The index Selected + i holds only because the list was empty at the start and all
        // originals went in first: original 3 has its copy at 10,003.
        model::ReplaceElement(list, Selected + i, copy);
        placement.entries.push_back(i);
        placement.entries.push_back(Selected + i);
    }
    // The count has 16 bits. Two entries per record make 20,000 here; from 32,768 selected records
    // on, the mask would cut the count off.
    placement.count = static_cast<uint16_t>(placement.entries.size() & 0xFFFF);
}

// Owns the list context, view and device that the global state and display layer point to for its
// lifetime. Copying is disabled because a second destructor would tear down the same globals.
class Scene {
public:
    Scene() : m_device(DeviceWidth, DeviceHeight) {
        // The reset comes first because it would wipe the list pointer and placement set below.
        model::ResetDrawingState();
        model::InstallElementListContext(&m_context);
        model::DrawingState& state = model::GlobalDrawingState();
        m_list = &m_context.MainElementList();
        model::CreateElementList(*m_list);
        state.currentElementList = m_list;
        FillSelection(*m_list, state.feedbackPlacement);
        // The same point at which BM_MovePreviewCursorStep starts its cursor.
        state.feedbackPlacement.baseX = 200;
        state.feedbackPlacement.baseY = 150;
        model::LayerDisplayTable& table = state.document.layerDisplay;
        table.layerFlags.fill(model::AllDisplayFlags);
        table.penFlags.fill(model::AllDisplayFlags);
        display::SetPaper(m_view, 0, 0, 420, 297);
        display::SetLogicalExtents(m_view);
        m_view.pixelRight = PixelWidth;
        m_view.pixelTop = DeviceHeight;
        m_view.pixelWidth = PixelWidth;
        m_view.pixelHeight = DeviceHeight;
        // The mapping depends on the paper, the extents and the pixel sizes, so it is computed
        // after all of them.
        display::RecomputeMapping(m_view);
        display::DisplayLayer& layer = display::Layer();
        layer.view = &m_view;
        layer.currentDrawDC = &m_device;
        layer.screenColors.fill(platform::Rgb(0, 0, 255));
        layer.screenColors[0] = platform::White;
        layer.feedbackColors.fill(platform::Rgb(255, 0, 255));
    }
    ~Scene() {
        // The layer lets go of the view and device before the members die, and the list is
        // destroyed while the context that supplied it is still installed.
        display::Layer() = display::DisplayLayer{};
        model::DestroyElementList(*m_list);
        model::InstallElementListContext(nullptr);
        model::ResetDrawingState();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    model::ElementList& List() { return *m_list; }

private:
    model::DefaultElementListContext m_context;
    model::ElementList* m_list = nullptr;
    display::ViewTransform m_view;
    platform::RasterDevice m_device;
};

void BM_MovePreviewCursorStep(benchmark::State& state) {
    Scene scene;
    double x = 200;
    // Puts a first preview on the image outside the timing, so that each pass can begin by erasing
    // one.
    display::DrawRubberBand(x, 150, MoveMode);
    for (auto _ : state) {
        // Repeating the call with the cursor and mode of the last draw erases that preview, so x
        // may change only after it.
        display::DrawRubberBand(x, 150, MoveMode);
        x = x == 200 ? 201 : 200;
        display::DrawRubberBand(x, 150, MoveMode);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Selected);
}
BENCHMARK(BM_MovePreviewCursorStep)->Unit(benchmark::kMillisecond);

void BM_SelectionDrawnOnce(benchmark::State& state) {
    Scene scene;
    model::DrawRequest request = model::StartDefaultDrawRequest();
    request.penMode = display::PenModeMoved;
    for (auto _ : state) {
        // The range is inclusive and stops at 9,999, just before the deleted copies.
        display::DrawElementRange(scene.List(), 0, Selected - 1, request);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Selected);
}
BENCHMARK(BM_SelectionDrawnOnce)->Unit(benchmark::kMillisecond);

} // namespace
