#include "engine/model/drawing_state.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/model/default_fonts.h"
#include "engine/model/drawing_host.h"
#include "engine/model/element_list_context.h"
#include "engine/model/paper_table.h"

namespace model {
namespace {

std::unique_ptr<DrawingState>& GlobalStateSlot() {
    static std::unique_ptr<DrawingState> state = std::make_unique<DrawingState>();
    return state;
}

bool IsPositiveFinite(double v) {
    return std::isfinite(v) && v > 0;
}

class DrawingStateContext final : public ElementListContext {
public:
    PaperMapping Paper() const override {
        const DocumentState& d = GlobalDrawingState().document;
        const WindowLimits& p = d.paperLimits;
        return {p.x0, p.y0, p.x1, p.y1, p.width, p.height, d.logicalExtentX, d.logicalExtentY};
    }
    double ViewPixelsPerUnit() const override {
        const DrawingState& s = GlobalDrawingState();
        double pixels = s.view.drawingWindow.width;
        double world = s.view.worldWindow.width;
        if (pixels > 0 && IsPositiveFinite(world)) {
            return pixels / world;
        }
        // No view is laid out yet: as if 1000 pixels showed the whole paper.
        double paper = s.document.paperLimits.width;
        return IsPositiveFinite(paper) ? 1000.0 / paper : 1.0;
    }
    const CurrentAttributes& Attributes() const override {
        return GlobalDrawingState().currentAttributes;
    }
    double CurrentPitch() const override { return GlobalDrawingState().currentPitch; }
    bool MainLayerShown() const override {
        return GlobalDrawingState().document.layerDisplay.IsLayerShown(MainLayer);
    }
    bool KeepCutOrderOnAppend() const override { return GlobalDrawingState().keepCutOrderOnAppend; }
    void SetKeepCutOrderOnAppend(bool keep) override {
        GlobalDrawingState().keepCutOrderOnAppend = keep;
    }
    bool ElementListReady() const override {
        return GlobalDrawingState().document.elementListReady;
    }
    void SetElementListReady(bool ready) override {
        GlobalDrawingState().document.elementListReady = ready;
    }
    ElementList* CurrentElementList() override { return GlobalDrawingState().currentElementList; }
    ModifiableDocument* ActiveDocument() override { return ActiveDrawingHost().ActiveDocument(); }
    void SetCommandButtonsEnabled(int first, int last, bool enable) override {
        ActiveDrawingHost().SetCommandButtonsEnabled(first, last, enable);
    }
};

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

LogicalExtents SheetLogicalExtents(double width, double height) {
    const bool wide = width > height;
    const double share =
        wide ? height * LogicalUnitsLongSide / width : width * LogicalUnitsLongSide / height;
    // A sliver of a paper still gets one unit, so no mapping divides by zero; a sheet without a
    // usable size gets no more than the longer side.
    const auto units = static_cast<int16_t>(
        share >= 1 ? std::trunc(std::min<double>(share, LogicalUnitsLongSide)) : 1);
    return wide ? LogicalExtents{LogicalUnitsLongSide, units}
                : LogicalExtents{units, LogicalUnitsLongSide};
}

void SetLogicalExtents(DocumentState& document, double width, double height) {
    const LogicalExtents extents = SheetLogicalExtents(width, height);
    document.logicalExtentX = extents.x;
    document.logicalExtentY = extents.y;
}

DrawingState::DrawingState() : currentElementList(&document.mainElementList) {
    selectionMarks.elements.assign(SelectionMarkCapacity, 0);
    selectionMarks.arrowValues.assign(SelectionMarkCapacity, 0);
    for (int layer = 0; layer < LayerCount; ++layer) {
        defaultLayerNames[layer].Set(std::to_string(layer + 1));
    }
}

DrawingState& GlobalDrawingState() {
    return *GlobalStateSlot();
}

void ResetDrawingState() {
    GlobalStateSlot() = std::make_unique<DrawingState>();
}

void InstallDrawingStateContext() {
    static DrawingStateContext context;
    InstallElementListContext(&context);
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

int SetUpDrawingSheet(DrawingDocument* document, int16_t originMode) {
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
    ApplyDefaultFont(document);
    ApplyDefaultFont2(document);
    ApplyDefaultSFont(document);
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
