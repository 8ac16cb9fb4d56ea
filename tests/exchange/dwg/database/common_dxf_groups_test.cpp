/*
 * Checks the DXF groups common to entities, in both directions, against a small database of fake
 * objects. The fixture fills the database with spaces, layers and linetypes under fixed handles;
 * Written runs one of the entity's write methods for a version, and Parse feeds a list of groups
 * to its common handler. Names and handles are resolved through the database, so many cases turn
 * on whether an object is found there. Both helpers work on the same entity, and what one call
 * sets is still there for the next call in that test.
 */
#include "exchange/dwg/database/dwg_object.h"

#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using dwg::CDwgObject;
using dwg::CDxfStream;
using dwg_test::DxfGroups;
using dwg_test::FakeObject;
using dwg_test::Handle;

namespace {

// The numbers a DXF stream takes as its version, also passed to SetVersion directly in the last
// test.
constexpr int R13 = 0;
constexpr int R14 = 1;
constexpr int R2000 = 2;

// Model and paper space, the layers "0" and "Walls", the linetypes CONTINUOUS and DASHED.
class CommonDxfGroups : public ::testing::Test {
protected:
    // The handles given here are the ones the tests expect: 1F and 20 as owners in group 330, 0x10
    // to 0x12 for layers, 0x14 and 0x15 for linetypes. Changing one means changing the expected
    // groups too.
    explicit CommonDxfGroups(bool withContinuous = true) {
        FakeObject* blocks = dwg_test::Add(database, dwg::DwgTypeBlockControl, 0x1);
        blocks->modelSpaceBlock = Handle(0x1F);
        blocks->paperSpaceBlock = Handle(0x20);
        dwg_test::Add(database, dwg::DwgTypeBlockHeader, 0x1F, "*Model_Space");
        dwg_test::Add(database, dwg::DwgTypeBlockHeader, 0x20, "*Paper_Space0");
        dwg_test::Add(database, dwg::DwgTypeLayer, 0x10, "0");
        dwg_test::Add(database, dwg::DwgTypeLayer, 0x11, "Walls");
        // The layer that the escaped name in LayerNameEscapesAreDecodedOnlyWhenAsked must lead to
        // once decoding is switched on.
        dwg_test::Add(database, dwg::DwgTypeLayer, 0x12, "\x82\xA0");
        if (withContinuous) {
            dwg_test::Add(database, dwg::DwgTypeLinetype, 0x14, "CONTINUOUS");
        }
        dwg_test::Add(database, dwg::DwgTypeLinetype, 0x15, "DASHED");
        entity = dwg_test::Add(database, dwg::DwgTypeLine, 0x2A);
    }

    // Takes the write method as a member pointer, so that the entity groups and the shorter object
    // groups go through the same helper.
    DxfGroups Written(int version, int (CDwgObject::*write)(CDxfStream&)) {
        return dwg_test::WrittenGroups([&](CDxfStream& s) { return (entity->*write)(s); }, version);
    }

    // Reads the entity's groups after its group 0 the way a class parser does, handing every
    // group to the common handler, and notes the codes the parser saw.
    int Parse(const DxfGroups& groups) {
        dwg_test::GroupStream input(groups);
        // The stream starts with the first group already read, so the first ReadGroup in the loop
        // moves past the opening group 0.
        CDxfStream& stream = input.stream;
        for (;;) {
            // Running out of groups before the next group 0 counts as a failure, so a list that
            // should parse has to end with a group 0.
            if (stream.ReadGroup() != 0 || stream.Group().code == dwg::DxfEndGroupCode) {
                return -1;
            }
            if (stream.Group().code == 0) {
                return 0;
            }
            // Noted before the handler runs, because the handler may read further groups itself: a
            // 102 block or a preview appears here only by its first code.
            seen.push_back(stream.Group().code);
            if (entity->ReadDxfCommonEntityGroup(stream) != 0) {
                return -1;
            }
        }
    }

