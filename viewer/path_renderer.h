#pragma once
// The drawing core behind the viewer's projection windows: the projection of the active view,
// the fit of its paper to the projected path, the 3-D loop that draws or searches path records
// and the 2-D loop that draws the records an undo or redo has just brought back. The loops draw
// on the display layer's current device through its current view transform, and work on the
// element list and drawing state that the document-context swap has loaded; the viewer installs
// them as the views' element drawers (display::InstallViewElementDrawers).

#include <cstdint>
#include <string_view>
#include <vector>

#include "viewer/view_direction.h"

namespace model {
struct DrawRequest;
struct DrawingHeader;
struct ElementList;
} // namespace model

namespace viewer {

class ViewerDrawingView;

// What the fit needs of the viewer's windows and documents.
class ViewerViewHost {
public:
    virtual ~ViewerViewHost() = default;
    // Null when no view is active.
    virtual ViewerDrawingView* ActiveView() = 0;
    // Puts the document's temporary scale pair into the header and marks the scale as confirmed,
    // so that a later save asks nothing about it.
    virtual void ConfirmTemporaryScale(model::DrawingHeader& header) = 0;
    // Invalidates the whole client area of the active view (erasing the background) and updates
    // the document's views.
    virtual void RepaintActiveView() = 0;
};

// Sets the projection of the global state, saves it into the view (the active one when view is
// null) and fits the active view to the path.
void ViewerSetViewDirection(double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
                            double targetZ, ViewerDrawingView* view, ViewerViewHost& host);

// A path point on the drawing plane of the active view, in drawing millimetres.
PlanePoint ViewerProjectPoint(double x, double y, double z);

// Makes the active view's world window and paper a square 10% larger than the box of the
// projected path, recomputes the display caches for the new paper and ends the editing step.
// Nothing changes when no record qualifies or no view is active.
void ViewerFitViewToPaths(ViewerViewHost& host);

// Draws or searches records first..last of the list: -1 when the range was walked (or nothing
// could be drawn), else the index of the record found by search mode 1 or 2. With first equal to
// last the walk starts at 0 so that the record's vertex has its predecessor, and only the
// segments of that record are drawn.
int32_t ViewerDrawElements(const model::ElementList& list, int32_t first, int32_t last,
                           const model::DrawRequest& request);

// Asked before each record of a print's walk: false ends the walk there.
class RecordWatch {
public:
    virtual ~RecordWatch() = default;
    virtual bool BeforeRecord(int32_t index) = 0;
};

// ViewerDrawElements over the whole list for a print: the watch is asked before every record, and
// bitmaps are drawn too, stretched into the box of their projected corners.
void ViewerPrintElements(const model::ElementList& list, const model::DrawRequest& request,
                         RecordWatch& watch);

// The records of first..last added in the current editing step (state 1), drawn on the plane
// without projection; the same results.
int32_t ViewerDrawElementRange(const model::ElementList& list, int32_t first, int32_t last,
                               const model::DrawRequest& request);

// The axis letters a projection shows, at the projection of the negative end of their axis
// (10 mm from the origin) moved clear of its line.
struct AxisLabel {
    char letter = 'X';
    PlanePoint at;
};
std::vector<AxisLabel> AxisLabelsFor(const ViewDirection& direction);

// An axis letter as a stroke-font text of the given cell at a point of the drawing plane.
void ViewerDrawAxisLabel(double x, double y, double width, double height, std::string_view text);

} // namespace viewer
