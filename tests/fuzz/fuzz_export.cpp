// libFuzzer harness: the export road. A DWG or DXF file is opened as the program opens it and
// exported as DXF and DWG of releases R13, R14 and R2000; every export that says it succeeded
// must open again.

#include "tests/fuzz/fuzz_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ExportEveryRelease(data, size);
    return 0;
}
