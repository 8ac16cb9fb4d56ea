// The DWG encoders of IMAGE, IMAGEDEF, IMAGEDEF_REACTOR and OLE2FRAME: records for the versions
// that hold them decoded again field by field (R13 has no images: their encoders write nothing
// for it), the clip boundary forms, the refusals, and the bitmap file an IMAGE writes once its
// record reached the file.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/images.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include "platform/companion_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using dwg::DwgVersion;
using dwg_test::AllVersions;
using dwg_test::DataBits;
using dwg_test::ExpectRefused;
using dwg_test::GiveHandle;
using dwg_test::HandleRef;
using dwg_test::PlaceEntity;
using dwg_test::RoundTrip;

namespace {

// The versions that hold images.
constexpr DwgVersion ImageVersions[] = {DwgVersion::R14, DwgVersion::R2000};

// A placed image clipped by a polygon of four vertices.
void MakePolygonImage(dwg::CDwgImage& image) {
    // The handles tie the fixtures together: the image is 0x50, the reactor in the first test
    // names 0x50 as its parent, and 0x51 and 0x52 are the handles that test gives the definition
    // and the reactor.
    PlaceEntity(image, 0x50);
    image.insertionPoint = {1.0, 2.0, 0.0};
    image.uVector = {0.5, 0.0, 0.0};
    image.vVector = {0.0, 0.5, 0.0};
    image.sizeU = 640.0;
    image.sizeV = 480.0;
    image.displayProperties = 7;
    image.clipping = 1;
    image.brightness = 60;
    image.contrast = 40;
    image.fade = 10;
    // Type 2 stands for the counted polygon form. Tests that want a rectangle change only this
    // field and keep the four vertices.
    image.clipBoundaryType = 2;
    // The count must not exceed the length of clipX or clipY, or the encoder refuses the image.
    image.clipVertexCount = 4;
    image.clipX = {0.0, 640.0, 640.0, 0.0};
    image.clipY = {0.0, 0.0, 480.0, 480.0};
    image.imageDefRef = HandleRef(dwg::HandleCodeHardPointer, 0x51);
    image.imageDefReactorRef = HandleRef(dwg::HandleCodeHardOwner, 0x52);
}

TEST(DwgImageEncoders, ImageAndItsObjectsComeBackInTheVersionsThatHoldThem) {
    dwg::CDwgImage image;
    MakePolygonImage(image);
    dwg::CDwgImageDef definition;
    GiveHandle(definition, 0x51);
    definition.classVersion = 0;
    definition.sizeU = 640.0;
    definition.sizeV = 480.0;
    definition.filePath = "a_0001.BMP";
    definition.loaded = 1;
    definition.resolutionUnits = 2;
    definition.pixelSizeU = 0.25;
    definition.pixelSizeV = 0.125;
    definition.parentRef = HandleRef(dwg::HandleCodeSoftPointer, 0x0C);
    dwg::CDwgImageDefReactor reactor;
    GiveHandle(reactor, 0x52);
    reactor.classVersion = 2;
    reactor.parentRef = HandleRef(dwg::HandleCodeSoftPointer, 0x50);
    dwg::CDwgRasterVariables variables;
    GiveHandle(variables, 0x53);
    // The raster variables take part in this R13 check alone; the round trips below cover the
    // other three objects.
    for (dwg::CDwgObject* object :
         std::initializer_list<dwg::CDwgObject*>{&image, &definition, &reactor, &variables}) {
        const dwg_test::EncodedRecord r13 = dwg_test::EncodeRecord(*object, DwgVersion::R13);
        // Result 0 with no bytes means the object was skipped, which the encoder does not report
        // as a failure.
        EXPECT_EQ(r13.result, 0);
        EXPECT_TRUE(r13.bytes.empty()) << "type " << object->typeNumber << " in R13";
    }
    for (DwgVersion version : ImageVersions) {
        auto i = RoundTrip<dwg::CDwgImage>(image, version);
        // ASSERT rather than EXPECT, since the pointer is dereferenced right below.
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->insertionPoint.y, 2.0);
        EXPECT_EQ(i->uVector.x, 0.5);
        EXPECT_EQ(i->vVector.y, 0.5);
        EXPECT_EQ(i->sizeU, 640.0);
        EXPECT_EQ(i->sizeV, 480.0);
        EXPECT_EQ(i->displayProperties, 7);
        EXPECT_EQ(i->clipping, 1);
        EXPECT_EQ(i->brightness, 60);
        EXPECT_EQ(i->contrast, 40);
        EXPECT_EQ(i->fade, 10);
        EXPECT_EQ(i->clipVertexCount, 4);
        // Comparing whole vectors also checks their length and order, so a dropped or swapped
        // vertex fails here.
        EXPECT_EQ(i->clipX, image.clipX);
        EXPECT_EQ(i->clipY, image.clipY);
        EXPECT_EQ(i->imageDefRef.Compare(image.imageDefRef), 0);
        EXPECT_EQ(i->imageDefReactorRef.GetCode(), dwg::HandleCodeHardOwner);
        auto d = RoundTrip<dwg::CDwgImageDef>(definition, version);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->sizeU, 640.0);
        EXPECT_EQ(d->filePath, "a_0001.BMP");
        EXPECT_EQ(d->loaded, 1);
        EXPECT_EQ(d->resolutionUnits, 2);
        EXPECT_EQ(d->pixelSizeU, 0.25);
        EXPECT_EQ(d->pixelSizeV, 0.125);
        EXPECT_EQ(d->parentRef.Compare(definition.parentRef), 0);
        auto r = RoundTrip<dwg::CDwgImageDefReactor>(reactor, version);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->classVersion, 2);
        EXPECT_EQ(r->parentRef.Compare(reactor.parentRef), 0);
    }
}

