// Reading a 100 MB NC program: the block reader alone, the whole reader into a sink that only
// counts, and the whole reader into the drawing's element list. The program is made here: milling
// moves, arcs by centre and by radius, drilling cycles and comments, with CR LF line ends as the
// CAM output writes them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/new_drawing.h"
#include "viewer/nc_block.h"
#include "viewer/nc_input.h"
#include "viewer/nc_reader.h"
#include "viewer/path_element_sink.h"
#include "viewer/viewer_error.h"

namespace {

// Three benchmarks read the same generated program, each adding work: ReadNcBlock alone, then
// NcReader with a sink that only counts, then ReadNcFile with a sink for the drawing's list.
// Comparing their rates shows what each stage costs. ProgramFile writes the program on first use,
// and each benchmark asks for its path before its loop, so making it is not timed. All three rates
// are based on the size of the file.
constexpr size_t ProgramBytes = 100 * 1000 * 1000;

std::string Fixed3(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// One pass over a 50 mm square pocket at one depth: a rapid to the start, plunge, four sides with
// rounded corners, a drilled hole and a retract.
std::string PocketPass(int pass) {
    // Depth steps from -0.1 at pass 0 to -5.0 at pass 49 and starts again at pass 50. x runs from
    // 0 to 99.5, so the coordinates repeat every 200 passes and only the number in the comment
    // differs.
    double z = -0.1 * (pass % 50 + 1);
    double x = (pass % 200) * 0.5;
    std::string p = "(PASS " + std::to_string(pass) + ")\r\n";
    p += "G00X" + Fixed3(x) + "Y0.Z5.\r\n";
    p += "G01Z" + Fixed3(z) + "F300\r\n";
    p += "G01X" + Fixed3(x + 45) + "\r\n";
    // The centre is given as an offset from the arc's start: from (x + 45, 0), I0 J5 puts it at (x
    // + 45, 5), which makes a quarter circle of radius 5 ending at (x + 50, 5). The next corner
    // gives its radius with R instead.
    p += "G03X" + Fixed3(x + 50) + "Y5.I0.J5.\r\n";
    p += "G01Y45.\r\n";
    p += "G03X" + Fixed3(x + 45) + "Y50.R5.\r\n";
    p += "G01X" + Fixed3(x + 5) + "\r\n";
    p += "G02X" + Fixed3(x) + "Y45.I0.J-5.\r\n";
    for (int i = 0; i < 10; ++i) {
        // These words carry no decimal point and count thousandths of a millimetre: i = 0 gives
        // Y40000 for 40 mm, i = 9 gives Y4000 for 4 mm. The other coordinates are written with a
        // point.
        p += "G01Y" + std::to_string(40 - 4 * i) + "000\r\n";
    }
    // The hole goes 1 mm below the depth of the pass. G80 ends the modal drilling cycle, so the
    // G00 that follows is a plain retract.
    p += "G99G81X" + Fixed3(x + 25) + "Y25.Z" + Fixed3(z - 1) + "R1.\r\nG80\r\n";
    p += "G00Z5.\r\n";
    return p;
}

// The static is initialised by the first call, which writes the file; later calls in the process
// only return the path.
const std::filesystem::path& ProgramFile() {
    static const std::filesystem::path path = [] {
        // Binary mode keeps the CR LF pairs as they are written.
        std::filesystem::path file = std::filesystem::temp_directory_path() / "nc_reader_bench.nc";
        std::ofstream out(file, std::ios::binary);
        out << "%\r\nG21G90G17\r\nM06T1\r\n";
        size_t written = 0;
        // The limit is tested between passes, so the last pass is whole and the file ends slightly
        // above ProgramBytes.
        for (int pass = 0; written < ProgramBytes; ++pass) {
            std::string text = PocketPass(pass);
            out << text;
            written += text.size();
        }
        out << "M30\r\n%\r\n";
        return file;
    }();
    return path;
}

void ReportBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(ProgramFile())));
}

void BM_ReadNcBlocks(benchmark::State& state) {
    const std::string path = ProgramFile().string();
    for (auto _ : state) {
        // A new input for each iteration starts again at the top of the file, so opening it is
        // part of the time.
        viewer::NcFileInput input;
        if (!input.Open(path)) {
            state.SkipWithError("cannot open the program");
            return;
        }
        viewer::NcBlock block;
        int64_t words = 0;
        // Any result other than NcBlockRead ends the pass. The sum of words gives DoNotOptimize a
        // value that depends on each block read.
        while (viewer::ReadNcBlock(block, input) == viewer::NcBlockRead) {
            words += block.WordCount();
        }
        benchmark::DoNotOptimize(words);
    }
    ReportBytes(state);
}
BENCHMARK(BM_ReadNcBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

class IgnoreErrors : public viewer::ViewerErrorSink {
public:
    void ShowErrorMessage(int, int, std::string_view) override {}
};

class CountingSink : public viewer::PathElementSink {
public:
    bool AddElement(model::ElementRecord&) override {
        ++m_records;
        return true;
    }
    void CommitStep() override {}
    void TakeBackRead() override {}
    int64_t m_records = 0;
};

void BM_ReadNcFileCountingRecords(benchmark::State& state) {
    const std::string path = ProgramFile().string();
    for (auto _ : state) {
        // The sink is new in each iteration, so the counter shows the records of one pass and not
        // a running total.
        CountingSink elements;
        IgnoreErrors errors;
        viewer::NcReader reader(elements, errors, viewer::NcReaderSettings());
        if (reader.ReadNcFile(path) != viewer::NcReadDone) {
            state.SkipWithError("the reader failed");
            break;
        }
        state.counters["records"] = static_cast<double>(elements.m_records);
    }
    ReportBytes(state);
}
BENCHMARK(BM_ReadNcFileCountingRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadNcFileIntoDrawing(benchmark::State& state) {
    const std::string path = ProgramFile().string();
    model::ResetDrawingState();
    model::InstallDrawingStateContext();
    model::InitNewDrawing();
    model::SetUpDrawingSheet(nullptr, model::OriginAtPaperCorner);
    model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass gets an empty list, so records do not pile up; creating and destroying it are
        // left out of the time.
        model::CreateElementList(list);
        state.ResumeTiming();
        viewer::CurrentListPathSink elements;
        IgnoreErrors errors;
        int result = viewer::ReadNcFile(path, elements, errors);
        state.PauseTiming();
        // The count must be read before the list is destroyed.
        state.counters["records"] = list.recordCount;
        model::DestroyElementList(list);
        state.ResumeTiming();
        // Checked only after the list is destroyed and the timer runs again, so a failed read
        // leaves the loop with nothing to release.
        if (result != viewer::NcReadDone) {
            state.SkipWithError("the reader failed");
            break;
        }
    }
    ReportBytes(state);
}
BENCHMARK(BM_ReadNcFileIntoDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
