#include "engine/display/view_layout.h"

#include "engine/display/truncation.h"

namespace display {

namespace {

struct LayoutSnapshot {
    int16_t pixels[6];
    double window[6];

    explicit LayoutSnapshot(const ViewTransform& view)
        : pixels{view.pixelLeft, view.pixelBottom, view.pixelRight,
                 view.pixelTop,  view.pixelWidth,  view.pixelHeight},
          window{view.windowX0, view.windowY0,    view.windowX1,
                 view.windowY1, view.windowWidth, view.windowHeight} {}
};

bool SameLayout(const LayoutSnapshot& a, const LayoutSnapshot& b) {
    for (int i = 0; i < 6; ++i) {
        if (a.pixels[i] != b.pixels[i] || a.window[i] != b.window[i]) {
            return false;
        }
    }
    return true;
}

// The world width grows to the drawing window's proportions around the old centre; a width
// beyond the paper is cut to it and the drawing window narrowed instead.
void FitWiderWindow(ViewTransform& view, double ratio) {
    const double centreX = (view.windowX0 + view.windowX1) * 0.5;
    const double centreY = (view.windowY0 + view.windowY1) * 0.5;
    const double width =
        (view.paperWidth / view.zoomScale) * view.pixelWidth / (view.pixelHeight * ratio);
    if (width > view.paperWidth) {
        view.windowX0 = view.paperX0;
        view.windowX1 = view.paperX1;
        view.windowWidth = view.paperWidth;
        view.pixelWidth = TruncTo16(view.paperWidth * view.pixelWidth / width);
    } else {
        view.windowWidth = width;
        view.windowX0 = centreX - width * 0.5;
        view.windowX1 = centreX + width * 0.5;
        ClampWindowX(view);
    }
    view.windowHeight = view.paperHeight / view.zoomScale;
    view.windowY0 = centreY - view.windowHeight * 0.5;
    view.windowY1 = centreY + view.windowHeight * 0.5;
    ClampWindowY(view);
}

void FitTallerWindow(ViewTransform& view, double ratio) {
    const double centreX = (view.windowX0 + view.windowX1) * 0.5;
    const double centreY = (view.windowY0 + view.windowY1) * 0.5;
    const double height =
        (view.paperHeight / view.zoomScale) * view.pixelHeight / (view.pixelWidth / ratio);
    if (height > view.paperHeight) {
        view.windowY0 = view.paperY0;
        view.windowY1 = view.paperY1;
        view.windowHeight = view.paperHeight;
        view.pixelHeight = TruncTo16(view.paperHeight * view.pixelHeight / height);
    } else {
        view.windowHeight = height;
        view.windowY0 = centreY - height * 0.5;
        view.windowY1 = centreY + height * 0.5;
        ClampWindowY(view);
    }
    view.windowWidth = view.paperWidth / view.zoomScale;
    view.windowX0 = centreX - view.windowWidth * 0.5;
    view.windowX1 = centreX + view.windowWidth * 0.5;
    ClampWindowX(view);
}

} // namespace

int16_t LayoutDrawingWindow(ViewTransform& view, const ClientLayout& client) {
    const LayoutSnapshot before(view);
    if (client.rulerStrips) {
        view.pixelLeft = Wrap16(client.rulerStripWidth);
        view.pixelTop = Wrap16(client.height - client.menuBarHeight - 1);
    } else {
        view.pixelLeft = 0;
        view.pixelTop = Wrap16(client.height - 1);
    }
    view.pixelBottom = 0;
    view.pixelRight = Wrap16(client.width);
    view.pixelWidth = Wrap16(view.pixelRight - view.pixelLeft);
    view.pixelHeight = Wrap16(view.pixelTop - view.pixelBottom);
    const double ratio = view.paperWidth / view.paperHeight;

    if (view.zoomScale == 1) {
        const int proportional = TruncToInt(view.pixelHeight * ratio);
        if (view.pixelWidth < proportional) {
            view.pixelHeight = TruncTo16(view.pixelWidth / ratio);
        } else {
            view.pixelWidth = Wrap16(proportional);
        }
        ShowWholePaper(view);
    } else if (view.pixelWidth > 0 && view.pixelHeight > 0) {
        // A drawing window without area (a minimised view) keeps the world window.
        if (TruncToInt(view.pixelHeight * ratio) < view.pixelWidth) {
            FitWiderWindow(view, ratio);
        } else {
            FitTallerWindow(view, ratio);
        }
    }
    view.pixelRight = Wrap16(view.pixelLeft + view.pixelWidth);
    view.pixelTop = Wrap16(view.pixelBottom + view.pixelHeight);
    return SameLayout(before, LayoutSnapshot(view)) ? 0 : 1;
}

ScrollBarPositions ComputeScrollBars(const ViewTransform& view) {
    ScrollBarPositions bars;
    if (view.zoomScale == 1) {
        return bars;
    }
    bars.shown = true;
    const double spareHeight = view.paperHeight - view.windowHeight;
    if (spareHeight != 0) {
        bars.vertical = TruncToInt((spareHeight - view.scrollOffsetY) * ScrollRange / spareHeight);
    }
    const double spareWidth = view.paperWidth - view.windowWidth;
    if (spareWidth != 0) {
        bars.horizontal = TruncTo16(view.scrollOffsetX * ScrollRange / spareWidth);
    }
    return bars;
}

void UpdateScrollOffsets(ViewTransform& view) {
    view.scrollOffsetX = view.windowX0 - view.paperX0;
    view.scrollOffsetY = view.windowY0 - view.paperY0;
}

} // namespace display