    dwg::CDwgDatabase database;
    FakeObject* entity = nullptr;
    // Not emptied between calls of Parse, so it grows over a test that parses more than once.
    std::vector<int> seen;
};

// TEST_F builds its fixture without arguments, so leaving out CONTINUOUS takes a class of its own.
class CommonDxfGroupsWithoutContinuous : public CommonDxfGroups {
protected:
    CommonDxfGroupsWithoutContinuous() : CommonDxfGroups(false) {}
};

TEST_F(CommonDxfGroups, DefaultModelSpaceEntityWritesOnlyTheRequiredGroups) {
    entity->entityMode = dwg::EntityModeModelSpace;
    entity->layerRef = Handle(0x10, dwg::HandleCodeHardPointer);
    // The two versions differ only in the spelling of the by-layer linetype. Colour, lineweight,
    // scale, visibility and space are at their defaults and write no group.
    const DxfGroups r2000 = {{5, "2A"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {6, "ByLayer"}};
    const DxfGroups r14 = {{5, "2A"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {6, "BYLAYER"}};
    EXPECT_EQ(Written(R2000, &CDwgObject::WriteDxfCommonEntity), r2000);
    EXPECT_EQ(Written(R14, &CDwgObject::WriteDxfCommonEntity), r14);

    entity->layerRef = Handle(0x99, dwg::HandleCodeHardPointer);
    // Lineweight is held as an index, not as the DXF value: index 29 is written as -1,
    // right-aligned to six characters.
    entity->lineweight = 29; // by layer: -1
    const DxfGroups noLayer = {
        {5, "2A"}, {330, "1F"}, {100, "AcDbEntity"}, {6, "ByLayer"}, {370, "    -1"}};
    EXPECT_EQ(Written(R2000, &CDwgObject::WriteDxfCommonEntity), noLayer)
        << "a layer handle that leads nowhere writes no group 8";
}

TEST_F(CommonDxfGroups, EveryCommonGroupInItsPlace) {
    entity->entityMode = dwg::EntityModePaperSpace;
    entity->layerRef = Handle(0x11, dwg::HandleCodeHardPointer);
    // This field makes the linetype the entity's own in R14, the flags below do so in R2000. Both
    // are set because the same entity is written for both versions.
    entity->isByLayerLt = 0;
    entity->linetypeFlags = 3;
    entity->linetypeRef = Handle(0x15, dwg::HandleCodeHardPointer);
    entity->colour = 1;
    // Index 5 comes out as 18 in group 370, and only in R2000.
    entity->lineweight = 5;
    entity->linetypeScale = 2.0;
    entity->invisibility = 1;
    entity->hasPreview = 1;
    // A line of group 310 holds at most 127 bytes here, so 130 bytes give one full line of 254
    // hexadecimal digits and a second one with the remaining three bytes.
    entity->preview.assign(130, 0xAB);
    entity->xdictionaryRef = Handle(0x40, dwg::HandleCodeHardOwner);
    entity->reactorCount = 2;
    entity->reactors.AppendCopy(Handle(0x30, dwg::HandleCodeSoftPointer));
    // This reactor is stored relative to the entity: 0x2A plus one is written as the full handle
    // 2B.
    entity->reactors.AppendCopy(dwg::CDwgHandle(dwg::HandleCodeNext)); // own handle + 1

    // The part that does not depend on the version. It is also all that WriteDxfCommonObject
    // writes, as the last check of this test shows.
    const DxfGroups head = {{5, "2A"},
                            {102, "{ACAD_XDICTIONARY"},
                            {360, "40"},
                            {102, "}"},
                            {102, "{ACAD_REACTORS"},
                            {330, "30"},
                            {330, "2B"},
                            {102, "}"}};
    std::string fullLine;
    for (int i = 0; i < 127; ++i) {
        fullLine += "AB";
    }
    const DxfGroups tail = {{62, "     1"}, {48, "2.0"},     {60, "     1"},
                            {92, "   130"}, {310, fullLine}, {310, "ABABAB"}};

    DxfGroups r14 = head;
    // R14 writes the layer name in capitals; R2000 keeps it as the layer spells it.
    r14.insert(r14.end(),
               {{330, "20"}, {100, "AcDbEntity"}, {67, "     1"}, {8, "WALLS"}, {6, "DASHED"}});
    r14.insert(r14.end(), tail.begin(), tail.end());
    EXPECT_EQ(Written(R14, &CDwgObject::WriteDxfCommonEntity), r14);

    DxfGroups r2000 = head;
    r2000.insert(r2000.end(), {{330, "20"},
                               {100, "AcDbEntity"},
                               {67, "     1"},
                               {8, "Walls"},
                               {6, "DASHED"},
                               {62, "     1"},
                               {370, "    18"}});
    // R2000 puts the lineweight between colour and linetype scale. Group 62 is therefore listed
    // above, before 370, and the tail is taken from its second group on.
    r2000.insert(r2000.end(), tail.begin() + 1, tail.end());
    EXPECT_EQ(Written(R2000, &CDwgObject::WriteDxfCommonEntity), r2000);

    EXPECT_EQ(Written(R13, &CDwgObject::WriteDxfCommonObject), head);
}

TEST_F(CommonDxfGroups, LinetypeNamesByVersionAndFlags) {
    struct Case {
        int version;
        int16_t isByLayerLt;
        int16_t flags;
        uint64_t linetype;
        const char* expected;
    };
    // Before R2000 isByLayerLt alone decides: with 1 the flags value 3 has no effect. In R2000 the
    // flags decide: 0 by layer, 1 by block, 2 continuous, 3 the linetype of the handle. Handle
    // 0x99 is not in the database, and a linetype that cannot be found is written as by layer.
    const Case cases[] = {
        {R14, 1, 3, 0x15, "BYLAYER"},   {R14, 0, 3, 0x15, "DASHED"},
        {R13, 0, 3, 0x99, "BYLAYER"},   {R2000, 1, 0, 0x15, "ByLayer"},
        {R2000, 1, 1, 0x15, "ByBlock"}, {R2000, 1, 2, 0x15, "Continuous"},
        {R2000, 0, 3, 0x15, "DASHED"},  {R2000, 0, 3, 0x99, "ByLayer"},
    };
    for (const Case& c : cases) {
        entity->isByLayerLt = c.isByLayerLt;
        entity->linetypeFlags = c.flags;
        entity->linetypeRef = Handle(c.linetype, dwg::HandleCodeHardPointer);
        const DxfGroups groups = Written(c.version, &CDwgObject::WriteDxfCommonEntity);
        const auto six = std::find_if(groups.begin(), groups.end(),
                                      [](const auto& group) { return group.first == 6; });
        // Stops the test when no group 6 was written, since the next line reads through the
        // iterator.
        ASSERT_NE(six, groups.end());
        EXPECT_EQ(six->second, c.expected) << c.version << " " << c.flags;
    }
}

TEST_F(CommonDxfGroups, ReadsEveryCommonGroupAndLeavesTheRestToTheParser) {
    // The reactors come before the extension dictionary here, the reverse of the written order,
    // and the layer and linetype names are in lower case: neither may matter to the reader. The
    // three 330 groups inside the block are reactors; only the 330 after the blocks names the
    // owner.
    const DxfGroups groups = {
        {0, "LINE"},
        {5, "2A"},
        {102, "{ACAD_REACTORS"},
        {330, "30"},
        {330, "31"},
        {330, "32"},
        {102, "}"},
        {102, "{ACAD_XDICTIONARY"},
        {360, "40"},
        {102, "}"},
        {330, "1F"},
        {100, "AcDbEntity"},
        {8, "walls"},
        {6, "dashed"},
        {62, "1"},
        {370, "18"},
        {48, "2.0"},
        {60, "1"},
        {92, "3"},
        {310, "AABB"},
        {310, "CC"},
        {100, "AcDbLine"},
        {0, "ENDSEC"},
    };
    ASSERT_EQ(Parse(groups), 0);
    EXPECT_EQ(entity->ownHandle.Compare(Handle(0x2A)), 0);
    EXPECT_EQ(entity->ownHandle.GetCode(), 0);
    EXPECT_EQ(entity->reactorCount, 3);
    // DXF gives a handle's value without its code, so the reader has to supply the code that fits
    // each reference: soft pointer for reactors, hard owner for the dictionary, hard pointer for
    // layer and linetype.
    EXPECT_EQ(entity->reactors.GetAt(2)->GetCode(), dwg::HandleCodeSoftPointer);
    EXPECT_EQ(entity->xdictionaryRef.Compare(Handle(0x40)), 0);
    EXPECT_EQ(entity->xdictionaryRef.GetCode(), dwg::HandleCodeHardOwner);
    EXPECT_EQ(entity->entityMode, dwg::EntityModeModelSpace) << "the owner is *Model_Space";
    EXPECT_EQ(entity->layerRef.Compare(Handle(0x11)), 0);
    EXPECT_EQ(entity->layerRef.GetCode(), dwg::HandleCodeHardPointer);
    EXPECT_EQ(entity->linetypeRef.Compare(Handle(0x15)), 0);
    // One group 6 sets both forms, isByLayerLt for R13 and R14 and the flags for R2000, so the
    // entity can be written for either.
    EXPECT_EQ(entity->isByLayerLt, 0);
    EXPECT_EQ(entity->linetypeFlags, 3);
    EXPECT_EQ(entity->colour, 1);
    // The reverse of writing: the value 18 in group 370 becomes index 5.
    EXPECT_EQ(entity->lineweight, 5);
    EXPECT_EQ(entity->linetypeScale, 2.0);
    EXPECT_EQ(entity->invisibility, 1);
    EXPECT_EQ(entity->hasPreview, 1);
    // Group 92 announced three bytes, and the two 310 lines are joined to make them up.
    EXPECT_EQ(entity->preview, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(seen.back(), 100) << "the group after the preview reaches the parser";
}

TEST_F(CommonDxfGroups, SpaceFromGroup67OrFromTheOwner) {
    ASSERT_EQ(Parse({{0, "LINE"}, {67, "1"}, {0, "LINE"}}), 0);
    EXPECT_EQ(entity->entityMode, dwg::EntityModePaperSpace);

    // Put back because the entity still holds paper space from the first parse, which would hide a
    // failure of the second.
    entity->entityMode = 0;
    ASSERT_EQ(Parse({{0, "LINE"}, {330, "20"}, {0, "LINE"}}), 0);
    EXPECT_EQ(entity->entityMode, dwg::EntityModePaperSpace) << "a name holding *PAPER_SPACE";
    // The mode is deliberately not reset here: an owner that is no block has to leave it as it
    // was, which is paper space.
    ASSERT_EQ(Parse({{0, "LINE"}, {330, "11"}, {0, "LINE"}}), 0);
    EXPECT_EQ(entity->entityMode, dwg::EntityModePaperSpace) << "a layer is no owner";
}

TEST_F(CommonDxfGroups, DefaultsAreContinuousAndLayerZero) {
    // Group 62 says nothing about layer or linetype, so both references found below were filled in
    // by the handler itself from the database.
    ASSERT_EQ(Parse({{0, "LINE"}, {62, "5"}, {0, "LINE"}}), 0);
    EXPECT_EQ(entity->linetypeRef.Compare(Handle(0x14)), 0);
    EXPECT_EQ(entity->linetypeRef.GetCode(), dwg::HandleCodeHardPointer);
    EXPECT_EQ(entity->layerRef.Compare(Handle(0x10)), 0);
    EXPECT_EQ(entity->linetypeFlags, 0);
}

TEST_F(CommonDxfGroups, UnknownLinetypeKeepsContinuousButCountsAsOwn) {
    // The failed look-up leaves the default reference 0x14 in place, yet the flags become 3, so
    // the entity no longer follows its layer's linetype.
    ASSERT_EQ(Parse({{0, "LINE"}, {6, "NOSUCH"}, {0, "LINE"}}), 0);
    EXPECT_EQ(entity->linetypeRef.Compare(Handle(0x14)), 0);
    EXPECT_EQ(entity->linetypeFlags, 3);
    EXPECT_EQ(entity->isByLayerLt, 0);
}

TEST_F(CommonDxfGroups, LayerNameEscapesAreDecodedOnlyWhenAsked) {
    ASSERT_EQ(Parse({{0, "LINE"}, {8, "\\U+3042"}, {0, "LINE"}}), 0);
    EXPECT_EQ(entity->layerRef.Compare(Handle(0x10)), 0) << "no such layer: layer 0 stays";
    // The same group is parsed again with only this switch changed, so the different layer can
    // come from nothing else.
    database.dxfsave9Mode = 1;
    ASSERT_EQ(Parse({{0, "LINE"}, {8, "\\U+3042"}, {0, "LINE"}}), 0);
    EXPECT_EQ(entity->layerRef.Compare(Handle(0x12)), 0);
}

TEST_F(CommonDxfGroupsWithoutContinuous, LayerOfGroup8Stays) {
    // With no CONTINUOUS in the database the linetype reference stays empty throughout. Groups 62
    // and 48 come after the layer to show that the defaults are not applied a second time; if they
    // were, layer 0 (0x10) would replace 0x11.
    ASSERT_EQ(Parse({{0, "LINE"}, {8, "Walls"}, {62, "1"}, {48, "2"}, {0, "LINE"}}), 0);
    EXPECT_EQ(entity->layerRef.Compare(Handle(0x11)), 0);
    EXPECT_EQ(entity->linetypeRef.GetByteCount(), 0);
}

TEST_F(CommonDxfGroups, BrokenBlocksFail) {
    // In the first two cases the stream ends inside a block. In the third a group 0 comes before
    // the closing bracket, which fails even though a bracket follows later. In the fourth both
    // preview bytes are present, but no group comes after them.
    const DxfGroups cases[] = {
        {{0, "LINE"}, {102, "{ACAD_REACTORS"}, {330, "30"}},
        {{0, "LINE"}, {102, "{ACAD_XDICTIONARY"}, {360, "40"}},
        {{0, "LINE"}, {102, "{ACAD_REACTORS"}, {330, "30"}, {0, "LINE"}, {102, "}"}},
        {{0, "LINE"}, {92, "2"}, {310, "AABB"}},
    };
    for (const DxfGroups& groups : cases) {
        EXPECT_EQ(Parse(groups), -1) << dwg_test::GroupsText(groups);
    }
    ASSERT_EQ(Parse({{0, "LINE"}, {102, "{OTHER_APP"}, {102, "}"}, {0, "LINE"}}), 0)
        << "other 102 groups are passed over";
}

TEST_F(CommonDxfGroups, ObjectGroupsAreHandleAndBlocksOnly) {
    dwg_test::GroupStream input(
        {{5, "1A2"}, {8, "Walls"}, {102, "{ACAD_REACTORS"}, {330, "30"}, {102, "}"}});
    CDxfStream& stream = input.stream;
    // Three calls are enough for five groups, because the handler reads the whole reactor block in
    // one call. Group 8 is accepted but changes nothing, so the layer reference stays empty.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(entity->ReadDxfCommonObjectGroup(stream), 0);
        ASSERT_EQ(stream.ReadGroup(), 0);
    }
    EXPECT_EQ(entity->ownHandle.Compare(Handle(0x1A2)), 0);
    EXPECT_EQ(entity->layerRef.GetByteCount(), 0);
    EXPECT_EQ(entity->reactorCount, 1);
}

TEST(IsDictionaryEntryWritable, EntriesOfR2000OnlyAreLeftOutOfOlderVersions) {
    CDxfStream stream;
    for (int version : {R13, R14, R2000}) {
        stream.SetVersion(version);
        EXPECT_EQ(dwg::IsDictionaryEntryWritable(stream, "ACAD_LAYOUT"), version == R2000);
        // Lower case on purpose: entry names are matched whatever their case.
        EXPECT_EQ(dwg::IsDictionaryEntryWritable(stream, "acad_plotstylename"), version == R2000);
        EXPECT_TRUE(dwg::IsDictionaryEntryWritable(stream, "ACAD_GROUP"));
    }
}

} // namespace
