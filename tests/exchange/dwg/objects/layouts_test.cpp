// VIEWPORT and LAYOUT/PLOTSETTINGS: the R2000 viewport record, the MVIEW settings of R13/R14
// and DXF extended data, frozen layers, the viewport-entity-header record of group 68, and the
// two field groups of a layout in DWG and DXF.

#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/viewports.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/dwg_xdata.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/object_type_table.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/view_records.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgLayout;
using dwg::CDwgViewport;
using dwg::CDwgXDataItem;
using dwg::DwgVersion;
using dwg_test::DxfGroups;
using dwg_test::WriteRef;

namespace {

// Checks how viewports and layouts are filled from DWG records and DXF groups, and what happens to
// the objects around them. R13/R14 and DXF viewports can get their view settings from an MVIEW
// block in the extended data, which a later step takes apart, looking its layers up in the
// database; layers must therefore be added before the decode or parse. Group 68 also changes the
// database, by making a header record that links the viewport and a control. Layout tests share
// two writers, one per field group, since a plot-settings object is a layout that stops after the
// first.
constexpr int Soft = dwg::HandleCodeSoftPointer;
constexpr int Hard = dwg::HandleCodeHardPointer;
constexpr int HardOwner = dwg::HandleCodeHardOwner;
// DXF gives angles in degrees and the viewport keeps radians, so expected angles are multiplied by
// this.
constexpr double Degree = std::numbers::pi / 180.0;

// A database with two layers, 0x30 "WALLS" and 0x31 "DOORS".
void AddLayers(CDwgDatabase& database) {
    database.AddObject(std::make_unique<dwg_test::FakeObject>(dwg::DwgTypeLayer, 0x30, "WALLS"));
    database.AddObject(std::make_unique<dwg_test::FakeObject>(dwg::DwgTypeLayer, 0x31, "DOORS"));
}

// A layer item holds its handle as eight bytes with the lowest last: 0x31 gives seven zero bytes
// and then 0x31.
std::vector<uint8_t> LayerItemBytes(uint8_t handle) {
    std::vector<uint8_t> bytes(8, 0);
    bytes.back() = handle;
    return bytes;
}

// The MVIEW block from its string to the second closing brace: view mode 0x83, fast zoom
// fastZoom, the other status items 1, and the layers given by handle.
std::vector<CDwgXDataItem> MViewItems(int16_t fastZoom, const std::vector<uint8_t>& layers) {
    // Without layers the block has 31 items: 5 here, 7 reals, 3 shorts, 5 status items, 7 reals, 1
    // short and 3 braces. The application start that XDataOf puts in front makes it 32, one more
    // than the longest extended data that is left alone.
    std::vector<CDwgXDataItem> items = {
        CDwgXDataItem(dwg::XDataString, int16_t{30}, std::string("MVIEW")),
        CDwgXDataItem(dwg::XDataControl, std::string("{")),
        CDwgXDataItem(dwg::XDataShort, int16_t{16}),
        CDwgXDataItem(dwg::XDataPoint, std::array<double, 3>{1, 2, 3}),
        CDwgXDataItem(dwg::XDataPoint, std::array<double, 3>{0, 0, 1}),
    };
    // In order: the twist angle 0.5, the view height 40, the view centre 5, 6 and the lens length
    // 50, then two zeros.
    for (double value : {0.5, 40.0, 5.0, 6.0, 50.0, 0.0, 0.0}) {
        items.emplace_back(int16_t{dwg::XDataReal}, value);
    }
    // The view mode replaces the status flags, so it must be applied before the fast-zoom and
    // status items that change single bits in them.
    items.emplace_back(int16_t{dwg::XDataShort}, int16_t{0x83});
    items.emplace_back(int16_t{dwg::XDataShort}, int16_t{100});
    items.emplace_back(int16_t{dwg::XDataShort}, fastZoom);
    // Set to 1, these turn on the UCS icon, snap, grid, isometric snap style and isometric pair
    // flags.
    for (int i = 0; i < 5; ++i) {
        items.emplace_back(int16_t{dwg::XDataShort}, int16_t{1});
    }
    // The snap angle comes first and the grid spacing last, as two values of 10.
    for (double value : {0.25, 1.0, 2.0, 0.5, 0.5, 10.0, 10.0}) {
        items.emplace_back(int16_t{dwg::XDataReal}, value);
    }
    // This last status item stands apart from the other five and turns on the hide-in-plot flag.
    items.emplace_back(int16_t{dwg::XDataShort}, int16_t{1});
    // A second brace opens the list of frozen layers, which may be empty. It needs a closing brace
    // of its own before the one that ends the block.
    items.emplace_back(int16_t{dwg::XDataControl}, std::string("{"));
    for (uint8_t layer : layers) {
        items.emplace_back(int16_t{dwg::XDataLayer}, LayerItemBytes(layer));
    }
    items.emplace_back(int16_t{dwg::XDataControl}, std::string("}"));
    items.emplace_back(int16_t{dwg::XDataControl}, std::string("}"));
    return items;
}

// Extended data of the application 0x12 holding the items, then, when other is set, an
// application 0x13 with one string.
std::unique_ptr<dwg::CDwgXData> XDataOf(const std::vector<CDwgXDataItem>& items, bool other) {
    auto xdata = std::make_unique<dwg::CDwgXData>();
    // The number in an application start item matches the position of its handle in appHandles: 0
    // for 0x12 here and 1 for 0x13 below. Handles and start items must therefore be added in the
    // same order.
    xdata->appHandles.AppendCopy(dwg_test::Handle(0x12, Hard));
    xdata->Add(CDwgXDataItem(dwg::XDataAppStart, int16_t{0}));
    for (const CDwgXDataItem& item : items) {
        xdata->Add(item);
    }
    if (other) {
        xdata->appHandles.AppendCopy(dwg_test::Handle(0x13, Hard));
        xdata->Add(CDwgXDataItem(dwg::XDataAppStart, int16_t{1}));
        xdata->Add(CDwgXDataItem(dwg::XDataString, int16_t{30}, std::string("KEEP")));
    }
    return xdata;
}

// An R13/R14 VIEWPORT record with that extended data: centre, width, height, then the
// viewport-entity-header handle 0x50.
std::vector<uint8_t> R14ViewportData(DwgVersion version, std::unique_ptr<dwg::CDwgXData> xdata) {
    // A plain object writes the common entity parts, and the viewport's own fields are put between
    // them by hand. The test thus does not rely on the viewport's own writer to make its input.
    dwg::CDwgObject entity;
    entity.ownHandle = dwg_test::Handle(0x2A);
    entity.entityMode = dwg::EntityModePaperSpace;
    entity.layerRef = dwg_test::Handle(0x10, Hard);
    entity.xdata = std::move(xdata);
    // Here 1 just marks that extended data is present; it is not a byte length. The test looks at
    // the member because the parameter was moved from on the line above and is null by now.
    entity.eedSize = entity.xdata != nullptr ? 1 : 0;
    CDwgBitWriter writer;
    writer.SetVersion(version);
    writer.WriteBitShort(dwg::DwgTypeViewport);
    EXPECT_EQ(entity.WriteCommonEntityData(writer), 0);
    dwg_test::WriteBd3(writer, 100, 50, 0);
    writer.WriteBitDouble(80.0);
    writer.WriteBitDouble(60.0);
    // The bit size must be taken here, after the last data field and before the first handle,
    // since the reader finds the handles through it. Bits count down from 7 within a byte: length
    // 10 gives 80 bits at bitPosition 7 and 83 at bitPosition 4.
    const auto position = writer.GetPosition();
    EXPECT_EQ(entity.WriteBitSize(writer, position.length * 8 + (7 - position.bitPosition)), 0);
    EXPECT_EQ(entity.WriteCommonEntityHandles(writer), 0);
    WriteRef(writer, Hard, 0x50);
    writer.AlignByte();
    const auto bytes = writer.GetBytes();
    return {bytes.begin(), bytes.end()};
}

// Decoded as a viewport of the database, which the MVIEW step looks layers up in.
CDwgViewport* DecodeViewport(CDwgDatabase& database, const std::vector<uint8_t>& data,
                             DwgVersion version) {
    // The viewport goes into the database empty and is decoded in place. The pointer that
    // AddObject returns is the one to use, as the unique_ptr has been given away.
    auto* viewport =
        static_cast<CDwgViewport*>(database.AddObject(std::make_unique<CDwgViewport>()));
    EXPECT_EQ(dwg_test::Decode(*viewport, data, version), 0);
    return viewport;
}

TEST(ViewportDwg, R2000RecordWithFrozenLayersAndHandles) {
    auto object = dwg_test::DecodeEntity(
        dwg::DwgTypeViewport, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            dwg_test::WriteBd3(w, 100, 50, 0);
            w.WriteBitDouble(80.0);
            w.WriteBitDouble(60.0);
            dwg_test::WriteBd3(w, 1, 2, 3);
            dwg_test::WriteBd3(w, 0, 0, 1);
            // Of these six, 40 is the view height and 0.25 the snap angle.
            for (double v : {0.5, 40.0, 50.0, 1.0, 2.0, 0.25}) {
                w.WriteBitDouble(v);
            }
            // Raw doubles in x, y pairs, not bit-coded ones like the fields before them: the view
            // centre is the first pair and the grid spacing the last.
            for (double v : {5.0, 6.0, 0.0, 0.0, 0.5, 0.5, 10.0, 10.0}) {
                w.WriteRawDouble(v);
            }
            w.WriteBitShort(100);
            // The count of frozen layers stands in the data while their handles come later. It
            // decides how many references are taken before the clip boundary: with 2, 0x30 and
            // 0x31 are layers and 0x40 is the boundary.
            w.WriteBitLong(2);
            // Above 32767, so the flags would turn negative if they were kept in a signed 16-bit
            // number.
            w.WriteBitLong(0x8200);
            w.WriteText("mono.ctb");
            // The render mode is one signed byte, so 0xFE must come back as -2 and not as 254.
            w.WriteRawChar(0xFE);
            // The two bits differ, which shows that ucsAtOrigin is taken from the first.
            w.WriteBit(1);
            w.WriteBit(0);
            dwg_test::WriteBd3(w, 7, 8, 9);
            dwg_test::WriteBd3(w, 1, 0, 0);
            dwg_test::WriteBd3(w, 0, 1, 0);
            w.WriteBitDouble(3.5);
            w.WriteBitShort(4);
        },
        [](CDwgBitWriter& w) {
            WriteRef(w, Hard, 0x30);
            WriteRef(w, Hard, 0x31);
            WriteRef(w, Hard, 0x40);
            WriteRef(w, Hard, 0x50);
            WriteRef(w, Hard, 0x51);
            WriteRef(w, Hard, 0x52);
        });
    ASSERT_NE(object, nullptr);
    const auto& viewport = static_cast<const CDwgViewport&>(*object);
    EXPECT_EQ(viewport.classObjectFlag, dwg::ClassObjectEntity);
    EXPECT_EQ(viewport.centre.x, 100.0);
    EXPECT_EQ(viewport.height, 60.0);
    EXPECT_EQ(viewport.viewTarget.z, 3.0);
    EXPECT_EQ(viewport.viewHeight, 40.0);
    EXPECT_EQ(viewport.snapAngle, 0.25);
    EXPECT_EQ(viewport.viewCentreY, 6.0);
    EXPECT_EQ(viewport.gridSpacingY, 10.0);
    EXPECT_EQ(viewport.circleZoom, 100);
    EXPECT_EQ(viewport.statusFlags, 0x8200);
    EXPECT_EQ(viewport.styleSheet, "mono.ctb");
    EXPECT_EQ(viewport.renderMode, -2);
    EXPECT_EQ(viewport.ucsAtOrigin, 1);
    EXPECT_EQ(viewport.ucsOrigin.z, 9.0);
    EXPECT_EQ(viewport.ucsElevation, 3.5);
    EXPECT_EQ(viewport.ucsOrthographicType, 4);
    ASSERT_EQ(viewport.frozenLayers.GetCount(), 2);
    EXPECT_EQ(viewport.frozenLayers.GetAt(1)->ToUInt64(), 0x31u);
    // The four single references follow the layers in a fixed order: clip boundary, entity header,
    // named UCS, base UCS. Distinct handles make a swap visible.
    EXPECT_EQ(viewport.clipBoundaryRef.ToUInt64(), 0x40u);
    EXPECT_EQ(viewport.vpEntHdrRef.ToUInt64(), 0x50u);
    EXPECT_EQ(viewport.namedUcsRef.ToUInt64(), 0x51u);
    EXPECT_EQ(viewport.baseUcsRef.ToUInt64(), 0x52u);
}

