// The DXF writers of the OBJECTS section (dictionaries, place holders, dictionary variables,
// layouts, multiline styles), and built drawings written as DXF R13, R14 and R2000 that an
// outside reader audits without an error.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/multilines.h"
#include "exchange/dwg/objects/table_controls.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"
#include "tests/support/element_records.h"
#include "tests/support/run_python.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numbers>
#include <sstream>

namespace {

using dwg::CDwgDatabase;
using namespace dwg_test;

// The root dictionary gets four entries: three name objects that exist in the database and the
// fourth, GONE, names handle 0x99, which nothing has. ACAD_LAYOUT points at a plain dictionary
// here, so its absence from the R14 groups comes from the entry's name and not from the kind of
// its target. GONE is missing in both versions.
TEST(ObjectDxfWriters, DictionaryEntriesByVersionAndTarget) {
    CDwgDatabase database;
    auto* dictionary = AddWithHandle<dwg::CDwgDictionary>(database, 0xC);
    // R14 output has no group for this flag, while R2000 writes it as group 280. Integers are
    // padded on the left to six characters, so 1 is expected as five blanks and a digit.
    dictionary->hardOwnerFlag = 1;
    const std::vector<std::pair<std::string, uint64_t>> entries = {
        {"ACAD_GROUP", 0xD}, {"ACAD_LAYOUT", 0x1A}, {"ACAD_MLINESTYLE", 0x17}, {"GONE", 0x99}};
    for (const auto& [name, handle] : entries) {
        dictionary->entries.names.push_back(name);
        dictionary->entries.handles.AppendCopy(Handle(handle, dwg::HandleCodeSoftOwner));
        if (handle != 0x99) {
            AddWithHandle<dwg::CDwgDictionary>(database, handle);
        }
    }
    // The count is a field of its own beside the name and handle lists, so code that fills the
    // lists by hand has to set it as well.
    dictionary->entries.count = 4;
    // R14 names the owner as R2000 does (the root dictionary has none).
    EXPECT_EQ(Written(*dictionary, R14), (DxfGroups{{0, "DICTIONARY"},
                                                    {5, "C"},
                                                    {330, "0"},
                                                    {100, "AcDbDictionary"},
                                                    {3, "ACAD_GROUP"},
                                                    {350, "D"},
                                                    {3, "ACAD_MLINESTYLE"},
                                                    {350, "17"}}));
    const DxfGroups r2000 = Written(*dictionary, R2000);
    EXPECT_EQ(Values(r2000, 3),
              (std::vector<std::string>{"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLINESTYLE"}));
    EXPECT_EQ(First(r2000, 280), "     1");
    EXPECT_EQ(First(r2000, 330), "0");
    // A dictionary that belongs to no database can still be written; with no entries it gives no
    // group 3 at all.
    dwg::CDwgDictionary empty;
    EXPECT_FALSE(HasCode(Written(empty, R2000), 3));
}

// Whatever an entry is called, it is left out when the version does not write its object: the
// image dictionary of R13 output names no image definition, a page setup waits for R2000.
TEST(ObjectDxfWriters, EntriesWhoseObjectsTheVersionLeavesOutAreLeftOut) {
    CDwgDatabase database;
    auto* dictionary = AddWithHandle<dwg::CDwgDictionary>(database, 0xC);
    AddWithHandle<dwg::CDwgImageDef>(database, 0xD);
    // As the build and the readers type a layout.
    AddWithHandle<dwg::CDwgLayout>(database, 0xE)->typeNumber = dwg::DwgTypeLayout;
    AddWithHandle<dwg::CDwgDictionary>(database, 0xF);
    for (const auto& [name, handle] : std::vector<std::pair<std::string, uint64_t>>{
             {"plan_0001", 0xD}, {"Sheet", 0xE}, {"own", 0xF}}) {
        dictionary->entries.names.push_back(name);
        dictionary->entries.handles.AppendCopy(Handle(handle, dwg::HandleCodeSoftOwner));
    }
    dictionary->entries.count = 3;
    // The same three entries are written three times. R13 keeps only the nested dictionary, R14
    // adds the image definition, and R2000 adds the layout too, with the entries in their stored
    // order each time.
    EXPECT_EQ(Values(Written(*dictionary, R13), 3), std::vector<std::string>{"own"});
    EXPECT_EQ(Values(Written(*dictionary, R14), 3), (std::vector<std::string>{"plan_0001", "own"}));
    EXPECT_EQ(Values(Written(*dictionary, R2000), 3),
              (std::vector<std::string>{"plan_0001", "Sheet", "own"}));
}

// An object that the version does not know is written as an empty group list, not as an error. The
// objects here stand in no database and keep nearly all their default values, so the writers must
// also cope with missing owners and handles.
TEST(ObjectDxfWriters, R2000OnlyObjects) {
    dwg::CDwgDictionaryWithDefault withDefault;
    withDefault.defaultEntryRef = Handle(0xF, dwg::HandleCodeHardPointer);
    dwg::CDwgPlaceHolder placeHolder;
    dwg::CDwgDictionaryVar variable;
    dwg::CDwgLayout layout;
    for (int version : {R13, R14}) {
        EXPECT_TRUE(Written(withDefault, version).empty());
        EXPECT_TRUE(Written(placeHolder, version).empty());
        EXPECT_TRUE(Written(layout, version).empty());
    }
    // The dictionary variable differs from the other three: R13 leaves it out but R14 already
    // writes it. A default one gives schema 0 in group 280 and an empty string in group 1, so
    // empty values are still written.
    EXPECT_TRUE(Written(variable, R13).empty());
    EXPECT_EQ(Subclass(Written(variable, R14), "DictionaryVariables"),
              (DxfGroups{{280, "     0"}, {1, ""}}));
    EXPECT_EQ(First(Written(withDefault, R2000), 340), "F");
    // Without handles of its own the place holder still gets groups 5 and 330, both as 0, and
    // nothing follows them.
    EXPECT_EQ(Written(placeHolder, R2000),
              (DxfGroups{{0, "ACDBPLACEHOLDER"}, {5, "0"}, {330, "0"}}));
}

TEST(ObjectDxfWriters, LayoutsAndPageSetups) {
    dwg::CDwgLayout layout;
    layout.layoutName = "Layout1";
    const DxfGroups groups = Written(layout, R2000);
    EXPECT_EQ(First(groups, 0), "LAYOUT");
    // Group 1 occurs twice in a layout. The first belongs to the plot settings part and is empty
    // here; the second, inside AcDbLayout, holds the layout's name. Searching the whole record
    // would therefore find the wrong one, which is why the AcDbLayout part is cut out first.
    EXPECT_EQ(First(groups, 1), "");
    const DxfGroups part = Subclass(groups, "AcDbLayout");
    EXPECT_EQ(First(part, 1), "Layout1");
    EXPECT_EQ(First(part, 345), "0");
    EXPECT_EQ(First(part, 346), "0");
    // The same class also stands for a page setup. With this flag set the record is named
    // PLOTSETTINGS and ends with group 149, the last one of the plot settings, so no AcDbLayout
    // part follows.
    layout.plotSettings = 1;
    const DxfGroups pageSetup = Written(layout, R2000);
    EXPECT_EQ(First(pageSetup, 0), "PLOTSETTINGS");
    EXPECT_EQ(pageSetup.back().first, 149);
}

TEST(ObjectDxfWriters, MultilineStyleFlagsAndLinetypes) {
    struct Case {
        int16_t dwg;
        std::string dxf;
    };
    // DWG and DXF order the style bits differently, and the writer swaps them in pairs: 1 with 2,
    // 32 with 64, and 512 with 1024. Flags of 3 have both bits of a pair and stay 3, while 4 has
    // no counterpart and comes out as 0.
    const std::vector<Case> cases = {{3, "     3"},    {1, "     2"},  {2, "     1"},
                                     {32, "    64"},   {64, "    32"}, {512, "  1024"},
                                     {1024, "   512"}, {4, "     0"}};
    for (const Case& c : cases) {
        dwg::CDwgMLineStyle style;
        style.flags = c.dwg;
        EXPECT_EQ(First(Written(style, R14), 70), c.dxf) << c.dwg;
    }
    CDwgDatabase database;
    database.CreateDefaultObjects();
    auto* style = AddWithHandle<dwg::CDwgMLineStyle>(database, 0x400);
    style->lineCount = 3;
    style->lineOffsets = {0.5, -0.5, 0.0};
    style->lineColours = {1, 2, 256};
    // Linetypes are stored as numbers and written as names: 32766 is ByBlock, 500 has no linetype
    // to name and becomes ByLayer, and 0 is Continuous. The style further down is in no database,
    // so there even 0 falls back to ByLayer.
    style->lineLinetypes = {32766, 500, 0};
    // Angles are held in radians and written in degrees, so pi / 2 is expected as 90.0.
    style->startAngle = std::numbers::pi / 2;
    const DxfGroups groups = Written(*style, R2000);
    EXPECT_EQ(Values(groups, 6), (std::vector<std::string>{"ByBlock", "ByLayer", "Continuous"}));
    EXPECT_EQ(First(groups, 51), "90.0");
    EXPECT_EQ(First(groups, 71), "     3");
    dwg::CDwgMLineStyle alone;
    alone.lineCount = 1;
    alone.lineOffsets = {1.0};
    alone.lineColours = {1};
    alone.lineLinetypes = {0};
    EXPECT_EQ(Values(Written(alone, R13), 6), (std::vector<std::string>{"ByLayer"}));
    dwg::CDwgMLineStyle none;
    EXPECT_EQ(First(Written(none, R13), 71), "     0");
    EXPECT_FALSE(HasCode(Written(none, R13), 49));
}

// A built drawing of every element kind the writers handle, on layers named in ASCII and in
// Japanese.
void Build(CDwgDatabase& database, int16_t conversion, int16_t keepText) {
    using test_support::ArcRecord;
    using test_support::LineRecord;
    database.textConversion = conversion;
    database.dxfsave8Mode = keepText;
    database.CreateDefaultObjects();
    // Even layers get an ASCII name such as "layer 2" and odd ones the Japanese bytes followed by
    // the number, so both kinds of name go through the text conversion chosen above.
    for (int32_t layer = 0; layer < CDwgDatabase::DrawingLayerCount; ++layer) {
        const std::string name = layer % 2 == 0 ? "layer " + std::to_string(layer)
                                                : "\x89\xc1\x8d\x48" + std::to_string(layer);
        database.AddLayerForDrawingLayer(layer, name, -1);
    }
    // Each element is there for one kind of DXF entity. The first two lines and the arc meet at
    // (10, 0) and (10, 10) on one layer and join into a polyline; the line from (7, 7) to itself
    // becomes a point, and the arc with radii 6 and 3 an ellipse.
    std::vector<model::ElementRecord> drawn = {
        LineRecord(0, 0, 10, 0, {.layer = 1}),
        LineRecord(10, 0, 10, 10, {.layer = 1}),
        ArcRecord(10, 15, 5, 5, 270, 180, 0, {.layer = 1}),
        LineRecord(7, 7, 7, 7, {.pen = 4, .layer = 2}),
        LineRecord(50, 0, 60, 5, {.pen = 3, .lineType = 2, .layer = 3, .pitch = 5}),
        test_support::CircleRecord(20, 20, 4, {.pen = 2, .layer = 4}),
        ArcRecord(40, 40, 6, 3, 0, 360, 30, {.pen = 6, .layer = 127}),
        test_support::TextRecord(
            {.x = 5, .y = 50, .width = 4, .height = 4, .string = "AB\x82\xa0"}),
    };
    for (model::ElementRecord& element : drawn) {
        database.AddDrawingElement(&element, 0, 1);
    }
    database.AddDrawingElement(nullptr, 0, 0);
    // ASSERT_EQ returns from the function when it fails, which is why Build has to return void.
    ASSERT_EQ(database.FinishBuild(), 0);
}

// Gives the text of the script and not its path, since RunPython takes the text. If the file
// cannot be opened nothing is streamed and the result is empty, which the caller checks before it
// runs anything.
std::string AuditScript() {
    std::ifstream file(test_support::TestDataFolder() + "/exchange/dwg/audit_dxf.py");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ObjectDxfWriters, BuiltDrawingsPassTheOutsideAudit) {
    const std::string script = AuditScript();
    ASSERT_FALSE(script.empty());
    for (int16_t conversion : {0, 0x200}) {
        for (int version : {R13, R14, R2000}) {
            SCOPED_TRACE(std::to_string(version) + " " + std::to_string(conversion));
            CDwgDatabase database;
            Build(database, conversion, conversion == 0 ? 0 : 1);
            const std::string path = TestFilePath("audited.dxf");
            ASSERT_EQ(database.SaveDxf(path, version), 0) << database.errorText;
            // Starting at -1 keeps a run that never sets the status from passing as a success.
            int status = -1;
            const std::string output = test_support::RunPython(script, path, status);
            std::remove(path.c_str());
            EXPECT_EQ(status, 0) << output;
            // The first line of the output must be exactly the error count. If there is no line
            // break, find gives npos and the whole output is compared.
            EXPECT_EQ(output.substr(0, output.find('\n')), "errors 0") << output;
            // R13 has no LWPOLYLINE, so the joined lines and arc are expected as an old-style
            // POLYLINE there.
            const std::string polyline = version == R13 ? "POLYLINE True" : "LWPOLYLINE True";
            for (const std::string& line :
                 {polyline, std::string("POINT True"), std::string("LINE True"),
                  std::string("CIRCLE True"), std::string("ELLIPSE True"),
                  std::string("MTEXT True")}) {
                EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\n" << output;
            }
            EXPECT_EQ(output.find("False"), std::string::npos) << output;
        }
    }
}

} // namespace
