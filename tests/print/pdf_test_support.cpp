/*
 * Drives the PDF writer through whole documents and inspects the results. A test prepares a
 * document with SetUpSampleDocument, saves it with SaveDocument, then checks the file with
 * programs started by RunTool, or renders a page and measures its ink with FindInk. TestBitmaps
 * supplies images from memory, and two writers wrap the system file writer to cut output short or
 * count bytes. Tool output and rendered pages have fixed names in the scratch folder, so a later
 * run there overwrites an earlier one.
 */
#include "tests/print/pdf_test_support.h"

#include "platform/font_engine.h"
#include "print/pdf_font_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace print_test {
namespace {

constexpr int ContextLines = 3;

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string Printable(const std::string& line) {
    std::string out;
    for (unsigned char c : line) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// The range is zero-based and excludes its end, while the printed numbers count from 1. Lines past
// the end are skipped, so texts of unequal length can share one range.
void AppendContext(std::ostringstream& out, const char* mark, const std::vector<std::string>& lines,
                   size_t from, size_t to) {
    for (size_t i = from; i < to && i < lines.size(); ++i) {
        out << mark << " " << (i + 1) << ": " << Printable(lines[i]) << "\n";
    }
}

} // namespace

ScratchFolder::ScratchFolder() {
    std::string pattern = testing::TempDir() + "corvex-pdf-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch folder from " << pattern;
    }
    m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting makes the names comparable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the full sequence: create, pages, fonts, page objects, images, trailer, commit. A failed
// creation or commit returns its own code, a failure between them returns Failed, and each of
// these failures ends in AbortPdfFile.
int16_t SaveDocument(print::CPdfDocument& document, const std::vector<PageDrawer>& pages,
                     const print::BitmapPixels& bitmaps) {
    using print::CPdfDocument;
    if (const int16_t created = document.CreatePdfFile(); created != CPdfDocument::Ok) {
        document.AbortPdfFile();
        return created;
    }
    bool failed = false;
    for (const PageDrawer& draw : pages) {
        if (document.OpenPageResourceFile() != CPdfDocument::Ok ||
            document.OpenPageContentFile() != CPdfDocument::Ok) {
            failed = true;
            break;
        }
        draw(document);
        document.ClosePageContentFile();
        document.ClosePageResourceFile();
        document.EndPdfPage();
        // The results of the close and end calls above are not looked at; an error they leave in
        // the document stops the loop here.
        if (document.Error() != 0) {
            failed = true;
            break;
        }
    }
    if (!failed) {
        bool fontsWritten =
            print::WritePdfFonts(document, platform::ActiveFontEngine()) == CPdfDocument::Ok;
        // Page objects are skipped when the fonts failed, but images and trailer are still
        // attempted; one failure is enough to prevent the commit.
        bool pagesWritten = fontsWritten && document.WritePdfPages() == CPdfDocument::Ok;
        bool imagesWritten = document.WritePdfImages(bitmaps) == CPdfDocument::Ok;
        bool trailerWritten = document.WritePdfTrailer() == CPdfDocument::Ok;
        failed = !pagesWritten || !imagesWritten || !trailerWritten;
    }
    const int16_t committed = failed ? CPdfDocument::Failed : document.CommitPdfFile();
    if (committed != CPdfDocument::Ok) {
        document.AbortPdfFile();
    }
    return committed;
}

// Adding a handle again replaces its bitmap. The pixels must number width times height, row by
// row, since GetBitmapPixel computes its index from that: in the 2 by 2 sample, column 0 of row 1
// is index 2.
void TestBitmaps::Add(print::BitmapHandle handle, int width, int height,
                      std::vector<uint32_t> pixels) {
    m_bitmaps[handle] = Bitmap{width, height, std::move(pixels)};
}

uint16_t TestBitmaps::GetBitmapWidth(print::BitmapHandle bitmap) const {
    auto found = m_bitmaps.find(bitmap);
    return found == m_bitmaps.end() ? 0 : static_cast<uint16_t>(found->second.width);
}

uint16_t TestBitmaps::GetBitmapHeight(print::BitmapHandle bitmap) const {
    auto found = m_bitmaps.find(bitmap);
    return found == m_bitmaps.end() ? 0 : static_cast<uint16_t>(found->second.height);
}

uint32_t TestBitmaps::GetBitmapPixel(int column, int row, print::BitmapHandle bitmap) const {
    auto found = m_bitmaps.find(bitmap);
    if (found == m_bitmaps.end() || column < 0 || row < 0 || column >= found->second.width ||
        row >= found->second.height) {
        return 0xFFFFFFFFu;
    }
    return found->second.pixels[static_cast<size_t>(row * found->second.width + column)];
}

TestBitmaps SampleBitmaps() {
    TestBitmaps bitmaps;
    bitmaps.Add(SampleBitmap, 2, 2,
                {SampleTopLeft, SampleTopRight, SampleBottomLeft, SampleBottomRight});
    return bitmaps;
}

void DrawSamplePage(print::CPdfDocument& document) {
    int32_t image = document.RegisterPdfImage(SampleBitmap);
    document.UsePageImage(image);
    // These lines leave q open with a matrix that stretches the unit square of the image over x
    // 160 to 240 and y 40 to 120; the Q after the image restores the state.
    for (const char* line :
         {"1.0 0.0 0.0 RG", "4.000 w", "20 200 m", "260 200 l", "S", "0.0 0.0 1.0 rg",
          "20 20 100 60 re", "f", "q", "80 0 0 80 160 40 cm"}) {
        document.WriteContentLine(line);
    }
    document.WriteContentLine("/Im" + std::to_string(image) + " Do");
    document.WriteContentLine("Q");
    document.WriteResourceLine("/ProcSet [ /PDF /ImageC ]");
    document.WritePageResourceDict();
    document.ClearPageResources();
}

void SetUpSampleDocument(print::CPdfDocument& document, const std::string& folder) {
    document.m_path = folder + "/drawing.pdf";
    document.m_dataFolder = folder + "/data";
    document.m_paperWidth = 100.0;
    document.m_paperHeight = 80.0;
    document.m_creationDate = print::PdfDate{2024, 3, 5};
}

// Passes on as many bytes as the budget still covers, then reports failure, much like a disk
// filling up. With 10 left, a write of 6 succeeds; the next write of 6 stores 4 bytes and returns
// false. An empty write succeeds even at zero.
bool FailingWriter::Write(int fd, std::span<const uint8_t> data) {
    size_t allowed = static_cast<size_t>(std::clamp<int64_t>(m_budget, 0, data.size()));
    m_budget -= static_cast<int64_t>(allowed);
    if (allowed > 0 && !print::SystemFileWriter().Write(fd, data.first(allowed))) {
        return false;
    }
    return allowed == data.size();
}

bool CountingWriter::Write(int fd, std::span<const uint8_t> data) {
    m_total += static_cast<int64_t>(data.size());
    return print::SystemFileWriter().Write(fd, data);
}

// Starts the program directly, without a shell, so arguments need no quoting; the first names the
// program, so the list must not be empty. The status is the exit code, 127 when the program can't
// start, or 128 when it didn't exit normally.
ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& scratchFolder) {
    ToolResult result;
    std::string outputPath = scratchFolder + "/tool-output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Must follow the open, so that stderr joins stdout in the same file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.status = 127;
        result.output = "cannot start " + arguments[0] + ": " + std::strerror(spawned);
        return result;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    result.output = ReadWholeFile(outputPath);
    return result;
}

