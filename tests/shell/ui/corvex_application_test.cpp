/*
 * Drives the real application object against a temporary home folder and checks its documents,
 * messages, files, prompt bar and drawn pixels. The fixture makes the home, installs a simple
 * element drawer and builds options whose settings and lock file lie in that home; a test then
 * constructs the application, calls Start and works through its public methods. Applications built
 * in one test share that lock and those settings, so one must shut down before the next can start,
 * and settings carry over. The QApplication, the display layer with its drawers, and the clipboard
 * are shared by the whole process, so tests must set what they depend on.
 */
#include "shell/ui/corvex_application.h"

#include <gtest/gtest.h>

#include <QAction>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QMimeData>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/display/display_layer.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/display/view_painting.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/settings/shell_texts.h"
#include "platform/raster_device.h"
#include "shell/clipboard_image.h"
#include "shell/shell_document.h"
#include "shell/ui/clipboard_format.h"
#include "shell/ui/main_window.h"
#include "shell/ui/prompt_bar_widget.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/support/test_paths.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker's runtime looks this function up by its exact C name, so it must stay
    // outside the namespaces. Each line of the result is one rule, here a pattern matched against
    // the frames of a leak's stack.
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

// Creates the one QApplication on the first call and returns the same object afterwards. A process
// may hold only one, so the tests share it.
QApplication& Qt() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static rather than locals that end with the call. The array ends in a null pointer as a real
    // argv does.
    static int argc = 1;
    static char name[] = "shell_ui_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: taking it down among the exit handlers runs after Qt's own
    // globals are gone.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Draws each element range as a frame of the drawing window and one pixel per element, so that
// the view's picture depends on the drawing without the real renderer.
int FrameDrawer(model::ElementList&, int32_t first, int32_t last, const model::DrawRequest&) {
    // The drawer gets no device as an argument: it takes the one the display layer has set for the
    // paint in progress, and so works only when called from within such a paint.
    platform::DrawDevice* device = display::Layer().currentDrawDC;
    const display::ViewTransform& view = display::CurrentView();
    device->SelectPen({platform::PenStyle::Solid, 1, platform::Rgb(255, 0, 0)});
    // A null brush leaves the rectangle's inside unfilled, so only the outline is drawn and the
    // paper stays visible.
    device->SelectBrush({platform::BrushStyle::Null, platform::White});
    device->Rectangle({view.pixelLeft + 2, 2, view.pixelRight - 2, view.pixelHeight - 2});
    for (int32_t element = first; element <= last; ++element) {
        // Elements fill rows of 50 pixels. Element 120 lands at x = pixelLeft + 4 + 20 and y = 4 +
        // 2, so a missing or extra element changes the picture.
        device->SetPixel(view.pixelLeft + 4 + element % 50, 4 + element / 50, platform::Black);
    }
    return 0;
}

