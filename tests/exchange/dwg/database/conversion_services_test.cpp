// The drawing-side services of a database: the enumeration of drawable entities, layer and font
// tables, extents, paper and units, progress and the layer names for DXF R13/R14.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/database/sheet_header.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "platform/byte_order.h"
#include "platform/freetype_fonts.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/support/fake_font_engine.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using dwg::CDwgDatabase;
using dwg_test::Add;
using dwg_test::FakeObject;
using dwg_test::Handle;

// An entity whose conversion gives the codes of its script in turn, round and round; codes 2
// and 3 leave it pending, as an object with more to give does.
class ScriptedEntity : public FakeObject {
public:
    // The object type is fixed to DwgTypeLine, so the tests vary only the entity mode and the
    // script. The script must hold at least one code, because ConvertToDrawing takes the step
    // modulo its length.
    ScriptedEntity(uint64_t handle, int16_t mode, std::vector<int> codes)
        : FakeObject(dwg::DwgTypeLine, handle), m_codes(std::move(codes)) {
        entityMode = mode;
    }
    int ConvertToDrawing(dwg::CDwgConvertContext& context) override {
        // The step counter grows with each conversion and the modulo wraps it: with {2, 3, 1} the
        // calls give 2, 3, 1 and then 2 again.
        const int code = m_codes[m_next++ % m_codes.size()];
        // The entity only puts itself forward as pending. With another code, such as 1 or 5, it
        // leaves the context's pointer as it found it.
        if (code == 2 || code == 3) {
            context.pendingObject = this;
        }
        return code;
    }

private:
    std::vector<int> m_codes;
    // Kept across passes and never set back. After a full count of {2, 3, 1} it stands at 3, and 3
    // % 3 starts the next pass at the first code again.
    size_t m_next = 0;
};

// Ownership goes to the database, and the pointer AddObject gives back is dropped because the test
// looks only at the codes that come out.
void AddEntity(CDwgDatabase& database, uint64_t handle, int16_t mode, std::vector<int> codes) {
    database.AddObject(std::make_unique<ScriptedEntity>(handle, mode, std::move(codes)));
}

TEST(ConversionServices, EnumerationConvertsDrawableEntitiesAndTheirPendingSteps) {
    CDwgDatabase database;
    Add(database, dwg::DwgTypeLayerControl, 0x02);
    // This entity needs three conversions before it is done: 2 and 3 leave it pending, 1 finishes
    // it.
    AddEntity(database, 0x10, dwg::EntityModeModelSpace, {2, 3, 1});
    // With the owner mode set but no owner given, this entity's code 1 must not turn up in the
    // results.
    AddEntity(database, 0x11, dwg::EntityModeOwnerGiven, {1});
    Add(database, dwg::DwgTypeBlock, 0x12)->entityMode = dwg::EntityModeModelSpace;
    Add(database, dwg::DwgTypeEndBlk, 0x13)->entityMode = dwg::EntityModePaperSpace;
    // A layout's entity is not drawn.
    AddEntity(database, 0x14, dwg::EntityModePaperSpace, {7});
    AddEntity(database, 0x15, dwg::EntityModeModelSpace, {5});

    // The count is the sum of the conversion codes, not the number of entities: 2 + 3 + 1 from
    // entity 0x10 and 5 from entity 0x15 make 11. The 7 of the paper space entity and the 1 of
    // entity 0x11 would show up at once if they were taken.
    EXPECT_EQ(database.CountDrawableEntities(), 2 + 3 + 1 + 5);
    // The vector starts with the first code, so back() is valid on the first test of the loop. A
    // negative code ends the walk and is kept as the last element.
    std::vector<int> codes = {database.FirstEntityToDrawing(nullptr)};
    while (codes.back() >= 0) {
        codes.push_back(database.NextEntityToDrawing(nullptr));
    }
    // The count above has already run each drawn script once round, so this walk sees the same
    // codes from their start.
    EXPECT_EQ(codes, (std::vector<int>{2, 3, 1, 5, -1}));

    // With nothing to draw the first call already gives the end code -1, while the count stays 0
    // and does not turn negative.
    CDwgDatabase empty;
    EXPECT_EQ(empty.FirstEntityToDrawing(nullptr), -1);
    EXPECT_EQ(empty.CountDrawableEntities(), 0);
}

