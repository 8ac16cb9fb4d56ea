// The viewer's print command on a print queue of the test's own: reached from the File menu,
// the print dialog answered with OK, the job's PDF checked by qpdf and rendered by pdftoppm. The
// printed page shows the path as the active view projects it: the views from above and from the
// front print different pictures of one program.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/app_folders.h"
#include "print/printer_selection.h"
#include "print/ui/output_dialog.h"
#include "print/ui/print_options_dialog.h"
#include "print/ui/print_preview_view.h"
#include "print/ui/qt_printers.h"
#include "shell/ui/prompt_bar_widget.h"
#include "shell/ui/tool_bar_windows.h"
#include "tests/print/pdf_test_support.h"
#include "tests/support/private_cups_server.h"
#include "tests/support/test_paths.h"
#include "viewer/ui/lumora_application.h"
#include "viewer/ui/pen_width_dialog.h"
#include "viewer/ui/projection_frame.h"
#include "viewer/ui/projection_view.h"
#include "viewer/ui/viewer_main_window.h"
#include "viewer/viewer_print.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libcups\n";
}

namespace viewer {
namespace {

namespace fs = std::filesystem;
using test_support::PrivateCupsServer;

QApplication& Qt() {
    static int argc = 1;
    static char name[] = "viewer_print_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

class ViewerPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        Qt();
        m_server = std::make_unique<PrivateCupsServer>(
            std::vector<PrivateCupsServer::Queue>{{"Office", "Office printer", ""}});
        ASSERT_TRUE(m_server->Running()) << m_server->Error();
        setenv("CUPS_SERVER", m_server->Address().c_str(), 1);
        std::string root = ::testing::TempDir() + "lumora_print_XXXXXX";
        ASSERT_NE(mkdtemp(root.data()), nullptr);
        m_root = root;
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            setenv(variable, (m_root / variable).c_str(), 1);
        }
        m_preview = m_root / "PREVIEW.DAT";
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "viewer" / "preview_program.nc",
                      m_preview);
    }
    void TearDown() override {
        if (m_application) {
            m_application->ShutDown();
            m_application.reset();
        }
        m_server.reset();
        unsetenv("CUPS_SERVER");
        fs::remove_all(m_root);
    }

    // The viewer on the preview file, or on the file given.
    void Start(const fs::path& file = {}) {
        LumoraOptions options;
        options.folders =
            platform::ResolveAppFolders(platform::LumoraProgram, m_root / "bin" / "lumora");
        m_application = std::make_unique<LumoraApplication>(std::move(options));
        const std::vector<std::string> arguments = {"/PCB",
                                                    (file.empty() ? m_preview : file).string()};
        ASSERT_TRUE(m_application->Start(ParseViewerCommandLine(arguments)));
    }

    QAction* FileMenuItem(int commandId) {
        for (QAction* entry : m_application->Window()->menuBar()->actions()) {
            for (QAction* item : entry->menu()->actions()) {
                if (item->data().isValid() && item->data().toInt() == commandId) {
                    return item;
                }
            }
        }
        return nullptr;
    }

    // The File menu's print, the dialog answered with OK after answer; the queue's output as a
    // page picture.
    std::optional<print_test::Raster>
    PrintFromTheMenu(const std::string& copyName,
                     std::function<void(print::CPrintOptionsDialog&)> answer = {}) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [this, answer] {
            if (auto* dialog =
                    qobject_cast<print::CPrintOptionsDialog*>(QApplication::activeModalWidget())) {
                if (answer) {
                    answer(*dialog);
                }
                m_divisionShown = dialog->Control(print::DivisionCheck)->isVisible();
                m_swatches = 0;
                for (PenColorButton* swatch : dialog->findChildren<PenColorButton*>()) {
                    m_swatches += swatch->isVisible() ? 1 : 0;
                }
                dialog->accept();
            }
        });
        poll.start(10);
        QAction* item = FileMenuItem(PrintCommandId);
        EXPECT_NE(item, nullptr);
        EXPECT_TRUE(item != nullptr && item->isEnabled());
        if (item != nullptr) {
            item->trigger();
        }
        poll.stop();
        EXPECT_TRUE(m_server->WaitUntilIdle(std::chrono::seconds(60)));
        const fs::path copy = m_root / copyName;
        std::error_code error;
        fs::copy_file(m_server->OutputOf("Office"), copy, fs::copy_options::overwrite_existing,
                      error);
        EXPECT_FALSE(error) << error.message();
        std::ifstream file(copy, std::ios::binary);
        std::string head(5, '\0');
        file.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-");
        print_test::ExpectQpdfAccepts(copy.string(), m_root.string());
        return print_test::RenderPage(copy.string(), 1, m_root.string());
    }

    static int InkPixels(const print_test::Raster& page) {
        int ink = 0;
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) {
                ink += page.Pixel(x, y) != 0xFFFFFF ? 1 : 0;
            }
        }
        return ink;
    }

    std::unique_ptr<PrivateCupsServer> m_server;
    fs::path m_root;
    fs::path m_preview;
    std::unique_ptr<LumoraApplication> m_application;
    bool m_divisionShown = false;
    int m_swatches = 0;
};

