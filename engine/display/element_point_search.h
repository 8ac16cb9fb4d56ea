#pragma once
// The characteristic points of elements that object snapping needs: the end points of lines, the
// start and end points or the centre of arcs, the insertion point of texts, the corners of
// bitmaps, and auxiliary points. The caller narrows the world window of the view transform to a
// small square around the cursor; a search returns the first element, from a start number on,
// with such a point inside that window, and the point in drawing units computed from the
// record. Calling again from the hit plus 1 steps through every candidate.
//
// The searches walk the list like the element renderer, with its filters (only the request's
// layer mask is read) and its two mapping paths, and test points instead of segments.

#include <cstdint>

namespace model {
struct DrawRequest;
struct ElementList;
} // namespace model

namespace display {

// Modes of FindElementPointInWindow. Any other mode finds what mode 0 finds, except arcs.
inline constexpr int16_t PointSearchEnds = 0;    // line ends, arc start and end, text insertion,
                                                 // bitmap corners
inline constexpr int16_t PointSearchCentres = 1; // arc centres only

// The number of the element; -1 when there is none, when the start number is negative or no
// element list is ready, or outside high zoom when the window has no logical size. The point is
// written only on a hit.
int32_t FindElementPointInWindow(const model::ElementList& list, double& x, double& y,
                                 int32_t start, const model::DrawRequest& request, int16_t mode);

// The same for auxiliary points (auxiliary elements of zero length) only.
int32_t FindAuxiliaryPointInWindow(const model::ElementList& list, double& x, double& y,
                                   int32_t start, const model::DrawRequest& request);

} // namespace display
