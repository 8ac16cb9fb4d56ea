// IMAGE with its two clip boundary forms, IMAGEDEF, IMAGEDEF_REACTOR and OLE2FRAME with its
// data bytes, from DWG records and DXF groups.

#include "exchange/dwg/objects/images.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgImage;
using dwg::CDwgOle2Frame;
using dwg::DwgVersion;
using dwg_test::DxfGroups;
using dwg_test::WriteRef;

namespace {

constexpr int Soft = dwg::HandleCodeSoftPointer;
constexpr int Hard = dwg::HandleCodeHardPointer;
constexpr int HardOwner = dwg::HandleCodeHardOwner;

// Decodes an entity and hands it over as its concrete class. The cast is unchecked, so T must be
// the class that belongs to the type number. A null result passes through as null, which is why
// callers assert on it first.
template <typename T>
std::unique_ptr<T> DecodeAs(int type, DwgVersion version, const dwg_test::FieldWriter& fields,
                            const dwg_test::FieldWriter& handles = nullptr) {
    auto object = dwg_test::DecodeEntity(type, version, fields, handles);
    // release() gives up the base pointer and the new unique_ptr takes it over, so the object has
    // one owner throughout.
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

// Writes the image fields in record order up to the clip type and stops there. The caller appends
// what follows: two bare corners for type 1, otherwise a count and its vertices.
void WriteImageHead(CDwgBitWriter& w, int16_t clipType) {
    w.WriteBitLong(0);
    dwg_test::WriteBd3(w, 10, 20, 0);
    dwg_test::WriteBd3(w, 0.5, 0, 0);
    dwg_test::WriteBd3(w, 0, 0.5, 0);
    w.WriteRawDouble(640);
    w.WriteRawDouble(480);
    w.WriteBitShort(7);
    w.WriteBit(1);
    w.WriteRawChar(60);
    // The contrast is read as a signed byte: 0xF6 is 246, and 246 - 256 = -10, the value the clip
    // test expects.
    w.WriteRawChar(0xF6);
    w.WriteRawChar(10);
    w.WriteBitShort(clipType);
}

// The order matters: the definition is read first, then the reactor. Swapping the lines would swap
// the two references.
void WriteImageHandles(CDwgBitWriter& w) {
    WriteRef(w, Hard, 0x90);
    WriteRef(w, HardOwner, 0x91);
}

struct ClipCase {
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    int16_t type;
    // Number of vertices written. For the rectangle it is 2, its two corners, though the record
    // states no count.
    int32_t vertices;
};

class ImageDwgClip : public ::testing::TestWithParam<ClipCase> {};

// Type 1 is two corners without a count; any other type a counted vertex list.
TEST_P(ImageDwgClip, ReadsTheVerticesOfItsBoundaryType) {
    const ClipCase& c = GetParam();
    auto image = DecodeAs<CDwgImage>(
        dwg::DwgTypeImage, DwgVersion::R2000,
        [&](CDwgBitWriter& w) {
            WriteImageHead(w, c.type);
            if (c.type != dwg::ImageClipRectangle) {
                w.WriteBitLong(c.vertices);
            }
            // Vertex i is (i, -i), so exchanged coordinates or a skipped vertex change the lists.
            for (int i = 0; i < c.vertices; ++i) {
                w.WriteRawDouble(i);
                w.WriteRawDouble(-i);
            }
        },
        WriteImageHandles);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->insertionPoint.y, 20.0);
    EXPECT_EQ(image->vVector.y, 0.5);
    EXPECT_EQ(image->sizeV, 480.0);
    EXPECT_EQ(image->displayProperties, 7);
    EXPECT_EQ(image->clipping, 1);
    EXPECT_EQ(image->brightness, 60);
    EXPECT_EQ(image->contrast, -10);
    EXPECT_EQ(image->fade, 10);
    // For the rectangle the decoder fills in the count itself: the record holds none, yet 2 is
    // expected.
    EXPECT_EQ(image->clipVertexCount, c.vertices);
    // The size is asserted first because back() on an empty vector is undefined.
    ASSERT_EQ(image->clipY.size(), static_cast<size_t>(c.vertices));
    // The last y is -(n - 1), or 1 - n: -1 for the two corners and -4 for the five vertices.
    EXPECT_EQ(image->clipY.back(), 1.0 - c.vertices);
    EXPECT_EQ(image->imageDefRef.ToUInt64(), 0x90u);
    EXPECT_EQ(image->imageDefReactorRef.ToUInt64(), 0x91u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageDwgClip,
                         ::testing::Values(ClipCase{"Rectangle", 1, 2}, ClipCase{"Polygon", 2, 5}),
                         [](const auto& info) { return info.param.name; });

// The record states ten million vertices and holds none. At two 8-byte doubles each they would
// take 160 MB, so the decoder has to reject the count against the data left instead of sizing the
// lists by it.
TEST(ImageDwg, AVertexCountBeyondTheRecordFails) {
    const auto data =
        dwg_test::EntityData(dwg::DwgTypeImage, 0x2A, DwgVersion::R2000, [](CDwgBitWriter& w) {
            // Type 2 makes the next value a vertex count; with type 1 it would be read as part of
            // a corner.
            WriteImageHead(w, 2);
            w.WriteBitLong(10'000'000);
        });
    CDwgImage image;
    EXPECT_EQ(dwg_test::Decode(image, data, DwgVersion::R2000), -1);
    EXPECT_TRUE(image.clipX.empty());
}

// The state of a new image before anything is read. The handle codes matter for DXF, whose groups
// carry a handle value without a code.
TEST(ImageDefaults, BrightnessContrastFadeAndHandleCodes) {
    CDwgImage image;
    EXPECT_EQ(image.brightness, 50);
    EXPECT_EQ(image.contrast, 50);
    EXPECT_EQ(image.fade, 0);
    EXPECT_EQ(image.imageDefRef.GetCode(), Hard);
    EXPECT_EQ(image.imageDefReactorRef.GetCode(), HardOwner);
    EXPECT_EQ(image.classObjectFlag, dwg::ClassObjectEntity);
}

// Group 91 states five vertices but two follow. The reader keeps both facts, the count of 5 and
// the two vertices, and does not make one fit the other.
TEST(ImageDxf, ClipVerticesAndTheCountStayAsWritten) {
    CDwgDatabase database;
    auto* image = dwg_test::ParseEntity<CDwgImage>(
        database, "IMAGE",
        {{5, "2A"},   {8, "0"},    {90, "0"},  {10, "1"},   {20, "2"}, {11, "0.5"},
         {22, "0.5"}, {13, "64"},  {23, "48"}, {340, "90"}, {70, "7"}, {280, "1"},
         {281, "55"}, {282, "45"}, {283, "5"}, {360, "91"}, {71, "2"}, {91, "5"},
         {14, "0"},   {24, "0"},   {14, "3"},  {24, "4"}});
    EXPECT_EQ(image->insertionPoint.y, 2.0);
    EXPECT_EQ(image->uVector.x, 0.5);
    EXPECT_EQ(image->vVector.y, 0.5);
    EXPECT_EQ(image->sizeU, 64.0);
    EXPECT_EQ(image->brightness, 55);
    EXPECT_EQ(image->fade, 5);
    EXPECT_EQ(image->clipVertexCount, 5);
    EXPECT_EQ(image->clipX, (std::vector<double>{0.0, 3.0}));
    // DXF handles are hexadecimal text, so "90" is 0x90.
    EXPECT_EQ(image->imageDefRef.ToUInt64(), 0x90u);
    // The group gave no code; the reference still has the one a new image starts with.
    EXPECT_EQ(image->imageDefRef.GetCode(), Hard);
    EXPECT_EQ(image->imageDefReactorRef.GetCode(), HardOwner);
}

TEST(ImageDef, DwgAndDxf) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeImageDef, 0x90, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            // Record order: class version, size, path, loaded flag, resolution units, pixel size.
            // The path is the one field of text among numbers, so an error before it garbles what
            // comes after.
            w.WriteBitLong(0);
            w.WriteRawDouble(640);
            w.WriteRawDouble(480);
            w.WriteText("photo.png");
            w.WriteBit(1);
            w.WriteRawChar(2);
            w.WriteRawDouble(0.1);
            w.WriteRawDouble(0.2);
        },
        [](CDwgBitWriter& w) {
            // This code is relative: it means the handle after the object's own. The definition is
            // 0x90, so its owner resolves to 0x91.
            WriteRef(w, dwg::HandleCodeNext, 0);
            WriteRef(w, HardOwner, 0);
        });
    dwg::CDwgImageDef definition;
    ASSERT_EQ(dwg_test::Decode(definition, data, DwgVersion::R2000), 0);
    EXPECT_EQ(definition.filePath, "photo.png");
    EXPECT_EQ(definition.sizeV, 480.0);
    EXPECT_EQ(definition.loaded, 1);
    EXPECT_EQ(definition.resolutionUnits, 2);
    // 0.2 has no exact binary form, but the raw double is copied bit for bit, so the exact
    // comparison holds.
    EXPECT_EQ(definition.pixelSizeV, 0.2);
    EXPECT_EQ(definition.GetOwnerHandle().ToUInt64(), 0x91u);

    // The same fields from DXF. Here the owner is group 330, an absolute handle in hexadecimal, so
    // "0C" gives 0x0C.
    CDwgDatabase database;
    auto* parsed = dwg_test::ParseInto<dwg::CDwgImageDef>(database, {{90, "0"},
                                                                     {1, "photo.png"},
                                                                     {10, "64"},
                                                                     {20, "48"},
                                                                     {11, "0.5"},
                                                                     {21, "0.25"},
                                                                     {280, "1"},
                                                                     {281, "2"},
                                                                     {330, "0C"}});
    EXPECT_EQ(parsed->loaded, 1);
    EXPECT_EQ(parsed->resolutionUnits, 2);
    EXPECT_EQ(parsed->pixelSizeV, 0.25);
    EXPECT_EQ(parsed->GetOwnerHandle().ToUInt64(), 0x0Cu);
}

