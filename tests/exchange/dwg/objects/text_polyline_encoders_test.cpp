// The DWG encoders of TEXT, MTEXT, LWPOLYLINE, POLYLINE_2D and POINT: records for R13, R14 and
// R2000 decoded again field by field, the texts the export options make, and the exact bits of
// the forms the fields take.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using dwg::DwgVersion;
using dwg_test::AllVersions;
using dwg_test::DataBits;
using dwg_test::ExpectRefused;
using dwg_test::GiveHandle;
using dwg_test::HandleRef;
using dwg_test::RoundTrip;

namespace {

// As the entity records of the decoder tests stand: handle 0x2A, layer 0x10, model space.
void PlaceEntity(dwg::CDwgObject& entity) {
    dwg_test::PlaceEntity(entity, 0x2A);
}

// The object data the encoder wrote equals the record built field by field.
void ExpectData(dwg::CDwgObject& entity, DwgVersion version, const dwg_test::FieldWriter& fields,
                const dwg_test::FieldWriter& handles = nullptr) {
    EXPECT_EQ(dwg_test::RecordData(dwg_test::Encode(entity, version)),
              dwg_test::EntityData(entity.typeNumber, 0x2A, version, fields, handles))
        << "type " << entity.typeNumber;
}

// A TEXT or MTEXT in a database with a horizontal STYLE (handle 0x11) and the export options.
template <typename T> struct TextDatabase {
    dwg::CDwgDatabase database;
    dwg::CDwgTextStyleTableRecord* style = nullptr;
    T* text = nullptr;

    TextDatabase(int16_t conversion, int16_t keepText, int16_t compensate) {
        database.textConversion = conversion;
        database.dxfsave8Mode = keepText;
        database.dxfsavemwMode = compensate;
        style = static_cast<dwg::CDwgTextStyleTableRecord*>(
            database.AddObject(std::make_unique<dwg::CDwgTextStyleTableRecord>()));
        GiveHandle(*style, 0x11);
        database.InsertSorted(style);
        text = static_cast<T*>(database.AddObject(std::make_unique<T>()));
        PlaceEntity(*text);
        text->styleHandle = HandleRef(dwg::HandleCodeHardPointer, 0x11);
    }
};

TEST(DwgTextEncoders, TextComesBackInEveryVersion) {
    TextDatabase<dwg::CDwgText> db(0, 1, 0);
    dwg::CDwgText& text = *db.text;
    text.text = "HOLE 1";
    text.elevation = 0.5;
    text.insertionX = 3.0;
    text.insertionY = 4.0;
    text.alignmentX = 6.0;
    text.alignmentY = 4.0;
    text.rotation = 0.25;
    text.obliqueAngle = 0.125;
    text.height = 2.5;
    text.widthFactor = 0.75;
    text.generation = 2;
    text.horizontalAlignment = 1;
    text.verticalAlignment = 3;
    text.dataFlags = 0;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgText>(text, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->text, "HOLE 1");
        EXPECT_EQ(decoded->elevation, 0.5);
        EXPECT_EQ(decoded->insertionY, 4.0);
        EXPECT_EQ(decoded->alignmentX, 6.0);
        EXPECT_EQ(decoded->rotation, 0.25);
        EXPECT_EQ(decoded->obliqueAngle, 0.125);
        EXPECT_EQ(decoded->height, 2.5);
        EXPECT_EQ(decoded->widthFactor, 0.75);
        EXPECT_EQ(decoded->generation, 2);
        EXPECT_EQ(decoded->horizontalAlignment, 1);
        EXPECT_EQ(decoded->verticalAlignment, 3);
        EXPECT_EQ(decoded->styleHandle.Compare(text.styleHandle), 0);
    }
}

