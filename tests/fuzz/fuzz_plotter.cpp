// libFuzzer harness: the plotter command file import, which reads the file into lines.

#include <vector>

#include "exchange/gerber/nkl_import.h"
#include "tests/fuzz/fuzz_file_input.h"
#include "tests/tools/probe_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path path = fuzz::WriteInput(data, size, ".plt");
    if (path.empty()) {
        return 0;
    }
    probe::ProbeSession session;
    std::vector<model::ElementRecord> lines;
    exchange::ImportNklFile(path.string(), lines);
    return 0;
}
