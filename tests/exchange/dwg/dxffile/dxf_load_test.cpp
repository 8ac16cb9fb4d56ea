// The section dispatcher and the section readers of a DXF load, on small files built group by
// group: order rules, versions, files that end early, unknown material, the look-ahead, the
// thumbnail, and the links made after the load.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/table_controls.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/test_file_path.h"
#include "tests/support/run_python.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dwg::CDwgDatabase;
using dwg_test::DxfGroups;

// Puts the parts one after another in the order given. The other builders nest it to make sections
// from records and files from sections, so the order of the arguments is the order in the file.
DxfGroups Join(std::initializer_list<DxfGroups> parts) {
    DxfGroups all;
    for (const DxfGroups& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

DxfGroups Section(const std::string& name, const DxfGroups& body) {
    return Join({{{0, "SECTION"}, {2, name}}, body, {{0, "ENDSEC"}}});
}

DxfGroups Header(const std::string& version = "AC1015") {
    // The seed FFFF lies above the handles used in these files, so it collides with none of them.
    DxfGroups body = {{9, "$HANDSEED"}, {5, "FFFF"}};
    if (!version.empty()) {
        // $ACADVER goes in front of the seed, as the first variable. An empty version leaves it
        // out but keeps the section, which gives a header that does not tell its version.
        body.insert(body.begin(), {{9, "$ACADVER"}, {1, version}});
    }
    return Section("HEADER", body);
}

// The owner is fixed to handle 1, the BLOCK_RECORD table in Tables. A test that builds its own
// block table has to give it the same handle.
DxfGroups BlockRecord(const std::string& handle, const std::string& name) {
    return {{0, "BLOCK_RECORD"},           {5, handle}, {330, "1"}, {100, "AcDbSymbolTableRecord"},
            {100, "AcDbBlockTableRecord"}, {2, name}};
}

// Gives layer 0 and the records of the two spaces, with the handles 1F and 1B that Line and Blocks
// refer to. The last group is the ENDSEC; a test that adds a table cuts exactly that one off, so
// nothing may be put behind it.
DxfGroups Tables() {
    return Section("TABLES", Join({{{0, "TABLE"},
                                    {2, "LAYER"},
                                    {5, "2"},
                                    {330, "0"},
                                    {100, "AcDbSymbolTable"},
                                    {70, "1"},
                                    {0, "LAYER"},
                                    {5, "10"},
                                    {330, "2"},
                                    {100, "AcDbSymbolTableRecord"},
                                    {100, "AcDbLayerTableRecord"},
                                    {2, "0"},
                                    {70, "0"},
                                    {62, "7"},
                                    {0, "ENDTAB"},
                                    {0, "TABLE"},
                                    {2, "BLOCK_RECORD"},
                                    {5, "1"},
                                    {330, "0"},
                                    {100, "AcDbSymbolTable"},
                                    {70, "2"}},
                                   BlockRecord("1F", "*Model_Space"),
                                   BlockRecord("1B", "*Paper_Space"),
                                   {{0, "ENDTAB"}}}));
}

// The entities stand between BLOCK and ENDBLK, as a file has them for a block's own contents. The
// record handle goes into the owner group of both ends, and the name is written twice, in groups 2
// and 3.
DxfGroups BlockPair(const std::string& record, const std::string& begin, const std::string& end,
                    const std::string& name, const DxfGroups& entities = {}) {
    return Join({{{0, "BLOCK"},
                  {5, begin},
                  {330, record},
                  {100, "AcDbEntity"},
                  {8, "0"},
                  {100, "AcDbBlockBegin"},
                  {2, name},
                  {70, "0"},
                  {10, "0"},
                  {20, "0"},
                  {30, "0"},
                  {3, name},
                  {1, ""}},
                 entities,
                 {{0, "ENDBLK"},
                  {5, end},
                  {330, record},
                  {100, "AcDbEntity"},
                  {8, "0"},
                  {100, "AcDbBlockEnd"}}});
}

// The blocks of the two spaces are empty here, because their entities come from the ENTITIES
// section.
DxfGroups Blocks() {
    return Section("BLOCKS", Join({BlockPair("1F", "20", "21", "*Model_Space"),
                                   BlockPair("1B", "1C", "1D", "*Paper_Space")}));
}

// A line in paper space is marked twice, by the owner 1B and by group 67, and one in model space
// by the owner 1F alone. The group 67 has to come before the subclass part that is appended below.
DxfGroups Line(const std::string& handle, bool paperSpace = false) {
    DxfGroups line = {
        {0, "LINE"}, {5, handle}, {330, paperSpace ? "1B" : "1F"}, {100, "AcDbEntity"}};
    if (paperSpace) {
        line.emplace_back(67, "1");
    }
    DxfGroups rest = {{8, "0"},  {100, "AcDbLine"}, {10, "0"}, {20, "0"},
                      {30, "0"}, {11, "1"},         {21, "1"}, {31, "0"}};
    line.insert(line.end(), rest.begin(), rest.end());
    return line;
}

DxfGroups Entities(const DxfGroups& body) {
    return Section("ENTITIES", body);
}

// The smallest useful tree: C has the owner 0 and is the root, and it lists D under ACAD_GROUP,
// while D names C as its owner.
DxfGroups Objects() {
    return Section("OBJECTS", {{0, "DICTIONARY"},
                               {5, "C"},
                               {330, "0"},
                               {100, "AcDbDictionary"},
                               {3, "ACAD_GROUP"},
                               {350, "D"},
                               {0, "DICTIONARY"},
                               {5, "D"},
                               {330, "C"},
                               {100, "AcDbDictionary"}});
}

const DxfGroups EndOfFile = {{0, "EOF"}};

// A file that loads without error, in the order the sections need. Tests swap the entities and
// leave the rest, so a failure can be put down to what they passed in.
DxfGroups Complete(const DxfGroups& entities = Line("30")) {
    return Join({Header(), Tables(), Blocks(), Entities(entities), Objects(), EndOfFile});
}

// The file of the groups, loaded into the database.
int Load(CDwgDatabase& database, const DxfGroups& groups) {
    const std::string path = dwg_test::TestFilePath("load.dxf");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadDxf opens it.
    std::ofstream(path, std::ios::binary) << dwg_test::GroupsText(groups);
    const int result = database.LoadDxf(path);
    std::remove(path.c_str());
    return result;
}

// Takes the text as it is, for files that cannot be put as pairs of code and value, such as an
// empty one, a binary one or one with a byte order mark.
int LoadText(CDwgDatabase& database, const std::string& text) {
    const std::string path = dwg_test::TestFilePath("text.dxf");
    std::ofstream(path, std::ios::binary) << text;
    const int result = database.LoadDxf(path);
    std::remove(path.c_str());
    return result;
}

struct FileCase {
    const char* what;
    DxfGroups groups;
    int result;
    std::string errorText;
};

TEST(DxfLoad, SectionOrderVersionsAndEndsOfFile) {
    // Stops in the middle of an entity, without ENDSEC or EOF, so the ENTITIES reader meets the
    // end of the file while it still expects groups.
    const DxfGroups withoutEndsec = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "30"}};
    // The order rules are not the same for all sections: OBJECTS may stand before HEADER, but
    // CLASSES and TABLES may not, and BLOCKS and ENTITIES need TABLES first. A missing EOF is
    // accepted between sections, while an end inside a section fails. In "BLOCK without its
    // record" the owner handle 1F does exist, but no record is named B9, so the handle alone is
    // not enough.
    const std::vector<FileCase> cases = {
        {"complete", Complete(), 0, ""},
        {"TABLES before HEADER", Join({Tables(), Header(), Blocks(), EndOfFile}), -1, ""},
        {"CLASSES before HEADER", Join({Section("CLASSES", {}), Header(), EndOfFile}), -1, ""},
        {"BLOCKS before TABLES", Join({Header(), Blocks(), Tables(), EndOfFile}), -1, ""},
        {"ENTITIES before TABLES", Join({Header(), Entities(Line("30")), EndOfFile}), -1, ""},
        {"AC1009", Join({Header("AC1009"), EndOfFile}), -1, "Load HEADER SECTTION ERROR"},
        {"no $ACADVER", Join({Header(""), EndOfFile}), -1, "Load HEADER SECTTION ERROR"},
        {"AC1012", Join({Header("AC1012"), EndOfFile}), 0, ""},
        {"AC1014", Join({Header("AC1014"), EndOfFile}), 0, ""},
        {"AC1018", Join({Header("AC1018"), Tables(), Blocks(), EndOfFile}), 0, ""},
        {"AC1021", Join({Header("AC1021"), Tables(), Blocks(), EndOfFile}), 0, ""},
        {"HEADER and OBJECTS only", Join({Header(), Objects(), EndOfFile}), 0, ""},
        {"OBJECTS before HEADER", Join({Objects(), Header(), EndOfFile}), 0, ""},
        {"no EOF", Join({Header(), Tables(), Blocks(), Entities(Line("30"))}), 0, ""},
        {"a section twice", Join({Header(), Header(), EndOfFile}), 0, ""},
        {"end inside HEADER",
         {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}},
         -1,
         "Load HEADER SECTTION ERROR"},
        {"end inside CLASSES", Join({Header(), {{0, "SECTION"}, {2, "CLASSES"}, {0, "CLASS"}}}), -1,
         "Load CLASS SECTTION ERROR"},
        {"end inside TABLES", Join({Header(), {{0, "SECTION"}, {2, "TABLES"}}}), -1,
         "Load TABLES SECTTION ERROR"},
        {"end inside ENTITIES", Join({Header(), Tables(), Blocks(), withoutEndsec}), -1,
         "Load ENTITIES SECTTION ERROR"},
        {"end inside OBJECTS", Join({Header(), {{0, "SECTION"}, {2, "OBJECTS"}}}), -1,
         "Load OBJECTS SECTTION ERROR"},
        {"unknown table", Join({Header(), Section("TABLES", {{0, "TABLE"}, {2, "FOO"}})}), -1,
         "Load TABLES SECTTION ERROR"},
        {"BLOCK without its record",
         Join({Header(), Tables(), Section("BLOCKS", BlockPair("1F", "40", "41", "B9"))}), -1,
         "Load BLOCKS SECTTION ERROR"},
        {"ENTITIES without block records",
         Join({Header(), Section("TABLES", {}), Entities(Line("30"))}), -1,
         "Load ENTITIES SECTTION ERROR"},
        {"POLYLINE without subclass marker",
         Complete({{0, "POLYLINE"}, {5, "30"}, {8, "0"}, {66, "1"}, {70, "0"}}), -1,
         "Load ENTITIES SECTTION ERROR"},
        {"unknown sections passed over",
         Join({Section("FOO", {{0, "THING"}, {70, "2"}}), Header(), Section("BAR", {}), EndOfFile}),
         0, ""},
        {"no HEADER at all", Join({Objects(), EndOfFile}), -1, ""},
    };
    for (const FileCase& c : cases) {
        CDwgDatabase database;
        EXPECT_EQ(Load(database, c.groups), c.result) << c.what;
        // The text is compared on success as well, where it must be empty. It also tells two kinds
        // of failure apart: a wrong order or a missing HEADER leaves it empty, while a failure
        // inside a section names that section.
        EXPECT_EQ(database.errorText, c.errorText) << c.what;
    }
}