// The conversion by the first rule that applies: the folding mode before the ASCII mode before
// the keep-text option; without them every character is widened and the style gets the default
// big font. The TEXT keeps its own text.
TEST(DwgTextEncoders, TextConversionsByModeAndOption) {
    const std::string fullWidthA = "\x82\x60";
    const std::string kanji = "\x8A\xBF";
    struct Case {
        const char* label;
        int16_t conversion;
        int16_t keepText;
        std::string stored;
        std::string written;
        bool bigFontGiven;
    };
    const Case cases[] = {
        {"folded before kept", 0x100, 1, fullWidthA + kanji, "A" + kanji, false},
        {"ASCII", 0x200, 1, fullWidthA + kanji, "A_", false},
        {"kept", 0, 1, "50%", "50%%%", false},
        {"widened", 0, 0, "AB", "\x82\x60\x82\x61", true},
    };
    for (const Case& c : cases) {
        for (DwgVersion version : AllVersions) {
            TextDatabase<dwg::CDwgText> db(c.conversion, c.keepText, 0);
            db.text->text = c.stored;
            auto decoded = RoundTrip<dwg::CDwgText>(*db.text, version);
            ASSERT_NE(decoded, nullptr) << c.label;
            EXPECT_EQ(decoded->text, c.written) << c.label;
            EXPECT_EQ(db.text->text, c.stored) << c.label;
            EXPECT_EQ(db.style->bigFontFile, c.bigFontGiven ? "extfont.shx" : "") << c.label;
        }
    }
}

