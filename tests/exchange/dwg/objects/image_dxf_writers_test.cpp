// The DXF writers of the raster image family and the BMP file an IMAGE leaves beside the written
// file.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/index_objects.h"
#include "platform/byte_order.h"
#include "platform/companion_files.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using dwg::CDwgDatabase;
using namespace dwg_test;

// A DIB of a 40-byte info header with that bit depth, a colour table of tableBytes and 4 pixel
// bytes.
std::vector<uint8_t> Dib(uint16_t bitCount, size_t tableBytes) {
    std::vector<uint8_t> dib(40 + tableBytes + 4, 0);
    platform::StoreLe32(dib.data(), 40);
    platform::StoreLe16(dib.data() + 14, bitCount);
    return dib;
}

TEST(ImageDxfWriters, BmpHeaderOffsetsByBitDepth) {
    struct Case {
        uint16_t bitCount;
        size_t table;
        uint32_t offset;
    };
    for (const Case& c : {Case{8, 1024, 1078}, Case{24, 0, 54}, Case{1, 8, 62}, Case{4, 64, 118}}) {
        const std::vector<uint8_t> dib = Dib(c.bitCount, c.table);
        const auto header = dwg::BmpFileHeader(dib);
        EXPECT_EQ(header[0], 'B');
        EXPECT_EQ(header[1], 'M');
        EXPECT_EQ(platform::LoadLe32(header.data() + 2), dib.size() + 14);
        EXPECT_EQ(platform::LoadLe32(header.data() + 10), c.offset) << c.bitCount;
    }
}

// An IMAGE with its IMAGEDEF named name and an 8-bit DIB.
struct ImageFixture {
    CDwgDatabase database;
    dwg::CDwgImage* image = nullptr;
    dwg::CDwgImageDef* definition = nullptr;
    explicit ImageFixture(const std::string& name) {
        definition = AddWithHandle<dwg::CDwgImageDef>(database, 0x60);
        definition->filePath = name;
        definition->parentRef = Handle(0x5F, dwg::HandleCodeSoftPointer);
        image = AddWithHandle<dwg::CDwgImage>(database, 0x61);
        image->imageDefRef = Handle(0x60, dwg::HandleCodeHardPointer);
        image->bitmap = Dib(8, 1024);
    }
};

