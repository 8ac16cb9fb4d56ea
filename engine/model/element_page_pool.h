#pragma once
// The memory behind the element list's 64 KB pages, shared by every list of the process.
//
// Pages are cut from 2 MB blocks that the kernel may back with huge pages, so that filling a large
// drawing takes a few dozen page faults instead of one per 4 KB. A released page is handed out
// again before new memory is touched; a block whose pages are all released goes back to the
// system, except the few kept for the next drawing.

#include <cstdint>

namespace model {

// A page of ElementPageBytes, or nullptr when no memory is left.
uint8_t* AcquireElementPage();
// Takes back a page from AcquireElementPage; nullptr is ignored.
void ReleaseElementPage(uint8_t* page);

} // namespace model
