// Which reader or writer each file-type id reaches, the R12 fall-back of DXF imports, and the
// progress callback between the database and the busy dialog.

#include "exchange/bridge/exchange_bridge.h"

#include "engine/input/busy_dialogs.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/shell_settings.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/object_type_table.h"
#include "exchange/dxf12/dxf_sheet_fit.h"
#include "tests/exchange/bridge/scripted_entity.h"
#include "tests/exchange/dxf12/dxf_import_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using exchange::ExchangeFailed;
using exchange::testing::Group;
using exchange::testing::Section;

class ScriptedBusy final : public input::BusyDialogs {
public:
    void ShowBusyDialog() override {}
    void ShowFileReadBusyDialog() override {}
    void ShowPlotterOutputDialog(std::string_view) override {}
    void SetBusyDialogText(std::string_view) override {}
    int EndBusyDialog() override { return 0; }
    int BusyNotCancelled() const override {
        return cancelled || (cancelAtYield > 0 && yields >= cancelAtYield) ? 0 : 1;
    }
    int YieldToMessages() override { return 1; }
    int YieldToMessagesKeepView(model::DrawingView*) override { return 1; }
    int YieldToMessagesKeepDocument(model::DrawingDocument* document) override {
        ++yields;
        keptDocument = document;
        return 1;
    }
    void DrawProgressBar(int64_t total, int64_t done) override {
        bars.push_back(done * 100 / total);
    }

    bool cancelled = false;
    // The yield from which on the dialog answers cancelled; 0: none.
    int cancelAtYield = 0;
    int yields = 0;
    model::DrawingDocument* keptDocument = nullptr;
    std::vector<int64_t> bars;
};

// The modules of the other formats as they are asked.
class RecordingModules final : public exchange::ExchangeModules {
public:
    int ImportPdfPage(model::DrawingDocument*, dwg::CDwgDatabase& database,
                      const std::string& path) override {
        calls.push_back("pdf " + path);
        model::ElementRecord line;
        line.type = model::ElementType::Line;
        line.line = {1, 2, 3, 4};
        database.AddObject(std::make_unique<exchange::testing::ScriptedEntity>(
            0x40, std::vector<exchange::testing::Step>{{1, line}}));
        database.headerVars.AddReal("EXTMIN _1", 1.0);
        database.headerVars.AddReal("EXTMIN _2", 1.0);
        database.headerVars.AddReal("EXTMAX _1", 5.0);
        database.headerVars.AddReal("EXTMAX _2", 5.0);
        return 0;
    }
    std::vector<std::string> calls;
};

std::string DwgData(const std::string& name) {
    return test_support::TestDataFolder() + "/exchange/dwg/" + name;
}

class ExchangeBridgeTest : public exchange::testing::DxfImportTest {
protected:
    exchange::ImportRequest Request(int typeId, const std::string& path) {
        exchange::ImportRequest request;
        request.progress = {&m_busy, &m_document};
        request.typeId = typeId;
        request.path = path;
        request.modules = &m_modules;
        return request;
    }

    ScriptedBusy m_busy;
    RecordingModules m_modules;
    exchange::testing::TemporaryFolder m_files;
};

TEST_F(ExchangeBridgeTest, ImportIdsWithoutAReaderAreRefused) {
    const std::string path = m_files.Write("any.dat", "0\r\nEOF\r\n");
    for (int id : {exchange::FileTypeJwwImport, exchange::FileTypeSfcImport,
                   exchange::FileTypeP21Import, exchange::FileTypeAiImport, 12005, 20012, 0}) {
        EXPECT_EQ(exchange::ImportExchangeFile(Request(id, path)), ExchangeFailed) << id;
    }
    exchange::ImportRequest noModules = Request(exchange::FileTypePdfImport, path);
    noModules.modules = nullptr;
    EXPECT_EQ(exchange::ImportExchangeFile(noModules), ExchangeFailed);
    EXPECT_EQ(exchange::ImportExchangeFile(Request(exchange::FileTypeDwgImport, path)),
              ExchangeFailed);
    EXPECT_EQ(LiveElements(), 0);
}

