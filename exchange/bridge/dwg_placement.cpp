/*
 * Copies the drawable entities of a loaded database into the current drawing, one conversion step
 * at a time. Both entry points go through RunPlacement, which saves the layer names, header and
 * sheet windows, opens an editing step, runs a placement loop and puts everything back unless the
 * loop returns ExchangeDone. The DWG loop shifts each element and hands it to
 * AppendImportedElement, which uses the drawing state's import placement; the entity loop uses the
 * scale, angle and offsets of its request. Either way the extents, and for the DWG loop the faces
 * too, must be known before the first element, as its shift and font depend on them.
 */
#include "exchange/bridge/dwg_placement.h"

#include "engine/input/busy_dialogs.h"
#include "engine/model/drawing_header.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/font_slots.h"
#include "engine/model/import_placement.h"
#include "exchange/dwg/database/dwg_database.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace exchange {
namespace {

using model::ElementRecord;
using model::ElementType;

// Layer indices run from 0 to LayerSlots - 1. The name table is indexed with them unchecked, so it
// needs at least this many entries.
constexpr int LayerSlots = dwg::CDwgDatabase::DrawingLayerCount;
// Face names of the font list that fit a face slot are shorter than this.
constexpr size_t FaceNameLimit = 31;
// A conversion step answers with a code. 1 and 4 deliver an element and end its object, 5 ends an
// object without an element, and any other positive code delivers an element with more of the same
// object to follow. 0 does neither and the walk goes on; a negative code ends the walk.
constexpr int ConversionEndsObject1 = 1;
constexpr int ConversionEndsObject4 = 4;
constexpr int ConversionNothingMade = 5;
constexpr int PlacementTicksPerReport = 100;

// Calls counted since the last report. It is kept between placements, so a new one goes on from
// the count the previous one left.
int g_placementTicks = 0;

bool EndsObject(int code) {
    return code == ConversionEndsObject1 || code == ConversionEndsObject4 ||
           code == ConversionNothingMade;
}

// Independent of EndsObject: codes 1 and 4 satisfy both, so the element is appended first and the
// group separator after it.
bool ProducedElement(int code) {
    return code > 0 && code != ConversionNothingMade;
}

// What a placement changes besides the element list, kept to be put back when it fails: the
// layer names, the header (faces, and the sheet of placement mode 0) and the sheet windows.
struct DrawingTables {
    model::LayerNameTable layerNames;
    model::DrawingHeader header;
    model::WindowLimits paperLimits;
    model::WindowLimits worldWindow;
    int16_t logicalExtentX = 0;
    int16_t logicalExtentY = 0;
};

// The list fills DrawingTables by position, so its order must match the members there. A new
// member needs its place here and a line in RestoreTables, or a failed placement leaves it
// changed.
DrawingTables SaveTables(const model::DrawingState& state) {
    const model::DocumentState& document = state.document;
    return {document.layerNames,     document.header,         document.paperLimits,
            state.view.worldWindow, document.logicalExtentX, document.logicalExtentY};
}

void RestoreTables(model::DrawingState& state, const DrawingTables& tables) {
    model::DocumentState& document = state.document;
    document.layerNames = tables.layerNames;
    document.header = tables.header;
    document.paperLimits = tables.paperLimits;
    state.view.worldWindow = tables.worldWindow;
    document.logicalExtentX = tables.logicalExtentX;
    document.logicalExtentY = tables.logicalExtentY;
}

// The placement's own editing step: ended before, taken back when the placement does not finish.
class PlacementStep {
public:
    // The count is read after the commit, so every record from m_start on belongs to this
    // placement and earlier steps stay out of TakeBack's reach.
    explicit PlacementStep(model::ElementList& list) : m_list(list) {
        model::CommitStep(m_list);
        m_start = m_list.recordCount;
    }
    // There is no destructor that does this: the caller has to ask for it. A placement that
    // appended nothing leaves the list alone.
    void TakeBack() {
        if (m_list.recordCount > m_start) {
            model::TakeBackReadStep(m_list, m_start);
        }
    }

private:
    model::ElementList& m_list;
    int32_t m_start = 0;
};

// Null when there is no current list or the active context does not report it ready; RunPlacement
// then fails before it has changed anything.
model::ElementList* ReadyList() {
    model::ElementList* list = model::GlobalDrawingState().currentElementList;
    return list != nullptr && model::ActiveElementListContext().ElementListReady() ? list : nullptr;
}

void NumberLayerNames(model::LayerNameTable& names) {
    for (int i = 0; i < LayerSlots; ++i) {
        names[static_cast<size_t>(i)].Set(std::to_string(i + 1));
    }
}

// The numbers go in first, so an index without a record keeps its own: index 4 stays "5". The
// names of the previous drawing do not survive.
void TakeLayerNames(const dwg::CDwgDatabase& database, model::LayerNameTable& names) {
    NumberLayerNames(names);
    for (int i = 0; i < LayerSlots; ++i) {
        const dwg::CDwgObject* record = database.LayerRecordForIndex(i);
        if (record == nullptr) {
            continue;
        }
        const std::string name = record->GetRecordName();
        // The name "0" is accepted for index 0 alone; at any other index the number set above
        // stays.
        if (i == 0 || name != "0") {
            names[static_cast<size_t>(i)].Set(name);
        }
    }
}

// Slots beyond the database's list, and those whose new name has 31 characters or more, keep the
// face the drawing had.
void TakeFontFaces(const dwg::CDwgDatabase& database, model::FontSlotTable& slots) {
    const size_t count = std::min(database.fontNames.size(), slots.faces.size());
    for (size_t k = 0; k < count; ++k) {
        if (database.fontNames[k].size() < FaceNameLimit) {
            slots.faces[k].Set(database.fontNames[k]);
        }
    }
}

// The element as the DWG placement takes it: false for one that is dropped (types 4 to 9, texts
// without characters). A text whose face slot is empty falls back to the stroke font.
bool PrepareDwgElement(ElementRecord& record, const model::FontSlotTable& slots, double dx,
                       double dy) {
    // This state serves the move only; AppendImportedElement marks its own copy StateAdded.
    record.state = model::StateLive;
    switch (record.type) {
    case ElementType::Text:
        if (record.text.string.empty()) {
            return false;
        }
        // The slot number sits in the FontSlotBits of the font, so the lookup masks the rest. The
        // faces must already be taken from the database, otherwise the test would look at the
        // previous drawing's slots.
        if (record.text.font != 0 && slots.Face(record.text.font & model::FontSlotBits).empty()) {
            record.text.font = 0;
        }
        break;
    case ElementType::Auxiliary:
    case ElementType::Line:
    case ElementType::Arc:
    case ElementType::Bitmap:
        break;
    default:
        return false;
    }
    model::MoveElement(record, dx, dy);
    return true;
}

// The order matters: pen 0 becomes 7 first and is then subject to the limit of 6 when dxfsave5Mode
// is set, so it ends as 6. Without that mode 0 gives 7 and 15 gives 12. Auxiliary elements keep
// pen 0 and are only limited to 13.
void ApplyPenRules(ElementRecord& record, int16_t dxfsave5Mode) {
    const bool auxiliary = record.type == ElementType::Auxiliary;
    if (!auxiliary && record.pen == 0) {
        record.pen = 7;
    }
    if (!auxiliary && dxfsave5Mode != 0 && record.pen > 6) {
        record.pen = 6;
    }
    if (!auxiliary && record.pen > 12) {
        record.pen = 12;
    }
    if (auxiliary && record.pen > 13) {
        record.pen = 13;
    }
}

// A bitmap stays parallel to the axes: its first corner is placed, the second follows at the
// scaled size.
void PlaceBitmap(ElementRecord& record, const model::ImportPlacement& placement) {
    const double s = placement.scale;
    const double width = (record.bitmap.x2 - record.bitmap.x1) * s;
    const double height = (record.bitmap.y2 - record.bitmap.y1) * s;
    // A temporary line carries the corner through the common placement, so the angle can move the
    // corner but not turn the bitmap. A bitmap of 20 by 10 at scale 2 ends 40 in x and 20 in y
    // from wherever the corner lands.
    model::ElementRecord corner;
    corner.type = ElementType::Line;
    corner.line.x1 = record.bitmap.x1;
    corner.line.y1 = record.bitmap.y1;
    model::PlaceImportedElement(corner, placement);
    record.bitmap.x1 = corner.line.x1;
    record.bitmap.y1 = corner.line.y1;
    record.bitmap.x2 = corner.line.x1 + width;
    record.bitmap.y2 = corner.line.y1 + height;
}

// A text wider than twice its height gives the excess to its spacing.
void LimitTextWidth(ElementRecord& record) {
    // The sum of width and spacing stays the same: height 3 and width 8 give limit 6, so the width
    // becomes 6 and the spacing grows by 2.
    const double limit = 2.0 * record.text.height;
    if (record.text.width > limit) {
        record.text.spacing += record.text.width - limit;
        record.text.width = limit;
    }
}

int PlaceOrFail(dwg::CDwgDatabase& database, const DwgPlacement& placement,
                model::DocumentState& document) {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    // With a count given, the caller has built both tables before counting. Otherwise they are
    // built here, ahead of the names and faces read below and of the count.
    if (placement.elementCount < 0) {
        database.BuildLayerTable();
        database.BuildFontList();
    }
    database.GetExtents(minX, minY, maxX, maxY);
    TakeLayerNames(database, document.layerNames);
    TakeFontFaces(database, document.header.fontSlots);
    double dx = 0.0;
    double dy = 0.0;
    PlacementShift(placement, minX, minY, dx, dy);
    const int total = placement.elementCount >= 0 ? placement.elementCount
                                                  : database.CountDrawableEntities({}, true);
    for (int j = 0;; ++j) {
        // Placing is reported as the second half of the work: with 200 elements the first step
        // reports 200 of 400. j counts conversion steps, including those that yield no element.
        if (database.Progress(total + j, 2 * total) == -2) {
            return ExchangeCancelled;
        }
        ElementRecord record;
        const int code =
            j == 0 ? database.FirstEntityToDrawing(&record) : database.NextEntityToDrawing(&record);
        if (code < 0) {
            return ExchangeDone;
        }
        // A dropped element skips the append but not the separator test below, so its object is
        // still closed.
        if (ProducedElement(code) && PrepareDwgElement(record, document.header.fontSlots, dx, dy) &&
            AppendImportedElement(record, database.dxfsave5Mode, true) != 0) {
            return ExchangeNoMemory;
        }
        if (EndsObject(code)) {
            model::AppendStepMarker(model::StepMarkerKind::GroupSeparator, 0);
        }
    }
}

// The drawing sheet of the database: the extents' size as sheet window and paper, the unit, paper
// and scales of the database's sheet block, and the layer names of its layer entries.
void TakeSheet(const dwg::CDwgDatabase& database, double width, double height,
               model::DrawingState& state) {
    model::DocumentState& document = state.document;
    model::DrawingHeader sheet;
    // The sheet block is decoded into a header of its own, so that only the fields copied below
    // change and the rest of the drawing's header, such as its font slots, stays.
    model::DecodeDrawingHeader(database.sheetHeader, sheet);
    model::DrawingHeader& header = document.header;
    header.formatTag.Set(model::DrawingFormatTag);
    header.unitName = sheet.unitName;
    header.unitValue = sheet.unitValue;
    header.paperWidth = sheet.paperWidth;
    header.paperHeight = sheet.paperHeight;
    header.paperType = sheet.paperType;
    header.scaleDenominator = sheet.scaleDenominator;
    header.scaleNumerator = sheet.scaleNumerator;
    header.oldPaperType = sheet.oldPaperType;
    header.unitCode = sheet.unitCode;
    header.oldScaleDenominator = sheet.oldScaleDenominator;
    header.oldScaleNumerator = sheet.oldScaleNumerator;
    header.workTableModel.Set("");
    // The window starts at 0, 0 because the elements are shifted by minus the extents minimum.
    const model::WindowLimits limits{0, 0, width, height, width, height};
    document.paperLimits = limits;
    state.view.worldWindow = limits;
    // Has to follow the copy of the paper size above; a negative size counts as 0.
    model::SetLogicalExtents(document, std::max(header.paperWidth, 0.0),
                             std::max(header.paperHeight, 0.0));
    TakeLayerNames(database, document.layerNames);
}

// The PDF page and stub placement of one element: shifted, then placed by the request's own
// scale, angle and offsets. False for a type it drops.
bool PlaceEntityElement(ElementRecord& record, const EntityPlacement& placement, double dx,
                        double dy) {
    if (record.type != ElementType::Auxiliary && record.type != ElementType::Line &&
        record.type != ElementType::Arc && record.type != ElementType::Text) {
        return false;
    }
    record.state = model::StateLive;
    // Elements with pen 0 keep their own layer even when the current layer is asked for.
    if (placement.currentLayer != 0 && record.pen != 0) {
        record.layer = model::GlobalDrawingState().currentAttributes.layer;
    }
    // The shift comes before the scale and angle, so these work from the extents' corner. With a
    // minimum of 100, x = 110 becomes 10 and only then is scaled; the other way round the 100
    // would be scaled too.
    model::MoveElement(record, dx, dy);
    const model::ImportPlacement transform{placement.offsetX, placement.offsetY, placement.scale,
                                           placement.angle, 0};
    return model::PlaceImportedElement(record, transform);
}

int PlaceEntitiesOrFail(const ExchangeProgressTarget& progress, dwg::CDwgDatabase& database,
                        const EntityPlacement& placement, model::DrawingState& state) {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    database.GetExtents(minX, minY, maxX, maxY);
    if (placement.placementMode == 0) {
        TakeSheet(database, maxX - minX, maxY - minY, state);
    }
    const int total = database.CountDrawableEntities({}, true);
    for (int j = 0;; ++j) {
        // Without a bar, -1 is passed: messages and Cancel are still served, but nothing is drawn.
        if (PlacementProgressTick(progress, placement.progressBar ? j : -1, total) != 0) {
            return ExchangeCancelled;
        }
        ElementRecord record;
        const int code =
            j == 0 ? database.FirstEntityToDrawing(&record) : database.NextEntityToDrawing(&record);
        if (code < 0) {
            break;
        }
        if (ProducedElement(code) && PlaceEntityElement(record, placement, -minX, -minY) &&
            model::AddElement(record) == model::ListFailed) {
            return ExchangeNoMemory;
        }
        if (EndsObject(code)) {
            model::AppendStepMarker(model::StepMarkerKind::GroupSeparator, 0);
        }
    }
    // The ticks in the loop are thinned, so Cancel is asked for once more at the end; a cancel
    // here still takes the whole placement back.
    return database.Progress(100, 100) == -2 ? ExchangeCancelled : ExchangeDone;
}

// Runs a placement as one editing step; a placement that does not finish, also for want of
// memory, takes back its elements and the layer names, faces and sheet it changed.
template <typename Place> int RunPlacement(Place place) {
    model::ElementList* list = ReadyList();
    if (list == nullptr) {
        return ExchangeFailed;
    }
    model::DrawingState& state = model::GlobalDrawingState();
    // Must come before place runs, since the loops overwrite these tables before they append their
    // first element.
    const DrawingTables saved = SaveTables(state);
    PlacementStep step(*list);
    int result = ExchangeFailed;
    try {
        result = place(state);
    } catch (const std::bad_alloc&) {
        result = ExchangeNoMemory;
    }
    if (result != ExchangeDone) {
        step.TakeBack();
        RestoreTables(state, saved);
    }
    return result;
}

} // namespace

