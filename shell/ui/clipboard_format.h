#pragma once
// The private clipboard format of the program's memory images on the system clipboard.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QClipboard;

namespace shell {

// Puts the memory image on the clipboard under the format's MIME type; false when the image is
// too large for the format.
bool PutMemoryImage(QClipboard& clipboard, std::span<const uint8_t> image);
// The memory image on the clipboard; nullopt when there is none or its data fail the checks.
std::optional<std::vector<uint8_t>> TakeMemoryImage(const QClipboard& clipboard);

} // namespace shell