TEST_F(ExchangeBridgeTest, APdfPageIsPlacedWithTheRequestsPlacement) {
    exchange::ImportRequest request = Request(exchange::FileTypePdfImport, "page.pdf");
    request.offsetX = 100;
    request.scale = 2;
    request.placementMode = 1;
    ASSERT_EQ(exchange::ImportExchangeFile(request), 0);
    EXPECT_EQ(m_modules.calls, std::vector<std::string>{"pdf page.pdf"});
    EXPECT_EQ(Imported(),
              (std::vector<std::string>{"line pen=1 layer=0 lt=0 pitch=0 (100,2)-(104,6)", "sep"}));
}

// A page reader that asks the database for progress along its page, as the PDF page does.
class AskingPdfModules final : public exchange::ExchangeModules {
public:
    int ImportPdfPage(model::DrawingDocument*, dwg::CDwgDatabase& database,
                      const std::string&) override {
        for (int done = 0; done < 10; ++done) {
            if (database.Progress(done, 10) == -2) {
                return exchange::ExchangeCancelled;
            }
        }
        return 0;
    }
};

// The page is read under the busy dialog: its cancel ends the import, nothing placed.
TEST_F(ExchangeBridgeTest, TheBusyDialogsCancelEndsAPdfPage) {
    AskingPdfModules modules;
    exchange::ImportRequest request = Request(exchange::FileTypePdfImport, "page.pdf");
    request.modules = &modules;
    ASSERT_EQ(exchange::ImportExchangeFile(request), 0);
    EXPECT_GT(m_busy.yields, 0);
    m_busy.cancelled = true;
    EXPECT_EQ(exchange::ImportExchangeFile(request), exchange::ExchangeCancelled);
    EXPECT_EQ(LiveElements(), 0);
}

// The DXF file holds only kinds that convert, so the database reads it.
TEST_F(ExchangeBridgeTest, DxfAndDwgFilesLoadIntoTheDatabaseAndNameTheLayers) {
    const std::pair<const char*, const char*> files[] = {{"r13_v.dxf", "R-DOOR-ANNO"},
                                                         {"example_2000.dwg", "Tavolo 2"}};
    for (const auto& [name, secondLayer] : files) {
        const int id = std::string(name).ends_with(".dxf") ? exchange::FileTypeDxfImport
                                                           : exchange::FileTypeDwgImport;
        ASSERT_EQ(exchange::ImportExchangeFile(Request(id, DwgData(name))), 0) << name;
        const model::LayerNameTable& names = State().document.layerNames;
        EXPECT_EQ(names[0].View(), "0") << name;
        EXPECT_EQ(names[1].View(), secondLayer) << name;
        EXPECT_EQ(names[127].View(), "128") << name;
    }
}

// The fit-sheet request: the sheet is the drawing plus 10 on every side, whichever reader read
// the file; without the request the sheet stays. The report gives the damaged records.
TEST_F(ExchangeBridgeTest, TheFitSheetRequestFitsTheSheetAroundTheImportedDrawing) {
    const model::WindowLimits before = State().document.paperLimits;
    exchange::ImportReport report;
    report.damagedRecords = -1;
    exchange::ImportRequest plain =
        Request(exchange::FileTypeDwgImport, DwgData("2000_circle.dwg"));
    plain.report = &report;
    ASSERT_EQ(exchange::ImportExchangeFile(plain), 0);
    EXPECT_EQ(report.damagedRecords, 0);
    EXPECT_DOUBLE_EQ(State().document.paperLimits.x1, before.x1);

    exchange::ImportRequest fit = Request(exchange::FileTypeDwgImport, DwgData("2000_circle.dwg"));
    fit.fitSheet = true;
    ASSERT_EQ(exchange::ImportExchangeFile(fit), 0);
    // Both circles (radius 13.530414), shifted alike, lie 10 inside the fitted sheet.
    EXPECT_NEAR(State().document.paperLimits.x1, 2 * 13.530414 + 20, 1e-5);
    EXPECT_NEAR(State().document.paperLimits.y1, 2 * 13.530414 + 20, 1e-5);

    const std::string r12 = m_files.Write(
        "r12.dxf",
        exchange::testing::DxfText({Section(
            "ENTITIES", {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "30"}, {21, "40"}})}));
    exchange::ImportRequest fitR12 = Request(exchange::FileTypeDxfImport, r12);
    fitR12.fitSheet = true;
    ASSERT_EQ(exchange::ImportExchangeFile(fitR12), 0);
    // The fitted circles lie from 10 to 37.06 up; the line runs from 0 to 40.
    EXPECT_NEAR(State().document.paperLimits.y1, 40 + 20, 1e-9);
}

