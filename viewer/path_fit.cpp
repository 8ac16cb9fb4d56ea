// The projection of a view and the fit of its paper to the projected path.

#include <algorithm>

#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/view_transform.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "viewer/path_elements.h"
#include "viewer/path_renderer.h"
#include "viewer/render_frame.h"
#include "viewer/viewer_draw_state.h"
#include "viewer/viewer_view_state.h"

namespace viewer {

namespace {

// The fitted window leaves a margin of 5% of the path's larger extent on every side.
constexpr double FitHalfSize = 0.55;
// Starting value of the box's limits: a smaller coordinate replaces it on the first Add, and Empty
// looks for it unchanged.
constexpr double NothingFound = 1e16;

// Bounding box, on the drawing plane, of points projected along one direction. Only the projected
// u and v are kept, so the box is valid for that direction alone.
class ProjectedBox {
public:
    explicit ProjectedBox(const ViewDirection& direction) : m_direction(direction) {}

    void Add(double x, double y, double z) {
        const PlanePoint p = ProjectPoint(m_direction, x, y, z);
        m_minU = std::min(m_minU, p.u);
        m_maxU = std::max(m_maxU, p.u);
        m_minV = std::min(m_minV, p.v);
        m_maxV = std::max(m_maxV, p.v);
    }

    // The arc's points from its start while short of its end, as if its radius were in device
    // units.
    void AddArc(const model::ArcTail& arc, double z) {
        StepArcAngles(std::max(arc.ra, arc.rb), arc.start, arc.sweep, false, [&](double angle) {
            const ArcPoint p = ArcPointAt(arc, angle);
            Add(p.x, p.y, z);
        });
    }

    // The exact comparison works because a minimum changes only through std::min, which either
    // leaves the starting value as it is or puts a smaller one in its place.
    bool Empty() const { return m_minU == NothingFound || m_minV == NothingFound; }
    double CentreU() const { return (m_minU + m_maxU) / 2; }
    double CentreV() const { return (m_minV + m_maxV) / 2; }
    double LargerSide() const { return std::max(m_maxU - m_minU, m_maxV - m_minV); }

private:
    ViewDirection m_direction;
    double m_minU = NothingFound;
    double m_maxU = -NothingFound;
    double m_minV = NothingFound;
    double m_maxV = -NothingFound;
};

// Pen 0 and non-finite geometry are left out, as in the drawing walk. Auxiliary points widen the
// box only on screen and while rapid moves are shown; bitmaps and other types add nothing.
void AddRecord(ProjectedBox& box, const model::ElementRecord& record) {
    if (record.pen == 0 || !HasFiniteGeometry(record)) {
        return;
    }
    switch (record.type) {
    case model::ElementType::Auxiliary:
        if (ViewerState().rapidMovesHidden != 0 ||
            display::Layer().outputKind != display::OutputScreen) {
            return;
        }
        break;
    case model::ElementType::Line:
        break;
    case model::ElementType::Arc:
        box.AddArc(record.arc, FlatRecordHeight(record));
        return;
    default:
        return;
    }
    if (IsPathRecord(record)) {
        // A path record holds a single point with its height in x2, so x2 is passed as z here and
        // is not a second x.
        box.Add(record.line.x1, record.line.y1, record.line.x2);
        return;
    }
    const double z = FlatRecordHeight(record);
    box.Add(record.line.x1, record.line.y1, z);
    box.Add(record.line.x2, record.line.y2, z);
}

// Centres a square window on the box and makes the paper the same square. A projected path 100
// wide and 40 high gives half = 55, so a 110 by 110 window with a margin of 5 at the left and
// right and 35 above and below.
void FitWindow(const ProjectedBox& box) {
    model::DrawingState& state = model::GlobalDrawingState();
    const double half = FitHalfSize * box.LargerSide();
    display::ViewTransform view = display::ViewTransformOf(state);
    view.windowX0 = box.CentreU() - half;
    view.windowY0 = box.CentreV() - half;
    view.windowX1 = box.CentreU() + half;
    view.windowY1 = box.CentreV() + half;
    view.windowWidth = view.windowX1 - view.windowX0;
    view.windowHeight = view.windowY1 - view.windowY0;
    view.logicalExtentX = model::LogicalUnitsLongSide;
    view.logicalExtentY = model::LogicalUnitsLongSide;
    view.paperX0 = view.windowX0;
    view.paperY0 = view.windowY0;
    view.paperX1 = view.windowX1;
    view.paperY1 = view.windowY1;
    view.paperWidth = view.windowWidth;
    view.paperHeight = view.windowHeight;
    // The mapping is recomputed on the local copy before it is stored, so the global state
    // receives the window and its mapping together.
    display::RecomputeMapping(view);
    display::StoreViewTransform(view, state);
}

// Stores every record again, so its display cache follows the new paper.
void RestoreRecords(model::ElementList& list) {
    model::ElementRecord record;
    for (int32_t i = 0; i < list.recordCount; ++i) {
        if (model::ReadElement(list, i, record) == model::ListDone) {
            model::ReplaceElement(list, i, record);
        }
    }
}

} // namespace

void ViewerFitViewToPaths(ViewerViewHost& host) {
    model::ElementList* list = model::ActiveElementListContext().CurrentElementList();
    if (!model::ActiveElementListContext().ElementListReady() || list == nullptr) {
        return;
    }
    // The direction comes from the global viewer state, so it must be set before the fit is
    // called, as ViewerSetViewDirection does.
    ProjectedBox box(ViewerState().direction);
    model::ElementRecord record;
    const model::CElementIterator iterator(*list);
    for (int32_t i = 0; i < list->recordCount; ++i) {
        iterator.GetRecord(i).ReadRecord(record);
        AddRecord(box, record);
    }
    ViewerDrawingView* view = host.ActiveView();
    if (box.Empty() || view == nullptr) {
        return;
    }
    {
        // FitWindow and the steps after it work on the global drawing state, so the view's context
        // has to be loaded around them.
        const model::ViewContextScope scope(view);
        FitWindow(box);
        model::DrawingState& state = model::GlobalDrawingState();
        RestoreRecords(*state.currentElementList);
        host.ConfirmTemporaryScale(state.document.header);
        // The changed state goes back to the view only here, after the new window, the rewritten
        // records and the confirmed scale are all in place. The block then ends the scope before
        // the repaint.
        scope.Store();
        model::CommitStep(*state.currentElementList);
    }
    host.RepaintActiveView();
}

void ViewerSetViewDirection(double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
                            double targetZ, ViewerDrawingView* view, ViewerViewHost& host) {
    ViewerState().direction = MakeViewDirection(eyeX, eyeY, eyeZ, targetX, targetY, targetZ);
    // The direction is saved into the given view, but the fit below works on the host's active
    // view even when the two differ. With neither, just the global direction changes.
    ViewerDrawingView* target = view != nullptr ? view : host.ActiveView();
    if (target != nullptr) {
        ViewerSaveViewState(target->ViewerContext());
    }
    ViewerFitViewToPaths(host);
}

} // namespace viewer
