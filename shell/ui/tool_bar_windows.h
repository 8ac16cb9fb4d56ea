#pragma once
// The windows of the tool bars: the four edge windows around the MDI area and the floating bar
// windows, painting the items of the bar model and sending the commands of their buttons.

#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "shell/command_buttons.h"
#include "shell/tool_bars.h"

namespace shell {

class BarWindowWidget;

// Holds the drawing area (the client) and the edge windows around it.
class ToolBarFrame : public QWidget, public BarWindowLayer, public ItemMeasurer {
    Q_OBJECT
public:
    ToolBarFrame(std::function<void(int commandId)> onCommand, QWidget* parent = nullptr);
    ~ToolBarFrame() override;

    void SetClient(QWidget* client);
    // The command running in the active drawing window, 0 none; asked after every button click.
    void SetRunningCommandSource(std::function<int()> source) {
        m_runningCommand = std::move(source);
    }
    ToolBars& Model() { return m_bars; }
    CommandButtons& Buttons() { return m_buttons; }
    // The layout the user left is read, then the built-in bars are put in place.
    void StartToolBars();
    void PlaceClient();
    BarWindowWidget* EdgeWidget(int edge) const { return m_edges[edge - 1]; }
    // The bar and item under a point of a bar window, and the item's top-left corner there.
    bool FindItem(int window, QPoint point, int& bar, int& item) const;
    std::vector<BarPoint> ItemPositions(const BarRecord& bar, int clientWidth) const;
    void ClickAt(int window, QPoint point);

    // BarWindowLayer.
    int CreateFloatingWindow(const BarRect& rect) override;
    void DestroyFloatingWindow(int window) override;
    void MoveFloatingWindow(int window, const BarRect& rect) override;
    BarPoint ClientOffset(int window) const override;
    BarPoint EdgeWindowSize(int edge) const override;
    void InvalidateEdge(int edge) override;
    void PlaceEdgeWindow(int edge, const BarRect& rect) override;
    void ShowBarWindows(bool show) override;
    // ItemMeasurer.
    BarPoint MeasureItem(const ToolBarItem& item) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RepaintBar(int bar);

    std::function<void(int commandId)> m_onCommand;
    ToolBars m_bars{*this, *this};
    CommandButtons m_buttons;
    std::function<int()> m_runningCommand;
    QWidget* m_client = nullptr;
    BarWindowWidget* m_edges[4] = {};
    std::map<int, std::unique_ptr<BarWindowWidget>> m_floating;
    int m_nextFloating = 16;
};

// One edge window or floating bar window; paints the bars whose window it is.
class BarWindowWidget : public QWidget {
    Q_OBJECT
public:
    BarWindowWidget(ToolBarFrame& frame, int window, QWidget* parent);
    int Window() const { return m_window; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ToolBarFrame& m_frame;
    int m_window;
};

} // namespace shell
