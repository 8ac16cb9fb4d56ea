#pragma once
// The windows of the tool bars: the four edge windows around the MDI area and the floating bar
// windows with their caption strip, painting the items of the bar model, running their buttons
// and fields, dragging floating bars to an edge or elsewhere, the bar list menu and the tool tips.

#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "shell/bar_dragging.h"
#include "shell/command_buttons.h"
#include "shell/tool_bar_fields.h"
#include "shell/tool_bars.h"
#include "shell/ui/tool_bar_definition.h"
#include "shell/ui/tool_bar_faces.h"

class QLabel;
class QMenu;
class QRubberBand;
class QTimer;

namespace shell {

class BarWindowWidget;

// What the bars need of the program.
class ToolBarHost {
public:
    virtual ~ToolBarHost() = default;
    // drawing is false without a drawing window.
    virtual BarFieldState FieldState() = 0;
    virtual ButtonSwitches Switches() = 0;
    virtual void RunFieldAction(const FieldClick& click) = 0;
    // Every modified document to its auto-save file.
    virtual void AutoSaveDocuments() = 0;
    // [Condition] "ItemHelp".
    virtual bool ToolTipsOn() = 0;
    // The definition dialog was closed: the prompt line shows what it showed before.
    virtual void RestorePrompt() = 0;
    // The tip of a button under the cursor.
    virtual std::string ButtonTipText(int commandId) { return ToolTipText(commandId); }
    // Whether the bar list menu offers the definition dialog.
    virtual bool OffersBarDefinition() { return true; }
};

// A program's own read-out fields: the frame leaves the measure, paint and click of the items
// the handler owns to it.
class BarFieldHandler {
public:
    virtual ~BarFieldHandler() = default;
    virtual bool OwnsField(const ToolBarItem& item) const = 0;
    virtual BarPoint MeasureField(const ToolBarItem& item) const = 0;
    virtual void PaintField(QPainter& painter, const ToolBarItem& item, const QRect& rect) = 0;
    // at from the field's top-left corner; false when the field declines the press.
    virtual bool ClickField(const ToolBarItem& item, QPoint at) = 0;
};

// Holds the drawing area (the client) and the edge windows around it.
class ToolBarFrame : public QWidget, public BarWindowLayer, public ItemMeasurer {
    Q_OBJECT
public:
    ToolBarFrame(std::function<void(int commandId)> onCommand, QWidget* parent = nullptr);
    ~ToolBarFrame() override;

    void SetClient(QWidget* client);
    void SetHost(ToolBarHost* host) { m_host = host; }
    // Set before StartToolBars; it must outlive the frame's bars.
    void SetFieldHandler(BarFieldHandler* handler) { m_fieldHandler = handler; }
    // A program's own refresh of the pressed states after a click on an item, in place of the
    // reset by the host's switches.
    void SetPressedStateRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }
    // The button pictures; false when the file cannot serve them (the buttons stay blank).
    bool LoadButtonFaces(const std::filesystem::path& file);
    // A program's own strip, its faces the bitmap ids given in ascending order.
    bool LoadButtonFaces(const std::filesystem::path& file, std::span<const int> faceIds);
    const ButtonFaces& Faces() const { return m_faces; }
    ToolBarHost* Host() const { return m_host; }
    ToolBars& Model() { return m_bars; }
    CommandButtons& Buttons() { return m_buttons; }
    // The layout the user left is read, then the built-in bars are put in place.
    void StartToolBars();
    void PlaceClient();
    // The print preview in place of the client: the bar windows hidden, the main window's menus
    // resting and the preview over the whole frame. Null ends it: the preview is deleted once
    // control returns to the event loop (it may be the one asking), the bar windows and the client
    // come back.
    void ShowPreview(QWidget* preview);
    QWidget* Preview() const { return m_preview; }
    BarWindowWidget* EdgeWidget(int edge) const { return m_edges[edge - 1]; }
    BarWindowWidget* BarWidget(int window) const;
    // The bar and item under a point of a bar window's client area.
    bool FindItem(int window, QPoint point, int& bar, int& item) const;
    std::vector<BarPoint> ItemPositions(const BarRecord& bar, int clientWidth) const;
    // Runs the item under the point; false when no item took the click.
    bool ClickAt(int window, QPoint point);
    // The caption strip of a floating bar: half a caption high.
    int CaptionHeight() const;
    // The rectangle zones are measured in: the frame with the prompt line below it.
    BarRect ZoneClient() const;

    // The drag of a bar by its empty area, to an edge or to float.
    void BeginBarDrag(int bar, QPoint global);
    // The shown bar of a window whose area holds the point (client coordinates), -1 none.
    int FindBarAtPoint(int window, QPoint point) const;
    void MoveBarDrag(QPoint global);
    void EndBarDrag(QPoint global);
    bool Dragging() const { return m_drag.bar >= 0; }
    QWidget* DragOutline() const;

    // The bar list menu of the bar windows; none during a drag.
    QMenu* BarListMenu(QWidget* parent);
    void RunBarListCommand(int id);

