#pragma once
// Command 1032, the data preview, in the running program: its host over the router (prompt bar,
// buttons, views, marked points), the main window (its save commands wait while the preview
// runs) and the message boxes, and its screen over the active view.

#include <functional>
#include <string>

#include "cam/data_preview.h"

namespace display {
class DrawingViewWidget;
}

namespace shell {

class CommandRouter;
class MainWindow;

struct DataPreviewParts {
    CommandRouter& router;
    MainWindow* window;
    std::function<void(const std::string& text, const std::string& caption)> showMessage;
};

class DataPreviewWindows final : public cam::DataPreviewHost, public cam::ReplayScreen {
public:
    // Binds command 1032 in the router's tables.
    explicit DataPreviewWindows(DataPreviewParts parts);

    // cam::DataPreviewHost.
    void SetCommandButtonsPressed(int first, int last, int commandId) override;
    void SendPromptMessage(int message, long argument) override;
    int AskTwoWayChoice(int captionId, int firstId, int secondId) override;
    void ShowWaitCursor() override;
    void RestoreCursor() override;
    cam::ReplayScreen& Screen() override;
    void RunPreviewDialog(cam::DataPreviewDialogModel& model) override;
    void ShowMessage(int textId, int captionId) override;
    void RedrawAuxiliaryPoints() override;
    void RedrawAllElements() override;
    void RefreshAllViews() override;

    // cam::ReplayScreen.
    model::ElementList& LoadReplayContext() override;
    void SaveReplayContext() override;
    void Show(const cam::ReplayStep& step) override;

private:
    DataPreviewParts m_parts;
    display::DrawingViewWidget* m_view = nullptr; // the active view when the preview started
};

} // namespace shell
