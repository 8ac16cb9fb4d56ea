// The section writers of a DXF save: the sections and their order, the tables and the object
// trees written through objects that record where they were written, the class names of each
// version, the layer names of R13 and R14, and the error texts.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/layer_name_guard.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dwg::CDwgDatabase;
using dwg_test::DxfGroups;
using dwg_test::Handle;

// An object of the class Base that writes one group 0 with its tag in place of its groups.
template <typename Base> class Recording : public Base {
public:
    // A handle of 0 leaves ownHandle as the base class made it. A result other than 0 becomes the
    // return value of WriteDxf, so an object can report a failure of its own.
    explicit Recording(std::string tag, uint64_t handle = 0, int result = 0)
        : m_tag(std::move(tag)), m_result(result) {
        if (handle != 0) {
            this->ownHandle = Handle(handle);
        }
    }
    // The tag is written before the result is returned, so an object built with result -1 still
    // puts its group into the stream. A failed write gives -1 whatever m_result holds.
    int WriteDxf(dwg::CDxfStream& stream) override {
        return stream.WriteGroupText(0, m_tag) != 0 ? -1 : m_result;
    }

private:
    std::string m_tag;
    int m_result;
};

// A recording object of any type and class flag, of the versions from firstVersion on.
class RecordingObject : public dwg_test::FakeObject {
public:
    // The flag and the entity mode are what the tests vary to steer an object into a section. The
    // default mode is the one of an entity that belongs to an owner, not to model or paper space.
    RecordingObject(std::string tag, int type, uint64_t handle, int16_t flag,
                    int16_t mode = dwg::EntityModeOwnerGiven, int result = 0)
        : FakeObject(type, handle), m_tag(std::move(tag)), m_result(result) {
        classObjectFlag = flag;
        entityMode = mode;
    }
    int WriteDxf(dwg::CDxfStream& stream) override {
        // A version without this record is a success that writes nothing, so a tag missing from
        // the file does not by itself mean that the save failed.
        if (!HasDxfRecord(stream.GetVersion())) {
            return 0;
        }
        return stream.WriteGroupText(0, m_tag) != 0 ? -1 : m_result;
    }
    bool HasDxfRecord(int version) const override { return version >= firstVersion; }

    // Versions count 0 for R13, 1 for R14 and 2 for R2000. The default 0 gives the object a record
    // in all three; 2 keeps it for R2000.
    int firstVersion = 0;

private:
    std::string m_tag;
    int m_result;
};

// Reads the file as pairs of lines, a group code and then its value. A missing or empty file gives
// no groups, and a code without a value line at the end is dropped.
DxfGroups ReadGroups(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    DxfGroups groups;
    std::string codeLine;
    std::string valueLine;
    while (std::getline(text, codeLine) && std::getline(text, valueLine)) {
        // The file is opened as binary, so a CR before the line feed survives getline and would
        // spoil the text comparisons. The code line needs no such step, because stoi stops at the
        // CR.
        if (!valueLine.empty() && valueLine.back() == '\r') {
            valueLine.pop_back();
        }
        groups.emplace_back(std::stoi(codeLine), valueLine);
    }
    return groups;
}

// Saves, checks the return value against expected and hands back the groups that reached the file.
// Removing the file each time keeps a later save that fails from being judged by the groups of an
// earlier one.
DxfGroups Saved(CDwgDatabase& database, int version, int expected = 0) {
    const std::string path = dwg_test::TestFilePath("saved.dxf");
    EXPECT_EQ(database.SaveDxf(path, version), expected) << database.errorText;
    DxfGroups groups = ReadGroups(path);
    std::remove(path.c_str());
    return groups;
}

// The section names in file order, then "EOF" when the file ends with it.
std::vector<std::string> Layout(const DxfGroups& groups) {
    std::vector<std::string> names;
    // The bound is written as i + 1 < size because size() - 1 would wrap around on an empty list.
    // It also guarantees that the group after SECTION, which holds the name, can be read.
    for (size_t i = 0; i + 1 < groups.size(); ++i) {
        if (groups[i] == std::pair<int, std::string>{0, "SECTION"}) {
            names.push_back(groups[i + 1].second);
        }
    }
    if (!groups.empty() && groups.back() == std::pair<int, std::string>{0, "EOF"}) {
        names.push_back("EOF");
    }
    return names;
}

