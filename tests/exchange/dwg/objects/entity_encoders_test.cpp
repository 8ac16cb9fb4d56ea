// The DWG encoders of LINE, CIRCLE, ARC, ELLIPSE, 3DFACE, REGION, BLOCK, ATTRIB and ATTDEF: their
// records for R13, R14 and R2000 decoded again field by field, and the forms the fields take.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using dwg::DwgPoint3;
using dwg::DwgVersion;
using dwg_test::AllVersions;
using dwg_test::DataBits;
using dwg_test::ExpectPoint;
using dwg_test::PlaceEntity;
using dwg_test::RoundTrip;

namespace {

// All the values differ from the defaults: both ends have a z, the thickness is not zero and the
// extrusion points down. A field that is dropped or replaced by its default therefore shows up in
// at least one version.
TEST(DwgEntityEncoders, LineComesBackInEveryVersion) {
    dwg::CDwgLine line;
    PlaceEntity(line, 0x31);
    line.start = {1.5, -2.0, 3.0};
    line.end = {4.0, 5.25, -6.0};
    // In R2000 a set flag keeps both z values out of the record, so it has to be 0 for 3.0 and
    // -6.0 to come back. R13 and R14 records do not carry the flag.
    line.zAreZero = 0;
    line.thickness = 0.75;
    line.extrusion = {0.0, 0.0, -1.0};
    line.colour = 3;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgLine>(line, version);
        // A null result ends the test here, because the checks below dereference the pointer.
        ASSERT_NE(decoded, nullptr);
        ExpectPoint(decoded->start, line.start, "start");
        ExpectPoint(decoded->end, line.end, "end");
        EXPECT_EQ(decoded->thickness, 0.75);
        ExpectPoint(decoded->extrusion, line.extrusion, "extrusion");
        EXPECT_EQ(decoded->colour, 3);
        EXPECT_EQ(decoded->ownHandle.Compare(line.ownHandle), 0);
    }
}

// The flag is written as stored: set, it keeps the z values out even when they are not zero.
TEST(DwgEntityEncoders, R2000LineWritesItsZeroZFlagAsStored) {
    dwg::CDwgLine line;
    PlaceEntity(line, 0x31);
    line.start = {1.0, 2.0, 7.0};
    line.end = {5.0, 2.0, 7.0};
    line.zAreZero = 1;
    auto decoded = RoundTrip<dwg::CDwgLine>(line, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->zAreZero, 1);
    EXPECT_EQ(decoded->start.z, 0.0);
    EXPECT_EQ(decoded->end.z, 0.0);
    // The flag touches z alone; x is still written and comes back as 5.0.
    EXPECT_EQ(decoded->end.x, 5.0);
}

// (1, 2, 0) to (5, 2, 0) with the flag 0: B 0, RD 1, DD 5 against 1 in the full form, RD 2, DD 00,
// RD 0, DD 00, then BT and BE of one bit each.
TEST(DwgEntityEncoders, R2000LineFieldsTakeTheirDefaultForms) {
    dwg::CDwgLine line;
    PlaceEntity(line, 0x31);
    line.start = {1.0, 2.0, 0.0};
    line.end = {5.0, 2.0, 0.0};
    line.zAreZero = 0;
    // The expected bits are put together by hand, field by field, so the forms the encoder chooses
    // are checked and not just that its own decoder understands them.
    dwg::CDwgBitWriter fields;
    fields.WriteBit(0);
    fields.WriteRawDouble(1.0);
    // The pair 3 announces a full double. The shorter DD forms keep the high bytes of the default,
    // and those of 5.0 and 1.0 differ.
    fields.WriteBitPair(3);
    fields.WriteRawDouble(5.0);
    fields.WriteRawDouble(2.0);
    fields.WriteBitPair(0);
    fields.WriteRawDouble(0.0);
    fields.WriteBitPair(0);
    // The sum is 263 bits: the flag, two pairs of x and y, one z in full, and three two-bit codes.
    const int fieldBits = 1 + 64 + 2 + 64 + 64 + 2 + 64 + 2;
    const std::vector<uint8_t> data =
        dwg_test::RecordData(dwg_test::Encode(line, DwgVersion::R2000));
    // The fields begin at bit 84, in the middle of a byte, so the record is compared as a string
    // of bits and not byte by byte.
    const std::string bits = dwg_test::BytesToBits(data, static_cast<int>(data.size()) * 8);
    // Type, size slot, handle, EED, preview, mode, reactors, no-links, colour, linetype scale,
    // linetype and plot-style flags, invisibility, lineweight.
    const size_t start = 10 + 32 + 16 + 2 + 1 + 2 + 2 + 1 + 2 + 2 + 2 + 2 + 2 + 8;
    // 263 bits fill 32 bytes and seven bits of the next. The padding bit added here is left out of
    // the comparison by taking only fieldBits.
    fields.AlignByte();
    EXPECT_EQ(bits.substr(start, fieldBits), dwg_test::BytesToBits(fields.GetBytes(), fieldBits));
    EXPECT_EQ(bits.substr(start + fieldBits, 2), "11") << "BT 0 and BE (0, 0, 1)";
}

