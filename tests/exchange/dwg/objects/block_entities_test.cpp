// BLOCK, ENDBLK, SEQEND, INSERT and MINSERT decode their DWG records and parse their DXF groups;
// the references read the attributes that follow them and R13/R14 files count them in the
// block record.

#include "exchange/dwg/objects/block_entities.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgHandleList;
using dwg::DwgVersion;
using dwg_test::WriteBd3;

namespace {

// The fields of an INSERT record: the point, the scale as the case writes it, rotation,
// extrusion and the attribute bit.
std::unique_ptr<dwg::CDwgInsert>
DecodeInsert(DwgVersion version, const dwg_test::FieldWriter& scale, bool attributes = false) {
    // The first callback writes the data fields and the second the handle references, in the order
    // the decoder reads them. The caller supplies the scale because its layout depends on the
    // version and the scale flags.
    auto object = dwg_test::DecodeEntity(
        dwg::DwgTypeInsert, version,
        [&](CDwgBitWriter& w) {
            WriteBd3(w, 1, 2, 3);
            scale(w);
            // The rotation directly follows the scale. A decoder that reads one scale value too
            // many or too few gets a different number here.
            w.WriteBitDouble(0.5);
            WriteBd3(w, 0, 0, 1);
            w.WriteBit(attributes ? 1 : 0);
        },
        [&](CDwgBitWriter& w) {
            // The block reference comes before the attribute handles, and those are written only
            // if the attribute bit was set.
            dwg_test::WriteRef(w, dwg::HandleCodeHardPointer, 0x30);
            if (attributes) {
                dwg_test::WriteRef(w, dwg::HandleCodeSoftPointer, 0x41);
                dwg_test::WriteRef(w, dwg::HandleCodeSoftPointer, 0x42);
                dwg_test::WriteRef(w, dwg::HandleCodeHardOwner, 0x43);
            }
        });
    EXPECT_NE(object, nullptr);
    // Moves ownership from the base pointer to the derived one. A failed decode comes through as
    // null, so callers assert on the result before using it.
    return std::unique_ptr<dwg::CDwgInsert>(dynamic_cast<dwg::CDwgInsert*>(object.release()));
}

// Compares exactly. The scales used here are exact in binary and are stored without arithmetic.
void ExpectScale(const dwg::CDwgInsert& insert, double x, double y, double z) {
    EXPECT_EQ(insert.scale.x, x);
    EXPECT_EQ(insert.scale.y, y);
    EXPECT_EQ(insert.scale.z, z);
}

TEST(InsertDwg, R2000ScaleFlagsSayWhichScaleValuesTheRecordHolds) {
    // Flag 0 stores x in full, then y and z each against x as the default. The equal y and the
    // different z cover both forms.
    auto all = DecodeInsert(DwgVersion::R2000, [](CDwgBitWriter& w) {
        w.WriteBitPair(0);
        w.WriteRawDouble(2.0);
        w.WriteBitDoubleDefault(2.0, 2.0);
        w.WriteBitDoubleDefault(-3.0, 2.0);
    });
    ASSERT_NE(all, nullptr);
    ExpectScale(*all, 2, 2, -3);
    // Flag 1 says that x is 1 and not stored. The defaults for y and z are then 1, not a value
    // read before.
    auto unitX = DecodeInsert(DwgVersion::R2000, [](CDwgBitWriter& w) {
        w.WriteBitPair(1);
        w.WriteBitDoubleDefault(4.0, 1.0);
        w.WriteBitDoubleDefault(1.0, 1.0);
    });
    ASSERT_NE(unitX, nullptr);
    ExpectScale(*unitX, 1, 4, 1);
    // Flag 2 stores one value that serves all three axes.
    auto uniform = DecodeInsert(DwgVersion::R2000, [](CDwgBitWriter& w) {
        w.WriteBitPair(2);
        w.WriteRawDouble(2.5);
    });
    ASSERT_NE(uniform, nullptr);
    ExpectScale(*uniform, 2.5, 2.5, 2.5);
    // Flag 3 stores nothing and all scales are 1, so the rotation follows the flags directly.
    auto unit = DecodeInsert(DwgVersion::R2000, [](CDwgBitWriter& w) { w.WriteBitPair(3); });
    ASSERT_NE(unit, nullptr);
    ExpectScale(*unit, 1, 1, 1);
    EXPECT_EQ(unit->scaleFlags, 3);
    EXPECT_EQ(unit->rotation, 0.5) << "no scale value was read";
    // The handles are read after the data, so the right block handle shows that the decoder also
    // finds the start of the references.
    EXPECT_EQ(unit->blockHeaderHandle.ToUInt64(), 0x30u);
}

TEST(InsertDwg, R14ReadsThreeScalesAndTheAttributeHandlesUpToTheSeqEnd) {
    // R14 has no scale flags: three values are always in the record.
    auto insert = DecodeInsert(
        DwgVersion::R14, [](CDwgBitWriter& w) { WriteBd3(w, 2, 3, 4); }, true);
    ASSERT_NE(insert, nullptr);
    ExpectScale(*insert, 2, 3, 4);
    EXPECT_EQ(insert->hasAttributes, 1);
    const CDwgHandleList& handles = insert->attributeHandles;
    // The block handle is not part of this list. The SEQEND is its last entry and keeps the hard
    // owner code, which tells it apart from the attributes.
    ASSERT_EQ(handles.GetCount(), 3);
    EXPECT_EQ(handles.GetAt(0)->ToUInt64(), 0x41u);
    EXPECT_EQ(handles.GetAt(1)->ToUInt64(), 0x42u);
    EXPECT_EQ(handles.GetAt(2)->ToUInt64(), 0x43u);
    EXPECT_EQ(handles.GetAt(2)->GetCode(), dwg::HandleCodeHardOwner);
}

TEST(InsertDwg, MInsertReadsItsGridAfterTheAttributeBit) {
    auto object = dwg_test::DecodeEntity(
        dwg::DwgTypeMInsert, DwgVersion::R13,
        [](CDwgBitWriter& w) {
            WriteBd3(w, 1, 2, 3);
            WriteBd3(w, 1, 1, 1);
            w.WriteBitDouble(0.0);
            WriteBd3(w, 0, 0, 1);
            // With the attribute bit at 0 no attribute handles follow, and the grid comes next:
            // column count, row count, column spacing, row spacing. Four different values would
            // reveal a swap.
            w.WriteBit(0);
            w.WriteBitShort(3);
            w.WriteBitShort(2);
            w.WriteBitDouble(10.0);
            w.WriteBitDouble(5.0);
        },
        [](CDwgBitWriter& w) { dwg_test::WriteRef(w, dwg::HandleCodeHardPointer, 0x30); });
    const auto* minsert = dynamic_cast<const dwg::CDwgMInsert*>(object.get());
    ASSERT_NE(minsert, nullptr);
    EXPECT_EQ(minsert->columnCount, 3);
    EXPECT_EQ(minsert->rowCount, 2);
    EXPECT_EQ(minsert->columnSpacing, 10.0);
    EXPECT_EQ(minsert->rowSpacing, 5.0);
    EXPECT_EQ(minsert->blockHeaderHandle.ToUInt64(), 0x30u);
}

TEST(BlockDwg, BlockReadsItsNameAndTheEndsReadNothingOfTheirOwn) {
    auto block = dwg_test::DecodeEntity(dwg::DwgTypeBlock, DwgVersion::R2000,
                                        [](CDwgBitWriter& w) { w.WriteText("DOOR"); });
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(dynamic_cast<const dwg::CDwgBlock&>(*block).name, "DOOR");
    EXPECT_EQ(block->classObjectFlag, 0);
    // Both types are decoded from a record with no fields of their own. The layer 0x10 comes from
    // the common entity part that the test support writes, so it shows that the references are
    // still read correctly.
    for (int type : {dwg::DwgTypeEndBlk, dwg::DwgTypeSeqEnd}) {
        auto end = dwg_test::DecodeEntity(type, DwgVersion::R14, [](CDwgBitWriter&) {});
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->layerRef.ToUInt64(), 0x10u);
    }
}

