// The viewer program offscreen: start-up with and without a file, the "/PCB" switch, files
// dropped on the main window and the open command's file-type code, which decides how a later
// drop is read; the projection windows, their captions and colours, the colour dialog and the
// save dialog's types.

#include "viewer/ui/lumora_application.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/ui/coordinate_readout_window.h"
#include "engine/display/view_transform.h"
#include "engine/files/save_names.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/view_update_sink.h"
#include "platform/app_folders.h"
#include "platform/profile.h"
#include "shell/shell_document.h"
#include "shell/ui/tool_bar_windows.h"
#include "tests/cam/replay_test_support.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/shell/ui/menu_mnemonics.h"
#include "tests/support/test_paths.h"
#include "tests/viewer/path_recorder.h"
#include "viewer/ui/projection_frame.h"
#include "viewer/ui/projection_view.h"
#include "viewer/ui/tool_number_field.h"
#include "viewer/ui/viewer_dialogs.h"
#include "viewer/ui/viewer_main_window.h"
#include "viewer/ui/viewer_playback_dialog.h"
#include "viewer/viewer_draw_state.h"
#include "viewer/viewer_file_types.h"
#include "viewer/viewer_playback.h"
#include "viewer/viewer_save.h"
#include "viewer/viewer_settings.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace viewer {
namespace {

namespace fs = std::filesystem;
using shell::testing::OnNextModal;

QApplication& Qt() {
    static int argc = 1;
    static char name[] = "lumora_application_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: taking it down among the exit handlers runs after Qt's own
    // globals are gone.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

class FakeDialogs : public ViewerDialogs {
public:
    std::optional<ChosenOpenFile> ChooseOpenFile(std::string_view title, int firstIndex,
                                                 const fs::path& folder) override {
        m_openTitles.emplace_back(title);
        m_openRows.push_back(firstIndex);
        m_openFolders.push_back(folder);
        if (m_open.empty()) {
            return std::nullopt;
        }
        ChosenOpenFile file = m_open.front();
        m_open.pop_front();
        return file;
    }
    // The windows' own save dialog when m_saveDialogs is set; else cancelled.
    std::optional<ChosenSaveName> ChooseSaveName(std::string_view title, int firstIndex,
                                                 const fs::path& suggested) override {
        if (m_saveDialogs == nullptr) {
            return std::nullopt;
        }
        return m_saveDialogs->ChooseSaveName(title, firstIndex, suggested);
    }
    bool AskYesNo(std::string_view) override { return false; }
    shell::SaveAnswer AskYesNoCancel(std::string_view, std::string_view) override {
        return shell::SaveAnswer::Cancel;
    }
    void ShowMessage(std::string_view text, std::string_view) override {
        m_messages.emplace_back(text);
    }

    ViewerDialogs* m_saveDialogs = nullptr;
    std::deque<ChosenOpenFile> m_open;
    std::vector<std::string> m_openTitles;
    std::vector<int> m_openRows;
    std::vector<fs::path> m_openFolders;
    std::vector<std::string> m_messages;
};

class LumoraApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Qt();
        std::string root = ::testing::TempDir() + "lumora_app_XXXXXX";
        ASSERT_NE(mkdtemp(root.data()), nullptr);
        m_root = root;
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            setenv(variable, (m_root / variable).c_str(), 1);
        }
        fs::create_directories(m_root / "PCB");
        m_preview = m_root / "PREVIEW.DAT";
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "viewer" / "preview_program.nc",
                      m_preview);
    }
    void TearDown() override {
        if (m_application) {
            m_application->ShutDown();
            m_application.reset();
        }
        fs::remove_all(m_root);
    }

    bool Start(std::vector<std::string> arguments) {
        return StartAs(m_root / "bin" / "lumora", std::move(arguments));
    }
    // The program as if it were the file given: installed under a prefix or in a build tree.
    bool StartAs(const fs::path& program, std::vector<std::string> arguments) {
        LumoraOptions options;
        options.folders = platform::ResolveAppFolders(platform::LumoraProgram, program);
        options.dialogs = &m_dialogs;
        options.errors = &m_errors;
        m_application = std::make_unique<LumoraApplication>(std::move(options));
        return m_application->Start(ParseViewerCommandLine(arguments));
    }
    QList<QMdiSubWindow*> DocumentWindows() const {
        return m_application->Window()->MdiArea()->subWindowList();
    }
    void Drop(const fs::path& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        ViewerMainWindow* window = m_application->Window();
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
    }
    ProjectionView* ViewOf(QMdiSubWindow* window) const {
        return qobject_cast<ProjectionView*>(window->widget());
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (QMdiSubWindow* window : DocumentWindows()) {
            captions.push_back(ViewOf(window)->Projection().caption);
        }
        return captions;
    }
    // A DXF drawing through the open command, its dialog's type code 4.
    void OpenDxfDrawing() {
        const fs::path dxf = m_root / "drawing.dxf";
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "exchange" / "dxf12" /
                          "dxf_import_r12.dxf",
                      dxf);
        m_dialogs.m_open = {{dxf, 4}};
        m_application->RunCommand(OpenFileCommandId);
    }
    void WriteSettings(const std::string& text) {
        fs::create_directories(m_root / "XDG_CONFIG_HOME" / "Ostrand");
        std::ofstream(m_root / "XDG_CONFIG_HOME" / "Ostrand" / "lumora.ini") << text;
    }
    std::string Settings() const {
        std::ifstream in(m_root / "XDG_CONFIG_HOME" / "Ostrand" / "lumora.ini");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_root;
    fs::path m_preview;
    FakeDialogs m_dialogs;
    testing::ErrorRecorder m_errors;
    std::unique_ptr<LumoraApplication> m_application;
};

