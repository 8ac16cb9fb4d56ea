/*
 * Lets the user pick a line or arc and appends parallel copies of it. Each call of the command
 * routine handles one step: the first call shows the prompts, and a click that hits a usable
 * element runs the whole sequence of questions and copying within that one call. The picked record
 * is held in one static, which the helpers read instead of receiving it as an argument. The values
 * are asked first and then the side; only after both is the editing step committed and are the
 * copies appended. Cancelling the side leads back to the values, cancelling the values ends the
 * pick.
 */
#include "engine/commands/offset_commands.h"

#include <array>
#include <cmath>

#include "engine/display/object_snap.h"
#include "engine/input/command_dialogs.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/input/dialog_inputs.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/selection_marks.h"
#include "engine/model/view_update_sink.h"

namespace commands {

namespace {

using model::ElementRecord;
using model::ElementType;

constexpr std::array<int16_t, 7> OffsetSelectionModes{0, 0, 0, 1, 1, 1, 0};
constexpr int OffsetPickPrompt = 22008;
constexpr int OffsetChooseActionPrompt = 22046;
constexpr int OffsetProcessingPrompt = 22038;
// The angles here are in degrees, while std::cos and std::sin take radians.
constexpr double DegreesToRadians = 3.14159265358979323846 / 180;

// The element being offset, kept from its pick to its copies.
struct OffsetPick {
    // Index in the element list; -1 until a pick has been stored.
    int32_t element = -1;
    ElementRecord record;
};

// One pick for the whole program, replaced by each accepted pick and not cleared afterwards. It is
// a copy of the record, so it stays as picked while elements are being appended to the list.
OffsetPick& Picked() {
    static OffsetPick pick;
    return pick;
}

model::ElementList* OffsetList() {
    return model::ActiveElementListContext().CurrentElementList();
}

// Pens 5 to 7 exclude an element only on the main layer; with the same pens on another layer it
// can be offset.
bool IsConnectingElement(const ElementRecord& record) {
    return record.layer == model::MainLayer && record.pen >= 5 && record.pen <= 7;
}

// The finite test is needed for the interval: infinity would pass the comparison with 0.
bool AcceptableValues(const OffsetValues& values) {
    return std::isfinite(values.interval) && std::isfinite(values.count) && values.interval > 0 &&
           values.count > 0 && values.count <= MaxOffsetCount;
}

} // namespace

int AskOffsetValues(input::CommandFrame& frame, int32_t element, OffsetValues& kept) {
    model::UpdateSelectionMarks(element, model::MarksAdd);
    input::ShowPrompt(frame.host, input::DialogInputPrompt);
    int result = 0;
    OffsetValues values = kept;
    while (true) {
        // Each round starts again from the kept values, so a rejected entry is dropped and the
        // last confirmed pair is shown.
        values = kept;
        std::array<double, 2> fields{values.interval, values.count};
        result = frame.dialogs.AskElementAngleBothSides(
            OffsetCommandId, {OffsetIntervalLabel, OffsetCountLabel}, fields);
        values = {fields[0], fields[1]};
        // A cancelled dialog leaves the loop whatever its fields hold; the range test applies only
        // to confirmed values.
        const bool confirmed = result == input::DialogOk || result == input::DialogOkBothSides;
        if (!confirmed || AcceptableValues(values)) {
            break;
        }
    }
    model::UpdateSelectionMarks(0, model::MarksClear);
    if (result == input::DialogOk || result == input::DialogOkBothSides) {
        kept = values;
    }
    return result;
}

int ChooseOffsetSide(input::CommandFrame& frame, model::ElementList& list,
                     const OffsetCandidates& candidates) {
    // Highlighting works by element index, so both candidates have to be in the list while the
    // question is open: candidate 0 at first, candidate 1 at first + 1.
    const int32_t first = list.recordCount;
    for (ElementRecord candidate : candidates.records) {
        candidate.state = model::StateAdded;
        model::AppendElement(list, candidate);
    }
    if (list.recordCount != first + 2) {
        return -1;
    }
    int shown = std::max(candidates.forced, 0);
    int answer = 0;
    input::ShowPrompt(frame.host, OffsetChooseActionPrompt);
    while (true) {
        model::UpdateSelectionMarks(first + shown, model::MarksAdd);
        answer = frame.dialogs.Confirm(input::ConfirmKind::SetPosition);
        model::UpdateSelectionMarks(0, model::MarksClear);
        // An answer of -1 asks for the next candidate; 1 takes the one shown and the remaining
        // answers cancel.
        if (answer != -1) {
            break;
        }
        // 1 - shown switches between 0 and 1; with a forced candidate the same one is shown again.
        shown = candidates.forced < 0 ? 1 - shown : candidates.forced;
    }
    // Both are marked deleted even when one was taken, because MakeCopies appends the first copy
    // anew as part of its own step.
    for (int32_t n = first; n < first + 2; ++n) {
        ElementRecord candidate;
        model::ReadElement(list, n, candidate);
        candidate.state = model::StateDeleted;
        model::ReplaceElement(list, n, candidate);
    }
    return answer == 1 ? shown : -1;
}

namespace {

// Left and right of a line, outer and inner of an arc; when the inner one is impossible only
// the outer one can be chosen.
OffsetCandidates CandidatesOf(const ElementRecord& record, double interval) {
    // The order matters: index 0 is left or outer, index 1 right or inner, and the index chosen by
    // the user selects the record to copy.
    OffsetCandidates candidates{
        {OffsetCandidate(record, interval, true), OffsetCandidate(record, interval, false)}};
    if (IsImpossibleArc(candidates.records[1])) {
        // An arc of radius 5 at interval 8 gets an inner radius of 0, so only the outer copy
        // remains. Repeating it keeps two records for ChooseOffsetSide, which expects exactly two.
        candidates.records[1] = candidates.records[0];
        candidates.forced = 0;
    }
    return candidates;
}

// Appends one copy as a drawing command would: on the machining layer after the last element of
// the machining path. False when the list refused it.
bool AppendOffsetCopy(input::CommandFrame& frame, model::ElementList& list, ElementRecord copy) {
    // An unset addDrawnElement counts as a refusal and ends the copying.
    if (Picked().record.layer == model::MainLayer) {
        return frame.addDrawnElement && frame.addDrawnElement(copy) != 0;
    }
    // Whether the element was taken is read from the growth of the record count.
    const int32_t before = list.recordCount;
    model::AddElementOnCurrentLayer(copy);
    return list.recordCount > before;
}

// Copies from the first copy outwards, count of them, moving each by the first copy's
// displacement from the element; arcs stop before a radius of 0.
void MakeCopies(input::CommandFrame& frame, model::ElementList& list, ElementRecord copy,
                double count) {
    const ElementRecord& source = Picked().record;
    // Lines use dx and dy, arcs only dr. For an inner offset dr is negative: radius 10 at interval
    // 3 gives copies of radius 7, 4 and 1, and the next value, -2, ends the loop.
    const double dx = copy.line.x1 - source.line.x1;
    const double dy = copy.line.y1 - source.line.y1;
    const double dr = copy.arc.ra - source.arc.ra;
    copy.state = model::StateAdded;
    // The count may have a fraction and is then rounded up: 2.5 gives three copies, for n = 0, 1
    // and 2.
    for (double n = 0; n < count; n += 1) {
        if (IsImpossibleArc(copy) || !AppendOffsetCopy(frame, list, copy)) {
            return;
        }
        if (copy.type == ElementType::Arc) {
            copy.arc.ra += dr;
            copy.arc.rb += dr;
        } else {
            copy.line.x1 += dx;
            copy.line.y1 += dy;
            copy.line.x2 += dx;
            copy.line.y2 += dy;
        }
    }
}

// The values, the side and the copies of the picked element.
void OffsetPickedElement(input::CommandFrame& frame, model::ElementList& list) {
    // A reference to the kept values, so the pair AskOffsetValues stores on confirmation is what
    // the code below reads.
    OffsetValues& values = SingleElementOffsetValues();
    while (true) {
        const int result = AskOffsetValues(frame, Picked().element, values);
        if (result != input::DialogOk && result != input::DialogOkBothSides) {
            return;
        }
        const OffsetCandidates candidates = CandidatesOf(Picked().record, values.interval);
        const bool bothSides = result == input::DialogOkBothSides;
        const int side = bothSides ? 0 : ChooseOffsetSide(frame, list, candidates);
        if (side < 0) {
            // Back to the values dialog, now filled with the values just confirmed.
            continue;
        }
        input::ShowPrompt(frame.host, OffsetProcessingPrompt);
        const model::WaitCursorScope wait;
        // Committed once before both runs of copies, and after ChooseOffsetSide has marked its
        // candidates deleted.
        model::CommitStep(list);
        MakeCopies(frame, list, candidates.records[static_cast<size_t>(side)], values.count);
        // With a forced candidate both records are the same, and a second run would lay the copies
        // on top of the first ones.
        if (bothSides && candidates.forced < 0) {
            MakeCopies(frame, list, candidates.records[1], values.count);
        }
        return;
    }
}

} // namespace

OffsetValues& SingleElementOffsetValues() {
    static OffsetValues values;
    return values;
}

ElementRecord OffsetCandidate(const ElementRecord& record, double distance, bool leftOrOuter) {
    ElementRecord candidate = record;
    if (record.type == ElementType::Arc) {
        const double d = leftOrOuter ? distance : -distance;
        // Holding the radius at 0 gives IsImpossibleArc a value it recognises.
        candidate.arc.ra = std::max(record.arc.ra + d, 0.0);
        candidate.arc.rb = std::max(record.arc.rb + d, 0.0);
        return candidate;
    }
    const model::LineTail& line = record.line;
    double length = 0;
    double angle = 0;
    model::VectorLengthAngle(line.x1, line.y1, line.x2, line.y2, length, angle);
    // For a line at angle 0 and a distance of 2, the left side is at 90 degrees and moves it by
    // (0, 2), the right side at 270 degrees by (0, -2).
    const double side = (angle + (leftOrOuter ? 90 : 270)) * DegreesToRadians;
    const double dx = distance * std::cos(side);
    const double dy = distance * std::sin(side);
    candidate.line.x1 += dx;
    candidate.line.y1 += dy;
    candidate.line.x2 += dx;
    candidate.line.y2 += dy;
    return candidate;
}

bool IsImpossibleArc(const ElementRecord& record) {
    return record.type == ElementType::Arc && std::min(record.arc.ra, record.arc.rb) <= 0;
}

int OffsetSingleElementCommand(const OffsetCommandContext& context) {
    input::CommandFrame& frame = context.frame;
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::ShowPrompts(frame.host, OffsetGroupText, OffsetCommandId, OffsetPickPrompt);
        frame.host.SetSelectionModeAvailability(OffsetSelectionModes);
        return input::EndCall(1);
    case input::EndCallStep:
        model::UpdateSelectionMarks(0, model::MarksClear);
        return call.step;
    default:
        break;
    }
    model::ElementList* list = OffsetList();
    if (call.subState < 0 || list == nullptr) {
        return input::EndCall(1);
    }
    const model::DrawingPoint at = input::CursorPoint();
    OffsetPick pick;
    pick.element = 0;
    const int16_t line = static_cast<int16_t>(ElementType::Line);
    const int16_t arc = static_cast<int16_t>(ElementType::Arc);
    // Only lines and arcs are searched for. A miss or a connecting element ends the call without
    // touching the stored pick.
    if (display::FindNextElementNear(context.snap, at.x, at.y, line, arc, pick.element, pick.record,
                                     0) != 1 ||
        IsConnectingElement(pick.record)) {
        return input::EndCall(1);
    }
    // Has to be stored before OffsetPickedElement runs, since that function and its helpers read
    // Picked().
    Picked() = pick;
    OffsetPickedElement(frame, *list);
    // The dialogs have replaced the pick prompt by now, so it is shown again for the next element.
    input::ShowPrompt(frame.host, OffsetPickPrompt);
    return input::EndCall(1);
}

} // namespace commands