// A group 2 with a section's name inside unknown material starts that section.
TEST(DxfLoad, ASectionNameInsideUnknownMaterialStartsTheSection) {
    CDwgDatabase database;
    // FOO has no ENDSEC, so the reader is still passing over unknown groups when HEADER comes.
    // Finding AC1014 below shows that the header was really read and not skipped with the rest.
    const DxfGroups groups =
        Join({{{0, "SECTION"}, {2, "FOO"}, {0, "THING"}}, Header("AC1014"), EndOfFile});
    EXPECT_EQ(Load(database, groups), 0);
    ASSERT_NE(database.headerVars.Find("ACADVER"), nullptr);
    EXPECT_EQ(database.headerVars.Find("ACADVER")->text, "AC1014");
}

// Files that are no text DXF of these versions fail, so that another reader can take them.
TEST(DxfLoad, FilesThatAreNoDxfFail) {
    // The third text is given with its length because it holds zero bytes, at the first of which a
    // plain C string would end. The last one is well-formed DXF text, but its ENTITIES section
    // comes without a HEADER or TABLES before it.
    const std::vector<std::string> texts = {
        "",
        "AutoCAD Binary DXF\r\n\x1a",
        std::string("AutoCAD Binary DXF\r\n\x1a\0\0\x02HEADER\0", 29),
        "hello\nworld\n",
        "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n",
    };
    for (const std::string& text : texts) {
        CDwgDatabase database;
        EXPECT_EQ(LoadText(database, text), -1) << text;
    }
    CDwgDatabase database;
    // A file that cannot be opened gives the same -1 as a bad one, and no error text.
    EXPECT_EQ(database.LoadDxf(dwg_test::TestFilePath("missing.dxf")), -1);
    EXPECT_EQ(database.errorText, "");
}

