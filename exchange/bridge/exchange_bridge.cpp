#include "exchange/bridge/exchange_bridge.h"

#include "engine/input/busy_dialogs.h"
#include "engine/settings/shell_settings.h"
#include "exchange/bridge/drawing_export.h"
#include "exchange/bridge/dwg_placement.h"
#include "exchange/dwg/convert/convert_context.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/dxf_only_objects.h"
#include "exchange/dwg/objects/object_type_table.h"
#include "exchange/dxf12/dxf_entity_reader.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_sheet_fit.h"
#include "exchange/text/own_application.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace exchange {
namespace {

constexpr int ArcDivisionsPerSpan = 5;
// The DXF R12 reader's progress reaches the database's tick every 21st time.
constexpr int R12ProgressInterval = 20;
// Positions of files of any size are reported in thousandths.
constexpr uint64_t ProgressSteps = 1000;

// The R12 reader's progress through the database's tick, so that the busy dialog's Cancel
// reaches it as it reaches the other reader.
class DatabaseProgress final : public DxfProgressReporter {
public:
    explicit DatabaseProgress(dwg::CDwgDatabase& database) : m_database(database) {}
    bool ReportProgress(uint64_t position, uint64_t fileSize) override {
        const uint64_t done =
            fileSize == 0 ? 0 : std::min(position, fileSize) / (fileSize / ProgressSteps + 1);
        return m_database.Progress(static_cast<int>(std::min(done, ProgressSteps)),
                                   static_cast<int>(ProgressSteps)) != ExchangeCancelled;
    }

private:
    dwg::CDwgDatabase& m_database;
};

// The corner by which the open places a file our own writer wrote: its sheet's.
struct OwnSheetCorner {
    double x = 0.0;
    double y = 0.0;
};

std::optional<OwnSheetCorner> OwnSheetOf(const ImportRequest& request,
                                         const dwg::CDwgDatabase& database) {
    if (!request.placeOwnBySheet ||
        database.FindTableRecord(dwg::DwgTypeAppId, OwnApplicationName) == nullptr) {
        return std::nullopt;
    }
    OwnSheetCorner corner;
    database.GetLimitsCorner(corner.x, corner.y);
    return corner;
}

std::optional<OwnSheetCorner> OwnSheetOf(const ImportRequest& request) {
    if (!request.placeOwnBySheet || !request.sheet.ownWriter) {
        return std::nullopt;
    }
    return OwnSheetCorner{request.sheet.limitsX0, request.sheet.limitsY0};
}

// Whether the imported drawing gets a sheet fitted around it: on request, and on the plain open
// of another program's file when the header's extents, placed as the elements were ((x0, y0) to
// (x1, y1)), miss them.
bool NeedsFit(const ImportRequest& request, const std::optional<OwnSheetCorner>& own, double x0,
              double y0, double x1, double y1) {
    return request.fitSheet ||
           (request.fitSheetWhenOutside && !own && !ImportedDrawingWithin(x0, y0, x1, y1));
}

int ReadDxfR12Fallback(dwg::CDwgDatabase& database, const ImportRequest& request) {
    database.SetProgressInterval(R12ProgressInterval);
    DatabaseProgress progress(database);
    DxfSkippedKinds* skipped = request.report != nullptr ? &request.report->skippedKinds : nullptr;
    // The reader takes every point relative to the sheet's corner.
    const std::optional<OwnSheetCorner> own = OwnSheetOf(request);
    DxfImportSheet placed = request.sheet;
    if (own) {
        placed.sheet.x0 = own->x;
        placed.sheet.y0 = own->y;
    }
    const int result = ReadDxfR12(&progress, request.path, request.r12Options, placed, skipped);
    // Extents marked empty made the R12 reader fit the sheet to what it read already; a second
    // fit would only move every element by nothing.
    const DxfSheetRecord& sheet = request.sheet.sheet;
    if (result == ExchangeDone && !request.sheet.extentsEmpty &&
        NeedsFit(request, own, 0, 0, sheet.x1 - sheet.x0, sheet.y1 - sheet.y0)) {
        FitSheetToImportedDrawing();
    }
    return result;
}

// The DXF name of an entity kind: the type table's, or the name an entity of a kind the library
// does not know was read under.
std::string KindName(const dwg::CDwgObject& object) {
    if (const auto* unknown = dynamic_cast<const dwg::CDwgUnknownObject*>(&object)) {
        return unknown->GetDxfName();
    }
    const dwg::DwgTypeRow* row = dwg::FindTypeRow(object.typeNumber);
    return row != nullptr ? std::string(row->dxfName) : std::string();
}

// A DXF file holding kinds the database cannot convert yet but the R12 reader reads is better
// read by the R12 reader: the drawing keeps everything it read before.
bool R12ReadsMore(const DxfSkippedKinds& unconverted) {
    return std::any_of(unconverted.begin(), unconverted.end(),
                       [](const DxfSkippedKind& kind) { return DxfR12ReadsEntity(kind.name); });
}

void ReportKinds(const ImportRequest& request, DxfSkippedKinds kinds) {
    if (request.report != nullptr) {
        request.report->skippedKinds = std::move(kinds);
    }
}

// Where a passed-over entity stood. Only model space and the layout are the drawing a user
// opens, together with the blocks their inserts place there: an entity of a block inserted
// nowhere or one another object owns is not left out of it.
enum class PassedSpace { Model, Paper, Elsewhere };

// The block records whose entities a user sees in model space and in the layout: each space's
// own and those its inserts place there, nested inserts included.
struct ShownBlocks {
    std::unordered_set<uint64_t> model;
    std::unordered_set<uint64_t> paper;
};

uint64_t HandleOf(const dwg::CDwgObject* object) {
    return object != nullptr ? object->ownHandle.ToUInt64() : 0;
}

// The block record an entity stands in; 0 when its place is not known.
uint64_t HoldingBlock(const dwg::CDwgDatabase& database, const dwg::CDwgObject& entity) {
    switch (entity.entityMode) {
    case dwg::EntityModeModelSpace:
        return HandleOf(database.GetModelSpaceBlock());
    case dwg::EntityModePaperSpace:
        return HandleOf(database.GetPaperSpaceBlock());
    case dwg::EntityModeOwnerGiven:
        return entity.ownerRef.ToUInt64();
    default:
        return 0;
    }
}

// Every block the inserts of shown blocks place, from the space's own block record outwards.
void GrowShown(std::unordered_set<uint64_t>& shown, uint64_t space,
               const std::unordered_multimap<uint64_t, uint64_t>& inserted) {
    std::vector<uint64_t> pending{space};
    shown.insert(space);
    while (!pending.empty()) {
        const uint64_t block = pending.back();
        pending.pop_back();
        const auto [first, last] = inserted.equal_range(block);
        for (auto it = first; it != last; ++it) {
            if (shown.insert(it->second).second) {
                pending.push_back(it->second);
            }
        }
    }
}

ShownBlocks FindShownBlocks(const dwg::CDwgDatabase& database) {
    std::unordered_multimap<uint64_t, uint64_t> inserted; // holding block -> inserted block
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        const auto* reference =
            dynamic_cast<const dwg::CDwgBlockReference*>(database.GetObjectAt(slot));
        if (reference != nullptr) {
            inserted.emplace(HoldingBlock(database, *reference),
                             reference->blockHeaderHandle.ToUInt64());
        }
    }
    ShownBlocks shown;
    GrowShown(shown.model, HandleOf(database.GetModelSpaceBlock()), inserted);
    GrowShown(shown.paper, HandleOf(database.GetPaperSpaceBlock()), inserted);
    return shown;
}

