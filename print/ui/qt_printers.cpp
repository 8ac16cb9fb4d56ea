/*
 * Joins the program's printer selection to Qt's printing. A selection becomes a QPrinter through
 * CreatePrinterDC and ApplyPrinterMode, and RunPrinterSetup writes the user's choice back through
 * PrinterModeOf. Both directions take paper numbers from QueuePageSizes, so a number stored in a
 * mode can be found again. One lent printer is shared through a static owner. QtPrinterDevice
 * carries a job: StartDoc, then StartPage, NextBand and EndPage for a page, and at the end EndDoc
 * or AbortDoc.
 */
#include "print/ui/qt_printers.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <array>
#include <cmath>

#include "platform/ui/painter_device.h"

namespace print {

namespace {

// Returned by StartPage and EndDoc when Qt refuses; their success value is 1.
constexpr int SpoolerError = -1;

struct SystemPaper {
    QPageSize::PageSizeId id;
    uint16_t number;
};

// The system's paper ids of the page sizes that have one.
constexpr std::array<SystemPaper, 33> SystemPapers = {{
    {QPageSize::Letter, 1},
    {QPageSize::Tabloid, 3},
    {QPageSize::Ledger, 4},
    {QPageSize::Legal, 5},
    {QPageSize::Statement, 6},
    {QPageSize::Executive, 7},
    {QPageSize::A3, 8},
    {QPageSize::A4, 9},
    {QPageSize::A5, 11},
    {QPageSize::JisB4, 12},
    {QPageSize::JisB5, 13},
    {QPageSize::Folio, 14},
    {QPageSize::Quarto, 15},
    {QPageSize::Note, 18},
    {QPageSize::Envelope9, 19},
    {QPageSize::Envelope10, 20},
    {QPageSize::Envelope11, 21},
    {QPageSize::Envelope12, 22},
    {QPageSize::Envelope14, 23},
    {QPageSize::EnvelopeDL, 27},
    {QPageSize::EnvelopeC5, 28},
    {QPageSize::EnvelopeC3, 29},
    {QPageSize::EnvelopeC4, 30},
    {QPageSize::EnvelopeC6, 31},
    {QPageSize::EnvelopeC65, 32},
    {QPageSize::EnvelopeB4, 33},
    {QPageSize::EnvelopeB5, 34},
    {QPageSize::EnvelopeB6, 35},
    {QPageSize::EnvelopeMonarch, 37},
    {QPageSize::B4, 42},
    {QPageSize::Postcard, 43},
    {QPageSize::A2, 66},
    {QPageSize::A6, 70},
}};

// Paper sizes are kept in tenths of a millimetre, 215.9 becoming 2159. Rounding matters, as the
// product may fall just under the whole number and truncation would lose a tenth.
int32_t Tenths(qreal millimetres) {
    return static_cast<int32_t>(std::lround(millimetres * 10));
}

QPrinterInfo QueueInfo(std::string_view queue) {
    return QPrinterInfo::printerInfo(QString::fromStdString(std::string(queue)));
}

std::optional<QPageSize> PageSizeOfPaper(std::string_view queue, int16_t paper) {
    if (auto sizes = QueuePageSizes(queue)) {
        for (const auto& [entry, size] : *sizes) {
            // The mode holds the number signed, so the cast restores large ones: 40000 is stored
            // as -25536 and compares as 40000 again.
            if (entry.id == static_cast<uint16_t>(paper)) {
                return size;
            }
        }
    }
    return std::nullopt;
}

// Whether the system's print dialog could be shown on the selection's printer.
std::unique_ptr<QPrinter> SetupPrinter(PrinterSelection& selection, PrinterSystem& system) {
    if (std::unique_ptr<QPrinter> printer = CreatePrinterDC(selection)) {
        return printer;
    }
    // Reached when the selection yields no printer. Its settings are saved before the default
    // printer is selected, and creation is then tried once more.
    SavePrinterSettings(selection);
    if (!SelectDefaultPrinter(selection, system)) {
        return nullptr;
    }
    return CreatePrinterDC(selection);
}

} // namespace

std::optional<std::string> QtPrinterSystem::DefaultQueue() {
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty()) {
        return name.toStdString();
    }
    // Without a default the first available queue stands in; nullopt means that there is no queue
    // at all.
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (names.isEmpty()) {
        return std::nullopt;
    }
    return names.front().toStdString();
}

std::optional<std::vector<PrinterPaper>> QtPrinterSystem::Papers(std::string_view queue) {
    auto sizes = QueuePageSizes(queue);
    if (!sizes) {
        return std::nullopt;
    }
    std::vector<PrinterPaper> papers;
    papers.reserve(sizes->size());
    for (auto& entry : *sizes) {
        // The names can be moved out, since the list is a local copy that is not used again.
        papers.push_back(std::move(entry.first));
    }
    return papers;
}

QtPrinterSystem& SystemPrinters() {
    // Built on the first call and shared by the callers from then on.
    static QtPrinterSystem system;
    return system;
}