// Data flags 0xFF leave every optional field out; with width compensation an R2000 TEXT writes
// its width factor (64 bits more) under the flags 0xEF, which it holds afterwards. R13 and R14
// neither write nor change the flags.
TEST(DwgTextEncoders, DataFlagsAndWidthCompensation) {
    TextDatabase<dwg::CDwgText> plain(0, 1, 0);
    plain.text->text = "A";
    const int32_t fewest = DataBits(*plain.text, DwgVersion::R2000);
    TextDatabase<dwg::CDwgText> compensated(0, 1, 1);
    compensated.text->text = "A";
    compensated.text->widthFactor = 0.5;
    for (DwgVersion version : {DwgVersion::R13, DwgVersion::R14}) {
        EXPECT_NE(RoundTrip<dwg::CDwgText>(*compensated.text, version), nullptr);
        EXPECT_EQ(compensated.text->dataFlags, dwg::TextDataAllDefault);
    }
    auto decoded = RoundTrip<dwg::CDwgText>(*compensated.text, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(compensated.text->dataFlags, 0xEF);
    EXPECT_EQ(decoded->dataFlags & 0xFF, 0xEF) << "read back as a signed byte";
    EXPECT_EQ(decoded->widthFactor, 0.5) << "a text from a file keeps its own factor";
    EXPECT_EQ(DataBits(*compensated.text, DwgVersion::R2000) - fewest, 64);
}

// The text of the size codes by the kind of contents, as the DXF writer builds it. A text without
// a drawing's character width (one read from a file) has its size in its style and gets no code.
// The MTEXT keeps its contents, so every export of one database, in any release, writes the
// same text.
TEST(DwgTextEncoders, MTextSizeCodesByContents) {
    const std::string kanji = "\x8A\xBF";
    const std::string wideAB = "\x82\x60\x82\x61";
    struct Case {
        const char* label;
        int16_t keepText;
        double characterWidth;
        std::string contents;
        std::string face;
        std::string codes;
        std::string converted;
    };
    const Case cases[] = {
        {"single-byte", 1, 3.0, "ABC", "", "\\W0.500;", "ABC"},
        {"double-byte", 1, 3.0, kanji + kanji, "", "\\W1.000;", kanji + kanji},
        {"mixed", 0, 3.0, "AB" + kanji + kanji, "", "\\W0.750;", wideAB + kanji + kanji},
        {"mixed kept", 1, 3.0, "AB" + kanji + kanji, "", "\\W1.000;", "AB" + kanji + kanji},
        {"face", 1, 3.0, "ABC", "MS Gothic", "\\fMS Gothic|b0|i0|c128|p50;\\W0.500;", "ABC"},
        {"from a file", 1, 0.0, "ABC", "", "", "ABC"},
        {"from a file, widened", 0, 0.0, "AB" + kanji, "", "", wideAB + kanji},
        {"from a file with a face", 1, 0.0, kanji, "Arial", "\\fArial|b0|i0|c128|p50;", kanji},
    };
    for (const Case& c : cases) {
        TextDatabase<dwg::CDwgMText> db(0, c.keepText, 0);
        dwg::CDwgMText& mtext = *db.text;
        mtext.contents = c.contents;
        mtext.textHeight = 3.0;
        mtext.characterWidth = c.characterWidth;
        mtext.faceName = c.face;
        for (DwgVersion version :
             {DwgVersion::R2000, DwgVersion::R14, DwgVersion::R13, DwgVersion::R2000}) {
            auto decoded = RoundTrip<dwg::CDwgMText>(mtext, version);
            ASSERT_NE(decoded, nullptr) << c.label;
            EXPECT_EQ(decoded->contents, c.codes + c.converted) << c.label;
            EXPECT_EQ(mtext.contents, c.contents) << c.label << ": the database keeps its text";
        }
    }
}

TEST(DwgTextEncoders, MTextComesBackWithItsR2000LineSpacing) {
    TextDatabase<dwg::CDwgMText> db(0, 1, 0);
    dwg::CDwgMText& mtext = *db.text;
    mtext.insertionPoint = {1.0, 2.0, 0.0};
    mtext.xAxisDirection = {0.0, 1.0, 0.0};
    mtext.rectangleWidth = 40.0;
    mtext.textHeight = 2.5;
    mtext.characterWidth = 2.5;
    mtext.attachment = 7;
    mtext.drawingDirection = 5;
    mtext.extentsHeight = 3.0;
    mtext.extentsWidth = 30.0;
    mtext.lineSpacingStyle = 2;
    mtext.lineSpacingFactor = 1.5;
    mtext.lineSpacingBit = 1;
    const std::string whole(3000, 'x');
    for (DwgVersion version : AllVersions) {
        mtext.contents = whole;
        auto decoded = RoundTrip<dwg::CDwgMText>(mtext, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->insertionPoint.y, 2.0);
        EXPECT_EQ(decoded->xAxisDirection.y, 1.0);
        EXPECT_EQ(decoded->rectangleWidth, 40.0);
        EXPECT_EQ(decoded->textHeight, 2.5);
        EXPECT_EQ(decoded->attachment, 7);
        EXPECT_EQ(decoded->drawingDirection, 5);
        EXPECT_EQ(decoded->extentsWidth, 30.0);
        EXPECT_EQ(decoded->contents, "\\W0.500;" + whole) << "written whole";
        const bool r2000 = version == DwgVersion::R2000;
        EXPECT_EQ(decoded->lineSpacingStyle, r2000 ? 2 : 1);
        EXPECT_EQ(decoded->lineSpacingFactor, r2000 ? 1.5 : 1.0);
        EXPECT_EQ(decoded->lineSpacingBit, r2000 ? 1 : 0);
    }
}

// Polylines and points ------------------------------------------------------------------------

// The versions with an LWPOLYLINE record; R13 files take the POLYLINE form instead.
constexpr DwgVersion LwPolylineVersions[] = {DwgVersion::R14, DwgVersion::R2000};

TEST(DwgPolylineEncoders, LwPolylineComesBackWithEveryOptionalField) {
    dwg::CDwgLwPolyline polyline;
    PlaceEntity(polyline);
    polyline.flags = 0x3F | dwg::LwPolylineClosed;
    polyline.constantWidth = 0.5;
    polyline.elevation = 2.0;
    polyline.thickness = 1.5;
    polyline.extrusion = {0.0, 0.0, -1.0};
    polyline.pointCount = 3;
    polyline.xValues = {0.0, 10.0, 10.0};
    polyline.yValues = {0.0, 0.0, 5.0};
    polyline.bulgeCount = 3;
    polyline.bulges = {0.0, 1.0, 0.0};
    polyline.widthCount = 2;
    polyline.startWidths = {0.1, 0.2, 0.3};
    polyline.endWidths = {0.4, 0.5, 0.6};
    for (DwgVersion version : LwPolylineVersions) {
        auto decoded = RoundTrip<dwg::CDwgLwPolyline>(polyline, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->flags, polyline.flags);
        EXPECT_EQ(decoded->constantWidth, 0.5);
        EXPECT_EQ(decoded->elevation, 2.0);
        EXPECT_EQ(decoded->thickness, 1.5);
        EXPECT_EQ(decoded->extrusion.z, -1.0);
        EXPECT_EQ(decoded->xValues, polyline.xValues);
        EXPECT_EQ(decoded->yValues, polyline.yValues);
        EXPECT_EQ(decoded->bulges, polyline.bulges);
        EXPECT_EQ(decoded->startWidths, (std::vector<double>{0.1, 0.2}));
        EXPECT_EQ(decoded->endWidths, (std::vector<double>{0.4, 0.5}));
    }
}

// Flag word 0: BS 0, BL count, the points; R2000 takes the points after the first as DD against
// the point before, R14 as RD. A single point is its two RD.
TEST(DwgPolylineEncoders, LwPolylinePointsByVersion) {
    dwg::CDwgLwPolyline polyline;
    PlaceEntity(polyline);
    polyline.pointCount = 3;
    polyline.xValues = {0.0, 10.0, 10.0};
    polyline.yValues = {0.0, 0.0, 5.0};
    ExpectData(polyline, DwgVersion::R2000, [](dwg::CDwgBitWriter& w) {
        w.WriteBitShort(0);
        w.WriteBitLong(3);
        w.WriteRawDouble(0.0);
        w.WriteRawDouble(0.0);
        w.WriteBitDoubleDefault(10.0, 0.0);
        w.WriteBitPair(0);
        w.WriteBitPair(0);
        w.WriteBitDoubleDefault(5.0, 0.0);
    });
    ExpectData(polyline, DwgVersion::R14, [](dwg::CDwgBitWriter& w) {
        w.WriteBitShort(0);
        w.WriteBitLong(3);
        for (double value : {0.0, 0.0, 10.0, 0.0, 10.0, 5.0}) {
            w.WriteRawDouble(value);
        }
    });
    polyline.pointCount = 1;
    ExpectData(polyline, DwgVersion::R2000, [](dwg::CDwgBitWriter& w) {
        w.WriteBitShort(0);
        w.WriteBitLong(1);
        w.WriteRawDouble(0.0);
        w.WriteRawDouble(0.0);
    });
}

// The records one after another in the written bytes, each with its size prefix and CRC.
std::vector<std::vector<uint8_t>> SplitRecords(const std::vector<uint8_t>& bytes) {
    std::vector<std::vector<uint8_t>> records;
    for (size_t at = 0; at + 2 < bytes.size();) {
        const std::vector<uint8_t> rest(bytes.begin() + static_cast<long>(at), bytes.end());
        const size_t length = std::min(
            dwg_test::SizePrefixBytes(rest) + dwg_test::StatedDataSize(rest) + 2, rest.size());
        records.emplace_back(rest.begin(), rest.begin() + static_cast<long>(length));
        at += length;
    }
    return records;
}

template <typename T>
std::unique_ptr<T> DecodedRecord(const std::vector<uint8_t>& record, DwgVersion version) {
    auto decoded = std::make_unique<T>();
    const std::vector<uint8_t> data = dwg_test::RecordData(record);
    return !data.empty() && dwg_test::Decode(*decoded, data, version) == 0 ? std::move(decoded)
                                                                           : nullptr;
}

// R13 has no LWPOLYLINE record: the encoder of an LWPOLYLINE of a database writes the POLYLINE
// form, the POLYLINE record under the LWPOLYLINE's handle naming its first and last VERTEX and
// its SEQEND, a VERTEX record a point with the point's bulge and widths, owned by the polyline,
// and the SEQEND, their handles drawn from the seed one after another. The constant width goes
// to the POLYLINE. Without a database, which hands the handles out, it is refused.
TEST(DwgPolylineEncoders, AnR13LwPolylineTakesThePolylineForm) {
    struct Case {
        const char* name;
        double constantWidth;
        std::vector<double> startWidths;
        std::vector<double> endWidths;
    };
    const Case cases[] = {
        {"widths of the points", 0.0, {0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}},
        {"constant width", 0.5, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dwg::CDwgDatabase database;
        database.headerVars.AddText("HANDSEED", "60");
        auto made = std::make_unique<dwg::CDwgLwPolyline>();
        PlaceEntity(*made);
        auto* polyline = static_cast<dwg::CDwgLwPolyline*>(database.AddObject(std::move(made)));
        polyline->flags =
            dwg::LwPolylineClosed | dwg::LwPolylineHasBulges |
            (c.constantWidth != 0.0 ? dwg::LwPolylineHasConstantWidth : dwg::LwPolylineHasWidths);
        polyline->constantWidth = c.constantWidth;
        polyline->elevation = 2.0;
        polyline->pointCount = 3;
        polyline->xValues = {0.0, 10.0, 10.0};
        polyline->yValues = {0.0, 0.0, 5.0};
        polyline->bulgeCount = 3;
        polyline->bulges = {0.0, 1.0, 0.0};
        polyline->widthCount = static_cast<int32_t>(c.startWidths.size());
        polyline->startWidths = c.startWidths;
        polyline->endWidths = c.endWidths;
        const std::vector<std::vector<uint8_t>> records =
            SplitRecords(dwg_test::Encode(*polyline, DwgVersion::R13));
        ASSERT_EQ(records.size(), 5U);

        const auto header = DecodedRecord<dwg::CDwgPolyline2d>(records[0], DwgVersion::R13);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->typeNumber, dwg::DwgTypePolyline2d);
        EXPECT_EQ(header->ownHandle.ToUInt64(), 0x2Au);
        EXPECT_EQ(header->layerRef.ToUInt64(), 0x10u);
        EXPECT_EQ(header->flags, 1) << "closed";
        EXPECT_EQ(header->startWidth, c.constantWidth);
        EXPECT_EQ(header->endWidth, c.constantWidth);
        EXPECT_EQ(header->elevation, 2.0);
        ASSERT_EQ(header->vertexHandles.GetCount(), 3);
        const std::vector<uint64_t> named = {header->vertexHandles.GetAt(0)->ToUInt64(),
                                             header->vertexHandles.GetAt(1)->ToUInt64(),
                                             header->vertexHandles.GetAt(2)->ToUInt64()};
        EXPECT_EQ(named, (std::vector<uint64_t>{0x60, 0x62, 0x63}));
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto vertex = DecodedRecord<dwg::CDwgVertex2d>(records[i + 1], DwgVersion::R13);
            ASSERT_NE(vertex, nullptr);
            EXPECT_EQ(vertex->ownHandle.ToUInt64(), 0x60 + i);
            EXPECT_EQ(vertex->ResolveOwnerHandle().ToUInt64(), 0x2Au);
            EXPECT_EQ(vertex->point.x, polyline->xValues[i]);
            EXPECT_EQ(vertex->point.y, polyline->yValues[i]);
            EXPECT_EQ(vertex->point.z, 2.0);
            EXPECT_EQ(vertex->bulge, polyline->bulges[i]);
            EXPECT_EQ(vertex->startWidth, i < c.startWidths.size() ? c.startWidths[i] : 0.0);
            EXPECT_EQ(vertex->endWidth, i < c.endWidths.size() ? c.endWidths[i] : 0.0);
        }
        const auto seqEnd = DecodedRecord<dwg::CDwgSeqEnd>(records[4], DwgVersion::R13);
        ASSERT_NE(seqEnd, nullptr);
        EXPECT_EQ(seqEnd->ownHandle.ToUInt64(), 0x63u);
        EXPECT_EQ(seqEnd->ResolveOwnerHandle().ToUInt64(), 0x2Au);
    }
    dwg::CDwgLwPolyline alone;
    PlaceEntity(alone);
    ExpectRefused(alone, DwgVersion::R13, "no database to draw handles from");
}

