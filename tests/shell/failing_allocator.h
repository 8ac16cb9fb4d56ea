#pragma once
// The global allocation functions of one test program, replaced so that a test can make the
// program run out of memory at a chosen allocation: the sanitizers' own allocator ends the
// program on a failed allocation instead of throwing, so a read's handling of it is otherwise
// never reached.

#include <cstddef>
#include <cstdint>

namespace test_support {

// The allocation after the next count ones fails with std::bad_alloc (0: the next one), once, as
// a large request fails while smaller ones still find memory.
void FailAllocationAfter(int64_t count);
// Every allocation fails with std::bad_alloc while it would take the memory held through the
// allocation functions more than bytes beyond what it is now, as under a limit of the process's
// memory; memory given back makes room again.
void LimitAllocations(int64_t bytes);
// Every allocation aligned to alignment bytes or more fails, as the element pages of drawings,
// which alone are taken in blocks of such alignment, find no memory once a limit is reached while
// what a read holds still fits.
void FailAlignedAllocations(std::size_t alignment);
// Whether the armed failure happened; disarms it (and the limit) when it did not.
bool EndAllocationFailure();

} // namespace test_support
