// The DWG encoders of the table controls and table records: records for R13, R14 and R2000
// decoded again field by field, the edge cases of each record's form, the refusals, and the
// default database's tables and controls encoded whole.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/layer_name_guard.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/view_records.h"
#include "platform/byte_order.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using dwg::CDwgHandle;
using dwg::DwgVersion;
using dwg_test::AllVersions;
using dwg_test::DataBits;
using dwg_test::ExpectRefused;
using dwg_test::GiveHandle;
using dwg_test::HandleRef;
using dwg_test::RoundTrip;

namespace {

// Handle lists are equal when length, order, values and codes agree. Compare looks at the value
// and ignores the code, so the code has to be checked on its own; otherwise a soft owner that came
// back as a hard owner would pass.
bool SameList(const dwg::CDwgHandleList& a, const dwg::CDwgHandleList& b) {
    if (a.GetCount() != b.GetCount()) {
        return false;
    }
    for (int i = 0; i < a.GetCount(); ++i) {
        if (a.GetAt(i)->Compare(*b.GetAt(i)) != 0 ||
            a.GetAt(i)->GetCode() != b.GetAt(i)->GetCode()) {
            return false;
        }
    }
    return true;
}

// Each flag value is sent through the encoder and decoder of every version. 64 | 1 comes back as
// 64: the file has a single bit for this flag, so the other bits of the field are lost.
TEST(DwgTableEncoders, AppIdWritesOnlyBit64OfItsFlags) {
    for (int16_t flags : {int16_t{0}, int16_t{64}, int16_t{64 | 1}}) {
        dwg::CDwgAppIdTableRecord appId;
        GiveHandle(appId, 0x12);
        appId.head.name = "ACAD";
        appId.head.flag64 = flags;
        appId.head.xrefIndex = 2;
        appId.unknownByte = 5;
        appId.appControlRef = HandleRef(dwg::HandleCodeSoftPointer, 0x09);
        for (DwgVersion version : AllVersions) {
            auto decoded = RoundTrip<dwg::CDwgAppIdTableRecord>(appId, version);
            ASSERT_NE(decoded, nullptr);
            EXPECT_EQ(decoded->head.name, "ACAD");
            EXPECT_EQ(decoded->head.flag64, flags & 64);
            EXPECT_EQ(decoded->head.xrefIndex, 2);
            EXPECT_EQ(decoded->unknownByte, 5);
            EXPECT_EQ(decoded->appControlRef.Compare(appId.appControlRef), 0);
        }
    }
}

// The special references of the block and linetype controls are stored next to the entry list and
// are not counted in it: the block control comes back with 0 entries and both its spaces.
TEST(DwgTableEncoders, ControlsComeBackWithTheirEntriesAndExtras) {
    dwg::CDwgBlockControl blocks;
    GiveHandle(blocks, 0x01);
    blocks.modelSpaceRef = HandleRef(dwg::HandleCodeHardOwner, 0x1F);
    blocks.paperSpaceRef = HandleRef(dwg::HandleCodeHardOwner, 0x1B);
    dwg::CDwgLinetypeControl linetypes;
    GiveHandle(linetypes, 0x05);
    for (uint8_t entry : {0x16, 0x17, 0x18, 0x19}) {
        linetypes.entries.AppendCopy(HandleRef(dwg::HandleCodeSoftOwner, entry));
    }
    // One less than the four entries held. The encoder goes by the stated count, so 0x19 is not
    // written.
    linetypes.entryCount = 3;
    linetypes.byBlockRef = HandleRef(dwg::HandleCodeHardOwner, 0x14);
    linetypes.byLayerRef = HandleRef(dwg::HandleCodeHardOwner, 0x15);
    for (DwgVersion version : AllVersions) {
        auto b = RoundTrip<dwg::CDwgBlockControl>(blocks, version);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->entryCount, 0);
        EXPECT_EQ(b->entries.GetCount(), 0);
        EXPECT_EQ(b->modelSpaceRef.Compare(blocks.modelSpaceRef), 0);
        EXPECT_EQ(b->paperSpaceRef.Compare(blocks.paperSpaceRef), 0);
        auto l = RoundTrip<dwg::CDwgLinetypeControl>(linetypes, version);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->entries.GetCount(), 3) << "the first three entries only";
        // The expected handle has code 0 while the entry is a soft owner; Compare still gives 0
        // because it ignores the code.
        EXPECT_EQ(l->entries.GetAt(2)->Compare(HandleRef(0, 0x18)), 0);
        EXPECT_EQ(l->byBlockRef.Compare(linetypes.byBlockRef), 0);
        EXPECT_EQ(l->byLayerRef.Compare(linetypes.byLayerRef), 0);
    }
}

