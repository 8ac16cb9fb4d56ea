/*
 * Reads a stored icon out of a file, decodes it and draws it. The drawers that take a path fetch a
 * fixed number of bytes at a known offset, have DecodeIcon unpack them in the matching format and
 * hand the bits to one of two placement functions, which share a single stretching routine. A
 * failed open or seek ends the call before the device is touched.
 */
#include "engine/files/icon_drawing.h"

#include "engine/files/byte_stream.h"
#include "engine/files/icon_image.h"
#include "engine/files/symbol_library.h"
#include "platform/byte_order.h"
#include "platform/draw_device.h"

namespace files {
namespace {

// The large icon follows the small one directly, so its 7800 bytes occupy 2200 to 9999 of the
// file.
constexpr uint64_t LargeIconFileOffset = IconImageBytes;

// Up to count bytes at offset; a short file leaves the rest zero. nullopt when the file cannot
// be opened or the offset lies past its end.
std::optional<std::vector<uint8_t>> ReadBytesAt(const std::filesystem::path& path, uint64_t offset,
                                                size_t count) {
    FileSource source;
    if (!source.Open(path) || !source.Seek(offset)) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(count, 0);
    source.Read(bytes);
    return bytes;
}

// The picture only views the bits, so they must stay alive until StretchImage returns; the
// temporaries passed in below do.
void DrawDecoded(platform::DrawDevice& device, std::span<const uint8_t> bits,
                 const IconFormat& format, const platform::DeviceRect& destination) {
    IconPicture picture(bits, format, CurrentIconPalette());
    device.StretchImage(destination, picture);
}

} // namespace

void DrawIconDib(platform::DrawDevice& device, std::span<const uint8_t> bits, int x, int y) {
    DrawDecoded(device, bits, SmallIcon, {x, y, x + SmallIcon.width, y + SmallIcon.height});
}

void StretchIconDib(platform::DrawDevice& device, std::span<const uint8_t> bits, int x, int y,
                    int width, int height) {
    DrawDecoded(device, bits, LargeIcon, {x, y, x + width, y + height});
}

int DrawDrawingFileIcon(platform::DrawDevice& device, const std::filesystem::path& path, int x,
                        int y) {
    std::optional<std::vector<uint8_t>> bits = ReadIconFile(path);
    if (!bits) {
        return IconNotDrawn;
    }
    DrawIconDib(device, *bits, x, y);
    return IconDrawn;
}

int DrawDrawingFileLargeIcon(platform::DrawDevice& device, const std::filesystem::path& path, int x,
                             int y, int width, int height) {
    std::optional<std::vector<uint8_t>> stored =
        ReadBytesAt(path, LargeIconFileOffset, LargeIconFileBytes);
    if (!stored) {
        return IconNotDrawn;
    }
    // The 7800 bytes read hold all 7438 bytes of picture data; DecodeIcon pads them with zeros to
    // the format's 8000.
    StretchIconDib(device, DecodeIcon(*stored, LargeIcon), x, y, width, height);
    return IconDrawn;
}

int LoadSymbolIcon(platform::DrawDevice& device, const std::filesystem::path& libraryPath,
                   int16_t slot, int x, int y) {
    // Tested before the cast below, which would turn a negative slot into a huge offset.
    if (slot < 0 || slot >= SymbolSlotCount) {
        return IconNotDrawn;
    }
    // For slot 5 the entry offset is read at byte 40; if it is 6000, the icon is read from byte
    // 6013.
    std::optional<std::vector<uint8_t>> entry =
        ReadBytesAt(libraryPath, SymbolSlotBytes * static_cast<uint64_t>(slot), 4);
    if (!entry) {
        return IconNotDrawn;
    }
    uint64_t iconOffset = platform::LoadLe32(entry->data()) + SymbolIconOffset;
    std::optional<std::vector<uint8_t>> stored =
        ReadBytesAt(libraryPath, iconOffset, IconImageBytes);
    if (!stored) {
        return IconNotDrawn;
    }
    DrawIconDib(device, DecodeIcon(*stored, SmallIcon), x, y);
    return IconDrawn;
}

std::optional<std::vector<uint8_t>> ReadIconFile(const std::filesystem::path& path) {
    std::optional<std::vector<uint8_t>> stored = ReadBytesAt(path, 0, IconImageBytes);
    if (!stored) {
        return std::nullopt;
    }
    return DecodeIcon(*stored, SmallIcon);
}

} // namespace files