// A complete block takes the settings and drops the whole extended data, other applications'
// items too; the fast-zoom item 0 clears the bit that the view mode set.
TEST(ViewportDwg, R13MViewBlockGivesTheSettingsAndDropsTheExtendedData) {
    CDwgDatabase database;
    AddLayers(database);
    CDwgViewport* viewport = DecodeViewport(
        database, R14ViewportData(DwgVersion::R13, XDataOf(MViewItems(0, {0x31, 0x77}), true)),
        DwgVersion::R13);
    EXPECT_EQ(viewport->viewTarget.y, 2.0);
    EXPECT_EQ(viewport->viewDirection.z, 1.0);
    EXPECT_EQ(viewport->twistAngle, 0.5);
    EXPECT_EQ(viewport->viewCentreX, 5.0);
    EXPECT_EQ(viewport->lensLength, 50.0);
    EXPECT_EQ(viewport->circleZoom, 100);
    EXPECT_EQ(viewport->snapAngle, 0.25);
    EXPECT_EQ(viewport->gridSpacingY, 10.0);
    // The view mode 0x83 replaces the flags, and the fast-zoom item 0 takes 0x80 away, which
    // leaves 0x03. The five status items and the last short, set to 1, add the named flags.
    const int32_t expected = 0x03 | dwg::ViewportUcsIcon | dwg::ViewportSnap | dwg::ViewportGrid |
                             dwg::ViewportIsoSnapStyle | dwg::ViewportIsoPairTop |
                             dwg::ViewportHideInPlot;
    EXPECT_EQ(viewport->statusFlags, expected);
    ASSERT_EQ(viewport->frozenLayers.GetCount(), 1) << "a layer without a record adds nothing";
    EXPECT_EQ(viewport->frozenLayers.GetAt(0)->ToUInt64(), 0x31u);
    EXPECT_EQ(viewport->frozenLayerCount, 1);
    EXPECT_EQ(viewport->xdata, nullptr);
    // The size must go to 0 together with the pointer, or the object would still claim extended
    // data that it no longer has.
    EXPECT_EQ(viewport->eedSize, 0);
    // The header handle comes from the record's handles and not from the block, so dropping the
    // extended data must not touch it.
    EXPECT_EQ(viewport->vpEntHdrRef.ToUInt64(), 0x50u);
}

