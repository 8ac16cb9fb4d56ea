// The printer selection on real print queues of a CUPS scheduler started by the test: the paper
// list of a queue described by a PPD, prints whose PDF the queue's file device receives, and the
// print preview's pages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/raster_device.h"
#include "platform/ui/painter_device.h"
#include "print/print_job.h"
#include "print/ui/print_preview_view.h"
#include "print/ui/qt_printers.h"
#include "tests/print/page_test_support.h"
#include "tests/print/pdf_test_support.h"
#include "tests/print/ui/print_ui_test_support.h"
#include "tests/support/private_cups_server.h"
#include "tests/support/test_paths.h"

namespace {

using print_test::OnLayer;
using test_support::LineRecord;
using test_support::PrivateCupsServer;

constexpr const char* PdfQueue = "Pdf_File";
constexpr const char* PaperQueue = "Paper_Queue";

class QueueJobHost final : public print::PrintJobHost {
public:
    explicit QueueJobHost(const print::PrinterSelection& selection) : m_selection(selection) {}

    std::unique_ptr<print::PrinterDevice> CreatePrinter() override {
        std::unique_ptr<QPrinter> printer = print::CreatePrinterDC(m_selection);
        if (!printer) {
            return nullptr;
        }
        return std::make_unique<print::QtPrinterDevice>(std::move(printer));
    }
    void StartPreview() override {}
    bool OpenProgress(std::string_view) override { return true; }
    void ShowProgress(int) override {}
    bool PumpMessages() override { return false; }
    void CloseProgress() override {}
    void ShowJobError(int code, std::string_view) override { errors.push_back(code); }

    std::vector<int> errors;

private:
    const print::PrinterSelection& m_selection;
};

class AnsweringPagesHost final : public print::PreviewPagesHost {
public:
    void ShowWaitCursor() override {}
    void RestoreCursor() override {}
    bool ContinuePastHundredPages() override { return false; }
};

// One scheduler for the suite, with a pass-through queue and a queue with a paper list.
class PrinterQueues : public print_test::PageFixture {
protected:
    static void SetUpTestSuite() {
        print::testing::Qt();
        const std::string ppd =
            print_test::ReadWholeFile(test_support::TestDataFolder() + "/print/paper_queue.ppd");
        s_server = std::make_unique<PrivateCupsServer>(std::vector<PrivateCupsServer::Queue>{
            {PdfQueue, "PDF file", ""},
            {PaperQueue, "Paper queue", ppd},
        });
        setenv("CUPS_SERVER", s_server->Address().c_str(), 1);
    }
    static void TearDownTestSuite() {
        s_server.reset();
        unsetenv("CUPS_SERVER");
    }

    void SetUp() override {
        ASSERT_TRUE(s_server->Running()) << s_server->Error();
        PageFixture::SetUp();
        // A 420 x 297 mm drawing with upright lines 50 mm apart, so every page has content.
        m_context.SetPaper({0, 0, 420, 297, 420, 297, 30000, 21214});
        m_print.paperLimits = {0, 0, 420, 297, 420, 297};
        m_print.logicalExtentY = 21214;
        m_print.header.paperWidth = 420;
        m_print.header.paperHeight = 297;
        m_print.header.scaleDenominator = 1;
        m_print.header.scaleNumerator = 1;
        m_print.paperHeight = 297;
        // A grid, so that every tile of a page holds lines, a narrow last column or row too.
        for (int x = 0; x < 420; x += 50) {
            Add(LineRecord(x + 15, 0, x + 15, 297, OnLayer()));
        }
        for (int y = 0; y < 297; y += 50) {
            Add(LineRecord(0, y + 15, 420, y + 15, OnLayer()));
        }
        m_settings.selectSize = 0;
        m_selection.names = print::PrinterNames{"CUPS", PdfQueue, "CUPS", 0};
        m_selection.mode = print::PrinterMode{};
        m_selection.mode->queue = PdfQueue;
    }

    // The tiles of the drawing on the queue's page, upright or lying as the preview lays it.
    int ExpectedTiles(bool lying = false) {
        std::unique_ptr<QPrinter> printer = print::CreatePrinterDC(m_selection);
        printer->setPageOrientation(lying ? QPageLayout::Landscape : QPageLayout::Portrait);
        const double width = printer->width() * 25.4 / printer->logicalDpiX();
        const double height = printer->height() * 25.4 / printer->logicalDpiY();
        return static_cast<int>(std::ceil(420 / width - 1e-9) * std::ceil(297 / height - 1e-9));
    }

    int PdfPages(const std::string& pdf) {
        const print_test::ToolResult info = print_test::RunTool({"pdfinfo", pdf}, m_scratch.Path());
        EXPECT_EQ(info.status, 0) << info.output;
        const size_t at = info.output.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.output.c_str() + at + 6);
    }

    // The preview of the drawing on the selection's queue, its printer lent as the program lends
    // it.
    print::PreviewViewParts PreviewParts(print::PreviewPagesHost& host) {
        print::PreviewViewParts parts;
        parts.frozen = m_print;
        parts.settings = m_settings;
        parts.printer = print::LendAppPrinter(
            print::SelectAppPrinter(m_selection, m_print, m_settings, print::SystemPrinters()));
        parts.host = &host;
        return parts;
    }