// Each test gets its own fixture object and so its own home folder. The application is a local of
// the test body, which means it is destroyed before TearDown removes the files it works on.
class CorvexApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before a test creates widgets or touches the
        // clipboard.
        Qt();
        m_root = testing::MakeCorvexHome("corvex_app_");
        // A fatal failure here skips the test body, so no application is started on an empty root
        // path.
        ASSERT_FALSE(m_root.empty());
        display::InstallViewElementDrawers(FrameDrawer, FrameDrawer);
    }
    void TearDown() override {
        // The drawers are process-wide. Emptying them keeps this test's drawer, which may be a
        // lambda that refers to the test's locals, from being called by a later test.
        display::InstallViewElementDrawers({}, {});
        fs::remove_all(m_root);
    }

    // A private copy of a test file: other test programs open the same files at the same time,
    // and a drawing opened in place would find its lock taken by them.
    fs::path Fixture(const std::string& folder, const std::string& name) const {
        // The folder is not part of the copy's path, so files fetched from different folders
        // become neighbours under data, and two with the same name would overwrite each other. The
        // name may hold a subfolder, as in "extents/stale_extents.dxf", which is why the parent
        // folder is created first.
        const fs::path copy = m_root / "data" / name;
        fs::create_directories(copy.parent_path());
        fs::copy_file(fs::path(test_support::TestDataFolder()) / folder / name, copy,
                      fs::copy_options::overwrite_existing);
        return copy;
    }

    // The application started on a private copy of the sample drawing: its view, null when it
    // did not start so.
    display::DrawingViewWidget* StartOnSampleDrawing(CorvexApplication& application) const {
        // The application is passed in by reference because the returned view belongs to it: the
        // caller must keep the application alive while using the pointer.
        CommandLine line;
        line.fileToOpen = Fixture("engine/files", "sample_drawing.vkt").string();
        if (application.Start(line) != StartupOutcome::Normal) {
            return nullptr;
        }
        return application.ActiveView();
    }

    // Builds fresh options from m_root on each call, so repeated calls within a test name the same
    // settings file and the same lock. That is what lets a second application meet the first one's
    // lock or read what it saved.
    ApplicationOptions Options() const {
        ApplicationOptions options;
        // The program path only serves to derive the folders from a place inside the temporary
        // home. The share folder is replaced afterwards, because this assignment sets the whole
        // structure.
        options.folders =
            platform::ResolveAppFolders(platform::CorvexProgram, m_root / "usr" / "bin" / "corvex");
        // The generated data of this build stands in for an installed share folder.
        options.folders.buildShareFolder =
            fs::path(test_support::BinaryFolder()) / "share" / "corvex";
        // Keeping the lock in the temporary home stops parallel test programs from refusing each
        // other, while applications within one test still compete for it.
        options.lockFile = m_root / "instance.lock";
        // A modal box would wait for a user and hang the test. The texts are read from Messages()
        // instead.
        options.showMessageBoxes = false;
        return options;
    }

    // Lets the main window be shown before the bar repaints at once.
    static void Settle() { QCoreApplication::processEvents(); }

    // Set by SetUp and deleted with its contents by TearDown; files that a test writes belong
    // below it.
    fs::path m_root;
};

TEST_F(CorvexApplicationTest, StartsWithoutDocumentsAndShutsDownInOrder) {
    CorvexApplication application(Options());
    // An empty command line names no file, so the start must succeed with no document open.
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    EXPECT_TRUE(application.Window()->isVisible());
    EXPECT_EQ(application.DocumentCount(), 0u);
    EXPECT_EQ(application.StartupSteps().back(), StartupStep::ShowMainWindow);
    application.ShutDown();
    ASSERT_FALSE(application.ShutdownSteps().empty());
    EXPECT_EQ(application.ShutdownSteps().front(), ShutdownStep::SaveFrameMaximised);
    EXPECT_EQ(application.ShutdownSteps().back(), ShutdownStep::ReleaseInstanceLock);
    // The file is read only after ShutDown, when the settings have been written. Options() yields
    // the same path that the application was given.
    std::ifstream settings(Options().folders.settingsFile);
    std::string text((std::istreambuf_iterator<char>(settings)), {});
    EXPECT_NE(text.find("MaxMRU=10"), std::string::npos);
    EXPECT_NE(text.find("InitFrameSizeMax=Off"), std::string::npos);
}

TEST_F(CorvexApplicationTest, SecondInstanceIsRefusedWhileTheFirstRuns) {
    CorvexApplication first(Options());
    ASSERT_EQ(first.Start({}), StartupOutcome::Normal);
    {
        // The inner block destroys the refused instance while the first still runs. A refused
        // start leaves one message and no main window, so Window() must be checked for null after
        // a refusal.
        CorvexApplication second(Options());
        EXPECT_EQ(second.Start({}), StartupOutcome::Refused);
        ASSERT_EQ(second.Messages().size(), 1u);
        EXPECT_EQ(second.Messages()[0], settings::ShellText(settings::AlreadyRunningText));
        EXPECT_EQ(second.Window(), nullptr);
    }
    first.ShutDown();
    // The first object still exists at this point, so the third start shows that ShutDown itself
    // gives up the lock, without waiting for the destructor.
    CorvexApplication third(Options());
    EXPECT_EQ(third.Start({}), StartupOutcome::Normal);
}

TEST_F(CorvexApplicationTest, StartWithoutTheMachineListIsRefused) {
    ApplicationOptions options = Options();
    // Only the share folder differs from the usual options, so the refusal must come from what the
    // start looks for there.
    options.folders.buildShareFolder = m_root / "empty";
    CorvexApplication application(options);
    EXPECT_EQ(application.Start({}), StartupOutcome::Refused);
    ASSERT_EQ(application.Messages().size(), 1u);
    EXPECT_EQ(application.Messages()[0], settings::ShellText(settings::ReinstallText));
}