// Only differences between two circles with the same handle are compared, so the common entity
// data cancels out. In R13 the default (0, 0, 1) is three BD of two bits, as is (0, 1, 0), which
// gives a difference of 0. In R2000 the default is one bit and (0, 1, 0) is 1 + 6 = 7 bits, which
// gives 6.
TEST(DwgEntityEncoders, ExtrusionCostsOneBitInR2000AndSixInR13) {
    dwg::CDwgCircle circle;
    PlaceEntity(circle, 0x32);
    const int32_t r13 = DataBits(circle, DwgVersion::R13);
    const int32_t r2000 = DataBits(circle, DwgVersion::R2000);
    dwg::CDwgCircle tilted;
    PlaceEntity(tilted, 0x32);
    tilted.extrusion = {0.0, 1.0, 0.0};
    // BD 0, 1, 0 in both; R2000 adds its flag bit to them.
    EXPECT_EQ(DataBits(tilted, DwgVersion::R13) - r13, 0);
    EXPECT_EQ(DataBits(tilted, DwgVersion::R2000) - r2000, 6);
    // The ellipse has no one-bit form for its extrusion, even in R2000. Both directions take three
    // BD of two bits each, so the two records are equally long.
    dwg::CDwgEllipse ellipse;
    PlaceEntity(ellipse, 0x33);
    dwg::CDwgEllipse tiltedEllipse;
    PlaceEntity(tiltedEllipse, 0x33);
    tiltedEllipse.extrusion = {0.0, 1.0, 0.0};
    EXPECT_EQ(DataBits(tiltedEllipse, DwgVersion::R2000), DataBits(ellipse, DwgVersion::R2000));
}