// Extended data of 31 items or fewer, or whose first string is not MVIEW, is left alone.
TEST(ViewportDwg, ShortOrForeignExtendedDataKeepsTheDefaults) {
    // 31 items less the closing brace, plus the application start, make exactly the 31 that are
    // still too few.
    std::vector<CDwgXDataItem> shortBlock = MViewItems(1, {});
    shortBlock.pop_back();
    std::vector<CDwgXDataItem> foreign = MViewItems(1, {0x30});
    // Long enough to be a block, with 33 items, so it is the name alone that must rule it out; the
    // comparison is case-sensitive.
    foreign.front().text = "mview";
    for (const auto& items : {shortBlock, foreign}) {
        CDwgDatabase database;
        AddLayers(database);
        // One more than the block, for the application start item that XDataOf adds.
        const int itemCount = static_cast<int>(items.size()) + 1;
        CDwgViewport* viewport = DecodeViewport(
            database, R14ViewportData(DwgVersion::R14, XDataOf(items, false)), DwgVersion::R14);
        EXPECT_EQ(viewport->viewHeight, 0.0);
        EXPECT_EQ(viewport->statusFlags, 0);
        EXPECT_EQ(viewport->frozenLayers.GetCount(), 0);
        EXPECT_EQ(viewport->GetXDataCount(), itemCount);
    }
}

