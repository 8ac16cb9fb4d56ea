/*
 * Passes path elements to the drawing's current element list, which is looked up again at each
 * call. CommitStep notes the record count that TakeBackRead later goes back to, so the same list
 * must stay current between the two.
 */
#include "viewer/path_element_sink.h"

#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"

namespace viewer {

bool CurrentListPathSink::AddElement(model::ElementRecord& record) {
    model::ElementList* list = model::GlobalDrawingState().currentElementList;
    if (list == nullptr) {
        return false;
    }
    // The store answers done also for a record that it refused; the count tells.
    int32_t before = list->recordCount;
    return model::AddElement(record) == model::ListDone && list->recordCount > before;
}

void CurrentListPathSink::CommitStep() {
    model::ElementList* list = model::GlobalDrawingState().currentElementList;
    if (list != nullptr) {
        model::CommitStep(*list);
        m_stepStart = list->recordCount;
    }
}

int64_t CurrentListPathSink::WorkBudget(uint64_t inputBytes) const {
    const model::ElementList* list = model::GlobalDrawingState().currentElementList;
    // Without a list the budget is 0, which matches AddElement refusing everything.
    return list == nullptr ? 0 : model::ReadWorkBudget(*list, inputBytes);
}

void CurrentListPathSink::TakeBackRead() {
    model::ElementList* list = model::GlobalDrawingState().currentElementList;
    // When nothing was added since the commit, the list is left alone.
    if (list != nullptr && list->recordCount > m_stepStart) {
        model::TakeBackReadStep(*list, m_stepStart);
    }
}

} // namespace viewer