// The view's picture as the screen shows it against the display's own painting of the same
// view into a raster device of the same size; the number of pixels that differ.
int PixelsDifferingFromThePainting(display::DrawingViewWidget& view) {
    // This sets the process-wide ruler mode and leaves it at 0 for later callers. Together with
    // the cleared cursor mark it must come before Invalidate, so that the grabbed picture reflects
    // both.
    display::ProgramRulerMode() = 0;
    // The cursor mark is drawn over the painting: without it the two images must agree.
    view.Context().state.cursor.markFlags = 0;
    view.Invalidate();
    QImage grabbed = view.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The device takes its size from the grabbed picture, not from the widget, so both images have
    // the same pixel grid and the loop below can index them alike.
    platform::RasterDevice expected(grabbed.width(), grabbed.height());
    display::ViewPaintInput input;
    input.client.width = grabbed.width();
    input.client.height = grabbed.height();
    display::PaintDrawingView(view, expected, input);
    int differing = 0;
    for (int y = 0; y < grabbed.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(grabbed.constScanLine(y));
        for (int x = 0; x < grabbed.width(); ++x) {
            // The fourth byte of an RGB32 pixel carries no colour, so it is forced to 0xff before
            // the comparison. The expected pixels are stored row by row: with a width of 100, x =
            // 3 and y = 2 is entry 203. Each mismatch adds one.
            differing += (row[x] | 0xff000000u) != expected.Pixels()[y * expected.Width() + x];
        }
    }
    return differing;
}

TEST_F(CorvexApplicationTest, OpenedDrawingShowsTheRenderersImage) {
    CorvexApplication application(Options());
    CommandLine line;
    line.fileToOpen = Fixture("engine/files", "sample_drawing.vkt").string();
    ASSERT_EQ(application.Start(line), StartupOutcome::Normal);
    ASSERT_EQ(application.DocumentCount(), 1u);
    display::DrawingViewWidget* view = application.ActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(DocumentOfView(*view)->Title(), "sample_drawing.vkt");
    EXPECT_FALSE(DocumentOfView(*view)->IsModified());
    EXPECT_FALSE(DocumentOfView(*view)->NoFileLock());
    EXPECT_EQ(PixelsDifferingFromThePainting(*view), 0);
    QImage shown = view->Canvas()->grab().toImage();
    // Two blank images would also agree, so this looks for real drawing: the middle of row 2 lies
    // on the top edge of the frame that FrameDrawer draws.
    EXPECT_NE(shown.pixel(shown.width() / 2, 2), QColor(Qt::white).rgb());
    // The drawing window carries the program's icon, not the desktop's generic one.
    const QImage icon(
        QString::fromStdString(test_support::BinaryFolder() + "/share/corvex/CORVEX_ICON.XPM"));
    ASSERT_FALSE(icon.isNull());
    const QImage carried = view->window()->windowIcon().pixmap(icon.size()).toImage();
    // Both sides are brought to one pixel format, since the icon's file and the window's pixmap
    // may store the same picture differently.
    EXPECT_EQ(carried.convertToFormat(QImage::Format_ARGB32),
              icon.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(CorvexApplicationTest, ViewDrawsTheDrawingThroughTheElementRenderer) {
    // Removes the fixture's drawer before the application starts. The check below that a drawer is
    // present then cannot be met by FrameDrawer.
    display::InstallViewElementDrawers({}, {});
    CorvexApplication application(Options());
    display::DrawingViewWidget* view = StartOnSampleDrawing(application);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(display::ViewElementDrawer());
    EXPECT_EQ(PixelsDifferingFromThePainting(*view), 0);
    const QImage shown = view->Canvas()->grab().toImage();
    // The bottom right pixel serves as the paper's colour. A count above zero shows that the two
    // agreeing images are not both empty.
    const QRgb paper = shown.pixel(shown.width() - 1, shown.height() - 1);
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            inked += shown.pixel(x, y) != paper;
        }
    }
    EXPECT_GT(inked, 0);
}