TEST_F(LumoraApplicationTest, StartsOnThePreviewFileWithFourTiledProjections) {
    ASSERT_TRUE(Start({m_preview.string()}));
    EXPECT_TRUE(m_application->Window()->isVisible());
    // The first window takes most of the screen, so the four projections are usable at once.
    const QSize screen = m_application->Window()->screen()->availableGeometry().size();
    EXPECT_GE(m_application->Window()->width(), screen.width() * 3 / 4);
    EXPECT_GE(m_application->Window()->height(), screen.height() * 3 / 4);
    ASSERT_EQ(m_application->DocumentCount(), 1u);
    ASSERT_EQ(DocumentWindows().size(), 4);
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"X-Z", "X-Y-Z(右手前)", "X-Y", "X-Y-Z(左手前)"}));
    const QSize area = m_application->Window()->MdiArea()->viewport()->size();
    QRegion covered;
    for (QMdiSubWindow* window : DocumentWindows()) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMaximized());
        EXPECT_EQ(window->width(), area.width() / 2);
        EXPECT_EQ(window->height(), area.height() / 2);
        covered += window->geometry();
    }
    EXPECT_EQ(covered.boundingRect(), QRect(0, 0, area.width() / 2 * 2, area.height() / 2 * 2));
    EXPECT_EQ(DocumentWindows().front()->windowTitle().toStdString(), "PREVIEW - X-Z");
    shell::Document* document = m_application->ActiveDocumentOf();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Title(), "PREVIEW");
    EXPECT_GT(document->Context().block.state.mainElementList.recordCount, 10);
    EXPECT_FALSE(m_application->Pcb());
    EXPECT_TRUE(m_errors.m_codes.empty());
    EXPECT_TRUE(m_dialogs.m_messages.empty());
    EXPECT_NE(Settings().find("MaxMRU=10"), std::string::npos) << Settings();
    for (int command : {1601, 1604, 1605, 1609}) {
        EXPECT_TRUE(m_application->Window()->FindCommand(command)->isChecked()) << command;
        EXPECT_TRUE(m_application->Window()->FindCommand(command + 100)->isChecked()) << command;
    }
    EXPECT_FALSE(m_application->Window()->FindCommand(1602)->isChecked());
}

TEST_F(LumoraApplicationTest, EveryMenuGivesEachMnemonicOnce) {
    ASSERT_TRUE(Start({"/PCB", m_preview.string()}));
    EXPECT_EQ(test_support::RepeatedMnemonics(*m_application->Window()->menuBar()),
              std::vector<std::string>{});
}

TEST_F(LumoraApplicationTest, TheMenuAndTheKeysOpenAndCloseProjections) {
    ASSERT_TRUE(Start({"/PCB", m_preview.string()}));
    ViewerMainWindow* window = m_application->Window();
    window->FindCommand(1605)->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"X-Y-Z(左手前)", "X-Y"}));
    EXPECT_TRUE(window->FindCommand(1605)->isChecked());
    EXPECT_TRUE(window->FindCommand(1705)->isChecked());
    window->FindCommand(1705)->trigger(); // Ctrl+5
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Captions(), std::vector<std::string>{"X-Y-Z(左手前)"});
    EXPECT_FALSE(window->FindCommand(1605)->isChecked());
    EXPECT_FALSE(window->FindCommand(1705)->isChecked());
    // The last window refuses its close box, and its command.
    DocumentWindows().front()->close();
    window->FindCommand(1604)->trigger();
    EXPECT_EQ(DocumentWindows().size(), 1);
    EXPECT_TRUE(window->FindCommand(1604)->isChecked());
    EXPECT_EQ(m_application->DocumentCount(), 1u);
}

