// Writing and reading a native drawing file of a million mixed elements (lines, arcs, texts,
// auxiliary points and a few bitmaps), in megabytes of file per second; its save over a file of one
// name and of two names, and cp copying such a file for scale.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/outside_program.h"
#include "engine/files/drawing_file.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_host.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/font_catalog.h"
#include "engine/model/new_drawing.h"

namespace {

namespace fs = std::filesystem;

// Times the saving and loading of a large synthetic drawing through WriteDrawingFile and
// ReadDrawingFile. BenchDrawing sets up the process-wide drawing state around one document, Fill
// appends the generated mix of elements to the current list, and the benchmarks write that state
// to a temporary file. Because the state is global, one BenchDrawing has to be gone before the
// next is built, so a benchmark that only needs a prepared file makes it in an inner block. Rates
// are taken from the size of the finished file and wall-clock time.
constexpr int Elements = 1'000'000;
// The drawing of the save benchmarks: a file of about 69 MB.
constexpr int SavedElements = 750'000;

// Holds the modified flag and the context in memory and drops whatever open error is set, so
// PendingOpenError answers 0 at any time.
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

// Answers with no families, so the catalog handed to a read is the same on every machine.
class NoFonts : public model::FontCatalog {
public:
    std::vector<model::FontFamily> Families() const override { return {}; }
};

// Derives the whole record from i and blockId, so the content is repeatable. The last digit of i
// picks the type: of ten elements four are lines, three arcs, two texts and one an auxiliary
// point, whose place a bitmap takes once in 10,000. For i = 12 the result is a line on layer 0
// with pen 6, from (12.25, 12.5) to (17.25, 15.5).
model::ElementRecord MixedElement(int i, uint32_t blockId) {
    model::ElementRecord r;
    // 400 and 277 share no factor, so a position comes back only after 110,800 elements.
    double x = (i % 400) + 0.25;
    double y = (i % 277) + 0.5;
    r.pen = static_cast<uint8_t>(1 + i % 7);
    r.layer = static_cast<uint16_t>(i % 4);
    switch (i % 10) {
    case 0:
    case 1:
    case 2:
    case 3:
        r.type = model::ElementType::Line;
        // Layer 0 means i % 4 == 0, which holds for a quarter of the lines.
        r.line = {x, y, x + 5, y + 3, 0, 0, r.layer == 0 ? -1.5 : HUGE_VAL, 10, 5};
        break;
    case 4:
    case 5:
    case 6:
        r.type = model::ElementType::Arc;
        r.arc = {x, y, 5, 3, 30, 120, 10, 0, 0, 0, HUGE_VAL, 0, 0};
        break;
    case 7:
    case 8:
        r.type = model::ElementType::Text;
        // The index of a text ends in 7 or 8, so the remainder yields 200 different labels, from
        // "Label 7" to "Label 998".
        r.text = {x, y, 3, 3, 0.3, 0, 0, 0, 0, "Label " + std::to_string(i % 1000)};
        break;
    default:
        // Has to stay the same test as in Fill, which adds a picture block for just these indices
        // and passes 0 for the others. A million elements give 100 bitmaps, at 9, 10009 and so on.
        if (i % 10000 == 9) {
            r.type = model::ElementType::Bitmap;
            r.pen = 12;
            r.bitmap = {x, y, x + 20, y + 10, 0, blockId};
        } else {
            r.type = model::ElementType::Auxiliary;
            r.line = {x, y, x, y, 0, 0, HUGE_VAL, 0, 0};
        }
        break;
    }
    return r;
}

// The global drawing state with one document and a fresh A3 drawing.
class BenchDrawing {
public:
    BenchDrawing() {
        model::ResetDrawingState();
        model::InstallDrawingStateContext();
        model::InstallDrawingHost(&m_host);
        model::CreateDocumentDrawing(m_document);
        model::InitNewDrawing();
        model::SetUpDrawingSheet(&m_document, model::OriginAtPaperCorner);
        model::SaveStateToDocument(&m_document);
    }
    ~BenchDrawing() {
        model::SaveStateToDocument(&m_document);
        model::DestroyDocumentDrawing(m_document);
        // The host is a member and dies right after this body, so the global pointer to it is
        // withdrawn first.
        model::InstallDrawingHost(nullptr);
        model::InstallElementListContext(nullptr);
    }
    BenchDrawing(const BenchDrawing&) = delete;
    BenchDrawing& operator=(const BenchDrawing&) = delete;

