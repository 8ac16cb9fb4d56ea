// libFuzzer harness: the PDF open, its first page imported as a drawing.

#include "tests/fuzz/fuzz_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ReadAsFile(data, size, ".pdf");
    return 0;
}
