#include "exchange/bridge/drawing_export.h"

#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/element_record.h"
#include "engine/model/layer_display_table.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dxf12/dxf_sheet_fit.h"
#include "platform/companion_files.h"
#include "platform/file_replacement.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

namespace exchange {
namespace {

// The file version of each id: 2 for R2000, 1 for R14, 0 for R13.
int VersionOf(int typeId) {
    switch (typeId) {
    case FileTypeDwg2000Export:
    case FileTypeDxf2000Export:
        return 2;
    case FileTypeDwgR14Export:
    case FileTypeDxfR14Export:
        return 1;
    default:
        return 0;
    }
}

bool IsDwg(int typeId) {
    return typeId >= FileTypeDwg2000Export && typeId <= FileTypeDwgR13Export;
}

void SetBuildOptions(dwg::CDwgDatabase& database, const ExportRequest& request) {
    CopyImportOptions(request.options, database);
    database.realDigits = request.options.realDigits;
    // A DXF file's reals end at their last decimal; a DWG file holds doubles.
    database.build.smallestSize =
        IsDwg(request.typeId) ? 0.0 : model::SmallestWrittenSize(database.realDigits);
    database.unitFactor = 1.0;
    database.scaleFactor = 1.0;
    database.textConversion = static_cast<int16_t>(request.textOption);
    const DxfR12Condition& condition = request.r12Settings.condition;
    database.shxFontName = condition.shxFont;
    database.bigFontName = condition.bigFont;
    database.textAlignH = condition.textPosH;
    database.textAlignV = condition.textPosZ;
}

// The box of the sheet grown to hold every element box gives.
model::WindowRect SheetAndElements(const model::WindowLimits& sheet,
                                   const std::optional<model::WindowRect>& elements) {
    model::WindowRect box{std::min(sheet.x0, sheet.x1), std::min(sheet.y0, sheet.y1),
                          std::max(sheet.x0, sheet.x1), std::max(sheet.y0, sheet.y1)};
    if (elements) {
        box = {std::min(box.x0, elements->x0), std::min(box.y0, elements->y0),
               std::max(box.x1, elements->x1), std::max(box.y1, elements->y1)};
    }
    return box;
}

// The extents hold the sheet and every element written, so that no reader (our own open
// included) takes them for stale and moves the drawing; the limits are the sheet's.
void SetSheet(dwg::CDwgDatabase& database, const model::DocumentState& document,
              const std::optional<model::WindowRect>& elements) {
    const model::DrawingHeader& header = document.header;
    for (const auto& face : header.fontSlots.faces) {
        database.AddFontName(face.View());
    }
    database.SetPaperFormat(header.paperType, header.paperWidth, header.paperHeight);
    database.SetPlotUnits(header.scaleDenominator, header.scaleNumerator, header.unitValue);
    const model::WindowLimits& sheet = document.paperLimits;
    const model::WindowRect extents = SheetAndElements(sheet, elements);
    const double f = database.scaleFactor;
    database.SetExtentsFromDrawing(extents.x0 * f, extents.y0 * f, extents.x1 * f, extents.y1 * f);
    database.SetSheetLimits(sheet.x0 * f, sheet.y0 * f, sheet.x1 * f, sheet.y1 * f);
}

// The export's own filters: deleted records, auxiliary elements while they are hidden, layers
// outside the mask and, for displayed data, pens whose display is off.
bool Selects(const model::DrawingState& state, const ExportRequest& request,
             const model::ElementRecord& record) {
    const model::DocumentState& document = state.document;
    if ((record.state & model::StateDeletedBit) != 0 || record.layer >= model::LayerCount) {
        return false;
    }
    if (record.type == model::ElementType::Auxiliary && document.auxiliaryDisplay != 0) {
        return false;
    }
    if ((document.layerDisplay.layerFlags[record.layer] & request.layerMask) == 0) {
        return false;
    }
    return request.displayedOnly == 0 || record.pen < 1 || record.pen > model::PenCount ||
           (document.layerDisplay.penFlags[record.pen - 1] & model::PenShown) != 0;
}

// The box of the elements the export writes (auxiliary lines included), or nothing.
std::optional<model::WindowRect> WrittenElementsBox(const ExportRequest& request,
                                                    const model::DrawingState& state) {
    std::optional<model::WindowRect> box;
    if (state.currentElementList == nullptr) {
        return box;
    }
    const model::ElementList& list = *state.currentElementList;
    model::ElementRecord record;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        if (model::ReadElement(list, n, record) == model::ListDone &&
            Selects(state, request, record)) {
            GrowByWrittenElement(box, record);
        }
    }
    return box;
}

void AddElements(dwg::CDwgDatabase& database, const ExportRequest& request,
                 const model::DrawingState& state) {
    if (state.currentElementList == nullptr) {
        return;
    }
    const model::ElementList& list = *state.currentElementList;
    model::ElementRecord record;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        // A copy: the build scales the record it is given.
        if (model::ReadElement(list, n, record) == model::ListDone &&
            Selects(state, request, record)) {
            database.AddDrawingElement(&record, 0, 1);
        }
    }
    database.AddDrawingElement(nullptr, 0, 0);
}

