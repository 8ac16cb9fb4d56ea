#pragma once
// The drawing saved as a plain NC program (the export's "NC G-code" type): "%" and "G90", then
// every line, arc, circle, ellipse and stroke-font text of the current element list, in list
// order, as rapid moves, straight cuts and circular arcs in thousandths of a millimetre, and "%"
// at the end; no tool, depth or feed commands. The machine templates of the CAM output play no
// part.
//
// The file is built beside the target and takes its place only when it is complete: a failed
// export leaves whatever the user had under that name.

#include <cstdint>
#include <string>

#include "platform/file_access.h"

namespace model {
class MissingGlyphs;
}

namespace cam {

class LeftOutElements;

// Results of ExportNcFile.
constexpr uint16_t NcExportDone = 0;
constexpr uint16_t NcExportFailed = 0xFFFF;

// The settings the export follows, filled by its caller.
struct NcExportSettings {
    // The save dialog's data range ([Condition] "DataSaveLeya"): the displayed data (layers shown
    // and, for pens 1 to 12, pens shown) instead of all data (layers with the third flag).
    bool displayedDataOnly = false;
    // [Condition] "STFont": the stroke-text layout, 0 to 8.
    int strokeTextLayout = 0;
    // The access of the file: a save's temporary name is given that of the file it is to take
    // the place of (platform::FileAccess::Of).
    platform::FileAccess access = platform::FileAccess::Shared;
};

// Writes the drawing of the global drawing state to path. Deleted elements, auxiliary elements,
// bitmaps and TrueType texts are left out; so is every element with a value that is not a finite
// number or a point beyond MachineReach (cam/machine_reach.h), which leftOut, when given, then
// names. The characters of stroke-font texts that the stroke font has no glyph for write nothing;
// missingGlyphs, when given, gathers them. NcExportDone, or NcExportFailed when the file could not
// be made or written; failure, when given, then gets the errno of the file's failure (0 where
// none was told).
uint16_t ExportNcFile(const std::string& path, const NcExportSettings& settings,
                      LeftOutElements* leftOut = nullptr,
                      model::MissingGlyphs* missingGlyphs = nullptr, int* failure = nullptr);

} // namespace cam