uint16_t SystemPaperNumber(QPageSize::PageSizeId id) {
    for (const SystemPaper& paper : SystemPapers) {
        if (paper.id == id) {
            return paper.number;
        }
    }
    // Zero means that the size has no system number; QueuePageSizes relies on this, so no table
    // entry may use 0.
    return 0;
}

std::optional<std::vector<std::pair<PrinterPaper, QPageSize>>>
QueuePageSizes(std::string_view queue) {
    const QPrinterInfo info = QueueInfo(queue);
    if (info.isNull()) {
        return std::nullopt;
    }
    std::vector<std::pair<PrinterPaper, QPageSize>> sizes;
    // Sizes without a system number are numbered upwards from the base in the queue's own order:
    // the first gets the base, the second the base plus 1. Such a number therefore holds for one
    // queue, and only while its list of sizes stays the same.
    uint16_t privateNumber = PrivatePaperIdBase;
    for (const QPageSize& size : info.supportedPageSizes()) {
        uint16_t number = SystemPaperNumber(size.id());
        if (number == 0) {
            number = privateNumber++;
        }
        const QSizeF mm = size.size(QPageSize::Millimeter);
        sizes.emplace_back(PrinterPaper{size.name().toStdString(), number, Tenths(mm.width()),
                                        Tenths(mm.height())},
                           size);
    }
    return sizes;
}