TEST(DwgEntityEncoders, CircleArcAndEllipseComeBackInEveryVersion) {
    dwg::CDwgCircle circle;
    PlaceEntity(circle, 0x32);
    circle.centre = {10.0, 20.0, 0.5};
    circle.radius = 7.5;
    circle.thickness = 2.0;
    dwg::CDwgArc arc;
    PlaceEntity(arc, 0x34);
    arc.centre = {-1.0, 2.0, 0.0};
    arc.radius = 3.0;
    arc.extrusion = {0.0, 0.0, -1.0};
    arc.startAngle = 0.25;
    arc.endAngle = 4.5;
    dwg::CDwgEllipse ellipse;
    PlaceEntity(ellipse, 0x33);
    ellipse.centre = {1.0, 1.0, 0.0};
    ellipse.majorAxis = {5.0, 0.0, 0.0};
    ellipse.axisRatio = 0.4;
    ellipse.startParameter = 0.1;
    ellipse.endParameter = 6.0;
    for (DwgVersion version : AllVersions) {
        auto c = RoundTrip<dwg::CDwgCircle>(circle, version);
        ASSERT_NE(c, nullptr);
        ExpectPoint(c->centre, circle.centre, "circle centre");
        EXPECT_EQ(c->radius, 7.5);
        EXPECT_EQ(c->thickness, 2.0);
        auto a = RoundTrip<dwg::CDwgArc>(arc, version);
        ASSERT_NE(a, nullptr);
        ExpectPoint(a->centre, arc.centre, "arc centre");
        ExpectPoint(a->extrusion, arc.extrusion, "arc extrusion");
        EXPECT_EQ(a->startAngle, 0.25);
        EXPECT_EQ(a->endAngle, 4.5);
        auto e = RoundTrip<dwg::CDwgEllipse>(ellipse, version);
        ASSERT_NE(e, nullptr);
        ExpectPoint(e->majorAxis, ellipse.majorAxis, "major axis");
        ExpectPoint(e->extrusion, ellipse.extrusion, "ellipse extrusion");
        // 0.4 has no exact binary value, yet exact equality is right here: the record holds the
        // bits of the double itself, with no rounding through text.
        EXPECT_EQ(e->axisRatio, 0.4);
        EXPECT_EQ(e->startParameter, 0.1);
        EXPECT_EQ(e->endParameter, 6.0);
    }
}

// Builds the face that several tests start from. Both flags are 0, so an R2000 record carries
// corner 1's z and the edge flags. Corner 1's z is 1.0 and invisibleEdges has bits 0 and 2 set, so
// losing either one is noticed. Tests that need other flags change them on the returned face.
std::unique_ptr<dwg::CDwg3dFace> MakeFace(bool triangle) {
    auto made = std::make_unique<dwg::CDwg3dFace>();
    dwg::CDwg3dFace& face = *made;
    PlaceEntity(face, 0x35);
    face.corners[0] = {0.0, 0.0, 1.0};
    face.corners[1] = {10.0, 0.0, 1.0};
    face.corners[2] = {10.0, 10.0, 2.0};
    // A triangle is a face whose fourth corner repeats the third.
    face.corners[3] = triangle ? face.corners[2] : DwgPoint3{0.0, 10.0, 2.0};
    face.zIsZero = 0;
    face.hasNoFlags = 0;
    face.invisibleEdges = 5;
    return made;
}

TEST(DwgEntityEncoders, FaceComesBackWithItsFlagsInEveryVersion) {
    auto made = MakeFace(false);
    dwg::CDwg3dFace& face = *made;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwg3dFace>(face, version);
        ASSERT_NE(decoded, nullptr);
        for (int i = 0; i < 4; ++i) {
            ExpectPoint(decoded->corners[i], face.corners[i], "corner");
        }
        EXPECT_EQ(decoded->invisibleEdges, 5);
    }
    // The flags are set while the values they speak for stay nonzero. This shows that the R2000
    // encoder follows the flags and does not look at the values: the edges 5 come back as 0, and
    // corner 1's z of 1.0 comes back as 0.0.
    face.hasNoFlags = 1;
    face.zIsZero = 1;
    auto r2000 = RoundTrip<dwg::CDwg3dFace>(face, DwgVersion::R2000);
    ASSERT_NE(r2000, nullptr);
    EXPECT_EQ(r2000->invisibleEdges, 0) << "no flags written";
    EXPECT_EQ(r2000->corners[0].z, 0.0) << "corner 1's z left out";
    EXPECT_EQ(r2000->corners[1].z, 1.0) << "the other z values are written all the same";
}

// Corner 4 equal to corner 3 costs three DD of two bits each.
TEST(DwgEntityEncoders, TriangleFaceWritesItsFourthCornerAsSixBits) {
    // The two faces share their handle, flags and first three corners, so only corner 4 counts.
    // The quad spends 66 + 2 + 2 = 70 bits on it and the triangle 2 + 2 + 2 = 6, which leaves 64.
    auto triangle = MakeFace(true);
    auto quad = MakeFace(false);
    // Quad corner 4 against corner 3: x is 0.0 against 10.0 (full form, 66 bits), y and z equal.
    EXPECT_EQ(DataBits(*quad, DwgVersion::R2000) - DataBits(*triangle, DwgVersion::R2000), 64);
}

