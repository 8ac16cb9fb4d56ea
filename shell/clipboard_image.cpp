/*
 * Wraps a memory image in a byte count for the clipboard and unwraps it, refusing sizes that do
 * not agree.
 */
#include "shell/clipboard_image.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace shell {

std::optional<std::vector<uint8_t>> EncodeClipboardImage(std::span<const uint8_t> image) {
    if (image.size() > MaxMemoryImageBytes) {
        return std::nullopt;
    }
    std::vector<uint8_t> data(ClipboardCountBytes + image.size());
    // The limit checked above is 256 MiB, so the size fits 32 bits.
    platform::StoreLe32(data.data(), static_cast<uint32_t>(image.size()));
    std::copy(image.begin(), image.end(), data.begin() + ClipboardCountBytes);
    return data;
}

std::optional<std::vector<uint8_t>> DecodeClipboardImage(std::span<const uint8_t> data) {
    if (data.size() < ClipboardCountBytes) {
        return std::nullopt;
    }
    const size_t count = platform::LoadLe32(data.data());
    // The subtraction cannot wrap, as shorter data has already been refused. A count of 0 with
    // nothing after it gives an empty image, not nullopt.
    if (count > MaxMemoryImageBytes || count != data.size() - ClipboardCountBytes) {
        return std::nullopt;
    }
    const auto bytes = data.subspan(ClipboardCountBytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace shell
