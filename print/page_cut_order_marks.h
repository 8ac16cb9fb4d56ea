#pragma once
// Cut-order marks on printed pages: filled arrow heads showing the direction of cutting along a
// machining element and a framed label with its cut sequence number, sized in paper millimetres
// from the device resolution. PDF pages get none.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/draw_device.h"

namespace print {

// The font of the labels: "ＭＳ ゴシック" 2 mm high.
class PageLabelFont {
public:
    virtual ~PageLabelFont() = default;
    // The height of the text's extent in pixels.
    virtual int TextHeight(std::string_view text) = 0;
    // The text on one line centred in the box, in black.
    virtual void DrawCentered(platform::DrawDevice& device, const platform::DeviceRect& box,
                              std::string_view text) = 0;
};

// The label font through the installed font engine for a page of the resolution.
std::unique_ptr<PageLabelFont> CreatePageLabelFont(double pixelsPerMillimetre);

// Where the marks of a run go: device x, y upward for the arrows, and the label's centre as x
// and row (downward).
struct PageMarkPlaces {
    int arrowCount = 0; // 0 when the run's two points coincide
    double arrowX[2] = {};
    double arrowY[2] = {};
    double direction[2] = {};
    int labelX = 0;
    int labelRow = 0;
};

// Sizes of the marks for a page of the resolution.
struct PageMarkSizes {
    double pixelsPerMm = 0;
    double arrowSide = 0;
    double arrowDepth = 0;
    int halfHeight = 0; // of the label box
    int halfWidth = 0;
};

PageMarkPlaces FindPageMarkPlaces(std::span<const int32_t> xs, std::span<const int32_t> ys,
                                  int count, const PageMarkSizes& sizes, int32_t vertRes);

// Draws the marks of a run on the page's device; nothing in a dry run, for a PDF page, for a
// sequence number below 1 or for fewer than two points.
void DrawCutOrderMarks(int32_t sequence, std::span<const int32_t> xs,
                       std::span<const int32_t> ys, int count);

} // namespace print