// With the mouse pointer over a drawing view, the view's paint draws the drawing under the wait
// cursor and takes it down once it has painted; with the pointer elsewhere it shows none.
TEST_F(CorvexApplicationTest, AViewPaintsUnderTheWaitCursorWhileThePointerIsOverIt) {
    // Declared before the application, so it is destroyed after it: the installed lambda holds a
    // reference and may still be called while the application closes.
    std::vector<bool> waitingAtDraws;
    display::InstallViewElementDrawers(
        [&waitingAtDraws](model::ElementList& list, int32_t first, int32_t last,
                          const model::DrawRequest& request) {
            const QCursor* cursor = QApplication::overrideCursor();
            waitingAtDraws.push_back(cursor != nullptr && cursor->shape() == Qt::WaitCursor);
            return FrameDrawer(list, first, last, request);
        },
        FrameDrawer);
    const QPoint pointerBefore = QCursor::pos();
    CorvexApplication application(Options());
    display::DrawingViewWidget* view = StartOnSampleDrawing(application);
    ASSERT_NE(view, nullptr);
    QWidget* canvas = view->Canvas();
    for (const bool over : {true, false}) {
        SCOPED_TRACE(over ? "over the view" : "elsewhere");
        // The second position is 40 pixels left of and above the canvas corner, so it lies outside
        // the view wherever the window stands.
        QCursor::setPos(canvas->mapToGlobal(over ? canvas->rect().center() : QPoint(-40, -40)));
        waitingAtDraws.clear();
        view->Invalidate();
        // Grabbing renders the widget during the call, so the draws have been recorded when the
        // next line reads them.
        canvas->grab();
        // The expected list has exactly one entry, so this also checks that one paint calls the
        // drawer once: {true} over the view and {false} elsewhere.
        EXPECT_EQ(waitingAtDraws, std::vector<bool>{over});
        // Override cursors form a stack in Qt. One left behind would keep the wait cursor on the
        // whole application, so none may remain after the paint.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // The pointer belongs to the desktop session, not to the test, so its old position is put
    // back.
    QCursor::setPos(pointerBefore);
}

// The pixels of the view that are not the paper's colour.
int InkedPixels(display::DrawingViewWidget& view) {
    const QImage shown = view.Canvas()->grab().toImage();
    const QRgb paper = shown.pixel(shown.width() - 1, shown.height() - 1);
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            inked += shown.pixel(x, y) != paper;
        }
    }
    return inked;
}

// A user opens a DWG drawing (File > Open and the command line both come here): it opens as a new,
// untitled drawing whose circle the view draws through the element renderer, as the display paints
// the same elements.
TEST_F(CorvexApplicationTest, DwgDrawingOpensAndTheViewShowsIt) {
    display::InstallViewElementDrawers({}, {});
    CorvexApplication application(Options());
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    Document* opened = application.OpenDocumentFile(Fixture("exchange/dwg", "2000_circle.dwg"));
    // The first message is added to the failure text only if there is one, because indexing an
    // empty list is undefined.
    ASSERT_NE(opened, nullptr) << (application.Messages().empty() ? "" : application.Messages()[0]);
    // The empty path marks the document as having no file of its own, although the title still
    // shows the name it was read from.
    EXPECT_TRUE(opened->Path().empty());
    EXPECT_EQ(opened->Title(), "2000_circle.dwg");
    EXPECT_FALSE(opened->IsModified());
    display::DrawingViewWidget* view = application.ActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(DocumentOfView(*view), opened);
    EXPECT_EQ(PixelsDifferingFromThePainting(*view), 0);
    EXPECT_GT(InkedPixels(*view), 0);
}

