/*
 * Checks how the database stores objects, finds them by handle, type or name, makes new handles
 * and keeps owner and table links in step as objects come and go. The tests fill a CDwgDatabase
 * mostly through Add, which hands back a raw pointer while the database keeps the object, and
 * compare later look-ups with those pointers. Store order and handle order are separate: an object
 * whose handle is set or changed after it was added has to be filed again with InsertSorted.
 * Further tests cover header variables, reset, the sheet header, pens and the linking step after a
 * DWG load.
 */
#include "exchange/dwg/database/dwg_database.h"

#include "platform/byte_order.h"
#include "tests/exchange/dwg/database/fake_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using dwg::CDwgDatabase;
using dwg::CDwgHandle;
using dwg::CDwgObject;
using dwg_test::Add;
using dwg_test::FakeObject;
using dwg_test::Handle;

namespace {

TEST(CDwgDatabase, LookUpsOnAnEmptyDatabaseFindNothing) {
    CDwgDatabase database;
    EXPECT_EQ(database.FindByHandle(Handle(1)), nullptr);
    EXPECT_EQ(database.FindByHandle(CDwgHandle()), nullptr);
    EXPECT_EQ(database.FindNamedObject("ACAD_GROUP"), nullptr);
    EXPECT_EQ(database.GetModelSpaceBlock(), nullptr);
    // Handles are returned by value, so a missing record shows as a handle of zero bytes and not
    // as a null pointer.
    EXPECT_EQ(database.GetLayerZeroHandle().GetByteCount(), 0);
    EXPECT_EQ(database.RemoveObject(Handle(1)), nullptr);
    dwg::TypeIterator it{0, dwg::DwgTypeLine};
    EXPECT_EQ(database.FirstOfType(it), nullptr);
    // The failed search leaves the position at the number of objects scanned, here 0.
    EXPECT_EQ(it.position, 0);
}

TEST(CDwgDatabase, FindsObjectsAddedInAnyOrder) {
    CDwgDatabase database;
    // The values are out of order and mix one-byte and two-byte handles, so the index has to sort
    // by value: 0x30 comes before 0x100.
    const uint64_t handles[] = {0x30, 0x2, 0x1FF, 0x10, 0x100, 0x3, 0x2A};
    for (uint64_t h : handles) {
        Add(database, dwg::DwgTypeLine, h);
    }
    for (uint64_t h : handles) {
        // The reference carries a hard pointer code, while other tests look up with the helper's
        // default code. Only the value decides the match.
        const CDwgObject* found = database.FindByHandle(Handle(h, dwg::HandleCodeHardPointer));
        ASSERT_NE(found, nullptr) << h;
        EXPECT_EQ(found->ownHandle.ToUInt64(), h);
    }
    EXPECT_EQ(database.FindByHandle(Handle(0x11)), nullptr);
    EXPECT_EQ(database.GetObjectCount(), 7);
}

// A file whose entities come in falling handle order, each followed by a look-up of an owner
// filed long before (what a DXF entity's group 330 asks): every object stays findable while
// objects far below the index's end pile up and are merged in.
TEST(CDwgDatabase, ObjectsFiledFarBelowTheEndStayFindableBetweenLookUps) {
    CDwgDatabase database;
    // The owner has the lowest handle of the test, so it must be found at the far end of the index
    // from where most objects are filed.
    const FakeObject* owner = Add(database, dwg::DwgTypeBlockHeader, 0x1);
    for (uint64_t h = 0x10000; h < 0x10000 + 3000; ++h) {
        Add(database, dwg::DwgTypeLine, h);
    }
    std::vector<FakeObject*> late;
    // Runs from 0xFFFF down to 0xEC78, 5000 handles that each lie below those filed before, except
    // for the owner.
    for (uint64_t h = 0xFFFF; h > 0xFFFF - 5000; --h) {
        late.push_back(Add(database, dwg::DwgTypeLine, h));
        // Looking up after each single add makes the index answer while late objects are still
        // coming in. Adding them all first would test only one merge.
        ASSERT_EQ(database.FindByHandle(Handle(0x1)), owner);
        ASSERT_EQ(database.FindByHandle(Handle(h)), late.back()) << h;
    }
    // A sample of every seventh handle is enough to show that the merges lost none of the early
    // objects in bulk.
    for (uint64_t h = 0x10000; h < 0x10000 + 3000; h += 7) {
        EXPECT_NE(database.FindByHandle(Handle(h)), nullptr) << h;
    }
    for (const FakeObject* object : late) {
        EXPECT_EQ(database.FindByHandle(object->ownHandle), object);
    }

    // The last object moves from 0xEC78 to 0x20000, past the highest handle so far, 0x10BB7. It is
    // moved only after the loop above, which still needs the old handles. The old value must find
    // nothing afterwards, or a stale entry would lead to an object with another handle.
    FakeObject* moved = late.back();
    moved->ownHandle = Handle(0x20000);
    database.InsertSorted(moved);
    EXPECT_EQ(database.FindByHandle(Handle(0x20000)), moved);
    EXPECT_EQ(database.FindByHandle(Handle(0xFFFF - 4999)), nullptr);

    // The index promises no order between two holders of one handle, so either object is accepted;
    // only null would be wrong.
    const FakeObject* twin = Add(database, dwg::DwgTypeArc, 0xFFFF);
    const CDwgObject* found = database.FindByHandle(Handle(0xFFFF));
    EXPECT_TRUE(found == late.front() || found == twin) << "a duplicate holder is still found";
}

TEST(CDwgDatabase, ObjectWithoutHandleIsFoundOnceInsertedSorted) {
    CDwgDatabase database;
    Add(database, dwg::DwgTypeLine, 0x10);
    // This look-up comes first so that the index is already in use when the object without a
    // handle arrives.
    ASSERT_NE(database.FindByHandle(Handle(0x10)), nullptr);
    CDwgObject* parsed = Add(database, dwg::DwgTypeLine, 0);
    // Writing the handle does not tell the database about it. Until InsertSorted runs, the object
    // is in the store but can't be reached by handle.
    parsed->ownHandle = Handle(0x05);
    EXPECT_EQ(database.FindByHandle(Handle(0x05)), nullptr) << "not filed yet";
    EXPECT_EQ(database.InsertSorted(parsed), 1);
    EXPECT_EQ(database.FindByHandle(Handle(0x05)), parsed);
    EXPECT_NE(database.FindByHandle(Handle(0x10)), nullptr);
}

TEST(CDwgDatabase, HandleChangedAfterFilingIsFoundUnderTheNewOne) {
    CDwgDatabase database;
    for (uint64_t h = 1; h <= 20; ++h) {
        Add(database, dwg::DwgTypeLine, h);
    }
    CDwgObject* moved = database.FindByHandle(Handle(3));
    // The index still has the object filed under 3 at this moment; InsertSorted has to drop that
    // entry as well as add the one for 0x40.
    moved->ownHandle = Handle(0x40);
    database.InsertSorted(moved);
    EXPECT_EQ(database.FindByHandle(Handle(0x40)), moved);
    EXPECT_EQ(database.FindByHandle(Handle(3)), nullptr);
    // The handles above the gap are the ones a search could miss if the old entry were left out of
    // order among them.
    for (uint64_t h = 4; h <= 20; ++h) {
        EXPECT_NE(database.FindByHandle(Handle(h)), nullptr) << h;
    }
}

TEST(CDwgDatabase, DuplicateHandlesAreKeptAndTheFirstIsRemoved) {
    CDwgDatabase database;
    FakeObject* first = Add(database, dwg::DwgTypeLine, 0x20);
    Add(database, dwg::DwgTypeCircle, 0x21);
    FakeObject* second = Add(database, dwg::DwgTypeArc, 0x20);
    const CDwgObject* found = database.FindByHandle(Handle(0x20));
    // Which of the two a look-up returns is left open, unlike the removal below, which must take
    // the one added first.
    EXPECT_TRUE(found == first || found == second);

    std::unique_ptr<CDwgObject> removed = database.RemoveObject(Handle(0x20));
    ASSERT_EQ(removed.get(), first);
    EXPECT_EQ(removed->GetDatabase(), nullptr) << "the caller owns it now";
    EXPECT_EQ(database.GetObjectCount(), 2);
    EXPECT_EQ(database.FindByHandle(Handle(0x20)), second);
    // The store closes the gap: line, circle, arc becomes circle, arc, and the arc moves from
    // index 2 to index 1.
    EXPECT_EQ(database.GetObjectAt(1), second);
}

TEST(CDwgDatabase, RemovedObjectLeavesNoPointerBehind) {
    CDwgDatabase database;
    FakeObject* control = Add(database, dwg::DwgTypeLayerControl, 0x2);
    FakeObject* layer = Add(database, dwg::DwgTypeLayer, 0x10, "0");
    FakeObject* block = Add(database, dwg::DwgTypeBlockHeader, 0x20);
    FakeObject* line = Add(database, dwg::DwgTypeLine, 0x30);
    // The line is entered both as a child entity and as an owned object, because these are two
    // lists and the removal has to clean each of them.
    block->AddChildEntity(line);
    block->AddOwnedObject(line);
    // These two are plain pointers set by hand, standing for what a built layer table and an
    // unfinished conversion would hold.
    database.layerRecords[0] = layer;
    database.convertContext.pendingObject = line;

    // The returned owner is dropped, so the object is destroyed right here. A pointer left in the
    // block or in the convert context would dangle.
    database.RemoveObject(Handle(0x30));
    EXPECT_TRUE(block->GetChildren().empty());
    EXPECT_TRUE(block->GetOwnedObjects().empty());
    EXPECT_EQ(database.convertContext.pendingObject, nullptr);

    database.RemoveObject(Handle(0x10));
    // The layer got into this list when it was added after its control, with no call made here.
    EXPECT_TRUE(control->GetTableRecords().empty());
    EXPECT_EQ(database.layerRecords[0], nullptr);

    database.RemoveObject(Handle(0x2));
    EXPECT_EQ(database.GetLayerControl(), nullptr);
}

TEST(CDwgDatabase, ControlsCollectTheRecordsAddedAfterThem) {
    CDwgDatabase database;
    FakeObject* early = Add(database, dwg::DwgTypeLayer, 0x11, "EARLY");
    FakeObject* control = Add(database, dwg::DwgTypeLayerControl, 0x2);
    FakeObject* late = Add(database, dwg::DwgTypeLayer, 0x12, "LATE");
    FakeObject* style = Add(database, dwg::DwgTypeStyle, 0x13, "STANDARD");
    EXPECT_EQ(database.GetLayerControl(), control);
    // The early layer is missing because a control takes in only the records added once it exists
    // itself.
    EXPECT_EQ(control->GetTableRecords(), (std::vector<CDwgObject*>{late}));
    EXPECT_EQ(database.GetStyleControl(), nullptr);
    // Finding a record by name does not depend on the control's list: the early layer is found,
    // and so is the style, although there is no style control at all.
    EXPECT_EQ(database.FindTableRecord(dwg::DwgTypeLayer, "early"), early);
    EXPECT_EQ(database.FindTableRecord(dwg::DwgTypeStyle, "standard"), style);
}

TEST(CDwgDatabase, RootDictionaryIsTheOneWithoutOwner) {
    CDwgDatabase database;
    auto owned = std::make_unique<FakeObject>(dwg::DwgTypeDictionary, 0xD);
    // This owner handle is what sets the two dictionaries apart; the root has none.
    owned->owner = Handle(0xC);
    auto rootObject = std::make_unique<FakeObject>(dwg::DwgTypeDictionary, 0xC);
    rootObject->entries = {{"ACAD_GROUP", 0xD}, {"MISSING", 0x99}};
    // The root goes in first and the owned dictionary second, so taking simply the latest
    // dictionary as the root would fail the check below.
    FakeObject* rootAdded = static_cast<FakeObject*>(database.AddObject(std::move(rootObject)));
    database.AddObject(std::move(owned));
    EXPECT_EQ(database.GetRootDictionary(), rootAdded);
    ASSERT_NE(database.FindNamedObject("acad_group"), nullptr);
    EXPECT_EQ(database.FindNamedObject("acad_group")->ownHandle.ToUInt64(), 0xDu);
    // The entry exists but its handle 0x99 names no object, which gives the same null as a name
    // that is not listed.
    EXPECT_EQ(database.FindNamedObject("MISSING"), nullptr);
    EXPECT_EQ(database.FindNamedObject("NONE"), nullptr);
}

TEST(CDwgDatabase, TableRecordsAreFoundByNameInUpperCase) {
    CDwgDatabase database;
    FakeObject* layer = Add(database, dwg::DwgTypeLayer, 0x10, "Layer1");
    FakeObject* block = Add(database, dwg::DwgTypeBlockHeader, 0x11, "*U");
    // The block now has two names, *U as its record name and *U12 for DXF.
    // DwgTypeBlockHeaderByDxfName searches the second and DwgTypeBlockHeader the first, so *U12
    // under the plain type finds nothing.
    block->dxfName = "*U12";
    FakeObject* style = Add(database, dwg::DwgTypeMLineStyle, 0x12, "Standard");
    Add(database, dwg::DwgTypeLine, 0x13, "layer1");
    EXPECT_EQ(database.FindTableRecord(dwg::DwgTypeLayer, "layer1"), layer);
    EXPECT_EQ(database.FindTableRecord(dwg::DwgTypeBlockHeaderByDxfName, "*u12"), block);
    EXPECT_EQ(database.FindTableRecord(dwg::DwgTypeBlockHeader, "*U12"), nullptr);
    EXPECT_EQ(database.FindTableRecord(dwg::DwgTypeMLineStyle, "STANDARD"), style);
    // The line has a matching name, but a LINE is no table record, so the type alone rules it out.
    EXPECT_EQ(database.FindTableRecord(dwg::DwgTypeLine, "layer1"), nullptr);
}

// The name maps of a file's read answer as the scan in store order does: the first record of a
// name in any letter case, block records by their DXF name on request, nothing for other types;
// a record added after a map was made is found, and switching the maps off scans again.
TEST(CDwgDatabase, IndexedNameLookUpsAnswerAsTheScan) {
    CDwgDatabase database;
    Add(database, dwg::DwgTypeLayer, 0x10, "Walls");
    Add(database, dwg::DwgTypeLayer, 0x11, "WALLS");
    FakeObject* block = Add(database, dwg::DwgTypeBlockHeader, 0x12, "*U");
    block->dxfName = "*U12";
    Add(database, dwg::DwgTypeLine, 0x13, "doors");
    // Besides the hits, the list has an unknown name, an empty one, a type with no record in the
    // drawing and a type that has no table, since a map could answer these differently from a
    // scan.
    const std::vector<std::pair<int, std::string>> lookUps = {
        {dwg::DwgTypeLayer, "walls"},      {dwg::DwgTypeLayer, "WALLS"},
        {dwg::DwgTypeLayer, "none"},       {dwg::DwgTypeLayer, ""},
        {dwg::DwgTypeBlockHeader, "*u"},   {dwg::DwgTypeBlockHeaderByDxfName, "*u12"},
        {dwg::DwgTypeBlockHeader, "*U12"}, {dwg::DwgTypeLine, "doors"},
        {dwg::DwgTypeStyle, "STANDARD"},
    };
    // The answers are collected before the maps are switched on and serve as the reference for the
    // loop below.
    std::vector<CDwgObject*> scanned;
    for (const auto& [type, name] : lookUps) {
        scanned.push_back(database.FindTableRecord(type, name));
    }
    // Two layers are spelled Walls and WALLS; the one added first wins, even for the look-up that
    // matches the second letter for letter.
    EXPECT_EQ(scanned[0]->ownHandle.ToUInt64(), 0x10u);
    database.IndexRecordNames(true);
    for (size_t i = 0; i < lookUps.size(); ++i) {
        EXPECT_EQ(database.FindTableRecord(lookUps[i].first, lookUps[i].second), scanned[i])
            << lookUps[i].second;
    }
    // Added while the maps are in use, so the layer map made by the look-ups above has to take it
    // in.
    FakeObject* doors = Add(database, dwg::DwgTypeLayer, 0x14, "Doors");
    EXPECT_EQ(database.FindTableRecord(dwg::DwgTypeLayer, "DOORS"), doors);
    database.IndexRecordNames(false);
    EXPECT_EQ(database.FindTableRecord(dwg::DwgTypeLayer, "doors"), doors);
}

TEST(CDwgDatabase, DefaultRecordHandlesFollowTheirRecords) {
    CDwgDatabase database;
    Add(database, dwg::DwgTypeLayer, 0x10, "WALLS");
    Add(database, dwg::DwgTypeLayer, 0x11, "0");
    Add(database, dwg::DwgTypeLinetype, 0x14, "Continuous");
    Add(database, dwg::DwgTypeStyle, 0x15, "Standard");
    // The first pass has to search for the records; the second asks again once the answers are
    // known and must get the same ones.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(database.GetLayerZeroHandle().ToUInt64(), 0x11u);
        EXPECT_EQ(database.GetContinuousLinetypeHandle().ToUInt64(), 0x14u);
        EXPECT_EQ(database.GetStandardStyleHandle().ToUInt64(), 0x15u);
    }
    // Removing WALLS shifts the layer 0 from slot 1 to slot 0 of the store, so a remembered slot
    // must not be used without checking it.
    database.RemoveObject(Handle(0x10));
    EXPECT_EQ(database.GetLayerZeroHandle().ToUInt64(), 0x11u) << "the cached slot moved";
    database.RemoveObject(Handle(0x11));
    // With the record gone the answer must be an empty handle and not the remembered 0x11.
    EXPECT_EQ(database.GetLayerZeroHandle().GetByteCount(), 0);
}