// A header that marks its extents empty makes the R12 reader fit the sheet itself; the fit-sheet
// request then adds no second fit.
TEST_F(ExchangeBridgeTest, EmptyExtentsAreFittedOnce) {
    const std::string r12 = m_files.Write(
        "bare.dxf",
        exchange::testing::DxfText({Section(
            "ENTITIES", {{0, "LINE"}, {8, "0"}, {10, "5"}, {20, "7"}, {11, "35"}, {21, "47"}})}));
    for (const bool extentsEmpty : {false, true}) {
        exchange::ImportRequest request = Request(exchange::FileTypeDxfImport, r12);
        request.fitSheet = true;
        request.sheet.extentsEmpty = extentsEmpty;
        const int fitsBefore = exchange::SheetFitCount();
        ASSERT_EQ(exchange::ImportExchangeFile(request), 0);
        EXPECT_EQ(exchange::SheetFitCount() - fitsBefore, 1) << extentsEmpty;
    }
}

TEST_F(ExchangeBridgeTest, DxfFilesTheDatabaseRefusesOrTheSixPenOptionGoToTheR12Reader) {
    const std::string r12 = m_files.Write(
        "r12.dxf",
        exchange::testing::DxfText({Section(
            "ENTITIES", {{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}})}));
    // No HEADER section: no file of the database's versions, so the R12 reader takes it.
    ASSERT_EQ(exchange::ImportExchangeFile(Request(exchange::FileTypeDxfImport, r12)), 0);
    EXPECT_EQ(LiveElements(), 1);

    const std::string notDxf = m_files.Write("text.dxf", "no drawing in here\n");
    EXPECT_EQ(exchange::ImportExchangeFile(Request(exchange::FileTypeDxfImport, notDxf)),
              exchange::DxfReadNotDxf);

    exchange::ImportRequest sixPens =
        Request(exchange::FileTypeDxfImport, DwgData("example_2000.dxf"));
    sixPens.options.dxfsave5Mode = 1;
    ASSERT_EQ(exchange::ImportExchangeFile(sixPens), 0);
    EXPECT_GT(LiveElements(), 1) << "the R12 reader converts the file's entities";
}

