/*
 * Checks how drawing objects find their owner, siblings, layer, pen and line style, and how owned
 * objects are deleted. Add puts a fake object into a database under its handle and returns a
 * pointer for the test to adjust. References are handles that are looked up in the database when a
 * question is asked, while child and owned lists hold plain pointers set by AddChildEntity and
 * AddOwnedObject. Deleting objects therefore also has to clear pointers held by objects outside
 * the deleted tree.
 */
#include "exchange/dwg/database/dwg_object.h"

#include "tests/exchange/dwg/database/fake_objects.h"

#include <gtest/gtest.h>

using dwg::CDwgDatabase;
using dwg::CDwgObject;
using dwg_test::Add;
using dwg_test::FakeObject;
using dwg_test::Handle;

namespace {

std::vector<CDwgObject*> Children(const CDwgObject& owner) {
    return {owner.GetChildren().begin(), owner.GetChildren().end()};
}

TEST(CDwgObject, BaseSlotsDoNothing) {
    // An object made on its own, without a database, must still answer each question: counts are
    // 0, names and handles are empty and lookups give null.
    CDwgObject object;
    dwg::CDwgConvertContext context;
    EXPECT_EQ(object.ConvertToDrawing(context), 0);
    EXPECT_EQ(object.PostLoad(), 0);
    EXPECT_EQ(object.GetEntryCount(), 0);
    EXPECT_EQ(object.GetEntryName(0), "");
    EXPECT_EQ(object.GetEntryHandle(0).GetByteCount(), 0);
    EXPECT_EQ(object.GetOwnerHandle().GetByteCount(), 0);
    EXPECT_EQ(object.FindOwner(), nullptr);
    EXPECT_EQ(object.FindChild(Handle(1)), nullptr);
    // 256 is the colour that stands for the layer's own, as the pen tests below show.
    EXPECT_EQ(object.colour, 256);
    EXPECT_EQ(object.lineweight, 28);
    EXPECT_EQ(object.ownerRef.GetCode(), 3);
    EXPECT_EQ(object.layerRef.GetCode(), 5);
    EXPECT_EQ(object.prevEntityRef.GetCode(), 4);
}

// A, B and C chained by their previous-entity references: A <- B <- C.
class ChildOrder : public ::testing::Test {
protected:
    // Only links to the predecessor are set, and a has none. The order of the children has to
    // follow from these links and the order of arrival.
    ChildOrder() {
        b.prevEntityRef = Handle(0xA, dwg::HandleCodeSoftPointer);
        c.prevEntityRef = Handle(0xB, dwg::HandleCodeSoftPointer);
    }
    FakeObject block{dwg::DwgTypeBlockHeader, 0x1};
    FakeObject a{dwg::DwgTypeLine, 0xA};
    FakeObject b{dwg::DwgTypeLine, 0xB};
    FakeObject c{dwg::DwgTypeLine, 0xC};
};

TEST_F(ChildOrder, EntityWhosePredecessorArrivesLaterStillEndsInChainOrder) {
    block.AddChildEntity(&a);
    // c names b, which isn't there yet, so the list is a, c for now. b then goes behind its own
    // predecessor a, which gives a, b, c.
    block.AddChildEntity(&c);
    block.AddChildEntity(&b);
    EXPECT_EQ(Children(block), (std::vector<CDwgObject*>{&a, &b, &c}));
    EXPECT_EQ(b.GetOwnerCache(), &block);
    // These objects were never added to a database, so the owner can only come from the cache that
    // AddChildEntity set.
    EXPECT_EQ(b.FindOwner(), &block);
}

TEST_F(ChildOrder, EntityWithoutPredecessorGoesBeforeTheCursor) {
    block.AddChildEntity(&c);
    // The cursor stands behind c at this point, so a lands after it and b follows a. c stays in
    // front, although b is its predecessor.
    block.AddChildEntity(&a);
    block.AddChildEntity(&b);
    EXPECT_EQ(Children(block), (std::vector<CDwgObject*>{&c, &a, &b}));

    FakeObject other{dwg::DwgTypeBlockHeader, 0x2};
    FakeObject d{dwg::DwgTypeLine, 0xD};
    other.AddChildEntity(&a);
    other.AddChildEntity(&c);
    // b goes behind a, and the cursor stops at the entity that follows it. That is how d gets
    // between b and c.
    other.AddChildEntity(&b); // cursor now at c
    other.AddChildEntity(&d); // no predecessor: before the cursor
    EXPECT_EQ(Children(other), (std::vector<CDwgObject*>{&a, &b, &d, &c}));
}

TEST_F(ChildOrder, NoObjectBecomesItsOwnChildOrOwned) {
    // An object listed under itself would be a cycle of one, so both calls leave the lists empty.
    block.AddChildEntity(&block);
    block.AddOwnedObject(&block);
    EXPECT_TRUE(block.GetChildren().empty());
    EXPECT_TRUE(block.GetOwnedObjects().empty());
    block.AddChildEntity(&a);
    // The code plays no part in the lookup: a is found by the bytes of its handle, even under an
    // owner code.
    EXPECT_TRUE(block.ContainsChild(Handle(0xA, dwg::HandleCodeHardOwner)));
    EXPECT_FALSE(block.ContainsChild(Handle(0xB)));
}

TEST(CDwgObject, RelativeReferencesResolveAgainstTheOwnHandle) {
    FakeObject entity{dwg::DwgTypeLine, 0x20};
    // The offset form gives 0x20 - 0x05 = 0x1B, and previous and next step by one to 0x1F and
    // 0x21. The hard owner code is absolute, so 0x44 stays as it is.
    entity.ownerRef = Handle(0x05, dwg::HandleCodeMinusOffset);
    entity.prevEntityRef = Handle(0x01, dwg::HandleCodePrevious);
    entity.nextEntityRef = Handle(0x01, dwg::HandleCodeNext);
    entity.xdictionaryRef = Handle(0x44, dwg::HandleCodeHardOwner);
    EXPECT_EQ(entity.ResolveOwnerHandle().ToUInt64(), 0x1Bu);
    EXPECT_EQ(entity.ResolvePrevEntityHandle().ToUInt64(), 0x1Fu);
    EXPECT_EQ(entity.ResolveNextEntityHandle().ToUInt64(), 0x21u);
    EXPECT_EQ(entity.ResolveXDictionaryHandle().ToUInt64(), 0x44u);
}

// A database with model and paper space, a layer table and a block holding an INSERT.
class DrawingSide : public ::testing::Test {
protected:
    DrawingSide() {
        FakeObject* blocks = Add(database, dwg::DwgTypeBlockControl, 0x1);
        // A handle is only a value here, so it may name a record that is added later.
        blocks->modelSpaceBlock = Handle(0x1F);
        blocks->paperSpaceBlock = Handle(0x1B);
        modelSpace = Add(database, dwg::DwgTypeBlockHeader, 0x1F, "*MODEL_SPACE");
        paperSpace = Add(database, dwg::DwgTypeBlockHeader, 0x1B, "*PAPER_SPACE");
        layers = Add(database, dwg::DwgTypeLayerControl, 0x2);
        walls = Add(database, dwg::DwgTypeLayer, 0x10, "WALLS");
        walls->colour = 5;
        walls->linetype = Handle(0x15);
        // 0x11 has no record of its own but still takes the first place in the table, which puts
        // WALLS at index 1.
        layers->AddHandle(0x11);
        layers->AddHandle(0x10);
        dashed = Add(database, dwg::DwgTypeLinetype, 0x15, "DASHED");
        dashed->lineTypeCode = 2;
        dashed->patternLength = 12.5;
        hidden = Add(database, dwg::DwgTypeLinetype, 0x16, "HIDDEN");
        hidden->lineTypeCode = 4;
        hidden->patternLength = 6.0;

        blockRecord = Add(database, dwg::DwgTypeBlockHeader, 0x50, "PART");
        // The record lists its BLOCK entity by handle only. This list is what links 0x51 to PART,
        // since that entity isn't added as a child.
        blockRecord->AddHandle(0x51, dwg::HandleCodeHardOwner);
        blockEntity = Add(database, dwg::DwgTypeBlock, 0x51);
        blockEntity->colour = 3;
        insert = Add(database, dwg::DwgTypeInsert, 0x60);
        insert->entityMode = dwg::EntityModeModelSpace;
        inBlock = Add(database, dwg::DwgTypeLine, 0x52);
        inBlock->layerRef = Handle(0x10, dwg::HandleCodeHardPointer);
        blockRecord->AddChildEntity(inBlock);
    }

