#pragma once
// The preview block at the start of every drawing file: the drawing's small icon (84 x 59) in its
// first 2200 bytes and the first 7800 bytes of its large icon (168 x 118) behind it, so that file
// browsers and the open dialog show a drawing without reading it. The Save commands write drawings
// through WriteDrawingWithPreview, which renders both icons first.
//
// The icons are rendered with the display's first eight screen colours set to the eight pure
// colours (colour v: red when v & 2, green when v & 4, blue when v & 1), so that a stored value is
// the number of the screen colour an element was drawn in, and with the detailed display, the
// selection marks and the point-mark crosses off. Everything is put back afterwards.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/files/drawing_file.h"
#include "engine/files/icon_image.h"

namespace files {

// Results of WriteDrawingWithPreview besides those of WriteDrawingFile: nothing was written
// because the preview could not be made.
constexpr int16_t PreviewNotMade = -2;

// The paper fitted into an icon with its proportions, the longer side's share taken with the
// proportion of a standard sheet (1.41421356): pixels of the icon the paper covers from its
// top-left corner.
struct IconExtent {
    int width = 0;
    int height = 0;
};
IconExtent PreviewIconExtent(double paperWidth, double paperHeight, const IconFormat& format);

// The preview block of the current drawing; nullopt when an icon could not be made.
std::optional<std::array<uint8_t, PreviewBlockBytes>> MakePreviewBlock();

// The small icon of the current drawing as the save panel shows it before the drawing is written:
// rendered as for the preview block but with the selection marks left as they are, as a decoded
// colour-number picture; nullopt when it could not be made.
std::optional<std::vector<uint8_t>> RenderSmallIconDib();

// Renders both icons of the current drawing and writes it with WriteDrawingFile: every layer and
// pen, or with displayedDataOnly ("DataSaveLeya") only shown layers and pens; the creation date
// is taken from previousPath; a new file at path gets the permissions of access. WriteDrawingFile's
// result (and failure), or PreviewNotMade when nothing was written (no file is touched then).
int16_t WriteDrawingWithPreview(const std::filesystem::path& path,
                                const std::filesystem::path& previousPath, bool displayedDataOnly,
                                const CamParameterTables& cam,
                                platform::FileAccess access = platform::FileAccess::Shared,
                                int* failure = nullptr);

} // namespace files