// A DXF file holding a kind the database cannot convert yet but the R12 reader reads (here a
// leader) is read by the R12 reader, so that nothing it read before is lost. A DWG file has no
// second reader: the report names the kinds left out, and none for a drawing that all converts.
// Every kind the R12 reader reads (LEADER, DIMENSION, INSERT among them) converts now: a DXF file
// of them stays with the database, which gives at least what the R12 reader gives, and the kinds
// that neither converts (the hatches of 2000_TS1) are reported for DWG and DXF alike.
TEST_F(ExchangeBridgeTest, DxfOfConvertedKindsStaysWithTheDatabaseAndKindsLeftOutAreReported) {
    const auto reportsHatches = [](const exchange::ImportReport& report) {
        return std::any_of(report.skippedKinds.begin(), report.skippedKinds.end(),
                           [](const exchange::DxfSkippedKind& kind) {
                               return kind.name == "HATCH" && kind.count == 2;
                           });
    };
    const std::string leader = DwgData("2000_Leader.dxf");
    int32_t before = LiveElements();
    exchange::ImportRequest r12 = Request(exchange::FileTypeDxfImport, leader);
    r12.options.dxfsave5Mode = 1;
    ASSERT_EQ(exchange::ImportExchangeFile(r12), 0);
    const int32_t readByR12 = LiveElements() - before;
    before = LiveElements();
    exchange::ImportReport leaderReport;
    exchange::ImportRequest converted = Request(exchange::FileTypeDxfImport, leader);
    converted.report = &leaderReport;
    ASSERT_EQ(exchange::ImportExchangeFile(converted), 0);
    EXPECT_GE(LiveElements() - before, readByR12);
    // Its leaders and its multileader convert (a multileader's type number is also the table
    // style's, the name it would be reported by).
    EXPECT_TRUE(std::none_of(leaderReport.skippedKinds.begin(), leaderReport.skippedKinds.end(),
                             [](const exchange::DxfSkippedKind& kind) {
                                 return kind.name == "LEADER" || kind.name == "MULTILEADER" ||
                                        kind.name == "TABLESTYLE";
                             }));

    for (const char* name : {"2000_TS1.dwg", "2000_TS1.dxf"}) {
        exchange::ImportReport report;
        const bool dwg = std::string(name).ends_with(".dwg");
        exchange::ImportRequest request =
            Request(dwg ? exchange::FileTypeDwgImport : exchange::FileTypeDxfImport, DwgData(name));
        request.report = &report;
        ASSERT_EQ(exchange::ImportExchangeFile(request), 0) << name;
        EXPECT_TRUE(reportsHatches(report)) << name;
        EXPECT_FALSE(report.blocksCut) << name;
    }

    exchange::ImportReport none;
    exchange::ImportRequest lines = Request(exchange::FileTypeDwgImport, DwgData("2000_Line.dwg"));
    lines.report = &none;
    ASSERT_EQ(exchange::ImportExchangeFile(lines), 0);
    EXPECT_TRUE(none.skippedKinds.empty());
}

// Nothing is left out without a word: an entity of a kind the library does not know is named by
// the name it was read under, and the entity records a DWG loader passes over (a table, a proxy
// entity, a multileader) by their class's name; objects that are no entities are not named.
TEST_F(ExchangeBridgeTest, EveryKindLeftOutIsNamedByItsDxfName) {
    exchange::ImportReport report;
    exchange::ImportRequest request =
        Request(exchange::FileTypeDxfImport, DwgData("example_r14.dxf"));
    request.report = &report;
    ASSERT_EQ(exchange::ImportExchangeFile(request), 0);
    const auto named = [](const exchange::DxfSkippedKinds& kinds, const std::string& name) {
        const auto found =
            std::find_if(kinds.begin(), kinds.end(),
                         [&](const exchange::DxfSkippedKind& kind) { return kind.name == name; });
        return found != kinds.end() ? found->count : 0;
    };
    EXPECT_EQ(named(report.skippedKinds, "ACAD_PROXY_ENTITY"), 1);
    EXPECT_EQ(named(report.skippedKinds, "?"), 0);

    // The DWG form of a multileader has no decoder: the one of this drawing is named.
    exchange::ImportReport leader;
    exchange::ImportRequest leaderRequest =
        Request(exchange::FileTypeDwgImport, DwgData("2000_Leader.dwg"));
    leaderRequest.report = &leader;
    ASSERT_EQ(exchange::ImportExchangeFile(leaderRequest), 0);
    EXPECT_EQ(named(leader.skippedKinds, "MULTILEADER"), 1);

    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(DwgData("2000_Line.dwg")), 0);
    const int table = 600;
    database.classList.AddClass(table, 0, "ObjectDBX Classes", "AcDbTable", "ACAD_TABLE", 0,
                                dwg::DwgEntityClassId);
    database.classList.AddClass(table + 1, 0, "ObjectDBX Classes", "AcDbTableStyle", "TABLESTYLE",
                                0, dwg::DwgObjectClassId);
    for (int type : {table, table, table + 1, 498}) {
        database.passedRecords.push_back(
            {0, static_cast<int16_t>(type), dwg::DwgPassReason::NotBuilt});
    }
    database.passedRecords.push_back({0, static_cast<int16_t>(table), dwg::DwgPassReason::Damaged});
    const exchange::DxfSkippedKinds kinds = exchange::KindsLeftOut(database);
    EXPECT_EQ(named(kinds, "ACAD_TABLE"), 2);
    EXPECT_EQ(named(kinds, "ACAD_PROXY_ENTITY"), 1);
    EXPECT_EQ(named(kinds, "TABLESTYLE"), 0);
    EXPECT_EQ(named(kinds, "LINE"), 0);
}