TEST_F(ViewerPrintTest, TheFileMenuPrintsTheActiveViewsProjection) {
    Start();
    ViewerMainWindow* window = m_application->Window();
    ASSERT_TRUE(print::GlobalPrinterSelection().names.has_value());
    window->FindCommand(1605)->trigger(); // X-Y, from above
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_application->Projections()->ActiveProjectionView()));
    const std::optional<print_test::Raster> above = PrintFromTheMenu("above.pdf");
    ASSERT_TRUE(above.has_value());
    EXPECT_GT(InkPixels(*above), 50);
    EXPECT_TRUE(m_divisionShown); // the viewer's dialog shows all its controls
    EXPECT_EQ(m_swatches, 12);

    window->FindCommand(1609)->trigger(); // X-Z, from the front
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_application->Projections()->ActiveProjectionView()));
    const std::optional<print_test::Raster> front = PrintFromTheMenu("front.pdf");
    ASSERT_TRUE(front.has_value());
    EXPECT_GT(InkPixels(*front), 50);
    EXPECT_NE(above->rgb, front->rgb);

    // The title names the whole path; the profile keeps the viewer's eleven keys only.
    EXPECT_EQ(print::PrintJobTitle(m_preview.string(), ViewerPrintJobStyle()),
              "KESTREL CAD - " + m_preview.string());
}

// A drawing with a bitmap, opened in the viewer and printed from the File menu on the queue
// whose output is a PDF file (a queue that defaults to grey): in colour the bitmap's red fills its
// box on the page, in monochrome the grey of that red does.
TEST_F(ViewerPrintTest, ADrawingsBitmapReachesThePrintedPageInColourAndInGrey) {
    const fs::path drawing = m_root / "bitmap.vkt";
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine" / "files" /
                      "bitmap_drawing.vkt",
                  drawing);
    Start(drawing);
    m_application->Window()->FindCommand(1605)->trigger(); // X-Y, from above
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_application->Projections()->ActiveProjectionView()));
    struct Case {
        int radio; // 303 colour, 304 monochrome
        std::function<bool(int r, int g, int b)> ofBitmap;
    };
    const Case cases[] = {
        {303, [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; }},
        {304,
         [](int r, int g, int b) {
             return std::abs(r - g) < 8 && std::abs(g - b) < 8 && r > 0x30 && r < 0xA0;
         }},
    };
    for (const Case& c : cases) {
        const std::optional<print_test::Raster> page = PrintFromTheMenu(
            "bitmap" + std::to_string(c.radio) + ".pdf", [&c](print::CPrintOptionsDialog& dialog) {
                qobject_cast<QAbstractButton*>(dialog.Control(c.radio))->click();
            });
        ASSERT_TRUE(page.has_value());
        int inBox = 0;
        for (int y = 0; y < page->height; ++y) {
            for (int x = 0; x < page->width; ++x) {
                const uint32_t pixel = page->Pixel(x, y);
                inBox += c.ofBitmap(pixel >> 16, (pixel >> 8) & 0xFF, pixel & 0xFF) ? 1 : 0;
            }
        }
        // 160 x 120 mm of the 297 x 210 mm page, less what the printable area cuts.
        EXPECT_GT(inBox, page->width * page->height / 4) << c.radio;
        EXPECT_LT(inBox, page->width * page->height / 2) << c.radio;
    }
}