// A rectangle is four RD and no count; a polygon of four vertices BL 4 (10 bits) and eight RD.
// The IMAGEDEF's sizes are RD: a size of 0 costs as much as any other.
TEST(DwgImageEncoders, ClipBoundaryFormsAndRawDefinitionSizes) {
    // The two images differ in the boundary type only, so any difference in data bits comes from
    // the boundary form.
    dwg::CDwgImage polygon;
    MakePolygonImage(polygon);
    dwg::CDwgImage rectangle;
    MakePolygonImage(rectangle);
    rectangle.clipBoundaryType = dwg::ImageClipRectangle;
    for (DwgVersion version : ImageVersions) {
        // Polygon: 10 + 8 * 64 = 522 bits. Rectangle: 4 * 64 = 256 bits. The difference is 266,
        // that is 10 + 4 * 64.
        EXPECT_EQ(DataBits(polygon, version) - DataBits(rectangle, version), 10 + 4 * 64);
        auto decoded = RoundTrip<dwg::CDwgImage>(rectangle, version);
        ASSERT_NE(decoded, nullptr);
        // The rectangle still holds four vertices, but only the first two go out as its corners:
        // (0, 0) and (640, 0). Hence both y values are 0.
        EXPECT_EQ(decoded->clipX, (std::vector<double>{0.0, 640.0}));
        EXPECT_EQ(decoded->clipY, (std::vector<double>{0.0, 0.0}));
    }
    dwg::CDwgImageDef sized;
    GiveHandle(sized, 0x51);
    sized.sizeU = 640.0;
    // 0.3 is chosen over a value such as 1.0 because a compressed double (BD) stores 0.0 and 1.0
    // in 2 bits and other values in 66. Equal totals below therefore show that the sizes are not
    // compressed.
    sized.pixelSizeU = 0.3;
    dwg::CDwgImageDef empty;
    GiveHandle(empty, 0x51);
    EXPECT_EQ(DataBits(sized, DwgVersion::R2000), DataBits(empty, DwgVersion::R2000));
}

TEST(DwgImageEncoders, CountsAboveTheirListsAreRefused) {
    dwg::CDwgImage shortRectangle;
    MakePolygonImage(shortRectangle);
    shortRectangle.clipBoundaryType = dwg::ImageClipRectangle;
    // One x value is left while clipY keeps four; a rectangle needs two of each.
    shortRectangle.clipX.resize(1);
    dwg::CDwgImage shortPolygon;
    MakePolygonImage(shortPolygon);
    // The count stays 4 and clipX still has four values, so a check of clipX alone would let this
    // image through.
    shortPolygon.clipY.resize(3);
    dwg::CDwgOle2Frame ole;
    PlaceEntity(ole, 0x60);
    ole.dataLength = 5;
    ole.data = {1, 2, 3, 4};
    for (DwgVersion version : ImageVersions) {
        ExpectRefused(shortRectangle, version, "a rectangle of one corner");
        ExpectRefused(shortPolygon, version, "four vertices with three y values");
    }
    // OLE2FRAME is held by R13 as well, so its refusal is checked over the full version list.
    for (DwgVersion version : AllVersions) {
        ExpectRefused(ole, version, "five bytes stated, four held");
    }
}