// These controls add nothing to the common form, so one encoder handles them all. The block,
// linetype and dimension style controls have extra data and their own tests.
TEST(DwgTableEncoders, SharedControlEncoderServesEveryTable) {
    std::vector<std::unique_ptr<dwg::CDwgControlObject>> controls;
    controls.push_back(std::make_unique<dwg::CDwgLayerControl>());
    controls.push_back(std::make_unique<dwg::CDwgTextStyleControl>());
    controls.push_back(std::make_unique<dwg::CDwgViewControl>());
    controls.push_back(std::make_unique<dwg::CDwgUcsControl>());
    controls.push_back(std::make_unique<dwg::CDwgVPortControl>());
    controls.push_back(std::make_unique<dwg::CDwgAppIdControl>());
    controls.push_back(std::make_unique<dwg::CDwgVpEntHdrControl>());
    for (auto& control : controls) {
        GiveHandle(*control, 0x02);
        control->entries.AppendCopy(HandleRef(dwg::HandleCodeSoftOwner, 0x40));
        control->entries.AppendCopy(HandleRef(dwg::HandleCodeSoftOwner, 0x41));
        control->entryCount = 2;
        // A reactor count without handles would corrupt the record; the control states none.
        control->reactorCount = 1;
        control->reactors.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0x77));
        for (DwgVersion version : AllVersions) {
            // Decoding to the base class is enough here, since the type number tells whether the
            // right table came back.
            auto decoded = RoundTrip<dwg::CDwgControlObject>(*control, version);
            ASSERT_NE(decoded, nullptr) << control->typeNumber;
            EXPECT_EQ(decoded->typeNumber, control->typeNumber);
            EXPECT_EQ(decoded->entryCount, 2);
            EXPECT_TRUE(SameList(decoded->entries, control->entries)) << control->typeNumber;
            EXPECT_EQ(decoded->reactorCount, 0);
        }
        // The two entries are still held, but a stated count of 0 writes none of them. Holding
        // more than is stated is allowed.
        control->entryCount = 0;
        auto empty = RoundTrip<dwg::CDwgControlObject>(*control, DwgVersion::R14);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->entries.GetCount(), 0);
        // Stating more than is held is refused, as the reader would otherwise take whatever
        // follows for the missing handle. A refusal gives -1 and leaves no partial bytes behind.
        control->entryCount = 3;
        EXPECT_EQ(dwg_test::EncodeRecord(*control, DwgVersion::R14).result, -1)
            << "three entries stated, two held";
        EXPECT_TRUE(dwg_test::EncodeRecord(*control, DwgVersion::R14).bytes.empty());
    }
}

// The extra byte has to be both written and read: the length difference proves the first, and the
// entry that comes back intact proves the second.
TEST(DwgTableEncoders, DimStyleControlHasOneByteMoreInR2000) {
    dwg::CDwgDimStyleControl control;
    GiveHandle(control, 0x0A);
    control.entries.AppendCopy(HandleRef(dwg::HandleCodeSoftOwner, 0x1D));
    control.entryCount = 1;
    // R2000 also moves the size slot, which changes no length.
    EXPECT_EQ(DataBits(control, DwgVersion::R2000) - DataBits(control, DwgVersion::R14), 8);
    auto decoded = RoundTrip<dwg::CDwgDimStyleControl>(control, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(SameList(decoded->entries, control.entries));
}

// A block header with every kind of field set, but without inserts or a preview, which the tests
// add as they need them. The caller owns the result. The handle list goes from hard owner through
// two soft pointers to hard owner, so a change of code or order shows up in SameList.
std::unique_ptr<dwg::CDwgBlockHeader> MakeBlockHeader() {
    auto header = std::make_unique<dwg::CDwgBlockHeader>();
    GiveHandle(*header, 0x30);
    header->name = "DOOR";
    // Bit 2 does not come back in flags, only 64 does. Whether the block has attributes travels in
    // the hasAttributes field.
    header->flags = 64 | 2;
    header->hasAttributes = 1;
    header->loaded = 1;
    header->baseX = 1.5;
    header->baseZ = -2.0;
    header->xrefPath = "c:\\door.dwg";
    header->description = "a door";
    header->blockControlRef = HandleRef(dwg::HandleCodeSoftPointer, 0x01);
    header->handles.AppendCopy(HandleRef(dwg::HandleCodeHardOwner, 0x31));
    header->handles.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0x32));
    header->handles.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0x33));
    header->handles.AppendCopy(HandleRef(dwg::HandleCodeHardOwner, 0x34));
    header->layoutRef = HandleRef(dwg::HandleCodeHardPointer, 0x22);
    return header;
}

TEST(DwgTableEncoders, BlockHeaderComesBackByVersion) {
    auto header = MakeBlockHeader();
    // The insert count is stored as a run of bytes that ends with 0: 1 + 1 = 2, which must match
    // the two handles added next.
    header->insertCountBytes = {1, 1, 0};
    header->insertHandles.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0x50));
    header->insertHandles.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0x51));
    header->previewBytes = {1, 2, 3, 4};
    // One byte less than is held: the stated size decides, so the fourth byte is not written.
    header->previewSize = 3;
    for (DwgVersion version : AllVersions) {
        const bool r2000 = version == DwgVersion::R2000;
        auto decoded = RoundTrip<dwg::CDwgBlockHeader>(*header, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->name, "DOOR");
        EXPECT_EQ(decoded->flags, 64);
        EXPECT_EQ(decoded->hasAttributes, 1);
        EXPECT_EQ(decoded->baseX, 1.5);
        EXPECT_EQ(decoded->baseZ, -2.0);
        EXPECT_EQ(decoded->xrefPath, "c:\\door.dwg");
        EXPECT_TRUE(SameList(decoded->handles, header->handles));
        // Loaded flag, description, inserts, preview and layout exist in R2000 alone. For R13 and
        // R14 the decoded record keeps its empty starting values.
        EXPECT_EQ(decoded->loaded, r2000 ? 1 : 0);
        EXPECT_EQ(decoded->description, r2000 ? "a door" : "");
        EXPECT_EQ(decoded->insertCount, r2000 ? 2 : 0);
        EXPECT_EQ(decoded->insertHandles.GetCount(), r2000 ? 2 : 0);
        const std::vector<uint8_t> preview =
            r2000 ? std::vector<uint8_t>{1, 2, 3} : std::vector<uint8_t>{};
        EXPECT_EQ(decoded->previewBytes, preview);
        // Compare orders handles by value, so the null reference of an R13 or R14 record gives -1
        // against the layout that was set.
        EXPECT_EQ(decoded->layoutRef.Compare(header->layoutRef), r2000 ? 0 : -1);
    }
    // insertCount was never set by the test. Encoding updates it in the source record from the
    // run, so the encoder does change the object it is given.
    EXPECT_EQ(header->insertCount, 2) << "the insert count follows the stored bytes";
}

