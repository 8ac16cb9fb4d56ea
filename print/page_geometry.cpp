/*
 * Converts between the world, device and PDF coordinates of one page tile, and moves or tests
 * elements. World points go through DeviceXOf and DeviceYOf, which add the page offset; the PDF
 * functions take such device values back to world units and on to points. The scales divide by the
 * tile window's width and height, so both must be nonzero.
 */
#include "print/page_geometry.h"

#include <cmath>

#include "engine/model/window_clip.h"
#include "platform/angle_units.h"

namespace print {

namespace {

// Both differences are taken before x and y are overwritten. Turning (12, 10) by 90 degrees about
// (10, 10) gives dx 2, dy 0 and the point (10, 12).
void RotatePoint(double& x, double& y, double cx, double cy, double c, double s) {
    const double dx = x - cx;
    const double dy = y - cy;
    x = cx + dx * c - dy * s;
    y = cy + dx * s + dy * c;
}

bool IsLineType(model::ElementType type) {
    return type == model::ElementType::Auxiliary || type == model::ElementType::Line;
}

} // namespace

double PageScaleX(const PageRenderState& state) {
    return state.deviceWidth / state.print->tileWindow.width;
}

double PageScaleY(const PageRenderState& state) {
    return state.deviceHeight / state.print->tileWindow.height;
}

double DeviceXOf(const PageRenderState& state, double x) {
    return (x - state.print->tileWindow.x0) * PageScaleX(state) + state.deviceX0 + state.job->offX;
}

double DeviceYOf(const PageRenderState& state, double y) {
    return (y - state.print->tileWindow.y0) * PageScaleY(state) + state.deviceY0 + state.job->offY;
}

// The scale is left out for selectSize 2, and when it is 0 and could not divide. Otherwise a scale
// of 2 halves the factor.
double PdfFactor(const PrintSettings& settings, double scale) {
    const double k = settings.magnification / 100.0 * PointsPerMillimetre;
    return settings.selectSize == 2 || scale == 0 ? k : k / scale;
}

// Only the tile origin is taken off, so an offset added by DeviceXOf stays in the PDF position as
// well.
double PdfXOf(const PageRenderState& state, double deviceX) {
    return (deviceX - state.deviceX0) / PageScaleX(state) *
           PdfFactor(state.print->settings, state.print->scale);
}

double PdfYOf(const PageRenderState& state, double deviceY) {
    return (deviceY - state.deviceY0) / PageScaleY(state) *
           PdfFactor(state.print->settings, state.print->scale);
}

model::WindowRect DeviceWindowOf(const PageRenderState& state) {
    return {state.deviceX0, state.deviceY0, state.deviceX1, state.deviceY1};
}

model::ElementRecord& RotateElementAbout(model::ElementRecord& element, double cx, double cy,
                                         double degrees) {
    const double radians = degrees * platform::RadiansPerDegree;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    if (IsLineType(element.type)) {
        RotatePoint(element.line.x1, element.line.y1, cx, cy, c, s);
        RotatePoint(element.line.x2, element.line.y2, cx, cy, c, s);
    } else if (element.type == model::ElementType::Arc) {
        RotatePoint(element.arc.cx, element.arc.cy, cx, cy, c, s);
        // The angle is added as it comes, without wrapping into one turn.
        element.arc.rotation += degrees;
    } else if (element.type == model::ElementType::Text) {
        RotatePoint(element.text.x, element.text.y, cx, cy, c, s);
        element.text.direction += degrees;
    }
    return element;
}

model::ElementRecord& TranslateElement(model::ElementRecord& element, double dx, double dy) {
    if (IsLineType(element.type)) {
        element.line.x1 += dx;
        element.line.y1 += dy;
        element.line.x2 += dx;
        element.line.y2 += dy;
    } else if (element.type == model::ElementType::Arc) {
        element.arc.cx += dx;
        element.arc.cy += dy;
    } else if (element.type == model::ElementType::Text) {
        element.text.x += dx;
        element.text.y += dy;
    }
    return element;
}

// Expects x1 <= x2 and y1 <= y2. Touching an edge is not outside: with y well inside and a window
// from 0 to 100, x from 101 to 120 gives 2, from 100 to 120 gives 1 and from 50 to 100 gives 0.
int ClipTestExtents(const model::ElementRecord& element, const model::WindowRect& window) {
    const bool bitmap = element.type == model::ElementType::Bitmap;
    const double x1 = bitmap ? element.bitmap.x1 : element.line.x1;
    const double y1 = bitmap ? element.bitmap.y1 : element.line.y1;
    const double x2 = bitmap ? element.bitmap.x2 : element.line.x2;
    const double y2 = bitmap ? element.bitmap.y2 : element.line.y2;
    if (x1 > window.x1 || y1 > window.y1 || x2 < window.x0 || y2 < window.y0) {
        return 2;
    }
    if (x1 < window.x0 || y1 < window.y0 || x2 > window.x1 || y2 > window.y1) {
        return 1;
    }
    return 0;
}

// A NaN fails the comparisons and so does not fit.
bool FitsGdiCoords(double x, double y) {
    return x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767;
}

} // namespace print
