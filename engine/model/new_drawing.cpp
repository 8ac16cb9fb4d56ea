/*
 * Sets up the global drawing state for an empty drawing or for the sheet that a header describes.
 * SetUpSheet first repairs or converts the header, which yields the factor from paper millimetres
 * to drawing units; the paper, the logical extents, the attribute lengths and the world window
 * then follow from that factor. InitNewDrawing skips the calculation, since millimetres at 1:1
 * give a factor of 1. The header is changed in place, so its paper size and unit value have to be
 * read after the repair.
 */
#include "engine/model/new_drawing.h"

#include "engine/model/default_fonts.h"
#include "engine/model/drawing_state.h"
#include "engine/model/paper_table.h"

namespace model {
namespace {

// The code must be one that FindUnit knows, because the result is dereferenced without a test.
// SetPaper has the same precondition for its paper type.
void SetUnit(DrawingHeader& h, int code) {
    const UnitEntry& unit = *FindUnit(code);
    h.unitCode = static_cast<uint16_t>(code);
    h.unitValue = unit.millimetres;
    h.unitName.Set(unit.name);
}

void SetPaper(DrawingHeader& h, int type) {
    const PaperSize& paper = *FindPaperSize(type);
    h.paperType = static_cast<uint16_t>(type);
    h.paperWidth = paper.width;
    h.paperHeight = paper.height;
}

// The paper of a sheet in drawing units.
struct SheetSize {
    double width;
    double height;
};

// Tests the products as well as the factor, since a finite factor can still overflow or shrink to
// zero once it is multiplied by the paper size.
bool UsableSheet(const DrawingHeader& h, double factor) {
    return IsPositiveFinite(factor) && IsPositiveFinite(h.paperWidth * factor) &&
           IsPositiveFinite(h.paperHeight * factor);
}

// A header with the format tag keeps its unit, paper and scale. Values that would give no usable
// sheet (a zero scale or unit, a paper without size) are put back to millimetres, the paper of
// the paper type and 1:1, so a damaged file cannot leave the drawing without a paper.
double TaggedUnitFactor(DrawingHeader& h) {
    if (!IsPositiveFinite(h.unitValue)) {
        SetUnit(h, UnitMillimetre);
    }
    if (!IsPositiveFinite(h.paperWidth) || !IsPositiveFinite(h.paperHeight)) {
        SetPaper(h, FindPaperSize(h.paperType) != nullptr ? h.paperType : DefaultPaperType);
    }
    // Scale over unit value: 100:1 in metres gives 100 / 1000 = 0.1, so an A3 sheet of 420 x 297
    // mm becomes 42 x 29.7 units.
    double factor = (h.scaleNumerator / h.scaleDenominator) / h.unitValue;
    if (!UsableSheet(h, factor)) {
        h.scaleNumerator = 1;
        h.scaleDenominator = 1;
        factor = 1 / h.unitValue;
    }
    return factor;
}

// A header without the format tag kept its paper type and scale in the old fields and knew only
// the A sizes; it is rewritten in the tagged form.
double ConvertOldHeader(DrawingHeader& h) {
    // An unknown unit code also resets the old scale to 1:1. The check has to come before SetUnit,
    // which needs a code from the table.
    if (FindUnit(h.unitCode) == nullptr) {
        h.unitCode = UnitMillimetre;
        h.oldScaleDenominator = 1;
        h.oldScaleNumerator = 1;
    }
    SetUnit(h, h.unitCode);
    if (h.oldPaperType < FirstPaperType || h.oldPaperType > LastOldPaperType) {
        h.oldPaperType = DefaultPaperType;
    }
    SetPaper(h, h.oldPaperType);
    double factor = h.oldScaleNumerator / h.unitValue;
    if (!UsableSheet(h, factor)) {
        h.oldScaleDenominator = 1;
        h.oldScaleNumerator = 1;
        factor = 1 / h.unitValue;
    }
    h.scaleDenominator = h.oldScaleDenominator;
    h.scaleNumerator = h.oldScaleNumerator;
    h.formatTag.Set(DrawingFormatTag);
    // Slot n is faces[n - 1], so the face of slot 1 is kept and those of the later slots are
    // cleared.
    for (int slot = 2; slot <= FontSlotCount; ++slot) {
        h.fontSlots.faces[slot - 1].Clear();
    }
    return factor;
}

void ResetLayerDisplay(LayerDisplayTable& table) {
    table.layerFlags.fill(AllDisplayFlags);
    table.penFlags.fill(AllDisplayFlags);
    table.layerFlags[SubLayer] &= static_cast<uint8_t>(~LayerEditable);
}

// With the origin at the centre, an A3 sheet of 420 x 297 spans -210 to 210 and -148.5 to 148.5;
// with the origin at the corner it starts at 0, 0. Another mode leaves the world window as it was,
// and the paper limits then copy that window.
void PlaceWorldWindow(DrawingState& s, int16_t originMode, SheetSize sheet) {
    double w = sheet.width;
    double h = sheet.height;
    if (originMode == OriginAtPaperCentre) {
        s.view.worldWindow = {-w / 2, -h / 2, w / 2, h / 2, w, h};
    } else if (originMode == OriginAtPaperCorner) {
        s.view.worldWindow = {0, 0, w, h, w, h};
    }
    s.document.paperLimits = s.view.worldWindow;
}

} // namespace

void ClearDocumentWorkingValues() {
    DrawingState& s = GlobalDrawingState();
    DocumentState& d = s.document;
    // A newly constructed state supplies the default values. Fields are copied one by one because
    // assigning the whole document would also reset the settings that must stay; a field missing
    // from this list keeps its value.
    const DocumentState fresh;
    d.rubberBandPoints = fresh.rubberBandPoints;
    d.relativeOrigin = fresh.relativeOrigin;
    d.savedHeader = fresh.savedHeader;
    d.layerNames = fresh.layerNames;
    d.titles = fresh.titles;
    d.sizeMode = fresh.sizeMode;
    d.stepBoundaryPassed = fresh.stepBoundaryPassed;
    d.markedPoints = fresh.markedPoints;
    d.feedbackCommandWords = fresh.feedbackCommandWords;
    d.recordBuffers = fresh.recordBuffers;
    d.commandWork = fresh.commandWork;
    d.previousView = fresh.previousView;
    d.viewMemories = fresh.viewMemories;
    d.auxiliaryDisplay = fresh.auxiliaryDisplay;
    d.gridAngle = fresh.gridAngle;
    d.nextSearchElement = fresh.nextSearchElement;
    d.scaleConfirmed = fresh.scaleConfirmed;
    // A count of 0 empties the list; the old entries stay in the arrays but lie beyond the count.
    s.selectionMarks.count = 0;
    s.viewMouseWord = 0;
}

void InitNewDrawing() {
    DrawingState& s = GlobalDrawingState();
    DrawingHeader& h = s.document.header;
    h.formatTag.Clear();
    h.strokeFontFile.Set(StrokeFontFileName);
    for (auto& face : h.fontSlots.faces) {
        face.Clear();
    }
    SetUnit(h, UnitMillimetre);
    SetPaper(h, DefaultPaperType);
    h.oldPaperType = DefaultPaperType;
    h.scaleDenominator = 1;
    h.scaleNumerator = 1;
    h.oldScaleDenominator = 1;
    h.oldScaleNumerator = 1;
    h.reservedWord = 0;
    h.formatTag.Set(DrawingFormatTag);

    WindowLimits sheet{0, 0, h.paperWidth, h.paperHeight, h.paperWidth, h.paperHeight};
    s.view.worldWindow = sheet;
    s.document.paperLimits = sheet;

    s.defaultDrawRequest = StartDefaultDrawRequest();
    s.pickDrawRequest = StartPickDrawRequest();
    s.currentAttributes.layer = 0;
    s.document.unitValue = 1;
    s.document.unitFactor = 1;
}

void SetUpSheet(int16_t originMode) {
    DrawingState& s = GlobalDrawingState();
    DocumentState& d = s.document;
    s.snapTracking = 0;
    s.selectionModeMask = 0;
    s.view.cursor.feedbackMode = 0;
    s.rotatedGridOrigin = {};
    d.unitsPerMmX = 0;
    d.unitsPerMmY = 0;
    d.originMode = originMode;

    DrawingHeader& h = d.header;
    double factor = h.HasFormatTag() ? TaggedUnitFactor(h) : ConvertOldHeader(h);
    SheetSize sheet{h.paperWidth * factor, h.paperHeight * factor};
    d.unitFactor = factor;
    d.unitValue = h.unitValue;
    SetLogicalExtents(d, sheet.width, sheet.height);
    ResetLayerDisplay(d.layerDisplay);
    h.strokeFontFile.Set(StrokeFontFileName);

    // The lengths are copied afresh from the defaults before they are scaled, so setting up a
    // second sheet does not apply the factor twice.
    d.attributes = s.attributeDefaults;
    for (double& length : d.attributes.lengths) {
        length *= factor;
    }
    s.defaultDrawRequest = StartDefaultDrawRequest();
    s.pickDrawRequest = StartPickDrawRequest();
    s.currentAttributes.layer = 0;
    s.currentAttributes.cutOrder = 0;
    s.hiddenPens.fill(0);

    PlaceWorldWindow(s, originMode, sheet);
}

// The fonts come after the sheet, because converting an old header clears font faces and the
// attributes are overwritten from the defaults.
int SetUpDrawingSheet(DrawingDocument* document, int16_t originMode) {
    SetUpSheet(originMode);
    ApplyDefaultFonts(document);
    return 1;
}

void SetDrawingDefaults() {
    DrawingState& s = GlobalDrawingState();
    s.document.header.SetDefaults();
    s.document.layerNames = s.defaultLayerNames;
    for (auto& title : s.document.titles) {
        title.Set(NewDrawingTitle);
    }
}

} // namespace model