// An entity whose place was not read (its common data failed) counts as model space, so that
// it is still named rather than left out without a word.
PassedSpace SpaceOfPassed(const ShownBlocks& shown, const dwg::DwgPassedRecord& passed) {
    switch (passed.entityMode) {
    case dwg::EntityModePaperSpace:
        return PassedSpace::Paper;
    case dwg::EntityModeOwnerGiven:
        if (shown.model.contains(passed.owner)) {
            return PassedSpace::Model;
        }
        return shown.paper.contains(passed.owner) ? PassedSpace::Paper : PassedSpace::Elsewhere;
    default:
        return PassedSpace::Model;
    }
}

// What one counting walk of a loaded database tells the import: the kinds it leaves out, and
// the elements its placement makes.
struct DrawableSurvey {
    DxfSkippedKinds leftOut;
    int elements = 0;
};

// keepForPlacement: the placement follows, with the layer and font tables built before the walk.
DrawableSurvey SurveyDrawable(dwg::CDwgDatabase& database, bool keepForPlacement) {
    DrawableSurvey survey;
    survey.elements = database.CountDrawableEntities(
        [&](const dwg::CDwgObject& left) {
            const std::string name = KindName(left);
            CountSkippedKind(survey.leftOut, name.empty() ? "?" : name);
        },
        keepForPlacement);
    // The walk over every object for the inserts is only worth it when something was passed over.
    const ShownBlocks shown =
        database.passedRecords.empty() ? ShownBlocks{} : FindShownBlocks(database);
    for (const dwg::DwgPassedRecord& passed : database.passedRecords) {
        const std::string name = passed.reason == dwg::DwgPassReason::NotBuilt
                                     ? dwg::PassedEntityName(passed.recordType, database.classList)
                                     : std::string();
        const PassedSpace space = SpaceOfPassed(shown, passed);
        if (!name.empty() && space != PassedSpace::Elsewhere) {
            CountSkippedKind(survey.leftOut,
                             (space == PassedSpace::Paper ? "PAPERSPACE:" : "") + name);
        }
    }
    // The entities of the layouts are not drawn; they are named under their kinds.
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        const dwg::CDwgObject* object = database.GetObjectAt(slot);
        if (object != nullptr && object->entityMode == dwg::EntityModePaperSpace &&
            object->typeNumber != dwg::DwgTypeBlock && object->typeNumber != dwg::DwgTypeEndBlk) {
            const std::string name = KindName(*object);
            CountSkippedKind(survey.leftOut, "PAPERSPACE:" + (name.empty() ? "?" : name));
        }
    }
    return survey;
}

