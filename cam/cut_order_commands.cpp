/*
 * Changes the order in which the machining path is cut: by clicking elements one after another, by
 * reversing the whole path, or by optimising it from a start point. The commands gather the path
 * from the current element list, hide the old records inside an editing step and append renumbered
 * copies, so that undo brings the old order back. Clicking spans many calls and works on a
 * temporary numbered copy, tracked per document in the command state. At its end that copy is
 * undone and deleted before the final path is written as a step of its own.
 */
#include "cam/cut_order_commands.h"

#include <algorithm>
#include <cmath>

#include "cam/path/cut_order.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/display/object_snap.h"
#include "engine/display/view_transform.h"
#include "engine/input/busy_dialogs.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/input/command_tables.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"

namespace cam {
namespace {

using model::ElementList;
using model::ElementRecord;
using model::ElementType;

constexpr int ProcessingPrompt = 22038;   // "データ処理中"
constexpr int StartPointPrompt = 22122;   // "開始する座標点を指定してください。"
constexpr int PickPrompt = 22219;         // "要素を指定してください。[ ... ]"
constexpr int PickOrEndPrompt = 22220;    // "... 右クリックで指定終了。[ ... ]"
constexpr int NoElementsText = 26541;     // "有効な要素が見つかりません。"
constexpr int NoElementsCaption = 26542;  // "カット順の変更反転"
constexpr int ReverseQuestion = 26543;    // "カット順を反転します。..."
constexpr int ReverseCaption = 26544;     // "カット順の反転"
constexpr int OptimizedText = 26545;      // "データの最適化が終了しました。"
constexpr int OptimizedUnprovenText = 26546;
constexpr double FitZoomCode = display::RecomputeMappingOnly;
// The element types the pick of 4206 takes: lines and arcs.
constexpr int16_t FirstPickType = 1;
constexpr int16_t LastPickType = 2;

model::DrawingState& Drawing() {
    return model::GlobalDrawingState();
}

// The pointer is used unchecked, so callers need a current element list.
ElementList& List() {
    return *Drawing().currentElementList;
}

void ShowPrompt(input::CommandHost& host, int commandId, int text) {
    input::ShowPrompts(host, input::MachiningModeText, commandId, text);
}

// Ends the command with every view redrawn.
void Finish(input::CommandHost& host) {
    Drawing().repaintFlag = 1;
    host.RefreshAllViews();
}

// A click code of 0 or more advances the step (above 2 it wraps to 1); -1 steps back, not
// below 1.
int AdvanceStep() {
    // This is the live command record, so a step or event that a command writes into it before
    // calling here decides the result.
    const model::RunningCommand& running = input::Running();
    return input::EndCall(input::NextStep(running.step, running.subState, 2, 1));
}

// Element t gets the state and a reference marker, so that undo brings it back.
void MarkInStep(ElementList& list, int32_t t, uint16_t state) {
    // The record is read from the list and only its state is changed; geometry altered in a
    // gathered path does not get in this way. An unreadable record gets neither state nor marker.
    ElementRecord record;
    if (model::ReadElement(list, t, record) != model::ListDone) {
        return;
    }
    record.state = state;
    model::ReplaceElement(list, t, record);
    model::AppendStepMarker(model::StepMarkerKind::Reference, t);
}

// Every record from first on, but the step markers, is deleted for good.
void DeleteFrom(ElementList& list, int32_t first) {
    // Records are overwritten and not taken out, so the indexes of the others stay valid during
    // the walk.
    for (int32_t n = std::max(0, first); n < list.recordCount; ++n) {
        ElementRecord record;
        if (model::ReadElement(list, n, record) == model::ListDone && !model::IsStepMarker(record)) {
            record.state = model::StateDeleted;
            model::ReplaceElement(list, n, record);
        }
    }
}

// Arcs and lines keep these two values in separate parts of the record, so the type decides which
// pair is zeroed.
void ClearChainSlots(ElementRecord& e) {
    if (e.type == ElementType::Arc) {
        e.arc.pitch = 0;
        e.arc.direction = 0;
    } else {
        e.line.pitch = 0;
        e.line.direction = 0;
    }
}

// A new record with the head of the current attributes on layer 0.
ElementRecord NewPathRecord() {
    const model::CurrentAttributes& head = Drawing().currentAttributes;
    ElementRecord r;
    r.state = head.state;
    r.type = head.type;
    r.lineType = head.lineType;
    r.pen = head.pen;
    r.reserved = head.reserved;
    r.layer = model::MainLayer;
    r.cutOrder = head.cutOrder;
    r.cutSequence = head.cutSequence;
    return r;
}

// The defaults serve a connecting line that has no earlier one to take its values from: depth
// HUGE_VAL and both speeds 0.
struct MachiningValues {
    double depth = HUGE_VAL;
    int32_t cutSpeed = 0;
    int32_t plungeSpeed = 0;
};

MachiningValues MachiningOf(const ElementRecord& e) {
    if (e.type == ElementType::Arc) {
        return {e.arc.depth, e.arc.cutSpeed, e.arc.plungeSpeed};
    }
    return {e.line.depth, e.line.cutSpeed, e.line.plungeSpeed};
}

// The cut sequence is 0 because connecting moves are not counted among the cuts. State and cut
// order still come from the current attributes, so the caller has to set both before appending.
ElementRecord ConnectingLine(double x1, double y1, double x2, double y2, uint8_t pen,
                             const MachiningValues& values) {
    ElementRecord r = NewPathRecord();
    r.type = ElementType::Line;
    r.pen = pen;
    r.lineType = ConnectingLineType;
    r.cutSequence = 0;
    r.line = {x1, y1, x2, y2, ConnectingLinePitch, 0, values.depth, values.cutSpeed,
              values.plungeSpeed};
    return r;
}

// With the automatic redraw on, the drawing is shown again: re-zoomed when the element drawing
// asked for it (what only a full repaint cleans), else by drawing every element.
void RedrawWholeDrawing(input::CommandHost& host, ElementList& list) {
    model::DrawingState& state = Drawing();
    if (state.editingOptions.cleanRedraw) {
        if (state.repaintFlag != 0) {
            // A waiting repaint request is met by the zoom call, which makes drawing the elements
            // one by one needless.
            host.ApplyZoom(FitZoomCode);
        } else if (list.recordCount > 0) {
            model::ActiveViewUpdates().DrawAndUpdateViews(list, 0, list.recordCount - 1,
                                                          state.defaultDrawRequest);
        }
    }
    // Cleared even when the automatic redraw is off and nothing was drawn, so the request does not
    // carry over to a later call.
    state.repaintFlag = 0;
}

// ---- 4208 ----------------------------------------------------------------------------------

void OptimizeFromStartPoint(CutOrderCommandState& state, const CutOrderFrame& frame) {
    CutOrderHost& windows = frame.windows;
    input::ShowPrompt(frame.host, ProcessingPrompt);
    windows.ShowWaitCursor();
    ElementList& list = List();
    CToolPath path;
    GatherPathElements(list, path);
    CToolPath ordered;
    input::BusyDialogs& busy = windows.Busy();
    busy.ShowBusyDialog();
    // The optimiser gets a callback to ask whether it may go on, which is how a cancel reaches it
    // while it works.
    OptimizeOptions options{state.limits, [&windows] { return windows.KeepWorking(); }};
    const OptimizeOutcome outcome = OptimizeChain(path, ordered, state.startX, state.startY, options);
    // EndBusyDialog has to stand first: the right side of the condition is skipped when the left
    // is true, so in the other order a cancelled run would leave the dialog open.
    const bool cancelled = busy.EndBusyDialog() != 0 || outcome == OptimizeOutcome::Cancelled;
    // After a cancel or an empty result no step is committed and the old path stays as it is.
    if (!cancelled && ordered.GetCount() > 0) {
        model::CommitStep(list);
        for (int i = 0; i < path.GetCount(); ++i) {
            // Cutting elements the optimiser could not take keep their place.
            if (IsOptimizable(path, i) || path.GetElementAt(i)->pen > 4) {
                // The tags of the gathered path are indexes into the element list, so the
                // originals are hidden through them while the new order is held apart in the
                // second path.
                MarkInStep(list, path.GetTagAt(i), model::StateDeletedInStep);
            }
        }
        for (int i = 0; i < ordered.GetCount(); ++i) {
            ElementRecord e = *ordered.GetElementAt(i);
            ClearChainSlots(e);
            // The path stays on layer 0 whatever the current layer is.
            e.state = model::StateAdded;
            e.layer = model::MainLayer;
            e.work = 0;
            AppendWithCutOrder(list, e);
        }
    }
    windows.RestoreCursor();
    if (!cancelled) {
        RedrawWholeDrawing(frame.host, list);
        input::ShowPrompt(frame.host, input::DialogInputPrompt);
        windows.ShowMessage(outcome == OptimizeOutcome::Good ? OptimizedUnprovenText : OptimizedText,
                            0);
    }
    // The command waits for the next start point: the views are redrawn, not ended.
    frame.host.RedrawAllViews();
    ShowPrompt(frame.host, OptimizeCutOrderCommandId, StartPointPrompt);
}

// ---- 4207 ----------------------------------------------------------------------------------

ElementRecord ReversedCopy(const ToolPathElement& e) {
    ElementRecord r = NewPathRecord();
    r.pen = e.pen;
    r.state = model::StateDeletedInStep;
    const MachiningValues values = MachiningOf(e);
    // A connecting element is reduced to a straight line between its end points, whatever its type
    // was, and keeps its pen and machining values.
    if (e.pen > 4) {
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        CToolPath::GetStartPoint(e, x1, y1);
        CToolPath::GetEndPoint(e, x2, y2);
        ElementRecord line = ConnectingLine(x1, y1, x2, y2, e.pen, values);
        line.state = r.state;
        return line;
    }
    r.type = e.type;
    r.lineType = 0;
    if (e.type == ElementType::Arc) {
        r.arc = e.arc;
        r.arc.pitch = 0;
        r.arc.direction = 0;
    } else {
        r.line = e.line;
        r.line.pitch = 0;
        r.line.direction = 0;
    }
    return r;
}

void ReversePath(const CutOrderFrame& frame) {
    frame.windows.ShowWaitCursor();
    ElementList& list = List();
    CToolPath path;
    GatherPathElements(list, path);
    if (path.GetCount() > 0) {
        model::CommitStep(list);
        for (int i = 0; i < path.GetCount(); ++i) {
            // Turns the gathered element only. The record in the list keeps its direction, as
            // MarkInStep reads it afresh, and so undo can bring back the old path.
            CToolPath::ReverseElement(*path.GetElementAt(i));
            // States go in mirrored: the originals as added, the copies as deleted in the step.
            // RevertCurrentStep below exchanges them, which shows the copies and hides the
            // originals.
            MarkInStep(list, path.GetTagAt(i), model::StateAdded);
        }
        // While this object lives, the appended records keep the numbers set here.
        model::KeepNumbersScope keep;
        int32_t order = 0;
        int32_t sequence = 1;
        // Walks from the last element to the first. A path of cut A, connecting V and cut B
        // becomes B with order 0 and sequence 1, V with order 1 and sequence 0, and A with order 2
        // and sequence 2.
        for (int i = path.GetCount() - 1; i >= 0; --i) {
            ElementRecord copy = ReversedCopy(*path.GetElementAt(i));
            copy.cutOrder = order++;
            copy.cutSequence = copy.pen > 4 ? 0 : sequence++;
            model::AppendElement(list, copy);
        }
        model::RevertCurrentStep(list);
    }
    frame.host.ApplyZoom(FitZoomCode);
    frame.windows.RestoreCursor();
    Finish(frame.host);
}

// ---- 4206 ----------------------------------------------------------------------------------

// The serial of the active view's document; 0, which no document has, without one.
uint64_t ActiveDocumentSerial(input::CommandHost& host) {
    model::DrawingView* view = host.ActiveView();
    const model::DrawingDocument* document = view != nullptr ? view->Document() : nullptr;
    return document != nullptr ? document->Serial() : 0;
}

// The pointer leads into the state's list and is good only until an entry is added or removed, so
// callers copy what they need before they forget the numbering.
TemporaryNumbering* NumberingOf(CutOrderCommandState& state, input::CommandHost& host) {
    const uint64_t serial = ActiveDocumentSerial(host);
    for (TemporaryNumbering& numbering : state.numberings) {
        if (numbering.documentSerial == serial) {
            return &numbering;
        }
    }
    return nullptr;
}

void ForgetSerial(CutOrderCommandState& state, uint64_t serial) {
    std::erase_if(state.numberings,
                  [serial](const TemporaryNumbering& n) { return n.documentSerial == serial; });
}

// The copy of the active document is in the drawing no more.
void ForgetNumbering(CutOrderCommandState& state, input::CommandHost& host) {
    ForgetSerial(state, ActiveDocumentSerial(host));
}

// Copies of documents whose views are all gone went with their documents.
void ForgetClosedDocuments(CutOrderCommandState& state, input::CommandHost& host) {
    const std::vector<model::DrawingView*> views = host.Views();
    std::erase_if(state.numberings, [&views](const TemporaryNumbering& n) {
        return std::none_of(views.begin(), views.end(), [&n](model::DrawingView* view) {
            return view != nullptr && view->Document() != nullptr &&
                   view->Document()->Serial() == n.documentSerial;
        });
    });
}

// The path hidden in the current step and its cutting elements appended again, numbered from 0
// with the cut sequence one above, and the context saved so that the document's other views
// see the copy; false for an empty path. A document whose copy another of its views made keeps
// that one: a second copy would be built from the first and committed over it, and the end
// could then bring back neither the connecting lines nor the path that undo should restore.
bool BuildTemporaryNumbering(CutOrderCommandState& state, input::CommandHost& host) {
    ForgetClosedDocuments(state, host);
    if (TemporaryNumbering* numbering = NumberingOf(state, host)) {
        // The existing copy and its order are kept; only the counting starts again at the first
        // element.
        numbering->nextNumber = 0;
        return true;
    }
    ElementList& list = List();
    // Taken before the step is committed, so that everything the copy adds lies at or behind this
    // index and DeleteFrom can find it later.
    const int32_t firstTemporary = list.recordCount;
    model::CommitStep(list);
    CToolPath path;
    if (GatherPathElements(list, path) == 0) {
        return false;
    }
    for (int i = 0; i < path.GetCount(); ++i) {
        MarkInStep(list, path.GetTagAt(i), model::StateDeletedInStep);
    }
    {
        model::KeepNumbersScope keep;
        int32_t c = 0;
        for (int i = 0; i < path.GetCount(); ++i) {
            ElementRecord copy = *path.GetElementAt(i);
            // Connecting elements are hidden with the rest but not copied, so the numbers have no
            // holes. Cuts at path positions 0, 2 and 4 get the numbers 0, 1 and 2 and the
            // sequences 1, 2 and 3. RebuildPath puts the connections back.
            if (!IsCuttingPen(copy.pen)) {
                continue;
            }
            copy.cutOrder = c;
            copy.cutSequence = c + 1;
            copy.state = model::StateAdded;
            model::AppendElement(list, copy);
            ++c;
        }
    }
    state.numberings.push_back({ActiveDocumentSerial(host), firstTemporary, 0});
    model::SaveDocumentContext(host.ActiveView());
    return true;
}

// The numbers are looked up in the path gathered beforehand, while the changes go to the list.
// Moving 2 to 4 up by one gives 3, 4 and 5; a lookup in the changed list would meet the former 2
// again as 3 and push it further. Numbers that are not found are passed over.
void Renumber(ElementList& list, const CToolPath& path, int32_t from, int32_t to, int32_t by) {
    for (int32_t number = from; number <= to; ++number) {
        const int index = path.FindByElementNumber(number);
        if (index < 0) {
            continue;
        }
        ElementRecord record = *path.GetElementAt(index);
        record.cutOrder = number + by;
        record.cutSequence = record.cutOrder + 1;
        model::ReplaceElement(list, path.GetTagAt(index), record);
    }
}

// Reads the record again from the list and keeps the rule of the temporary copies that the
// sequence is one above the number.
void SetNumber(ElementList& list, int32_t t, int32_t number) {
    ElementRecord record;
    if (model::ReadElement(list, t, record) == model::ListDone) {
        record.cutOrder = number;
        record.cutSequence = number + 1;
        model::ReplaceElement(list, t, record);
    }
}

void OfferEndOfInput(const CutOrderFrame& frame) {
    frame.windows.SetInputEndStep(1);
    input::ShowPrompt(frame.host, PickOrEndPrompt);
}

// The cutting element of the path under the point, confirmed when the settings ask for it;
// elements off layer 0 are passed over. -1 for nothing, a connecting element or a cancel.
int32_t PickCuttingElement(display::ObjectSnapHost& picks, model::DrawingPoint at,
                           ElementRecord& record) {
    int32_t element = 0;
    while (display::FindNextElementNear(picks, at.x, at.y, FirstPickType, LastPickType, element,
                                        record, 0) == 1) {
        if (record.layer == model::MainLayer) {
            // The first hit on layer 0 decides: a connecting element there ends the pick, even if
            // a cutting element lies near the same point.
            return IsCuttingPen(record.pen) ? element : -1;
        }
        ++element;
    }
    return -1;
}

void PickNextElement(TemporaryNumbering& numbering, const CutOrderFrame& frame) {
    ElementList& list = List();
    ElementRecord record;
    const int32_t picked = PickCuttingElement(frame.picks, input::CursorPoint(), record);
    if (picked < 0) {
        return;
    }
    CToolPath path;
    GatherPathElements(list, path);
    // l is the number the clicked element has now, m the number that is to be given out next.
    const int32_t l = record.cutOrder;
    const int32_t m = numbering.nextNumber;
    switch (frame.windows.HeldKey()) {
    case SetNextNumberKey:
        // No element changes its number; the counting just goes on behind the clicked one.
        numbering.nextNumber = l + 1;
        break;
    case ReverseElementKey:
        // Only the direction of the clicked element changes; its number and the next number stay.
        CToolPath::ReverseElement(record);
        model::ReplaceElement(list, picked, record);
        OfferEndOfInput(frame);
        break;
    default:
        // The clicked element moves forward and those between make room. With m = 1 and a click on
        // number 3, the old 1 and 2 become 2 and 3, the clicked one becomes 1 and the next number
        // is 2.
        if (m < l) {
            Renumber(list, path, m, l - 1, 1);
            SetNumber(list, picked, m);
        } else if (m > l) {
            // The clicked element moves back and the others close up. With m = 3 and a click on
            // number 1, the old 2 and 3 become 1 and 2 and the clicked one becomes 3.
            Renumber(list, path, l + 1, m, -1);
            SetNumber(list, picked, m);
        }
        if (m != l) {
            OfferEndOfInput(frame);
        }
        numbering.nextNumber = m + 1;
        break;
    }
    // Held at the last valid number: with five elements, placing number 4 would give 5, which is
    // cut back to 4. An empty path gives 0.
    numbering.nextNumber = std::min(numbering.nextNumber, std::max(0, path.GetCount() - 1));
    RedrawWholeDrawing(frame.host, list);
}

// The restored connecting element between the two points, if any.
const ToolPathElement* ConnectingBetween(const CToolPath& restored, double x1, double y1,
                                         double x2, double y2) {
    // Compared per coordinate and with the direction kept, so a line that runs from the second
    // point to the first is no match.
    auto same = [](double a, double b) { return std::fabs(a - b) < PathPointTolerance; };
    for (int i = 0; i < restored.GetCount(); ++i) {
        const ToolPathElement* e = restored.GetElementAt(i);
        if (!IsConnectingPen(e->pen)) {
            continue;
        }
        double sx = 0;
        double sy = 0;
        double ex = 0;
        double ey = 0;
        restored.GetStartPointAt(i, sx, sy);
        restored.GetEndPointAt(i, ex, ey);
        if (same(sx, x1) && same(sy, y1) && same(ex, x2) && same(ey, y2)) {
            return e;
        }
    }
    return nullptr;
}

// The new order of the temporary copies becomes the path: the originals are deleted in a new
// step and the cutting elements appended in that order, joined by connecting lines.
void RebuildPath(CutOrderCommandState& state, const CutOrderFrame& frame) {
    // Released before anything else, so the lock is also gone when there turns out to be no copy.
    Drawing().undoLock = 0;
    const TemporaryNumbering* numbering = NumberingOf(state, frame.host);
    if (numbering == nullptr) {
        Finish(frame.host);
        return;
    }
    const int32_t firstTemporary = numbering->firstTemporary;
    // Dropped before the commands of the other views are ended below, so that their end calls find
    // no copy to take back.
    ForgetNumbering(state, frame.host);
    frame.windows.ShowWaitCursor();
    ElementList& list = List();
    CToolPath ordered;
    // The order has to be read before the undo, since it exists only in the temporary copies. The
    // undo then shows the original path again, and the second gathering finds it complete with its
    // connecting elements.
    GatherPathElements(list, ordered);
    model::UndoStep(list);
    DeleteFrom(list, firstTemporary);
    CToolPath restored;
    GatherPathElements(list, restored);
    // The new order gets a step of its own, so one undo leads from it to the original path.
    model::CommitStep(list);
    for (int i = 0; i < restored.GetCount(); ++i) {
        MarkInStep(list, restored.GetTagAt(i), model::StateDeletedInStep);
    }
    model::KeepNumbersScope keep;
    int32_t counter = 0;
    for (int i = 0; i < ordered.GetCount(); ++i) {
        double sx = 0;
        double sy = 0;
        ordered.GetStartPointAt(i, sx, sy);
        if (i > 0) {
            double px = 0;
            double py = 0;
            ordered.GetEndPointAt(i - 1, px, py);
            // A gap in x or in y is enough for a connecting line; elements that meet within the
            // tolerance follow each other directly.
            if (std::fabs(px - sx) >= PathPointTolerance || std::fabs(py - sy) >= PathPointTolerance) {
                // If the old path had a connection between the same points, its pen and machining
                // values are carried over; otherwise the default pen and values are used.
                const ToolPathElement* kept = ConnectingBetween(restored, px, py, sx, sy);
                ElementRecord line =
                    ConnectingLine(px, py, sx, sy, kept != nullptr ? kept->pen : ConnectingLinePen,
                                   kept != nullptr ? MachiningOf(*kept) : MachiningValues{});
                line.cutSequence = Drawing().currentAttributes.cutSequence;
                line.state = model::StateAdded;
                line.cutOrder = counter++;
                model::AppendElement(list, line);
            }
        }
        ElementRecord e = *ordered.GetElementAt(i);
        ClearChainSlots(e);
        e.state = model::StateAdded;
        // Only the order is set anew; the cut sequence stays as the clicks left it.
        e.cutOrder = counter++;
        model::AppendElement(list, e);
    }
    frame.windows.RestoreCursor();
    frame.windows.EndCommandInOtherViews(ChangeCutOrderCommandId);
    Finish(frame.host);
    frame.host.ApplyZoom(FitZoomCode);
}

// The temporary copy is taken back and the path is as it was.
void DropTemporaryNumbering(CutOrderCommandState& state, input::CommandHost& host, bool always) {
    Drawing().undoLock = 0;
    // Another view's end call after the copy is gone must not undo the user's own step.
    const TemporaryNumbering* numbering = NumberingOf(state, host);
    if (numbering == nullptr) {
        return;
    }
    const int32_t firstTemporary = numbering->firstTemporary;
    ForgetNumbering(state, host);
    ElementList& list = List();
    // Without always, the undo needs more than one record behind the start of the copy. With a
    // start of 40, a count of 41 skips the undo and a count of 46 runs it.
    if (always || list.recordCount - firstTemporary > 1) {
        model::UndoStep(list);
    }
    // Comes after the undo, which still needs the records of the step; the leftovers of the copy
    // are then deleted.
    DeleteFrom(list, firstTemporary);
}

void StartChange(CutOrderCommandState& state, const CutOrderFrame& frame) {
    input::CommandHost& host = frame.host;
    // The lock stays on for as long as the temporary copy is in the list; RebuildPath and
    // DropTemporaryNumbering release it.
    Drawing().undoLock = 1;
    frame.windows.SwitchDetailDisplayOn();
    model::SaveDocumentContext(host.ActiveView());
    input::StartWithoutSelection(host, input::MachiningModeText, ChangeCutOrderCommandId,
                                 PickPrompt);
    if (!BuildTemporaryNumbering(state, host)) {
        // With an empty path no copy was recorded, so the lock is released here and the command
        // buttons are let go.
        Drawing().undoLock = 0;
        frame.windows.ShowMessage(NoElementsText, NoElementsCaption);
        host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton, 0);
        Finish(host);
        return;
    }
    Drawing().repaintFlag = 1;
}

// Another view's share of the start: the same copy without the lock, the detail display, the
// message and the view update, which the view the user started in takes care of.
void StartInOtherView(CutOrderCommandState& state, input::CommandHost& host) {
    model::SaveDocumentContext(host.ActiveView());
    input::StartWithoutSelection(host, input::MachiningModeText, ChangeCutOrderCommandId,
                                 PickPrompt);
    BuildTemporaryNumbering(state, host);
}

} // namespace