TEST(DwgEntityEncoders, ModelerTextGoesOutInChunksOf4096) {
    struct Case {
        size_t bytes;
    };
    std::vector<int32_t> bits;
    // The sizes stand on both sides of the chunk limit: no text at all, exactly one full chunk,
    // and one byte too many for it.
    for (const Case& c : {Case{0}, Case{4096}, Case{4097}}) {
        dwg::CDwgRegion region;
        PlaceEntity(region, 0x36);
        // Set for the empty text as well, so that the three records differ only in their chunks.
        region.modelerVersion = dwg::CDwgModelerEntity::StoredModelerVersion;
        region.modelerData.assign(c.bytes, 'a');
        if (c.bytes > 0) {
            // A space comes back from the record as a tab, while the letters come back unchanged.
            // The expected text below is adjusted for this one byte.
            region.modelerData[0] = ' ';
        }
        auto decoded = RoundTrip<dwg::CDwgRegion>(region, DwgVersion::R14);
        ASSERT_NE(decoded, nullptr);
        std::vector<uint8_t> expected = region.modelerData;
        if (c.bytes > 0) {
            expected[0] = '\t';
        }
        EXPECT_EQ(decoded->modelerData, expected) << c.bytes;
        // The size is taken from the decoded record, so it is the count of bits that the record
        // states for itself.
        bits.push_back(decoded->bitSize);
    }
    // 4096 bytes: BL 4096 (34 bits) and the bytes; 4097: BL 1 (10 bits) and one byte more.
    EXPECT_EQ(bits[1] - bits[0], 34 + 4096 * 8);
    // The byte beyond 4096 starts a second chunk with its own length. BL 1 is a two-bit code and
    // one byte, then comes the text byte: 18 bits in all.
    EXPECT_EQ(bits[2] - bits[1], 10 + 8);
}

TEST(DwgEntityEncoders, RegionWithoutModelerTextWritesOnlyItsEmptyFlag) {
    // The elements of an initializer_list are const and a unique_ptr could not be moved out of it,
    // so the list holds raw pointers and each pass takes ownership of its own.
    for (dwg::CDwgModelerEntity* entity : std::initializer_list<dwg::CDwgModelerEntity*>{
             new dwg::CDwgRegion, new dwg::CDwg3dSolid, new dwg::CDwgBody}) {
        std::unique_ptr<dwg::CDwgModelerEntity> owned(entity);
        PlaceEntity(*entity, 0x37);
        // An ENDBLK with the same handle serves as the measure of the common entity data. What the
        // modeler entity needs beyond it is the single bit of its empty flag.
        dwg::CDwgEndBlk frame;
        PlaceEntity(frame, 0x37);
        EXPECT_EQ(DataBits(*entity, DwgVersion::R2000), DataBits(frame, DwgVersion::R2000) + 1);
        // Decoding to the shared base class lets one call serve all three classes; the type number
        // then tells whether the right one came back.
        auto decoded = RoundTrip<dwg::CDwgModelerEntity>(*entity, DwgVersion::R2000);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->typeNumber, entity->typeNumber);
        EXPECT_TRUE(decoded->modelerData.empty());
    }
}

// A name is written as a BS length followed by its characters. For an empty name only BS 0
// remains, which is a two-bit code, so the block is two bits longer than an ENDBLK with the same
// handle.
TEST(DwgEntityEncoders, BlockNameComesBackAndAnEmptyNameIsTwoBits) {
    dwg::CDwgBlock block;
    PlaceEntity(block, 0x38);
    block.name = "DOOR";
    dwg::CDwgBlock unnamed;
    PlaceEntity(unnamed, 0x38);
    dwg::CDwgEndBlk frame;
    PlaceEntity(frame, 0x38);
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgBlock>(block, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->name, "DOOR");
        EXPECT_EQ(DataBits(unnamed, version), DataBits(frame, version) + 2);
    }
}

