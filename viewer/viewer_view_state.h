#pragma once
// The viewer's view part of the document context. Each projection window fits its own paper to
// its projected path, so a viewer view keeps, besides the engine's view block, its projection,
// the logical extents, the paper window and the whole drawing header that its fit set. The
// viewer installs ViewerContextSwap at start-up, so every save and load of a view's context
// carries these with the view.

#include <cstdint>

#include <map>

#include "engine/model/document_context.h"
#include "engine/model/drawing_header.h"
#include "engine/model/drawing_state.h"
#include "viewer/view_direction.h"

namespace viewer {

struct ViewerViewPart {
    model::ViewBlock engine;
    ViewDirection direction;
    int16_t logicalExtentX = 0;
    int16_t logicalExtentY = 0;
    model::WindowLimits paperWindow;
    model::DrawingHeader header;
};

class ViewerDrawingView : public model::DrawingView {
public:
    virtual ViewerViewPart& ViewerContext() = 0;
    model::ViewBlock& Context() override { return ViewerContext().engine; }
};

// Field by field between the global state (the drawing state and the viewer's draw state) and a
// view's part.
void ViewerSaveViewState(ViewerViewPart& part);
void ViewerLoadViewState(const ViewerViewPart& part);

// Saves the view's part, then its document's. A load takes the document's part first and the
// view's over it, so the paper, the header and the logical extents are the view's own. Views that
// are not viewer views are swapped as the engine swaps them. The rapid moves' "H" switch of the
// tool display travels with the document, as its pens' shown flags do.
class ViewerContextSwap : public model::DocumentContextSwap {
public:
    void Save(model::DrawingView& view) override;
    void Load(model::DrawingView& view) override;
    // A closed document's switch is dropped; a new one starts with its rapid moves shown.
    void Forget(const model::DrawingDocument* document) { m_rapidHidden.erase(document); }

private:
    std::map<const model::DrawingDocument*, int16_t> m_rapidHidden;
};

// The swap InstallViewerDrawing installs.
ViewerContextSwap& ViewerDocumentSwap();

// The viewer's start-up: its context swap and its two drawing loops take the place of the
// engine's for every view, until UninstallViewerDrawing puts the engine's back.
void InstallViewerDrawing();
void UninstallViewerDrawing();

// The first layout of a view's state: the world window shows the whole paper at zoom 1, scroll
// and cursor state cleared, and no projection until the window's first activation sets one.
void ViewerInitViewWindow(ViewerDrawingView& view);

} // namespace viewer
