#pragma once
// The memory image of a drawing: the bytes behind the private clipboard format. A 32-bit record
// count, the 662-byte drawing header, then element records with state 1 and coordinates relative
// to a base point, each in the length of its type:
//
//   line 82 bytes    arc 108 bytes
//   text 76 bytes (up to and including the font word), then the Shift-JIS string and its NUL
//   bitmap 54 bytes (the 32-bit field at +50 holds the data size), then the packed bitmap
//
// Line and arc pitches are stored in paper millimetres. Images of an older program version hold
// packed element records (44, 68, and 62 plus the string) instead; the reader takes both.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/model/drawing_header.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_record.h"
#include "engine/model/window_clip.h"

namespace shell {

constexpr size_t MemoryImageHeadBytes = 4 + model::DrawingHeaderBytes; // 666
constexpr size_t ImageLineBytes = 82;
constexpr size_t ImageArcBytes = 108;
constexpr size_t ImageTextBytes = 76;
constexpr size_t ImageBitmapBytes = 54;
constexpr size_t ImageBitmapSizeOffset = 50;
constexpr size_t OldImageTextBytes = 62;

// Which elements of the area's window an image takes.
enum class AreaMode : int16_t {
    Touching = 1,     // whole elements that touch the window
    Inside = 2,       // only elements wholly inside
    ClippedLines = 3, // lines cut at the window edge, other elements only when wholly inside
};

// Which part of a drawing an image holds and where its elements are placed.
struct COLEArea {
    model::WindowRect window;
    double baseX = 0;
    double baseY = 0;
    model::WindowLimits paperWindow;
    model::DrawingHeader header;
    AreaMode mode = AreaMode::Touching;

    // The whole paper of the current drawing, base point at the origin, mode 1.
    void CaptureDrawing();
    // Writes the paper window and the header back into the current drawing.
    void ApplyToDrawing() const;
    // The window becomes the paper's first four values; the paper window all six.
    void SetWindow(const model::WindowLimits& paper);
};

// The pieces of a line cut at a window: inside at most one, outside up to two. Other types give
// two empty lists.
struct SplitLine {
    std::vector<model::ElementRecord> inside;
    std::vector<model::ElementRecord> outside;
};
SplitLine SplitLineAtWindow(const model::ElementRecord& line, const model::WindowRect& window);

enum class ImageBuildError {
    OutOfMemory, // no image: it could not be held, or it outgrows the largest image accepted
};

// The image of the current drawing's live, shown elements in the area, built under the wait
// cursor. Auxiliary elements are never written.
struct BuiltImage {
    std::vector<uint8_t> bytes;
    uint32_t recordCount = 0;
};
std::optional<BuiltImage> BuildMemoryImage(const COLEArea& area);

// Where an image's elements go: a point (x, y) becomes
// (c·k·x − s·k·y + px, s·k·x + c·k·y + py) for scale k and angle a (degrees), c = cos a, s = sin a.
struct ImagePlacement {
    double x = 0;
    double y = 0;
    double scale = 1;
    double angle = 0;
};

enum class ImageReadResult {
    Read,
    Malformed,    // nothing appended: a count, length, string or form that does not fit
    TooLarge,     // nothing appended: larger than the largest image accepted
    AppendFailed, // the element list refused a record; the records before it stay in the step
};

// Checks the whole image, then appends its elements to the current drawing with state 1 in the
// current editing step. Text fonts move into the drawing's font table.
ImageReadResult ReadMemoryImage(std::span<const uint8_t> image, const ImagePlacement& placement);

} // namespace shell
