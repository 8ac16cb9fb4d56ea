// The DXF writers of the table controls and records: the heads, the groups that depend on the
// version, the flags folded into 70 and 71, and the values computed on the way out.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/view_records.h"
#include "platform/byte_order.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using dwg::CDwgDatabase;
using namespace dwg_test;

// Written returns every group in order as code and text, so comparing the whole list also catches
// a group that is extra, missing or misplaced. Sixteen-bit numbers come out right-aligned in six
// characters, and handles as uppercase hex without leading zeros.
TEST(TableDxfWriters, ControlHeadsByVersion) {
    dwg::CDwgLayerControl layers;
    layers.ownHandle = Handle(2);
    // The count is set without adding an entry: 70 shows 3, so the writer takes the stated
    // entryCount and not the length of the entry list.
    layers.entryCount = 3;
    layers.reactors.AppendCopy(Handle(0x30));
    layers.reactorCount = 1;
    EXPECT_EQ(Written(layers, R13), (DxfGroups{{0, "TABLE"},
                                               {2, "LAYER"},
                                               {5, "2"},
                                               {102, "{ACAD_REACTORS"},
                                               {330, "30"},
                                               {102, "}"},
                                               {100, "AcDbSymbolTable"},
                                               {70, "     3"}}));
    // Same reactor setup as the layer control, so the missing 102 groups below come from the type
    // of control and not from an empty list.
    dwg::CDwgDimStyleControl dimStyles;
    dimStyles.ownHandle = Handle(0xA);
    dimStyles.reactors.AppendCopy(Handle(0x30));
    dimStyles.reactorCount = 1;
    // Only the LAYER control writes its reactors.
    EXPECT_EQ(Written(dimStyles, R2000), (DxfGroups{{0, "TABLE"},
                                                    {2, "DIMSTYLE"},
                                                    {5, "A"},
                                                    {330, "0"},
                                                    {100, "AcDbSymbolTable"},
                                                    {70, "     0"},
                                                    {100, "AcDbDimStyleTable"},
                                                    {71, "     0"}}));
    // Before R2000 the eight groups above shrink to five, which is what remains without the owner
    // 330 and the AcDbDimStyleTable marker with its 71.
    EXPECT_EQ(Written(dimStyles, R14).size(), 5U);
    dwg::CDwgVpEntHdrControl headers;
    // This control yields no groups at all, not even a 0 TABLE head, so a caller must accept an
    // empty result.
    EXPECT_TRUE(Written(headers, R2000).empty());
}

TEST(TableDxfWriters, EveryControlNamesItsTable) {
    // The list is filled inside a lambda because unique_ptr cannot be copied out of a braced
    // initializer list; this way the result can still be const.
    const std::vector<std::pair<std::unique_ptr<dwg::CDwgObject>, std::string>> controls = [] {
        std::vector<std::pair<std::unique_ptr<dwg::CDwgObject>, std::string>> list;
        list.emplace_back(std::make_unique<dwg::CDwgAppIdControl>(), "APPID");
        list.emplace_back(std::make_unique<dwg::CDwgBlockControl>(), "BLOCK_RECORD");
        list.emplace_back(std::make_unique<dwg::CDwgLinetypeControl>(), "LTYPE");
        list.emplace_back(std::make_unique<dwg::CDwgTextStyleControl>(), "STYLE");
        list.emplace_back(std::make_unique<dwg::CDwgUcsControl>(), "UCS");
        list.emplace_back(std::make_unique<dwg::CDwgViewControl>(), "VIEW");
        list.emplace_back(std::make_unique<dwg::CDwgVPortControl>(), "VPORT");
        return list;
    }();
    for (const auto& [control, name] : controls) {
        // Group 2 carries the table's name, which need not match the class: the block control
        // writes BLOCK_RECORD. LAYER and DIMSTYLE are covered by the full lists in the test above.
        EXPECT_EQ(First(Written(*control, R14), 2), name);
    }
}

