#pragma once
// The tool-number field of the viewer's bar, as the bar windows measure, paint and click it: the
// model's painting on a raster image with the texts in the bar's font over it, and the model's
// click rules. A press on the label sends the read-panel command; a press outside the label,
// the cells and the boxes is declined, so the bar is dragged.

#include <QFont>
#include <functional>

#include "shell/ui/tool_bar_windows.h"
#include "viewer/viewer_tool_bar.h"

namespace viewer {

class ToolNumberField : public shell::BarFieldHandler {
public:
    struct Actions {
        std::function<void(int commandId)> send;
        // The tool display state of the active document, and its change after a click.
        std::function<ToolDisplayState()> state;
        std::function<void(const ToolDisplayState&)> apply;
    };

    ToolNumberField(Actions actions, const QFont& font);

    const ToolFieldMetrics& Metrics() const { return m_metrics; }

    bool OwnsField(const shell::ToolBarItem& item) const override;
    shell::BarPoint MeasureField(const shell::ToolBarItem& item) const override;
    void PaintField(QPainter& painter, const shell::ToolBarItem& item, const QRect& rect) override;
    bool ClickField(const shell::ToolBarItem& item, QPoint at) override;

private:
    Actions m_actions;
    QFont m_font;
    ToolFieldMetrics m_metrics;
};

} // namespace viewer