TEST(ConversionServices, LayerTableFollowsTheEntriesOfTheLayerControl) {
    CDwgDatabase database;
    FakeObject* control = Add(database, dwg::DwgTypeLayerControl, 0x02);
    FakeObject* zero = Add(database, dwg::DwgTypeLayer, 0x10, "0");
    FakeObject* walls = Add(database, dwg::DwgTypeLayer, 0x11, "WALLS");
    Add(database, dwg::DwgTypeStyle, 0x20, "STANDARD");
    // The order of these entries decides the layer index: 0x10 becomes index 0 and 0x11 becomes
    // index 1. The third entry keeps its place although no object answers to it.
    control->AddHandle(0x10);
    control->AddHandle(0x11);
    control->AddHandle(0x66); // names no object

    EXPECT_EQ(database.BuildLayerTable(), 0);
    // The table has 128 slots however few entries the control holds, so 127 is the last valid
    // index and 128 gives no record further down.
    EXPECT_EQ(database.layerNames.size(), 128u);
    EXPECT_EQ(database.layerNames[0], "0");
    EXPECT_EQ(database.layerNames[1], "WALLS");
    EXPECT_EQ(database.layerNames[2], "");
    EXPECT_EQ(database.layerRecords[1], walls);
    EXPECT_EQ(database.LayerRecordForIndex(1), walls);
    EXPECT_EQ(database.LayerRecordForIndex(2), zero) << "falls back to the record of entry 0";
    EXPECT_EQ(database.LayerRecordForIndex(128), nullptr);

    // An unknown handle gives 0, which is also the index of the first layer, so a caller can't
    // tell the two apart by the index alone.
    EXPECT_EQ(database.LayerIndexOfHandle(Handle(0x11)), 1);
    EXPECT_EQ(database.LayerIndexOfHandle(Handle(0x99)), 0);
    EXPECT_EQ(database.GetLayerName(Handle(0x11)), "WALLS");
    EXPECT_EQ(database.GetLayerName(Handle(0x20)), "") << "a STYLE record is no layer";

    // Without a layer control the build still succeeds and clears what stood in the table. Entry 0
    // then has no record either, so the fallback to it ends in null.
    CDwgDatabase bare;
    bare.layerNames[0] = "old";
    EXPECT_EQ(bare.BuildLayerTable(), 0);
    EXPECT_EQ(bare.layerNames[0], "");
    EXPECT_EQ(bare.LayerRecordForIndex(0), nullptr);
}

TEST(ConversionServices, LayerNamesForOldDxfAreMadeValidAndNumbered) {
    CDwgDatabase database;
    FakeObject* control = Add(database, dwg::DwgTypeLayerControl, 0x02);
    // Entry 3 holds a space and entry 4 is 40 characters long; these are the two names whose
    // changes are checked.
    const std::string names[] = {"0", "A", "B", "A B", std::string(40, 'L')};
    std::vector<dwg::CDwgLayerTableRecord*> layers;
    for (uint64_t i = 0; i < 5; ++i) {
        auto layer = std::make_unique<dwg::CDwgLayerTableRecord>();
        layer->ownHandle = Handle(0x10 + i);
        layer->head.name = names[i];
        // The database owns the layer after this call. The raw pointer stays usable as long as the
        // database lives, and the cast only restores the type the object was made with.
        layers.push_back(static_cast<dwg::CDwgLayerTableRecord*>(
            database.AddObject(std::move(layer))));
        control->AddHandle(0x10 + i);
    }
    // The new names are read back from the layer records, so sanitizing writes into the records
    // themselves and not just into the table of names built here.
    database.BuildLayerTable();
    database.SanitizeLayerNames(0);
    EXPECT_EQ(layers[0]->head.name, "0");
    // The space becomes an underscore and the number is the one-based place of the layer: index 3
    // gives 4, hence A_B_4.
    EXPECT_EQ(layers[3]->head.name, "A_B_4");
    // A name of 40 characters is cut to 31, and no number shows in the result.
    EXPECT_EQ(layers[4]->head.name, std::string(31, 'L'));
}

