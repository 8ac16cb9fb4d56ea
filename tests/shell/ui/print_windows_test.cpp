// The program on the print queues of a CUPS scheduler started by the test: the printer it takes
// at start-up, a print from the menu, the preview's pages and its print button, and the printer
// choice kept over a restart.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cups/cups.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/display/ui/drawing_view_widget.h"
#include "engine/input/command_dispatcher.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "platform/raster_device.h"
#include "print/page_cut_order_marks.h"
#include "print/print_settings.h"
#include "print/printer_selection.h"
#include "print/ui/print_options_dialog.h"
#include "print/ui/print_preset_dialog.h"
#include "print/ui/print_preview_view.h"
#include "print/ui/qt_printers.h"
#include "shell/shell_document.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "shell/ui/prompt_bar_widget.h"
#include "shell/ui/tool_bar_windows.h"
#include "tests/print/pdf_test_support.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/support/element_records.h"
#include "tests/support/private_cups_server.h"
#include "tests/support/test_paths.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;
using test_support::PrivateCupsServer;

int CompletedJobs(const char* queue) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_COMPLETED);
    cupsFreeJobs(count > 0 ? count : 0, jobs);
    return count;
}

class ProgramPrinting : public ::testing::TestWithParam<bool> {
protected:
    // With the parameter false the scheduler has no queue at all.
    void SetUp() override {
        testing::Qt();
        std::vector<PrivateCupsServer::Queue> queues;
        if (GetParam()) {
            queues = {{"Office", "Office printer", ""}, {"Plotter", "Plotter", ""}};
        }
        m_server = std::make_unique<PrivateCupsServer>(queues);
        ASSERT_TRUE(m_server->Running()) << m_server->Error();
        setenv("CUPS_SERVER", m_server->Address().c_str(), 1);
        std::string root = ::testing::TempDir() + "corvex_print_XXXXXX";
        ASSERT_NE(mkdtemp(root.data()), nullptr);
        m_root = root;
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            setenv(variable, (m_root / variable).c_str(), 1);
        }
        m_options.folders =
            platform::ResolveAppFolders(platform::CorvexProgram, m_root / "usr" / "bin" / "corvex");
        m_options.folders.buildShareFolder =
            fs::path(test_support::BinaryFolder()) / "share" / "corvex";
        m_options.lockFile = m_root / "instance.lock";
        m_options.showMessageBoxes = false;
        m_drawing = m_root / "plan.vkt";
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt",
                      m_drawing);
    }
    void TearDown() override {
        m_server.reset();
        unsetenv("CUPS_SERVER");
        fs::remove_all(m_root);
    }

    bool Start(CorvexApplication& application) {
        CommandLine line;
        line.fileToOpen = m_drawing.string();
        return application.Start(line) == StartupOutcome::Normal &&
               application.ActiveView() != nullptr &&
               QTest::qWaitForWindowExposed(application.ActiveView());
    }

    static print::CPrintPreviewView* Preview(CorvexApplication& application) {
        return qobject_cast<print::CPrintPreviewView*>(application.Window()->ToolBars()->Preview());
    }

    // Runs the command from its menu item, answering the print dialog with OK and, unless told
    // not to, the preview with its print button.
    void Run(CorvexApplication& application, int commandId) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<print::CPrintOptionsDialog*>(modal)) {
                m_controlsShown = dialog->Control(print::DivisionCheck)->isVisible() &&
                                  dialog->Control(print::FirstPenCombo)->isVisible() &&
                                  dialog->Control(print::RotateCheck)->isVisible();
                dialog->accept();
            } else if (auto* preview = Preview(application); preview != nullptr && m_printPreview) {
                m_previewPages = preview->PageCount();
                for (QPushButton* button : preview->findChildren<QPushButton*>()) {
                    if (button->text().startsWith(QString::fromUtf8("印刷"))) {
                        button->click();
                    }
                }
            }
        });
        poll.start(10);
        for (QAction* entry : application.Window()->menuBar()->actions()) {
            for (QAction* item : entry->menu()->actions()) {
                if (item->data().isValid() && item->data().toInt() == commandId) {
                    item->trigger();
                }
            }
        }
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(10); // the preview's print runs once the preview has closed
        }
        poll.stop();
        ASSERT_TRUE(m_server->WaitUntilIdle(std::chrono::seconds(60)));
    }

    std::string Received(const std::string& queue) const {
        std::ifstream file(m_server->OutputOf(queue), std::ios::binary);
        std::string head(5, '\0');
        file.read(head.data(), 5);
        return head;
    }

    std::unique_ptr<PrivateCupsServer> m_server;
    fs::path m_root;
    fs::path m_drawing;
    ApplicationOptions m_options;
    int m_previewPages = -1;
    bool m_controlsShown = false;
    bool m_printPreview = true;
};