TEST(DwgPolylineEncoders, LwPolylineCountsAboveTheirListsAreRefused) {
    dwg::CDwgLwPolyline points;
    PlaceEntity(points);
    points.pointCount = 2;
    points.xValues = {0.0, 1.0};
    points.yValues = {0.0};
    dwg::CDwgLwPolyline bulges;
    PlaceEntity(bulges);
    bulges.flags = dwg::LwPolylineHasBulges;
    bulges.bulgeCount = 1;
    dwg::CDwgLwPolyline widths;
    PlaceEntity(widths);
    widths.flags = dwg::LwPolylineHasWidths;
    widths.widthCount = 1;
    widths.startWidths = {1.0};
    for (DwgVersion version : AllVersions) {
        ExpectRefused(points, version, "two points, one y");
        ExpectRefused(bulges, version, "a bulge stated, none held");
        ExpectRefused(widths, version, "a width pair without its end width");
    }
}

// The vertex list goes out whole with its codes; an empty list writes no handles.
TEST(DwgPolylineEncoders, Polyline2dComesBackWithItsVertexHandles) {
    dwg::CDwgPolyline2d polyline;
    PlaceEntity(polyline);
    polyline.flags = 1;
    polyline.curveType = 5;
    polyline.startWidth = 0.25;
    polyline.endWidth = 0.5;
    polyline.thickness = 2.0;
    polyline.elevation = 3.0;
    polyline.extrusion = {1.0, 0.0, 0.0};
    polyline.vertexHandles.AppendCopyWithCode(HandleRef(dwg::HandleCodePlain, 0x61),
                                              dwg::HandleCodeSoftPointer);
    polyline.vertexHandles.AppendCopyWithCode(HandleRef(dwg::HandleCodePlain, 0x63),
                                              dwg::HandleCodeSoftPointer);
    polyline.vertexHandles.AppendCopyWithCode(HandleRef(dwg::HandleCodePlain, 0x64),
                                              dwg::HandleCodeHardOwner);
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgPolyline2d>(polyline, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->flags, 1);
        EXPECT_EQ(decoded->curveType, 5);
        EXPECT_EQ(decoded->startWidth, 0.25);
        EXPECT_EQ(decoded->endWidth, 0.5);
        EXPECT_EQ(decoded->thickness, 2.0);
        EXPECT_EQ(decoded->elevation, 3.0);
        EXPECT_EQ(decoded->extrusion.x, 1.0);
        ASSERT_EQ(decoded->vertexHandles.GetCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(decoded->vertexHandles.GetAt(i)->Compare(*polyline.vertexHandles.GetAt(i)),
                      0);
            EXPECT_EQ(decoded->vertexHandles.GetAt(i)->GetCode(),
                      polyline.vertexHandles.GetAt(i)->GetCode());
        }
    }
    dwg::CDwgPolyline2d empty;
    PlaceEntity(empty);
    ExpectData(empty, DwgVersion::R2000, [](dwg::CDwgBitWriter& w) {
        w.WriteBitShort(0);
        w.WriteBitShort(0);
        w.WriteBitDouble(0.0);
        w.WriteBitDouble(0.0);
        w.WriteBitThickness(0.0);
        w.WriteBitDouble(0.0);
        w.WriteBitExtrusion(0.0, 0.0, 1.0);
    });
}

