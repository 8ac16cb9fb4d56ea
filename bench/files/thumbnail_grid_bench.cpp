// Painting one page of the graphic-list browser's enlarged grid: 40 cells of a folder of 2,000
// drawing files, each cell framed and its large icon read from its file. Pages are taken from
// all over the folder, so each one reads files the page before did not. Aim: below 100 ms.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/thumbnail_grid.h"
#include "engine/files/thumbnail_grid_drawing.h"
#include "platform/raster_device.h"

namespace {

namespace fs = std::filesystem;

constexpr int Files = 2000;
constexpr size_t FileBytes = 12000; // a preview block and a little drawing behind it
// Eight columns and five rows of enlarged cells at base units 8 x 16.
constexpr int PageWidth = 1416;
constexpr int PageHeight = 860;

struct Folder {
    fs::path path;
    std::vector<std::string> files;

    Folder() : path(fs::temp_directory_path() / (std::to_string(getpid()) + "_thumbnails")) {
        fs::create_directories(path);
        std::vector<char> bytes(FileBytes);
        for (int i = 0; i < Files; ++i) {
            for (size_t b = 0; b < bytes.size(); ++b) {
                bytes[b] = static_cast<char>((b * 7 + static_cast<size_t>(i)) & 0xFF);
            }
            files.push_back((path / ("drawing" + std::to_string(i) + ".vkt")).string());
            std::ofstream(files.back(), std::ios::binary).write(bytes.data(), bytes.size());
        }
    }
    ~Folder() { fs::remove_all(path); }
};

void BM_PaintEnlargedPage(benchmark::State& state) {
    static const Folder folder;
    files::ThumbnailGridModel model(files::GridKind::Files, {8, 16});
    model.State().enlarged = true;
    model.Resize(PageWidth, PageHeight, Files);
    const files::FrameColours colours;
    platform::RasterDevice device(PageWidth, PageHeight, colours.window);
    int cells = 0;
    int page = 0;
    for (auto _ : state) {
        model.Scroll(((page++ * 37) % (model.State().maxTopRow + 1)) - model.State().topRow);
        model.BeginLayout();
        model.WalkVisibleCells(Files, [&](int index) {
            files::DrawCellPicture(device, folder.files[static_cast<size_t>(index)],
                                   model.State().cellX, model.State().cellY, true, 20, colours);
            ++cells;
        });
        benchmark::DoNotOptimize(device.Pixels().data());
    }
    state.counters["cells_per_page"] =
        benchmark::Counter(static_cast<double>(cells) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PaintEnlargedPage)->Unit(benchmark::kMillisecond);

} // namespace
