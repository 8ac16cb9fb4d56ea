// libFuzzer harness: the stock file placed into a new drawing.

#include "tests/fuzz/fuzz_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ReadAsFile(data, size, ".sbs");
    return 0;
}
