#pragma once
// The printer selection on the system's print queues: the queues and their papers through Qt's
// printer information (CUPS underneath), the printer of a print job with the selection's mode
// applied, and the printer set-up dialog of the print dialog.

#include <QPageSize>
#include <QPrinter>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "print/paper_list.h"
#include "print/print_job.h"
#include "print/printer_selection.h"

class QWidget;

namespace print {

// The print command's message when the system has no print queue at all.
inline constexpr std::string_view NoPrinterSetUpText = "プリンタが設定されていません";

class QtPrinterSystem final : public PrinterSystem {
public:
    std::optional<std::string> DefaultQueue() override;
    std::optional<std::vector<PrinterPaper>> Papers(std::string_view queue) override;
};

// The program's one view of the queues.
QtPrinterSystem& SystemPrinters();

// The paper number of a page size: the system's paper ids where one exists, else 0.
uint16_t SystemPaperNumber(QPageSize::PageSizeId id);
// A queue's page sizes with their papers, in the queue's order (nullopt for no such queue).
std::optional<std::vector<std::pair<PrinterPaper, QPageSize>>>
QueuePageSizes(std::string_view queue);

// A printer on the selection's queue with its mode applied, painting on the whole sheet; null
// when there is no selection or the queue is gone.
std::unique_ptr<QPrinter> CreatePrinterDC(const PrinterSelection& selection);
// The mode's paper, orientation, copies and resolution onto a printer of its queue.
void ApplyPrinterMode(const PrinterMode& mode, QPrinter& printer);
// The printer's queue, paper, orientation, copies and resolution as a mode.
PrinterMode PrinterModeOf(const QPrinter& printer);

// The printer the print preview borrows: the selection's, with the drawing's paper written into
// the selection's mode first (so later prints keep it); null without a printer. Its page lies as
// the frozen drawing's paper lies once Rotate has turned it, so that a landscape drawing is not
// cut by an upright page; it prints in grey for a monochrome print and in colour otherwise,
// whatever the queue's default.
std::unique_ptr<QPrinter> SelectAppPrinter(PrinterSelection& selection, const PrintState& frozen,
                                           const PrintSettings& settings, PrinterSystem& system);

// The printer the application lends the print preview, null while none is lent. The program's
// printer selection stays its own while it is lent: what the preview does with the printer never
// reaches the selection.
QPrinter* AppPrinter();
// Lends the printer (as SelectAppPrinter made it) for a preview; one lent before goes back first.
QPrinter* LendAppPrinter(std::unique_ptr<QPrinter> printer);
// Takes the lent printer back at the end of a preview.
void ReleaseAppPrinter();

// The printer text of the print dialog: "%s - %s" of the device and output names ("" without a
// selection).
std::string PrinterText(const PrinterSelection& selection);

// The print dialog's printer set-up: the system's print dialog, limited to the printer and its
// paper, on the selection's printer. A selection whose queue is gone is saved, replaced by the
// default queue and tried again. The new printer text, or nullopt when nothing changed.
std::optional<std::string> RunPrinterSetup(PrinterSelection& selection, PrinterSystem& system,
                                           QWidget* parent);

// A print job's printer: one band per page, the page's paint rectangle as its pixels.
class QtPrinterDevice final : public PrinterDevice {
public:
    explicit QtPrinterDevice(std::unique_ptr<QPrinter> printer);
    ~QtPrinterDevice() override;

    platform::DrawDevice& Device() override;
    PrinterPageMetrics Metrics() const override;
    int StartDoc(std::string_view title) override;
    int StartPage() override;
    int NextBand(platform::DeviceRect& band) override;
    int EndPage() override;
    int EndDoc() override;
    int AbortDoc() override;

    QPrinter& Printer() { return *m_printer; }

private:
    struct Painting;

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<Painting> m_painting;
    int m_pages = 0;
    bool m_bandGiven = false;
};

} // namespace print