void ExpectQpdfAccepts(const std::string& pdfPath, const std::string& scratchFolder) {
    ToolResult run = RunTool({"qpdf", "--check", pdfPath}, scratchFolder);
    EXPECT_EQ(run.status, 0) << "qpdf --check " << pdfPath << ":\n" << run.output;
}

// Gives 0xRRGGBB from three bytes per pixel; at width 10, position (2, 1) starts at byte 36. The
// caller keeps x and y inside the image.
uint32_t Raster::Pixel(int x, int y) const {
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (uint32_t{rgb[at]} << 16) | (uint32_t{rgb[at + 1]} << 8) | rgb[at + 2];
}

namespace {

template <typename IsInked> InkBox FindInkWhere(int width, int height, const IsInked& inked) {
    // Starts inside out, so the first inked pixel sets all four sides. Without ink the starting
    // values stay, and the right side at -1 tells an empty page.
    InkBox box{width, height, -1, -1};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (inked(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

} // namespace

// Anything but pure white counts as ink, so faint antialiased edges widen the box.
InkBox FindInk(const Raster& raster) {
    return FindInkWhere(raster.width, raster.height,
                        [&](int x, int y) { return raster.Pixel(x, y) != 0xFFFFFF; });
}

InkBox FindInk(const platform::RasterDevice& page) {
    return FindInkWhere(page.Width(), page.Height(),
                        [&](int x, int y) { return page.Pixel(x, y) != platform::White; });
}

// At 72 dots per inch one pixel covers one PDF point, so page distances compare directly with
// pixel distances. The singlefile option keeps the page number out of the output name, which is
// why page.ppm can be read back.
std::optional<Raster> RenderPage(const std::string& pdfPath, int page,
                                 const std::string& scratchFolder) {
    std::string prefix = scratchFolder + "/page";
    std::string number = std::to_string(page);
    ToolResult run = RunTool(
        {"pdftoppm", "-r", "72", "-f", number, "-l", number, "-singlefile", pdfPath, prefix},
        scratchFolder);
    if (run.status != 0) {
        ADD_FAILURE() << "pdftoppm failed (" << run.status << "): " << run.output;
        return std::nullopt;
    }
    std::istringstream in(ReadWholeFile(prefix + ".ppm"));
    std::string magic;
    int maxValue = 0;
    Raster raster;
    in >> magic >> raster.width >> raster.height >> maxValue;
    // Exactly one whitespace byte ends the header; skipping more could swallow pixel bytes that
    // happen to equal a space.
    in.get();
    // A maximum of 255 means one byte per sample, which the buffer size below relies on.
    if (magic != "P6" || maxValue != 255 || raster.width <= 0 || raster.height <= 0) {
        ADD_FAILURE() << "pdftoppm wrote no readable PPM image";
        return std::nullopt;
    }
    raster.rgb.resize(static_cast<size_t>(raster.width) * static_cast<size_t>(raster.height) * 3);
    in.read(reinterpret_cast<char*>(raster.rgb.data()),
            static_cast<std::streamsize>(raster.rgb.size()));
    if (!in) {
        ADD_FAILURE() << "pdftoppm's PPM image is cut short";
        return std::nullopt;
    }
    return raster;
}

// Returns an empty string for equal texts. Texts that differ just in a final newline split into
// the same lines, so the reported line lies past the end and the byte counts show the difference.
std::string DescribeDifference(const std::string& expected, const std::string& actual) {
    if (expected == actual) {
        return {};
    }
    std::vector<std::string> want = SplitLines(expected);
    std::vector<std::string> got = SplitLines(actual);
    size_t first = 0;
    while (first < want.size() && first < got.size() && want[first] == got[first]) {
        ++first;
    }
    size_t from = first > ContextLines ? first - ContextLines : 0;
    std::ostringstream out;
    out << "files differ (expected " << expected.size() << " bytes, got " << actual.size()
        << "); first difference at line " << (first + 1) << "\n";
    AppendContext(out, "expected", want, from, first + ContextLines + 1);
    AppendContext(out, "actual  ", got, from, first + ContextLines + 1);
    return out.str();
}

} // namespace print_test