// The class version is the reactor's sole data field, so this is mainly a check of the owner: from
// the first handle of the record and from group 330 in DXF.
TEST(ImageDefReactor, DwgAndDxf) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeImageDefReactor, 0x91, DwgVersion::R14,
        [](CDwgBitWriter& w) { w.WriteBitLong(2); },
        [](CDwgBitWriter& w) {
            // An absolute reference to the owner, unlike the relative one in the IMAGEDEF record.
            WriteRef(w, Soft, 0x2A);
            WriteRef(w, HardOwner, 0);
        });
    dwg::CDwgImageDefReactor reactor;
    ASSERT_EQ(dwg_test::Decode(reactor, data, DwgVersion::R14), 0);
    EXPECT_EQ(reactor.classVersion, 2);
    EXPECT_EQ(reactor.GetOwnerHandle().ToUInt64(), 0x2Au);

    CDwgDatabase database;
    auto* parsed =
        dwg_test::ParseInto<dwg::CDwgImageDefReactor>(database, {{90, "2"}, {330, "2A"}});
    EXPECT_EQ(parsed->classVersion, 2);
    EXPECT_EQ(parsed->GetOwnerHandle().ToUInt64(), 0x2Au);
}

// R13 and R14 frames have neither the mode nor the trailing byte.
TEST(Ole2FrameDwg, ModeAndTrailingByteOnlyInR2000) {
    for (DwgVersion version : {DwgVersion::R14, DwgVersion::R2000}) {
        const bool r2000 = version == DwgVersion::R2000;
        // The frame adds no references of its own, so the handle writer is left at its null
        // default.
        auto frame = DecodeAs<CDwgOle2Frame>(dwg::DwgTypeOle2Frame, version, [&](CDwgBitWriter& w) {
            w.WriteBitShort(3);
            // The mode sits between the flags and the length. Read under the wrong version, it
            // would be taken for part of the length and shift everything after it.
            if (r2000) {
                w.WriteBitShort(2);
            }
            w.WriteBitLong(4);
            w.WriteBytes(std::vector<uint8_t>{1, 2, 3, 4});
            if (r2000) {
                w.WriteRawChar(0x80);
            }
        });
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->flags, 3);
        EXPECT_EQ(frame->mode, r2000 ? 2 : 0);
        EXPECT_EQ(frame->data, (std::vector<uint8_t>{1, 2, 3, 4}));
        // The byte is signed: 0x80 is 128, and 128 - 256 = -128.
        EXPECT_EQ(frame->trailingByte, r2000 ? -128 : 0);
    }
}

