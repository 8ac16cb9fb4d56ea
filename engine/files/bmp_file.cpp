/*
 * Loads BMP files, and bare DIBs without the file header, into one memory block and draws them.
 * The block has room for a 40-byte header, then the colour table in four-byte entries, then the
 * pixel rows without a gap. LoadDibFile reads the file and ParseDibFile builds the block;
 * LoadBmpFile checks the result again through GetDibHeader and adds size and resolution, and
 * DrawDibScaled decodes such a block and fits it into a box. Bad input ends in nullopt, false or
 * no drawing.
 */
#include "engine/files/bmp_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "engine/display/dib_decoder.h"
#include "engine/files/byte_stream.h"
#include "platform/byte_order.h"
#include "platform/draw_device.h"

namespace files {
namespace {

constexpr uint16_t FileHeaderMagic = 0x4D42; // "BM"
constexpr size_t PixelOffsetField = 10;
constexpr uint32_t MaxColourCount = 256;
constexpr int ThumbnailWidth = 84;
constexpr int ThumbnailHeight = 59;

bool IsKnownDepth(uint16_t bitCount) {
    constexpr std::array<uint16_t, 6> Depths = {1, 4, 8, 16, 24, 32};
    return std::find(Depths.begin(), Depths.end(), bitCount) != Depths.end();
}

// The fields that do not depend on the data: a picture this program can draw.
bool HasValidFields(const DibHeader& h) {
    // A negative height, which marks rows stored from the top down, is allowed, but INT32_MIN is
    // not, since its absolute value does not fit a signed 32-bit number.
    if (h.planes != 1 || !IsKnownDepth(h.bitCount) || h.compression != DibRgb || h.width <= 0 ||
        h.height == 0 || h.height == INT32_MIN) {
        return false;
    }
    uint32_t limit = h.bitCount <= 8 ? (1u << h.bitCount) : MaxColourCount;
    return h.colorsUsed <= limit;
}

// The pixel bytes, when the picture fits into available bytes.
std::optional<uint64_t> PixelBytesWithin(const DibHeader& h, uint64_t available) {
    uint64_t rows = platform::DibAbsoluteHeight(h);
    uint64_t stride = DibRowBytes(h);
    // Dividing instead of multiplying keeps the test free of overflow. HasValidFields must have
    // passed before, as a height of 0 would divide by zero. Two rows of 12 bytes with 23
    // available: 23 / 2 = 11 is below 12, so the picture is refused.
    if (stride > available / rows) {
        return std::nullopt;
    }
    return stride * rows;
}

// The core header's fields in the 40-byte form; the other fields stay zero.
DibHeader DecodeCoreHeader(const uint8_t* p) {
    DibHeader h;
    // Kept at the core header's length because ParseDibFile finds the colour table at pos +
    // h.size.
    h.size = CoreHeaderBytes;
    h.width = platform::LoadLe16(p + 4);
    h.height = platform::LoadLe16(p + 6);
    h.planes = platform::LoadLe16(p + 8);
    h.bitCount = platform::LoadLe16(p + 10);
    return h;
}

// The header of a file at pos and the size of one colour entry, or nullopt.
std::optional<std::pair<DibHeader, size_t>> ReadFileHeader(std::span<const uint8_t> file,
                                                           size_t pos) {
    if (file.size() - pos < 4) {
        return std::nullopt;
    }
    uint32_t size = platform::LoadLe32(file.data() + pos);
    if (size == CoreHeaderBytes && file.size() - pos >= CoreHeaderBytes) {
        DibHeader h = DecodeCoreHeader(file.data() + pos);
        // Core headers know neither compression nor deep pixels other than 24 bits.
        if (h.bitCount == 16 || h.bitCount == 32) {
            return std::nullopt;
        }
        return std::pair{h, size_t{3}};
    }
    if (size == DibHeaderBytes && file.size() - pos >= DibHeaderBytes) {
        return std::pair{platform::DecodeDibHeader(file.data() + pos), size_t{4}};
    }
    return std::nullopt;
}

} // namespace

bool GetDibHeader(std::span<const uint8_t> block, DibHeader& header) {
    if (block.size() < DibHeaderBytes) {
        return false;
    }
    DibHeader h = platform::DecodeDibHeader(block.data());
    if (h.size != DibHeaderBytes || !HasValidFields(h)) {
        return false;
    }
    size_t table = DibColourTableSize(h);
    // The table is compared first, so that the second subtraction cannot wrap. The caller's header
    // is written only after both tests, so a refused block leaves it as it was.
    if (block.size() - DibHeaderBytes < table ||
        !PixelBytesWithin(h, block.size() - DibHeaderBytes - table)) {
        return false;
    }
    header = h;
    return true;
}

std::optional<std::vector<uint8_t>> ParseDibFile(std::span<const uint8_t> file) {
    if (file.size() < BmpFileHeaderBytes) {
        return std::nullopt;
    }
    bool fileHeader = platform::LoadLe16(file.data()) == FileHeaderMagic;
    size_t pos = fileHeader ? BmpFileHeaderBytes : 0;
    std::optional<std::pair<DibHeader, size_t>> read = ReadFileHeader(file, pos);
    if (!read) {
        return std::nullopt;
    }
    auto [h, entryBytes] = *read;
    // 0 stands for the default number of colours and is replaced by a real count before the table
    // size is computed from it.
    if (h.colorsUsed == 0) {
        h.colorsUsed = DibColourCount(h);
    }
    if (!HasValidFields(h)) {
        return std::nullopt;
    }
    h.colorsImportant = std::min(h.colorsImportant, h.colorsUsed);

    // The colour entries right behind the header.
    size_t tableStart = pos + h.size;
    size_t entriesBytes = entryBytes * h.colorsUsed;
    if (file.size() - tableStart < entriesBytes) {
        return std::nullopt;
    }
    // With a file header the pixels start where it says, and bytes between the table and that
    // offset are not copied; a bare DIB has its pixels right behind the table.
    uint64_t pixelStart =
        fileHeader ? platform::LoadLe32(file.data() + PixelOffsetField) : tableStart + entriesBytes;
    if (pixelStart > file.size()) {
        return std::nullopt;
    }
    // The stored image size is not trusted: writers disagree about row padding. What counts is
    // that the file holds every row.
    std::optional<uint64_t> pixelBytes = PixelBytesWithin(h, file.size() - pixelStart);
    if (!pixelBytes) {
        return std::nullopt;
    }
    h.imageSize = static_cast<uint32_t>(std::min<uint64_t>(*pixelBytes, UINT32_MAX));

    std::vector<uint8_t> block(DibHeaderBytes + 4 * h.colorsUsed + *pixelBytes, 0);
    platform::EncodeDibHeader(h, block.data());
    uint8_t* out = block.data() + DibHeaderBytes;
    for (size_t i = 0; i < h.colorsUsed; ++i) {
        // Three bytes are copied per entry from either header form, and the fourth stays 0 from
        // the block's initialisation. A two-colour core table thus grows from 6 bytes to 8.
        std::copy_n(file.data() + tableStart + i * entryBytes, 3, out + 4 * i);
    }
    out += 4 * h.colorsUsed;
    std::copy_n(file.data() + pixelStart, *pixelBytes, out);
    return block;
}

std::optional<std::vector<uint8_t>> LoadDibFile(const std::filesystem::path& path) {
    FileSource source;
    if (!source.Open(path) || source.Size() > MaxBmpFileBytes) {
        return std::nullopt;
    }
    std::vector<uint8_t> file(static_cast<size_t>(source.Size()));
    if (ReadLargeBlock(file, source) != file.size()) {
        return std::nullopt;
    }
    return ParseDibFile(file);
}

std::optional<LoadedBmp> LoadBmpFile(const std::filesystem::path& path) {
    std::optional<std::vector<uint8_t>> block = LoadDibFile(path);
    DibHeader h;
    if (!block || !GetDibHeader(*block, h)) {
        return std::nullopt;
    }
    LoadedBmp bmp;
    bmp.block = std::move(*block);
    bmp.width = h.width;
    bmp.height = h.height;
    // Unless both directions are positive, neither is taken and the defaults of LoadedBmp stay.
    if (h.xPixelsPerMetre > 0 && h.yPixelsPerMetre > 0) {
        bmp.xPixelsPerMetre = h.xPixelsPerMetre;
        bmp.yPixelsPerMetre = h.yPixelsPerMetre;
    }
    return bmp;
}

void DrawDibScaled(platform::DrawDevice& device, int x, int y, int boxWidth, int boxHeight,
                   std::span<const uint8_t> block) {
    std::optional<display::DibImage> picture = display::DecodeDib(block);
    if (!picture) {
        return;
    }
    double bw = picture->Width();
    double bh = picture->Height();
    double bx = boxWidth;
    double by = boxHeight;
    int width = boxWidth;
    int height = boxHeight;
    // Comparing products tells which side meets the box first. In a box of 84 by 59, a 200 by 100
    // picture gives 11800 > 8400, so it takes the full width and a height of 100 * 84 / 200 = 42.
    // A 100 by 200 picture gives 5900 against 16800, so it takes the full height and a width of
    // 29.5, cut to 29.
    if (bw * by > bh * bx) {
        height = static_cast<int>(std::trunc(bh * bx / bw));
    } else {
        width = static_cast<int>(std::trunc(bw * by / bh));
    }
    device.StretchImage({x, y, x + width, y + height}, *picture);
}

void DrawBmpFileThumbnail(platform::DrawDevice& device, const std::filesystem::path& path, int x,
                          int y) {
    std::optional<LoadedBmp> bmp = LoadBmpFile(path);
    if (bmp) {
        DrawDibScaled(device, x, y, ThumbnailWidth, ThumbnailHeight, bmp->block);
    }
}

} // namespace files
