// The table controls and the block records: their DWG records of R13/R14 and R2000, their DXF
// groups, and the look-ups the database and the writers ask of them.

#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/object_type_table.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgObject;
using dwg::DwgVersion;
using dwg_test::Handle;
using dwg_test::WriteRef;

namespace {

// The code is written along with each handle and affects look-ups: a block record finds its entry
// 0x60 when it is a hard owner but not when it is a soft pointer.
constexpr int Soft = dwg::HandleCodeSoftPointer;
constexpr int HardOwner = dwg::HandleCodeHardOwner;
constexpr int Hard = dwg::HandleCodeHardPointer;

using dwg_test::Decode;

// Turning the list into plain numbers lets one comparison check its length, order and values
// together.
std::vector<uint64_t> Values(const dwg::CDwgHandleList& list) {
    std::vector<uint64_t> values;
    for (int i = 0; i < list.GetCount(); ++i) {
        values.push_back(list.GetAt(i)->ToUInt64());
    }
    return values;
}

// The counterpart of Values for the reference codes, for tests where the kind of reference matters
// as well as its target.
std::vector<int> Codes(const dwg::CDwgHandleList& list) {
    std::vector<int> codes;
    for (int i = 0; i < list.GetCount(); ++i) {
        codes.push_back(list.GetAt(i)->GetCode());
    }
    return codes;
}

// The handles of a control record: null owner, reactors, dictionary, entries 0x30, 0x31.
void WriteControlHandles(CDwgBitWriter& w, int reactors) {
    // Handles are told apart by position alone, so the null owner has to be written too; without
    // it the next handle would be taken for the owner.
    WriteRef(w, Soft, 0);
    for (int i = 0; i < reactors; ++i) {
        WriteRef(w, Soft, static_cast<uint8_t>(0x70 + i));
    }
    WriteRef(w, HardOwner, 0x40);
    // Entries are soft owner references, unlike the dictionary before them and the extra handles
    // some controls add after them, which are hard owners.
    WriteRef(w, dwg::HandleCodeSoftOwner, 0x30);
    WriteRef(w, dwg::HandleCodeSoftOwner, 0x31);
}

// One record to decode. The shared test writes what the controls have in common, the two writers
// add what a type or version has beyond that, and check looks at the results only that type has.
struct ControlCase {
    const char* name;
    int type;
    DwgVersion version;
    // Goes both to the record's data and to its handles; the two must agree, or the reader would
    // take the dictionary or an entry for a reactor.
    int reactors;
    // Adds data fields right behind the entry count. Only the R2000 dimension style control uses
    // it, for one byte that its R13 record does not have.
    dwg_test::FieldWriter afterCount;
    // Adds handles behind the last entry: the two spaces of the block control, or ByBlock and
    // ByLayer of the linetype control.
    dwg_test::FieldWriter afterEntries;
    std::function<void(const CDwgObject&)> check;
};

const std::vector<ControlCase>& ControlCases() {
    const auto none = [](CDwgBitWriter&) {};
    // Static, because the function returns a reference that has to outlive the call.
    static const std::vector<ControlCase> cases = {
        {"BlockControlR2000", dwg::DwgTypeBlockControl, DwgVersion::R2000, 0, none,
         [](CDwgBitWriter& w) {
             WriteRef(w, HardOwner, 0x1F);
             WriteRef(w, HardOwner, 0x20);
         },
         [](const CDwgObject& o) {
             // The argument selects paper space: false gives the first extra handle, 0x1F, and
             // true the second, 0x20.
             EXPECT_EQ(o.GetSpaceBlockHandle(false).ToUInt64(), 0x1Fu);
             EXPECT_EQ(o.GetSpaceBlockHandle(true).ToUInt64(), 0x20u);
             EXPECT_EQ(o.FindChild(Handle(0x30)), nullptr) << "no entry search";
         }},
        {"LinetypeControlR14", dwg::DwgTypeLinetypeControl, DwgVersion::R14, 0, none,
         [](CDwgBitWriter& w) {
             WriteRef(w, HardOwner, 0x14);
             WriteRef(w, HardOwner, 0x15);
         },
         [](const CDwgObject& o) {
             const auto& control = dynamic_cast<const dwg::CDwgLinetypeControl&>(o);
             // ByBlock comes before ByLayer in the record.
             EXPECT_EQ(control.byBlockRef.ToUInt64(), 0x14u);
             EXPECT_EQ(control.byLayerRef.ToUInt64(), 0x15u);
             // The search covers the two extra references as well as the entries, and returns the
             // address of the member itself, not of a copy.
             EXPECT_EQ(o.FindChild(Handle(0x15)), &control.byLayerRef);
         }},
        {"DimStyleControlR2000ByteAfterCount", dwg::DwgTypeDimStyleControl, DwgVersion::R2000, 0,
         [](CDwgBitWriter& w) { w.WriteRawChar(0x5A); }, none, [](const CDwgObject&) {}},
        {"DimStyleControlR13", dwg::DwgTypeDimStyleControl, DwgVersion::R13, 0, none, none,
         [](const CDwgObject&) {}},
        {"LayerControlWithReactor", dwg::DwgTypeLayerControl, DwgVersion::R14, 1, none, none,
         [](const CDwgObject& o) { EXPECT_EQ(Values(o.reactors), std::vector<uint64_t>{0x70}); }},
        {"VpEntHdrControlR13", dwg::DwgTypeVpEntHdrControl, DwgVersion::R13, 0, none, none,
         [](const CDwgObject&) {}},
    };
    return cases;
}

class ControlDwg : public ::testing::TestWithParam<ControlCase> {};

// Builds a record for the case, decodes it into an object made from the type table, checks the
// common fields and then the case's own, and last reads the same record cut short.
TEST_P(ControlDwg, ReadsItsEntriesAndExtraHandles) {
    const ControlCase& c = GetParam();
    const auto data = dwg_test::ObjectData(
        c.type, 0x03, c.version,
        [&](CDwgBitWriter& w) {
            // Must match the two entries that WriteControlHandles writes.
            w.WriteBitLong(2);
            c.afterCount(w);
        },
        [&](CDwgBitWriter& w) {
            WriteControlHandles(w, c.reactors);
            c.afterEntries(w);
        },
        c.reactors);
    // Making the object from its type number also tests that the table maps the number to a
    // control class; the dynamic_cast to a reference below throws if it does not.
    auto object = dwg::CreateObject(*dwg::FindTypeRow(c.type));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(Decode(*object, data, c.version), 0);
    const auto& control = dynamic_cast<const dwg::CDwgControlObject&>(*object);
    EXPECT_EQ(control.ownHandle.ToUInt64(), 0x03u);
    EXPECT_EQ(control.entryCount, 2);
    EXPECT_EQ(Values(control.entries), (std::vector<uint64_t>{0x30, 0x31}));
    EXPECT_EQ(control.xdictionaryRef.ToUInt64(), 0x40u);
    // The block control is left out because its FindChild does not search the entries, which its
    // own check confirms with 0x30.
    if (c.type != dwg::DwgTypeBlockControl) {
        ASSERT_NE(control.FindChild(Handle(0x31)), nullptr);
        EXPECT_EQ(control.FindChild(Handle(0x31))->ToUInt64(), 0x31u);
        EXPECT_EQ(control.FindChild(Handle(0x32)), nullptr);
    }
    c.check(*object);
    // The last two bytes are missing, so the handles run out while they are being read. The result
    // must be -1, not success with some references left empty.
    dwg_test::ReaderOn cut(std::span<const uint8_t>(data.data(), data.size() - 2), c.version);
    cut->MarkStart();
    // Takes the type number off the front, because ReadDwg starts behind it.
    cut->ReadBitShort();
    EXPECT_EQ(dwg::CreateObject(*dwg::FindTypeRow(c.type))->ReadDwg(*cut), -1);
}

// The case name becomes part of the test name, so it has to be unique and made of characters that
// googletest allows there.
INSTANTIATE_TEST_SUITE_P(Records, ControlDwg, ::testing::ValuesIn(ControlCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Parser B (the layer control's) reads reactors; parser A passes the block over.
TEST(ControlDxf, TheCountAndTheBlocksOfEachParser) {
    const dwg_test::DxfGroups groups = {{0, "TABLE"},  {2, "LAYER"},        {5, "2"},
                                        {102, "{ACAD_REACTORS"}, {330, "7A"}, {102, "}"},
                                        {70, "3"},     {0, "LAYER"}};
    for (int type : {dwg::DwgTypeLayerControl, dwg::DwgTypeStyleControl}) {
        dwg_test::GroupStream stream(groups);
        // The control's ReadDxf starts from a group that is already current, here the 0 group of
        // TABLE.
        stream.stream.ReadGroup();
        auto control = dwg::CreateObject(*dwg::FindTypeRow(type));
        ASSERT_EQ(control->ReadDxf(stream.stream), 0);
        // Reading stops at the 0 group that opens the first table record and leaves it current for
        // whoever reads that record.
        EXPECT_EQ(stream.stream.Group().text, "LAYER");
        EXPECT_EQ(control->ownHandle.ToUInt64(), 2u);
        // The count is the number in group 70, taken as given; no records have been read at this
        // point.
        EXPECT_EQ(dynamic_cast<dwg::CDwgControlObject&>(*control).entryCount, 3);
        // The 330 stands between "{ACAD_REACTORS" and "}". The layer control keeps it as a
        // reactor; the style control skips the whole block, so there too it cannot be mistaken for
        // another reference.
        EXPECT_EQ(control->reactors.GetCount(), type == dwg::DwgTypeLayerControl ? 1 : 0);
    }
    // The groups end after the 70 with no 0 group to close the table, which is a failure and not a
    // normal end.
    dwg_test::GroupStream cut({{0, "TABLE"}, {2, "STYLE"}, {70, "1"}});
    cut.stream.ReadGroup();
    EXPECT_EQ(dwg::CDwgTextStyleControl().ReadDxf(cut.stream), -1);
}

TEST(LinetypeControl, NamesOfIndexes) {
    CDwgDatabase database;
    auto* control = static_cast<dwg::CDwgLinetypeControl*>(
        database.AddObject(std::make_unique<dwg::CDwgLinetypeControl>()));
    auto dashed = std::make_unique<dwg::CDwgLinetypeTableRecord>();
    dashed->head.name = "DASHED";
    dashed->ownHandle = Handle(0x16);
    database.AddObject(std::move(dashed));
    control->AddEntry(Handle(0x16));
    // No object in the database has this handle, so index 1 is inside the list but leads to no
    // name.
    control->AddEntry(Handle(0x99));
    // 32767 and 32766 are reserved for ByLayer and ByBlock and are not looked up. Index 0 gives
    // the record's name. The rest fall back to ByLayer: 1 has no object, 2 is past the end and -1
    // is before the start.
    const std::vector<std::pair<int, std::string>> cases = {
        {32767, "ByLayer"}, {32766, "ByBlock"}, {0, "DASHED"},
        {1, "ByLayer"},     {2, "ByLayer"},     {-1, "ByLayer"}};
    for (const auto& [index, name] : cases) {
        EXPECT_EQ(control->GetLinetypeName(index), name) << index;
    }
}

// Setting number 5 in an empty control grows the array to six places, five of them null, so code
// that walks the records must expect nulls. Refused numbers leave the size as it was. The record
// is on the stack: the control only borrows the pointer.
TEST(VpEntHdrControl, SetRecordGrowsTheArrayWithinItsLimit) {
    dwg::CDwgVpEntHdrControl control;
    dwg_test::FakeObject record(dwg::DwgTypeVpEntHdr, 0x50);
    EXPECT_TRUE(control.SetRecord(5, &record));
    ASSERT_EQ(control.GetRecords().size(), 6u);
    EXPECT_EQ(std::count(control.GetRecords().begin(), control.GetRecords().end(), nullptr), 5);
    EXPECT_FALSE(control.SetRecord(-1, &record));
    EXPECT_FALSE(control.SetRecord(32768, &record)) << "a number from a file cannot grow it";
    EXPECT_EQ(control.GetRecords().size(), 6u);
    // 32767 is the highest number accepted, one below the refused 32768.
    EXPECT_TRUE(control.SetRecord(32767, &record));
}

// Lets a test choose the record flags that LinkRecords asks for through the virtual call.
class FlaggedRecord : public dwg_test::FakeObject {
public:
    FlaggedRecord(uint64_t handle, int flags) : FakeObject(dwg::DwgTypeVpEntHdr, handle),
                                                m_flags(flags) {}
    int GetRecordFlags() const override { return m_flags; }

private:
    int m_flags;
};

// Each record is linked to the next one whose flag is 1. From number 1 the search passes number 2
// (flag 0) and the empty place 3 and reaches number 4, handle 0x53. Number 2 is left out as a
// target but still gets a link of its own.
TEST(VpEntHdrControl, LinkRecordsLeavesOutThoseWithoutTheOneFlag) {
    dwg::CDwgVpEntHdrControl control;
    FlaggedRecord first(0x51, 1);
    FlaggedRecord second(0x52, 0);
    FlaggedRecord third(0x53, 1);
    control.SetRecord(1, &first);
    control.SetRecord(2, &second);
    control.SetRecord(4, &third);
    control.LinkRecords();
    EXPECT_EQ(first.nextEntityRef.ToUInt64(), 0x53u);
    EXPECT_EQ(second.nextEntityRef.ToUInt64(), 0x53u);
    // The last record has nothing after it, so its link is null, with no handle bytes, yet it
    // still carries the hard pointer code.
    EXPECT_EQ(third.nextEntityRef.GetByteCount(), 0);
    EXPECT_EQ(first.nextEntityRef.GetCode(), Hard);
    EXPECT_EQ(third.nextEntityRef.GetCode(), Hard);
}

// The handles of a block record, up to its list.
void WriteBlockHandles(CDwgBitWriter& w, const std::vector<std::pair<int, uint8_t>>& list) {
    // Three fixed references stand before the list: the block control, 0x01, and two null ones.
    // The nulls must be written to hold their places, or 0x60 would be read as one of them.
    WriteRef(w, Soft, 0x01);
    WriteRef(w, HardOwner, 0);
    WriteRef(w, Hard, 0);
    for (const auto& [code, handle] : list) {
        WriteRef(w, code, handle);
    }
}

void WriteBlockFields(CDwgBitWriter& w, int isXref) {
    w.WriteText("BLOCK1");
    // This bit comes back as the value 64 in flags, not as 1.
    w.WriteBit(1);
    w.WriteBitShort(0);
    w.WriteBit(0);
    w.WriteBit(0);
    // The bit behind hasAttributes, directly before the external reference bit.
    w.WriteBit(1);
    w.WriteBit(static_cast<int16_t>(isXref));
    w.WriteBit(0);
    // R2000 has one more bit here, read back as loaded. In an R14 record it would shift the base
    // point and everything after it by one bit.
    if (w.GetVersion() == DwgVersion::R2000) {
        w.WriteBit(1);
    }
    w.WriteBitDouble(1.0);
    w.WriteBitDouble(2.0);
    w.WriteBitDouble(0.0);
    w.WriteText(isXref != 0 ? "c:\\x.dwg" : "");
}

// The record stores no length for its handle list; the reader derives it from isXref, two for an
// external reference and four for an ordinary block. A wrong choice would either leave handles
// unread or take the 0x77 written after the list as part of it.
TEST(BlockHeaderDwg, AnExternalReferenceListsTwoHandlesAnOrdinaryBlockFour) {
    for (int isXref : {1, 0}) {
        const std::vector<std::pair<int, uint8_t>> list =
            isXref != 0 ? std::vector<std::pair<int, uint8_t>>{{HardOwner, 0x60}, {HardOwner, 0x61}}
                        : std::vector<std::pair<int, uint8_t>>{
                              {HardOwner, 0x60}, {Soft, 0x62}, {Soft, 0x63}, {HardOwner, 0x61}};
        const auto data = dwg_test::ObjectData(
            dwg::DwgTypeBlockHeader, 0x2A, DwgVersion::R14,
            [&](CDwgBitWriter& w) { WriteBlockFields(w, isXref); },
            [&](CDwgBitWriter& w) {
                WriteBlockHandles(w, list);
                WriteRef(w, Soft, 0x77); // beyond the record's list: never read
            });
        dwg::CDwgBlockHeader record;
        ASSERT_EQ(Decode(record, data, DwgVersion::R14), 0);
        EXPECT_EQ(record.name, "BLOCK1");
        EXPECT_EQ(record.flags, 64);
        EXPECT_EQ(record.hasAttributes, 1);
        EXPECT_EQ(record.isXref, isXref);
        EXPECT_EQ(record.baseY, 2.0);
        EXPECT_EQ(record.handles.GetCount(), isXref != 0 ? 2 : 4);
        EXPECT_EQ(record.blockControlRef.ToUInt64(), 1u);
        // R14 records have no insert counts, so the bytes stay empty, without even a closing zero.
        EXPECT_TRUE(record.insertCountBytes.empty());
    }
}

struct InsertCountCase {
    const char* name;
    // The bytes as they stand in the record, including the zero that ends them.
    std::vector<uint8_t> counts;
    // Kept apart from the sum of the counts, so that a case can promise more inserts than it
    // supplies.
    int insertHandles; // written after the list
    int result;
    int insertCount;
};

class BlockHeaderInserts : public ::testing::TestWithParam<InsertCountCase> {};

TEST_P(BlockHeaderInserts, TheCountBytesSayHowManyInsertsFollow) {
    const InsertCountCase& c = GetParam();
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeBlockHeader, 0x2A, DwgVersion::R2000,
        [&](CDwgBitWriter& w) {
            WriteBlockFields(w, 0);
            for (uint8_t count : c.counts) {
                w.WriteRawChar(count);
            }
            // The description, the preview size and the preview bytes follow the count bytes
            // directly, so they read correctly only if the reader stops right after the zero.
            w.WriteText("described");
            w.WriteBitLong(3);
            w.WriteBytes(std::vector<uint8_t>{1, 2, 3});
        },
        [&](CDwgBitWriter& w) {
            WriteBlockHandles(w, {{HardOwner, 0x60}, {Soft, 0x62}, {Soft, 0x63}, {HardOwner, 0x61}});
            for (int i = 0; i < c.insertHandles; ++i) {
                WriteRef(w, Soft, static_cast<uint8_t>(0x90 + i));
            }
            // The layout handle follows the last insert, which makes it a test of the number read:
            // with one insert too few, layoutRef would be one of the 0x90 handles instead of 0x33.
            WriteRef(w, Hard, 0x33);
        });
    dwg::CDwgBlockHeader record;
    EXPECT_EQ(Decode(record, data, DwgVersion::R2000), c.result);
    // The bytes and the count are checked for the failing case too, because they are read from the
    // data before the handles run out. The fields inside the condition are promised only on
    // success.
    EXPECT_EQ(record.insertCountBytes, c.counts);
    EXPECT_EQ(record.insertCount, c.insertCount);
    if (c.result == 0) {
        EXPECT_EQ(record.insertHandles.GetCount(), c.insertCount);
        EXPECT_EQ(record.layoutRef.ToUInt64(), 0x33u);
        EXPECT_EQ(record.description, "described");
        EXPECT_EQ(record.previewBytes, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(record.loaded, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, BlockHeaderInserts,
    ::testing::Values(InsertCountCase{"ThreeOnes", {1, 1, 1, 0}, 3, 0, 3},
                      InsertCountCase{"None", {0}, 0, 0, 0},
                      InsertCountCase{"NegativeSumReadsNone", {0xFF, 0}, 0, 0, 0},
                      InsertCountCase{"MoreThanTheRecordHolds", {0x7F, 0x7F, 0}, 2, -1, 254}),
    [](const auto& info) { return std::string(info.param.name); });

// Pairs the name as written in the file with the normalised name expected in the record.
struct BlockNameCase {
    const char* text;
    const char* name;
    // Where the record goes in the block control: 'M' model space, 'P' paper space, 'E' the
    // entries.
    char place;
};

class BlockHeaderDxf : public ::testing::TestWithParam<BlockNameCase> {};

TEST_P(BlockHeaderDxf, NormalisesTheNameAndJoinsTheBlockControl) {
    const BlockNameCase& c = GetParam();
    CDwgDatabase database;
    // The control has to be in the database before the record is read, because the record looks it
    // up there at the end of ReadDxf and joins it.
    auto* control = static_cast<dwg::CDwgBlockControl*>(
        database.AddObject(std::make_unique<dwg::CDwgBlockControl>()));
    control->ownHandle = Handle(1);
    auto* record = static_cast<dwg::CDwgBlockHeader*>(
        database.AddObject(std::make_unique<dwg::CDwgBlockHeader>()));
    dwg_test::GroupStream stream({{0, "BLOCK_RECORD"},
                                  {5, "1F"},
                                  {330, "99"},
                                  {2, c.text},
                                  {310, "0102"},
                                  {331, "A1"},
                                  {331, "A2"},
                                  {340, "22"},
                                  {0, "ENDTAB"}});
    // No group is read beforehand, unlike for the controls: the record takes its own 0 group from
    // the stream.
    ASSERT_EQ(record->ReadDxf(stream.stream), 0);
    EXPECT_EQ(record->name, c.name);
    // The name as written is kept beside the normalised one, so "*U12" is not lost when name
    // becomes "*U".
    EXPECT_EQ(record->dxfName, c.text);
    EXPECT_EQ(record->ownHandle.ToUInt64(), 0x1Fu);
    EXPECT_EQ(record->blockControlRef.ToUInt64(), 1u) << "the control replaces group 330";
    EXPECT_EQ(record->blockControlRef.GetCode(), Soft);
    EXPECT_EQ(record->insertCount, 2);
    // The two 331 groups are turned into the form a DWG record uses: a 1 for each insert and a
    // closing zero.
    EXPECT_EQ(record->insertCountBytes, (std::vector<uint8_t>{1, 1, 0}));
    // Group 310 is hexadecimal text, two digits to a byte, so "0102" makes two bytes.
    EXPECT_EQ(record->previewSize, 2);
    EXPECT_EQ(record->layoutRef.GetCode(), Hard);
    // Model space and paper space go into references of their own and do not count as entries; any
    // other block is appended to the entries.
    EXPECT_EQ(control->modelSpaceRef.ToUInt64(), c.place == 'M' ? 0x1Fu : 0u);
    EXPECT_EQ(control->paperSpaceRef.ToUInt64(), c.place == 'P' ? 0x1Fu : 0u);
    EXPECT_EQ(control->entryCount, c.place == 'E' ? 1 : 0);
    if (c.place == 'E') {
        EXPECT_EQ(Codes(control->entries), std::vector<int>{dwg::HandleCodeSoftOwner});
    }
    EXPECT_EQ(record->FindOwner(), control);
}

INSTANTIATE_TEST_SUITE_P(Names, BlockHeaderDxf,
                         ::testing::Values(BlockNameCase{"*MODEL_SPACE", "*Model_Space", 'M'},
                                           BlockNameCase{"*Model_Space", "*Model_Space", 'M'},
                                           BlockNameCase{"*Paper_Space", "*Paper_Space", 'P'},
                                           BlockNameCase{"*Paper_Space0", "*Paper_Space", 'E'},
                                           BlockNameCase{"*U12", "*U", 'E'},
                                           BlockNameCase{"Door", "Door", 'E'}),
                         [](const auto& info) {
                             std::string name = info.param.text;
                             for (char& ch : name) {
                                 // googletest allows only letters, digits and underscores here, so
                                 // the asterisk is replaced. The names stay distinct:
                                 // "*MODEL_SPACE" and "*Model_Space" still differ in case. The
                                 // cast is needed because isalnum is undefined for negative char
                                 // values.
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

TEST(BlockHeaderDxf, TheEndOfTheFileFailsWithoutJoiningTheControl) {
    CDwgDatabase database;
    auto* control = static_cast<dwg::CDwgBlockControl*>(
        database.AddObject(std::make_unique<dwg::CDwgBlockControl>()));
    auto* record = database.AddObject(std::make_unique<dwg::CDwgBlockHeader>());
    dwg_test::GroupStream stream({{0, "BLOCK_RECORD"}, {2, "Door"}});
    // Only a following 0 group completes a record. The groups end after the name, so reading
    // fails, and since joining comes last, no half-read block gets into the control.
    EXPECT_EQ(record->ReadDxf(stream.stream), -1);
    EXPECT_EQ(control->entryCount, 0);
}

TEST(BlockHeader, FindChildAndTheBlockEntity) {
    CDwgDatabase database;
    auto* record = static_cast<dwg::CDwgBlockHeader*>(
        database.AddObject(std::make_unique<dwg::CDwgBlockHeader>()));
    auto block = std::make_unique<dwg_test::FakeObject>(dwg::DwgTypeBlock, 0x60, "BLOCK1");
    CDwgObject* blockEntity = database.AddObject(std::move(block));
    record->handles.AppendCopy(Handle(0x60, HardOwner));
    // With two entries the second is already the last one, the ENDBLK.
    record->handles.AppendCopy(Handle(0x61, HardOwner));
    EXPECT_NE(record->FindChild(Handle(0x60)), nullptr);
    EXPECT_NE(record->FindChild(Handle(0x61)), nullptr)
        << "the ENDBLK of a two-entry list, an external reference's";
    EXPECT_EQ(record->GetBlockEntity(), blockEntity);
    // The record's own name was never set, so this text comes from the block entity that the first
    // handle leads to.
    EXPECT_EQ(record->GetBlockName(), "BLOCK1");

    dwg::CDwgBlockHeader four;
    four.handles.AppendCopy(Handle(0x60, HardOwner));
    four.handles.AppendCopy(Handle(0x62, Soft));
    four.handles.AppendCopy(Handle(0x63, Soft));
    four.handles.AppendCopy(Handle(0x61, HardOwner));
    EXPECT_NE(four.FindChild(Handle(0x61)), nullptr);
    // Only the first and last entries of a four-entry list are children; the two soft pointers
    // between them are not found.
    EXPECT_EQ(four.FindChild(Handle(0x62)), nullptr);
    EXPECT_EQ(four.GetBlockEntity(), nullptr) << "outside a database";

    dwg::CDwgBlockHeader soft;
    soft.handles.AppendCopy(Handle(0x60, Soft));
    // The handle matches, but a soft pointer does not own its target, so it is no child. With no
    // block entity to ask, the name below is empty.
    EXPECT_EQ(soft.FindChild(Handle(0x60)), nullptr);
    EXPECT_EQ(soft.GetBlockName(), "");
}

} // namespace