// The import calls this again after placing, to learn where the extents landed, so the result must
// depend on the arguments alone.
void PlacementShift(const DwgPlacement& placement, double minX, double minY, double& dx,
                    double& dy) {
    switch (placement.shiftMode) {
    case ShiftExactExtents:
        dx = -minX;
        dy = -minY;
        return;
    case ShiftPrescanExtents:
        dx = -placement.cornerX;
        dy = -placement.cornerY;
        return;
    default:
        // A minimum of 12.34567 gives the text -12.346 and so a shift of -12.346. If the text
        // cannot be read back, the unrounded value is used.
        dx = platform::ParseReal(platform::FormatRealFixed(-minX, 3)).value_or(-minX);
        dy = platform::ParseReal(platform::FormatRealFixed(-minY, 3)).value_or(-minY);
        return;
    }
}

int PlaceDwgImport(dwg::CDwgDatabase& database, const DwgPlacement& placement) {
    return RunPlacement(
        [&](model::DrawingState& state) { return PlaceOrFail(database, placement, state.document); });
}

int PlaceImportedEntities(const ExchangeProgressTarget& progress, dwg::CDwgDatabase& database,
                          const EntityPlacement& placement) {
    return RunPlacement([&](model::DrawingState& state) {
        return PlaceEntitiesOrFail(progress, database, placement, state);
    });
}

