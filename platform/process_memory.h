#pragma once
// How much more memory the process may take, so that a reader can refuse work it could not hold
// before it takes any of it.

#include <cstdint>

namespace platform {

// The least of what the system has available (free memory it can give back and free swap), the
// room left under the process's limits of address space and data, and the room left under the
// limit of its control group; UINT64_MAX when nothing tells. Reads the figures without
// allocating, for it is asked where memory may be short.
uint64_t AvailableProcessMemory();

} // namespace platform