// Attributes -----------------------------------------------------------------------------------

struct AttributeDatabase {
    // The database takes over the style and both attributes through AddObject. The pointers below
    // only borrow them and must not be used after the database is gone.
    dwg::CDwgDatabase database;
    dwg::CDwgTextStyleTableRecord* style = nullptr;
    dwg::CDwgAttrib* attrib = nullptr;
    dwg::CDwgAttDef* attdef = nullptr;

    // keepText 1 writes the text as stored, and 0 turns it into full-width characters and halves
    // the width factor. compensate 1 writes 0.82 divided by the stored width instead. Both are
    // settings of the database, so the encoders reach them through the object's database and not
    // through an argument.
    AttributeDatabase(int16_t keepText, int16_t compensate) {
        database.dxfsave8Mode = keepText;
        database.dxfsavemwMode = compensate;
        style = static_cast<dwg::CDwgTextStyleTableRecord*>(
            database.AddObject(std::make_unique<dwg::CDwgTextStyleTableRecord>()));
        style->ownHandle = dwg::CDwgHandle(dwg::HandleCodePlain, std::vector<uint8_t>{0x11});
        // The style is filed by its handle, so the handle has to be set before this call. The
        // entities refer to the same 0x11, which is how encoding them can reach this style.
        database.InsertSorted(style);
        attrib =
            static_cast<dwg::CDwgAttrib*>(database.AddObject(std::make_unique<dwg::CDwgAttrib>()));
        attdef =
            static_cast<dwg::CDwgAttDef*>(database.AddObject(std::make_unique<dwg::CDwgAttDef>()));
        // The casts give both list elements the same type; without them the loop could not deduce
        // one from CDwgAttrib and CDwgAttDef.
        for (dwg::CDwgTextEntity* entity : {static_cast<dwg::CDwgTextEntity*>(attrib),
                                            static_cast<dwg::CDwgTextEntity*>(attdef)}) {
            PlaceEntity(*entity, 0x40);
            entity->styleHandle =
                dwg::CDwgHandle(dwg::HandleCodeHardPointer, std::vector<uint8_t>{0x11});
            entity->widthFactor = 0.8;
        }
    }
};

TEST(DwgEntityEncoders, AttributesComeBackInEveryVersion) {
    // With keepText 1 and no compensation, the texts and the width 0.8 are expected back just as
    // they were stored. Other options would change them on the way out.
    AttributeDatabase db(1, 0);
    dwg::CDwgAttrib& attrib = *db.attrib;
    attrib.text = "VALUE";
    attrib.tag = "TAG";
    attrib.insertionX = 3.0;
    attrib.insertionY = 4.0;
    attrib.alignmentX = 6.0;
    attrib.height = 2.5;
    attrib.rotation = 0.5;
    attrib.horizontalAlignment = 1;
    // In R2000 these bits leave the elevation and the generation out of the record. Neither is set
    // on this attribute, so nothing is lost.
    attrib.dataFlags = dwg::TextDataNoElevation | dwg::TextDataNoGeneration;
    attrib.fieldLength = 4;
    attrib.attributeFlags = 2;
    dwg::CDwgAttDef& attdef = *db.attdef;
    attdef.text = "DEFAULT";
    attdef.tag = "KEY";
    attdef.prompt = "Enter key";
    attdef.height = 1.0;
    // No field is left out, so the generation 2 set below reaches the R2000 record too.
    attdef.dataFlags = 0;
    attdef.generation = 2;
    for (DwgVersion version : AllVersions) {
        auto a = RoundTrip<dwg::CDwgAttrib>(attrib, version);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text, "VALUE");
        EXPECT_EQ(a->tag, "TAG");
        EXPECT_EQ(a->insertionX, 3.0);
        EXPECT_EQ(a->alignmentX, 6.0);
        EXPECT_EQ(a->height, 2.5);
        EXPECT_EQ(a->rotation, 0.5);
        EXPECT_EQ(a->horizontalAlignment, 1);
        EXPECT_EQ(a->widthFactor, 0.8);
        EXPECT_EQ(a->fieldLength, 4);
        EXPECT_EQ(a->attributeFlags, 2);
        EXPECT_EQ(a->styleHandle.Compare(attrib.styleHandle), 0);
        // Only an R2000 record stores the data flags; the older ones carry every field and have
        // nothing to compare.
        if (version == DwgVersion::R2000) {
            EXPECT_EQ(a->dataFlags, attrib.dataFlags);
        }
        auto d = RoundTrip<dwg::CDwgAttDef>(attdef, version);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->text, "DEFAULT");
        EXPECT_EQ(d->tag, "KEY");
        EXPECT_EQ(d->prompt, "Enter key");
        EXPECT_EQ(d->generation, 2);
    }
}

