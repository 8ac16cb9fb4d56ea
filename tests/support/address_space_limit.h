#pragma once
// An address space that may grow by no more than so many bytes beyond what the process holds,
// for the life of the scope, as under a `ulimit -v` just above the process's size.

#include "tests/support/process_status.h"

#include <sys/resource.h>

#include <cstdint>

namespace test_support {

// The process's address space now, from /proc.
inline uint64_t AddressSpaceInUse() {
    return ProcessStatusBytes("VmSize:");
}

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(uint64_t growth) {
        getrlimit(RLIMIT_AS, &m_previous);
        const uint64_t inUse = AddressSpaceInUse();
        rlimit limit = m_previous;
        limit.rlim_cur = static_cast<rlim_t>(inUse + growth);
        m_set = inUse > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_previous); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    // Whether the limit holds.
    bool Set() const { return m_set; }

private:
    rlimit m_previous{};
    bool m_set = false;
};

} // namespace test_support
