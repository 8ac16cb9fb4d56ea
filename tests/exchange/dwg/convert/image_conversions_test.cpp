// IMAGE into one bitmap element: the corners from the insertion point and the vector lengths, the
// picture found by the definition's name or beside the drawing, JPEG files through the converter
// (a script standing in for it) into a file of their own that is gone afterwards, and pictures
// that cannot be loaded noted once for the open's message.

#include "engine/files/bmp_file.h"
#include "engine/files/image_converter.h"
#include "engine/model/element_record.h"
#include "engine/model/element_side_tables.h"
#include "exchange/dwg/convert/convert_context.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/images.h"
#include "tests/engine/display/dib_blocks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct ImagePlacement {
    Vector3 insertion{10, 20, 0};
    Vector3 u{0.1, 0, 0};
    Vector3 v{0, 0.1, 0};
    int width = 640;
    int height = 480;
};

std::string Groups(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

std::string Number(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::vector<std::string> PointGroups(int code, const Vector3& p) {
    return {std::to_string(code),      Number(p.x), std::to_string(code + 10), Number(p.y),
            std::to_string(code + 20), Number(p.z)};
}

std::string ImageEntity(const ImagePlacement& at, const std::string& handle) {
    std::vector<std::string> lines = {"0",          "IMAGE", "5", handle, "100",
                                      "AcDbEntity", "8",     "0", "100",  "AcDbRasterImage"};
    for (const auto& point :
         {PointGroups(10, at.insertion), PointGroups(11, at.u), PointGroups(12, at.v)}) {
        lines.insert(lines.end(), point.begin(), point.end());
    }
    lines.insert(lines.end(),
                 {"13", std::to_string(at.width), "23", std::to_string(at.height), "340", "40"});
    return Groups(lines);
}

std::string BlockRecord(const std::string& handle, const std::string& name) {
    return Groups({"0", "BLOCK_RECORD", "5", handle, "330", "1", "100", "AcDbSymbolTableRecord",
                   "100", "AcDbBlockTableRecord", "2", name});
}

// A drawing with one IMAGE in model space whose definition names the file; with copies, also a
// block holding an IMAGE of the same definition placed by a reference at twice the size in that
// many columns 100 apart.
std::string ImageDrawing(const std::string& fileName, const ImagePlacement& at, int copies = 0) {
    std::string text = Groups({"0", "SECTION",      "2", "HEADER",  "9",  "$ACADVER", "1", "AC1015",
                               "0", "ENDSEC",       "0", "SECTION", "2",  "TABLES",   "0", "TABLE",
                               "2", "BLOCK_RECORD", "5", "1",       "70", "3"}) +
                       BlockRecord("1F", "*Model_Space") + BlockRecord("1B", "*Paper_Space") +
                       BlockRecord("1C", "PICTURE") + Groups({"0", "ENDTAB", "0", "ENDSEC"});
    if (copies > 0) {
        text += Groups({"0", "SECTION", "2",  "BLOCKS", "0",  "BLOCK", "5",  "20", "8",  "0",
                        "2", "PICTURE", "70", "0",      "10", "0",     "20", "0",  "30", "0"}) +
                ImageEntity(at, "31") + Groups({"0", "ENDBLK", "5", "21", "8", "0", "0", "ENDSEC"});
    }
    text += Groups({"0", "SECTION", "2", "ENTITIES"}) + ImageEntity(at, "30");
    if (copies > 0) {
        text += Groups(
            {"0",  "INSERT", "5",  "32", "8",  "0", "2",  "PICTURE", "10", "0",
             "20", "0",      "30", "0",  "41", "2", "42", "2",       "70", std::to_string(copies),
             "44", "100"});
    }
    text += Groups({"0",   "ENDSEC",
                    "0",   "SECTION",
                    "2",   "OBJECTS",
                    "0",   "IMAGEDEF",
                    "5",   "40",
                    "100", "AcDbRasterImageDef",
                    "1",   fileName,
                    "10",  std::to_string(at.width),
                    "20",  std::to_string(at.height),
                    "0",   "ENDSEC",
                    "0",   "EOF"});
    return text;
}

// A 1-bit picture of the size, as a bitmap file without the file header (which the loader
// takes).
std::vector<uint8_t> Picture(int width, int height) {
    test_support::DibBlock dib;
    dib.width = width;
    dib.height = height;
    dib.bitCount = 1;
    dib.colorsUsed = 2;
    dib.table = {0x000000, 0xFFFFFF};
    const size_t row = ((static_cast<size_t>(width) + 31) / 32) * 4;
    dib.bits.assign(row * static_cast<size_t>(height), 0x5A);
    return dib.Bytes();
}

void WriteBytes(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// What one walk of the drawing gave.
struct ImageWalk {
    std::vector<model::ElementRecord> bitmaps;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::string> unloaded;
    int counted = 0;
};

class ImageConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "image_conversion_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_drawings = m_folder / "drawings";
        m_data = m_folder / "data";
        fs::create_directories(m_drawings);
        fs::create_directories(m_data);
        m_converter.dataFolder = m_data;
        m_converter.programs.installFolder = m_folder / "nowhere";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The stand-in converter: notes its arguments and writes the given picture as its output.
    void InstallConverter(const std::vector<uint8_t>& output) {
        const fs::path install = m_folder / "bin";
        fs::create_directories(install);
        WriteBytes(m_folder / "converted.bmp", output);
        const fs::path program = install / "MARFIN.EXE";
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$1\" \"$2\" \"$3\" >> '"
                               << (m_folder / "calls.txt").string() << "'\ncp '"
                               << (m_folder / "converted.bmp").string() << "' \"$2\"\n";
        ::chmod(program.c_str(), 0755);
        m_converter.programs.installFolder = install;
    }

    std::vector<std::string> ConverterCalls() const {
        std::ifstream in(m_folder / "calls.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Counts the drawing (keeping what it counted for the placing walk, as the import does, with
    // keep), then walks it as the import places it; the pictures are read out of the block store
    // and freed.
    ImageWalk Walk(const std::string& dxf, bool withConverter = true, bool keep = false) {
        const fs::path path = m_drawings / "drawing.dxf";
        std::ofstream(path, std::ios::binary) << dxf;
        dwg::CDwgDatabase database;
        ImageWalk walk;
        EXPECT_EQ(database.LoadDxf(path.string()), 0);
        database.convertContext.imageConverter = withConverter ? &m_converter : nullptr;
        walk.counted = database.CountDrawableEntities({}, keep);
        model::ElementRecord record;
        for (int code = database.FirstEntityToDrawing(&record); code >= 0;
             code = database.NextEntityToDrawing(&record)) {
            if (code >= dwg::ConversionOnly && code <= dwg::ConversionLast &&
                record.type == model::ElementType::Bitmap) {
                walk.bitmaps.push_back(record);
                const auto block = model::GlobalBitmapBlocks().Find(record.bitmap.blockId);
                walk.pictures.emplace_back(block.begin(), block.end());
            }
        }
        walk.unloaded = database.convertContext.unloadedImages;
        for (const model::ElementRecord& bitmap : walk.bitmaps) {
            model::GlobalBitmapBlocks().Free(bitmap.bitmap.blockId);
        }
        return walk;
    }

    fs::path m_folder;
    fs::path m_drawings;
    fs::path m_data;
    files::ImageConverterSetup m_converter;
};

struct CornerCase {
    const char* name;
    ImagePlacement at;
    double x2, y2;
};

// The picture stays parallel to the axes: |U| times the width along x, |V| times the height along
// y, whichever way the vectors point.
TEST_F(ImageConversionTest, CornersComeFromTheInsertionPointAndTheVectorLengths) {
    const std::vector<uint8_t> picture = Picture(640, 480);
    WriteBytes(m_drawings / "picture.bmp", picture);
    const CornerCase cases[] = {
        {"640 x 480", {}, 74, 68},
        {"turned a quarter", {{10, 20, 0}, {0, 0.1, 0}, {-0.1, 0, 0}, 640, 480}, 74, 68},
        {"vectors out of the plane",
         {{10, 20, 0}, {0.06, 0, 0.08}, {0, 0.3, 0.4}, 640, 480},
         74,
         260},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageWalk walk = Walk(ImageDrawing("picture.bmp", c.at));
        EXPECT_EQ(walk.counted, 1);
        ASSERT_EQ(walk.bitmaps.size(), 1u);
        const model::ElementRecord& r = walk.bitmaps[0];
        EXPECT_EQ(r.pen, 12);
        EXPECT_EQ(r.lineType, 0);
        EXPECT_EQ(r.layer, 0);
        EXPECT_DOUBLE_EQ(r.bitmap.x1, 10);
        EXPECT_DOUBLE_EQ(r.bitmap.y1, 20);
        EXPECT_NEAR(r.bitmap.x2, c.x2, 1e-9);
        EXPECT_NEAR(r.bitmap.y2, c.y2, 1e-9);
        EXPECT_EQ(walk.pictures[0], files::ParseDibFile(picture));
        EXPECT_TRUE(walk.unloaded.empty());
    }
}

// A JPEG named by a relative name or by a Windows path is found beside the drawing (whatever its
// case), converted into a new file of the data folder that is gone once read, and the element
// holds what the converter wrote.
TEST_F(ImageConversionTest, JpegFilesBesideTheDrawingGoThroughTheConverter) {
    const std::vector<uint8_t> converted = Picture(37, 23);
    InstallConverter(converted);
    std::ofstream(m_drawings / "Photo.jpg") << "not read by the program itself";
    for (const char* name : {"Photo.jpg", "C:\\pictures\\PHOTO.JPG"}) {
        SCOPED_TRACE(name);
        fs::remove(m_folder / "calls.txt");
        const ImageWalk walk = Walk(ImageDrawing(name, {}));
        ASSERT_EQ(walk.bitmaps.size(), 1u);
        EXPECT_EQ(walk.pictures[0], files::ParseDibFile(converted));
        const std::vector<std::string> calls = ConverterCalls();
        ASSERT_EQ(calls.size(), 3u) << "one conversion, none while counting";
        EXPECT_EQ(fs::path(calls[0]), m_drawings / "Photo.jpg");
        EXPECT_EQ(fs::path(calls[1]).parent_path(), m_data);
        EXPECT_NE(fs::path(calls[1]).filename(), files::ConvertedBitmapName);
        EXPECT_EQ(calls[2], files::ToBitmapWord);
        EXPECT_TRUE(fs::is_empty(m_data)) << "the converted bitmap is removed";
    }
}

struct UnloadedCase {
    const char* name;
    std::string fileName;
    bool withConverter = true;
};

// Nothing is made for a picture that cannot be loaded, and the walk names it once however many
// images show it.
TEST_F(ImageConversionTest, PicturesThatCannotBeLoadedGiveNothingAndAreNamedOnce) {
    const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    WriteBytes(m_drawings / "scan.png", png);
    std::ofstream(m_drawings / "photo.jpg") << "x";
    InstallConverter({});
    const UnloadedCase cases[] = {
        {"missing file", "C:\\pictures\\gone.bmp"},
        {"PNG file", "scan.png"},
        {"JPEG the converter turns into nothing", "photo.jpg"},
        {"JPEG without a converter", "photo.jpg", false},
        {"a folder", "."},
    };
    for (const UnloadedCase& c : cases) {
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (keep ? ", counting walk kept" : ""));
            const ImageWalk walk = Walk(ImageDrawing(c.fileName, {}, 3), c.withConverter, keep);
            // A kept count loads the block's pictures and so counts the copies that give none.
            EXPECT_EQ(walk.counted, keep ? 1 : 4);
            EXPECT_TRUE(walk.bitmaps.empty());
            EXPECT_EQ(walk.unloaded, std::vector<std::string>{c.fileName});
            EXPECT_TRUE(fs::is_empty(m_data));
        }
    }
}

// An image whose definition the file lacks names no picture: nothing is counted or made, and the
// walk notes the image as left out, so that the open names its kind.
TEST_F(ImageConversionTest, AnImageWithoutItsDefinitionIsLeftOut) {
    std::string dxf = ImageDrawing("picture.bmp", {});
    const size_t reference = dxf.find("340\n40\n");
    ASSERT_NE(reference, std::string::npos);
    dxf.replace(reference, 7, "340\n4F\n");
    const ImageWalk walk = Walk(dxf);
    EXPECT_EQ(walk.counted, 0);
    EXPECT_TRUE(walk.bitmaps.empty());
    EXPECT_TRUE(walk.unloaded.empty());
    const fs::path path = m_drawings / "drawing.dxf";
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDxf(path.string()), 0);
    ASSERT_GE(database.FirstEntityToDrawing(nullptr), 0);
    ASSERT_NE(database.convertContext.unconvertedObject, nullptr);
    EXPECT_EQ(database.convertContext.unconvertedObject->typeNumber, dwg::DwgTypeImage);
}

// Corners beyond the range of numbers would make the whole drawing fail to be placed: such an
// image gives nothing, and its picture is not read.
TEST_F(ImageConversionTest, AnImageBeyondTheRangeOfNumbersGivesNothing) {
    WriteBytes(m_drawings / "picture.bmp", Picture(640, 480));
    ImagePlacement huge;
    huge.u = {1e308, 0, 0};
    const ImageWalk walk = Walk(ImageDrawing("picture.bmp", huge));
    EXPECT_TRUE(walk.bitmaps.empty());
    EXPECT_TRUE(walk.unloaded.empty());
}

// A PNG name does not keep a file that is a bitmap from loading: only the converter looks at the
// name.
TEST_F(ImageConversionTest, AFileNamedPngThatIsABitmapLoads) {
    const std::vector<uint8_t> picture = Picture(16, 8);
    WriteBytes(m_drawings / "scan.png", picture);
    const ImageWalk walk = Walk(ImageDrawing("scan.png", {}));
    ASSERT_EQ(walk.bitmaps.size(), 1u);
    EXPECT_EQ(walk.pictures[0], files::ParseDibFile(picture));
}

// Each copy of a block holding an image owns a picture of its own, since each bitmap element
// frees its picture with itself. The copies stand where the reference places them, parallel to
// the axes at the reference's scale, also when the placing walk hands out what the counting walk
// kept.
TEST_F(ImageConversionTest, EveryCopyOfABlockHasAPictureOfItsOwn) {
    const std::vector<uint8_t> picture = Picture(16, 8);
    WriteBytes(m_drawings / "picture.bmp", picture);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "counting walk kept" : "counting walk dropped");
        const size_t blocksBefore = model::GlobalBitmapBlocks().Count();
        const ImageWalk walk = Walk(ImageDrawing("picture.bmp", {}, 3), true, keep);
        EXPECT_EQ(walk.counted, 4);
        ASSERT_EQ(walk.bitmaps.size(), 4u);
        std::vector<uint32_t> ids;
        std::vector<double> lefts;
        std::vector<double> widths;
        for (const model::ElementRecord& bitmap : walk.bitmaps) {
            ids.push_back(bitmap.bitmap.blockId);
            lefts.push_back(bitmap.bitmap.x1);
            widths.push_back(bitmap.bitmap.x2 - bitmap.bitmap.x1);
            EXPECT_DOUBLE_EQ(bitmap.bitmap.y2 - bitmap.bitmap.y1, bitmap.bitmap.y1 == 20 ? 48 : 96);
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
        EXPECT_EQ(lefts, (std::vector<double>{10, 20, 120, 220}));
        EXPECT_EQ(widths, (std::vector<double>{64, 128, 128, 128}));
        for (const std::vector<uint8_t>& held : walk.pictures) {
            EXPECT_EQ(held, files::ParseDibFile(picture));
        }
        EXPECT_EQ(model::GlobalBitmapBlocks().Count(), blocksBefore) << "no picture left behind";
    }
}

} // namespace
