// The image conversion through the converter: the stand-in converter against djpeg's reading of
// the same JPG, and the rules of the start and the wait with stand-ins written by the test.

#include "engine/files/image_converter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "engine/files/bmp_file.h"
#include "engine/input/busy_dialogs.h"
#include "platform/dib_header.h"
#include "tests/support/run_program.h"
#include "tests/support/test_paths.h"

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr int PictureWidth = 37; // rows that need padding
constexpr int PictureHeight = 23;

// A busy dialog whose Cancel is pressed at once.
class CancelledBusy final : public input::BusyDialogs {
public:
    int shown = 0;
    void ShowBusyDialog() override { ++shown; }
    void ShowFileReadBusyDialog() override {}
    void ShowPlotterOutputDialog(std::string_view) override {}
    void SetBusyDialogText(std::string_view) override {}
    int EndBusyDialog() override { return 1; }
    // Zero is the answer for a cancelled dialog, so the wait can end at its first look instead of
    // running into the time limit.
    int BusyNotCancelled() const override { return 0; }
    int YieldToMessages() override { return 0; }
    int YieldToMessagesKeepView(model::DrawingView*) override { return 0; }
    int YieldToMessagesKeepDocument(model::DrawingDocument*) override { return 0; }
    void DrawProgressBar(int64_t, int64_t) override {}
};

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// The pixels of a 24-bit bitmap file, rows from the top.
std::vector<Rgb> BitmapPixels(const fs::path& path, int& width, int& height) {
    const std::optional<LoadedBmp> bmp = LoadBmpFile(path);
    // A file that cannot be loaded gives an empty list and leaves width and height untouched, so a
    // caller has to check for emptiness before trusting a comparison.
    if (!bmp) {
        return {};
    }
    const platform::DibHeader header = platform::DecodeDibHeader(bmp->block.data());
    // An ASSERT is not possible here, because it returns without a value and this function returns
    // one.
    EXPECT_EQ(header.bitCount, 24);
    width = header.width;
    height = std::abs(header.height);
    // Rows are padded to a multiple of 4 bytes: 37 pixels take 111 bytes, and (111 + 3) with the
    // two low bits cleared is 112.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    std::vector<Rgb> pixels;
    for (int y = 0; y < height; ++y) {
        // A positive height means that the bottom row is stored first, a negative one that the top
        // row is. Both end up in the same order, so files from different writers can be compared.
        const int row = header.height > 0 ? height - 1 - y : y;
        const uint8_t* p = bmp->block.data() + platform::DibHeaderBytes + row * stride;
        for (int x = 0; x < width; ++x) {
            // A 24-bit pixel is stored as blue, green, red, hence the reversed indexes.
            pixels.push_back({p[x * 3 + 2], p[x * 3 + 1], p[x * 3]});
        }
    }
    return pixels;
}

