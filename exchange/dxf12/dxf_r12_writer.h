#pragma once
// Writes the current drawing as an ASCII DXF file of release 12 ("AC1009", code page "dos932",
// texts in Shift-JIS): the HEADER, the TABLES (line types, layers and text styles the drawing
// uses), an empty BLOCKS section and the ENTITIES. Coordinates are written in the drawing's own
// units, as the element records hold them.
//
// The file is built beside the target and takes its place only when it is complete: a write that
// fails leaves whatever the user had under that name.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/file_access.h"

namespace settings {
struct SaveOptions;
}

namespace exchange {

// Results of WriteDxfR12.
constexpr int16_t DxfWriteDone = 0;
constexpr int16_t DxfWriteFailed = -1;

// The save dialog's three-way choice for texts (and, with Ascii, for layer names).
enum class DxfTextOption : uint16_t {
    AsDrawn = 0,    // texts as the "keep single-byte" setting says
    Folded = 0x100, // full-width letters, digits and signs folded to ASCII
    Ascii = 0x200,  // folded, and every character without an ASCII form as "_"
};

// Relative dash and gap lengths of the dashed line types, as the attribute settings keep them:
// line types 1 to 7 use the slots 4-5, 6-9, 10-15, 16-17, 18-19, 20-23 and 24-29.
constexpr int DxfDashSlotCount = 30;
using DxfDashPercentages = std::array<double, DxfDashSlotCount>;
constexpr DxfDashPercentages DefaultDxfDashPercentages = {0,  0, 0, 0, 60,  40, 70, 10, 10, 10,
                                                          75, 5, 5, 5, 5,   5,  5,  95, 80, 20,
                                                          85, 5, 5, 5, 100, 0,  0,  0,  0,  0};

// The [Condition] settings of the text styles and texts, which the program reads anew for every
// write.
struct DxfR12Condition {
    std::string shxFont = "txt.shx";     // "AutoCadShxFont"; "NONE" gives txt.shx
    std::string bigFont = "extfont.shx"; // "AutoCadBigFont"; "NONE" gives extfont.shx
    int textPosH = 0;                    // "AutoCadTextPosH": texts without double-byte characters
    int textPosZ = 0;                    // "AutoCadTextPosZ": texts with them
};

// The settings the writer follows, filled by its caller.
struct DxfWriteSettings {
    // [SaveOption] "Dxfsave5": the form for the program's older version: layers named by their
    // numbers, pens through the compatibility colour table, the fixed dash fractions, auxiliary
    // elements without colour.
    bool compatMapping = false;
    // [SaveOption] "Dxfsave8": texts keep their single-byte characters instead of being widened.
    bool keepSingleByte = false;
    // [SaveOption] "Dxfsavemw": texts take 82 % of their width and carry no spacing in z.
    bool narrowTextWidth = false;
    // [SaveOption] "Figure": the number of decimals of every real.
    int figure = 9;
    DxfDashPercentages dashPercentages = DefaultDxfDashPercentages;
    DxfR12Condition condition;
};

// The save options loaded at start-up and the dash table of the attribute settings (slots past
// the span keep their defaults).
DxfWriteSettings DxfWriteSettingsFrom(const settings::SaveOptions& saveOptions,
                                      std::span<const double> dashPercentages);

// What a write tells its caller besides its result.
struct DxfR12WriteReport {
    // The selected bitmaps, which an R12 file cannot hold.
    int32_t bitmapsLeftOut = 0;
    // The elements left out because a value of theirs, a point they reach or a value the writer
    // derives from them (a width factor, a line type's dashes) is no number, or a size of theirs
    // is finer than the file's reals.
    int32_t unwritableElements = 0;
};

// Writes the drawing of the global drawing state to path. A record is written when it is not
// deleted, the flag byte of its layer has a bit in common with layerMask (LayerShown for the
// displayed data, LayerThirdFlag for all data) and, with penFilter set, a pen 1 to 12 of it is
// shown. DxfWriteDone, or DxfWriteFailed when the file could not be made or written (the target
// is then untouched). report, when given, is filled by a write that was done. The file gets the
// access of access (platform::FileReplacement).
int16_t WriteDxfR12(const std::string& path, uint16_t layerMask, bool penFilter,
                    DxfTextOption textOption, const DxfWriteSettings& settings,
                    DxfR12WriteReport* report = nullptr,
                    const platform::FileAccess& access = platform::FileAccess::Shared);

} // namespace exchange