// The group 0 texts of one section, its SECTION and ENDSEC left out.
std::vector<std::string> SectionObjects(const DxfGroups& groups, const std::string& name) {
    std::vector<std::string> tags;
    bool inside = false;
    for (size_t i = 0; i < groups.size(); ++i) {
        // Groups with other codes are skipped, so a value that happens to read SECTION or ENDSEC
        // under another code cannot open or close a section here.
        if (groups[i].first != 0) {
            continue;
        }
        if (groups[i].second == "SECTION") {
            // A SECTION with another name sets inside to false, so tags are collected from the
            // named section only, even if an ENDSEC were missing.
            inside = i + 1 < groups.size() && groups[i + 1].second == name;
        } else if (groups[i].second == "ENDSEC") {
            inside = false;
        } else if (inside) {
            tags.push_back(groups[i].second);
        }
    }
    return tags;
}

// Layout must equal this list exactly, so an additional section, such as one for a preview image,
// fails the comparison as much as a missing one.
const std::vector<std::string> FullLayout = {"HEADER",   "CLASSES", "TABLES", "BLOCKS",
                                             "ENTITIES", "OBJECTS", "EOF"};

TEST(DxfSave, ALoadedCorpusFileIsSavedWithTheSectionLayoutOfEachVersion) {
    CDwgDatabase database;
    ASSERT_EQ(database.LoadDxf(test_support::TestDataFolder() + "/exchange/dwg/example_r13.dxf"),
              0);
    // Preview bytes read from a file are never written back.
    database.previewBmp = {40, 0, 0, 0, 1, 2};
    // One loaded database is saved three times in a row, so a save that changed it in a harmful
    // way could show up in the next round. The version is also the index into acadver.
    for (int version = 0; version <= 2; ++version) {
        const DxfGroups groups = Saved(database, version);
        EXPECT_EQ(Layout(groups), FullLayout) << version;
        const std::string acadver[] = {"AC1012", "AC1014", "AC1015"};
        EXPECT_EQ(dwg_test::VariableGroups(groups, "$ACADVER"), (DxfGroups{{1, acadver[version]}}));
    }
}

TEST(DxfSave, TablesComeInTheirOrderWithTheirFirstRecordsAndNoneIsInventedOrEmpty) {
    CDwgDatabase database;
    auto* linetypes = static_cast<dwg::CDwgLinetypeControl*>(database.AddObject(
        std::make_unique<Recording<dwg::CDwgLinetypeControl>>("LTYPE TABLE", 0x5)));
    linetypes->byBlockRef = Handle(0x14);
    linetypes->byLayerRef = Handle(0x15);
    linetypes->entries.AppendCopy(Handle(0x16));
    linetypes->entries.AppendCopy(Handle(0x99)); // names nothing
    linetypes->entries.AppendCopy(Handle(0x17)); // beyond the entry count
    // With a count of 2 only the entries 0x16 and 0x99 are in play. 0x16 gives DASHED, 0x99 finds
    // no object and is passed over, and 0x17 lies past the count, so HIDDEN is not expected.
    // BYBLOCK and BYLAYER come first, from their own references.
    linetypes->entryCount = 2;
    for (const auto& [tag, handle] : std::vector<std::pair<std::string, uint64_t>>{
             {"BYBLOCK", 0x14}, {"BYLAYER", 0x15}, {"DASHED", 0x16}, {"HIDDEN", 0x17}}) {
        database.AddObject(std::make_unique<Recording<dwg::CDwgLinetypeTableRecord>>(tag, handle));
    }
    auto* layers = static_cast<dwg::CDwgControlObject*>(
        database.AddObject(std::make_unique<Recording<dwg::CDwgLayerControl>>("LAYER TABLE", 0x2)));
    layers->entries.AppendCopy(Handle(0x10));
    layers->entryCount = 1;
    database.AddObject(std::make_unique<Recording<dwg::CDwgLayerTableRecord>>("LAYER 0", 0x10));
    auto* blocks = static_cast<dwg::CDwgBlockControl*>(
        database.AddObject(std::make_unique<Recording<dwg::CDwgBlockControl>>("BLOCK TABLE", 0x1)));
    // No entry is appended to this control. The two space references alone are enough for the
    // table to be written, model space before paper space.
    blocks->modelSpaceRef = Handle(0x1F);
    blocks->paperSpaceRef = Handle(0x1B);
    database.AddObject(std::make_unique<RecordingObject>("*MODEL_SPACE", dwg::DwgTypeBlockHeader,
                                                         0x1F, dwg::ClassObjectOther));
    database.AddObject(std::make_unique<RecordingObject>("*PAPER_SPACE", dwg::DwgTypeBlockHeader,
                                                         0x1B, dwg::ClassObjectOther));
    // This control has no entries, and the expected list has neither its tag nor an ENDTAB for it.
    // Tables without any control in the database, such as text styles, are not expected either.
    database.AddObject(std::make_unique<Recording<dwg::CDwgVpEntHdrControl>>("VP", 0x3));

    const DxfGroups groups = Saved(database, 2);
    // The handles of the controls are 0x5, 0x2 and 0x1, so the order of the tables does not follow
    // rising handles.
    EXPECT_EQ(SectionObjects(groups, "TABLES"),
              (std::vector<std::string>{"LTYPE TABLE", "BYBLOCK", "BYLAYER", "DASHED", "ENDTAB",
                                        "LAYER TABLE", "LAYER 0", "ENDTAB", "BLOCK TABLE",
                                        "*MODEL_SPACE", "*PAPER_SPACE", "ENDTAB"}));
}

