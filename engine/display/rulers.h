#pragma once
// The ruler mode and the arithmetic of the rulers along the view edges: the factor that brings
// the paper's numbers into [100, 1000), the tick step, where the ticks fall in the drawing window
// and which of them carry a number, the texts, and the clip that keeps element drawing off the
// ruler strips. Painting the strips is the view's own work.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/view_transform.h"

namespace platform {
class DrawDevice;
}

namespace display {

class ViewHost;

// Ruler mode bits: a program-wide word, not swapped with documents or views.
inline constexpr int16_t RulerGridLines = 1; // grid lines through the window at every tick
inline constexpr int16_t RulerStrips = 2;    // ruler strips (left and bottom) with numbers
inline constexpr int CycleRulerModeCommand = 8126;

// Beeps, steps the mode 0 -> 1 -> 2 -> 3 -> 0, re-centres the view on the work point and
// repaints it (the repaint lays the drawing window out with or without the strips).
void CycleRulerMode(int16_t& rulerMode, ViewTransform& view, ViewHost& host);

// f with max(|x0|, |x1|) / f in [100, 1000), a power of ten (1 while that value is 0).
double RulerFactor(double paperX0, double paperX1);
// From the window width in ruler units (already divided by the factor): 1, 5, 10, 50 or 100.
double RulerTickStep(double rulerWindowWidth);

struct RulerTick {
    double value = 0; // in ruler units
    int pixel = 0;    // x of a vertical tick, y (up) of a horizontal one
    bool labelled = false;
};

struct RulerLayout {
    double factor = 1;
    double step = 1;
    std::vector<RulerTick> xTicks; // vertical ticks along x
    std::vector<RulerTick> yTicks; // horizontal ticks along y
};

// The ticks of the world window over the drawing window (each reduced by one pixel on the right
// and top), those wholly outside the drawing window left out.
RulerLayout ComputeRulerLayout(const ViewTransform& view);

// "%-4.0lf" and "%4.0lf" of the ruler numbers.
std::string RulerLabelX(double value);
std::string RulerLabelY(double value);
// The corner text: empty for a factor of 1, else "x" and the factor with its decimals.
std::string RulerFactorText(double factor);

// With a ruler mode other than 0, excludes from the device's clip the strip left of pixelLeft,
// the rows below pixelTop and the columns right of pixelRight (client coordinates).
void ExcludeRulerClip(platform::DrawDevice& device, const ViewTransform& view, int16_t rulerMode,
                      int clientWidth, int clientHeight);

} // namespace display
