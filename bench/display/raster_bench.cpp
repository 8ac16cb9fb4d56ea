// Short segments through the raster device, the way element outlines reach a view's backing
// image: one at a time with MoveTo/LineTo, and joined through the polyline buffer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/display/screen_line.h"
#include "platform/raster_device.h"

namespace {

// Replays one walk of a million joined segments into a raster device by two routes: direct LineTo
// calls under a chosen raster operation, and the polyline buffer, which reaches the device through
// the global display layer. Both routes get the same points, so their item rates can be compared.
constexpr int Width = 1600;
constexpr int Height = 1000;
constexpr int SegmentCount = 1'000'000;

// Segments of 2 to 16 pixels in random directions, each starting where the last one ended.
std::vector<platform::DevicePoint> RandomWalk() {
    std::mt19937 random(11);
    // Each axis moves independently, so a diagonal step reaches about 17 pixels and a step of (0,
    // 0) is possible.
    std::uniform_int_distribution<int> step(-12, 12);
    std::vector<platform::DevicePoint> points;
    points.reserve(SegmentCount + 1);
    platform::DevicePoint point{Width / 2, Height / 2};
    points.push_back(point);
    for (int i = 0; i < SegmentCount; ++i) {
        // Clamping keeps every point on the device and shortens steps at the edge: from x = 1595 a
        // step of 12 ends at 1599.
        point.x = std::clamp(point.x + step(random), 0, Width - 1);
        point.y = std::clamp(point.y + step(random), 0, Height - 1);
        points.push_back(point);
    }
    return points;
}

void BM_RasterLineTo(benchmark::State& state) {
    const std::vector<platform::DevicePoint> points = RandomWalk();
    platform::RasterDevice device(Width, Height);
    device.SelectPen({platform::PenStyle::Solid, 1, platform::Rgb(0, 0, 255)});
    device.SetRop2(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Returns to the start, so that no line is drawn from the end of the previous pass.
        device.MoveTo(points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) {
            device.LineTo(points[i].x, points[i].y);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SegmentCount);
}
BENCHMARK(BM_RasterLineTo)
    ->Arg(platform::RopCopyPen)
    ->Arg(platform::RopXorPen)
    ->Unit(benchmark::kMillisecond);

void BM_ScreenLinesThroughPolylineBuffer(benchmark::State& state) {
    const std::vector<platform::DevicePoint> points = RandomWalk();
    platform::RasterDevice device(Width, Height);
    display::ViewTransform view;
    view.pixelWidth = Width;
    view.pixelHeight = Height - 1;
    display::DisplayLayer& layer = display::Layer();
    // The global layer holds plain pointers to this function's view and device, so it is reset
    // below before they go out of scope.
    layer.view = &view;
    layer.currentDrawDC = &device;
    layer.screenColors.fill(platform::Rgb(0, 0, 255));
    for (auto _ : state) {
        display::BeginPolylineBuffer();
        for (size_t i = 1; i < points.size(); ++i) {
            // The coordinates are at most 1599 and 999, so the narrowing loses nothing. The
            // attributes are the same for every line, which lets consecutive segments share a pen.
            const display::ScreenLine line{static_cast<int16_t>(points[i - 1].x),
                                           static_cast<int16_t>(points[i - 1].y),
                                           static_cast<int16_t>(points[i].x),
                                           static_cast<int16_t>(points[i].y),
                                           1,
                                           0,
                                           display::SolidDash,
                                           1};
            display::SelectPolylinePen(line);
            display::AddLineToPolyline(line);
        }
        // Ends the buffer inside the timed pass, so that work left until then is counted too.
        display::EndPolylineBuffer();
        benchmark::ClobberMemory();
    }
    layer = display::DisplayLayer{};
    state.SetItemsProcessed(state.iterations() * SegmentCount);
}
BENCHMARK(BM_ScreenLinesThroughPolylineBuffer)->Unit(benchmark::kMillisecond);

} // namespace
