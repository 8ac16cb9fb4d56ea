#pragma once
// The projection windows of the viewer's main window: every open document shows in one or more
// child windows, each a ProjectionView of its own projection. This is the frame the projection
// commands work on (the View menu's check marks, the projection buttons, the new-window
// operation, closing, maximising and tiling) and the host of the views' fit.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "viewer/path_renderer.h"
#include "viewer/projection_windows.h"

class QMdiSubWindow;

namespace shell {
class Document;
}

namespace viewer {

class ProjectionView;
class ViewerMainWindow;

struct ProjectionFrameEvents {
    // The document's view became the active one.
    std::function<void(shell::Document*)> activated;
    // The document's last window closed.
    std::function<void(shell::Document*)> lastWindowClosed;
};

class ProjectionWindows : public QObject, public ProjectionFrame, public ViewerViewHost {
    Q_OBJECT
public:
    ProjectionWindows(ViewerMainWindow& window, bool pcb, ProjectionFrameEvents events);
    ~ProjectionWindows() override;

    // The first window of a newly opened document: the first projection, its item checked.
    void OpenFirstWindow(shell::Document* document);
    // Closes every window of the document; the last-window rule does not hold here.
    void CloseDocument(shell::Document* document);
    // The projection commands, four views, cascading and tiling; false for other ids.
    bool RunCommand(int commandId);
    // The windows of the document take its title again.
    void Retitle(shell::Document* document);
    void RepaintAll();

    ProjectionView* ActiveProjectionView() const { return m_active; }
    std::vector<ProjectionView*> ViewsOf(const shell::Document* document) const;
    QMdiSubWindow* WindowOf(const ProjectionView* view) const;

    // ProjectionFrame.
    bool HasMenuItem(int command) override;
    bool IsMenuItemChecked(int command) override;
    void SetMenuItemChecked(int command, bool checked) override;
    void SetButtonPressed(int button, bool pressed) override;
    bool OpenNewWindow() override;
    std::vector<ProjectionViewRef> ActiveDocumentViews() override;
    void CloseView(int id) override;
    void MaximiseActiveChild() override;
    void TileVertically() override;
    bool Pcb() override { return m_pcb; }

    // ViewerViewHost.
    ViewerDrawingView* ActiveView() override;
    void ConfirmTemporaryScale(model::DrawingHeader& header) override;
    void RepaintActiveView() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        int id = 0;
        ProjectionView* view = nullptr;
        QMdiSubWindow* window = nullptr;
        shell::Document* document = nullptr;
    };

    void Activate(ProjectionView* view);
    bool CloseRequested(QMdiSubWindow* window);
    const Entry* Find(const QMdiSubWindow* window) const;
    const Entry* Find(const ProjectionView* view) const;
    std::string WindowTitle(const Entry& entry) const;

    ViewerMainWindow& m_window;
    bool m_pcb;
    ProjectionFrameEvents m_events;
    std::vector<Entry> m_views;
    int m_nextId = 1;
    ProjectionView* m_active = nullptr;
    shell::Document* m_activeDocument = nullptr;
    bool m_closingDocument = false;
};

} // namespace viewer