std::unique_ptr<QPrinter> CreatePrinterDC(const PrinterSelection& selection) {
    // A null result means that nothing is selected or that Qt does not know the queue; callers
    // have to test for it.
    if (!selection.names) {
        return nullptr;
    }
    const QPrinterInfo info = QueueInfo(selection.names->device);
    if (info.isNull()) {
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // The job lays the drawing's paper out on the whole sheet, as a PDF page gets it: a drawing
    // scaled to the sheet's paper fits it instead of losing its edges to the printer's margins.
    printer->setFullPage(true);
    if (selection.mode) {
        ApplyPrinterMode(*selection.mode, *printer);
    }
    return printer;
}

void ApplyPrinterMode(const PrinterMode& mode, QPrinter& printer) {
    std::optional<QPageSize> size;
    // The queue's own paper number comes first, since it can name a size that only this queue has.
    // If it is unset or not offered, Qt's size id is tried, and without either the printer keeps
    // its current page size.
    if (mode.paperSize != 0) {
        size = PageSizeOfPaper(printer.printerName().toStdString(), mode.paperSize);
    }
    if (!size && mode.pageSizeId >= 0 && mode.pageSizeId <= QPageSize::LastPageSize) {
        size = QPageSize(static_cast<QPageSize::PageSizeId>(mode.pageSizeId));
    }
    if (size) {
        printer.setPageSize(*size);
    }
    printer.setPageOrientation(mode.orientation == LandscapeOrientation ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
    printer.setCopyCount(std::max<int>(1, mode.copies));
    // Zero or less means no choice, and the printer keeps the resolution it was created with.
    if (mode.resolution > 0) {
        printer.setResolution(mode.resolution);
    }
}

PrinterMode PrinterModeOf(const QPrinter& printer) {
    PrinterMode mode;
    mode.queue = printer.printerName().toStdString();
    const QPageSize size = printer.pageLayout().pageSize();
    mode.pageSizeId = static_cast<int32_t>(size.id());
    if (auto sizes = QueuePageSizes(mode.queue)) {
        for (const auto& [entry, queueSize] : *sizes) {
            // Sizes are compared by equivalence, not by name, and the first match in the queue's
            // order wins. Without a match paperSize keeps its initial value, and pageSizeId still
            // records Qt's id.
            if (queueSize.isEquivalentTo(size)) {
                mode.paperSize = static_cast<int16_t>(entry.id);
                break;
            }
        }
    }
    mode.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape
                           ? LandscapeOrientation
                           : PortraitOrientation;
    // Both values are limited before they are narrowed to 16 bits: a resolution of 40000 is stored
    // as 32767 instead of turning negative.
    mode.copies = static_cast<int16_t>(std::clamp(printer.copyCount(), 1, 9999));
    mode.resolution = static_cast<int16_t>(std::clamp(printer.resolution(), 0, 32767));
    return mode;
}

std::unique_ptr<QPrinter> SelectAppPrinter(PrinterSelection& selection, const PrintState& frozen,
                                           const PrintSettings& settings, PrinterSystem& system) {
    // The paper has to be set in the mode before the printer is made, because CreatePrinterDC
    // applies the mode.
    if (PrinterMode* mode = LockDevMode(selection)) {
        SetPrinterPaperForDrawing(settings, *mode, system);
    }
    std::unique_ptr<QPrinter> printer = CreatePrinterDC(selection);
    if (printer) {
        // Set after creation, so the drawing's orientation overrides the one that the mode has
        // just applied.
        printer->setPageOrientation(DrawingPaperIsLandscape(frozen, settings)
                                        ? QPageLayout::Landscape
                                        : QPageLayout::Portrait);
        // A queue may default to grey: a colour print asks for colour, so that its pictures keep
        // theirs.
        printer->setColorMode(settings.monochrome != 0 ? QPrinter::GrayScale : QPrinter::Color);
    }
    return printer;
}

namespace {

// The single owner of the lent printer; the functions below hand out plain pointers to it.
std::unique_ptr<QPrinter>& LentPrinter() {
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

} // namespace

QPrinter* AppPrinter() {
    return LentPrinter().get();
}

QPrinter* LendAppPrinter(std::unique_ptr<QPrinter> printer) {
    // Assigning destroys the printer lent before, so pointers obtained earlier from AppPrinter are
    // no longer valid.
    LentPrinter() = std::move(printer);
    return AppPrinter();
}

void ReleaseAppPrinter() {
    LentPrinter().reset();
}

std::string PrinterText(const PrinterSelection& selection) {
    if (!selection.names) {
        return {};
    }
    // Device "Office" with output "CUPS" gives "Office - CUPS".
    return selection.names->device + " - " + selection.names->output;
}

std::optional<std::string> RunPrinterSetup(PrinterSelection& selection, PrinterSystem& system,
                                           QWidget* parent) {
    std::unique_ptr<QPrinter> printer = SetupPrinter(selection, system);
    if (!printer) {
        return std::nullopt;
    }
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    // Cancelling returns before names and mode are written, though SetupPrinter may by then have
    // moved the selection to the default printer.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Read back from the printer after the dialog, in which the user may have picked another
    // queue.
    const std::string queue = printer->printerName().toStdString();
    const std::optional<std::string> defaultQueue = system.DefaultQueue();
    PrinterNames names = selection.names.value_or(PrinterNames{"CUPS", {}, "CUPS", 0});
    names.device = queue;
    names.isDefault = defaultQueue == queue ? 1 : 0;
    // Taken while the selection still holds its old mode: the copy count from before the dialog is
    // kept, at least 1, and replaces the one that PrinterModeOf reads from the printer.
    const int16_t copies = GetPrintCopies(selection);
    selection.names = std::move(names);
    selection.mode = PrinterModeOf(*printer);
    selection.mode->copies = std::max<int16_t>(1, copies);
    return PrinterText(selection);
}

// The device refers to the painter, so the painter is declared first and destroyed last. Being
// held by pointer, the pair keeps its address.
struct QtPrinterDevice::Painting {
    QPainter painter;
    std::unique_ptr<platform::PainterDevice> device;
};

QtPrinterDevice::QtPrinterDevice(std::unique_ptr<QPrinter> printer)
    : m_printer(std::move(printer)), m_painting(std::make_unique<Painting>()) {
    // The device is bound to the painter before that is active; painting begins in StartPage. The
    // printer must not be null, as its size is read here.
    m_painting->device = std::make_unique<platform::PainterDevice>(
        m_painting->painter, platform::DeviceRect{0, 0, m_printer->width(), m_printer->height()});
}

QtPrinterDevice::~QtPrinterDevice() {
    // A painter still active means that neither EndDoc nor AbortDoc ran. The job is aborted before
    // end, which would otherwise finish the document normally.
    if (m_painting->painter.isActive()) {
        m_printer->abort();
        m_painting->painter.end();
    }
}

platform::DrawDevice& QtPrinterDevice::Device() {
    return *m_painting->device;
}

PrinterPageMetrics QtPrinterDevice::Metrics() const {
    return {m_printer->width(), m_printer->height(), m_printer->logicalDpiX(),
            m_printer->logicalDpiY()};
}

int QtPrinterDevice::StartDoc(std::string_view title) {
    m_printer->setDocName(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    // With the count back at 0 the next StartPage begins the painter instead of asking for a new
    // page.
    m_pages = 0;
    return 1;
}

// The painter starts with the first page, so the document reaches the spooler only when a page
// has content.
int QtPrinterDevice::StartPage() {
    // Lets the new page hand out its one band again.
    m_bandGiven = false;
    if (m_pages++ == 0) {
        return m_painting->painter.begin(m_printer.get()) ? 1 : SpoolerError;
    }
    return m_printer->newPage() ? 1 : SpoolerError;
}

int QtPrinterDevice::NextBand(platform::DeviceRect& band) {
    // A page is one band: the first call gives the whole page and the next an empty rectangle.
    // Both return 1, so a caller has to stop at the empty band and not by the return value.
    band = m_bandGiven ? platform::DeviceRect{}
                       : platform::DeviceRect{0, 0, m_printer->width(), m_printer->height()};
    m_bandGiven = true;
    return 1;
}

int QtPrinterDevice::EndPage() {
    // Nothing to do here: Qt finishes a page at the next newPage or when the painter ends.
    return 1;
}

int QtPrinterDevice::EndDoc() {
    if (!m_painting->painter.isActive()) {
        return 1; // no page: nothing was sent
    }
    return m_painting->painter.end() ? 1 : SpoolerError;
}

int QtPrinterDevice::AbortDoc() {
    if (m_painting->painter.isActive()) {
        // Abort precedes end, as in the destructor, which afterwards finds the painter inactive
        // and does nothing more.
        m_printer->abort();
        m_painting->painter.end();
    }
    return 1;
}

} // namespace print