// The extended data of a DXF viewport: 1001 ACAD, the MVIEW block, then another application.
DxfGroups MViewGroups(int fastZoom, int codeOfItem5) {
    // The groups 1010, 1020 and 1030 together make one point item. Counted from the string MVIEW
    // as 0, the value 0.5 is therefore item 5, and a caller can give it a wrong type by passing a
    // code other than 1040.
    DxfGroups groups = {{1001, "ACAD"}, {1000, "MVIEW"}, {1002, "{"},         {1070, "16"},
                        {1010, "1"},    {1020, "2"},     {1030, "3"},         {1010, "0"},
                        {1020, "0"},    {1030, "1"},     {codeOfItem5, "0.5"}};
    for (const char* value : {"40", "5", "6", "50", "0", "0"}) {
        groups.emplace_back(1040, value);
    }
    // 131 is 0x83, the view mode that the DWG block uses.
    groups.emplace_back(1070, "131");
    groups.emplace_back(1070, "100");
    groups.emplace_back(1070, std::to_string(fastZoom));
    // Zeros, unlike the ones in the DWG block, to show that these items can set flags but do not
    // clear them.
    for (int i = 0; i < 5; ++i) {
        groups.emplace_back(1070, "0");
    }
    for (const char* value : {"0.25", "1", "2", "0.5", "0.5", "10", "10"}) {
        groups.emplace_back(1040, value);
    }
    groups.emplace_back(1070, "1");
    groups.emplace_back(1002, "{");
    // DXF names the layers instead of giving handles. DOORS must be found as 0x31, and MISSING,
    // which is in no layer record, must be passed over.
    groups.emplace_back(1003, "DOORS");
    groups.emplace_back(1003, "MISSING");
    groups.emplace_back(1002, "}");
    groups.emplace_back(1002, "}");
    groups.emplace_back(1001, "OTHERAPP");
    groups.emplace_back(1000, "KEEP");
    return groups;
}

CDwgViewport* ParseViewport(CDwgDatabase& database, const DxfGroups& groups,
                            dwg_test::DxfParseEnd* end = nullptr) {
    // The handle 2A and the subclass marker go in front of the caller's groups, so the tests list
    // just what they are about. A test that expects a failure passes end and reads the result from
    // it.
    DxfGroups all = {{5, "2A"}, {100, "AcDbViewport"}};
    all.insert(all.end(), groups.begin(), groups.end());
    return dwg_test::ParseEntity<CDwgViewport>(database, "VIEWPORT", all, 2, end);
}

