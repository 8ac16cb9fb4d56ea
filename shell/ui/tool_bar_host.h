#pragma once
// The program's side of the tool bars: the values the fields show, the switches the buttons
// follow, and what a field click does to the active drawing.

#include <functional>

#include "shell/ui/tool_bar_windows.h"

namespace display {
class DrawingViewWidget;
}
namespace input {
class CommandDispatcher;
}

namespace shell {

struct ToolBarHostLinks {
    std::function<display::DrawingViewWidget*()> activeView;
    // Null until the command routing exists.
    std::function<input::CommandDispatcher*()> dispatcher;
    std::function<void()> autoSave;
    std::function<bool()> toolTipsOn;
    std::function<void()> restorePrompt;
    QWidget* parent = nullptr;
};

class ApplicationToolBarHost : public ToolBarHost {
public:
    explicit ApplicationToolBarHost(ToolBarHostLinks links) : m_links(std::move(links)) {}

    BarFieldState FieldState() override;
    ButtonSwitches Switches() override;
    void RunFieldAction(const FieldClick& click) override;
    void AutoSaveDocuments() override { Run(m_links.autoSave); }
    bool ToolTipsOn() override { return m_links.toolTipsOn && m_links.toolTipsOn(); }
    void RestorePrompt() override { Run(m_links.restorePrompt); }

private:
    static void Run(const std::function<void()>& action) {
        if (action) {
            action();
        }
    }
    display::DrawingViewWidget* ActiveView() const;
    input::CommandDispatcher* Dispatcher() const;
    void RunViewCommand(int commandId);
    void ChoosePenAndLineType(display::DrawingViewWidget* view);
    void ChooseStep(display::DrawingViewWidget* view);
    void AskWriteLayer(display::DrawingViewWidget* view);
    void ChangeLayers(display::DrawingViewWidget* view, const FieldClick& click);

    ToolBarHostLinks m_links;
};

} // namespace shell