// Holds the setup passed to each conversion. SetUp fills in only the data folder, so a test has to
// call UseBuiltConverter or UseScript, or set installFolder itself, before it converts.
class ImageConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "converter_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        // Results get a folder apart from the sources and scripts, so a test can count the files
        // in it and see only what conversions left behind.
        m_data = m_folder / "data";
        fs::create_directories(m_data);
        m_setup.dataFolder = m_data;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The converter of the build, in the folder the programs are built in.
    void UseBuiltConverter() {
        m_setup.programs.installFolder = fs::path(test_support::BinaryFolder()) / "apps/corvex";
    }
    // A stand-in converter script in a folder of its own.
    void UseScript(const std::string& body) {
        const fs::path install = m_folder / "bin";
        fs::create_directories(install);
        const fs::path program = install / "MARFIN.EXE";
        // The temporary stream is closed by the end of this statement. That matters because Linux
        // refuses to execute a file that is still open for writing.
        std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
        ::chmod(program.c_str(), 0755);
        m_setup.programs.installFolder = install;
    }
    fs::path Jpeg() {
        const fs::path ppm = m_folder / "picture.ppm";
        {
            // The enclosing block closes the stream, so the whole picture is on disk before cjpeg
            // reads it.
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << PictureWidth << " " << PictureHeight << "\n255\n";
            for (int y = 0; y < PictureHeight; ++y) {
                for (int x = 0; x < PictureWidth; ++x) {
                    // Red grows to the right, green grows downwards and blue alternates from pixel
                    // to pixel, so a mirrored picture, swapped channels or a wrong row length
                    // would all change the result.
                    out.put(static_cast<char>(x * 255 / PictureWidth));
                    out.put(static_cast<char>(y * 255 / PictureHeight));
                    out.put(static_cast<char>((x + y) % 2 == 0 ? 200 : 60));
                }
            }
        }
        // Blanks, an apostrophe and double quotes would split or alter the name if it passed
        // through a shell unquoted.
        const fs::path jpeg = m_folder / "a picture's \"copy\".jpg";
        EXPECT_EQ(test_support::RunProgram(
                      {"/usr/bin/cjpeg", "-quality", "90", "-outfile", jpeg.string(), ppm.string()})
                      .status,
                  0);
        return jpeg;
    }

    fs::path m_folder;
    fs::path m_data;
    ImageConverterSetup m_setup;
};

TEST_F(ImageConverterTest, TheConvertedBitmapMatchesDjpeg) {
    UseBuiltConverter();
    const fs::path jpeg = Jpeg();
    const fs::path reference = m_folder / "reference.bmp";
    ASSERT_EQ(test_support::RunProgram(
                  {"/usr/bin/djpeg", "-bmp", "-outfile", reference.string(), jpeg.string()})
                  .status,
              0);
    ASSERT_EQ(ConvertImageToBmp(m_setup, jpeg.string()), ImageConverted);
    int width = 0;
    int height = 0;
    const std::vector<Rgb> converted = BitmapPixels(ConvertedBitmapPath(m_data), width, height);
    EXPECT_EQ(width, PictureWidth);
    EXPECT_EQ(height, PictureHeight);
    int refWidth = 0;
    int refHeight = 0;
    const std::vector<Rgb> expected = BitmapPixels(reference, refWidth, refHeight);
    // The loop indexes both lists by the same counter, so the sizes must agree first. The next
    // check is needed too, because two failed loads would give two empty, equal lists.
    ASSERT_EQ(converted.size(), expected.size());
    ASSERT_FALSE(converted.empty());
    for (size_t i = 0; i < converted.size(); ++i) {
        // One step of difference per channel is allowed, so the two decoders may round
        // differently.
        EXPECT_LE(std::abs(converted[i].r - expected[i].r), 1) << i;
        EXPECT_LE(std::abs(converted[i].g - expected[i].g), 1) << i;
        EXPECT_LE(std::abs(converted[i].b - expected[i].b), 1) << i;
    }
}

TEST_F(ImageConverterTest, ArgumentsReachTheConverterWhole) {
    const fs::path seen = m_folder / "arguments.txt";
    // The script writes the argument count and the three arguments on a line each, then puts "BM"
    // into the file named by the second argument so that the run leaves a result.
    UseScript("printf '%s\\n' \"$#\" \"$1\" \"$2\" \"$3\" > '" + seen.string() +
              "'\nprintf BM > \"$2\"");
    const fs::path source = m_folder / "with blanks and \"quotes\" 'too'.jpg";
    std::ofstream(source) << "x";
    EXPECT_EQ(ConvertImageToBmp(m_setup, source.string()), ImageConverted);
    std::ifstream in(seen);
    std::string count, first, second, third;
    std::getline(in, count);
    std::getline(in, first);
    std::getline(in, second);
    std::getline(in, third);
    // A count of 3 shows that the blanks in the source name did not split it into several
    // arguments.
    EXPECT_EQ(count, "3");
    EXPECT_EQ(first, source.string());
    EXPECT_EQ(second, ConvertedBitmapPath(m_data).string());
    EXPECT_EQ(third, "TOBMP");
}