namespace {

// An INSERT of block record `block` standing in `holder` (a block record's handle).
void AddInsert(dwg::CDwgDatabase& database, uint64_t holder, uint64_t block) {
    auto insert = std::make_unique<dwg::CDwgInsert>();
    insert->entityMode = dwg::EntityModeOwnerGiven;
    insert->ownerRef = dwg::CDwgDatabase::MakeHandle(holder);
    insert->blockHeaderHandle = dwg::CDwgDatabase::MakeHandle(block);
    database.AddObject(std::move(insert));
}

} // namespace

// A passed-over entity is named where the drawing a user opens held it: model space under its
// kind, the layout under the layout's prefix, each with the blocks their inserts place there
// (nested ones included). One of a block inserted nowhere or one another object owns is not
// named, and one whose place could not be read is named as model space.
TEST_F(ExchangeBridgeTest, PassedOverEntitiesAreNamedOnlyWhereTheDrawingHeldThem) {
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(DwgData("2000_Line.dwg")), 0);
    ASSERT_NE(database.GetModelSpaceBlock(), nullptr);
    ASSERT_NE(database.GetPaperSpaceBlock(), nullptr);
    const uint64_t model = database.GetModelSpaceBlock()->ownHandle.ToUInt64();
    const uint64_t paper = database.GetPaperSpaceBlock()->ownHandle.ToUInt64();
    const uint64_t other = 0xFFFFFF;
    const uint64_t inModel = 0xFFFF01;
    const uint64_t nested = 0xFFFF02;
    const uint64_t inPaper = 0xFFFF03;
    const uint64_t insertedNowhere = 0xFFFF04;
    AddInsert(database, model, inModel);
    AddInsert(database, inModel, nested);
    AddInsert(database, paper, inPaper);
    AddInsert(database, insertedNowhere, inModel);
    const struct {
        const char* place;
        int16_t entityMode;
        uint64_t owner;
        const char* named; // empty: not named
    } cases[] = {
        {"model space by its mode", dwg::EntityModeModelSpace, 0, "ACAD_PROXY_ENTITY"},
        {"owned by the model space block", dwg::EntityModeOwnerGiven, model, "ACAD_PROXY_ENTITY"},
        {"paper space by its mode", dwg::EntityModePaperSpace, 0, "PAPERSPACE:ACAD_PROXY_ENTITY"},
        {"owned by the paper space block", dwg::EntityModeOwnerGiven, paper,
         "PAPERSPACE:ACAD_PROXY_ENTITY"},
        {"in a block inserted in model space", dwg::EntityModeOwnerGiven, inModel,
         "ACAD_PROXY_ENTITY"},
        {"in a block nested in one inserted in model space", dwg::EntityModeOwnerGiven, nested,
         "ACAD_PROXY_ENTITY"},
        {"in a block inserted in the layout", dwg::EntityModeOwnerGiven, inPaper,
         "PAPERSPACE:ACAD_PROXY_ENTITY"},
        {"in a block inserted nowhere", dwg::EntityModeOwnerGiven, insertedNowhere, ""},
        {"owned by another object", dwg::EntityModeOwnerGiven, other, ""},
        {"place not read", dwg::EntityModeUnread, 0, "ACAD_PROXY_ENTITY"},
    };
    for (const auto& c : cases) {
        database.passedRecords = {
            {0, dwg::ProxyEntityType, dwg::DwgPassReason::NotBuilt, 0x7777, c.entityMode, c.owner}};
        const exchange::DxfSkippedKinds kinds = exchange::KindsLeftOut(database);
        if (std::string(c.named).empty()) {
            EXPECT_TRUE(kinds.empty()) << c.place;
            continue;
        }
        ASSERT_EQ(kinds.size(), 1u) << c.place;
        EXPECT_EQ(kinds[0].name, c.named) << c.place;
    }

    // A drawing whose LAYOUTPRINTCONFIG entity belongs to a dictionary: the loader reads its
    // owner, and the kind is not named.
    dwg::CDwgDatabase declared;
    ASSERT_EQ(declared.LoadDwg(DwgData("2000_PolyLine2D.dwg")), 0);
    const auto config = std::find_if(
        declared.passedRecords.begin(), declared.passedRecords.end(), [&](const auto& passed) {
            return dwg::PassedEntityName(passed.recordType, declared.classList) ==
                   "LAYOUTPRINTCONFIG";
        });
    ASSERT_NE(config, declared.passedRecords.end());
    EXPECT_EQ(config->entityMode, dwg::EntityModeOwnerGiven);
    EXPECT_NE(config->owner, 0u);
    const exchange::DxfSkippedKinds kinds = exchange::KindsLeftOut(declared);
    EXPECT_TRUE(std::none_of(kinds.begin(), kinds.end(), [](const exchange::DxfSkippedKind& kind) {
        return kind.name.find("LAYOUTPRINTCONFIG") != std::string::npos;
    }));
}