TEST(ConversionServices, FontListTakesStyleFacesOnceThenMTextFonts) {
    test_support::FakeFontEngine fonts;
    fonts.m_fontFiles = {{"DejaVu Serif", "", true, false, "/fonts/DejaVuSerif-Bold.ttf"}};
    // The engine is installed for the whole process while the object is a local of this test, so
    // it has to be taken out again before the test ends.
    platform::InstallFontEngine(&fonts);
    CDwgDatabase database;
    FakeObject* control = Add(database, dwg::DwgTypeStyleControl, 0x03);
    // The first and third file differ only in letter case and lead to the same face, which must be
    // listed once. The fake engine has no entry for txt.shx, and no name is listed for it.
    const char* files[] = {"DejaVuSerif-Bold.ttf", "txt.shx", "dejavuserif-bold.ttf"};
    for (uint64_t i = 0; i < 3; ++i) {
        auto style = std::make_unique<dwg::CDwgTextStyleTableRecord>();
        style->ownHandle = Handle(0x20 + i);
        style->fontFile = files[i];
        database.AddObject(std::move(style));
        control->AddHandle(0x20 + i);
    }
    auto mtext = std::make_unique<dwg::CDwgMText>();
    // Each \F code names a font up to the next semicolon, here arial and DejaVu Serif. The second
    // is already known from the styles, so only arial is new.
    mtext->contents = "\\Farial;a\\FDejaVu Serif;b";
    database.AddObject(std::move(mtext));

    EXPECT_EQ(database.BuildFontList(), 0);
    EXPECT_EQ(database.fontNames, (std::vector<std::string>{"DejaVu Serif", "arial"}));
    std::vector<std::string> copy = {"first"};
    // Copying appends to the target and leaves what it held in place, so a caller who wants the
    // bare list must pass an empty vector.
    database.CopyFontList(copy);
    EXPECT_EQ(copy, (std::vector<std::string>{"first", "DejaVu Serif", "arial"}));
    // An empty name is not filtered out: the list grows from two entries to three.
    database.AddFontName("");
    EXPECT_EQ(database.fontNames.size(), 3u);
    // The checks above are EXPECT and not ASSERT, so a failed one still lets the test reach this
    // line and uninstall the engine.
    platform::InstallFontEngine(nullptr);
}

