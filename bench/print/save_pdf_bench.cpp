// Saving a drawing of a million elements (lines, dashed lines, circles and arcs on an A3 paper)
// as a PDF through the print job, against writing the same drawing as a DXF R12 file, in seconds
// and megabytes of file per second.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/bench_drawing.h"
#include "exchange/dxf12/dxf_r12_writer.h"
#include "print/pdf_document.h"
#include "print/print_job.h"
#include "print/print_state.h"

namespace {

// Two benchmarks fill a BenchDrawing with the same generated records and hand a writer to
// RunFileWriter, so their rates can be set side by side. The drawing lives in the global state, so
// the writers are given only a path: SavePdf freezes that state and sends it through PrintDrawing,
// the other calls WriteDxfR12. The drawing is built before the timed loop and must outlive it.
constexpr int Elements = 1'000'000;

// The record depends on i alone, so both benchmarks get the same drawing. 397 and 271 are
// different primes, so a start point repeats only after 397 * 271 = 107,587 elements. Every fourth
// element is an arc: i = 3 gets 360.0, i = 7 gets 120.0.
model::ElementRecord ShortElement(int i) {
    model::ElementRecord r;
    const double x = (i % 397) + 10.25;
    const double y = (i % 271) + 10.5;
    r.pen = static_cast<uint8_t>(1 + i % 7);
    if (i % 4 == 3) {
        r.type = model::ElementType::Arc;
        r.arc = {x, y, 3, 3, 30, i % 8 == 3 ? 360.0 : 120.0, 0, 0, 0, 0, 0, 0, 0};
    } else {
        r.type = model::ElementType::Line;
        // Among the lines, i = 0, 6 and 9 get type 1 and a fifth value of 5.0 below; i = 3 never
        // gets here, being an arc.
        r.lineType = static_cast<uint8_t>(i % 3 == 0 ? 1 : 0);
        r.line = {x, y, x + 5.125, y + 3.75, r.lineType == 0 ? 0 : 5.0, 0, 0, 0, 0};
    }
    return r;
}

// A job nobody watches.
class SilentJobHost final : public print::PrintJobHost {
public:
    std::unique_ptr<print::PrinterDevice> CreatePrinter() override { return nullptr; }
    void StartPreview() override {}
    bool OpenProgress(std::string_view) override { return true; }
    void ShowProgress(int) override {}
    bool PumpMessages() override { return false; }
    void CloseProgress() override {}
    void ShowJobError(int, std::string_view) override { failed = true; }
    bool failed = false;
};

bool SavePdf(const std::string& path) {
    print::PrintState& frozen = print::GlobalPrintState();
    // The settings below take the paper size from the frozen header, so the freeze comes first. It
    // runs on each call and is part of the measured time.
    print::FreezePrintState(frozen, model::GlobalDrawingState(), {});
    print::PrintSettings settings;
    settings.selectSize = 0;
    settings.monochrome = 0;
    settings.sizeWidth = frozen.header.paperWidth;
    settings.sizeHeight = frozen.header.paperHeight;
    settings.width.fill(0.3);
    print::CPdfDocument document;
    document.m_path = path;
    document.m_dataFolder = std::filesystem::path(path).parent_path().string();
    document.m_paperWidth = settings.sizeWidth;
    document.m_paperHeight = settings.sizeHeight;
    SilentJobHost host;
    return print::PrintDrawing(host, 0, &document, frozen, settings, path) ==
           print::PrintJobResult::Done;
}

void BM_SaveAsPdf(benchmark::State& state) {
    bench_support::BenchDrawing drawing(Elements, ShortElement);
    bench_support::RunFileWriter(state, "corvex_save_pdf_bench.pdf", SavePdf);
    state.counters["records"] = drawing.Records();
}
BENCHMARK(BM_SaveAsPdf)->Unit(benchmark::kSecond)->UseRealTime()->MinTime(3.0);

void BM_WriteSameDrawingAsDxfR12(benchmark::State& state) {
    bench_support::BenchDrawing drawing(Elements, ShortElement);
    bench_support::RunFileWriter(state, "corvex_save_pdf_bench.dxf", [](const std::string& path) {
        return exchange::WriteDxfR12(path, model::LayerThirdFlag, false,
                                     exchange::DxfTextOption::AsDrawn,
                                     {}) == exchange::DxfWriteDone;
    });
    state.counters["records"] = drawing.Records();
}
BENCHMARK(BM_WriteSameDrawingAsDxfR12)->Unit(benchmark::kSecond)->UseRealTime()->MinTime(3.0);

} // namespace
