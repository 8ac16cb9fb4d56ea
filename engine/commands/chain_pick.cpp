#include "engine/commands/chain_pick.h"

#include <cmath>
#include <optional>

#include "engine/display/element_renderer.h"
#include "engine/display/search_window.h"
#include "engine/input/command_dialogs.h"
#include "engine/input/command_frame.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/selection_marks.h"

namespace commands {

namespace {

// Half the side of the search square around the free end, in logical units of the view.
constexpr double ChainSearchUnits = 4;
// Radii closer than this make a circular arc.
constexpr double CircularArcRadii = 1e-7;

bool IsLineOrArc(const model::ElementRecord& record) {
    return record.type == model::ElementType::Line || record.type == model::ElementType::Arc;
}

double DistanceTo(double x0, double y0, double x1, double y1) {
    double length = 0;
    double angle = 0;
    model::VectorLengthAngle(x0, y0, x1, y1, length, angle);
    return length;
}

struct ChainPoint {
    double x = 0;
    double y = 0;
};

bool Meets(double x, double y, ChainPoint at, double tolerance) {
    return std::fabs(x - at.x) < tolerance && std::fabs(y - at.y) < tolerance;
}

bool OnEditableLayerWithShownPen(const model::ElementRecord& record) {
    const model::LayerDisplayTable& table = model::GlobalDrawingState().document.layerDisplay;
    return record.layer < model::LayerCount &&
           (table.layerFlags[record.layer] & model::LayerEditable) != 0 &&
           table.IsPenShown(record.pen);
}

// The candidate oriented to start at the free end, or nothing when it does not connect.
std::optional<model::ElementRecord> ConnectingForm(const model::ElementRecord& record,
                                                   ChainPoint at, double tolerance) {
    if ((record.state & model::StateDeletedBit) != 0 || model::IsStepMarker(record) ||
        !IsLineOrArc(record) || !OnEditableLayerWithShownPen(record)) {
        return std::nullopt;
    }
    if (record.type == model::ElementType::Arc &&
        std::fabs(record.arc.ra - record.arc.rb) > CircularArcRadii) {
        return std::nullopt;
    }
    const ElementEnds ends = EndsOf(record);
    if (!Meets(ends.xs, ends.ys, at, tolerance) && !Meets(ends.xe, ends.ye, at, tolerance)) {
        return std::nullopt;
    }
    const bool endNearer =
        DistanceTo(at.x, at.y, ends.xe, ends.ye) < DistanceTo(at.x, at.y, ends.xs, ends.ys);
    return endNearer ? Reversed(record) : record;
}

// The first element from start to limit that the square around the point touches, or -1. The
// view's world window is narrowed only for the search.
int32_t FindAround(ChainPoint at, int32_t start, int32_t limit) {
    const model::WindowLimits around =
        display::WorldWindowAround(model::GlobalDrawingState(), at.x, at.y, ChainSearchUnits);
    model::WindowLimits world;
    model::IntWindow logical;
    model::ClampRectToPaper(around.x0, around.y0, around.x1, around.y1, world, logical);
    const display::SearchWindowScope scope(world, logical);
    return display::FindElementInWindow(start, limit,
                                        static_cast<uint8_t>(model::WindowSearch::Touching));
}

class ChainRun {
public:
    ChainRun(const ChainPickWindows& windows, model::ElementList& list,
             const ChainPickRequest& request)
        : m_windows(windows), m_list(list), m_request(request), m_entryCount(list.recordCount) {}

    int Run();

private:
    std::optional<model::ElementRecord> AskDirection(const model::ElementRecord& stored);
    bool Take(int32_t element, model::ElementRecord form);
    int Follow();
    int Finish(int result);

