// What opening a PDF page costs for every kilobyte of its file: each PDF page of the hostile
// corpus (the committed pages, among them those of long ToUnicode destinations and of short
// strings, and pages of dense curves that tools/make-hostile-corpus makes here) beside the real
// prints a page's allowance is measured against, gerbv's prints of its example board ekf2 (each
// layer on a page of its own, two copper layers, all fifteen layers and all nineteen files),
// which gerbv makes here, and a real print of texts: groff's page of 120,000 short lines in thirty
// columns through ghostscript (where groff and ps2pdf are installed).
// Each page opens in a child process of its own, read and placed into a new drawing as the open
// does, so that its CPU time and its peak memory are its own.
//
// BM_OpenPdfPage counters: the file's KB, the open's result (0 opened, else its negated error
// code), the CPU seconds, peak MB and peak address space (MB) of the child, and the page's cost
// per KB over a page of
// nothing, beside the two-layer print's (print_time_x, print_memory_x: above 1, dearer than the
// print). A page smaller than PdfPageFixedCost's worth of print counts as that large, for any
// page may cost the fixed part.
//
// BM_PdfPageUnitCost opens every page with an allowance of its own cost, so that pages the
// program refuses as too dear for their files are measured too (not those whose elements the
// memory left cannot hold), and tells what a unit of the page's cost takes: its units,
// the microseconds, resident bytes and bytes of address space of a unit over a page of nothing
// (what the memory check before a page prices a unit at), and the two first beside a unit of the
// two-layer print (unit_time_x, unit_memory_x), so that a page of texts shows whether a text is
// priced at what it takes.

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
#include "print/pdf_reader.h"
#include "tests/support/process_status.h"