// The survey of a loaded database that its placement follows: the placement's tables are built
// first, as its count needs them, and the walk keeps what it built for the placement.
DrawableSurvey SurveyForPlacement(dwg::CDwgDatabase& database) {
    database.BuildLayerTable();
    database.BuildFontList();
    return SurveyDrawable(database, true);
}

int PlaceLoaded(dwg::CDwgDatabase& database, const ImportRequest& request, int elements) {
    const std::optional<OwnSheetCorner> own = OwnSheetOf(request, database);
    const DwgPlacement placement = own ? DwgPlacement{ShiftPrescanExtents, own->x, own->y, elements}
                                       : DwgPlacement{request.placementMode, request.sheet.sheet.x0,
                                                      request.sheet.sheet.y0, elements};
    const int result = PlaceDwgImport(database, placement);
    if (request.report != nullptr) {
        request.report->blocksCut = database.convertContext.drawingCut;
        request.report->unloadedReferences = database.convertContext.unloadedReferences;
        request.report->unloadedImages = database.convertContext.unloadedImages;
    }
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    database.GetExtents(minX, minY, maxX, maxY);
    double dx = 0.0;
    double dy = 0.0;
    PlacementShift(placement, minX, minY, dx, dy);
    if (result == ExchangeDone &&
        NeedsFit(request, own, minX + dx, minY + dy, maxX + dx, maxY + dy)) {
        FitSheetToImportedDrawing();
    }
    return result;
}

// The release of a drawing file by the version text it starts with; empty for a text that names
// none.
std::string ReleaseName(std::string_view versionText) {
    struct Release {
        std::string_view version;
        std::string_view name;
    };
    static constexpr std::array<Release, 19> Releases = {{
        {"MC0.0", "R1.0"},   {"AC1.2", "R1.2"},   {"AC1.40", "R1.40"}, {"AC1.50", "R2.05"},
        {"AC2.10", "R2.10"}, {"AC1001", "R2.22"}, {"AC1002", "R2.5"},  {"AC1003", "R2.6"},
        {"AC1004", "R9"},    {"AC1006", "R10"},   {"AC1009", "R12"},   {"AC1012", "R13"},
        {"AC1014", "R14"},   {"AC1015", "2000"},  {"AC1018", "2004"},  {"AC1021", "2007"},
        {"AC1024", "2010"},  {"AC1027", "2013"},  {"AC1032", "2018"},
    }};
    const auto found = std::find_if(Releases.begin(), Releases.end(), [&](const Release& r) {
        return versionText.starts_with(r.version);
    });
    return found != Releases.end() ? std::string(found->name) : std::string();
}

