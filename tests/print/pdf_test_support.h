#pragma once
// Helpers of the PDF writer tests: scratch folders, a save driven the way the print job drives
// it, stand-in bitmaps, a disk that fails, and the outside checkers qpdf and pdftoppm.

#include "platform/raster_device.h"
#include "print/bitmap_pixels.h"
#include "print/output_file.h"
#include "print/pdf_document.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace print_test {

// A fresh folder under the test's temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Sub(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// Names of the entries of a folder, sorted; empty when the folder is missing.
std::vector<std::string> ListFolder(const std::string& folder);

// Draws one page: writes its content lines and resource lines.
using PageDrawer = std::function<void(print::CPdfDocument&)>;

// Saves the way the print job does: create, every page through its work files, the final parts,
// then commit, or abort after the first failure. Returns 0, -1, or what the creation or the commit
// returned.
int16_t SaveDocument(print::CPdfDocument& document, const std::vector<PageDrawer>& pages,
                     const print::BitmapPixels& bitmaps);

// Small in-memory bitmaps keyed by handle.
class TestBitmaps final : public print::BitmapPixels {
public:
    void Add(print::BitmapHandle handle, int width, int height, std::vector<uint32_t> pixels);

    uint16_t GetBitmapWidth(print::BitmapHandle bitmap) const override;
    uint16_t GetBitmapHeight(print::BitmapHandle bitmap) const override;
    uint32_t GetBitmapPixel(int column, int row, print::BitmapHandle bitmap) const override;

private:
    struct Bitmap {
        int width;
        int height;
        std::vector<uint32_t> pixels;
    };
    std::map<print::BitmapHandle, Bitmap> m_bitmaps;
};

// The sample page: a red line 4 points wide from (20, 200) to (260, 200), a blue rectangle
// (20, 20)-(120, 80) and the 2 x 2 sample bitmap stretched over (160, 40)-(240, 120), on a
// 100 x 80 mm page (283 x 226 points).
constexpr print::BitmapHandle SampleBitmap = 7;
constexpr uint32_t SampleTopLeft = 0xFF0000;
constexpr uint32_t SampleTopRight = 0x00FFFF;
constexpr uint32_t SampleBottomLeft = 0x1E3C5A;
constexpr uint32_t SampleBottomRight = 0xFFFFFF;
TestBitmaps SampleBitmaps();
void DrawSamplePage(print::CPdfDocument& document);
// A document set up for the sample page, writing into the folder.
void SetUpSampleDocument(print::CPdfDocument& document, const std::string& folder);

// Passes bytes on to the disk until a budget is spent, then fails every write.
class FailingWriter final : public print::FileWriter {
public:
    explicit FailingWriter(int64_t budget) : m_budget(budget) {}
    bool Write(int fd, std::span<const uint8_t> data) override;

private:
    int64_t m_budget;
};

// Counts the bytes that reach the disk.
class CountingWriter final : public print::FileWriter {
public:
    bool Write(int fd, std::span<const uint8_t> data) override;
    int64_t Total() const { return m_total; }

private:
    int64_t m_total = 0;
};

// Runs a program found on PATH with an argument vector (no shell); exit status and the merged
// stdout and stderr. A program that cannot be started gives status 127 and says so.
struct ToolResult {
    int status = -1;
    std::string output;
};
ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& scratchFolder);

// Fails the current test unless `qpdf --check` finds the file free of errors and warnings.
void ExpectQpdfAccepts(const std::string& pdfPath, const std::string& scratchFolder);

// One page rendered by pdftoppm at 72 dpi, so one pixel per point; y counts down from the top.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    uint32_t Pixel(int x, int y) const; // 0xRRGGBB
};
// The box of the pixels that are not white; left > right when the page is blank.
struct InkBox {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};
InkBox FindInk(const Raster& raster);
// The same box on a page a printer device painted.
InkBox FindInk(const platform::RasterDevice& page);
// Fails the current test (and returns nothing) when pdftoppm fails or its output is unreadable.
std::optional<Raster> RenderPage(const std::string& pdfPath, int page,
                                 const std::string& scratchFolder);

// Empty when equal; otherwise the first differing line of each with a few lines around it.
std::string DescribeDifference(const std::string& expected, const std::string& actual);

} // namespace print_test