// A database with a block record "B1" (0x30) whose handle list starts with its BLOCK (0x31).
struct BlockDatabase {
    // Sets both `name` and `dxfName`, since tests change one of them to see which is used. The
    // handle 0x31 is listed without an object behind it; tests that need the BLOCK parse one with
    // that handle.
    BlockDatabase() {
        auto record = std::make_unique<dwg::CDwgBlockHeader>();
        record->name = "B1";
        record->dxfName = "B1";
        record->ownHandle = CDwgDatabase::MakeHandle(0x30);
        record->handles.AppendCopy(CDwgDatabase::MakeHandle(0x31));
        // The database takes over the record, and the raw pointer kept here is valid as long as
        // the database lives. `this->` is needed because the local variable has the same name.
        this->record = static_cast<dwg::CDwgBlockHeader*>(database.AddObject(std::move(record)));
    }

    // Parses one entity into the shared database. Without `result` the parse has to succeed; with
    // it the caller checks the return value. `lastGroup` keeps the group value at which the parser
    // stopped. Version 2 is used for R2000 and 1 for R14.
    template <typename T>
    T* Parse(const char* name, const dwg_test::DxfGroups& groups, int version = 2,
             int* result = nullptr) {
        dwg_test::DxfParseEnd end;
        T* object = dwg_test::ParseEntity<T>(database, name, groups, version, &end);
        if (result != nullptr) {
            *result = end.result;
        } else {
            EXPECT_EQ(end.result, 0);
        }
        lastGroup = end.current;
        return object;
    }