TEST(DwgTableEncoders, BlockHeaderInsertRunAndPreviewEdges) {
    auto header = MakeBlockHeader();
    // Size of the data without inserts, which already includes the single 0 byte of an empty run.
    // Later sizes are measured against it.
    const int32_t none = DataBits(*header, DwgVersion::R2000);
    auto decoded = RoundTrip<dwg::CDwgBlockHeader>(*header, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->insertCountBytes, std::vector<uint8_t>{0}) << "one RC 0 without a run";
    EXPECT_EQ(decoded->insertHandles.GetCount(), 0);
    EXPECT_EQ(decoded->previewSize, 0);
    // A run without its end marker. The encoder adds the 0, so two bytes stand where the empty run
    // had one, hence the 8 bits of difference.
    header->insertCountBytes = {2};
    header->insertHandles.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0x50));
    header->insertHandles.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0x51));
    EXPECT_EQ(DataBits(*header, DwgVersion::R2000) - none, 8) << "the run gets its closing 0";
    header->insertCountBytes = {3, 0};
    EXPECT_EQ(dwg_test::EncodeRecord(*header, DwgVersion::R2000).result, -1)
        << "three inserts counted, two held";
    // The same record passes for R14: the run is not written there, so its mismatch does not
    // matter.
    EXPECT_EQ(dwg_test::EncodeRecord(*header, DwgVersion::R14).result, 0) << "R14 has no inserts";
    // The run is emptied first so that the refusal below can come only from the preview, which
    // states five bytes and holds two.
    header->insertCountBytes.clear();
    header->previewSize = 5;
    header->previewBytes = {1, 2};
    const dwg_test::EncodedRecord refused = dwg_test::EncodeRecord(*header, DwgVersion::R2000);
    EXPECT_EQ(refused.result, -1);
    EXPECT_TRUE(refused.bytes.empty());
}

// The encoder counts a run's chars as its reader does, each signed: a run whose sum is below 0
// lists no insert, so the record it was read from is written again as read.
TEST(DwgTableEncoders, BlockHeaderInsertRunCountsAsItsReaderCounts) {
    auto header = MakeBlockHeader();
    // As a signed char 0xFF is -1, so the sum is below 0 and no handle is expected. The bytes
    // themselves must still come back unchanged.
    header->insertCountBytes = {0xFF, 0};
    auto decoded = RoundTrip<dwg::CDwgBlockHeader>(*header, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->insertCountBytes, header->insertCountBytes);
    EXPECT_EQ(decoded->insertCount, 0);
    // The layout handle would be lost if the encoder and the reader disagreed on the number of
    // insert handles.
    EXPECT_EQ(decoded->layoutRef.Compare(header->layoutRef), 0);
    // 0x82 is 130 unsigned and -126 signed. The signed sum 127 - 126 = 1 matches the one handle;
    // an unsigned sum of 257 would be refused.
    header->insertCountBytes = {0x7F, 0x82, 0};
    header->insertHandles.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0x50));
    decoded = RoundTrip<dwg::CDwgBlockHeader>(*header, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->insertCount, 1) << "127 and -126";
    EXPECT_TRUE(SameList(decoded->insertHandles, header->insertHandles));
}

// R2000 has no place for a fit value beyond 3: both 5 and -1 are written as 3, while 2 passes
// unchanged. R13 and R14 keep the number as stored.
TEST(DwgTableEncoders, DimStyleWritesDimAtFitAndVariablesByVersion) {
    struct Case {
        int16_t fit;
        int16_t r2000;
    };
    for (const Case& c : {Case{5, 3}, Case{-1, 3}, Case{2, 2}}) {
        dwg::CDwgDimStyleTableRecord style;
        GiveHandle(style, 0x1D);
        style.head.name = "ISO";
        style.head.flag64 = 64;
        style.head.xrefDependent = 1;
        style.dimFit = c.fit;
        style.dimTxt = 3.5;
        style.dimPost = "mm";
        // Two bytes wide on purpose: 0x105 loses its upper byte in a one-byte field and comes back
        // as 5.
        style.dimAltd = 0x105;
        style.dimLwd = 13;
        style.dimTxstyRef = HandleRef(dwg::HandleCodeHardPointer, 0x11);
        auto r14 = RoundTrip<dwg::CDwgDimStyleTableRecord>(style, DwgVersion::R14);
        ASSERT_NE(r14, nullptr);
        EXPECT_EQ(r14->dimFit, c.fit) << "R13/R14 write the stored value";
        EXPECT_EQ(r14->dimAltd, 5) << "the low byte of an RC variable";
        // Nothing was read into dimLwd, so -2 is the value a new record starts with and not a
        // converted 13.
        EXPECT_EQ(r14->dimLwd, -2) << "R14 has no lineweights";
        auto r2000 = RoundTrip<dwg::CDwgDimStyleTableRecord>(style, DwgVersion::R2000);
        ASSERT_NE(r2000, nullptr);
        EXPECT_EQ(r2000->dimFit, c.r2000);
        EXPECT_EQ(r2000->dimLwd, 13);
        // What both versions have in common is checked on each decoded copy. The raw pointers only
        // borrow the records, which r14 and r2000 still own.
        for (const auto& decoded : {r14.get(), r2000.get()}) {
            EXPECT_EQ(decoded->head.name, "ISO");
            EXPECT_EQ(decoded->head.flag64, 64);
            EXPECT_EQ(decoded->head.xrefDependent, 1);
            EXPECT_EQ(decoded->dimTxt, 3.5);
            EXPECT_EQ(decoded->dimPost, "mm");
            EXPECT_EQ(decoded->dimTxstyRef.Compare(style.dimTxstyRef), 0);
        }
    }
}

