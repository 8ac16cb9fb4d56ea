#pragma once
// Command 1612 in the running viewer: the playback's host over the main window (prompt bar,
// menus, cursor), the active document's projection windows and the profile, and its screen over
// the active projection view, whose document's every view shows each step.

#include "viewer/viewer_playback.h"

namespace shell {
class Document;
}

namespace viewer {

class ProjectionView;
class ProjectionWindows;
class ViewerMainWindow;

class ViewerPlaybackWindows final : public ViewerPlaybackHost, public cam::ReplayScreen {
public:
    ViewerPlaybackWindows(ViewerMainWindow& window, ProjectionWindows& projections,
                          shell::Document* document);

    // ViewerPlaybackHost.
    void SetCommandButtonsPressed(int first, int last, int commandId) override;
    void SendPromptMessage(int message, long argument) override;
    void ShowWaitCursor() override;
    void RestoreCursor() override;
    cam::ReplayScreen* Screen() override;
    void RunPlaybackDialog(ViewerPlaybackDialogModel& model) override;
    int SpeedLimit() override;
    void RefreshAllViews() override;
    void UpdateViews(int hint) override;

    // cam::ReplayScreen.
    model::ElementList& LoadReplayContext() override;
    void SaveReplayContext() override;
    void Show(const cam::ReplayStep& step) override;

private:
    ViewerMainWindow& m_window;
    ProjectionWindows& m_projections;
    shell::Document* m_document;
    ProjectionView* m_view;
};

// Runs command 1612 on the active document's active projection view.
void RunPlaybackCommand(ViewerMainWindow& window, ProjectionWindows& projections,
                        shell::Document* document);

} // namespace viewer