// Mouse moves draw nothing at the cursor: the view's pixels stay, the cursor is only recorded.
TEST_F(LumoraApplicationTest, AViewIsUnchangedByMouseMovesAndHidesItsCaptionWhileDragged) {
    // Set 3: a dark blue background and every other colour orange.
    std::string set = "mine,10,20,30";
    for (int colour = 1; colour < 18; ++colour) {
        set += ",200,100,50";
    }
    WriteSettings("[Color]\nSelectCustom=3\nCustom3=" + set + "\n");
    ASSERT_TRUE(Start({"/PCB", m_preview.string()}));
    ProjectionView* view = ViewOf(DocumentWindows().front());
    const QImage before = view->grab().toImage();
    EXPECT_EQ(before.pixelColor(before.width() - 2, before.height() - 2), QColor(10, 20, 30));
    bool toolColour = false;
    for (int y = 0; y < before.height() && !toolColour; ++y) {
        for (int x = 0; x < before.width() && !toolColour; ++x) {
            toolColour = before.pixelColor(x, y) == QColor(200, 100, 50);
        }
    }
    EXPECT_TRUE(toolColour) << "the paths are drawn in the user's colours";
    auto greyPixels = [](const QImage& image) {
        int grey = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 80; ++x) {
                grey += image.pixelColor(x, y) == QColor(128, 128, 128) ? 1 : 0;
            }
        }
        return grey;
    };
    EXPECT_GT(greyPixels(before), 0) << "the caption in grey at the top-left corner";

    for (const QPoint at : {QPoint(30, 40), QPoint(100, 90), QPoint(60, 60)}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    EXPECT_EQ(view->grab().toImage(), before);
    {
        model::ViewContextScope context(view);
        const model::DrawingState& state = model::GlobalDrawingState();
        EXPECT_EQ(state.document.rubberBandPoints[0].x, state.view.cursor.x);
        EXPECT_EQ(state.view.cursor.markFlags & 1, 1);
    }

    const QPoint from(50, 50);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(view->mapToGlobal(from)),
                      Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(view, &press);
    QMouseEvent drag(QEvent::MouseMove, QPointF(60, 50), QPointF(view->mapToGlobal(QPoint(60, 50))),
                     Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(view, &drag);
    EXPECT_TRUE(view->Dragging());
    EXPECT_EQ(greyPixels(view->grab().toImage()), 0);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(60, 50),
                        QPointF(view->mapToGlobal(QPoint(60, 50))), Qt::LeftButton, Qt::NoButton,
                        Qt::ShiftModifier);
    QApplication::sendEvent(view, &release);
    EXPECT_GT(greyPixels(view->grab().toImage()), 0);
}

TEST_F(LumoraApplicationTest, TheColourDialogOpensWithoutADocumentAndStoresTheSets) {
    ASSERT_TRUE(Start({}));
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->accept();
        }
    });
    m_application->RunCommand(PenColorsCommandId);
    EXPECT_NE(Settings().find("CustomNumber=3"), std::string::npos) << Settings();
    EXPECT_NE(Settings().find("SelectCustom=0"), std::string::npos) << Settings();
}

TEST_F(LumoraApplicationTest, StartsWithoutADocumentWhenNoFileIsNamed) {
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(m_application->Window()->isVisible());
    EXPECT_EQ(m_application->DocumentCount(), 0u);
    EXPECT_TRUE(DocumentWindows().isEmpty());
}

TEST_F(LumoraApplicationTest, EndsWhenTheFileCannotBeOpened) {
    const fs::path drawing = m_root / "board.dwg";
    std::ofstream(drawing) << "not read";
    EXPECT_FALSE(Start({drawing.string()}));
    ASSERT_EQ(m_dialogs.m_messages.size(), 1u);
    EXPECT_NE(m_dialogs.m_messages[0].find(drawing.string()), std::string::npos);
}

TEST_F(LumoraApplicationTest, PcbFillsTheAreaOnlyAsAnArgumentOfItsOwn) {
    ASSERT_TRUE(Start({"/PCB", m_preview.string()}));
    EXPECT_TRUE(m_application->Pcb());
    ASSERT_EQ(DocumentWindows().size(), 1);
    EXPECT_TRUE(DocumentWindows().front()->isMaximized());
    EXPECT_EQ(Captions(), std::vector<std::string>{"X-Y-Z(左手前)"});
    m_application->ShutDown();

    const fs::path underPcb = m_root / "PCB" / "PREVIEW.DAT";
    fs::copy_file(m_preview, underPcb);
    ASSERT_TRUE(Start({underPcb.string()}));
    EXPECT_FALSE(m_application->Pcb());
    EXPECT_EQ(m_application->DocumentCount(), 1u);
}

TEST_F(LumoraApplicationTest, DroppedFilesAreReadByTheLastOpenDialogsType) {
    ASSERT_TRUE(Start({}));
    Drop(m_preview);
    EXPECT_EQ(m_application->DocumentCount(), 1u) << "code 0: the NC reader";

    OpenDxfDrawing();
    EXPECT_EQ(m_dialogs.m_openTitles, std::vector<std::string>{"図面を開く"});
    // Before any open the dialog offers the NC programs' row, which the viewer reads.
    EXPECT_EQ(m_dialogs.m_openRows, std::vector<int>{NcFileTypeCode});
    EXPECT_EQ(m_application->FileTypeCode(), 4);
    EXPECT_EQ(m_application->DrawingFolder(), m_root);
    EXPECT_EQ(m_application->DocumentCount(), 2u);
    EXPECT_NE(Settings().find("DataLoadDirectory=" + m_root.string() + "\n"), std::string::npos);

    Drop(m_preview);
    EXPECT_EQ(m_application->DocumentCount(), 2u) << "code 4 has no reader for it";
    EXPECT_EQ(m_dialogs.m_messages.size(), 1u);

    m_dialogs.m_open = {{m_preview, 11}};
    m_application->RunCommand(OpenFileCommandId);
    EXPECT_EQ(m_dialogs.m_openRows.back(), 4);
    Drop(m_preview);
    EXPECT_EQ(m_application->DocumentCount(), 4u);
    EXPECT_EQ(DocumentWindows().size(), 4);

    // A cancelled dialog keeps the code.
    m_application->RunCommand(OpenFileCommandId);
    EXPECT_EQ(m_application->FileTypeCode(), 11);
}

