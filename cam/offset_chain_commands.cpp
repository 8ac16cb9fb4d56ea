#include "cam/offset_chain_commands.h"

#include <array>
#include <cmath>

#include "cam/path/cut_order.h"
#include "cam/path/tool_path.h"
#include "cam/path/tool_path_set.h"
#include "engine/commands/attribute_settings.h"
#include "engine/commands/chain_pick.h"
#include "engine/display/object_snap.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/input/command_tables.h"
#include "engine/input/dialog_inputs.h"
#include "engine/model/arc_segmenter.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/selection_marks.h"
#include "engine/model/view_update_sink.h"

namespace cam {

namespace {

using model::ElementRecord;
using model::ElementType;

constexpr std::array<int16_t, 7> ChainOffsetModes{0, 0, 0, 1, 1, 1, 0};
constexpr int ChainOffsetPickPrompt = 22008;
constexpr int ChainOffsetProcessingPrompt = 22038;
constexpr int SingleElementMode = 4;
constexpr int ConfirmedChainMode = 6;
constexpr int AutomaticChainModeWithArgument3 = 8;
constexpr double DefaultChainPickTolerance = 0.001;

// The picked chain between its pick and its copies: the chain copies first..last lie in the
// list, deleted in the open step, and reference is the first of them.
struct PickedChain {
    int32_t element = -1;
    int32_t first = 0;
    int32_t last = -1;
    ElementRecord reference;
};

model::ElementList* ChainOffsetList() {
    return model::ActiveElementListContext().CurrentElementList();
}

bool IsLiveRecord(const ElementRecord& record) {
    return (record.state & model::StateDeletedBit) == 0 && !model::IsStepMarker(record);
}

double ChainTolerance() {
    const double tolerance = commands::GlobalAttributeSettings().chainTolerance;
    return std::isfinite(tolerance) && tolerance > 0 ? tolerance : DefaultChainPickTolerance;
}

double ChordTolerance() {
    const double tolerance = commands::GlobalAttributeSettings().ellipseDivisionTolerance;
    return std::isfinite(tolerance) && tolerance > 0 ? tolerance
                                                     : commands::DefaultEllipseDivisionTolerance;
}

// Sets the state of the chain copies in state from to state to.
void SetChainStates(model::ElementList& list, const PickedChain& chain, uint16_t from,
                    uint16_t to) {
    for (int32_t n = chain.first; n <= chain.last; ++n) {
        ElementRecord record;
        if (model::ReadElement(list, n, record) == model::ListDone && record.state == from &&
            !model::IsStepMarker(record)) {
            record.state = to;
            model::ReplaceElement(list, n, record);
        }
    }
}

// Picks the chain until it is taken or the direction question is cancelled; the chain copies are
// then hidden again in the open step, so that the drawing looks unchanged.
bool PickChain(const commands::OffsetCommandContext& context, model::ElementList& list,
               int16_t confirm, PickedChain& chain) {
    model::CommitStep(list);
    chain.first = list.recordCount;
    while (true) {
        model::CommitStepNoMarker(list);
        const int result = commands::ChainPick(context.frame, list,
                                               {chain.element, ChainTolerance(), confirm == 1});
        if (result == commands::ChainDirectionCancelled) {
            return false;
        }
        if (result == commands::ChainEndedByUser || result >= commands::ChainComplete) {
            break;
        }
    }
    chain.last = list.recordCount - 1;
    for (int32_t n = chain.first; n <= chain.last; ++n) {
        if (model::ReadElement(list, n, chain.reference) == model::ListDone &&
            chain.reference.state == model::StateAdded) {
            break;
        }
    }
    model::RevertCurrentStep(list);
    return true;
}

// Takes a chain that was picked but not offset out of the list again: its copies are cut off and
// its elements live as before, so that the pick leaves no step for undo to find.
void DropPickedChain(model::ElementList& list, const PickedChain& chain) {
    model::UpdateSelectionMarks(0, model::MarksClear);
    model::FreeBitmapElementsFrom(list, chain.first);
    model::CommitStepNoMarker(list);
}

// The candidates from the chain's first element: for a line left then right, for an arc the
// side its sweep turns to first (outer for counter-clockwise, inner for clockwise).
commands::OffsetCandidates ChainCandidates(const ElementRecord& reference, double interval) {
    const bool firstOuter = reference.type != ElementType::Arc || reference.arc.sweep >= 0;
    commands::OffsetCandidates candidates{
        {commands::OffsetCandidate(reference, interval, firstOuter),
         commands::OffsetCandidate(reference, interval, !firstOuter)}};
    if (commands::IsImpossibleArc(candidates.records[0])) {
        candidates.records[0] = candidates.records[1];
        candidates.forced = 1;
    } else if (commands::IsImpossibleArc(candidates.records[1])) {
        candidates.records[1] = candidates.records[0];
        candidates.forced = 0;
    }
    return candidates;
}

// The offset copies of the chain: count whole copies per side.
void MakeChainCopies(model::ElementList& list, const PickedChain& chain,
                     const commands::OffsetValues& values, int side, bool bothSides) {
    SetChainStates(list, chain, model::StateDeletedInStep, model::StateAdded);
    const auto copies = static_cast<int64_t>(std::floor(values.count));
    const auto offsetAll = [&](int toSide) {
        for (int64_t k = 1; k <= copies; ++k) {
            OffsetChainCopy(list, chain.first, chain.last, static_cast<double>(k) * values.interval,
                            toSide);
        }
    };
    if (bothSides) {
        offsetAll(0);
        offsetAll(OffsetLeftSide);
    } else {
        offsetAll(side);
    }
    SetChainStates(list, chain, model::StateAdded, model::StateDeleted);
}

// The values, the side and the copies of a picked chain; false when the values were cancelled.
bool OffsetPickedChain(const commands::OffsetCommandContext& context, model::ElementList& list,
                       const PickedChain& chain) {
    commands::OffsetValues& values = ChainOffsetValues();
    while (true) {
        const int result = commands::AskOffsetValues(context.frame, chain.element, values);
        if (result != input::DialogOk && result != input::DialogOkBothSides) {
            return false;
        }
        const commands::OffsetCandidates candidates =
            ChainCandidates(chain.reference, values.interval);
        const bool bothSides = result == input::DialogOkBothSides;
        int chosen = bothSides ? 0 : commands::ChooseOffsetSide(context.frame, list, candidates);
        if (chosen < 0) {
            continue;
        }
        if (candidates.forced >= 0) {
            chosen = candidates.forced;
        }
        // The first candidate of a line is its left; of an arc, the right of its travel.
        if (chain.reference.type == ElementType::Arc) {
            chosen = 1 - chosen;
        }
        input::ShowPrompt(context.frame.host, ChainOffsetProcessingPrompt);
        const model::WaitCursorScope wait;
        MakeChainCopies(list, chain, values, chosen == 0 ? OffsetLeftSide : OffsetRightSide,
                        bothSides);
        return true;
    }
}

// The lines between the chord points of an elliptic arc, with the arc's head; the first
// direction slot holds the smaller radius, negated for a counter-clockwise arc.
void AddEllipseSegments(CToolPathSet& set, const ElementRecord& arc, int16_t bothSlots,
                        int32_t tag) {
    model::CArcSegmenter segmenter;
    segmenter.SetChordTolerance(ChordTolerance());
    const model::ArcTail& a = arc.arc;
    segmenter.AddArc(a.cx, a.cy, a.ra, a.rb, a.start, a.sweep, a.rotation);
    segmenter.Segment(0);
    if (segmenter.GetCount() < 2) {
        return;
    }
    const double radius = std::min(a.ra, a.rb);
    for (int i = 0; i + 1 < segmenter.GetCount(); ++i) {
        ElementRecord line = arc;
        line.state = 0;
        line.type = ElementType::Line;
        line.line = model::LineTail{};
        line.line.x1 = segmenter.GetX(i);
        line.line.y1 = segmenter.GetY(i);
        line.line.x2 = segmenter.GetX(i + 1);
        line.line.y2 = segmenter.GetY(i + 1);
        line.line.depth = a.depth;
        line.line.cutSpeed = a.cutSpeed;
        line.line.plungeSpeed = a.plungeSpeed;
        line.line.direction = a.sweep >= 0 ? -radius : radius;
        set.AddToWorkChain(line, bothSlots, tag);
    }
}

// The work chain keeps directions and saved sweeps in the slots that hold the dash pitch and a
// work value in the drawing: an element that goes into the drawing as it is gets back the dash
// pitch of the element it was made from and a cleared work value.
void RestoreDrawingSlots(const model::ElementList& list, int32_t tag, ElementRecord& element) {
    ElementRecord source;
    double pitch = 0;
    if (tag >= 0 && model::ReadElement(list, tag, source) == model::ListDone) {
        pitch = source.type == ElementType::Arc ? source.arc.pitch : source.line.pitch;
    }
    if (element.type == ElementType::Arc) {
        element.arc.pitch = pitch;
        element.arc.direction = 0;
    } else {
        element.line.pitch = pitch;
        element.line.direction = 0;
    }
}

} // namespace

commands::OffsetValues& ChainOffsetValues() {
    static commands::OffsetValues values;
    return values;
}

void AddToOffsetSet(CToolPathSet& set, const ElementRecord& record, int16_t bothSlots,
                    int32_t tag) {
    if (record.type == ElementType::Arc && record.arc.ra != record.arc.rb) {
        AddEllipseSegments(set, record, bothSlots, tag);
        return;
    }
    ElementRecord copy = record;
    if (copy.type == ElementType::Arc) {
        copy.arc.direction = 0;
    } else {
        copy.line.direction = 0;
    }
    set.AddToWorkChain(copy, bothSlots, tag);
}

void OffsetChainCopy(model::ElementList& list, int32_t first, int32_t last, double distance,
                     int side) {
    CToolPathSet set;
    for (int32_t n = first; n <= last && n < list.recordCount; ++n) {
        ElementRecord record;
        if (model::ReadElement(list, n, record) == model::ListDone && IsLiveRecord(record)) {
            AddToOffsetSet(set, record, 0, n);
        }
    }
    CToolPath& work = set.GetWorkChain();
    work.OffsetPath(distance, side == OffsetLeftSide ? 1 : 0);
    const int32_t before = list.recordCount;
    CToolPath path;
    for (int i = 0; i < work.GetCount(); ++i) {
        ElementRecord element = *work.GetElementAt(i);
        if (element.state == ActionDropped) {
            continue;
        }
        element.state = model::StateAdded;
        if (element.layer != model::MainLayer) {
            RestoreDrawingSlots(list, work.GetTagAt(i), element);
            model::AppendElement(list, element);
        } else {
            path.Add(element, 0, ChainMadeTag, 1);
        }
    }
    path.TrimMarkedTail();
    for (int i = 0; i < path.GetCount(); ++i) {
        ElementRecord element = *path.GetElementAt(i);
        if (element.pen < 1 || element.pen > 4) {
            continue;
        }
        if (element.type == ElementType::Arc) {
            element.arc.pitch = 0;
            element.arc.direction = 0;
        } else {
            element.line.pitch = 0;
            element.line.direction = 0;
        }
        element.state = model::StateAdded;
        AppendWithCutOrder(list, element);
    }
    set.RemoveAll();
    if (list.recordCount > before) {
        model::ActiveViewUpdates().DrawAndUpdateViews(list, before, list.recordCount - 1,
                                                      model::GlobalDrawingState().pickDrawRequest);
    }
}

int OffsetSelectionCommand(const commands::OffsetCommandContext& context, int16_t confirm) {
    input::CommandFrame& frame = context.frame;
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::ShowPrompts(frame.host, input::DrawModeText, commands::OffsetCommandId,
                           ChainOffsetPickPrompt);
        frame.host.SetSelectionModeAvailability(ChainOffsetModes);
        return input::EndCall(1);
    case input::EndCallStep:
        model::UpdateSelectionMarks(0, model::MarksClear);
        return call.step;
    default:
        break;
    }
    model::ElementList* list = ChainOffsetList();
    if (call.subState < 0 || list == nullptr) {
        return input::EndCall(1);
    }
    const model::DrawingPoint at = input::CursorPoint();
    PickedChain chain;
    chain.element = 0;
    ElementRecord picked;
    const auto line = static_cast<int16_t>(ElementType::Line);
    const auto arc = static_cast<int16_t>(ElementType::Arc);
    if (display::FindNextElementNear(context.snap, at.x, at.y, line, arc, chain.element, picked,
                                     0) == 1) {
        if (!PickChain(context, *list, confirm, chain) ||
            !OffsetPickedChain(context, *list, chain)) {
            DropPickedChain(*list, chain);
        }
    }
    input::ShowPrompt(frame.host, ChainOffsetPickPrompt);
    return input::EndCall(1);
}

int OffsetCommand(const commands::OffsetCommandContext& context, int16_t selectionMode) {
    switch (selectionMode) {
    case SingleElementMode:
        return commands::OffsetSingleElementCommand(context);
    case ConfirmedChainMode:
        return OffsetSelectionCommand(context, 1);
    case AutomaticChainModeWithArgument3:
        return OffsetSelectionCommand(context, 3);
    default:
        return OffsetSelectionCommand(context, 0);
    }
}

void BindOffsetCommand(input::CommandTables& tables, const commands::OffsetCommandContext& context,
                       std::function<int16_t()> selectionMode) {
    tables.Bind(commands::OffsetCommandId, [context, selectionMode] {
        return OffsetCommand(context, selectionMode ? selectionMode() : SingleElementMode);
    });
}

} // namespace cam