// Some Windows editors begin a DXF file with a UTF-8 byte order mark: the file reads as without
// it. Further on, the mark is part of its line, as before.
TEST(DxfLoad, AByteOrderMarkAtTheStartIsPassedOver) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string text = dwg_test::GroupsText(Complete(Join({Line("30"), Line("31")})));
    CDwgDatabase marked;
    ASSERT_EQ(LoadText(marked, mark + text), 0);
    const dwg::CDwgObject* modelSpace = marked.GetModelSpaceBlock();
    ASSERT_NE(modelSpace, nullptr);
    EXPECT_EQ(modelSpace->GetChildren().size(), 2u);
    ASSERT_NE(marked.headerVars.Find("ACADVER"), nullptr);
    EXPECT_EQ(marked.headerVars.Find("ACADVER")->text, "AC1015");
    // Finds the first group code 9 and steps over the line break in front of it, so the position
    // is the start of that code line. With the mark put there the line is no longer a number, and
    // the load fails.
    const size_t variable = text.find("\r\n9\r\n") + 2;
    CDwgDatabase markedInside;
    EXPECT_EQ(LoadText(markedInside, text.substr(0, variable) + mark + text.substr(variable)), -1);
}

TEST(DxfLoad, UnknownEntitiesStayInModelSpaceAndUnknownObjectsAreDropped) {
    // The entity has no owner and no subclass marker. It still gets a place in model space, behind
    // the line, so its position and handle survive even though its type is not known.
    const DxfGroups unknownEntity = {{0, "WIDGET"}, {5, "31"}, {8, "0"}, {70, "3"}};
    const DxfGroups groups =
        Join({Header(), Tables(), Blocks(), Entities(Join({Line("30"), unknownEntity})),
              Section("OBJECTS", {{0, "GADGET"}, {5, "50"}, {330, "C"}, {90, "4"}}), EndOfFile});
    CDwgDatabase database;
    ASSERT_EQ(Load(database, groups), 0);
    const dwg::CDwgObject* modelSpace = database.GetModelSpaceBlock();
    ASSERT_NE(modelSpace, nullptr);
    ASSERT_EQ(modelSpace->GetChildren().size(), 2u);
    EXPECT_EQ(modelSpace->GetChildren().back()->typeNumber, dwg::DwgTypeUnknown);
    EXPECT_EQ(modelSpace->GetChildren().back()->ownHandle.ToUInt64(), 0x31u);
    // The database has no object at all with the handle of GADGET: in contrast to the entity, an
    // unknown object leaves no placeholder behind.
    EXPECT_EQ(database.FindByHandle(CDwgDatabase::MakeHandle(0x50)), nullptr);
}