TEST(ConversionServices, ExtentsComeFromExtentsThenLimitsThenTheDefaultSheet) {
    struct Value {
        const char* name;
        double value;
    };
    struct Case {
        const char* what;
        std::vector<Value> values;
        // In the order of the GetExtents arguments: smallest x, smallest y, largest x, largest y.
        std::array<double, 4> extents;
    };
    // Each coordinate falls back by itself, from EXTMIN or EXTMAX to the limits and then to the
    // default sheet. In the limits case x starts at 1 from the extents and the other three values
    // 3, 40 and 30 come from the limits. Corners the wrong way round or absurdly far apart discard
    // the whole rectangle instead, which then becomes 0, 0, 42000, 29700.
    const Case cases[] = {
        {"nothing", {}, {0, 0, 42000, 29700}},
        {"extents",
         {{"EXTMIN _1", -5}, {"EXTMIN _2", 2}, {"EXTMAX _1", 50}, {"EXTMAX _2", 60}},
         {-5, 2, 50, 60}},
        {"limits fill what the extents lack",
         {{"EXTMIN _1", 1}, {"LIMMIN _2", 3}, {"LIMMAX _1", 40}, {"LIMMAX _2", 30}},
         {1, 3, 40, 30}},
        {"unset extents",
         {{"EXTMIN _1", 1e20}, {"EXTMIN _2", 1e20}, {"EXTMAX _1", -1e20}, {"EXTMAX _2", -1e20}},
         {0, 0, 42000, 29700}},
        {"one unset coordinate leaves corners the wrong way round",
         {{"EXTMIN _1", 1e20}, {"EXTMAX _1", 8}},
         {0, 0, 42000, 29700}},
        {"inverted extents",
         {{"EXTMIN _1", 50}, {"EXTMIN _2", 60}, {"EXTMAX _1", -5}, {"EXTMAX _2", 2}},
         {0, 0, 42000, 29700}},
        {"absurd extents",
         {{"EXTMIN _1", -1e10}, {"EXTMIN _2", -1e10}, {"EXTMAX _1", 1e10}, {"EXTMAX _2", 1e10}},
         {0, 0, 42000, 29700}},
    };
    for (const Case& c : cases) {
        // A new database for each case keeps the header variables of one case from filling gaps in
        // the next.
        CDwgDatabase database;
        for (const Value& v : c.values) {
            database.headerVars.AddReal(v.name, v.value);
        }
        std::array<double, 4> extents{};
        database.GetExtents(extents[0], extents[1], extents[2], extents[3]);
        EXPECT_EQ(extents, c.extents) << c.what;
    }
    // EXTMAX _1 is present but stored as a short, so its 7 is passed over and the 9 of LIMMAX _1
    // is used.
    CDwgDatabase typed;
    typed.headerVars.AddShort("EXTMAX _1", 7);
    typed.headerVars.AddReal("LIMMAX _1", 9);
    std::array<double, 4> extents{};
    typed.GetExtents(extents[0], extents[1], extents[2], extents[3]);
    EXPECT_EQ(extents[2], 9) << "only values of type double are taken";
}

struct Paper {
    int type;
    int code;
    double width;
    double height;
};

// Reads the fields from the raw header bytes as little-endian values at their offsets, so the
// checks cover the stored layout and not a copy in a struct.
Paper PaperOf(const CDwgDatabase& database) {
    const uint8_t* header = database.sheetHeader.data();
    return {platform::LoadLe16(header + dwg::SheetPaperType),
            platform::LoadLe16(header + dwg::SheetPaperCode),
            platform::LoadLeDouble(header + dwg::SheetPaperWidth),
            platform::LoadLeDouble(header + dwg::SheetPaperHeight)};
}

TEST(ConversionServices, PaperFormatByTypeOrByTheSmallestPresetThatHoldsTheSize) {
    struct Case {
        int type;
        double width;
        double height;
        Paper paper;
    };
    // Type -1 leaves the choice to the size, and the asked size is stored, not the preset's: 300
    // by 200 gives type 10 and stays 300 by 200. With a known type, zero sizes are filled from the
    // preset, so type 20 gives 210 by 297. Types 0 and 31 end as type 1, and each zero side is
    // filled by itself: 0 by 500 becomes 1189 by 500.
    const Case cases[] = {
        {-1, 300, 200, {10, 10, 300, 200}},
        {20, 0, 0, {20, 4, 210, 297}},
        {11, 0, 0, {11, 4, 279.4, 215.9}},
        {0, 0, 0, {1, 1, 1189, 841}},
        {31, 0, 500, {1, 1, 1189, 500}},
        {-1, 5000, 10, {15, 5, 5000, 10}}, // no preset holds it; A4 held the paper before
        {-1, 1100, 800, {1, 1, 1100, 800}},
        {-1, 100, 100, {5, 5, 100, 100}},
    };
    for (const Case& c : cases) {
        CDwgDatabase database;
        database.SetPaperFormat(c.type, c.width, c.height);
        const Paper paper = PaperOf(database);
        EXPECT_EQ(paper.type, c.paper.type) << c.type << " " << c.width;
        EXPECT_EQ(paper.code, c.paper.code) << c.type << " " << c.width;
        EXPECT_EQ(paper.width, c.paper.width) << c.type << " " << c.width;
        EXPECT_EQ(paper.height, c.paper.height) << c.type << " " << c.width;
    }
}

