#pragma once
// The geometry that printed and PDF pages share: world points become whole device pixels of the
// job's page first, and PDF coordinates are those pixels converted to points, so both outputs
// clip and join alike. Also the element moves the Rotate setting needs and the extent tests of
// bitmaps.

#include "engine/model/element_record.h"
#include "print/page_render_state.h"

namespace model {
struct WindowRect;
}

namespace print {

// Device pixels per world unit along each axis.
double PageScaleX(const PageRenderState& state);
double PageScaleY(const PageRenderState& state);
// A world point as a device point (y upward), with the page offset.
double DeviceXOf(const PageRenderState& state, double x);
double DeviceYOf(const PageRenderState& state, double y);
// Points of the PDF page per world unit.
double PdfFactor(const PrintSettings& settings, double scale);
// A device point as PDF points from the tile's lower left corner.
double PdfXOf(const PageRenderState& state, double deviceX);
double PdfYOf(const PageRenderState& state, double deviceY);
// The device window of the tile as a clipping window.
model::WindowRect DeviceWindowOf(const PageRenderState& state);

// Rotates lines, arcs and texts about (cx, cy) by the angle in degrees; other types unchanged.
model::ElementRecord& RotateElementAbout(model::ElementRecord& element, double cx, double cy,
                                         double degrees);
// Moves lines, arcs and texts; other types unchanged.
model::ElementRecord& TranslateElement(model::ElementRecord& element, double dx, double dy);
// The rectangle (x1, y1)-(x2, y2) of a line or bitmap record against a window: 2 wholly outside,
// 1 crossing an edge, 0 inside.
int ClipTestExtents(const model::ElementRecord& element, const model::WindowRect& window);
// True when both lie within the 16-bit coordinates of the device calls.
bool FitsGdiCoords(double x, double y);

} // namespace print