TEST(DxfLoad, EntitiesOfEachSpaceAreChainedInFileOrder) {
    CDwgDatabase database;
    ASSERT_EQ(
        Load(database, Complete(Join({Line("30"), Line("31", true), Line("32"), Line("33")}))), 0);
    const auto* modelSpace = dynamic_cast<dwg::CDwgBlockHeader*>(database.GetModelSpaceBlock());
    ASSERT_NE(modelSpace, nullptr);
    std::vector<uint64_t> chain;
    for (const dwg::CDwgObject* child : modelSpace->GetChildren()) {
        chain.push_back(child->ownHandle.ToUInt64());
        EXPECT_EQ(child->entityMode, dwg::EntityModeModelSpace);
        EXPECT_EQ(child->noLinks, 0);
    }
    EXPECT_EQ(chain, (std::vector<uint64_t>{0x30, 0x32, 0x33}));
    const auto& children = modelSpace->GetChildren();
    // The second child is 32, the one with a neighbour on both sides, so both of its links can be
    // checked: back to 30 and on to 33.
    const dwg::CDwgObject* middle = *std::next(children.begin());
    EXPECT_EQ(middle->prevEntityRef.ToUInt64(), 0x30u);
    EXPECT_EQ(middle->nextEntityRef.ToUInt64(), 0x33u);
    ASSERT_EQ(modelSpace->handles.GetCount(), 4);
    EXPECT_EQ(modelSpace->handles.GetAt(1)->ToUInt64(), 0x30u);
    EXPECT_EQ(modelSpace->handles.GetAt(2)->ToUInt64(), 0x33u);
    const auto* paperSpace = dynamic_cast<dwg::CDwgBlockHeader*>(database.GetPaperSpaceBlock());
    ASSERT_NE(paperSpace, nullptr);
    ASSERT_EQ(paperSpace->GetChildren().size(), 1u);
    // With a single entity in the block, the place for the first entity holds that one, 31.
    EXPECT_EQ(paperSpace->handles.GetAt(1)->ToUInt64(), 0x31u);
}