// R13 takes the layer's state from the separate fields and R2000 takes it from flagWord. The two
// are set to disagree on frozen, so each version's output shows which source it used.
TEST(TableDxfWriters, LayerFlagsColourPlotAndLineweight) {
    CDwgDatabase database;
    database.CreateDefaultObjects();
    auto* layer = AddWithHandle<dwg::CDwgLayerTableRecord>(database, 0x40);
    // The bar marks a name that depends on an external reference. It adds 16 to group 70, although
    // xrefDependent is never set here.
    layer->head.name = "A|B";
    layer->colour = 3;
    layer->off = 1;
    layer->frozen = 1;
    layer->locked = 1;
    // The frozen bit is left out of the word on purpose. The lineweight is an index held from bit
    // 5 up: 13 << 5 stores index 13, which the R2000 write turns into 60 in group 370.
    layer->flagWord = dwg::CDwgLayerTableRecord::FlagOff | dwg::CDwgLayerTableRecord::FlagLocked |
                      dwg::CDwgLayerTableRecord::FlagPlot | (13 << 5);
    // The record holds a handle while group 6 needs a name, so the layer has to live in a database
    // where the handle can be looked up.
    layer->linetypeRef = database.GetContinuousLinetypeHandle();
    const DxfGroups r13 = Written(*layer, R13);
    // 1 for frozen, 4 for locked and 16 for the bar in the name give 21. Off is not part of 70; it
    // turns the colour in 62 negative.
    EXPECT_EQ(First(r13, 70), "    21");
    EXPECT_EQ(First(r13, 62), "    -3");
    EXPECT_EQ(First(r13, 6), "CONTINUOUS");
    EXPECT_FALSE(HasCode(r13, 290) || HasCode(r13, 370) || HasCode(r13, 390));
    const DxfGroups r2000 = Written(*layer, R2000);
    // The word has no frozen bit, so only 4 and 16 remain, although the frozen field is still 1.
    EXPECT_EQ(First(r2000, 70), "    20");
    EXPECT_EQ(First(r2000, 62), "    -3");
    EXPECT_EQ(First(r2000, 290), "     1");
    EXPECT_EQ(First(r2000, 370), "    60");
    // The plot style comes from the root dictionary's entry and stays in the record.
    EXPECT_EQ(First(r2000, 390),
              database.FindNamedObject("ACAD_PLOTSTYLENAME")->ownHandle.ToDxfText());
    // The test never sets plotStyleRef: writing for R2000 fills it in, so the writer changes the
    // record it is given.
    EXPECT_EQ(layer->plotStyleRef.GetCode(), dwg::HandleCodeHardPointer);

    // The layer Defpoints is never plotted; the constructor's lineweight index 31 is the default.
    auto* defpoints = AddWithHandle<dwg::CDwgLayerTableRecord>(database, 0x41);
    defpoints->head.name = "Defpoints";
    const DxfGroups plain = Written(*defpoints, R2000);
    EXPECT_EQ(First(plain, 290), "     0");
    EXPECT_EQ(First(plain, 370), "    -3");
    EXPECT_EQ(First(plain, 62), "     7");
    EXPECT_EQ(First(plain, 70), "     0");
    // No linetype handle was set, and the writer then leaves group 6 out instead of writing an
    // empty name.
    EXPECT_FALSE(HasCode(plain, 6));
}

TEST(TableDxfWriters, LayerOffInADwgFileKeepsItsSign) {
    dwg::CDwgLayerTableRecord layer;
    // The sign sits in the colour itself and the off field is not touched, so a negative colour
    // must pass through unchanged. The layer belongs to no database, which the writer has to cope
    // with.
    layer.colour = -5;
    EXPECT_EQ(First(Written(layer, R14), 62), "    -5");
    layer.colour = 5;
    EXPECT_EQ(First(Written(layer, R14), 62), "     5");
}