size_t ModelSpaceCount(const dwg::CDwgDatabase& database) {
    const dwg::CDwgObject* modelSpace = database.GetModelSpaceRecord();
    return modelSpace != nullptr ? modelSpace->GetChildren().size() : 0;
}

// The model-space entities of the build that the file of the type holds, as its writer decides:
// an R13 file, DWG or DXF, has no raster images.
size_t HeldEntityCount(const dwg::CDwgDatabase& database, int typeId) {
    const dwg::CDwgObject* modelSpace = database.GetModelSpaceRecord();
    if (modelSpace == nullptr) {
        return 0;
    }
    const int version = VersionOf(typeId);
    const auto& entities = modelSpace->GetChildren();
    return static_cast<size_t>(std::count_if(entities.begin(), entities.end(), [&](const auto* e) {
        return IsDwg(typeId) ? e->HasDwgRecord(static_cast<dwg::DwgVersion>(version))
                             : e->HasDxfRecord(version);
    }));
}

// What the read-back check compares the written file with, taken from the build before it is let
// go.
struct BuiltCounts {
    size_t modelSpace = 0;
    size_t held = 0;
};

// The written file must read back without a record passed over and with at least as many
// objects as the build made entities that the file holds: a writer that left objects out (or a
// class without one) must not pass for a complete export. A DXF file must give back every entity in
// its model space.
bool ReadsBackWhole(int fd, const std::string& path, int typeId, const BuiltCounts& built) {
    dwg::CDwgDatabase written;
    const int result = IsDwg(typeId) ? written.LoadDwg(fd, path) : written.LoadDxf(fd, path);
    if (result != 0 || !written.passedRecords.empty() || written.damagedRecordCount != 0 ||
        static_cast<size_t>(written.GetObjectCount()) < built.held) {
        return false;
    }
    if (IsDwg(typeId)) {
        return true;
    }
    const dwg::CDwgObject* modelSpace = written.GetModelSpaceBlock();
    const size_t read = modelSpace != nullptr ? modelSpace->GetChildren().size() : 0;
    return read >= built.held;
}

// Where an export whose file or pictures did not reach their places stopped.
ExportStop StopOf(platform::CompanionSaveStep step) {
    using Step = platform::CompanionSaveStep;
    switch (step) {
    case Step::NotWritten:
        return ExportStop::NotWritten;
    case Step::CompanionsNotWritten:
    case Step::CompanionsNotPlaced:
        return ExportStop::PicturesNotWritten;
    case Step::NotCheckedBack:
        return ExportStop::NotReadBack;
    case Step::NotPlaced:
        return ExportStop::NotPlaced;
    default:
        return ExportStop::None;
    }
}