TEST_F(LumoraApplicationTest, FullPathTitleNamesOnlyDocumentsOfTheOpenCommandByTheirPath) {
    WriteSettings("[Condition]\nFullPathTitle=On\n");
    ASSERT_TRUE(Start({}));
    m_dialogs.m_open = {{m_preview, 11}};
    m_application->RunCommand(OpenFileCommandId);
    ASSERT_EQ(DocumentWindows().size(), 1);
    EXPECT_EQ(DocumentWindows().front()->windowTitle().toStdString(),
              m_preview.string() + " - X-Y-Z(右手前)");
    // Files of the command line and dropped files keep their file name, cut before its ".".
    Drop(m_preview);
    ASSERT_EQ(DocumentWindows().size(), 2);
    EXPECT_EQ(DocumentWindows().back()->windowTitle().toStdString(), "PREVIEW - X-Y-Z(右手前)");
}

TEST_F(LumoraApplicationTest, ClosingADocumentWindowClosesTheDocument) {
    ASSERT_TRUE(Start({m_preview.string()}));
    m_application->RunCommand(CloseCommandId);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_application->DocumentCount(), 0u);
    EXPECT_FALSE(m_application->Window()->FindCommand(CloseCommandId)->isEnabled());
}

TEST_F(LumoraApplicationTest, ClosingADrawingLetsOtherProgramsWriteItsFile) {
    const fs::path drawing = m_root / "drawing.vkt";
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine" / "files" /
                      "sample_drawing.vkt",
                  drawing);
    ASSERT_TRUE(Start({drawing.string()}));
    EXPECT_EQ(files::CheckSaveTarget(drawing), files::SaveTargetState::HeldByOther);
    m_application->RunCommand(CloseCommandId);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_application->DocumentCount(), 0u);
    EXPECT_EQ(files::CheckSaveTarget(drawing), files::SaveTargetState::Writable);
}

TEST_F(LumoraApplicationTest, TheSaveDialogsDataRangeShowsAndStoresDataSaveLeya) {
    for (const char* stored : {"On", "Off"}) {
        WriteSettings(std::string("[Condition]\nDataSaveLeya=") + stored + "\n");
        ASSERT_TRUE(Start({}));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QButtonGroup* radios = AddSaveDataChoice(dialog);
        ASSERT_NE(radios, nullptr);
        const bool on = std::string(stored) == "On";
        EXPECT_EQ(radios->checkedId(), on ? DisplayedDataRadio : AllDataRadio) << stored;
        radios->button(on ? AllDataRadio : DisplayedDataRadio)->click();
        EXPECT_NE(Settings().find(std::string("DataSaveLeya=") + (on ? "Off" : "On")),
                  std::string::npos)
            << Settings();
        m_application->ShutDown();
        m_application.reset();
    }
}

// Answers the save dialog: the type of the row given and the name typed, then OK.
void SaveUnderTypeAs(QFileDialog* dialog, int type, const fs::path& name) {
    auto* typeList = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(typeList, nullptr);
    typeList->setCurrentIndex(type);
    emit typeList->activated(type);
    emit typeList->textActivated(typeList->currentText());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QString::fromStdString(name.string()));
    QMetaObject::invokeMethod(dialog, "accept");
}

// File > Save As shows the save dialog with only the types the viewer writes, on the DXF type
// after a DXF open; a bare name typed under a type is written as that type.
TEST_F(LumoraApplicationTest, TheSaveDialogListsOnlyTheTypesTheViewerWrites) {
    ASSERT_TRUE(Start({}));
    OpenDxfDrawing();
    ASSERT_EQ(m_application->DocumentCount(), 1u);
    WindowDialogs windows(m_application->Window());
    m_dialogs.m_saveDialogs = &windows;

    const std::vector<std::string> written = {"標準データ (*.vkt) (*.vkt *.VKT)",
                                              "DXFﾌｧｲﾙ LT2000 (*.dxf) (*.dxf *.DXF)"};
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        std::vector<std::string> shown;
        std::string first;
        OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
            for (const QString& filter : dialog->nameFilters()) {
                shown.push_back(filter.toStdString());
            }
            first = dialog->selectedNameFilter().toStdString();
            SaveUnderTypeAs(dialog, type, m_root / ("copy" + std::to_string(type)));
        });
        m_application->Window()->FindCommand(SaveAsCommand)->trigger();
        EXPECT_EQ(shown, written);
        EXPECT_EQ(first, written[1]);
    }
    EXPECT_TRUE(m_dialogs.m_messages.empty());
    ASSERT_TRUE(fs::exists(m_root / "copy0.VKT"));
    std::ifstream exchanged(m_root / "copy1.DXF", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(exchanged), {}};
    EXPECT_NE(text.find("$ACADVER\r\n  1\r\nAC1015"), std::string::npos)
        << "DXF of the release the type names";
}

