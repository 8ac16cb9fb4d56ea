#pragma once
// How the drawing model shows its changes: drawing a range of elements in every view of the
// active document, repainting, and the wait cursor. The display installs the real sink; until
// then (and without views) nothing is drawn.

#include <cstdint>

namespace model {

struct DrawRequest;
struct ElementList;

class ViewUpdateSink {
public:
    virtual ~ViewUpdateSink() = default;

    // Draws elements first to last in the active view and passes the draw to the document's
    // other views.
    virtual void DrawAndUpdateViews(ElementList& list, int32_t first, int32_t last,
                                    const DrawRequest& request) = 0;
    // The same, for the records added in the current editing step (state 1) only.
    virtual void DrawAndUpdateViewsIncremental(ElementList& list, int32_t first, int32_t last,
                                               const DrawRequest& request) = 0;
    // Recomputes and repaints the active view completely, keeping its zoom.
    virtual void RepaintActiveView() = 0;
    // Draws the marked elements highlighted again in the current view.
    virtual void RedrawSelectionMarksInView() = 0;
    // The wait cursor up, and the cursor it replaced back. Shows and restores pair up and may
    // nest: a pair inside another leaves the cursor as it found it.
    virtual void ShowWaitCursor() = 0;
    virtual void RestoreCursor() = 0;
};

class NullViewUpdateSink : public ViewUpdateSink {
public:
    void DrawAndUpdateViews(ElementList&, int32_t, int32_t, const DrawRequest&) override {}
    void DrawAndUpdateViewsIncremental(ElementList&, int32_t, int32_t,
                                       const DrawRequest&) override {}
    void RepaintActiveView() override {}
    void RedrawSelectionMarksInView() override {}
    void ShowWaitCursor() override {}
    void RestoreCursor() override {}
};

// The installed sink, or one that does nothing.
ViewUpdateSink& ActiveViewUpdates();
// Installs a sink owned by the caller; null puts the silent one back.
void InstallViewUpdateSink(ViewUpdateSink* sink);

// The installed sink's wait cursor for as long as the scope lasts.
class WaitCursorScope {
public:
    WaitCursorScope() : m_views(ActiveViewUpdates()) { m_views.ShowWaitCursor(); }
    ~WaitCursorScope() { m_views.RestoreCursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    ViewUpdateSink& m_views;
};

// Takes the wait cursor of an enclosing WaitCursorScope down for as long as the scope lasts and
// puts it up again after, so that a question or dialog shown in the middle of a long step waits
// for its user with the ordinary pointer.
class LiftedWaitCursor {
public:
    LiftedWaitCursor() : m_views(ActiveViewUpdates()) { m_views.RestoreCursor(); }
    ~LiftedWaitCursor() { m_views.ShowWaitCursor(); }
    LiftedWaitCursor(const LiftedWaitCursor&) = delete;
    LiftedWaitCursor& operator=(const LiftedWaitCursor&) = delete;

private:
    ViewUpdateSink& m_views;
};

} // namespace model