// Pattern and dash lengths are divided by the linetype scale on the way out: at scale 2, 10
// becomes 5 and 5 becomes 2.5. A scale of 0 cannot be divided by and acts like 1.
TEST(TableDxfWriters, LinetypeLengthsFollowTheLinetypeScale) {
    struct Case {
        double scale;
        std::string length;
        std::string dash;
    };
    const std::vector<Case> cases = {
        {2.0, "5.0", "2.5"}, {0.0, "10.0", "5.0"}, {1.0, "10.0", "5.0"}};
    for (const Case& c : cases) {
        CDwgDatabase database;
        // The scale has no field of its own here; it is stored as a little-endian double inside
        // the raw sheet header bytes, so it has to be written at its offset.
        platform::StoreLeDouble(
            database.sheetHeader.data() + CDwgDatabase::SheetLinetypeScaleOffset, c.scale);
        // The record must belong to the database, since that is where the writer finds the scale.
        auto* linetype = AddWithHandle<dwg::CDwgLinetypeTableRecord>(database, 0x50);
        linetype->head.name = "dash dot";
        linetype->patternLength = 10.0;
        linetype->AddDash(5.0, 0, 0, 0, 0, 0, 0);
        linetype->AddDash(-5.0, 0, 0, 0, 0, 0, 0);
        linetype->dashCount = 2;
        const DxfGroups groups = Written(*linetype, R13);
        // At R13 the name is put in upper case and its space becomes an underscore.
        EXPECT_EQ(First(groups, 2), "DASH_DOT");
        // 65 is the character code of A, the one alignment that DXF defines for linetypes.
        EXPECT_EQ(First(groups, 72), "    65");
        EXPECT_EQ(First(groups, 73), "     2");
        EXPECT_EQ(First(groups, 40), c.length) << c.scale;
        // Scaling keeps the sign, which tells a dash (positive) from a gap (negative).
        EXPECT_EQ(Values(groups, 49), (std::vector<std::string>{c.dash, "-" + c.dash}));
        EXPECT_FALSE(HasCode(groups, 75));
    }
}

TEST(TableDxfWriters, LinetypeShapeAndTextElements) {
    dwg::CDwgLinetypeTableRecord linetype;
    // The arguments start with the length and the shape number, then x offset, y offset, scale,
    // rotation and the shape flag. Flag 4 marks a shape and 2 marks text; for text the second
    // argument is the position of the string in textArea.
    linetype.AddDash(2.0, 3, 0.5, 0.25, 1.5, 0.0, 4);
    linetype.AddDash(1.0, 8, 0.0, 0.0, 1.0, 0.0, 2);
    linetype.dashCount = 5; // more than the record holds
    // Four bytes are copied so that the closing zero goes along. The text starts at 8, the
    // position the second dash names.
    std::memcpy(linetype.textArea.data() + 8, "GAS", 4);
    linetype.shapeFileRefs.AppendCopy(Handle(0x11, dwg::HandleCodeHardPointer));
    const DxfGroups groups = Written(linetype, R2000);
    // The stated count of 5 is cut to the two dashes the record has, so 73 agrees with the
    // elements that follow it.
    EXPECT_EQ(First(groups, 73), "     2");
    EXPECT_EQ(Values(groups, 75), (std::vector<std::string>{"     3", "     8"}));
    // One shape file handle serves two elements; the second has none and is written as 0, not left
    // out.
    EXPECT_EQ(Values(groups, 340), (std::vector<std::string>{"11", "0"}));
    EXPECT_EQ(Values(groups, 9), (std::vector<std::string>{"GAS"}));
    // 44 is the x offset, written for each element even when it is 0.
    EXPECT_EQ(Values(groups, 44), (std::vector<std::string>{"0.5", "0.0"}));
}

TEST(TableDxfWriters, StyleFlagsAndAppIdNameAsIs) {
    dwg::CDwgTextStyleTableRecord style;
    style.head.name = "Style one";
    style.vertical = 1;
    style.shapeFile = 1;
    style.obliqueAngle = 0.5;
    const DxfGroups groups = Written(style, R14);
    EXPECT_EQ(First(groups, 2), "STYLE_ONE");
    // 1 for a shape file and 4 for vertical text give 5.
    EXPECT_EQ(First(groups, 70), "     5");
    // Angles are kept in radians and written in degrees: 0.5 * 180 / pi is 28.647889757 at nine
    // decimals.
    EXPECT_EQ(First(groups, 50), "28.647889757");
    EXPECT_EQ(First(groups, 4), "");

    dwg::CDwgAppIdTableRecord appId;
    appId.head.name = "my app";
    // The owner in group 330 comes from this reference. The record has no handle of its own, so
    // group 5 shows 0.
    appId.appControlRef = Handle(9, dwg::HandleCodeSoftPointer);
    EXPECT_EQ(Written(appId, R2000), (DxfGroups{{0, "APPID"},
                                                {5, "0"},
                                                {330, "9"},
                                                {100, "AcDbSymbolTableRecord"},
                                                {100, "AcDbRegAppTableRecord"},
                                                {2, "my app"},
                                                {70, "     0"}}));
}

