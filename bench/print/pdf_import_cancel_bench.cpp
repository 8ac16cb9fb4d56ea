// The PDF page import on a page of a million path operators: the whole page, and the time until
// the busy dialog's cancel (a progress callback that cancels at its first call) has ended it,
// which is what the user waits for after pressing the button.

#include "exchange/dwg/database/dwg_database.h"
#include "print/pdf_page_import.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The generated file, removed when the program ends.
struct TemporaryFile {
    std::string path;
    ~TemporaryFile() { std::filesystem::remove(path); }
};

std::string MillionOperatorPdf() {
    static const TemporaryFile file{[] {
        std::string content;
        for (int i = 0; i < 333334; ++i) {
            content += std::to_string(i % 500) + " 0 m 1 " + std::to_string(i % 700) + " l S\n";
        }
        const std::vector<std::string> bodies = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 595 842] >>",
            "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                "\nendstream",
        };
        std::string pdf = "%PDF-1.4\n";
        std::vector<size_t> offsets;
        for (size_t i = 0; i < bodies.size(); ++i) {
            offsets.push_back(pdf.size());
            pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
        }
        const size_t xref = pdf.size();
        pdf += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
        for (size_t offset : offsets) {
            const std::string number = std::to_string(offset);
            pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
        }
        pdf += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) +
               " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        const std::string path =
            std::filesystem::temp_directory_path() / "corvex-pdf-import-cancel-bench.pdf";
        std::ofstream(path, std::ios::binary) << pdf;
        return path;
    }()};
    return file.path;
}

int CancelAtOnce(void*, int, int, int* cancel) {
    *cancel = 1;
    return 1;
}

print::PdfImportSettings Settings() {
    print::PdfImportSettings settings;
    settings.maxCost = 2'000'000;
    return settings;
}

void BM_PdfImportWholeMillionOperatorPage(benchmark::State& state) {
    const std::string path = MillionOperatorPdf();
    for (auto _ : state) {
        dwg::CDwgDatabase database;
        benchmark::DoNotOptimize(print::ImportPdfPage(database, path, 1, Settings()));
    }
}
BENCHMARK(BM_PdfImportWholeMillionOperatorPage)->Unit(benchmark::kMillisecond);

// From the start of the import to its end by the cancel: the open and the first tokens.
void BM_PdfImportCancelledMillionOperatorPage(benchmark::State& state) {
    const std::string path = MillionOperatorPdf();
    for (auto _ : state) {
        dwg::CDwgDatabase database;
        database.SetProgressCallback(nullptr, CancelAtOnce);
        const int result = print::ImportPdfPage(database, path, 1, Settings());
        if (result != print::PdfImportCancelled) {
            state.SkipWithError("the import was not cancelled");
        }
    }
}
BENCHMARK(BM_PdfImportCancelledMillionOperatorPage)->Unit(benchmark::kMillisecond);

} // namespace