TEST(DxfLoad, BlockEntitiesBelongToTheirBlockRecord) {
    const DxfGroups blocks = Section(
        "BLOCKS", Join({BlockPair("1F", "20", "21", "*Model_Space"),
                        BlockPair("1B", "1C", "1D", "*Paper_Space"),
                        BlockPair("40", "41", "44", "Part", Join({Line("42"), Line("43")}))}));
    const DxfGroups tables = Section(
        "TABLES", Join({{{0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {330, "0"}, {70, "3"}},
                        BlockRecord("1F", "*Model_Space"),
                        BlockRecord("1B", "*Paper_Space"),
                        BlockRecord("40", "PART"),
                        {{0, "ENDTAB"}}}));
    CDwgDatabase database;
    ASSERT_EQ(Load(database, Join({Header(), tables, blocks, EndOfFile})), 0);
    const auto* part = dynamic_cast<dwg::CDwgBlockHeader*>(
        database.FindTableRecord(dwg::DwgTypeBlockHeaderByDxfName, "part"));
    ASSERT_NE(part, nullptr);
    // The same layout as for the spaces, with all four places checked: BLOCK 41, first entity 42,
    // last entity 43, ENDBLK 44.
    ASSERT_EQ(part->handles.GetCount(), 4);
    EXPECT_EQ(part->handles.GetAt(0)->ToUInt64(), 0x41u);
    EXPECT_EQ(part->handles.GetAt(1)->ToUInt64(), 0x42u);
    EXPECT_EQ(part->handles.GetAt(2)->ToUInt64(), 0x43u);
    EXPECT_EQ(part->handles.GetAt(3)->ToUInt64(), 0x44u);
    ASSERT_EQ(part->GetChildren().size(), 2u);
    // Entities of an ordinary block carry another mode than those of model space, one that says
    // their owner is given by handle.
    EXPECT_EQ(part->GetChildren().front()->entityMode, dwg::EntityModeOwnerGiven);
    EXPECT_EQ(part->GetChildren().front()->nextEntityRef.ToUInt64(), 0x43u);
}

TEST(DxfLoad, TheTablesGetAViewportEntityHeaderTable) {
    CDwgDatabase database;
    ASSERT_EQ(Load(database, Complete()), 0);
    // No table in the file is of this kind, so the control found here and its single record were
    // made by the load. The record must also be in the store, since the control lists just its
    // handle.
    const dwg::CDwgObject* control = database.GetVpEntHdrControl();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->GetHandleList()->GetCount(), 1);
    const dwg::CDwgObject* record = database.FindByHandle(*control->GetHandleList()->GetAt(0));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->typeNumber, dwg::DwgTypeVpEntHdr);
    EXPECT_EQ(database.GetRootDictionary()->ownHandle.ToUInt64(), 0xCu);
}

// A table's 70 group states its size, which may run past the records that follow it; each
// control counts the records it lists, so the drawing saves as DWG and its controls read back
// with those counts.
TEST(DxfLoad, AControlCountsTheRecordsThatFollowItAndSavesAsDwg) {
    struct Case {
        const char* table;
        const char* stated;
        DxfGroups records;
        int listed;
    };
    // The owner 9 is the handle of the table built in the loop. That handle is also how the
    // control is found again after the load and in each saved copy.
    const DxfGroups appId = {{0, "APPID"},
                             {5, "12"},
                             {330, "9"},
                             {100, "AcDbSymbolTableRecord"},
                             {100, "AcDbRegAppTableRecord"},
                             {2, "ACAD"},
                             {70, "0"}};
    // The stated size is wrong in both directions: 12 for no record and 8 for one are too many, 0
    // for one is too few. In each row the count of the records really listed must win.
    const std::vector<Case> cases = {
        {"VIEW", "12", {}, 0},
        {"APPID", "8", appId, 1},
        {"APPID", "0", appId, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " stated " + c.stated);
        const DxfGroups table =
            Join({{{0, "TABLE"}, {2, c.table}, {5, "9"}, {330, "0"}, {70, c.stated}},
                  c.records,
                  {{0, "ENDTAB"}}});
        // The block table states 2 and lists the two spaces, which its control keeps apart.
        const DxfGroups tables = Tables();
        // The ENDSEC of the finished section is taken off, the further table put in and the
        // section closed again, so all tables stand in one TABLES section.
        const DxfGroups withTable =
            Join({DxfGroups(tables.begin(), tables.end() - 1), table, {{0, "ENDSEC"}}});
        CDwgDatabase database;
        ASSERT_EQ(Load(database, Join({Header(), withTable, Blocks(), Entities(Line("30")),
                                       Objects(), EndOfFile})),
                  0);
        const dwg::CDwgObject* control = database.FindByHandle(CDwgDatabase::MakeHandle(9));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetHandleList()->GetCount(), c.listed);
        const std::string saved = dwg_test::TestFilePath("counted.dwg");
        // All three versions are saved from the same loaded database under the same file name, so
        // each save replaces the one before. Reading into a new database each time keeps the
        // results apart.
        for (int version : {0, 1, 2}) {
            ASSERT_EQ(database.SaveDwg(saved, version), 0) << "version " << version;
            CDwgDatabase reloaded;
            ASSERT_EQ(reloaded.LoadDwg(saved), 0) << "version " << version;
            const auto* view = dynamic_cast<const dwg::CDwgControlObject*>(
                reloaded.FindByHandle(CDwgDatabase::MakeHandle(9)));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->entryCount, c.listed);
            const auto* blocks =
                dynamic_cast<const dwg::CDwgControlObject*>(reloaded.GetBlockControl());
            ASSERT_NE(blocks, nullptr);
            EXPECT_EQ(blocks->entryCount, 0);
        }
        std::remove(saved.c_str());
    }
}

