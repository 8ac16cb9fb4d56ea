/*
 * Draws the frame of a grid cell and, for drawing files and bitmaps, the picture inside it.
 * CellPictureOf chooses by file extension, and DrawCellPicture draws the matching frame before the
 * picture. Both public frame functions pass their box size to DrawFrame, which builds borders,
 * caption strip and shadow from filled rectangles, where later fills cover earlier ones.
 */
#include "engine/files/thumbnail_grid_drawing.h"

#include "engine/files/bmp_file.h"
#include "engine/files/icon_drawing.h"
#include "engine/files/path_helpers.h"
#include "engine/files/thumbnail_grid.h"

namespace files {

namespace {

using platform::DeviceRect;

// Stretches a single-colour image over the rectangle; an empty one draws nothing.
void Fill(platform::DrawDevice& device, const DeviceRect& rect, platform::Color colour) {
    if (!rect.IsEmpty()) {
        device.StretchImage(rect, platform::SolidImage(colour));
    }
}

// A one-pixel border just inside rect.
void FrameRect(platform::DrawDevice& device, const DeviceRect& rect, platform::Color colour) {
    Fill(device, {rect.left, rect.top, rect.right, rect.top + 1}, colour);
    Fill(device, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
    Fill(device, {rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
    Fill(device, {rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

// Growing a box by 1 or 2 before FrameRect puts the border just outside the picture area.
DeviceRect Grown(const DeviceRect& rect, int by) {
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

// A rectangle drawn without a pen fills one pixel less on the right and at the bottom.
DeviceRect WithoutPen(const DeviceRect& rect) {
    return {rect.left, rect.top, rect.right - 1, rect.bottom - 1};
}

void DrawFrame(platform::DrawDevice& device, const DeviceRect& box, FrameStyle style,
               int captionStrip, const FrameColours& colours) {
    const int x = box.left;
    const int y = box.top;
    const int r = box.right;
    const int b = box.bottom;
    // For a box from 0 to 84 the strip runs from -2 to 87; WithoutPen cuts it to 86, level with
    // the outer border.
    const DeviceRect strip{x - 2, b + 2, r + 3, b + 2 + captionStrip};
    const auto shadow = [&] {
        Fill(device, {r, y + 4, r + 4, b + 4}, platform::Black);
        Fill(device, {x + 4, b, r + 4, b + 4}, platform::Black);
    };
    if (style == FrameStyle::Selected) {
        // The shadow comes first here, so the highlight borders and strip cover the parts they
        // overlap.
        shadow();
        FrameRect(device, Grown(box, 1), colours.highlight);
        FrameRect(device, Grown(box, 2), colours.highlight);
        Fill(device, WithoutPen(strip), colours.highlight);
        return;
    }
    FrameRect(device, Grown(box, 1), platform::Black);
    FrameRect(device, Grown(box, 2), colours.window);
    Fill(device, WithoutPen(strip), colours.window);
    // In the normal style the shadow follows the window-coloured strip, which would otherwise hide
    // part of it. The white edges come last because they lie on top of the shadow.
    shadow();
    Fill(device, {r + 1, y - 1, r + 2, b + 2}, platform::White);
    Fill(device, {x - 1, b + 1, r + 2, b + 2}, platform::White);
}

} // namespace

void DrawThumbnailFrame(platform::DrawDevice& device, int x, int y, FrameStyle style,
                        int captionStrip, const FrameColours& colours) {
    DrawFrame(device, {x, y, x + SmallBoxWidth, y + SmallBoxHeight}, style, captionStrip, colours);
}

void DrawLargeThumbnailFrame(platform::DrawDevice& device, int x, int y, FrameStyle style,
                             int captionStrip, const FrameColours& colours) {
    DrawFrame(device, {x, y, x + LargeBoxWidth, y + LargeBoxHeight}, style, captionStrip, colours);
}

CellPicture CellPictureOf(std::string_view path, bool enlarged) {
    const std::string extension = GetUpperExtension(path);
    // ZMN keeps the small icon even in the enlarged grid; only VKT has a large form.
    if (extension == "ZMN") {
        return CellPicture::DrawingIcon;
    }
    if (extension == "VKT") {
        return enlarged ? CellPicture::LargeDrawingIcon : CellPicture::DrawingIcon;
    }
    if (extension == "BMP") {
        return CellPicture::Bitmap;
    }
    return CellPicture::ShellIcon;
}

bool DrawCellPicture(platform::DrawDevice& device, const std::filesystem::path& path, int x, int y,
                     bool enlarged, int captionStrip, const FrameColours& colours) {
    switch (CellPictureOf(path.string(), enlarged)) {
    case CellPicture::DrawingIcon:
        DrawThumbnailFrame(device, x, y, FrameStyle::Normal, captionStrip, colours);
        DrawDrawingFileIcon(device, path, x, y);
        return true;
    case CellPicture::LargeDrawingIcon:
        DrawLargeThumbnailFrame(device, x, y, FrameStyle::Normal, captionStrip, colours);
        DrawDrawingFileLargeIcon(device, path, x, y, LargeBoxWidth, LargeBoxHeight);
        return true;
    case CellPicture::Bitmap:
        DrawThumbnailFrame(device, x, y, FrameStyle::Normal, captionStrip, colours);
        DrawBmpFileThumbnail(device, path, x, y);
        return true;
    case CellPicture::ShellIcon:
        // False means that neither frame nor picture was drawn, which leaves the cell to the
        // caller.
        break;
    }
    return false;
}

} // namespace files
