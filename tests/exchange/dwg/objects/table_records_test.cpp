// The layer, text-style and linetype records: DWG records of R13/R14 and R2000, DXF groups, the
// way each joins its control, and the pen of a layer that is off.

#include "exchange/dwg/objects/table_records.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/table_controls.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgLayerTableRecord;
using dwg::CDwgLinetypeTableRecord;
using dwg::CDwgTextStyleTableRecord;
using dwg::DwgVersion;
using dwg_test::Handle;
using dwg_test::WriteRef;

namespace {

// The two ends of a handle test share these codes: WriteRef puts them into the stream, and the
// checks on GetCode compare against them.
constexpr int Soft = dwg::HandleCodeSoftPointer;
constexpr int HardOwner = dwg::HandleCodeHardOwner;
constexpr int Hard = dwg::HandleCodeHardPointer;

using dwg_test::Decode;

// Every DWG record built here starts with this head. The bit stream carries no field markers, so
// the name and the three zero fields must keep this order and width; one bit more or less shifts
// all that follows.
void WriteHead(CDwgBitWriter& w, const char* name) {
    w.WriteText(name);
    w.WriteBit(0);
    w.WriteBitShort(0);
    w.WriteBit(0);
}

// Control, one reactor, dictionary, external-reference block.
void WriteRecordHandles(CDwgBitWriter& w) {
    // This 2 is what the DWG tests expect back as the control reference of a layer or a style. It
    // has nothing to do with the control handles that TableDatabase sets up.
    WriteRef(w, Soft, 0x02);
    // The one reactor goes with the 1 that each builder passes as the last argument of ObjectData.
    // The two must agree, or the handles after it would be taken for the wrong references.
    WriteRef(w, Soft, 0x70);
    WriteRef(w, HardOwner, 0);
    WriteRef(w, Hard, 0);
}

// Builds a whole layer object. The caller writes the flags itself because their form depends on
// the version: four single bits for R14, one bit short for R2000.
std::vector<uint8_t> LayerData(DwgVersion version, const dwg_test::FieldWriter& flags,
                               int16_t colour) {
    return dwg_test::ObjectData(
        dwg::DwgTypeLayer, 0x10, version,
        [&](CDwgBitWriter& w) {
            WriteHead(w, "WALLS");
            flags(w);
            w.WriteBitShort(colour);
        },
        [&](CDwgBitWriter& w) {
            WriteRecordHandles(w);
            // Only R2000 carries a plot style handle, and it stands before the linetype. Written
            // for R14 as well, 0x0F would be read in the place of the linetype 0x16.
            if (version == DwgVersion::R2000) {
                WriteRef(w, Hard, 0x0F);
            }
            WriteRef(w, Hard, 0x16);
        },
        1);
}

TEST(LayerDwg, R14FlagBitsEnterTheFlagWord) {
    const auto data = LayerData(
        DwgVersion::R14,
        [](CDwgBitWriter& w) {
            // Position decides the meaning: the second bit is off and the fourth is locked.
            for (int16_t bit : {0, 1, 0, 1}) { // off and locked
                w.WriteBit(bit);
            }
        },
        5);
    CDwgLayerTableRecord layer;
    ASSERT_EQ(Decode(layer, data, DwgVersion::R14), 0);
    EXPECT_EQ(layer.head.name, "WALLS");
    EXPECT_EQ(layer.off, 1);
    EXPECT_EQ(layer.locked, 1);
    // An R14 record holds no flag word, so the reader composes one. 1008 is 0x3F0, which is
    // lineweight index 31 in bits 5 to 9 (31 << 5 = 992) plus the plot bit 0x10; 2 stands for off
    // and 8 for locked, giving 1018.
    EXPECT_EQ(layer.flagWord, 1008 | 2 | 8);
    EXPECT_EQ(layer.colour, 5);
    EXPECT_EQ(layer.layerControlRef.ToUInt64(), 2u);
    EXPECT_EQ(layer.reactors.GetCount(), 1);
    EXPECT_EQ(layer.linetypeRef.ToUInt64(), 0x16u);
    EXPECT_EQ(layer.GetRecordLinetypeHandle().ToUInt64(), 0x16u);
}

TEST(LayerDwg, R2000FlagWordSetsTheSingleFlagsAndANegativeColourIsKept) {
    // 0x3E5 is 992 + 4 + 1: lineweight index 31, frozen in new viewports (4) and frozen (1). Bits
    // 2 and 8 are clear, so off and locked must come out as 0.
    const auto data =
        LayerData(DwgVersion::R2000, [](CDwgBitWriter& w) { w.WriteBitShort(0x3E5); }, -3);
    CDwgLayerTableRecord layer;
    ASSERT_EQ(Decode(layer, data, DwgVersion::R2000), 0);
    EXPECT_EQ(layer.flagWord, 0x3E5);
    EXPECT_EQ(layer.frozen, 1);
    EXPECT_EQ(layer.off, 0);
    EXPECT_EQ(layer.frozenInNewViewports, 1);
    EXPECT_EQ(layer.locked, 0);
    EXPECT_EQ(layer.colour, -3);
    // The off field is still 0 here, so IsLayerOff has to look at the sign of the colour as well
    // as at the field.
    EXPECT_TRUE(layer.IsLayerOff()) << "DWG marks a layer that is off by its colour";
    EXPECT_EQ(layer.plotStyleRef.ToUInt64(), 0x0Fu);
    EXPECT_EQ(layer.linetypeRef.ToUInt64(), 0x16u);
}

// One drawing imports alike from DWG and DXF: ByLayer on a layer that is off is pen 12.
TEST(LayerPen, ALayerThatIsOffGivesPen12FromEitherFormat) {
    CDwgDatabase database;
    auto dwgLayer = std::make_unique<CDwgLayerTableRecord>();
    dwgLayer->ownHandle = Handle(0x10);
    // The state after a DWG read: the sign stays in the colour and off is left at 0.
    dwgLayer->colour = -3;
    auto dxfLayer = std::make_unique<CDwgLayerTableRecord>();
    dxfLayer->ownHandle = Handle(0x11);
    // The state after a DXF read: the colour is positive and the off field carries the state.
    dxfLayer->colour = 3;
    dxfLayer->off = 1;
    auto onLayer = std::make_unique<CDwgLayerTableRecord>();
    onLayer->ownHandle = Handle(0x12);
    onLayer->colour = 3;
    database.AddObject(std::move(dwgLayer));
    database.AddObject(std::move(dxfLayer));
    database.AddObject(std::move(onLayer));
    // 256 is the colour ByLayer, so the pen comes from the layer named by the handle. Both ways of
    // being off must lead to 12, not to pen 3 or to a negative number.
    EXPECT_EQ(database.ColourToPen(256, Handle(0x10)), 12);
    EXPECT_EQ(database.ColourToPen(256, Handle(0x11)), 12);
    // The same colour on a layer that is on gives its own number, which shows that the 12 above
    // comes from the off state alone.
    EXPECT_EQ(database.ColourToPen(256, Handle(0x12)), 3);
}

// A database with a layer control (handle 2), a linetype DASHED (0x16) and CONTINUOUS (0x17).
struct TableDatabase {
    CDwgDatabase database;
    // These pointers refer to objects handed over to the database, so they are good only as long
    // as this struct's database lives.
    dwg::CDwgControlObject* layers = nullptr;
    dwg::CDwgControlObject* styles = nullptr;
    dwg::CDwgLinetypeControl* linetypes = nullptr;

