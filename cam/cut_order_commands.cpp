#include "cam/cut_order_commands.h"

#include <algorithm>
#include <cmath>

#include "cam/path/cut_order.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/input/busy_dialogs.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/command_tables.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"

namespace cam {
namespace {

using model::ElementList;
using model::ElementRecord;
using model::ElementType;

constexpr int MachiningGroupText = 5499;  // "加工"
constexpr int ProcessingPrompt = 22038;   // "データ処理中"
constexpr int DialogPrompt = 22100;       // "ダイアログ内の項目を入力してください。"
constexpr int StartPointPrompt = 22122;   // "開始する座標点を指定してください。"
constexpr int PickPrompt = 22219;         // "要素を指定してください。[ ... ]"
constexpr int PickOrEndPrompt = 22220;    // "... 右クリックで指定終了。[ ... ]"
constexpr int NoElementsText = 26541;     // "有効な要素が見つかりません。"
constexpr int NoElementsCaption = 26542;  // "カット順の変更反転"
constexpr int ReverseQuestion = 26543;    // "カット順を反転します。..."
constexpr int ReverseCaption = 26544;     // "カット順の反転"
constexpr int OptimizedText = 26545;      // "データの最適化が終了しました。"
constexpr int OptimizedUnprovenText = 26546;
constexpr double FitZoomCode = -2.0;
// The pick reaches this many pixels from an element.
constexpr double PickPixels = 5.0;

model::DrawingState& Drawing() {
    return model::GlobalDrawingState();
}

model::RunningCommand& Running() {
    return Drawing().view.runningCommand;
}

ElementList& List() {
    return *Drawing().currentElementList;
}

void ShowPrompt(CutOrderHost& host, int commandId, int text) {
    host.SendPromptMessage(input::SetPromptMode, MachiningGroupText);
    host.SendPromptMessage(input::SetPromptCommand, commandId);
    host.SendPromptMessage(input::SetPromptText, text);
}

// Ends the command with every view redrawn.
void Finish(CutOrderHost& host) {
    Drawing().repaintFlag = 1;
    host.RefreshAllViews();
}

// A click code of 0 or more advances the step (above 2 it wraps to 1); -1 steps back, not
// below 1.
int AdvanceStep() {
    model::RunningCommand& running = Running();
    if (running.subState >= 0) {
        running.step = static_cast<int16_t>(running.step + 1);
        if (running.step > 2) {
            running.step = 1;
        }
    } else if (running.subState == -1) {
        running.step = static_cast<int16_t>(std::max(1, running.step - 1));
    }
    return running.step;
}

// Element t gets the state and a reference marker, so that undo brings it back.
void MarkInStep(ElementList& list, int32_t t, uint16_t state) {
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
    for (int32_t n = std::max(0, first); n < list.recordCount; ++n) {
        ElementRecord record;
        if (model::ReadElement(list, n, record) == model::ListDone && !model::IsStepMarker(record)) {
            record.state = model::StateDeleted;
            model::ReplaceElement(list, n, record);
        }
    }
}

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

// ---- 4208 ----------------------------------------------------------------------------------

void OptimizeFromStartPoint(CutOrderCommandState& state, CutOrderHost& host) {
    host.SendPromptMessage(input::SetPromptText, ProcessingPrompt);
    host.ShowWaitCursor();
    ElementList& list = List();
    CToolPath path;
    GatherPathElements(list, path);
    CToolPath ordered;
    input::BusyDialogs& busy = host.Busy();
    busy.ShowBusyDialog();
    OptimizeOptions options{state.limits, [&host] { return host.KeepWorking(); }};
    const OptimizeOutcome outcome = OptimizeChain(path, ordered, state.startX, state.startY, options);
    const bool cancelled = busy.EndBusyDialog() != 0 || outcome == OptimizeOutcome::Cancelled;
    if (!cancelled && ordered.GetCount() > 0) {
        model::CommitStep(list);
        for (int i = 0; i < path.GetCount(); ++i) {
            // Cutting elements the optimiser could not take keep their place.
            if (IsOptimizable(path, i) || path.GetElementAt(i)->pen > 4) {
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
    host.RestoreCursor();
    if (!cancelled) {
        host.SendPromptMessage(input::SetPromptText, DialogPrompt);
        host.ShowMessage(outcome == OptimizeOutcome::Good ? OptimizedUnprovenText : OptimizedText,
                         0);
    }
    Finish(host);
}

// ---- 4207 ----------------------------------------------------------------------------------

ElementRecord ReversedCopy(const ToolPathElement& e) {
    ElementRecord r = NewPathRecord();
    r.pen = e.pen;
    r.state = model::StateDeletedInStep;
    const MachiningValues values = MachiningOf(e);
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

void ReversePath(CutOrderHost& host) {
    host.ShowWaitCursor();
    ElementList& list = List();
    CToolPath path;
    GatherPathElements(list, path);
    if (path.GetCount() > 0) {
        model::CommitStep(list);
        for (int i = 0; i < path.GetCount(); ++i) {
            CToolPath::ReverseElement(*path.GetElementAt(i));
            MarkInStep(list, path.GetTagAt(i), model::StateAdded);
        }
        model::KeepNumbersScope keep;
        int32_t order = 0;
        int32_t sequence = 1;
        for (int i = path.GetCount() - 1; i >= 0; --i) {
            ElementRecord copy = ReversedCopy(*path.GetElementAt(i));
            copy.cutOrder = order++;
            copy.cutSequence = copy.pen > 4 ? 0 : sequence++;
            model::AppendElement(list, copy);
        }
        model::RevertCurrentStep(list);
    }
    host.ApplyZoom(FitZoomCode);
    host.RestoreCursor();
    Finish(host);
}

// ---- 4206 ----------------------------------------------------------------------------------

// The path hidden in the current step and its cutting elements appended again, numbered from 0
// with the cut sequence one above; false for an empty path.
bool BuildTemporaryNumbering(CutOrderCommandState& state) {
    ElementList& list = List();
    state.firstTemporary = list.recordCount;
    model::CommitStep(list);
    CToolPath path;
    if (GatherPathElements(list, path) == 0) {
        return false;
    }
    for (int i = 0; i < path.GetCount(); ++i) {
        MarkInStep(list, path.GetTagAt(i), model::StateDeletedInStep);
    }
    model::KeepNumbersScope keep;
    int32_t c = 0;
    for (int i = 0; i < path.GetCount(); ++i) {
        ElementRecord copy = *path.GetElementAt(i);
        if (!IsCuttingPen(copy.pen)) {
            continue;
        }
        copy.cutOrder = c;
        copy.cutSequence = c + 1;
        copy.state = model::StateAdded;
        model::AppendElement(list, copy);
        ++c;
    }
    state.nextNumber = 0;
    state.numbering = true;
    return true;
}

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

void SetNumber(ElementList& list, int32_t t, int32_t number) {
    ElementRecord record;
    if (model::ReadElement(list, t, record) == model::ListDone) {
        record.cutOrder = number;
        record.cutSequence = number + 1;
        model::ReplaceElement(list, t, record);
    }
}

void OfferEndOfInput(CutOrderHost& host) {
    host.SetInputEndStep(1);
    host.SendPromptMessage(input::SetPromptText, PickOrEndPrompt);
}

void PickNextElement(CutOrderCommandState& state, CutOrderHost& host) {
    ElementList& list = List();
    const model::DrawingPoint at = Drawing().view.workPoint;
    const double tolerance =
        PickPixels / std::max(model::ActiveElementListContext().ViewPixelsPerUnit(), 1e-9);
    const int32_t picked = PickPathElement(at.x, at.y, tolerance);
    ElementRecord record;
    if (picked < 0 || model::ReadElement(list, picked, record) != model::ListDone ||
        !IsCuttingPen(record.pen)) {
        return;
    }
    CToolPath path;
    GatherPathElements(list, path);
    const int32_t l = record.cutOrder;
    const int32_t m = state.nextNumber;
    switch (host.HeldKey()) {
    case SetNextNumberKey:
        state.nextNumber = l + 1;
        break;
    case ReverseElementKey:
        CToolPath::ReverseElement(record);
        model::ReplaceElement(list, picked, record);
        OfferEndOfInput(host);
        break;
    default:
        if (m < l) {
            Renumber(list, path, m, l - 1, 1);
            SetNumber(list, picked, m);
        } else if (m > l) {
            Renumber(list, path, l + 1, m, -1);
            SetNumber(list, picked, m);
        }
        if (m != l) {
            OfferEndOfInput(host);
        }
        state.nextNumber = m + 1;
        break;
    }
    state.nextNumber = std::min(state.nextNumber, std::max(0, path.GetCount() - 1));
    Drawing().repaintFlag = 1;
}

// The restored connecting element between the two points, if any.
const ToolPathElement* ConnectingBetween(const CToolPath& restored, double x1, double y1,
                                         double x2, double y2) {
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
void RebuildPath(CutOrderCommandState& state, CutOrderHost& host) {
    Drawing().undoLock = 0;
    if (!state.numbering) {
        Finish(host);
        return;
    }
    state.numbering = false;
    host.ShowWaitCursor();
    ElementList& list = List();
    CToolPath ordered;
    GatherPathElements(list, ordered);
    model::UndoStep(list);
    DeleteFrom(list, state.firstTemporary);
    CToolPath restored;
    GatherPathElements(list, restored);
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
            if (std::fabs(px - sx) >= PathPointTolerance || std::fabs(py - sy) >= PathPointTolerance) {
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
        e.cutOrder = counter++;
        model::AppendElement(list, e);
    }
    host.RestoreCursor();
    host.EndCommandInOtherViews(ChangeCutOrderCommandId);
    Finish(host);
    host.ApplyZoom(FitZoomCode);
}

// The temporary copy is taken back and the path is as it was.
void DropTemporaryNumbering(CutOrderCommandState& state, bool always) {
    Drawing().undoLock = 0;
    // Another view's end call after the copy is gone must not undo the user's own step.
    if (!state.numbering) {
        return;
    }
    state.numbering = false;
    ElementList& list = List();
    if (always || list.recordCount - state.firstTemporary > 1) {
        model::UndoStep(list);
    }
    DeleteFrom(list, state.firstTemporary);
}

void StartChange(CutOrderCommandState& state, CutOrderHost& host) {
    Drawing().undoLock = 1;
    host.SwitchDetailDisplayOn();
    ShowPrompt(host, ChangeCutOrderCommandId, PickPrompt);
    if (!BuildTemporaryNumbering(state)) {
        Drawing().undoLock = 0;
        host.ShowMessage(NoElementsText, NoElementsCaption);
        host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton, 0);
        Finish(host);
        return;
    }
    Drawing().repaintFlag = 1;
}

// The closest approach of (x, y) to the segment.
double DistanceToSegment(double x, double y, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((x - x1) * dx + (y - y1) * dy) / length2, 0.0, 1.0)
                                  : 0.0;
    return std::hypot(x - (x1 + t * dx), y - (y1 + t * dy));
}

double DistanceToElement(const ElementRecord& e, double x, double y) {
    if (e.type == ElementType::Line) {
        return DistanceToSegment(x, y, e.line.x1, e.line.y1, e.line.x2, e.line.y2);
    }
    constexpr int Steps = 72;
    double best = HUGE_VAL;
    double px = 0;
    double py = 0;
    CToolPath::PointAt(e, 0, px, py);
    for (int i = 1; i <= Steps; ++i) {
        double qx = px;
        double qy = py;
        CToolPath::PointAt(e, static_cast<double>(i) / Steps, qx, qy);
        best = std::min(best, DistanceToSegment(x, y, px, py, qx, qy));
        px = qx;
        py = qy;
    }
    return best;
}

} // namespace

int32_t PickPathElement(double x, double y, double tolerance) {
    const ElementList& list = List();
    CToolPath path;
    GatherPathElements(list, path);
    int32_t picked = -1;
    double nearest = tolerance;
    for (int i = 0; i < path.GetCount(); ++i) {
        const double d = DistanceToElement(*path.GetElementAt(i), x, y);
        if (d <= nearest) {
            nearest = d;
            picked = path.GetTagAt(i);
        }
    }
    return picked;
}

int OptimizeCutOrderCommand(CutOrderCommandState& state, CutOrderHost& host) {
    model::RunningCommand& running = Running();
    switch (running.step) {
    case 0:
        host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                      OptimizeCutOrderCommandId);
        ShowPrompt(host, OptimizeCutOrderCommandId, StartPointPrompt);
        break;
    case 1:
        if (running.subState < 0) {
            Finish(host);
            break;
        }
        state.startX = Drawing().view.workPoint.x;
        state.startY = Drawing().view.workPoint.y;
        running.step = 2;
        OptimizeFromStartPoint(state, host);
        break;
    case 2:
        OptimizeFromStartPoint(state, host);
        break;
    case input::StartInOtherViewStep:
        ShowPrompt(host, OptimizeCutOrderCommandId, StartPointPrompt);
        return running.step;
    default:
        return running.step;
    }
    return AdvanceStep();
}

int ReverseCutOrderCommand(CutOrderCommandState&, CutOrderHost& host) {
    if (Running().step < 0) {
        return Running().step;
    }
    ShowPrompt(host, ReverseCutOrderCommandId, DialogPrompt);
    if (host.AskYesNo(ReverseQuestion, ReverseCaption)) {
        ReversePath(host);
    } else {
        Finish(host);
    }
    return Running().step;
}

int ChangeCutOrderCommand(CutOrderCommandState& state, CutOrderHost& host) {
    model::RunningCommand& running = Running();
    switch (running.step) {
    case 0:
        StartChange(state, host);
        break;
    case 1:
        if (running.subState == 0) {
            PickNextElement(state, host);
            running.subState = -1;
        } else if (running.subState > 0) {
            RebuildPath(state, host);
        } else {
            DropTemporaryNumbering(state, true);
            host.EndCommandInOtherViews(ChangeCutOrderCommandId);
            Finish(host);
        }
        break;
    case 2:
        RebuildPath(state, host);
        break;
    case input::EndCallStep:
        DropTemporaryNumbering(state, false);
        return running.step;
    case input::StartInOtherViewStep:
        ShowPrompt(host, ChangeCutOrderCommandId, PickPrompt);
        return running.step;
    default:
        return running.step;
    }
    return AdvanceStep();
}

void BindCutOrderCommands(input::CommandTables& tables, CutOrderCommandState& state,
                          CutOrderHost& host) {
    tables.Bind(ChangeCutOrderCommandId,
                [&state, &host] { return ChangeCutOrderCommand(state, host); });
    tables.Bind(ReverseCutOrderCommandId,
                [&state, &host] { return ReverseCutOrderCommand(state, host); });
    tables.Bind(OptimizeCutOrderCommandId,
                [&state, &host] { return OptimizeCutOrderCommand(state, host); });
}

} // namespace cam