TEST(DxfSave, BlocksEntitiesAndObjectTreesComeInTheirSections) {
    CDwgDatabase database;
    const int16_t object = dwg::ClassObjectNonGraphical;
    const int16_t entity = dwg::ClassObjectEntity;
    database.AddObject(std::make_unique<RecordingObject>("BLOCK A", dwg::DwgTypeBlock, 0x40,
                                                         dwg::ClassObjectOther));
    database.AddObject(std::make_unique<RecordingObject>(
        "ENDBLK A", dwg::DwgTypeEndBlk, 0x41, dwg::ClassObjectOther, dwg::EntityModeModelSpace));
    database.AddObject(std::make_unique<RecordingObject>("LINE M", dwg::DwgTypeLine, 0x50, entity,
                                                         dwg::EntityModeModelSpace));
    database.AddObject(std::make_unique<RecordingObject>("LINE P", dwg::DwgTypeLine, 0x51, entity,
                                                         dwg::EntityModePaperSpace));
    // This line keeps the default mode, in which the owner is given, and so is expected in none of
    // the three sections checked below. LINE M and LINE P reach ENTITIES through their space
    // modes.
    database.AddObject(std::make_unique<RecordingObject>("LINE B", dwg::DwgTypeLine, 0x52, entity));
    // A root dictionary listing a child dictionary, which lists the root again and an object;
    // an R2000-only entry that R13 leaves out; an object no tree reaches.
    auto* root = static_cast<dwg_test::FakeObject*>(database.AddObject(
        std::make_unique<RecordingObject>("ROOT", dwg::DwgTypeDictionary, 0xC, object)));
    auto* child = static_cast<dwg_test::FakeObject*>(database.AddObject(
        std::make_unique<RecordingObject>("CHILD", dwg::DwgTypeDictionary, 0xD, object)));
    auto* layouts = static_cast<dwg_test::FakeObject*>(database.AddObject(
        std::make_unique<RecordingObject>("LAYOUTS", dwg::DwgTypeDictionary, 0xE, object)));
    database.AddObject(
        std::make_unique<RecordingObject>("LOOSE", dwg::DwgTypeXRecord, 0x60, object));
    auto* leaf = static_cast<dwg_test::FakeObject*>(database.AddObject(
        std::make_unique<RecordingObject>("LEAF", dwg::DwgTypeXRecord, 0x61, object)));
    // The order of the entries decides the order in the file: LAYOUTS is named first and precedes
    // CHILD, although CHILD was added earlier and has the lower handle.
    root->entries = {{"ACAD_LAYOUT", 0xE}, {"ACAD_GROUP", 0xD}};
    // The BACK entry closes a circle to the root. The walk must remember what it has written, or
    // it would not end; ROOT is expected once.
    child->entries = {{"BACK", 0xC}, {"LEAF", 0x61}};
    child->owner = Handle(0xC);
    layouts->owner = Handle(0xC);
    leaf->owner = Handle(0xD);

    const DxfGroups r2000 = Saved(database, 2);
    EXPECT_EQ(SectionObjects(r2000, "BLOCKS"), (std::vector<std::string>{"BLOCK A"}));
    EXPECT_EQ(SectionObjects(r2000, "ENTITIES"), (std::vector<std::string>{"LINE M", "LINE P"}));
    EXPECT_EQ(SectionObjects(r2000, "OBJECTS"),
              (std::vector<std::string>{"ROOT", "LAYOUTS", "CHILD", "LEAF", "LOOSE"}));
    // R13 has no ACAD_LAYOUT entry: the layouts dictionary comes last, with what no tree took.
    EXPECT_EQ(SectionObjects(Saved(database, 0), "OBJECTS"),
              (std::vector<std::string>{"ROOT", "CHILD", "LEAF", "LOOSE", "LAYOUTS"}));
}