    // The database holds the objects, and the pointers below only refer to them, so the tests
    // delete nothing themselves.
    CDwgDatabase database;
    FakeObject* modelSpace = nullptr;
    FakeObject* paperSpace = nullptr;
    FakeObject* layers = nullptr;
    FakeObject* walls = nullptr;
    FakeObject* dashed = nullptr;
    FakeObject* hidden = nullptr;
    FakeObject* blockRecord = nullptr;
    FakeObject* blockEntity = nullptr;
    FakeObject* insert = nullptr;
    FakeObject* inBlock = nullptr;
};

TEST_F(DrawingSide, OwnerComesFromTheEntityMode) {
    FakeObject* modelLine = Add(database, dwg::DwgTypeLine, 0x70);
    modelLine->entityMode = dwg::EntityModeModelSpace;
    FakeObject* paperLine = Add(database, dwg::DwgTypeLine, 0x71);
    paperLine->entityMode = dwg::EntityModePaperSpace;
    // Uses 0x51, the handle that PART already lists, and is never added as a child. No cached
    // owner can answer, so the search goes through the handle lists of the block records.
    FakeObject* blockEnd = Add(database, dwg::DwgTypeEndBlk, 0x51);
    EXPECT_EQ(modelLine->FindOwner(), modelSpace);
    EXPECT_EQ(paperLine->FindOwner(), paperSpace);
    EXPECT_EQ(inBlock->FindOwner(), blockRecord);
    EXPECT_EQ(blockEnd->FindOwner(), blockRecord) << "found through the record's handle list";
    EXPECT_EQ(database.FindOwnerBlockRecord(Handle(0x99)), nullptr);
}

TEST_F(DrawingSide, LayerIndexIsThePlaceInTheLayerTable) {
    EXPECT_EQ(inBlock->GetLayerIndex(), 1);
    FakeObject* unknown = Add(database, dwg::DwgTypeLine, 0x80);
    unknown->layerRef = Handle(0x77);
    // An unknown layer gives 0, the same answer as the first entry, so 0 alone does not show that
    // a layer was found.
    EXPECT_EQ(unknown->GetLayerIndex(), 0);

    // With the two from the fixture the table now has 202 entries. The layer asked for below sits
    // at index 2 + 197 = 199, which the search no longer reaches, so it counts as unknown and
    // gives 0.
    for (uint64_t h = 0x200; h < 0x200 + 200; ++h) {
        layers->AddHandle(h);
    }
    FakeObject* far = Add(database, dwg::DwgTypeLine, 0x81);
    far->layerRef = Handle(0x200 + 197); // the 200th entry
    EXPECT_EQ(far->GetLayerIndex(), 0);
}

TEST_F(DrawingSide, ByBlockColourComesFromTheBlockEntity) {
    // The answer is the BLOCK entity 0x51 from the owner record's handle list, not the INSERT
    // 0x60.
    EXPECT_EQ(inBlock->FindReferencingInsert(), blockEntity);
    // Colour 0 means by block, so the pen is the BLOCK entity's colour 3.
    inBlock->colour = 0;
    EXPECT_EQ(inBlock->GetPenNumber(), 3);
    // Once the BLOCK entity itself counts as lying in model space, it passes on no colour, and
    // colour 0 ends as pen 1.
    blockEntity->entityMode = dwg::EntityModeModelSpace;
    EXPECT_EQ(inBlock->GetPenNumber(), 1) << "colour 0 as it is";
    inBlock->colour = 256;
    // The 5 is the colour of WALLS, found through layerRef.
    EXPECT_EQ(inBlock->GetPenNumber(), 5) << "by layer";

    FakeObject* loose = Add(database, dwg::DwgTypeLine, 0x90);
    loose->entityMode = dwg::EntityModeModelSpace;
    loose->colour = 0;
    EXPECT_EQ(loose->FindReferencingInsert(), nullptr);
    EXPECT_EQ(loose->GetPenNumber(), 1);
}

TEST_F(DrawingSide, EntityInsideAnInsertLooksPastIt) {
    FakeObject* attribute = Add(database, dwg::DwgTypeAttrib, 0x61);
    // The owners form the chain attribute, insert, PART. The insert is stepped over, so the
    // attribute gets the same answer as a line placed directly in the block.
    insert->AddChildEntity(attribute);
    blockRecord->AddChildEntity(insert);
    EXPECT_EQ(attribute->FindReferencingInsert(), blockEntity);
}

TEST_F(DrawingSide, LineStyleFollowsTheLinetypeFlags) {
    struct Case {
        int16_t flags;
        uint64_t linetype;
        bool insideBlock;
        int style;
        double length;
    };
    // The expected pair comes from the record that wins: 2 and 12.5 from DASHED, 4 and 6.0 from
    // HIDDEN. A missing record gives zeros with flags 3, but with flags 1 the layer's linetype
    // steps in.
    const Case cases[] = {
        {0, 0x16, true, 2, 12.5}, // by layer: the layer's DASHED
        {3, 0x16, true, 4, 6.0},  // by handle: HIDDEN
        {3, 0x99, true, 0, 0.0},  // a missing record
        {1, 0x16, true, 4, 6.0},  // by block, own linetype
        {1, 0x99, true, 2, 12.5}, // by block, falling back to the layer
        {1, 0x16, false, 0, 0.0}, // by block outside any block
        {2, 0x16, true, 0, 0.0},  // continuous
    };
    FakeObject* loose = Add(database, dwg::DwgTypeLine, 0x91);
    loose->entityMode = dwg::EntityModeModelSpace;
    // Puts the loose line on WALLS as well, so the zeros for by block come from the missing block
    // and not from a missing layer.
    loose->layerRef = Handle(0x10);
    for (const Case& c : cases) {
        FakeObject* entity = c.insideBlock ? inBlock : loose;
        // Flags and linetype are both set anew in each round, because the same two entities serve
        // all cases.
        entity->linetypeFlags = c.flags;
        entity->linetypeRef = Handle(c.linetype);
        EXPECT_EQ(entity->GetLineStyle(), c.style) << c.flags << " " << c.linetype;
        EXPECT_EQ(entity->GetLinePatternLength(), c.length) << c.flags << " " << c.linetype;
    }
}

TEST(CDwgObjectOwned, DeletesTheOwnedTreeDeepestFirst) {
    CDwgDatabase database;
    FakeObject* root = Add(database, dwg::DwgTypeDictionary, 0xC);
    FakeObject* groups = Add(database, dwg::DwgTypeDictionary, 0xD);
    FakeObject* group = Add(database, dwg::DwgTypeGroup, 0xE);
    FakeObject* shared = Add(database, dwg::DwgTypeXRecord, 0xF);
    FakeObject* keep = Add(database, dwg::DwgTypeLine, 0x10);
    root->AddOwnedObject(groups);
    root->AddOwnedObject(shared);
    groups->AddOwnedObject(group);
    group->AddOwnedObject(shared); // reached twice, deleted once
    // keep lies outside the tree of root but points into it, so its list has to be cleaned when
    // group goes.
    keep->AddOwnedObject(group);

    EXPECT_EQ(root->DeleteOwnedObjects(), 0);
    EXPECT_TRUE(root->GetOwnedObjects().empty());
    EXPECT_TRUE(keep->GetOwnedObjects().empty()) << "no pointer to a deleted object stays";
    // Of five objects, groups, group and shared are gone. The object the call is made on stays,
    // and so does keep.
    EXPECT_EQ(database.GetObjectCount(), 2);
    EXPECT_EQ(database.FindByHandle(Handle(0xF)), nullptr);
    EXPECT_EQ(database.FindByHandle(Handle(0x10)), keep);
}

TEST(CDwgObjectOwned, CyclicDictionaryEndsTheWalkWithAnError) {
    CDwgDatabase database;
    FakeObject* first = Add(database, dwg::DwgTypeDictionary, 0xC);
    FakeObject* second = Add(database, dwg::DwgTypeDictionary, 0xD);
    FakeObject* third = Add(database, dwg::DwgTypeDictionary, 0xE);
    first->AddOwnedObject(second);
    second->AddOwnedObject(third);
    // Closes the ring 0xC, 0xD, 0xE and back to 0xC, so no order with the deepest object first
    // exists.
    third->AddOwnedObject(first);

    // The ring has to be noticed before the first deletion, because the lists and the object count
    // must be unchanged after the error.
    EXPECT_EQ(first->DeleteOwnedObjects(), -1);
    EXPECT_EQ(second->DeleteOwnedObjects(), -1);
    EXPECT_EQ(database.GetObjectCount(), 3) << "nothing deleted";
    EXPECT_EQ(first->GetOwnedObjects().size(), 1u);
}

TEST(CDwgObjectOwned, DeepOwnershipChainsNeedNoDeepRecursion) {
    CDwgDatabase database;
    FakeObject* previous = Add(database, dwg::DwgTypeDictionary, 1);
    FakeObject* root = previous;
    // Builds a single chain of 100000 dictionaries, each owning the next. A walk that called
    // itself once for each level would need nearly as many stack frames, which can exhaust the
    // stack. Afterwards only the root is left.
    for (uint64_t h = 2; h <= 100000; ++h) {
        FakeObject* next = Add(database, dwg::DwgTypeDictionary, h);
        previous->AddOwnedObject(next);
        previous = next;
    }
    EXPECT_EQ(root->DeleteOwnedObjects(), 0);
    EXPECT_EQ(database.GetObjectCount(), 1);
}

} // namespace
