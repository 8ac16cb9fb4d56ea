/*
 * Works out the ruler ticks, labels and clip exclusions of a view and steps the ruler mode. The
 * layout divides the window by a power-of-ten factor, picks a tick step, turns tick values into
 * pixels and drops those outside the drawing area. The label functions turn the resulting values
 * and factor into text; nothing is drawn here.
 */
#include "engine/display/rulers.h"

#include <algorithm>
#include <cmath>

#include "engine/display/truncation.h"
#include "engine/display/view_host.h"
#include "engine/model/integer_geometry.h"
#include "platform/draw_device.h"
#include "platform/number_text.h"

namespace display {

namespace {

// No window shows more ticks than this; it also bounds the walk for absurd windows.
constexpr int MaxTicksPerAxis = 4096;

// One direction of the window: from, to and size in ruler units (drawing units divided by the
// factor), the rest in pixels.
struct Axis {
    double from = 0;
    double to = 0;
    double size = 0;
    int pixelFrom = 0;
    int pixelSize = 0;
};

std::vector<double> TickValues(const Axis& axis, double step) {
    std::vector<double> values;
    // Starts at the first multiple of step strictly above from: -30 with step 50 gives 0, while 0
    // gives 50, so a tick on either window edge is left out.
    for (double t = (std::floor(axis.from / step) + 1) * step;
         t < axis.to && static_cast<int>(values.size()) < MaxTicksPerAxis; t += step) {
        values.push_back(t);
    }
    return values;
}

int TickPixel(const Axis& axis, double t) {
    return TruncToInt((t - axis.from) * axis.pixelSize / axis.size + axis.pixelFrom);
}

// Pads to at least four characters, behind the number when left aligned, otherwise in front;
// longer numbers stay whole.
std::string PaddedNumber(double value, bool leftAligned) {
    std::string number = platform::FormatRealFixed(value, 0);
    if (number.size() < 4) {
        number.insert(leftAligned ? number.size() : 0, 4 - number.size(), ' ');
    }
    return number;
}

} // namespace

void CycleRulerMode(int16_t& rulerMode, ViewTransform& view, ViewHost& host) {
    CommandBeep(host);
    // Runs 0, 1, 2, 3 and back to 0.
    rulerMode = rulerMode + 1 >= 4 ? 0 : static_cast<int16_t>(rulerMode + 1);
    SetViewScale(view, CentreOnWorkPoint, view.workPointX, view.workPointY);
    host.InvalidateActiveView(true);
}

// Power of ten that brings the larger absolute paper coordinate into 100 up to 1000: 2500 gives
// 10, 42 gives 0.1.
double RulerFactor(double paperX0, double paperX1) {
    double f = 1;
    double g = std::max(std::fabs(paperX0), std::fabs(paperX1));
    // Zero would never leave the second loop, nor infinity the first.
    if (!(g > 0) || !std::isfinite(g)) {
        return f;
    }
    while (g >= 1000) {
        g /= 10;
        f *= 10;
    }
    while (g < 100) {
        g *= 10;
        f /= 10;
    }
    return f;
}

// A tenth of the width, rounded to a step of 1, 5, 10, 50 or 100: width 420 gives 42, hence 50 and
// about eight ticks.
double RulerTickStep(double rulerWindowWidth) {
    const double v = rulerWindowWidth * 0.1;
    if (v <= 2) {
        return 1;
    }
    if (v <= 8) {
        return 5;
    }
    if (v <= 20) {
        return 10;
    }
    if (v <= 80) {
        return 50;
    }
    return 100;
}

RulerLayout ComputeRulerLayout(const ViewTransform& view) {
    RulerLayout layout;
    const int left = view.pixelLeft;
    const int bottom = view.pixelBottom;
    const int right = view.pixelRight - 1;
    const int top = view.pixelTop - 1;
    const model::Window16 area{static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                               Wrap16(right), Wrap16(top)};
    layout.factor = RulerFactor(view.paperX0, view.paperX1);
    const double f = layout.factor;
    const Axis x{view.windowX0 / f, view.windowX1 / f, view.windowWidth / f, left,
                 view.pixelWidth - 1};
    const Axis y{view.windowY0 / f, view.windowY1 / f, view.windowHeight / f, bottom,
                 view.pixelHeight - 1};
    // The horizontal width sets the step for both axes, so their ticks have the same spacing.
    layout.step = RulerTickStep(x.size);

    for (double t : TickValues(x, layout.step)) {
        const int px = TickPixel(x, t);
        model::Segment16 tick{Wrap16(px), area.ymin, Wrap16(px), area.ymax};
        if (model::ClipSegment16(tick, area) == 2) {
            continue;
        }
        // A label needs 30 free pixels to the right; within 18 pixels of the left edge it also
        // needs a factor from 0.1 to 100.
        const bool labelled = px + 30 < right && (px > left + 18 || (f >= 0.1 && f <= 100));
        layout.xTicks.push_back({t, px, labelled});
    }
    for (double t : TickValues(y, layout.step)) {
        const int py = TickPixel(y, t);
        model::Segment16 tick{area.xmin, Wrap16(py), area.xmax, Wrap16(py)};
        if (model::ClipSegment16(tick, area) == 2) {
            continue;
        }
        layout.yTicks.push_back({t, py, py + 9 < top});
    }
    return layout;
}

std::string RulerLabelX(double value) {
    return PaddedNumber(value, true);
}

std::string RulerLabelY(double value) {
    return PaddedNumber(value, false);
}

std::string RulerFactorText(double factor) {
    if (factor == 1) {
        return {};
    }
    // Just enough decimals to show the factor's leading 1: 0.01 becomes x0.01, and 10 becomes x10.
    int decimals = 0;
    if (factor < 0.0001) {
        decimals = 5;
    } else if (factor < 0.001) {
        decimals = 4;
    } else if (factor < 0.01) {
        decimals = 3;
    } else if (factor < 0.1) {
        decimals = 2;
    } else if (factor < 1) {
        decimals = 1;
    }
    std::string text = "x";
    text.append(platform::FormatRealFixed(factor, decimals));
    return text;
}

void ExcludeRulerClip(platform::DrawDevice& device, const ViewTransform& view, int16_t rulerMode,
                      int clientWidth, int clientHeight) {
    // Mode 0 leaves the device's clip region untouched.
    if (rulerMode == 0) {
        return;
    }
    device.ExcludeClipRect({0, 0, view.pixelLeft, clientHeight});
    device.ExcludeClipRect({0, view.pixelTop + 1, clientWidth, clientHeight});
    device.ExcludeClipRect({view.pixelRight + 1, 0, clientWidth, clientHeight});
}

} // namespace display
