/*
 * Copies the view mapping between a drawing state and a flat ViewTransform, and points the display
 * layer at such a copy for drawing. Paper limits, logical extents and units per millimetre belong
 * to the document part of the state; windows, zoom, work point and scroll offset belong to the
 * view part. Since the transform is a copy, changes to it reach the state through
 * StoreViewTransform and not by themselves. StateViewScope installs a copy of the global state's
 * view for its lifetime and then puts the layer's former values back.
 */
#include "engine/display/drawing_state_view.h"

#include "engine/display/display_layer.h"
#include "engine/model/drawing_state.h"

namespace display {

// StoreViewTransform is the reverse of this function. A field added to one has to be added to the
// other, or its value is lost on the round trip.
ViewTransform ViewTransformOf(const model::DrawingState& state) {
    const model::DocumentState& document = state.document;
    const model::ViewState& part = state.view;
    ViewTransform view;
    view.pixelLeft = part.drawingWindow.x0;
    view.pixelBottom = part.drawingWindow.y0;
    view.pixelRight = part.drawingWindow.x1;
    view.pixelTop = part.drawingWindow.y1;
    view.pixelWidth = part.drawingWindow.width;
    view.pixelHeight = part.drawingWindow.height;
    view.windowX0 = part.worldWindow.x0;
    view.windowY0 = part.worldWindow.y0;
    view.windowX1 = part.worldWindow.x1;
    view.windowY1 = part.worldWindow.y1;
    view.windowWidth = part.worldWindow.width;
    view.windowHeight = part.worldWindow.height;
    view.paperX0 = document.paperLimits.x0;
    view.paperY0 = document.paperLimits.y0;
    view.paperX1 = document.paperLimits.x1;
    view.paperY1 = document.paperLimits.y1;
    view.paperWidth = document.paperLimits.width;
    view.paperHeight = document.paperLimits.height;
    view.zoomScale = part.zoomScale;
    view.logicalExtentY = document.logicalExtentY;
    view.logicalExtentX = document.logicalExtentX;
    view.unitsPerMmY = document.unitsPerMmY;
    view.unitsPerMmX = document.unitsPerMmX;
    view.logicalX0 = part.logicalWindow.x0;
    view.logicalY0 = part.logicalWindow.y0;
    view.logicalX1 = part.logicalWindow.x1;
    view.logicalY1 = part.logicalWindow.y1;
    view.logicalWidth = part.logicalWindow.width;
    view.logicalHeight = part.logicalWindow.height;
    view.workPointX = part.workPoint.x;
    view.workPointY = part.workPoint.y;
    view.scrollOffsetX = part.scrollOffset.x;
    view.scrollOffsetY = part.scrollOffset.y;
    return view;
}

// Overwrites every mapped field, those of the document included, so a change made to them in the
// state after the transform was taken is lost.
void StoreViewTransform(const ViewTransform& view, model::DrawingState& state) {
    model::DocumentState& document = state.document;
    model::ViewState& part = state.view;
    // These lists are filled by position: x0, y0, x1, y1, width, height. Reordering the members of
    // the window types would mix up the values without an error where the types agree.
    part.drawingWindow = {view.pixelLeft, view.pixelBottom, view.pixelRight,
                          view.pixelTop,  view.pixelWidth,  view.pixelHeight};
    part.worldWindow = {view.windowX0, view.windowY0,    view.windowX1,
                        view.windowY1, view.windowWidth, view.windowHeight};
    document.paperLimits = {view.paperX0, view.paperY0,    view.paperX1,
                            view.paperY1, view.paperWidth, view.paperHeight};
    part.zoomScale = view.zoomScale;
    document.logicalExtentY = view.logicalExtentY;
    document.logicalExtentX = view.logicalExtentX;
    document.unitsPerMmY = view.unitsPerMmY;
    document.unitsPerMmX = view.unitsPerMmX;
    part.logicalWindow = {view.logicalX0, view.logicalY0,    view.logicalX1,
                          view.logicalY1, view.logicalWidth, view.logicalHeight};
    part.workPoint = {view.workPointX, view.workPointY};
    part.scrollOffset = {view.scrollOffsetX, view.scrollOffsetY};
}

// The layer keeps the address of view, which must therefore stay alive while the layer points at
// it. Unit factor and paper height are copied, so a later change in the state needs another call.
void PrepareDisplayLayer(const model::DrawingState& state, ViewTransform& view) {
    DisplayLayer& layer = Layer();
    layer.view = &view;
    layer.unitFactor = state.document.unitFactor;
    layer.paperSizeHeight = state.document.header.paperHeight;
}

GridSettings GridSettingsOf(const model::DrawingState& state) {
    // Filled by position in the order GridSettings declares: step, angle, origin x, origin y.
    return {state.document.cursorStep, state.document.gridAngle, state.rotatedGridOrigin.x,
            state.rotatedGridOrigin.y};
}

// The layer's current values are saved in the initialisers, before the body replaces them. The
// layer then points into this object, at m_view.
StateViewScope::StateViewScope()
    : m_view(ViewTransformOf(model::GlobalDrawingState())), m_previousView(Layer().view),
      m_unitFactor(Layer().unitFactor), m_paperSizeHeight(Layer().paperSizeHeight) {
    PrepareDisplayLayer(model::GlobalDrawingState(), m_view);
}

// Nested scopes must end in reverse order, since each puts back what it found. Changes made to
// m_view are not written to the drawing state here.
StateViewScope::~StateViewScope() {
    DisplayLayer& layer = Layer();
    layer.view = m_previousView;
    layer.unitFactor = m_unitFactor;
    layer.paperSizeHeight = m_paperSizeHeight;
}

} // namespace display