// R2000 files may give the frame the fixed type 74 instead of its class number.
TEST(Ole2FrameDwg, AnR2000FrameOfFixedType74Reads) {
    // The class list is empty on purpose: the type has to be recognised by its fixed number, with
    // no class entry to look up.
    const dwg::CDwgClassList noClasses;
    std::unique_ptr<dwg::CDwgObject> object =
        dwg::CreateObjectByDwgType(dwg::DwgTypeOle2FrameFixed, DwgVersion::R2000, noClasses);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->typeNumber, 74);
    EXPECT_EQ(object->classObjectFlag, dwg::ClassObjectEntity);
    // The record is decoded into the object the factory made, so creation and reading are tested
    // together.
    const auto data = dwg_test::EntityData(dwg::DwgTypeOle2FrameFixed, 0x2A, DwgVersion::R2000,
                                           [](CDwgBitWriter& w) {
                                               w.WriteBitShort(1);
                                               w.WriteBitShort(2);
                                               w.WriteBitLong(3);
                                               w.WriteBytes(std::vector<uint8_t>{7, 8, 9});
                                               w.WriteRawChar(0);
                                           });
    ASSERT_EQ(dwg_test::Decode(*object, data, DwgVersion::R2000), 0);
    // A cast to a reference throws std::bad_cast when the object is of another class, so a wrong
    // choice by the factory fails the test.
    const auto& frame = dynamic_cast<const CDwgOle2Frame&>(*object);
    EXPECT_EQ(frame.mode, 2);
    EXPECT_EQ(frame.data, (std::vector<uint8_t>{7, 8, 9}));
    // The fixed number counts in R2000 only; for R14 the factory gives null.
    EXPECT_EQ(dwg::CreateObjectByDwgType(dwg::DwgTypeOle2FrameFixed, DwgVersion::R14, noClasses),
              nullptr);
}

