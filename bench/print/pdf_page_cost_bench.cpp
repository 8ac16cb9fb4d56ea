// What opening a PDF page costs for every kilobyte of its file: each PDF page of the hostile
// corpus (the committed pages, among them those of long ToUnicode destinations, and pages of dense
// curves that tools/make-hostile-corpus makes here) beside the real prints a page's allowance is
// measured against, gerbv's prints of its example board ekf2 (two copper layers, and all fifteen
// layers), which gerbv makes here. Each page opens in a child process of its own, read and placed
// into a new drawing as the open does, so that its CPU time and its peak memory are its own.
//
// Counters: the file's KB, the open's result (0 opened, else its negated error code), the CPU
// seconds and peak MB of the child, and the page's cost per KB over a page of nothing, beside
// the two-layer print's (print_time_x, print_memory_x: above 1, dearer than the print). A page
// smaller than PdfPageFixedCost's worth of print counts as that large, for any page may cost the
// fixed part.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/support/bench_drawing.h"
#include "bench/support/outside_program.h"
#include "exchange/bridge/exchange_bridge.h"
#include "print/pdf_content_interpreter.h"
#include "print/pdf_page_import.h"

namespace {

namespace fs = std::filesystem;

const fs::path SourceFolder = CORVEX_SOURCE_FOLDER;
constexpr const char* Ekf2Folder = "/usr/share/doc/gerbv/examples/ekf2";
constexpr const char* TwoLayerPrint = "ekf2_two_layers.pdf";

struct OpenCost {
    int result = 0;
    double cpuSeconds = 0.0;
    double peakMegabytes = 0.0;
};

struct PerKilobyte {
    double seconds = 0.0;
    double megabytes = 0.0;
};

fs::path WorkFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "pdf_page_cost_XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()) != nullptr ? pattern : std::string());
    }();
    return folder;
}

// The example's Gerber file, unpacked into the work folder when the package keeps it compressed.
std::string Ekf2Layer(const std::string& name) {
    const fs::path plain = fs::path(Ekf2Folder) / name;
    if (fs::exists(plain)) {
        return plain.string();
    }
    const fs::path unpacked = WorkFolder() / name;
    bench_support::RunQuietly(
        {"/bin/sh", "-c", "gzip -dc '" + plain.string() + ".gz' > '" + unpacked.string() + "'"});
    return unpacked.string();
}

void PrintEkf2(const std::string& name, const std::vector<std::string>& layers) {
    std::vector<std::string> arguments = {
        "/usr/bin/gerbv", "-x", "pdf", "-D", "72", "-B", "0", "-o", (WorkFolder() / name).string()};
    for (const std::string& layer : layers) {
        arguments.push_back(Ekf2Layer(layer));
    }
    bench_support::RunQuietly(arguments);
}

// The pages, made once into the work folder: the prints, the empty page and the hostile pages.
const std::vector<std::string>& Pages() {
    static const std::vector<std::string> pages = [] {
        const fs::path folder = WorkFolder();
        PrintEkf2(TwoLayerPrint, {"l0.grb", "l1.grb"});
        std::vector<std::string> all;
        for (const char* layer : {"d1", "gnd", "l0", "l1", "l2", "l3", "l4", "l5", "pow", "pow3",
                                  "resplan", "sieb0", "sieb1", "stp0", "stp1"}) {
            all.push_back(std::string(layer) + ".grb");
        }
        PrintEkf2("ekf2_fifteen_layers.pdf", all);
        for (const char* curves : {"1:2.7:S", "1:22:f", "2:4.6:S", "2:16:f"}) {
            std::string size(curves);
            const std::string paint = size.substr(size.rfind(':') + 1);
            size.resize(size.rfind(':'));
            const std::string inflation = size.substr(size.find(':') + 1);
            size.resize(size.find(':'));
            bench_support::RunQuietly(
                {"/usr/bin/python3", (SourceFolder / "tools/make-hostile-corpus").string(),
                 "--curves", size, inflation, paint,
                 (folder / ("curves_" + size + "mb_" + inflation + "x_" + paint + ".pdf"))
                     .string()});
        }
        for (const fs::directory_entry& entry :
             fs::directory_iterator(SourceFolder / "tests/data/hostile")) {
            if (entry.path().extension() == ".pdf") {
                fs::copy_file(entry.path(), folder / entry.path().filename());
            }
        }
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".pdf") {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }();
    return pages;
}