// The thumbnail of R2000 files: a bitmap information header keeps the bytes as the bitmap,
// anything else is a metafile; a count cuts the bytes; other versions pass the section over.
TEST(DxfLoad, ThumbnailBitmapAgainstMetafile) {
    struct Case {
        std::string version;
        DxfGroups groups;
        std::vector<uint8_t> bitmap;
        std::vector<uint8_t> metafile;
    };
    // The first four bytes decide, read with the low byte first: 28000000 is 40, the size of a
    // bitmap information header, and 01000000 is 1, hence a metafile. In the first row the count 5
    // cuts six bytes to five. In the third the count is far larger than the data and cuts nothing,
    // and the single byte 28 is too short to be read as a header size, so it goes to the metafile.
    const std::vector<Case> cases = {
        {"AC1015", {{90, "5"}, {310, "28000000"}, {310, "0102"}}, {40, 0, 0, 0, 1}, {}},
        {"AC1015", {{310, "01000000"}, {310, "09"}}, {}, {1, 0, 0, 0, 9}},
        {"AC1015", {{90, "9999999"}, {310, "28"}}, {}, {40}},
        {"AC1015", {}, {}, {}},
        {"AC1018", {{90, "4"}, {310, "28000000"}}, {}, {}},
    };
    for (const Case& c : cases) {
        CDwgDatabase database;
        ASSERT_EQ(Load(database,
                       Join({Header(c.version), Section("THUMBNAILIMAGE", c.groups), EndOfFile})),
                  0);
        EXPECT_EQ(database.previewBmp, c.bitmap) << c.version;
        EXPECT_EQ(database.previewWmf, c.metafile) << c.version;
    }
}

// Sets the flag on its first call, which makes the load stop at the earliest point where it
// reports progress. The returned 0 is not what cancels; the flag is.
int CancelAtOnce(void*, int, int, int* cancel) {
    *cancel = 1;
    return 0;
}

TEST(DxfLoad, ACancelFromTheProgressCallbackEndsTheLoad) {
    CDwgDatabase database;
    database.progressCallback = CancelAtOnce;
    // A cancel has a result of its own, -2, so a caller can tell it from a file that failed with
    // -1. It leaves no error text.
    EXPECT_EQ(Load(database, Complete()), -2);
    EXPECT_EQ(database.errorText, "");
}

// Writes no group 330, which leaves the owner open. Each entry is named after its handle with an E
// in front, so the entry for D is "ED".
DxfGroups Dictionary(const std::string& handle, const std::vector<std::string>& entries) {
    DxfGroups dictionary = {{0, "DICTIONARY"}, {5, handle}, {100, "AcDbDictionary"}};
    for (const std::string& entry : entries) {
        dictionary.insert(dictionary.end(), {{3, "E" + entry}, {350, entry}});
    }
    return dictionary;
}

// R13 files write no owner group for their objects. The dictionary that lists an object owns
// it, the root stays the one that nothing lists, and two dictionaries that list each other do
// not come to own each other.
TEST(DxfLoad, ObjectsWithoutAnOwnerGroupBelongToTheDictionaryListingThem) {
    // C lists D and E, and D lists the record F, so two levels of ownership have to be worked out.
    // A1 and A2 list each other: A1 comes first and becomes the owner of A2, after which the entry
    // that leads back must not make A2 the owner of A1.
    const DxfGroups objects =
        Section("OBJECTS", Join({Dictionary("C", {"D", "E"}),
                                 Dictionary("D", {"F"}),
                                 Dictionary("E", {}),
                                 {{0, "XRECORD"}, {5, "F"}, {100, "AcDbXrecord"}, {1, "kept"}},
                                 Dictionary("A1", {"A2"}),
                                 Dictionary("A2", {"A1"})}));
    CDwgDatabase database;
    ASSERT_EQ(Load(database, Join({Header("AC1012"), Tables(), Blocks(), objects, EndOfFile})), 0);
    const std::pair<uint64_t, uint64_t> owners[] = {{0xD, 0xC}, {0xE, 0xC},   {0xF, 0xD},
                                                    {0xC, 0},   {0xA2, 0xA1}, {0xA1, 0}};
    for (const auto& [object, owner] : owners) {
        SCOPED_TRACE(object);
        const dwg::CDwgObject* found = database.FindByHandle(CDwgDatabase::MakeHandle(object));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetOwnerHandle().ToUInt64(), owner);
    }
    ASSERT_NE(database.GetRootDictionary(), nullptr);
    // A1 ends up without an owner as well, so having none does not single out the root. C comes
    // before it in the file and must be the one taken.
    EXPECT_EQ(database.GetRootDictionary()->ownHandle.ToUInt64(), 0xCu);
    // Ownership is recorded from both sides: the root also lists what it owns, D and E. F belongs
    // to D and does not count here.
    ASSERT_EQ(database.GetRootDictionary()->GetOwnedObjects().size(), 2u);
}

