#pragma once
// What the thumbnail grids draw inside a cell: the framed icon box and the picture in it. Pictures
// are read from their files only when their cell is painted; a file that cannot be read leaves its
// box framed and empty.

#include <filesystem>
#include <string_view>

#include "platform/draw_device.h"

namespace files {

// The screen colours a frame uses.
struct FrameColours {
    platform::Color window = platform::White;
    platform::Color highlight = platform::Rgb(0, 120, 215);
};

enum class FrameStyle {
    Selected = 1, // drop shadow and a highlight-coloured border and caption strip
    Normal = 2,   // black border, window-coloured strip, drop shadow and white inner edge
};

// The frame around the icon box at (x, y); captionStrip is the caption font's height plus its
// external leading plus 3.
void DrawThumbnailFrame(platform::DrawDevice& device, int x, int y, FrameStyle style,
                        int captionStrip, const FrameColours& colours);
void DrawLargeThumbnailFrame(platform::DrawDevice& device, int x, int y, FrameStyle style,
                             int captionStrip, const FrameColours& colours);

// How the browser's grid shows a file, by its extension.
enum class CellPicture {
    DrawingIcon,      // "ZMN", and native drawings in the normal view
    LargeDrawingIcon, // native drawings in the enlarged view
    Bitmap,           // "BMP"
    ShellIcon,        // folders and every other file: the desktop's icon for it
};
CellPicture CellPictureOf(std::string_view path, bool enlarged);

// Frames the box of the picture and draws it at (x, y); false for CellPicture::ShellIcon, which
// the window draws itself.
bool DrawCellPicture(platform::DrawDevice& device, const std::filesystem::path& path, int x, int y,
                     bool enlarged, int captionStrip, const FrameColours& colours);

} // namespace files