// A layout (R2000 only) with its extension dictionary and a record in it; an entry whose handle
// a table record outside its table holds as well as the placeholder the entry names.
TEST(DxfSave, WhatHangsUnderAnObjectTheVersionLacksIsLeftOutAndOnlyObjectsAreEntered) {
    CDwgDatabase database;
    const int16_t object = dwg::ClassObjectNonGraphical;
    // The database takes over the object, and the returned pointer is only for setting it up
    // further. An owner of 0 stands for no owner and gives an empty handle.
    const auto add = [&](std::string tag, int type, uint64_t handle, int16_t flag, uint64_t owner) {
        auto* added = static_cast<RecordingObject*>(database.AddObject(
            std::make_unique<RecordingObject>(std::move(tag), type, handle, flag)));
        added->owner = owner != 0 ? Handle(owner) : dwg::CDwgHandle();
        return added;
    };
    add("ROOT", dwg::DwgTypeDictionary, 0xC, object, 0)->entries = {{"PAGES", 0xE},
                                                                    {"SHARED", 0x80}};
    add("PAGES", dwg::DwgTypeDictionary, 0xE, object, 0xC)->entries = {{"Layout1", 0x70}};
    // Only version 2 has a record for the layout. PAGES still lists 0x70 in the other versions and
    // is written there without it.
    add("LAYOUT", dwg::DwgTypeLayout, 0x70, object, 0xE)->firstVersion = 2;
    // No dictionary entry names 0x71; only its owner handle ties it to the layout. In R2000 it
    // therefore follows the trees, and in R13 and R14 it must go together with its owner.
    add("XDICT", dwg::DwgTypeDictionary, 0x71, object, 0x70)->entries = {{"DATA", 0x72}};
    // Two steps below the layout: its owner 0x71 exists in every version, but the owner of that
    // one does not. The check has to follow the whole chain of owners, not just the nearest.
    add("XREC", dwg::DwgTypeXRecord, 0x72, object, 0x71);
    // Added before the placeholder under the same handle 0x80. A lookup by handle alone could stop
    // at this record, while the SHARED entry must lead to the placeholder, the one flagged as an
    // object.
    add("RECORD", dwg::DwgTypeBlockHeader, 0x80, dwg::ClassObjectOther, 0);
    add("PLACEHOLDER", dwg::DwgTypePlaceHolder, 0x80, object, 0xC);

    // The trees first, then what no tree reached.
    const std::vector<std::string> whole = {"ROOT",        "PAGES", "LAYOUT",
                                            "PLACEHOLDER", "XDICT", "XREC"};
    // PLACEHOLDER comes after LAYOUT in the full list because the walk finishes everything below
    // PAGES before it takes the next entry of ROOT.
    const std::vector<std::string> withoutLayout = {"ROOT", "PAGES", "PLACEHOLDER"};
    for (const auto& [version, expected] :
         {std::pair{2, whole}, std::pair{1, withoutLayout}, std::pair{0, withoutLayout}}) {
        EXPECT_EQ(SectionObjects(Saved(database, version), "OBJECTS"), expected) << version;
    }
}

TEST(DxfSave, ClassApplicationNamesAreQuotedForR13AndR14Only) {
    CDwgDatabase database;
    database.classList.AddClass(500, 0, "ObjectDBX Classes", "AcDbRasterImage", "IMAGE", 0, 0x1F2);
    database.classList.AddClass(501, 0, "ObjectDBX Classes", "AcDbLayout", "LAYOUT", 0, 0x1F3);
    // Expected numbers go through the formatter of the stream, so the comparison as text holds
    // whatever padding it puts before the digits.
    const auto number = [](int value) { return dwg::CDxfStream::FormatInt(value); };
    const DxfGroups expectedImage = {{0, "CLASS"},    {1, "IMAGE"},      {2, "AcDbRasterImage"},
                                     {3, ""},         {90, number(127)}, {280, number(0)},
                                     {281, number(1)}};
    for (int version = 0; version <= 2; ++version) {
        const DxfGroups groups = Saved(database, version);
        const auto at =
            std::find(groups.begin(), groups.end(), std::pair<int, std::string>{2, "CLASSES"});
        ASSERT_NE(at, groups.end());
        // A class record is seven groups long. The first runs from at + 1 to at + 7, the second
        // from at + 8 to at + 14, so at + 12 is the group 90 of LAYOUT and at + 14 its group 281.
        DxfGroups image(at + 1, at + 8);
        DxfGroups expected = expectedImage;
        expected[3].second = version < 2 ? "\"ObjectDBX Classes\"" : "ObjectDBX Classes";
        EXPECT_EQ(image, expected) << version;
        EXPECT_EQ(*(at + 12), (std::pair<int, std::string>{90, number(0)}));
        EXPECT_EQ(*(at + 14), (std::pair<int, std::string>{281, number(0)}));
    }
}