    const ChainPickWindows& m_windows;
    model::ElementList& m_list;
    const ChainPickRequest& m_request;
    int32_t m_entryCount;
    int32_t m_limit = 0;
    ChainPoint m_at;
};

// The form the user chose, or nothing when the question was cancelled. The list shows the form
// asked about while the question is open and holds the stored form again afterwards.
std::optional<model::ElementRecord> ChainRun::AskDirection(const model::ElementRecord& stored) {
    const int32_t picked = m_request.picked;
    const model::ElementRecord reversed = Reversed(stored);
    bool reverse = false;
    int answer = 0;
    while (true) {
        model::UpdateSelectionMarks(picked, model::MarksAddWithArrows);
        m_windows.showPrompt(ChooseActionPrompt);
        answer = m_windows.dialogs.Confirm(input::ConfirmKind::ChainDirection);
        model::UpdateSelectionMarks(picked, model::MarksRemove);
        if (answer != -1) {
            break;
        }
        reverse = !reverse;
        model::RewriteElement(m_list, picked, reverse ? reversed : stored);
    }
    model::RewriteElement(m_list, picked, stored);
    if (answer != 1) {
        return std::nullopt;
    }
    return reverse ? reversed : stored;
}

// Deletes the element in the step and appends its oriented copy; false when the list refused.
bool ChainRun::Take(int32_t element, model::ElementRecord form) {
    model::ElementRecord stored;
    if (model::ReadElement(m_list, element, stored) != model::ListDone) {
        return false;
    }
    const int32_t before = m_list.recordCount;
    form.state = model::StateAdded;
    if (model::AppendElement(m_list, form) != model::ListDone || m_list.recordCount == before) {
        return false;
    }
    stored.state = model::StateDeletedInStep;
    model::ReplaceElement(m_list, element, stored);
    model::UpdateSelectionMarks(m_list.recordCount - 1, model::MarksAdd);
    const ElementEnds ends = EndsOf(form);
    m_at = {ends.xe, ends.ye};
    return true;
}

int ChainRun::Follow() {
    int32_t start = 0;
    while (true) {
        const int32_t found = FindAround(m_at, start, m_limit);
        if (found < 0) {
            return ChainComplete;
        }
        start = found + 1;
        model::ElementRecord record;
        if (model::ReadElement(m_list, found, record) != model::ListDone) {
            continue;
        }
        const std::optional<model::ElementRecord> form =
            ConnectingForm(record, m_at, m_request.tolerance);
        if (!form) {
            continue;
        }
        if (m_request.confirm) {
            model::UpdateSelectionMarks(found, model::MarksAdd);
            m_windows.showPrompt(ChooseActionPrompt);
            const int answer = m_windows.dialogs.Confirm(input::ConfirmKind::PickedElement2);
            m_windows.showPrompt(ProcessingPrompt);
            model::UpdateSelectionMarks(found, model::MarksRemove);
            if (answer == -1) {
                continue;
            }
            if (answer != 1) {
                return answer == ChainEndedByUser ? ChainEndedByUser : ChainCancelled;
            }
        }
        if (!Take(found, *form)) {
            return ChainCancelled;
        }
        start = 0;
    }
}

int ChainRun::Finish(int result) {
    model::UpdateSelectionMarks(0, model::MarksClear);
    if (result == ChainCancelled) {
        model::RevertCurrentStep(m_list);
    }
    return result;
}

int ChainRun::Run() {
    model::ElementRecord stored;
    if (model::ReadElement(m_list, m_request.picked, stored) != model::ListDone ||
        !IsLineOrArc(stored)) {
        return ChainDirectionCancelled;
    }
    const std::optional<model::ElementRecord> first = AskDirection(stored);
    if (!first) {
        return ChainDirectionCancelled;
    }
    m_limit = m_list.recordCount - 1;
    if (!Take(m_request.picked, *first)) {
        return Finish(ChainCancelled);
    }
    m_windows.showPrompt(ProcessingPrompt);
    return Finish(Follow());
}

} // namespace

ElementEnds EndsOf(const model::ElementRecord& record) {
    ElementEnds ends;
    if (record.type == model::ElementType::Arc) {
        model::ArcEndPoints(record, ends.xs, ends.ys, ends.xe, ends.ye);
    } else {
        ends = {record.line.x1, record.line.y1, record.line.x2, record.line.y2};
    }
    return ends;
}

model::ElementRecord Reversed(const model::ElementRecord& record) {
    model::ElementRecord reversed = record;
    if (record.type == model::ElementType::Arc) {
        reversed.arc.start = model::NormalizeDegrees(record.arc.start + record.arc.sweep);
        reversed.arc.sweep = -record.arc.sweep;
    } else {
        reversed.line.x1 = record.line.x2;
        reversed.line.y1 = record.line.y2;
        reversed.line.x2 = record.line.x1;
        reversed.line.y2 = record.line.y1;
    }
    return reversed;
}

int ChainPick(const ChainPickWindows& windows, model::ElementList& list,
              const ChainPickRequest& request) {
    ChainRun run(windows, list, request);
    return run.Run();
}

int ChainPick(input::CommandFrame& frame, model::ElementList& list,
              const ChainPickRequest& request) {
    input::CommandHost& host = frame.host;
    return ChainPick({frame.dialogs, [&host](int promptId) { input::ShowPrompt(host, promptId); }},
                     list, request);
}

} // namespace commands