// The program's view updates seen from outside: at each show and restore of the wait cursor,
// whether Qt's override cursor is the wait cursor once the program has acted, and whether the
// file watched has been written by then.
class WaitCursorWatch final : public model::NullViewUpdateSink {
public:
    WaitCursorWatch(model::ViewUpdateSink& program, fs::path file)
        : m_program(program), m_file(std::move(file)) {}
    void ShowWaitCursor() override {
        m_program.ShowWaitCursor();
        Note("wait");
    }
    void RestoreCursor() override {
        m_program.RestoreCursor();
        Note("restore");
    }

    struct Seen {
        std::string call;
        bool waitCursor = false;
        bool written = false;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;

private:
    void Note(const char* call) {
        const QCursor* cursor = QApplication::overrideCursor();
        seen.push_back(
            {call, cursor != nullptr && cursor->shape() == Qt::WaitCursor, fs::exists(m_file)});
    }

    model::ViewUpdateSink& m_program;
    fs::path m_file;
};

// Save As from the menu writes the drawing under the wait cursor: it is up before the file is
// there and down again only once the file is written.
TEST_F(LumoraApplicationTest, TheSaveWritesUnderTheWaitCursor) {
    ASSERT_TRUE(Start({}));
    OpenDxfDrawing();
    ASSERT_EQ(m_application->DocumentCount(), 1u);
    WindowDialogs windows(m_application->Window());
    m_dialogs.m_saveDialogs = &windows;
    const fs::path target = m_root / "copy.VKT";
    model::ViewUpdateSink& program = model::ActiveViewUpdates();
    WaitCursorWatch watch(program, target);
    model::InstallViewUpdateSink(&watch);
    OnNextModal<QFileDialog>(
        [&](QFileDialog* dialog) { SaveUnderTypeAs(dialog, 0, m_root / "copy"); });
    m_application->Window()->FindCommand(SaveAsCommand)->trigger();
    model::InstallViewUpdateSink(&program);
    EXPECT_TRUE(m_dialogs.m_messages.empty());
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(watch.seen, (std::vector<WaitCursorWatch::Seen>{{"wait", true, false},
                                                              {"restore", false, true}}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Command 1612 plays the path back in every projection window and puts the whole path back,
// whether the user stops it or it runs to its end; the saves wait meanwhile.
TEST_F(LumoraApplicationTest, PlaybackRunsInTheViewsAndLeavesThePathWhole) {
    ASSERT_TRUE(Start({m_preview.string()}));
    platform::ProfilePutInt("Condition", "SPEEDLIMIT", 0);
    shell::Document* document = m_application->ActiveDocumentOf();
    ASSERT_NE(document, nullptr);
    const cam::testing::ListSnapshot before = cam::testing::TakeSnapshot(*document);
    ViewerMainWindow* window = m_application->Window();
    for (bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "to the end");
        int ticks = 0;
        int32_t narrowest = before.head.recordCount;
        bool savesGreyed = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<ViewerPlaybackDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            ++ticks;
            narrowest =
                std::min(narrowest, document->Context().block.state.mainElementList.recordCount);
            savesGreyed = !window->FindCommand(SaveCommand)->isEnabled();
            EXPECT_TRUE(dialog->Radio(FastSpeedRadio)->isChecked());
            if (stop && ticks == 3) {
                dialog->findChild<QPushButton*>()->click();
            }
        });
        watch.start();
        window->FindCommand(PlaybackCommandId)->trigger();
        watch.stop();
        EXPECT_GE(ticks, 3);
        EXPECT_LT(narrowest, before.head.recordCount);
        EXPECT_TRUE(savesGreyed);
        EXPECT_TRUE(window->FindCommand(SaveCommand)->isEnabled());
        EXPECT_TRUE(window->FindCommand(PlaybackCommandId)->isEnabled());
        cam::testing::ExpectWholeList(*document, before);
    }
}

// Without a document window the display-mode switch and the projection keys do nothing and the
// width dialog does not open; with one, Ctrl+W toggles the switch, Backspace in a view runs the
// whole-paper command and a right click opens no menu. The switch is written at shut-down.
TEST_F(LumoraApplicationTest, CommandsThatNeedADocumentWindowWaitForOne) {
    WriteSettings("[Condition]\nDispMode=On\n");
    ASSERT_TRUE(Start({}));
    int16_t& mode = display::Layer().lineWidthDisplay;
    ASSERT_EQ(mode, 1);
    ViewerMainWindow* window = m_application->Window();
    window->SendCommand(DisplayModeCommandId);
    window->SendCommand(PenWidthCommandId);
    window->SendCommand(1705);
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(DocumentWindows().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    ASSERT_NE(m_application->OpenDocumentFile(m_preview), nullptr);
    window->FindCommand(DisplayModeCommandId)->trigger();
    EXPECT_EQ(mode, 0);
    ProjectionView* view = ViewOf(DocumentWindows().front());
    EXPECT_EQ(view->contextMenuPolicy(), Qt::PreventContextMenu);
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(view, &backspace);
    m_application->ShutDown();
    EXPECT_NE(Settings().find("DispMode=Off"), std::string::npos) << Settings();
}

// The point of an item of the viewer's bar in its top edge window, offset by (dx, dy).
QPoint ItemPoint(shell::ToolBarFrame& frame, int item, int dx, int dy) {
    const shell::BarRecord& bar = frame.Model().Records().at(0);
    const auto positions = frame.ItemPositions(bar, frame.EdgeWidget(shell::TopEdge)->width());
    return {positions.at(item).x + dx, positions.at(item).y + dy};
}

int16_t ButtonState(shell::ToolBarFrame& frame, int command) {
    return frame.Buttons().ButtonState(command);
}

uint8_t PenFlagsOf(shell::Document* document, int pen) {
    return document->Context().block.state.layerDisplay.penFlags[pen - 1];
}

// The one bar "標準１" sits at the top above the documents' area; its buttons run their commands
// and follow the open projections, and the reset builds the bar again after it was moved away.
TEST_F(LumoraApplicationTest, TheStandardBarDocksAtTheTopAndItsResetRebuildsIt) {
    ASSERT_TRUE(Start({"/PCB", m_preview.string()}));
    ViewerMainWindow* window = m_application->Window();
    shell::ToolBarFrame& frame = *window->ToolBars();
    ASSERT_EQ(frame.Model().Records().size(), 1u);
    const shell::BarRecord& bar = frame.Model().Records()[0];
    EXPECT_EQ(bar.name, "標準１");
    EXPECT_EQ(bar.window, shell::TopEdge);
    ASSERT_EQ(bar.items.size(), 20u);
    EXPECT_EQ(bar.items[0].kind, ToolNumberFieldKind);
    QWidget* top = frame.EdgeWidget(shell::TopEdge);
    EXPECT_TRUE(top->isVisible());
    EXPECT_GE(window->MdiArea()->geometry().top(), top->geometry().bottom());
    EXPECT_EQ(ButtonState(frame, 1704), shell::ButtonPressed); // "/PCB": X-Y-Z only
    EXPECT_EQ(ButtonState(frame, 1705), shell::ButtonUp);

    // Item 10 is 1701: the X-Y button 1705 is item 14.
    ASSERT_EQ(bar.items[14].commandId, 1705);
    EXPECT_TRUE(frame.ClickAt(shell::TopEdge, ItemPoint(frame, 14, 5, 5)));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"X-Y-Z(左手前)", "X-Y"}));
    EXPECT_EQ(ButtonState(frame, 1705), shell::ButtonPressed);
    EXPECT_EQ(ButtonState(frame, 1704), shell::ButtonPressed);
    // Through the window's mouse: the press runs the button once, whoever watches the bar.
    ASSERT_EQ(bar.items[15].commandId, 1706);
    QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, ItemPoint(frame, 15, 5, 5));
    EXPECT_EQ(DocumentWindows().size(), 3);
    EXPECT_EQ(ButtonState(frame, 1706), shell::ButtonPressed);

    frame.Model().FloatBarAt(0, {300, 300});
    ASSERT_NE(frame.Model().Records()[0].side, shell::SideHorizontal);
    window->SendCommand(ResetToolBarsCommandId);
    ASSERT_EQ(frame.Model().Records().size(), 1u);
    EXPECT_EQ(frame.Model().Records()[0].side, shell::SideHorizontal);
    EXPECT_EQ(frame.Model().Records()[0].window, shell::TopEdge);
    EXPECT_EQ(ButtonState(frame, 1705), shell::ButtonPressed);
    EXPECT_EQ(ButtonState(frame, 1101), shell::ButtonUp);
}

