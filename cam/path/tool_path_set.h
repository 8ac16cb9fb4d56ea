#pragma once
// A holder of several tool path chains for the offset command: the command fills the work chain
// with the picked elements and offsets it there. The other chains, the bounds and the index are
// kept for the set's owners; the set itself only empties them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cam/path/tool_path.h"

namespace cam {

class CToolPathSet {
public:
    CToolPathSet() = default;
    CToolPathSet(const CToolPathSet&) = delete;
    CToolPathSet& operator=(const CToolPathSet&) = delete;

    // Empties the four chains, deletes the further chains and resets the first two bounds and
    // the index.
    void RemoveAll();
    CToolPath& GetWorkChain() { return m_chains[WorkChain]; }
    // Adds a copy to the work chain with the set's tolerance (raw option off).
    void AddToWorkChain(const model::ElementRecord& record, int16_t bothSlots, int32_t tag);

    double m_tolerance = DefaultChainTolerance;
    std::string m_name;
    std::array<double, 4> m_bounds{-1.0, -1.0, -1.0, -1.0};
    int32_t m_index = -1;
    std::array<double, 2> m_values{};
    std::vector<std::unique_ptr<CToolPath>> m_furtherChains;

private:
    static constexpr size_t WorkChain = 1;
    std::array<CToolPath, 4> m_chains;
};

} // namespace cam