    // Tool tips of the buttons under the cursor. A tip shows only while the main window, or the
    // definition dialog while it is open, is the active window; every closing of a tip (a move
    // off its item, its bar or the palette, painting and clicking items, a view's paint, the
    // frame's close, the dialog going) comes through CloseToolTip.
    void HoverAt(int window, QPoint point, QPoint global);
    void ShowToolTip(int commandId, QPoint global);
    void CloseToolTip();
    // The paint of a bar window or a view (the region in screen coordinates) closes the tip,
    // unless it only redraws what lay under tips that went: a tip's window keeps what lies under
    // it, so its going changes nothing there and must not close the tip that replaced it.
    void CloseToolTipForPaint(const QRegion& painted);
    QLabel* ToolTip() const;
    int ToolTipCommand() const { return m_tipCommand; }

    // The definition dialog, modeless; while it is open presses on items drag them.
    ToolBarDefinitionDialog* OpenDefinitionDialog();
    ToolBarDefinitionDialog* DefinitionDialog() const { return m_definition; }
    bool DefinitionMode() const { return m_definition != nullptr; }
    // An icon dragged from holder (a bar window or the palette); sourceBar -1 for the palette.
    // The drag ends with the holder when it goes first.
    void BeginIconDrag(QWidget* holder, const ToolBarItem& item, int sourceBar, int sourceIndex,
                       BarPoint grab, QPoint global);
    void MoveIconDrag(QPoint global);
    void EndIconDrag(QPoint global);
    bool IconDragging() const { return m_icon.holder != nullptr; }
    QWidget* IconDragOutline() const;
    // The bar whose area holds the screen point, -1 none.
    int FindBarAtScreenPoint(QPoint global) const;
    // Inserts the dragged icon where it is dropped; the insert index or -1.
    int DropItemOnBar(QPoint global, const ToolBarItem& item, BarPoint grab);
    void PaintItem(QPainter& painter, const ToolBarItem& item, QPoint at) const;

    // The values the fields show now.
    const BarFieldState& Fields() const { return m_fields; }
    // Reads the values again and repaints the fields when they changed.
    void RefreshFields();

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
    // The fields follow the drawing while the bars are on the screen.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct BarDrag {
        int bar = -1;
        BarRecord saved;
        BarPoint startGrab;
        BarPoint grab;
    };
    struct IconDrag {
        QPointer<QWidget> holder;
        ToolBarItem item;
        int sourceBar = -1;
        int sourceIndex = -1;
        BarPoint grab;
        QMetaObject::Connection holderGone; // ends the drag when the holder goes first
    };
    void RepaintBar(int bar);
    void UpdateEdges();
    bool TipWindowActive() const;
    void EndIconDragQuietly();
    void RemoveItemAndRefit(int bar, int item);
    bool ClickField(int bar, int item, QPoint point);

    std::function<void(int commandId)> m_onCommand;
    ToolBars m_bars{*this, *this};
    CommandButtons m_buttons;
    ToolBarHost* m_host = nullptr;
    BarFieldHandler* m_fieldHandler = nullptr;
    std::function<void()> m_refresh;
    QWidget* m_client = nullptr;
    QPointer<QWidget> m_preview;
    BarWindowWidget* m_edges[4] = {};
    std::map<int, std::unique_ptr<BarWindowWidget>> m_floating;
    int m_nextFloating = 16;
    BarFieldState m_fields;
    QTimer* m_fieldTimer = nullptr;
    ButtonFaces m_faces;
    BarDrag m_drag;
    QRubberBand* m_outline = nullptr;
    QPointer<QLabel> m_tip;
    // Where tips that went lay (screen coordinates), until that part is painted again.
    QRegion m_underGoneTips;
    QMetaObject::Connection m_activation; // another window activated: the tip goes
    QPointer<ToolBarDefinitionDialog> m_definition;
    IconDrag m_icon;
    QRubberBand* m_iconOutline = nullptr;
    int m_tipCommand = 0;
};

// One edge window or floating bar window; paints the bars whose window it is.
class BarWindowWidget : public QWidget {
    Q_OBJECT
public:
    BarWindowWidget(ToolBarFrame& frame, int window, QWidget* parent);
    int Window() const { return m_window; }
    bool Floating() const { return m_window > RightEdge; }
    // Where the bar's client area starts inside the widget.
    int ClientTop() const { return Floating() ? m_frame.CaptionHeight() : 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PaintCaption(QPainter& painter);
    // The items of the window's bars; the paint of the region (window coordinates).
    void PaintBars(QPainter& painter, const QRegion& painted);
    QPoint ClientPoint(const QMouseEvent* event) const;
    // The record of a floating window's bar, null for an edge window.
    BarRecord* OwnRecord() const;

    ToolBarFrame& m_frame;
    int m_window;
    // The caption strip is being dragged from this cursor offset.
    bool m_moving = false;
    QPoint m_moveOffset;
};

} // namespace shell
