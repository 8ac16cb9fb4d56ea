#pragma once
// Windows bitmap files as thumbnails and as the pictures of bitmap elements. A loaded file is one
// block in the form the drawing code and bitmap elements keep:
//
//   0    40 bytes   BITMAPINFOHEADER (little-endian; a core header is widened to this form,
//                   the image size and colour count filled in)
//   40   4 x n      the colour table as blue, green, red, 0 entries
//   ...             the pixel rows, bottom-up unless the height is negative, each padded to
//                   4 bytes
//
// The loader accepts files with or without the 14-byte file header, 12-byte core headers with
// 3-byte colour entries and 40-byte headers, uncompressed pictures of 1, 4, 8, 16, 24 or 32 bits a
// pixel (what bitmap elements can show); every field and every size product is checked against
// the bytes the file has, so a damaged file yields nothing rather than a bad block.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/dib_header.h"

namespace platform {
class DrawDevice;
}

namespace files {

constexpr size_t CoreHeaderBytes = 12;
constexpr size_t BmpFileHeaderBytes = 14;
// Stored resolutions that are zero or negative read as 96 dots per inch.
constexpr int32_t DefaultPixelsPerMetre = 3780;
// Larger files are refused, so a hostile file cannot exhaust memory.
constexpr uint64_t MaxBmpFileBytes = 512ull * 1024 * 1024;

using platform::DibColourCount;
using platform::DibColourTableSize;
using platform::DibHeader;
using platform::DibHeaderBytes;
using platform::DibPixelBytes;
using platform::DibRgb;
using platform::DibRowBytes;

// The header at the start of a block; false when the block is too short for the header, its
// colour table and its pixels.
bool GetDibHeader(std::span<const uint8_t> block, DibHeader& header);

// The block of a whole bitmap file held in memory; nullopt for anything the loader does not take.
std::optional<std::vector<uint8_t>> ParseDibFile(std::span<const uint8_t> file);
// The block of the file at path.
std::optional<std::vector<uint8_t>> LoadDibFile(const std::filesystem::path& path);

struct LoadedBmp {
    std::vector<uint8_t> block;
    int32_t width = 0;
    int32_t height = 0;
    int32_t xPixelsPerMetre = DefaultPixelsPerMetre;
    int32_t yPixelsPerMetre = DefaultPixelsPerMetre;
};

// LoadDibFile with the picture's size and resolution; when either stored resolution is zero or
// negative both read as 3780 pixels per metre.
std::optional<LoadedBmp> LoadBmpFile(const std::filesystem::path& path);

// Draws the block's picture as large as it fits into the box of boxWidth x boxHeight at (x, y),
// keeping its proportions, at the box's top-left corner. Nothing for a block that is not a
// picture.
void DrawDibScaled(platform::DrawDevice& device, int x, int y, int boxWidth, int boxHeight,
                   std::span<const uint8_t> block);

// The file's picture in the thumbnail box of 84 x 59 at (x, y); nothing when it cannot be loaded.
void DrawBmpFileThumbnail(platform::DrawDevice& device, const std::filesystem::path& path, int x,
                          int y);

} // namespace files
