// The element walk over a drawing of a million short lines and small arcs, shown whole (the
// paper fitted into the view) in a 1920 x 1080 backing image: the time of one full repaint.

#include <benchmark/benchmark.h>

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

namespace {

constexpr int Elements = 1'000'000;
constexpr int DeviceWidth = 1920;
constexpr int DeviceHeight = 1080;
// The A3 paper's shape at the device's full height.
constexpr int PixelWidth = 1527;
constexpr int PenRun = 200; // elements drawn with one pen before the next

// Lines of 1 to 5 mm and arcs of 0.5 to 3 mm radius spread over the A3 paper, half and half, in
// runs of one pen.
void FillDrawing(model::ElementList& list) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(5, 415);
    std::uniform_real_distribution<double> y(5, 292);
    std::uniform_real_distribution<double> length(1, 5);
    std::uniform_real_distribution<double> angle(0, 360);
    std::uniform_real_distribution<double> radius(0.5, 3);
    std::uniform_real_distribution<double> sweep(30, 360);
    for (int i = 0; i < Elements; ++i) {
        model::ElementRecord record;
        record.pen = static_cast<uint8_t>(1 + (i / PenRun) % 8);
        record.layer = 2;
        if (i % 2 == 0) {
            record.type = model::ElementType::Line;
            const double a = angle(random) * 3.14159265358979 / 180;
            const double l = length(random);
            record.line.x1 = x(random);
            record.line.y1 = y(random);
            record.line.x2 = record.line.x1 + l * std::cos(a);
            record.line.y2 = record.line.y1 + l * std::sin(a);
        } else {
            record.type = model::ElementType::Arc;
            record.arc.cx = x(random);
            record.arc.cy = y(random);
            record.arc.ra = radius(random);
            record.arc.rb = record.arc.ra;
            record.arc.start = angle(random);
            record.arc.sweep = sweep(random);
        }
        model::AppendElement(list, record);
    }
}

void BM_RepaintMillionElementsAtFitToPaper(benchmark::State& state) {
    model::ResetDrawingState();
    model::DefaultElementListContext context;
    model::InstallElementListContext(&context);
    model::ElementList& list = context.MainElementList();
    model::CreateElementList(list);
    FillDrawing(list);
    model::LayerDisplayTable& table = model::GlobalDrawingState().document.layerDisplay;
    table.layerFlags.fill(model::AllDisplayFlags);
    table.penFlags.fill(model::AllDisplayFlags);

    display::ViewTransform view;
    display::SetPaper(view, 0, 0, 420, 297);
    display::SetLogicalExtents(view);
    view.pixelRight = PixelWidth;
    view.pixelTop = DeviceHeight;
    view.pixelWidth = PixelWidth;
    view.pixelHeight = DeviceHeight;
    display::RecomputeMapping(view);

    platform::RasterDevice device(DeviceWidth, DeviceHeight);
    display::DisplayLayer& layer = display::Layer();
    layer.view = &view;
    layer.currentDrawDC = &device;
    for (int i = 0; i < display::ColorIndexCount; ++i) {
        layer.screenColors[static_cast<size_t>(i)] =
            platform::Rgb(static_cast<uint8_t>(i * 17), 0, static_cast<uint8_t>(255 - i * 17));
    }
    layer.screenColors[0] = platform::White;
    const model::DrawRequest request = model::StartDefaultDrawRequest();
    for (auto _ : state) {
        device.Fill(platform::White);
        display::DrawElementRange(list, 0, list.recordCount - 1, request);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Elements);

    layer = display::DisplayLayer{};
    model::DestroyElementList(list);
    model::InstallElementListContext(nullptr);
    model::ResetDrawingState();
}
BENCHMARK(BM_RepaintMillionElementsAtFitToPaper)->Unit(benchmark::kMillisecond);

} // namespace