TEST(CDwgDatabase, SpaceBlocksComeFromTheBlockControl) {
    CDwgDatabase database;
    FakeObject* control = Add(database, dwg::DwgTypeBlockControl, 0x1);
    // The control names both blocks before either exists. The blocks are therefore looked up when
    // asked for, and paper space gives null because no object has the handle 0x1B.
    control->modelSpaceBlock = Handle(0x1F, dwg::HandleCodeHardOwner);
    control->paperSpaceBlock = Handle(0x1B, dwg::HandleCodeHardOwner);
    FakeObject* model = Add(database, dwg::DwgTypeBlockHeader, 0x1F, "*MODEL_SPACE");
    EXPECT_EQ(database.GetModelSpaceBlock(), model);
    EXPECT_EQ(database.GetPaperSpaceBlock(), nullptr);
    EXPECT_EQ(control->GetTableRecords(), (std::vector<CDwgObject*>{model}));
}

TEST(CDwgDatabase, TypeIteratorWalksInStoreOrder) {
    CDwgDatabase database;
    Add(database, dwg::DwgTypeLine, 1);
    FakeObject* a = Add(database, dwg::DwgTypeArc, 2);
    Add(database, dwg::DwgTypeLine, 3);
    FakeObject* b = Add(database, dwg::DwgTypeArc, 4);
    dwg::TypeIterator it{0, dwg::DwgTypeArc};
    EXPECT_EQ(database.FirstOfType(it), a);
    // The position is the next index to look at and not that of the hit: the arc at index 1 leaves
    // 2.
    EXPECT_EQ(it.position, 2);
    EXPECT_EQ(database.NextOfType(it), b);
    EXPECT_EQ(database.NextOfType(it), nullptr);
    // After the last arc at index 3 the position is 4, the object count, and the failed search
    // leaves it there.
    EXPECT_EQ(it.position, 4);
}

