// The DXF writers of BLOCK, ENDBLK, INSERT, SEQEND, ATTRIB and ATTDEF: the records they write for
// other objects, in which order, and what they leave out.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"

#include <gtest/gtest.h>

namespace {

using dwg::CDwgDatabase;
using namespace dwg_test;

// A block "part" with its record, one entity of its own, one model-space entity in its child
// list and its ENDBLK.
struct BlockFixture {
    CDwgDatabase database;
    dwg::CDwgBlock* block = nullptr;
    dwg::CDwgBlockHeader* record = nullptr;

    // Builds the block so that each writer rule has something to act on. `CreateDefaultObjects`
    // runs first because layer "0" has to exist before its handle is taken for the BLOCK.
    explicit BlockFixture(const std::string& name = "part") {
        database.CreateDefaultObjects();
        block = AddWithHandle<dwg::CDwgBlock>(database, 0x100);
        block->name = name;
        block->layerRef = database.GetLayerZeroHandle();
        record = AddWithHandle<dwg::CDwgBlockHeader>(database, 0x101);
        record->name = name;
        // Ties the BLOCK to its record through a soft pointer. The writer tests read this link
        // back as group 330 with the value 101.
        block->ownerRef = WithCode(record->ownHandle, dwg::HandleCodeSoftPointer);
        auto* own = AddWithHandle<dwg::CDwgSeqEnd>(database, 0x102);
        auto* modelEntity = AddWithHandle<dwg::CDwgSeqEnd>(database, 0x103);
        // The two SEQENDs differ in this mode. The entity marked as model space has to be missing
        // from the written block, although the record lists it as a child.
        modelEntity->entityMode = dwg::EntityModeModelSpace;
        auto* end = AddWithHandle<dwg::CDwgEndBlk>(database, 0x104);
        // The child order is the order expected in the output: the BLOCK, then its entities, then
        // the ENDBLK.
        record->AddChildEntity(block);
        record->AddChildEntity(own);
        record->AddChildEntity(modelEntity);
        record->AddChildEntity(end);
        // The record's handle list holds the BLOCK first and the ENDBLK last, both as hard owners.
        // The entities between them are known through the child list alone.
        record->handles.AppendCopyWithCode(block->ownHandle, dwg::HandleCodeHardOwner);
        record->handles.AppendCopyWithCode(end->ownHandle, dwg::HandleCodeHardOwner);
    }