TEST(DwgImageEncoders, OleFrameHasModeAndTrailingByteOnlyInR2000) {
    dwg::CDwgOle2Frame ole;
    PlaceEntity(ole, 0x60);
    ole.flags = 2;
    ole.mode = 3;
    ole.dataLength = 4;
    // Five bytes are held and four are stated: the surplus 0x99 must stay out of the record.
    // Holding more than stated is accepted, holding fewer is refused.
    ole.data = {0xDE, 0xAD, 0xBE, 0xEF, 0x99};
    ole.trailingByte = 7;
    for (DwgVersion version : AllVersions) {
        const bool r2000 = version == DwgVersion::R2000;
        auto decoded = RoundTrip<dwg::CDwgOle2Frame>(ole, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->flags, 2);
        // Older records have no place for the mode, so the decoded frame shows 0 there even though
        // 3 was set.
        EXPECT_EQ(decoded->mode, r2000 ? 3 : 0);
        EXPECT_EQ(decoded->data, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
        EXPECT_EQ(decoded->trailingByte, r2000 ? 7 : 0);
    }
}

// A database with an image and its definition, for tests that need the image to find its file
// name. Both objects are handed to the database; the two pointers only refer to them.
struct BitmapDatabase {
    dwg::CDwgDatabase database;
    dwg::CDwgImage* image = nullptr;
    dwg::CDwgImageDef* definition = nullptr;

    BitmapDatabase() {
        // This must be the folder in which the test looks for the bitmap file.
        database.folder = testing::TempDir();
        definition = static_cast<dwg::CDwgImageDef*>(
            database.AddObject(std::make_unique<dwg::CDwgImageDef>()));
        // 0x51 is the handle MakePolygonImage puts into imageDefRef, which links the image to this
        // definition.
        GiveHandle(*definition, 0x51);
        database.InsertSorted(definition);
        image =
            static_cast<dwg::CDwgImage*>(database.AddObject(std::make_unique<dwg::CDwgImage>()));
        MakePolygonImage(*image);
    }
};

// Binary mode keeps the byte count exact on platforms that translate line ends. A file that cannot
// be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The bitmap goes out beside the drawing after the record; a record that does not reach the file
// (or an R13 file, which takes none) makes no bitmap, and an IMAGE without a bitmap writes none.
TEST(DwgImageEncoders, TheBitmapHeldIsWrittenOnlyAfterTheRecord) {
    BitmapDatabase db;
    const std::string name = "encoded_image_bitmap.BMP";
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
    // Clears what an earlier run may have left, since the checks below rely on the file being
    // absent. Removing a missing file is no error.
    std::filesystem::remove(path);
    db.definition->filePath = name;
    // The 40 bytes stand for a bitmap without its file header. The first byte makes the leading
    // little-endian size field 40, the size of a BMP info header.
    db.image->bitmap = std::vector<uint8_t>(40, 0);
    db.image->bitmap[0] = 40;
    {
        // The writer was never opened on a file, so the record fails with -1 and the bitmap must
        // not appear.
        dwg::CDwgBitWriter unopened;
        unopened.SetVersion(DwgVersion::R2000);
        EXPECT_EQ(db.image->WriteDwg(unopened), -1);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // An R13 file holds no image: neither its record nor its bitmap is written.
    EXPECT_TRUE(dwg_test::EncodeRecord(*db.image, DwgVersion::R13).bytes.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    // The save's queue gives the bitmap its name once the drawing file is in place.
    platform::CompanionFiles pictures(testing::TempDir());
    // The queue is declared after the database and is destroyed before it, so the pointer is reset
    // at the end of the test.
    db.database.pictureFiles = &pictures;
    EXPECT_NE(RoundTrip<dwg::CDwgImage>(*db.image, DwgVersion::R2000), nullptr);
    EXPECT_TRUE(pictures.MoveIn().empty());
    const std::string written = ReadAll(path);
    // The writer puts the 14-byte BMP file header, which starts with "BM", in front of the 40
    // bytes held.
    ASSERT_EQ(written.size(), 14U + 40U);
    EXPECT_EQ(written.substr(0, 2), "BM");
    // The file of the first write has to go, or the last existence check would find it.
    std::filesystem::remove(path);
    db.image->bitmap.clear();
    EXPECT_NE(RoundTrip<dwg::CDwgImage>(*db.image, DwgVersion::R2000), nullptr);
    EXPECT_TRUE(pictures.MoveIn().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(db.database.writeWarnings.empty());
    db.database.pictureFiles = nullptr;
}

} // namespace