// Only the MVIEW block goes; the view mode replaces the flags and status items that are not 1
// leave them as they were.
TEST(ViewportDxf, MViewBlockIsTakenAndOnlyItIsRemoved) {
    CDwgDatabase database;
    AddLayers(database);
    CDwgViewport* viewport = ParseViewport(database, MViewGroups(0, 1040));
    EXPECT_EQ(viewport->viewTarget.y, 2.0);
    EXPECT_EQ(viewport->viewHeight, 40.0);
    // The bit 0x80 stays although the fast-zoom item is 0; the same item clears it in the R13
    // record. Only the last short, which is 1, adds a flag.
    EXPECT_EQ(viewport->statusFlags, 131 | dwg::ViewportHideInPlot);
    ASSERT_EQ(viewport->frozenLayers.GetCount(), 1);
    EXPECT_EQ(viewport->frozenLayers.GetAt(0)->ToUInt64(), 0x31u);
    EXPECT_EQ(viewport->frozenLayers.GetAt(0)->GetCode(), Hard);
    EXPECT_EQ(viewport->frozenLayerCount, 1);
    // What remains is the start item of the other application and its string. The start item of
    // ACAD has gone along with the block.
    ASSERT_EQ(viewport->GetXDataCount(), 2);
    EXPECT_EQ(viewport->GetXDataItem(0)->code, dwg::XDataAppStart);
    EXPECT_EQ(viewport->GetXDataItem(1)->text, "KEEP");
}

TEST(ViewportDxf, AnMViewBlockThatBreaksItsLayoutFails) {
    CDwgDatabase database;
    AddLayers(database);
    dwg_test::DxfParseEnd end;
    // Code 1070 turns the twist angle into a short where the layout needs a real.
    ParseViewport(database, MViewGroups(1, 1070), &end);
    EXPECT_EQ(end.result, -1);
    DxfGroups cut = MViewGroups(1, 1040);
    // Takes off the other application, the two closing braces and MISSING, so the groups end
    // inside a layer list that is still open.
    cut.resize(cut.size() - 5);
    ParseViewport(database, cut, &end);
    EXPECT_EQ(end.result, -1);
}

TEST(ViewportDxf, FieldsAndFrozenLayersFrom341And331) {
    CDwgDatabase database;
    // Layers come from 341 and from 331, and both kinds go into one list in the order read. The
    // entry count is not given by a group but follows from them: 2 + 1 = 3.
    CDwgViewport* viewport = ParseViewport(
        database,
        {{10, "100"}, {20, "50"},  {40, "80"},  {41, "60"},    {12, "5"},       {22, "6"},
         {17, "1"},   {27, "2"},   {37, "3"},   {16, "0"},     {26, "0"},       {36, "1"},
         {51, "90"},  {45, "40"},  {72, "100"}, {90, "33280"}, {1, "mono.ctb"}, {281, "2"},
         {341, "30"}, {341, "31"}, {331, "32"}, {340, "40"},   {146, "3.5"},    {112, "0"},
         {122, "1"},  {132, "0"}});
    EXPECT_EQ(viewport->centre.y, 50.0);
    EXPECT_EQ(viewport->viewCentreY, 6.0);
    EXPECT_EQ(viewport->viewTarget.z, 3.0);
    // Compared with a tolerance because it is the product of a conversion, 90 degrees to about
    // 1.5708; the other values are stored as read.
    EXPECT_DOUBLE_EQ(viewport->twistAngle, 90 * Degree);
    EXPECT_EQ(viewport->statusFlags, 33280);
    EXPECT_EQ(viewport->styleSheet, "mono.ctb");
    EXPECT_EQ(viewport->renderMode, 2);
    EXPECT_EQ(viewport->frozenLayerCount, 3);
    ASSERT_EQ(viewport->frozenLayers.GetCount(), 3);
    EXPECT_EQ(viewport->frozenLayers.GetAt(2)->ToUInt64(), 0x32u);
    // Group 331 is a soft pointer in DXF, yet the layer must be stored with the hard code, like
    // the two from 341.
    EXPECT_EQ(viewport->frozenLayers.GetAt(2)->GetCode(), Hard);
    EXPECT_EQ(viewport->clipBoundaryRef.GetCode(), Hard);
    EXPECT_EQ(viewport->ucsElevation, 3.5);
    EXPECT_EQ(viewport->ucsYAxis.y, 1.0);
}

// A database with a viewport-entity-header control 0x09 and a handle seed of 0x80.
dwg::CDwgVpEntHdrControl* AddHeaderControl(CDwgDatabase& database) {
    // The record that group 68 makes needs a handle of its own and takes it from this seed, which
    // is hexadecimal text: the first new object gets 0x80.
    database.headerVars.AddText("HANDSEED", "80");
    database.headerVars.AddShort("HANDSEED ORG", 0, "G:5,H:80");
    auto control = std::make_unique<dwg::CDwgVpEntHdrControl>();
    // Set before the control is added, so that it can be found under 0x09 and the new record can
    // refer to it.
    control->ownHandle = dwg_test::Handle(0x09);
    return static_cast<dwg::CDwgVpEntHdrControl*>(database.AddObject(std::move(control)));
}