// Tables open with the drawing: the borders and cell texts of the five tables of the fixture
// that convert (9, 7, 7, 5 and 7 elements), and the kind is not reported as left out.
TEST_F(ExchangeBridgeTest, DxfTablesOpenAsTheirBordersAndCellTexts) {
    exchange::ImportReport report;
    exchange::ImportRequest request =
        Request(exchange::FileTypeDxfImport, DwgData("tables/tables.dxf"));
    request.report = &report;
    const int32_t before = LiveElements();
    ASSERT_EQ(exchange::ImportExchangeFile(request), 0);
    EXPECT_EQ(LiveElements() - before, 35);
    EXPECT_TRUE(std::none_of(
        report.skippedKinds.begin(), report.skippedKinds.end(),
        [](const exchange::DxfSkippedKind& kind) { return kind.name == "ACAD_TABLE"; }));
}

TEST_F(ExchangeBridgeTest, ACancelDuringTheLoadEndsTheImportWithoutTheR12Reader) {
    m_busy.cancelled = true;
    const int32_t before = List().recordCount;
    EXPECT_EQ(exchange::ImportExchangeFile(
                  Request(exchange::FileTypeDxfImport, DwgData("example_2000.dxf"))),
              exchange::ExchangeCancelled);
    EXPECT_EQ(m_busy.yields, 1) << "one question, no second reader";
    EXPECT_EQ(m_busy.keptDocument, &m_document);
    EXPECT_EQ(List().recordCount, before);
}

// The last question of an import comes while its elements are placed: a cancel then ends the
// import with the drawing as it was, the bar having run as the whole import ran it.
TEST_F(ExchangeBridgeTest, ACancelDuringThePlacementTakesBackWhatItPlaced) {
    for (const char* name : {"example_2000.dwg", "example_2000.dxf"}) {
        SCOPED_TRACE(name);
        const int id = std::string(name).ends_with(".dxf") ? exchange::FileTypeDxfImport
                                                           : exchange::FileTypeDwgImport;
        const int before = LiveElements();
        m_busy.yields = 0;
        m_busy.bars.clear();
        ASSERT_EQ(exchange::ImportExchangeFile(Request(id, DwgData(name))), 0);
        const int placed = LiveElements();
        ASSERT_GT(placed, before);
        const std::vector<int64_t> bars = m_busy.bars;
        ASSERT_FALSE(bars.empty());
        EXPECT_GT(bars.back(), 50) << "the placement runs over the second half of the bar";
        EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));

        m_busy.cancelAtYield = m_busy.yields;
        m_busy.yields = 0;
        m_busy.bars.clear();
        EXPECT_EQ(exchange::ImportExchangeFile(Request(id, DwgData(name))),
                  exchange::ExchangeCancelled);
        EXPECT_EQ(m_busy.yields, m_busy.cancelAtYield);
        EXPECT_EQ(m_busy.bars, std::vector<int64_t>(bars.begin(), bars.end() - 1));
        EXPECT_EQ(LiveElements(), placed);
        m_busy.cancelAtYield = 0;
    }
}