TEST(CDwgDatabase, MakeHandleUsesAsFewBytesAsTheValueNeeds) {
    EXPECT_EQ(CDwgDatabase::MakeHandle(255).ToHexText(), "FF");
    // The step from 255 to 256 adds a whole byte, so the text grows from two digits to four, with
    // a leading zero.
    EXPECT_EQ(CDwgDatabase::MakeHandle(256).ToHexText(), "0100");
    // Zero still takes one byte and so differs from the empty handle that stands for no record
    // elsewhere.
    EXPECT_EQ(CDwgDatabase::MakeHandle(0).ToHexText(), "00");
    EXPECT_EQ(CDwgDatabase::MakeHandle(0x12345).ToHexText(), "012345");
    EXPECT_EQ(CDwgDatabase::MakeHandle(7).GetCode(), 0);
}

TEST(CDwgDatabase, NewHandleMovesTheSeedOn) {
    CDwgDatabase database;
    // Without a seed the first handle is FFFFFFFF. Counting on from it carries into a fifth byte,
    // which gives 0100000000.
    EXPECT_EQ(database.NewHandle().ToHexText(), "FFFFFFFF");
    EXPECT_EQ(database.headerVars.Find("HANDSEED")->text, "0100000000");
    // The seed is kept twice, as plain text and inside the tags of HANDSEED ORG, and both have to
    // move together.
    EXPECT_EQ(database.headerVars.Find("HANDSEED ORG")->tags, "G:5,H:0100000000");

    CDwgDatabase seeded;
    seeded.headerVars.AddText("HANDSEED", "20");
    seeded.headerVars.AddShort("HANDSEED ORG", 0, "G:5,H:20");
    // The stored seed is the next free handle, in hexadecimal: it is given out as it stands and
    // then raised, so two calls give 20 and 21 and leave 22.
    EXPECT_EQ(seeded.NewHandle().ToHexText(), "20");
    EXPECT_EQ(seeded.NewHandle().ToHexText(), "21");
    EXPECT_EQ(seeded.headerVars.Find("HANDSEED")->text, "22");
    EXPECT_EQ(seeded.headerVars.Find("HANDSEED ORG")->tags, "G:5,H:22");
    // The two variables are changed in place; adding new ones beside them would raise the count.
    EXPECT_EQ(seeded.headerVars.GetCount(), 2);
}

