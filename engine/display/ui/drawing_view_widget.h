#pragma once
// The drawing window of one document: it keeps a backing image that the display paints into
// through the element renderer, shows it with the ruler texts, carries the scroll bars, and
// answers the update hints by which another view of its document asks it to draw.

#include <QWidget>
#include <memory>
#include <vector>

#include "engine/display/view_painting.h"
#include "engine/model/document_context.h"

class QScrollBar;

namespace platform {
class RasterDevice;
}
namespace shell {
class Document;
struct DrawRangeHint;
} // namespace shell

namespace display {

class DrawingCanvas;

class DrawingViewWidget : public QWidget, public model::DrawingView {
    Q_OBJECT
public:
    // The view starts on the whole paper of the document's drawing.
    explicit DrawingViewWidget(shell::Document* document, QWidget* parent = nullptr);
    ~DrawingViewWidget() override;

    model::ViewBlock& Context() override { return m_block; }
    model::DrawingDocument* Document() override;
    shell::Document* ShellDocument() const { return m_document; }

    // Repaints the whole view (hint 0 and every hint not listed).
    void Invalidate();
    // The answer to an update hint sent by another view of the document.
    void HandleUpdateHint(int hint, const shell::DrawRangeHint* range);
    // Draws a range at once in this view (the active view's part of a drawing update); with
    // incremental only the records of the current editing step.
    int DrawRange(const shell::DrawRangeHint& range, bool incremental);

    // The backing image as the renderer last painted it, the ruler texts written over it.
    QImage BackingImage() const;
    QWidget* Canvas() const;

    void SetLineWidthDisplay(bool on) { m_lineWidthDisplay = on; }

signals:
    void Activated(DrawingViewWidget* view);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    friend class DrawingCanvas;

    void InitViewWindow();
    ViewPaintInput PaintInput() const;
    // Repaints the backing image when it is out of date or the client size changed.
    void RefreshBacking();
    void PaintCanvas(QPainter& painter);
    void ApplyScrollBars(const ScrollBarPositions& positions);
    void Scroll(bool vertical, int action);

    shell::Document* m_document;
    model::ViewBlock m_block;
    DrawingCanvas* m_canvas = nullptr;
    QScrollBar* m_vertical = nullptr;
    QScrollBar* m_horizontal = nullptr;
    std::unique_ptr<platform::RasterDevice> m_backing;
    std::vector<RulerText> m_rulerTexts;
    bool m_dirty = true;
    bool m_redrawLast = false;
    bool m_lineWidthDisplay = false;
    bool m_settingScrollBars = false;
};

} // namespace display