TEST(ViewportDxf, Group68MakesAHeaderRecordStoredAtTheNumberOf69) {
    CDwgDatabase database;
    dwg::CDwgVpEntHdrControl* control = AddHeaderControl(database);
    CDwgViewport* viewport = ParseViewport(database, {{68, "1"}, {69, "2"}});
    // The number from 69 is the index of the record: 2 puts it in the third place, so the list has
    // three places although the control counts a single entry.
    ASSERT_EQ(control->GetRecords().size(), 3u);
    const auto* record = static_cast<const dwg::CDwgVpEntHdrTableRecord*>(control->GetRecords()[2]);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ownHandle.ToUInt64(), 0x80u);
    EXPECT_EQ(record->oneFlag, 1);
    // The links run both ways with different codes: the record points softly at the viewport, the
    // viewport holds the record with a hard pointer, and the control lists it as a soft owner.
    EXPECT_EQ(record->viewportRef.ToUInt64(), 0x2Au);
    EXPECT_EQ(record->viewportRef.GetCode(), Soft);
    EXPECT_EQ(record->headerControlRef.ToUInt64(), 0x09u);
    EXPECT_EQ(control->entryCount, 1);
    EXPECT_EQ(control->entries.GetAt(0)->GetCode(), dwg::HandleCodeSoftOwner);
    EXPECT_EQ(viewport->vpEntHdrRef.ToUInt64(), 0x80u);
    EXPECT_EQ(viewport->vpEntHdrRef.GetCode(), Hard);
    // The same object must come back from a search by handle, so the record is in the database's
    // index as well as in the control.
    EXPECT_EQ(database.FindByHandle(dwg_test::Handle(0x80)), record);
}

// Without a usable viewport number the record is taken out of the control, the index and the
// database again before the parse fails.
TEST(ViewportDxf, Group68WithoutAUsableNumberFailsAndLeavesNoRecord) {
    // The first case has no 69 at all. The second gives 40000, which is more than 32767, the
    // largest signed 16-bit number.
    const std::vector<DxfGroups> cases = {{{68, "0"}}, {{68, "1"}, {69, "40000"}}};
    for (const DxfGroups& groups : cases) {
        CDwgDatabase database;
        dwg::CDwgVpEntHdrControl* control = AddHeaderControl(database);
        // Counted after the control was added and before the parse, so the viewport accounts for
        // the one object more that is allowed below.
        const int objects = database.GetObjectCount();
        dwg_test::DxfParseEnd end;
        CDwgViewport* viewport = ParseViewport(database, groups, &end);
        EXPECT_EQ(end.result, -1);
        EXPECT_EQ(database.GetObjectCount(), objects + 1) << "only the viewport is left";
        EXPECT_EQ(database.FindByHandle(dwg_test::Handle(0x80)), nullptr);
        EXPECT_EQ(control->entryCount, 0);
        EXPECT_EQ(control->entries.GetCount(), 0);
        EXPECT_TRUE(control->GetTableRecords().empty());
        // A handle with no bytes is one that was not set: the viewport must not keep a reference
        // to the record that was taken back.
        EXPECT_EQ(viewport->vpEntHdrRef.GetByteCount(), 0);
    }
}

TEST(ViewportDxf, Group68WithoutAHeaderControlIsIgnored) {
    // With no control there is nowhere to file a record, so none is made and the absence of 69
    // does not matter. The one object left is the viewport itself.
    CDwgDatabase database;
    CDwgViewport* viewport = ParseViewport(database, {{68, "1"}});
    EXPECT_EQ(database.GetObjectCount(), 1);
    EXPECT_EQ(viewport->vpEntHdrRef.GetByteCount(), 0);
}

// The first field group, shared by LAYOUT and PLOTSETTINGS. The fields carry no codes, so a value
// moved here would shift those after it.
void WritePlotSettings(CDwgBitWriter& w) {
    w.WriteText("Setup");
    w.WriteText("plotter.pc3");
    w.WriteBitShort(688);
    // Six reals that end with the paper width 297 and height 210.
    for (double v : {5.0, 6.0, 7.0, 8.0, 297.0, 210.0}) {
        w.WriteBitDouble(v);
    }
    w.WriteText("A4");
    w.WriteBitDouble(1.0);
    w.WriteBitDouble(2.0);
    // The third of these shorts, 5, is the plot type.
    w.WriteBitShort(1);
    w.WriteBitShort(2);
    w.WriteBitShort(5);
    // The plot window as minimum x, y and maximum x, y, which makes 50 the upper y.
    for (double v : {0.0, 0.0, 100.0, 50.0}) {
        w.WriteBitDouble(v);
    }
    w.WriteText("VIEW1");
    w.WriteBitDouble(1.0);
    w.WriteBitDouble(2.0);
    w.WriteText("mono.ctb");
    w.WriteBitShort(16);
    w.WriteBitDouble(0.5);
    // The paper image origin ends this group. A plot-settings object has no fields after it.
    w.WriteBitDouble(3.0);
    w.WriteBitDouble(4.0);
}