// The field's cells hide and show the active document's tools through its pen flags; a press
// on the field outside its label, cells and boxes is declined, so it would move the bar.
TEST_F(LumoraApplicationTest, TheToolNumberFieldSwitchesTheDocumentsTools) {
    ASSERT_TRUE(Start({m_preview.string()}));
    shell::ToolBarFrame& frame = *m_application->Window()->ToolBars();
    shell::Document* document = m_application->ActiveDocumentOf();
    const ToolFieldMetrics& m = m_application->ToolField()->Metrics();
    const int row2 = m.cellHeight + 2;
    ASSERT_EQ(PenFlagsOf(document, 1), ShownToolPenFlags);

    EXPECT_TRUE(frame.ClickAt(shell::TopEdge, ItemPoint(frame, 0, m.CellLeft(1) + 1, row2)));
    EXPECT_EQ(PenFlagsOf(document, 1), HiddenToolPenFlags);
    EXPECT_EQ(PenFlagsOf(document, 2), ShownToolPenFlags);
    EXPECT_TRUE(frame.ClickAt(shell::TopEdge, ItemPoint(frame, 0, OffBoxRight - 2, row2)));
    for (int pen = 1; pen <= ToolCount; ++pen) {
        EXPECT_EQ(PenFlagsOf(document, pen), HiddenToolPenFlags) << pen;
    }
    EXPECT_EQ(ViewerState().rapidMovesHidden, 1);
    EXPECT_TRUE(frame.ClickAt(shell::TopEdge, ItemPoint(frame, 0, OnBoxLeft + 1, row2)));
    EXPECT_EQ(PenFlagsOf(document, 7), ShownToolPenFlags);
    EXPECT_EQ(ViewerState().rapidMovesHidden, 0);

    EXPECT_FALSE(frame.ClickAt(shell::TopEdge, ItemPoint(frame, 0, 1, row2)));
    EXPECT_FALSE(frame.ClickAt(shell::TopEdge, ItemPoint(frame, 0, m.CellLeft(2), 2)));

    // "H" goes with its document: a second document starts with its rapid moves shown.
    EXPECT_TRUE(
        frame.ClickAt(shell::TopEdge, ItemPoint(frame, 0, m.CellLeft(ToolFieldCells) + 1, row2)));
    const fs::path second = m_root / "SECOND.DAT";
    fs::copy_file(m_preview, second);
    shell::Document* other = m_application->OpenDocumentFile(second);
    ASSERT_NE(other, nullptr);
    auto rapidHiddenIn = [this](shell::Document* of) {
        ProjectionView* view = m_application->Projections()->ViewsOf(of).front();
        model::ViewContextScope context(view);
        return ViewerState().rapidMovesHidden;
    };
    EXPECT_EQ(rapidHiddenIn(other), 0);
    EXPECT_EQ(rapidHiddenIn(document), 1);
    EXPECT_EQ(rapidHiddenIn(other), 0);
}

