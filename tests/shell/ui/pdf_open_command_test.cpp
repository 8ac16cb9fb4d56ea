// The File menu's "PDFファイルを開く" through the running program: the open dialog, the page
// choice of a file of more pages, and the page as a new drawing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/display/ui/drawing_view_widget.h"
#include "engine/files/ui/file_dialogs.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/settings/dialog_texts.h"
#include "engine/settings/shell_texts.h"
#include "print/pdf_content_interpreter.h"
#include "shell/shell_document.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/file_dialog_runs.h"
#include "shell/ui/main_window.h"
#include "tests/print/pdf_reader_test_support.h"
#include "tests/print/pdf_test_support.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/support/test_paths.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

// Expected positions and sizes below are given in PDF points, as the page gives them, and
// multiplied by this to compare with the drawing's millimetres: 72 points become 25.4 mm.
constexpr double Mm = print::PdfPointToMillimetre;

class PdfOpenCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        // Each test works in a home folder of its own. A failed assertion here skips the test
        // body, but TearDown still runs.
        m_root = testing::MakeCorvexHome("corvex_pdf_open_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
    }
    // The application is a local of the test body, so it is gone before its home folder is
    // deleted.
    void TearDown() override { fs::remove_all(m_root); }

    // Copies the file into the home folder, so the folder the program remembers for PDF files is
    // m_root, which the menu test checks. Asking for the same name twice overwrites the first
    // copy.
    fs::path Fixture(const std::string& name) const {
        const fs::path copy = m_root / name;
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "print/pdf_import" / name, copy,
                      fs::copy_options::overwrite_existing);
        return copy;
    }

    // File > "PDFファイルを開く", the file typed into the open dialog and, for a file of more
    // pages, the page typed into the page dialog. Whether the page dialog was shown.
    static bool OpenFromTheMenu(CorvexApplication& application, const fs::path& file, int page) {
        QAction* item = nullptr;
        for (QAction* entry : application.Window()->menuBar()->actions()) {
            for (QAction* action : entry->menu()->actions()) {
                // Items are matched by the command number in their data, not by their text.
                // toInt() gives 0 for an item without data, hence the isValid() test before it.
                if (action->data().isValid() && action->data().toInt() == OpenPdfCommand) {
                    item = action;
                }
            }
        }
        // A function that returns a value cannot use ASSERT, so the search may fail and the code
        // goes on; the null check before trigger() covers that case and the result is then false.
        EXPECT_NE(item, nullptr);
        bool asked = false;
        QTimer poll;
        // The dialogs are modal and hold up trigger() until they close, so they are answered from
        // this timer, which keeps firing inside their event loops. A tick with no modal widget, or
        // with another one, does nothing.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<files::CKSFileOpenDialog*>(modal)) {
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(QString::fromStdString(file.string()));
                // Calling the slot by name works whatever its C++ access, and in the same thread
                // it runs at once, after the name has been typed in.
                QMetaObject::invokeMethod(dialog, "accept");
            } else if (auto* pages = qobject_cast<QInputDialog*>(modal);
                       pages != nullptr && pages->objectName() == "pdfPageDialog") {
                // The upper limit is the page count of page.pdf, which ties this helper to files
                // of four pages once the page dialog appears.
                EXPECT_EQ(pages->intMaximum(), 4);
                // The caption is not cut: the dialog is wider than its title drawn larger and
                // bold by the window frame, with the frame's icon and buttons beside it.
                QFont caption = pages->font();
                caption.setBold(true);
                // pointSizeF() is -1 for a font sized in pixels, so this relies on the dialog's
                // font being sized in points.
                caption.setPointSizeF(caption.pointSizeF() * CaptionFontScale);
                EXPECT_GE(pages->width(),
                          QFontMetrics(caption).horizontalAdvance(pages->windowTitle()) +
                              FrameControlsWidth);
                EXPECT_EQ(pages->windowTitle(), QString::fromUtf8("PDFファイルを開く"));
                pages->setIntValue(page);
                asked = true;
                pages->accept();
            }
        });
        // Must start before trigger(), which otherwise would wait in the open dialog with nobody
        // to answer it.
        poll.start(5);
        if (item != nullptr) {
            item->trigger();
        }
        // Lets events the command left queued run while the timer can still answer a dialog they
        // open.
        QCoreApplication::processEvents();
        poll.stop();
        return asked;
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

// Deleted elements stay in the list with a state bit set and still count in recordCount, so they
// are filtered out here along with the other types.
std::vector<model::ElementRecord> Live(const model::ElementList& list, model::ElementType type) {
    std::vector<model::ElementRecord> found;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord r;
        model::ReadElement(list, n, r);
        if ((r.state & model::StateDeletedBit) == 0 && r.type == type) {
            found.push_back(r);
        }
    }
    return found;
}

// The line is in the drawing, shifted as the placement shifted the page.
bool HasLine(const std::vector<model::ElementRecord>& lines, double x1, double y1, double x2,
             double y2) {
    // The ends are compared in order, so a line stored from its second point to its first does not
    // match. Points are only scaled, with no offset added: 72, 72 to 300, 72 is looked for at
    // 25.4, 25.4 to 105.833, 25.4 mm.
    for (const model::ElementRecord& r : lines) {
        if (std::fabs(r.line.x1 - x1 * Mm) < 1e-3 && std::fabs(r.line.y1 - y1 * Mm) < 1e-3 &&
            std::fabs(r.line.x2 - x2 * Mm) < 1e-3 && std::fabs(r.line.y2 - y2 * Mm) < 1e-3) {
            return true;
        }
    }
    return false;
}