TEST(ConversionServices, PlotUnitsSetScalesAndTheUnit) {
    struct Case {
        double factor;
        int code;
        std::string text;
    };
    // Only the factors 1000 and 25.4 select metres and inches here. The factor 10 is labelled mm
    // with code 1 like the factor 1, yet the factor itself is stored unchanged.
    const Case cases[] = {{1000, 2, "m"}, {25.4, 3, "inch"}, {1, 1, "mm"}, {10, 1, "mm"}};
    for (const Case& c : cases) {
        CDwgDatabase database;
        database.SetPlotUnits(2.0, 5.0, c.factor);
        const uint8_t* header = database.sheetHeader.data();
        EXPECT_EQ(platform::LoadLe16(header + dwg::SheetUnitCode), c.code);
        // The text is read as a C string, so the header must hold a terminating zero after it.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(header + dwg::SheetUnitText)), c.text);
        EXPECT_EQ(platform::LoadLeDouble(header + dwg::SheetUnitFactor), c.factor);
        EXPECT_EQ(platform::LoadLeDouble(header + dwg::SheetScale1), 2.0);
        EXPECT_EQ(platform::LoadLeDouble(header + dwg::SheetScale2), 5.0);
        // The plot scale is the same ratio brought to a first term of 1: 2.0 to 5.0 becomes 1.0 to
        // 2.5.
        EXPECT_EQ(platform::LoadLeDouble(header + dwg::SheetPlotScale1), 1.0);
        EXPECT_EQ(platform::LoadLeDouble(header + dwg::SheetPlotScale2), 2.5);
    }
}

// The user data must point to an int that outlives the registration. The third call asks for the
// cancel through the pointer; the return value is 1 in each call and doesn't signal it.
int CountCalls(void* userData, int, int, int* cancel) {
    int& calls = *static_cast<int*>(userData);
    ++calls;
    *cancel = calls == 3 ? 1 : 0;
    return 1;
}

TEST(ConversionServices, ProgressAsksTheCallbackOnceAnIntervalIsPassedAndCancels) {
    struct Case {
        int interval;
        // One more than the interval, since the callback is due only when the interval has been
        // passed and not when it is reached.
        int ticksPerCall;
    };
    for (const Case c : {Case{1, 2}, Case{20, 21}}) {
        CDwgDatabase database;
        int calls = 0;
        EXPECT_EQ(database.SetProgressCallback(&calls, CountCalls), 0);
        EXPECT_EQ(database.SetProgressInterval(c.interval), 0);
        int ticks = 0;
        int result = 0;
        // The limit of 1000 ends the loop even if no cancel ever comes, so such an error fails the
        // checks below instead of hanging the test.
        while (result == 0 && ticks < 1000) {
            result = database.Progress(ticks, 1000);
            ++ticks;
        }
        EXPECT_EQ(result, -2) << c.interval;
        EXPECT_EQ(calls, 3);
        // The first callback is reckoned at call interval + 2 and the next two ticksPerCall apart.
        // Interval 1 gives 3 + 2 * 2 = 7 calls, interval 20 gives 22 + 2 * 21 = 64.
        EXPECT_EQ(ticks, 1 + c.interval + 1 + 2 * c.ticksPerCall) << c.interval;
        database.SetProgressCallback(nullptr, nullptr);
        // With the callback taken away, progress reports 0 and the earlier cancel has no lasting
        // effect.
        EXPECT_EQ(database.Progress(0, 1), 0);
    }
}