int LoadAndPlace(dwg::CDwgDatabase& database, const ImportRequest& request) {
    if (request.typeId == FileTypeDwgImport) {
        const int result = database.LoadDwg(request.path);
        if (request.report != nullptr) {
            request.report->damagedRecords = database.damagedRecordCount;
            if (result != 0 && database.errorText == dwg::DwgErrorNotVersion) {
                request.report->refusedRelease = ReleaseName(database.versionText);
            }
        }
        if (result != 0) {
            return result;
        }
        DrawableSurvey survey = SurveyForPlacement(database);
        ReportKinds(request, std::move(survey.leftOut));
        return PlaceLoaded(database, request, survey.elements);
    }
    const int result =
        request.options.dxfsave5Mode != 0 ? ExchangeFailed : database.LoadDxf(request.path);
    if (result == ExchangeDone) {
        DrawableSurvey survey = SurveyForPlacement(database);
        if (R12ReadsMore(survey.leftOut)) {
            return ReadDxfR12Fallback(database, request);
        }
        ReportKinds(request, std::move(survey.leftOut));
        return PlaceLoaded(database, request, survey.elements);
    }
    return result == ExchangeCancelled ? result : ReadDxfR12Fallback(database, request);
}

int ImportDwgOrDxf(dwg::CDwgDatabase& database, const ImportRequest& request) {
    CopyImportOptions(request.options, database);
    database.convertContext.imageConverter = request.imageConverter;
    ExchangeProgressTarget target = request.progress;
    database.SetProgressCallback(&target, ExchangeProgressCallback);
    const int result = LoadAndPlace(database, request);
    database.SetProgressCallback(nullptr, nullptr);
    return result;
}

EntityPlacement EntityPlacementOf(const ImportRequest& request, bool progressBar) {
    return {progressBar,   request.offsetX,      request.offsetY,      request.scale,
            request.angle, request.currentLayer, request.placementMode};
}

// The formats without a reader of their own refuse the file; a reader that gave objects would
// have them placed.
int ImportStub(dwg::CDwgDatabase& database, const ImportRequest& request) {
    int result = ExchangeFailed;
    bool progressBar = true;
    switch (request.typeId) {
    case FileTypeJwwImport:
        result = database.ReadJwwFile(request.path);
        break;
    case FileTypeSfcImport:
        result = database.ReadSfcFile(request.path);
        progressBar = false;
        break;
    case FileTypeP21Import:
        result = database.ReadP21File(request.path);
        progressBar = false;
        break;
    default:
        database.arcDivisions = request.options.arcDivisions;
        result = database.ReadAiFile(request.path);
        break;
    }
    return result != 0 ? result
                       : PlaceImportedEntities(request.progress, database,
                                               EntityPlacementOf(request, progressBar));
}

// The page is interpreted under the busy dialog of the read, whose cancel ends it.
int ImportPdf(dwg::CDwgDatabase& database, const ImportRequest& request) {
    database.pdfPageReader = request.modules;
    ExchangeProgressTarget target = request.progress;
    database.SetProgressCallback(&target, ExchangeProgressCallback);
    const int result = database.ImportPdfFile(request.progress.document, request.path);
    database.SetProgressCallback(nullptr, nullptr);
    database.pdfPageReader = nullptr;
    return result != 0 ? result
                       : PlaceImportedEntities(request.progress, database,
                                               EntityPlacementOf(request, true));
}

int Import(dwg::CDwgDatabase& database, const ImportRequest& request) {
    switch (request.typeId) {
    case FileTypeDxfImport:
    case FileTypeDwgImport:
        return ImportDwgOrDxf(database, request);
    case FileTypeJwwImport:
    case FileTypeSfcImport:
    case FileTypeP21Import:
    case FileTypeAiImport:
        return ImportStub(database, request);
    case FileTypePdfImport:
        return ImportPdf(database, request);
    default:
        return ExchangeFailed;
    }
}