TEST(ImageDxfWriters, RecordsByVersion) {
    ImageFixture fixture("");
    fixture.image->bitmap.clear();
    dwg::CDwgImageDefReactor reactor;
    dwg::CDwgRasterVariables variables;
    for (dwg::CDwgObject* object : std::initializer_list<dwg::CDwgObject*>{
             fixture.image, fixture.definition, &reactor, &variables}) {
        EXPECT_TRUE(Written(*object, R13).empty());
        EXPECT_FALSE(Written(*object, R14).empty());
    }
    // R14 names the owners as R2000 does: readers repair an object without one.
    EXPECT_EQ(First(Written(*fixture.definition, R14), 330), "5F");
    EXPECT_EQ(First(Written(*fixture.definition, R2000), 330), "5F");
    EXPECT_TRUE(HasCode(Written(reactor, R2000), 330));
    EXPECT_TRUE(HasCode(Written(variables, R14), 330));
    const DxfGroups plain = Written(*fixture.image, R14);
    EXPECT_EQ(First(plain, 91), "     0");
    EXPECT_FALSE(HasCode(plain, 14));
    fixture.image->clipVertexCount = 3; // more than the lists hold
    fixture.image->clipX = {1, 2};
    fixture.image->clipY = {3, 4};
    const DxfGroups clipped = Written(*fixture.image, R2000);
    EXPECT_EQ(First(clipped, 91), "     2");
    EXPECT_EQ(Values(clipped, 24), (std::vector<std::string>{"3.0", "4.0"}));
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The bitmap waits beside its name until the written file is in place, then replaces the file of
// that name; a bitmap whose name is a symbolic link leaves the link and the file it leads to as
// they were and is named in a warning.
TEST(ImageDxfWriters, TheBitmapFileIsWrittenBesideAndReplacedOnceTheFileIsInPlace) {
    const std::filesystem::path folder = TestFilePath("images");
    std::filesystem::create_directories(folder);
    const std::filesystem::path bitmap = folder / "plan_0001.BMP";
    { std::ofstream(bitmap) << "old"; }
    {
        ImageFixture fixture("plan_0001.BMP");
        platform::CompanionFiles pictures(folder);
        fixture.database.pictureFiles = &pictures;
        Written(*fixture.image, R14);
        EXPECT_EQ(ReadFile(bitmap), "old");
        EXPECT_TRUE(pictures.MoveIn().empty());
        const std::string bytes = ReadFile(bitmap);
        ASSERT_EQ(bytes.size(), 14 + fixture.image->bitmap.size());
        EXPECT_EQ(platform::LoadLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + 10), 1078U);
        EXPECT_TRUE(fixture.database.writeWarnings.empty());
    }
    const std::filesystem::path victim = folder / "victim.txt";
    { std::ofstream(victim) << "private"; }
    std::filesystem::create_symlink(victim, folder / "link_0001.BMP");
    {
        ImageFixture fixture("link_0001.BMP");
        platform::CompanionFiles pictures(folder);
        fixture.database.pictureFiles = &pictures;
        const DxfGroups groups = Written(*fixture.image, R2000);
        EXPECT_EQ(First(groups, 0), "IMAGE");
        EXPECT_TRUE(pictures.MoveIn().empty());
        ASSERT_EQ(fixture.database.writeWarnings.size(), 1U);
        EXPECT_EQ(fixture.database.writeWarnings[0],
                  dwg::BitmapNotWrittenText((folder / "link_0001.BMP").string()));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link_0001.BMP"));
    EXPECT_EQ(ReadFile(victim), "private");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              3)
        << "a temporary was left";
    std::filesystem::remove_all(folder);
}

TEST(ImageDxfWriters, ABitmapThatCannotBeWrittenIsAWarningAndTheImageIsComplete) {
    for (const std::string& name : {std::string("../up.BMP"), std::string("a/b.BMP"),
                                    std::string("plan.BMP"), std::string(300, 'n')}) {
        ImageFixture fixture(name);
        platform::CompanionFiles pictures(TestFilePath("no/such/folder"));
        fixture.database.pictureFiles = &pictures;
        const DxfGroups groups = Written(*fixture.image, R2000);
        EXPECT_EQ(First(groups, 0), "IMAGE");
        EXPECT_EQ(fixture.database.writeWarnings.size(), 1U) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(TestFilePath("up.BMP")));
}

// The length group counts whole lines of 64 bytes, the last one padded with "00"; no data, no
// line. A length the frame merely states (here 4000) is not written.
TEST(ImageDxfWriters, OleFrameDataInWholeLines) {
    struct Case {
        size_t bytes;
        const char* length;
        size_t lines;
        size_t lastDataBytes;
    };
    const Case cases[] = {{100, "   128", 2, 36}, {128, "   128", 2, 64}, {0, "     0", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        dwg::CDwgOle2Frame frame;
        frame.flags = 2;
        frame.dataLength = 4000;
        frame.data.assign(c.bytes, 0xAB);
        const DxfGroups groups = Written(frame, R13);
        EXPECT_EQ(RecordTypes(groups), std::vector<std::string>{"OLEFRAME"});
        const DxfGroups ole = Subclass(groups, "AcDbOleFrame");
        ASSERT_EQ(ole.size(), 3 + c.lines);
        EXPECT_EQ(ole.front(), (std::pair<int, std::string>{70, "     2"}));
        EXPECT_EQ(ole[1], (std::pair<int, std::string>{90, c.length}));
        EXPECT_EQ(ole.back(), (std::pair<int, std::string>{1, "OLE"}));
        const std::vector<std::string> lines = Values(groups, 310);
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines > 0) {
            std::string last;
            for (size_t i = 0; i < 64; ++i) {
                last += i < c.lastDataBytes ? "AB" : "00";
            }
            EXPECT_EQ(lines.back(), last);
        }
    }
}

} // namespace