// Works on a copy, so the caller's element stays as it was. A result of 0 does not prove that
// something was appended, as dropped types return it too.
int AppendImportedElement(const ElementRecord& source, int16_t dxfsave5Mode, bool dwgPlacement) {
    model::DrawingState& state = model::GlobalDrawingState();
    const model::ImportPlacement& placement = state.importPlacement;
    ElementRecord record = source;
    record.reserved = 0;
    // Tested before ApplyPenRules, which turns pen 0 into 7: afterwards elements drawn with pen 0
    // could no longer be told apart and would change layer as well.
    if (placement.onCurrentLayer != 0 && record.pen != 0) {
        record.layer = state.currentAttributes.layer;
    }
    ApplyPenRules(record, dxfsave5Mode);
    record.state = model::StateAdded;
    record.work = 0;
    switch (record.type) {
    case ElementType::Auxiliary:
        record.lineType = 0;
        record.line.pitch = 0.0;
        model::PlaceImportedElement(record, placement);
        break;
    case ElementType::Line:
    case ElementType::Arc:
        model::PlaceImportedElement(record, placement);
        break;
    case ElementType::Text:
        model::PlaceImportedElement(record, placement);
        if (!dwgPlacement && record.lineType == 0) {
            LimitTextWidth(record);
        }
        break;
    case ElementType::Bitmap:
        PlaceBitmap(record, placement);
        break;
    default:
        return 0;
    }
    if (state.currentElementList == nullptr) {
        return ExchangeFailed;
    }
    return model::AppendElement(*state.currentElementList, record);
}

int PlacementProgressTick(const ExchangeProgressTarget& progress, int done, int total) {
    // A total of 0 never gets past this point, which also keeps the division below from dividing
    // by zero.
    if (g_placementTicks <= PlacementTicksPerReport || total == 0) {
        ++g_placementTicks;
        return 0;
    }
    // Restarting at 1 leaves 100 silent calls before the next report.
    g_placementTicks = 1;
    if (progress.busy == nullptr) {
        return 0;
    }
    // Messages go first, so that a click on Cancel is handled before the dialog is asked about it.
    progress.busy->YieldToMessagesKeepDocument(progress.document);
    if (progress.busy->BusyNotCancelled() == 0) {
        return -1;
    }
    if (done >= 0) {
        // done may exceed total because it counts steps rather than elements, so it is capped. 50
        // of 200 gives a share of 0.25 and the bar stands at 70.
        const double share = static_cast<double>(std::min(done, total)) / total;
        progress.busy->DrawProgressBar(100, 60 + static_cast<int64_t>(std::floor(40.0 * share)));
    }
    return 0;
}

} // namespace exchange