    CDwgDatabase database;
    dwg::CDwgBlockHeader* record = nullptr;
    std::string lastGroup;
};

TEST(InsertDxf, ScaleFlagsAreComputedAfterTheGroups) {
    struct Case {
        dwg_test::DxfGroups groups;
        int16_t flags;
    };
    // Scales without a group count as 1, so a lone point gives 3. Equal scales give 2. An x of 1
    // is not enough for flag 1: 1, 3, 2 gives 1, but 1, 1, 2 gives 0.
    const std::vector<Case> cases = {
        {{{41, "2"}, {42, "2"}, {43, "2"}}, 2},
        {{{41, "1"}, {42, "1"}, {43, "2"}}, 0},
        {{{42, "3"}, {43, "2"}}, 1},
        {{{10, "5"}}, 3},
    };
    for (const Case& c : cases) {
        // A new database for each case keeps the parsed entities apart.
        BlockDatabase fixture;
        const auto* insert = fixture.Parse<dwg::CDwgInsert>("INSERT", c.groups);
        EXPECT_EQ(insert->scaleFlags, c.flags);
    }
}

TEST(InsertDxf, ReadsItsFieldsAndFindsItsBlockByName) {
    BlockDatabase fixture;
    const auto* insert = fixture.Parse<dwg::CDwgInsert>(
        "INSERT", {{5, "50"}, {2, "b1"}, {10, "1"}, {20, "2"}, {30, "3"}, {50, "90"}, {230, "-1"}});
    // "b1" finds the record "B1", so the name is compared without regard to case.
    EXPECT_EQ(insert->blockHeaderHandle.ToUInt64(), 0x30u);
    EXPECT_EQ(insert->blockHeaderHandle.GetCode(), dwg::HandleCodeHardPointer);
    EXPECT_EQ(insert->insertionPoint.z, 3.0);
    // Degrees in the file become radians, and the conversion can round, so this check allows a
    // small difference.
    EXPECT_DOUBLE_EQ(insert->rotation, std::numbers::pi / 2);
    EXPECT_EQ(insert->extrusion.z, -1.0);
    EXPECT_TRUE(fixture.record->insertCountBytes.empty()) << "R2000 files count nothing";

    // An unknown block name is not an error: the parse still returns 0 and the reference keeps an
    // empty handle.
    const auto* missing = fixture.Parse<dwg::CDwgInsert>("INSERT", {{2, "NONE"}});
    EXPECT_EQ(missing->blockHeaderHandle.GetByteCount(), 0);

    const auto* minsert = fixture.Parse<dwg::CDwgMInsert>(
        "MINSERT", {{2, "B1"}, {70, "4"}, {71, "3"}, {44, "2.5"}, {45, "1.5"}});
    EXPECT_EQ(minsert->columnCount, 4);
    EXPECT_EQ(minsert->rowCount, 3);
    EXPECT_EQ(minsert->columnSpacing, 2.5);
    EXPECT_EQ(minsert->rowSpacing, 1.5);
}

