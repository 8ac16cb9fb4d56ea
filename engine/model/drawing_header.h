#pragma once
// The 662-byte header of a drawing: stroke-font file, the twelve TrueType faces of its texts,
// the work-table model, copies of the layer and pen display bits, the unit, the paper and the
// scale. Drawing files carry it as one block, so it is read and written field by field in its
// exact layout. Headers written before the format tag "ZUMV2" existed keep their paper type and
// scale in the "old" fields at the end; SetUpDrawingSheet converts them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/model/fixed_text.h"

namespace model {

constexpr size_t DrawingHeaderBytes = 662;
constexpr int FontSlotCount = 12;
constexpr size_t FontFaceBytes = 32;

inline constexpr std::string_view StrokeFontFileName = "R_N_T.QFX";
inline constexpr std::string_view DrawingFormatTag = "ZUMV2";
// "未記入" (none chosen) in code page 932.
inline constexpr std::string_view NoWorkTableModel = "\x96\xa2\x8b\x4c\x93\xfc";

// The TrueType faces of a drawing: text font words with slot bits n (1 to 12) use the face of
// slot n; slot bits 0 mean the stroke font. An empty name is a free slot.
struct FontSlotTable {
    std::array<FixedText<FontFaceBytes>, FontSlotCount> faces{}; // slot n at index n - 1

    // Empty for a slot outside 1 to 12.
    std::string_view Face(int slot) const;
    bool operator==(const FontSlotTable&) const = default;
};

struct DrawingHeader {
    FixedText<80> strokeFontFile;
    FontSlotTable fontSlots;
    FixedText<84> workTableModel;
    uint16_t hiddenPenMask = 0; // bit n - 1 for a hidden pen n
    // Layer n in byte n / 8, bit n % 8: copies of the editable and shown layer flags.
    std::array<uint8_t, 16> layerEditableBits{};
    std::array<uint8_t, 16> layerShownBits{};
    FixedText<10> unitName;
    double unitValue = 0; // millimetres per unit
    double paperWidth = 0;
    double paperHeight = 0;
    uint16_t paperType = 0;
    double scaleDenominator = 0;
    double scaleNumerator = 0;
    FixedText<6> formatTag;
    uint16_t reservedWord = 0;
    uint16_t oldPaperType = 0;
    uint16_t unitCode = 0;
    double oldScaleDenominator = 0;
    double oldScaleNumerator = 0;

    bool HasFormatTag() const { return formatTag.View() == DrawingFormatTag; }
    // The header of a drawing started from the work table: an A3 sheet in millimetres at 1:1.
    void SetDefaults();

    bool operator==(const DrawingHeader&) const = default;
};

// Writes the 662-byte image; false when out is shorter.
bool EncodeDrawingHeader(const DrawingHeader& header, std::span<uint8_t> out);
// Reads the 662-byte image; false (header unchanged) when in is shorter.
bool DecodeDrawingHeader(std::span<const uint8_t> in, DrawingHeader& header);

} // namespace model