TEST(ExchangeProgressCallback, PumpsThenCancelsOrDrawsTheBar) {
    struct Case {
        int done;
        int total;
        std::vector<int64_t> bars;
    };
    const Case cases[] = {
        {50, 200, {25}}, {300, 200, {100}}, {-1, 200, {}}, {5, 0, {}}, {0, 7, {0}},
    };
    model::testing::FakeDocument document;
    for (const Case& c : cases) {
        ScriptedBusy busy;
        exchange::ExchangeProgressTarget target{&busy, &document};
        int cancel = 0;
        EXPECT_EQ(exchange::ExchangeProgressCallback(&target, c.done, c.total, &cancel), 1);
        EXPECT_EQ(cancel, 0);
        EXPECT_EQ(busy.yields, 1);
        EXPECT_EQ(busy.bars, c.bars) << c.done << "/" << c.total;
    }
    ScriptedBusy busy;
    busy.cancelled = true;
    exchange::ExchangeProgressTarget target{&busy, &document};
    int cancel = 0;
    exchange::ExchangeProgressCallback(&target, 1, 2, &cancel);
    EXPECT_EQ(cancel, 1);
    EXPECT_TRUE(busy.bars.empty());
    exchange::ExchangeProgressTarget noDocument{&busy, nullptr};
    exchange::ExchangeProgressCallback(&noDocument, 1, 2, &cancel);
    EXPECT_EQ(busy.yields, 1);
}

TEST_F(ExchangeBridgeTest, ExportIdsReachTheirWriterOrAreRefused) {
    struct Case {
        int id;
        int result;
    };
    // An empty drawing writes a complete DXF file.
    const std::string out = (m_files.Path() / "out").string();
    const Case cases[] = {
        {exchange::FileTypeDxfR13Export, 0},
        {exchange::FileTypeJwwExport, ExchangeFailed},
        {exchange::FileTypeAiExport, ExchangeFailed},
        {exchange::FileTypeDxfImport, ExchangeFailed},
    };
    for (const Case& c : cases) {
        exchange::ExportRequest request;
        request.path = out;
        request.typeId = c.id;
        request.displayedOnly = 1;
        EXPECT_EQ(exchange::ExportDrawingFile(request), c.result) << c.id;
    }
    exchange::ExportRequest dwg2000;
    dwg2000.path = (m_files.Path() / "out.dwg").string();
    dwg2000.typeId = exchange::FileTypeDwg2000Export;
    EXPECT_EQ(exchange::ExportDrawingFile(dwg2000), 0);
    EXPECT_TRUE(std::filesystem::exists(dwg2000.path));
    exchange::ExportRequest r12;
    r12.path = (m_files.Path() / "out.dxf").string();
    EXPECT_EQ(exchange::ExportDrawingFile(r12), 0);
    EXPECT_TRUE(std::filesystem::exists(r12.path));
}

TEST(ExchangeOptions, ComeFromTheSaveOptionsAndTheVectorDivision) {
    settings::SaveOptions saveOptions;
    saveOptions.dxfsave5 = 1;
    saveOptions.dxfsavemw = 1;
    saveOptions.figure = 4;
    const exchange::ExchangeOptions options = exchange::ExchangeOptionsFrom(saveOptions, 7);
    EXPECT_EQ(options.dxfsave5Mode, 1);
    EXPECT_EQ(options.dxfsave8Mode, 0);
    EXPECT_EQ(options.dxfsavemwMode, 1);
    EXPECT_EQ(options.dxfsave9Mode, 1);
    EXPECT_EQ(options.arcDivisions, 35);
    EXPECT_EQ(options.realDigits, 4);
    EXPECT_EQ(exchange::ExchangeOptionsFrom(saveOptions, 1 << 20).arcDivisions, 32765);

    dwg::CDwgDatabase database;
    exchange::CopyImportOptions(options, database);
    EXPECT_EQ(database.dxfsave5Mode, 1);
    EXPECT_EQ(database.arcDivisions, 35);
    EXPECT_EQ(database.realDigits, 9) << "a load keeps its own digits";
}

} // namespace
