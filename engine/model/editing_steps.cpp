/*
 * Records, undoes and redoes changes of a drawing by flipping record states and marker kinds in
 * its element list. The add functions prepare a record and append it to the current list of the
 * global drawing state, and AppendStepMarker writes the records that bound a step or name a
 * deleted element. CommitStep settles the states of the open step; UndoStep walks back from the
 * end and RedoStep forward from the front, and both end in FinishWalk. The walks take what lies
 * between two boundaries as one step, so a commit must come before a new command's changes.
 */
#include "engine/model/editing_steps.h"

#include <algorithm>
#include <cmath>

#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/import_placement.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/view_update_sink.h"

namespace model {
namespace {

constexpr uint8_t MaxPen = 12;
constexpr uint8_t MaxAuxiliaryPen = 13;
// Imports give drawing elements without a pen the last pen.
constexpr uint8_t ImportDefaultPen = 12;
constexpr uint8_t ImportPenLimitUpToSix = 6;

uint8_t PenLimit(ElementType type) {
    return type == ElementType::Auxiliary ? MaxAuxiliaryPen : MaxPen;
}

// The switch has no default, so a value outside the enumeration, which a cast from a stored byte
// can give, ends at false.
bool IsKnownType(ElementType type) {
    switch (type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
    case ElementType::Arc:
    case ElementType::Text:
    case ElementType::Bitmap:
        return true;
    }
    return false;
}

// The pen clamp and state of the AddElement family.
void PrepareAddedRecord(ElementRecord& record) {
    record.state = StateAdded;
    uint8_t limit = PenLimit(record.type);
    // The pen goes into the layer word before it is clamped, since the clamp would lose it. A line
    // with pen 20 gets layer 19 and pen 12, while an auxiliary element with pen 13 keeps both its
    // pen and its layer.
    if (record.pen > limit) {
        record.layer = static_cast<uint16_t>(record.pen - 1);
        record.pen = limit;
    }
    if (IsKnownType(record.type)) {
        record.work = 0;
    }
}

uint16_t MarkerKind(const StoredElementRecord& record) {
    return record.Layer();
}

bool IsKind(uint16_t kind, StepMarkerKind wanted) {
    return kind == static_cast<uint16_t>(wanted);
}

bool IsBoundary(uint16_t kind) {
    return IsKind(kind, StepMarkerKind::Boundary) || IsKind(kind, StepMarkerKind::UndoneBoundary);
}

DrawRequest WithPenMode(DrawRequest request, uint8_t penMode) {
    request.penMode = penMode;
    return request;
}

void Draw(ElementList& list, int32_t n) {
    ActiveViewUpdates().DrawAndUpdateViews(list, n, n, GlobalDrawingState().defaultDrawRequest);
}

void Erase(ElementList& list, int32_t n) {
    DrawRequest erase = WithPenMode(GlobalDrawingState().defaultDrawRequest, PenModeErase);
    ActiveViewUpdates().DrawAndUpdateViews(list, n, n, erase);
}

void DrawStepRecords(ElementList& list, uint8_t penMode) {
    DrawRequest request = WithPenMode(GlobalDrawingState().defaultDrawRequest, penMode);
    ActiveViewUpdates().DrawAndUpdateViewsIncremental(list, 0, list.recordCount - 1, request);
}

// Reads the whole record and writes it back, so the element number in x1 and x2 survives. The list
// does not grow, which lets the undo and redo walks keep their iterator across the call. A marker
// that cannot be read is left as it is.
void RewriteMarker(ElementList& list, int32_t n, uint16_t state, StepMarkerKind kind) {
    ElementRecord marker;
    if (ReadElement(list, n, marker) != ListDone) {
        return;
    }
    marker.state = state;
    marker.layer = static_cast<uint16_t>(kind);
    ReplaceElement(list, n, marker);
}

// The element a reference marker names, or -1 when it names none of the list.
int32_t ReferencedElement(const ElementList& list, int32_t markerNumber) {
    ElementRecord marker;
    if (ReadElement(list, markerNumber, marker) != ListDone) {
        return -1;
    }
    double number = marker.line.x1;
    // The number is a double and is checked before the cast. The negated test also turns away NaN,
    // which fails both comparisons. In a list of 10 records 9 is accepted, 10 and -1 are not.
    if (!(number >= 0 && number < list.recordCount)) {
        return -1;
    }
    return static_cast<int32_t>(number);
}

// Once this has run, an undone step cannot be redone: RedoStep looks for records in state 3, and
// those are now in state 2.
void CommitStates(ElementList& list) {
    CElementIterator it(list);
    for (int32_t n = list.recordCount - 1; n >= 0; --n) {
        StoredElementRecord record = it.GetRecord(n);
        if (record.State() == StateAdded) {
            record.SetState(StateLive);
        } else if (record.State() == StateDeletedInStep) {
            record.SetState(StateDeleted);
        }
    }
}

// Steps 6 and 7 of an undo or redo walk: show the result, and leave the undone flag so.
void FinishWalk(ElementList& list, int16_t undoneFlag) {
    DrawingState& s = GlobalDrawingState();
    ViewUpdateSink& views = ActiveViewUpdates();
    DrawStepRecords(list, PenModeNormal);
    if (s.editingOptions.cleanRedraw) {
        // The walks clear this flag before they touch a record, so a nonzero value was set on the
        // way. The view is then repainted instead of drawing the whole list again.
        if (s.repaintFlag != 0) {
            views.RepaintActiveView();
        } else {
            views.DrawAndUpdateViews(list, 0, list.recordCount - 1, s.defaultDrawRequest);
        }
    }
    s.repaintFlag = 0;
    views.RedrawSelectionMarksInView();
    s.undoneFlag = undoneFlag;
    MarkDocumentModified();
    views.RestoreCursor();
}

// The import rules of the editing steps around the placement: auxiliary elements lose their line
// type, texts their font, and horizontal characters wider than twice their height give the
// excess to the spacing.
void PlaceImportedGeometry(ElementRecord& r, const ImportPlacement& placement) {
    r.work = 0;
    if (r.type == ElementType::Auxiliary) {
        r.lineType = 0;
        r.line.pitch = 0;
    }
    if (r.type == ElementType::Text) {
        r.text.font = 0;
    }
    PlaceImportedElement(r, placement);
    TextTail& t = r.text;
    if (r.type == ElementType::Text && (r.lineType & TextVerticalFlag) == 0 &&
        t.width > 2 * t.height) {
        // A text 10 wide and 3 high gets 4 more spacing and keeps width 6. The spacing is raised
        // first because the excess is computed from the old width, and both follow the placement,
        // so the placed size decides.
        t.spacing += t.width - 2 * t.height;
        t.width = 2 * t.height;
    }
}

} // namespace

bool IsStepMarker(const StoredElementRecord& record) {
    return record.Type() == ElementType::Auxiliary && record.Pen() == 0;
}

bool IsStepMarker(const ElementRecord& record) {
    return record.type == ElementType::Auxiliary && record.pen == 0;
}

int AddElement(ElementRecord& record) {
    PrepareAddedRecord(record);
    return AppendElement(*GlobalDrawingState().currentElementList, record);
}

int AddElementAndDraw(ElementRecord& record) {
    PrepareAddedRecord(record);
    DrawingState& s = GlobalDrawingState();
    ElementList& list = *s.currentElementList;
    LayerDisplayTable& display = s.document.layerDisplay;
    // An element of a hidden pen is still drawn once when it is added.
    bool penHidden = !display.IsPenShown(record.pen);
    int pen = record.pen;
    if (penHidden) {
        display.penFlags[pen - 1] |= PenShown;
    }
    int32_t before = list.recordCount;
    int result = AppendElement(list, record);
    // AppendElement also returns ListDone when it turns a record away, for instance on a hidden
    // main layer. The grown count is what proves that there is a new last element to draw.
    if (result != ListFailed && list.recordCount > before) {
        Draw(list, list.recordCount - 1);
    }
    if (penHidden) {
        display.penFlags[pen - 1] &= static_cast<uint8_t>(~PenShown);
    }
    return result;
}

int AddElementOnCurrentLayer(ElementRecord& record) {
    record.state = StateAdded;
    // The layer is set before the pen clamp runs, so a pen above the limit still replaces it: a
    // line with pen 15 ends on layer 14, not on the current layer.
    record.layer = GlobalDrawingState().currentAttributes.layer;
    return AddElementAndDraw(record);
}

int AddTransformedElement(ElementRecord& record) {
    ElementType type = record.type;
    if (type != ElementType::Auxiliary && type != ElementType::Line && type != ElementType::Arc &&
        type != ElementType::Text) {
        return 0;
    }
    DrawingState& s = GlobalDrawingState();
    const ImportPlacement& placement = s.importPlacement;
    // This is tested before the default pen is given, so drawing elements that came without a pen
    // keep their own layer. An auxiliary record with pen 0 must keep it too, since its layer word
    // holds the marker kind.
    if (placement.onCurrentLayer != 0 && record.pen != 0) {
        record.layer = s.currentAttributes.layer;
    }
    bool drawingElement = type != ElementType::Auxiliary;
    if (drawingElement && record.pen == 0) {
        record.pen = ImportDefaultPen;
    }
    // Unlike PrepareAddedRecord, the clamps here drop the excess and leave the layer alone. With
    // this option a line of pen 9 gets pen 6; auxiliary elements are not subject to it and are
    // held to 13.
    if (drawingElement && s.editingOptions.importPensUpToSix) {
        record.pen = std::min(record.pen, ImportPenLimitUpToSix);
    }
    record.pen = std::min(record.pen, PenLimit(type));
    record.state = StateAdded;
    PlaceImportedGeometry(record, placement);
    return AppendElement(*s.currentElementList, record);
}

// The marker goes through AddElement like other records, so it carries state 1 until the next
// commit. The element number is kept as a double, which holds an int32_t exactly, and
// ReferencedElement reads it back from x1.
int AppendStepMarker(StepMarkerKind kind, int32_t element) {
    ElementRecord marker;
    marker.type = ElementType::Auxiliary;
    marker.pen = 0;
    marker.layer = static_cast<uint16_t>(kind);
    marker.cutOrder = -1;
    marker.line.x1 = element;
    marker.line.x2 = element;
    // A boundary's kind is also the main layer's number; it must not be refused while that layer
    // is hidden, or one undo would undo two steps.
    LayerDisplayTable& display = GlobalDrawingState().document.layerDisplay;
    bool showForMarker = marker.layer == MainLayer && !display.IsLayerShown(MainLayer);
    if (showForMarker) {
        display.layerFlags[MainLayer] |= LayerShown;
    }
    int result = AddElement(marker);
    if (showForMarker) {
        display.layerFlags[MainLayer] &= static_cast<uint8_t>(~LayerShown);
    }
    return result;
}

void CommitStep(ElementList& list) {
    bool bounded = false;
    // An undone boundary at the end counts as well, so a commit after an undo adds no second
    // marker. An empty list has no last record and gets its first boundary.
    if (list.recordCount > 0) {
        StoredElementRecord last = CElementIterator(list).GetRecord(list.recordCount - 1);
        bounded = IsStepMarker(last) && IsBoundary(MarkerKind(last));
    }
    CommitStates(list);
    if (!bounded) {
        AppendStepMarker(StepMarkerKind::Boundary, 0);
    }
    // With the flag at 0 the next undo in toggle mode undoes a step again instead of redoing the
    // last one.
    GlobalDrawingState().undoneFlag = 0;
}

void CommitStepNoMarker(ElementList& list) {
    CommitStates(list);
}

void RevertCurrentStep(ElementList& list) {
    ViewUpdateSink& views = ActiveViewUpdates();
    views.ShowWaitCursor();
    DrawStepRecords(list, PenModeErase);
    CElementIterator it(list);
    for (int32_t n = list.recordCount - 1; n >= 0; --n) {
        StoredElementRecord record = it.GetRecord(n);
        // The two cases exclude each other, so a record just brought from 3 to 1 is not sent back
        // to 3 in the same pass.
        if (record.State() == StateDeletedInStep) {
            record.SetState(StateAdded);
        } else if (record.State() == StateAdded && record.Type() != ElementType::Auxiliary) {
            record.SetState(StateDeletedInStep);
        }
    }
    DrawStepRecords(list, PenModeNormal);
    MarkDocumentModified();
    views.RestoreCursor();
}

void TakeBackReadStep(ElementList& list, int32_t stepStart) {
    RevertCurrentStep(list);
    CElementIterator it(list);
    // After the revert the auxiliary records of the read still have state 1, as do records the
    // revert brought back. From stepStart on they are hidden here. Earlier records are not
    // touched, so elements the step had deleted stay restored.
    for (int32_t n = stepStart; n < list.recordCount; ++n) {
        StoredElementRecord record = it.GetRecord(n);
        if (record.State() == StateAdded && !IsStepMarker(record)) {
            record.SetState(StateDeletedInStep);
        }
    }
}

// The clamp to INT32_MAX keeps the cast and the sum inside int64_t. An input of 4000 bytes allows
// 1000 elements beyond MaxReadWork, 3001000 together.
int64_t ReadWorkAllowance(uint64_t inputBytes) {
    const uint64_t fromInput = inputBytes / InputBytesPerWork;
    return MaxReadWork + static_cast<int64_t>(std::min<uint64_t>(fromInput, INT32_MAX));
}

// An input of 10000 bytes gives 200000 + 20000 = 220000. The size is clamped before it is
// multiplied, so the product cannot overflow.
int64_t CopyWorkAllowance(uint64_t inputBytes) {
    const uint64_t fromInput = std::min<uint64_t>(inputBytes, INT32_MAX);
    return FixedCopyWork + static_cast<int64_t>(fromInput) * CopyWorkPerInputByte;
}

// 1000 records give 200000 + 64000 = 264000, and from 43750 records on the result stays at
// MaxReadWork.
int64_t RecordCopyWorkAllowance(uint64_t records) {
    const uint64_t counted = std::min<uint64_t>(records, MaxReadWork);
    return std::min(FixedCopyWork + static_cast<int64_t>(counted) * CopyWorkPerRecord, MaxReadWork);
}

int64_t ReadWorkBudget(const ElementList& list, uint64_t inputBytes) {
    // Whole unused pages are counted, not the rest of the page being filled. The subtraction is
    // signed and held at 0, so a full list gives a budget of 0.
    const int64_t freePages = int64_t{ElementPageSlots} - list.pagesInUse;
    const int64_t room = std::max<int64_t>(freePages, 0) * (ElementPageBytes / StoredLineBytes);
    return std::min(ReadWorkAllowance(inputBytes), room);
}

void UndoStep(ElementList& list) {
    DrawingState& s = GlobalDrawingState();
    if (s.batchCollecting != 0 || s.undoLock != 0) {
        return;
    }
    s.repaintFlag = 0;
    if (s.undoneFlag == 1) {
        if (!s.editingOptions.multiLevelUndo) {
            RedoStep(*s.currentElementList);
        }
        return;
    }
    ActiveViewUpdates().ShowWaitCursor();
    // Turns true once the walk has changed something of a step. Until then boundaries are passed,
    // which skips the closing marker of the list and steps undone earlier, whose records are in
    // state 3 already.
    bool found = false;
    CElementIterator it(list);
    for (int32_t n = list.recordCount - 1; n >= 0; --n) {
        StoredElementRecord record = it.GetRecord(n);
        if (IsStepMarker(record)) {
            uint16_t kind = MarkerKind(record);
            // The rewrite comes before the break, so the boundary in front of the step is marked
            // as well. RedoStep needs that marker to become active.
            if (IsKind(kind, StepMarkerKind::Boundary)) {
                RewriteMarker(list, n, record.State(), StepMarkerKind::UndoneBoundary);
            }
            if (IsBoundary(kind) && found) {
                break;
            }
            if (IsKind(kind, StepMarkerKind::Reference)) {
                found = true;
                RewriteMarker(list, n, StateDeletedInStep, StepMarkerKind::UndoneReference);
                // If the same step also added this element, its record lies before the marker. The
                // walk then reaches it later, finds state 1 and takes it out again.
                int32_t deleted = ReferencedElement(list, n);
                if (deleted >= 0) {
                    it.GetRecord(deleted).SetState(StateAdded);
                    Draw(list, deleted);
                }
            }
            continue;
        }
        if (record.State() == StateAdded) {
            record.SetState(StateLive);
        }
        if (record.State() == StateLive) {
            Erase(list, n);
            record.SetState(StateDeletedInStep);
            found = true;
        }
    }
    FinishWalk(list, s.editingOptions.multiLevelUndo ? int16_t{0} : int16_t{1});
}

void RedoStep(ElementList& list) {
    DrawingState& s = GlobalDrawingState();
    if (s.batchCollecting != 0 || (!s.editingOptions.multiLevelUndo && s.undoneFlag != 1)) {
        return;
    }
    ActiveViewUpdates().ShowWaitCursor();
    s.repaintFlag = 0;
    bool active = false;
    bool redone = false;
    CElementIterator it(list);
    for (int32_t n = 0; n < list.recordCount; ++n) {
        StoredElementRecord record = it.GetRecord(n);
        if (IsStepMarker(record)) {
            uint16_t kind = MarkerKind(record);
            // This test comes before the rewrite, so the boundary behind the redone step stays
            // undone and the next redo starts there. With two undone steps between three undone
            // boundaries, the first redo rewrites the first boundary and stops at the second.
            if (IsBoundary(kind) && redone) {
                break;
            }
            if (IsKind(kind, StepMarkerKind::UndoneBoundary)) {
                RewriteMarker(list, n, record.State(), StepMarkerKind::Boundary);
                active = true;
            } else if (IsKind(kind, StepMarkerKind::UndoneReference) &&
                       record.State() == StateDeletedInStep && active) {
                // The state test keeps out references whose undone step has since been committed,
                // as their state is then 2. An element that this walk has just brought back lies
                // before its marker, so it still ends as deleted.
                RewriteMarker(list, n, StateLive, StepMarkerKind::Reference);
                redone = true;
                int32_t deleted = ReferencedElement(list, n);
                if (deleted >= 0) {
                    Erase(list, deleted);
                    it.GetRecord(deleted).SetState(StateDeleted);
                }
            }
            continue;
        }
        // Additions left in state 1 by an earlier redo settle here, which sets them apart from
        // those of the step redone now.
        if (record.State() == StateAdded) {
            record.SetState(StateLive);
        } else if (record.State() == StateDeletedInStep && active) {
            record.SetState(StateAdded);
            redone = true;
        }
    }
    FinishWalk(list, 0);
}

} // namespace model