// The arrow is held by name and R2000 stores a handle, so the encoder has to look up the block in
// the record's database. R14 stores the text itself.
TEST(DwgTableEncoders, DimStyleArrowBlockNameBecomesItsHandle) {
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.CreateDefaultObjects(), 0);
    // The database owns the object; the pointer is borrowed and stays valid only as long as the
    // database does. The handle is set before InsertSorted, an order this test keeps for both
    // objects.
    auto* arrow = static_cast<dwg::CDwgBlockHeader*>(
        database.AddObject(std::make_unique<dwg::CDwgBlockHeader>()));
    arrow->ownHandle = HandleRef(dwg::HandleCodePlain, 0xA0);
    arrow->name = "_DOT";
    database.InsertSorted(arrow);
    auto* style = static_cast<dwg::CDwgDimStyleTableRecord*>(
        database.AddObject(std::make_unique<dwg::CDwgDimStyleTableRecord>()));
    style->ownHandle = HandleRef(dwg::HandleCodePlain, 0xA1);
    database.InsertSorted(style);
    // The block is called _DOT: the lookup ignores case, yet the R14 text keeps the spelling given
    // here.
    style->dimBlk = "_Dot";
    auto r2000 = RoundTrip<dwg::CDwgDimStyleTableRecord>(*style, DwgVersion::R2000);
    ASSERT_NE(r2000, nullptr);
    EXPECT_EQ(r2000->dimBlkRef.Compare(arrow->ownHandle), 0);
    auto r14 = RoundTrip<dwg::CDwgDimStyleTableRecord>(*style, DwgVersion::R14);
    ASSERT_NE(r14, nullptr);
    EXPECT_EQ(r14->dimBlk, "_Dot");
}

// A default database with one more layer in it. The layer pointer is borrowed from the database
// and must not outlive this struct.
struct LayerDatabase {
    dwg::CDwgDatabase database;
    dwg::CDwgLayerTableRecord* layer = nullptr;

    LayerDatabase() {
        // ASSERT macros return from the function and cannot be used in a constructor, so a failure
        // here is recorded and the test goes on.
        EXPECT_EQ(database.CreateDefaultObjects(), 0);
        layer = static_cast<dwg::CDwgLayerTableRecord*>(
            database.AddObject(std::make_unique<dwg::CDwgLayerTableRecord>()));
        layer->ownHandle = HandleRef(dwg::HandleCodePlain, 0xB0);
        database.InsertSorted(layer);
    }
};

// R13 and R14 write the state as separate bits from the fields, R2000 writes flagWord. The plot
// bit is cleared for the layer Defpoints in either spelling, while other layers keep it.
TEST(DwgTableEncoders, LayerFlagsBitsOrWordAndDefpointsOffThePlot) {
    for (const char* name : {"Defpoints", "DEFPOINTS", "walls"}) {
        LayerDatabase db;
        dwg::CDwgLayerTableRecord& layer = *db.layer;
        layer.head.name = name;
        layer.frozen = 1;
        layer.locked = 1;
        // 1008 is 992 + 16: 992 is 31 << 5, the lineweight index with all five bits set, and 16 is
        // the plot bit. 1 and 8 repeat frozen and locked in the word.
        layer.flagWord = 1008 | 1 | 8;
        layer.colour = -3;
        layer.linetypeRef = HandleRef(dwg::HandleCodeHardPointer, 0x16);
        auto r14 = RoundTrip<dwg::CDwgLayerTableRecord>(layer, DwgVersion::R14);
        ASSERT_NE(r14, nullptr);
        EXPECT_EQ(r14->frozen, 1);
        EXPECT_EQ(r14->off, 0);
        EXPECT_EQ(r14->locked, 1);
        EXPECT_EQ(r14->colour, -3);
        EXPECT_EQ(r14->linetypeRef.Compare(layer.linetypeRef), 0);
        auto r2000 = RoundTrip<dwg::CDwgLayerTableRecord>(layer, DwgVersion::R2000);
        ASSERT_NE(r2000, nullptr);
        const bool defpoints = std::string(name) != "walls";
        // For Defpoints 1008 becomes 992: the plot bit 16 is gone, and the lineweight, frozen and
        // locked bits stay.
        EXPECT_EQ(r2000->flagWord, defpoints ? 992 | 1 | 8 : 1008 | 1 | 8) << name;
        EXPECT_EQ(r2000->linetypeRef.Compare(layer.linetypeRef), 0);
    }
}