TEST(ConversionServices, FormatsWithoutReaderOrWriterAreRefused) {
    CDwgDatabase database;
    EXPECT_EQ(database.ReadJwwFile("a.jww"), -1);
    EXPECT_EQ(database.ReadSfcFile("a.sfc"), -1);
    EXPECT_EQ(database.ReadP21File("a.p21"), -1);
    EXPECT_EQ(database.ReadAiFile("a.ai"), -1);
    EXPECT_EQ(database.WriteJwwFile("C:\\out\\a.jww"), -1);
    // The folder is taken from the path even though the write is refused, and it keeps its closing
    // backslash. A bare file name then sets it back to empty.
    EXPECT_EQ(database.folder, "C:\\out\\");
    EXPECT_EQ(database.WriteSfcFile("a.sfc"), -1);
    EXPECT_EQ(database.folder, "");
    EXPECT_EQ(database.WriteP21File("a.p21"), -1);
    EXPECT_EQ(database.WriteAiFile("a.ai"), -1);
}

TEST(ConversionServices, EachBuildKeepsItsOwnDashTable) {
    std::array<double, 30> patterns{};
    patterns[29] = 2.5;
    CDwgDatabase first;
    // Only 29 of the 30 values are handed over, so slot 29 must still show its default 2.0 and not
    // the 2.5 waiting in the array.
    first.SetExportDashPatterns(std::span(patterns).first(29));
    EXPECT_EQ(first.build.dashPatterns[28], 0.0);
    EXPECT_EQ(first.build.dashPatterns[29], 2.0) << "slots past the span keep their values";
    first.SetExportDashPatterns(patterns);
    EXPECT_EQ(first.build.dashPatterns[29], 2.5);
    // Made after the first database was changed: its defaults prove that the patterns are not
    // shared between databases.
    const CDwgDatabase second;
    EXPECT_EQ(second.build.dashPatterns, dwg::DefaultExportDashPatterns);

    CDwgDatabase database;
    // A drawing without LTSCALE counts as scale 1.0, so callers can multiply by the result without
    // asking whether the variable exists.
    EXPECT_EQ(database.GetLtScale(), 1.0);
    database.headerVars.AddReal("LTSCALE", 0.5);
    EXPECT_EQ(database.GetLtScale(), 0.5);
}

} // namespace

namespace {

TEST(ConversionServices, LoadsEndBySettingThePaperFromTheExtents) {
    struct Case {
        const char* file;
        double extra; // a DWG sheet is one unit larger on each side
    };
    for (const Case c : {Case{"example_2000.dxf", 0.0}, Case{"example_2000.dwg", 1.0}}) {
        CDwgDatabase database;
        const std::string path = test_support::TestDataFolder() + "/exchange/dwg/" + c.file;
        const int result = std::string(c.file).ends_with(".dxf") ? database.LoadDxf(path)
                                                                 : database.LoadDwg(path);
        // A failed load would make the checks that follow meaningless, so the test stops here
        // altogether, without trying the remaining case or the cut file.
        ASSERT_EQ(result, 0) << c.file;
        std::array<double, 4> extents{};
        database.GetExtents(extents[0], extents[1], extents[2], extents[3]);
        const Paper paper = PaperOf(database);
        // The doubles are compared exactly, so the load must derive the paper size from the same
        // extents that GetExtents reports afterwards.
        EXPECT_EQ(paper.width, extents[2] - extents[0] + c.extra) << c.file;
        EXPECT_EQ(paper.height, extents[3] - extents[1] + c.extra) << c.file;
        // Type 15 is also what the size 5000 by 10 gave in the paper format test.
        EXPECT_EQ(paper.type, 15) << "no preset holds a drawing of kilometres";
        const uint8_t* header = database.sheetHeader.data();
        EXPECT_EQ(platform::LoadLe16(header + dwg::SheetUnitCode), 1);
    }
    CDwgDatabase cut;
    const std::string path = test_support::TestDataFolder() + "/exchange/dwg/dxffile/header_r14.dxf";
    // The result is not looked at on purpose; what counts is that the paper no longer has type 4,
    // with which a new database starts.
    cut.LoadDxf(path);
    EXPECT_NE(PaperOf(cut).type, 4) << "a load replaces the default paper, whatever its result";
}

} // namespace