// The dialog's preview button shows the preview in place of the projection windows, with the
// prompt bar hidden and the bar taken off the window; its close button brings both back.
TEST_F(ViewerPrintTest, ThePreviewHidesThePromptBarAndTheToolBarWhileItIsOpen) {
    Start();
    ViewerMainWindow* window = m_application->Window();
    shell::ToolBarFrame& frame = *window->ToolBars();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog =
                qobject_cast<print::CPrintOptionsDialog*>(QApplication::activeModalWidget())) {
            qobject_cast<QPushButton*>(dialog->Control(print::PreviewButton))->click();
        }
    });
    poll.start(10);
    FileMenuItem(PrintCommandId)->trigger();
    poll.stop();
    auto* preview = qobject_cast<print::CPrintPreviewView*>(frame.Preview());
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_GT(preview->PageCount(), 0);
    EXPECT_TRUE(window->statusBar()->isHidden());
    EXPECT_FALSE(window->PromptBar()->isVisible());
    EXPECT_EQ(frame.Model().Records().at(0).shown, 0);
    EXPECT_FALSE(frame.EdgeWidget(shell::TopEdge)->isVisible());
    EXPECT_FALSE(window->menuBar()->isEnabled());
    for (QPushButton* button : preview->findChildren<QPushButton*>()) {
        if (button->text().startsWith(QString::fromUtf8("閉じる"))) {
            button->click();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.Preview(), nullptr);
    EXPECT_EQ(print::AppPrinter(), nullptr);
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_FALSE(window->statusBar()->isHidden());
    const shell::BarRecord& bar = frame.Model().Records().at(0);
    EXPECT_NE(bar.shown, 0);
    EXPECT_EQ(bar.window, shell::TopEdge);
    EXPECT_GT(frame.EdgeWidget(shell::TopEdge)->height(), 0);
}

// The size chosen as A4 in the dialog, a print wider than high: the queue's A4 page is turned to
// hold it, and the whole path lies on it, clear of the page's edges.
TEST_F(ViewerPrintTest, APaperChosenInTheDialogHoldsTheWholePath) {
    Start();
    const std::optional<print_test::Raster> page =
        PrintFromTheMenu("a4.pdf", [](print::CPrintOptionsDialog& dialog) {
            qobject_cast<QAbstractButton*>(dialog.Control(print::ChosenSizeRadio))->click();
            auto* papers = qobject_cast<QComboBox*>(dialog.Control(print::PaperComboId));
            const int row = papers->findText(QStringLiteral("A4"));
            ASSERT_GE(row, 0);
            papers->setCurrentIndex(row);
            papers->activated(row);
        });
    ASSERT_TRUE(page.has_value());
    EXPECT_GT(page->width, page->height);
    const auto [left, top, right, bottom] = print_test::FindInk(*page);
    // The printable area ends some points inside the paper; the path ends well inside that.
    const int margin = page->width / 25;
    EXPECT_GT(left, margin);
    EXPECT_LT(right, page->width - margin);
    EXPECT_GT(top, margin);
    EXPECT_LT(bottom, page->height - margin);
}

} // namespace
} // namespace viewer