// A million bytes are stated and none follow. Decoding must fail with -1 and leave the data empty,
// not filled up to the stated length. R14 keeps the record short, as it has no mode before the
// length.
TEST(Ole2FrameDwg, ADataLengthBeyondTheRecordFails) {
    const auto data =
        dwg_test::EntityData(dwg::DwgTypeOle2Frame, 0x2A, DwgVersion::R14, [](CDwgBitWriter& w) {
            w.WriteBitShort(3);
            w.WriteBitLong(1'000'000);
        });
    CDwgOle2Frame frame;
    EXPECT_EQ(dwg_test::Decode(frame, data, DwgVersion::R14), -1);
    EXPECT_TRUE(frame.data.empty());
}

// The chunks are appended in order whatever group 90 states.
TEST(Ole2FrameDxf, ChunksAreAppendedInOrder) {
    // Two hex digits make a byte: 254 digits give 127 bytes of 0xAA. The second chunk gives 29
    // zero bytes and one 0xFF, 30 in all.
    const std::string first(127 * 2, 'A');
    const std::string second = std::string(29 * 2, '0') + "FF";
    CDwgDatabase database;
    auto* frame = dwg_test::ParseEntity<CDwgOle2Frame>(
        database, "OLE2FRAME", {{70, "2"}, {90, "10"}, {310, first}, {310, second}, {1, "OLE"}});
    EXPECT_EQ(frame->flags, 2);
    // The stated 10 is kept although 157 bytes are held.
    EXPECT_EQ(frame->dataLength, 10);
    ASSERT_EQ(frame->data.size(), 157u);
    EXPECT_EQ(frame->data.front(), 0xAA);
    // Index 127 is the first byte of the second chunk, so this checks the seam between the two.
    EXPECT_EQ(frame->data[127], 0x00);
    EXPECT_EQ(frame->data.back(), 0xFF);
}

} // namespace
