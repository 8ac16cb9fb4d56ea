// libFuzzer harness: the viewer's NC reader.

#include "tests/fuzz/fuzz_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ReadAsFile(data, size, ".nc");
    return 0;
}