// A layer that depends on an external reference gets the handle of its block from the part of its
// name before the bar. That takes the xrefDependent flag, a bar and a name in front of it; the
// four cases drop these one at a time, and the first shows that case does not matter.
TEST(DwgTableEncoders, LayerFillsItsExternalBlockAndPlotStyle) {
    LayerDatabase db;
    auto* xref = static_cast<dwg::CDwgBlockHeader*>(
        db.database.AddObject(std::make_unique<dwg::CDwgBlockHeader>()));
    xref->ownHandle = HandleRef(dwg::HandleCodePlain, 0xC0);
    xref->name = "XREF1";
    xref->dxfName = "Xref1";
    db.database.InsertSorted(xref);
    struct Case {
        const char* name;
        int16_t dependent;
        bool filled;
    };
    for (const Case& c : {Case{"xref1|WALLS", 1, true}, Case{"|WALLS", 1, false},
                          Case{"WALLS", 1, false}, Case{"XREF1|WALLS", 0, false}}) {
        dwg::CDwgLayerTableRecord& layer = *db.layer;
        layer.head.name = c.name;
        layer.head.xrefDependent = c.dependent;
        // All cases share one layer, so the reference is cleared each time; otherwise the handle
        // of the first case could make the later ones look filled.
        layer.xrefBlockRef = CDwgHandle(dwg::HandleCodeHardPointer);
        auto decoded = RoundTrip<dwg::CDwgLayerTableRecord>(layer, DwgVersion::R14);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->xrefBlockRef.Compare(xref->ownHandle), c.filled ? 0 : -1) << c.name;
        // Filled or not, the handle keeps its hard pointer code, so an empty reference is still
        // written as a handle of the right kind.
        EXPECT_EQ(decoded->xrefBlockRef.GetCode(), dwg::HandleCodeHardPointer);
    }
    const dwg::CDwgObject* plotStyles = db.database.FindNamedObject("ACAD_PLOTSTYLENAME");
    ASSERT_NE(plotStyles, nullptr);
    // This must come before the R2000 encoding, which fills plotStyleRef in the record itself. The
    // loop above used R14 throughout, so the reference is still null at this point.
    auto r14 = RoundTrip<dwg::CDwgLayerTableRecord>(*db.layer, DwgVersion::R14);
    EXPECT_TRUE(db.layer->plotStyleRef.IsNull()) << "only R2000 writes the plot style";
    auto r2000 = RoundTrip<dwg::CDwgLayerTableRecord>(*db.layer, DwgVersion::R2000);
    ASSERT_NE(r2000, nullptr);
    EXPECT_EQ(r2000->plotStyleRef.Compare(plotStyles->ownHandle), 0);
    EXPECT_EQ(db.layer->plotStyleRef.GetCode(), dwg::HandleCodeHardPointer);
}

// In this mode a name with double-byte characters is replaced by one in plain ASCII for the
// duration of the save. That needs both such a character and the 0x200 setting: a name that is
// ASCII already stays, and so does any name without the setting.
TEST(DwgTableEncoders, LayerNamesOfTheAsciiMode) {
    const std::string kanji = "\x95\xC7"; // a double-byte character
    struct Case {
        std::string name;
        int32_t drawingLayer;
        int16_t conversion;
        std::string written;
    };
    const Case cases[] = {
        {"WALL" + kanji, 4, 0x200, "WALL__5"},
        {"WALL", 4, 0x200, "WALL"},
        {"WALL" + kanji, 4, 0, "WALL" + kanji},
    };
    for (const Case& c : cases) {
        LayerDatabase db;
        db.database.textConversion = c.conversion;
        db.layer->head.name = c.name;
        db.layer->drawingLayer = c.drawingLayer;
        // Declared outside the inner block so that the decoded record outlives the guard.
        std::unique_ptr<dwg::CDwgLayerTableRecord> decoded;
        {
            // The save gives the layers their written names; the encoder writes what it holds.
            const dwg::LayerNameGuard guard(db.database, 2);
            decoded = RoundTrip<dwg::CDwgLayerTableRecord>(*db.layer, DwgVersion::R2000);
        }
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->head.name.substr(0, 4), "WALL");
        // Start, length and last two characters are compared, which for the first case means WALL,
        // seven characters and _5.
        EXPECT_EQ(decoded->head.name.size(), c.written.size()) << decoded->head.name;
        EXPECT_EQ(decoded->head.name.substr(decoded->head.name.size() - 2),
                  c.written.substr(c.written.size() - 2));
        // The guard is gone by now, so this checks that its destructor gave the layer its own name
        // back.
        EXPECT_EQ(db.layer->head.name, c.name) << "the record keeps its name";
    }
}

// Puts the scale where the encoder reads it: as a little-endian double at its offset in the raw
// sheet header, whatever the byte order of the machine.
void SetLinetypeScale(dwg::CDwgDatabase& database, double scale) {
    platform::StoreLeDouble(
        database.sheetHeader.data() + dwg::CDwgDatabase::SheetLinetypeScaleOffset, scale);
}

// A database that holds a single linetype. No default objects are needed, because the encoder
// wants the database just for its linetype scale. The pointer is borrowed from the database.
struct LinetypeDatabase {
    dwg::CDwgDatabase database;
    dwg::CDwgLinetypeTableRecord* linetype = nullptr;

    LinetypeDatabase() {
        linetype = static_cast<dwg::CDwgLinetypeTableRecord*>(
            database.AddObject(std::make_unique<dwg::CDwgLinetypeTableRecord>()));
        linetype->ownHandle = HandleRef(dwg::HandleCodePlain, 0xD0);
        linetype->head.name = "DASHED";
        linetype->description = "__ __";
        // One byte that is not zero, so that a text area lost on the way would show in the
        // comparison.
        linetype->textArea[0] = 'x';
    }
};

TEST(DwgTableEncoders, LinetypeLengthsGoOutInTheFilesScale) {
    struct Case {
        double scale;
        double pattern;
        double dash;
    };
    // With scale 2 the pattern 10 becomes 5 and the dash 6 becomes 3. Scale 0 leaves them as they
    // are, since it cannot be a divisor.
    for (const Case& c : {Case{2.0, 5.0, 3.0}, Case{0.0, 10.0, 6.0}}) {
        LinetypeDatabase db;
        SetLinetypeScale(db.database, c.scale);
        db.linetype->patternLength = 10.0;
        // The last argument -1 marks a dash without shape or text. That differs from 0, which the
        // encoder treats as a shape dash that needs a shape style.
        db.linetype->AddDash(6.0, 0, 0.5, 0.25, 2.0, 0.1, -1);
        db.linetype->AddDash(-4.0, 0, 0.0, 0.0, 0.0, 0.0, -1);
        db.linetype->dashCount = 2;
        for (DwgVersion version : AllVersions) {
            auto decoded = RoundTrip<dwg::CDwgLinetypeTableRecord>(*db.linetype, version);
            ASSERT_NE(decoded, nullptr);
            EXPECT_EQ(decoded->patternLength, c.pattern);
            ASSERT_EQ(decoded->dashes.size(), 2u);
            EXPECT_EQ(decoded->dashes[0].length, c.dash);
            EXPECT_EQ(decoded->dashes[0].xOffset, 0.5) << "offsets are not scaled";
            EXPECT_EQ(decoded->dashes[0].scale, 2.0);
            EXPECT_EQ(decoded->description, "__ __");
            EXPECT_EQ(decoded->textArea, db.linetype->textArea);
            EXPECT_EQ(decoded->shapeFileRefs.GetCount(), 0) << "no dash uses a shape";
        }
    }
}

