#pragma once
// Reading icons back from drawing files, symbol libraries and plain icon files, and drawing them
// on a device in the current screen colours (the palette is built anew for every call, so a new
// colour scheme changes how existing icons look without touching any file).
//
// The drawers return IconDrawn, or IconNotDrawn when the file cannot be opened; a file shorter
// than the icon leaves the rest of it at value 0.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace platform {
class DrawDevice;
}

namespace files {

constexpr int IconDrawn = 0;
constexpr int IconNotDrawn = 1;

// Draws decoded small-icon bits 1:1 with the top-left corner at (x, y).
void DrawIconDib(platform::DrawDevice& device, std::span<const uint8_t> bits, int x, int y);
// Draws decoded large-icon bits stretched into width x height at (x, y).
void StretchIconDib(platform::DrawDevice& device, std::span<const uint8_t> bits, int x, int y,
                    int width, int height);

// The small icon at the start of a drawing file.
int DrawDrawingFileIcon(platform::DrawDevice& device, const std::filesystem::path& path, int x,
                        int y);
// The large icon behind it; callers pass 168 and 118.
int DrawDrawingFileLargeIcon(platform::DrawDevice& device, const std::filesystem::path& path, int x,
                             int y, int width, int height);
// The icon of a symbol library's index slot: the slot's 32-bit entry offset lies at 8 x slot,
// the icon 13 bytes behind the entry offset (behind the entry's name). A slot outside 0 to 199 or
// an offset outside the file draws nothing.
int LoadSymbolIcon(platform::DrawDevice& device, const std::filesystem::path& libraryPath,
                   int16_t slot, int x, int y);

// The decoded small icon at the start of any file, nullopt when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadIconFile(const std::filesystem::path& path);

} // namespace files