TEST(InsertDxf, R14ReferencesAreCountedInTheBlockRecord) {
    BlockDatabase fixture;
    // The two references differ in the order of groups 5 and 2. The record is updated when group 2
    // is read, with the handle the INSERT has at that moment.
    fixture.Parse<dwg::CDwgInsert>("INSERT", {{5, "50"}, {2, "B1"}}, 1);
    fixture.Parse<dwg::CDwgInsert>("INSERT", {{2, "B1"}, {5, "51"}}, 1);
    // Each reference adds a byte 1 in front of a closing 0, so two references give 1, 1, 0.
    EXPECT_EQ(fixture.record->insertCountBytes, (std::vector<uint8_t>{1, 1, 0}));
    ASSERT_EQ(fixture.record->insertHandles.GetCount(), 2);
    EXPECT_EQ(fixture.record->insertCount, 2);
    EXPECT_EQ(fixture.record->insertHandles.GetAt(0)->ToUInt64(), 0x50u);
    EXPECT_EQ(fixture.record->insertHandles.GetAt(0)->GetCode(), dwg::HandleCodeSoftPointer);
    EXPECT_EQ(fixture.record->insertHandles.GetAt(1)->GetByteCount(), 0)
        << "group 5 after group 2: the handle was still empty";
}

TEST(InsertDxf, AttributesAndTheSeqEndAreReadAndRecorded) {
    BlockDatabase fixture;
    // Group 66 makes the INSERT go on reading the records after it, up to and including the
    // SEQEND.
    auto* insert = fixture.Parse<dwg::CDwgInsert>("INSERT", {{5, "50"},
                                                             {2, "B1"},
                                                             {66, "1"},
                                                             {0, "ATTRIB"},
                                                             {5, "51"},
                                                             {2, "TAG1"},
                                                             {1, "one"},
                                                             {0, "ATTRIB"},
                                                             {5, "52"},
                                                             {2, "TAG2"},
                                                             {1, "two"},
                                                             {0, "SEQEND"},
                                                             {5, "53"}});
    // The list of groups has no ENDSEC, so it comes from the test support. Reaching it shows that
    // the SEQEND was read completely.
    EXPECT_EQ(fixture.lastGroup, "ENDSEC");
    const CDwgHandleList& handles = insert->attributeHandles;
    // Attributes are entered as soft pointers and the SEQEND as hard owner, the same form a
    // decoded DWG record gives.
    ASSERT_EQ(handles.GetCount(), 3);
    EXPECT_EQ(handles.GetAt(0)->ToUInt64(), 0x51u);
    EXPECT_EQ(handles.GetAt(0)->GetCode(), dwg::HandleCodeSoftPointer);
    EXPECT_EQ(handles.GetAt(1)->ToUInt64(), 0x52u);
    EXPECT_EQ(handles.GetAt(2)->ToUInt64(), 0x53u);
    EXPECT_EQ(handles.GetAt(2)->GetCode(), dwg::HandleCodeHardOwner);
    // The SEQEND is in the handle list but does not count as a child.
    ASSERT_EQ(insert->GetChildren().size(), 2u);
    const auto* second = dynamic_cast<const dwg::CDwgAttrib*>(insert->GetChildren().back());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->tag, "TAG2");
    // The ATTRIB has no group 330. Its owner is set from the INSERT that reads it.
    EXPECT_EQ(second->ownerRef.ToUInt64(), 0x50u);
    EXPECT_EQ(second->entityMode, 0);
    auto* seqEnd = fixture.database.FindByHandle(CDwgDatabase::MakeHandle(0x53));
    ASSERT_NE(seqEnd, nullptr);
    EXPECT_EQ(seqEnd->noLinks, 0);
    // Although it is no child, the SEQEND finds the INSERT as its owner.
    EXPECT_EQ(seqEnd->FindOwner(), insert);
}

TEST(InsertDxf, ASeqEndAloneGivesEmptyAttributeHandles) {
    BlockDatabase fixture;
    const auto* insert =
        fixture.Parse<dwg::CDwgInsert>("INSERT", {{5, "50"}, {66, "1"}, {0, "SEQEND"}, {5, "53"}});
    const CDwgHandleList& handles = insert->attributeHandles;
    ASSERT_EQ(handles.GetCount(), 3);
    // The places for the first and last attribute are kept as empty handles, so that the SEQEND
    // still stands at index 2.
    EXPECT_EQ(handles.GetAt(0)->GetByteCount(), 0);
    EXPECT_EQ(handles.GetAt(1)->GetByteCount(), 0);
    EXPECT_EQ(handles.GetAt(2)->ToUInt64(), 0x53u);
}

TEST(InsertDxf, AnotherEntityEndsTheAttributesAndStaysCurrent) {
    BlockDatabase fixture;
    const auto* insert =
        fixture.Parse<dwg::CDwgInsert>("INSERT", {{66, "1"}, {0, "LINE"}, {10, "1"}});
    // The LINE's group 0 has been read but not used up, so whoever reads the next entity can start
    // from it. Nothing is entered in the list, not even empty handles.
    EXPECT_EQ(fixture.lastGroup, "LINE");
    EXPECT_EQ(insert->attributeHandles.GetCount(), 0);
}

