/*
 * Owns the one global drawing state and answers the element list's questions from it. The state
 * sits on the heap behind a slot, is created on first use and is replaced whole by a reset. The
 * element list reaches it through an adapter that has to be installed first and that passes button
 * changes on to the drawing host. The other functions work out sheet extents and pitches or set
 * the current pen and line type in a state they are given.
 */
#include "engine/model/drawing_state.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/model/document_context.h"
#include "engine/model/drawing_host.h"
#include "engine/model/element_list_context.h"

namespace model {
namespace {

std::unique_ptr<DrawingState>& GlobalStateSlot() {
    static std::unique_ptr<DrawingState> state = std::make_unique<DrawingState>();
    return state;
}

// Holds no data of its own: each call fetches the global state anew, so the installed object stays
// valid after ResetDrawingState has replaced the state.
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
        // A window 800 pixels wide that shows 400 units gives 2 pixels per unit. The test also
        // keeps a zero or non-finite world width out of the division.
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
    // The document whose drawing the global state holds is the one worked on, also while a
    // drawing that is not the active window's is made or read; the host's active document when
    // no document's drawing is noted as loaded.
    ModifiableDocument* ActiveDocument() override {
        if (DrawingDocument* loaded = LoadedContextOwner().document) {
            return loaded;
        }
        return ActiveDrawingHost().ActiveDocument();
    }
    void SetCommandButtonsEnabled(int first, int last, bool enable) override {
        ActiveDrawingHost().SetCommandButtonsEnabled(first, last, enable);
    }
};

} // namespace

// A 420 by 297 sheet is wide: 297 * 30000 / 420 is 21214.28, so it gets 30000 by 21214 units. For
// a 0 by 0 sheet the share is not a number, fails the comparison with 1 and becomes one unit.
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

// The list pointer aims into this same object, so a copied state would point at the other one's
// list; the class therefore forbids copying. Both mark arrays get their full capacity here, while
// the count stays 0. Layer 0 is named "1", layer 1 "2" and so on.
DrawingState::DrawingState() : currentElementList(&document.mainElementList) {
    selectionMarks.elements.assign(SelectionMarkCapacity, 0);
    selectionMarks.arrowValues.assign(SelectionMarkCapacity, 0);
    for (int layer = 0; layer < LayerCount; ++layer) {
        defaultLayerNames[layer].Set(std::to_string(layer + 1));
    }
}

double StoredPitchFactor(const DrawingState& state) {
    if (state.pitchSwitch != 0) {
        return 1;
    }
    const DrawingHeader& h = state.document.header;
    // With a header scale of 1 over 50 and both pitch scales 1 the factor is 0.02.
    const double factor =
        h.scaleNumerator / h.scaleDenominator / state.pitchScales[0] / state.pitchScales[1];
    // A scale or pitch scale of zero would turn every stored pitch into infinity.
    return IsPositiveFinite(factor) ? factor : 1;
}

// A result of 0 does not tell a bad type from a valid one, since type 0 has the pitch 0 in the
// starting table as well.
double LineTypePitchFactor(const DrawingState& state, int lineType) {
    if (lineType < 0 || lineType >= static_cast<int>(state.lineTypePitches.size())) {
        return 0;
    }
    return state.lineTypePitches[static_cast<size_t>(lineType)];
}

bool SetCurrentPen(DrawingState& state, int pen) {
    if (pen < 1 || pen > PenCount) {
        return false;
    }
    state.currentAttributes.pen = static_cast<uint8_t>(pen);
    return true;
}

bool SetCurrentLineType(DrawingState& state, int lineType) {
    if (lineType < 0 || lineType >= static_cast<int>(state.lineTypePitches.size())) {
        return false;
    }
    state.currentAttributes.lineType = static_cast<uint8_t>(lineType);
    // The pitch is stored, not worked out on reading, so the unit factor must be set before the
    // line type; a later change of the factor needs this call again. With a unit factor of 2, line
    // type 1 gives 2 * 3 = 6.
    state.currentPitch = state.document.unitFactor * LineTypePitchFactor(state, lineType);
    return true;
}

DrawingState& GlobalDrawingState() {
    return *GlobalStateSlot();
}

// References and list pointers taken from the old state end with it. The owner must be forgotten
// too, or an open scope would store the fresh, empty state into that owner's document.
void ResetDrawingState() {
    GlobalStateSlot() = std::make_unique<DrawingState>();
    ForgetLoadedContextOwner();
}

void InstallDrawingStateContext() {
    // Static because the element list keeps using the object after this function returns.
    static DrawingStateContext context;
    InstallElementListContext(&context);
}

} // namespace model