// A drawing whose header extents lie elsewhere than its entities (extents left stale after the
// drawing moved) opens on a sheet fitted around what it holds, so the view shows it; a drawing
// opened and left alone has nothing to save.
TEST_F(CorvexApplicationTest, DrawingsOffTheirHeaderExtentsOpenOnASheetThatHoldsThem) {
    display::InstallViewElementDrawers({}, {});
    // The fake records the questions put to the user. It is declared before the application, which
    // is handed a pointer to it and so must not outlive it.
    documents_testing::FakeQuestions questions;
    ApplicationOptions options = Options();
    options.questions = &questions;
    CorvexApplication application(options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    for (const char* name : {"extents/stale_extents.dxf", "example_2000.dwg", "r14_Leader.dwg"}) {
        SCOPED_TRACE(name);
        Document* opened = application.OpenDocumentFile(Fixture("exchange/dwg", name));
        ASSERT_NE(opened, nullptr);
        // Lets pending window events run, so the view has its final place and size before its
        // pixels are counted.
        QCoreApplication::processEvents();
        display::DrawingViewWidget* view = application.ActiveView();
        ASSERT_NE(view, nullptr);
        EXPECT_GT(InkedPixels(*view), 0);
        EXPECT_FALSE(opened->IsModified());
        // Closing goes through the path that may ask about saving. The list checked after the loop
        // must stay empty, which proves that none of the three files raised a question.
        EXPECT_TRUE(application.CloseDocumentAsking(opened));
    }
    EXPECT_TRUE(questions.m_asked.empty());
}

TEST_F(CorvexApplicationTest, ForeignFormatsAreImportedOrRefusedWithAMessage) {
    CorvexApplication application(Options());
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    // None of these three files is created by the test. Each open must return null and add one
    // message, so the messages stand in the order of the calls.
    EXPECT_EQ(application.OpenDocumentFile(m_root / "plan.pdf"), nullptr);
    EXPECT_EQ(application.OpenDocumentFile(m_root / "plan.dwg"), nullptr);
    EXPECT_EQ(application.OpenDocumentFile(m_root / "plan.xlsx"), nullptr);
    ASSERT_EQ(application.Messages().size(), 3u);
    // A PDF file opens through the page import: one that cannot be read says so.
    EXPECT_EQ(application.Messages()[0].rfind(settings::ShellText(settings::OpenFailedText), 0),
              0u);
    EXPECT_EQ(application.Messages()[2],
              settings::ShellText(settings::SpreadsheetNotSupportedText));

    Document* imported = application.OpenDocumentFile(Fixture("exchange/dxf12", "r12_sample.dxf"));
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(imported->Path().empty());
    EXPECT_EQ(imported->Title(), "r12_sample.dxf");
    EXPECT_GT(imported->Context().block.state.mainElementList.recordCount, 0);
}

// An open that passed over entity kinds names them on the prompt bar; a file that is no DXF file
// is refused with the reason.
TEST_F(CorvexApplicationTest, DxfOpensNameWhatTheyPassedOverAndWhyTheyFailed) {
    CorvexApplication application(Options());
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    // The bar repaints at once only when the main window has been shown, so pending events are
    // handled before its texts are read.
    Settle();
    // A DXF file is a list of pairs, a group code and then its value. This one holds a single
    // HATCH on layer 0, hence the count of 1 in the prompt. The temporary stream closes at the end
    // of the statement, so the file is complete before it is opened.
    std::ofstream(m_root / "kinds.dxf") << "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n0\nENDSEC\n"
                                           "0\nEOF\n";
    ASSERT_NE(application.OpenDocumentFile(m_root / "kinds.dxf"), nullptr);
    Settle();
    EXPECT_EQ(application.Window()->PromptBar()->PaintedTexts().prompt,
              "HATCH 1 は読み込まれませんでした");

    std::ofstream(m_root / "letter.dxf") << "Dear reader,\nthis is no drawing.\n";
    EXPECT_EQ(application.OpenDocumentFile(m_root / "letter.dxf"), nullptr);
    ASSERT_EQ(application.Messages().size(), 1u);
    // The message has three lines in a fixed order: the general failure, the reason and the full
    // path.
    const std::string expected = std::string(settings::ShellText(settings::OpenFailedText)) + "\n" +
                                 std::string(settings::ShellText(settings::NotDxfFileText)) + "\n" +
                                 (m_root / "letter.dxf").string();
    EXPECT_EQ(application.Messages()[0], expected);
}

// The open of a drawing with images: the JPEG goes through the installed converter (a script
// standing in for it) and its bitmap file is gone afterwards; the images that could not be
// loaded are named in one message once the drawing is open.
TEST_F(CorvexApplicationTest, ImagesOpenAndThoseNotLoadedAreNamedInOneMessage) {
    ApplicationOptions options = Options();
    options.installFolder = m_root / "bin";
    fs::create_directories(options.installFolder);
    const fs::path converter = options.installFolder / "MARFIN.EXE";
    const fs::path picture = Fixture("exchange/dwg/images", "picture.bmp");
    // The script ignores its input and copies a known bitmap to its second argument, the output
    // file. That is why photo.jpg below can hold plain text. The single quotes keep spaces in the
    // path from splitting it.
    std::ofstream(converter) << "#!/bin/sh\ncp '" << picture.string() << "' \"$2\"\n";
    // Without the execute permission the script could not be started as a program.
    fs::permissions(converter, fs::perms::owner_all);
    Fixture("exchange/dwg/images", "scan.png");
    std::ofstream(m_root / "data" / "photo.jpg") << "read by the converter only";
    CorvexApplication application(options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    Document* opened = application.OpenDocumentFile(Fixture("exchange/dwg/images", "pictures.dxf"));
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(application.Messages().size(), 1u);
    // The unloaded images are joined by line breaks into one text. scan.png is named although the
    // file was placed beside the drawing, so being present is not enough to be loaded.
    EXPECT_EQ(application.Messages()[0],
              settings::FormatShellText(settings::DwgImagesNotLoadedText,
                                        "C:\\scans\\gone.bmp\nscan.png"));
    int bitmaps = 0;
    const model::ElementList& list = opened->Context().block.state.mainElementList;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord record;
        model::ReadElement(list, n, record);
        bitmaps += record.type == model::ElementType::Bitmap ? 1 : 0;
    }
    // The images that did load must be bitmap elements of the drawing; counting them by type
    // ignores other elements the file may hold.
    EXPECT_EQ(bitmaps, 2);
    const fs::path dataFolder = application.Settings().dataFolder;
    for (const auto& entry : fs::directory_iterator(dataFolder)) {
        // The comparison is case sensitive: it catches a leftover with the extension .BMP, while a
        // lower-case picture.bmp would not trip it.
        EXPECT_NE(entry.path().extension(), ".BMP") << entry.path();
    }
}

TEST_F(CorvexApplicationTest, UnreadableBackupIsMovedAsideAndHandOverFileIsConsumed) {
    CorvexApplication application(Options());
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    fs::path backup = m_root / "plan.BPS";
    std::ofstream(backup) << "not a drawing";
    EXPECT_EQ(application.OpenDocumentFile(backup), nullptr);
    EXPECT_FALSE(fs::exists(backup));
    // The unreadable file is renamed, not deleted, so its contents are kept while the original
    // name becomes free.
    EXPECT_TRUE(fs::exists(m_root / "plan.BPS.unreadable"));
    ASSERT_FALSE(application.Messages().empty());
    EXPECT_EQ(application.Messages().back(),
              std::string(settings::ShellText(settings::BackupMovedAsideText)) + backup.string());

    fs::path handOver = m_root / "$O$U$T$.ZM~";
    // The file is copied under the special name, because the open deletes it; the fixture's copy
    // is untouched.
    fs::copy_file(Fixture("engine/files", "sample_drawing.vkt"), handOver);
    Document* document = application.OpenDocumentFile(handOver);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(fs::exists(handOver));
    // With its file consumed, the document must have neither a path nor a lock, and it gets an
    // untitled name as a new drawing does.
    EXPECT_TRUE(document->Path().empty());
    EXPECT_EQ(document->Title().rfind("無題", 0), 0u);
    EXPECT_TRUE(document->NoFileLock());
}

TEST_F(CorvexApplicationTest, PromptBarShowsItsPanesAndEmptiesWithTheLastDocument) {
    CorvexApplication application(Options());
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    Settle();
    PromptBarWidget* bar = application.Window()->PromptBar();
    ASSERT_TRUE(bar->isVisible());
    Document* document = application.NewDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Title(), "無題1");
    Settle();
    bar->SendMessage(input::SetPromptCommand, settings::OpenDrawingCommandText);
    // The number is filled into the text's placeholder, so 45 appears as "45％" in the painted
    // prompt.
    bar->SendMessage(input::SetPromptText, settings::ProcessingPercentText, 45);
    EXPECT_EQ(bar->PaintedTexts().command, "図面を開く");
    EXPECT_EQ(bar->PaintedTexts().prompt, "データ処理中 45％");
    // A refresh with unchanged texts must not paint again, so the count taken here has to stay the
    // same.
    const int painted = bar->PaintCount();
    bar->SendMessage(input::RefreshPromptBar);
    EXPECT_EQ(bar->PaintCount(), painted);

    application.CloseDocument(document);
    EXPECT_EQ(application.DocumentCount(), 0u);
    EXPECT_EQ(bar->PaintedTexts().command, "");
    EXPECT_EQ(bar->PaintedTexts().prompt, "");
}