int ExportStub(const ExportRequest& request) {
    dwg::CDwgDatabase database;
    switch (request.typeId) {
    case FileTypeJwwExport:
        return database.WriteJwwFile(request.path);
    case FileTypeSfcExport:
        return database.WriteSfcFile(request.path);
    case FileTypeP21Export:
        return database.WriteP21File(request.path);
    default:
        return database.WriteAiFile(request.path);
    }
}

// The R12 writer leaves the bitmaps out, as the DXF R13 export does, and the elements of no
// number, as the database build does, and says so the same way.
int ExportDxfR12(const ExportRequest& request) {
    DxfR12WriteReport report;
    const int result = WriteDxfR12(request.path, request.layerMask, request.displayedOnly != 0,
                                   request.textOption, request.r12Settings, &report,
                                   request.access);
    if (result != DxfWriteDone || request.report == nullptr) {
        return result;
    }
    request.report->elementsLeftOut = static_cast<size_t>(report.unwritableElements);
    if (report.bitmapsLeftOut > 0) {
        request.report->bitmapsLeftOut = static_cast<size_t>(report.bitmapsLeftOut);
        request.report->bitmaplessKind = "DXF R12";
    }
    return result;
}

int Export(const ExportRequest& request) {
    switch (request.typeId) {
    case FileTypeDxfR12Export:
        return ExportDxfR12(request);
    case FileTypeJwwExport:
    case FileTypeSfcExport:
    case FileTypeP21Export:
    case FileTypeAiExport:
        return ExportStub(request);
    default:
        return IsDatabaseExport(request.typeId) ? ExportDatabaseFile(request) : ExchangeFailed;
    }
}

} // namespace

DxfSkippedKinds KindsLeftOut(dwg::CDwgDatabase& database) {
    return SurveyDrawable(database, false).leftOut;
}

ExchangeOptions ExchangeOptionsFrom(const settings::SaveOptions& saveOptions, int vectorDivision) {
    const int divisions =
        std::clamp(vectorDivision, 0, std::numeric_limits<int16_t>::max() / ArcDivisionsPerSpan);
    return {saveOptions.dxfsave5,
            saveOptions.dxfsave8,
            saveOptions.dxfsavemw,
            saveOptions.dxfsave9,
            static_cast<int16_t>(divisions * ArcDivisionsPerSpan),
            static_cast<int16_t>(saveOptions.figure)};
}

void CopyImportOptions(const ExchangeOptions& options, dwg::CDwgDatabase& database) {
    database.dxfsave5Mode = options.dxfsave5Mode;
    database.dxfsave8Mode = options.dxfsave8Mode;
    database.dxfsavemwMode = options.dxfsavemwMode;
    database.dxfsave9Mode = options.dxfsave9Mode;
    database.arcDivisions = options.arcDivisions;
}

int ExchangeModules::ImportPdfPage(model::DrawingDocument*, dwg::CDwgDatabase&,
                                   const std::string&) {
    return ExchangeFailed;
}

int ExchangeProgressCallback(void* userData, int done, int total, int* cancel) {
    const auto* target = static_cast<const ExchangeProgressTarget*>(userData);
    if (target == nullptr || target->document == nullptr || target->busy == nullptr) {
        return 1;
    }
    target->busy->YieldToMessagesKeepDocument(target->document);
    if (target->busy->BusyNotCancelled() == 0) {
        *cancel = 1;
        return 1;
    }
    if (done != -1 && total > 0) {
        const int64_t percent = static_cast<int64_t>(std::min(done, total)) * 100 / total;
        target->busy->DrawProgressBar(100, percent);
    }
    return 1;
}

int16_t ImportExchangeFile(const ImportRequest& request) {
    dwg::CDwgDatabase database;
    const int result = Import(database, request);
    database.Reset();
    return static_cast<int16_t>(result);
}

int16_t ExportDrawingFile(const ExportRequest& request) {
    return static_cast<int16_t>(Export(request));
}

} // namespace exchange