TEST_F(PdfOpenCommandTest, TheMenuOpensAChosenPageAsANewDrawing) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    const fs::path file = Fixture("page.pdf");
    // Opening a readable page must add no message, so the count is taken before and compared
    // after.
    const size_t messages = application.Messages().size();
    EXPECT_TRUE(OpenFromTheMenu(application, file, 1));
    EXPECT_EQ(application.Messages().size(), messages) << application.Messages().back();
    ASSERT_EQ(application.DocumentCount(), 1u);
    display::DrawingViewWidget* view = application.ActiveView();
    ASSERT_NE(view, nullptr);
    Document* document = DocumentOfView(*view);
    EXPECT_EQ(document->Title(), "page.pdf");
    // The title comes from the PDF, but the path stays empty: the drawing is new and has no file
    // of its own.
    EXPECT_TRUE(document->Path().empty());
    EXPECT_EQ(application.Settings().directories.pdfLoad, m_root.string());
    // The sheet takes the page's size.
    const model::DocumentState& state = document->Context().block.state;
    // 595.2756 by 841.8898 points is an A4 sheet, 210 by 297 mm.
    EXPECT_NEAR(state.paperLimits.width, 595.2756 * Mm, 0.01);
    EXPECT_NEAR(state.paperLimits.height, 841.8898 * Mm, 0.01);
    const std::vector<model::ElementRecord> lines =
        Live(state.mainElementList, model::ElementType::Line);
    EXPECT_TRUE(HasLine(lines, 72, 72, 300, 72));
    EXPECT_TRUE(HasLine(lines, 50, 600, 150, 600));
    // The texts the script drew, at their places and sizes (a scale of 2 for "SCALED").
    const std::vector<model::ElementRecord> texts =
        Live(state.mainElementList, model::ElementType::Text);
    const struct {
        const char* text;
        double x, y, size;
    } expected[] = {{"PLAIN", 100, 750, 12}, {"SCALED", 300, 300, 24}};
    for (const auto& e : expected) {
        const auto text = std::find_if(texts.begin(), texts.end(),
                                       [&](const auto& r) { return r.text.string == e.text; });
        // Stops the test before the end iterator would be dereferenced. For "SCALED" the checks
        // then expect 300 points as 105.833 mm and a height of 24 points as 8.467 mm.
        ASSERT_NE(text, texts.end()) << e.text;
        EXPECT_NEAR(text->text.x, e.x * Mm, 1e-3) << e.text;
        EXPECT_NEAR(text->text.y, e.y * Mm, 1e-3) << e.text;
        EXPECT_NEAR(text->text.height, e.size * Mm, 1e-3) << e.text;
    }
    application.ShutDown();
}

// Each file goes straight to OpenDocumentFile, without the menu, and must give no document and
// exactly one message of its own kind.
TEST_F(PdfOpenCommandTest, FilesWithoutAReadablePageShowTheirMessage) {
    print_test::ScratchFolder scratch;
    const fs::path encrypted = m_root / "locked.pdf";
    const print_test::ToolResult run =
        print_test::RunTool({"qpdf", "--encrypt", "user", "owner", "256", "--",
                             Fixture("one_page.pdf").string(), encrypted.string()},
                            scratch.Path());
    // Without the encrypted file the first case would test a missing file instead of a locked one.
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path shortPage = m_root / "short.pdf";
    // The l operator takes an x and a y; with the single number 5 the page's content is malformed.
    print_test::WriteWholeFile(shortPage.string(),
                               print_test::BuildPdf(print_test::OnePageBodies("5 l", "")));
    // Object streams of a compression the reader lacks hide the pages.
    const fs::path packed = m_root / "packed.pdf";
    std::string objects = print_test::ReadWholeFile(
        (fs::path(test_support::TestDataFolder()) / "print/pdf_reader/lines_objstm.pdf").string());
    for (size_t at = objects.find("/FlateDecode"); at != std::string::npos;
         at = objects.find("/FlateDecode", at)) {
        // Both names are 12 characters long, so the byte offsets in the file's cross-reference
        // data still hold. The new name does not contain the old one, so searching again from the
        // same place moves on.
        objects.replace(at, 12, "/JBIG2Decode");
    }
    print_test::WriteWholeFile(packed.string(), objects);
    const struct {
        fs::path file;
        std::string expected;
    } cases[] = {
        {encrypted, std::string(settings::DialogText(settings::ErrorCodeTextId(-23)))},
        {shortPage, std::string(settings::DialogText(settings::ErrorCodeTextId(-13)))},
        {packed, std::string(settings::ShellText(settings::PdfObjectsUnreadableText))},
        // A page of more strokes than the reader takes says so, not that the disk failed.
        {fs::path(test_support::TestDataFolder()) / "hostile/line_bomb.pdf",
         std::string(settings::ShellText(settings::PdfTooManyElementsText))},
    };
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    for (const auto& c : cases) {
        // One application runs all the cases and its messages pile up, so the count is taken anew
        // for each file.
        const size_t messages = application.Messages().size();
        EXPECT_EQ(application.OpenDocumentFile(c.file), nullptr);
        EXPECT_EQ(application.DocumentCount(), 0u);
        // Fatal, because the next check reads the last message, which must be the one this file
        // caused.
        ASSERT_EQ(application.Messages().size(), messages + 1);
        // The expected text need only be part of the message, which may hold more around it.
        EXPECT_NE(application.Messages().back().find(c.expected), std::string::npos)
            << application.Messages().back();
    }
    application.ShutDown();
}

} // namespace
} // namespace shell
