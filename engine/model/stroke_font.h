#pragma once
// The standard stroke font: a single-line vector font of JIS X 0208 characters on a 128 x 128
// grid, kept in the one file "R_N_T.QFX" that the program reads whole at start-up and keeps for
// the whole run. Every stroke-font look-up and measurement reads that image.
//
// File layout (little-endian): an index of 8179 32-bit entries, entry i for index number
// i = 94 (row - 0x21) + (cell - 0x20) of a JIS code; each entry holds the byte offset of the
// glyph's word list from the start of the file (bits 0-23) and the number of 16-bit words in it
// (bits 24-31). The word lists follow the index.
//
// A glyph word: x in bits 0-6 (to the right), y in bits 7-13 (up from the baseline); bit 15 clear
// moves the pen to the point, bit 15 set draws from the pen to it. Bits 15 and 14 together start
// an arc from the pen through this point to the next word's point, which the arc consumes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform {
struct AppFolders;
}

namespace model {

inline constexpr int StrokeFontIndexEntries = 8179;
inline constexpr size_t StrokeFontIndexBytes = 4 * StrokeFontIndexEntries; // 32716
inline constexpr int StrokeGlyphGrid = 128;
inline constexpr size_t MaxStrokeGlyphWords = 255;

inline constexpr uint16_t StrokeDrawBit = 0x8000;
inline constexpr uint16_t StrokeArcBit = 0x4000;

// The 32-unit square in the middle of the cell that stands for a code the font does not have.
inline constexpr std::array<uint16_t, 5> DefaultStrokeGlyph = {0x1830, 0x9850, 0xA850, 0xA830,
                                                               0x9830};

struct StrokeWord {
    int x = 0;
    int y = 0;
    bool draw = false; // false: move the pen
    bool arc = false;  // with draw: an arc through this point to the next word's point

    bool operator==(const StrokeWord&) const = default;
};

constexpr StrokeWord DecodeStrokeWord(uint16_t word) {
    return {word & 0x7F, (word >> 7) & 0x7F, (word & StrokeDrawBit) != 0,
            (word & StrokeDrawBit) != 0 && (word & StrokeArcBit) != 0};
}

constexpr uint16_t EncodeStrokeWord(const StrokeWord& step) {
    uint16_t word = static_cast<uint16_t>((step.x & 0x7F) | ((step.y & 0x7F) << 7));
    if (step.draw) {
        word |= StrokeDrawBit;
        if (step.arc) {
            word |= StrokeArcBit;
        }
    }
    return word;
}

// Byte offset of the index entry of a JIS code, as the code's arithmetic gives it; none for codes
// below 0x2120 and for codes whose entry would lie at or beyond the end of the index.
std::optional<uint32_t> StrokeFontEntryOffset(uint16_t jisCode);

// Index entry fields.
constexpr uint32_t StrokeEntry(uint32_t offset, uint32_t wordCount) {
    return (offset & 0xFFFFFF) | (wordCount << 24);
}
constexpr uint32_t StrokeEntryOffset(uint32_t entry) {
    return entry & 0xFFFFFF;
}
constexpr uint32_t StrokeEntryWordCount(uint32_t entry) {
    return entry >> 24;
}

// A loaded font image.
class StrokeFont {
public:
    // Takes the file image; an empty image leaves the font unloaded.
    void Adopt(std::vector<uint8_t> image);
    void Free();

    size_t LoadedSize() const { return m_image.size(); }

    // Copies the glyph the font holds for a JIS code into out and returns its word count; none
    // for a code without an entry, an entry whose offset is not inside the image and an entry
    // whose word list runs past the end of the image.
    std::optional<size_t> CopyStoredGlyph(uint16_t jisCode,
                                          std::span<uint16_t, MaxStrokeGlyphWords> out) const;
    // CopyStoredGlyph, with the default glyph for a code the font does not hold.
    size_t CopyGlyph(uint16_t jisCode, std::span<uint16_t, MaxStrokeGlyphWords> out) const;

private:
    std::vector<uint8_t> m_image;
};

// The program's font, loaded at start-up and freed at shut-down.
StrokeFont& GlobalStrokeFont();

// Shows a plain message box: OK button, captioned with the program title, no owner window.
using PlainMessageBox = std::function<void(std::string_view cp932Text)>;

// The stroke font file the program loads: the one of the data folder, else the installed one;
// the data folder's path when neither exists.
std::filesystem::path LocateStrokeFont(const platform::AppFolders& folders,
                                       const std::filesystem::path& dataFolder);

// Start-up: reads the file into the program's font unless a block is held already, then resets
// the layer display table of the drawing state (flags 7, standard order). 0 on success; 1 after
// the failure was reported: a file that cannot be opened through showMessage ("%s\n" and the
// can-not-open text, with the path), no memory or a failed read through the module error box
// -11 of the drawing host.
int LoadStrokeFont(const std::filesystem::path& fontFile, const PlainMessageBox& showMessage);
// Shut-down; harmless when nothing is loaded.
void FreeStrokeFont();

// The shared glyph buffer: LoadStrokeGlyph copies the glyph of a JIS code into it and returns
// the word count (5 for the default glyph); StrokeGlyphWords gives the first count words.
uint16_t LoadStrokeGlyph(uint16_t jisCode);
std::span<const uint16_t> StrokeGlyphWords(size_t count);

} // namespace model