TEST(CDwgDatabase, NewHandleFromAnEmptySeedGivesNone) {
    CDwgDatabase database;
    database.headerVars.AddText("HANDSEED", "0");
    EXPECT_EQ(database.NewHandle().GetByteCount(), 0);
    // A seed of zero gives an empty handle and is left as it was, so asking again gives none
    // either.
    EXPECT_EQ(database.headerVars.Find("HANDSEED")->text, "0");
}

TEST(CDwgDatabase, HeaderStoreAsksTheDatabaseForRecordNames) {
    CDwgDatabase database;
    Add(database, dwg::DwgTypeLayer, 0x0F, "WALLS");
    // The variable stores only the handle of the layer, in its tags. The name has to come from the
    // database, which is passed in as the source of records.
    database.headerVars.AddShort("CLAYER", dwg::HandleCodeHardPointer, "G:8,H:0F");
    EXPECT_EQ(database.headerVars.GetHeaderDxfText("CLAYER", "0", database, 9), "WALLS");
    // An unknown handle gives an empty optional, so a missing record can't be mistaken for one
    // with an empty name.
    EXPECT_FALSE(database.FindRecord(Handle(0x10)).has_value());
}

TEST(CDwgDatabase, ResetKeepsOnlyTheOutputSettings) {
    CDwgDatabase database;
    Add(database, dwg::DwgTypeLayerControl, 2);
    database.realDigits = 4;
    database.folder = "/data/";
    database.dxfsave5Mode = 1;
    database.arcDivisions = 3;
    database.errorText = "loadDWGHedder ERROR";
    // Six different values show which part is cleared: the first three go to 0, while 4, 5 and 6
    // stay.
    database.locatorSeeker = {1, 2, 3, 4, 5, 6};
    database.layerNames[5] = "FIVE";
    database.sheetHeader[0] = 9;
    database.headerVars.AddText("HANDSEED", "20");
    // The source is a callable; after the reset it must be empty again, which the test reads
    // through its conversion to bool.
    database.dxfHeaderSources.julianDay = [] { return 2451545.0; };

    database.Reset();
    EXPECT_EQ(database.GetObjectCount(), 0);
    EXPECT_EQ(database.GetLayerControl(), nullptr);
    EXPECT_EQ(database.realDigits, 4);
    EXPECT_EQ(database.folder, "/data/");
    EXPECT_EQ(database.dxfsave5Mode, 0);
    EXPECT_EQ(database.arcDivisions, 40);
    EXPECT_EQ(database.errorText, "");
    EXPECT_EQ(database.locatorSeeker, (std::array<int32_t, 6>{0, 0, 0, 4, 5, 6}));
    EXPECT_EQ(database.layerNames.size(), 128u);
    EXPECT_EQ(database.layerNames[5], "");
    EXPECT_EQ(database.headerVars.GetCount(), 0);
    EXPECT_FALSE(database.dxfHeaderSources.julianDay);
    // Comparing with a newly made database covers the whole header, beyond the one byte changed
    // above.
    EXPECT_EQ(database.sheetHeader, CDwgDatabase().sheetHeader);
}

