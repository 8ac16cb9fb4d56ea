#pragma once
// The template part of render_frame.h.

#include <algorithm>
#include <cmath>

#include "platform/angle_units.h"

namespace viewer {

inline constexpr double MinArcRadius = 5;
inline constexpr double MinArcStepDegrees = 0.01;
// Arcs of more steps than this are sampled at this many: a chord then spans a few thousandths of a
// degree, far below a pixel even on the largest device.
inline constexpr double MaxArcSteps = 1e6;

template <class Visit>
void StepArcAngles(double radius, double start, double sweep, bool withEnd, Visit&& visit) {
    const double r = std::max(radius, MinArcRadius);
    double step = std::acos((r - 1) / r) * platform::DegreesPerRadian;
    if (!(step > MinArcStepDegrees)) {
        step = MinArcStepDegrees;
    }
    step = std::max(step, std::fabs(sweep) / MaxArcSteps);
    const double end = start + sweep;
    if (sweep < 0) {
        for (double a = start; a > end; a -= step) {
            visit(a);
        }
    } else {
        for (double a = start; a < end; a += step) {
            visit(a);
        }
    }
    if (withEnd) {
        visit(end);
    }
}

} // namespace viewer