    // Prints and gives what the queue's device received, copied away from the spool.
    std::string PrintOnce() {
        QueueJobHost host(m_selection);
        EXPECT_EQ(print::PrintDrawing(host, 0, nullptr, m_print, m_settings, "/home/u/plan.vkt"),
                  print::PrintJobResult::Done);
        EXPECT_TRUE(host.errors.empty());
        EXPECT_TRUE(s_server->WaitUntilIdle(std::chrono::seconds(60)));
        const std::string copy = m_scratch.Sub("received" + std::to_string(++m_prints) + ".pdf");
        print_test::WriteWholeFile(copy, print_test::ReadWholeFile(s_server->OutputOf(PdfQueue)));
        return copy;
    }

    static std::unique_ptr<PrivateCupsServer> s_server;
    print::PrintSettings m_settings;
    print::PrinterSelection m_selection;
    print_test::ScratchFolder m_scratch;
    int m_prints = 0;
};

std::unique_ptr<PrivateCupsServer> PrinterQueues::s_server;

TEST_F(PrinterQueues, ThePaperListComesFromTheQueuesPpd) {
    print::CPaperList papers;
    ASSERT_EQ(papers.LoadForPrinter(PaperQueue, print::SystemPrinters()), print::PaperListLoaded);
    ASSERT_EQ(papers.Count(), 6);
    std::map<std::string, int> byName;
    for (int i = 0; i < papers.Count(); ++i) {
        byName[papers.GetPaperName(i)] = i;
    }
    ASSERT_TRUE(byName.contains("A4") && byName.contains("B10") && byName.contains("A2"));
    const print::PaperDimensions a4 = papers.GetPaperSize(byName["A4"]);
    EXPECT_NEAR(a4.x, 2100, 3);
    EXPECT_NEAR(a4.y, 2970, 3);
    EXPECT_EQ(papers.GetPaperId(byName["A4"]), 9);
    EXPECT_EQ(papers.GetPaperId(byName["A2"]), 66);
    // The sizes without a system id are numbered from 256 up, each its own.
    const uint16_t b10 = papers.GetPaperId(byName["B10"]);
    EXPECT_GE(b10, print::PrivatePaperIdBase);
    std::set<uint16_t> ids;
    for (int i = 0; i < papers.Count(); ++i) {
        ids.insert(papers.GetPaperId(i));
    }
    EXPECT_EQ(ids.size(), 6u);

    EXPECT_EQ(papers.FindPaperId("A2"), 66);
    EXPECT_EQ(papers.FindPaperId("B1"), b10); // the only name that holds "B1"
    EXPECT_EQ(papers.FindPaperId("A0"), 0);
    EXPECT_EQ(papers.FindPaperId("A3"), 8);
    EXPECT_EQ(papers.LoadForPrinter("No_Such_Queue", print::SystemPrinters()),
              print::PaperListNoPrinter);
}

TEST_F(PrinterQueues, ThePaperOfTheDrawingReachesThePrinter) {
    m_selection.names->device = PaperQueue;
    m_selection.mode->queue = PaperQueue;
    m_settings.paperSet = 1;
    m_settings.paperNo = 2; // A2, landscape
    ASSERT_TRUE(
        print::SetPrinterPaperForDrawing(m_settings, *m_selection.mode, print::SystemPrinters()));
    std::unique_ptr<QPrinter> printer = print::CreatePrinterDC(m_selection);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A2);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    const print::PrinterMode read = print::PrinterModeOf(*printer);
    EXPECT_EQ(read.paperSize, 66);
    EXPECT_EQ(read.orientation, print::LandscapeOrientation);
}

// The page lies as the drawing's paper lies once Rotate has turned it: a landscape drawing is
// not cut by an upright page, whatever way the queue's paper stands.
TEST_F(PrinterQueues, ThePageLiesAsTheDrawingsPaper) {
    for (const int16_t rotate : {0, 1}) {
        m_settings.rotate = rotate;
        std::unique_ptr<QPrinter> printer =
            print::SelectAppPrinter(m_selection, m_print, m_settings, print::SystemPrinters());
        ASSERT_NE(printer, nullptr);
        EXPECT_EQ(printer->pageLayout().orientation(),
                  rotate != 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
        EXPECT_EQ(printer->width() > printer->height(), rotate == 0);
    }
    m_print.header.paperWidth = 210;
    m_print.header.paperHeight = 297;
    m_settings.rotate = 0;
    EXPECT_EQ(print::SelectAppPrinter(m_selection, m_print, m_settings, print::SystemPrinters())
                  ->pageLayout()
                  .orientation(),
              QPageLayout::Portrait);
}

TEST_F(PrinterQueues, APrintSendsOnePageWithoutDivisionAndEveryPageWithIt) {
    const int tiles = ExpectedTiles();
    ASSERT_GT(tiles, 1);
    const std::string single = PrintOnce();
    print_test::ExpectQpdfAccepts(single, m_scratch.Path());
    EXPECT_EQ(PdfPages(single), 1);
    // The page shows the drawing's lines.
    if (const std::optional<print_test::Raster> page =
            print_test::RenderPage(single, 1, m_scratch.Path())) {
        int dark = 0;
        for (int y = 0; y < page->height; ++y) {
            for (int x = 0; x < page->width; ++x) {
                dark += page->Pixel(x, y) != 0xFFFFFF ? 1 : 0;
            }
        }
        EXPECT_GT(dark, page->height); // at least one line top to bottom
    }
    // The job's title, read back from the scheduler.
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, PdfQueue, 0, CUPS_WHICHJOBS_ALL);
    ASSERT_GT(count, 0);
    EXPECT_STREQ(jobs[count - 1].title, "Corvex - plan.vkt");
    cupsFreeJobs(count, jobs);

    m_settings.division = 1;
    const std::string divided = PrintOnce();
    print_test::ExpectQpdfAccepts(divided, m_scratch.Path());
    EXPECT_EQ(PdfPages(divided), tiles);
}