TEST(CDwgDatabase, SheetHeaderStartsAsALandscapeA4InMillimetres) {
    const CDwgDatabase database;
    const uint8_t* header = database.sheetHeader.data();
    // The offsets are written as numbers and not as the constants from sheet_header.h, so moving a
    // constant can't silently move the check along with it.
    EXPECT_EQ(header[582], 'm');
    EXPECT_EQ(header[583], 'm');
    EXPECT_EQ(header[584], 0);
    EXPECT_EQ(platform::LoadLeDouble(header + 592), 1.0);
    EXPECT_EQ(platform::LoadLeDouble(header + 600), 297.0);
    EXPECT_EQ(platform::LoadLeDouble(header + 608), 210.0);
    EXPECT_EQ(platform::LoadLe16(header + 616), 4);
    EXPECT_EQ(platform::LoadLe16(header + 642), 5);
    EXPECT_EQ(platform::LoadLe16(header + 644), 1);
    EXPECT_EQ(platform::LoadLeDouble(header + 654), 1.0);
    EXPECT_EQ(header[0], 0);
}

TEST(CDwgDatabase, ColoursMapToPens) {
    CDwgDatabase database;
    FakeObject* layer = Add(database, dwg::DwgTypeLayer, 0x10, "L");
    // The layer's colour is what colour 256 resolves to, provided the handle names this layer.
    layer->colour = 3;
    struct Case {
        int colour;
        uint64_t layer;
        int pen;
    };
    // Colours 0 and 13 go to pen 1, while 14 and -1 go to pen 12. Colour 256 takes the layer's
    // colour: layer 0x10 gives 3, and the unknown layer 0x99 gives 12.
    const Case plain[] = {{0, 0, 1},   {7, 0, 7},      {13, 0, 1},      {14, 0, 12},
                          {-1, 0, 12}, {256, 0x10, 3}, {256, 0x99, 12}, {5, 0, 5}};
    for (const Case& c : plain) {
        EXPECT_EQ(database.ColourToPen(c.colour, Handle(c.layer)), c.pen) << c.colour;
    }
    // The same database now maps to pens from 1 to 6: colour 7 gives 1 instead of 7, and colour
    // 256 on the layer of colour 3 gives 1 instead of 3.
    database.dxfsave5Mode = 1;
    const Case sixPens[] = {{7, 0, 1}, {2, 0, 6}, {12, 0, 5}, {256, 0x10, 1}, {0, 0, 1}};
    for (const Case& c : sixPens) {
        EXPECT_EQ(database.ColourToPen(c.colour, Handle(c.layer)), c.pen) << c.colour;
    }
}