// Only the entry in the command state goes; the element list is not touched.
void ForgetTemporaryNumbering(CutOrderCommandState& state, const model::DrawingDocument& document) {
    ForgetSerial(state, document.Serial());
}

int OptimizeCutOrderCommand(CutOrderCommandState& state, const CutOrderFrame& frame) {
    model::RunningCommand& running = input::Running();
    switch (running.step) {
    case input::FirstCallStep:
        frame.host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                            OptimizeCutOrderCommandId);
        ShowPrompt(frame.host, OptimizeCutOrderCommandId, StartPointPrompt);
        break;
    case 1:
        // A step back clears the prompts and redraws; AdvanceStep then holds the command at step
        // 1.
        if (running.subState < 0) {
            input::ClearPrompts(frame.host);
            frame.host.RefreshAllViews();
            break;
        }
        state.startX = input::CursorPoint().x;
        state.startY = input::CursorPoint().y;
        // Set by hand so that AdvanceStep goes past 2 and wraps to 1: the next click is taken as a
        // new start point.
        running.step = 2;
        OptimizeFromStartPoint(state, frame);
        break;
    case 2:
        // Runs again with the start point stored by step 1, without reading the cursor.
        OptimizeFromStartPoint(state, frame);
        break;
    case input::StartInOtherViewStep:
        ShowPrompt(frame.host, OptimizeCutOrderCommandId, StartPointPrompt);
        return running.step;
    default:
        return running.step;
    }
    return AdvanceStep();
}