// A pattern length of 0 means a continuous line: the dashes are dropped, and with them their shape
// styles, although the flag is 0 here. The count byte still says 2, so a decoded record can state
// dashes it does not hold.
TEST(DwgTableEncoders, LinetypeWithoutPatternWritesNoDashes) {
    LinetypeDatabase continuous;
    LinetypeDatabase twoDashes;
    twoDashes.linetype->AddDash(1.0, 0, 0.0, 0.0, 0.0, 0.0, 0);
    twoDashes.linetype->AddDash(-1.0, 0, 0.0, 0.0, 0.0, 0.0, 0);
    twoDashes.linetype->dashCount = 2;
    auto decoded = RoundTrip<dwg::CDwgLinetypeTableRecord>(*twoDashes.linetype, DwgVersion::R14);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->dashCount, 2);
    EXPECT_TRUE(decoded->dashes.empty());
    EXPECT_EQ(decoded->shapeFileRefs.GetCount(), 0);
    // The count takes one byte whether it is 0 or 2, so equal sizes prove that no dash data was
    // written.
    EXPECT_EQ(DataBits(*twoDashes.linetype, DwgVersion::R14) -
                  DataBits(*continuous.linetype, DwgVersion::R14),
              0)
        << "only the count byte differs";
}

// Three dashes with shape flag 0 and no shape styles end with three bytes 0x50.
TEST(DwgTableEncoders, LinetypeShapeDashesGetEmptyShapeStyles) {
    LinetypeDatabase db;
    // The length must not be 0, or the dashes and their shape styles would be left out altogether.
    db.linetype->patternLength = 3.0;
    for (int i = 0; i < 3; ++i) {
        db.linetype->AddDash(1.0, 0, 0.0, 0.0, 1.0, 0.0, 0);
    }
    db.linetype->dashCount = 3;
    const std::vector<uint8_t> data =
        dwg_test::RecordData(dwg_test::Encode(*db.linetype, DwgVersion::R2000));
    auto decoded = RoundTrip<dwg::CDwgLinetypeTableRecord>(*db.linetype, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->shapeFileRefs.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(decoded->shapeFileRefs.GetAt(i)->GetCode(), dwg::HandleCodeHardPointer);
        // An empty handle is one byte: code 5 in the upper half and a byte count of 0 in the lower
        // half, which makes 0x50.
        EXPECT_EQ(decoded->shapeFileRefs.GetAt(i)->GetByteCount(), 0);
    }
    const std::string bits = dwg_test::BytesToBits(data, static_cast<int>(data.size()) * 8);
    const std::string tail = dwg_test::Byte(0x50) + dwg_test::Byte(0x50) + dwg_test::Byte(0x50);
    // The record is padded with zeros, so its real end cannot be read from the size. The last 1 is
    // the fourth bit of the final 0x50 (0101 0000), whose other four zeros look just like padding.
    // The comparison therefore covers 20 of the 24 bits, starting 20 bits before this point.
    const size_t end = bits.find_last_of('1') + 1;
    EXPECT_EQ(bits.substr(end - tail.size() + 4, tail.size() - 4), tail.substr(0, tail.size() - 4));
    // Holding no style at all is completed with empty handles, but holding some and not enough is
    // refused, because the encoder cannot know which dashes they belong to.
    db.linetype->shapeFileRefs.AppendCopy(HandleRef(dwg::HandleCodeHardPointer, 0x11));
    EXPECT_EQ(dwg_test::EncodeRecord(*db.linetype, DwgVersion::R2000).result, -1)
        << "one shape style for three dashes";
}

// The dash count is a single byte, so 256 would wrap to 0 and the reader would take the dashes for
// other data.
TEST(DwgTableEncoders, LinetypeOfMoreThan255DashesIsRefused) {
    LinetypeDatabase db;
    db.linetype->patternLength = 256.0;
    for (int i = 0; i < 256; ++i) {
        // Flag -1 keeps shape styles out of it, so their missing handles cannot be the reason for
        // the refusal.
        db.linetype->AddDash(1.0, 0, 0.0, 0.0, 0.0, 0.0, -1);
    }
    db.linetype->dashCount = 256;
    const dwg_test::EncodedRecord refused = dwg_test::EncodeRecord(*db.linetype, DwgVersion::R14);
    EXPECT_EQ(refused.result, -1);
    EXPECT_TRUE(refused.bytes.empty());
}

// A name longer than a DWG text can hold would leave the record without its name and what
// follows it: every table record refuses it instead.
TEST(DwgTableEncoders, RecordWhoseNameTheFileCannotHoldIsRefused) {
    // One more than 32767, the largest length a signed 16-bit count can hold.
    const std::string tooLong(32768, 'A');
    dwg::CDwgTextStyleTableRecord style;
    style.head.name = tooLong;
    dwg::CDwgLinetypeTableRecord linetype;
    linetype.head.name = tooLong;
    dwg::CDwgLayerTableRecord layer;
    layer.head.name = tooLong;
    dwg::CDwgViewTableRecord view;
    view.head.name = tooLong;
    dwg::CDwgAppIdTableRecord appId;
    appId.head.name = tooLong;
    dwg::CDwgDimStyleTableRecord dimStyle;
    dimStyle.head.name = tooLong;
    // The addresses have different types, so the list names the base pointer type explicitly. Each
    // record is otherwise empty apart from its handle and name, which leaves the name as the cause
    // of the refusal.
    for (dwg::CDwgObject* record : std::initializer_list<dwg::CDwgObject*>{
             &style, &linetype, &layer, &view, &appId, &dimStyle}) {
        GiveHandle(*record, 0x11);
        ExpectRefused(*record, DwgVersion::R2000, "a name of 32768 bytes");
    }
}

