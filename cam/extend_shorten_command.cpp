/*
 * Changes the length of cutting runs picked with a window. ExtendShortenCommand is called step by
 * step: the early steps place the window's two corners, and the second corner starts
 * ChangeWindowRuns, which collects the elements, asks for the values and passes them to
 * WriteRunChanges. There the path is gathered into a CToolPath, the collected runs go through
 * ExtendShortenChain, and only then are the gaps closed and the result written to the list. The
 * state field of the path's elements carries the outcome between these helpers: unchanged, changed
 * or removed.
 */
#include "cam/extend_shorten_command.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cam/parameter_change_commands.h"
#include "cam/path/cut_order.h"
#include "cam/path/path_geometry.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/commands/window_selection.h"
#include "engine/display/object_snap.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/input/command_tables.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/selection_marks.h"
#include "engine/model/view_update_sink.h"

namespace cam {

namespace {

using model::ElementRecord;

// Pens 1 and 4 both still count as cutting, 0 and 5 do not.
bool IsRunCuttingElement(const ElementRecord& r) {
    return (r.state & model::StateDeletedBit) == 0 && r.layer == model::MainLayer &&
           IsPathType(r.type) && r.pen >= 1 && r.pen <= 4;
}

double RunElementLength(const ElementRecord& r) {
    return r.type == model::ElementType::Line ? r.LineLength() : r.ArcLength();
}

// Shortens the run by -remaining from its start (or its end): elements it uses up are deleted,
// the one where it ends is cut back.
void ShortenRun(CToolPath& path, int first, int last, double remaining, bool fromStart) {
    // remaining is negative and rises towards 0 as elements are used up. With elements of length 4
    // and 10 and remaining -6, the first is removed, remaining becomes -2 and the second is cut to
    // 8. If the run is shorter than the amount, all of it is removed and the rest of the amount is
    // dropped.
    const int step = fromStart ? 1 : -1;
    for (int i = fromStart ? first : last; i >= first && i <= last && remaining < 0; i += step) {
        ElementRecord& r = *path.GetElementAt(i);
        const double length = RunElementLength(r);
        // The comparison is strict, so an element exactly as long as the rest is removed instead
        // of being left with length 0.
        if (length > -remaining) {
            fromStart ? CToolPath::ExtendStart(r, remaining) : CToolPath::ExtendEnd(r, remaining);
            // When both ends are shortened, the pass from the end can reach an element the pass
            // from the start removed. Two elements of 6 with -7 at each end: the first pass
            // removes the first and cuts the second to 5; the second pass removes the second and
            // has -2 left for the first, which must stay removed.
            if (r.state != ActionRemoved) {
                r.state = ActionChanged;
            }
            return;
        }
        r.state = ActionRemoved;
        remaining += length;
    }
}

// Expects a positive amount. A run of one element has first equal to last and grows at both ends:
// 10 with Both adds 5 to each.
void LengthenRun(CToolPath& path, int first, int last, RunEnd end, double amount) {
    const double share = end == RunEnd::Both ? amount / 2 : amount;
    if (end != RunEnd::End) {
        CToolPath::ExtendStart(*path.GetElementAt(first), share);
        path.GetElementAt(first)->state = ActionChanged;
    }
    if (end != RunEnd::Start) {
        CToolPath::ExtendEnd(*path.GetElementAt(last), share);
        path.GetElementAt(last)->state = ActionChanged;
    }
}

// A run shortened away between two connecting elements leaves one move: the one before it runs
// on to where the one after it starts.
void BridgeRemovedRun(CToolPath& path, int first, int last) {
    // One surviving element is enough to leave the neighbours alone, which also ends the call
    // after a lengthening or a zero amount.
    for (int i = first; i <= last; ++i) {
        if (path.GetElementAt(i)->state != ActionRemoved) {
            return;
        }
    }
    // The bounds are tested before the neighbours are read. A run at the very start or end of the
    // path has no pair of neighbours to join.
    if (first < 1 || last >= path.GetCount() - 1 ||
        !IsConnectingPen(path.GetElementAt(first - 1)->pen) ||
        !IsConnectingPen(path.GetElementAt(last + 1)->pen)) {
        return;
    }
    ElementRecord& before = *path.GetElementAt(first - 1);
    const PathPoint to = StartOf(*path.GetElementAt(last + 1));
    // The new end point is written through the line fields, so an arc has to become a line first.
    if (before.type == model::ElementType::Arc) {
        CToolPath::TurnArcIntoLine(before);
    }
    before.line.x2 = to.x;
    before.line.y2 = to.y;
    before.state = ActionChanged;
}

// The runs of the path that hold collected elements, each changed once.
void ChangeCollectedRuns(CToolPath& path, const std::vector<int32_t>& collected,
                         const ExtendShortenInput& input) {
    const std::unordered_set<int32_t> inWindow(collected.begin(), collected.end());
    std::unordered_map<int32_t, int> indexOf;
    for (int i = 0; i < path.GetCount(); ++i) {
        indexOf.emplace(path.GetTagAt(i), i);
    }
    const auto inRun = [&](int i) {
        return !IsConnectingPen(path.GetElementAt(i)->pen) && inWindow.contains(path.GetTagAt(i));
    };
    std::vector<bool> done(static_cast<size_t>(path.GetCount()), false);
    for (const int32_t element : collected) {
        // A collected element may be absent from the path or lie in a run already handled. Since a
        // whole run is marked done, three collected neighbours lead to one change, not three.
        const auto found = indexOf.find(element);
        if (found == indexOf.end() || done[static_cast<size_t>(found->second)] ||
            !IsCuttingPen(path.GetElementAt(found->second)->pen)) {
            continue;
        }
        int first = found->second;
        int last = found->second;
        // The run grows outwards from the found element until a connecting pen, an element outside
        // the window or the end of the path stops it. With 3, 4, 6 and 7 collected and a
        // connecting element at 5, element 6 gives the run 6 to 7.
        while (first > 0 && inRun(first - 1)) {
            --first;
        }
        while (last < path.GetCount() - 1 && inRun(last + 1)) {
            ++last;
        }
        std::fill(done.begin() + first, done.begin() + last + 1, true);
        ExtendShortenChain(path, first, last, input.end, input.amount);
    }
}

void WriteRunChanges(model::ElementList& list, const std::vector<int32_t>& collected,
                     const ExtendShortenInput& input) {
    model::CommitStep(list);
    CToolPath path;
    GatherPathElements(list, path);
    ChangeCollectedRuns(path, collected, input);
    // Gaps are closed after all runs have changed, because moved ends and removed elements are
    // what opens them.
    path.CloseGaps(1);
    ResetPathParameters(list, path, 0);
    path.RemoveAll();
}

// The cutting elements of the window, each marked as it is taken.
std::vector<int32_t> CollectRunElements(const commands::SelectionWindow& window,
                                        int16_t searchMode) {
    std::vector<int32_t> collected;
    model::ElementList* list = model::ActiveElementListContext().CurrentElementList();
    if (list == nullptr) {
        return collected;
    }
    // Each hit is read and tested here; one that cannot be read is skipped without a mark.
    for (const int32_t e : commands::ElementsInWindow(window, searchMode, -1)) {
        ElementRecord r;
        if (model::ReadElement(*list, e, r) == model::ListDone && IsRunCuttingElement(r)) {
            collected.push_back(e);
            model::UpdateSelectionMarks(e, model::MarksAdd);
        }
    }
    return collected;
}

// Dialog 859, which waits for the user without the wait cursor of the step.
bool RunExtendShortenDialog(const ExtendShortenContext& context, CExtendShortenDialog& dialog) {
    // Lives until the return, so the wait cursor comes back only once the dialog has closed. An
    // empty runDialog counts as Cancel.
    const model::LiftedWaitCursor lifted;
    return context.runDialog && context.runDialog(dialog);
}

// Collects, asks and changes under the wait cursor, up to the redraw.
void ChangeWindowRuns(const ExtendShortenContext& context, const commands::SelectionWindow& window,
                      int16_t searchMode, ExtendShortenInput& remembered) {
    const model::WaitCursorScope wait;
    const std::vector<int32_t> collected = CollectRunElements(window, searchMode);
    // Nothing was marked in this case, so the clearing and redraw below are not needed.
    if (collected.empty()) {
        return;
    }
    input::ShowPrompt(context.routing, input::DialogInputPrompt);
    CExtendShortenDialog dialog(remembered);
    const bool accepted = RunExtendShortenDialog(context, dialog);
    // The marks are cleared on Cancel too, and before the elements they stand on are changed or
    // removed.
    model::UpdateSelectionMarks(-1, model::MarksClear);
    model::ElementList* list = model::ActiveElementListContext().CurrentElementList();
    if (accepted && list != nullptr) {
        // Stored only on OK, so Cancel leaves the values offered next time as they were.
        remembered = dialog.Values();
        WriteRunChanges(*list, collected, remembered);
    }
    commands::RedrawAfterEdit(context.routing);
}

int16_t RunWindowCorner(const ExtendShortenContext& context, int16_t event, int16_t searchMode,
                        ExtendShortenInput& remembered) {
    // The callback holds references to this call's arguments and must not be kept beyond it. It
    // puts the first-corner prompt back even when the window held nothing to change.
    return commands::DiagonalCornerStep(
        context.routing, event, [&](const commands::SelectionWindow& window) {
            ChangeWindowRuns(context, window, searchMode, remembered);
            input::ShowPrompt(context.routing, commands::WindowFirstCornerPrompt);
        });
}

} // namespace

// The sign of amount picks the branch, and Both halves it: -6 takes 3 from each end. The start is
// shortened before the end, so the second pass measures what the first one left. Refusing a run
// whose ends are already marked keeps a second call from adding to the first.
void ExtendShortenChain(CToolPath& path, int first, int last, RunEnd end, double amount) {
    if (first < 0 || last < first || last >= path.GetCount() ||
        path.GetElementAt(first)->state != ActionUnchanged ||
        path.GetElementAt(last)->state != ActionUnchanged) {
        return;
    }
    if (amount > 0) {
        LengthenRun(path, first, last, end, amount);
    } else if (amount < 0) {
        const double share = end == RunEnd::Both ? amount / 2 : amount;
        if (end != RunEnd::End) {
            ShortenRun(path, first, last, share, true);
        }
        if (end != RunEnd::Start) {
            ShortenRun(path, first, last, share, false);
        }
    }
    BridgeRemovedRun(path, first, last);
}

// Step 1 takes the first corner and step 2 the second, with the sub-state passed on as the input
// event. The ending step and unknown steps return their own number.
int ExtendShortenCommand(const ExtendShortenContext& context, int16_t searchMode,
                         ExtendShortenInput& remembered) {
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        commands::StartWindowCommand(context.routing, ExtendShortenCommandId);
        return input::EndCall(1);
    case 1:
        return input::EndCall(commands::WindowFirstCornerStep(context.routing, call.subState));
    case 2:
        return input::EndCall(RunWindowCorner(context, call.subState, searchMode, remembered));
    case input::EndCallStep:
        commands::EndWindowCommand(context.snap);
        return call.step;
    default:
        return call.step;
    }
}

// The shared pointer keeps one set of values alive as long as the binding, and copies of the
// callable share it. The context is copied, but its references still point to the caller's
// objects.
void BindExtendShortenCommand(input::CommandTables& tables, const ExtendShortenContext& context) {
    auto remembered = std::make_shared<ExtendShortenInput>();
    tables.Bind(ExtendShortenCommandId, [context, remembered] {
        return ExtendShortenCommand(context, commands::WindowTouchingKind, *remembered);
    });
}

} // namespace cam