// The arrows move the cursor by one step, ten with Shift; with "AutoScroll" on a zoomed view
// follows the cursor out of its window.
TEST_F(LumoraApplicationTest, MoveKeysMoveTheCursorAndAutoScrollFollowsIt) {
    WriteSettings("[Condition]\nAutoScroll=On\nDropScroll=Off\n");
    ASSERT_TRUE(Start({"/PCB", m_preview.string()}));
    ProjectionView* view = ViewOf(DocumentWindows().front());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    auto cursorX = [view] {
        model::ViewContextScope context(view);
        return model::GlobalDrawingState().view.cursor.x;
    };
    auto press = [view](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(view, &event);
    };
    const double start = cursorX();
    press(Qt::Key_Right, Qt::NoModifier);
    const double step = cursorX() - start;
    EXPECT_GT(step, 0);
    press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(cursorX() - start, 11 * step, 1e-9);

    double windowRight = 0;
    {
        model::ViewContextScope context(view);
        model::DrawingState& state = model::GlobalDrawingState();
        display::ViewTransform transform = display::ViewTransformOf(state);
        display::SetViewScale(transform, 8, transform.windowX0, transform.windowY0);
        state.view.cursor.x = transform.windowX1;
        display::StoreViewTransform(transform, state);
        windowRight = transform.windowX1;
    }
    press(Qt::Key_Right, Qt::ControlModifier);
    {
        model::ViewContextScope context(view);
        EXPECT_GT(display::ViewTransformOf(model::GlobalDrawingState()).windowX1, windowRight);
    }
}

// A press on the field outside its label, cells and boxes picks the bar up, dropped in the middle
// of the window it floats there; a press on a button runs it and the bar stays.
TEST_F(LumoraApplicationTest, TheBarMovesFromItsEmptyPartsButNotFromItsButtons) {
    ASSERT_TRUE(Start({m_preview.string()}));
    m_application->Window()->resize(800, 600);
    shell::ToolBarFrame& frame = *m_application->Window()->ToolBars();
    ASSERT_GT(frame.height(), 300);
    QWidget* top = frame.EdgeWidget(shell::TopEdge);
    const ToolFieldMetrics& m = m_application->ToolField()->Metrics();
    QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, ItemPoint(frame, 2, 5, 5)); // 1110
    EXPECT_FALSE(frame.Dragging());
    QTest::mouseRelease(top, Qt::LeftButton, Qt::NoModifier, ItemPoint(frame, 2, 5, 5));

    QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier,
                      ItemPoint(frame, 0, 1, m.cellHeight + 2));
    ASSERT_TRUE(frame.Dragging());
    frame.EndBarDrag(frame.mapToGlobal(QPoint(frame.width() / 2, frame.height() / 2)));
    EXPECT_FALSE(frame.Dragging());
    EXPECT_EQ(frame.Model().Records()[0].side, shell::SideFloating);
}

// A profile without "DispMode" shows widths at real size and one without "Infomation" opens no
// readout window; a stored window opens at its corner and is written back as it stands.
TEST_F(LumoraApplicationTest, ConditionSwitchesOpenTheReadoutWindowOnlyWhenStored) {
    WriteSettings("[Condition]\nDispMode=\n");
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(display::Layer().lineWidthDisplay, 1);
    EXPECT_EQ(display::CoordinateReadoutWindow::Instance(), nullptr);
    EXPECT_DOUBLE_EQ(ViewerConditions().searchArea, 8.0);
    EXPECT_EQ(ViewerConditions().condition.layerNames[127], "128");
    m_application->ShutDown();
    m_application.reset();

    WriteSettings("[Condition]\nInfomation=On,30,40\nSearchArea=2.5\n");
    ASSERT_TRUE(Start({}));
    display::CoordinateReadoutWindow* readout = display::CoordinateReadoutWindow::Instance();
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->pos(), QPoint(30, 40));
    EXPECT_DOUBLE_EQ(ViewerConditions().searchArea, 2.5);
    m_application->ShutDown();
    EXPECT_NE(Settings().find("Infomation=On,30,40"), std::string::npos) << Settings();
}

