#pragma once
// Moving the viewer's bar with the mouse. A press on a bar window that no item takes (the empty
// part of the bar, or the tool-number field outside its label, cells and boxes) picks the bar up
// at once; the release docks it at the edge whose zone holds the point, or floats it there. A
// release where the press was leaves the bar as it is. Buttons always take their press, so a
// press on one never moves the bar.

#include <QObject>
#include <QPoint>

namespace shell {
class ToolBarFrame;
}

namespace viewer {

class ViewerBarDrag : public QObject {
    Q_OBJECT
public:
    // Watches the frame's bar windows, the floating ones as they come.
    explicit ViewerBarDrag(shell::ToolBarFrame& frame);

    // A press at local (in the bar window) and global (screen) points: the item's click, or the
    // start of a drag of the bar under the point. True when a drag started.
    bool Press(int window, QPoint local, QPoint global);
    // The end of a drag at a frame point; false when no drag ran or the bar stayed.
    bool Release(QPoint framePoint, QPoint global);
    bool Dragging() const { return m_bar >= 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchBarWindows();
    int EdgeAt(QPoint framePoint) const;

    shell::ToolBarFrame& m_frame;
    int m_bar = -1;
    QPoint m_from;
};

} // namespace viewer