// The two flags are neighbouring single bits, so swapping them in both encoder and reader would
// survive a round trip. The raw bits are therefore compared with those of a second style.
TEST(DwgTableEncoders, StyleWritesItsShapeFileBitBeforeItsVerticalBit) {
    dwg::CDwgTextStyleTableRecord style;
    GiveHandle(style, 0x11);
    style.head.name = "STANDARD";
    style.head.flag64 = 64;
    style.vertical = 1;
    style.fixedHeight = 2.5;
    style.widthFactor = 0.8;
    style.generationFlags = 4;
    style.fontFile = "txt.shx";
    style.bigFontFile = "extfont.shx";
    // The same style without the 64 flag and without vertical text, so the first bit that differs
    // is the 64 flag.
    dwg::CDwgTextStyleTableRecord plain;
    GiveHandle(plain, 0x11);
    plain.head.name = "STANDARD";
    plain.fixedHeight = 2.5;
    plain.widthFactor = 0.8;
    plain.generationFlags = 4;
    plain.fontFile = "txt.shx";
    plain.bigFontFile = "extfont.shx";
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgTextStyleTableRecord>(style, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->head.flag64, 64);
        EXPECT_EQ(decoded->vertical, 1);
        EXPECT_EQ(decoded->shapeFile, 0);
        EXPECT_EQ(decoded->widthFactor, 0.8);
        EXPECT_EQ(decoded->generationFlags, 4);
        EXPECT_EQ(decoded->bigFontFile, "extfont.shx");
        // Name "STANDARD": BS and 8 bytes after the frame, then the three head fields.
        const std::vector<uint8_t> a = dwg_test::RecordData(dwg_test::Encode(style, version));
        const std::vector<uint8_t> b = dwg_test::RecordData(dwg_test::Encode(plain, version));
        // Equal sizes are required before the bits are walked, since the loop below checks the
        // length of one string only.
        ASSERT_EQ(a.size(), b.size());
        std::string bitsA = dwg_test::BytesToBits(a, static_cast<int>(a.size()) * 8);
        std::string bitsB = dwg_test::BytesToBits(b, static_cast<int>(b.size()) * 8);
        size_t first = 0;
        while (first < bitsA.size() && bitsA[first] == bitsB[first]) {
            ++first;
        }
        // The 64 flag, then xref index BS "10" and dependency "0", then shape file 0, vertical 1.
        EXPECT_EQ(bitsA.substr(first, 6), "110001");
        EXPECT_EQ(bitsB.substr(first, 6), "010000");
    }
}

// The mode bits have to survive in every version, though they are stored differently. The three
// values are no bits, 0x10 alone, and 0x10 together with the low three bits (0x17).
TEST(DwgTableEncoders, ViewAndVPortComeBackWithTheirViewModesByVersion) {
    for (int16_t mode : {int16_t{0}, int16_t{0x10}, int16_t{0x17}}) {
        dwg::CDwgViewTableRecord view;
        GiveHandle(view, 0x60);
        view.head.name = "V1";
        view.viewHeight = 10.0;
        view.viewCentre = {1.0, 2.0};
        view.target = {0.0, 0.0, 1.0};
        view.viewMode = mode;
        view.renderMode = 2;
        view.paperSpace = 1;
        // Needed for the R2000 checks below: without it the view's UCS data is not written.
        view.associatedUcs = 1;
        view.ucs.origin = {5.0, 6.0, 0.0};
        view.ucs.orthographicType = 3;
        view.baseUcsRef = HandleRef(dwg::HandleCodeHardPointer, 0x61);
        view.namedUcsRef = HandleRef(dwg::HandleCodeHardPointer, 0x62);
        dwg::CDwgVPortTableRecord vport;
        GiveHandle(vport, 0x70);
        vport.head.name = "*ACTIVE";
        vport.viewMode = mode;
        vport.viewTarget = {1.0, 2.0, 3.0};
        vport.viewTwist = 0.5;
        vport.upperRight = {1.0, 1.0};
        vport.ucsIcon = 2;
        vport.snapSpacing = {10.0, 10.0};
        vport.circleZoom = 100;
        vport.ucsPerViewport = 1;
        vport.baseUcsRef = HandleRef(dwg::HandleCodeHardPointer, 0x71);
        vport.namedUcsRef = HandleRef(dwg::HandleCodeHardPointer, 0x72);
        for (DwgVersion version : AllVersions) {
            const bool r2000 = version == DwgVersion::R2000;
            auto v = RoundTrip<dwg::CDwgViewTableRecord>(view, version);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->viewMode, mode);
            EXPECT_EQ(v->viewHeight, 10.0);
            EXPECT_EQ(v->viewCentre.y, 2.0);
            EXPECT_EQ(v->paperSpace, 1);
            // Render mode and UCS data are R2000 fields; older records come back with zeros and
            // null references.
            EXPECT_EQ(v->renderMode, r2000 ? 2 : 0);
            EXPECT_EQ(v->ucs.origin.x, r2000 ? 5.0 : 0.0);
            EXPECT_EQ(v->namedUcsRef.Compare(view.namedUcsRef), r2000 ? 0 : -1);
            auto p = RoundTrip<dwg::CDwgVPortTableRecord>(vport, version);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->viewMode, mode);
            EXPECT_EQ(p->viewTarget.z, 3.0);
            EXPECT_EQ(p->viewTwist, 0.5);
            EXPECT_EQ(p->ucsIcon, 2);
            EXPECT_EQ(p->snapSpacing.x, 10.0);
            EXPECT_EQ(p->circleZoom, 100);
            EXPECT_EQ(p->ucsPerViewport, r2000 ? 1 : 0);
            EXPECT_EQ(p->baseUcsRef.Compare(vport.baseUcsRef), r2000 ? 0 : -1);
            EXPECT_EQ(p->namedUcsRef.Compare(vport.namedUcsRef), r2000 ? 0 : -1);
        }
        // The view still holds 0x61 as its base UCS, but without the association the handle is not
        // written and comes back with no bytes.
        view.associatedUcs = 0;
        auto unassociated = RoundTrip<dwg::CDwgViewTableRecord>(view, DwgVersion::R2000);
        ASSERT_NE(unassociated, nullptr);
        EXPECT_EQ(unassociated->baseUcsRef.GetByteCount(), 0);
    }
}

