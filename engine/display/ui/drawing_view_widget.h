#pragma once
// The drawing window of one document: it keeps a backing image that the display paints into
// through the element renderer, shows it with the ruler texts, carries the scroll bars, and
// answers the update hints by which another view of its document asks it to draw. Once command
// routing is attached, its mouse, wheel and key events feed the view's input (view_input.h).

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "engine/display/cursor_marks.h"
#include "engine/display/view_painting.h"
#include "engine/model/document_context.h"

class QRegion;
class QScrollBar;
class QTimer;

namespace platform {
class RasterDevice;
}
namespace input {
class CommandDispatcher;
class ViewInput;
struct ViewInputSettings;
} // namespace input

namespace display {

struct DrawRangeHint;
class DrawingCanvas;
class DrawingViewWidget;
class ViewInputBridge;
class ZoomHost;

// What a view's input needs of the windows around it.
class ViewWindows {
public:
    virtual ~ViewWindows() = default;
    // The view becomes the active one; its context is the one loaded and is not swapped.
    virtual void MakeActive(DrawingViewWidget* view) = 0;
    virtual ZoomHost& Zoom() = 0;
    // A command of the shortcut table, through the main window's routing.
    virtual void RunMainWindowCommand(int commandId) = 0;
    virtual void ShowHelp() = 0;
    virtual bool IsWithoutRoutine(int commandId) = 0;
    virtual void SetCommandButtonsPressed(int first, int last, int commandId) = 0;
    // The cursor marks of the views.
    virtual CursorMarkHost& Marks() = 0;
    // The tool tip of the bars, if one shows, goes: a view being painted has the screen.
    virtual void CloseToolTip() = 0;
    // The same for a paint of the region (screen coordinates), unless it only redraws what lay
    // under tips that went.
    virtual void CloseToolTipForPaint(const QRegion& painted) = 0;
};

class DrawingViewWidget : public QWidget, public model::DrawingView {
    Q_OBJECT
public:
    // The view starts on the whole paper of the document's drawing.
    explicit DrawingViewWidget(model::DrawingDocument* document, QWidget* parent = nullptr);
    ~DrawingViewWidget() override;

    model::ViewBlock& Context() override { return m_block; }
    model::DrawingDocument* Document() override;

    // Repaints the whole view (hint 0 and every hint not listed).
    void Invalidate();
    // The answer to an update hint sent by another view of the document; the cursor-mark hints
    // bring the sender's work point.
    void HandleUpdateHint(int hint, const display::DrawRangeHint* range,
                          const model::DrawingPoint* workPoint = nullptr);
    // A cursor-mark operation on this view's image, with its context loaded.
    void ApplyCursorMark(CursorMarkOperation operation);
    // Draws a range at once in this view (the active view's part of a drawing update); with
    // incremental only the records of the current editing step.
    int DrawRange(const display::DrawRangeHint& range, bool incremental);
    // Runs draw with the backing image as the current drawing device (none while the image waits
    // for its repaint) and the view's transform, off the rulers.
    void DrawOnBacking(const std::function<void()>& draw);

    // The backing image as the renderer last painted it, the ruler texts written over it.
    QImage BackingImage() const;
    QWidget* Canvas() const;

    void SetLineWidthDisplay(bool on) { m_lineWidthDisplay = on; }

    // Routes the view's input to the running command; until then input does nothing.
    void AttachInput(input::CommandDispatcher& dispatcher, ViewWindows& windows,
                     const input::ViewInputSettings& settings);
    input::ViewInput* Input() const { return m_input.get(); }

signals:
    void Activated(DrawingViewWidget* view);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    friend class DrawingCanvas;
    friend class ViewInputBridge;

    void InitViewWindow();
    ViewPaintInput PaintInput() const;
    // Repaints the backing image when it is out of date or the client size changed.
    void RefreshBacking();
    // The paint of the canvas region given in canvas coordinates.
    void PaintCanvas(QPainter& painter, const QRegion& painted);
    void ApplyScrollBars(const ScrollBarPositions& positions);
    void Scroll(bool vertical, int action);
    void MousePress(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void Wheel(QWheelEvent* event);
    void KeyPress(QKeyEvent* event);

    model::DrawingDocument* m_document;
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
    std::unique_ptr<ViewInputBridge> m_bridge;
    std::unique_ptr<input::ViewInput> m_input;
    QTimer* m_doubleClickTimer = nullptr;
    DrawnCursorMark m_mark; // what the backing image holds of the cursor mark
};

} // namespace display