// Every button of the bar shows its face and its greyed face, with lumora installed under a
// prefix (the strip in <prefix>/share/corvex, where the install test finds it) and run from the
// build tree.
TEST_F(LumoraApplicationTest, EveryButtonOfTheBarHasItsFaceInstalledAndInTheBuildTree) {
    const fs::path strip =
        fs::path(test_support::SourceFolder()) / "resources" / ViewerButtonFacesFile;
    fs::create_directories(m_root / "share" / "corvex");
    fs::copy_file(strip, m_root / "share" / "corvex" / ViewerButtonFacesFile);
    const fs::path build = test_support::BinaryFolder();
    for (const fs::path& program :
         {m_root / "bin" / "lumora", build / "apps" / "lumora" / "lumora"}) {
        ASSERT_TRUE(StartAs(program, {}));
        shell::ToolBarFrame& frame = *m_application->Window()->ToolBars();
        int buttons = 0;
        for (const shell::ToolBarItem& item : frame.Model().Records().at(0).items) {
            if (item.kind != shell::ButtonItem) {
                continue;
            }
            ++buttons;
            const QPixmap* face = frame.Faces().Face(item.bitmapId, false);
            const QPixmap* greyed = frame.Faces().Face(item.bitmapId, true);
            ASSERT_NE(face, nullptr) << program << " " << item.bitmapId;
            ASSERT_NE(greyed, nullptr) << item.bitmapId;
            EXPECT_NE(face->toImage(), greyed->toImage()) << item.bitmapId;
        }
        EXPECT_EQ(buttons, 19);
        m_application->ShutDown();
        m_application.reset();
    }
}

// The tips name the viewer's commands while "ItemHelp" is on; the bar's menu lists the bar and
// offers no definition dialog.
TEST_F(LumoraApplicationTest, TheBarsTipsNameTheViewersCommandsAndItsMenuDefinesNothing) {
    ASSERT_TRUE(Start({m_preview.string()}));
    ViewerMainWindow* window = m_application->Window();
    window->resize(1000, 600); // the whole bar in one row
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    shell::ToolBarFrame& frame = *window->ToolBars();
    QWidget* top = frame.EdgeWidget(shell::TopEdge);
    const std::vector<std::pair<int, std::string>> tips = {
        {1, "全表示画面"}, {4, "ペン線幅設定"}, {9, "ｱﾌﾟﾘｹｰｼｮﾝを終了"}, {14, "X-Y(上)"}};
    for (const auto& [item, text] : tips) {
        // The last tip may have taken the activation from the window.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::mouseMove(top, ItemPoint(frame, item, 5, 5));
        ASSERT_NE(frame.ToolTip(), nullptr) << item;
        EXPECT_EQ(frame.ToolTip()->text().toStdString(), text);
    }

    QTest::mousePress(top, Qt::RightButton, Qt::NoModifier, ItemPoint(frame, 1, 5, 5));
    QMenu* menu = top->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> entries;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            entries.push_back(action->text().toStdString());
        }
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"標準１", "ツールバー"}));
    menu->close();
    m_application->ShutDown();
    m_application.reset();

    WriteSettings("[Condition]\nItemHelp=Off\n");
    ASSERT_TRUE(Start({m_preview.string()}));
    m_application->Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_application->Window()));
    shell::ToolBarFrame& quiet = *m_application->Window()->ToolBars();
    QTest::mouseMove(quiet.EdgeWidget(shell::TopEdge), ItemPoint(quiet, 1, 5, 5));
    EXPECT_EQ(quiet.ToolTip(), nullptr);
}

// Enter takes the cursor as the last point at once and posts message 2030 to the view, which
// then puts the cursor back on that point, whatever moved it meanwhile.
TEST_F(LumoraApplicationTest, EnterPostsTheClickStepToTheView) {
    ASSERT_TRUE(Start({"/PCB", m_preview.string()}));
    ProjectionView* view = ViewOf(DocumentWindows().front());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    auto state = [view] {
        model::ViewContextScope context(view);
        const model::ViewState& at = model::GlobalDrawingState().view;
        return std::pair{model::DrawingPoint{at.cursor.x, at.cursor.y}, at.workPoint};
    };
    auto press = [view](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    press(Qt::Key_Right);
    const model::DrawingPoint entered = state().first;
    press(Qt::Key_Return);
    EXPECT_EQ(state().second.x, entered.x);
    EXPECT_EQ(state().second.y, entered.y);
    press(Qt::Key_Right);
    ASSERT_NE(state().first.x, entered.x);
    QCoreApplication::processEvents();
    EXPECT_EQ(state().first.x, entered.x) << "the posted step put the cursor back";
    EXPECT_EQ(state().second.x, entered.x);
}

} // namespace
} // namespace viewer
