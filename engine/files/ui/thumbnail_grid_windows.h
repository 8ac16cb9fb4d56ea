#pragma once
// The thumbnail grid windows: CThumbnailGrid, the right-hand pane of the graphic-list browser
// (the files of the folder chosen in its tree), and CSymbolIconGrid, the pane of the symbol
// graphic-list dialog (the symbols of one library). Both paint, scroll and select through one
// ThumbnailGridModel; a double click ends their dialog with OK.

#include <QAbstractScrollArea>
#include <string>
#include <vector>

#include "engine/files/thumbnail_grid.h"
#include "engine/files/thumbnail_grid_drawing.h"
#include "engine/files/thumbnail_grid_items.h"

namespace platform {
class RasterDevice;
}

namespace files {

class ShellFileList;

// The dialog base units of a widget's font.
DialogBaseUnits BaseUnitsOf(const QWidget& widget);

class ThumbnailGridWindow : public QAbstractScrollArea {
    Q_OBJECT
public:
    ThumbnailGridModel& Model() { return m_model; }
    const ThumbnailGridModel& Model() const { return m_model; }
    const std::string& SelectionText() const { return m_model.State().selectionText; }
    int SelectedIndex() const { return m_model.State().selectedIndex; }
    // Back to the top with nothing selected, for a new set of items.
    void ResetScroll();
    // Scrolls by a scroll-bar request, as the scroll bar and the wheel do.
    void ScrollByCode(ScrollCode code, int thumbPosition = 0);

protected:
    ThumbnailGridWindow(QWidget* parent, GridKind kind);

    virtual int ItemCount() const = 0;
    // The selection text of item i; empty when the grid keeps its own text.
    virtual std::string ItemPath(int index) const = 0;
    // Draws the framed picture of the item at the model's cell; false when the window draws it.
    virtual bool DrawPicture(platform::RasterDevice& device, int index) = 0;
    virtual void DrawShellIcon(QPainter& painter, int index, bool selected);
    virtual QString Caption(int index) const = 0;

    FrameColours Colours() const;
    int CaptionStrip() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyStep(int step);
    void UpdateScrollBar();
    ThumbnailGridModel::ItemPath PathSource() const;

    ThumbnailGridModel m_model;
};

class CThumbnailGrid final : public ThumbnailGridWindow {
    Q_OBJECT
public:
    CThumbnailGrid(QWidget* parent, const ShellFileList& items);
    const std::string& GetSelectedPath() const { return SelectionText(); }
    void SetEnlarged(bool enlarged);

protected:
    int ItemCount() const override;
    std::string ItemPath(int index) const override;
    bool DrawPicture(platform::RasterDevice& device, int index) override;
    void DrawShellIcon(QPainter& painter, int index, bool selected) override;
    QString Caption(int index) const override;

private:
    const ShellFileList& m_items;
};

class CSymbolIconGrid final : public ThumbnailGridWindow {
    Q_OBJECT
public:
    explicit CSymbolIconGrid(QWidget* parent);
    // The library shown and the item selected at first. The items are the library's used slots
    // in slot order, as the symbol dialogs list them: an item's index is its list position.
    void SetLibrary(const std::string& libraryPath, int selectedIndex);

protected:
    int ItemCount() const override { return static_cast<int>(m_entries.size()); }
    std::string ItemPath(int) const override { return {}; }
    bool DrawPicture(platform::RasterDevice& device, int index) override;
    QString Caption(int index) const override;

private:
    std::vector<SymbolListEntry> m_entries;
};

} // namespace files