TEST(TableDxfWriters, BlockRecordsByVersion) {
    CDwgDatabase database;
    struct Case {
        std::string name;
        size_t r13Groups; // 0: left out
    };
    // A paper space name with a number after it is left out before R2000, while the plain
    // *Paper_Space is still written.
    const std::vector<Case> cases = {{"*Paper_Space0", 0}, {"*Paper_Space", 6}, {"part", 6}};
    uint64_t handle = 0x60;
    for (const Case& c : cases) {
        auto* block = AddWithHandle<dwg::CDwgBlock>(database, handle++);
        block->name = c.name;
        auto* record = AddWithHandle<dwg::CDwgBlockHeader>(database, handle++);
        // The record's own name stays empty. The writer follows the hard owner handle at the head
        // of this list to the block entity and takes the name from there, so the entity must be in
        // the database.
        record->handles.AppendCopyWithCode(block->ownHandle, dwg::HandleCodeHardOwner);
        record->insertHandles.AppendCopy(Handle(0x99));
        EXPECT_EQ(Written(*record, R13).size(), c.r13Groups) << c.name;
        const DxfGroups r2000 = Written(*record, R2000);
        EXPECT_EQ(First(r2000, 2), c.name);
        // No layout was set; R2000 writes the null handle as 0 and does not skip the group.
        EXPECT_EQ(First(r2000, 340), "0");
        EXPECT_EQ(Values(r2000, 331), (std::vector<std::string>{"99"}));
    }
    dwg::CDwgBlockHeader orphan;
    // With a soft pointer in place of the hard owner, and no database to search, no block can be
    // found. The record is still written, but without group 2.
    orphan.handles.AppendCopyWithCode(Handle(0x60), dwg::HandleCodeSoftPointer);
    EXPECT_FALSE(HasCode(Written(orphan, R14), 2));
}

// The UCS extras belong to R2000. A view writes them only when associatedUcs is set, while 72,
// which tells whether a UCS follows, is there either way.
TEST(TableDxfWriters, UcsAndViewGroupsByVersion) {
    dwg::CDwgUcsTableRecord ucs;
    ucs.head.name = "ucs";
    ucs.elevation = 2.0;
    EXPECT_FALSE(HasCode(Written(ucs, R14), 79));
    EXPECT_EQ(First(Written(ucs, R2000), 146), "2.0");

    dwg::CDwgViewTableRecord view;
    view.paperSpace = 1;
    view.twistAngle = 3.141592653589793;
    const DxfGroups noUcs = Written(view, R2000);
    EXPECT_EQ(First(noUcs, 70), "     1");
    // The twist is held in radians: pi comes out as 180 degrees.
    EXPECT_EQ(First(noUcs, 50), "180.0");
    EXPECT_TRUE(HasCode(noUcs, 281) && HasCode(noUcs, 72));
    EXPECT_FALSE(HasCode(noUcs, 110) || HasCode(noUcs, 79) || HasCode(noUcs, 345));
    view.associatedUcs = 1;
    const DxfGroups withUcs = Written(view, R2000);
    EXPECT_TRUE(HasCode(withUcs, 112) && HasCode(withUcs, 146) && HasCode(withUcs, 346));
    EXPECT_FALSE(HasCode(Written(view, R13), 281));
}