namespace {

namespace fs = std::filesystem;

const fs::path SourceFolder = CORVEX_SOURCE_FOLDER;
constexpr const char* Ekf2Folder = "/usr/share/doc/gerbv/examples/ekf2";
constexpr const char* TwoLayerPrint = "ekf2_two_layers.pdf";
// The example's layers: fifteen Gerber files and four drill files.
constexpr const char* Ekf2Layers[] = {
    "d1.grb",   "gnd.grb",    "l0.grb",     "l1.grb",      "l2.grb",      "l3.grb",    "l4.grb",
    "l5.grb",   "pow.grb",    "pow3.grb",   "resplan.grb", "sieb0.grb",   "sieb1.grb", "stp0.grb",
    "stp1.grb", "drill0.exc", "drill1.exc", "drill20.exc", "drill30.exc",
};
constexpr size_t GerberLayerCount = 15;

struct OpenCost {
    int result = 0;
    double cpuSeconds = 0.0;
    double peakMegabytes = 0.0;
    double peakAddressMegabytes = 0.0;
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

// groff's page of thirty columns of 4,000 lines of four short words each, printed by ghostscript:
// each line, or each run of it that a kern parts, a text. The words follow one another as a
// pseudo-random sequence does, so that the page compresses as prose does.
void PrintTexts(const std::string& name) {
    const char* words[] = {"the", "of",  "and",  "to", "in", "is", "that", "for", "it",
                           "as",  "was", "with", "be", "by", "on", "not",  "he",  "this"};
    const fs::path source = WorkFolder() / "texts.tr";
    std::ofstream troff(source);
    troff << ".pl 500c\n.ll 6c\n.po 0\n.ps 3\n.vs 3.5p\n.nf\n.mk top\n";
    uint32_t sequence = 1;
    for (size_t column = 0; column < 30; ++column) {
        troff << ".rt\n.in " << column * 6.5 << "c\n";
        for (size_t line = 0; line < 4000; ++line) {
            for (size_t word = 0; word < 4; ++word) {
                sequence = sequence * 1103515245u + 12345u;
                troff << (word > 0 ? " " : "") << words[(sequence >> 16) % std::size(words)];
            }
            troff << '\n';
        }
    }
    troff.close();
    const fs::path postscript = WorkFolder() / "texts.ps";
    bench_support::RunQuietly(
        {"/bin/sh", "-c",
         "groff -Tps -P-p500c,200c '" + source.string() + "' > '" + postscript.string() + "'"});
    bench_support::RunQuietly({"ps2pdf", "-dDEVICEWIDTHPOINTS=5670", "-dDEVICEHEIGHTPOINTS=14173",
                               "-dFIXEDMEDIA", postscript.string(),
                               (WorkFolder() / name).string()});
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
        PrintEkf2("ekf2_fifteen_layers.pdf",
                  std::vector<std::string>(std::begin(Ekf2Layers),
                                           std::begin(Ekf2Layers) + GerberLayerCount));
        PrintEkf2("ekf2_all_files.pdf",
                  std::vector<std::string>(std::begin(Ekf2Layers), std::end(Ekf2Layers)));
        PrintTexts("groff_texts.pdf");
        for (const std::string layer : Ekf2Layers) {
            PrintEkf2("ekf2_" + layer.substr(0, layer.find('.')) + ".pdf", {layer});
        }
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

// The program's PDF module with the page's allowance given: the page's own cost, so that a page
// the program refuses opens as one within its allowance would.
class AllowedModules final : public exchange::ExchangeModules {
public:
    explicit AllowedModules(int64_t allowance) : m_allowance(allowance) {}
    int ImportPdfPage(model::DrawingDocument*, dwg::CDwgDatabase& database,
                      const std::string& path) override {
        print::PdfImportSettings settings = print::ProgramPdfImportSettings();
        settings.maxCost = m_allowance;
        return print::ImportPdfPage(database, path, 1, settings);
    }

private:
    int64_t m_allowance;
};

// Opens the page into a new drawing, as the open's read does, with the program's allowance or
// the one given, tells its peak address space through the channel and ends the process with the
// result.
[[noreturn]] void OpenInChild(const std::string& path, int64_t allowance, int channel) {
    bench_support::BenchDrawing drawing;
    print::PdfImportModules programModules(1);
    AllowedModules allowedModules(allowance);
    exchange::ImportRequest request;
    request.path = path;
    request.typeId = exchange::FileTypePdfImport;
    request.placementMode = 0;
    request.modules =
        allowance > 0 ? static_cast<exchange::ExchangeModules*>(&allowedModules) : &programModules;
    const int result = exchange::ImportExchangeFile(request);
    const uint64_t peak = test_support::ProcessStatusBytes("VmPeak:");
    const bool told = write(channel, &peak, sizeof peak) == sizeof peak;
    _exit(told ? static_cast<uint8_t>(-result) : 255);
}

// allowance 0: the program's.
OpenCost Open(const std::string& path, int64_t allowance = 0) {
    OpenCost cost;
    int channel[2];
    if (pipe(channel) != 0) {
        cost.result = -1;
        return cost;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        OpenInChild(path, allowance, channel[1]);
    }
    close(channel[1]);
    uint64_t peakAddressSpace = 0;
    const bool told = read(channel[0], &peakAddressSpace, sizeof peakAddressSpace) ==
                      static_cast<ssize_t>(sizeof peakAddressSpace);
    close(channel[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || !told) {
        cost.result = -1;
        return cost;
    }
    cost.result = -WEXITSTATUS(status);
    cost.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    cost.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    cost.peakAddressMegabytes = static_cast<double>(peakAddressSpace) / (1024.0 * 1024.0);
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
    state.counters["peak_AS_MB"] = cost.peakAddressMegabytes;
    state.counters["ms_per_KB"] = perKilobyte.seconds * 1000.0;
    state.counters["MB_per_KB"] = perKilobyte.megabytes;
    const auto print = Measured().find(TwoLayerPrint);
    if (print != Measured().end() && print->second.seconds > 0.0) {
        state.counters["print_time_x"] = perKilobyte.seconds / print->second.seconds;
        state.counters["print_memory_x"] = perKilobyte.megabytes / print->second.megabytes;
    }
}

class NowhereSink final : public print::PdfPageSink {
public:
    void AddElement(model::ElementRecord&) override {}
};

// The page's cost as the walk that counts it before anything is made counts it; 0 when the page
// does not open.
int64_t PageCost(const std::string& path) {
    print::PdfReader reader;
    std::vector<uint8_t> content;
    print::PdfPageBox box;
    if (reader.OpenPdf(path, content, box, 1) != print::PdfOpenOk) {
        return 0;
    }
    print::PdfImportSettings settings = print::ProgramPdfImportSettings();
    settings.maxCost = INT64_MAX / 2;
    NowhereSink nowhere;
    print::PdfContentInterpreter interpreter(reader, settings, nowhere);
    const print::PdfPageFrame frame = print::PdfPageFrameOf(box, reader.m_pageRotation);
    return interpreter.CountPdfPage(content, frame) == 0 ? interpreter.Cost() : 0;
}

std::map<std::string, PerKilobyte>& MeasuredUnits() {
    static std::map<std::string, PerKilobyte> measured;
    return measured;
}

void BM_PdfPageUnitCost(benchmark::State& state, const std::string& name) {
    const std::string path = (WorkFolder() / name).string();
    const int64_t units = fs::exists(path) ? PageCost(path) : 0;
    if (units <= 0) {
        state.SkipWithError("the page was not made or does not open");
        return;
    }
    OpenCost cost;
    for (auto _ : state) {
        cost = Open(path, units);
        state.SetIterationTime(cost.cpuSeconds);
    }
    if (cost.result != 0) {
        state.SkipWithError("the page did not open (more than the memory left holds?)");
        return;
    }
    const double count = static_cast<double>(units);
    const PerKilobyte perUnit{std::max(0.0, cost.cpuSeconds - Baseline().cpuSeconds) / count,
                              std::max(0.0, cost.peakMegabytes - Baseline().peakMegabytes) / count};
    MeasuredUnits()[name] = perUnit;
    state.counters["units"] = count;
    state.counters["result"] = cost.result;
    state.counters["us_per_unit"] = perUnit.seconds * 1e6;
    state.counters["bytes_per_unit"] = perUnit.megabytes * 1024.0 * 1024.0;
    state.counters["AS_bytes_per_unit"] =
        std::max(0.0, cost.peakAddressMegabytes - Baseline().peakAddressMegabytes) * 1024.0 *
        1024.0 / count;
    const auto print = MeasuredUnits().find(TwoLayerPrint);
    if (print != MeasuredUnits().end() && print->second.seconds > 0.0) {
        state.counters["unit_time_x"] = perUnit.seconds / print->second.seconds;
        state.counters["unit_memory_x"] = perUnit.megabytes / print->second.megabytes;
    }
}

// The two-layer print first, for every other page is set beside it.
const bool Registered = [] {
    std::vector<std::string> names = Pages();
    std::stable_partition(names.begin(), names.end(),
                          [](const std::string& name) { return name == TwoLayerPrint; });
    using Run = void (*)(benchmark::State&, const std::string&);
    const std::pair<std::string, Run> families[] = {{"BM_OpenPdfPage/", BM_OpenPdfPage},
                                                    {"BM_PdfPageUnitCost/", BM_PdfPageUnitCost}};
    for (const auto& [family, run] : families) {
        for (const std::string& name : names) {
            benchmark::RegisterBenchmark((family + name).c_str(), run, name)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace
