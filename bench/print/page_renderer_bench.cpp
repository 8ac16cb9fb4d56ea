// The page renderer on a drawing of a million short lines and small arcs: printed whole into
// one PDF page (content bytes a second) and onto a landscape A4 page of 600 dots an inch on the
// raster device (elements a second), beside the screen repaint of the same drawing.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/support/million_element_drawing.h"
#include "print/output_file.h"
#include "print/page_renderer.h"
#include "print/pdf_document.h"

namespace {

using bench_support::MillionElements;

constexpr int A4Width = 7016; // 297 mm at 600 dots an inch
constexpr int A4Height = 4960;
constexpr double A4WidthMm = 297;

// Counts the bytes and drops them, so the time is the renderer's and not the disk's.
class CountingWriter final : public print::FileWriter {
public:
    bool Write(int, std::span<const uint8_t> data) override {
        total += static_cast<int64_t>(data.size());
        return true;
    }
    int64_t total = 0;
};

// The whole A3 drawing fitted onto the landscape A4 page.
print::PrintState PrintStateOf(const model::ElementList& list) {
    print::PrintState print;
    print.elementList = &list;
    print.tileWindow = {0, 0, bench_support::PaperWidth, bench_support::PaperHeight,
                        bench_support::PaperWidth, bench_support::PaperHeight};
    print.paperLimits = print.tileWindow;
    print.tileDeviceRect = {0, 0, A4Width, A4Height, A4Width, A4Height};
    print.logicalExtentX = 30000;
    print.logicalExtentY = 21214;
    print.paperHeight = bench_support::PaperHeight;
    print.drawRequest = model::StartDefaultDrawRequest();
    print.layerDisplay.layerFlags.fill(model::AllDisplayFlags);
    print.settings.width.fill(0.1);
    print.settings.magnification = 70;
    return print;
}

print::PrintJobState JobOf(platform::DrawDevice* device) {
    print::PrintJobState job;
    job.printDC = device;
    job.vertRes = A4Height;
    job.pageWidthPixels = A4Width;
    job.pageWidthMm = A4WidthMm;
    return job;
}

std::string ScratchFolder() {
    std::error_code ignored;
    std::string folder =
        (std::filesystem::temp_directory_path(ignored) / "page_renderer_bench_XXXXXX").string();
    return mkdtemp(folder.data()) != nullptr ? folder : std::string();
}

void BM_PdfPageOfMillionElements(benchmark::State& state) {
    bench_support::MillionElementDrawing drawing;
    const print::PrintState print = PrintStateOf(drawing.List());
    print::PrintJobState job = JobOf(nullptr);
    CountingWriter writer;
    print::CPdfDocument pdf(writer);
    const std::string folder = ScratchFolder();
    pdf.m_path = folder + "/bench.pdf";
    pdf.m_dataFolder = folder;
    pdf.m_paperWidth = A4WidthMm;
    pdf.m_paperHeight = 210;
    if (folder.empty() || pdf.CreatePdfFile() != 0) {
        state.SkipWithError("no PDF file");
        return;
    }
    for (auto _ : state) {
        pdf.OpenPageResourceFile();
        pdf.OpenPageContentFile();
        print::RenderDrawingPage(print, job, &pdf);
        pdf.ClosePageContentFile();
        pdf.ClosePageResourceFile();
        pdf.EndPdfPage();
    }
    pdf.AbortPdfFile();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    state.SetBytesProcessed(writer.total);
    state.SetItemsProcessed(state.iterations() * MillionElements);
}
BENCHMARK(BM_PdfPageOfMillionElements)->Unit(benchmark::kMillisecond);

void BM_RasterA4PageAt600DpiOfMillionElements(benchmark::State& state) {
    bench_support::MillionElementDrawing drawing;
    const print::PrintState print = PrintStateOf(drawing.List());
    platform::RasterDevice device(A4Width, A4Height);
    print::PrintJobState job = JobOf(&device);
    for (auto _ : state) {
        device.Fill(platform::White);
        print::RenderDrawingPage(print, job, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MillionElements);
}
BENCHMARK(BM_RasterA4PageAt600DpiOfMillionElements)->Unit(benchmark::kMillisecond);

void BM_ScreenRepaintOfTheSameDrawing(benchmark::State& state) {
    bench_support::MillionElementDrawing drawing;
    bench_support::ScreenRepaint screen;
    for (auto _ : state) {
        screen.Run(drawing.List());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MillionElements);
}
BENCHMARK(BM_ScreenRepaintOfTheSameDrawing)->Unit(benchmark::kMillisecond);

} // namespace