TEST(InsertDxf, AnAttributeCutByTheEndOfTheFileFailsTheReference) {
    BlockDatabase fixture;
    // `Parse` cannot be used here because its support code ends the groups with ENDSEC. This
    // stream stops inside the ATTRIB.
    dwg_test::GroupStream stream({{0, "INSERT"}, {66, "1"}, {0, "ATTRIB"}, {1, "x"}});
    auto* insert = fixture.database.AddObject(std::make_unique<dwg::CDwgInsert>());
    // The failure of the inner ATTRIB is passed on as the result of the INSERT.
    EXPECT_EQ(insert->ReadDxf(stream.stream), -1);
}

TEST(BlockDxf, BlockFillsItsRecordAndTakesItsModeFromTheName) {
    BlockDatabase fixture;
    // `name` stays "B1", so the match has to come through `dxfName`, again without regard to case.
    fixture.record->dxfName = "*Model_Space";
    const auto* block = fixture.Parse<dwg::CDwgBlock>(
        "BLOCK", {{2, "*MODEL_space"}, {70, "66"}, {10, "1"}, {20, "2"}, {1, "x.dwg"}, {4, "d"}});
    EXPECT_EQ(block->entityMode, dwg::EntityModeModelSpace);
    EXPECT_EQ(fixture.record->anonymous, 0);
    // Group 70 is taken apart: 66 is 64 + 2, so the attribute bit is set, bit 1 for anonymous is
    // not, and 64 remains in `flags`.
    EXPECT_EQ(fixture.record->hasAttributes, 1);
    EXPECT_EQ(fixture.record->flags, 64);
    EXPECT_EQ(fixture.record->baseY, 2.0);
    EXPECT_EQ(fixture.record->xrefPath, "x.dwg");
    EXPECT_EQ(fixture.record->description, "d");
}

TEST(BlockDxf, BlockFindsItsRecordByOwnerOrFails) {
    BlockDatabase fixture;
    // The name "X" matches no record, so the owner in group 330 decides. It is read as
    // hexadecimal: "30" is 0x30.
    const auto* byOwner =
        fixture.Parse<dwg::CDwgBlock>("BLOCK", {{330, "30"}, {2, "X"}, {70, "1"}});
    EXPECT_EQ(byOwner->entityMode, 0);
    EXPECT_EQ(fixture.record->anonymous, 1);
    int result = 0;
    // With neither an owner nor a known name there is no record to fill, and a BLOCK fails in that
    // case.
    fixture.Parse<dwg::CDwgBlock>("BLOCK", {{2, "UNKNOWN"}}, 2, &result);
    EXPECT_EQ(result, -1);
}

TEST(BlockDxf, EndBlkTakesItsModeFromItsRecordAndNeverFailsWithoutOne) {
    BlockDatabase fixture;
    // An ENDBLK has no name group, so the mode has to come from the name of the record that its
    // 330 points to.
    fixture.record->name = "*Paper_Space";
    const auto* end = fixture.Parse<dwg::CDwgEndBlk>("ENDBLK", {{330, "30"}, {8, "0"}});
    EXPECT_EQ(end->entityMode, dwg::EntityModePaperSpace);
    // Starts at a value the parser is not expected to return, so that the 0 below must have been
    // set by the parse.
    int result = -5;
    fixture.Parse<dwg::CDwgEndBlk>("ENDBLK", {{330, "99"}}, 2, &result);
    EXPECT_EQ(result, 0);
}

TEST(BlockOwners, BlockFindsTheRecordThatListsItFirst) {
    BlockDatabase fixture;
    // The handle 0x31 is the first entry in the record's list, and that makes the record its
    // owner.
    auto* block = fixture.Parse<dwg::CDwgBlock>("BLOCK", {{5, "31"}, {2, "B1"}});
    EXPECT_EQ(block->FindOwner(), fixture.record);
    // This BLOCK has the same name and is parsed without error, but 0x32 is not in the record's
    // list. The name alone does not make an owner.
    auto* other = fixture.Parse<dwg::CDwgBlock>("BLOCK", {{5, "32"}, {2, "B1"}});
    EXPECT_EQ(other->FindOwner(), nullptr);
}

} // namespace
