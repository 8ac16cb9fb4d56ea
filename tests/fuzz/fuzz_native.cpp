// libFuzzer harness: the .vkt reader.

#include "tests/fuzz/fuzz_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ReadAsFile(data, size, ".vkt");
    return 0;
}