TEST_F(CorvexApplicationTest, AutoSavedDocumentsComeBackAtTheNextStart) {
    const fs::path drawing = Fixture("engine/files", "sample_drawing.vkt");
    {
        CorvexApplication first(Options());
        ASSERT_EQ(first.Start({}), StartupOutcome::Normal);
        Document* document = first.OpenDocumentFile(drawing);
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(first.AutoSaveTimerActive());
        // Only a document with changes is of interest to the auto-save, so it is marked before the
        // timer runs. The ticks are called directly instead of waiting for real time.
        document->SetModified();
        for (int tick = 0; tick < 10; ++tick) {
            first.AutoSaveTimerTick();
        }
        ASSERT_FALSE(document->AutoSavePath().empty());
        // A crash: the file stays behind.
        fs::copy_file(document->AutoSavePath(), m_root / "kept.BPS");
        const fs::path autoSaved = document->AutoSavePath();
        first.ShutDown();
        EXPECT_FALSE(fs::exists(autoSaved));
        fs::rename(m_root / "kept.BPS", autoSaved);
    }
    CorvexApplication second(Options());
    ASSERT_EQ(second.Start({}), StartupOutcome::Normal);
    ASSERT_EQ(second.DocumentCount(), 1u);
    Document* recovered = DocumentOfView(*second.ActiveView());
    EXPECT_TRUE(recovered->IsModified());
    // The recovered document points at the original drawing, not at the auto-save file, and counts
    // as modified because its changes are not yet in that drawing.
    EXPECT_EQ(recovered->Path(), drawing);
    EXPECT_NE(recovered->Title().find("(自動保存されたファイル)"), std::string::npos);
}