// Thickness 0 and extrusion (0, 0, 1) are one bit each in R2000, a BD and three BD in R13.
TEST(DwgPolylineEncoders, PointComesBackAndTakesTheShortFormsInR2000) {
    dwg::CDwgPoint point;
    PlaceEntity(point);
    point.position = {1.0, 2.0, 3.0};
    point.xAxisAngle = 0.5;
    const auto fields = [](bool r2000) {
        return [r2000](dwg::CDwgBitWriter& w) {
            for (double value : {1.0, 2.0, 3.0}) {
                w.WriteBitDouble(value);
            }
            if (r2000) {
                w.WriteBit(1);
                w.WriteBit(1);
            } else {
                for (double value : {0.0, 0.0, 0.0, 1.0}) {
                    w.WriteBitDouble(value);
                }
            }
            w.WriteBitDouble(0.5);
        };
    };
    ExpectData(point, DwgVersion::R2000, fields(true));
    ExpectData(point, DwgVersion::R13, fields(false));
    point.thickness = 0.75;
    point.extrusion = {0.0, 1.0, 0.0};
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgPoint>(point, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->position.z, 3.0);
        EXPECT_EQ(decoded->thickness, 0.75);
        EXPECT_EQ(decoded->extrusion.y, 1.0);
        EXPECT_EQ(decoded->xAxisAngle, 0.5);
    }
}

} // namespace
