/*
 * Keeps one list that ties each projection view to its child window and document, and answers the
 * projection commands from it. A new window enters the list before it is shown, and activation,
 * from the window area or from the view itself, goes through Activate, which sets the active view
 * and document, titles and buttons. A close passes through the event filter to CloseRequested,
 * which refuses it or drops the entry before the window is deleted. The owner learns of
 * activations and of a document's last close through the two event callbacks.
 */
#include "viewer/ui/projection_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "engine/model/drawing_state.h"
#include "shell/shell_document.h"
#include "viewer/ui/projection_view.h"
#include "viewer/ui/viewer_main_window.h"

namespace viewer {

ProjectionWindows::ProjectionWindows(ViewerMainWindow& window, bool pcb,
                                     ProjectionFrameEvents events)
    : m_window(window), m_pcb(pcb), m_events(std::move(events)) {
    // The area also signals null when no child window is active. Find then matches no entry, so
    // the last active view and document stay in force.
    connect(m_window.MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* child) {
        if (const Entry* entry = Find(child)) {
            Activate(entry->view);
        }
    });
}

ProjectionWindows::~ProjectionWindows() {
    // The windows belong to the area and must still exist here. LumoraApplication ensures this by
    // declaring m_projections after m_window, so it is destroyed first.
    for (const Entry& entry : m_views) {
        entry.window->removeEventFilter(this);
    }
}

void ProjectionWindows::OpenFirstWindow(shell::Document* document) {
    // OpenNewWindow takes its document from this member and refuses null, so it must be set first.
    m_activeDocument = document;
    CheckProjectionMenuItem(*this, FirstProjectionCommand, true);
    PendingProjection() = static_cast<int16_t>(ProjectionOfIndex(0).index);
    OpenNewWindow();
}

void ProjectionWindows::CloseDocument(shell::Document* document) {
    m_closingDocument = true;
    // ViewsOf returns a separate list, which is needed because each close erases its entry from
    // m_views during the loop. The flag covers the whole loop since close() delivers its event
    // before it returns.
    for (ProjectionView* view : ViewsOf(document)) {
        WindowOf(view)->close();
    }
    m_closingDocument = false;
}

// True means that the id belongs to this frame, not that the command changed anything. Both ranges
// include their end values.
bool ProjectionWindows::RunCommand(int commandId) {
    if (commandId >= FirstProjectionCommand && commandId <= LastProjectionCommand) {
        RunProjectionCommand(*this, commandId);
    } else if (commandId >= FirstProjectionButton && commandId <= LastProjectionButton) {
        RunProjectionButton(*this, commandId);
    } else if (commandId == FourProjectionsCommand) {
        ArrangeFourProjections(*this);
    } else if (commandId == TileWindowsCommand) {
        TileVertically();
    } else if (commandId == CascadeWindowsCommand) {
        m_window.MdiArea()->cascadeSubWindows();
    } else {
        return false;
    }
    return true;
}

void ProjectionWindows::Retitle(shell::Document* document) {
    for (const Entry& entry : m_views) {
        if (entry.document == document) {
            entry.window->setWindowTitle(QString::fromStdString(WindowTitle(entry)));
        }
    }
}

void ProjectionWindows::RepaintAll() {
    for (const Entry& entry : m_views) {
        entry.view->Invalidate();
    }
}

std::vector<ProjectionView*> ProjectionWindows::ViewsOf(const shell::Document* document) const {
    std::vector<ProjectionView*> views;
    for (const Entry& entry : m_views) {
        if (entry.document == document) {
            views.push_back(entry.view);
        }
    }
    return views;
}

QMdiSubWindow* ProjectionWindows::WindowOf(const ProjectionView* view) const {
    const Entry* entry = Find(view);
    return entry != nullptr ? entry->window : nullptr;
}

bool ProjectionWindows::HasMenuItem(int command) {
    return m_window.FindCommand(command) != nullptr;
}

bool ProjectionWindows::IsMenuItemChecked(int command) {
    const QAction* action = m_window.FindCommand(command);
    return action != nullptr && action->isChecked();
}

void ProjectionWindows::SetMenuItemChecked(int command, bool checked) {
    if (QAction* action = m_window.FindCommand(command)) {
        action->setChecked(checked);
    }
}

// The id is tried as a menu command as well; one without a menu action is passed over.
void ProjectionWindows::SetButtonPressed(int button, bool pressed) {
    SetMenuItemChecked(button, pressed);
    m_window.SetBarButtonPressed(button, pressed);
}

bool ProjectionWindows::OpenNewWindow() {
    if (m_activeDocument == nullptr) {
        return false;
    }
    auto* view = new ProjectionView(m_activeDocument);
    QMdiSubWindow* window = m_window.MdiArea()->addSubWindow(view);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->installEventFilter(this);
    // The entry must exist before show and setActiveSubWindow, which can raise the activation
    // signal at once: its handler looks the window up here and ignores an unknown one. Ids count
    // up from 1 and are not reused after a close.
    m_views.push_back({m_nextId++, view, window, m_activeDocument});
    connect(view, &ProjectionView::Activated, this, [this](ProjectionView* activated) {
        if (const Entry* entry = Find(activated)) {
            m_window.MdiArea()->setActiveSubWindow(entry->window);
            Activate(activated);
        }
    });
    window->show();
    m_window.MdiArea()->setActiveSubWindow(window);
    // The direct call makes the new view active without relying on when the area sends its signal.
    Activate(view);
    return true;
}