TEST_F(CorvexApplicationTest, ClosingAModifiedDrawingAsksFirst) {
    documents_testing::FakeQuestions questions;
    ApplicationOptions options = Options();
    options.questions = &questions;
    CorvexApplication application(options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    Document* document = application.NewDocument();
    ASSERT_NE(document, nullptr);
    document->SetModified();
    // Cancel must stop the close: the call returns false and the document stays open, so the same
    // pointer is still valid for the second attempt.
    questions.m_answer = SaveAnswer::Cancel;
    EXPECT_FALSE(application.CloseDocumentAsking(document));
    EXPECT_EQ(application.DocumentCount(), 1u);
    questions.m_answer = SaveAnswer::Yes;
    // A new drawing has no file yet, so answering Yes also needs a path, which the fake supplies
    // from this list.
    questions.m_paths = {m_root / "saved.vkt"};
    EXPECT_TRUE(application.CloseDocumentAsking(document));
    EXPECT_EQ(application.DocumentCount(), 0u);
    EXPECT_TRUE(fs::exists(m_root / "saved.vkt"));
    // Two closing attempts, two questions: the cancelled one must not be remembered as an answer.
    EXPECT_EQ(questions.m_asked.size(), 2u);
}

// Output commands auto-save only while [SaveOption] "Timer" is on; a dropped tool bar always does.
TEST_F(CorvexApplicationTest, AutoSaveBeforeOutputFollowsTheTimerSetting) {
    for (const char* timer : {"ON", "OFF"}) {
        SCOPED_TRACE(timer);
        const ApplicationOptions options = Options();
        fs::create_directories(options.folders.settingsFile.parent_path());
        // Opening the stream empties the file, so each pass starts from this one setting and not
        // from what the previous shutdown wrote.
        std::ofstream(options.folders.settingsFile) << "[SaveOption]\nTimer=" << timer << "\n";
        CorvexApplication application(options);
        ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
        Document* document = application.NewDocument();
        ASSERT_NE(document, nullptr);
        document->SetModified();
        application.AutoSaveBeforeOutput();
        // Both sides are truth values. With ON the path is filled and the comparison is false ==
        // false; with OFF it is empty and gives true == true.
        EXPECT_EQ(document->AutoSavePath().empty(), std::string(timer) == "OFF");
        EXPECT_EQ(application.AutoSaveAll(), 1);
        EXPECT_FALSE(document->AutoSavePath().empty());
        // Releases the lock and writes the settings before the next pass rewrites the file and
        // starts again.
        application.ShutDown();
    }
}

// Files opened and saved go to the top of the File menu's list, which the next start shows
// again; an entry whose file is gone says so and leaves the list.
TEST_F(CorvexApplicationTest, RecentFilesAreListedOpenedAndDroppedWhenGone) {
    const fs::path drawing = Fixture("engine/files", "sample_drawing.vkt");
    const fs::path saved = m_root / "saved.vkt";
    // Returns an empty string both for a missing menu entry and for one without text. The index
    // counts from 0 while the shown number counts from 1, so index 0 reads "&1 ".
    const auto entryText = [](CorvexApplication& application, int index) {
        QAction* action = application.Window()->FindCommand(FirstRecentFileCommand + index);
        return action ? action->text().toStdString() : std::string();
    };
    {
        documents_testing::FakeQuestions questions;
        ApplicationOptions options = Options();
        options.questions = &questions;
        CorvexApplication application(options);
        ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
        EXPECT_EQ(entryText(application, 0), "");
        Document* document = application.OpenDocumentFile(drawing);
        ASSERT_NE(document, nullptr);
        questions.m_paths = {saved};
        ASSERT_TRUE(application.SaveDocumentAs(document, SaveKind::SaveAs));
        // Saving under a new name puts that file on top and moves the opened drawing down to
        // second place.
        EXPECT_EQ(entryText(application, 0), "&1 " + saved.string());
        EXPECT_EQ(entryText(application, 1), "&2 " + drawing.string());
        application.ShutDown();
    }
    CorvexApplication application(Options());
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    EXPECT_EQ(entryText(application, 1), "&2 " + drawing.string());
    // Runs the second entry, the drawing. Opening it moves it to the top, which pushes the saved
    // file to second place, where the next steps expect it.
    application.RunCommand(FirstRecentFileCommand + 1);
    ASSERT_EQ(application.DocumentCount(), 1u);
    EXPECT_EQ(entryText(application, 0), "&1 " + drawing.string());
    EXPECT_EQ(DocumentOfView(*application.ActiveView())->Path(), drawing);

    fs::remove(saved);
    // The same command number now means the deleted file. The open fails, the document count stays
    // at 1 and the entry is dropped, leaving the drawing alone in the list.
    application.RunCommand(FirstRecentFileCommand + 1);
    EXPECT_EQ(application.DocumentCount(), 1u);
    EXPECT_EQ(application.Messages().back(),
              saved.string() + " が見つかりません。\n最近使ったファイルの一覧から外しました。");
    EXPECT_EQ(entryText(application, 1), "");
    EXPECT_EQ(entryText(application, 0), "&1 " + drawing.string());
}

TEST_F(CorvexApplicationTest, MemoryImagesCrossTheClipboardOnlyWhenEveryLengthChecks) {
    Qt();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const std::vector<uint8_t> image = {1, 2, 3, 4, 5};
    // Writing and reading back through the same clipboard must return the bytes unchanged.
    ASSERT_TRUE(PutMemoryImage(*clipboard, image));
    EXPECT_EQ(TakeMemoryImage(*clipboard), image);

    const QString mime = QString::fromLatin1(ClipboardMimeType.data());
    for (const QByteArray& bad :
         {QByteArray::fromHex("050000"), QByteArray::fromHex("060000004142434445"),
          QByteArray::fromHex("040000004142434445")}) {
        auto* data = new QMimeData;
        data->setData(mime, bad);
        // The clipboard takes ownership of the object, so it is allocated anew for each sample and
        // not deleted here.
        clipboard->setMimeData(data);
        EXPECT_EQ(TakeMemoryImage(*clipboard), std::nullopt);
    }
}

TEST_F(CorvexApplicationTest, StartUpLoadsTheDisplayLineWidthsThatTheSettingsWriteBack) {
    const ApplicationOptions options = Options();
    fs::create_directories(options.folders.settingsFile.parent_path());
    std::ofstream(options.folders.settingsFile) << "[DispOut]\nWidth=0.35,0.35,0.5\n";
    // The layer outlives single tests, so the factors are reset first. Otherwise values loaded by
    // an earlier start could satisfy the checks.
    display::Layer().lineWidthFactors = {};
    CorvexApplication application(options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    EXPECT_EQ(display::Layer().lineWidthFactors[0], 0.35);
    EXPECT_EQ(display::Layer().lineWidthFactors[2], 0.5);
}

} // namespace
} // namespace shell
