// libFuzzer harness: the open road of a DWG file into the drawing database and its conversion to a
// drawing.

#include "tests/fuzz/fuzz_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ReadAsFile(data, size, ".dwg");
    return 0;
}