int ReverseCutOrderCommand(CutOrderCommandState&, const CutOrderFrame& frame) {
    const int16_t step = input::Running().step;
    // Negative steps are passed back before the question, so the user is asked only on a real
    // start.
    if (step < 0) {
        return step;
    }
    ShowPrompt(frame.host, ReverseCutOrderCommandId, input::DialogInputPrompt);
    if (frame.windows.AskYesNo(ReverseQuestion, ReverseCaption)) {
        ReversePath(frame);
    } else {
        Finish(frame.host);
    }
    return input::Running().step;
}

int ChangeCutOrderCommand(CutOrderCommandState& state, const CutOrderFrame& frame) {
    model::RunningCommand& running = input::Running();
    switch (running.step) {
    case input::FirstCallStep:
        StartChange(state, frame);
        break;
    case 1:
        if (running.subState == input::ClickEvent) {
            if (TemporaryNumbering* numbering = NumberingOf(state, frame.host)) {
                PickNextElement(*numbering, frame);
            }
            // The click is used up. Turned into a step back, it makes AdvanceStep compute a step
            // below 1, which is raised to 1, so the command keeps waiting for picks.
            running.subState = input::StepBackEvent;
        } else if (running.subState > 0) {
            // A positive event other than the click ends the input and writes the new order; what
            // is left, zero or negative, gives the change up.
            RebuildPath(state, frame);
        } else {
            // The user gave up in this view, so the undo is demanded whatever the record count.
            // The copy is forgotten here before the other views are told to end.
            DropTemporaryNumbering(state, frame.host, true);
            frame.windows.EndCommandInOtherViews(ChangeCutOrderCommandId);
            Finish(frame.host);
        }
        break;
    case 2:
        // If the copy is already gone, this only releases the lock and finishes with a redraw.
        RebuildPath(state, frame);
        break;
    case input::EndCallStep:
        DropTemporaryNumbering(state, frame.host, false);
        return running.step;
    case input::StartInOtherViewStep:
        StartInOtherView(state, frame.host);
        return running.step;
    default:
        return running.step;
    }
    return AdvanceStep();
}

void BindCutOrderCommands(input::CommandTables& tables, CutOrderCommandState& state,
                          CutOrderFrame frame) {
    // The state is captured by reference and shared by the commands, so it must outlive the
    // tables; the frame is copied into each handler.
    tables.Bind(ChangeCutOrderCommandId,
                [&state, frame] { return ChangeCutOrderCommand(state, frame); });
    tables.Bind(ReverseCutOrderCommandId,
                [&state, frame] { return ReverseCutOrderCommand(state, frame); });
    tables.Bind(OptimizeCutOrderCommandId,
                [&state, frame] { return OptimizeCutOrderCommand(state, frame); });
}

} // namespace cam