    // Takes the handle by value, so the new code lands on the copy and the object's own handle
    // keeps its code.
    static dwg::CDwgHandle WithCode(dwg::CDwgHandle handle, int code) {
        handle.SetCode(code);
        return handle;
    }
};

TEST(BlockDxfWriters, BlockWritesItsOwnEntitiesThenTheEndBlock) {
    BlockFixture fixture;
    // Group 70 is put together from three fields: `anonymous` adds 1, `hasAttributes` adds 2 and
    // `flags` adds 64, which gives the 67 expected below.
    fixture.record->anonymous = 1;
    fixture.record->hasAttributes = 1;
    fixture.record->flags = 64;
    fixture.record->baseX = 5.0;
    fixture.record->description = "a part";
    fixture.block->xdata = std::make_unique<dwg::CDwgXData>();
    fixture.block->xdata->Add(dwg::CDwgXDataItem(dwg::XDataString, std::string("x")));
    const DxfGroups r2000 = Written(*fixture.block, R2000);
    // One SEQEND is expected, not two: the model-space child is passed over. The ENDBLK is written
    // as part of the BLOCK's output, after the entities.
    EXPECT_EQ(RecordTypes(r2000), (std::vector<std::string>{"BLOCK", "SEQEND", "ENDBLK"}));
    // The name goes out twice, as groups 2 and 3, and the empty xref path still gets its group 1.
    // Integers are padded on the left to six characters, so 67 has four spaces before it.
    EXPECT_EQ(Subclass(r2000, "AcDbBlockBegin"), (DxfGroups{{2, "part"},
                                                            {70, "    67"},
                                                            {10, "5.0"},
                                                            {20, "0.0"},
                                                            {30, "0.0"},
                                                            {3, "part"},
                                                            {1, ""},
                                                            {4, "a part"}}));
    // The BLOCK is the first record written, so the first 330 is its own owner, in hexadecimal
    // without a prefix.
    EXPECT_EQ(Values(r2000, 330).front(), "101");
    // Extended data before the block's first entity.
    const auto xdata =
        std::find(r2000.begin(), r2000.end(), std::pair<int, std::string>{1000, "x"});
    const auto entity =
        std::find(r2000.begin(), r2000.end(), std::pair<int, std::string>{0, "SEQEND"});
    // The iterators compare by position. If the extended data were missing, `xdata` would be the
    // end iterator and the check would fail.
    EXPECT_LT(xdata, entity);
    // The same block in R13 loses its description, although the record still holds one.
    const DxfGroups r13 = Written(*fixture.block, R13);
    EXPECT_FALSE(HasCode(Subclass(r13, "AcDbBlockBegin"), 4));
    EXPECT_EQ(First(r13, 8), "0");
}

TEST(BlockDxfWriters, PaperSpaceBlocksByVersion) {
    // A numbered paper space is a further layout. R13 and R14 leave it out completely, while R2000
    // writes it, but without the paper-space group 67.
    BlockFixture second("*Paper_Space1");
    EXPECT_TRUE(Written(*second.block, R13).empty());
    EXPECT_TRUE(Written(*second.block, R14).empty());
    const DxfGroups r2000 = Written(*second.block, R2000);
    EXPECT_FALSE(HasCode(Subclass(r2000, "AcDbEntity"), 67));
    // The fixture sets no `entityMode` on the BLOCK, so the 67 expected here does not come from a
    // mode set by the test. The name and the version are what differ from the check above.
    BlockFixture first("*Paper_Space");
    EXPECT_EQ(First(Written(*first.block, R14), 67), "     1");
}

TEST(BlockDxfWriters, BlockWithoutRecordWritesItsHeadOnly) {
    CDwgDatabase database;
    auto* block = AddWithHandle<dwg::CDwgBlock>(database, 0x20);
    block->name = "lost";
    // No object has the handle 0x77, so the owner cannot be resolved. The expected output has no
    // 330 and stops after the name: no flags, no base point, no entities and no ENDBLK.
    block->ownerRef = Handle(0x77, dwg::HandleCodeSoftPointer);
    EXPECT_EQ(
        Written(*block, R2000),
        (DxfGroups{
            {0, "BLOCK"}, {5, "20"}, {100, "AcDbEntity"}, {100, "AcDbBlockBegin"}, {2, "lost"}}));
}

TEST(BlockDxfWriters, EndBlockNamesItsRecordInEveryVersion) {
    BlockFixture fixture;
    // The cast relies on the fixture having put an ENDBLK at 0x104. A lookup by handle returns the
    // base type.
    auto* end = static_cast<dwg::CDwgEndBlk*>(fixture.database.FindByHandle(Handle(0x104)));
    // The fixture gives a layer to the BLOCK alone. Group 8 is expected here, so the ENDBLK needs
    // its own.
    end->layerRef = fixture.database.GetLayerZeroHandle();
    // The same groups are expected three times. The test never assigns the ENDBLK's `ownerRef`, so
    // the 330 has to follow from its ties to the record.
    for (int version : {R13, R14, R2000}) {
        EXPECT_EQ(Written(*end, version), (DxfGroups{{0, "ENDBLK"},
                                                     {5, "104"},
                                                     {330, "101"},
                                                     {100, "AcDbEntity"},
                                                     {8, "0"},
                                                     {100, "AcDbBlockEnd"}}))
            << version;
    }
}

// An INSERT of the block "part" with attributes at 0x2A and 0x2C: between them an ATTRIB of
// another INSERT and a LINE.
struct InsertFixture : BlockFixture {
    dwg::CDwgInsert* insert = nullptr;
    InsertFixture() {
        // The base fixture has already built the block and its record, so `record` can be used
        // here for the reference.
        insert = AddWithHandle<dwg::CDwgInsert>(database, 0x200);
        insert->entityMode = dwg::EntityModeModelSpace;
        insert->blockHeaderHandle = WithCode(record->ownHandle, dwg::HandleCodeHardPointer);
        insert->hasAttributes = 1;
        // The tags carry the handle in decimal, which lets a test tell which ATTRIB was written:
        // 0x2A becomes T42, 0x2B becomes T43 and 0x2C becomes T44.
        for (uint64_t handle : {0x2A, 0x2B, 0x2C}) {
            auto* attribute = AddWithHandle<dwg::CDwgAttrib>(database, handle);
            attribute->tag = "T" + std::to_string(handle);
        }
        AddWithHandle<dwg::CDwgLine>(database, 0x2D);
        AddWithHandle<dwg::CDwgSeqEnd>(database, 0x2E);
        // The list does not name every attribute: it holds the two ends of a handle range and then
        // the SEQEND. Here the range runs from 0x2A to 0x2D, so 0x2B and 0x2C belong to it without
        // being listed, and the LINE at 0x2D is its last handle.
        insert->attributeHandles.AppendCopy(Handle(0x2A, dwg::HandleCodeSoftPointer));
        insert->attributeHandles.AppendCopy(Handle(0x2D, dwg::HandleCodeSoftPointer));
        // The SEQEND has the hard owner code, the range ends have the soft pointer code. The
        // writer depends on this difference, as the MINSERT test shows by changing a code.
        insert->attributeHandles.AppendCopy(Handle(0x2E, dwg::HandleCodeHardOwner));
    }
};

TEST(BlockDxfWriters, InsertWritesItsAttributeRangeThenTheSeqEnd) {
    InsertFixture fixture;
    // Only x differs from 1. Groups 42 and 43 are left out because y and z are 1, even though they
    // are not equal to x.
    fixture.insert->scale = {2.0, 1.0, 1.0};
    // Angles are stored in radians and written in degrees: pi/2 becomes 90.0.
    fixture.insert->rotation = 1.5707963267948966;
    fixture.insert->extrusion = {0.0, 0.0, -1.0};
    fixture.insert->xdata = std::make_unique<dwg::CDwgXData>();
    fixture.insert->xdata->Add(dwg::CDwgXDataItem(dwg::XDataString, std::string("x")));
    const DxfGroups groups = Written(*fixture.insert, R14);
    EXPECT_EQ(RecordTypes(groups),
              (std::vector<std::string>{"INSERT", "ATTRIB", "ATTRIB", "ATTRIB", "SEQEND"}));
    // R14 writes the block name in capitals, so "part" becomes "PART". The tags after it show that
    // the whole range was written, in handle order.
    EXPECT_EQ(Values(groups, 2), (std::vector<std::string>{"PART", "T42", "T43", "T44"}));
    const DxfGroups reference = Subclass(groups, "AcDbBlockReference");
    EXPECT_EQ(First(reference, 66), "     1");
    EXPECT_EQ(First(reference, 41), "2.0");
    EXPECT_FALSE(HasCode(reference, 42) || HasCode(reference, 43));
    EXPECT_EQ(First(reference, 50), "90.0");
    EXPECT_EQ(First(reference, 230), "-1.0");
    const auto xdata =
        std::find(groups.begin(), groups.end(), std::pair<int, std::string>{1000, "x"});
    const auto attribute =
        std::find(groups.begin(), groups.end(), std::pair<int, std::string>{0, "ATTRIB"});
    // Extended data belongs to the INSERT and has to stand before the first ATTRIB, since a new
    // group 0 ends the record.
    EXPECT_LT(xdata, attribute);
}

TEST(BlockDxfWriters, InsertWithoutAValidAttributeListWritesNoAttributes) {
    InsertFixture fixture;
    // Takes the SEQEND out and leaves two handles. The list is then not used at all, so not even
    // the attributes of the intact range are written.
    fixture.insert->attributeHandles.RemoveAt(2);
    const DxfGroups groups = Written(*fixture.insert, R2000);
    EXPECT_EQ(RecordTypes(groups), (std::vector<std::string>{"INSERT"}));
    // Group 66 follows `hasAttributes` and not the state of the list, so it stays 1 with no ATTRIB
    // behind it.
    EXPECT_EQ(First(groups, 66), "     1");
    // A missing block record leaves group 2 out.
    fixture.insert->blockHeaderHandle = Handle(0x999, dwg::HandleCodeHardPointer);
    // The whole output can be searched for group 2, because no ATTRIB is written whose tag would
    // use the same code.
    EXPECT_FALSE(HasCode(Written(*fixture.insert, R2000), 2));
}

// A MINSERT of "part" with its attribute list: ATTRIBs at 0x40, 0x42 and 0x43 with a LINE at 0x41
// between them, the SEQEND at 0x44.
struct MInsertFixture : BlockFixture {
    dwg::CDwgMInsert* insert = nullptr;
    MInsertFixture() {
        insert = AddWithHandle<dwg::CDwgMInsert>(database, 0x300);
        insert->entityMode = dwg::EntityModeModelSpace;
        insert->blockHeaderHandle = WithCode(record->ownHandle, dwg::HandleCodeHardPointer);
        insert->hasAttributes = 1;
        // The handle 0x41 is left free for the LINE, which is added later although its handle lies
        // inside the range.
        for (uint64_t handle : {0x40, 0x42, 0x43}) {
            AddWithHandle<dwg::CDwgAttrib>(database, handle)->tag = "T" + std::to_string(handle);
        }
        AddWithHandle<dwg::CDwgLine>(database, 0x41);
        AddWithHandle<dwg::CDwgSeqEnd>(database, 0x44);
        // Same layout as for INSERT: first handle, last handle, SEQEND. The ATTRIB at 0x42 is
        // reached only by walking the range.
        insert->attributeHandles.AppendCopy(Handle(0x40, dwg::HandleCodeSoftPointer));
        insert->attributeHandles.AppendCopy(Handle(0x43, dwg::HandleCodeSoftPointer));
        insert->attributeHandles.AppendCopy(Handle(0x44, dwg::HandleCodeHardOwner));
    }
};

// One copy writes no array groups; any other count or spacing writes its group.
TEST(BlockDxfWriters, MInsertWritesItsArrayGroupsWhereTheyDiffer) {
    MInsertFixture fixture;
    // Switching the flag off is enough to suppress the attributes, although the handle list is
    // still complete.
    fixture.insert->hasAttributes = 0;
    const DxfGroups single = Written(*fixture.insert, R2000);
    // A MINSERT is written under the record name INSERT. The array groups are what set it apart.
    EXPECT_EQ(RecordTypes(single), (std::vector<std::string>{"INSERT"}));
    for (int code : {70, 71, 44, 45}) {
        EXPECT_FALSE(HasCode(single, code)) << code;
    }
    EXPECT_EQ(First(single, 2), "part");
    fixture.insert->columnCount = 3;
    // A spacing of 1.0 counts as a value to write, unlike a count of 1. The row fields stay at
    // their defaults, so 71 and 45 have to be missing below.
    fixture.insert->columnSpacing = 1.0;
    fixture.insert->rotation = 1.5707963267948966;
    fixture.insert->extrusion = {0.0, 0.0, -1.0};
    const DxfGroups array = Subclass(Written(*fixture.insert, R14), "AcDbBlockReference");
    EXPECT_EQ(First(array, 70), "     3");
    EXPECT_FALSE(HasCode(array, 71));
    EXPECT_EQ(First(array, 44), "1.0");
    EXPECT_FALSE(HasCode(array, 45));
    // After the rotation, before the extrusion.
    const auto at = [&](int code) {
        return std::find_if(array.begin(), array.end(),
                            [code](const auto& group) { return group.first == code; });
    };
    // `at` returns the end iterator for a missing code, and that is never less than another
    // position, so the left-hand group of each comparison has to exist.
    EXPECT_LT(at(50), at(70));
    EXPECT_LT(at(44), at(210));
}

// The range 0x40 to 0x43 is walked handle by handle: the LINE is passed over.
TEST(BlockDxfWriters, MInsertWritesItsAttributeRangeThenTheSeqEnd) {
    MInsertFixture fixture;
    const DxfGroups groups = Written(*fixture.insert, R2000);
    EXPECT_EQ(RecordTypes(groups),
              (std::vector<std::string>{"INSERT", "ATTRIB", "ATTRIB", "ATTRIB", "SEQEND"}));
    // 0x40, 0x42 and 0x43 are 64, 66 and 67 in decimal. R2000 keeps the block name in its own
    // case.
    EXPECT_EQ(Values(groups, 2), (std::vector<std::string>{"part", "T64", "T66", "T67"}));
    // The list still has three handles, but the end of the range now has the wrong code. That
    // alone drops the attributes and the SEQEND.
    fixture.insert->attributeHandles.GetAt(1)->SetCode(dwg::HandleCodeHardOwner);
    EXPECT_EQ(RecordTypes(Written(*fixture.insert, R2000)), (std::vector<std::string>{"INSERT"}));
    // Removes the changed handle, so two are left: the first attribute and the SEQEND. A list of
    // that length is refused as well.
    fixture.insert->attributeHandles.RemoveAt(1);
    EXPECT_EQ(RecordTypes(Written(*fixture.insert, R2000)), (std::vector<std::string>{"INSERT"}));
    fixture.insert->blockHeaderHandle = Handle(0x999, dwg::HandleCodeHardPointer);
    const DxfGroups lost = Written(*fixture.insert, R2000);
    EXPECT_FALSE(HasCode(lost, 2));
    // As with INSERT, the flag still gives group 66 when neither the block nor the list can be
    // used.
    EXPECT_EQ(First(lost, 66), "     1");
}

TEST(BlockDxfWriters, AttributeRangeFromADamagedFileEndsWithTheDatabase) {
    InsertFixture fixture;
    // Removing index 1 twice takes out 0x2D and then 0x2E, which has moved into its place. Only
    // the range start 0x2A is left.
    fixture.insert->attributeHandles.RemoveAt(1);
    fixture.insert->attributeHandles.RemoveAt(1);
    // This end lies more than 500 billion handles after the start, so stepping through every
    // number would not finish in useful time. The walk has to stop once the database has no
    // further objects.
    fixture.insert->attributeHandles.AppendCopy(Handle(0x7FFFFFFFFF, dwg::HandleCodeSoftPointer));
    fixture.insert->attributeHandles.AppendCopy(Handle(0x2E, dwg::HandleCodeHardOwner));
    const DxfGroups groups = Written(*fixture.insert, R2000);
    // The range now also covers the SEQEND at 0x2E and the block's objects from 0x100 on. None of
    // them is an ATTRIB, so they are passed over and the SEQEND appears once, from its own place
    // in the list.
    EXPECT_EQ(RecordTypes(groups),
              (std::vector<std::string>{"INSERT", "ATTRIB", "ATTRIB", "ATTRIB", "SEQEND"}));
}

TEST(BlockDxfWriters, SeqEndIsAnEntityHead) {
    CDwgDatabase database;
    database.CreateDefaultObjects();
    auto* seqEnd = AddWithHandle<dwg::CDwgSeqEnd>(database, 0x33);
    seqEnd->layerRef = database.GetLayerZeroHandle();
    // No subclass of its own follows `AcDbEntity`. With no owner set, there is no 330 either.
    EXPECT_EQ(Written(*seqEnd, R13),
              (DxfGroups{{0, "SEQEND"}, {5, "33"}, {100, "AcDbEntity"}, {8, "0"}, {6, "BYLAYER"}}));
}

// An attribute on the style "Narrow" of a database with these options.
template <typename Attribute> struct AttributeFixture {
    // Works for both ATTRIB and ATTDEF, which share the fields set here.
    CDwgDatabase database;
    Attribute* attribute = nullptr;
    dwg::CDwgTextStyleTableRecord* style = nullptr;

    AttributeFixture(int16_t keepText, int16_t compensate, double widthFactor) {
        database.CreateDefaultObjects();
        // The two options are read from the database and not passed to the writer, so they have to
        // be set before an attribute is written.
        database.dxfsave8Mode = keepText;
        database.dxfsavemwMode = compensate;
        style = database.AddTextStyle("Narrow", 0x300);
        // Starts with no big font, so that a name found there later must have been put there by
        // the writer.
        style->bigFontFile.clear();
        attribute = AddWithHandle<Attribute>(database, 0x301);
        attribute->styleHandle = style->ownHandle;
        attribute->widthFactor = widthFactor;
        attribute->text = "AB";
        attribute->tag = "TAG";
    }
};

TEST(BlockDxfWriters, AttributeWidthFactorByOptions) {
    struct Case {
        int16_t keepText;
        int16_t compensate;
        double stored;
        std::string expected; // "-": no group 41
    };
    // With both options on, the result is 0.82 divided by the stored factor: 0.82 / 0.5 = 1.64. A
    // stored 0 is not divided by and gives 0.82, and a result of 1.0 is still written. With both
    // off, the factor is halved, so 2.0 becomes 1.0 and is left out. With the first alone, the
    // factor goes out as stored unless it is 1.0.
    const std::vector<Case> cases = {
        {1, 1, 0.5, "1.64"}, {1, 1, 0.0, "0.82"}, {1, 1, 0.82, "1.0"}, {1, 0, 1.0, "-"},
        {1, 0, 0.8, "0.8"},  {0, 0, 2.0, "-"},    {0, 0, 1.0, "0.5"},
    };
    for (const Case& c : cases) {
        // Each case gets a new database, because writing an attribute can change its text style.
        AttributeFixture<dwg::CDwgAttrib> fixture(c.keepText, c.compensate, c.stored);
        EXPECT_EQ(First(Written(*fixture.attribute, R2000), 41), c.expected)
            << c.keepText << c.compensate << c.stored;
    }
}

TEST(BlockDxfWriters, AttributeTextRuleAndGroups) {
    AttributeFixture<dwg::CDwgAttrib> kept(1, 0, 1.0);
    // With `dxfsave8Mode` at 1 the text goes out unchanged, including the caret.
    kept.attribute->text = "a^b";
    kept.attribute->fieldLength = 8;
    const DxfGroups groups = Written(*kept.attribute, R14);
    // The style name is in capitals as R14 requires, the field length is written as group 73 in
    // the text part, and the factor 1.0 gives no group 41.
    EXPECT_EQ(Subclass(groups, "AcDbText"), (DxfGroups{{10, "0.0"},
                                                       {20, "0.0"},
                                                       {30, "0.0"},
                                                       {40, "0.0"},
                                                       {1, "a^b"},
                                                       {7, "NARROW"},
                                                       {73, "     8"}}));
    EXPECT_EQ(Subclass(groups, "AcDbAttribute"), (DxfGroups{{2, "TAG"}, {70, "     0"}}));
    // Unconverted text needs no big font, so the style is left as it was.
    EXPECT_EQ(kept.style->bigFontFile, "");

    AttributeFixture<dwg::CDwgAttrib> widened(0, 0, 1.0);
    widened.attribute->horizontalAlignment = 1;
    widened.attribute->alignmentX = 3.0;
    const DxfGroups wide = Written(*widened.attribute, R2000);
    // With the option at 0, each letter becomes a two-byte character: "A" is 82 60 and "B" is 82
    // 61.
    EXPECT_EQ(First(wide, 1), "\x82\x60\x82\x61");
    // Writing has a side effect: the style in the database receives a big font, which the
    // converted text needs.
    EXPECT_EQ(widened.style->bigFontFile, "extfont.shx");
    // An alignment other than 0 brings in the second point. It is written without its z group 31,
    // unlike the insertion point.
    EXPECT_EQ(First(wide, 11), "3.0");
    EXPECT_EQ(First(wide, 72), "     1");
    EXPECT_FALSE(HasCode(wide, 31));
}

TEST(BlockDxfWriters, AttributeDefinitionConvertsItsTag) {
    AttributeFixture<dwg::CDwgAttDef> fixture(0, 0, 1.0);
    fixture.attribute->prompt = "Value?";
    fixture.attribute->extrusion = {0.0, 0.0, -1.0};
    // A vertical alignment alone is enough to write the second point, here still at its default
    // 0.0.
    fixture.attribute->verticalAlignment = 2;
    fixture.attribute->styleHandle = fixture.database.GetStandardStyleHandle();
    const DxfGroups groups = Written(*fixture.attribute, R2000);
    EXPECT_EQ(First(groups, 1), "AB");
    // The standard style is not named in the output, while "Narrow" gives a group 7.
    EXPECT_FALSE(HasCode(groups, 7));
    // The tag is converted letter by letter: T, A and G become 82 73, 82 60 and 82 66. The
    // vertical alignment is group 74 and stands in this subclass, not in the text part.
    EXPECT_EQ(Subclass(groups, "AcDbAttributeDefinition"),
              (DxfGroups{
                  {3, "Value?"}, {2, "\x82\x73\x82\x60\x82\x66"}, {70, "     0"}, {74, "     2"}}));
    const DxfGroups text = Subclass(groups, "AcDbText");
    EXPECT_EQ(text.back(), (std::pair<int, std::string>{230, "-1.0"}));
    // Counted from the end, 230 is last and 11 is fifth. That leaves room for 21, 210 and 220
    // between them, but not for a 31.
    EXPECT_EQ(text[text.size() - 5], (std::pair<int, std::string>{11, "0.0"}));
    // The tag has no double-byte character: its width factor is halved.
    EXPECT_EQ(First(groups, 41), "0.5");
}

} // namespace