// The width factor written for a stored 0.8 or 0.0, and the text, by the two options.
TEST(DwgEntityEncoders, AttributeTextAndWidthFollowTheExportOptions) {
    const std::string wideAB = "\x82\x60\x82\x61"; // "AB" in full width
    // Already a double-byte character, so widening changes neither the text nor its width factor.
    const std::string kanji = "\x8A\xBF";
    struct Case {
        const char* label;
        int16_t keepText;
        int16_t compensate;
        std::string value;
        double storedWidth;
        std::string writtenText;
        double writtenWidth;
        // Whether encoding names a big font file in the style. It follows keepText 0, even when
        // the text was double-byte already.
        bool bigFontGiven;
    };
    // The widths traced: widened text halves 0.8 to 0.4. Compensation gives 0.82 / 0.8 = 1.025,
    // and a stored 0.0, which cannot be divided by, gives 0.82 itself. With both options on, 1.0
    // becomes 0.82 / 1.0 = 0.82 and is not halved as well.
    const Case cases[] = {
        {"widened", 0, 0, "AB", 0.8, wideAB, 0.4, true},
        {"double-byte kept at its width", 0, 0, kanji, 0.8, kanji, 0.8, true},
        {"kept as stored", 1, 0, "AB", 0.8, "AB", 0.8, false},
        {"compensated", 1, 1, "AB", 0.8, "AB", 0.82 / 0.8, false},
        {"compensated from zero", 1, 1, "AB", 0.0, "AB", 0.82, false},
        {"compensated and widened", 0, 1, "AB", 1.0, wideAB, 0.82, true},
    };
    for (const Case& c : cases) {
        for (DwgVersion version : AllVersions) {
            // A new database for each pass, because encoding can change the style's big font and
            // the attribute's flags, and these would carry over into the next case.
            AttributeDatabase db(c.keepText, c.compensate);
            db.attrib->text = c.value;
            db.attrib->widthFactor = c.storedWidth;
            db.attrib->dataFlags = dwg::TextDataNoWidthFactor;
            auto decoded = RoundTrip<dwg::CDwgAttrib>(*db.attrib, version);
            ASSERT_NE(decoded, nullptr) << c.label;
            EXPECT_EQ(decoded->text, c.writtenText) << c.label;
            // The flag set above leaves the width out of an R2000 record, so there is nothing
            // written to check unless compensation has cleared the flag.
            if (version != DwgVersion::R2000 || c.compensate == 1) {
                EXPECT_DOUBLE_EQ(decoded->widthFactor, c.writtenWidth) << c.label;
            }
            // The conversion works on what is written and not on the object, so a second save
            // starts again from the same text and width. The style and the flags checked below do
            // change.
            EXPECT_EQ(db.attrib->text, c.value) << "the stored text stays";
            EXPECT_EQ(db.attrib->widthFactor, c.storedWidth) << "the stored width stays";
            EXPECT_EQ(db.style->bigFontFile, c.bigFontGiven ? "extfont.shx" : "") << c.label;
            // A compensated width has to be in the record, so the R2000 encoder clears the bit in
            // the stored object itself. In the older versions, or without compensation, the bit
            // stays.
            const bool cleared = version == DwgVersion::R2000 && c.compensate == 1;
            EXPECT_EQ(db.attrib->dataFlags & dwg::TextDataNoWidthFactor, cleared ? 0 : 0x10)
                << c.label;
        }
    }
}

