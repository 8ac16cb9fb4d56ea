/*
 * Shows a drawing document in a widget by way of a backing raster image. Changes that alter the
 * picture only mark that image dirty; the next paint event rebuilds it, copies it to the widget
 * and writes the caption on top. Playback steps are the shortcut: they draw a range of records
 * straight into an image that is still up to date. The drawing state is global, so code here that
 * reads or changes it first opens a ViewContextScope on this view. A drag runs from an armed
 * button through the first move, which starts the panning, to the release.
 */
#include "viewer/ui/projection_view.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/rulers.h"
#include "engine/display/view_layout.h"
#include "engine/display/view_painting.h"
#include "engine/model/drawing_state.h"
#include "platform/raster_device.h"
#include "viewer/ui/viewer_keys.h"
#include "viewer/ui/viewer_main_window.h"
#include "viewer/viewer_cursor_marks.h"

namespace viewer {

// Enter takes the cursor as the last point and posts message 2030 to the view; the arrows and the
// keypad move the cursor, scrolling by "AutoScroll" and "DropScroll"; Backspace sends its command
// to the main window like a menu. Letter keys send the drawing commands of the engine's key table,
// which no stage of the viewer takes, so they do nothing.
void ProjectionView::keyPressEvent(QKeyEvent* event) {
    const ViewerKeyAction action =
        ViewerTranslateKey(ViewerKeyPressOf(event->key(), event->modifiers()));
    switch (action.effect) {
    case ViewerKeyEffect::Shortcut:
        // A view whose top-level window is not the viewer's main window still consumes the key,
        // without sending anything.
        if (auto* main = qobject_cast<ViewerMainWindow*>(window())) {
            main->SendCommand(action.commandId);
        }
        return;
    case ViewerKeyEffect::LastPoint: {
        model::ViewContextScope context(this);
        const model::DrawingPoint click = ViewerTakeCursorAsLastPoint();
        // Queued, so the step runs from the event loop after this handler has returned and its
        // context scope has closed. The point is captured by value, and a view destroyed in the
        // meantime drops the call.
        QMetaObject::invokeMethod(
            this, [this, click] { ClickStep(click); }, Qt::QueuedConnection);
        return;
    }
    case ViewerKeyEffect::Move: {
        emit Activated(this);
        bool scrolled = false;
        {
            model::ViewContextScope context(this);
            scrolled = ViewerMoveCursorByKeys(action.dx, action.dy,
                                              event->modifiers().testFlag(Qt::ShiftModifier),
                                              ViewerScrollSettings());
        }
        // Moving the cursor alone leaves the picture unchanged, so only a scroll of the world
        // window costs a full repaint.
        if (scrolled) {
            Invalidate();
        }
        return;
    }
    case ViewerKeyEffect::StoredCommand:
        return;
    case ViewerKeyEffect::None:
        break;
    }
    // The base class ignores a key it does not handle, which lets the parent widget have it.
    QWidget::keyPressEvent(event);
}

// Message 2030, as a click at the point Enter took: the view's document becomes the current one.
void ProjectionView::ClickStep(const model::DrawingPoint& click) {
    emit Activated(this);
    model::ViewContextScope context(this);
    ViewerClickStep(click);
}

ProjectionView::ProjectionView(model::DrawingDocument* document, QWidget* parent)
    : QWidget(parent), m_document(document) {
    // The image covers the full widget at each paint, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and the cursor would not
    // follow a free mouse.
    setMouseTracking(true);
    setMinimumSize(160, 120);
    // The right button does nothing: no context menu, not even the window's own.
    setContextMenuPolicy(Qt::PreventContextMenu);
    ViewerInitViewWindow(*this);
}

// Defined here because the header only forward-declares RasterDevice, and the unique_ptr needs the
// complete type to delete it.
ProjectionView::~ProjectionView() = default;

// Does no painting itself, so several calls before the next paint event cost one rebuild.
void ProjectionView::Invalidate() {
    m_dirty = true;
    update();
}

void ProjectionView::DrawRecords(int32_t first, int32_t last) {
    const display::ElementRangeDrawer& drawer = display::ViewElementDrawer();
    // There must be a current image to add to; with none, with a stale one or without a drawer,
    // the full repaint takes over.
    if (!m_backing || m_dirty || !drawer) {
        Invalidate();
        return;
    }
    model::ViewContextScope context(this);
    model::DrawingState& state = model::GlobalDrawingState();
    // The last index is inclusive: with 10 records, 9 can be drawn here, while 10 falls back to
    // the full repaint.
    if (state.currentElementList == nullptr || last >= state.currentElementList->recordCount) {
        Invalidate();
        return;
    }
    display::DisplayLayer& layer = display::Layer();
    // The display layer is shared, so its device is remembered here and put back once the records
    // are drawn.
    platform::DrawDevice* previous = layer.currentDrawDC;
    layer.currentDrawDC = m_backing.get();
    display::ViewTransform transform = display::ViewTransformOf(state);
    display::PrepareDisplayLayer(state, transform);
    // Keeps the records off the ruler area of the image. The clip belongs to the backing device
    // and is reset after the drawing.
    display::ExcludeRulerClip(*m_backing, transform, display::ProgramRulerMode(),
                              m_backing->Width(), m_backing->Height());
    drawer(*state.currentElementList, first, last, state.defaultDrawRequest);
    m_backing->ResetClip();
    // The shared layer must not go on holding a view after this call, whose transform is a local
    // variable.
    layer.view = nullptr;
    layer.currentDrawDC = previous;
    update();
}

void ProjectionView::RefreshBacking() {
    // A widget without width or height still gets an image of at least one pixel by one.
    const int width = std::max(1, this->width());
    const int height = std::max(1, this->height());
    if (!m_backing || m_backing->Width() != width || m_backing->Height() != height) {
        m_backing = std::make_unique<platform::RasterDevice>(width, height);
        // A new image holds nothing of the drawing yet, so it must be painted even if nobody
        // called Invalidate.
        m_dirty = true;
    }
    if (!m_dirty) {
        return;
    }
    display::ViewPaintInput input;
    input.client.width = width;
    input.client.height = height;
    input.rulerMode = display::ProgramRulerMode();
    input.textHeight = fontMetrics().height();
    input.pointerOverView = rect().contains(mapFromGlobal(QCursor::pos()));
    display::PaintDrawingView(*this, *m_backing, input);
    m_dirty = false;
}

void ProjectionView::paintEvent(QPaintEvent*) {
    RefreshBacking();
    const auto pixels = m_backing->Pixels();
    // The QImage wraps the device's pixels without copying them, so the backing image must stay
    // alive until it is drawn. A pixel takes four bytes: a row of 200 pixels is 800 bytes long.
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), m_backing->Width(),
                       m_backing->Height(), m_backing->Width() * 4, QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
    // The caption goes on the widget and not into the backing image, so it can vanish and return
    // without the drawing being painted again.
    if (!m_dragging) {
        painter.setPen(QColor(CaptionGrey, CaptionGrey, CaptionGrey));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString(m_projection.caption));
    }
}