TEST_F(ImageConverterTest, FailuresGiveMinusOneAndLeaveNoOldBitmap) {
    const fs::path source = m_folder / "picture.jpg";
    std::ofstream(source) << "x";
    const fs::path old = ConvertedBitmapPath(m_data);
    struct Case {
        const char* name;
        std::string script; // empty: no converter installed
        bool cancel = false;
        std::string source;
    };
    // The two "sleep 30" rows part ways through the cancel flag: one ends by the dialog, the other
    // by the time limit. The last two rows use a script that would succeed, so their failure has
    // to come from the source path.
    const Case cases[] = {
        {"writes nothing", "exit 0", false, source.string()},
        {"missing converter", "", false, source.string()},
        {"cancelled", "sleep 30", true, source.string()},
        {"out of time", "sleep 30", false, source.string()},
        {"source is a folder", "printf BM > \"$2\"", false, m_folder.string()},
        {"no source", "printf BM > \"$2\"", false, (m_folder / "none.jpg").string()},
    };
    for (const Case& c : cases) {
        // A bitmap from an earlier run is planted before each case. If it survived a failure, it
        // could be taken for the new result.
        std::ofstream(old) << "old";
        if (c.script.empty()) {
            m_setup.programs.installFolder = m_folder / "nowhere";
        } else {
            UseScript(c.script);
        }
        CancelledBusy cancelled;
        // The dialog is declared inside the loop and outlives the run that uses it; the other
        // cases run without any dialog.
        m_setup.busy = c.cancel ? &cancelled : nullptr;
        m_setup.timeLimit = std::chrono::milliseconds(300);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunImageConverter(m_setup, c.source, false), ImageNotConverted) << c.name;
        // Ten seconds is well below the script's 30, so this fails if the call waits for the
        // converter to finish by itself.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.name;
        EXPECT_FALSE(fs::exists(old)) << c.name;
    }
}

// Each conversion writes a new file of a name of its own, readable by the user alone, in the
// data folder; a conversion that fails leaves no file, and a data folder that is not absolute is
// refused.
TEST_F(ImageConverterTest, NewBitmapsHaveFilesOfTheirOwn) {
    UseScript("printf BM > \"$2\"");
    const fs::path source = m_folder / "picture.jpg";
    std::ofstream(source) << "x";
    const std::optional<fs::path> first = ConvertImageToNewBmp(m_setup, source.string());
    const std::optional<fs::path> second = ConvertImageToNewBmp(m_setup, source.string());
    // Both results are dereferenced below, so a failed conversion must end the test here.
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const fs::path& made : {*first, *second}) {
        EXPECT_EQ(made.parent_path(), m_data);
        // The fixed name belongs to ConvertImageToBmp; a new bitmap under that name could be
        // overwritten by the next such conversion.
        EXPECT_NE(made.filename(), ConvertedBitmapName);
        std::ifstream in(made);
        std::string bytes;
        in >> bytes;
        EXPECT_EQ(bytes, "BM");
        // The mask keeps all read, write and execute bits of group and others, and none of them
        // may be set.
        EXPECT_EQ(fs::status(made).permissions() & (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none);
    }

    UseScript("exit 0");
    EXPECT_FALSE(ConvertImageToNewBmp(m_setup, source.string()));
    UseScript("printf BM > \"$2\"");
    EXPECT_FALSE(ConvertImageToNewBmp(m_setup, (m_folder / "none.jpg").string()));
    // Counts everything in the data folder. The two bitmaps made above are still there, so a third
    // entry would be a leftover of one of the failures.
    const size_t files = static_cast<size_t>(
        std::distance(fs::directory_iterator(m_data), fs::directory_iterator()));
    EXPECT_EQ(files, 2u) << "failed conversions leave nothing";

    // Works on a copy, so only the folder differs from the setup that succeeded before.
    ImageConverterSetup relative = m_setup;
    relative.dataFolder = "data";
    EXPECT_FALSE(ConvertImageToNewBmp(relative, source.string()));
}

} // namespace
} // namespace files
