#include "engine/commands/chain_pick.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/display/element_renderer.h"
#include "engine/display/search_window.h"
#include "engine/input/command_dialogs.h"
#include "engine/input/command_frame.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/selection_marks.h"
#include "engine/model/view_update_sink.h"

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

// The search square around the free end, clamped to the paper, in drawing units and as the
// logical window of the search.
struct SearchSquare {
    model::WindowLimits world;
    model::IntWindow logical;

    // True when every point within the tolerance of the point lies inside.
    bool Covers(ChainPoint at, double tolerance) const {
        return at.x - tolerance > world.x0 && at.x + tolerance < world.x1 &&
               at.y - tolerance > world.y0 && at.y + tolerance < world.y1;
    }
};

SearchSquare SearchSquareAround(ChainPoint at) {
    const model::WindowLimits around =
        display::WorldWindowAround(model::GlobalDrawingState(), at.x, at.y, ChainSearchUnits);
    SearchSquare square;
    model::ClampRectToPaper(around.x0, around.y0, around.x1, around.y1, square.world,
                            square.logical);
    return square;
}

// The first element from start to limit that the square touches, or -1. The view's world window
// is narrowed only for the search.
int32_t FindInSquare(const SearchSquare& square, int32_t start, int32_t limit) {
    const display::SearchWindowScope scope(square.world, square.logical);
    return display::FindElementInWindow(start, limit,
                                        static_cast<uint8_t>(model::WindowSearch::Touching));
}

// The layers the window search looks at: the pick request's mask over the layer's flag byte,
// sign-extended as the search takes it.
bool InPickLayers(const model::ElementRecord& record) {
    const model::LayerDisplayTable& table = model::GlobalDrawingState().document.layerDisplay;
    const auto flags = static_cast<uint16_t>(
        static_cast<int16_t>(static_cast<int8_t>(table.layerFlags[record.layer])));
    return (model::GlobalDrawingState().pickDrawRequest.layerMask & flags) != 0;
}

// The ends of the lines and circular arcs that can join the chain, by grid cells of the
// tolerance: following a long chain then looks at the few elements ending near the free end
// instead of walking the whole drawing for every element taken. An element ending within the
// tolerance of the free end has an end in one of the nine cells around it.
class ChainEndIndex {
public:
    ChainEndIndex(const model::ElementList& list, int32_t limit, double tolerance)
        : m_cell(tolerance) {
        model::CElementIterator it(list);
        for (int32_t n = 0; n <= limit && n < list.recordCount; ++n) {
            const model::StoredElementRecord stored = it.GetRecord(n);
            const model::ElementType type = stored.Type();
            if ((stored.State() & model::StateDeletedBit) != 0 ||
                (type != model::ElementType::Line && type != model::ElementType::Arc)) {
                continue;
            }
            model::ElementRecord record;
            stored.ReadRecord(record);
            if (CanJoin(record)) {
                const ElementEnds ends = EndsOf(record);
                Add(ends.xs, ends.ys, n);
                Add(ends.xe, ends.ye, n);
            }
        }
    }

    // The elements from start on with an end in the cells around the point, ascending.
    std::vector<int32_t> Near(ChainPoint at, int32_t start) const {
        std::vector<int32_t> found;
        const int64_t cx = Cell(at.x);
        const int64_t cy = Cell(at.y);
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto cell = m_cells.find(Key(cx + dx, cy + dy));
                if (cell == m_cells.end()) {
                    continue;
                }
                std::copy_if(cell->second.begin(), cell->second.end(), std::back_inserter(found),
                             [start](int32_t n) { return n >= start; });
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

private:
    // Cells far beyond any paper share the outermost ones; every candidate is checked exactly.
    static constexpr double CellLimit = 1e15;

    static bool CanJoin(const model::ElementRecord& record) {
        const bool circular = record.type != model::ElementType::Arc ||
                              std::fabs(record.arc.ra - record.arc.rb) <= CircularArcRadii;
        return circular && record.layer < model::LayerCount &&
               OnEditableLayerWithShownPen(record) && InPickLayers(record);
    }
    int64_t Cell(double v) const {
        const double cell = std::floor(v / m_cell);
        return std::isnan(cell) ? 0 : static_cast<int64_t>(std::clamp(cell, -CellLimit, CellLimit));
    }
    static uint64_t Key(int64_t cx, int64_t cy) {
        return (static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ULL) ^ static_cast<uint64_t>(cy);
    }
    void Add(double x, double y, int32_t element) {
        std::vector<int32_t>& cell = m_cells[Key(Cell(x), Cell(y))];
        if (cell.empty() || cell.back() != element) {
            cell.push_back(element);
        }
    }

    double m_cell;
    std::unordered_map<uint64_t, std::vector<int32_t>> m_cells;
};

// An element that connects at the free end, in the orientation it is taken in.
struct ChainCandidate {
    int32_t element = -1;
    model::ElementRecord form;
};

class ChainRun {
public:
    ChainRun(const ChainPickWindows& windows, model::ElementList& list,
             const ChainPickRequest& request)
        : m_windows(windows), m_list(list), m_request(request), m_entryCount(list.recordCount) {}

