/*
 * Clears the set's chains and fills its work chain.
 */
#include "cam/path/tool_path_set.h"

namespace cam {

void CToolPathSet::RemoveAll() {
    for (CToolPath& chain : m_chains) {
        chain.RemoveAll();
    }
    m_furtherChains.clear();
    m_bounds[0] = -1.0;
    m_bounds[1] = -1.0;
    m_index = -1;
}

void CToolPathSet::AddToWorkChain(const model::ElementRecord& record, int16_t bothSlots,
                                  int32_t tag) {
    CToolPath& work = GetWorkChain();
    // Repeated on each add, so a changed set tolerance reaches the chain with its next element.
    work.SetTolerance(m_tolerance);
    work.Add(record, bothSlots, tag, 0);
}

} // namespace cam
