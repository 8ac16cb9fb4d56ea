#include "cam/polyline_commands.h"

#include <array>
#include <cmath>
#include <optional>

#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/display/element_renderer.h"
#include "engine/display/object_snap.h"
#include "engine/display/search_window.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/input/command_tables.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/selection_marks.h"

namespace cam {

namespace {

using model::ElementRecord;
using model::ElementType;

constexpr std::array<int16_t, 7> NoPolylineSelection{};
constexpr int PolylinePickPrompt = 22008;
// The join searches a square of this many logical units to each side of the cursor.
constexpr double JoinSearchUnits = 6;
// The hidden copies of the bent line: two handles for the rubber band, each followed by the
// copy it is previewed into.
constexpr int32_t BendCopyCount = 4;

model::ElementList* PolylineList() {
    return model::ActiveElementListContext().CurrentElementList();
}

// The path of the bend, kept between picking the line and placing the new point.
struct BendState {
    CToolPath path;
    int32_t picked = -1;
};

BendState& Bend() {
    static BendState bend;
    return bend;
}

bool IsCuttingPen(uint8_t pen) {
    return pen >= 1 && pen <= 4;
}

bool IsConnectingPen(uint8_t pen) {
    return pen >= 5 && pen <= 7;
}

void ClearBendFeedback() {
    model::FeedbackPlacement& placement = model::GlobalDrawingState().feedbackPlacement;
    placement.count = 0;
    input::SetRubberBand(input::NoRubberBand);
}

// Takes back a bend whose new point was not given: the picked line comes back.
void AbandonBend() {
    BendState& bend = Bend();
    if (bend.picked >= 0 && PolylineList() != nullptr) {
        model::RevertCurrentStep(*PolylineList());
    }
    bend.picked = -1;
    bend.path.RemoveAll();
    ClearBendFeedback();
}

// A live line of the machining layer at the point, or -1.
int32_t PickPathLine(display::ObjectSnapHost& snap, model::DrawingPoint at, ElementRecord& line) {
    int32_t element = 0;
    const int16_t lineType = static_cast<int16_t>(ElementType::Line);
    if (display::FindNextElementNear(snap, at.x, at.y, lineType, lineType, element, line, 0) != 1) {
        return -1;
    }
    const bool live = (line.state & model::StateDeletedBit) == 0;
    return live && line.type == ElementType::Line && line.layer == model::MainLayer ? element : -1;
}

// Gathers the path, hides the picked line in the step and appends the hidden copies the rubber
// band stretches: the first copy's start and the third copy's end follow the cursor.
void PrepareBend(model::ElementList& list, int32_t picked, ElementRecord line) {
    model::CommitStep(list);
    BendState& bend = Bend();
    bend.path.RemoveAll();
    GatherPathElements(list, bend.path);
    bend.picked = picked;
    line.state = model::StateDeletedInStep;
    model::ReplaceElement(list, picked, line);
    const int32_t firstCopy = list.recordCount;
    line.state = model::StateDeleted;
    for (int32_t i = 0; i < BendCopyCount; ++i) {
        ElementRecord copy = line;
        model::AppendElement(list, copy);
    }
    model::FeedbackPlacement& placement = model::GlobalDrawingState().feedbackPlacement;
    placement.entries = {firstCopy, firstCopy + 2};
    placement.endSelectors = {0, 1};
    placement.count = list.recordCount == firstCopy + BendCopyCount ? 2 : 0;
    input::SetRubberBand(RubberBendLegs);
}

// Replaces the picked line in the path by its two legs through the point and writes the path
// back.
void FinishBend(model::ElementList& list, model::DrawingPoint at) {
    BendState& bend = Bend();
    ElementRecord line;
    if (model::ReadElement(list, bend.picked, line) != model::ListDone) {
        return;
    }
    int position = bend.path.FindByTag(bend.picked);
    if (position < 0) {
        position = bend.path.GetCount();
    }
    bend.path.RemoveAt(position);
    line.state = ActionChanged;
    ElementRecord first = line;
    first.line.x2 = at.x;
    first.line.y2 = at.y;
    ElementRecord second = line;
    second.line.x1 = at.x;
    second.line.y1 = at.y;
    bend.path.InsertAt(position, first, 0, bend.picked, 1);
    bend.path.InsertAt(position + 1, second, 0, bend.picked, 1);
    bend.path.CloseGaps(1);
    ResetPathParameters(list, bend.path, 0);
    bend.path.RemoveAll();
    bend.picked = -1;
}

// What the join found at the cursor: an arc, or two lines that share an end.
struct JoinTargets {
    int32_t arc = -1;
    int32_t first = -1;
    int32_t second = -1;
    ElementRecord arcRecord;
    ElementRecord firstRecord;
    ElementRecord secondRecord;
};

bool SamePoint(double x0, double y0, double x1, double y1) {
    return std::fabs(x0 - x1) <= JoinPointTolerance && std::fabs(y0 - y1) <= JoinPointTolerance;
}

bool ShareAnEnd(const model::LineTail& a, const model::LineTail& b) {
    return SamePoint(a.x1, a.y1, b.x1, b.y1) || SamePoint(a.x2, a.y2, b.x1, b.y1) ||
           SamePoint(a.x1, a.y1, b.x2, b.y2) || SamePoint(a.x2, a.y2, b.x2, b.y2);
}

bool IsJoinableArc(const ElementRecord& record) {
    return record.type == ElementType::Arc && record.arc.ra == record.arc.rb &&
           record.arc.sweep != 0 && std::fabs(record.arc.sweep) != 360;
}

// One pass of the search from start; true when it took an arc or two lines.
bool SearchJoinPass(const model::ElementList& list, int32_t start, JoinTargets& found) {
    const int32_t last = list.recordCount - 1;
    found.first = -1;
    while (start <= last) {
        const int32_t e = display::FindElementInWindow(
            start, last, static_cast<uint8_t>(model::WindowSearch::Touching));
        if (e < 0) {
            return false;
        }
        start = e + 1;
        ElementRecord record;
        if (model::ReadElement(list, e, record) != model::ListDone ||
            record.layer != model::MainLayer) {
            continue;
        }
        if (found.first < 0 && IsJoinableArc(record)) {
            found.arc = e;
            found.arcRecord = record;
            return true;
        }
        if (record.type != ElementType::Line) {
            continue;
        }
        if (found.first < 0) {
            found.first = e;
            found.firstRecord = record;
        } else if (ShareAnEnd(found.firstRecord.line, record.line)) {
            found.second = e;
            found.secondRecord = record;
            return true;
        }
    }
    return false;
}

// The arc or the pair of lines near the point; a pair mixing a cutting and a connecting pen is
// refused.
std::optional<JoinTargets> FindJoinTargets(const model::ElementList& list, model::DrawingPoint at) {
    const model::WindowLimits around =
        display::WorldWindowAround(model::GlobalDrawingState(), at.x, at.y, JoinSearchUnits);
    model::WindowLimits world;
    model::IntWindow logical;
    model::ClampRectToPaper(around.x0, around.y0, around.x1, around.y1, world, logical);
    const display::SearchWindowScope scope(world, logical);
    JoinTargets found;
    int32_t start = 0;
    while (!SearchJoinPass(list, start, found)) {
        if (found.first < 0) {
            return std::nullopt;
        }
        start = found.first + 1;
    }
    if (found.arc >= 0) {
        return found;
    }
    const uint8_t a = found.firstRecord.pen;
    const uint8_t b = found.secondRecord.pen;
    if ((IsCuttingPen(a) && IsConnectingPen(b)) || (IsConnectingPen(a) && IsCuttingPen(b))) {
        return std::nullopt;
    }
    return found;
}

// The chord of the arc with the arc's pen, line type and machining values.
ElementRecord ChordOf(const ElementRecord& arc) {
    ElementRecord chord;
    chord.InitLine();
    chord.type = ElementType::Line;
    chord.lineType = arc.lineType;
    chord.pen = arc.pen;
    chord.layer = model::MainLayer;
    chord.state = ActionChanged;
    model::ArcEndPoints(arc, chord.line.x1, chord.line.y1, chord.line.x2, chord.line.y2);
    chord.line.pitch = arc.arc.pitch;
    chord.line.depth = arc.arc.depth;
    chord.line.cutSpeed = arc.arc.cutSpeed;
    chord.line.plungeSpeed = arc.arc.plungeSpeed;
    return chord;
}

// The line from the free end of a to the free end of b; the shared point is dropped.
void JoinEnds(const model::LineTail& a, const model::LineTail& b, model::LineTail& joined) {
    const std::array<double, 4> ends =
        SamePoint(a.x1, a.y1, b.x1, b.y1)   ? std::array{a.x2, a.y2, b.x2, b.y2}
        : SamePoint(a.x2, a.y2, b.x1, b.y1) ? std::array{a.x1, a.y1, b.x2, b.y2}
        : SamePoint(a.x1, a.y1, b.x2, b.y2) ? std::array{b.x1, b.y1, a.x2, a.y2}
                                            : std::array{a.x1, a.y1, b.x1, b.y1};
    joined.x1 = ends[0];
    joined.y1 = ends[1];
    joined.x2 = ends[2];
    joined.y2 = ends[3];
}

// The one line of two: common machining values where they agree, defaults where they differ,
// and the pen that says which of them the line carries.
ElementRecord JoinedLine(const ElementRecord& a, const ElementRecord& b) {
    ElementRecord joined;
    joined.InitLine();
    joined.type = ElementType::Line;
    joined.lineType = a.lineType;
    joined.layer = model::MainLayer;
    joined.state = ActionChanged;
    JoinEnds(a.line, b.line, joined.line);
    joined.line.depth = a.line.depth == b.line.depth ? a.line.depth : HUGE_VAL;
    joined.line.cutSpeed = a.line.cutSpeed == b.line.cutSpeed ? a.line.cutSpeed : 0;
    joined.line.plungeSpeed = a.line.plungeSpeed == b.line.plungeSpeed ? a.line.plungeSpeed : 0;
    const bool cutting = a.pen <= 4;
    const bool defaults =
        std::isinf(joined.line.depth) && joined.line.cutSpeed == 0 && joined.line.plungeSpeed == 0;
    if (defaults) {
        joined.pen = cutting ? 1 : 7;
    } else {
        joined.pen = cutting ? 2 : 6;
    }
    return joined;
}

void DeleteInStep(model::ElementList& list, int32_t element, ElementRecord record) {
    record.state = model::StateDeletedInStep;
    model::ReplaceElement(list, element, record);
    model::AppendStepMarker(model::StepMarkerKind::Reference, element);
}

// Puts the replacement where the removed elements stood (at the last of them) in the path.
void ReplaceInPath(CToolPath& path, int32_t kept, int32_t removed, const ElementRecord& line,
                   int32_t tag) {
    int position = path.FindByTag(kept);
    path.RemoveAt(position);
    const int other = removed >= 0 ? path.FindByTag(removed) : -1;
    if (other >= 0) {
        path.RemoveAt(other);
        if (other < position) {
            --position;
        }
    }
    if (position < 0) {
        position = path.GetCount();
    }
    path.InsertAt(position, line, 0, tag, 1);
}

void Join(model::ElementList& list, const JoinTargets& found) {
    CToolPath path;
    GatherPathElements(list, path);
    if (found.arc >= 0) {
        DeleteInStep(list, found.arc, found.arcRecord);
        ReplaceInPath(path, found.arc, -1, ChordOf(found.arcRecord), found.arc);
    } else {
        DeleteInStep(list, found.first, found.firstRecord);
        DeleteInStep(list, found.second, found.secondRecord);
        ReplaceInPath(path, found.second, found.first,
                      JoinedLine(found.firstRecord, found.secondRecord), found.first);
    }
    path.CloseGaps(1);
    ResetPathParameters(list, path, 0);
    path.RemoveAll();
}

} // namespace

int ToPolylineCommand(const PolylineCommandContext& context) {
    const model::RunningCommand call = input::Running();
    model::ElementList* list = PolylineList();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::ShowPrompts(context.routing, input::MachiningModeText, ToPolylineCommandId,
                           PolylinePickPrompt);
        context.routing.SetSelectionModeAvailability(NoPolylineSelection);
        return input::EndCall(1);
    case 1: {
        if (call.subState < 0 || list == nullptr) {
            return input::EndCall(1);
        }
        ElementRecord line;
        const int32_t picked = PickPathLine(context.snap, input::CursorPoint(), line);
        if (picked < 0) {
            return input::EndCall(1);
        }
        PrepareBend(*list, picked, line);
        input::ShowPrompt(context.routing, NewPointPrompt);
        return input::EndCall(3);
    }
    case 3:
        if (call.subState < 0 || list == nullptr) {
            AbandonBend();
        } else {
            FinishBend(*list, input::CursorPoint());
            ClearBendFeedback();
        }
        input::ShowPrompt(context.routing, PolylinePickPrompt);
        return input::EndCall(1);
    case input::EndCallStep:
        AbandonBend();
        return call.step;
    default:
        return call.step;
    }
}

int JoinPolylineCommand(const PolylineCommandContext& context) {
    const model::RunningCommand call = input::Running();
    model::ElementList* list = PolylineList();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::ShowPrompts(context.routing, input::MachiningModeText, JoinPolylineCommandId,
                           BendPointOrArcPrompt);
        context.routing.SetSelectionModeAvailability(NoPolylineSelection);
        return input::EndCall(1);
    case input::EndCallStep:
        return call.step;
    default:
        break;
    }
    if (call.subState < 0 || list == nullptr) {
        return input::EndCall(1);
    }
    model::CommitStep(*list);
    model::UpdateSelectionMarks(-1, model::MarksClear);
    const std::optional<JoinTargets> found = FindJoinTargets(*list, input::CursorPoint());
    if (found) {
        Join(*list, *found);
    }
    return input::EndCall(1);
}

void BindPolylineCommands(input::CommandTables& tables, const PolylineCommandContext& context) {
    tables.Bind(ToPolylineCommandId, [context] { return ToPolylineCommand(context); });
    tables.Bind(JoinPolylineCommandId, [context] { return JoinPolylineCommand(context); });
}

} // namespace cam