    int Run();

private:
    std::optional<model::ElementRecord> AskDirection(const model::ElementRecord& stored);
    bool Take(int32_t element, model::ElementRecord form);
    std::optional<ChainCandidate> NextConnecting(int32_t start) const;
    std::optional<ChainCandidate> ConnectingAt(int32_t element) const;
    int AskAboutCandidate();
    int Follow();
    int Finish(int result);

    const ChainPickWindows& m_windows;
    model::ElementList& m_list;
    const ChainPickRequest& m_request;
    int32_t m_entryCount;
    int32_t m_limit = 0;
    ChainPoint m_at;
    std::unique_ptr<ChainEndIndex> m_ends;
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

std::optional<ChainCandidate> ChainRun::ConnectingAt(int32_t element) const {
    model::ElementRecord record;
    if (model::ReadElement(m_list, element, record) != model::ListDone) {
        return std::nullopt;
    }
    const std::optional<model::ElementRecord> form =
        ConnectingForm(record, m_at, m_request.tolerance);
    if (!form) {
        return std::nullopt;
    }
    return ChainCandidate{element, *form};
}

// The first element from start on that the search square finds and that connects. Where the
// square holds everything within the tolerance of the free end, the index gives the same
// element without a walk of the drawing.
std::optional<ChainCandidate> ChainRun::NextConnecting(int32_t start) const {
    const SearchSquare square = SearchSquareAround(m_at);
    if (m_ends && square.Covers(m_at, m_request.tolerance)) {
        for (const int32_t element : m_ends->Near(m_at, start)) {
            if (element > m_limit) {
                break;
            }
            if (std::optional<ChainCandidate> candidate = ConnectingAt(element)) {
                return candidate;
            }
        }
        return std::nullopt;
    }
    while (true) {
        const int32_t found = FindInSquare(square, start, m_limit);
        if (found < 0) {
            return std::nullopt;
        }
        start = found + 1;
        if (std::optional<ChainCandidate> candidate = ConnectingAt(found)) {
            return candidate;
        }
    }
}

// The element question, which waits for the user without the wait cursor of the search.
int ChainRun::AskAboutCandidate() {
    const model::LiftedWaitCursor lifted;
    return m_windows.dialogs.Confirm(input::ConfirmKind::PickedElement2);
}

int ChainRun::Follow() {
    if (std::isfinite(m_request.tolerance) && m_request.tolerance > 0) {
        m_ends = std::make_unique<ChainEndIndex>(m_list, m_limit, m_request.tolerance);
    }
    int32_t start = 0;
    while (true) {
        const std::optional<ChainCandidate> candidate = NextConnecting(start);
        if (!candidate) {
            return ChainComplete;
        }
        const int32_t found = candidate->element;
        start = found + 1;
        if (m_request.confirm) {
            model::UpdateSelectionMarks(found, model::MarksAdd);
            m_windows.showPrompt(ChooseActionPrompt);
            const int answer = AskAboutCandidate();
            m_windows.showPrompt(ProcessingPrompt);
            model::UpdateSelectionMarks(found, model::MarksRemove);
            if (answer == -1) {
                continue;
            }
            if (answer != 1) {
                return answer == ChainEndedByUser ? ChainEndedByUser : ChainCancelled;
            }
        }
        if (!Take(found, candidate->form)) {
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
    const model::WaitCursorScope wait;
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
