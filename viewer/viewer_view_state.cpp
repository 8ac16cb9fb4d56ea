/*
 * Moves settings between the one global drawing state and each view's own storage, so drawing code
 * that reads the globals works for the view loaded last. A save copies the globals out and a load
 * overwrites them, so changes made for one view must be saved before another is loaded. The swap
 * tells viewer views from other views by their dynamic type.
 */
#include "viewer/viewer_view_state.h"

#include "engine/display/view_painting.h"
#include "viewer/path_renderer.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {

void ViewerSaveViewState(ViewerViewPart& part) {
    const model::DrawingState& state = model::GlobalDrawingState();
    model::SaveViewState(part.engine);
    part.direction = ViewerState().direction;
    part.logicalExtentX = state.document.logicalExtentX;
    part.logicalExtentY = state.document.logicalExtentY;
    part.paperWindow = state.document.paperLimits;
    part.header = state.document.header;
}

void ViewerLoadViewState(const ViewerViewPart& part) {
    model::DrawingState& state = model::GlobalDrawingState();
    model::LoadViewState(part.engine);
    ViewerState().direction = part.direction;
    state.document.logicalExtentX = part.logicalExtentX;
    state.document.logicalExtentY = part.logicalExtentY;
    state.document.paperLimits = part.paperWindow;
    state.document.header = part.header;
}

void ViewerContextSwap::Save(model::DrawingView& view) {
    if (auto* viewer = dynamic_cast<ViewerDrawingView*>(&view)) {
        ViewerSaveViewState(viewer->ViewerContext());
    } else {
        model::SaveViewState(view.Context());
    }
    // Keyed by the document's address: unless Forget erases the entry, a later document at the
    // same address would inherit this switch.
    m_rapidHidden[view.Document()] = ViewerState().rapidMovesHidden;
    model::SaveStateToDocument(view.Document());
}

void ViewerContextSwap::Load(model::DrawingView& view) {
    model::LoadStateFromDocument(view.Document());
    const auto rapid = m_rapidHidden.find(view.Document());
    // Looked up with find, so a load adds no entry; a document not yet saved gets 0.
    ViewerState().rapidMovesHidden = rapid != m_rapidHidden.end() ? rapid->second : 0;
    if (auto* viewer = dynamic_cast<ViewerDrawingView*>(&view)) {
        ViewerLoadViewState(viewer->ViewerContext());
    } else {
        model::LoadViewState(view.Context());
    }
}

ViewerContextSwap& ViewerDocumentSwap() {
    static ViewerContextSwap swap;
    return swap;
}

void InstallViewerDrawing() {
    model::InstallDocumentContextSwap(&ViewerDocumentSwap());
    display::InstallViewElementDrawers(ViewerDrawElements, ViewerDrawElementRange);
}

void UninstallViewerDrawing() {
    model::InstallDocumentContextSwap(nullptr);
    display::InstallViewElementDrawers({}, {});
}

void ViewerInitViewWindow(ViewerDrawingView& view) {
    // The paper limits read below must be this document's; without the load they would be those of
    // whatever the globals held before.
    model::LoadStateFromDocument(view.Document());
    model::DrawingState& state = model::GlobalDrawingState();
    state.view = model::ViewState{};
    state.view.worldWindow = state.document.paperLimits;
    state.view.zoomScale = 1;
    ViewerState().direction = ViewDirection{};
    // Also stores the document's extents and header in the part, so a later load does not put
    // default values over the document's.
    ViewerSaveViewState(view.ViewerContext());
}

} // namespace viewer