// The group 2 values of the records of one type in a DXF file, in file order.
std::vector<std::string> NamesOf(const std::string& path, const std::string& type) {
    std::ifstream file(path);
    std::vector<std::string> names;
    std::string code;
    std::string value;
    bool inRecord = false;
    while (std::getline(file, code) && std::getline(file, value)) {
        // Codes and values may be padded with blanks, and a line may end in a carriage return, so
        // both lines are trimmed before they are compared.
        const auto trim = [](const std::string& text) {
            const size_t first = text.find_first_not_of(" \r");
            const size_t last = text.find_last_not_of(" \r");
            return first == std::string::npos ? std::string()
                                              : text.substr(first, last - first + 1);
        };
        if (trim(code) == "0") {
            // Each group 0 ends the record before it and decides whether the next one counts. The
            // heading of the block record table has the value TABLE there, so the table's own name
            // in group 2 is not taken for a record's name.
            inRecord = trim(value) == type;
        } else if (inRecord && trim(code) == "2") {
            names.push_back(trim(value));
        }
    }
    return names;
}

// A file may list block records without a BLOCKS section: written again, each record and each
// INSERT of it carries the name it was read under, by the table-name rule; a further paper
// space stays out of R13 files.
TEST(DxfLoad, BlockRecordsWithoutTheirBlockKeepTheirNames) {
    const DxfGroups tables =
        Section("TABLES", Join({{{0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {70, "5"}},
                                BlockRecord("1F", "*Model_Space"),
                                BlockRecord("1B", "*Paper_Space"),
                                BlockRecord("40", "*Paper_Space0"),
                                BlockRecord("41", "*U7"),
                                BlockRecord("42", "Part one"),
                                {{0, "ENDTAB"}}}));
    // An INSERT refers to its block by name and not by handle, so if a record were renamed on
    // writing and its INSERT not, the two would no longer match.
    const DxfGroups insert = {
        {0, "INSERT"},   {5, "50"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockReference"},
        {2, "Part one"}, {10, "0"}, {20, "0"},           {30, "0"}};
    struct Case {
        int version;
        std::vector<std::string> records;
        std::string inserted;
    };
    // R2000 keeps the names as they were read. R13 writes them in upper case with the blank turned
    // into an underscore, so "Part one" becomes PART_ONE in the record and in the INSERT alike,
    // and *Paper_Space0 is left out.
    const Case cases[] = {
        {2, {"*Model_Space", "*Paper_Space", "*Paper_Space0", "*U7", "Part one"}, "Part one"},
        {0, {"*MODEL_SPACE", "*PAPER_SPACE", "*U7", "PART_ONE"}, "PART_ONE"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.version);
        CDwgDatabase database;
        // Each version starts from a fresh load, so nothing that one save may change in the
        // database can reach the next.
        ASSERT_EQ(Load(database, Join({Header(), tables, Entities(insert), EndOfFile})), 0);
        const std::string path = dwg_test::TestFilePath("names.dxf");
        ASSERT_EQ(database.SaveDxf(path, test.version), 0) << database.errorText;
        EXPECT_EQ(NamesOf(path, "BLOCK_RECORD"), test.records);
        EXPECT_EQ(NamesOf(path, "INSERT"), std::vector<std::string>{test.inserted});
        std::remove(path.c_str());
    }
}

// A file of images without an image dictionary, nor any dictionary: its image definitions are
// filed in an image dictionary under their file's names, in a named-object dictionary made for
// them, with handles after the file's highest.
TEST(DxfLoad, ImageDefinitionsThatNoDictionaryListsAreFiledInTheImageDictionary) {
    CDwgDatabase database;
    ASSERT_EQ(
        database.LoadDxf(test_support::TestDataFolder() + "/exchange/dwg/images/pictures.dxf"), 0);
    ASSERT_NE(database.GetRootDictionary(), nullptr);
    const dwg::CDwgObject* images = database.FindNamedObject("ACAD_IMAGE_DICT");
    ASSERT_NE(images, nullptr);
    // The file's highest handle is 0x43, that of the last image definition. Both new dictionaries
    // must lie above it, or they would share a handle with an object from the file.
    EXPECT_GT(database.GetRootDictionary()->ownHandle.ToUInt64(), 0x43u);
    EXPECT_GT(images->ownHandle.ToUInt64(), 0x43u);
    EXPECT_EQ(images->GetOwnerHandle().Compare(database.GetRootDictionary()->ownHandle), 0);
    // The entries are expected in the order of the definitions' handles, and the loop compares
    // them by index, so another order would fail even with the right names.
    const std::vector<std::pair<std::string, uint64_t>> entries = {
        {"picture", 0x40}, {"gone", 0x41}, {"scan", 0x42}, {"photo", 0x43}};
    ASSERT_EQ(images->GetEntryCount(), static_cast<int>(entries.size()));
    for (int i = 0; i < images->GetEntryCount(); ++i) {
        EXPECT_EQ(images->GetEntryName(i), entries[static_cast<size_t>(i)].first);
        const dwg::CDwgObject* definition = database.FindByHandle(images->GetEntryHandle(i));
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->ownHandle.ToUInt64(), entries[static_cast<size_t>(i)].second);
        // Listing a definition is not enough: it must also name the image dictionary as its owner,
        // just as the image dictionary names the root.
        EXPECT_EQ(definition->GetOwnerHandle().Compare(images->ownHandle), 0);
    }
}

// Every object of the drawing has a handle of its own, none of them empty.
void ExpectDistinctHandles(const CDwgDatabase& database) {
    std::set<uint64_t> handles;
    for (int i = 0; i < database.GetObjectCount(); ++i) {
        const dwg::CDwgHandle& handle = database.GetObjectAt(i)->ownHandle;
        EXPECT_NE(handle.ToUInt64(), 0u) << "object " << i;
        // The insert reports false for a value that is already in the set, so the second object
        // with a handle is the one named in the message.
        EXPECT_TRUE(handles.insert(handle.ToUInt64()).second) << handle.ToDxfText();
    }
}

// A file without a handle seed: the viewport-entity-header table the load makes while reading
// the tables takes the handles after the file's highest (53), and so do the objects made after
// it. Its DXF copies pass the outside audit untouched and its DWG copy reads without error.
TEST(DxfLoad, AFileWithoutAHandleSeedMakesItsHandlesAfterItsHighest) {
    const std::string folder = test_support::TestDataFolder() + "/exchange/dwg/";
    CDwgDatabase database;
    ASSERT_EQ(database.LoadDxf(folder + "dxffile/no_handle_seed.dxf"), 0) << database.errorText;
    const dwg::CDwgObject* control = database.GetVpEntHdrControl();
    ASSERT_NE(control, nullptr);
    // The control takes 0x53 + 1 and its record the next one, 0x55. The exact values matter: a
    // count that began at a fixed number or at zero could run into handles of the file.
    EXPECT_EQ(control->ownHandle.ToUInt64(), 0x54u);
    EXPECT_EQ(control->GetHandleList()->GetAt(0)->ToUInt64(), 0x55u);
    ExpectDistinctHandles(database);

    std::ifstream scriptFile(folder + "audit_dxf.py");
    std::stringstream script;
    // RunPython takes the text of the script and not its path, so the whole file is read into a
    // string once, before the loop.
    script << scriptFile.rdbuf();
    const std::string saved = dwg_test::TestFilePath("copy.dxf");
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE("version " + std::to_string(version));
        ASSERT_EQ(database.SaveDxf(saved, version), 0) << database.errorText;
        // Starts at a failing value, so a run that did not set the status could not pass for a
        // good one.
        int status = -1;
        const std::string audit = test_support::RunPython(script.str(), saved, status);
        EXPECT_EQ(status, 0) << audit;
        // The audit prints its two counts first. Zero fixes matter as much as zero errors, since a
        // fix would mean that the reader had to repair the file.
        EXPECT_TRUE(audit.starts_with("errors 0\nfixes 0\n")) << audit.substr(0, 2000);
        CDwgDatabase again;
        ASSERT_EQ(again.LoadDxf(saved), 0) << again.errorText;
        // The copy is checked after a second load as well, because saving and loading can both
        // make objects that need handles of their own.
        ExpectDistinctHandles(again);
    }
    std::remove(saved.c_str());

    const std::string dwg = dwg_test::TestFilePath("copy.dwg");
    ASSERT_EQ(database.SaveDwg(dwg, 2), 0) << database.errorText;
    const std::string peer = dwg_test::PeerOutput(dwg);
    // The peer's report is searched as text, so the name, the spacing and the comma must match;
    // the comma keeps the 0 from matching the start of a longer number.
    EXPECT_NE(peer.find("\"readError\": 0,"), std::string::npos) << peer.substr(0, 2000);
    CDwgDatabase reread;
    ASSERT_EQ(reread.LoadDwg(dwg), 0);
    ExpectDistinctHandles(reread);
    std::remove(dwg.c_str());
}

} // namespace