// Writes beside the target and puts the file in its place once the writer succeeded, the file
// reads back and every IMAGE bitmap is written: the drawing and its pictures are saved as one
// (platform::SaveWithCompanions). The pictures take names no other file has (or whose file holds
// the same picture), with no more access than the file. The file is written through the
// descriptor it was created with and read back as a new reader of it reads it. The build is let go
// before the file is read back, so that a large drawing never has two databases in memory.
int WriteBeside(std::unique_ptr<dwg::CDwgDatabase> database, const ExportRequest& request) {
    const int version = VersionOf(request.typeId);
    BuiltCounts built;
    ExportReport report;
    const auto write = [&](int written, platform::CompanionFiles& pictures) {
        database->pictureFiles = &pictures;
        const int result = IsDwg(request.typeId) ? database->WriteDwg(written, version)
                                                 : database->WriteDxf(written, version);
        built = {ModelSpaceCount(*database), HeldEntityCount(*database, request.typeId)};
        report.elementsLeftOut = static_cast<size_t>(database->build.unwritableElements);
        // The entities the build makes that a release lacks are the bitmaps of R13.
        if (built.held < built.modelSpace) {
            report.bitmapsLeftOut = built.modelSpace - built.held;
            report.bitmaplessKind = IsDwg(request.typeId) ? "DWG R13" : "DXF R13";
        }
        database.reset();
        return result == 0;
    };
    const platform::CompanionSave saved = platform::SaveWithCompanions(
        request.path, platform::CompanionFiles::Existing::KeepOthers, write,
        [&](int written) { return ReadsBackWhole(written, request.path, request.typeId, built); },
        request.access);
    if (saved.step != platform::CompanionSaveStep::Done) {
        if (request.failure != nullptr) {
            *request.failure = saved.error;
        }
        report = {};
        report.stop = StopOf(saved.step);
        if (report.stop == ExportStop::PicturesNotWritten) {
            report.unwrittenPictures = saved.companions;
        }
    }
    if (request.report != nullptr) {
        *request.report = std::move(report);
    }
    return saved.step == platform::CompanionSaveStep::Done ? ExchangeDone : ExchangeFailed;
}

} // namespace

bool IsDatabaseExport(int typeId) {
    return typeId >= FileTypeDwg2000Export && typeId <= FileTypeDxfR13Export;
}

int BuildDatabaseFromDrawing(dwg::CDwgDatabase& database, const ExportRequest& request,
                             const model::DrawingState& state) {
    SetBuildOptions(database, request);
    if (database.CreateDefaultObjects() == -1) {
        return ExchangeFailed;
    }
    SetSheet(database, state.document, WrittenElementsBox(request, state));
    database.SetExportDashPatterns(request.r12Settings.dashPercentages);
    for (int32_t i = 0; i < dwg::CDwgDatabase::DrawingLayerCount; ++i) {
        database.AddLayerForDrawingLayer(
            i, state.document.layerNames[static_cast<size_t>(i)].View(), -1);
    }
    database.outputName =
        std::filesystem::path(request.outputName.empty() ? request.path : request.outputName)
            .filename()
            .string();
    database.pictureFolder = platform::FolderOf(platform::ReplacementTarget(request.path)).string();
    AddElements(database, request, state);
    return database.FinishBuild() == -1 ? ExchangeFailed : ExchangeDone;
}

int ExportDatabaseFile(const ExportRequest& request) {
    try {
        auto database = std::make_unique<dwg::CDwgDatabase>();
        if (BuildDatabaseFromDrawing(*database, request, model::GlobalDrawingState()) != 0) {
            return ExchangeFailed;
        }
        return WriteBeside(std::move(database), request);
    } catch (const std::bad_alloc&) {
        return ExchangeFailed;
    }
}

} // namespace exchange