TEST(DxfSave, FailuresNameTheirSection) {
    CDwgDatabase failingEntity;
    failingEntity.AddObject(std::make_unique<RecordingObject>(
        "LINE", dwg::DwgTypeLine, 0x30, dwg::ClassObjectEntity, dwg::EntityModeModelSpace, -1));
    Saved(failingEntity, 2, -1);
    EXPECT_EQ(failingEntity.errorText, "Save DXFEntities ERROR !!");

    CDwgDatabase emptySeed;
    // A HANDSEED of "0" makes the header writer fail, so the error text names the header and not a
    // later section.
    emptySeed.headerVars.AddText(5, "HANDSEED", "0");
    Saved(emptySeed, 0, -1);
    EXPECT_EQ(emptySeed.errorText, "Save DXFHeader ERROR !!");

    CDwgDatabase database;
    // A file that cannot be created fails before any section is written, so the error text stays
    // empty.
    EXPECT_EQ(database.SaveDxf(::testing::TempDir() + "no/such/folder.dxf", 2), -1);
    EXPECT_EQ(database.errorText, "");
    // A disk that fills up fails with the text, and the file keeps what it held.
    const std::string full = ::testing::TempDir() + "full.dxf";
    // The temporary stream closes at the end of this statement, so "old" is on disk before the
    // save begins.
    std::ofstream(full) << "old";
    {
        test_support::FileSizeLimit disk(64);
        EXPECT_EQ(database.SaveDxf(full, 2), -1);
    }
    EXPECT_FALSE(database.errorText.empty());
    std::ifstream kept(full);
    // A failed save must leave the earlier file whole, so the target may not be truncated or
    // overwritten before the new content is complete.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    std::remove(full.c_str());
}

TEST(DxfSave, R13AndR14GetValidLayerNamesThatAreRestoredAfterwards) {
    CDwgDatabase database;
    auto* layer = static_cast<dwg::CDwgLayerTableRecord*>(
        database.AddObject(std::make_unique<dwg::CDwgLayerTableRecord>()));
    layer->head.name = "a b";
    // The name and the record sit under the same index. The suffix in A_B_4 is one more than this
    // index 3.
    database.layerNames[3] = "a b";
    database.layerRecords[3] = layer;
    {
        // The guard changes the name for as long as it lives and puts it back at the end of the
        // block. For version 2 it leaves the name alone.
        const dwg::LayerNameGuard guard(database, 1);
        EXPECT_EQ(layer->head.name, "A_B_4");
    }
    EXPECT_EQ(layer->head.name, "a b");
    {
        const dwg::LayerNameGuard guard(database, 2);
        EXPECT_EQ(layer->head.name, "a b");
    }
    for (int version = 0; version <= 2; ++version) {
        Saved(database, version);
        EXPECT_EQ(layer->head.name, "a b") << version;
    }
}

TEST(DxfSave, ValidTableNames) {
    struct Case {
        std::string name;
        int16_t flags;
        std::string valid;
        // Tells whether a character was exchanged. Cutting a name to length does not count: 40
        // letters become 31 with replaced still false.
        bool replaced;
    };
    const std::string kanji = "\x88\x9F";  // a kanji of the first row
    const std::string symbol = "\x81\x9A"; // a symbol that names refuse
    // The length limit depends on replacement: a clean name keeps 31 characters, while "a." and 40
    // letters end at 27, two plus 25. A refused two-byte character becomes one underscore, not
    // two, so the kanji and "1" give "_1" under the flag. Letters keep their case here, unlike in
    // the names the layer guard sets.
    const std::vector<Case> cases = {
        {"Layer-1_$", 0, "Layer-1_$", false},
        {"a b", 0, "a_b", true},
        {std::string(40, 'x'), 0, std::string(31, 'x'), false},
        {"a." + std::string(40, 'x'), 0, "a_" + std::string(25, 'x'), true},
        {kanji + "1", 0, kanji + "1", false},
        {kanji + "1", dwg::TableNameNoDoubleByte, "_1", true},
        {symbol, 0, "_", true},
        {"\xB1", 0, "_", true},
    };
    for (const Case& c : cases) {
        const dwg::ValidTableName valid = dwg::MakeValidTableName(c.name, c.flags);
        EXPECT_EQ(valid.name, c.valid) << c.name;
        EXPECT_EQ(valid.replaced, c.replaced) << c.name;
    }
}

} // namespace