// Opens the page into a new drawing, as the open's read does, and ends the process with the
// result.
[[noreturn]] void OpenInChild(const std::string& path) {
    bench_support::BenchDrawing drawing;
    print::PdfImportModules modules(1);
    exchange::ImportRequest request;
    request.path = path;
    request.typeId = exchange::FileTypePdfImport;
    request.placementMode = 0;
    request.modules = &modules;
    const int result = exchange::ImportExchangeFile(request);
    _exit(static_cast<uint8_t>(-result));
}

OpenCost Open(const std::string& path) {
    OpenCost cost;
    const pid_t pid = fork();
    if (pid == 0) {
        OpenInChild(path);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) {
        cost.result = -1;
        return cost;
    }
    cost.result = -WEXITSTATUS(status);
    cost.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    cost.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return cost;
}

// The open of a page of nothing: what every open costs whatever its page.
const OpenCost& Baseline() {
    static const OpenCost baseline = [] {
        const std::string path = (WorkFolder() / "nothing.pdf.empty").string();
        std::ofstream(path, std::ios::binary)
            << "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
               "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
               "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
               ">>\nendobj\n4 0 obj\n<< /Length 5 >>\nstream\n0 0 m\nendstream\nendobj\n"
               "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
        return Open(path);
    }();
    return baseline;
}

double Kilobytes(const std::string& path) {
    std::error_code error;
    return static_cast<double>(fs::file_size(path, error)) / 1024.0;
}

// The cost over the baseline per kilobyte, a small file counted as the kilobytes of print whose
// allowance is the fixed part.
PerKilobyte CostPerKilobyte(const OpenCost& cost, double kilobytes) {
    constexpr double FixedPartKilobytes =
        static_cast<double>(print::PdfPageFixedCost) / print::PdfCostPerFileKilobyte;
    const double counted = std::max(kilobytes, FixedPartKilobytes);
    return {std::max(0.0, cost.cpuSeconds - Baseline().cpuSeconds) / counted,
            std::max(0.0, cost.peakMegabytes - Baseline().peakMegabytes) / counted};
}

std::map<std::string, PerKilobyte>& Measured() {
    static std::map<std::string, PerKilobyte> measured;
    return measured;
}

void BM_OpenPdfPage(benchmark::State& state, const std::string& name) {
    const std::string path = (WorkFolder() / name).string();
    if (!fs::exists(path)) {
        state.SkipWithError("the page was not made (gerbv or python3 missing?)");
        return;
    }
    OpenCost cost;
    for (auto _ : state) {
        cost = Open(path);
        state.SetIterationTime(cost.cpuSeconds);
    }
    const double kilobytes = Kilobytes(path);
    const PerKilobyte perKilobyte = CostPerKilobyte(cost, kilobytes);
    Measured()[name] = perKilobyte;
    state.counters["KB"] = kilobytes;
    state.counters["result"] = cost.result;
    state.counters["cpu_s"] = cost.cpuSeconds;
    state.counters["peak_MB"] = cost.peakMegabytes;
    state.counters["ms_per_KB"] = perKilobyte.seconds * 1000.0;
    state.counters["MB_per_KB"] = perKilobyte.megabytes;
    const auto print = Measured().find(TwoLayerPrint);
    if (print != Measured().end() && print->second.seconds > 0.0) {
        state.counters["print_time_x"] = perKilobyte.seconds / print->second.seconds;
        state.counters["print_memory_x"] = perKilobyte.megabytes / print->second.megabytes;
    }
}

// The two-layer print first, for every other page is set beside it.
const bool Registered = [] {
    std::vector<std::string> names = Pages();
    std::stable_partition(names.begin(), names.end(),
                          [](const std::string& name) { return name == TwoLayerPrint; });
    for (const std::string& name : names) {
        benchmark::RegisterBenchmark(("BM_OpenPdfPage/" + name).c_str(), BM_OpenPdfPage, name)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
