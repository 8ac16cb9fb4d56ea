// libFuzzer harness: a drill file through the Gerber import, which tells drill data from its
// content.

#include "tests/fuzz/fuzz_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ReadAsFile(data, size, ".drl");
    return 0;
}