// The ATTDEF's tag is converted and decides the halving; its default value stays as stored.
TEST(DwgEntityEncoders, AttDefConvertsItsTagAndKeepsItsDefault) {
    AttributeDatabase db(0, 0);
    db.attdef->tag = "AB";
    db.attdef->text = "CD";
    // A style that already names a big font keeps it; in the test above the name was empty and
    // extfont.shx was filled in.
    db.style->bigFontFile = "own.shx";
    auto decoded = RoundTrip<dwg::CDwgAttDef>(*db.attdef, DwgVersion::R14);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->tag, "\x82\x60\x82\x61");
    EXPECT_EQ(decoded->text, "CD");
    // 0.8 is halved because the tag AB was widened, although the default value CD was not.
    EXPECT_DOUBLE_EQ(decoded->widthFactor, 0.4);
    EXPECT_EQ(db.style->bigFontFile, "own.shx");
}

// Alignment equal to the insertion: the two DD are 00 00.
TEST(DwgEntityEncoders, R2000AttributeAlignmentAtItsInsertionCostsFourBits) {
    AttributeDatabase db(1, 0);
    db.attrib->dataFlags = 0;
    db.attrib->insertionX = 2.0;
    db.attrib->insertionY = 3.0;
    // The length without an alignment is measured first, on the same object, so the later
    // difference is the alignment alone. Each coordinate takes the insertion as its default and
    // costs two bits when equal to it.
    const int32_t without = [&] {
        db.attrib->dataFlags = dwg::TextDataNoAlignment;
        return DataBits(*db.attrib, DwgVersion::R2000);
    }();
    db.attrib->dataFlags = 0;
    db.attrib->alignmentX = 2.0;
    db.attrib->alignmentY = 3.0;
    EXPECT_EQ(DataBits(*db.attrib, DwgVersion::R2000) - without, 4);
}

