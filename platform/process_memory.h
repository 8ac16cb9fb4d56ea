#pragma once
// How much more memory the process may take, so that a reader can refuse work it could not hold
// before it takes any of it.

#include <cstdint>

namespace platform {

// Where the figures are read: the kernel's process files and the folders at which the control
// groups' hierarchies are mounted (version 2, and the memory hierarchy of version 1). A test
// points them at a fixture folder.
struct MemoryFigureFolders {
    const char* proc = "/proc";
    const char* groups = "/sys/fs/cgroup";
    const char* memoryGroups = "/sys/fs/cgroup/memory";
};

// What the process may still take before the kernel ends it or refuses it memory, in two parts,
// each UINT64_MAX when nothing bounds it.
struct MemoryLeft {
    // Memory shared with the rest of the machine, with the swap the kernel may put pages out to
    // before it ends anything: the least of what the system reports available with its free swap
    // and, for each control group from the process's own up the chain of its ancestors, the
    // group's limit less its usage that cannot be reclaimed (its file cache is left out, for the
    // kernel drops or writes it back before it ends anything at the limit) with the swap the
    // process may still use, the least that the system and any group of the chain leave it.
    uint64_t shared = UINT64_MAX;
    // The room under the process's own limits of address space and of data.
    uint64_t own = UINT64_MAX;
};

// Reads the figures without allocating, for it is asked where memory may be short.
MemoryLeft ProcessMemoryLeft(const MemoryFigureFolders& folders = {});

} // namespace platform
