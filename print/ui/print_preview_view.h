#pragma once
// The print preview drawn in place of the drawing: a row of preview buttons over the current
// page, which is the print job's tile with content drawn at the screen's scale on a sheet of the
// lent printer's page. The program that shows it hides its bars around it; the preview ends with
// its close button, Esc or its print button, which hands the print back to the print command
// with the pens the preview showed.

#include <QWidget>
#include <functional>
#include <optional>

#include "print/print_preview.h"

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace print {

// What the preview needs of the program around it.
struct PreviewViewParts {
    PrintState frozen;
    PrintSettings settings;
    // The printer lent to the preview (read while the preview is made); null: no printer, and
    // the preview says so.
    const QPrinter* printer = nullptr;
    PreviewPagesHost* host = nullptr;
    PageRenderer renderer = nullptr; // null: the drawing's page renderer
    // The print button: after PrintFromPreview is set and the preview ended.
    std::function<void()> print;
    // The preview ended, whatever ended it; the program takes it out of its window.
    std::function<void()> ended;
};

class PreviewPageArea;

class CPrintPreviewView final : public QWidget {
    Q_OBJECT
public:
    explicit CPrintPreviewView(PreviewViewParts parts, QWidget* parent = nullptr);
    ~CPrintPreviewView() override;

    int PageCount() const;
    // From 0.
    int CurrentPage() const { return m_current; }
    void SetCurrentPage(int page);
    // 1 the whole page in the view, 2 and 4 larger.
    int Zoom() const { return m_zoom; }
    void ZoomIn();
    void ZoomOut();
    // The close button and Esc: ends the preview once.
    void ClosePreview();
    // The print button.
    void PrintFromHere();
    // The page's sheet on the screen; empty without pages.
    QWidget& PageArea();
    QRect PageRect() const;

    // Draws the current page onto the painter at the scale of the sheet.
    void PaintCurrentPage(QPainter& painter, const QRect& sheet);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* AddButton(const char* text);
    void UpdateView();

    PreviewViewParts m_parts;
    PrintPreviewPages m_pages;
    std::optional<PrinterPageMetrics> m_metrics;
    int m_current = 0;
    int m_zoom = 1;
    bool m_ended = false;
    QScrollArea* m_scroll = nullptr;
    PreviewPageArea* m_area = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_zoomIn = nullptr;
    QPushButton* m_zoomOut = nullptr;
    QLabel* m_pageLabel = nullptr;
};

} // namespace print
