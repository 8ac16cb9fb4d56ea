/*
 * Keeps one stroke font image in memory and hands out single glyphs from it as lists of 16-bit
 * words. LoadStrokeFont fills the global font from a file, reports failures and resets the layer
 * display table. A look-up goes from the JIS code through its index entry to the word list, which
 * is copied into one shared buffer; where that fails, and while no image is loaded, the default
 * square is copied instead. LoadStrokeGlyph must run before StrokeGlyphWords, and the words last
 * only until the next load.
 */
#include "engine/model/stroke_font.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <string>

#include "engine/model/drawing_header.h"
#include "engine/model/drawing_host.h"
#include "engine/model/drawing_state.h"
#include "platform/app_folders.h"
#include "platform/byte_order.h"
#include "platform/cp932.h"

namespace model {
namespace {

// Module error of an allocation or read that failed.
constexpr int NoMemoryError = -11;
// "標準フォントが開けません。" (the standard font cannot be opened) in code page 932.
constexpr std::string_view CannotOpenText =
    "\x95\x57\x8f\x80\x83\x74\x83\x48\x83\x93\x83\x67\x82\xaa\x8a\x4a\x82\xaf\x82\xdc\x82\xb9"
    "\x82\xf1\x81\x42";

// One buffer for all callers: a span from StrokeGlyphWords shows the new glyph's words once
// another one is loaded.
std::array<uint16_t, MaxStrokeGlyphWords>& GlyphBuffer() {
    static std::array<uint16_t, MaxStrokeGlyphWords> buffer{};
    return buffer;
}

// The words trace a closed square: a move to (48, 48), then draws through (80, 48), (80, 80) and
// (48, 80) back to the start.
size_t CopyDefaultGlyph(std::span<uint16_t, MaxStrokeGlyphWords> out) {
    std::copy(DefaultStrokeGlyph.begin(), DefaultStrokeGlyph.end(), out.begin());
    return DefaultStrokeGlyph.size();
}

// The whole file; nothing when it cannot be opened, an empty image when it cannot be held in
// memory or read.
std::optional<std::vector<uint8_t>> ReadFontFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    if (!file || error) {
        return std::nullopt;
    }
    std::vector<uint8_t> image;
    try {
        image.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return image;
    }
    // A short read clears the image, so a partly filled font is not adopted.
    if (!file.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(size))) {
        image.clear();
    }
    return image;
}

std::string CannotOpenMessage(const std::filesystem::path& path) {
    std::string shown = platform::Utf8ToCp932(path.string()).value_or(path.string());
    return shown + "\n" + std::string(CannotOpenText);
}

void ResetLayerDisplay() {
    LayerDisplayTable& table = GlobalDrawingState().document.layerDisplay;
    table.layerFlags.fill(AllDisplayFlags);
    table.SetStandardOrder();
}

} // namespace

std::optional<uint32_t> StrokeFontEntryOffset(uint16_t jisCode) {
    if (jisCode < 0x2120) {
        return std::nullopt;
    }
    uint32_t code = jisCode;
    // Each row step of 256 codes covers only 94 four-byte entries, so every row takes back (256 -
    // 94) x 4 = 648 bytes. Code 0x3021 lies 15 rows on: 49284 - 9720 - 33920 = 5644, which is 4 x
    // (15 x 94 + 1).
    uint32_t offset = 4 * code - 648 * ((code - 0x2120) >> 8) - 0x8480;
    if (offset >= StrokeFontIndexBytes) {
        return std::nullopt;
    }
    return offset;
}

void StrokeFont::Adopt(std::vector<uint8_t> image) {
    m_image = std::move(image);
}

void StrokeFont::Free() {
    // Brings LoadedSize() back to 0, which makes the next LoadStrokeFont read the file again.
    m_image = {};
}

std::optional<size_t>
StrokeFont::CopyStoredGlyph(uint16_t jisCode, std::span<uint16_t, MaxStrokeGlyphWords> out) const {
    std::optional<uint32_t> entryOffset = StrokeFontEntryOffset(jisCode);
    if (!entryOffset || *entryOffset + 4 > m_image.size()) {
        return std::nullopt;
    }
    uint32_t entry = platform::LoadLe32(m_image.data() + *entryOffset);
    size_t offset = StrokeEntryOffset(entry);
    // The count comes from 8 bits, so it is at most 255 and fits out.
    size_t count = StrokeEntryWordCount(entry);
    // A list that starts inside the image but runs past its end counts as missing.
    if (offset >= m_image.size() || 2 * count > m_image.size() - offset) {
        return std::nullopt;
    }
    for (size_t i = 0; i < count; ++i) {
        out[i] = platform::LoadLe16(m_image.data() + offset + 2 * i);
    }
    // An entry of no words gives 0 rather than none, so CopyGlyph leaves that character blank
    // instead of using the square.
    return count;
}

size_t StrokeFont::CopyGlyph(uint16_t jisCode, std::span<uint16_t, MaxStrokeGlyphWords> out) const {
    std::optional<size_t> count = CopyStoredGlyph(jisCode, out);
    return count ? *count : CopyDefaultGlyph(out);
}

StrokeFont& GlobalStrokeFont() {
    static StrokeFont font;
    return font;
}

std::filesystem::path LocateStrokeFont(const platform::AppFolders& folders,
                                       const std::filesystem::path& dataFolder) {
    return platform::FindDataFile(folders, dataFolder, StrokeFontFileName)
        .value_or(dataFolder / StrokeFontFileName);
}

int LoadStrokeFont(const std::filesystem::path& fontFile, const PlainMessageBox& showMessage) {
    StrokeFont& font = GlobalStrokeFont();
    if (font.LoadedSize() == 0) {
        std::optional<std::vector<uint8_t>> image = ReadFontFile(fontFile);
        if (!image) {
            if (showMessage) {
                showMessage(CannotOpenMessage(fontFile));
            }
            return 1;
        }
        font.Adopt(std::move(*image));
    }
    // An image that could not be held or read arrives here empty, and so does a file of no bytes.
    if (font.LoadedSize() == 0) {
        ActiveDrawingHost().ShowErrorCode(NoMemoryError);
        return 1;
    }
    ResetLayerDisplay();
    return 0;
}

void FreeStrokeFont() {
    GlobalStrokeFont().Free();
}

uint16_t LoadStrokeGlyph(uint16_t jisCode) {
    return static_cast<uint16_t>(GlobalStrokeFont().CopyGlyph(jisCode, GlyphBuffer()));
}

std::span<const uint16_t> StrokeGlyphWords(size_t count) {
    return std::span<const uint16_t>(GlyphBuffer()).first(std::min(count, MaxStrokeGlyphWords));
}

} // namespace model