void ProjectionView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit Activated(this);
}

void ProjectionView::mousePressEvent(QMouseEvent* event) {
    emit Activated(this);
    const bool shiftLeft =
        event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ShiftModifier);
    // This only arms the drag. The first mouse move starts it, so a press and release on the spot
    // leaves the view and its caption alone.
    if (shiftLeft || event->button() == Qt::MiddleButton) {
        m_dragButton = true;
        m_dragFrom = event->position().toPoint();
    }
}

void ProjectionView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_dragButton) {
        Pan(at);
        return;
    }
    TrackCursor(at);
}

void ProjectionView::mouseReleaseEvent(QMouseEvent*) {
    const bool dragged = m_dragging;
    m_dragButton = false;
    m_dragging = false;
    if (dragged) {
        // The image is left as Pan marked it; this repaint is for the caption, which is drawn
        // again now that the drag is over.
        update();
    }
}

// The cursor follows the mouse; its marks draw nothing, so the image stays as it is.
void ProjectionView::TrackCursor(const QPoint& at) {
    model::ViewContextScope context(this);
    model::DrawingState& state = model::GlobalDrawingState();
    display::ViewTransform view = display::ViewTransformOf(state);
    if (view.pixelWidth <= 0 || view.pixelHeight <= 0) {
        return;
    }
    display::RecomputeMapping(view);
    // The old mark is erased before the cursor changes, and the new one is drawn after the
    // transform is stored, so each call sees the state its mark belongs to.
    ViewerEraseCursorMark(state);
    const display::GridSettings grid = display::GridSettingsOf(state);
    const display::DrawingPoint cursor =
        display::CursorAtPixel(view, at.x(), at.y(), grid, state.view.gridPhase, false);
    display::SetCursorInWindow(view, state.view.cursor, state.view.gridPhase, grid, cursor.x,
                               cursor.y, false);
    display::StoreViewTransform(view, state);
    ViewerDrawCursorMark(state);
}

void ProjectionView::Pan(const QPoint& at) {
    m_dragging = true;
    const QPoint moved = at - m_dragFrom;
    // The start point moves along, so each event pans by the distance since the one before and not
    // since the press.
    m_dragFrom = at;
    {
        model::ViewContextScope context(this);
        model::DrawingState& state = model::GlobalDrawingState();
        display::ViewTransform view = display::ViewTransformOf(state);
        if (view.pixelWidth > 0 && view.pixelHeight > 0) {
            // Converts pixels to world units. With a window 400 wide on 800 pixels, a drag of 10
            // pixels to the right gives -10 * 400 / 800 = -5: the window moves left and the
            // drawing follows the mouse. The vertical sign is the opposite because pixel rows
            // count downwards.
            const double dx = -moved.x() * view.windowWidth / view.pixelWidth;
            const double dy = moved.y() * view.windowHeight / view.pixelHeight;
            view.windowX0 += dx;
            view.windowX1 += dx;
            view.windowY0 += dy;
            view.windowY1 += dy;
            // Clamping comes first because the scroll offsets and the mapping have to be worked
            // out from the window's final position.
            display::ClampWindowX(view);
            display::ClampWindowY(view);
            display::UpdateScrollOffsets(view);
            display::RecomputeMapping(view);
            display::StoreViewTransform(view, state);
        }
    }
    Invalidate();
}

} // namespace viewer
