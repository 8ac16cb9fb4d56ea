/*
 * Turns mouse presses and releases on the bar windows into moves of a bar. An event filter sees
 * the events before the windows do; a press goes to the frame's items first and picks up a bar
 * only if none takes it. From then until the drop, m_bar holds that bar's index in the frame's
 * records, and -1 means no drag. The drop docks or floats the bar, lays out the frame again and
 * renews the filters.
 */
#include "viewer/ui/viewer_bar_drag.h"

#include <QMouseEvent>
#include <QTimer>

#include "shell/ui/tool_bar_windows.h"

namespace viewer {

// The frame is also the QObject parent, so it deletes this object and the reference does not
// outlive it.
ViewerBarDrag::ViewerBarDrag(shell::ToolBarFrame& frame) : QObject(&frame), m_frame(frame) {
    WatchBarWindows();
}

void ViewerBarDrag::WatchBarWindows() {
    for (shell::BarWindowWidget* window :
         m_frame.window()->findChildren<shell::BarWindowWidget*>()) {
        // This runs again after each drop. Removing the filter first keeps it installed once on
        // windows that were already watched.
        window->removeEventFilter(this);
        window->installEventFilter(this);
    }
}

bool ViewerBarDrag::Press(int window, QPoint local, QPoint global) {
    if (m_frame.ClickAt(window, local)) {
        return false;
    }
    std::vector<shell::BarRecord>& bars = m_frame.Model().Records();
    for (size_t index = 0; index < bars.size(); ++index) {
        shell::BarRecord& bar = bars[index];
        if (bar.window != window || !bar.shown) {
            continue;
        }
        shell::BarPoint corner;
        // A docked bar is found by its rectangle within the edge window; the right and bottom
        // limits lie outside it. A floating bar needs no such test.
        if (bar.side != shell::SideFloating) {
            const shell::BarRect rect = m_frame.Model().DockedRect(bar);
            if (local.x() < rect.left || local.x() >= rect.right || local.y() < rect.top ||
                local.y() >= rect.bottom) {
                continue;
            }
            corner = {rect.left, rect.top};
        }
        // Where in the bar the mouse holds it: a docked bar starting at x 100 and pressed at x 112
        // gets grabX 12.
        bar.grabX = local.x() - corner.x;
        bar.grabY = local.y() - corner.y;
        m_bar = static_cast<int>(index);
        m_from = global;
        return true;
    }
    return false;
}

// The zones of the edges: the rows docked there and one row more.
int ViewerBarDrag::EdgeAt(QPoint point) const {
    const shell::ToolBars& bars = m_frame.Model();
    // With two rows docked at the top and a cell height of 30, the zone is (2 + 1) * 30 = 90
    // pixels deep.
    const int top = (bars.NearRows(1) + 1) * shell::ToolBarCellHeight;
    const int bottom = m_frame.height() - (bars.FarRows(1) + 1) * shell::ToolBarCellHeight;
    const int left = (bars.NearRows(2) + 1) * shell::ToolBarCellWidth;
    const int right = m_frame.width() - (bars.FarRows(2) + 1) * shell::ToolBarCellWidth;
    // Outside the frame there is no edge, and the result 0 makes the bar float.
    if (!m_frame.rect().contains(point)) {
        return 0;
    }
    // Top and bottom are tested before left and right, so a corner point belongs to the top or
    // bottom edge.
    if (point.y() < top) {
        return shell::TopEdge;
    }
    if (point.y() >= bottom) {
        return shell::BottomEdge;
    }
    if (point.x() < left) {
        return shell::LeftEdge;
    }
    return point.x() >= right ? shell::RightEdge : 0;
}

bool ViewerBarDrag::Release(QPoint framePoint, QPoint global) {
    const int index = m_bar;
    // Cleared before any return, so the drag is over even when the bar stays.
    m_bar = -1;
    if (index < 0 || global == m_from) {
        return false;
    }
    shell::ToolBars& bars = m_frame.Model();
    const int edge = EdgeAt(framePoint);
    const shell::BarRect client{0, 0, m_frame.width(), m_frame.height()};
    if (edge != 0) {
        bars.DockBarAtEdge(index, edge, {framePoint.x(), framePoint.y()}, client);
    }
    // Docking may leave the bar elsewhere than at the wanted edge; it then floats at the drop
    // point.
    if (edge == 0 || bars.Records()[index].window != edge) {
        bars.FloatBarAt(index, {global.x(), global.y()});
    }
    m_frame.PlaceClient();
    // The drop may have created a bar window that has no filter yet.
    WatchBarWindows();
    return true;
}

bool ViewerBarDrag::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<shell::BarWindowWidget*>(watched);
    if (window == nullptr) {
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            Press(window->Window(), mouse->position().toPoint(),
                  mouse->globalPosition().toPoint())) {
            // With the mouse grabbed, the release reaches this window even if the pointer has left
            // it.
            window->grabMouse();
        }
        // A left press ends here whether or not a drag began, because Press has already offered it
        // to the frame's items.
        return mouse->button() == Qt::LeftButton;
    }
    if (event->type() == QEvent::MouseButtonRelease && Dragging()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        window->releaseMouse();
        const QPoint global = mouse->globalPosition().toPoint();
        // Docking may destroy the floating window this event is for: the drop runs after it.
        QTimer::singleShot(0, this,
                           [this, global] { Release(m_frame.mapFromGlobal(global), global); });
        return true;
    }
    return false;
}

} // namespace viewer
