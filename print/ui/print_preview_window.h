#pragma once
// The print preview window: the pages of the print preview (the tiles with content) on the
// selected printer's paper, over Qt's print preview widget, with a print button that hands the
// print back to the print command with the pens the preview showed.

#include <QDialog>
#include <functional>
#include <memory>

#include "print/print_preview.h"
#include "print/printer_selection.h"

class QPrinter;
class QPrintPreviewWidget;

namespace print {

// What the window needs of the program around it.
struct PreviewWindowParts {
    PrintState frozen;
    PrintSettings settings;
    PrinterSelection* selection = nullptr; // the printer the preview borrows
    PrinterSystem* system = nullptr;
    PreviewPagesHost* host = nullptr;
    PageRenderer renderer = nullptr; // null: the drawing's page renderer
    // The print button: after PrintFromPreview is set and the window closed.
    std::function<void()> print;
    // After the window closed, whatever closed it.
    std::function<void()> closed;
};

class CPrintPreviewWindow final : public QDialog {
    Q_OBJECT
public:
    // Without a printer of the selection the preview has no pages.
    explicit CPrintPreviewWindow(PreviewWindowParts parts, QWidget* parent = nullptr);
    ~CPrintPreviewWindow() override;

    int PageCount() const;
    QPrintPreviewWidget& Preview() { return *m_preview; }
    QPrinter* Printer() { return m_printer.get(); }

    // The preview's pages onto a printer: the framework's start of printing (paper from the
    // drawing, page count), then each page.
    void PaintPages(QPrinter& printer);

protected:
    void done(int result) override;

private:
    void OnPrint();

    PreviewWindowParts m_parts;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    PrintPreviewPages m_pages;
    bool m_closed = false;
};

// Prepares the pages of the frozen drawing on a printer and paints them through painter.
int32_t PaintPreviewPages(PrintPreviewPages& pages, const PrintState& frozen,
                          const PrintSettings& settings, QPrinter& printer, PreviewPagesHost& host);

} // namespace print