// Origin and axes of the UCS are common to all versions; elevation, orthographic type and the base
// UCS are stored in R2000 only. The viewport header has the same content in all three.
TEST(DwgTableEncoders, UcsAndViewportHeaderComeBack) {
    dwg::CDwgUcsTableRecord ucs;
    GiveHandle(ucs, 0x80);
    ucs.head.name = "FRONT";
    ucs.origin = {1.0, 2.0, 3.0};
    ucs.xDirection = {1.0, 0.0, 0.0};
    ucs.elevation = 4.0;
    ucs.orthographicType = 2;
    ucs.baseUcsRef = HandleRef(dwg::HandleCodeHardPointer, 0x81);
    dwg::CDwgVpEntHdrTableRecord header;
    GiveHandle(header, 0x90);
    header.oneFlag = 0;
    // The reactor is held and counted, yet it comes back as 0: like the controls, this record
    // states no reactors. The three references after it still have to line up.
    header.reactorCount = 1;
    header.reactors.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0x99));
    header.headerControlRef = HandleRef(dwg::HandleCodeSoftPointer, 0x0B);
    header.viewportRef = HandleRef(dwg::HandleCodeHardPointer, 0x91);
    header.nextEntityRef = HandleRef(dwg::HandleCodeHardPointer, 0x92);
    for (DwgVersion version : AllVersions) {
        const bool r2000 = version == DwgVersion::R2000;
        auto u = RoundTrip<dwg::CDwgUcsTableRecord>(ucs, version);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->origin.z, 3.0);
        EXPECT_EQ(u->xDirection.x, 1.0);
        EXPECT_EQ(u->elevation, r2000 ? 4.0 : 0.0);
        EXPECT_EQ(u->orthographicType, r2000 ? 2 : 0);
        EXPECT_EQ(u->baseUcsRef.Compare(ucs.baseUcsRef), r2000 ? 0 : -1);
        auto h = RoundTrip<dwg::CDwgVpEntHdrTableRecord>(header, version);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->oneFlag, 0);
        EXPECT_EQ(h->reactorCount, 0);
        EXPECT_EQ(h->headerControlRef.Compare(header.headerControlRef), 0);
        EXPECT_EQ(h->viewportRef.Compare(header.viewportRef), 0);
        EXPECT_EQ(h->nextEntityRef.Compare(header.nextEntityRef), 0);
    }
}

// The table records and controls of a built database: each comes back with its name and entries,
// and its decoded copy encodes to the same bytes.
TEST(DwgTableEncoders, DefaultDatabaseTablesComeBackWhole) {
    // The default database also holds dictionaries and other objects, so the loop picks out table
    // controls and records by type number.
    const std::set<int> types = {
        dwg::DwgTypeBlockControl,    dwg::DwgTypeBlockHeader,
        dwg::DwgTypeLayerControl,    dwg::DwgTypeLayer,
        dwg::DwgTypeStyleControl,    dwg::DwgTypeStyle,
        dwg::DwgTypeLinetypeControl, dwg::DwgTypeLinetype,
        dwg::DwgTypeViewControl,     dwg::DwgTypeView,
        dwg::DwgTypeUcsControl,      dwg::DwgTypeUcs,
        dwg::DwgTypeVPortControl,    dwg::DwgTypeVPort,
        dwg::DwgTypeAppIdControl,    dwg::DwgTypeAppId,
        dwg::DwgTypeDimStyleControl, dwg::DwgTypeDimStyle,
        dwg::DwgTypeVpEntHdrControl, dwg::DwgTypeVpEntHdr,
    };
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.CreateDefaultObjects(), 0);
    int met = 0;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        dwg::CDwgObject* object = database.GetObjectAt(slot);
        if (types.count(object->typeNumber) == 0) {
            continue;
        }
        ++met;
        for (DwgVersion version : AllVersions) {
            // Adds the type number to each failure message below, as the loop gives no other hint
            // which object failed.
            SCOPED_TRACE("type " + std::to_string(object->typeNumber));
            auto decoded = RoundTrip<dwg::CDwgObject>(*object, version);
            ASSERT_NE(decoded, nullptr);
            EXPECT_EQ(decoded->GetRecordName(), object->GetRecordName());
            const dwg::CDwgHandleList* list = object->GetHandleList();
            // Objects without a handle list return null here. Block headers are left out, and
            // their lists are compared in the block header tests above.
            if (list != nullptr && object->typeNumber != dwg::DwgTypeBlockHeader) {
                EXPECT_TRUE(SameList(*decoded->GetHandleList(), *list));
            }
            dwg_test::ExpectStableEncoding(*object, version);
        }
    }
    // Guards against a loop that finds nothing and passes without having checked a single table.
    EXPECT_GE(met, 15);
}

} // namespace