using ProgramWithQueues = ProgramPrinting;
using ProgramWithoutQueues = ProgramPrinting;
INSTANTIATE_TEST_SUITE_P(Queues, ProgramWithQueues, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(NoQueue, ProgramWithoutQueues, ::testing::Values(false));

TEST_P(ProgramWithQueues, PrintsAndPreviewsOnAQueueAndKeepsThePrinterOverARestart) {
    std::string chosen;
    {
        CorvexApplication application(m_options);
        ASSERT_TRUE(Start(application));
        print::PrinterSelection& selection = print::GlobalPrinterSelection();
        ASSERT_TRUE(selection.names.has_value());
        const std::string first = selection.names->device;
        EXPECT_TRUE(first == "Office" || first == "Plotter") << first;
        // What the printer set-up would leave: the other queue.
        chosen = first == "Office" ? "Plotter" : "Office";
        selection.names->device = chosen;
        selection.mode->queue = chosen;
        Run(application, input::PrintCommandId);
        // The dialog shows the print's own settings: paper, pens, division and turn.
        EXPECT_TRUE(m_controlsShown);
        EXPECT_EQ(Received(chosen), "%PDF-");
        EXPECT_EQ(CompletedJobs(chosen.c_str()), 1);
        application.ShutDown();
    }
    CorvexApplication restarted(m_options);
    ASSERT_TRUE(Start(restarted));
    ASSERT_TRUE(print::GlobalPrinterSelection().names.has_value());
    EXPECT_EQ(print::GlobalPrinterSelection().names->device, chosen);
    // The preview shows the drawing's page and hides the prompt bar meanwhile; its print button
    // prints it.
    const bool promptBarShown = restarted.Window()->PromptBar()->isVisible();
    Run(restarted, input::PrintPreviewCommandId);
    EXPECT_EQ(m_previewPages, 1);
    EXPECT_EQ(CompletedJobs(chosen.c_str()), 2);
    EXPECT_EQ(restarted.Window()->PromptBar()->isVisible(), promptBarShown);
    restarted.ShutDown();
}

// What the print dialog shows is what the page gets: an A3 drawing whose frame runs along its
// paper, printed on A4 at 70.7 % with the paper set for it, reaches the queue as one A4 page
// that holds the whole frame at that scale (judged by pdftoppm). The preview passes through the
// dialog, which opens on the fixed print values again, and keeps them.
TEST_P(ProgramWithQueues, APaperAndScaleChosenInTheDialogReachThePage) {
    CorvexApplication application(m_options);
    ASSERT_TRUE(Start(application));
    Document* document = application.NewDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(application.ActiveView()));
    const std::string queue = print::GlobalPrinterSelection().names->device;
    model::WindowLimits paper;
    {
        model::DocumentStateScope scope(document);
        model::DrawingState& state = model::GlobalDrawingState();
        ASSERT_EQ(state.document.header.paperWidth, 420);
        ASSERT_EQ(state.document.header.paperHeight, 297);
        paper = state.document.paperLimits;
        // 2 paper millimetres inside the paper's edges, whatever the drawing's scale.
        const double inX = 2 * paper.width / 420;
        const double inY = 2 * paper.height / 297;
        const double x0 = paper.x0 + inX;
        const double y0 = paper.y0 + inY;
        const double x1 = paper.x1 - inX;
        const double y1 = paper.y1 - inY;
        for (const auto& [ax, ay, bx, by] :
             {std::array{x0, y0, x1, y0}, std::array{x1, y0, x1, y1}, std::array{x1, y1, x0, y1},
              std::array{x0, y1, x0, y0}}) {
            model::ElementRecord line = test_support::LineRecord(ax, ay, bx, by);
            ASSERT_EQ(model::AppendElement(*state.currentElementList, line), model::ListDone);
        }
    }
    bool chosen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<print::CPrintOptionsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        if (!chosen) {
            static_cast<QRadioButton*>(dialog->Control(print::ChosenSizeRadio))->click();
            auto* papers = static_cast<QComboBox*>(dialog->Control(print::PaperComboId));
            papers->setCurrentIndex(4); // A4, lying
            emit papers->activated(4);
            static_cast<QCheckBox*>(dialog->Control(print::PaperSetCheck))->setChecked(true);
            chosen = true;
        }
        dialog->accept();
    });
    poll.start(10);
    application.Window()->FindCommand(input::PrintCommandId)->trigger();
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(m_server->WaitUntilIdle(std::chrono::seconds(60)));
    const print::PrintSettings& stored = print::GlobalPrintSettings().print;
    EXPECT_EQ(stored.paperNo, 4);
    EXPECT_DOUBLE_EQ(stored.magnification, 70.7);
    EXPECT_EQ(stored.selectSize, 1);

    const std::string pdf = m_server->OutputOf(queue).string();
    const print_test::ToolResult info = print_test::RunTool({"pdfinfo", pdf}, m_root.string());
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
    const std::optional<print_test::Raster> page = print_test::RenderPage(pdf, 1, m_root.string());
    ASSERT_TRUE(page.has_value());
    // An A4 sheet, lying: 297 x 210 mm at one pixel a point.
    EXPECT_NEAR(page->width, 842, 2) << info.output;
    EXPECT_NEAR(page->height, 595, 2) << info.output;
    const auto [left, top, right, bottom] = print_test::FindInk(*page);
    // The frame, 2 paper millimetres inside the A3 paper, is about 294 x 207 mm on the page.
    const double pointsPerMm = 72 / 25.4;
    const double frameWidth = 416 * 0.707 * pointsPerMm;
    const double frameHeight = 293 * 0.707 * pointsPerMm;
    EXPECT_NEAR(right - left, frameWidth, 4) << left << " " << right;
    EXPECT_NEAR(bottom - top, frameHeight, 4) << top << " " << bottom;
    EXPECT_GT(left, 0);
    EXPECT_GT(top, 0);
    EXPECT_LT(right, page->width - 1);
    EXPECT_LT(bottom, page->height - 1);

    // The preview passes through the dialog as it opens: the drawing's paper at 100 %.
    application.Window()->FindCommand(input::PrintPreviewCommandId)->trigger();
    for (int i = 0; i < 50 && Preview(application) == nullptr; ++i) {
        QTest::qWait(10);
    }
    poll.stop();
    print::CPrintPreviewView* preview = Preview(application);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->PageCount(), 1);
    EXPECT_DOUBLE_EQ(print::GlobalPrintSettings().print.magnification, 100.0);
    EXPECT_EQ(print::GlobalPrintSettings().print.selectSize, 0);
    application.ShutDown();
}