// An R13 or R14 record carries every field and no R2000 flags: decoded and saved again as R2000,
// the object keeps what the older record gave, whatever flags the first object held.
TEST(DwgEntityEncoders, OlderRecordsSavedAsR2000KeepEveryField) {
    // make builds the object to be written, and same compares that original with the object that
    // has been through both records.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<dwg::CDwgObject>()> make;
        std::function<void(const dwg::CDwgObject&, const dwg::CDwgObject&)> same;
    };
    const auto sameFace = [](const dwg::CDwgObject& a, const dwg::CDwgObject& b) {
        // A dynamic_cast to a reference throws when the class is wrong, so an object decoded as
        // another class fails the test instead of being read wrongly.
        const auto& x = dynamic_cast<const dwg::CDwg3dFace&>(a);
        const auto& y = dynamic_cast<const dwg::CDwg3dFace&>(b);
        for (int i = 0; i < 4; ++i) {
            ExpectPoint(y.corners[i], x.corners[i], "corner");
        }
        EXPECT_EQ(y.invisibleEdges, x.invisibleEdges);
    };
    const auto sameText = [](const dwg::CDwgObject& a, const dwg::CDwgObject& b) {
        const auto& x = dynamic_cast<const dwg::CDwgTextEntity&>(a);
        const auto& y = dynamic_cast<const dwg::CDwgTextEntity&>(b);
        EXPECT_EQ(y.elevation, x.elevation);
        EXPECT_EQ(y.alignmentX, x.alignmentX);
        EXPECT_EQ(y.alignmentY, x.alignmentY);
        EXPECT_EQ(y.obliqueAngle, x.obliqueAngle);
        EXPECT_EQ(y.rotation, x.rotation);
        EXPECT_EQ(y.widthFactor, x.widthFactor);
        EXPECT_EQ(y.generation, x.generation);
        EXPECT_EQ(y.horizontalAlignment, x.horizontalAlignment);
        EXPECT_EQ(y.verticalAlignment, x.verticalAlignment);
    };
    // Works on all three text classes, since the fields it sets are shared by them. alignmentY
    // equals insertionY while alignmentX does not, so the R2000 record has one coordinate in its
    // default form and one that must be written out.
    const auto turned = [](auto made) {
        made->insertionX = 3.0;
        made->insertionY = 4.0;
        made->elevation = 1.5;
        made->alignmentX = 6.0;
        made->alignmentY = 4.0;
        made->obliqueAngle = 0.1;
        made->rotation = 0.5;
        made->height = 2.5;
        made->widthFactor = 0.8;
        made->generation = 2;
        made->horizontalAlignment = 1;
        made->verticalAlignment = 3;
        PlaceEntity(*made, 0x36);
        return std::unique_ptr<dwg::CDwgObject>(std::move(made));
    };
    const Case cases[] = {
        {"3DFACE with corner 1 off the plane and hidden edges",
         [] {
             auto face = MakeFace(false);
             // These flags contradict the corners and edges on purpose. An R13 or R14 record does
             // not hold them, so the decoded face must not end up with flags that drop the z of
             // 1.0 or the edges 5 from the R2000 record.
             face->zIsZero = 1;
             face->hasNoFlags = 1;
             return std::unique_ptr<dwg::CDwgObject>(std::move(face));
         },
         sameFace},
        {"LINE off the plane",
         [] {
             auto line = std::make_unique<dwg::CDwgLine>();
             PlaceEntity(*line, 0x31);
             line->start = {1.0, 2.0, 7.0};
             line->end = {5.0, 2.0, -7.0};
             return std::unique_ptr<dwg::CDwgObject>(std::move(line));
         },
         [](const dwg::CDwgObject& a, const dwg::CDwgObject& b) {
             ExpectPoint(dynamic_cast<const dwg::CDwgLine&>(b).start,
                         dynamic_cast<const dwg::CDwgLine&>(a).start, "start");
             ExpectPoint(dynamic_cast<const dwg::CDwgLine&>(b).end,
                         dynamic_cast<const dwg::CDwgLine&>(a).end, "end");
         }},
        {"turned ATTRIB", [&] { return turned(std::make_unique<dwg::CDwgAttrib>()); }, sameText},
        {"turned ATTDEF", [&] { return turned(std::make_unique<dwg::CDwgAttDef>()); }, sameText},
        {"turned TEXT", [&] { return turned(std::make_unique<dwg::CDwgText>()); }, sameText},
        {"plain ATTRIB",
         [] {
             // The opposite of the turned objects: every compared field stays at its initial value
             // and has to come back as that value from the R2000 record.
             auto attrib = std::make_unique<dwg::CDwgAttrib>();
             PlaceEntity(*attrib, 0x36);
             return std::unique_ptr<dwg::CDwgObject>(std::move(attrib));
         },
         sameText},
    };
    for (const Case& c : cases) {
        for (DwgVersion older : {DwgVersion::R13, DwgVersion::R14}) {
            // The comparisons run inside shared lambdas, so a failure there would not say which
            // object and version it belongs to without this trace.
            SCOPED_TRACE(std::string(c.what) + " from version " +
                         std::to_string(static_cast<int>(older)));
            const auto original = c.make();
            auto read = RoundTrip<dwg::CDwgObject>(*original, older);
            ASSERT_NE(read, nullptr);
            // The second record is written from the decoded object, not from the original, so it
            // can only contain what the older record passed on.
            auto saved = RoundTrip<dwg::CDwgObject>(*read, DwgVersion::R2000);
            ASSERT_NE(saved, nullptr);
            c.same(*original, *saved);
            dwg_test::ExpectStableEncoding(*read, DwgVersion::R2000);
        }
    }
}

} // namespace