TEST_F(PrinterQueues, WithoutAQueueThereIsNoPrinter) {
    m_selection.names->device = "No_Such_Queue";
    EXPECT_EQ(print::CreatePrinterDC(m_selection), nullptr);
    m_selection.names.reset();
    EXPECT_EQ(print::CreatePrinterDC(m_selection), nullptr);
    QueueJobHost host(m_selection);
    EXPECT_EQ(print::PrintDrawing(host, 0, nullptr, m_print, m_settings, "plan.vkt"),
              print::PrintJobResult::NoDevice);
    // The preview says that there is no printer instead of staying blank.
    AnsweringPagesHost pages;
    print::CPrintPreviewView view(PreviewParts(pages));
    view.show();
    QApplication::processEvents();
    const auto* missing = view.findChild<QLabel*>("NoPrinter");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isVisible());
    EXPECT_EQ(missing->text().toStdString(), print::NoPrinterSetUpText);
    EXPECT_EQ(view.PageCount(), 0);
    print::ReleaseAppPrinter();
}

// The preview steps through the tiles with content; Esc ends it once.
TEST_F(PrinterQueues, ThePreviewShowsTheTilesWithContent) {
    m_settings.division = 1;
    AnsweringPagesHost host;
    print::PreviewViewParts parts = PreviewParts(host);
    int ended = 0;
    parts.ended = [&ended] { ++ended; };
    print::CPrintPreviewView view(std::move(parts));
    view.resize(600, 500);
    view.show();
    QApplication::processEvents();
    const int tiles = ExpectedTiles(true);
    ASSERT_GT(tiles, 1);
    EXPECT_EQ(view.PageCount(), tiles);
    for (int page : {1, tiles + 3, -2}) {
        view.SetCurrentPage(page);
    }
    EXPECT_EQ(view.CurrentPage(), 0);
    // The sheet keeps the page's proportions and grows with the zoom.
    const QRect fit = view.PageRect();
    const QPrinter& printer = *print::AppPrinter();
    EXPECT_NEAR(static_cast<double>(fit.width()) / fit.height(),
                static_cast<double>(printer.width()) / printer.height(), 0.02);
    view.ZoomIn();
    EXPECT_GT(view.PageRect().width(), fit.width() * 3 / 2);
    view.ZoomOut();
    EXPECT_EQ(view.PageRect().size(), fit.size());
    QTest::keyClick(&view, Qt::Key_Escape);
    view.ClosePreview();
    EXPECT_EQ(ended, 1);
    print::ReleaseAppPrinter();
}

// The preview's first page through the painter device matches the raster device's image of the
// same tile.
TEST_F(PrinterQueues, ThePreviewsFirstPageMatchesTheRenderersImageOfTheTile) {
    m_settings.division = 1;
    AnsweringPagesHost host;
    const print::PrinterPageMetrics metrics{800, 1100, 96, 96};
    QImage image(metrics.horzRes, metrics.vertRes, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        platform::PainterDevice device(painter, {0, 0, metrics.horzRes, metrics.vertRes});
        print::PrintPreviewPages pages;
        ASSERT_GT(pages.PreparePrintPages(m_print, m_settings, &device, metrics, host), 0);
        pages.RenderPrintPreviewPage(0);
    }
    platform::RasterDevice raster(metrics.horzRes, metrics.vertRes);
    print::PrintPreviewPages pages;
    ASSERT_GT(pages.PreparePrintPages(m_print, m_settings, &raster, metrics, host), 0);
    pages.RenderPrintPreviewPage(0);
    int inked = 0;
    int different = 0;
    for (int y = 0; y < metrics.vertRes; ++y) {
        for (int x = 0; x < metrics.horzRes; ++x) {
            const bool paper = (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
            const bool rasterPaper = raster.Pixel(x, y) == platform::White;
            inked += rasterPaper ? 0 : 1;
            different += paper != rasterPaper ? 1 : 0;
        }
    }
    ASSERT_GT(inked, metrics.vertRes);
    // Lines may differ in their end pixels only.
    EXPECT_LE(different, inked / 20);
}

} // namespace