    TableDatabase() {
        layers = Add<dwg::CDwgLayerControl>(2);
        styles = Add<dwg::CDwgTextStyleControl>(3);
        linetypes = Add<dwg::CDwgLinetypeControl>(5);
        AddLinetype("DASHED", 0x16);
        AddLinetype("CONTINUOUS", 0x17);
    }
    // The handle is set before the object is handed over, so the database receives it complete.
    // AddObject gives back a base pointer, and the cast is right because the object was made as a
    // T just above.
    template <typename T> T* Add(uint64_t handle) {
        auto object = std::make_unique<T>();
        object->ownHandle = Handle(handle);
        return static_cast<T*>(database.AddObject(std::move(object)));
    }
    // Puts the linetype into the database only, not into the linetype control. The control's
    // entryCount therefore starts at 0, and the tests can count just what a parse adds.
    void AddLinetype(const char* name, uint64_t handle) {
        auto linetype = std::make_unique<CDwgLinetypeTableRecord>();
        linetype->head.name = name;
        linetype->ownHandle = Handle(handle);
        database.AddObject(std::move(linetype));
    }
    // Reads one record from groups framed by a leading group 0 and a following ENDTAB, which marks
    // where the record ends. The result is checked with EXPECT, so the record is returned even
    // when the read is expected to fail with -1.
    template <typename T> T* Parse(const dwg_test::DxfGroups& groups, int expected = 0) {
        // The record joins the database before it is read, because reading needs its surroundings:
        // a layer finds its linetype by name, and the record enters its control.
        auto* record = static_cast<T*>(database.AddObject(std::make_unique<T>()));
        dwg_test::DxfGroups all = {{0, "RECORD"}};
        all.insert(all.end(), groups.begin(), groups.end());
        all.emplace_back(0, "ENDTAB");
        dwg_test::GroupStream stream(all);
        EXPECT_EQ(record->ReadDxf(stream.stream), expected);
        return record;
    }
};

// One DXF layer: the groups to read and the check on the result. The name becomes part of the test
// name, so it must be unique and made of letters and digits.
struct LayerDxfCase {
    const char* name;
    dwg_test::DxfGroups groups;
    std::function<void(const CDwgLayerTableRecord&)> check;
};

class LayerDxf : public ::testing::TestWithParam<LayerDxfCase> {};

TEST_P(LayerDxf, Groups) {
    // Each case gets a fresh database, so no entry or handle carries over from another case.
    TableDatabase tables;
    GetParam().check(*tables.Parse<CDwgLayerTableRecord>(GetParam().groups));
}

const int LineweightIndexOf35 = dwg::LineweightToIndex(35);

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerDxf,
    ::testing::Values(
        LayerDxfCase{"NegativeColourIsOff",
                     {{2, "A"}, {62, "-5"}},
                     [](const CDwgLayerTableRecord& l) {
                         // DXF splits the number: the sign goes to the off field and to bit 2 of
                         // the flag word, and the colour keeps the magnitude 5. The DWG reader
                         // leaves -3 as it is.
                         EXPECT_EQ(l.off, 1);
                         EXPECT_EQ(l.colour, 5);
                         EXPECT_EQ(l.flagWord & 2, 2);
                         EXPECT_TRUE(l.IsLayerOff());
                     }},
        LayerDxfCase{"PositiveColourIsOn",
                     {{62, "-5"}, {62, "5"}},
                     [](const CDwgLayerTableRecord& l) {
                         // The second 62 must undo the first, so a positive colour has to clear
                         // both the field and the bit rather than leave them alone.
                         EXPECT_EQ(l.off, 0);
                         EXPECT_EQ(l.flagWord & 2, 0);
                         EXPECT_FALSE(l.IsLayerOff());
                     }},
        LayerDxfCase{"FlagsSeven",
                     {{70, "7"}},
                     [](const CDwgLayerTableRecord& l) {
                         EXPECT_EQ(l.frozen, 1);
                         EXPECT_EQ(l.frozenInNewViewports, 1);
                         EXPECT_EQ(l.locked, 1);
                         // The bits of group 70 are not those of the flag word. 7 is 1 + 2 + 4:
                         // frozen stays 1, frozen in new viewports moves from 2 to 4, and locked
                         // from 4 to 8. Bit 2 of the word means off, so copying 7 straight across
                         // would switch the layer off. GetRecordFlags maps back to 7.
                         EXPECT_EQ(l.flagWord, 1008 | 1 | 4 | 8);
                         EXPECT_EQ(l.GetRecordFlags(), 7);
                     }},
        LayerDxfCase{"Lineweight35",
                     {{370, "35"}},
                     [](const CDwgLayerTableRecord& l) {
                         // The index fills bits 5 to 9. Setting it must replace the default 31 and
                         // leave the low five bits alone, where only the plot bit 0x10 is set.
                         EXPECT_EQ((l.flagWord >> 5) & 0x1F, LineweightIndexOf35);
                         EXPECT_EQ(l.flagWord & 0x1F, 0x10);
                     }},
        LayerDxfCase{"DefaultLineweightIndex",
                     {{2, "A"}},
                     [](const CDwgLayerTableRecord& l) { EXPECT_EQ((l.flagWord >> 5) & 0x1F, 31); }},
        LayerDxfCase{"PlotOff",
                     {{290, "0"}},
                     [](const CDwgLayerTableRecord& l) { EXPECT_EQ(l.flagWord & 0x10, 0); }},
        LayerDxfCase{"XrefName",
                     {{2, "XREF|WALLS"}},
                     [](const CDwgLayerTableRecord& l) {
                         // A bar after a prefix marks a name from an external reference. The next
                         // two cases set the limits: a bar in first place has no prefix, and in
                         // "\x83|" the bar is the second byte of a double-byte character, not a
                         // separator.
                         EXPECT_EQ(l.head.xrefIndex, 1);
                         EXPECT_EQ(l.head.xrefDependent, 1);
                     }},
        LayerDxfCase{"LeadingBarIsNoXref",
                     {{2, "|WALLS"}},
                     [](const CDwgLayerTableRecord& l) { EXPECT_EQ(l.head.xrefDependent, 0); }},
        LayerDxfCase{"BarAsSecondByteOfADoubleByteCharacter",
                     {{2, "A\x83|"}},
                     [](const CDwgLayerTableRecord& l) { EXPECT_EQ(l.head.xrefDependent, 0); }},
        LayerDxfCase{"LinetypeByName",
                     {{6, "dashed"}, {390, "1F"}},
                     [](const CDwgLayerTableRecord& l) {
                         // The lookup ignores case: "dashed" finds DASHED at 0x16. The handle in
                         // group 390 is hexadecimal text, so "1F" gives 0x1F.
                         EXPECT_EQ(l.linetypeRef.ToUInt64(), 0x16u);
                         EXPECT_EQ(l.linetypeRef.GetCode(), Hard);
                         EXPECT_EQ(l.plotStyleRef.ToUInt64(), 0x1Fu);
                     }},
        LayerDxfCase{"UnknownLinetypeKeepsContinuous",
                     {{6, "NOSUCH"}},
                     [](const CDwgLayerTableRecord& l) {
                         // A name that is not in the database is no error; the read still returns
                         // 0 and the layer ends up with CONTINUOUS.
                         EXPECT_EQ(l.linetypeRef.ToUInt64(), 0x17u);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayerDxf, EntersItsControlAtGroupFive) {
    TableDatabase tables;
    // The order of groups matters. At group 5 the layer enters the control in the database; the
    // 330 after it changes only the layer's own reference to 0x99 and does not take the entry
    // back.
    const auto* layer = tables.Parse<CDwgLayerTableRecord>({{5, "40"}, {330, "99"}, {2, "A"}});
    EXPECT_EQ(tables.layers->entryCount, 1);
    EXPECT_EQ(tables.layers->entries.GetAt(0)->ToUInt64(), 0x40u);
    EXPECT_EQ(tables.layers->entries.GetAt(0)->GetCode(), dwg::HandleCodeSoftOwner);
    EXPECT_EQ(layer->layerControlRef.ToUInt64(), 0x99u) << "a later 330 is taken as it stands";
}

TEST(TextStyleDwg, ReadsTheFlagBitsInTheirOrder) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeStyle, 0x11, DwgVersion::R13,
        [](CDwgBitWriter& w) {
            WriteHead(w, "STANDARD");
            w.WriteBit(1); // shape file
            w.WriteBit(0); // vertical
            // Neighbouring values differ, so two fields read in the wrong order would show up in
            // the checks.
            w.WriteBitDouble(2.5);
            w.WriteBitDouble(0.8);
            w.WriteBitDouble(0.25);
            w.WriteRawChar(2);
            w.WriteBitDouble(3.5);
            w.WriteText("txt");
            w.WriteText("extfont.shx");
        },
        WriteRecordHandles, 1);
    CDwgTextStyleTableRecord style;
    ASSERT_EQ(Decode(style, data, DwgVersion::R13), 0);
    EXPECT_EQ(style.GetRecordName(), "STANDARD");
    EXPECT_EQ(style.shapeFile, 1);
    EXPECT_EQ(style.vertical, 0);
    // Exact comparison is right here, since the doubles are stored and read back without any
    // arithmetic.
    EXPECT_EQ(style.fixedHeight, 2.5);
    EXPECT_EQ(style.widthFactor, 0.8);
    EXPECT_EQ(style.generationFlags, 2);
    EXPECT_EQ(style.lastHeight, 3.5);
    EXPECT_EQ(style.fontFile, "txt");
    EXPECT_EQ(style.bigFontFile, "extfont.shx");
    EXPECT_EQ(style.styleControlRef.ToUInt64(), 2u);
}

TEST(TextStyleDxf, FlagsAngleAndTheControl) {
    struct Case {
        int flags;
        int16_t vertical;
        int16_t shapeFile;
    };
    // Bit 4 means vertical and bit 1 shape file. 64 belongs to neither field, yet GetRecordFlags
    // must still return it, so that bit has to be kept apart from the two.
    for (const Case& c : {Case{4, 1, 0}, Case{1, 0, 1}, Case{64, 0, 0}}) {
        TableDatabase tables;
        const auto* style = tables.Parse<CDwgTextStyleTableRecord>(
            {{2, "S"}, {5, "30"}, {70, std::to_string(c.flags)}, {50, "15"}, {3, "romans.shx"}});
        EXPECT_EQ(style->vertical, c.vertical) << c.flags;
        EXPECT_EQ(style->shapeFile, c.shapeFile) << c.flags;
        EXPECT_EQ(style->GetRecordFlags(), c.flags);
        // DXF gives the angle in degrees and the record holds radians: 15 becomes about 0.262.
        EXPECT_DOUBLE_EQ(style->obliqueAngle, 15 * std::numbers::pi / 180);
        EXPECT_EQ(style->fontFile, "romans.shx");
        EXPECT_EQ(tables.styles->entryCount, 1);
        // No 330 is given, so the reference comes from the style control found in the database,
        // handle 3.
        EXPECT_EQ(style->styleControlRef.ToUInt64(), 3u);
    }
}

// The caller must keep patternLength and dashes in step: the reader takes dash data when the
// length is not zero, and then as many dashes as the count byte says. So it is either a length
// with two dashes, or 0.0 with none.
std::vector<uint8_t> LinetypeData(DwgVersion version, double patternLength, int dashes,
                                  int16_t shapeFlag) {
    return dwg_test::ObjectData(
        dwg::DwgTypeLinetype, 0x16, version,
        [&](CDwgBitWriter& w) {
            WriteHead(w, "DASHED");
            w.WriteText("__ __");
            w.WriteBitDouble(patternLength);
            w.WriteRawChar('A');
            // The count byte is 2 whatever dashes says. This lets a test show that a pattern
            // length of zero, and not the count, suppresses the dash data.
            w.WriteRawChar(2);
            for (int i = 0; i < dashes; ++i) {
                // A stroke of 0.5 and a gap of 0.25, the gap being negative. Their sizes add up to
                // the pattern length 0.75.
                w.WriteBitDouble(i == 0 ? 0.5 : -0.25);
                w.WriteBitShort(static_cast<int16_t>(i));
                w.WriteRawDouble(0.1);
                w.WriteRawDouble(0.2);
                w.WriteBitDouble(1.0);
                w.WriteBitDouble(0.0);
                w.WriteBitShort(shapeFlag);
            }
            // The text area follows with its full 256 bytes even when there are no dashes. The
            // mark at byte 3 comes out in its place only if everything before it was read at the
            // right width.
            std::vector<uint8_t> area(256, 0);
            area[3] = 'X';
            w.WriteBytes(area);
        },
        [&](CDwgBitWriter& w) {
            WriteRecordHandles(w);
            for (int i = 0; i < dashes; ++i) {
                // One shape file handle for each dash, in dash order: 0x80, then 0x81.
                WriteRef(w, Hard, static_cast<uint8_t>(0x80 + i));
            }
        },
        1);
}

TEST(LinetypeDwg, DashesTheirShapeFilesAndTheTextArea) {
    const auto data = LinetypeData(DwgVersion::R2000, 0.75, 2, 0);
    CDwgLinetypeTableRecord linetype;
    ASSERT_EQ(Decode(linetype, data, DwgVersion::R2000), 0);
    EXPECT_EQ(linetype.description, "__ __");
    EXPECT_EQ(linetype.alignment, 'A');
    EXPECT_EQ(linetype.dashCount, 2);
    ASSERT_EQ(linetype.dashes.size(), 2u);
    EXPECT_EQ(linetype.dashes[1].length, -0.25);
    EXPECT_EQ(linetype.dashes[1].shapeNumber, 1);
    EXPECT_EQ(linetype.dashes[0].yOffset, 0.2);
    EXPECT_EQ(linetype.textArea[3], 'X');
    EXPECT_EQ(linetype.shapeFileRefs.GetCount(), 2);
    EXPECT_EQ(linetype.shapeFileRefs.GetAt(1)->ToUInt64(), 0x81u);
}

TEST(LinetypeDwg, NoPatternLengthMeansNoDashData) {
    const auto data = LinetypeData(DwgVersion::R14, 0.0, 0, 0);
    CDwgLinetypeTableRecord linetype;
    ASSERT_EQ(Decode(linetype, data, DwgVersion::R14), 0);
    // The count is kept as stored although no dash follows, so dashCount and dashes.size() can
    // differ. Loops over the dashes must go by the vector.
    EXPECT_EQ(linetype.dashCount, 2);
    EXPECT_TRUE(linetype.dashes.empty());
    EXPECT_EQ(linetype.shapeFileRefs.GetCount(), 0);
    EXPECT_EQ(linetype.textArea[3], 'X');
}

TEST(LinetypeDxf, DashesAndTheirGroups) {
    TableDatabase tables;
    // A 49 opens a new dash, and the groups 74, 75, 340, 44, 45, 46, 50 and 9 after it belong to
    // that dash until the next 49.
    const auto* linetype = tables.Parse<CDwgLinetypeTableRecord>(
        {{2, "GAS_LINE"}, {44, "9"}, {73, "2"}, {40, "1.5"}, {49, "1.0"}, {74, "2"}, {75, "10"},
         {340, "11"}, {44, "0.1"}, {45, "0.2"}, {46, "0.5"}, {50, "90"}, {9, "GAS"},
         {49, "-0.5"}});
    ASSERT_EQ(linetype->dashes.size(), 2u);
    const dwg::DwgDash& dash = linetype->dashes[0];
    EXPECT_EQ(dash.xOffset, 0.1) << "a 44 before the first 49 is passed over";
    EXPECT_EQ(dash.yOffset, 0.2);
    EXPECT_EQ(dash.scale, 0.5);
    EXPECT_DOUBLE_EQ(dash.rotation, std::numbers::pi / 2);
    EXPECT_EQ(dash.shapeFlag, 2);
    EXPECT_EQ(dash.shapeNumber, 10);
    // Group 75 is the offset of the text here, so GAS starts at byte 10. The area is zero
    // elsewhere, which ends the string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(linetype->textArea.data()) + 10), "GAS");
    EXPECT_EQ(linetype->shapeFileRefs.GetAt(0)->ToUInt64(), 0x11u);
    // The second dash has no 340 and gets an empty hard pointer instead, so that handle i still
    // belongs to dash i.
    EXPECT_EQ(linetype->shapeFileRefs.GetAt(1)->GetByteCount(), 0);
    EXPECT_EQ(linetype->shapeFileRefs.GetAt(1)->GetCode(), Hard);
    // No group 5 was given, and the linetype still joins its control, once, and takes its
    // reference from it.
    EXPECT_EQ(tables.linetypes->entryCount, 1);
    EXPECT_EQ(linetype->linetypeControlRef.ToUInt64(), 5u);
}

TEST(LinetypeDxf, TheDashCountMustMatchTheDashes) {
    TableDatabase tables;
    // Group 73 promises two dashes and one arrives, so the read returns -1. Each Parse uses a new
    // record, so the dash from this one does not count towards the next.
    tables.Parse<CDwgLinetypeTableRecord>({{73, "2"}, {49, "1"}}, -1);
    tables.Parse<CDwgLinetypeTableRecord>({{73, "2"}, {49, "1"}, {49, "2"}}, 0);
}

TEST(LinetypeDxf, ByLayerAndByBlockBecomeTheControlsOwn) {
    TableDatabase tables;
    // These two names are recognised in either spelling of case. Their handles go to the control's
    // own two references as hard owners and not into its entry list, which is why entryCount stays
    // 0.
    tables.Parse<CDwgLinetypeTableRecord>({{2, "ByLayer"}, {5, "14"}});
    tables.Parse<CDwgLinetypeTableRecord>({{2, "BYBLOCK"}, {5, "15"}});
    EXPECT_EQ(tables.linetypes->byLayerRef.ToUInt64(), 0x14u);
    EXPECT_EQ(tables.linetypes->byBlockRef.ToUInt64(), 0x15u);
    EXPECT_EQ(tables.linetypes->byLayerRef.GetCode(), HardOwner);
    EXPECT_EQ(tables.linetypes->entryCount, 0);
}

// A text goes into the 256-byte area at its dash's offset and never before or after it.
TEST(LinetypeDxf, TextOffsetsAtBothEnds) {
    struct Case {
        const char* offset;
        std::vector<std::pair<size_t, uint8_t>> bytes;
    };
    // At 254 both letters fit but a closing zero would not; at 255 only the A fits. At 256 and -1
    // nothing is written, and the read still succeeds, since Parse expects 0 for every case.
    const std::vector<Case> cases = {
        {"0", {{0, 'A'}, {1, 'B'}, {2, 0}}},
        {"254", {{254, 'A'}, {255, 'B'}}},
        {"255", {{255, 'A'}}},
        {"256", {}},
        {"-1", {}},
    };
    for (const Case& c : cases) {
        TableDatabase tables;
        const auto* linetype = tables.Parse<CDwgLinetypeTableRecord>(
            {{73, "1"}, {49, "1"}, {75, c.offset}, {9, "AB"}});
        // Starts as all zeros, and the whole area is compared, so a byte written anywhere else
        // also fails the case.
        std::array<uint8_t, 256> expected{};
        for (const auto& [at, byte] : c.bytes) {
            expected[at] = byte;
        }
        EXPECT_EQ(linetype->textArea, expected) << c.offset;
    }
}

TEST(Linetype, AddDashLeavesTheCountAndTheHandles) {
    CDwgLinetypeTableRecord linetype;
    linetype.dashCount = 1;
    for (int i = 0; i < 3; ++i) {
        // The last two arguments are the rotation and the shape flag, both numbers, so swapping
        // them would compile without complaint.
        linetype.AddDash(1.0, 2, 0.1, 0.2, 1.0, 0.5, 4);
    }
    // AddDash only appends to dashes. Whoever calls it has to set dashCount and add the shape file
    // handles: here the count stays 1 with three dashes present.
    EXPECT_EQ(linetype.dashCount, 1);
    ASSERT_EQ(linetype.dashes.size(), 3u);
    EXPECT_EQ(linetype.dashes[2].shapeFlag, 4);
    EXPECT_EQ(linetype.dashes[2].rotation, 0.5);
    EXPECT_EQ(linetype.shapeFileRefs.GetCount(), 0);
}

} // namespace