std::vector<ProjectionViewRef> ProjectionWindows::ActiveDocumentViews() {
    std::vector<ProjectionViewRef> views;
    for (const Entry& entry : m_views) {
        if (entry.document == m_activeDocument) {
            views.push_back({entry.id, entry.view->Projection().command});
        }
    }
    return views;
}

// The close goes through the event filter like the user's own, so it can still be refused. An
// unknown id does nothing.
void ProjectionWindows::CloseView(int id) {
    const auto entry =
        std::find_if(m_views.begin(), m_views.end(), [id](const Entry& e) { return e.id == id; });
    if (entry != m_views.end()) {
        entry->window->close();
    }
}

void ProjectionWindows::MaximiseActiveChild() {
    if (QMdiSubWindow* window = WindowOf(m_active); window != nullptr && !window->isMaximized()) {
        window->showMaximized();
    }
}

void ProjectionWindows::TileVertically() {
    QMdiArea* area = m_window.MdiArea();
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area->subWindowList(QMdiArea::StackingOrder)) {
        if (window->isVisible() && !window->isMinimized()) {
            windows.prepend(window); // the topmost first
        }
    }
    const QSize client = area->viewport()->size();
    const std::vector<TileRect> tiles =
        TileVerticalLayout(static_cast<int>(windows.size()), client.width(), client.height());
    for (size_t i = 0; i < tiles.size(); ++i) {
        QMdiSubWindow* window = windows[static_cast<qsizetype>(i)];
        // A maximised window is restored first so that the tile's rectangle applies to its normal
        // state.
        window->showNormal();
        window->setGeometry(tiles[i].x, tiles[i].y, tiles[i].width, tiles[i].height);
    }
}

ViewerDrawingView* ProjectionWindows::ActiveView() {
    return m_active;
}

// The viewer keeps no temporary scale apart from the header's, so the header's pair stands and
// becomes the one a save takes without asking. The fit runs with the document's state loaded.
void ProjectionWindows::ConfirmTemporaryScale(model::DrawingHeader&) {
    model::GlobalDrawingState().document.scaleConfirmed = 1;
}

void ProjectionWindows::RepaintActiveView() {
    if (m_active != nullptr) {
        m_active->Invalidate();
    }
}

bool ProjectionWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        if (auto* window = qobject_cast<QMdiSubWindow*>(watched);
            window && !CloseRequested(window)) {
            // Both steps are needed: ignore makes close() report a refusal, and returning true
            // keeps the event from the window's own handler, which could accept it.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The child frame's close: refused for the last projection unless its document closes; a
// granted close ends the view's projection at once, so the commands count it closed.
bool ProjectionWindows::CloseRequested(QMdiSubWindow* window) {
    const Entry* found = Find(window);
    if (found == nullptr) {
        return true;
    }
    if (!m_closingDocument && !ProjectionFrameMayClose(*this)) {
        return false;
    }
    // Copied because the erase below invalidates the pointer found. The view itself is still alive
    // here, as its deletion follows the accepted close.
    const Entry entry = *found;
    std::erase_if(m_views, [window](const Entry& e) { return e.window == window; });
    window->removeEventFilter(this);
    if (m_active == entry.view) {
        m_active = nullptr;
    }
    ProjectionViewDestroyed(*this, entry.view->Projection().command);
    if (ViewsOf(entry.document).empty()) {
        // Cleared before the callback, so that no pointer to the document stays here if the
        // receiver destroys it. While other windows of the document remain, it stays the active
        // document even though m_active may be null.
        if (m_activeDocument == entry.document) {
            m_activeDocument = nullptr;
        }
        m_events.lastWindowClosed(entry.document);
    }
    return true;
}

void ProjectionWindows::Activate(ProjectionView* view) {
    const Entry* entry = Find(view);
    if (entry == nullptr) {
        return;
    }
    // Both members are set before the calls below, which get this frame and may ask it for the
    // active document's views.
    m_active = view;
    m_activeDocument = entry->document;
    // The caption step is skipped once the projection marks it set. It may alter the document's
    // title, so the title is written back and every window of that document is renamed, not just
    // this one.
    if (!view->Projection().captionSet) {
        std::string title = entry->document->Title();
        ActivateProjectionView(view->Projection(), title, *this);
        entry->document->SetTitle(title);
        Retitle(entry->document);
    }
    ViewerUpdateProjectionButtons(*this);
    m_events.activated(entry->document);
}

// The pointer leads into m_views and is valid only until an entry is added or erased.
const ProjectionWindows::Entry* ProjectionWindows::Find(const QMdiSubWindow* window) const {
    for (const Entry& entry : m_views) {
        if (entry.window == window) {
            return &entry;
        }
    }
    return nullptr;
}

const ProjectionWindows::Entry* ProjectionWindows::Find(const ProjectionView* view) const {
    for (const Entry& entry : m_views) {
        if (entry.view == view) {
            return &entry;
        }
    }
    return nullptr;
}

// With the title "part" and the caption "top" the window reads "part - top"; without a caption it
// reads "part".
std::string ProjectionWindows::WindowTitle(const Entry& entry) const {
    const std::string& caption = entry.view->Projection().caption;
    return caption.empty() ? entry.document->Title() : entry.document->Title() + " - " + caption;
}

} // namespace viewer
