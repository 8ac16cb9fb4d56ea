#pragma once
// A projection window's view: the document's paths drawn from the view's eye point into a backing
// image by the viewer's loops, with the projection's caption written in grey at the top-left
// corner unless the view is being dragged. Mouse moves set the view's cursor and go through the
// viewer's cursor marks, which draw nothing. Shift-drag or middle-drag moves the world window.

#include <QWidget>
#include <memory>

#include "viewer/projection_windows.h"
#include "viewer/viewer_view_state.h"

namespace platform {
class RasterDevice;
}

namespace viewer {

class ProjectionView : public QWidget, public ViewerDrawingView {
    Q_OBJECT
public:
    explicit ProjectionView(model::DrawingDocument* document, QWidget* parent = nullptr);
    ~ProjectionView() override;

    ViewerViewPart& ViewerContext() override { return m_part; }
    model::DrawingDocument* Document() override { return m_document; }
    ProjectionViewState& Projection() { return m_projection; }
    const ProjectionViewState& Projection() const { return m_projection; }
    bool Dragging() const { return m_dragging; }

    // Paints the whole view anew at the next paint.
    void Invalidate();
    // Draws records first to last of the document's list over the image as it stands (a step of
    // the playback); an image that waits for its repaint is painted whole instead.
    void DrawRecords(int32_t first, int32_t last);

signals:
    void Activated(ProjectionView* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ClickStep(const model::DrawingPoint& click);
    void RefreshBacking();
    void TrackCursor(const QPoint& at);
    void Pan(const QPoint& at);

    model::DrawingDocument* m_document;
    ViewerViewPart m_part;
    ProjectionViewState m_projection;
    std::unique_ptr<platform::RasterDevice> m_backing;
    bool m_dirty = true;
    bool m_dragging = false;
    bool m_dragButton = false;
    QPoint m_dragFrom;
};

} // namespace viewer
