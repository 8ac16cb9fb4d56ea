// Opening page 1 of a large PDF (about 50 MB, many pages with Flate content): the reader parses
// every object up front, so this measures the whole cross-reference and object pass plus one
// page's decoding. `qpdf --check` of the same file runs beside it as the yardstick.

#include "print/pdf_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

#include "bench/support/outside_program.h"

namespace {

// With two objects a page beside the catalog and the page tree, 2000 pages make 4002 objects and
// 4003 cross-reference entries, the free entry 0 included.
constexpr int PageCount = 2000;

// The sequence is seeded from the page number alone, so pages differ from one another yet every
// run builds the same text. The loop stops at the first line that reaches 58000 bytes, so a page
// ends slightly above that.
std::string PageContent(int page) {
    std::string content;
    uint32_t state = static_cast<uint32_t>(page) * 2654435761u + 1;
    char line[96];
    while (content.size() < 58000) {
        state = state * 1103515245u + 12345u;
        // The shift leaves 16 bits, so the cast is never negative and x stays within 0 to 594.
        int x = static_cast<int>(state >> 16) % 595;
        state = state * 1103515245u + 12345u;
        int y = static_cast<int>(state >> 16) % 842;
        std::snprintf(line, sizeof line, "%d %d m %d %d l %d.%d %d c S\n", x, y, y % 595, x, x + y,
                      static_cast<int>(state % 10), static_cast<int>(state >> 24));
        content += line;
    }
    return content;
}

std::string Compressed(const std::string& text) {
    // compress2 takes the buffer's capacity in size and puts the compressed length there.
    // compressBound gives the worst case; without the later resize the unused tail would go into
    // the stream and its /Length.
    uLongf size = compressBound(text.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(text.data()), text.size(), 1);
    out.resize(size);
    return out;
}

// The generated file, removed when the program ends.
struct TemporaryFile {
    std::string path;
    ~TemporaryFile() { std::filesystem::remove(path); }
};

// Objects: 1 catalog, 2 page tree, then per page its page object and its content stream.
std::string LargePdfPath() {
    // The static runs this once, at the first call, so both benchmarks read the same file. The
    // stream closes as the lambda returns, before anyone opens the path.
    static const TemporaryFile file{[] {
        std::string file = std::filesystem::temp_directory_path() / "corvex-pdf-reader-bench.pdf";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::vector<size_t> offsets;
        size_t written = 0;
        // Every write must go through put: written is the byte offset that the cross-reference
        // table records. Binary mode keeps each newline one byte.
        auto put = [&](const std::string& text) {
            out << text;
            written += text.size();
        };
        put("%PDF-1.4\n");
        // Offsets are pushed in object order, so offsets[i] belongs to object i + 1.
        offsets.push_back(written);
        put("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
        offsets.push_back(written);
        std::string kids;
        // Page objects take the odd numbers 3, 5 to 4001, each followed by its content stream:
        // page 1 is object 5, its stream 6.
        for (int page = 0; page < PageCount; ++page) {
            kids += std::to_string(3 + 2 * page) + " 0 R ";
        }
        put("2 0 obj\n<< /Type /Pages /MediaBox [0 0 595 842] /Count " + std::to_string(PageCount) +
            " /Kids [" + kids + "] >>\nendobj\n");
        for (int page = 0; page < PageCount; ++page) {
            int number = 3 + 2 * page;
            offsets.push_back(written);
            put(std::to_string(number) + " 0 obj\n<< /Type /Page /Parent 2 0 R /Contents " +
                std::to_string(number + 1) + " 0 R >>\nendobj\n");
            std::string data = Compressed(PageContent(page));
            offsets.push_back(written);
            put(std::to_string(number + 1) + " 0 obj\n<< /Length " + std::to_string(data.size()) +
                " /Filter /FlateDecode >>\nstream\n" + data + "\nendstream\nendobj\n");
        }
        size_t xref = written;
        put("xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n");
        char entry[32];
        for (size_t offset : offsets) {
            // A cross-reference entry must be exactly 20 bytes, hence the ten padded digits and
            // the space before the newline.
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
            put(entry);
        }
        put("trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
            " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
        return file;
    }()};
    return file.path;
}

// The file is generated before the timed loop. A new reader each iteration makes every open parse
// from the start.
void OpenFirstPage(benchmark::State& state) {
    const std::string path = LargePdfPath();
    for (auto _ : state) {
        print::PdfReader reader;
        std::vector<uint8_t> content;
        print::PdfPageBox box;
        if (reader.OpenPdf(path, content, box, 1) != print::PdfOpenOk) {
            state.SkipWithError("the generated PDF did not open");
            return;
        }
        benchmark::DoNotOptimize(content.data());
    }
    state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void QpdfCheck(benchmark::State& state) {
    const std::string path = LargePdfPath();
    for (auto _ : state) {
        // qpdf works in a process of its own, so compare wall time, not this process's CPU time.
        if (bench_support::RunQuietly({"qpdf", "--check", path}) < 0) {
            state.SkipWithError("qpdf could not be run");
            return;
        }
    }
}

} // namespace

BENCHMARK(OpenFirstPage)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(QpdfCheck)->Unit(benchmark::kSecond)->Iterations(1);
