// Building and reading the memory image of a drawing of a million lines and arcs, beside the
// native drawing-file writer and reader on the same drawing in the same run, in megabytes of
// image or file per second.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/million_element_drawing.h"
#include "engine/files/drawing_file.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_host.h"
#include "engine/model/font_catalog.h"
#include "engine/model/new_drawing.h"
#include "shell/memory_image.h"

namespace {

namespace fs = std::filesystem;

// Four benchmarks time building and reading a drawing's memory image and its native file. Drawing
// sets up the global state in its constructor and takes it down in its destructor, so two of them
// must not overlap. The build and write benchmarks keep one filled Drawing for the whole loop. The
// read benchmarks take their input from a filled one that is gone before the loop, then read into
// a fresh empty one per iteration.
class BenchDocument : public model::DrawingDocument {
public:
    bool IsModified() const override { return m_modified; }
    void SetModified() override { m_modified = true; }
    model::DocumentContext& Context() override { return m_context; }
    int32_t PendingOpenError() const override { return 0; }
    void SetPendingOpenError(int32_t) override {}

private:
    bool m_modified = false;
    model::DocumentContext m_context;
};

class NoFonts : public model::FontCatalog {
public:
    // With no families to offer, the reader's work does not depend on the fonts installed on the
    // machine.
    std::vector<model::FontFamily> Families() const override { return {}; }
};

// One document with a new A3 drawing as the global state, every layer shown; filled with the
// million lines and arcs, or empty for a reader.
class Drawing {
public:
    // The reset comes first so that nothing from an earlier benchmark carries over. Elements are
    // added only after the new drawing and its sheet are set up, into the list the global state
    // then points at.
    explicit Drawing(bool filled) {
        model::ResetDrawingState();
        model::InstallDrawingStateContext();
        model::InstallDrawingHost(&m_host);
        model::CreateDocumentDrawing(m_document);
        model::InitNewDrawing();
        model::SetUpDrawingSheet(&m_document, model::OriginAtPaperCorner);
        model::DrawingState& s = model::GlobalDrawingState();
        s.document.layerDisplay.layerFlags.fill(model::AllDisplayFlags);
        if (filled) {
            bench_support::FillDrawing(*s.currentElementList);
        }
        model::SaveStateToDocument(&m_document);
    }
    ~Drawing() {
        model::SaveStateToDocument(&m_document);
        model::DestroyDocumentDrawing(m_document);
        // The installed host is a member that dies right after this body, so the pointer to it is
        // withdrawn here.
        model::InstallDrawingHost(nullptr);
        model::InstallElementListContext(nullptr);
    }
    // A copy would run the teardown of the one global state a second time.
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    BenchDocument& Document() { return m_document; }

private:
    model::NullDrawingHost m_host;
    BenchDocument m_document;
};

// Capture and build both count towards the measured time. If no image is built the result is
// empty, and the reported rate is then zero.
std::vector<uint8_t> WholeImage() {
    shell::COLEArea area;
    area.CaptureDrawing();
    std::optional<shell::BuiltImage> image = shell::BuildMemoryImage(area);
    return image ? std::move(image->bytes) : std::vector<uint8_t>{};
}

// The process id keeps two runs at the same time from sharing a file. Both file benchmarks use
// this one path in turn, and each removes the file when it ends.
fs::path BenchFile() {
    return fs::temp_directory_path() / ("corvex_image_bench_" + std::to_string(getpid()) + ".vkt");
}

const std::array<uint8_t, files::PreviewBlockBytes> Preview{};

void BM_BuildMemoryImage(benchmark::State& state) {
    Drawing drawing(true);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = WholeImage().size();
        benchmark::DoNotOptimize(bytes);
    }
    // The drawing does not change between iterations, so the size of the last image stands for
    // each of them.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_BuildMemoryImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadMemoryImage(benchmark::State& state) {
    std::vector<uint8_t> image;
    {
        // The inner block ends this drawing before the loop, because its destructor withdraws the
        // host and context that the loop's own drawings install.
        Drawing source(true);
        image = WholeImage();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<Drawing>(false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(shell::ReadMemoryImage(image, {}));
        state.PauseTiming();
        // Destroyed by hand while the timer is paused; left to the end of the loop body, the
        // teardown of the filled drawing would be timed.
        drawing.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_ReadMemoryImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteNativeFile(benchmark::State& state) {
    Drawing drawing(true);
    files::CamParameterTables cam;
    const fs::path path = BenchFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(files::WriteDrawingFile(path, path, Preview,
                                                         files::SaveFilterFor(false), false, cam,
                                                         platform::FileAccess::Shared));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
    fs::remove(path);
}
BENCHMARK(BM_WriteNativeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadNativeFile(benchmark::State& state) {
    const fs::path path = BenchFile();
    files::CamParameterTables cam;
    {
        // The file is written once, outside the loop, and its drawing is gone before the first
        // reader's drawing is made.
        Drawing source(true);
        files::WriteDrawingFile(path, path, Preview, files::SaveFilterFor(false), false, cam,
                                platform::FileAccess::Shared);
    }
    NoFonts fonts;
    files::SilentReadProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<Drawing>(false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            files::ReadDrawingFile(&drawing->Document(), path, cam, progress, fonts));
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
    // The size has to be taken before the file is removed on the next line.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
    fs::remove(path);
}
BENCHMARK(BM_ReadNativeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