// The second field group, which must follow the first without a gap.
void WriteLayoutFields(CDwgBitWriter& w) {
    w.WriteText("Sheet1");
    // The tab order is the first of the two shorts here, while in DXF it comes second, as group
    // 71.
    w.WriteBitShort(1);
    w.WriteBitShort(2);
    dwg_test::WriteBd3(w, 0, 0, 0);
    // The limits are raw doubles; the points around them are bit-coded.
    for (double v : {0.0, 0.0, 420.0, 297.0}) {
        w.WriteRawDouble(v);
    }
    dwg_test::WriteBd3(w, 1, 1, 0);
    dwg_test::WriteBd3(w, 1, 0, 0);
    dwg_test::WriteBd3(w, 0, 1, 0);
    w.WriteBitDouble(0.0);
    w.WriteBitShort(3);
    dwg_test::WriteBd3(w, -1, -1, 0);
    dwg_test::WriteBd3(w, 400, 280, 0);
}

TEST(LayoutDwg, LayoutReadsBothFieldGroupsAndItsHandles) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeLayout, 0x44, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            WritePlotSettings(w);
            WriteLayoutFields(w);
        },
        [](CDwgBitWriter& w) {
            // The parent and one reactor have the same handle 0x1A, and the 1 passed last to
            // ObjectData announces that reactor. Without it the second 0x1A would be read as the
            // extension dictionary and the later references would move up by one.
            WriteRef(w, Soft, 0x1A);
            WriteRef(w, Soft, 0x1A);
            WriteRef(w, HardOwner, 0);
            WriteRef(w, Soft, 0x1B);
            WriteRef(w, Soft, 0x1C);
            // A null reference still takes its place in the stream. If it were skipped,
            // namedUcsRef would not end up as 0x1D.
            WriteRef(w, Hard, 0);
            WriteRef(w, Hard, 0x1D);
        },
        1);
    // Made through the type table and not by the constructor, which leaves the type number at 0.
    auto object = dwg::CreateObject(*dwg::FindTypeRow(dwg::DwgTypeLayout));
    auto& layout = static_cast<CDwgLayout&>(*object);
    ASSERT_EQ(dwg_test::Decode(layout, data, DwgVersion::R2000), 0);
    EXPECT_EQ(layout.typeNumber, dwg::DwgTypeLayout);
    EXPECT_EQ(layout.plotSettings, 0);
    EXPECT_EQ(layout.printerName, "plotter.pc3");
    EXPECT_EQ(layout.paperHeight, 210.0);
    EXPECT_EQ(layout.plotType, 5);
    EXPECT_EQ(layout.windowMaxY, 50.0);
    EXPECT_EQ(layout.scaleType, 16);
    EXPECT_EQ(layout.paperImageOriginY, 4.0);
    EXPECT_EQ(layout.layoutName, "Sheet1");
    EXPECT_EQ(layout.tabOrder, 1);
    EXPECT_EQ(layout.limitsMaxX, 420.0);
    EXPECT_EQ(layout.orthographicViewType, 3);
    EXPECT_EQ(layout.extentsMax.y, 280.0);
    EXPECT_EQ(layout.GetOwnerHandle().ToUInt64(), 0x1Au);
    EXPECT_EQ(layout.reactors.GetCount(), 1);
    EXPECT_EQ(layout.paperSpaceBlockRef.ToUInt64(), 0x1Bu);
    EXPECT_EQ(layout.lastActiveViewportRef.ToUInt64(), 0x1Cu);
    EXPECT_EQ(layout.namedUcsRef.ToUInt64(), 0x1Du);
}

// PLOTSETTINGS stops after the image origin and reads only the frame's handles; its owner is a
// reference relative to its own handle.
TEST(LayoutDwg, PlotSettingsStopsAfterTheImageOrigin) {
    const auto data = dwg_test::ObjectData(dwg::DwgTypePlotSettings, 0x44, DwgVersion::R2000,
                                           WritePlotSettings, [](CDwgBitWriter& w) {
                                               // This code is relative and carries no value: it
                                               // means the object's own handle plus one, so 0x44
                                               // gives the owner 0x45.
                                               WriteRef(w, dwg::HandleCodeNext, 0);
                                               WriteRef(w, HardOwner, 0);
                                           });
    auto object = dwg::CreateObjectByDxfName("PLOTSETTINGS");
    ASSERT_NE(object, nullptr);
    auto& settings = static_cast<CDwgLayout&>(*object);
    EXPECT_EQ(settings.typeNumber, dwg::DwgTypePlotSettings);
    // Set by the factory before the decode, because the reader needs it to know that it must stop
    // after the first field group.
    EXPECT_EQ(settings.plotSettings, 1);
    ASSERT_EQ(dwg_test::Decode(settings, data, DwgVersion::R2000), 0);
    EXPECT_EQ(settings.paperImageOriginX, 3.0);
    EXPECT_EQ(settings.layoutName, "");
    EXPECT_EQ(settings.GetOwnerHandle().ToUInt64(), 0x45u);
}

