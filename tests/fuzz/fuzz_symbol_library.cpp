// libFuzzer harness: a symbol library listed, then its first symbols opened as drawings.

#include <sstream>

#include "tests/fuzz/fuzz_file_input.h"
#include "tests/tools/probe_session.h"
#include "tests/tools/probe_symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path path = fuzz::WriteInput(data, size, ".sbl");
    if (path.empty()) {
        return 0;
    }
    std::ostringstream out;
    {
        probe::ProbeSession session;
        probe::DumpSymbolLibrary(session, out, path, std::nullopt);
    }
    // A few slots show the entry road; every slot would only repeat it.
    for (int slot = 0; slot < 3; ++slot) {
        probe::ProbeSession session;
        probe::DumpSymbolLibrary(session, out, path, slot);
    }
    return 0;
}
