// libFuzzer harness: the memory image a paste from another program hands over, appended to a
// fresh drawing.

#include <span>

#include "shell/memory_image.h"
#include "tests/tools/probe_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    probe::ProbeSession session;
    shell::ReadMemoryImage(std::span<const uint8_t>(data, size), {});
    return 0;
}
