/*
 * Runs a loop of questions over the current element list: a search finds an element, the element
 * is drawn highlighted, and the host's answer decides whether it is deleted and which way the
 * search goes on. The draw requests are copies of the pick request made once at the start, so one
 * set of settings holds for the whole walk. The walk ends on cancel or when neither direction
 * finds an element.
 */
#include "engine/display/element_walk_command.h"

#include "engine/display/drawing_state_view.h"
#include "engine/display/element_renderer.h"
#include "engine/display/object_snap.h"
#include "engine/input/dialog_inputs.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/view_update_sink.h"

namespace display {

namespace {

// The walk's three requests: the search, the erase and the highlight.
struct WalkRequests {
    model::DrawRequest search;
    model::DrawRequest erase;
    model::DrawRequest highlight;
    // The pick request unchanged; it draws an element back after its highlight has been erased.
    model::DrawRequest normal;
};

WalkRequests WalkRequestsOf(const model::DrawingState& state) {
    WalkRequests requests;
    requests.normal = state.pickDrawRequest;
    requests.search = state.pickDrawRequest;
    requests.search.state = 1;
    requests.search.searchMode = SearchTouching;
    requests.search.penMode = model::PenModeNormal;
    requests.erase = state.pickDrawRequest;
    requests.erase.penMode = model::PenModeErase;
    requests.highlight = state.pickDrawRequest;
    requests.highlight.penMode = model::PenModeHighlight;
    return requests;
}

class ElementWalkCommand {
public:
    ElementWalkCommand(ObjectSnapHost& host, model::ElementList& list)
        : m_host(host), m_list(list), m_requests(WalkRequestsOf(model::GlobalDrawingState())) {}

    void Run() {
        // With an empty list the start is -1 and neither direction enters the search loop, so
        // nothing is asked.
        int32_t e = Search(m_list.recordCount - 1);
        while (e >= 0) {
            const int answer = Ask(e);
            if (answer == input::ConfirmCancel) {
                return;
            }
            if (answer == input::ConfirmYes) {
                Delete(e);
            } else {
                // A deletion keeps the direction. Next walks to lower indices; the other answers
                // that get here walk to higher ones.
                m_backwards = answer == input::ConfirmNext;
            }
            e = Search(m_backwards ? e - 1 : e + 1);
        }
    }

private:
    // The first element other than an auxiliary one from `from` in the current direction; at the
    // end of the list the direction turns and the whole list is searched again.
    int32_t Search(int32_t from) {
        // Going backwards from element 0, the start is -1 and finds nothing; the direction turns
        // and the search begins at 0 again, so the same element can be offered twice in a row.
        const int32_t found = SearchOneWay(from);
        if (found >= 0) {
            return found;
        }
        m_backwards = !m_backwards;
        return SearchOneWay(m_backwards ? m_list.recordCount - 1 : 0);
    }

    int32_t SearchOneWay(int32_t from) {
        const StateViewScope scope;
        model::DrawRequest request = m_requests.search;
        request.flags = m_backwards ? request.flags | model::DrawRequestBackwards
                                    : request.flags & ~model::DrawRequestBackwards;
        int32_t next = from;
        while (next >= 0 && next < m_list.recordCount) {
            // The flag set above and these bounds must agree on the direction: from 7, a backwards
            // search covers 0 to 7, a forwards one 7 to the last record.
            const int32_t e = m_backwards
                                  ? DrawElementRange(m_list, 0, next, request)
                                  : DrawElementRange(m_list, next, m_list.recordCount - 1, request);
            model::ElementRecord record;
            if (e < 0 || model::ReadElement(m_list, e, record) != model::ListDone ||
                record.type != model::ElementType::Auxiliary) {
                return e;
            }
            next = m_backwards ? e - 1 : e + 1;
        }
        return -1;
    }

    void Draw(int32_t e, const model::DrawRequest& request) {
        model::ActiveViewUpdates().DrawAndUpdateViews(m_list, e, e, request);
    }

    int Ask(int32_t e) {
        Draw(e, m_requests.highlight);
        const int answer = m_host.AskDeleteElement();
        // After a yes the highlight stays, since Delete erases it. Any other answer, cancel
        // included, restores the normal look here.
        if (answer != input::ConfirmYes) {
            Draw(e, m_requests.erase);
            Draw(e, m_requests.normal);
        }
        return answer;
    }

    void Delete(int32_t e) {
        Draw(e, m_requests.erase);
        if (model::GlobalDrawingState().undoneFlag == 0) {
            model::CommitStep(m_list);
        }
        model::ElementRecord record;
        if (model::ReadElement(m_list, e, record) != model::ListDone) {
            return;
        }
        // The element is marked in its record and keeps its index, so Run can step on from e.
        record.state = model::StateDeleted;
        model::ReplaceElement(m_list, e, record);
        model::AppendStepMarker(model::StepMarkerKind::Reference, e);
    }

    ObjectSnapHost& m_host;
    model::ElementList& m_list;
    WalkRequests m_requests;
    bool m_backwards = true;
};

} // namespace

void SearchNextElement(ObjectSnapHost& host) {
    model::ElementList* list = model::ActiveElementListContext().CurrentElementList();
    if (list == nullptr) {
        return;
    }
    ElementWalkCommand(host, *list).Run();
}

} // namespace display
