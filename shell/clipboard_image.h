#pragma once
// The private clipboard format "KESTREL CAD MEMORY DATA": a document's memory image as the
// clipboard carries it, its byte count as an unsigned 32-bit little-endian number and then the
// bytes. The reader takes nothing it has not checked: the count must be there, must match the
// bytes that follow exactly and must stay within the largest image the program makes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::string_view ClipboardFormatName = "KESTREL CAD MEMORY DATA";
// The MIME type named after the format, under which the windows put it on the clipboard.
inline constexpr std::string_view ClipboardMimeType = "application/x-kestrel-cad-memory-data";
// The largest memory image accepted: the element pages of a full drawing and its tables.
inline constexpr size_t MaxMemoryImageBytes = size_t{256} << 20;
inline constexpr size_t ClipboardCountBytes = 4;

// The clipboard bytes of an image; nullopt for an image larger than the reader accepts.
std::optional<std::vector<uint8_t>> EncodeClipboardImage(std::span<const uint8_t> image);
// The image of clipboard bytes; nullopt when the count is missing, does not match the bytes
// that follow or exceeds the largest image.
std::optional<std::vector<uint8_t>> DecodeClipboardImage(std::span<const uint8_t> data);

} // namespace shell
