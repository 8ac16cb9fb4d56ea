#pragma once
// The memory behind the element list's 64 KB pages, shared by every list of the process.
//
// Pages are cut from 2 MB blocks, so that a large drawing grows in large steps. A released page is
// handed out again before new memory is touched; a block whose pages are all released goes back
// to the system, except the few kept for the next drawing.

#include <cstdint>

namespace model {

// A page of ElementPageBytes, or nullptr when no memory is left.
uint8_t* AcquireElementPage();
// Takes back a page from AcquireElementPage; nullptr is ignored.
void ReleaseElementPage(uint8_t* page);

} // namespace model