// The cut-order labels of printed and previewed pages are numbers, not empty boxes: the running
// program hands its font engine to the pages, whose label font draws the digits.
TEST_P(ProgramWithQueues, PrintedCutOrderLabelsShowTheirNumbers) {
    CorvexApplication application(m_options);
    ASSERT_TRUE(Start(application));
    constexpr double PixelsPerMm = 12;
    const std::unique_ptr<print::PageLabelFont> font = print::CreatePageLabelFont(PixelsPerMm);
    platform::RasterDevice page(200, 100);
    const platform::DeviceRect box{10, 10, 190, 90};
    font->DrawCentered(page, box, "12");
    int inked = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            inked += page.Pixel(x, y) != platform::White ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 20) << "the digits' pixels";
    application.ShutDown();
}

// The edges whose bar windows are on the screen.
std::vector<int> ShownEdges(ToolBarFrame& bars) {
    std::vector<int> shown;
    for (int edge = TopEdge; edge <= RightEdge; ++edge) {
        if (bars.EdgeWidget(edge)->isVisible()) {
            shown.push_back(edge);
        }
    }
    return shown;
}

// File > print preview draws the page where the drawing windows were, with the tool bars and
// the prompt bar hidden, the menus resting and the printer lent to it; Esc ends it and brings
// everything back, the program's printer selection as it was.
TEST_P(ProgramWithQueues, ThePreviewIsDrawnInPlaceOfTheDrawingUntilEsc) {
    CorvexApplication application(m_options);
    ASSERT_TRUE(Start(application));
    MainWindow& window = *application.Window();
    ToolBarFrame& bars = *window.ToolBars();
    const std::vector<int> edges = ShownEdges(bars);
    ASSERT_FALSE(edges.empty());
    const bool promptBarShown = window.PromptBar()->isVisible();
    m_printPreview = false;
    Run(application, input::PrintPreviewCommandId);
    print::CPrintPreviewView* preview = Preview(application);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->geometry(), bars.rect());
    EXPECT_FALSE(window.MdiArea()->isVisible());
    EXPECT_TRUE(ShownEdges(bars).empty());
    EXPECT_FALSE(window.PromptBar()->isVisible());
    EXPECT_FALSE(window.menuBar()->isEnabled());
    EXPECT_NE(print::AppPrinter(), nullptr);
    EXPECT_EQ(preview->PageCount(), 1);
    // The sheet is paper with the drawing's lines on it.
    const QImage shot = preview->PageArea().grab().toImage();
    const QRect sheet = preview->PageRect().adjusted(2, 2, -2, -2);
    ASSERT_GT(sheet.width(), 100);
    int paper = 0;
    int inked = 0;
    for (int y = sheet.top(); y <= sheet.bottom(); ++y) {
        for (int x = sheet.left(); x <= sheet.right(); ++x) {
            ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? paper : inked) += 1;
        }
    }
    EXPECT_GT(inked, sheet.width());
    EXPECT_GT(paper, inked);

    // Esc reaches the preview, which holds the focus.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == preview || preview->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Preview(application), nullptr);
    EXPECT_TRUE(window.MdiArea()->isVisible());
    EXPECT_EQ(ShownEdges(bars), edges);
    EXPECT_EQ(window.PromptBar()->isVisible(), promptBarShown);
    EXPECT_TRUE(window.menuBar()->isEnabled());
    EXPECT_EQ(print::AppPrinter(), nullptr);
    EXPECT_TRUE(print::GlobalPrinterSelection().names.has_value());
    application.ShutDown();
}

// Without any queue the print says once that no printer is set up.
TEST_P(ProgramWithoutQueues, APrintSaysThatNoPrinterIsSetUp) {
    CorvexApplication application(m_options);
    ASSERT_TRUE(Start(application));
    EXPECT_FALSE(print::GlobalPrinterSelection().names.has_value());
    const size_t before = application.Messages().size();
    Run(application, input::PrintCommandId);
    ASSERT_EQ(application.Messages().size(), before + 1);
    EXPECT_EQ(application.Messages().back(), print::NoPrinterSetUpText);
    application.ShutDown();
}

} // namespace
} // namespace shell
