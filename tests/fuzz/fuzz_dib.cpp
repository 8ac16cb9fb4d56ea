// libFuzzer harness: device-independent bitmaps as drawings and the clipboard carry them.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/display/dib_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    display::DecodeDib(std::span<const uint8_t>(data, size));
    return 0;
}