    void Fill(int elements = Elements) {
        std::vector<uint8_t> picture(4096, 0x5A);
        model::DrawingState& s = model::GlobalDrawingState();
        // In force for these appends only; afterwards it is set to false, not back to an earlier
        // value.
        s.keepCutOrderOnAppend = true;
        for (int i = 0; i < elements; ++i) {
            uint32_t blockId = i % 10000 == 9 ? model::GlobalBitmapBlocks().Add(picture) : 0;
            model::ElementRecord r = MixedElement(i, blockId);
            model::AppendElement(*s.currentElementList, r);
        }
        s.keepCutOrderOnAppend = false;
        model::SaveStateToDocument(&m_document);
    }
    BenchDocument& Document() { return m_document; }

private:
    model::NullDrawingHost m_host;
    BenchDocument m_document;
};

// The process id keeps simultaneous runs apart. Within one process each call gives the same path,
// so every benchmark removes the file when it is done.
fs::path BenchFile() {
    return fs::temp_directory_path() / ("corvex_bench_" + std::to_string(getpid()) + ".vkt");
}

const std::array<uint8_t, files::PreviewBlockBytes> Preview{};

void BM_WriteDrawing(benchmark::State& state) {
    BenchDrawing drawing;
    drawing.Fill();
    files::CamParameterTables cam;
    fs::path path = BenchFile();
    for (auto _ : state) {
        // The file is removed at the end of each run, so the first pass creates it and later
        // passes write over it.
        int16_t result = files::WriteDrawingFile(path, path, Preview, files::SaveFilterFor(false),
                                                 false, cam, platform::FileAccess::Shared);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
    fs::remove(path);
}
// Waiting for the disk uses no processor time, so a rate based on processor time would leave it
// out.
BENCHMARK(BM_WriteDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save of the whole drawing over a file that has one name, or two (a hard link beside it, made
// again before each save, as the save leaves it with the old file): both go the same road.
void BM_SaveOverFile(benchmark::State& state) {
    const bool twoNames = state.range(0) == 2;
    BenchDrawing drawing;
    drawing.Fill(SavedElements);
    files::CamParameterTables cam;
    const fs::path path = BenchFile();
    const fs::path second = path.string() + ".second";
    // Written once outside the timing, so that the first timed save also finds a file to replace.
    files::WriteDrawingFile(path, path, Preview, files::SaveFilterFor(false), false, cam,
                            platform::FileAccess::Shared);
    for (auto _ : state) {
        state.PauseTiming();
        // create_hard_link fails on a name that exists, so the old link goes first. With one name
        // there is nothing to remove, which fs::remove accepts without an error.
        fs::remove(second);
        if (twoNames) {
            fs::create_hard_link(path, second);
        }
        state.ResumeTiming();
        int16_t result = files::WriteDrawingFile(path, path, Preview, files::SaveFilterFor(false),
                                                 false, cam, platform::FileAccess::Shared);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
    state.counters["file_mb"] = static_cast<double>(fs::file_size(path)) / 1e6;
    fs::remove(second);
    fs::remove(path);
}
BENCHMARK(BM_SaveOverFile)
    ->ArgName("names")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// For scale: cp copying a file of the same size (without the flush to the disk a save makes).
void BM_CopyWithCp(benchmark::State& state) {
    const fs::path path = BenchFile();
    {
        BenchDrawing source;
        source.Fill(SavedElements);
        files::CamParameterTables cam;
        files::WriteDrawingFile(path, path, Preview, files::SaveFilterFor(false), false, cam,
                                platform::FileAccess::Shared);
    }
    const fs::path copy = path.string() + ".copy";
    for (auto _ : state) {
        // Each pass includes starting the program; from the second pass on, cp writes over the
        // earlier copy.
        if (bench_support::RunQuietly({"/bin/cp", path.string(), copy.string()}) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
    fs::remove(copy);
    fs::remove(path);
}
// The copying happens in a child process, whose processor time is not counted here, so only the
// wall clock shows its cost.
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDrawing(benchmark::State& state) {
    fs::path path = BenchFile();
    files::CamParameterTables cam;
    {
        BenchDrawing source;
        source.Fill();
        files::WriteDrawingFile(path, path, Preview, files::SaveFilterFor(false), false, cam,
                                platform::FileAccess::Shared);
    }
    NoFonts fonts;
    files::SilentReadProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<BenchDrawing>();
        state.ResumeTiming();
        int16_t result = files::ReadDrawingFile(&drawing->Document(), path, cam, progress, fonts);
        benchmark::DoNotOptimize(result);
        // Destroyed while the timer is paused; left to the end of the scope, the freeing would
        // count as reading. The timer must run again before the next pass, which begins by pausing
        // it.
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
    fs::remove(path);
}
BENCHMARK(BM_ReadDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The element store's share of a read: the same records appended from memory, as the reader
// appends them (AddElement), measured in the same bytes of file.
void BM_AppendReadElements(benchmark::State& state) {
    fs::path path = BenchFile();
    files::CamParameterTables cam;
    std::vector<model::ElementRecord> records;
    {
        BenchDrawing source;
        source.Fill();
        // Only the size of this file is used, so that the rate can be set beside that of
        // BM_ReadDrawing.
        files::WriteDrawingFile(path, path, Preview, files::SaveFilterFor(false), false, cam,
                                platform::FileAccess::Shared);
        const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
        records.resize(static_cast<size_t>(list.recordCount));
        for (int32_t n = 0; n < list.recordCount; ++n) {
            // Copied out while source is alive, because its destructor destroys the drawing that
            // holds the list.
            model::ReadElement(list, n, records[static_cast<size_t>(n)]);
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<BenchDrawing>();
        state.ResumeTiming();
        for (model::ElementRecord& record : records) {
            // AddElement is given no list, so the records go to the global state, which the
            // BenchDrawing built just before has set up afresh.
            benchmark::DoNotOptimize(model::AddElement(record));
        }
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
    fs::remove(path);
}
BENCHMARK(BM_AppendReadElements)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
