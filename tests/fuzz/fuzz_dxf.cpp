// libFuzzer harness: the .dxf reader of release 12.

#include "tests/fuzz/fuzz_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ReadAsDxfR12(data, size);
    return 0;
}