TEST(TableDxfWriters, VPortAspectRatioAndUcsHandles) {
    dwg::CDwgVPortTableRecord vport;
    vport.head.name = "*Active";
    // A height of 0 would make the ratio of width to height a division by zero; the writer gives
    // 1.0 instead.
    vport.viewHeight = 0.0;
    vport.ucsFollow = 1;
    vport.viewMode = 1;
    DxfGroups groups = Written(vport, R2000);
    EXPECT_EQ(First(groups, 41), "1.0");
    // 1 from viewMode plus 8 for ucsFollow gives 9.
    EXPECT_EQ(First(groups, 71), "     9");
    EXPECT_EQ(First(groups, 72), "  1000");
    EXPECT_FALSE(HasCode(groups, 345) || HasCode(groups, 346));
    vport.viewHeight = 200.0;
    vport.viewWidth = 300.0;
    vport.circleZoom = 100;
    groups = Written(vport, R2000);
    // 300 / 200 = 1.5. The UCS handles, absent from the first write, appear now that height, width
    // and circleZoom are set.
    EXPECT_EQ(First(groups, 41), "1.5");
    EXPECT_TRUE(HasCode(groups, 345) && HasCode(groups, 346));
    // 112 and 122 are the x and y parts of the UCS's Y axis, which nobody set: it starts as (0, 1,
    // 0).
    EXPECT_EQ(First(groups, 112), "0.0");
    EXPECT_EQ(First(groups, 122), "1.0");
    EXPECT_EQ(First(Written(vport, R13), 2), "*ACTIVE");
    EXPECT_FALSE(HasCode(Written(vport, R13), 65));
}

// DIMSTYLE puts its handle in group 105, because 5 holds the arrow block's name in the older
// versions. R2000 replaces the names in 5, 6 and 7 by handles in 341 to 344, and the fit moves
// from 287 to 289.
TEST(TableDxfWriters, DimStyleGroupsByVersion) {
    CDwgDatabase database;
    auto* style = AddWithHandle<dwg::CDwgDimStyleTableRecord>(database, 0x70);
    style->head.name = "ISO-25";
    style->dimFit = 3;
    style->dimBlk = "_DOT";
    const DxfGroups r2000 = Written(*style, R2000);
    EXPECT_EQ(First(r2000, 105), "70");
    EXPECT_FALSE(HasCode(r2000, 5));
    EXPECT_EQ(First(r2000, 289), "     3");
    for (int code : {287, 6, 7}) {
        EXPECT_FALSE(HasCode(r2000, code)) << code;
    }
    for (int code : {79, 148, 179, 276, 277, 278, 279, 341, 342, 343, 344, 371, 372}) {
        EXPECT_TRUE(HasCode(r2000, code)) << code;
    }
    const DxfGroups r13 = Written(*style, R13);
    EXPECT_EQ(First(r13, 287), "     3");
    EXPECT_EQ(First(r13, 5), "_DOT");
    EXPECT_TRUE(HasCode(r13, 6) && HasCode(r13, 7) && HasCode(r13, 340));
    for (int code : {79, 148, 179, 276, 277, 278, 279, 289, 341, 342, 343, 344, 371, 372}) {
        EXPECT_FALSE(HasCode(r13, code)) << code;
    }
    // The groups come in the table's order: the reals 40 to 48 before the flags 71 to 78.
    const auto position = [&](int code) {
        return std::find_if(r13.begin(), r13.end(),
                            [code](const auto& g) { return g.first == code; }) -
               r13.begin();
    };
    EXPECT_LT(position(48), position(71));
    EXPECT_LT(position(286), position(287));
    EXPECT_LT(position(287), position(288));
}

TEST(TableDxfWriters, DimStyleRoundTripsThroughItsReader) {
    dwg::CDwgDimStyleTableRecord style;
    style.head.name = "MINE";
    style.dimAsz = 3.5;
    style.dimTad = 0;
    style.dimPost = "<> mm";
    const DxfGroups written = Written(style, R2000);
    DxfGroups file = written;
    // A record ends where the next group 0 begins, so the reader needs one more such group after
    // the last value.
    file.emplace_back(0, "ENDTAB");
    GroupStream read(file);
    dwg::CDwgDimStyleTableRecord back;
    ASSERT_EQ(back.ReadDxf(read.stream), 0);
    EXPECT_EQ(back.head.name, "MINE");
    EXPECT_EQ(back.dimAsz, 3.5);
    EXPECT_EQ(back.dimTad, 0);
    EXPECT_EQ(back.dimPost, "<> mm");
    // Writing the copy again compares every group at once, including the variables not checked one
    // by one above.
    EXPECT_EQ(Written(back, R2000), written);
}

} // namespace