CDwgLayout* ParseLayout(CDwgDatabase& database, const DxfGroups& groups) {
    return dwg_test::ParseEntity<CDwgLayout>(database, "LAYOUT", groups);
}

TEST(LayoutDxf, TheMarkerSwitchesGroups1And70And330ToTheLayout) {
    CDwgDatabase database;
    // Before the second marker, 1 is the page setup name, 70 the plot flags and 330 the owner.
    // After it, the same codes give the layout name, the layout flags and the paper space block.
    CDwgLayout* layout =
        ParseLayout(database, {{5, "1E"},           {330, "1A"},   {100, "AcDbPlotSettings"},
                               {1, "Setup"},        {2, "none"},   {70, "688"},
                               {44, "297"},         {74, "5"},     {142, "2"},
                               {100, "AcDbLayout"}, {1, "Sheet1"}, {70, "1"},
                               {71, "2"},           {10, "-1"},    {21, "297"},
                               {15, "400"},         {25, "280"},   {35, "0"},
                               {330, "1B"},         {331, "1C"},   {345, "1D"}});
    EXPECT_EQ(layout->pageSetupName, "Setup");
    EXPECT_EQ(layout->plotLayoutFlags, 688);
    EXPECT_EQ(layout->paperWidth, 297.0);
    EXPECT_EQ(layout->realWorldUnits, 2.0);
    EXPECT_EQ(layout->layoutName, "Sheet1");
    EXPECT_EQ(layout->layoutFlags, 1);
    EXPECT_EQ(layout->tabOrder, 2);
    // Group 10 gives the lower x of the limits and 21 the upper y, so each corner is checked
    // through one coordinate.
    EXPECT_EQ(layout->limitsMinX, -1.0);
    EXPECT_EQ(layout->limitsMaxY, 297.0);
    EXPECT_EQ(layout->extentsMax.y, 280.0);
    EXPECT_EQ(layout->GetOwnerHandle().ToUInt64(), 0x1Au);
    EXPECT_EQ(layout->layoutOwnerRef.GetCode(), Soft);
    EXPECT_EQ(layout->paperSpaceBlockRef.ToUInt64(), 0x1Bu);
    EXPECT_EQ(layout->paperSpaceBlockRef.GetCode(), Soft);
    EXPECT_EQ(layout->lastActiveViewportRef.ToUInt64(), 0x1Cu);
    EXPECT_EQ(layout->namedUcsRef.GetCode(), Hard);
}

TEST(LayoutDxf, WithoutTheMarkerEveryGroup1And330IsAPlotSetting) {
    CDwgDatabase database;
    // With no marker the parser stays in the first field group, and a repeated code overwrites
    // what came before: "Second" replaces "First" and 1B replaces 1A as the owner.
    CDwgLayout* layout =
        ParseLayout(database, {{1, "First"}, {330, "1A"}, {1, "Second"}, {70, "3"}, {330, "1B"}});
    EXPECT_EQ(layout->pageSetupName, "Second");
    EXPECT_EQ(layout->layoutName, "");
    EXPECT_EQ(layout->plotLayoutFlags, 3);
    EXPECT_EQ(layout->layoutFlags, 0);
    EXPECT_EQ(layout->layoutOwnerRef.ToUInt64(), 0x1Bu);
    // The second 330 must not be taken for the paper space block merely because an owner is
    // already set.
    EXPECT_EQ(layout->paperSpaceBlockRef.GetByteCount(), 0);
}

TEST(LayoutTypes, TheFactoriesSetTheTypeAndThePlotSettingsFlag) {
    auto layout = dwg::CreateObjectByDxfName("LAYOUT");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->typeNumber, dwg::DwgTypeLayout);
    EXPECT_EQ(layout->classObjectFlag, dwg::ClassObjectNonGraphical);
    EXPECT_EQ(static_cast<CDwgLayout&>(*layout).plotSettings, 0);
    // A layout built directly has no type number yet, but its scale and UCS axes already hold
    // usable defaults, a factor of 1 and a y axis along y, instead of zeros.
    CDwgLayout constructed;
    EXPECT_EQ(constructed.typeNumber, 0);
    EXPECT_EQ(constructed.scaleFactor, 1.0);
    EXPECT_EQ(constructed.ucsYAxis.y, 1.0);
}

} // namespace