TEST(CDwgDatabase, DwgLinkingHangsObjectsUnderTheirOwnersInFileOrder) {
    CDwgDatabase database;
    FakeObject* block = Add(database, dwg::DwgTypeBlockHeader, 0x1F);
    // The line that comes later in the file is added first, so store order and file order disagree
    // on purpose.
    FakeObject* second = Add(database, dwg::DwgTypeLine, 0x31);
    FakeObject* first = Add(database, dwg::DwgTypeLine, 0x30);
    FakeObject* dictionary = Add(database, dwg::DwgTypeDictionary, 0x40);
    FakeObject* entry = Add(database, dwg::DwgTypeXRecord, 0x41);
    FakeObject* orphan = Add(database, dwg::DwgTypeLine, 0x50);
    // Offset 100 against 200 decides the order among the block's children; without sorting by it,
    // the lines would hang in the order they were added.
    first->fileOffset = 100;
    second->fileOffset = 200;
    first->ownerRef = Handle(0x1F, dwg::HandleCodeSoftPointer);
    second->ownerRef = Handle(0x1F, dwg::HandleCodeSoftPointer);
    // The dictionary entry names its owner in another member than the lines do, and it ends among
    // the owned objects instead of the children.
    entry->owner = Handle(0x40);
    // No object has the handle 0x77, so linking must leave this line without an owner and carry on
    // with the others.
    orphan->ownerRef = Handle(0x77, dwg::HandleCodeSoftPointer);

    // Linking comes after all objects are added and their handles and offsets are set, since it
    // resolves each owner by handle.
    database.LinkObjectsAfterDwgLoad();
    EXPECT_EQ(std::vector<CDwgObject*>(block->GetChildren().begin(), block->GetChildren().end()),
              (std::vector<CDwgObject*>{first, second}));
    EXPECT_EQ(dictionary->GetOwnedObjects(), (std::vector<CDwgObject*>{entry}));
    EXPECT_EQ(orphan->GetOwnerCache(), nullptr);
    // The link works in both directions: the block lists the line, and the line finds the block.
    EXPECT_EQ(first->FindOwner(), block);
}

} // namespace
